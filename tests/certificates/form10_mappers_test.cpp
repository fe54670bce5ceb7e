// The rule tables that turn engine rows into printed rows of form 10 and
// printed rows of one kind of care into the combined rows.
#include <gtest/gtest.h>

#include "certificates/form10/form10_columns.h"
#include "certificates/form10/form10_mappers.h"

namespace lorgis::certificates {
namespace {

Form10Setup setup(std::string period, int vidtar = 1) {
  Form10Setup s;
  s.period = std::move(period);
  s.vidtar = vidtar;
  return s;
}

// A period inside the window of a rule.
std::string period_of(const MapRule& r) {
  // Takes the start of the window if there is one, otherwise its end, and 2015 for a rule without
  // limits.
  std::string p = r.from.empty() ? (r.to.empty() ? std::string("2015") : std::string(r.to)) : std::string(r.from);
  // A limit given as a bare year is completed to its June, so 2016 becomes 201606; a limit that
  // already names a month, such as 201507, is used as it stands.
  if (p.size() == 4) p += "06";
  return p;
}

// Whether column or hidden slot k lies in a layout of `width` columns with
// `hidden` hidden slots.
bool inside(int k, int width, int hidden) {
  // Hidden slots are numbered from 6, so a layout with six of them accepts H(6) to H(11) and one
  // with none accepts no hidden slot. Printed columns start at 2, as column 1 holds no amount that
  // a rule could fill.
  if (k >= H(0)) return k - H(0) >= 6 && k - H(0) <= 5 + hidden;
  return k >= 2 && k <= width;
}

TEST(Form10Mappers, EngineSlotsAndPrintedColumnsLieInsideTheirLayouts) {
  for (const MapRule& r : polyclinic_rules()) {
    // The layout is built for a period of the rule itself, because the width and the hidden slots
    // differ between years and a target may exist only in some of them.
    const Form10Layout l = form10_polyclinic(setup(period_of(r)));
    EXPECT_TRUE(inside(r.target, static_cast<int>(l.columns.columns.size()), l.hidden_slots)) << r.target;
    // A term is a slot number whose sign says whether it is added or subtracted, so the sign is
    // removed before the slot is looked up.
    for (int t : r.terms) EXPECT_TRUE(slot_in_layout(Layout::kPolyclinic, std::abs(t))) << r.target << " " << t;
  }
  for (const MapRule& r : hospital_rules()) {
    const Form10Layout l = form10_hospital(setup(period_of(r)));
    EXPECT_TRUE(inside(r.target, static_cast<int>(l.columns.columns.size()), l.hidden_slots)) << r.target;
    for (int t : r.terms) EXPECT_TRUE(slot_in_layout(Layout::kHospitalA, std::abs(t))) << r.target << " " << t;
  }
}

// The first two fields and vidtar name the combined report; kind and filter name the printed
// report it reads from.
struct Source {
  int vid, vidstac, kind, filter, vidtar;
};

TEST(Form10Mappers, CombinedRulesReadAndWriteInsideTheirLayouts) {
  const Source sources[] = {
      {10, 0, 1, 0, 1}, {10, 0, 2, 0, 1}, {10, 0, 2, 1, 1}, {10, 0, 2, 2, 1}, {10, 0, 2, 7, 1}, {10, 0, 2, 3, 1},
      {10, 0, 2, 6, 1}, {10, 0, 2, 9, 1}, {10, 0, 4, 0, 1}, {10, 0, 1, 0, 2}, {10, 0, 2, 0, 2}, {14, 0, 1, 0, 1},
      {14, 0, 2, 1, 1}, {14, 0, 2, 2, 1}, {14, 0, 2, 3, 1}, {14, 0, 2, 6, 1}, {14, 0, 2, 9, 1}, {14, 0, 4, 0, 1},
      {14, 3, 1, 3, 1}, {14, 3, 2, 3, 1},
  };
  for (const Source& s : sources) {
    // An empty result would let the loop below pass without checking anything, hence the separate
    // check.
    const auto rules = combined_rules(s.vid, s.vidstac, s.kind, s.filter, s.vidtar);
    EXPECT_FALSE(rules.empty());
    for (const MapRule& r : rules) {
      const std::string period = period_of(r);
      // Kind 10 from 2015 and kind 14 exist only from 2015.
      const std::string at = s.vid == 14 && period < "2015" ? std::string("201506") : period;
      const Form10Setup st = setup(at, s.vidtar);
      const int src_vid = s.kind == 4 ? 4 : s.kind;
      // The filter is the vidstac of the source, and it counts only for the hospital; the other
      // kinds are built with 0.
      const Form10Layout src = form10_layout(src_vid, s.kind == 2 ? s.filter : 0, st);
      const Form10Layout dst = form10_layout(s.vid, s.vidstac, st);
      SCOPED_TRACE(std::to_string(dst.print_format) + " from " + std::to_string(src.print_format) + " " + at);
      EXPECT_TRUE(inside(r.target, static_cast<int>(dst.columns.columns.size()), dst.hidden_slots)) << r.target;
      // Terms are checked against the source layout and the target against the combined one. Here
      // both are printed layouts, unlike the test above, where terms are engine slots.
      for (int t : r.terms)
        EXPECT_TRUE(inside(std::abs(t), static_cast<int>(src.columns.columns.size()), src.hidden_slots))
            << r.target << " " << t;
    }
  }
  // Neither combined report has rules for kind 3, and asking for them gives an empty list instead
  // of an error.
  EXPECT_TRUE(combined_rules(10, 0, 3, 0, 1).empty());
  EXPECT_TRUE(combined_rules(14, 0, 3, 0, 1).empty());
}

// Both lists hold pairs of column number and whole units. Columns missing from the expected list
// are required to be zero, so an extra target in a rule is noticed too.
struct CombinedCase {
  const char* name;
  int vid, vidstac, kind, filter, vidatt;
  const char* period;
  std::vector<std::pair<int, int>> source;    // column, whole units
  std::vector<std::pair<int, int>> expected;  // every non-zero column of the result
};

// In the first case column 5 is 500 - 40 = 460, column 6 is 100 - 30 = 70 and column 30 is 580 -
// 40 - 30 = 510. For the ambulance from 2015, 10 + 2 + 1 = 13 goes into both column 6 and column
// 9.
const CombinedCase kCombined[] = {
    {"kind 14 high-tech day care in 2024 into column 6", 14, 0, 2, 2, 1, "202403",
     {{3, 500}, {5, 100}, {7, 20}, {8, 580}, {13, 40}, {15, 30}},
     {{5, 460}, {6, 70}, {24, 530}, {25, 20}, {30, 510}}},
    {"kind 14 high-tech day care before 2024 into column 9", 14, 0, 2, 7, 1, "202303",
     {{3, 500}, {5, 100}, {7, 20}, {8, 580}, {13, 40}, {15, 30}},
     {{5, 460}, {9, 100}, {24, 530}, {25, 20}, {30, 510}}},
    {"kind 14 over the base programme in 2024", 14, 3, 2, 3, 1, "202403",
     {{3, 20}, {5, 7}, {13, 50}, {19, 3}, {20, 74}},
     {{2, 50}, {3, 7}, {13, 3}, {14, 74}}},
    {"kind 14 over the base programme in 2023", 14, 3, 2, 3, 1, "202303",
     {{3, 20}, {5, 7}, {13, 50}, {19, 3}, {20, 74}},
     {{2, 20}, {3, 7}, {13, 3}, {14, 74}}},
    {"kind 10 fund-holders take the polyclinic's debts", 10, 0, 1, 0, 2, "201603",
     {{28, 900}, {38, 800}, {46, 11}, {47, 22}, {48, 33}},
     {{9, 900}, {12, 11}, {13, 22}, {14, 33}}},
    {"kind 10 executors take the polyclinic's total", 10, 0, 1, 0, 1, "201603",
     {{28, 900}, {38, 800}, {46, 11}, {47, 22}, {48, 33}},
     {{9, 900}, {13, 800}}},
    {"kind 10 ambulance from 2015", 10, 0, 4, 0, 1, "201603",
     {{3, 10}, {4, 2}, {5, 1}, {9, 4}, {10, 9}, {13, 5}},
     {{6, 13}, {9, 13}, {10, 4}, {13, 9}, {29, 5}}},
    {"kind 10 ambulance before 2015", 10, 0, 4, 0, 1, "201403",
     {{3, 10}, {4, 2}, {9, 4}, {10, 9}},
     {{23, 10}, {24, 4}, {25, 9}, {26, 9}}},
};

TEST(Form10Mappers, CombinedRowsTakeTheirColumns) {
  for (const CombinedCase& c : kCombined) {
    SCOPED_TRACE(c.name);
    const Form10Setup st = setup(c.period);
    const Form10Layout src = form10_layout(c.kind, c.kind == 2 ? c.filter : 0, st);
    const Form10Layout dst = form10_layout(c.vid, c.vidstac, st);
    const int sw = static_cast<int>(src.columns.columns.size()), dw = static_cast<int>(dst.columns.columns.size());
    std::vector<Fixed> from = printed_row(sw, src.hidden_slots);
    for (auto [k, v] : c.source) from[static_cast<std::size_t>(k)] = units(v);
    std::vector<Fixed> to = printed_row(dw, dst.hidden_slots);
    // The context carries the period and vidatt, by which one rule list gives different results:
    // with vidatt 2 the debt columns 46 to 48 are taken over, with vidatt 1 column 13 gets column
    // 38 instead.
    MapContext m{c.period, c.vidatt, 1};
    add_by_rules(combined_rules(c.vid, c.vidstac, c.kind, c.filter, 1), m, to, dw, from, sw);
    std::vector<Fixed> want = printed_row(dw, dst.hidden_slots);
    for (auto [k, v] : c.expected) want[static_cast<std::size_t>(k)] = units(v);
    // Compares the printed columns from 2 to the last one; the hidden slots behind them are not
    // checked.
    for (std::size_t k = 2; k <= static_cast<std::size_t>(dw); ++k) EXPECT_EQ(to[k], want[k]) << "c" << k;
  }
}

// The source pairs are slots of an engine row here, not printed columns as in the combined cases,
// so equal numbers on both sides are not the same thing.
struct ProgrammeCase {
  const char* name;
  int kind;
  Programme programme;
  int vidtar;
  const char* period;
  std::vector<std::pair<int, int>> source;    // engine slot, whole units
  std::vector<std::pair<int, int>> expected;  // every non-zero column of the result
};

// In the first case slots 2 and 3 give 4 + 5 = 9 in column 4, and 100 - 30 = 70 reaches columns 38
// and 45. The same input in 2012 leaves column 4 empty. For the hospital in 2012, 90 splits into
// 75 and 15 in columns 10 and 12, while columns 14 and 20 keep the full 90.
const ProgrammeCase kProgrammes[] = {
    {"polyclinic, the modernisation programme beside ТП, 2011", 1, Programme::kPm, 3, "201103",
     {{2, 4}, {3, 5}, {8, 100}, {12, 30}},
     {{4, 9}, {15, 100}, {28, 100}, {32, 30}, {36, 30}, {38, 70}, {45, 70}}},
    {"polyclinic, the modernisation programme beside ТП, 2012", 1, Programme::kPm, 5, "201203",
     {{2, 4}, {3, 5}, {8, 100}, {12, 30}},
     {{15, 100}, {28, 100}, {32, 30}, {36, 30}, {38, 70}, {45, 70}}},
    {"polyclinic, the modernisation programme alone", 1, Programme::kPm, 2, "201203",
     {{2, 4}, {17, 60}, {23, 7}},
     {{2, 4}, {17, 60}, {23, 7}}},
    {"polyclinic, single-channel financing", 1, Programme::kOkf, 4, "201203",
     {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 10}, {7, 5}},
     {{39, 1}, {40, 2}, {41, 3}, {42, 4}, {43, 10}, {45, 10}, {49, 5}}},
    {"hospital, the modernisation programme beside ТП, 2011", 2, Programme::kPm, 3, "201103",
     {{2, 1}, {5, 2}, {6, 3}, {8, 90}, {11, 4}, {21, 80}},
     {{2, 1}, {5, 2}, {7, 3}, {10, 90}, {14, 90}, {20, 90}, {22, 4}, {28, 80}, {33, 80}}},
    {"hospital, the modernisation programme beside ТП, 2012", 2, Programme::kPm, 3, "201203",
     {{2, 1}, {5, 2}, {8, 90}, {23, 15}},
     {{5, 2}, {10, 75}, {12, 15}, {14, 90}, {20, 90}}},
    {"hospital, the modernisation programme alone, 2012", 2, Programme::kPm, 2, "201203",
     {{2, 1}, {5, 2}, {26, 9}},
     {{5, 2}, {26, 9}}},
    {"hospital, single-channel financing", 2, Programme::kOkf, 4, "201203",
     {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}},
     {{5, 4}, {29, 1}, {30, 2}, {31, 3}, {33, 3}, {34, 5}}},
};

