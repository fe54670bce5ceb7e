// The grouping table of the grouper: the combinations it finds along the
// key prefixes of the table are exactly those a plain enumeration of every
// combination finds, in the same order; and the lists a bed is grouped by.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "import/stays/grouper_lists.h"
#include "import/stays/grouping_table.h"
#include "text/cp866.h"

namespace lorgis::import {
namespace {

using xbase::Date;
using Parts = std::array<std::string, kGroupingParts>;

Date d(int y, int m, int day) { return Date::from_ymd(y, m, day); }

// Every combination in nesting order, each looked up among all rows as the
// dated lookup does: the first row beginning on the date, else the last one
// beginning before it, when still valid.
std::vector<std::pair<int, std::array<std::uint32_t, kGroupingParts>>> brute_force(
    const std::vector<GroupingRow>& rows, int usl_ok, const GroupingLists& l, Date date) {
  // Each entry holds the row's id and, per part, the index of the list item used. Indexes rather
  // than texts keep repeated items apart: the same text at positions 0 and 2 gives two entries.
  std::vector<std::pair<int, std::array<std::uint32_t, kGroupingParts>>> out;
  std::map<std::pair<int, Parts>, std::vector<const GroupingRow*>> by_key;
  for (const GroupingRow& r : rows) by_key[{r.usl_ok, r.parts}].push_back(&r);
  std::array<std::uint32_t, kGroupingParts> at{};
  // Recursion takes the place of one loop per part: level picks the item for one part, and once
  // all parts are picked the combination is looked up.
  std::function<void(std::size_t)> nest = [&](std::size_t level) {
    if (level == kGroupingParts) {
      Parts p;
      // The parts up to kCriterion are the core, which relies on the order of the part constants.
      // A combination with all of them blank is dropped even if the table has a row for its age,
      // sex or stay.
      bool core_blank = true;
      for (std::size_t i = 0; i < kGroupingParts; ++i) {
        p[i] = l[i][at[i]];
        if (i <= kCriterion && !p[i].empty()) core_blank = false;
      }
      if (core_blank) return;
      auto it = by_key.find({usl_ok, p});
      if (it == by_key.end()) return;
      std::vector<const GroupingRow*> same = it->second;
      // The stable sort keeps rows of equal beginning in table order, so the first exact match and
      // the last earlier row are well defined.
      std::stable_sort(same.begin(), same.end(), [](auto* x, auto* y) { return x->date_beg < y->date_beg; });
      const GroupingRow* hit = nullptr;
      for (const GroupingRow* r : same)
        if (r->date_beg == date) {
          hit = r;
          break;
        }
      // Without an exact match each earlier row overwrites the one before, leaving the latest
      // beginning. Among equal beginnings the last in table order stays.
      if (!hit)
        for (const GroupingRow* r : same)
          if (r->date_beg < date) hit = r;
      // Validity is tested after the choice, with no return to an older row. For 2024-07-15, a row
      // from 2024-05-01 to 2024-06-30 hides an open one from 2023-05-01, and nothing is found. An
      // empty end means open-ended, and the end day itself still counts.
      if (hit && !(hit->date_beg > date) && (hit->date_end.empty() || !(hit->date_end < date)))
        out.push_back({hit->id, at});
      return;
    }
    // The first part varies slowest and the last fastest, which sets the order the table's own
    // search has to reproduce.
    for (std::uint32_t i = 0; i < l[level].size(); ++i) {
      at[level] = i;
      nest(level + 1);
    }
  };
  nest(0);
  return out;
}

TEST(GroupingTable, FindsWhatEveryCombinationFindsInTheSameOrder) {
  // The fixed seed makes a failing trial repeatable with the same standard library.
  std::mt19937 rng(20241215);
  std::size_t found = 0;
  // Small alphabets per part, so that rows and lists meet often.
  const std::vector<std::vector<std::string>> alphabet = {
      {"I21.0", "I.", "C.", "J18.9"}, {"C.", "E11.9", "Z25.8"}, {"T81.4", "J96.0"}, {"A16.1", "A16.2", "B01", "A25.24"},
      {"sh01", "irs", "gsh1"},        {"fr01", "fr02"},         {"1", "4", "5", "6"}, {std::string("М"_cp), std::string("Ж"_cp)},
      {"1", "2"}};
  // The bounds are inclusive, so a blank comes once in blank_in + 1 draws: half the time for the
  // rows (1), a fifth of the time for the lists (4).
  auto pick = [&](std::size_t part, int blank_in) {
    std::uniform_int_distribution<int> u(0, blank_in);
    if (u(rng) == 0) return std::string();
    std::uniform_int_distribution<std::size_t> v(0, alphabet[part].size() - 1);
    return alphabet[part][v(rng)];
  };
  for (int trial = 0; trial < 30; ++trial) {
    std::vector<GroupingRow> rows;
    for (int i = 0; i < 60; ++i) {
      GroupingRow r;
      r.usl_ok = 1 + static_cast<int>(rng() % 2);
      for (std::size_t p = 0; p < kGroupingParts; ++p) r.parts[p] = pick(p, 1);
      r.id = i + 1;
      r.ksg = 100 + i;
      // Beginnings fall on the first of a month in 2023 to 2025, so lookups on 2024-01-01 and
      // 2025-03-01 can hit a beginning exactly, while 2024-07-15 cannot.
      r.date_beg = d(2023 + static_cast<int>(rng() % 3), 1 + static_cast<int>(rng() % 12), 1);
      if (rng() % 4 == 0) r.date_end = d(2024, 6, 30);
      rows.push_back(r);
    }
    const GroupingTable table(rows);
    // Long lists of diagnoses and services, with repeats, each list ending
    // with the blank item.
    GroupingLists lists;
    // Diagnoses and services get 1 to 5 drawn items, other parts 1 or 2, plus the closing blank.
    // That bounds the plain enumeration at 6 x 6 x 3^7 = 78732 combinations per lookup.
    for (std::size_t p = 0; p < kGroupingParts; ++p) {
      const int n = 1 + static_cast<int>(rng() % (p == kDiagnosis || p == kService ? 5 : 2));
      for (int i = 0; i < n; ++i) lists[p].push_back(pick(p, 4));
      lists[p].push_back("");
    }
    for (Date date : {d(2024, 1, 1), d(2024, 7, 15), d(2025, 3, 1)}) {
      const int usl_ok = 1 + trial % 2;
      std::vector<std::pair<int, std::array<std::uint32_t, kGroupingParts>>> got;
      for (const GroupingHit& h : table.find(usl_ok, lists, date)) got.push_back({h.row->id, h.at});
      // Comparing whole vectors checks the order and the item positions as well as the rows found.
      EXPECT_EQ(got, brute_force(rows, usl_ok, lists, date)) << "trial " << trial;
      found += got.size();
    }
  }
  // Two empty results would also compare equal, so this total shows that the trials really
  // exercised matches.
  EXPECT_GT(found, 100u) << "the lists meet the rows";
}

TEST(GroupingTable, ACombinationOfBlankCoreIsNotLookedUp) {
  GroupingRow age_only;
  age_only.usl_ok = 1;
  age_only.parts[kAge] = "6";
  age_only.id = 1;
  age_only.date_beg = d(2020, 1, 1);
  // The copy keeps age "6", so this row needs both the diagnosis and the age. The lists can form
  // the key of either row, and only the blank core keeps age_only out of the hits.
  GroupingRow by_diagnosis = age_only;
  by_diagnosis.parts[kDiagnosis] = "I21.0";
  by_diagnosis.id = 2;
  const GroupingTable table({age_only, by_diagnosis});
  GroupingLists l;
  // A part that plays no role still needs its blank item, since a combination takes one item from
  // every list.
  for (auto& list : l) list = {""};
  l[kDiagnosis] = {"I21.0", ""};
  l[kAge] = {"6", ""};
  const auto hits = table.find(1, l, d(2024, 5, 1));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].row->id, 2);
  EXPECT_TRUE(table.find(2, l, d(2024, 5, 1)).empty()) << "another care condition";
}

