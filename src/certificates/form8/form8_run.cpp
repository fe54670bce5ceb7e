// The run of form 8 and its two layouts.
#include <algorithm>
#include <map>
#include <optional>

#include "app/insurers.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"
#include "certificates/form8/form8.h"
#include "certificates/form9/form9.h"
#include "certificates/settlement/methodology.h"
#include "forms/road/form_dispatch.h"
#include "forms/form7_12/forms_7_12.h"
#include "forms/rows/mo_tree_walkers.h"
#include "forms/road/report_titles.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::certificates {

namespace {

using forms::ReportRun;
using reports::ColumnDef;
using reports::ColumnSet;
using reports::GroupDef;
using reports::Row;
using xbase::Value;

// Builds form 8 for one month, NBEG. SVOD8 collects the МО of the selection through leaves_of and
// asks FMETODIKA for each one's methodology rows. Rows become numbers or text on purpose: the
// totals line counts numbers and passes text by, so a figure shown at two levels is summed once.
// For the outpatient layout TerritoryTotals gathers group sums on the way, and they are appended
// after the last МО. The rows and the columns of form8_columns then go into one view. LPU is
// shared by the title, the tree walk and the engine, so its position is guarded and put back
// before the view is written.
constexpr int kColumns = 17;

// Form 8 prints no zeros and drops no column.
ColumnDef col(int k, std::string_view caption, int width, int decimals, bool total) {
  // The key is "c" plus the column number, and the flag "T" puts the column into the totals line.
  ColumnDef c = reports::flagged_column("c" + std::to_string(k), std::string(caption), width, decimals, total ? "T" : "");
  return c;
}

// Both bounds are column numbers counted from 1 and inclusive: 3, 4 spans the plan and fact
// columns of the outpatient layout.
GroupDef group(std::string_view caption, int first, int last) {
  return GroupDef{reports::always(std::string(caption)), first, last, {}};
}

// Decimals of the printed slot k.
int decimals_of(int vid, int k) {
  // These decimals must agree with those given to col in form8_columns: two for average costs (8
  // and 9 hospital, 7 outpatient), one for the outpatient shares 8 and 9, none elsewhere.
  if (vid == 2) return k == 8 || k == 9 ? 2 : 0;
  if (k == 7) return 2;
  return k == 8 || k == 9 ? 1 : 0;
}

// Cells start as empty text, so a row pushed as it stands prints as a blank line and adds nothing
// to the totals.
Row empty_row() { return Row(kColumns, Value(std::string())); }

// Slots 1..17 of a methodology row as printed: numbers, or text (the
// totals line does not count it) for the slots in [text_from, text_to]
// that are not zero.
Row printed_row(int vid, const CertRow& r, int text_from = 0, int text_to = -1) {
  // The default bounds 0 and -1 give an empty range, so every slot becomes a number.
  Row out = empty_row();
  out[0] = Value(r.name);
  for (int k = 2; k <= kColumns; ++k) {
    const Fixed v = r.value_or_zero(k);
    const int dec = decimals_of(vid, k);
    // With the range 10..17, a 1234 in slot 12 becomes the text "1234", while a zero there stays
    // the number 0 and changes no total. Whole numbers suffice for the text, because slots 10..17
    // have no decimals in either layout.
    out[static_cast<std::size_t>(k - 1)] = k >= text_from && k <= text_to && v != 0
                                                ? Value(view_number(v, 0, true))
                                                : Value::number(to_double(fround(v, dec)), 14, dec);
  }
  return out;
}

// A territory row: slots 2..17 as text, zero as an empty text.
Row territory_row(const CertRow& r) {
  // Everything is text here because these sums repeat figures that the totals line has already
  // counted in the МО blocks.
  Row out = empty_row();
  out[0] = Value(r.name);
  for (int k = 2; k <= kColumns; ++k) out[static_cast<std::size_t>(k - 1)] = Value(view_number(r.value_or_zero(k), 0, true));
  return out;
}

// The territory's totals of the outpatient groups: the total row and one
// row per group number.
struct TerritoryTotals {
  // The map keeps the groups in ascending number order, which is the order SVOD8 prints them in.
  CertRow total = FMASNULL(Layout::kMethodology);
  std::map<int, CertRow> groups;
  void add(const CertSide& rows) {
    // Row 0 is the МО's own row; starting at 1 takes the group rows and avoids adding the same
    // money twice.
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const CertRow& g = rows[i];
      // The group number is stored as a fixed-point figure, so dividing by kOne gives the whole
      // number.
      const int number = static_cast<int>(g[meth::kGroup] / kOne);
      auto [it, fresh] = groups.try_emplace(number, FMASNULL(Layout::kMethodology));
      if (fresh) it->second.name = "-" + methodology_group_name(number);
      // Slots 3 and 4, plan and fact, are summed within a group but not into the total row. Slots
      // 2 and 5..9 are not summed at all: by their captions they are averages, deviations and
      // shares.
      for (int k : {3, 4}) it->second.column(k) += g.column(k);
      for (int k = 10; k <= 17; ++k) {
        // If two МО have 100 and 50 in slot 10 of group 2, that group's row gets 150 and the total
        // row gets the same 150.
        it->second.column(k) += g.column(k);
        total.column(k) += g.column(k);
      }
    }
  }
};

