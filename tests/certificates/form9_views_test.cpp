// The views of form 9 with a fund-holder among the units: the МО view's
// head rows, the contract/МО view's side rows and "Итого по Мед.орг.", and
// which rows stay numbers (the generator totals them).
#include <gtest/gtest.h>

#include "certificates/form9/form9.h"
#include "certificates/form9/form9_views.h"
#include "text/cp866.h"
#include "view_lines.h"

namespace lorgis::certificates {
namespace {

CertRow row(std::string name, Fixed sum, std::string key = {}) {
  CertRow r = FMASNULL(Layout::kPolyclinic);
  r.name = std::move(name);
  r.column(2) = sum;
  r.key = key;
  r.financing_text = key.empty() ? "" : "SMO" + key;
  return r;
}

ViewSetup setup() {
  ViewSetup v;
  v.kind = 1;
  v.tmpl = FMASNULL(Layout::kPolyclinic);
  v.width = v.tmpl.data_columns();
  v.year = 2009;
  return v;
}

using testing::view_lines;

// Unit A is a fund-holder (side 1) with executors' care on side 2; unit B
// only executes.
struct Units {
  CertTable a, b;
  Units() {
    a.side(1) = {row("A", units(100)), row("A", units(100), " 3_1_ 3")};
    a.side(2) = {row("A", units(40)), row("A", units(40), "12_2_12")};
    b.side(2) = {row("B", units(10)), row("B", units(10), " 3_1_ 3")};
  }
};

// The МО view of the units as the run finishes it; whether a unit had a
// fund-holder side in `holder`.
std::vector<std::string> mo_view(const ViewSetup& v, const std::vector<CertTable>& tables, bool& holder,
                                 ContractAccumulator& acc) {
  Form9Views views;
  CertTable territory;
  for (const CertTable& t : tables) PWORK9_2(v, "T", t, acc, views.mo);
  holder = views.mo.sides_seen;
  views.mo_contract.push_back(reports::Row(static_cast<std::size_t>(v.width)));
  PWORK9_3(v, territory, acc, views);
  return view_lines(print_rows(v, views.mo));
}

TEST(Form9Views, MoViewOfAFundHolder) {
  const ViewSetup v = setup();
  Units u;
  ContractAccumulator acc;
  bool holder = false;
  EXPECT_EQ(mo_view(v, {u.a, u.b}, holder, acc),
            (std::vector<std::string>{"T|#150", " МО-Фондодержатель|100", " МО-Исполнитель|50", "|", "A|140",
                                      " МО-Фондодержатель|100", " МО-Исполнитель|40", "|", "B|10"}));
  EXPECT_TRUE(holder);
  EXPECT_EQ(acc.size(), 2u);
}

// The head rows sum the units' figures as they are and round them when
// printed (100.4 + 10.4 shows 111); a fund-holder without executors' care
// shows its own side row only.
TEST(Form9Views, MoViewRoundsItsHeadOnceAndShowsTheSidesThatExist) {
  const ViewSetup v = setup();
  CertTable c, b;
  c.side(1) = {row("C", 100400), row("C", 100400, " 3_1_ 3")};
  b.side(2) = {row("B", 10400), row("B", 10400, " 3_1_ 3")};
  ContractAccumulator acc;
  bool holder = false;
  EXPECT_EQ(mo_view(v, {c, b}, holder, acc),
            (std::vector<std::string>{"T|#111", " МО-Фондодержатель|100", " МО-Исполнитель|10", "|", "C|100",
                                      " МО-Фондодержатель|100", "|", "B|10"}));
}

TEST(Form9Views, ContractViewWithAndWithoutFundHolderRows) {
  const ViewSetup v = setup();
  Units u;
  ContractAccumulator acc;
  PWORK9_21(1, u.b, acc);
  PWORK9_21(1, u.a, acc);
  std::vector<reports::Row> rows;
  PWORK9_31(v, acc, rows);
  // Insurer 3 sorts first; its entry has a fund-holder row, so the side
  // rows carry the numbers and "Итого по Мед.орг." is text.
  EXPECT_EQ(view_lines(rows),
            (std::vector<std::string>{"-SMO 3_1_ 3|", "|", "МО-Фондодержатель|#100", "A|100", "|",
                                      "МО-Исполнитель|#10", "B|10", "|", "Итого по Мед.орг.|110", "A|100", "B|10", "|",
                                      "-------------------------|", "|", "-SMO12_2_12|#40", "|", "A|40", "|"}));
}

// "Итого по Мед.орг." sums an МО's rows of both sides under its name,
// sorted by name; a fund-holder without executors' care has its side
// row alone.
TEST(Form9Views, ContractViewMergesTheUnitsOfBothSides) {
  const ViewSetup v = setup();
  CertTable a, z, c;
  a.side(1) = {row("A", units(100)), row("A", units(100), " 3_1_ 3")};
  a.side(2) = {row("A", units(40)), row("A", units(40), " 3_1_ 3")};
  z.side(1) = {row("z", units(5)), row("z", units(5), " 3_1_ 3")};
  c.side(1) = {row("C", units(7)), row("C", units(7), "12_2_12")};
  ContractAccumulator acc;
  for (const CertTable* t : {&z, &a, &c}) PWORK9_21(1, *t, acc);
  std::vector<reports::Row> rows;
  PWORK9_31(v, acc, rows);
  EXPECT_EQ(view_lines(rows),
            (std::vector<std::string>{"-SMO 3_1_ 3|", "|", "МО-Фондодержатель|#105", "z|5", "A|100", "|",
                                      "МО-Исполнитель|#40", "A|40", "|", "Итого по Мед.орг.|145", "A|140", "z|5",
                                      "|", "-------------------------|", "|", "-SMO12_2_12|", "|",
                                      "МО-Фондодержатель|#7", "C|7", "|", "Итого по Мед.орг.|7", "C|7", "|"}));
}

TEST(Form9Views, NoFundHolderDropsTheHeadRowsOfTheMoView) {
  const ViewSetup v = setup();
  Units u;
  CertTable territory;
  ContractAccumulator acc;
  Form9Views views;
  PWORK9_1(v, u.b, territory, "T");
  PWORK9_2(v, "T", u.b, acc, views.mo);
  certificate_block_rows(1, u.b, views.mo_contract, v.width, 1, v.year);
  PWORK9_3(v, territory, acc, views);
  EXPECT_FALSE(views.mo.sides_seen);
  EXPECT_EQ(view_lines(print_rows(v, views.mo)), (std::vector<std::string>{"T|#10", "|", "B|10"}));
  // The territory's block closes the МО/contract view as text; the
  // contract view keeps its numbers.
  EXPECT_EQ(view_lines(views.mo_contract),
            (std::vector<std::string>{"B|#10", "|", "-SMO 3_1_ 3|10", "|", "-------------------------|", "|", "T|10",
                                      "|", "-SMO 3_1_ 3|10"}));
  EXPECT_EQ(view_lines(views.contract), (std::vector<std::string>{"T|#10", "|", "-SMO 3_1_ 3|10"}));
}

TEST(Form9Views, OneInsurerKeepsItsRowsAndTheTotals) {
  Units u;
  keep_insurer(1, u.a, 12);
  EXPECT_TRUE(u.a.side(1).empty());
  ASSERT_EQ(u.a.side(2).size(), 2u);
  EXPECT_EQ(u.a.side(2)[1].key, "12_2_12");
  EXPECT_EQ(u.a.side(2)[0].column(2), units(40));
}

}  // namespace
}  // namespace lorgis::certificates