// The base bed for the list cases: a man of 54 on the 2024 dates. Admission equals the end date
// although bed_stat is 8, so the expected stay codes follow bed_stat and not the span between the
// dates.
GrouperBed adult(Date end) {
  GrouperBed b;
  b.usl_ok = 1;
  b.model_id = 12;
  b.sex = 1;
  b.bed_stat = 8;
  b.birth = d(1970, 3, 1);
  b.admission = end;
  b.date_end = end;
  b.cod_mkb = "I21.0";
  return b;
}

// One list of a bed changed from the adult's.
struct ListRow {
  const char* name;
  // May be null, in which case the adult's own list is checked.
  std::function<void(GrouperBed&)> change;
  std::size_t part;
  // Compared in order and with the closing blank, which lets a bed match grouping rows that leave
  // this part empty.
  std::vector<std::string> expected;
};

template <std::size_t N>
void check(const ListRow (&rows)[N], Date end) {
  for (const ListRow& r : rows) {
    GrouperBed b = adult(end);
    if (r.change) r.change(b);
    EXPECT_EQ(grouper_lists(b)[r.part], r.expected) << r.name;
  }
}

TEST(GrouperLists, AgeSexAndLengthOfStayCodes) {
  const Date end = d(2024, 5, 20);
  // Age codes add up: a newborn has its own "1" plus the wider "4", "5" and "7", while at 19 years
  // "7" stands beside the adult "6". Stay codes depend on more than the days: 30 days in a day
  // hospital give "4" in May 2024, "4" and "5" for hepatitis B18.1, and "5" alone on 2024-03-01.
  const ListRow rows[] = {
      {"a newborn of 10 days", [&](GrouperBed& b) { b.birth = d(2024, 5, 10); }, kAge, {"1", "4", "5", "7", ""}},
      {"two months", [&](GrouperBed& b) { b.birth = d(2024, 3, 20); }, kAge, {"2", "4", "5", "7", ""}},
      {"half a year", [&](GrouperBed& b) { b.birth = d(2023, 11, 20); }, kAge, {"3", "4", "5", "7", ""}},
      {"a year and a half", [&](GrouperBed& b) { b.birth = d(2022, 11, 20); }, kAge, {"4", "5", "7", ""}},
      {"19 years", [&](GrouperBed& b) { b.birth = d(2005, 1, 1); }, kAge, {"7", "6", ""}},
      {"an adult", nullptr, kAge, {"6", ""}},
      {"before 2022-09 no code 7",
       [&](GrouperBed& b) { b.birth = d(2003, 1, 1); b.date_end = b.admission = d(2022, 8, 1); b.model_id = 10; },
       kAge, {"6", ""}},
      {"a man", nullptr, kSex, {std::string("М"_cp), ""}},
      {"a woman", [](GrouperBed& b) { b.sex = 2; }, kSex, {std::string("Ж"_cp), ""}},
      {"3 bed days", [](GrouperBed& b) { b.bed_stat = 3; }, kStay, {"1", ""}},
      {"8 bed days", nullptr, kStay, {"2", ""}},
      {"25 bed days", [](GrouperBed& b) { b.bed_stat = 25; }, kStay, {"4", ""}},
      {"31 bed days", [](GrouperBed& b) { b.bed_stat = 31; }, kStay, {""}},
      {"8 bed days of model 8", [](GrouperBed& b) { b.model_id = 8; }, kStay, {""}},
      {"30 days of hepatitis in a day hospital",
       [](GrouperBed& b) { b.bed_stat = 30; b.usl_ok = 2; b.cod_mkb = "B18.1"; }, kStay, {"4", "5", ""}},
      {"30 days of another diagnosis", [](GrouperBed& b) { b.bed_stat = 30; b.usl_ok = 2; }, kStay, {"4", ""}},
      {"30 days in a day hospital before 2024-04",
       [&](GrouperBed& b) { b.bed_stat = 30; b.usl_ok = 2; b.date_end = d(2024, 3, 1); }, kStay, {"5", ""}},
  };
  check(rows, end);
}

