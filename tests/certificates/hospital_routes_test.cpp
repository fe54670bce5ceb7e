// The routing of a hospital or ambulance statement slot into the rows of a
// certificate side: row 1 (total), row 2 (volumes), the financing row, the
// executor sub-row and the side's collector of patients' sums.
#include <gtest/gtest.h>

#include "certificates/sums/ambulance_sums.h"
#include "certificates/sums/hospital_sums.h"
#include "text/cp866.h"

namespace lorgis::certificates {
namespace {

// An expected amount `v` in slot `k`, in whole units; the comparison converts it with `to_fixed`.
struct Want {
  int k;
  double v;
};

// One statement slot and the rows it must produce. The lists name the filled slots only: a slot
// left out of `total`, `volumes`, `row` or `subrow` is expected to be zero, so an empty list
// demands an untouched row.
struct Case {
  const char* what;
  int year;
  int period;
  int filter;
  int place;
  const char* purpose;
  bool newborn = false;
  int over_base = 0;
  double visit = 0, bed_day = 0, sum_k = 0, summa = 0;
  std::vector<Want> total, volumes, row, subrow;
  double collector = 0;
};

// The set of target rows for one routing call, each starting as the empty row of the layout.
// `total` must stay the first member declared, because the other three are copied from it during
// construction. `pointers()` hands out addresses inside this object, so it has to outlive the
// routing call that writes through them.
class Rows {
 public:
  explicit Rows(Layout l) : total(FMASNULL(l)), volumes(total), row(total), sub(total) {
    for (CertRow* r : {&total, &volumes, &row, &sub})
      if (l == Layout::kHospitalA) r->add_working_slots();
  }
  CertRow total, volumes, row, sub;
  Fixed collector = 0;
  RouteRows pointers() { return {&row, &sub, &total, &volumes, &collector}; }
};

// Walks the row's slots instead of the wanted list, so an amount routed to an unexpected slot
// fails as well as a missing one. Slots the layout does not hold are passed over.
void expect_slots(const CertRow& got, const std::vector<Want>& want, const char* which) {
  for (int k = 2; k <= got.width(); ++k) {
    if (!got.holds(k)) continue;
    double v = 0;
    for (const Want& s : want)
      if (s.k == k) v = s.v;
    EXPECT_EQ(got.column(k), to_fixed(v)) << which << " slot " << k;
  }
}

// Runs one case from statement values to rows: the facts are turned into terms by
// `hospital_terms`, and the terms are then written by `route_hospital`. The filter picks the
// layout, and the same layout must build the rows and steer the routing.
void check(const Case& c) {
  SCOPED_TRACE(c.what);
  StatementValues r;
  r.place = c.place;
  r.purpose = std::string(text::from_utf8(c.purpose));
  r.over_base = c.over_base;
  r.month = 1;
  // A reference into `r`, so the amounts set through `p` are the ones the statement itself
  // carries.
  PopulationValues& p = r.pop[1];
  p.visit = to_fixed(c.visit);
  p.bed_day = to_fixed(c.bed_day);
  p.sum_k = to_fixed(c.sum_k);
  p.summa = to_fixed(c.summa);
  EngineCall call;
  call.kind = 2;
  call.filter = c.filter;
  call.vidstac = c.filter;
  RouteFacts f{r, p, call, c.year, c.period, 2, 1, 1};
  f.volume = f.treated = true;
  f.newborn = c.newborn;
  const Layout l = hospital_layout(c.filter);
  Rows rows(l);
  auto t = hospital_terms(f, 1);
  // Without terms there is nothing to dereference below; the assertion leaves this function only,
  // and the table goes on with its next case.
  ASSERT_TRUE(t.has_value());
  route_hospital(l, f, *t, rows.pointers());
  expect_slots(rows.total, c.total, "row 1");
  expect_slots(rows.volumes, c.volumes, "row 2");
  expect_slots(rows.row, c.row, "financing row");
  expect_slots(rows.sub, c.subrow, "sub-row");
  EXPECT_EQ(rows.collector, to_fixed(c.collector));
}

TEST(HospitalRoutes, Table) {
  // In the newborn case the 1 visit lands in slot 3 of the volumes, the financing row and the
  // sub-row, and the 1000 in slot 10 of the total, the financing row and the sub-row; slot 14 of
  // the financing row repeats the sum. In the 2018 cases that repeated sum sits in slot 17, as
  // slot 14 takes the day hospital's sum. The group B, C and D cases fill the total and the
  // financing row alike and leave volumes, sub-row and collector at zero.
  const Case cases[] = {
      {.what = "a newborn patient: row 2 and the row count it, its sum goes straight to row 1",
       .year = 2011, .period = 201103, .filter = 0, .place = 5, .purpose = "К ", .newborn = true, .visit = 1,
       .sum_k = 1000, .summa = 1000,
       .total = {{10, 1000}}, .volumes = {{3, 1}}, .row = {{3, 1}, {10, 1000}, {14, 1000}},
       .subrow = {{3, 1}, {10, 1000}}},
      {.what = "another patient: the sum waits in the collector",
       .year = 2011, .period = 201103, .filter = 0, .place = 5, .purpose = "К ", .visit = 2, .sum_k = 800,
       .summa = 800,
       .total = {}, .volumes = {{2, 2}}, .row = {{2, 2}, {10, 800}, {14, 800}}, .subrow = {{2, 2}, {10, 800}},
       .collector = 800},
      {.what = "reanimation from 2018: the sum in slot 13",
       .year = 2018, .period = 201802, .filter = 0, .place = 14, .purpose = "К ", .visit = 1, .bed_day = 3, .sum_k = 300,
       .summa = 300,
       .total = {{13, 300}}, .volumes = {{7, 3}}, .row = {{7, 3}, {13, 300}, {17, 300}}, .subrow = {{7, 3}, {13, 300}}},
      {.what = "a day hospital from 2018: the sum in slot 14",
       .year = 2018, .period = 201802, .filter = 0, .place = 6, .purpose = "Д ", .visit = 1, .bed_day = 10, .sum_k = 500,
       .summa = 500,
       .total = {{14, 500}}, .volumes = {{9, 10}}, .row = {{9, 10}, {14, 500}, {17, 500}}, .subrow = {{9, 10}, {14, 500}}},
      {.what = "group C, a day hospital with over-base code 10: oncology slots 4 and 5",
       .year = 2019, .period = 201903, .filter = 3, .place = 6, .purpose = "Д ", .over_base = 10, .visit = 1, .bed_day = 4,
       .sum_k = 200, .summa = 200,
       .total = {{4, 4}, {5, 200}}, .volumes = {}, .row = {{4, 4}, {5, 200}}, .subrow = {}},
      {.what = "group B, a high-tech day case of filter 7 takes the high-tech day columns",
       .year = 2016, .period = 201604, .filter = 7, .place = 6, .purpose = "Д ", .visit = 1, .bed_day = 5, .sum_k = 700,
       .summa = 700,
       .total = {{4, 5}, {5, 700}, {6, 700}}, .volumes = {}, .row = {{4, 5}, {5, 700}, {6, 700}}, .subrow = {}},
      {.what = "group D: round-the-clock care without high tech",
       .year = 2016, .period = 201604, .filter = 9, .place = 5, .purpose = "К ", .visit = 1, .sum_k = 900,
       .summa = 900,
       .total = {{2, 1}, {5, 900}, {8, 900}}, .volumes = {}, .row = {{2, 1}, {5, 900}, {8, 900}}, .subrow = {}},
  };
  for (const Case& c : cases) check(c);
}

// The row has 3 bed-days and a sum of 300 but no visits, and yields no terms until it is marked as
// a detail row.
TEST(HospitalRoutes, FromTwentyFourteenAPaidRowWithoutPatientsAddsNothing) {
  StatementValues r;
  r.place = 14;
  r.purpose = std::string(text::from_utf8("К "));
  r.pop[1].bed_day = units(3);
  r.pop[1].summa = units(300);
  EngineCall call;
  RouteFacts f{r, r.pop[1], call, 2018, 201802, 2, 1, 1};
  f.volume = true;
  EXPECT_FALSE(hospital_terms(f, 1).has_value());
  // `f` sees this change without being rebuilt, since it refers to `r`.
  r.detail = 3;  // a detail row counts by its sum
  EXPECT_TRUE(hospital_terms(f, 1).has_value());
}

// The 100 excluded in month 3 comes back as -100 in slot 41 of both the financing row and the
// total.
TEST(HospitalRoutes, ReferenceOfExcludedSums) {
  StatementValues r;
  r.month = 3;
  r.pr_nov = 2;
  r.pop[1].sum_k = units(100);
  EngineCall call;
  call.filter = 0;
  RouteFacts f{r, r.pop[1], call, 2016, 201603, 2, 1, 1};
  f.reference = true;
  f.volume = true;  // counted, but re-submitted after the first month: taken back
  f.treated = true;
  auto t = hospital_reference_terms(f);
  ASSERT_TRUE(t.has_value());
  Rows rows(Layout::kHospitalA);
  route_hospital_reference(Layout::kHospitalA, *t, rows.pointers());
  EXPECT_EQ(rows.row.column(41), -units(100));
  EXPECT_EQ(rows.total.column(41), -units(100));
  r.month = 1;  // the first month: a counted row adds no reference
  EXPECT_FALSE(hospital_reference_terms(f).has_value());
}

// The three routing calls share one row, so their amounts stay side by side: 50 in slot 4 with the
// "{TLT}" mark, 50 in slot 5 without it, and 50 in slot 12 as a reference.
TEST(AmbulanceRoutes, ThrombolysisAndReference) {
  StatementValues r;
  r.month = 1;
  r.date_tar = true;
  r.param_ex = "{TLT}";
  r.pop[1].sum_k = units(50);
  EngineCall call;
  call.kind = 4;
  RouteFacts f{r, r.pop[1], call, 2016, 201601, 2, 1, 1};
  f.volume = true;
  CertRow row = FMASNULL(Layout::kAmbulance);
  route_ambulance(f, 1, {&row});
  EXPECT_EQ(row.column(4), units(50));
  r.param_ex.clear();
  route_ambulance(f, 1, {&row});
  EXPECT_EQ(row.column(5), units(50));
  f.volume = false;
  f.reference = true;
  route_ambulance(f, 1, {&row});
  EXPECT_EQ(row.column(12), units(50));
  EXPECT_FALSE(ambulance_row_read(StatementValues{}));
  // The side takes a copy of the routed row, so slots 4 and 5 still hold 50 each when the totals
  // are worked out.
  CertSide side = {FMASNULL(Layout::kAmbulance), row};
  side[1].column(3) = units(10);
  side[1].column(7) = units(2);
  PSPRSKPOM(side);
  EXPECT_EQ(side[1].column(9), units(2));
  // 10 + 50 + 50 - 2 = 108: slots 3, 4 and 5 less slot 7. The reference of 50 in slot 12 stays out
  // of it.
  EXPECT_EQ(side[1].column(10), units(10 + 50 + 50 - 2));
  EXPECT_EQ(side[0].column(10), side[1].column(10));
}

}  // namespace
}  // namespace lorgis::certificates
