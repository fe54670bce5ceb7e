// SVODMONTHS: the hospital tables of the МО month report (the 24-hour
// stay, reanimation and the day stay), each reading several places.
#include <algorithm>
#include <array>

#include "app/insurers.h"
#include "app/lookup_fields.h"
#include "app/statement_views.h"
#include "forms/month_report.h"
#include "forms/month_report_rows.h"
#include "forms/row_naming.h"
#include "forms/statement_filters.h"
#include "forms/statement_slots.h"
#include "reports/column_set.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms::month_report {

namespace {

using app::field_num;
using app::field_text;
using xbase::Value;

// Cells of a row, from the first numeric column (column 4).
enum Cell : std::size_t {
  kFirstPair = 0,   // 4-6: cases of the 24-hour table, else days
  kSecondPair = 3,  // 7-9: days of the 24-hour table, else cases
  kSum = 6,         // 10-12
  kCareDays = 9,    // 13
  kCareSum = 10,    // 14
  kTotal = 11,      // 15-17
  kStatCases = 14,  // 18-20
  kStatDays = 17,   // 21-23
  kCellCount = 20,
};
// Hidden slots after the printed columns: empty, group name, key, place.
constexpr int kNameSlot = 3 + kCellCount + 2;
// With 20 cells the printed columns end at slot 23; slot 24 is empty, 25 holds the group name, 26
// the key and 27 the place. table_row must push them in this order. The value is also the full row
// length, used for separator rows.
constexpr int kPlaceSlot = 3 + kCellCount + 4;

// One output row being summed, in hundredths. Separator rows share the vector with data rows, so
// code that searches or sorts it has to leave them out.
struct TableRow {
  bool separator = false;  // a row of the reanimation heading
  std::string heading;
  std::string name, type;
  int percent = 0, place = 0;
  std::string group_name, key;
  std::array<std::int64_t, kCellCount> cells{};
};

struct Group {
  std::vector<TableRow> rows;
  std::ptrdiff_t reanimation = -1;  // first row of the reanimation block
};

// Columns are added in the order of Cell: three triples, the two care columns, then three more
// triples, which makes 9 + 2 + 9 = 20 columns after the three lead ones. The heading ranges are
// fixed column numbers and must move with any change here.
reports::ColumnSet hospital_columns(const MonthReport& m) {
  reports::ColumnSet set;
  lead_columns(set, m, "Профиль коек"_cp);
  const std::string all(std::string_view("Всего"_cp)), work(std::string_view("Работ"_cp)),
      idle(std::string_view("Нераб"_cp));
  auto triple = [&](int first_width, int decimals) {
    set.columns.push_back(reports::flagged_column("", all, first_width, decimals, "ZTD"));
    set.columns.push_back(reports::flagged_column("", work, 5, decimals, "ZTD"));
    set.columns.push_back(reports::flagged_column("", idle, 5, decimals, "ZTD"));
  };
  const std::string cases(std::string_view("Кол-во|пролеч"_cp)), days(std::string_view("Койко-|дни"_cp)),
      sum(std::string_view("Сумма с/инд"_cp));
  triple(6, 0);
  triple(6, 0);
  triple(5, 2);
  set.columns.push_back(reports::flagged_column("", days, 6, 0, "ZTD"));
  set.columns.push_back(reports::flagged_column("", sum, 5, 2, "ZTD"));
  triple(5, 2);
  triple(6, 0);
  triple(6, 0);
  set.top = {{reports::always(cases), 4, 6, ""},
             {reports::always(days), 7, 9, ""},
             {reports::always(sum), 10, 12, ""},
             {reports::always(std::string("По уходу"_cp)), 13, 14, ""},
             {reports::always(std::string("Итого сумма с/инд"_cp)), 15, 17, ""},
             {reports::always(std::string("Статистика"_cp)), 18, 23, ""}};
  set.second = {{reports::always(cases), 18, 20, ""}, {reports::always(days), 21, 23, ""}};
  return set;
}

// VIDFIN 3 admits every key, 1 admits keys other than "-1", and 2 only "-1"; another value admits
// nothing.
bool financing_admits(int vidfin, std::string_view key) {
  const bool uninsured = xbase::alltrim(key) == "-1";
  return vidfin == 3 || (vidfin == 1 && !uninsured) || (vidfin == 2 && uninsured);
}

std::string sort_key_plain(const TableRow& t) {
  return xbase::padr(xbase::upper(t.name), 50) + t.type + xbase::str(t.percent, 2, 0);
}

std::string sort_key_grouped(const TableRow& t) {
  // A key whose first two characters read as a nonzero number gets a leading space, which sorts
  // its group ahead of those whose names start with a letter.
  const bool numbered = xbase::val(t.key.substr(0, std::min<std::size_t>(2, t.key.size()))).value != 0;
  // Subtracting from 100 puts higher places first within a group: place 15 gives 85, 9 gives 91
  // and 5 gives 95. The place stands before the name so that rows of one place stay together, as
  // FILLPRN2 needs for its reanimation line.
  return std::string(numbered ? " " : "") + xbase::padr(xbase::upper(t.group_name), 30) +
         xbase::str(100 - t.place, 2, 0) + xbase::padr(xbase::upper(t.name), 50) + t.type +
         xbase::str(t.percent, 2, 0);
}

reports::Row table_row(const TableRow& t) {
  reports::Row row;
  if (t.separator) {
    // A separator is filled with text up to the last hidden slot. With no number in its cells,
    // ADDPRN leaves it out of the header sum.
    row.assign(kPlaceSlot, Value(std::string()));
    row[0] = Value(t.heading);
    return row;
  }
  row.push_back(Value(t.name));
  row.push_back(Value(t.type));
  row.push_back(Value(t.percent));
  for (std::int64_t c : t.cells) row.push_back(Value(static_cast<double>(c) / 100.0));
  row.push_back(Value(std::string()));
  row.push_back(Value(t.group_name));
  row.push_back(Value(t.key));
  row.push_back(Value(t.place));
  return row;
}

std::string title_of(const MonthReport& m, const HospitalTable& table) {
  std::string title;
  if (m.c.VIDSMP == 1) {
    title = report_line(m, true) + std::string("|Период времени: "_cp) + app::month_name(m.month) + " " +
            m.CFILEYEAR + std::string(" г."_cp) + std::string("|( по стац-ру, "_cp) + financing_label(m.c.VIDFIN) +
            std::string(", в разрезе СМП"_cp);
    if (m.c.VIDMZ != 2) title += ", " + volumes_label(m.c.VIDMZ);
    if (m.c.VIDTAR >= 4) title += std::string(", включая однокан.фин-ние"_cp);
    title += ")";
  }
  // Unless VIDSMP is 1 the part before the separator is empty and only the caption carries text.
  return title + "| |" + table.caption;
}

// The figures of one slot of the current row.
struct Figures {
  std::int64_t cases = 0, days = 0, stat_days = 0, stat_cases = 0, sum = 0, care_days = 0, care_sum = 0;
};

// Reads one population slot in hundredths. Stay and care figures are admitted separately, so a row
// that is not priced can still bring care days and care money, with everything else left at zero.
Figures figures_of(const SlotReader& r, int slot, const MonthReport& m, import::VolumeCount volume, bool priced) {
  Figures f;
  storage::WorkArea& ved = r.area();
  if (priced && volume.volume) {
    // Counts are multiplied by 100 to match the kopecks, since table_row divides every cell by
    // 100: 4 cases are kept as 400 and printed as 4.
    f.cases = static_cast<std::int64_t>(r.num(SlotValue::kVisit, slot)) * 100;
    f.stat_days = static_cast<std::int64_t>(r.num(SlotValue::kBedStat, slot)) * 100;
    f.days = static_cast<std::int64_t>(r.num(SlotValue::kBedDay, slot)) * 100;
    f.sum = r.kopecks(SlotValue::kSumK, slot);
    if (m.year >= 2015) f.sum += r.kopecks(SlotValue::kTar1S, slot) + r.kopecks(SlotValue::kTar2S, slot);
    if (m.c.VIDTAR >= 4) f.sum += r.kopecks(SlotValue::kSumSngl, slot);
    f.stat_cases = static_cast<std::int64_t>(r.num(SlotValue::kVisitStat, slot)) * 100;
  }
  if (volume.treated) {
    f.care_days = static_cast<std::int64_t>(r.num(SlotValue::kBedCare, slot)) * 100;
    f.care_sum = r.kopecks(SlotValue::kSummaCare, slot);  // none in slot 1
  }
  // DETAIL 3 clears cases and days but leaves the money and the statistics figures in place.
  if (field_num(ved, "DETAIL") == 3) f.cases = f.days = 0;
  return f;
}

}  // namespace

