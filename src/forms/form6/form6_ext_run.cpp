// SVOD6EXT: form 6 of the hospital care given to patients of other
// territories. It reads the other-territory statement table of the year
// (switched in under VED and back on every way out), sums per МО,
// financing key and the patients' settlement group, and offers the views
// of the chosen breakdown.
#include <algorithm>
#include <optional>

#include "app/financing_key.h"
#include "app/insurers.h"
#include "app/lookup_fields.h"
#include "app/reference_lookups.h"
#include "forms/form6/form6_columns.h"
#include "forms/form6/form6_placement.h"
#include "forms/form6/form6_questions.h"
#include "forms/form6/form6_report.h"
#include "forms/form6/form6_run.h"
#include "forms/form6/form6_views.h"
#include "forms/road/form_dispatch.h"
#include "forms/rows/mo_tree_walkers.h"
#include "forms/road/report_titles.h"
#include "forms/rows/statement_filters.h"
#include "forms/rows/statement_slots.h"
#include "forms/rows/statement_source.h"
#include "forms/rows/tariff_titles.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

using S = std::string;

// State of one run, passed to each helper. SVOD6EXT sets mo, mo_name, territory and month before
// it calls ext_place. mo_rows holds the rows of the current МО only and is emptied into rows when
// that МО is done. doc and spimns stay null when their tables are not open.
struct Ext {
  ReportRun& run;
  Form6Setup s;
  int insurer = 0;
  storage::WorkArea& ved;
  storage::WorkArea& lpu;
  storage::WorkArea* doc = nullptr;
  storage::WorkArea* spimns = nullptr;
  std::optional<app::InsurerTables> insurers;
  int value_columns = 0;
  std::vector<Form6Row> mo_rows, rows;
  int mo = 0, month = 0;
  S mo_name, territory;
};

// The hospital values of a slot: no coefficient, the sums as indexed for
// the row; the extra financing adds TAR1_S only.
std::optional<SlotValues> ext_values(Ext& e, const SlotReader& r, int slot, const SlotFacts& f,
                                     const import::VolumeCount& flags) {
  const ReportChoices& c = e.s.c;
  const InpatientValues iv = inpatient_values(r, slot, c.VIDTAR, flags, e.s.year);
  std::optional<SlotValues> base = hospital_slot_values(r, slot, c, flags, e.s.year, e.s.extra, 1);
  if (!base) return base;
  SlotValues& v = *base;
  v.tar2_s = 0;
  // With this care source, a row within the base volume, or one of detail 3, counts by its
  // additional sum alone, which stands in both the plain and the indexed column; nothing below is
  // added to it.
  if (c.VIDSTAC == 3 && (f.over_base == 0 || f.detail == 3)) {
    v.sum = v.indexed = v.sum_dop;
    return v;
  }
  if (c.VIDTAR == 6 || c.VIDTAR == 8) {
    // An indexed sum of 0 falls back to the plain sum, so the indexed column is not left empty
    // when only the plain one is stored.
    v.indexed = iv.indexed_sum != 0 ? iv.indexed_sum : iv.sum;
  } else {
    // SUM_K enters only for a row that counts as volume; a row that is merely treated starts from
    // the indexed sum alone. For VIDTAR 5 with SUM_K 100000, SUMMA_TF 20000, SUM_SNGL 5000 and the
    // other parts 0, the result is 125000 kopecks.
    Cents k = (flags.volume ? r.kopecks(SlotValue::kSumK, slot) : 0) + iv.indexed_sum;
    if (c.VIDTAR == 3 || c.VIDTAR == 5) k += r.kopecks(SlotValue::kSummaTf, slot);
    if (c.VIDTAR == 5) k += r.kopecks(SlotValue::kSumSngl, slot);
    if (c.VIDSTAC == 0 && f.date_tar_d) k += v.sum_dop;
    v.indexed = k + v.tar1_s;
  }
  if (flags.treated && slot == kPlainSlot) v.care_indexed = r.kopecks(SlotValue::kSumCareK, slot);
  if (f.detail == 3) v.dial_sum = r.kopecks(SlotValue::kSumma, slot);
  return v;
}

