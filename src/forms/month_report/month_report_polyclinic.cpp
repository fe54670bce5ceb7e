// SVODMONTH and GETVEDPOL: the polyclinic table of one place of the МО
// month report, with one block of columns per purpose of the place.
#include <algorithm>
#include <array>
#include <map>

#include "app/insurers.h"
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

// Builds a polyclinic table by scanning the statement rows once and summing them in memory. The
// purposes found for the place come first, since their number and order decide which cell a value
// goes to. Rows that pass the filters are taken slot by slot, and their integer hundredths are
// added to a table row in one of three row groups. Afterwards the groups are sorted, given
// subtotals where the report is grouped, and joined into one list of output rows. Column set, cell
// offsets and output rows share one layout, so a change to one must be made in the others.
struct Purpose {
  std::string code;
  std::string name;  // first 10 characters
  bool seen = false;
};

// One table row being summed: values in hundredths, cell by cell from the
// first numeric column.
struct TableRow {
  std::string name, type;
  int percent = 0;
  std::string group_name, key;
  int speciality = 0;
  std::vector<std::int64_t> cells;
};

// Values per purpose block: 2 below place 6 (visits, sum), else 3.
int values_of(int place) { return place >= 6 ? 3 : 2; }

// Seeks PURP by the place padded to two characters, then walks on while PLACE matches, so it
// relies on PURP being ordered by place. A purpose's position in the result is its block number in
// the table. Without PURP or a match the list is empty, and SVODMONTH then finds nothing to
// report.
std::vector<Purpose> place_purposes(storage::Workspace& ws, int place) {
  std::vector<Purpose> out;
  storage::WorkArea* purp = ws.find("PURP");
  if (purp == nullptr || !purp->seek_key(xbase::str(place, 2, 0), true).ok()) return out;
  for (; !purp->eof() && field_num(*purp, "PLACE") == place; (void)purp->skip(1)) {
    const std::string comment = field_text(*purp, "COMMENT");
    out.push_back({field_text(*purp, "PURPOSE"), comment.substr(0, std::min<std::size_t>(10, comment.size()))});
  }
  return out;
}

// The column set of the place: name, type, percent, the blocks and the totals.
reports::ColumnSet polyclinic_columns(const MonthReport& m, int place, const std::vector<Purpose>& purposes) {
  reports::ColumnSet set;
  lead_columns(set, m, "Специальность врача"_cp);
  const int per = values_of(place);
  const std::array<std::string, 3> parts = {std::string("Всего"_cp), std::string("Работ"_cp), std::string("Нераб"_cp)};
  std::vector<std::pair<std::string, int>> values;  // caption, decimals
  if (place == 6)
    values = {{std::string("Случ."_cp), 0}, {std::string("Дни|лечен"_cp), 0}, {std::string("Сумма с/инд"_cp), 2}};
  else if (place == 7)
    values = {{std::string("Посещ"_cp), 0}, {std::string("УЕТ"_cp), 2}, {std::string("Сумма с/инд"_cp), 2}};
  else if (place > 6)
    values = {{std::string("Посещ"_cp), 0}, {std::string("Дни|лечен"_cp), 0}, {std::string("Сумма с/инд"_cp), 2}};
  else
    values = {{std::string("Посещ"_cp), 0}, {std::string("Сумма с/инд"_cp), 2}};
  // Columns count from 1 and the three lead columns come first, so the blocks start at 4. For
  // place 1 with two purposes a block takes 2 values times 3 parts: columns 4-9 and 10-15, with
  // the totals at 16-18.
  int column = 4;
  for (std::size_t b = 0; b < purposes.size(); ++b) {
    const int first = column;
    for (int v = 0; v < per; ++v) {
      // Place 7 gets no second heading level: its value captions go to the top level, where the
      // other places show the purpose names.
      if (place != 7) set.second.push_back({reports::always(values[static_cast<std::size_t>(v)].first), column, column + 2, ""});
      for (const std::string& part : parts)
        set.columns.push_back(reports::flagged_column("", part, 5, values[static_cast<std::size_t>(v)].second, "ZTD")), ++column;
    }
    if (place != 7)
      set.top.push_back({reports::always(std::string(xbase::rtrim(purposes[b].name))), first, column - 1, ""});
  }
  if (place == 7 && !purposes.empty()) {
    // One block of dental visits: the values name the groups themselves.
    for (int v = 0; v < per; ++v)
      set.top.push_back({reports::always(values[static_cast<std::size_t>(v)].first), 4 + 3 * v, 6 + 3 * v, ""});
  }
  set.top.push_back({reports::always(std::string("Итого|сумма с/инд"_cp)), column, column + 2, ""});
  for (const std::string& part : parts) set.columns.push_back(reports::flagged_column("", part, 5, 2, "ZTD"));
  return set;
}

