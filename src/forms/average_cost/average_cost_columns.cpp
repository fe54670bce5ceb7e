// The column sets of the average-cost tables (forms 1 and 2).
#include "forms/average_cost/average_cost_columns.h"

#include "text/cp866.h"

namespace lorgis::forms {
namespace {

using reports::ColumnDef;
using reports::ColumnSet;
using reports::GroupDef;
using reports::Ratio;

// A column from its id, caption, width, decimals and flags (Z, T, D).
ColumnDef col(std::string id, std::string caption, int width, int decimals, std::string_view flags) {
  return reports::flagged_column(std::move(id), std::move(caption), width, decimals, flags);
}

// Numerator and denominator are column numbers counted from 1, the name column being 1, so
// inserting or moving a column means renumbering the ratios and groups behind it. With `plain`
// false the column is a share: P1 of the polyclinic table is column 2 over column 10, so 30 visits
// of 120 stand for 25 %.
ColumnDef ratio(std::string id, std::string caption, int width, int decimals, std::string_view flags, int numerator,
                int denominator, bool plain = true) {
  ColumnDef d = col(std::move(id), std::move(caption), width, decimals, flags);
  d.ratio = Ratio{numerator, denominator, plain};
  return d;
}

// Both ends are inclusive and use the same count from 1 as the ratios: 2 to 5 spans the four
// columns right after the name.
GroupDef group(std::string caption, int first, int last) { return GroupDef{reports::always(std::move(caption)), first, last, {}}; }

// Has to go into a set first, because the group and ratio numbers count it as column 1. Empty
// flags leave it out of totalling and dropping.
ColumnDef name_column() { return col("NAME", "", kCostNameWidth, 0, ""); }

using lorgis::text::str;

ColumnSet make_polyclinic() {
  ColumnSet set;
  set.top = {group(str("Поликлиника"_cp), 2, 5), group(str("На дому"_cp), 6, 9)};
  // Counts and shares alternate: counts at 2, 4, 6 and 8, each share right behind its count, then
  // the total at 10 and the sum at 11. AVG is therefore 11 over 10: a sum of 6000.00 for 40 visits
  // gives 150.00.
  set.columns = {name_column(),
                 col("NV1", str("Л.-д."_cp), 5, 0, "ZT"),
                 ratio("P1", "%", 4, 1, "ZT", 2, 10, false),
                 col("NV2", str("Проф."_cp), 5, 0, "ZT"),
                 ratio("P2", "%", 4, 1, "ZT", 4, 10, false),
                 col("NV3", str("Л.-д."_cp), 5, 0, "ZT"),
                 ratio("P3", "%", 4, 1, "ZT", 6, 10, false),
                 col("NV4", str("Проф."_cp), 5, 0, "ZT"),
                 ratio("P4", "%", 4, 1, "ZT", 8, 10, false),
                 col("T", str("Всего|посещ."_cp), 6, 0, "ZT"),
                 col("NS", str("Сумма"_cp), 5, 2, "ZT"),
                 ratio("AVG", str("Ср.|ст-ть"_cp), 5, 2, "Z", 11, 10)};
  return set;
}

ColumnSet make_outpatient(bool detail) {
  ColumnSet set;
  // Both layouts keep eight columns in the same order, with T at 6 and NS at 7, so the average is
  // 7 over 6 in either. A column added to one layout only would break that match.
  if (!detail) {
    set.top = {group(str("Поликлиника"_cp), 2, 3), group(str("На дому"_cp), 4, 5)};
    set.columns = {name_column(),
                   col("NV1", str("Л.-д."_cp), 5, 0, "ZT"),
                   col("NV2", str("Проф."_cp), 5, 0, "ZT"),
                   col("NV3", str("Л.-д."_cp), 5, 0, "ZT"),
                   col("NV4", str("Проф."_cp), 5, 0, "ZT"),
                   col("T", str("Всего|посещ"_cp), 5, 0, "ZT"),
                   col("NS", str("Сумма"_cp), 5, 2, "ZT"),
                   ratio("AVG", str("Ст-ть|посещ"_cp), 5, 2, "Z", 7, 6)};
  } else {
    // The four purpose columns carry D here, so those without values can drop out, while the
    // total, sum and average stay. No group captions are set, as a group spans fixed column
    // numbers.
    set.columns = {name_column(),
                   col("NV1", str("Кол-во|услуг"_cp), 6, 0, "ZTD"),
                   col("NV2", str("Проф."_cp), 5, 0, "ZTD"),
                   col("NV3", str("Л.-д."_cp), 5, 0, "ZTD"),
                   col("NV4", str("Проф."_cp), 5, 0, "ZTD"),
                   col("T", str("Кол-во|услуг"_cp), 6, 0, "ZT"),
                   col("NS", str("Сумма"_cp), 5, 2, "ZT"),
                   ratio("AVG", str("Ст-ть|услуги"_cp), 6, 2, "Z", 7, 6)};
  }
  return set;
}

// The five columns of cases, days (or services), sum and the two average
// costs, starting at column `first`, with ids suffixed by `tag`.
void add_cost_block(ColumnSet& set, int first, const std::string& tag, const std::string& cases,
                    const std::string& days, const std::string& per_case, const std::string& per_day, bool detail) {
  // The block is appended, not placed: `first` only feeds the ratio numbers, so the caller must
  // already have pushed exactly first - 1 columns.
  set.columns.push_back(col("CASES" + tag, cases, 6, 0, "ZTD"));
  set.columns.push_back(col("DAYS" + tag, detail ? str("Кол-во|услуг"_cp) : days, 6, 0, "ZTD"));
  set.columns.push_back(col("SUM" + tag, str("Сумма"_cp), 5, 2, "ZTD"));
  // The sum stands two columns after `first`, the cases at `first` and the days at first + 1. With
  // first = 7 that makes 9 over 7 per case and 9 over 8 per day.
  set.columns.push_back(ratio("PERCASE" + tag, per_case, 6, 2, "Z", first + 2, first));
  set.columns.push_back(ratio("PERDAY" + tag, detail ? str("Ср.ст-ть|услуги"_cp) : per_day, 6, 2, "Z", first + 2,
                              first + 1));
}

ColumnSet make_dssd(bool detail) {
  ColumnSet set;
  if (!detail) {
    set.top = {group(str("В дневном стационаре"_cp), 2, 6), group(str("В стационаре на дому"_cp), 7, 11)};
    // The second caption row covers just the two averages that close each block: 5 and 6 of the
    // block at 2, 10 and 11 of the block at 7.
    set.second = {group(str("Ср.ст-ть"_cp), 5, 6), group(str("Ср.ст-ть"_cp), 10, 11)};
  }
  set.columns = {name_column()};
  for (const auto& [first, tag] : {std::pair{2, std::string("D")}, std::pair{7, std::string("H")}}) {
    add_cost_block(set, first, tag, str("Случ."_cp), str("Дни|лечен"_cp), str("Случая"_cp), str("Дня|лечен."_cp), detail);
    // Narrows the case and day columns of the block just added, so it has to follow
    // add_cost_block. Vector indexes start at 0: for first = 2 index 1 is CASESD and index 2 is
    // DAYSD, which keeps width 6 in the detail layout for its longer caption.
    set.columns[static_cast<std::size_t>(first - 1)].width = 5;
    set.columns[static_cast<std::size_t>(first)].width = detail ? 6 : 5;
  }
  return set;
}

ColumnSet make_uet() {
  ColumnSet set;
  set.second = {group(str("Ср.ст-ть"_cp), 5, 6)};
  // Visits, УЕТ and sum take columns 2, 3 and 4, so the averages are 4 over 2 and 4 over 3. УЕТ
  // shows two decimals because, unlike visits, it can be fractional.
  set.columns = {name_column(),
                 col("NV1", str("Посещ."_cp), 6, 0, "ZT"),
                 col("NV2", str("УЕТ"_cp), 3, 2, "ZT"),
                 col("NV3", str("Сумма"_cp), 5, 2, "ZT"),
                 ratio("PERVISIT", str("Посещ."_cp), 6, 2, "Z", 4, 2),
                 ratio("PERUET", str("УЕТ"_cp), 6, 2, "Z", 4, 3)};
  return set;
}

ColumnSet make_stack(bool detail) {
  ColumnSet set;
  if (!detail) {
    set.top = {group(str("Пролеченные"_cp), 2, 6), group(str("Пролеченные c реан."_cp), 7, 11),
               group(str("Всего по пролеченным"_cp), 12, 16), group(str("По уходу"_cp), 17, 19)};
    set.second = {group(str("Ср.ст-ть"_cp), 5, 6), group(str("Ср.ст-ть"_cp), 10, 11), group(str("Ср.ст-ть"_cp), 15, 16)};
  }
  // The name and three blocks of five fill columns 1 to 16, which is why the blocks start at 2, 7
  // and 12 and the care columns at 17.
  set.columns = {name_column()};
  for (const auto& [first, tag] :
       {std::pair{2, std::string("1")}, std::pair{7, std::string("R")}, std::pair{12, std::string("ALL")}})
    add_cost_block(set, first, tag, str("Пролеч"_cp), str("К/дни|(стат)"_cp), str("Пролеч"_cp), str("К/дня|(стат)"_cp),
                   detail);
  set.columns.push_back(col("CAREDAYS", str("К/дни"_cp), 6, 0, "ZTD"));
  set.columns.push_back(col("CARESUM", str("Сумма"_cp), 5, 2, "ZTD"));
  // Care has no case count, so it gets one average instead of two: the sum at 18 over the days at
  // 17.
  set.columns.push_back(ratio("CAREAVG", str("Ср.ст.|к/дня"_cp), 6, 2, "Z", 18, 17));
  return set;
}

ColumnSet make_stacrd(bool detail) {
  ColumnSet set;
  if (!detail) set.second = {group(str("Ср.ст-ть"_cp), 5, 6)};
  set.columns = {name_column()};
  // With a single block the ids need no suffix to stay distinct, and the block takes columns 2 to
  // 6.
  add_cost_block(set, 2, "", str("Пролеч"_cp), str("К/дни"_cp), str("Пролеч"_cp), str("К/дня"_cp), detail);
  return set;
}

}  // namespace

const ColumnSet& polyclinic_cost_columns() {
  // Built on the first call and kept until the program ends, so callers may hold the reference;
  // they share one object, hence const.
  static const ColumnSet set = make_polyclinic();
  return set;
}

const ColumnSet& outpatient_cost_columns(bool detail) {
  // The first call builds both layouts, whichever is asked for; later calls only choose between
  // them.
  static const ColumnSet plain = make_outpatient(false), services = make_outpatient(true);
  return detail ? services : plain;
}

const ColumnSet& FTABDSSD_columns(bool detail) {
  static const ColumnSet plain = make_dssd(false), services = make_dssd(true);
  return detail ? services : plain;
}

const ColumnSet& FTABUET_columns() {
  static const ColumnSet set = make_uet();
  return set;
}

const ColumnSet& FTABSTACK_columns(bool detail) {
  static const ColumnSet plain = make_stack(false), services = make_stack(true);
  return detail ? services : plain;
}

const ColumnSet& FTABSTACRD_columns(bool detail) {
  static const ColumnSet plain = make_stacrd(false), services = make_stacrd(true);
  return detail ? services : plain;
}

}  // namespace lorgis::forms
