// Form 4's day-care tables: the polyclinic day hospital, dialysis and the
// hospital's day stay.
#include <gtest/gtest.h>

#include <map>

#include "common/golden_bytes.h"
#include "form4_cells.h"
#include "forms/form4/form4_day_hospital.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

using Cells = std::map<int, Hundredths>;

// All amounts are in hundredths. Each field has its own value, so a cell filled from the wrong
// field, such as n for d or m for k, shows up in the comparison.
DayValues values() {
  DayValues v;
  v.n = 200;      // 2
  v.d = 1000;     // 10
  v.ds = 900;     // 9
  v.s = 300;      // 3 services
  v.v = 4500;     // 45.00
  v.m = 100000;   // 1000.00
  v.k = 120000;   // 1200.00
  return v;
}

std::string u(const char* s) { return text::from_utf8(s); }

// Keeps the code page 866 bytes and CRLF line ends for the golden files, whereas joined() gives
// UTF-8 for text searches.
std::string bytes(const Sheet& sheet) {
  std::string out;
  for (const std::string& line : sheet) out += line + "\r\n";
  return out;
}

HospitalPrint print(int profil, bool no_index) {
  HospitalPrint p;
  p.profil = profil;
  p.caption = u("Профиль коек");
  p.no_index = no_index;
  p.period = "202503";
  return p;
}

