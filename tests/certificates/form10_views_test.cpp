// The views of form 10 over hand-made units. The МО view: the head rows
// round every figure they add, a unit shows its side rows only when it has
// both sides, and the head's side rows are dropped when no unit has both.
// The contract views: the sides' captions as text, "Итого по Мед.орг." as
// numbers, and by territory the МО under their territories.
#include <gtest/gtest.h>

#include "certificates/form10/form10.h"
#include "text/cp866.h"
#include "view_lines.h"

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

using testing::view_lines;

std::vector<std::string> mo_view(std::vector<Form10Parts> units) {
  const Form10View v = view();
  Form10Contracts contracts;
  Form10Views views;
  for (Form10Parts& u : units) PWORK10_2("T", u, contracts, views.mo, v);
  Form10Parts total;
  PWORK10_3(total, contracts, views, v);
  return view_lines(views.unit);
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

// An МО's financing row of territory `ter`, with executor sub-rows.
PrintedRow mo_row(std::string name, std::string ter, Fixed sum, std::vector<PrintedRow> subs = {}) {
  PrintedRow r = row(std::move(name), sum, " 3_1_ 3");
  r.territory = std::move(ter);
  r.subrows = std::move(subs);
  return r;
}

// Two contracts: " 3_1_ 3" with both sides over two territories (the
// executor side of fund-holder A with its executors as sub-rows), and
// "12_2_12" with the executor side only.
Form10Contracts contracts() {
  Form10Contract both;
  both.key = both.text = " 3_1_ 3";
  both.parts[0] = {mo_row("A", "North", 60000), mo_row("B", "North", 7000)};
  both.parts[1] = {mo_row("A", "North", 40000, {row("X", 30000), row("Y", 10000)}), mo_row("C", "South", 2000)};
  both.parts[2] = {mo_row("A", "North", 100000), mo_row("B", "North", 7000), mo_row("C", "South", 2000)};
  Form10Contract one;
  one.key = one.text = "12_2_12";
  one.parts[1] = {mo_row("D", "South", 5000), mo_row("E", "South", 1000)};
  one.parts[2] = {mo_row("D", "South", 5000), mo_row("E", "South", 1000)};
  return {one, both};
}

TEST(Form10Views, ContractViewOfBothSidesAndOfOne) {
  Form10View v = view();
  v.vidatt = 2;
  Form10Contracts c = contracts();
  std::vector<reports::Row> rows;
  PWORK10_31(c, rows, v);
  EXPECT_EQ(view_lines(rows),
            (std::vector<std::string>{"-3_1_ 3|", "|", "FH|67", "|", "A|60", "B|7", "|", "EX|42", "|", "A|40", "C|2",
                                      "|", "Итого по Мед.орг.|#109", "|", "A|100", "B|7", "C|2", "|", "|",
                                      "-------------------------|", "|", "-12_2_12|#6", "|", "D|5", "E|1"}));
}

TEST(Form10Views, ContractViewByTerritory) {
  Form10View v = view();
  v.vidatt = 2;
  Form10Contracts c = contracts();
  std::vector<reports::Row> rows;
  PWORK10_32(c, rows, v);
  EXPECT_EQ(view_lines(rows),
            (std::vector<std::string>{"-3_1_ 3|", "|", "|", "|", "FH|67", "|", "|", "----------North----------|67",
                                      "|", "A|60", "B|7", "|", "|", "EX|42", "|", "|", "----------North----------|",
                                      "|", "A|40", "  X|30", "  Y|10", "|", "----------South----------|", "|", "C|2",
                                      "|", "Итого по Мед.орг.|#109", "|", "|", "----------North----------|107", "|",
                                      "A|100", "B|7", "|", "----------South----------|", "|", "C|2", "|",
                                      "=========================|", "|", "-12_2_12|#6", "|",
                                      "----------South----------|6", "|", "D|5", "E|1"}));
}

TEST(Form10Views, ContractViewOfOneMenuItem) {
  Form10View v = view();
  Form10Contracts c = contracts();
  std::vector<reports::Row> rows;
  PWORK10_32(c, rows, v, 3, {"all", " 3_1_ 3", "12_2_12"});
  EXPECT_EQ(view_lines(rows),
            (std::vector<std::string>{"-12_2_12|#6", "|", "----------South----------|6", "|", "D|5", "E|1"}));
}

}  // namespace
}  // namespace lorgis::certificates