TEST(Form10Mappers, ProgrammesBefore2013TakeTheirColumns) {
  for (const ProgrammeCase& c : kProgrammes) {
    SCOPED_TRACE(c.name);
    const Form10Setup st = setup(c.period, c.vidtar);
    const Form10Layout dst = c.kind == 1 ? form10_polyclinic(st) : form10_hospital(st);
    const int dw = static_cast<int>(dst.columns.columns.size());
    std::vector<Fixed> from(40, 0);
    for (auto [k, v] : c.source) from[static_cast<std::size_t>(k)] = units(v);
    std::vector<Fixed> to = printed_row(dw, dst.hidden_slots);
    const MapContext m{c.period, 1, 1};
    // The last argument is true for vidtar 2, where the programme is reported alone. Its amounts
    // then keep their own column numbers instead of moving beside the others.
    const auto rules = programme_rules(c.kind, c.programme, c.vidtar == 2);
    add_by_rules(rules, m, to, dw, from, 30);
    std::vector<Fixed> want = printed_row(dw, dst.hidden_slots);
    for (auto [k, v] : c.expected) want[static_cast<std::size_t>(k)] = units(v);
    for (std::size_t k = 2; k <= static_cast<std::size_t>(dw); ++k) EXPECT_EQ(to[k], want[k]) << "c" << k;
  }
  // Kind 1 has no list here for kTp, and kind 4 has none for kPm; both requests give an empty
  // list.
  EXPECT_TRUE(programme_rules(1, Programme::kTp, false).empty());
  EXPECT_TRUE(programme_rules(4, Programme::kPm, false).empty());
}

