// SVODMONTHS and SVODMDRS: the hospital tables of the МО month report (the
// 24-hour stay, reanimation and the day stay) and those of the
// modernisation programme, each reading several places.
#include <algorithm>
#include <array>
#include <functional>

#include "app/insurers.h"
#include "app/lookup_fields.h"
#include "app/reference_lookups.h"
#include "app/statement_views.h"
#include "forms/month_report/month_report.h"
#include "forms/month_report/month_report_rows.h"
#include "forms/rows/row_naming.h"
#include "forms/rows/statement_filters.h"
#include "forms/rows/statement_slots.h"
#include "reports/column_set.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms::month_report {

namespace {

using app::field_num;
using app::field_text;
using xbase::Value;

// Cells of a row, from the first numeric column (column 4). The month's
// own tables and the modernisation tables share the first two pairs.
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
// Cells of a modernisation row.
enum ModernCell : std::size_t {
  kFundSum = 6,          // 10-12
  kFederalSum = 9,       // 13-15
  kModernTotal = 12,     // 16-18
  kModernStatCases = 15, // 19-21
  kModernStatDays = 18,  // 22-24
  kModernCellCount = 21,
};
// Hidden slots after the printed columns. The month's rows: empty, group
// name, key, place; the modernisation rows: standard and model, group
// name, key, place, fund-only flag.
constexpr int kNameSlot = 3 + kCellCount + 2;
constexpr int kPlaceSlot = 3 + kCellCount + 4;
constexpr int kModernNameSlot = 3 + kModernCellCount + 2;
constexpr int kModernPlaceSlot = 3 + kModernCellCount + 4;

struct TableRow {
  bool separator = false;  // a row of the reanimation heading
  std::string heading;
  std::string name, type;
  int percent = 0, place = 0;
  std::string group_name, key;
  std::string standard;   // modernisation: the standard of care's name
  int standard_key = 0;   // modernisation: MES_ID x 100 + MODEL_ID
  std::string fund_only;  // modernisation: "1" no federal sum but a fund sum, else "0"
  std::vector<std::int64_t> cells;
};

struct Group {
  std::vector<TableRow> rows;
  std::ptrdiff_t reanimation = -1;  // first row of the reanimation block
};
using Groups = std::array<Group, 3>;

void add_triple(reports::ColumnSet& set, int first_width, int decimals) {
  set.columns.push_back(reports::flagged_column("", std::string("Всего"_cp), first_width, decimals, "ZTD"));
  set.columns.push_back(reports::flagged_column("", std::string("Работ"_cp), 5, decimals, "ZTD"));
  set.columns.push_back(reports::flagged_column("", std::string("Нераб"_cp), 5, decimals, "ZTD"));
}

reports::ColumnSet hospital_columns(const MonthReport& m) {
  reports::ColumnSet set;
  lead_columns(set, m, "Профиль коек"_cp);
  const std::string cases(std::string_view("Кол-во|пролеч"_cp)), days(std::string_view("Койко-|дни"_cp)),
      sum(std::string_view("Сумма с/инд"_cp));
  add_triple(set, 6, 0);
  add_triple(set, 6, 0);
  add_triple(set, 5, 2);
  set.columns.push_back(reports::flagged_column("", days, 6, 0, "ZTD"));
  set.columns.push_back(reports::flagged_column("", sum, 5, 2, "ZTD"));
  add_triple(set, 5, 2);
  add_triple(set, 6, 0);
  add_triple(set, 6, 0);
  set.top = {{reports::always(cases), 4, 6, ""},
             {reports::always(days), 7, 9, ""},
             {reports::always(sum), 10, 12, ""},
             {reports::always(std::string("По уходу"_cp)), 13, 14, ""},
             {reports::always(std::string("Итого сумма с/инд"_cp)), 15, 17, ""},
             {reports::always(std::string("Статистика"_cp)), 18, 23, ""}};
  set.second = {{reports::always(cases), 18, 20, ""}, {reports::always(days), 21, 23, ""}};
  return set;
}

// The modernisation table: the standard of care in place of the percent,
// the fund and federal sums and their total, then the statistics.
reports::ColumnSet modernisation_columns(const MonthReport& m) {
  reports::ColumnSet set;
  lead_columns(set, m, "Профиль коек"_cp);
  set.columns[2] = reports::flagged_column("standard", std::string("Наименование МЭС"_cp), 25, 0, "");
  const std::string cases(std::string_view("Кол-во|пролеч"_cp)), days(std::string_view("Койко-|дни"_cp));
  add_triple(set, 6, 0);
  add_triple(set, 6, 0);
  for (int i = 0; i < 3; ++i) add_triple(set, 5, 2);
  add_triple(set, 6, 0);
  add_triple(set, 6, 0);
  set.top = {{reports::always(cases), 4, 6, ""},
             {reports::always(days), 7, 9, ""},
             {reports::always(std::string("Сумма по тарифу ГЛАВФОНД"_cp)), 10, 12, ""},
             {reports::always(std::string("Сумма по доп.тарифу ФФОМС"_cp)), 13, 15, ""},
             {reports::always(std::string("Итого сумма"_cp)), 16, 18, ""},
             {reports::always(std::string("Статистика"_cp)), 19, 24, ""}};
  set.second = {{reports::always(cases), 19, 21, ""}, {reports::always(days), 22, 24, ""}};
  return set;
}

// Plain order: profile name, type, then the percent (the month's tables)
// or the standard of care and the fund-only flag (modernisation).
std::string sort_key_plain(const TableRow& t, bool modern) {
  if (modern) return xbase::padr(t.name, 50) + t.type + xbase::padr(t.standard, 50) + t.fund_only;
  return xbase::padr(xbase::upper(t.name), 50) + t.type + xbase::str(t.percent, 2, 0);
}

// Grouped order: insurers first, the group, the places 15, 9, 5 (100
// minus the place), then as the plain order.
std::string sort_key_grouped(const TableRow& t, bool modern) {
  std::string out = numbered(t.key) + xbase::padr(xbase::upper(t.group_name), 30) + xbase::str(100 - t.place, 2, 0);
  if (modern) return out + xbase::padr(t.name, 50) + t.type + xbase::padr(t.standard, 50) + t.fund_only;
  return out + xbase::padr(xbase::upper(t.name), 50) + t.type + xbase::str(t.percent, 2, 0);
}

reports::Row table_row(const TableRow& t, bool modern) {
  reports::Row row;
  const std::size_t size = static_cast<std::size_t>(modern ? kModernPlaceSlot + 1 : kPlaceSlot);
  if (t.separator) {
    row.assign(size, Value(std::string()));
    row[0] = Value(t.heading);
    return row;
  }
  row.push_back(Value(t.name));
  row.push_back(Value(t.type));
  row.push_back(modern ? Value(t.standard) : Value(t.percent));
  for (std::int64_t c : t.cells) row.push_back(Value(static_cast<double>(c) / 100.0));
  row.push_back(modern ? Value(t.standard_key) : Value(std::string()));
  row.push_back(Value(t.group_name));
  row.push_back(Value(t.key));
  row.push_back(Value(t.place));
  if (modern) row.push_back(Value(t.fund_only));
  return row;
}

std::string title_of(const MonthReport& m, const HospitalTable& table, bool modern) {
  std::string title;
  if (m.c.VIDSMP == 1) title = insurer_split_lines(m, report_line(m, true, modern), " по стац-ру, "_cp, true);
  return title + "| |" + table.caption;
}

// The figures of one slot of the current row.
struct Figures {
  std::int64_t cases = 0, days = 0, stat_days = 0, stat_cases = 0, sum = 0, care_days = 0, care_sum = 0;
};

Figures figures_of(const SlotReader& r, int slot, const MonthReport& m, import::VolumeCount volume, bool priced) {
  Figures f;
  storage::WorkArea& ved = r.area();
  if (priced && volume.volume) {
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
  if (field_num(ved, "DETAIL") == 3) f.cases = f.days = 0;
  return f;
}

// The row of the group that `probe` names (name, type, percent, place,
// standard, fund-only flag and, unless neither split is asked, the key),
// made when missing. In plain output the first place-9 row of a group
// opens the reanimation block under its heading.
TableRow& row_for(Group& g, TableRow probe, const MonthReport& m, bool grouped, std::size_t cells) {
  const bool by_key = !(m.c.VIDDOG == 2 && m.c.VIDSMP == 2);
  auto it = std::find_if(g.rows.begin(), g.rows.end(), [&](const TableRow& t) {
    return !t.separator && t.name == probe.name && t.type == probe.type && t.percent == probe.percent &&
           t.place == probe.place && t.standard_key == probe.standard_key && t.fund_only == probe.fund_only &&
           (!by_key || t.key == probe.key);
  });
  if (it != g.rows.end()) return *it;
  if (probe.place == 9 && g.reanimation < 0 && !grouped) {
    g.reanimation = static_cast<std::ptrdiff_t>(g.rows.size());
    TableRow sep;
    sep.separator = true;
    g.rows.push_back(sep);
    sep.heading = std::string("Пролеченные с реанимацией"_cp);
    g.rows.push_back(sep);
    sep.heading.clear();
    g.rows.push_back(sep);
  }
  probe.cells.assign(cells, 0);
  g.rows.push_back(std::move(probe));
  return g.rows.back();
}

// What a table takes from a row that passed the shared filters: true when
// a slot of it was added.
using TakeRow = std::function<Result<bool>(int place)>;

// The walk every hospital table makes: the places in order, the report
// kind (unless other territories are asked), the other regions left out
// when asked, the table's purpose; in plain output each group's rows are
// sorted after a place that added to them (only the reanimation block
// after place 9).
Status scan_places(ReportRun& run, const MonthReport& m, const HospitalTable& table, storage::WorkArea& ved,
                   bool grouped, bool modern, Groups& groups, const TakeRow& take) {
  for (const int place : table.places) {
    bool taken_here = false;
    LORGIS_TRY(for_each_row(ved, m, place, [&]() -> Status {
      if (m.c.VIDEXT != 1 && !report_kind_admits(ved, m.c.VIDOTH)) return ok_status();
      if (m.c.VIDEXT == 1 && m.c.VIDREG == 1 && !home_region_admits(ved, run.settings.home_region))
        return ok_status();
      if (xbase::rtrim(field_text(ved, "PURPOSE")) != table.purpose) return ok_status();
      auto taken = take(place);
      if (!taken) return taken.take_error();
      taken_here = taken_here || *taken;
      return ok_status();
    }));
    if (grouped) continue;
    for (Group& g : groups) {
      if (!taken_here && g.reanimation < 0) continue;
      auto by_name = [modern](const TableRow& a, const TableRow& b) {
        return sort_key_plain(a, modern) < sort_key_plain(b, modern);
      };
      if (place == 9 && g.reanimation >= 0)
        std::stable_sort(g.rows.begin() + g.reanimation + 3, g.rows.end(), by_name);
      else if (g.reanimation < 0)
        std::stable_sort(g.rows.begin(), g.rows.end(), by_name);
    }
  }
  return ok_status();
}

// The table's document from its groups: grouped output sorted and
// subtotalled by group name and place, each group appended with its
// header row when the МО holds funds.
Result<std::optional<reports::REPDOC>> table_doc(ReportRun& run, const MonthReport& m, const HospitalTable& table,
                                                 Groups& groups, bool grouped, bool modern) {
  const reports::ColumnSet set = modern ? modernisation_columns(m) : hospital_columns(m);
  const reports::ResolvedColumns cols = reports::resolve_columns(set, {m.CYEARMONTH, {}});
  std::vector<reports::Row> out;
  for (int g = kAttachedGroup; g <= kUninsuredGroup; ++g) {
    std::vector<TableRow>& rows = groups[static_cast<std::size_t>(g - 1)].rows;
    if (rows.empty()) continue;
    if (grouped)
      std::stable_sort(rows.begin(), rows.end(), [modern](const TableRow& a, const TableRow& b) {
        return sort_key_grouped(a, modern) < sort_key_grouped(b, modern);
      });
    std::vector<reports::Row> part;
    for (const TableRow& t : rows) part.push_back(table_row(t, modern));
    if (grouped)
      part = FILLPRN2(part, cols.columns, modern ? kModernNameSlot : kNameSlot, modern ? kModernPlaceSlot : kPlaceSlot);
    ADDPRN(g, out, part, cols.columns, !modern && m.fund_holder, !grouped);
  }
  return month_table(run, m, title_of(m, table, modern), set, std::move(out));
}

}  // namespace

const std::vector<HospitalTable>& hospital_tables() {
  static const std::vector<HospitalTable> tables = {
      {5, std::string("К"_cp), {5, 15, 9}, std::string("Круглосуточный стационар"_cp)},
      {4, std::string("К"_cp), {4, 14}, std::string("Реанимация"_cp)},
      {4, std::string("Д"_cp), {4, 5, 15}, std::string("Стационар дневного пребывания"_cp)},
  };
  return tables;
}

const std::vector<HospitalTable>& modernisation_tables() {
  static const std::vector<HospitalTable> tables = {
      {5, std::string("К"_cp), {5, 15, 9},
       std::string("Оплата по модернизации, "_cp) + std::string("круглосуточный стационар"_cp)},
      {4, std::string("К"_cp), {4, 14}, std::string("Оплата по модернизации, "_cp) + std::string("реанимация"_cp)},
  };
  return tables;
}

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
  const bool place5 = table.place == 5;
  Groups groups;
  bool taken = false, care = false;
  LORGIS_TRY(scan_places(run, m, table, *ved, grouped, false, groups, [&](int place) -> Result<bool> {
    const bool priced = field_num(*ved, "MES_ID") == 0;
    if (!priced && field_num(*ved, "BED_CARE") == 0 && field_num(*ved, "BED_CARE1") == 0) return false;
    const import::VolumeCount volume = volume_flags(*ved, 2, 1, m.c.VIDMZ);
    if (!volume.volume && !volume.treated) return false;
    if (speciality_left_out(field_num(*ved, "NPPDOCTOR"), m.year)) return false;
    const int insurer = field_num(*ved, "NPPSMO");
    Group& g = groups[static_cast<std::size_t>(row_group(m.fund_holder, field_num(*ved, "ATTACH"), m.mo, insurer) - 1)];
    bool added = false;
    for (int slot = m.NPOP1; slot <= m.NPOP2; ++slot) {
      std::string slot_key = r.smofin(slot);
      if (!financing_admits(m.c.VIDFIN, slot_key)) continue;
      const Figures f = figures_of(r, slot, m, volume, priced);
      auto name = FDOCNAME(naming, *ved, name_options);
      if (!name) return name.take_error();
      TableRow probe;
      auto group = slot_group(run, m, smo, insurer, std::move(slot_key));
      probe.name = *name;
      probe.type = std::string(field_num(*ved, "TYPED") != 0 ? "дет"_cp : "взр"_cp);
      probe.percent = field_num(*ved, "PR");
      probe.place = place;
      probe.group_name = std::move(group.name);
      probe.key = std::move(group.key);
      TableRow& row = row_for(g, std::move(probe), m, grouped, kCellCount);
      const std::size_t offset = slot == kWorkingSlot ? 1 : 2;
      auto add = [&](std::size_t first, std::int64_t v) {
        row.cells[first] += v;
        if (m.LSTATUS) row.cells[first + offset] += v;
      };
      add(kFirstPair, place5 ? f.cases : f.days);
      add(kSecondPair, place5 ? f.days : f.cases);
      add(kSum, f.sum);
      if (place5) add(kTotal, f.sum);
      add(kStatCases, f.stat_cases);
      add(kStatDays, f.stat_days);
      if (f.care_days != 0) {
        care = true;
        row.cells[kCareDays] += f.care_days;
        row.cells[kCareSum] += f.care_sum;
        row.cells[kTotal] += f.care_sum;
        if (m.LSTATUS) row.cells[kTotal + 2] += f.care_sum;
      }
      taken = added = true;
    }
    return added;
  }));
  if (!taken) return std::optional<reports::REPDOC>();
  if (place5 && !care)
    for (Group& g : groups)
      for (TableRow& t : g.rows)
        if (!t.separator) std::fill(t.cells.begin() + kTotal, t.cells.begin() + kTotal + 3, 0);
  return table_doc(run, m, table, groups, grouped, false);
}