// Lists the МО to report. For typ 0 the leaves keep the order of the tree walk; for other values
// they are sorted by name without regard to case, and equal names keep their walk order.
Result<std::vector<forms::Leaf>> leaves_of(ReportRun& run, storage::WorkArea& lpu, int typ) {
  forms::TreeTables tree(lpu, run.settings.CSETYEAR, run.report.NBEG, run.ws.find("VED"));
  forms::LeafDataTest test;
  std::vector<forms::Leaf> leaves;
  if (typ == 0) {
    LORGIS_TRY(forms::selection_leaves(tree, 0, leaves, test));
    return leaves;
  }
  // Zero means that no territory was looked up, which leads to the ordinary selection walk below.
  int territory = 0;
  if (run.settings.LRAION) {
    // The code comes from the row LPU stands on, so the caller must not move LPU away from the
    // selected row before this call.
    auto code = app::read_int(lpu, "NPP");
    if (!code) return code.take_error();
    auto ter = app::SEEKTER(lpu, *code);
    if (!ter) return ter.take_error();
    territory = ter->second;
  }
  if (territory == 27)
    LORGIS_TRY(forms::territory_leaves(tree, 27, leaves, test));
  else
    LORGIS_TRY(forms::selection_leaves(tree, 1, leaves, test));
  std::stable_sort(leaves.begin(), leaves.end(), [](const forms::Leaf& a, const forms::Leaf& b) {
    return xbase::upper(a.name) < xbase::upper(b.name);
  });
  return leaves;
}

}  // namespace

