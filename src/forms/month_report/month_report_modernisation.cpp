// SVODMDR and GETVEDMDRP: the polyclinic table of the modernisation
// programme in the МО month report: visits and the additional fund and
// federal sums by tariff, with the examinations of 14-year-olds and the
// crisis-pregnancy centre kept apart under their subtotal rows.
#include <algorithm>
#include <array>

#include "app/lookup_fields.h"
#include "app/statement_views.h"
#include "forms/month_report/month_report.h"
#include "forms/month_report/month_report_rows.h"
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

// Cells from column 2: each value as "Всего", "Работ", "Нераб".
enum Cell : std::size_t { kVisits = 0, kFund = 3, kFederal = 6, kTotal = 9, kCellCount = 12 };
// Hidden slots after the printed columns: empty, group name, key, code,
// kind flag.
constexpr int kNameSlot = 1 + kCellCount + 2;

// Kind flags of the rows: "0" the other specialists, "1" and "3" the
// tariffs kept apart, "2" and "4" their subtotal rows.
struct Tariff {
  int code = 0;
  std::string flag;
  int subtotal = 0;  // code of the subtotal row fed, 0 none
};

constexpr int kOtherSpecialists = 0, kTeenagersTotal = 2, kCrisisCentreTotal = 4;

Tariff tariff_of(int speciality) {
  if (speciality >= 1400 && speciality <= 1403) return {speciality, "1", kTeenagersTotal};
  if (speciality == 1414 || speciality == 1415) return {speciality, "3", kCrisisCentreTotal};
  return {kOtherSpecialists, "0", 0};
}

struct TableRow {
  std::string name, group_name, key, flag;
  int code = 0;
  std::array<std::int64_t, kCellCount> cells{};
};

bool is_subtotal(const TableRow& t) { return t.flag == "2" || t.flag == "4"; }

reports::ColumnSet modernisation_columns(const MonthReport& m) {
  reports::ColumnSet set;
  set.columns.push_back(name_column(m, "Наименование тарифа"_cp));
  for (int block = 0; block < 4; ++block) {
    const int decimals = block == 0 ? 0 : 2;
    set.columns.push_back(reports::flagged_column("", std::string("Всего"_cp), 5, decimals, "ZTD"));
    set.columns.push_back(reports::flagged_column("", std::string("Работ"_cp), 5, decimals, "ZTD"));
    set.columns.push_back(reports::flagged_column("", std::string("Нераб"_cp), 5, decimals, "ZTD"));
  }
  set.top = {{reports::always(std::string("Кол-во посещений"_cp)), 2, 4, ""},
             {reports::always(std::string("Сумма по доп.тарифу ГЛАВФОНД"_cp)), 5, 7, ""},
             {reports::always(std::string("Сумма по доп.тарифу ФФОМС"_cp)), 8, 10, ""},
             {reports::always(std::string("Итого"_cp)), 11, 13, ""}};
  return set;
}

// The row of the code (and of the key, unless neither split is asked),
// made when missing.
TableRow& row_of(std::vector<TableRow>& rows, const MonthReport& m, int code, const std::string& flag,
                 const std::string& name, const SlotGroup& group) {
  const bool by_key = !(m.c.VIDDOG == 2 && m.c.VIDSMP == 2);
  auto it = std::find_if(rows.begin(), rows.end(),
                         [&](const TableRow& t) { return t.code == code && (!by_key || t.key == group.key); });
  if (it != rows.end()) return *it;
  TableRow t;
  t.name = name;
  t.group_name = group.name;
  t.key = group.key;
  t.flag = flag;
  t.code = code;
  rows.push_back(std::move(t));
  return rows.back();
}

// GETVEDMDRP: one population slot of the current row into its tariff row
// and, for the tariffs kept apart, into their subtotal row (visits and
// the federal sum only, the federal sum alone in "Итого").
void GETVEDMDRP(std::vector<TableRow>& rows, const SlotReader& r, int slot, const SlotGroup& group,
                const MonthReport& m, storage::WorkArea* doc) {
  const std::int64_t visits = static_cast<std::int64_t>(r.num(SlotValue::kVisit, slot)) * 100;
  const std::int64_t fund = r.kopecks(SlotValue::kSummaTf, slot);
  const std::int64_t federal = r.kopecks(SlotValue::kSummaFf, slot);
  const Tariff tariff = tariff_of(field_num(r.area(), "NPPDOCTOR"));
  std::string name("Врачи-специалисты"_cp);
  if (tariff.code != kOtherSpecialists && doc != nullptr) name = xbase::rtrim(field_text(*doc, "NAME"));
  const std::size_t offset = slot == kWorkingSlot ? 1 : 2;
  auto add = [&](TableRow& t, std::size_t first, std::int64_t v) {
    t.cells[first] += v;
    t.cells[first + offset] += v;
  };
  TableRow& row = row_of(rows, m, tariff.code, tariff.flag, name, group);
  add(row, kVisits, visits);
  add(row, kFund, fund);
  add(row, kFederal, federal);
  add(row, kTotal, fund + federal);
  if (tariff.subtotal == 0) return;
  TableRow& sub = row_of(rows, m, tariff.subtotal, std::to_string(tariff.subtotal),
                         std::string(tariff.subtotal == kTeenagersTotal ? "Итого по диспансеризации 14-х подростков"_cp
                                                                        : "Итого по Центру кризисной беременности"_cp),
                         group);
  add(sub, kVisits, visits);
  add(sub, kFederal, federal);
  add(sub, kTotal, federal);
}

