// Payment coefficients of billing-group cases.
#include <gtest/gtest.h>

#include "import/money/case_coefficients.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using xbase::Date;
Date d(int y, int m, int dd) { return Date::from_ymd(y, m, dd); }

// The row begins in 2015 and has no end, so its dates admit it in all the tests. The level of
// three blanks is the same as in bed(), and a test that needs a department sets it afterwards.
app::KoefEntry entry(int id, int typ, int typ2, double value, std::string param = "", int usl_ok = 1) {
  app::KoefEntry e;
  e.id = id;
  e.typ = typ;
  e.typ2 = typ2;
  e.usl_ok = usl_ok;
  e.value = value;
  e.param_ex = std::move(param);
  e.lvl = "   ";
  e.date_beg = d(2015, 1, 1);
  return e;
}

// Mode 2 computes without flagging the coefficient rows as used. The admission equals the date, so
// a test that moves the case to another year moves both.
CoefficientQuery bed(Date date) {
  CoefficientQuery q;
  q.mode = 2;
  q.date = date;
  q.usl_ok = 1;
  q.ksg = 17;
  q.kpg = 5;
  q.cod_spec = 27;
  q.mo = 101;
  q.birth = d(1950, 5, 1);
  q.admission = date;
  q.lvl = "   ";
  q.ksg_record = true;
  q.up = 1;
  return q;
}

// The period text must be the month of the query's date, or no coefficient is found.
std::vector<app::KoefPeriod> periods(std::string period, std::vector<app::KoefEntry> entries) {
  return {{std::move(period), std::move(entries)}};
}

// From 2022 the total is the plain sum: 1.2 + 1.5 = 2.7. Before, only the parts above 1 are added:
// 1 + 0.2 + 0.5 = 1.7. The last pair would give 1 + 0.5 + 0.4 = 1.9 and is held at the limit of
// 1.8.
TEST(CaseCoefficients, ComplexityTotalBeforeAndFrom2022) {
  auto rows = std::vector<app::KoefEntry>{entry(11, 2, 16, 1.2), entry(12, 2, 17, 1.5)};
  CoefficientQuery q = bed(d(2022, 1, 10));
  q.sl_koef = "11~1.2_12~1.5";
  auto akoeff = periods("202201", rows);
  EXPECT_DOUBLE_EQ(FCALKOEF(akoeff, {}, q).total, 2.7);
  q.date = q.admission = d(2021, 12, 10);
  akoeff = periods("202112", rows);
  CoefficientResult old = FCALKOEF(akoeff, {}, q);
  EXPECT_DOUBLE_EQ(old.total, 1.7);
  EXPECT_DOUBLE_EQ(old.up_level, 1.7) << "before 2022 the total is in slot 1";
  akoeff = periods("202112", {entry(11, 2, 16, 1.5), entry(12, 2, 17, 1.4)});
  q.sl_koef = "11~1.5_12~1.4";
  EXPECT_DOUBLE_EQ(FCALKOEF(akoeff, {}, q).total, 1.8);
}

// One query is changed step by step, so each check inherits the settings made before it. Row 15
// applies at 71 days and not at 70; its tag {-KSG=99} excludes only group 99, and the case has 17.
// Row 31 asks for profile 99, so the case with profile 5 gets 1.105 from row 30.
TEST(CaseCoefficients, LongStayKindAndLevelAndDifferentiation) {
  std::vector<app::KoefEntry> rows = {entry(1, 1, 0, 1.05), entry(2, 1, 0, 1.1), entry(15, 2, 15, 0.3, "{-KSG=99}"),
                                      entry(30, 3, 0, 1.105), entry(31, 3, 0, 1.2, "{KPG=99}")};
  rows[1].podr = 4;
  auto akoeff = periods("202403", rows);
  CoefficientQuery q = bed(d(2024, 3, 15));
  q.inputs.bed_days = 71;
  CoefficientResult r = FCALKOEF(akoeff, {}, q);
  EXPECT_DOUBLE_EQ(r.total, 0.3);
  EXPECT_DOUBLE_EQ(r.level, 1.05);
  EXPECT_DOUBLE_EQ(r.differentiation, 1.105);
  EXPECT_EQ(r.ids, "1_15_30");
  EXPECT_FALSE(akoeff[0].entries[0].used) << "mode 2 flags nothing";
  q.inputs.bed_days = 70;
  EXPECT_DOUBLE_EQ(FCALKOEF(akoeff, {}, q).total, 0);
  q.podr = 4;
  EXPECT_DOUBLE_EQ(FCALKOEF(akoeff, {}, q).level, 1.1) << "the department's own row";
  q.podr = 7;
  EXPECT_DOUBLE_EQ(FCALKOEF(akoeff, {}, q).level, 1.05) << "else department 0";
  q.group_tags = "{SKIP_KLVL=1}";
  EXPECT_DOUBLE_EQ(FCALKOEF(akoeff, {}, q).level, 1);
  q.group_tags = "{SKIP_KLVL=2}";
  EXPECT_DOUBLE_EQ(FCALKOEF(akoeff, {}, q).level, 1);
  q.closed_territory = true;
  // SKIP_KLVL=2 is still set: the closed territory brings the level back in spite of it.
  EXPECT_DOUBLE_EQ(FCALKOEF(akoeff, {}, q).level, 1.05);
  q.ksg_record = false;
  q.dialysis_service = true;
  q.mode = 1;
  // The dialysis service takes the row for profile 99 although the query's own kpg is 5. In mode 1
  // the row taken is flagged as used.
  EXPECT_DOUBLE_EQ(FCALKOEF(akoeff, {}, q).differentiation, 1.2);
  EXPECT_TRUE(akoeff[0].entries[4].used);
  // The rows are kept for 202403 only. With nothing found the product is 1, so a sum multiplied by
  // it stays unchanged.
  q.date = d(2024, 4, 1);
  EXPECT_DOUBLE_EQ(FCALKOEF(akoeff, {}, q).product(), 1) << "no coefficients of the month";
}