// Tests the row VED stands on, without moving it. `flags` is an output filled only after the first
// two filters, so the caller may use it only when the result is true. The last test ties the row
// to the place: its purpose must be among those listed for it.
bool row_taken(Ext& e, const app::PlaceOfCare& place, import::VolumeCount& flags) {
  storage::WorkArea& ved = e.ved;
  const ReportChoices& c = e.s.c;
  if (c.VIDREG == 1 && !home_region_admits(ved, e.run.settings.home_region)) return false;
  if (c.VIDTAR == 2 && !modernisation_admits(ved, true)) return false;
  flags = volume_flags(ved, 2, c.VIDTAR, c.VIDMZ, true, false);
  if (!flags.volume && !flags.treated) return false;
  if (!stay_length_admits(ved, c.VIDLONG_R)) return false;
  if (!care_source_admits(ved, c.VIDSTAC)) return false;
  // Rows of financing source 3 count only when the extra financing was chosen.
  if (app::field_num(ved, "FIN_SRC") == 3 && !e.s.extra) return false;
  const S purpose = app::field_text(ved, "PURPOSE");
  return std::find(place.purposes.begin(), place.purposes.end(), purpose) != place.purposes.end();
}

SlotFacts ext_facts(Ext& e) {
  storage::WorkArea& v = e.ved;
  SlotFacts f;
  f.place = app::field_num(v, "PLACE");
  f.purpose = app::field_text(v, "PURPOSE");
  f.detail = app::field_num(v, "DETAIL");
  f.hmp_id = app::field_num(v, "HMP_ID");
  f.over_base = app::field_num(v, "OVER_BASE");
  f.fin_src = app::field_num(v, "FIN_SRC");
  f.ksg_sluch = app::field_num(v, "KSG_SLUCH");
  f.speciality = app::field_num(v, "NPPDOCTOR");
  f.date_tar_d = !xbase::empty(*v.get("DATE_TAR_D"));
  // DOC is not searched here: PARAM_EX comes from the record it stands on, and keeps its default
  // when DOC is closed or at its end.
  if (e.doc != nullptr && !e.doc->eof()) f.param_ex = app::field_text(*e.doc, "PARAM_EX");
  return f;
}

// Finds or makes the row of the current МО for a financing key and the settlement code of the
// current VED row. The pointer leads into mo_rows, and a later push_back may move the elements, so
// it must be used before the next call. Without SPIMNS the settlement code is empty and the МО
// gets one row per key.
Result<Form6Row*> ext_row(Ext& e, const S& key) {
  S settlement, code;
  if (e.spimns != nullptr) {
    auto city = app::SEEKCITY1(*e.spimns, e.lpu, e.run.settings, app::field_text(e.ved, "CODCITY"));
    if (!city) return city.take_error();
    settlement = city->first;
    code = xbase::str(city->second, 4, 0);
  }
  // The МО is not compared, because mo_rows never holds more than one МО.
  for (Form6Row& r : e.mo_rows)
    if (r.financing_key == key && r.settlement_code == code) return &r;
  Form6Row row(e.value_columns);
  row.name = e.mo_name;
  row.territory = e.territory;
  row.financing_key = key;
  if (e.insurers) {
    // The name is looked up only when a row is made; later slots with the same key find the row
    // above.
    auto fin = app::SEEKSMOFIN(*e.insurers, e.run.settings, key);
    if (!fin) return fin.take_error();
    row.financing_name = *fin;
  } else {
    row.financing_name = S(xbase::alltrim(key));
  }
  row.mo_code = e.mo;
  row.settlement = settlement;
  row.settlement_code = code;
  e.mo_rows.push_back(std::move(row));
  return &e.mo_rows.back();
}

// The slots of one row of the place that the filters take.
Status ext_slots(Ext& e, const SlotReader& reader, const app::PlaceOfCare& place) {
  import::VolumeCount flags;
  if (!row_taken(e, place, flags)) return ok_status();
  const SlotFacts f = ext_facts(e);
  ReportContext& r = e.run.report;
  // Slots run from 1 to 2 whatever wider range the report holds, while APOP is indexed from 0:
  // month 1, slot 1 is APOP[0][0].
  for (int slot = std::max(r.NPOP1, 1); slot <= std::min(r.NPOP2, 2); ++slot) {
    if (!r.APOP[static_cast<std::size_t>(e.month - 1)][static_cast<std::size_t>(slot - 1)]) continue;
    // The key is kept in the shared report context, and LFIN and ext_row below work with this
    // slot's value, so it has to be set first.
    r.NSMOFIN = reader.smofin(slot);
    // The insurer is the number in the first two characters: a key beginning " 7" gives 7, as atoi
    // skips the blank. Insurer 0 means no restriction.
    const int key_insurer = std::atoi(r.NSMOFIN.substr(0, 2).c_str());
    if (!r.LFIN(r.NSMOFIN) || (e.insurer != 0 && key_insurer != e.insurer)) continue;
    const std::optional<SlotValues> v = ext_values(e, reader, slot, f, flags);
    if (!v) continue;
    // The row is asked for only once the slot has values, so a slot that gives none leaves no
    // empty line in the report.
    auto row = ext_row(e, r.NSMOFIN);
    if (!row) return row.take_error();
    forms::apply(**row, place_hospital(e.s, f, *v));
  }
  return ok_status();
}