TEST(Form10Mappers, RulesAddAndNeverAssign) {
  std::vector<Fixed> from = printed_row(13, 0);
  from[3] = units(10);
  std::vector<Fixed> to = printed_row(34, 0);
  to[6] = units(1);
  const MapContext m{"201603", 1, 1};
  // Adding twice to a row that already holds 1 must give 1 + 10 + 10 = 21. Several sources are
  // gathered in one combined row, so a rule that assigned would wipe out what the earlier ones had
  // brought.
  add_by_rules(combined_rules(10, 0, 4, 0, 1), m, to, 34, from, 13);
  add_by_rules(combined_rules(10, 0, 4, 0, 1), m, to, 34, from, 13);
  EXPECT_EQ(to[6], units(21));
  EXPECT_EQ(to[9], units(20));
}

// The working slots are added to the blank row first, because the test fills slots as high as 61
// and the mapping reads them.
CertRow polyclinic_engine_row() {
  CertRow r = FMASNULL(Layout::kPolyclinic);
  r.add_working_slots();
  return r;
}

TEST(Form10Mappers, PolyclinicRowsFollowTheirYears) {
  CertRow e = polyclinic_engine_row();
  e.column(11) = units(1000);
  e.column(12) = units(50);
  e.column(14) = units(7);
  e.column(18) = units(3);
  e.column(43) = units(400);
  e.column(54) = units(2);
  e.column(55) = 4;  // under half a kopeck
  e.column(58) = units(9);
  e.column(61) = units(6);
  {
    std::vector<Fixed> to = printed_row(72, 6);
    PFILLMASPOL(to, 72, e, {"201603", 1, 1});
    // Column 36 is the sum of slots 14 and 18, 7 + 3 = 10, and column 38 is what remains: 1000 +
    // 50 - 10 = 1040.
    EXPECT_EQ(to[36], units(10));
    EXPECT_EQ(to[38], units(1040));
    EXPECT_EQ(to[13], 0);  // not carried in 2016
    EXPECT_EQ(to[52], 0);  // the over-base sum rounds to nothing
    EXPECT_EQ(to[57], units(9));
    // Hidden slots lie behind the printed columns, so slot 11 of a row of 72 columns is at index
    // 83.
    EXPECT_EQ(to[72 + 11], units(6));
  }
  e.column(55) = 5;  // half a kopeck rounds up
  {
    std::vector<Fixed> to = printed_row(72, 6);
    // With the sum in slot 55 no longer rounding to nothing, slot 54 appears in column 52. Column
    // 54 receives the 5 itself and not a rounded kopeck.
    PFILLMASPOL(to, 72, e, {"201703", 1, 1});
    EXPECT_EQ(to[13], units(400));
    EXPECT_EQ(to[52], units(2));
    EXPECT_EQ(to[54], 5);
  }
  {
    std::vector<Fixed> to = printed_row(72, 0);
    PFILLMASPOL(to, 72, e, {"201203", 1, 1});
    EXPECT_EQ(to[13], 0);
    EXPECT_EQ(to[54], 5);  // before 2015 as it is
    EXPECT_EQ(to[57], 0);
  }
}