// Column numbers here are the slot numbers of the methodology row, so a column cannot be moved
// without changing printed_row and decimals_of too.
reports::ColumnSet form8_columns(int vid, bool branch) {
  ColumnSet s;
  const std::string name = std::string("Наименование "_cp) + std::string(branch ? "филиала"_cp : "МО"_cp);
  if (vid == 2) {
    // Every column is totalled except the name and the average costs in 8 and 9, since averages do
    // not add up.
    s.columns = {col(1, name, 25, 0, false),
                 col(2, "кол-во|пролеч.|больных|всего "_cp, 7, 0, true),
                 col(3, "в т.ч.|по фед.|нормат."_cp, 7, 0, true),
                 col(4, "Факт.|пролеч.|больных"_cp, 7, 0, true),
                 col(5, "всего|не более|плана-|задания"_cp, 8, 0, true),
                 col(6, "по|федер.|нормат."_cp, 7, 0, true),
                 col(7, "сверх|федер.|нормат."_cp, 7, 0, true),
                 col(8, "Средняя|ст-ть|пролеч.|больн.|(полный|тариф)"_cp, 7, 2, false),
                 col(9, "Средняя|ст-ть|пролеч.|больн.|(тариф|50%)"_cp, 7, 2, false),
                 col(10, "Сумма,|принятая|к оплате|всего"_cp, 8, 0, true),
                 col(11, "по|федер.|нормат."_cp, 7, 0, true),
                 col(12, "сверх|федер.|нормат."_cp, 7, 0, true),
                 col(13, "Сумма|счета,|принятая|к оплате|с примен|коэфф.|0,99"_cp, 8, 0, true),
                 col(14, "Сумма,|принятая|к оплате|без|учета|федер.|нормат."_cp, 8, 0, true),
                 col(15, "Умен.|суммы|счета,|принят.|к оплате"_cp, 8, 0, true),
                 col(16, "0.99%"_cp, 5, 0, true),
                 col(17, "50% от |федер.|нормат."_cp, 7, 0, true)};
    s.top = {group("План-задание"_cp, 2, 3), group("Объемы мед.помощи,|принятые к оплате"_cp, 5, 7),
             group("В т.ч. за объемы|мед.помощи"_cp, 11, 12), group("В т.ч. "_cp, 16, 17)};
    // The second tier lies under "Объемы мед.помощи", which spans 5..7, and covers its parts 6 and
    // 7.
    s.second = {group("в том числе"_cp, 6, 7)};
    return s;
  }
  // Only 10..17 are totalled. SVOD8 turns the same slots to text in the row of an МО with several
  // groups, so the two ranges have to change together.
  s.columns = {col(1, name, 25, 0, false),
               col(2, "Ср/мес.|кол-во|посещ.|(пролеч.|больных)"_cp, 8, 0, false),
               col(3, "план-|задание"_cp, 7, 0, false),
               col(4, "факт.|выполн."_cp, 7, 0, false),
               col(5, "к|ср/мес.|кол-ву"_cp, 7, 0, false),
               col(6, "к|план-|заданию"_cp, 7, 0, false),
               col(7, "Сред.|ст-ть|посещ.|(пролеч|больн.)"_cp, 7, 2, false),
               col(8, "план"_cp, 5, 1, false),
               col(9, "факт"_cp, 5, 1, false),
               col(10, "с|коэф.|0,45"_cp, 5, 0, true),
               col(11, "с|коэф.|0,5"_cp, 5, 0, true),
               col(12, "с|коэф.|0,2"_cp, 5, 0, true),
               col(13, "всего"_cp, 5, 0, true),
               col(14, "Сумма|счета,|предъявл.|к оплате"_cp, 9, 0, true),
               col(15, "Сумма|счета,|предъявл.|к оплате|с увелич.и|с примен.|коэфф.|0,99"_cp, 10, 0, true),
               col(16, "Сумма|умен."_cp, 5, 0, true),
               col(17, "Итого|сумма|(руб.)"_cp, 6, 0, true)};
  // From May 2007 the share increase is 0.05 and no coefficient is applied.
  s.columns[11].caption.push_back({"200705", std::string("с|коэф.|0,05"_cp)});
  // The index counts from 0, so this is column 15; from that period its caption no longer mentions
  // the coefficient 0,99.
  s.columns[14].caption.push_back({"200705", std::string("Сумма|счета,|предъявл.|к оплате|с увелич."_cp)});
  s.top = {group("Кол-во посещен.|(пролеч.больн.|в ДС и СД)"_cp, 3, 4),
           group("Перевыполнение(+)|невыполнение(-)|факт.показателя"_cp, 5, 6),
           group("Удел.вес проф.осмотров"_cp, 8, 9),
           group("Увеличение суммы по р/вед.|на перевыполнение"_cp, 10, 13)};
  return s;
}

// The period matters for the outpatient heading only.
std::string form8_heading(int vid, std::string_view title, std::string_view period) {
  if (vid == 2)
    return std::string("РАСЧЕТ|суммы финансирования стационарных подразделений больниц|"_cp
                       "по методике применения системы индексов|"_cp) +
           std::string(title);
  std::string h = std::string("РАСЧЕТ|суммы финансирования АПУ по методике применения системы индексов|"_cp) +
                  std::string(title);
  // Year and two-digit month compare correctly as text: "200903" is below the bound, "200904" and
  // "201001" are not.
  if (period >= std::string_view("200904")) h += std::string(" (финанс. ч/з СМО)"_cp);
  return h;
}

// Insurer names are optional: when SMO is not open, FTITLE2 gets a null pointer. The title sources
// point into the local optional, so it has to stay alive until FTITLE2 returns.
Result<std::string> certificate_title(ReportRun& run, storage::WorkArea& lpu, int quarter, int typ, int form,
                                      const forms::TitleConditions& conditions) {
  storage::WorkArea* smo = run.ws.find("SMO");
  std::optional<app::InsurerTables> insurers;
  if (smo) insurers.emplace(app::InsurerTables{*smo});
  forms::TitleSources ts{lpu, insurers ? &*insurers : nullptr, run.settings, run.report};
  return forms::FTITLE2(ts, quarter, typ, form, conditions);
}

