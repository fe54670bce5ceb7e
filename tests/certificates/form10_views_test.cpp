// The МО view of form 10 over hand-made units: the head rows round every
// figure they add, a unit shows its side rows only when it has both sides,
// and the head's side rows are dropped when no unit has both.
#include <gtest/gtest.h>

#include "certificates/form10.h"
#include "text/cp866.h"

namespace lorgis::certificates {
namespace {

PrintedRow row(std::string name, Fixed sum, std::string key = {}) {
  PrintedRow r;
  r.name = std::move(name);
  r.key = std::move(key);
  r.financing_text = r.key.empty() ? "" : "SMO" + r.key;
  r.v.assign(3, 0);
  r.v[2] = sum;
  return r;
}

PrintedPart part(const std::string& name, Fixed sum) { return {row(name, sum), row(name, sum, " 3_1_ 3")}; }

Form10View view() {
  Form10View v;
  v.width = 2;
  v.fund_holder = "FH";
  v.executor = "EX";
  v.year = 2011;
  return v;
}

// Column 1 of every row, and "#" + column 2 for a number (totalled), else
// column 2's text.
std::vector<std::string> lines(const std::vector<reports::Row>& rows) {
  std::vector<std::string> out;
  for (const reports::Row& r : rows) {
    std::string cell = r[1].is_number() ? "#" + std::to_string(static_cast<long>(r[1].num())) : r[1].str();
    out.push_back(text::to_utf8(r[0].str()) + "|" + cell);
  }
  return out;
}

std::vector<std::string> mo_view(std::vector<Form10Parts> units) {
  const Form10View v = view();
  Form10Contracts contracts;
  Form10Views views;
  for (Form10Parts& u : units) PWORK10_2("T", u, contracts, views.mo, v);
  Form10Parts total;
  PWORK10_3(total, contracts, views, v);
  return lines(views.unit);
}

TEST(Form10Views, MoViewRoundsEachFigureItAdds) {
  // A: both sides (60.2 and 40.2, 100.4 together); B: the executor side
  // only; C: the fund-holder side only.
  const std::vector<std::string> shown = mo_view({
      {part("A", 60200), part("A", 40200), part("A", 100400)},
      {PrintedPart{}, part("B", 10400), part("B", 10400)},
      {part("C", 5400), PrintedPart{}, part("C", 5400)},
  });
  // Summed as they are the head would show 116, 66 and 51.
  EXPECT_EQ(shown, (std::vector<std::string>{"T|#115", " FH|65", " EX|50", "|", "A|100", " FH|60", " EX|40", "|",
                                              "B|10", "|", "C|5"}));
}

TEST(Form10Views, MoViewWithoutBothSidesDropsTheHeadSideRows) {
  const std::vector<std::string> shown = mo_view({
      {PrintedPart{}, part("B", 10400), part("B", 10400)},
      {part("C", 5400), PrintedPart{}, part("C", 5400)},
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"T|#15", "|", "B|10", "|", "C|5"}));
}

}  // namespace
}  // namespace lorgis::certificates