// Codes of kinds 7 and 18 pair up when they share the same `comb` above 0; 0 means the code
// belongs to no combination.
KoefCondition service(int kind, const char* code, int comb) {
  return {2, kind, "MEDUS_ID", code, comb, d(2015, 1, 1), Date(), ""};
}
std::vector<app::ServItem> list(std::initializer_list<const char*> codes) {
  std::vector<app::ServItem> out;
  for (const char* c : codes) out.push_back({c, "1"});
  return out;
}

// Kind 7 needs two different codes of one combination: A16.1 with A16.2 (both 3) pairs, A16.1 with
// A16.3 (3 and 4) does not. Kind 8 counts once however often B01 is repeated.
TEST(CaseCoefficients, ServicePairs) {
  KoefConditions cnd({service(7, "A16.1", 3), service(7, "A16.2", 3), service(7, "A16.3", 4), service(8, "B01", 0),
                      service(18, "C1", 0), service(18, "C2", 5), service(18, "C3", 5)});
  const Date day = d(2024, 3, 1);
  EXPECT_EQ(FKSLP7(cnd, {list({"A16.2", "A16.1", "A16.2", "A16.1"})}, day), 2);
  EXPECT_EQ(FKSLP7(cnd, {list({"A16.1", "A16.3"})}, day), 0) << "no shared combination";
  EXPECT_EQ(FKSLP7(cnd, {list({"A16.1", "A16.1"})}, day), 0) << "one distinct code";
  EXPECT_EQ(FKSLP8(cnd, {list({"B01", "B01", "B01"})}, day), 1);
  EXPECT_EQ(FKSLP18(cnd, 18, {list({"C2", "C3", "C2", "C3"})}, day), 1) << "from 2022-02 a code pairs once";
  EXPECT_EQ(FKSLP18(cnd, 18, {list({"C2", "C3", "C2", "C3"})}, d(2022, 1, 1)), 2) << "before, an item once";
  // C1 has combination 0 and pairs with a second item of the same code.
  EXPECT_EQ(FKSLP18(cnd, 18, {list({"C1", "C1"})}, d(2022, 1, 1)), 1);
}

// Four codes of combination 5 make two pairs, but no more items are given than sl_koef states:
// none, then one, then two.
TEST(CaseCoefficients, PairKindsCappedByTheStatedItemsFrom202403) {
  KoefConditions cnd({service(18, "C2", 5), service(18, "C3", 5), service(18, "C4", 5), service(18, "C5", 5)});
  auto akoeff = periods("202403", {entry(40, 2, 18, 0.5)});
  CoefficientQuery q = bed(d(2024, 3, 10));
  q.inputs.services = {list({"C2", "C3", "C4", "C5"})};
  EXPECT_EQ(FCALKOEF(akoeff, cnd, q).items.size(), 0u) << "not stated";
  q.sl_koef = "40~0.5";
  EXPECT_EQ(FCALKOEF(akoeff, cnd, q).items.size(), 1u);
  q.sl_koef = "40~0.5_40~0.5";
  EXPECT_EQ(FCALKOEF(akoeff, cnd, q).items.size(), 2u);
  q.sl_koef = "140~0.5";
  // The number is compared as a whole; the 40 inside 140 does not count.
  EXPECT_EQ(stated_count(q.sl_koef, "40"), 0);
}

// A stay of exactly NKD days is not over-long, and without the tag there is no limit to exceed,
// even at 300 days.
TEST(CaseCoefficients, OverLongStay) {
  EXPECT_DOUBLE_EQ(FDEFKSLP_SD("{NKD=30}", 45), 1.13);
  EXPECT_DOUBLE_EQ(FDEFKSLP_SD("{NKD=30}", 30), 1);
  EXPECT_DOUBLE_EQ(FDEFKSLP_SD("", 300), 1);
}

// The condition E11 covers E11.9, but only in the field it names, and only within the age range of
// its tag: 60 fits 18-75, 80 does not.
TEST(CaseCoefficients, DiagnosisKind) {
  KoefConditions cnd({{2, 6, "COD_MKB2", "E11", 0, d(2015, 1, 1), Date(), "{AGE=18-75}"}});
  EXPECT_TRUE(FKSLP6(cnd, {{"E11.9", "COD_MKB2"}}, d(2024, 1, 1), 60));
  EXPECT_FALSE(FKSLP6(cnd, {{"E11.9", "COD_MKB2"}}, d(2024, 1, 1), 80));
  EXPECT_FALSE(FKSLP6(cnd, {{"E11.9", "COD_MKB1"}}, d(2024, 1, 1), 60));
}

}  // namespace
}  // namespace lorgis::import