// A closed LPU table and an empty result are told to the user and end with an ok status; failures
// of the lookups, the engine or the writing are returned as errors.
Status SVOD8(ReportRun& run, const Form8Choices& c) {
  storage::WorkArea* lpu = run.ws.find("LPU");
  if (lpu == nullptr) {
    forms::tell_table_not_open(run, "LPU");
    return ok_status();
  }
  // The МО list scopes LPU to its district; the title climbs to the
  // territory and the run walks other rows, so it sees the whole table.
  // The list gets its scope back however the run ends.
  app::ScopeOff unscoped(*lpu);
  // Any vid other than 2 counts as outpatient, which matters because the registered builder passes
  // the dialog's value unchanged.
  const int vid = c.vid == 2 ? 2 : 1;
  const int month = run.report.NBEG;
  // The month is padded to two digits, so year 2009 and month 3 give "200903", the form that the
  // rules and dated captions compare with.
  const std::string period = run.settings.CSETYEAR + xbase::strzero(month, 2, 0);
  auto title = certificate_title(run, *lpu, c.quarter, c.typ, 8);
  if (!title) return title.take_error();
  const std::string head = form8_heading(vid, *title, period);
  // Taken before leaves_of and the territory lookup, which work on the same LPU area; the position
  // is restored once the rows are collected.
  app::PositionGuard lpu_place(*lpu);
  auto leaves = leaves_of(run, *lpu, c.typ);
  if (!leaves) return leaves.take_error();
  std::string territory;
  {
    auto code = app::read_int(*lpu, "NPP");
    if (!code) return code.take_error();
    auto ter = app::SEEKTER(*lpu, *code);
    if (!ter) return ter.take_error();
    territory = ter->first;
  }
  EngineEnv engine = make_engine_env(run);
  // Form 8 uses two things from the engine environment: the rules, which may come from the MORULE
  // table, and the test of whether an МО is financed in a month.
  const MethodologyEnv env{run.ws, run.settings, engine.rules, engine.financed};
  // This counts the selected МО before any is skipped, so the territory block is printed even if
  // just one of them yields rows.
  const bool several = leaves->size() > 1;
  std::vector<Row> rows;
  TerritoryTotals totals;
  totals.total.name = std::string(xbase::alltrim(territory));
  {
    // LPU is switched to order 1 for the engine calls. This guard sits inside lpu_place and is
    // restored first, so the two undo their changes in reverse order.
    app::PositionGuard by_code(*lpu, 1);
    LORGIS_TRY(by_code.status());
    for (const forms::Leaf& leaf : *leaves) {
      if (run.progress) run.progress(std::string_view(leaf.name).substr(0, 48));
      if (engine.rules.form8_skips(leaf.code, period)) continue;
      auto mo = FMETODIKA(env, vid, leaf.code, xbase::alltrim(leaf.name), 8, month);
      if (!mo) return mo.take_error();
      if (mo->empty()) continue;
      if (vid == 1) {
        // A blank line separates outpatient blocks, but none is put above the first one; hospital
        // rows follow each other directly.
        if (!rows.empty()) rows.push_back(empty_row());
        if (several) totals.add(*mo);
      }
      // With several groups the МО row's increases are text: the totals
      // line counts the group rows only.
      const bool collected = vid == 1 && mo->size() > 2;
      rows.push_back(printed_row(vid, mo->front(), collected ? 10 : 0, collected ? 17 : -1));
      for (std::size_t i = 1; i < mo->size(); ++i) rows.push_back(printed_row(vid, (*mo)[i]));
    }
    LORGIS_TRY(by_code.restore());
  }
  LORGIS_TRY(lpu_place.restore());
  if (rows.empty()) {
    run.dialog.tell(std::string("Сообщение|"_cp) + *title + std::string("|Нет данных по выбранным критериям!"_cp));
    return ok_status();
  }
  // The block holds a blank line, the total row and one row per group number met in any МО.
  if (vid == 1 && several) {
    rows.push_back(empty_row());
    rows.push_back(territory_row(totals.total));
    for (const auto& [number, g] : totals.groups) rows.push_back(territory_row(g));
  }
  // The period selects between the captions that form8_columns dates with "200705".
  reports::ColumnConditions conditions{period, {}};
  {
    // The progress window covers the writing alone and closes before the view is shown.
    reports::ProgressScope window(run.table_progress);
    LORGIS_TRY(forms::write_table_view(run, 0, head, form8_columns(vid, run.report.LTER), std::move(rows),
                                       std::string("Расчет суммы финансирования по методике"_cp), conditions));
  }
  run.sink.show(vid == 2 ? 1002 : 1001);
  return run.sink.delete_written();
}

// The builder copies the quarter, selection type and kind; the month is not among them, as SVOD8
// reads it from run.report.
void register_form_8() {
  forms::register_form_builder("SVOD8", [](ReportRun& run, const forms::ReportChoices& ch) {
    Form8Choices c;
    c.quarter = ch.KVART;
    c.typ = ch.TYP;
    c.vid = ch.VID;
    return SVOD8(run, c);
  });
}

}  // namespace lorgis::certificates
