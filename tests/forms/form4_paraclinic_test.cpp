// Form 4's paraclinic tables: which PAR rows pass the run's choices, which
// cells a counted examination feeds, the joined insurers of the volumes
// table, and the tables as printed.
#include <gtest/gtest.h>

#include "common/golden_bytes.h"
#include "form4_cells.h"
#include "app/insurers.h"
#include "forms/form4/form4_paraclinic.h"
#include "statement_fixture.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

using testing::FieldValues;
using xbase::Value;

// Each case needs a PAR table with a single record, built from the dictionary's field list. Only
// fields named in that list are copied, so a misspelt name in a case leaves the record plain
// without any error.
class Form4ParaclinicRows : public testing::StatementFixture {
 protected:
  storage::WorkArea& par(const FieldValues& values) {
    const auto fields = testing::dictionary_fields("PAR");
    app::testing::Row row(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (auto it = values.find(fields[i].name); it != values.end()) row[i] = it->second;
    storage::WorkArea& a = table("PAR2024", "PAR", fields, {row}, testing::dictionary_keys("PAR"));
    // The sign is worked out from the current record, so the table must stand on its only row
    // before it is handed back.
    EXPECT_TRUE(a.go_top().ok());
    return a;
  }
};

// The sign tells how a row enters the totals: 1 adds it, -1 takes it off again, and no value
// leaves it out.
struct FilterCase {
  const char* what;
  FieldValues row;
  ParaclinicFilter filter;
  int month;
  std::optional<int> sign;
};

// The change is a plain function pointer, so the lambdas passed here cannot capture anything.
// Whatever they do not set keeps its default, so each case departs from the default filter only
// where it says so.
ParaclinicFilter with(void (*change)(ParaclinicFilter&)) {
  ParaclinicFilter f;
  change(f);
  return f;
}

TEST_F(Form4ParaclinicRows, FiltersOfTheRun) {
  const Value treated = Value(xbase::Date::from_ymd(2024, 1, 15));
  const std::vector<FilterCase> cases = {
      {"a plain row of the period", {}, {}, 1, 1},
      {"care of the period only: a row with a treatment date is left out",
       {{"DATE_LECH", treated}}, with([](auto& f) { f.VIDOTH = 1; }), 1, std::nullopt},
      {"care of earlier periods only", {{"DATE_LECH", treated}}, with([](auto& f) { f.VIDOTH = 2; }), 1, 1},
      {"without care over the base programme", {{"OVER_BASE", Value(1)}}, with([](auto& f) { f.VIDSTAC = 1; }), 1,
       std::nullopt},
      {"care over the base programme only", {{"OVER_BASE", Value(1)}}, with([](auto& f) { f.VIDSTAC = 3; }), 1, 1},
      {"care over the base programme only: a base row is left out", {}, with([](auto& f) { f.VIDSTAC = 3; }), 1,
       std::nullopt},
      {"high-tech care has no paraclinic rows", {}, with([](auto& f) { f.VIDSTAC = 2; }), 1, std::nullopt},
      {"all volumes but class 3", {{"OVER_MZ", Value(3)}}, with([](auto& f) { f.VIDMZ = 2; }), 1, std::nullopt},
      {"all volumes: class 1 counts", {{"OVER_MZ", Value(1)}}, with([](auto& f) { f.VIDMZ = 2; }), 1, 1},
      {"volumes over the order: a row within it is left out", {}, with([](auto& f) { f.VIDMZ = 1; }), 1,
       std::nullopt},
      {"volumes over the order, \"Да\": a resubmitted row of a later month leaves the total",
       {{"PR_NOV", Value(2)}}, with([](auto& f) {
         // This case and the next share row and filter and differ in the month alone: month 2
         // gives -1, while month 1 gives no value, as there is no earlier month in the period to
         // take the row off from.
         f.VIDMZ = 1;
         f.resubmitted_default = false;
       }),
       2, -1},
      {"the same row in the first month does not count", {{"PR_NOV", Value(2)}}, with([](auto& f) {
         f.VIDMZ = 1;
         f.resubmitted_default = false;
       }),
       1, std::nullopt},
      {"the children's network against the row's own type", {{"TYPED", Value(0)}},
       with([](auto& f) { f.FELD = 1; }), 1, std::nullopt},
      {"the adults' network", {{"TYPED", Value(0)}}, with([](auto& f) { f.FELD = 0; }), 1, 1},
      {"tariffs of the federal МО", {{"CATEGORY", Value(2)}}, with([](auto& f) { f.VIDFMBA = 2; }), 1,
       std::nullopt},
      {"level II also takes category 6", {{"CATEGORY", Value(6)}}, with([](auto& f) { f.VIDCATEG = 2; }), 1, 1},
  };
  for (const FilterCase& c : cases) {
    storage::WorkArea& a = par(c.row);
    EXPECT_EQ(paraclinic_row_sign(a, c.filter, c.month, 1, 2), c.sign) << c.what;
    // The next case opens another table under the same alias, so this one must be closed first. A
    // failure here ends the test, since the later cases could not be trusted to read their own
    // row.
    ASSERT_TRUE(ws.close("PAR").ok());
  }
}

// Count, units and the two sums get four different values, so each cell shows which field it came
// from.
ParaclinicValues examination(int stacionar, int over_base = 0) {
  ParaclinicValues v;
  v.purpose = "26";
  v.stacionar = stacionar;
  v.over_base = over_base;
  v.n = 200;
  v.u = 350;
  v.m = 1000;
  v.k = 1200;
  return v;
}

// Each ordering department has a block of four cells, in the order n, u, m, k: 3-6, 7-10, 11-14
// and 15-18. The total in 19-22 is fed for every row, even for a department without a block. Over
// the base programme only n and k are repeated, 200 in 27 and 1200 in 28.
TEST(Form4Paraclinic, CellsByWhereTheExaminationWasOrdered) {
  struct Case {
    const char* what;
    ParaclinicValues v;
    std::map<int, Hundredths> cells;
  };
  const std::map<int, Hundredths> total = {{19, 200}, {20, 350}, {21, 1000}, {22, 1200}};
  auto plus = [&](std::map<int, Hundredths> m) {
    m.insert(total.begin(), total.end());
    return m;
  };
  const std::vector<Case> cases = {
      {"outpatient", examination(0), plus({{3, 200}, {4, 350}, {5, 1000}, {6, 1200}})},
      {"the outpatient day hospital", examination(3), plus({{7, 200}, {8, 350}, {9, 1000}, {10, 1200}})},
      {"the round-the-clock hospital", examination(1), plus({{11, 200}, {12, 350}, {13, 1000}, {14, 1200}})},
      {"its day hospital", examination(2), plus({{15, 200}, {16, 350}, {17, 1000}, {18, 1200}})},
      {"an unknown department counts in the total only", examination(7), total},
      {"over the base programme: the count and the indexed sum apart", examination(0, 3),
       plus({{3, 200}, {4, 350}, {5, 1000}, {6, 1200}, {27, 200}, {28, 1200}})},
  };
  for (const Case& c : cases) {
    SectionRow row;
    add_paraclinic(row, c.v);
    EXPECT_EQ(filled(row), c.cells) << c.what;
  }
}

// The key changes only in the volumes table, vid 13, and only when its first two digits are the
// insurer joined with the chosen one. With 53 chosen, "5701001" becomes "5301001" and the rest of
// the key stays. With vid 3, no insurer chosen, an unrelated insurer or the key "-1" it comes back
// as it was.
TEST(Form4Paraclinic, JoinedInsurersOfTheVolumesTable) {
  struct Case {
    const char* key;
    int vid, smo;
    const char* counted;
  };
  const Case cases[] = {
      {"5701001", 13, 53, "5301001"}, {"5301001", 13, 57, "5701001"}, {"5301001", 13, 53, "5301001"},
      {"5701001", 3, 53, "5701001"},  {"5701001", 13, 0, "5701001"},  {"4401001", 13, 53, "4401001"},
      {"-1", 13, 53, "-1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(joined_financing_key(c.key, c.vid, c.smo, app::default_insurer_rules().joined_with(c.smo)), c.counted)
        << c.key << " " << c.vid << " " << c.smo;
  // The delivered rule rows join 53 and 57 both ways, and no other.
  const app::InsurerRules rules = app::default_insurer_rules();
  EXPECT_EQ(rules.joined_with(53), 57);
  EXPECT_EQ(rules.joined_with(57), 53);
  EXPECT_EQ(rules.joined_with(44), 0);
}

TEST(Form4Paraclinic, TablesPerPurpose) {
  ParaclinicGroups groups;
  const std::string adult = text::from_utf8("взр");
  ParaclinicGroup& ct = groups["26"];
  ct.text = text::from_utf8("Компьютерная томография");
  for (const auto& v : {examination(0), examination(1), examination(0, 3)}) {
    add_paraclinic(ct.rows.at({text::from_utf8("КТ органов грудной клетки"), adult, 0, {}}), v);
    // Adding to a row does not touch the group's own count, so the caller keeps it in step. The
    // three examinations share one row and bring 600, and the child's row below brings 200 more.
    ct.count += v.n;
  }
  add_paraclinic(ct.rows.at({text::from_utf8("КТ головы"), text::from_utf8("дет"), 0, {}}), examination(3));
  ct.count += 200;
  ParaclinicGroup& dialysis = groups["19"];
  dialysis.text = text::from_utf8("Диализ");
  ParaclinicValues session = examination(2);
  session.purpose = "19";
  // Units of 700 against a count of 200 keep the two apart in the printed dialysis table as well.
  session.u = 700;
  add_paraclinic(dialysis.rows.at({text::from_utf8("Гемодиализ"), "", 0, {}}), session);
  dialysis.count += session.n;
  // A purpose whose rows net to nothing is not printed.
  ParaclinicGroup& nothing = groups["22"];
  nothing.text = text::from_utf8("Ультразвуковое исследование");
  ParaclinicValues back = examination(0);
  // Only the count is reversed: 200 - 200 = 0, while the first sum grows to 1000 + 1000 = 2000.
  // The purpose is thus left out because of its count, even though its sums are not zero.
  back.n = -200;
  add_paraclinic(nothing.rows.at({text::from_utf8("УЗИ"), adult, 0, {}}), examination(0));
  add_paraclinic(nothing.rows.at({text::from_utf8("УЗИ"), adult, 0, {}}), back);
  nothing.count = 0;
  Sheet sheet;
  auto width = PCLINIC(sheet, 0, groups, "202401");
  ASSERT_TRUE(width.ok()) << width.error().message;
  std::string text;
  // The sheet holds bare lines; the golden file is compared byte for byte, so the line ends are
  // added here.
  for (const std::string& line : sheet) text += line + "\r\n";
  EXPECT_EQ(text.find(text::from_utf8("Ультразвуковое")), std::string::npos);
  EXPECT_LT(text.find(text::from_utf8("Диализ")), text.find(text::from_utf8("Компьютерная"))) << "sorted by text";
  lorgis::testing::expect_golden_bytes(text, "forms", "form4_paraclinic_tables.txt");
}

TEST(Form4Paraclinic, NoPurposeNoTable) {
  Sheet sheet;
  // No groups at all gives success with width 0 and an untouched sheet, so an empty period is not
  // an error.
  auto width = PCLINIC(sheet, 0, {}, "202401");
  ASSERT_TRUE(width.ok());
  EXPECT_EQ(*width, 0);
  EXPECT_TRUE(sheet.empty());
}

}  // namespace
}  // namespace lorgis::forms