Status ext_place(Ext& e, const app::PlaceOfCare& place) {
  storage::WorkArea& ved = e.ved;
  // The key is МО (4), month (2) and place (2), which needs VED in order 3, set by SVOD6EXT before
  // the scan. Matching rows stand together in that order, so the loop below may stop at the first
  // row that differs.
  LORGIS_TRY(ved.seek_key(app::str_n(e.mo, 4) + app::str_n(e.month, 2) + app::str_n(place.code, 2)));
  if (!ved.found()) return ok_status();
  const SlotReader reader(ved);
  while (!ved.eof() && app::field_num(ved, "NPPLPU") == e.mo && app::field_num(ved, "MONTH") == e.month &&
         app::field_num(ved, "PLACE") == place.code) {
    LORGIS_TRY(ext_slots(e, reader, place));
    LORGIS_TRY(ved.skip(1));
  }
  return ok_status();
}

Result<S> ext_title(Ext& e) {
  const ReportChoices& c = e.s.c;
  TitleSources titles{e.lpu, e.insurers ? &*e.insurers : nullptr, e.run.settings, e.run.report};
  auto title = FTITLE1(titles, c.KVART, c.TYP, form6_title_conditions(c, e.insurer));
  if (!title) return title;
  S front = S(" (иногородние"_cp) + S(c.VIDREG == 1 ? ",б/з др.регионов и безадресных"_cp : "") + ") ";
  const S programme = PTITLETAR(c.VIDTAR, c.TARMES);
  // The bar follows the programme title only when there is one; otherwise the title would open
  // with an empty part.
  return front + (programme.empty() ? S() : programme + "|") + *title;
}

S settlement_sort(const Form6Row& r) { return xbase::padr(text::upper(r.settlement), 30); }

// Works on a copy of the gathered rows, since the breakdowns need different orders. The sort must
// come before the FILLPRN calls, which receive the rows in that order.
Status ext_views(Ext& e, const S& title, bool one_mo) {
  const reports::ColumnSet base = form6_columns(e.s);
  ViewSettings v;
  v.kind = kF6Hospital;
  v.year = e.s.year;
  // The first column is the name, so the number of value cells is one less than the number of
  // columns.
  v.cells = static_cast<int>(base.columns.size()) - 1;
  v.lter = e.s.lter;
  v.one_mo = one_mo;
  v.name_width = base.columns.front().width;
  std::vector<Form6Row> rows = e.rows;
  std::vector<Form6View> views;
  switch (e.s.c.VIDRAZR) {
    case 2:
      std::stable_sort(rows.begin(), rows.end(), [](const Form6Row& a, const Form6Row& b) {
        return settlement_sort(a) + text::upper(a.name) < settlement_sort(b) + text::upper(b.name);
      });
      views.push_back({1, S("территорий"_cp), form6_ext::FILLPRN611(v, rows, true)});
      if (!one_mo) views.push_back({2, S("территорий, МО"_cp), form6_ext::FILLPRN612(v, rows, true)});
      break;
    case 3:
      std::stable_sort(rows.begin(), rows.end(), [](const Form6Row& a, const Form6Row& b) {
        auto key = [](const Form6Row& r) {
          // A blank sorts before letters, so groups with the lead come first, and the group of key
          // "-1", which has none, goes to the end when its name begins with a letter.
          const S lead = xbase::alltrim(r.financing_key) == "-1" ? "" : " ";
          return lead + xbase::padr(text::upper(r.financing_name), 60) + settlement_sort(r);
        };
        return key(a) < key(b);
      });
      views.push_back({1, S("СМО"_cp), form6_ext::FILLPRN611(v, rows)});
      views.push_back({2, S("СМО, территорий"_cp), form6_ext::FILLPRN614(v, rows)});
      break;
    default:
      // No sort is needed here: SVOD6EXT adds the МО by name, and the rows of each are already in
      // settlement order.
      views.push_back({1, S("МО"_cp), form6_ext::FILLPRN622(v, rows)});
      views.push_back({2, S("МО, территорий"_cp), FILLPRN632(v, rows)});
      break;
  }
  LORGIS_TRY(write_form6_views(e.run, e.s, title, views));
  return e.run.sink.delete_written();
}

}  // namespace

