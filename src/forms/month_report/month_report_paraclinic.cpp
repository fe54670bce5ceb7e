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

struct TableRow {
  std::string name, type;
  std::string group_name, key, exam, referrer;
  int referrer_code = 0;
  std::vector<std::int64_t> cells;
};

bool dialysis(std::string_view purpose) { return purpose == "19"; }

reports::ColumnSet paraclinic_columns(const MonthReport& m, std::string_view purpose, int variant) {
  reports::ColumnSet set;
  std::string caption = std::string(variant == 2 ? "Наименование прикрепл.МО;|"_cp : ""_cp) +
                        std::string("Вид обследования"_cp);
  if (m.c.VIDSMP == 1)
    caption = std::string("Наименование СМП;|"_cp) + caption;
  else if (m.c.VIDFIN == 1 && m.c.VIDDOG == 1)
    caption = std::string("Догов.СМО;|"_cp) + caption;
  set.columns.push_back(reports::flagged_column("name", caption, variant == 2 ? 40 : 30, 0, ""));
  set.columns.push_back(reports::flagged_column("type", std::string("Тип"_cp), 3, 0, purpose == "18" ? "" : "D"));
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
      const int first = 3 + 12 * b;
      set.top.push_back({reports::always(stays[static_cast<std::size_t>(b)]), first, first + 11, ""});
      set.second.push_back({reports::always(std::string("Кол-во|сеансов|(обменов)"_cp)), first, first + 2, ""});
      set.second.push_back({reports::always(std::string("Кол-во УЕ"_cp)), first + 3, first + 5, ""});
      set.second.push_back({reports::always(std::string("Кол-во"_cp) +
                                            std::string(b == 0 ? "|койко-дней"_cp : "|пациенто-дней"_cp)),
                            first + 6, first + 8, ""});
      set.second.push_back({reports::always(std::string("Сумма с/инд"_cp)), first + 9, first + 11, ""});
    }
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
    roots.push_back(0);
  }
  TreeTables t(*lpu);
  t.year = run.settings.CSETYEAR;
  t.PAR = &par;
  std::vector<Leaf> out;
  const int order = lpu->order();
  const std::uint32_t back = lpu->recno();
  Status s = ok_status();
  // The direct children of each root in the tree order, and the МО below them.
  std::vector<int> children;
  if (lpu->set_order(2).ok()) {
    for (int root : roots) {
      const std::string key = xbase::str(root, 4, 0);
      if (!lpu->seek_key(key, true).ok()) continue;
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

std::string period_text(const MonthReport& m) {
  if (m.c.KVART >= 1 && m.c.KVART <= 4) return std::to_string(m.c.KVART) + std::string("-й квартал "_cp);
  std::string out = app::month_name(m.NBEG);
  if (m.NEND != m.NBEG) out += "-" + app::month_name(m.NEND);
  return out + " ";
}

}  // namespace

Result<std::optional<reports::REPDOC>> SVODMONTHP(ReportRun& run, const MonthReport& m, int variant) {
  storage::WorkArea* par = run.ws.find("PAR");
  if (par == nullptr || m.NBEG < 1 || m.NEND < m.NBEG) return std::optional<reports::REPDOC>();
  const std::string purpose = xbase::padr(xbase::alltrim(run.settings.MYPURPOSE), 2);
  const std::string code(xbase::alltrim(purpose));
  const std::size_t cells = dialysis(code) ? 3 * kBlockCells + 2 : kBlockCells;
  storage::WorkArea* smo = run.ws.find("SMO");
  storage::WorkArea* doc = run.ws.find("DOC");
  storage::WorkArea* rsrch = run.ws.find("RSRCH");
  storage::WorkArea* lpu = run.ws.find("LPU");
  const bool grouped = (m.c.VIDFIN == 1 && m.c.VIDDOG == 1) || m.c.VIDSMP == 1;
  const bool by_key = !(m.c.VIDDOG == 2 && m.c.VIDSMP == 2);
  const std::string first_month = m.CYEARMONTH.substr(0, 4) + xbase::strzero(m.NBEG, 2);
  const std::string last_month = m.CYEARMONTH.substr(0, 4) + xbase::strzero(m.NEND, 2);
  const int first_slot = last_month >= run.settings.CBEGSTATUS && first_month < "202010" ? kWorkingSlot : kPlainSlot;

  std::string line;
  auto selected = selected_mo(run, m, *par, line);
  if (!selected) return selected.take_error();
  const std::vector<Leaf>& mos = *selected;
  std::array<std::vector<TableRow>, 3> groups;
  bool fund_holder = false;
  SlotReader r(*par);
  LORGIS_TRY(par->set_order(1));
  for (const Leaf& mo : mos) {
    fund_holder = false;
    if (lpu != nullptr) {
      app::MoTables t{*lpu, run.ws.find("LPUHIST"), run.ws.find("LVL")};
      const std::string work_month = m.CYEARMONTH;
      auto master = app::DEFMASTER(t, run.settings, mo.code, work_month, 1);
      fund_holder = master.ok() && *master && run.settings.CBEGATTACH <= work_month &&
                    work_month <= run.settings.CENDATTACH;
    }
    for (int month = m.NBEG; month <= m.NEND; ++month) {
      const std::string scope = xbase::str(mo.code, 4, 0) + xbase::str(month, 2, 0) + purpose;
      LORGIS_TRY(par->seek_key(scope, true));
      for (bool first = true; !par->eof(); first = false) {
        if (!first) LORGIS_TRY(par->skip(1));
        if (par->eof()) break;
        auto key = par->current_key();
        if (!key || key->compare(0, scope.size(), scope) != 0) break;
        if (!volume_admits(m.c.VIDMZ, field_num(*par, "OVER_MZ"))) continue;
        int block = 0;
        if (dialysis(code)) {
          block = field_num(*par, "STACIONAR") - 1;
          if (block < 0 || block > 2) continue;
        }
        const int insurer = field_num(*par, "NPPSMO");
        const int group = row_group(fund_holder, field_num(*par, "ATTACH"), mo.code, insurer);
        for (int slot = first_slot; slot <= kPlainSlot; ++slot) {
          std::string slot_key = r.smofin(slot);
          const std::int64_t exams = static_cast<std::int64_t>(r.num(SlotValue::kVisit, slot)) * 100;
          if (!financing_admits(m.c.VIDFIN, slot_key) || exams == 0) continue;
          auto [key, group_name] = slot_group(run, m, smo, insurer, std::move(slot_key));
          slot_key = std::move(key);
          const std::string exam = m.year >= 2020 ? xbase::str(field_num(*par, "NPPDOCTOR"))
                                                  : field_text(*par, "RSRCH_ID") +
                                                        xbase::str(field_num(*par, "COND_ID")) +
                                                        xbase::str(field_num(*par, "TYPED"));
          const int referrer = field_num(*par, "LPU_FROM");
          std::vector<TableRow>& rows = groups[static_cast<std::size_t>(group - 1)];
          auto it = std::find_if(rows.begin(), rows.end(), [&](const TableRow& t) {
            return t.exam == exam && (!by_key || t.key == slot_key) && (variant != 2 || t.referrer_code == referrer);
          });
          if (it == rows.end()) {
            TableRow t;
            if (m.year >= 2020) {
              if (doc != nullptr && doc->seek_key(xbase::str(field_num(*par, "NPPDOCTOR"), 4, 0)).ok() && doc->found())
                t.name = std::string(xbase::alltrim(field_text(*doc, "NAME")));
            } else if (rsrch != nullptr) {
              auto n = app::SEEKRSRCH(*rsrch, run.ws.find("CNDPTAR"), field_text(*par, "RSRCH_ID"),
                                      field_num(*par, "COND_ID"));
              if (n) t.name = *n;
            }
            if (code == "18") t.type = std::string(field_num(*par, "TYPED") != 0 ? "дет"_cp : "взр"_cp);
            t.group_name = group_name;
            t.key = slot_key;
            t.exam = exam;
            t.referrer_code = referrer;
            if (variant == 2 && lpu != nullptr) {
              auto ter = app::SEEKTER(*lpu, referrer);
              auto name = app::SEEKLPU(*lpu, referrer);
              t.referrer = (ter ? ter->first : std::string()) + ", " + (name ? *name : std::string());
            }
            t.cells.assign(cells, 0);
            rows.push_back(std::move(t));
            it = rows.end() - 1;
          }
          std::int64_t sum = r.kopecks(SlotValue::kSumK, slot);
          if (m.c.VIDTAR >= 4) sum += r.kopecks(SlotValue::kSumSngl, slot);
          const std::array<std::int64_t, 4> values = {exams, r.kopecks(SlotValue::kUetAll, slot),
                                                      static_cast<std::int64_t>(r.num(SlotValue::kBedDay, slot)) * 100,
                                                      sum};
          const std::size_t offset = slot == kWorkingSlot ? 0 : 1;
          for (std::size_t v = 0; v < values.size(); ++v) {
            const std::size_t base = kBlockCells * static_cast<std::size_t>(block) + 3 * v;
            it->cells[base + offset] += values[v];
            it->cells[base + 2] += values[v];
          }
          if (dialysis(code)) {
            it->cells[3 * kBlockCells] += exams;
            it->cells[3 * kBlockCells + 1] += sum;
          }
        }
      }
    }
  }
  if (std::all_of(groups.begin(), groups.end(), [](const auto& g) { return g.empty(); }))
    return std::optional<reports::REPDOC>();

  const reports::ColumnSet set = paraclinic_columns(m, code, variant);
  const reports::ResolvedColumns cols = reports::resolve_columns(set, {m.CYEARMONTH, {}});
  const int n = static_cast<int>(2 + cells);  // printed columns
  const int name_slot = n + 2, referrer_slot = n + 5;
  auto sort_key = [&](const TableRow& t) {
    std::string k;
    if (grouped) k = numbered(t.key) + xbase::padr(t.group_name, 30);
    if (variant == 2) k += xbase::padr(t.referrer, 80);
    return k + xbase::upper(t.name);
  };
  std::vector<reports::Row> out;
  for (int g = kAttachedGroup; g <= kUninsuredGroup; ++g) {
    std::vector<TableRow>& rows = groups[static_cast<std::size_t>(g - 1)];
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
    if (variant == 2)
      part = grouped ? FILLPRN2(part, cols.columns, name_slot, 0, referrer_slot) : FILLPRN2(part, cols.columns, referrer_slot);
    else if (grouped)
      part = FILLPRN2(part, cols.columns, name_slot);
    ADDPRN(g, out, part, cols.columns, fund_holder, !(variant == 1 && grouped), 3);
  }
  std::string title = line + std::string("|Период времени: "_cp) + period_text(m) + run.settings.CSETYEAR +
                      std::string(" г."_cp) + std::string("|(параклиника, "_cp) + financing_label(m.c.VIDFIN);
  if (m.c.VIDSMP == 1) title += std::string(", в разрезе СМП"_cp);
  if (m.c.VIDMZ != 2) title += ", " + volumes_label(m.c.VIDMZ);
  if (m.c.VIDTAR >= 4) title += std::string(", включая однокан.фин-ние"_cp);
  if (m.c.VIDCATEG != 0)
    title += std::string(", по тарифам для МО "_cp) + std::to_string(m.c.VIDCATEG) +
             std::string("-го уровня оказания МП"_cp);
  std::string purpose_name;
  if (storage::WorkArea* purp = run.ws.find("PURP");
      purp != nullptr && purp->seek_key(xbase::str(10, 2, 0) + purpose).ok() && purp->found())
    purpose_name = field_text(*purp, "COMMENT");
  title += ")| |" + std::string(xbase::alltrim(purpose_name));
  return month_table(run, m, title, set, std::move(out));
}

}  // namespace lorgis::forms::month_report