// Indexed by row group number less 1, so kAttachedGroup is at 0.
struct Groups {
  std::array<std::vector<TableRow>, 3> rows;
};

}  // namespace

namespace {

// GETVEDPOL: one population slot of the current row into its table row.
void GETVEDPOL(int group, Groups& groups, std::size_t block, int slot, std::size_t cell_count, int place,
               const std::string& key, const std::string& group_name, const MonthReport& m, const SlotReader& r,
               storage::WorkArea* doc) {
  storage::WorkArea& ved = r.area();
  // Rows with DETAIL 3 add only money: their visits, days and units count as zero.
  const bool service = field_num(ved, "DETAIL") == 3;
  // Counts are scaled by 100 to share the unit of the money, because table_row divides every cell
  // by 100: 3 visits are kept as 300.
  const std::int64_t visits = service ? 0 : static_cast<std::int64_t>(r.num(SlotValue::kVisit, slot)) * 100;
  const std::int64_t days = service ? 0 : static_cast<std::int64_t>(r.num(SlotValue::kBedDay, slot)) * 100;
  const std::int64_t units = service ? 0 : r.kopecks(SlotValue::kUetAll, slot);
  std::int64_t sum = r.kopecks(SlotValue::kSumK, slot);
  // Rows with DISP_TYP set take kSumv2 outright, the others only when kSumK is zero. The test has
  // to come before kSumSngl is added, or that amount would hide a zero kSumK.
  if (sum == 0 || field_num(ved, "DISP_TYP") != 0) sum = r.kopecks(SlotValue::kSumv2, slot);
  if (m.c.VIDTAR >= 4) sum += r.kopecks(SlotValue::kSumSngl, slot);

  const int speciality = field_num(ved, "NPPDOCTOR"), percent = field_num(ved, "PR");
  // With VIDDOG and VIDSMP both 2 the key is ignored, so slots with different keys fold into one
  // table row, which keeps the key and group name of the first one met.
  const bool by_key = !(m.c.VIDDOG == 2 && m.c.VIDSMP == 2);
  std::vector<TableRow>& rows = groups.rows[static_cast<std::size_t>(group - 1)];
  auto it = std::find_if(rows.begin(), rows.end(), [&](const TableRow& t) {
    return t.speciality == speciality && t.percent == percent && (!by_key || t.key == key);
  });
  if (it == rows.end()) {
    TableRow t;
    // DOC is read at its current record without a seek, so it must already stand on the record for
    // this VED row. Name and type are set only here and are not part of the match above.
    t.name = doc ? std::string(xbase::rtrim(field_text(*doc, "NAME"))) : std::string();
    t.type = std::string(doc && field_num(*doc, "TYPED") != 0 ? "дет"_cp : "взр"_cp);
    t.percent = percent;
    t.group_name = group_name;
    t.key = key;
    t.speciality = speciality;
    t.cells.assign(cell_count, 0);
    rows.push_back(std::move(t));
    // push_back may move the rows, so the iterator is taken again.
    it = rows.end() - 1;
  }
  // A triple holds all, working and not working. The working slot adds its value to the first and
  // second cell, another slot to the first and third; without LSTATUS only the first is filled.
  const std::size_t offset = slot == kWorkingSlot ? 1 : 2;
  auto add = [&](std::size_t first, std::int64_t v) {
    it->cells[first] += v;
    if (m.LSTATUS) it->cells[first + offset] += v;
  };
  // For place 1, block 1 starts at cell 1 * 3 * 2 = 6: visits in cells 6-8, the sum in 9-11. From
  // place 6 on a block has 9 cells, with days or units between visits and sum.
  const std::size_t base = block * static_cast<std::size_t>(3 * values_of(place));
  add(base, visits);
  if (place < 6) {
    add(base + 3, sum);
  } else {
    add(base + 3, place == 7 ? units : days);
    add(base + 6, sum);
  }
  // The last triple gathers the money across the purpose blocks.
  add(cell_count - 3, sum);
}

// Padding to fixed widths lets one string comparison work field by field. The group stands before
// the name because FILLPRN2 opens a new subtotal whenever the group name changes.
std::string sort_key_grouped(const TableRow& t) {
  return numbered(t.key) + xbase::padr(xbase::upper(t.group_name), 30) +
         xbase::padr(xbase::upper(t.name), 50) + t.type + xbase::str(t.percent, 2, 0);
}

std::string sort_key_plain(const TableRow& t) {
  return xbase::padr(t.name, 50) + t.type + xbase::str(t.percent, 2, 0);
}

// Appends four hidden slots after the printed cells: empty, group name, key and speciality.
// SVODMONTH passes cell_count + 5 as the slot of the group name, so their order matters: with 15
// cells the printed columns end at 18, slot 19 is empty and 20 holds the name.
reports::Row table_row(const TableRow& t, const reports::ColumnSet& set) {
  reports::Row row;
  row.push_back(Value(t.name));
  row.push_back(Value(t.type));
  row.push_back(Value(t.percent));
  for (std::size_t c = 0; c < t.cells.size(); ++c)
    row.push_back(Value(static_cast<double>(t.cells[c]) / 100.0));
  (void)set;
  row.push_back(Value(std::string()));
  row.push_back(Value(t.group_name));
  row.push_back(Value(t.key));
  row.push_back(Value(t.speciality));
  return row;
}

std::string title_of(ReportRun& run, const MonthReport& m, int place) {
  std::string title;
  if (m.c.VIDSMP == 1) title = insurer_split_lines(m, report_line(m, false), "по пол-ке, "_cp, true);
  std::string place_name;
  if (storage::WorkArea* plac = run.ws.find("PLAC");
      plac != nullptr && plac->seek_key(xbase::str(place, 2, 0)).ok() && plac->found())
    place_name = field_text(*plac, "COMMENT");
  return std::string(xbase::alltrim(title + "| |" + place_name));
}

}  // namespace