// Asks the questions, switches VED to the other-territory table, gathers the rows МО by МО and
// writes the views. Both the "no data" ending and the finished report return through
// source.restore().
Status SVOD6EXT(ReportRun& run, const ReportChoices& choices) {
  storage::WorkArea* lpu = run.ws.find("LPU");
  if (lpu == nullptr) {
    tell_table_not_open(run, "LPU");
    return ok_status();
  }
  Form6Setup s = form6_setup(run, choices);
  // The kind of care and VIDATT are fixed for this report whatever the dialog passed. They are set
  // before form6_extra_condition, which is given this setup.
  s.c.VID = kF6Hospital;
  s.c.VIDATT = 1;
  if (s.year >= 2015 && s.year <= 2020 && form6_extra_condition(run, s))
    s.extra = ask_extra_financing(run.dialog, s.year, s.nend);
  int insurer = 0;
  if (s.c.VIDFIN == 1 && !ask_all_insurers(run.dialog)) {
    const std::optional<int> chosen = run.pick_insurer ? run.pick_insurer() : std::nullopt;
    // Declining to pick an insurer ends the report quietly; the tables have not been switched yet,
    // so there is nothing to put back.
    if (!chosen || *chosen == 0) return ok_status();
    insurer = *chosen;
  }
  StatementSource source(run.ws, run.settings, run.dialog);
  // An other-territory table that cannot be opened has been named to the
  // user; the report ends there, on the year's table again.
  if (!source.use_other_territories().ok()) return source.restore();
  storage::WorkArea* ved = source.rows();
  if (ved == nullptr) return source.restore();
  // The values are given by position, so this list has to follow the order of the fields in Ext.
  Ext e{run, s, insurer, *ved, *lpu, run.ws.find("DOC"), run.ws.find("SPIMNS"), {}, 0, {}, {}, 0, 0, {}, {}};
  if (storage::WorkArea* smo = run.ws.find("SMO")) e.insurers.emplace(app::InsurerTables{*smo, run.ws.find("SMOHIST")});
  // Each new Form6Row is sized by this number, so it must be set before the first ext_place.
  e.value_columns = form6_value_columns(e.s);
  auto title = ext_title(e);
  if (!title) return title.take_error();

  TreeTables tree(*lpu);
  tree.VED = ved;
  tree.year = run.settings.CSETYEAR;
  tree.NBEG = run.report.NBEG;
  LeafDataTest test;
  test.table = ved;
  // VED changes order twice: order 1 while the leaves are selected, with VED as the table tested
  // for data, then order 3 for the seeks of ext_place. After the scan it goes back to order 1.
  LORGIS_TRY(ved->set_order(1));
  std::vector<Leaf> leaves;
  LORGIS_TRY(selection_leaves(tree, s.c.TYP, leaves, test));
  sort_by_name(leaves);
  LORGIS_TRY(ved->set_order(3));
  storage::WorkArea* fns = run.ws.find("FNS");
  const auto& places = run.settings.APLACE1;
  for (const Leaf& leaf : leaves) {
    if (run.progress) run.progress(xbase::left(leaf.name, 48));
    auto ter = app::SEEKTER(*lpu, leaf.code);
    if (!ter) return ter.take_error();
    e.mo = leaf.code;
    e.mo_name = S(xbase::rtrim(leaf.name));
    e.territory = ter->first;
    for (int month = s.nbeg; month <= s.nend; ++month) {
      auto financed = month_financed(fns, s.c, s.year, leaf.code, month);
      if (!financed) return financed.take_error();
      if (!*financed) continue;
      e.month = month;
      // The second list of places is the hospital one. If the settings hold fewer lists, nothing
      // is gathered and the run ends with the "no data" message.
      if (places.size() >= 2)
        for (const app::PlaceOfCare& place : places[1]) LORGIS_TRY(ext_place(e, place));
    }
    // Sorted while the rows still belong to one МО, so the full list stays grouped by МО. The sort
    // is stable: rows of one settlement keep the order in which their keys were met.
    std::stable_sort(e.mo_rows.begin(), e.mo_rows.end(),
                     [](const Form6Row& a, const Form6Row& b) { return settlement_sort(a) < settlement_sort(b); });
    for (Form6Row& r : e.mo_rows) e.rows.push_back(std::move(r));
    // The elements have been moved from; clearing them keeps ext_row from matching them for the
    // next МО.
    e.mo_rows.clear();
  }
  LORGIS_TRY(ved->set_order(1));
  if (e.rows.empty()) {
    run.dialog.tell(S("Сообщение|Стационар : нет данных по выбранным критериям|"_cp) + *title);
    return source.restore();
  }
  LORGIS_TRY(ext_views(e, *title, leaves.size() == 1));
  return source.restore();
}

void register_form6_ext() {
  register_form_builder("SVOD6EXT", [](ReportRun& run, const ReportChoices& c) { return SVOD6EXT(run, c); });
}

}  // namespace lorgis::forms
