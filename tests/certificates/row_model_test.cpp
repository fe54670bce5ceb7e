// The certificate row and table: templates per layout, named slots bound
// to their layout, the financing row search and the executor sub-rows.
#include <gtest/gtest.h>

#include "certificates/engine/certificate_row.h"
#include "certificates/engine/slots.h"
#include "certificates/engine/statement_values.h"

namespace lorgis::certificates {
namespace {

// Checks the arithmetic of a row's width: data columns up to n, then five attribute places, then
// the working slots. For kPolyclinic this gives 24 + 5 = 29, and 77 once the 48 working slots are
// added.
TEST(RowModel, TemplatesHoldTheLayoutsDataColumns) {
  struct Case {
    Layout layout;
    // The number of the last data column. Columns are addressed from 2 here, so this is not their
    // count.
    int n;
    int working;
  };
  const Case cases[] = {
      {Layout::kPolyclinic, 24, 48}, {Layout::kHospitalA, 34, 16}, {Layout::kHospitalB, 15, 0},
      {Layout::kHospitalC, 22, 0},   {Layout::kHospitalD, 8, 0},   {Layout::kAmbulance, 13, 0},
      {Layout::kParaclinic4, 4, 0},  {Layout::kParaclinic23, 23, 0}, {Layout::kParaclinic14, 14, 0},
      {Layout::kPolyclinicPm, 23, 0}, {Layout::kHospitalPm, 26, 0}, {Layout::kPolyclinicOkf, 7, 0},
      {Layout::kHospitalOkf, 6, 0},  {Layout::kMethodology, 18, 0}, {Layout::kDental, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    CertRow t = FMASNULL(c.layout);
    EXPECT_EQ(t.width(), c.n + 5);
    EXPECT_TRUE(t.name.empty());
    EXPECT_TRUE(t.key.empty());
    EXPECT_TRUE(t.subrows.empty());
    EXPECT_TRUE(t.holds(2));
    EXPECT_TRUE(t.holds(c.n));
    // The attribute places count towards the width but hold no figure, so code that walks a row up
    // to width() must ask holds() first.
    for (int k = c.n + 1; k <= c.n + 5; ++k) EXPECT_FALSE(t.holds(k)) << k;
    EXPECT_FALSE(t.holds(c.n + 6));
    t.add_working_slots();
    EXPECT_EQ(t.width(), c.n + 5 + c.working);
    // With no working slots this and the next line test the same column, n + 6, and both expect it
    // to be absent.
    EXPECT_EQ(t.holds(c.n + 6), c.working > 0);
    EXPECT_FALSE(t.holds(c.n + 6 + c.working));
  }
}

// Two different errors are kept apart: a slot bound to another layout is a logic_error, while a
// slot of the right layout whose column the row does not hold is an out_of_range.
TEST(RowModel, ASlotOfAnotherLayoutIsRefused) {
  CertRow hospital = FMASNULL(Layout::kHospitalA);
  EXPECT_THROW(hospital[poly::kStatement] += 1, std::logic_error);
  hospital[hospA::kPatients] += units(3);
  EXPECT_EQ(hospital.column(2), units(3));
  // A working slot is there only after the working slots were added.
  CertRow poly_row = FMASNULL(Layout::kPolyclinic);
  EXPECT_THROW(poly_row[poly::kVisitSums] += 1, std::out_of_range);
  poly_row.add_working_slots();
  poly_row[poly::kVisitSums] += 5;
  // kVisitSums is column 30, the first one after the 24 data columns and five attribute places.
  EXPECT_EQ(poly_row.column(30), 5);
  EXPECT_THROW(poly_row.column(26), std::out_of_range);  // an attribute place
}

// The layout changes between 200705 and 200706. From then on a slot numbered after the old layout
// lies one column further left, so 16 becomes 15 for 201001 and stays 16 for 200701.
TEST(RowModel, OldLayoutShift) {
  EXPECT_EQ(old_layout_shift("200705"), 0);
  EXPECT_EQ(old_layout_shift("200706"), 1);
  EXPECT_EQ(old_layout_shift("201012"), 1);
  EXPECT_EQ(shifted_left(slot<Layout::kPolyclinic>(16), old_layout_shift("201001")).k, 15);
  EXPECT_EQ(shifted_left(slot<Layout::kPolyclinic>(16), old_layout_shift("200701")).k, 16);
}

// FADDVED returns the index of a key's row within the side and creates what is missing. The first
// call for kind 2 sets up three head rows and puts the key at index 3; a second key goes to 4, and
// asking for the first again gives 3 without adding a row.
TEST(RowModel, FinancingRowsAreFoundByKeyAfterTheHeadRows) {
  const CertRow tmpl = FMASNULL(Layout::kHospitalA);
  auto names = [](std::string_view key) { return "text " + std::string(key); };
  CertTable t;
  EXPECT_EQ(FADDVED(2, t, 1, " 3_2_ 3", tmpl, "MO", names), 3u);
  ASSERT_EQ(t.side(1).size(), 4u);
  EXPECT_EQ(t.side(1)[0].name, "MO");
  EXPECT_EQ(t.side(1)[1].name, volume_row_name(2));
  EXPECT_EQ(t.side(1)[2].name, volume_row_name(3));
  EXPECT_EQ(t.side(1)[3].financing_text, "text  3_2_ 3");
  EXPECT_EQ(FADDVED(2, t, 1, "-1", tmpl, "MO", names), 4u);
  EXPECT_EQ(FADDVED(2, t, 1, " 3_2_ 3", tmpl, "MO", names), 3u);
  // Rows are created only on the side asked for.
  EXPECT_TRUE(t.side(2).empty());
  CertTable p;
  // Kind 1 has a single head row, so its first financing row is at index 1.
  EXPECT_EQ(FADDVED(1, p, 2, "-1", FMASNULL(Layout::kPolyclinic), "MO", names), 1u);
  EXPECT_EQ(p.side(2).size(), 2u);
}

// Sub-rows are found by the other МО's number and stay in the order they were first asked for, 410
// before 12. The name is used only when a sub-row is created, so the third call leaves "A" in
// place.
TEST(RowModel, ExecutorSubRowsByOtherMo) {
  const CertRow tmpl = FMASNULL(Layout::kPolyclinic);
  CertRow row = tmpl;
  EXPECT_EQ(find_subrow(row, 410, tmpl, "A"), 0u);
  EXPECT_EQ(find_subrow(row, 12, tmpl, "B"), 1u);
  EXPECT_EQ(find_subrow(row, 410, tmpl, "ignored"), 0u);
  EXPECT_EQ(row.subrows[0].name, "A");
  EXPECT_EQ(row.subrows[1].other_mo, 12);
}

TEST(RowModel, FillispAddsTheSameMoAndAppendsNewOnes) {
  const CertRow tmpl = FMASNULL(Layout::kPolyclinic);
  CertSide to, from;
  CertRow a = tmpl;
  a.name = "A";
  a.other_mo = 1;
  a.column(2) = 100;
  to.push_back(a);
  // push_back stored a copy, so this changes only what goes into from; the row in to keeps its
  // 100, and the merge gives 100 + 5 = 105.
  a.column(2) = 5;
  from.push_back(a);
  CertRow b = tmpl;
  b.name = "B";
  b.other_mo = 2;
  b.column(24) = 7;
  from.push_back(b);
  // The last argument, 29, is the width of a polyclinic row without working slots: 24 data columns
  // and five attribute places.
  FILLISP(to, from, tmpl, 29);
  ASSERT_EQ(to.size(), 2u);
  EXPECT_EQ(to[0].column(2), 105);
  EXPECT_EQ(to[1].name, "B");
  EXPECT_EQ(to[1].other_mo, 2);
  EXPECT_EQ(to[1].column(24), 7);
}

// The amounts 100, 10 and 1 make each total show its parts: 110 is sum_k with sum_sngl, which type
// 4 gets in 2013 but no longer in 2014, and 101 is sum_k with sum_b. Type 8 takes sum_b alone.
TEST(RowModel, HospitalSumOfAPopulationSlot) {
  PopulationValues p;
  p.sum_k = 100;
  p.sum_sngl = 10;
  p.sum_b = 1;
  struct Case {
    int vidtar, year;
    Fixed sum;
  };
  const Case cases[] = {{1, 2013, 100}, {4, 2013, 110}, {4, 2014, 100}, {7, 2013, 101}, {7, 2020, 101}, {8, 2013, 1}};
  for (const Case& c : cases) EXPECT_EQ(FSUM(c.vidtar, p, c.year), c.sum) << c.vidtar << " " << c.year;
}

TEST(RowModel, NewbornAndOncologySpecialitiesAreTestedByContainment) {
  // STR(NPPDOCTOR) is four wide: a three-digit code carries its blank.
  EXPECT_TRUE(speciality_listed(1234, "1500,1234"));
  EXPECT_TRUE(speciality_listed(123, "1500, 123"));
  // The text searched for is " 123" with its blank. Without the blank, 123 would be found inside
  // 1234 and the wrong speciality would count as listed.
  EXPECT_FALSE(speciality_listed(123, "1500,1234"));
  EXPECT_FALSE(speciality_listed(150, "1500"));
  EXPECT_FALSE(speciality_listed(1234, ""));
}

}  // namespace
}  // namespace lorgis::certificates
