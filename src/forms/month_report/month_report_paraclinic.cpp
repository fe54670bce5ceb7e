// SVODMONTHP: the paraclinic table of the МО month report over a period,
// by examination (variant 1) or by referring МО and examination (variant
// 2), for the МО, its territory or all territories.
#include <algorithm>
#include <array>

#include "app/insurers.h"
#include "app/lookup_fields.h"
#include "app/reference_lookups.h"
#include "app/statement_views.h"
#include "forms/rows/mo_tree_walkers.h"
#include "forms/month_report/month_report.h"
#include "forms/month_report/month_report_rows.h"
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

// Cells per block from the first numeric column (column 3): examinations,
// units, days, sum, each "Работ", "Нераб", "Всего".
constexpr std::size_t kBlockCells = 12;

// One printed line while it is being gathered. Type, group_name, key and referrer are fixed when
// new_row makes the row; later PAR rows that match it only add to cells.
struct TableRow {
  std::string name, type;
  std::string group_name, key, exam, referrer;
  int referrer_code = 0;
  // Hundredths in each cell, counts included, so that table_rows can divide the whole vector by
  // 100. There are 12 cells, or 38 for dialysis (three blocks of 12 and two grand totals).
  std::vector<std::int64_t> cells;
};

bool dialysis(std::string_view purpose) { return purpose == "19"; }

// Builds the captions for two text columns followed by the cells, in exactly the order add_slot
// fills them. A cell's printed column is its index plus 3, so a change to blocks, widths or parts
// must be made in both places.
reports::ColumnSet paraclinic_columns(const MonthReport& m, std::string_view purpose, int variant) {
  reports::ColumnSet set;
  std::string caption = std::string(variant == 2 ? "Наименование прикрепл.МО;|"_cp : ""_cp) +
                        std::string("Вид обследования"_cp);
  // The leading caption follows the same conditions as grouped in SVODMONTHP, with the СМП split
  // taking precedence when both hold.
  if (m.c.VIDSMP == 1)
    caption = std::string("Наименование СМП;|"_cp) + caption;
  else if (m.c.VIDFIN == 1 && m.c.VIDDOG == 1)
    caption = std::string("Догов.СМО;|"_cp) + caption;
  set.columns.push_back(reports::flagged_column("name", caption, variant == 2 ? 40 : 30, 0, ""));
  set.columns.push_back(reports::flagged_column("type", std::string("Тип"_cp), 3, 0, purpose == "18" ? "" : "D"));
  // Width and decimals for examinations, units, days and sum, the same order as the values array
  // in add_slot.
  const std::array<std::pair<int, int>, 4> widths = {{{6, 0}, {7, 2}, {6, 0}, {10, 2}}};
  const int blocks = dialysis(purpose) ? 3 : 1;
  for (int b = 0; b < blocks; ++b)
    for (auto [width, decimals] : widths)
      for (const char* part : {"Работ", "Нераб", "Всего"})
        set.columns.push_back(reports::flagged_column("", text::from_utf8(part), width, decimals, "ZTD"));
  if (dialysis(purpose)) {
    set.columns.push_back(reports::flagged_column("", std::string("Кол-во|сеансов|(обм.)"_cp), 7, 0, "ZTD"));
    set.columns.push_back(reports::flagged_column("", std::string("Сумма|с/инд"_cp), 9, 2, "ZTD"));
    const std::array<std::string, 3> stays = {std::string("Круглосуточный стационар"_cp),
                                              std::string("Дневной стационар при КС"_cp),
                                              std::string("Стационар при поликлинике"_cp)};
    for (int b = 0; b < 3; ++b) {
      // Printed columns count from 1 and the first two are text, so the blocks start at 3, 15 and
      // 27 and the last one ends at 38.
      const int first = 3 + 12 * b;
      set.top.push_back({reports::always(stays[static_cast<std::size_t>(b)]), first, first + 11, ""});
      set.second.push_back({reports::always(std::string("Кол-во|сеансов|(обменов)"_cp)), first, first + 2, ""});
      set.second.push_back({reports::always(std::string("Кол-во УЕ"_cp)), first + 3, first + 5, ""});
      set.second.push_back({reports::always(std::string("Кол-во"_cp) +
                                            std::string(b == 0 ? "|койко-дней"_cp : "|пациенто-дней"_cp)),
                            first + 6, first + 8, ""});
      set.second.push_back({reports::always(std::string("Сумма с/инд"_cp)), first + 9, first + 11, ""});
    }
    // Columns 39 and 40 hold cells 36 and 37, which add_slot sums across the three blocks.
    set.top.push_back({reports::always(std::string("Всего"_cp)), 39, 40, ""});
  } else {
    set.top = {{reports::always(std::string("Кол-во обследований"_cp)), 3, 5, ""},
               {reports::always(std::string("Кол-во УЕ"_cp)), 6, 8, ""},
               {reports::always(std::string("Кол-во к/дней"_cp)), 9, 11, ""},
               {reports::always(std::string("Сумма с/инд"_cp)), 12, 14, ""}};
  }
  return set;
}