TEST(Form10Mappers, HospitalRowsFollowTheirYears) {
  CertRow e = FMASNULL(Layout::kHospitalA);
  e.add_working_slots();
  // Each slot holds its own number, so an expected value directly shows which slots were used.
  for (int k = 2; k <= 28; ++k) e.column(k) = units(k);
  // From 2018 columns 19 and 20 stay empty; the total is 17 less the
  // deductions plus the extra financing.
  std::vector<Fixed> to = printed_row(46, 2);
  PFILLMASSTAC(to, 46, e, {"201803", 1, 1});
  EXPECT_EQ(to[19], 0);
  EXPECT_EQ(to[20], 0);
  EXPECT_EQ(to[18], units(19));
  EXPECT_EQ(to[26], units(23 + 24 + 25 + 26 + 27));
  // The deductions 23 to 27 come to 125, so the total is 17 - 125 + 28 = -80; a negative total is
  // kept as it is.
  EXPECT_EQ(to[28], units(17 - 125 + 28));
  // Before 2016 columns 15 to 19 come from the next slots.
  std::vector<Fixed> early = printed_row(46, 0);
  // A fresh row is needed because the mapping adds to what is already there.
  PFILLMASSTAC(early, 46, e, {"201403", 1, 1});
  EXPECT_EQ(early[15], units(16));
  EXPECT_EQ(early[20], units(21));
  EXPECT_EQ(early[6], 0);
  // 14 + 16 + 17 + 18 + 19 + 20 = 104, and 104 - 125 + 28 = 7. Slot 15 takes no part in this
  // total.
  EXPECT_EQ(early[28], units(14 + 16 + 17 + 18 + 19 + 20 - 125 + 28));
}

}  // namespace
}  // namespace lorgis::certificates