// Each row feeds the totals in cells 16 to 21 whatever its purpose; Д also fills 4 to 9 and Н 10
// to 15. Cells 27 to 29 are only for Д rows above the base.
TEST(Form4DayHospital, PolyclinicDayHospitalCells) {
  struct Case {
    const char* what;
    const char* purpose;
    int over_base;
    Cells cells;
  };
  const Cells day = {{4, 200}, {5, 1000}, {6, 100000}, {7, 120000}, {8, 300}, {9, 4500}};
  const Cells total = {{16, 200}, {17, 1000}, {18, 100000}, {19, 120000}, {20, 300}, {21, 4500}};
  // Merges two blocks of cells. insert() keeps an existing key, so the blocks must not overlap, or
  // the second value would be lost silently.
  auto with = [](Cells a, const Cells& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  const std::vector<Case> cases = {
      {"a day row: its part and the totals", "Д", 0, with(day, total)},
      {"a home row", "Н", 0,
       with({{10, 200}, {11, 1000}, {12, 100000}, {13, 120000}, {14, 300}, {15, 4500}}, total)},
      {"a day row above the base", "Д", 10, with(with(day, total), {{27, 200}, {28, 1000}, {29, 120000}})},
      {"a home row above the base stays out of the last block", "Н", 12,
       with({{10, 200}, {11, 1000}, {12, 100000}, {13, 120000}, {14, 300}, {15, 4500}}, total)},
      {"another purpose: the totals only", "Л", 9, total},
  };
  for (const Case& c : cases) {
    // A new row for each case, because the add functions accumulate into the row they are given.
    SectionRow row;
    add_polyclinic_day(row, u(c.purpose), c.over_base, values());
    // filled() returns each non-zero cell from 1 on, so equality also shows that nothing leaked
    // into another block.
    EXPECT_EQ(filled(row), c.cells) << c.what;
  }
}

// The hospital counts the treated d and the statistical days ds where the polyclinic table counts
// n and d.
TEST(Form4DayHospital, HospitalDayStayCells) {
  struct Case {
    const char* what;
    int over_base, detail, vidstac;
    bool extra;
    Cells cells;
    Hundredths footer;
  };
  const Cells base = {{4, 1000}, {5, 900}, {6, 100000}, {7, 120000}, {8, 300}, {9, 4500}};
  Cells above = base;
  // The block above the base repeats both counts but takes only the sum k (1200.00), not m.
  above.insert({{15, 1000}, {16, 900}, {17, 120000}});
  Cells no_services = base;
  // Only the count of services goes; their amount of 45.00 stays in cell 9.
  no_services.erase(8);
  // The block above the base needs extra financing as well as the code: OVER_BASE 4 qualifies with
  // detail 0 but not with detail 3, while 12 qualifies even with detail 3.
  const std::vector<Case> cases = {
      {"plain", 0, 0, 0, false, base, 200},
      {"above the base with extra financing", 4, 0, 0, true, above, 200},
      {"above the base without extra financing", 10, 0, 0, false, base, 200},
      {"OVER_BASE 4 of a service row is not above the base", 4, 3, 0, true, base, 200},
      {"OVER_BASE 12", 12, 3, 0, true, above, 200},
      {"VIDSTAC 3: services count in the footer, not in their column", 0, 0, 3, false, no_services, 300},
  };
  for (const Case& c : cases) {
    SectionRow row;
    HospitalTotals t;
    add_hospital_day(row, c.over_base, c.detail, values(), c.extra, c.vidstac, t);
    EXPECT_EQ(filled(row), c.cells) << c.what;
    // The footer normally takes n, 200; with VIDSTAC 3 it takes the services s, 300. The two sums
    // are the same in each case.
    EXPECT_EQ(t.other, c.footer) << c.what;
    EXPECT_EQ(t.sum1, 100000) << c.what;
    EXPECT_EQ(t.sum2, 120000) << c.what;
  }
}

TEST(Form4DayHospital, DialysisCells) {
  struct Case {
    DialysisMode mode;
    Cells cells;
  };
  // Cell 4 is n for both polyclinic modes and d for the hospital's day stay; cells 5 and 6 are the
  // services and their amount in all three.
  const std::vector<Case> cases = {
      {DialysisMode::kOutpatient, {{4, 200}, {5, 300}, {6, 4500}}},
      {DialysisMode::kPolyclinicDay, {{4, 200}, {5, 300}, {6, 4500}}},
      {DialysisMode::kHospitalDay, {{4, 1000}, {5, 300}, {6, 4500}}},  // the treated count
  };
  for (const Case& c : cases) {
    SectionRow row;
    add_dialysis(row, c.mode, values());
    EXPECT_EQ(filled(row), c.cells) << static_cast<int>(c.mode);
  }
}

// With n and d both zero there is nothing to divide by but the services, so 80.00 over 4 services
// gives 20.00.
TEST(Form4DayHospital, PolyclinicDayHospitalWithoutCasesPricesPerService) {
  SectionRows rows;
  DayValues v;
  v.s = 400;
  v.v = 8000;
  v.k = 8000;
  // at() creates the row on first use and returns the same row for an equal key later on.
  add_polyclinic_day(rows.at({u("Нефрология"), u("взр"), 100, ""}), u("Д"), 0, v);
  Sheet sheet;
  ASSERT_TRUE(POLSTAC(sheet, 0, rows, print(0, false)).ok());
  const std::string t = joined(sheet);
  EXPECT_NE(t.find("Стационар в поликлинике"), std::string::npos) << t;
  EXPECT_EQ(t.find("Случ.│"), std::string::npos) << "no case anywhere: the per-case columns drop\n" << t;
  EXPECT_NE(t.find("20.00"), std::string::npos) << "80.00 over 4 services in the per-day column\n" << t;
  // The row has purpose Д only, so the home part is empty. The first letter of this caption is a
  // Latin H, which the search has to match.
  EXPECT_EQ(t.find("Hа дому"), std::string::npos) << "an empty part drops with its group\n" << t;
}

TEST(Form4DayHospital, NoRowsNoTable) {
  Sheet sheet;
  // With no rows the second argument comes back unchanged, 7 and 9 here, and no line is added.
  // STACDS takes no such argument and gives 0.
  EXPECT_EQ(*POLSTAC(sheet, 7, {}, print(0, false)), 7);
  EXPECT_EQ(*POLDIAL(sheet, 9, {}, DialysisMode::kOutpatient, 0, "202503"), 9);
  EXPECT_EQ(*STACDS(sheet, {}, print(0, false), {}), 0);
  EXPECT_TRUE(sheet.empty());
}

// The day stay and its dialysis on the day-stay sheet, with a dialysis
// service row counted under its case's name and as a detail row.
TEST(Form4DayHospital, DayStayAndItsDialysisGolden) {
  SectionRows stay, dialysis;
  HospitalTotals t;
  add_hospital_day(stay.at({u("Терапия (дневной стационар)"), u("взр"), 100, ""}), 0, 0, values(), false, 0, t);
  DayValues services;
  // A row of services alone: 5 services for 100.00 with no cases or days, added with detail 3.
  services.s = 500;
  services.v = 10000;
  services.m = services.k = 10000;
  add_hospital_day(stay.at({u("Неврология"), u("взр"), 100, ""}), 0, 3, services, false, 0, t);
  DayValues d = values();
  add_dialysis(dialysis.at({u("Нефрология (с диализом)"), u("взр"), 100, ""}), DialysisMode::kHospitalDay, d);
  // The fourth part of the key keeps this row apart from the case rows, and the detail flag has to
  // be set on the row besides.
  SectionRow& detail = dialysis.at({u("Гемодиализ"), u("взр"), 100, "detail"});
  detail.detail = true;
  add_dialysis(detail, DialysisMode::kHospitalDay, d);
  Sheet sheet;
  // This golden file covers no_index set to true; the one for all day hospitals below covers
  // false.
  auto w = STACDS(sheet, stay, print(0, true), dialysis);
  ASSERT_TRUE(w.ok()) << w.error().message;
  EXPECT_GT(*w, 80);
  const std::string text = joined(sheet);
  EXPECT_NE(text.find("Стационар дневного пребывания"), std::string::npos);
  EXPECT_NE(text.find("Диализ в ДС"), std::string::npos);
  testing::expect_golden_bytes(bytes(sheet), "forms", "form4_day_stay.txt");
}

TEST(Form4DayHospital, OutpatientDialysisGolden) {
  // 3 cases with 12 services for 3600.00. The sums m and k stay zero because the dialysis cells do
  // not read them.
  SectionRows rows;
  DayValues v;
  v.n = 300;
  v.s = 1200;
  v.v = 360000;
  add_dialysis(rows.at({u("Нефрология"), u("взр"), 100, ""}), DialysisMode::kOutpatient, v);
  SectionRow& detail = rows.at({u("Гемодиализ"), u("взр"), 100, "detail"});
  detail.detail = true;
  add_dialysis(detail, DialysisMode::kOutpatient, v);
  Sheet sheet;
  ASSERT_TRUE(POLDIAL(sheet, 0, rows, DialysisMode::kOutpatient, 0, "202503").ok());
  EXPECT_NE(joined(sheet).find("обмена"), std::string::npos) << "the outpatient place's captions";
  testing::expect_golden_bytes(bytes(sheet), "forms", "form4_outpatient_dialysis.txt");
}

// Here both kinds of day hospital share one row: polyclinic day care in cells 4 to 7, home care in
// 8 to 11, the hospital's stay in 12 to 15, and totals from 16.
TEST(Form4DayHospital, AllDayHospitalsCells) {
  struct Case {
    const char* what;
    bool hospital;
    const char* purpose;
    int over_base, detail;
    Cells cells;
  };
  // The polyclinic counts cases n and days d, the hospital the treated d
  // and the statistical days ds.
  const Cells polyclinic_total = {{16, 200}, {17, 1000}, {18, 100000}, {19, 120000}, {21, 300}, {22, 4500}};
  const Cells hospital_total = {{16, 1000}, {17, 900}, {18, 100000}, {19, 120000}, {21, 300}, {22, 4500}};
  auto with = [](Cells a, const Cells& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  // The blocks of each part hold two counts and two sums; the services and their amount appear
  // only in the totals, cells 21 and 22.
  const Cells day = {{4, 200}, {5, 1000}, {6, 100000}, {7, 120000}};
  const Cells stay = {{12, 1000}, {13, 900}, {14, 100000}, {15, 120000}};
  // Above the base, Д rows also fill cells 28 to 30. The hospital's OVER_BASE 4 needs no extra
  // financing flag here, but detail 3 still rules it out.
  const std::vector<Case> cases = {
      {"a polyclinic day row", false, "Д", 0, 0, with(day, polyclinic_total)},
      {"a polyclinic home row", false, "Н", 0, 0,
       with({{8, 200}, {9, 1000}, {10, 100000}, {11, 120000}}, polyclinic_total)},
      {"a polyclinic day row above the base", false, "Д", 9, 0,
       with(with(day, polyclinic_total), {{28, 200}, {29, 1000}, {30, 120000}})},
      {"a polyclinic home row above the base stays out of the last block", false, "Н", 10, 0,
       with({{8, 200}, {9, 1000}, {10, 100000}, {11, 120000}}, polyclinic_total)},
      {"a hospital day stay", true, "Д", 0, 0, with(stay, hospital_total)},
      {"a hospital stay above the base", true, "Д", 4, 0,
       with(with(stay, hospital_total), {{28, 1000}, {29, 900}, {30, 120000}})},
      {"a hospital service row of OVER_BASE 4 is not above the base", true, "Д", 4, 3, with(stay, hospital_total)},
  };
  for (const Case& c : cases) {
    SectionRow row;
    add_all_day_hospital(row, c.hospital, u(c.purpose), c.over_base, c.detail, values());
    EXPECT_EQ(filled(row), c.cells) << c.what;
  }
  // Both calls add to one row: the polyclinic fills 4 to 6, the hospital 7 to 9, and 10 to 12 are
  // their totals, as in 200 + 1000 = 1200 for the first count.
  SectionRow dialysis;
  add_all_day_dialysis(dialysis, false, values());
  add_all_day_dialysis(dialysis, true, values());
  EXPECT_EQ(filled(dialysis), (Cells{{4, 200}, {5, 300}, {6, 4500}, {7, 1000}, {8, 300}, {9, 4500},
                                     {10, 1200}, {11, 600}, {12, 9000}}));
}

TEST(Form4DayHospital, AllDayHospitalsGolden) {
  SectionRows rows, dialysis;
  add_all_day_hospital(rows.at({u("Терапия"), u("взр"), 100, ""}), false, u("Д"), 0, 0, values());
  // The key equals the one above, so the polyclinic and the hospital figures of Терапия meet in
  // one printed row.
  add_all_day_hospital(rows.at({u("Терапия"), u("взр"), 100, ""}), true, u("Д"), 0, 0, values());
  add_all_day_hospital(rows.at({u("Неврология"), u("взр"), 100, ""}), false, u("Н"), 0, 0, values());
  add_all_day_dialysis(dialysis.at({u("Нефрология (с диализом)"), u("взр"), 100, ""}), true, values());
  SectionRow& detail = dialysis.at({u("Гемодиализ"), u("взр"), 100, "detail"});
  detail.detail = true;
  add_all_day_dialysis(detail, false, values());
  Sheet sheet;
  auto w = DS_ALL(sheet, 0, rows, print(0, false), dialysis);
  ASSERT_TRUE(w.ok()) << w.error().message;
  const std::string text = joined(sheet);
  EXPECT_NE(text.find("ДС при АПП"), std::string::npos);
  EXPECT_NE(text.find("Диализ в ДС"), std::string::npos);
  EXPECT_EQ(text.find("б/инд"), std::string::npos) << "sums without indexation are not asked for";
  testing::expect_golden_bytes(bytes(sheet), "forms", "form4_all_day_hospitals.txt");
  Sheet none;
  // Both the care rows and the dialysis rows are empty here, which gives 0 and leaves the sheet
  // untouched.
  auto empty = DS_ALL(none, 0, SectionRows{}, print(0, false), SectionRows{});
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, 0);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace lorgis::forms
