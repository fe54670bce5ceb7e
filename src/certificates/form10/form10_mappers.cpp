// The rule tables that map engine rows onto form 10's columns, and the
// functions that apply them (PFILLMASPOL, PFILLMASSTAC).
#include "certificates/form10/form10_mappers.h"

#include <cstdlib>

namespace lorgis::certificates {

namespace {

using W = MapWhen;

// Cuts the period to the length of each bound before comparing, so a year bound covers all its
// months and both ends are inclusive: "201412" is cut to "2014" and passes a to of "2014", while
// uncut it would sort after it. A bound such as "201707" compares the month as well. An empty
// bound is open. This is text comparison, so the period must put the year first and pad the month
// with a zero.
bool in_window(std::string_view period, std::string_view from, std::string_view to) {
  if (!from.empty() && period.substr(0, from.size()) < from) return false;
  if (!to.empty() && period.substr(0, to.size()) > to) return false;
  return true;
}

// Codes from H(0) upward are counted from the width of the row at hand, others are plain indexes.
// A code six past H(0) lands on 78 in a row of width 72 and on 42 in one of width 36, so the same
// table entry works for different layouts.
std::size_t place(int k, int width) { return static_cast<std::size_t>(k >= H(0) ? width + (k - H(0)) : k); }

// Polyclinic, programme ТП: column k from engine slot s, by period.
const std::vector<MapRule> kPolyclinic = {
    {2, "", "", W::kAlways, {40}},
    {3, "", "", W::kAlways, {45}},
    {4, "", "", W::kAlways, {33}},
    {5, "", "", W::kAlways, {34}},
    {6, "", "", W::kAlways, {50}},
    {7, "", "", W::kAlways, {35}},
    {8, "", "", W::kAlways, {36}},
    {9, "", "", W::kAlways, {37}},
    {10, "", "", W::kAlways, {38}},
    {11, "2013", "", W::kAlways, {41}},
    {12, "2013", "", W::kAlways, {42}},
    // The fund-holders' total is not carried in 2014 and 2016.
    {13, "2013", "2013", W::kAlways, {43}},
    {13, "2015", "2015", W::kAlways, {43}},
    {13, "2017", "", W::kAlways, {43}},
    {14, "2013", "", W::kAlways, {46}},
    {15, "", "", W::kAlways, {30}},
    {16, "", "", W::kAlways, {44}},
    {17, "", "", W::kAlways, {31}},
    {18, "", "", W::kAlways, {32}},
    {19, "", "", W::kAlways, {3}},
    {20, "", "", W::kAlways, {4}},
    {21, "", "", W::kAlways, {5}},
    {22, "", "", W::kAlways, {6}},
    {23, "", "", W::kAlways, {7}},
    {24, "", "", W::kAlways, {8}},
    {25, "", "", W::kAlways, {9}},
    {26, "", "", W::kAlways, {10}},
    {27, "", "", W::kAlways, {47}},
    {28, "", "", W::kAlways, {11}},
    {29, "", "", W::kAlways, {12}},
    {30, "", "", W::kAlways, {13}},
    {31, "", "", W::kAlways, {14}},
    {32, "", "", W::kAlways, {15}},
    {33, "", "", W::kAlways, {16}},
    {34, "", "", W::kAlways, {17}},
    {35, "", "", W::kAlways, {18}},
    // The deductions and what is paid.
    {36, "", "", W::kAlways, {14, 15, 16, 17, 18}},
    {38, "", "", W::kAlways, {11, 12, 13, -14, -15, -16, -17, -18}},
    {44, "2012", "2012", W::kAlways, {20}},
    {45, "2012", "2012", W::kAlways, {21}},
    {46, "2013", "", W::kAlways, {22}},
    {47, "2013", "", W::kAlways, {23}},
    {48, "2013", "", W::kAlways, {24}},
    {49, "2012", "", W::kAlways, {39}},
    {50, "2013", "", W::kAlways, {48}},
    {51, "2013", "", W::kAlways, {49}},
    // Care over the base programme: before 2015 as it is; from 2015 only
    // for a row with a positive over-base sum.
    {53, "", "2014", W::kAlways, {63}},
    {54, "", "2014", W::kAlways, {55}},
    {55, "", "2014", W::kAlways, {56}},
    {56, "", "2014", W::kAlways, {57}},
    {52, "2015", "2019", W::kOverBasePositive, {54}},
    {53, "2015", "", W::kOverBasePositive, {63}},
    {54, "2015", "2019", W::kOverBasePositive, {55}},
    {55, "2015", "2019", W::kOverBasePositive, {56}},
    {56, "2015", "2019", W::kOverBasePositive, {57}},
    {52, "2020", "", W::kOverBasePositive, {68, 72}},
    {54, "2020", "", W::kOverBasePositive, {56}},
    {55, "2020", "", W::kOverBasePositive, {54, 76}},
    {56, "2020", "", W::kOverBasePositive, {55}},
    {57, "2015", "", W::kAlways, {58}},
    {58, "2015", "", W::kAlways, {62}},
    {59, "2015", "", W::kAlways, {64}},
    {60, "2015", "", W::kAlways, {65}},
    {61, "2015", "", W::kAlways, {66}},
    {62, "2015", "", W::kAlways, {67}},
    {63, "2015", "", W::kAlways, {68}},
    {64, "2015", "", W::kAlways, {69}},
    {65, "2015", "", W::kAlways, {70}},
    {66, "2015", "", W::kAlways, {71}},
    {67, "2015", "", W::kAlways, {72}},
    {68, "2015", "", W::kAlways, {73}},
    {69, "2015", "", W::kAlways, {74}},
    {70, "2015", "", W::kAlways, {75}},
    {71, "2015", "", W::kAlways, {76}},
    {72, "2015", "", W::kAlways, {77}},
    {H(6), "2015", "", W::kAlways, {51}},
    {H(7), "2015", "", W::kAlways, {52}},
    {H(8), "2015", "", W::kAlways, {53}},
    {H(9), "2015", "", W::kAlways, {59}},
    {H(10), "2015", "", W::kAlways, {60}},
    {H(11), "2015", "", W::kAlways, {61}},
};

// Hospital group A, programme ТП.
std::vector<MapRule> make_hospital() {
  // The windows below for one column must not overlap unless a sum is wanted: add_by_rules adds up
  // the rules that share a target, and an overlap would count the slot twice. The order of the
  // rules does not matter.
  std::vector<MapRule> r;
  // Both ends of the range are included; shift is the distance from the column to its engine slot.
  auto same = [&](int first, int last, const char* from, const char* to, int shift = 0) {
    for (int k = first; k <= last; ++k) r.push_back({k, from, to, W::kAlways, {k + shift}});
  };
  // Volumes and sums by year.
  same(2, 14, "", "2011");
  same(5, 14, "2012", "2013");
  // Slot 15 has no column in these years, so columns 15 to 19 read slots 16 to 20. The shift ends
  // with 2015; when columns 15 to 17 come back in 2018 they read their own slots.
  same(15, 19, "", "2015", 1);
  r.push_back({20, "", "2017", W::kAlways, {21}});
  // From 2014 to 2017 columns 6 and 8 have no rule and keep what the row already held, 0 in a
  // fresh one.
  same(5, 5, "2014", "2017");
  same(7, 7, "2014", "2017");
  same(9, 14, "2014", "2017");
  same(5, 5, "2018", "");
  same(7, 17, "2018", "");
  // Column 18 reads slot 19 here; slot 18 has no column from 2018 on.
  r.push_back({18, "2018", "", W::kAlways, {19}});
  // Deductions and the totals.
  same(21, 25, "", "", 2);
  // The sum of the five deductions that columns 21 to 25 show one by one. It reads the engine
  // slots and not those columns, so it does not depend on their rules having run.
  r.push_back({26, "", "", W::kAlways, {23, 24, 25, 26, 27}});
  r.push_back({27, "", "", W::kAlways, {28}});
  // The tail shared by the totals: slots 23 to 27 are taken off and slot 28 is added back. With
  // sums of 1000, deductions of 100 in all and 20 in slot 28, the total is 920.
  const std::vector<int> deductions = {-23, -24, -25, -26, -27, 28};
  // Takes s by value because the shared tail, and then any extra terms, are appended to it before
  // it is moved into the rule.
  auto total = [&](int target, const char* from, const char* to, std::vector<int> s, std::vector<int> extra = {}) {
    s.insert(s.end(), deductions.begin(), deductions.end());
    s.insert(s.end(), extra.begin(), extra.end());
    r.push_back({target, from, to, W::kAlways, std::move(s)});
  };
  // Slots 14 and 16 to 20 are the ones columns 14 to 19 print through 2015. The four windows of
  // column 28 follow each other without a gap or an overlap, so one formula applies to any period.
  // Whoever adds a new window must close the last one, or both formulas would be added together.
  total(28, "", "2015", {14, 16, 17, 18, 19, 20});
  total(28, "2016", "2017", {14});
  total(28, "2018", "2019", {17});
  // From 2020 slot 19, the one column 18 prints, counts towards the total beside slot 17.
  total(28, "2020", "", {17, 19});
  // The 2012 form of the column 28 formula, less slot 30, which the next rule prints in column 32.
  total(33, "2012", "2012", {14, 16, 17, 18, 19, 20}, {-30});
  r.push_back({32, "2012", "2012", W::kAlways, {30}});
  r.push_back({34, "2014", "", W::kAlways, {42}});
  r.push_back({35, "2014", "", W::kAlways, {50}});
  r.push_back({36, "2014", "2019", W::kAlways, {43}});
  // From 2020 columns 36 and 38 change sources: 36 moves from slot 43 to 44, and 38 from slot 45
  // to 43. Column 37, which had slot 44, gets no rule after 2019. These lines have to be changed
  // together, or a slot would be printed under two columns.
  r.push_back({36, "2020", "", W::kAlways, {44}});
  r.push_back({37, "2014", "2019", W::kAlways, {44}});
  r.push_back({38, "2014", "2019", W::kAlways, {45}});
  r.push_back({38, "2020", "", W::kAlways, {43}});
  r.push_back({39, "2012", "", W::kAlways, {41}});
  r.push_back({40, "2015", "", W::kAlways, {48}});
  r.push_back({41, "", "", W::kAlways, {49}});
  // Columns 42 to 46 read slots 51 to 55.
  for (int k = 42; k <= 46; ++k) r.push_back({k, "", "", W::kAlways, {k + 9}});
  // These two go to hidden slots past the printed columns. k10HospitalA names the same codes, H(6)
  // and H(7), among its terms for 2015 to 2017.
  r.push_back({H(6), "2015", "", W::kAlways, {46}});
  r.push_back({H(7), "2015", "", W::kAlways, {47}});
  return r;
}

// Built once during static initialisation, and polyclinic_rules and its like hand out spans over
// such tables. Static initialisers in other source files must not ask for them, since the order of
// initialisation across files is not fixed.
const std::vector<MapRule> kHospital = make_hospital();

// Kind 10: the polyclinic (1201) into 1203 / 1209.
const std::vector<MapRule> k10Polyclinic = {
    {2, "", "2014", W::kAlways, {28}},
    {3, "", "2012", W::kAlways, {29}},
    {4, "", "2012", W::kAlways, {30}},
    {5, "", "2014", W::kAlways, {36}},
    {6, "", "2012", W::kAlways, {37}},
    {8, "", "2012", W::kAlways, {38}},
    {9, "2012", "2012", W::kAlways, {43}},
    {10, "2012", "2012", W::kAlways, {44}},
    {11, "2012", "2012", W::kAlways, {45}},
    {26, "2012", "2012", W::kAlways, {45}},
    {26, "", "2011", W::kAlways, {38}},
    {8, "2013", "2014", W::kExecutors, {38}},
    {26, "2013", "2014", W::kExecutors, {38}},
    {7, "2013", "2014", W::kFundHolders, {46}},
    {8, "2013", "2014", W::kFundHolders, {47}},
    {12, "2013", "2014", W::kFundHolders, {48}},
    {26, "2013", "2014", W::kFundHolders, {47}},
    {2, "2015", "", W::kAlways, {16, 18, H(6)}},
    {3, "2015", "", W::kAlways, {17, H(7)}},
    {4, "2015", "", W::kAlways, {H(8)}},
    {7, "2015", "", W::kAlways, {23}},
    {8, "2015", "", W::kAlways, {25}},
    {9, "2015", "", W::kAlways, {28}},
    {10, "2015", "", W::kAlways, {35}},
    {11, "2015", "", W::kAlways, {34}},
    {11, "201707", "", W::kAlways, {51}},
    {13, "2015", "", W::kExecutors, {38}},
    {12, "2015", "", W::kFundHolders, {46}},
    {13, "2015", "", W::kFundHolders, {47}},
    {14, "2015", "", W::kFundHolders, {48}},
    {15, "2015", "2019", W::kAlways, {54}},
    {16, "2015", "2019", W::kAlways, {55}},
    {17, "2015", "2019", W::kAlways, {56}},
    {15, "2020", "", W::kAlways, {56}},
    {17, "2020", "", W::kAlways, {56}},
    {18, "2015", "", W::kAlways, {58}},
    {23, "2015", "", W::kAlways, {57}},
    {24, "2015", "", W::kAlways, {19}},
    {25, "2015", "", W::kAlways, {60}},
    {26, "2015", "", W::kAlways, {62}},
    {27, "2015", "", W::kAlways, {64}},
    {28, "2015", "", W::kAlways, {65}},
    {29, "2015", "", W::kAlways, {66}},
    {32, "2015", "", W::kAlways, {68}},
    {33, "2015", "", W::kAlways, {70}},
    {34, "2015", "", W::kAlways, {72}},
};

// Kind 10, the polyclinic under the modernisation programme (1401 into 1403).
const std::vector<MapRule> k10PolyclinicPm = {
    {2, "", "", W::kAlways, {5}},   {3, "", "", W::kAlways, {6}},   {4, "", "", W::kAlways, {7}},
    {5, "", "", W::kAlways, {8}},   {6, "", "", W::kAlways, {9}},   {7, "", "", W::kAlways, {10}},
    {8, "", "", W::kAlways, {11}},  {9, "", "", W::kAlways, {12}},  {6, "", "", W::kAlways, {13}},
    {7, "", "", W::kAlways, {14}},  {10, "", "", W::kAlways, {15}}, {11, "", "", W::kAlways, {16}},
    {12, "", "", W::kAlways, {18}}, {13, "", "", W::kAlways, {19}}, {14, "", "", W::kAlways, {20}},
    {15, "", "", W::kAlways, {15, 16, 18, 19}}, {25, "", "", W::kAlways, {15, 16, 18, 19}},
};

// Kind 10, the hospital under the modernisation programme (1402 into 1403).
const std::vector<MapRule> k10HospitalPm = {
    {16, "", "", W::kAlways, {7}},  {17, "", "", W::kAlways, {8}},  {18, "", "", W::kAlways, {9}},
    {19, "", "", W::kAlways, {18}}, {20, "", "", W::kAlways, {19}}, {21, "", "", W::kAlways, {18, 19}},
    {22, "", "", W::kAlways, {20}}, {23, "", "", W::kAlways, {21}}, {24, "", "", W::kAlways, {22}},
    {25, "", "", W::kAlways, {22}},
};

// Column k from slot k, for k in [first, last], within a window.
std::vector<MapRule> same_slots(int first, int last, std::string_view from = "", std::string_view to = "") {
  std::vector<MapRule> out;
  // Both ends are included, and a first greater than last gives an empty table.
  for (int k = first; k <= last; ++k) out.push_back({k, from, to, W::kAlways, {k}});
  return out;
}

// Declared ahead of its definition because the tables just below call it while they are being
// initialised.
std::vector<MapRule> joined(const std::vector<MapRule>& a, const std::vector<MapRule>& b);

// The modernisation programme alone: its layouts print the engine's slots.
const std::vector<MapRule> kPolyclinicPmAlone = same_slots(2, 23);
// The numbering has two windows, columns 2 to 22 through 2011 and 5 to 26 from 2012. They do not
// overlap, so columns 5 to 22, present in both, are filled once for any period.
const std::vector<MapRule> kHospitalPmAlone = joined(same_slots(2, 22, "", "2011"), same_slots(5, 26, "2012"));

// The modernisation programme beside ТП, in the ТП layouts.
const std::vector<MapRule> kPolyclinicPm = {
    {4, "", "2011", W::kAlways, {2, 3}},
    {15, "", "", W::kAlways, {8}},
    {28, "", "", W::kAlways, {8}},
    {32, "", "", W::kAlways, {12}},
    {36, "", "", W::kAlways, {12}},
    {38, "", "", W::kAlways, {8, -12}},
    {45, "", "", W::kAlways, {8, -12}},
};
// From 2012 slot 8 is split: with 100 in slot 8 and 30 in slot 23, column 10 shows 70, column 12
// shows 30 and column 14 keeps the full 100. Through 2011 column 10 takes slot 8 whole and column
// 12 gets nothing from this table.
const std::vector<MapRule> kHospitalPm = joined(same_slots(2, 4, "", "2011"), {
    {5, "", "", W::kAlways, {5}},
    {7, "", "", W::kAlways, {6}},
    {10, "", "2011", W::kAlways, {8}},
    {10, "2012", "", W::kAlways, {8, -23}},
    {12, "2012", "", W::kAlways, {23}},
    {14, "", "", W::kAlways, {8}},
    {20, "", "", W::kAlways, {8}},
    {22, "", "", W::kAlways, {11}},
    {23, "", "", W::kAlways, {17}},
    {24, "", "", W::kAlways, {13}},
    {25, "", "", W::kAlways, {15}},
    {26, "", "", W::kAlways, {19}},
    {28, "", "", W::kAlways, {21}},
    {33, "", "", W::kAlways, {21}},
});

// Single-channel financing, in the ТП layouts.
const std::vector<MapRule> kPolyclinicOkf = {
    {39, "", "", W::kAlways, {2}}, {40, "", "", W::kAlways, {3}}, {41, "", "", W::kAlways, {4}},
    {42, "", "", W::kAlways, {5}}, {43, "", "", W::kAlways, {6}}, {45, "", "", W::kAlways, {6}},
    {49, "", "", W::kAlways, {7}},
};
// Slot 4 feeds both column 31 and column 33. Column 33 is also a target in kHospital and
// kHospitalPm, so rows of several programmes put into one printed row add up there.
const std::vector<MapRule> kHospitalOkf = {
    {5, "", "", W::kAlways, {5}},  {29, "", "", W::kAlways, {2}}, {30, "", "", W::kAlways, {3}},
    {31, "", "", W::kAlways, {4}}, {33, "", "", W::kAlways, {4}}, {34, "", "", W::kAlways, {6}},
};

// Works on a copy, so a shared base such as k10HospitalEarly stays as it is and can be extended
// more than once. Duplicate targets are not merged: if both tables have a rule for a column and
// the windows overlap, the two are summed. The rules added to k10HospitalEarly start in 2015,
// after its own have ended.
std::vector<MapRule> joined(const std::vector<MapRule>& a, const std::vector<MapRule>& b) {
  std::vector<MapRule> out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Kind 10, hospital group A (1202) before 2015: every filter but 2 and 3.
const std::vector<MapRule> k10HospitalEarly = {
    {13, "", "2014", W::kAlways, {20}},
    {14, "", "2014", W::kAlways, {26}},
    {15, "", "2014", W::kAlways, {27}},
    {16, "", "2014", W::kAlways, {28}},
    {17, "2012", "2012", W::kAlways, {31}},
    {18, "2012", "2012", W::kAlways, {32}},
    {19, "2012", "2012", W::kAlways, {33}},
    {26, "2012", "2012", W::kAlways, {33}},
    {26, "", "2011", W::kAlways, {28}},
    {26, "2013", "2014", W::kAlways, {28}},
};

// Kind 10, hospital group A from 2015 (filter 1).
const std::vector<MapRule> k10HospitalA = joined(k10HospitalEarly, {
    {3, "2015", "2017", W::kAlways, {13, H(7)}},
    {4, "2015", "2017", W::kAlways, {10, 12, 11, H(6)}},
    {9, "2015", "2017", W::kAlways, {20}},
    {3, "2018", "", W::kAlways, {14}},
    {4, "2018", "", W::kAlways, {10, 13, 11, 12}},
    {8, "2018", "", W::kAlways, {15}},
    {9, "2018", "", W::kAlways, {17}},
    {29, "2018", "", W::kAlways, {12}},
    {10, "2015", "", W::kAlways, {26}},
    {13, "2015", "", W::kAlways, {28}},
    {18, "2015", "", W::kAlways, {41}},
    {23, "2015", "", W::kAlways, {40}},
});

// Kind 10, hospital filter 6.
const std::vector<MapRule> k10Hospital6 = joined(k10HospitalEarly, {
    {3, "2015", "", W::kAlways, {13}},
    {4, "2015", "", W::kAlways, {10, 12, 11}},
    {9, "2015", "", W::kAlways, {20}},
    {13, "2015", "", W::kAlways, {28}},
});

// Kind 10, high-tech care (1204, filters 2 and 7).
const std::vector<MapRule> k10HighTech = {
    {20, "", "2014", W::kAlways, {3}},
    {21, "", "2014", W::kAlways, {7}},
    {22, "", "2014", W::kAlways, {8}},
    {26, "", "2014", W::kAlways, {8}},
    {5, "2015", "", W::kAlways, {3, 5, -13, -15}},
    {9, "2015", "", W::kAlways, {3, 5, -13, -15}},
    {10, "2015", "", W::kAlways, {7}},
    {13, "2015", "", W::kAlways, {8, -13, -15}},
    {30, "2024", "", W::kAlways, {5, -15}},
};

// Kind 10, care over the base programme (1206, filter 3).
const std::vector<MapRule> k10OverBase = {
    {13, "", "2014", W::kAlways, {3}},
    {14, "", "2014", W::kAlways, {6}},
    {16, "", "2014", W::kAlways, {7}},
    {26, "", "2014", W::kAlways, {7}},
    {27, "", "2014", W::kAlways, {3}},
    {28, "", "2014", W::kAlways, {6}},
    {29, "", "2014", W::kAlways, {7}},
    {3, "2015", "", W::kAlways, {16, -22}},
    {3, "2023", "", W::kAlways, {5}},
    {8, "2015", "", W::kAlways, {22}},
    {4, "2015", "", W::kAlways, {3, 7, 9}},
    {4, "2015", "2022", W::kAlways, {5}},
    {5, "2015", "", W::kAlways, {11, 13}},
    {9, "2015", "", W::kAlways, {3, 5, 7, 9, 11, 13, 16}},
    {15, "2015", "", W::kAlways, {3, 5, 7, 9, 11, 13, 16}},
    {10, "2015", "", W::kAlways, {19}},
    {16, "2015", "", W::kAlways, {19}},
    {13, "2015", "", W::kAlways, {20}},
    {17, "2015", "", W::kAlways, {20}},
    {19, "2015", "2022", W::kAlways, {5}},
    {20, "2015", "2022", W::kAlways, {7}},
    {21, "2015", "2022", W::kAlways, {9}},
    {22, "2015", "2022", W::kAlways, {11}},
    {31, "2015", "2022", W::kAlways, {13}},
    {32, "2015", "2022", W::kAlways, {5}},
};

// Kind 10, care from federal transfers (1210, filter 9; only from 2015).
const std::vector<MapRule> k10Federal = {
    {3, "2015", "", W::kAlways, {7}},
    {4, "2015", "", W::kAlways, {5}},
    {5, "2015", "", W::kAlways, {6}},
    {9, "2015", "", W::kAlways, {8}},
    {13, "2015", "", W::kAlways, {8}},
};

// Kind 10, the ambulance (1501).
const std::vector<MapRule> k10Ambulance = {
    {23, "", "2014", W::kAlways, {3}},
    {24, "", "2014", W::kAlways, {9}},
    {25, "", "2014", W::kAlways, {10}},
    {26, "", "2014", W::kAlways, {10}},
    {6, "2015", "", W::kAlways, {3, 4, 5}},
    {9, "2015", "", W::kAlways, {3, 4, 5}},
    {10, "2015", "", W::kAlways, {9}},
    {13, "2015", "", W::kAlways, {10}},
    {29, "2015", "", W::kAlways, {13}},
};

// Kind 14: the polyclinic (1201) into 1205.
const std::vector<MapRule> k14Polyclinic = {
    {2, "", "", W::kAlways, {16}},
    {3, "", "2019", W::kAlways, {18}},
    {14, "", "2019", W::kAlways, {17, -54, 24, 26}},
    {15, "", "2019", W::kAlways, {54, -24, -26}},
    {18, "", "2019", W::kAlways, {22}},
    {3, "2020", "", W::kAlways, {18, -19}},
    {16, "2020", "", W::kAlways, {19}},
    {2, "2020", "", W::kAlways, {-60}},
    {8, "2020", "", W::kAlways, {60}},
    {2, "2022", "2023", W::kAlways, {-62}},
    {7, "2022", "2023", W::kAlways, {62}},
    {2, "2024", "", W::kAlways, {-70}},
    {7, "2024", "", W::kAlways, {70}},
    // Day hospitals less the in-vitro transfers (from 2022) and the
    // oncology drugs (from 2023), each shown in a column of its own.
    {14, "2020", "", W::kAlways, {17}},
    {14, "2022", "", W::kAlways, {-64}},
    {14, "2023", "", W::kAlways, {-68}},
    {9, "2023", "", W::kAlways, {68}},
    {2, "2024", "", W::kAlways, {-72}},
    {15, "2024", "", W::kAlways, {72}},
    {10, "2022", "", W::kAlways, {64}},
    {18, "2020", "", W::kAlways, {21, -22}},
    {19, "2020", "", W::kAlways, {22}},
    {20, "", "2016", W::kAlways, {23}},
    {21, "", "2016", W::kAlways, {24}},
    {20, "2017", "", W::kAlways, {23, -24}},
    {21, "2017", "", W::kAlways, {24}},
    {22, "2017", "", W::kAlways, {25, -26}},
    {23, "2017", "", W::kAlways, {26}},
    {24, "", "", W::kAlways, {28}},
    {25, "", "", W::kAlways, {35}},
    {26, "", "", W::kAlways, {34}},
    {26, "201707", "", W::kAlways, {51}},
    {30, "", "", W::kExecutors, {38}},
    {28, "", "", W::kFundHolders, {46}},
    {29, "", "", W::kFundHolders, {H(9)}},
    {30, "", "", W::kFundHolders, {47}},
    {31, "", "", W::kFundHolders, {48}},
    {H(6), "2015", "", W::kFundHoldersPart1, {11}},
    {H(7), "2015", "", W::kFundHoldersPart1, {38}},
    {33, "", "", W::kAlways, {57}},
    {34, "", "", W::kAlways, {58}},
    {35, "", "", W::kAlways, {65}},
    {36, "", "", W::kAlways, {66}},
};

// Kind 14, hospital group A (1202, filter 1).
const std::vector<MapRule> k14HospitalA = {
    {4, "", "2017", W::kAlways, {10, 12}},
    {9, "", "2017", W::kAlways, {11}},
    {14, "", "2017", W::kAlways, {13}},
    {18, "", "2017", W::kAlways, {15}},
    {20, "", "2017", W::kAlways, {16}},
    {21, "", "2017", W::kAlways, {17}},
    {24, "", "2017", W::kAlways, {20}},
    {4, "2018", "", W::kAlways, {10, 13}},
    {4, "2024", "2024", W::kAlways, {12}},
    {7, "2018", "2021", W::kAlways, {11}},
    {9, "2018", "2022", W::kAlways, {12}},
    {14, "2018", "", W::kAlways, {14}},
    {22, "2018", "", W::kAlways, {15}},
    {24, "2018", "", W::kAlways, {17}},
    {36, "2018", "", W::kAlways, {12}},
    {25, "", "", W::kAlways, {26}},
    {30, "", "", W::kAlways, {28}},
    {33, "", "", W::kAlways, {40}},
    {34, "", "", W::kAlways, {41}},
};

// Kind 14, hospital filter 6.
const std::vector<MapRule> k14Hospital6 = {
    {7, "", "", W::kAlways, {10, 12}}, {9, "", "", W::kAlways, {11}},  {16, "", "", W::kAlways, {13}},
    {24, "", "", W::kAlways, {20}},    {30, "", "", W::kAlways, {28}},
};

// Kind 14, high-tech care (filters 2 and 7): from 2024 the day-hospital
// high-tech care has a column of its own.
const std::vector<MapRule> k14HighTech = {
    {5, "", "", W::kAlways, {3, -13}},
    {9, "", "2023", W::kAlways, {5}},
    {6, "2024", "", W::kAlways, {5, -15}},
    {24, "", "", W::kAlways, {3, -13, 5, -15}},
    {25, "", "", W::kAlways, {7}},
    {30, "", "", W::kAlways, {8, -13, -15}},
};

// Kind 14, care over the base programme (filter 3).
const std::vector<MapRule> k14OverBase = {
    {6, "", "2023", W::kAlways, {3}},
    {7, "2024", "", W::kAlways, {13}},
    {9, "2023", "", W::kAlways, {5}},
    {10, "", "2021", W::kAlways, {5}},
    {11, "", "", W::kAlways, {7}},
    {12, "", "", W::kAlways, {9}},
    {13, "", "", W::kAlways, {11}},
    {15, "", "", W::kAlways, {16, -22}},
    {19, "", "", W::kAlways, {18}},
    {23, "", "", W::kAlways, {22}},
    {24, "", "", W::kAlways, {3, 5, 7, 9, 11, 13, 16, 18}},
    {25, "", "", W::kAlways, {19}},
    {30, "", "", W::kAlways, {20}},
};

// Kind 14, federal transfers (filter 9).
const std::vector<MapRule> k14Federal = {
    {7, "", "", W::kAlways, {5}},  {8, "", "", W::kAlways, {6}},  {16, "", "", W::kAlways, {7}},
    {24, "", "", W::kAlways, {8}}, {30, "", "", W::kAlways, {8}},
};

// Kind 14, the ambulance.
const std::vector<MapRule> k14Ambulance = {
    {17, "", "", W::kAlways, {3, 4, 5}},
    {24, "", "", W::kAlways, {3, 4, 5}},
    {25, "", "", W::kAlways, {9}},
    {30, "", "", W::kAlways, {10}},
    {33, "", "", W::kAlways, {11}},
    {H(8), "2015", "", W::kAlways, {11}},
    {36, "", "", W::kAlways, {13}},
};

// Kind 14 over the base programme (1207): the polyclinic and filter 3.
const std::vector<MapRule> k14OverPolyclinic = {
    {3, "2023", "", W::kAlways, {68}},
    {7, "", "", W::kAlways, {23}},
    {8, "", "", W::kAlways, {17, 25, -64, -68}},
    {9, "", "", W::kAlways, {21}},
    {10, "", "", W::kAlways, {18}},
    {11, "", "", W::kAlways, {64}},
    {12, "", "", W::kAlways, {72}},
    {13, "", "", W::kAlways, {36}},
    {14, "", "", W::kAlways, {38}},
};
// Column 2 changes source in 2024, from slot 3 to slot 13. Columns 3, 8, 9, 13 and 14 are also
// targets of k14OverPolyclinic, so polyclinic and hospital rows put into the same printed row are
// summed there.
const std::vector<MapRule> k14OverHospital = {
    {2, "2024", "", W::kAlways, {13}},
    {2, "", "2023", W::kAlways, {3}},
    {3, "", "", W::kAlways, {5}},
    {4, "", "", W::kAlways, {7}},
    {5, "", "", W::kAlways, {9}},
    {6, "", "", W::kAlways, {11}},
    {8, "", "", W::kAlways, {16}},
    {9, "", "", W::kAlways, {18}},
    {13, "", "", W::kAlways, {19}},
    {14, "", "", W::kAlways, {20}},
};

}  // namespace

// The window is tested first, then the condition. The over-base flag is a separate argument
// because it depends on the engine row being mapped, while the context holds what is the same for
// the report part.
bool rule_applies(const MapRule& rule, const MapContext& c, bool over_base_positive) {
  if (!in_window(c.period, rule.from, rule.to)) return false;
  switch (rule.when) {
    case W::kAlways: return true;
    case W::kExecutors: return c.vidatt == 1;
    // Whatever vidatt is not 1 counts as a fund-holder, so a row meets exactly one of the two
    // conditions.
    case W::kFundHolders: return c.vidatt != 1;
    case W::kFundHoldersPart1: return c.vidatt != 1 && c.part == 1;
    case W::kOverBasePositive: return over_base_positive;
  }
  // Reached for a condition the switch does not list; such a rule is left out.
  return false;
}

// Adds to what the row already holds and neither clears nor resizes it, so several engine rows can
// be gathered into one printed row. The caller supplies a sized row, zeroed for a fresh start. The
// two vectors must be different ones: otherwise later rules would read columns that earlier rules
// had changed.
void add_by_rules(std::span<const MapRule> rules, const MapContext& c, std::vector<Fixed>& to, int to_width,
                  const std::vector<Fixed>& from, int from_width, bool over_base_positive) {
  for (const MapRule& rule : rules) {
    if (!rule_applies(rule, c, over_base_positive)) continue;
    // The target is placed by the width of the printed row and the terms below by that of the
    // source row. Mixing the two widths would leave plain columns right but send the H() codes to
    // wrong slots.
    const std::size_t target = place(rule.target, to_width);
    // A row too short for the target drops the rule. One made by printed_row with no hidden slots
    // ends at index width + 5, so a target six past H(0) is skipped there.
    if (target >= to.size()) continue;
    Fixed sum = 0;
    for (int t : rule.terms) {
      // A minus sign in a term means subtract, so it is stripped before the slot is looked up. It
      // follows that slot 0 cannot be subtracted, as it has no negative form.
      const std::size_t k = place(std::abs(t), from_width);
      // A slot the source row lacks counts as 0. For the terms {3, -13}, 500 in slot 3 and 120 in
      // slot 13 give 380.
      if (k < from.size()) sum += t < 0 ? -from[k] : from[k];
    }
    // Has to add, not assign, since some columns are built from several rules. For 2024 column 2
    // of k14Polyclinic is slot 16 less slots 60, 70 and 72: 1000, 100, 50 and 30 give 820,
    // whatever the order of the rules.
    to[target] += sum;
  }
}

// The span refers to the table itself, which lives until the program ends, so callers may keep it.
std::span<const MapRule> polyclinic_rules() { return kPolyclinic; }
std::span<const MapRule> hospital_rules() { return kHospital; }

// An empty span means that the combination has no mapping, and add_by_rules then changes nothing.
// The choice here is by kind of report and care alone; the period is left to the windows of the
// rules, so a chosen table can still add nothing, as k10Federal does before 2015.
std::span<const MapRule> combined_rules(int vid, int vidstac, int kind, int filter, int vidtar) {
  if (vid == 10) {
    // vidtar is looked at for vid 10 alone, and vidstac for vid 14 alone.
    if (vidtar == 2) {
      if (kind == 1) return k10PolyclinicPm;
      if (kind == 2) return k10HospitalPm;
      return {};
    }
    switch (kind) {
      case 1: return k10Polyclinic;
      case 4: return k10Ambulance;
      case 2:
        if (filter == 2 || filter == 7) return k10HighTech;
        if (filter == 3) return k10OverBase;
        if (filter == 9) return k10Federal;
        // Filter 6 and the default share k10HospitalEarly, so they map alike through 2014 and part
        // from 2015.
        if (filter == 6) return k10Hospital6;
        // Also takes any filter not named above, so a new filter that needs its own columns must
        // be tested before this line.
        return k10HospitalA;
      default: return {};
    }
  }
  if (vid != 14) return {};
  // Chosen before the ordinary tables because its columns are numbered differently. The filter is
  // not consulted here, and the ambulance, kind 4, has no table.
  if (vidstac == 3) {
    if (kind == 1) return k14OverPolyclinic;
    if (kind == 2) return k14OverHospital;
    return {};
  }
  switch (kind) {
    case 1: return k14Polyclinic;
    case 4: return k14Ambulance;
    case 2:
      if (filter == 2 || filter == 7) return k14HighTech;
      if (filter == 3) return k14OverBase;
      if (filter == 9) return k14Federal;
      if (filter == 6) return k14Hospital6;
      // As for vid 10, a filter without a table of its own lands here.
      return k14HospitalA;
    default: return {};
  }
}

// Gives the tables of the programmes beside ТП. For ТП itself the result is empty: its rules come
// from polyclinic_rules and hospital_rules.
std::span<const MapRule> programme_rules(int kind, Programme programme, bool pm_alone) {
  const bool polyclinic = kind == 1;
  if (kind != 1 && kind != 2) return {};
  switch (programme) {
    case Programme::kPm:
      // Alone, the programme keeps the engine's own numbering; beside ТП its slots are moved to
      // the ТП columns, so the flag must match the layout of the row being filled. Both arms of
      // the conditional must stay named tables of one type: if it produced a temporary vector, the
      // returned span would dangle.
      if (pm_alone) return polyclinic ? kPolyclinicPmAlone : kHospitalPmAlone;
      return polyclinic ? kPolyclinicPm : kHospitalPm;
    // pm_alone plays no part here, as there is one pair of tables for this programme.
    case Programme::kOkf: return polyclinic ? kPolyclinicOkf : kHospitalOkf;
    case Programme::kTp: break;
  }
  return {};
}

// Indexes 0 to width + 5 come first and the hidden slots start at width + 6. The hidden targets of
// kPolyclinic run from H(6) to H(11), so it takes hidden = 6 to keep them all: width 72 then gives
// 84 slots, the last at index 83.
std::vector<Fixed> printed_row(int width, int hidden) { return std::vector<Fixed>(static_cast<std::size_t>(width + 6 + hidden), 0); }

void PFILLMASPOL(std::vector<Fixed>& to, int width, const CertRow& engine, const MapContext& c) {
  // The over-base columns of a row go with a positive over-base sum,
  // rounded to kopecks.
  const Fixed over_base = engine.value_or_zero(55);
  // Rounding comes before the test, so a remainder such as 0.004 counts as 0 and leaves the
  // over-base columns 52 to 56 alone. The flag matters from 2015 on; the rules for earlier years
  // do not ask for it.
  const bool positive = fround(over_base, 2) > 0;
  add_by_rules(kPolyclinic, c, to, width, engine.values, engine.data_columns(), positive);
}

// Passes no over-base flag, which is enough while the rules of kHospital are unconditional. A rule
// added there with kOverBasePositive would need the flag worked out here as in PFILLMASPOL.
void PFILLMASSTAC(std::vector<Fixed>& to, int width, const CertRow& engine, const MapContext& c) {
  add_by_rules(kHospital, c, to, width, engine.values, engine.data_columns());
}

}  // namespace lorgis::certificates