reports::ColumnDef name_column(const MonthReport& m, std::string_view caption) {
  std::string name(caption);
  // VIDFIN is tested first, so it decides the prefix when VIDSMP is 1 as well.
  if (m.c.VIDFIN == 1)
    name = std::string("Догов.СМО/|"_cp) + name;
  else if (m.c.VIDSMP == 1)
    name = std::string("Наименование СМП/|"_cp) + name;
  return reports::flagged_column("name", name, 25, 0, "");
}

// These three columns match the three cells that table_row pushes before the numbers. One more
// here would shift the column numbers counted from 4 and the hidden slots.
void lead_columns(reports::ColumnSet& set, const MonthReport& m, std::string_view caption) {
  set.columns.push_back(name_column(m, caption));
  set.columns.push_back(reports::flagged_column("type", std::string("Тип"_cp), 3, 0, ""));
  set.columns.push_back(reports::flagged_column("pr", "%", 3, 0, ""));
}

SlotGroup slot_group(ReportRun& run, const MonthReport& m, storage::WorkArea* smo, int insurer, std::string slot_key) {
  SlotGroup g;
  if (smo != nullptr) {
    app::InsurerTables t{*smo, run.ws.find("SMOHIST")};
    auto n = m.c.VIDSMP == 2 ? app::SEEKSMOFIN(t, run.settings, slot_key) : app::SEEKSMO(t, insurer, true);
    if (n) g.name = *n;
  }
  // The key is moved only after the name lookup has used it. A VIDSMP other than 1 or 2 takes its
  // name from the insurer but its key from the slot.
  g.key = m.c.VIDSMP == 1 ? xbase::str(insurer) : std::move(slot_key);
  return g;
}