// The МО of the selection: the МО itself, the МО under its top territory,
// or those under every top territory; with a level, only МО of that level.
Result<std::vector<Leaf>> selected_mo(ReportRun& run, const MonthReport& m, storage::WorkArea& par,
                                      std::string& line) {
  storage::WorkArea* lpu = run.ws.find("LPU");
  // Without the LPU table there is no tree to walk, so the report falls back to the single МО
  // whatever TYP asks for.
  if (m.c.TYP == 0 || lpu == nullptr) {
    line = m.mo_name;
    return std::vector<Leaf>{{m.mo, m.mo_name}};
  }
  std::vector<int> roots;
  if (m.c.TYP == 1) {
    auto ter = app::SEEKTER(*lpu, m.mo);
    if (!ter) return ter.take_error();
    line = std::string(xbase::alltrim(ter->first));
    roots.push_back(ter->second);
  } else {
    line = std::string("Все территории"_cp);
    // Zero is the NPPPREV value of the top rows of the tree, so the child scan below collects the
    // top territories themselves.
    roots.push_back(0);
  }
  TreeTables t(*lpu);
  t.year = run.settings.CSETYEAR;
  t.PAR = &par;
  std::vector<Leaf> out;
  // LPU is a shared work area. Its order and position are saved here and put back on the error
  // path too, which is why a failed walk is held in s and returned only after the restore.
  const int order = lpu->order();
  const std::uint32_t back = lpu->recno();
  Status s = ok_status();
  // The direct children of each root in the tree order, and the МО below them.
  std::vector<int> children;
  // The children are listed in full before any descent, because GODOWN4 works on the same LPU area
  // and moving its record would upset the skip loop. If the order cannot be set, the list stays
  // empty and SVODMONTHP ends with no report.
  if (lpu->set_order(2).ok()) {
    for (int root : roots) {
      const std::string key = xbase::str(root, 4, 0);
      if (!lpu->seek_key(key, true).ok()) continue;
      // Order 2 keeps the rows of one parent together, so the first row with another NPPPREV ends
      // the list.
      for (; !lpu->eof() && field_num(*lpu, "NPPPREV") == root; (void)lpu->skip(1))
        children.push_back(field_num(*lpu, "NPP"));
    }
  }
  for (int child : children) {
    s = GODOWN4(t, child, out, par, m.c.VIDCATEG);
    if (!s.ok()) break;
  }
  (void)lpu->set_order(order);
  (void)lpu->go_to(back);
  if (!s.ok()) return s.take_error();
  return out;
}

// A quarter number from 1 to 4 wins over the month range; otherwise the first month is named,
// joined by a hyphen to the last when they differ. The trailing space is needed because
// report_title appends the year directly.
std::string period_text(const MonthReport& m) {
  if (m.c.KVART >= 1 && m.c.KVART <= 4) return std::to_string(m.c.KVART) + std::string("-й квартал "_cp);
  std::string out = app::month_name(m.NBEG);
  if (m.NEND != m.NBEG) out += "-" + app::month_name(m.NEND);
  return out + " ";
}

