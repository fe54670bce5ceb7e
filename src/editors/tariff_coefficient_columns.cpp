// The tariff-coefficient columns of each year, and the work-copy fields they map to.

#include "editors/tariff_coefficient_columns.h"

#include <algorithm>

#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::editors {


namespace {

using lorgis::text::str;

// The first four columns of 2012 to 2014, five wide.
std::vector<KoefColumn> first_four_narrow() {
  // Describes as data which coefficient columns a year has and when their cells may be edited,
  // with the rules that use it. make_years builds one set per range of years,
  // tariff_coefficient_columns picks the set, and koef_cell_editable tests a column's bounds
  // against a period. Column numbers are the shared language: work_field turns them into field
  // names, and copied_row_column gives the number for a copied row. A new number must therefore
  // also be entered in work_copy_columns.
  return {{1, str("Посещ|в|пол-|ке"_cp), 5, {}, "", 0},
          {2, str("Посещ|на|дому"_cp), 5, {}, "", 0},
          {6, str("Стац.|в|пол-|ке"_cp), 5, {}, "", 0},
          {7, str("Стом.|по|УЕТ"_cp), 5, {}, "", 0}};
}

// The sets must be added in ascending order of first year, because the lookup keeps the last one
// that fits.
std::vector<KoefColumnYears> make_years() {
  std::vector<KoefColumnYears> years;
  // First year 0 makes this the set for all years before 2012. Columns 15 and 9 have no fixed
  // start here; theirs comes from the settings CBEG15K and CBEG9K.
  years.push_back({0,
                   {1, 2, 6, 7, 4, 5, 15, 9, 10},
                   {{1, str("Посещ|в|пол-ке"_cp), 6, {}, "", 0},
                    {2, str("Посещ|на|дому"_cp), 6, {}, "", 0},
                    {6, str("Стац.|в|пол-ке"_cp), 6, {}, "", 0},
                    {7, str("Стом.|по|УЕТ"_cp), 6, {}, "", 0},
                    {4, str("Стац.|по|к/дням"_cp), 6, {}, "", 0},
                    {5, str("Стац.|по|законч|случ.|МУ б/р"_cp), 6, {}, "", 0},
                    {15, str("Стац.|по|законч|случ.|МУ с/р"_cp), 6, {"", "CBEG15K"}, "", 0},
                    {9, str("Стац.|по|законч|случ.|с реан"_cp), 6, {"", "CBEG9K"}, "", 0},
                    {10, str("Пара-|клини-|ка"_cp), 6, {}, "", 0}}});
  KoefColumnYears y2012{2012, {1, 2, 6, 7, 5, 15, 9, 14, 11, 12, 10}, first_four_narrow()};
  // Periods are written as year and month, so the columns with this bound are locked up to
  // "201206" and open from "201207". The set also serves 2013, where every month is past the
  // bound.
  const PeriodBound from_july{"201207", ""};
  y2012.shown.push_back({5, str("КС по|законч|случ.|МУ б/р"_cp), 6, from_july, "", 0});
  y2012.shown.push_back({15, str("КС по|законч|случ.|МУ с/р"_cp), 6, from_july, "", 0});
  y2012.shown.push_back({9, str("КС по|закон|случ.|с|реан."_cp), 5, from_july, "", 0});
  y2012.shown.push_back({14, str("Реан.|по|закон|случ."_cp), 5, from_july, "", 0});
  y2012.shown.push_back({11, str("ДС по|законч|случ.|МУ б/р"_cp), 6, from_july, "", 0});
  y2012.shown.push_back({12, str("ДС по|законч|случ.|МУ с/р"_cp), 6, from_july, "", 0});
  y2012.shown.push_back({10, str("Пара-|клини-|ка"_cp), 6, {}, "", 0});
  years.push_back(std::move(y2012));
  KoefColumnYears y2014{2014, {1, 2, 6, 7, 5, 11, 10, 13}, first_four_narrow()};
  y2014.shown.push_back({5, str("КС по|законч|случ."_cp), 6, {}, "", 0});
  y2014.shown.push_back({11, str("ДС по|законч|случ."_cp), 6, {}, "", 0});
  y2014.shown.push_back({10, str("Пара-|клин.|(кроме|диал.)"_cp), 6, {}, "", 0});
  y2014.shown.push_back({13, str("Пара-|клини-|ка|Диализ"_cp), 6, {"201404", ""}, "", 0});
  years.push_back(std::move(y2014));
  // This bound is exclusive: "201609" is the last month that can be edited. All seven columns
  // shown from 2015 carry it, and as no later set follows, their cells stay locked in all later
  // years.
  const std::string until = "201610";
  years.push_back({2015,
                   {6, 16, 17, 18, 5, 14, 19, 20, 11, 22, 23},
                   {{5, str("КС|без|к/кур."_cp), 6, {}, until, 14},
                    {19, str("КС|с  |к/кур.|(уход)"_cp), 6, {}, until, 0},
                    {20, str("КС|с  |к/кур.|(родо-|разр.)"_cp), 6, {"201508", ""}, until, 0},
                    {6, str("ДС всех|типов|(кроме|диал.,|ЭКО)"_cp), 7, {}, until, 11},
                    {16, str("ДС всех|типов|гемо- |диал."_cp), 6, {}, until, 22},
                    {17, str("ДС всех|типов|перит.|диал."_cp), 6, {}, until, 23},
                    {18, str("ДС всех|типов|ЭКО"_cp), 6, {}, until, 0}}});
  return years;
}

}  // namespace