TEST(GrouperLists, DiagnosesServicesAndCriteria) {
  const Date end = d(2024, 5, 20);
  // A diagnosis is followed by its wider classes: C50.1 gives "C." and then "C00-C80", while D05.1
  // gives only the range "D00-D09". Codes joined by underscores are split and repeats dropped, so
  // E11.9_C18.2_E11.9 yields E11.9 and C18.2, with the class "C." after them. Criteria starting
  // with fr go to the fraction list instead.
  const ListRow rows[] = {
      {"a heart disease and its class", nullptr, kDiagnosis, {"I21.0", "I.", ""}},
      {"a solid tumour", [](GrouperBed& b) { b.cod_mkb = "C50.1"; }, kDiagnosis, {"C50.1", "C.", "C00-C80", ""}},
      {"a lymphoma", [](GrouperBed& b) { b.cod_mkb = "C84.0"; }, kDiagnosis, {"C84.0", "C.", "C81-C96", ""}},
      {"in situ", [](GrouperBed& b) { b.cod_mkb = "D05.1"; }, kDiagnosis, {"D05.1", "D00-D09", ""}},
      {"a heart defect", [](GrouperBed& b) { b.cod_mkb = "Q21.0"; }, kDiagnosis, {"Q21.0", "Q20-Q28", ""}},
      {"accompanying diagnoses of a round-the-clock bed",
       [](GrouperBed& b) { b.cod_mkb1 = "E11.9_C18.2_E11.9"; }, kAccompanying, {"E11.9", "C18.2", "C.", ""}},
      {"a day hospital keeps only the classes",
       [](GrouperBed& b) { b.usl_ok = 2; b.cod_mkb1 = "E11.9_Z25.8"; }, kAccompanying, {"Z25.8", ""}},
      {"complications of a round-the-clock bed", [](GrouperBed& b) { b.cod_mkb2 = "T81.4"; }, kComplication,
       {"T81.4", ""}},
      {"none in a day hospital", [](GrouperBed& b) { b.usl_ok = 2; b.cod_mkb2 = "T81.4"; }, kComplication, {""}},
      {"services in order, repeats once", [](GrouperBed& b) { b.services = {"B01", "A16.1", "B01"}; }, kService,
       {"B01", "A16.1", ""}},
      {"criteria without fractions and supports", [](GrouperBed& b) { b.crit_ex = "sh01_fr05_supt1_irs"; }, kCriterion,
       {"sh01", "irs", ""}},
      {"the fractions", [](GrouperBed& b) { b.crit_ex = "sh01_fr05_supt1_irs"; }, kFraction, {"fr05", ""}},
      {"a rehabilitation bed: no diagnosis", [](GrouperBed& b) { b.rehab = true; }, kDiagnosis, {""}},
      {"a rehabilitation bed after breast cancer", [](GrouperBed& b) { b.rehab = true; b.cod_mkb = "C50.1"; },
       kDiagnosis, {"C50.1", ""}},
      {"rehabilitation services only",
       [](GrouperBed& b) {
         b.rehab = true;
         b.services = {"B05.1", "A16.1"};
         // The bed takes the rehabilitation test as a callback, so no service table is needed
         // here: B05.1 passes and A16.1 is dropped. The other rehabilitation rows add no services
         // and leave it unset.
         b.rehab_service = [](std::string_view c) { return c == "B05.1"; };
       },
       kService, {"B05.1", ""}},
      {"rehabilitation criteria only",
       [](GrouperBed& b) { b.rehab = true; b.crit_ex = "rb3_rbpt_ykur1_sh01"; }, kCriterion, {"rb3", "ykur1", ""}},
  };
  check(rows, end);
}

}  // namespace
}  // namespace lorgis::import