// What the scan of the PAR rows reads, and the rows it gathers by group.
struct PeriodScan {
  // The references are borrowed from SVODMONTHP, so the scan must not outlive its run, report
  // settings or PAR area.
  ReportRun& run;
  const MonthReport& m;
  int variant;
  storage::WorkArea& par;
  std::string purpose;  // MYPURPOSE as keyed in PAR (two characters)
  std::string code;     // the same, trimmed
  std::size_t cells;
  bool by_key;  // rows are told apart by their financing key too
  // Slots are read from this one up to kPlainSlot, so a value of kPlainSlot leaves the working
  // slot out.
  int first_slot;
  // These tables may be absent. A null pointer costs a name or the fund-holder check, not the
  // report.
  storage::WorkArea* smo = nullptr;
  storage::WorkArea* doc = nullptr;
  storage::WorkArea* rsrch = nullptr;
  storage::WorkArea* lpu = nullptr;
  // Indexed by the number from row_group less one; table_rows walks the same numbers in print
  // order.
  std::array<std::vector<TableRow>, 3> groups{};
  // Must be set before an МО's months are scanned, since count_row passes it to row_group.
  bool fund_holder = false;  // of the МО scanned last
};

// Whether the МО holds the fund for its attached population in the month
// of work.
bool fund_holder_of(const PeriodScan& s, int mo) {
  // The answer is taken for the month of work, not for each month scanned, so one call covers the
  // МО's whole period. Year and month are compared as fixed-width text, with both ends of the
  // attachment range included. A failed DEFMASTER counts as not holding the fund.
  if (s.lpu == nullptr) return false;
  ReportRun& run = s.run;
  app::MoTables t{*s.lpu, run.ws.find("LPUHIST"), run.ws.find("LVL")};
  const std::string work_month = s.m.CYEARMONTH;
  auto master = app::DEFMASTER(t, run.settings, mo, work_month, 1);
  return master.ok() && *master && run.settings.CBEGATTACH <= work_month && work_month <= run.settings.CENDATTACH;
}

// A new table row for the current PAR row: the examination's name, the
// age type (purpose 18) and, by referring МО, the referrer's territory and
// name.
TableRow new_row(const PeriodScan& s, std::string key, std::string group_name, std::string exam, int referrer) {
  // PAR must still stand on the row being counted, as the name and type are read from it. From
  // 2020 the name is looked up by NPPDOCTOR, before that by RSRCH_ID and COND_ID. A failed lookup
  // leaves the name empty but the row and its figures stay.
  storage::WorkArea& par = s.par;
  TableRow t;
  if (s.m.year >= 2020) {
    if (s.doc != nullptr && s.doc->seek_key(xbase::str(field_num(par, "NPPDOCTOR"), 4, 0)).ok() && s.doc->found())
      t.name = std::string(xbase::alltrim(field_text(*s.doc, "NAME")));
  } else if (s.rsrch != nullptr) {
    auto n = app::SEEKRSRCH(*s.rsrch, s.run.ws.find("CNDPTAR"), field_text(par, "RSRCH_ID"), field_num(par, "COND_ID"));
    if (n) t.name = *n;
  }
  if (s.code == "18") t.type = std::string(field_num(par, "TYPED") != 0 ? "дет"_cp : "взр"_cp);
  t.group_name = std::move(group_name);
  t.key = std::move(key);
  t.exam = std::move(exam);
  t.referrer_code = referrer;
  if (s.variant == 2 && s.lpu != nullptr) {
    auto ter = app::SEEKTER(*s.lpu, referrer);
    auto name = app::SEEKLPU(*s.lpu, referrer);
    t.referrer = (ter ? ter->first : std::string()) + ", " + (name ? *name : std::string());
  }
  // add_slot indexes the cells without checking, so they must be sized for the run's layout here.
  t.cells.assign(s.cells, 0);
  return t;
}