reports::Row table_row(const TableRow& t) {
  reports::Row row;
  row.push_back(Value(t.name));
  for (std::int64_t c : t.cells) row.push_back(Value(static_cast<double>(c) / 100.0));
  row.push_back(Value(std::string()));
  row.push_back(Value(t.group_name));
  row.push_back(Value(t.key));
  row.push_back(Value(t.code));
  row.push_back(Value(t.flag));
  return row;
}

std::string title_of(const MonthReport& m) {
  std::string title;
  if (m.c.VIDSMP == 1) title = insurer_split_lines(m, report_line(m, false, true), "по пол-ке, "_cp, false);
  return title + std::string("| |Оплата АПМП за счет средств Программы модернизации"_cp);
}

}  // namespace

Result<std::optional<reports::REPDOC>> SVODMDR(ReportRun& run, const MonthReport& m) {
  storage::WorkArea* ved = run.ws.find("VED");
  if (ved == nullptr) return std::optional<reports::REPDOC>();
  storage::WorkArea* smo = run.ws.find("SMO");
  storage::WorkArea* doc = run.ws.find("DOC");
  SlotReader r(*ved);
  std::vector<TableRow> rows;
  for (const int place : {1, 2}) {
    LORGIS_TRY(for_each_row(*ved, m, place, [&]() -> Status {
      if (r.kopecks(SlotValue::kSummaFf, kWorkingSlot) == 0 && r.kopecks(SlotValue::kSummaFf, kPlainSlot) == 0 &&
          r.kopecks(SlotValue::kSummaTf, kWorkingSlot) == 0 && r.kopecks(SlotValue::kSummaTf, kPlainSlot) == 0)
        return ok_status();
      if (!report_kind_admits(*ved, m.c.VIDOTH) || !volume_admits(m.c.VIDMZ, field_num(*ved, "OVER_MZ")))
        return ok_status();
      const int insurer = field_num(*ved, "NPPSMO");
      for (int slot = m.NPOP1; slot <= m.NPOP2; ++slot) {
        std::string slot_key = r.smofin(slot);
        if (!financing_admits(m.c.VIDFIN, slot_key)) continue;
        if (r.kopecks(SlotValue::kSummaFf, slot) + r.kopecks(SlotValue::kSummaTf, slot) == 0) continue;
        GETVEDMDRP(rows, r, slot, slot_group(run, m, smo, insurer, std::move(slot_key)), m, doc);
      }
      return ok_status();
    }));
  }
  if (rows.empty()) return std::optional<reports::REPDOC>();

  const reports::ColumnSet set = modernisation_columns(m);
  const reports::ResolvedColumns cols = reports::resolve_columns(set, {m.CYEARMONTH, {}});
  const bool grouped = (m.c.VIDFIN == 1 && m.c.VIDDOG == 1) || m.c.VIDSMP == 1;
  auto sort_key = [grouped](const TableRow& t) {
    const std::string tail = t.flag + xbase::padr(t.name, 50);
    return grouped ? numbered(t.key) + xbase::padr(xbase::upper(t.group_name), 30) + tail : tail;
  };
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const TableRow& a, const TableRow& b) { return sort_key(a) < sort_key(b); });
  std::vector<reports::Row> table;
  for (const TableRow& t : rows) {
    table.push_back(table_row(t));
    // The subtotal rows stand as text, out of the column totals.
    if (is_subtotal(t)) CHANGEN_C(table, cols.columns, table.size() - 1);
  }
  if (grouped) table = FILLPRN2(table, cols.columns, kNameSlot);
  std::vector<reports::Row> out;
  ADDPRN(kAttachedGroup, out, table, cols.columns, false, !grouped);
  return month_table(run, m, title_of(m), set, std::move(out));
}

}  // namespace lorgis::forms::month_report