// The order of the places matters. Place 9 has to stay last in its list: in an ungrouped table its
// first row opens the reanimation block, and rows of a later place would be appended below that
// heading.
const std::vector<HospitalTable>& hospital_tables() {
  static const std::vector<HospitalTable> tables = {
      {5, std::string("К"_cp), {5, 15, 9}, std::string("Круглосуточный стационар"_cp)},
      {4, std::string("К"_cp), {4, 14}, std::string("Реанимация"_cp)},
      {4, std::string("Д"_cp), {4, 5, 15}, std::string("Стационар дневного пребывания"_cp)},
  };
  return tables;
}

// Reads the places of the table one after another into shared row groups, then sorts, adds
// subtotals and generates the document. Rows of different places stay separate table rows even
// under the same name. The result is an empty optional when VED is missing or no slot was taken; a
// failed seek, skip or name lookup ends the report with its error.
Result<std::optional<reports::REPDOC>> SVODMONTHS(ReportRun& run, const MonthReport& m, const HospitalTable& table) {
  storage::WorkArea* ved = run.ws.find("VED");
  if (ved == nullptr) return std::optional<reports::REPDOC>();
  storage::WorkArea* smo = run.ws.find("SMO");
  NamingTables naming = NamingTables::of(run.ws, run.settings);
  NameOptions name_options;
  name_options.zs = true;
  name_options.period = m.CYEARMONTH;
  SlotReader r(*ved);
  const bool grouped = (m.c.VIDFIN == 1 && m.c.VIDDOG == 1) || m.c.VIDSMP == 1;
  // With VIDDOG and VIDSMP both 2, slots with different keys share one table row, which keeps the
  // key and group name of the first one met.
  const bool by_key = !(m.c.VIDDOG == 2 && m.c.VIDSMP == 2);
  const bool place5 = table.place == 5;
  std::array<Group, 3> groups;
  bool taken = false, care = false;
  // The scan below compares keys by prefix, so it depends on this order being active.
  LORGIS_TRY(ved->set_order(1));
  for (const int place : table.places) {
    // Fixed widths make the prefix exact: mo 12, month 3 and place 5 give "  12 3 5".
    const std::string scope = xbase::str(m.mo, 4, 0) + xbase::str(m.month, 2, 0) + xbase::str(place, 2, 0);
    bool taken_here = false;
    LORGIS_TRY(ved->seek_key(scope, true));
    for (bool first = true; !ved->eof(); first = false) {
      // The skip stands at the top so that every continue below still moves to the next row; at
      // the bottom of the loop a filtered row would be read again without end.
      if (!first) LORGIS_TRY(ved->skip(1));
      if (ved->eof()) break;
      auto key = ved->current_key();
      // The first key outside the prefix ends the place, because the rows are read in key order.
      if (!key || key->compare(0, scope.size(), scope) != 0) break;
      if (m.c.VIDEXT != 1 && !report_kind_admits(*ved, m.c.VIDOTH)) continue;
      const bool priced = field_num(*ved, "MES_ID") == 0;
      // A row with MES_ID set is kept only for its care days. figures_of gets priced as false for
      // it and leaves the other figures at zero.
      if (!priced && field_num(*ved, "BED_CARE") == 0 && field_num(*ved, "BED_CARE1") == 0) continue;
      const import::VolumeCount volume = volume_flags(*ved, 2, 1, m.c.VIDMZ);
      if (!volume.volume && !volume.treated) continue;
      if (speciality_left_out(field_num(*ved, "NPPDOCTOR"), m.year)) continue;
      if (m.c.VIDEXT == 1 && m.c.VIDREG == 1 && !home_region_admits(*ved, run.settings.home_region)) continue;
      if (xbase::rtrim(field_text(*ved, "PURPOSE")) != table.purpose) continue;
      const int insurer = field_num(*ved, "NPPSMO");
      const int group = row_group(m.fund_holder, field_num(*ved, "ATTACH"), m.mo, insurer);
      Group& g = groups[static_cast<std::size_t>(group - 1)];
      for (int slot = m.NPOP1; slot <= m.NPOP2; ++slot) {
        std::string slot_key = r.smofin(slot);
        if (!financing_admits(m.c.VIDFIN, slot_key)) continue;
        auto [key, group_name] = slot_group(run, m, smo, insurer, std::move(slot_key));
        slot_key = std::move(key);
        const Figures f = figures_of(r, slot, m, volume, priced);
        // A failed lookup gives up the whole table, not just this row.
        auto name = FDOCNAME(naming, *ved, name_options);
        if (!name) return name.take_error();
        const std::string type(field_num(*ved, "TYPED") != 0 ? "дет"_cp : "взр"_cp);
        const int percent = field_num(*ved, "PR");
        // The place is part of the match, so the same profile in places 5 and 15 gives two rows.
        // Separators are excluded explicitly, as they carry no data.
        auto it = std::find_if(g.rows.begin(), g.rows.end(), [&](const TableRow& t) {
          return !t.separator && t.name == *name && t.type == type && t.percent == percent && t.place == place &&
                 (!by_key || t.key == slot_key);
        });
        if (it == g.rows.end()) {
          // The first place 9 row of a group opens the block with three separators: blank,
          // heading, blank. Grouped tables skip this because FILLPRN2 writes its own line in each
          // subtotal group.
          if (place == 9 && g.reanimation < 0 && !grouped) {
            g.reanimation = static_cast<std::ptrdiff_t>(g.rows.size());
            TableRow sep;
            sep.separator = true;
            g.rows.push_back(sep);
            sep.heading = std::string("Пролеченные с реанимацией"_cp);
            g.rows.push_back(sep);
            sep.heading.clear();
            g.rows.push_back(sep);
          }
          TableRow t;
          t.name = *name;
          t.type = type;
          t.percent = percent;
          t.place = place;
          t.group_name = group_name;
          t.key = slot_key;
          g.rows.push_back(std::move(t));
          // push_back may move the rows, so the iterator is taken again.
          it = g.rows.end() - 1;
        }
        // Within a triple the first cell is the total, the second the working slot, the third the
        // others. With LSTATUS a sum from the working slot goes to kSum and kSum + 1, from another
        // slot to kSum and kSum + 2.
        const std::size_t offset = slot == kWorkingSlot ? 1 : 2;
        auto add = [&](std::size_t first, std::int64_t v) {
          it->cells[first] += v;
          if (m.LSTATUS) it->cells[first + offset] += v;
        };
        add(kFirstPair, place5 ? f.cases : f.days);
        add(kSecondPair, place5 ? f.days : f.cases);
        add(kSum, f.sum);
        // Only the 24-hour table carries the stay sum into the total; in the other tables the
        // total receives care money alone.
        if (place5) add(kTotal, f.sum);
        add(kStatCases, f.stat_cases);
        add(kStatDays, f.stat_days);
        // Care money counts only together with care days; an amount with zero days is left out.
        if (f.care_days != 0) {
          care = true;
          it->cells[kCareDays] += f.care_days;
          it->cells[kCareSum] += f.care_sum;
          it->cells[kTotal] += f.care_sum;
          // Care money goes to the third cell of the triple whatever the slot.
          if (m.LSTATUS) it->cells[kTotal + 2] += f.care_sum;
        }
        taken = taken_here = true;
      }
    }
    // Grouped rows are sorted once after the last place, because their key orders the places
    // itself.
    if (grouped) continue;
    for (Group& g : groups) {
      // A group is left alone when this place brought no rows and it has no reanimation block.
      if (!taken_here && g.reanimation < 0) continue;
      auto by_name = [](const TableRow& a, const TableRow& b) { return sort_key_plain(a) < sort_key_plain(b); };
      // Sorting starts after the three separators, so the heading stays on top and the rows of
      // earlier places keep their order. Before a block exists the whole group is sorted, which
      // mixes places 5 and 15 by name.
      if (place == 9 && g.reanimation >= 0)
        std::stable_sort(g.rows.begin() + g.reanimation + 3, g.rows.end(), by_name);
      else if (g.reanimation < 0)
        std::stable_sort(g.rows.begin(), g.rows.end(), by_name);
    }
  }
  if (!taken) return std::optional<reports::REPDOC>();
  // Without care money the total would repeat the stay sum, so its three cells are zeroed before
  // the rows are copied out.
  if (place5 && !care)
    for (Group& g : groups)
      for (TableRow& t : g.rows) std::fill(t.cells.begin() + kTotal, t.cells.begin() + kTotal + 3, 0);

  const reports::ColumnSet set = hospital_columns(m);
  const reports::ResolvedColumns cols = reports::resolve_columns(set, {m.CYEARMONTH, {}});
  std::vector<reports::Row> out;
  for (int g = kAttachedGroup; g <= kUninsuredGroup; ++g) {
    std::vector<TableRow>& rows = groups[static_cast<std::size_t>(g - 1)].rows;
    if (rows.empty()) continue;
    // FILLPRN2 starts a subtotal whenever the group name changes, so rows of one group have to be
    // adjacent first.
    if (grouped)
      std::stable_sort(rows.begin(), rows.end(),
                       [](const TableRow& a, const TableRow& b) { return sort_key_grouped(a) < sort_key_grouped(b); });
    std::vector<reports::Row> part;
    for (const TableRow& t : rows) part.push_back(table_row(t));
    if (grouped) part = FILLPRN2(part, cols.columns, kNameSlot, kPlaceSlot);
    // The uninsured group gets its header row only in an ungrouped table, hence the negated flag.
    ADDPRN(g, out, part, cols.columns, m.fund_holder, !grouped);
  }
  reports::GeneratorOptions options;
  options.number_columns = true;
  options.centre_title = false;
  options.progress = run.table_progress;
  auto doc = reports::generate_table(title_of(m, table), set, {m.CYEARMONTH, {}}, std::move(out), options);
  if (!doc) return doc.take_error();
  return std::optional<reports::REPDOC>(std::move(*doc));
}

}  // namespace lorgis::forms::month_report