Result<std::optional<reports::REPDOC>> SVODMDRS(ReportRun& run, const MonthReport& m, const HospitalTable& table) {
  storage::WorkArea* ved = run.ws.find("VED");
  if (ved == nullptr) return std::optional<reports::REPDOC>();
  storage::WorkArea* smo = run.ws.find("SMO");
  storage::WorkArea* mes = run.ws.find("MES");
  storage::WorkArea* mes_mod = run.ws.find("MES_MOD");
  NamingTables naming = NamingTables::of(run.ws, run.settings);
  NameOptions name_options;
  name_options.period = m.CYEARMONTH;
  SlotReader r(*ved);
  const bool grouped = (m.c.VIDFIN == 1 && m.c.VIDDOG == 1) || m.c.VIDSMP == 1;
  const bool place5 = table.place == 5;
  Groups groups;  // one list: the programme's table has no fund-holder groups
  bool taken = false;
  LORGIS_TRY(scan_places(run, m, table, *ved, grouped, true, groups, [&](int place) -> Result<bool> {
    const int standard = field_num(*ved, "MES_ID"), model = field_num(*ved, "MODEL_ID");
    if (standard == 0 || !volume_flags(*ved, 2, 2, m.c.VIDMZ).volume) return false;
    const int insurer = field_num(*ved, "NPPSMO");
    bool added = false;
    for (int slot = m.NPOP1; slot <= m.NPOP2; ++slot) {
      std::string slot_key = r.smofin(slot);
      if (!financing_admits(m.c.VIDFIN, slot_key)) continue;
      const std::int64_t cases = static_cast<std::int64_t>(r.num(SlotValue::kVisit, slot)) * 100;
      const std::int64_t stat_days = static_cast<std::int64_t>(r.num(SlotValue::kBedStat, slot)) * 100;
      if (cases == 0 && stat_days == 0) continue;
      const std::int64_t days = static_cast<std::int64_t>(r.num(SlotValue::kBedDay, slot)) * 100;
      const std::int64_t stat_cases = static_cast<std::int64_t>(r.num(SlotValue::kVisitStat, slot)) * 100;
      std::int64_t fund = r.kopecks(SlotValue::kSummaTf, slot);
      if (m.c.VIDTAR >= 4) fund += r.kopecks(SlotValue::kSumSngl, slot);
      const std::int64_t federal = r.kopecks(SlotValue::kSummaFf, slot);
      auto name = FDOCNAME(naming, *ved, name_options);
      if (!name) return name.take_error();
      TableRow probe;
      if (mes != nullptr) {
        auto s = app::SEEKMES(*mes, mes_mod, standard, model);
        if (!s) return s.take_error();
        probe.standard = *s;
      }
      auto group = slot_group(run, m, smo, insurer, std::move(slot_key));
      probe.name = *name;
      probe.type = std::string(field_num(*ved, "TYPED") != 0 ? "дет"_cp : "взр"_cp);
      probe.percent = field_num(*ved, "PR");
      probe.place = place;
      probe.standard_key = standard * 100 + model;
      probe.fund_only = federal == 0 && fund != 0 ? "1" : "0";
      probe.group_name = std::move(group.name);
      probe.key = std::move(group.key);
      TableRow& row = row_for(groups[0], std::move(probe), m, grouped, kModernCellCount);
      // Every value to "Всего" and to "Работ" or "Нераб" by its slot, in every period.
      const std::size_t offset = slot == kWorkingSlot ? 1 : 2;
      auto add = [&](std::size_t first, std::int64_t v) {
        row.cells[first] += v;
        row.cells[first + offset] += v;
      };
      add(kFirstPair, place5 ? cases : days);
      add(kSecondPair, place5 ? days : cases);
      add(kFundSum, fund);
      add(kFederalSum, federal);
      add(kModernTotal, fund + federal);
      add(kModernStatCases, stat_cases);
      add(kModernStatDays, stat_days);
      taken = added = true;
    }
    return added;
  }));
  if (!taken) return std::optional<reports::REPDOC>();
  return table_doc(run, m, table, groups, grouped, true);
}

}  // namespace lorgis::forms::month_report