// Adds the slot's examinations, units, days and sum into the block's
// cells of the row (the slot's own cell and the block's total).
void add_slot(TableRow& t, const PeriodScan& s, const SlotReader& r, int slot, int block, std::int64_t exams) {
  // The title names this extra financing under the same VIDTAR condition, so the two must change
  // together.
  std::int64_t sum = r.kopecks(SlotValue::kSumK, slot);
  if (s.m.c.VIDTAR >= 4) sum += r.kopecks(SlotValue::kSumSngl, slot);
  // Plain counts are multiplied by 100 to match the money and unit values: 3 examinations become
  // 300 and are printed as 3.
  const std::array<std::int64_t, 4> values = {exams, r.kopecks(SlotValue::kUetAll, slot),
                                              static_cast<std::int64_t>(r.num(SlotValue::kBedDay, slot)) * 100, sum};
  const std::size_t offset = slot == kWorkingSlot ? 0 : 1;
  for (std::size_t v = 0; v < values.size(); ++v) {
    // For example, the sum (v = 3) in block 1 has base 12 + 9 = 21: a working slot adds to cell 21
    // and the total to cell 23, printed in columns 24 and 26.
    const std::size_t base = kBlockCells * static_cast<std::size_t>(block) + 3 * v;
    t.cells[base + offset] += values[v];
    t.cells[base + 2] += values[v];
  }
  if (dialysis(s.code)) {
    t.cells[3 * kBlockCells] += exams;
    t.cells[3 * kBlockCells + 1] += sum;
  }
}

// Counts the current PAR row of the МО: each slot the filters admit goes
// to the row of its examination (and key, and referrer) in its group.
void count_row(PeriodScan& s, const SlotReader& r, int mo) {
  storage::WorkArea& par = s.par;
  if (!volume_admits(s.m.c.VIDMZ, field_num(par, "OVER_MZ"))) return;
  int block = 0;
  if (dialysis(s.code)) {
    // STACIONAR 1 to 3 become blocks 0 to 2. Rows with another value are dropped, which also keeps
    // add_slot inside the cells.
    block = field_num(par, "STACIONAR") - 1;
    if (block < 0 || block > 2) return;
  }
  const int insurer = field_num(par, "NPPSMO");
  const int group = row_group(s.fund_holder, field_num(par, "ATTACH"), mo, insurer);
  for (int slot = s.first_slot; slot <= kPlainSlot; ++slot) {
    std::string slot_key = r.smofin(slot);
    const std::int64_t exams = static_cast<std::int64_t>(r.num(SlotValue::kVisit, slot)) * 100;
    // A slot with no examinations is skipped whole, so units, days or money recorded in it do not
    // reach the table.
    if (!financing_admits(s.m.c.VIDFIN, slot_key) || exams == 0) continue;
    // slot_key is given up to slot_group and then refilled with the grouping key it returns. The
    // search lambda below needs it as an ordinary variable, since C++17 does not let a lambda
    // capture a structured binding.
    auto [key, group_name] = slot_group(s.run, s.m, s.smo, insurer, std::move(slot_key));
    slot_key = std::move(key);
    // The identity of an examination. Before 2020 it includes TYPED, so child and adult rows of
    // one examination stay apart; from 2020 NPPDOCTOR alone decides.
    const std::string exam = s.m.year >= 2020 ? xbase::str(field_num(par, "NPPDOCTOR"))
                                              : field_text(par, "RSRCH_ID") + xbase::str(field_num(par, "COND_ID")) +
                                                    xbase::str(field_num(par, "TYPED"));
    const int referrer = field_num(par, "LPU_FROM");
    std::vector<TableRow>& rows = s.groups[static_cast<std::size_t>(group - 1)];
    // The key is ignored when neither split is asked for, and the referrer outside variant 2, so
    // such rows merge into the one made first.
    auto it = std::find_if(rows.begin(), rows.end(), [&](const TableRow& t) {
      return t.exam == exam && (!s.by_key || t.key == slot_key) && (s.variant != 2 || t.referrer_code == referrer);
    });
    if (it == rows.end()) {
      rows.push_back(new_row(s, slot_key, group_name, exam, referrer));
      // push_back may reallocate the vector, so the iterator has to be taken anew.
      it = rows.end() - 1;
    }
    add_slot(*it, s, r, slot, block, exams);
  }
}