// Takes the last set whose first year is not after `year`: 2011 gives the first set, 2013 the one
// of 2012, and 2020 the one of 2015. The list is static, so the reference stays valid.
const KoefColumnYears& tariff_coefficient_columns(int year) {
  static const std::vector<KoefColumnYears> years = make_years();
  const KoefColumnYears* found = &years.front();
  for (const KoefColumnYears& y : years)
    if (year >= y.first_year) found = &y;
  return *found;
}

const std::vector<int>& work_copy_columns() {
  // These are the numbers used by the year sets taken together; 3, 8 and 21 occur in none of them.
  // The list also serves copied_row_column as its check for known columns.
  static const std::vector<int> columns = {1, 2, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 23};
  return columns;
}

std::string work_field(int column) { return "Koeff" + std::to_string(column); }

// The start is inclusive and the end exclusive. Column 20 of 2015, with "201508" and "201610", is
// locked in "201507", open in "201508" and locked again in "201610". Comparing as text works
// because periods have equal length with the year first.
bool koef_cell_editable(const KoefColumn& c, std::string_view period, std::string_view cbeg15k,
                        std::string_view cbeg9k) {
  std::string_view from = c.editable_from.period;
  // A named setting replaces the fixed start with the caller's value.
  if (c.editable_from.setting == "CBEG15K") from = cbeg15k;
  if (c.editable_from.setting == "CBEG9K") from = cbeg9k;
  if (!c.editable_from.setting.empty() && from.empty()) return false;  // the setting never began
  if (!from.empty() && period < from) return false;
  return c.editable_before.empty() || period < c.editable_before;
}

// The purpose is tested before the place, so a row with purpose "К" at place 6 gives 5, 19 or 20
// and never reaches the branch for place 6. Rows that match no branch keep `place` as their
// column.
int copied_row_column(int place, std::string_view purpose, std::string_view tag, int care_type) {
  const std::string p(xbase::alltrim(purpose));
  const std::string t(xbase::alltrim(tag));
  int column = place;
  if (p == "Д"_cp) {
    // Without a tag, place 5 gives column 11 and every other place 12. With one, "{DIAL=1}" gives
    // 22 and any other tag 23.
    if (t.empty()) column = place == 5 ? 11 : 12;
    else column = t == "{DIAL=1}" ? 22 : 23;
  } else if (p == "К"_cp) {
    // The care type matters only without a tag: 0 gives column 5, anything else 19. Any tag at all
    // gives 20.
    if (t.empty()) column = care_type == 0 ? 5 : 19;
    else column = 20;
  } else if (p == "19") {
    column = 13;
  } else if (place == 6) {
    if (t.empty()) column = 6;
    else if (t == "{DIAL=1}") column = 16;
    else if (t == "{DIAL=2}") column = 17;
    else column = 18;
  }
  const auto& all = work_copy_columns();
  // A number without a field in the work copy comes back as 0: place 3 with a blank purpose passes
  // through unchanged and is turned away here.
  return std::find(all.begin(), all.end(), column) != all.end() ? column : 0;
}

}  // namespace lorgis::editors
