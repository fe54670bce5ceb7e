// The routing of a polyclinic statement slot into the certificate rows.
#include <gtest/gtest.h>

#include "certificates/sums/polyclinic_sums.h"
#include "certificates/engine/slots.h"
#include "text/cp866.h"

namespace lorgis::certificates {
namespace {

// A column number and the amount expected in it. The amount is a plain double, so a case can write
// 2.5; check() turns it into fixed point before comparing.
struct Slot2 {
  int k;
  double v;
};

// One line of the table below. The defaults describe an ordinary statement on side 2, so a case
// names only what sets it apart. The cases use designated initialisers, which must follow the
// declaration order: a field moved here has to move in them too.
struct Case {
  const char* what;
  int year;
  int place;
  const char* purpose;
  int detail = 0;
  const char* param_ex = "";
  int over_base = 0;
  int disp_typ = 0;
  int obr_vis = 0;
  double visit = 0, sum_k = 0, summa = 0, uet = 0;
  int side = 2, vidatt = 1, pass = 1;
  bool volume = true;
  std::vector<Slot2> row;     // expected non-zero slots of the financing row
  std::vector<Slot2> subrow;  // of the executor sub-row
};

// Builds a statement with one filled population slot, has polyclinic_terms() work out its figures
// and route_polyclinic() spread them, then compares both target rows column by column.
void check(const Case& c) {
  SCOPED_TRACE(c.what);
  StatementValues r;
  r.place = c.place;
  // The table holds the purpose as UTF-8 source text, a letter and a blank; it is converted here
  // before it is stored.
  r.purpose = std::string(text::from_utf8(c.purpose));
  r.detail = c.detail;
  r.param_ex = c.param_ex;
  r.over_base = c.over_base;
  r.disp_typ = c.disp_typ;
  r.obr_vis = c.obr_vis;
  r.npplpu = 10;
  r.attach = 10;
  r.month = 1;
  PopulationValues& p = r.pop[1];
  p.visit = to_fixed(c.visit);
  p.sum_k = to_fixed(c.sum_k);
  p.summa = to_fixed(c.summa);
  p.uet_all = to_fixed(c.uet);
  EngineCall call;
  call.vidatt = c.vidatt;
  call.vidstac = 0;
  // The period is made from year and month, 2012 giving 201201, and so agrees with r.month = 1
  // above.
  RouteFacts f{r, p, call, c.year, c.year * 100 + 1, c.side, c.pass, 1};
  f.volume = c.volume;
  f.reference = true;
  // These facts are derived by hand here. A DIAL tag makes a row dialysis even when its detail is
  // not 3, which is how the case that counts services becomes one.
  f.dial_tag = r.param_ex.find("DIAL") != std::string::npos;
  f.dialysis = r.detail == 3 || f.dial_tag;
  // sub is copied before the working slots exist, so each row has to be given its own. Without
  // them a polyclinic row ends at column 29, and the expected columns from 30 on would not be
  // there.
  CertRow row = FMASNULL(Layout::kPolyclinic), sub = row;
  row.add_working_slots();
  sub.add_working_slots();
  // The sign passed is 1 for all cases, so the negative sums of attachment pass 2 come from the
  // case's own facts and not from this argument.
  auto t = polyclinic_terms(f, 1);
  // A failed assertion leaves check() only, before the empty optional is read; the loop over the
  // cases goes on.
  ASSERT_TRUE(t.has_value());
  route_polyclinic(f, *t, {&row, &sub, nullptr, nullptr});
  // Walks the columns the row holds, passing over the attribute places. A held column missing from
  // the list is expected to be zero, so a sum that strays into another slot fails too; listing
  // {44, 0} therefore means the same as leaving it out.
  auto expect = [](const CertRow& got, const std::vector<Slot2>& want, const char* which) {
    for (int k = 2; k <= got.width(); ++k) {
      if (!got.holds(k)) continue;
      double v = 0;
      for (const Slot2& s : want)
        if (s.k == k) v = s.v;
      EXPECT_EQ(got.column(k), to_fixed(v)) << which << " slot " << k;
    }
  };
  expect(row, c.row, "row");
  expect(sub, c.subrow, "sub-row");
}

TEST(PolyclinicRoutes, Table) {
  // Differing amounts show which figure reached a slot. In the dialysis service the row takes
  // summa, 480, in slot 7, while the sub-row takes sum_k, 500, in slot 2. In the dental case the
  // sum of 100 goes to slot 3 of the row but stays in slot 2 of the sub-row.
  const Case cases[] = {
      {.what = "a treatment visit",
       .year = 2012, .place = 1, .purpose = "Л ", .visit = 2, .sum_k = 300,
       .row = {{2, 300}, {30, 300}, {33, 2}}, .subrow = {{2, 300}, {30, 300}, {33, 2}}},
      {.what = "a place-1 dialysis service moves its detail sum into slot 7",
       .year = 2012, .place = 1, .purpose = "Л ", .detail = 3, .param_ex = "{DIAL}", .visit = 0, .sum_k = 500,
       .summa = 480, .row = {{7, 480}}, .subrow = {{2, 500}}},
      {.what = "a dialysis visit counts services",
       .year = 2012, .place = 1, .purpose = "Л ", .param_ex = "{DIAL}", .visit = 3, .sum_k = 0,
       .row = {{38, 3}}, .subrow = {}},
      {.what = "dental over the base programme goes to slot 3",
       .year = 2016, .place = 7, .purpose = "У ", .over_base = 8, .visit = 1, .sum_k = 100, .uet = 2.5,
       .row = {{3, 100}, {32, 100}, {35, 2.5}, {54, 1}, {55, 100}}, .subrow = {{2, 100}, {32, 100}, {35, 2.5}}},
      {.what = "a dispensary component adds its sum but no visits",
       .year = 2016, .place = 1, .purpose = "П ", .detail = 2, .disp_typ = 3, .visit = 1, .sum_k = 40,
       .row = {{2, 40}, {30, 40}, {44, 40}}, .subrow = {{2, 40}, {30, 40}, {44, 40}}},
      {.what = "an executor of a fund-holder, attachment pass 2, is negative in slots 45 and 46",
       .year = 2014, .place = 1, .purpose = "Л ", .visit = 1, .sum_k = 70, .side = 2, .vidatt = 2, .pass = 2,
       .row = {{2, -70}, {44, -70}, {45, 1}, {46, -70}}, .subrow = {{2, -70}, {44, -70}, {45, 1}, {46, -70}}},
      {.what = "a day-hospital case",
       .year = 2011, .place = 6, .purpose = "Д ", .visit = 1, .sum_k = 900,
       .row = {{2, 900}, {31, 900}, {34, 1}}, .subrow = {{2, 900}, {31, 900}, {34, 1}}},
      {.what = "IVF in a day hospital in 2014",
       .year = 2014, .place = 6, .purpose = "Д ", .param_ex = "{EKO=1}", .visit = 1, .sum_k = 1000,
       .row = {{2, 1000}, {47, 1000}, {50, 1}, {44, 0}}, .subrow = {{2, 1000}, {47, 1000}, {50, 1}}},
      {.what = "excluded for exceeding the state order",
       .year = 2016, .place = 1, .purpose = "Л ", .visit = 1, .sum_k = 30, .volume = false,
       .row = {{39, 30}}, .subrow = {{39, 30}}},
  };
  for (const Case& c : cases) check(c);
}

TEST(PolyclinicRoutes, ASlotWithoutSumOrCountingVisitsAddsNothing) {
  StatementValues r;
  r.place = 1;
  r.purpose = "L ";
  r.pop[1].visit = units(2);
  EngineCall call;
  // f is built once and r is changed afterwards, so the second expectation relies on RouteFacts
  // referring to r rather than holding a copy.
  RouteFacts f{r, r.pop[1], call, 2012, 201201, 2, 1, 1};
  // Two visits without any sum yield no terms at all, not terms filled with zeros, so a caller has
  // to test the optional.
  EXPECT_FALSE(polyclinic_terms(f, 1).has_value());
  r.obr_vis = 2;  // a visit of an appeal at another МО's patient
  r.attach = 5;
  r.npplpu = 6;
  EXPECT_TRUE(polyclinic_terms(f, 1).has_value());
}

// Passes -1 where check() passes 1: the sum of 10 and the 3 of uet_all come back negated, while
// sum_b stays at 1.
TEST(PolyclinicRoutes, TheSignTurnsEveryFigure) {
  StatementValues r;
  r.place = 7;
  r.purpose = "U ";
  r.pop[1].sum_k = units(10);
  r.pop[1].uet_all = units(3);
  r.pop[1].sum_b = units(1);
  EngineCall call;
  RouteFacts f{r, r.pop[1], call, 2012, 201201, 2, 1, 1};
  auto t = polyclinic_terms(f, -1);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ((*t)[Term::kM], -units(10));
  EXPECT_EQ((*t)[Term::kUet], -units(3));
  EXPECT_EQ((*t)[Term::kSumB], units(1));  // SUM_B of the regional transfer is unsigned
}

}  // namespace
}  // namespace lorgis::certificates