// Returns an empty optional, not an error, when VED is missing or no slot passes the filters; an
// error of the scan itself is passed on.
Result<std::optional<reports::REPDOC>> SVODMONTH(ReportRun& run, const MonthReport& m, int place) {
  std::vector<Purpose> purposes = place_purposes(run.ws, place);
  storage::WorkArea* ved = run.ws.find("VED");
  storage::WorkArea* smo = run.ws.find("SMO");
  if (ved == nullptr) return std::optional<reports::REPDOC>();
  const std::size_t cell_count = purposes.size() * static_cast<std::size_t>(3 * values_of(place)) + 3;
  Groups groups;
  SlotReader r(*ved);
  storage::WorkArea* doc = run.ws.find("DOC");
  // In this callback ok_status() means go on, so an early return skips just the current row.
  LORGIS_TRY(for_each_row(*ved, m, place, [&]() -> Status {
    if (!report_kind_admits(*ved, m.c.VIDOTH) || !volume_admits(m.c.VIDMZ, field_num(*ved, "OVER_MZ")))
      return ok_status();
    // Rows with DISP_TYP set count only with DETAIL 1; the others are dropped when OBR_VIS is 1.
    if (field_num(*ved, "DISP_TYP") != 0 ? field_num(*ved, "DETAIL") != 1 : field_num(*ved, "OBR_VIS") == 1)
      return ok_status();
    const int insurer = field_num(*ved, "NPPSMO");
    if (m.c.VIDVED == 2 && (field_text(*ved, "PENS") != "P" || insurer == 0)) return ok_status();
    const std::string purpose = field_text(*ved, "PURPOSE");
    auto p = std::find_if(purposes.begin(), purposes.end(), [&](const Purpose& x) { return x.code == purpose; });
    // A purpose that is not in PURP has no block, so there is no cell to add it to.
    if (p == purposes.end()) return ok_status();
    const int group = row_group(m.fund_holder, field_num(*ved, "ATTACH"), m.mo, insurer);
    for (int slot = m.NPOP1; slot <= m.NPOP2; ++slot) {
      // Financing and group are decided per slot, because the slots of one row can carry different
      // keys.
      std::string slot_key = r.smofin(slot);
      if (!financing_admits(m.c.VIDFIN, slot_key)) continue;
      auto [key, group_name] = slot_group(run, m, smo, insurer, std::move(slot_key));
      GETVEDPOL(group, groups, static_cast<std::size_t>(p - purposes.begin()), slot, cell_count, place, key,
                group_name, m, r, doc);
      p->seen = true;
    }
    return ok_status();
  }));
  const long seen = std::count_if(purposes.begin(), purposes.end(), [](const Purpose& x) { return x.seen; });
  if (seen == 0) return std::optional<reports::REPDOC>();
  // With a single purpose in use the totals would repeat that block's sum, so they are zeroed.
  // This has to happen before table_row copies the cells and FILLPRN2 sums them.
  if (seen == 1)
    for (auto& g : groups.rows)
      for (TableRow& t : g) std::fill(t.cells.end() - 3, t.cells.end(), 0);

  const reports::ColumnSet set = polyclinic_columns(m, place, purposes);
  const reports::ResolvedColumns cols = reports::resolve_columns(set, {m.CYEARMONTH, {}});
  const bool grouped = (m.c.VIDFIN == 1 && m.c.VIDDOG == 1) || m.c.VIDSMP == 1;
  std::vector<reports::Row> out;
  for (int g = kAttachedGroup; g <= kUninsuredGroup; ++g) {
    std::vector<TableRow>& rows = groups.rows[static_cast<std::size_t>(g - 1)];
    // Skipping an empty group keeps ADDPRN from writing separators and a header for it.
    if (rows.empty()) continue;
    std::stable_sort(rows.begin(), rows.end(), [&](const TableRow& a, const TableRow& b) {
      return grouped ? sort_key_grouped(a) < sort_key_grouped(b) : sort_key_plain(a) < sort_key_plain(b);
    });
    std::vector<reports::Row> table;
    for (const TableRow& t : rows) table.push_back(table_row(t, set));
    if (grouped) table = FILLPRN2(table, cols.columns, static_cast<int>(cell_count) + 5);
    ADDPRN(g, out, table, cols.columns, m.fund_holder, !grouped);
  }
  return month_table(run, m, title_of(run, m, place), set, std::move(out));
}

}  // namespace lorgis::forms::month_report