// Counts the PAR rows of the МО's month with the run's purpose (one seek,
// one key range).
Status scan_month(PeriodScan& s, const SlotReader& r, int mo, int month) {
  // The key is fixed width: МО 57, month 3 and purpose 18 give "  57 318". It needs PAR in order
  // 1, which SVODMONTHP sets before the scans.
  return for_each_in_scope(s.par, xbase::str(mo, 4, 0) + xbase::str(month, 2, 0) + s.purpose, [&] {
    count_row(s, r, mo);
    return ok_status();
  });
}

// The gathered rows as the table's rows: each group sorted, with the
// subtotals of its grouping, under its group header.
std::vector<reports::Row> table_rows(PeriodScan& s, const reports::ResolvedColumns& cols, bool grouped) {
  // Slots count from 1. With 12 cells n is 14; the empty value takes 15, the group name 16, the
  // key 17, the examination 18 and the referrer 19. The push_back sequence below must keep to
  // these positions.
  const int n = static_cast<int>(2 + s.cells);  // printed columns
  const int name_slot = n + 2, referrer_slot = n + 5;
  const int variant = s.variant;
  // Sorts by the outer heading first, then the referrer, then the name regardless of case, so that
  // rows sharing a heading stand together for FILLPRN2. Padding keeps a short heading from running
  // into the next part of the key.
  auto sort_key = [&](const TableRow& t) {
    std::string k;
    if (grouped) k = numbered(t.key) + xbase::padr(t.group_name, 30);
    if (variant == 2) k += xbase::padr(t.referrer, 80);
    return k + xbase::upper(t.name);
  };
  std::vector<reports::Row> out;
  for (int g = kAttachedGroup; g <= kUninsuredGroup; ++g) {
    std::vector<TableRow>& rows = s.groups[static_cast<std::size_t>(g - 1)];
    if (rows.empty()) continue;
    std::stable_sort(rows.begin(), rows.end(), [&](const TableRow& a, const TableRow& b) { return sort_key(a) < sort_key(b); });
    std::vector<reports::Row> part;
    for (const TableRow& t : rows) {
      reports::Row row{Value(t.name), Value(t.type)};
      for (std::int64_t c : t.cells) row.push_back(Value(static_cast<double>(c) / 100.0));
      row.push_back(Value(std::string()));
      row.push_back(Value(t.group_name));
      row.push_back(Value(t.key));
      row.push_back(Value(t.exam));
      row.push_back(Value(t.referrer));
      row.push_back(Value(t.referrer_code));
      part.push_back(std::move(row));
    }
    // Variant 2 is subtotalled by referrer, inside the financing group when there is one. Variant
    // 1 is subtotalled only by that group, and ungrouped it goes straight to ADDPRN.
    if (variant == 2)
      part = grouped ? FILLPRN2(part, cols.columns, name_slot, 0, referrer_slot) : FILLPRN2(part, cols.columns, referrer_slot);
    else if (grouped)
      part = FILLPRN2(part, cols.columns, name_slot);
    ADDPRN(g, out, part, cols.columns, s.fund_holder, !(variant == 1 && grouped), 3);
  }
  return out;
}

// The table's title: the selection, the period, the conditions of the run
// and the name of the purpose.
std::string report_title(ReportRun& run, const MonthReport& m, const std::string& line, const std::string& purpose) {
  // The bracket opened here is closed in the return, so the run's conditions have to be appended
  // in between.
  std::string title = line + std::string("|Период времени: "_cp) + period_text(m) + run.settings.CSETYEAR +
                      std::string(" г."_cp) + std::string("|(параклиника, "_cp) + financing_label(m.c.VIDFIN);
  if (m.c.VIDSMP == 1) title += std::string(", в разрезе СМП"_cp);
  if (m.c.VIDMZ != 2) title += ", " + volumes_label(m.c.VIDMZ);
  if (m.c.VIDTAR >= 4) title += std::string(", включая однокан.фин-ние"_cp);
  if (m.c.VIDCATEG != 0)
    title += std::string(", по тарифам для МО "_cp) + std::to_string(m.c.VIDCATEG) +
             std::string("-го уровня оказания МП"_cp);
  std::string purpose_name;
  // The purpose must come in its padded two-character form to fit the key. If PURP is absent or
  // has no such row, the title just ends without a name.
  if (storage::WorkArea* purp = run.ws.find("PURP");
      purp != nullptr && purp->seek_key(xbase::str(10, 2, 0) + purpose).ok() && purp->found())
    purpose_name = field_text(*purp, "COMMENT");
  return title + ")| |" + std::string(xbase::alltrim(purpose_name));
}

}  // namespace

// Picks the МО, adds up their PAR rows month by month into shared groups, then lays out and titles
// the result. Because the groups are not reset between МО, the same examination from several МО or
// months ends in one row. An empty optional means there is nothing to print: no PAR table, an
// invalid month range or no counted rows.
Result<std::optional<reports::REPDOC>> SVODMONTHP(ReportRun& run, const MonthReport& m, int variant) {
  storage::WorkArea* par = run.ws.find("PAR");
  if (par == nullptr || m.NBEG < 1 || m.NEND < m.NBEG) return std::optional<reports::REPDOC>();
  // Padded for the PAR and PURP keys, while the trimmed code serves the comparisons with purpose
  // numbers.
  const std::string purpose = xbase::padr(xbase::alltrim(run.settings.MYPURPOSE), 2);
  const std::string code(xbase::alltrim(purpose));
  const std::string first_month = m.CYEARMONTH.substr(0, 4) + xbase::strzero(m.NBEG, 2);
  const std::string last_month = m.CYEARMONTH.substr(0, 4) + xbase::strzero(m.NEND, 2);
  // The values follow the field order of PeriodScan. The working slot is read when the period ends
  // no earlier than CBEGSTATUS and begins before October 2020. So, past CBEGSTATUS, months 9 to 12
  // of 2020 read both slots for the whole period, while months 10 to 12 read just the plain one.
  PeriodScan s{run,
               m,
               variant,
               *par,
               purpose,
               code,
               dialysis(code) ? 3 * kBlockCells + 2 : kBlockCells,
               !(m.c.VIDDOG == 2 && m.c.VIDSMP == 2),
               last_month >= run.settings.CBEGSTATUS && first_month < "202010" ? kWorkingSlot : kPlainSlot};
  s.smo = run.ws.find("SMO");
  s.doc = run.ws.find("DOC");
  s.rsrch = run.ws.find("RSRCH");
  s.lpu = run.ws.find("LPU");
  const bool grouped = (m.c.VIDFIN == 1 && m.c.VIDDOG == 1) || m.c.VIDSMP == 1;

  std::string line;
  auto selected = selected_mo(run, m, *par, line);
  if (!selected) return selected.take_error();
  SlotReader r(*par);
  // Set after selected_mo, which hands PAR to the tree walk; the keys of scan_month fit this
  // order.
  LORGIS_TRY(par->set_order(1));
  for (const Leaf& mo : *selected) {
    s.fund_holder = fund_holder_of(s, mo.code);
    for (int month = m.NBEG; month <= m.NEND; ++month) LORGIS_TRY(scan_month(s, r, mo.code, month));
  }
  if (std::all_of(s.groups.begin(), s.groups.end(), [](const auto& g) { return g.empty(); }))
    return std::optional<reports::REPDOC>();

  const reports::ColumnSet set = paraclinic_columns(m, code, variant);
  const reports::ResolvedColumns cols = reports::resolve_columns(set, {m.CYEARMONTH, {}});
  std::vector<reports::Row> out = table_rows(s, cols, grouped);
  return month_table(run, m, report_title(run, m, line, purpose), set, std::move(out));
}

}  // namespace lorgis::forms::month_report
