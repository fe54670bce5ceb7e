// The run of form 10.
#include <algorithm>
#include <initializer_list>
#include <limits>

#include "app/insurers.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"
#include "app/statement_views.h"
#include "certificates/engine/financing_order.h"
#include "certificates/form10/form10.h"
#include "certificates/form10/form10_mappers.h"
#include "certificates/form10/form10_questions.h"
#include "certificates/form8/form8.h"
#include "certificates/form9/form9.h"
#include "certificates/sums/hospital_sums.h"
#include "certificates/sums/identification.h"
#include "forms/road/form_dispatch.h"
#include "forms/form7_12/forms_7_12.h"
#include "forms/rows/mo_tree_walkers.h"
#include "forms/road/report_titles.h"
#include "forms/rows/tariff_titles.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::certificates {

namespace {

using forms::ReportRun;

bool one_of(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// The kinds of care of a report.
std::vector<int> kinds_of(const Form10Choices& c, int year) {
  if (c.vid != 10 && c.vid != 14) return {c.vid};
  if (year < 2013) return {1, 2};
  if (c.vid == 14 && c.vidstac == 3) return {1, 2};
  return {1, 2, 4};
}

std::vector<int> hospital_filters(int year) {
  if (year <= 2015) return {1, 2, 3, 6};
  if (year == 2016) return {1, 7, 3, 9};
  return {1, 2, 3};
}

// The care source filters a kind of care is read with.
std::vector<int> filters_of(const Form10Choices& c, int kind, int year) {
  if (year < 2014) return {0};
  if (c.vid == 2 || (c.vid == 1 && year >= 2015) || (c.vid == 3 && year >= 2020)) return {c.vidstac};
  if (kind == 2 && c.vid == 10) return hospital_filters(year);
  if (kind == 2 && c.vid == 14) {
    switch (c.vidstac) {
      case 0: return hospital_filters(year);
      case 4:
        if (year <= 2015) return {1, 2, 6};
        if (year == 2016) return {1, 7, 9};
        return {1, 2};
      default: return {c.vidstac};
    }
  }
  if (kind == 1 && c.vid == 14 && c.vidstac == 3) return {3};
  return {0};
}

// The programmes of a report: from 2013 ТП alone, before by the tariff
// choice. Only the polyclinic and the hospital have rows of the other two.
std::vector<Programme> programmes_of(const Form10Choices& c, int kind, int year) {
  using P = Programme;
  if (year >= 2013 || (kind != 1 && kind != 2)) return {P::kTp};
  switch (c.vidtar) {
    case 2: return {P::kPm};
    case 3: return {P::kTp, P::kPm};
    case 4: return {P::kTp, P::kOkf};
    case 5: return {P::kTp, P::kPm, P::kOkf};
    default: return {P::kTp};
  }
}

Layout engine_layout(int kind, int filter, int year, Programme programme = Programme::kTp) {
  if (programme == Programme::kPm) return kind == 1 ? Layout::kPolyclinicPm : Layout::kHospitalPm;
  if (programme == Programme::kOkf) return kind == 1 ? Layout::kPolyclinicOkf : Layout::kHospitalOkf;
  switch (kind) {
    case 1: return Layout::kPolyclinic;
    case 2: return hospital_layout(filter);
    case 4: return Layout::kAmbulance;
    default: return filter == 3 ? Layout::kParaclinic14 : year >= 2020 ? Layout::kParaclinic23 : Layout::kParaclinic4;
  }
}

// The printed width of a kind's rows and their hidden slots.
struct Shape {
  int width = 0, hidden = 0;
  bool polyclinic = false, hospital_a = false;
};

// The modernisation programme chosen alone has layouts of its own.
Shape kind_shape(int kind, int filter, const Form10Setup& setup, int year) {
  Shape s;
  if (kind == 1) {
    const Form10Layout l = form10_polyclinic(setup);
    s = {static_cast<int>(l.columns.columns.size()), l.hidden_slots, true, false};
  } else if (kind == 2 && hospital_layout(filter) == Layout::kHospitalA) {
    const Form10Layout l = form10_hospital(setup);
    s = {static_cast<int>(l.columns.columns.size()), l.hidden_slots, false, true};
  } else {
    s.width = layout_shape(engine_layout(kind, filter, year)).data_columns;
  }
  return s;
}

PrintedRow fresh_row(std::string name, const Shape& s) {
  PrintedRow r;
  r.name = std::move(name);
  r.v = printed_row(s.width, s.hidden);
  return r;
}

// One engine row added into a printed row of the kind.
void map_row(const CertRow& e, PrintedRow& to, const Shape& s, const MapContext& ctx) {
  if (!ctx.programme_rules.empty()) {
    add_by_rules(ctx.programme_rules, ctx, to.v, s.width, e.values, e.data_columns());
  } else if (s.polyclinic) {
    PFILLMASPOL(to.v, s.width, e, ctx);
  } else if (s.hospital_a) {
    PFILLMASSTAC(to.v, s.width, e, ctx);
  } else {
    const int last = std::min(s.width, e.data_columns());
    for (int k = 2; k <= last; ++k) to.v[static_cast<std::size_t>(k)] += e.value_or_zero(k);
  }
}

PrintedRow* find_key(PrintedPart& part, const std::string& key) {
  for (std::size_t i = 1; i < part.size(); ++i)
    if (part[i].key == key) return &part[i];
  return nullptr;
}

// A side of the engine's table mapped into a part: the total row, the
// financing rows by key and, when asked, their executor sub-rows.
void map_side(const CertSide& side, PrintedPart& part, int kind, const Shape& s, const MapContext& ctx,
              bool subrows) {
  if (side.empty()) return;
  const std::size_t size = printed_row(s.width, s.hidden).size();
  if (part.empty()) {
    part.push_back(fresh_row(side.front().name, s));
    part.front().territory = side.front().territory;
  }
  map_row(side.front(), part.front(), s, ctx);
  bool appended = false;
  for (std::size_t i = first_financing_row(kind); i < side.size(); ++i) {
    const CertRow& e = side[i];
    PrintedRow& t = row_of_key(part, heading_of(e), size, appended);
    map_row(e, t, s, ctx);
    if (!subrows) continue;
    for (const CertRow& sub : e.subrows) map_row(sub, subrow_of(t, heading_of(sub), size), s, ctx);
  }
}

// Only the chosen insurer's financing rows stay; a side without them is
// emptied. The total row is summed anew from the rows that stay, so that
// it never shows the other insurers' money.
void keep_insurer(CertTable& t, int kind, int insurer) {
  const std::string code = xbase::str(static_cast<double>(insurer), 2, 0);
  const std::size_t first = first_financing_row(kind);
  for (CertSide& side : t.sides) {
    if (side.size() <= first) {
      side.clear();
      continue;
    }
    side.erase(std::remove_if(side.begin() + static_cast<std::ptrdiff_t>(first), side.end(),
                              [&code](const CertRow& r) { return r.key.substr(0, 2) != code; }),
               side.end());
    if (side.size() <= first) {
      side.clear();
      continue;
    }
    CertRow& total = side.front();
    for (std::size_t k = 2; k < total.values.size(); ++k) {
      if (!total.holds(static_cast<int>(k))) continue;
      Fixed sum = 0;
      for (std::size_t i = first; i < side.size(); ++i) sum += side[i].value_or_zero(static_cast<int>(k));
      total.values[k] = sum;
    }
  }
}

// The combined rows of kinds 10 and 14: a part of a kind added by the
// combined mapper.
void add_combined(PrintedPart& to, const PrintedPart& from, std::span<const MapRule> rules, const MapContext& ctx,
                  const Shape& combined, int from_width, bool subrows) {
  if (from.empty()) return;
  if (to.empty()) {
    to.push_back(fresh_row(from.front().name, combined));
    to.front().territory = from.front().territory;
  }
  add_by_rules(rules, ctx, to.front().v, combined.width, from.front().v, from_width);
  const std::size_t size = printed_row(combined.width, combined.hidden).size();
  bool appended = false;
  for (std::size_t i = 1; i < from.size(); ++i) {
    const PrintedRow& r = from[i];
    PrintedRow& t = row_of_key(to, r, size, appended);
    add_by_rules(rules, ctx, t.v, combined.width, r.v, from_width);
    if (!subrows) continue;
    for (const PrintedRow& sub : r.subrows)
      add_by_rules(rules, ctx, subrow_of(t, sub, size).v, combined.width, sub.v, from_width);
  }
}

Fixed& at(PrintedRow& r, int k) {
  const auto i = static_cast<std::size_t>(k);
  if (r.v.size() <= i) r.v.resize(i + 1, 0);
  return r.v[i];
}

// Everything one report needs while it runs.
struct Form10Run {
  Form10Run(ReportRun& r, const Form10Choices& ch) : run(r), c(ch), env(make_engine_env(r)) {}
  ReportRun& run;
  const Form10Choices& c;
  EngineEnv env;
  int year = 0;
  std::string end_period;
  Form10Flags flags;
  Form10Setup setup;
  Shape combined;
  int insurer = 0;
  bool stopped = false;
};

bool fund_holder_report(const Form10Run& r, int kind) {
  return r.year >= 2013 && kind == 1 && r.c.vidatt == 2;
}

// The parts of one kind of care and care source filter in a month.
Status kind_month(Form10Run& r, const forms::Leaf& leaf, const std::string& territory, int month, int kind,
                  int filter, Programme programme, Form10Parts& out, const Shape& shape) {
  const Form10Choices& c = r.c;
  const CertRow tmpl = FMASNULL(engine_layout(kind, filter, r.year, programme));
  const std::span<const MapRule> rules = programme_rules(kind, programme, c.vidtar == 2);
  const bool subrows = c.vidatt == 2 || c.vidatt == 4;
  auto map_table = [&](CertTable& t) {
    if (r.insurer != 0) keep_insurer(t, kind, r.insurer);
    for (int s = 1; s <= 2; ++s) {
      MapContext ctx{r.end_period, c.vidatt, s, rules};
      map_side(t.side(s), out[static_cast<std::size_t>(s - 1)], kind, shape, ctx, s == 2 && subrows);
    }
  };
  // Care of patients identified later, counted again by data pass 2, is
  // kept apart by the engine and taken off once the passes are done.
  CertTable aident;
  const AidentScope keep{r.env, aident};
  for (int pass = 1; pass <= 2; ++pass) {
    // The other programmes are read by data pass 1 alone, whatever the
    // report kind.
    if (programme != Programme::kTp ? pass == 2 : (c.vidoth == 1 && pass == 2) || (c.vidoth == 2 && pass == 1))
      continue;
    EngineCall call = unit_call(c, 10, kind, pass, leaf.code, leaf.name, territory, month);
    call.programme = programme;
    call.vidtar = c.vidtar;
    call.vidmz = c.vidmz;
    call.vidmo = c.vidmo;
    call.subrows = r.flags.subrows;
    call.filter = filter;
    call.vid = c.vid;
    call.vidstac = c.vidstac;
    call.paraclinic = r.flags.paraclinic;
    call.extra_financing = r.flags.additional;
    call.resubmitted_rule = r.flags.resubmitted_rule;
    auto t = FSPRAVKA(r.env, {}, call, tmpl);
    if (!t) return t.take_error();
    map_table(*t);
  }
  if (!aident.empty()) {
    // Every slot turns negative, the working slots too: the mapping
    // reads them.
    PWORK9_IDENT(kind, aident, std::numeric_limits<int>::max(), c.vidatt);
    map_table(aident);
  }
  return ok_status();
}

// The parts of one kind of care and care source filter in a month, over
// the programmes of the report.
Status kind_month(Form10Run& r, const forms::Leaf& leaf, const std::string& territory, int month, int kind,
                  int filter, Form10Parts& out, const Shape& shape) {
  const Form10Choices& c = r.c;
  for (Programme p : programmes_of(c, kind, r.year))
    LORGIS_TRY(kind_month(r, leaf, territory, month, kind, filter, p, out, shape));
  out[2].clear();
  add_part(out[2], out[0], false, r.year);
  add_part(out[2], out[1], false, r.year);
  if (fund_holder_report(r, kind)) {
    if (c.vidoth != 2 && filter == 0 && c.vidtar != 8 && c.vidmz != 1) fund_holder_split(out[2], shape.width);
    PDOLG_FD(out[2], shape.width, r.year, month);
    for (std::size_t p = 0; p < 2; ++p)
      for (PrintedRow& row : out[p]) at(row, 47) = at(row, 38);
  }
  return ok_status();
}

// The parts of one МО in one month, in the printed layout of the report.
Result<Form10Parts> mo_month(Form10Run& r, const forms::Leaf& leaf, const std::string& territory, int month) {
  const Form10Choices& c = r.c;
  Form10Parts result;
  const bool combined = c.vid == 10 || c.vid == 14;
  const bool subrows = c.vidatt == 2 || c.vidatt == 4;
  for (int kind : kinds_of(c, r.year)) {
    for (int filter : filters_of(c, kind, r.year)) {
      const Shape shape = kind_shape(kind, filter, r.setup, r.year);
      Form10Parts parts;
      LORGIS_TRY(kind_month(r, leaf, territory, month, kind, filter, parts, shape));
      if (!combined) {
        for (std::size_t p = 0; p < 3; ++p) add_part(result[p], parts[p], p == 1 && subrows, r.year);
        continue;
      }
      const auto rules = combined_rules(c.vid, c.vidstac, kind, filter, c.vidtar);
      for (std::size_t p = 0; p < 3; ++p) {
        if (p == 2 && c.vid != 10) continue;
        MapContext ctx{r.end_period, c.vidatt, static_cast<int>(p) + 1};
        add_combined(result[p], parts[p], rules, ctx, r.combined, shape.width, p == 1 && subrows);
      }
    }
  }
  if (c.vid == 14) {
    result[2].clear();
    add_part(result[2], result[0], false, r.year);
    add_part(result[2], result[1], false, r.year);
  }
  for (PrintedPart& part : result) sort_part(part, r.year);
  if (c.vid == 14 && r.year >= 2015 && r.year <= 2019 && r.flags.paraclinic && c.vidatt == 2)
    PDOLG_PAR(result[2], r.year);
  return result;
}

// The carried debts over the months of an МО.
void carry_debts(Form10Run& r, Form10Parts& acc, const Form10Parts& month_parts, int month) {
  const Form10Choices& c = r.c;
  if (!(r.year >= 2013 && one_of(c.vid, {1, 10, 14}) && c.vidatt == 2 && c.vidmz != 1)) return;
  DebtColumns cols;
  cols.year = r.year;
  cols.month = month;
  if (c.vid == 14) {
    cols = {28, 31, 30, r.combined.width + 6, r.combined.width + 7, true, r.year, month};
  } else if (c.vid == 10) {
    cols = r.year < 2015 ? DebtColumns{7, 12, 0, 0, 0, false, r.year, month}
                         : DebtColumns{12, 14, 0, 0, 0, false, r.year, month};
  }
  const int nbeg = r.run.report.NBEG, nend = r.run.report.NEND;
  if (month > nbeg) carry_debt(acc[2], month_parts[2], cols);
  if (month == nend && c.vid != 10) settle_debt(acc[0], acc[2], cols);
  if (!(c.vid == 14 && r.year >= 2015 && r.year <= 2019 && r.flags.paraclinic)) return;
  const DebtColumns par{29, 32, 0, 0, 0, false, r.year, month};
  if (month > nbeg) carry_debt(acc[2], month_parts[2], par);
  if (month != nend) return;
  for (std::size_t i = 1; i < acc[0].size(); ++i) {
    PrintedRow& row = acc[0][i];
    const PrintedRow* p3 = find_key(acc[2], row.key);
    at(row, 29) = p3 ? p3->v.size() > 29 ? p3->v[29] : 0 : 0;
  }
  if (!acc[0].empty()) {
    Fixed sum = 0;
    for (std::size_t i = 1; i < acc[0].size(); ++i) sum += at(acc[0][i], 29);
    at(acc[0][0], 29) = sum;
  }
  PDOLG_PAR(acc[0], r.year);
}

Result<Form10Parts> mo_table(Form10Run& r, const forms::Leaf& leaf, const std::string& territory) {
  Form10Parts acc;
  const bool subrows = r.c.vidatt == 2 || r.c.vidatt == 4;
  for (int month = r.run.report.NBEG; month <= r.run.report.NEND; ++month) {
    const std::string period = r.run.settings.CSETYEAR + xbase::strzero(month, 2, 0);
    // An МО that has a later number is reported under the older one only.
    if (r.env.rules.form9_skips(leaf.code, period)) continue;
    if (r.run.progress) r.run.progress(app::month_name(month));
    auto parts = mo_month(r, leaf, territory, month);
    if (!parts) return parts.take_error();
    for (std::size_t p = 0; p < 3; ++p) add_part(acc[p], (*parts)[p], p == 1 && subrows, r.year);
    carry_debts(r, acc, *parts, month);
  }
  return acc;
}

// "Да" to the question whether every insurer is wanted; "Нет" lets the
// user pick one. False when none was picked: the report ends.
bool ask_insurer(Form10Run& r) {
  const int answer = r.run.dialog.ask(std::string("Запрос|Посмотрим Сводную справку по ВСЕМ СМО?"_cp), "~Да|~Нет "_cp, 1, 1);
  if (answer != 2) return true;
  if (!r.run.pick_insurer) return false;
  const std::optional<int> code = r.run.pick_insurer();
  if (!code || *code == 0) return false;
  r.insurer = *code;
  r.run.report.NCODSMO = *code;
  return true;
}

// Esc after an МО: the question whether to stop; "Да" stops everything.
bool stop_asked(Form10Run& r) {
  if (!r.run.escape_pressed || !r.run.escape_pressed()) return false;
  if (r.run.double_beep) r.run.double_beep();
  return r.run.dialog.ask(std::string("Соообщение|Прервать формирование отчета ?"_cp), "~Нет|~Да "_cp, 2, 1) == 2;
}

Form10View view_of(const Form10Layout& l, const Form10Run& r, const SideCaptions& captions) {
  Form10View v;
  v.width = static_cast<int>(l.columns.columns.size());
  v.decimals.assign(static_cast<std::size_t>(v.width) + 1, 0);
  for (int k = 1; k <= v.width; ++k)
    v.decimals[static_cast<std::size_t>(k)] = l.columns.columns[static_cast<std::size_t>(k - 1)].decimals;
  v.name_width = l.columns.columns.front().width;
  v.fund_holder = captions.fund_holder;
  v.executor = captions.executor;
  v.vidatt = r.c.vidatt;
  v.year = r.year;
  return v;
}

reports::ColumnSet with_name_caption(reports::ColumnSet set, std::string_view caption) {
  if (!caption.empty()) set.columns.front().caption = reports::always(std::string(caption));
  return set;
}

using lorgis::text::str;

// The tables the walk over the МО reads.
forms::TreeTables form10_tree(ReportRun& run, storage::WorkArea& lpu) {
  forms::TreeTables tree(lpu, run.settings.CSETYEAR, run.report.NBEG, run.ws.find("VED"));
  tree.OTHER = run.ws.find("OTHER");
  tree.PAR = run.ws.find("PAR");
  tree.TARPF = run.ws.find("TARPF");
  tree.SUMSMO = run.ws.find("SUMSMO");
  return tree;
}

Form10Ask ask_of(const Form10Run& r) {
  Form10Ask ask;
  ask.year = r.year;
  ask.nbeg = r.run.report.NBEG;
  ask.nend = r.run.report.NEND;
  ask.typ = r.c.typ;
  ask.vid = r.c.vid;
  ask.vidatt = r.c.vidatt;
  ask.vidtar = r.c.vidtar;
  ask.vidmz = r.c.vidmz;
  ask.vidstac = r.c.vidstac;
  return ask;
}

// The questions before the run, whose answers go to the run's flags.
// False when an attachment report is asked for outside its months: the
// user is told and the report ends.
bool ask_questions(Form10Run& r, forms::TreeTables& tree, const Form10Ask& ask) {
  const Form10Choices& c = r.c;
  const Form10DataProbe probe = [&](int form, int kind, int first, int last, const std::vector<int>& places) {
    forms::DataQuestion q{form, kind, first, last, places, c.vidstac};
    auto found = forms::FVIEWDLO17(tree, c.typ, q);
    return found.ok() && *found;
  };
  r.flags = ask_form10(r.run.dialog, ask, probe);
  const std::string refusal = attachment_refusal(ask, r.run.settings.CBEGATTACH, r.run.settings.CENDATTACH);
  if (refusal.empty()) return true;
  r.run.dialog.tell(refusal);
  return false;
}

// The printed layout of the report; a combined report keeps its shape.
Form10Layout prepare_layout(Form10Run& r) {
  const Form10Choices& c = r.c;
  r.setup.period = r.end_period;
  r.setup.vidtar = c.vidtar;
  r.setup.vidatt = c.vidatt;
  r.setup.vidrazr = c.vidrazr;
  r.setup.paraclinic = r.flags.paraclinic;
  r.setup.doplnoiden = c.doplnoiden;
  Form10Layout layout = form10_layout(c.vid, c.vidstac, r.setup);
  if (c.vid == 10 || c.vid == 14)
    r.combined = Shape{static_cast<int>(layout.columns.columns.size()), layout.hidden_slots, false, false};
  return layout;
}

// The title: the tariff's words, the report's title and what the answers
// added to it.
Result<std::string> form10_title(Form10Run& r, storage::WorkArea& lpu) {
  ReportRun& run = r.run;
  const Form10Choices& c = r.c;
  forms::TitleConditions tc;
  tc.report_kind = c.vidoth;
  tc.attach = c.vidatt;
  tc.volumes = c.vidmz;
  tc.mo_per_capita = c.vidmo;
  tc.kind_mp = c.vidstac;
  auto base_title = certificate_title(run, lpu, c.quarter, c.typ == 2 ? 1 : c.typ, c.typ == 2 ? 10 : 9, tc);
  if (!base_title) return base_title.take_error();
  std::string title = *base_title;
  if (c.join_contracts) title += str("|(объединены договора по СМО)"_cp);
  title = " " + forms::PTITLETAR(c.vidtar) + "|" + title;
  if (r.flags.additional) {
    if (r.year == 2015) {
      title += str(" (включая доп.лек.обеспечению за счет средств НСЗ ФФОМС)"_cp);
    } else {
      title += str(" (включая доп.фин. из средств МБТ субъекта"_cp) +
               ((r.year == 2023 || r.year == 2024) && run.report.NEND >= 11 ? "/" + str("ФФОМС"_cp) : "") + ")";
    }
  }
  return title + r.flags.resubmitted_title;
}

using Territories = std::vector<std::pair<int, std::string>>;

// The territories of the report: every territory under the root in the
// report by territory, else the territory of the current МО.
Result<Territories> form10_territories(storage::WorkArea& lpu, int typ) {
  Territories territories;
  auto code = app::read_int(lpu, "NPP");
  if (!code) return code.take_error();
  if (typ == 2) {
    auto rows = forms::child_rows(lpu, 0);
    if (!rows) return rows.take_error();
    for (int t : *rows) {
      auto name = app::SEEKLPU(lpu, t);
      if (!name) return name.take_error();
      territories.emplace_back(t, *name);
    }
  } else {
    auto ter = app::SEEKTER(lpu, *code);
    if (!ter) return ter.take_error();
    territories.emplace_back(ter->second, ter->first);
  }
  return territories;
}

// The МО of a territory (of the selection in a report by МО) that have
// data of the report, by name.
Status form10_leaves(Form10Run& r, forms::TreeTables& tree, int ter_code, std::vector<forms::Leaf>& leaves) {
  const Form10Choices& c = r.c;
  forms::LeafDataTest test;
  test.other = test.par = true;
  test.tarpf = true;
  test.sumsmo = true;
  test.vid = c.vid;
  test.type_filter = c.vidrazr;
  if (c.typ == 0) {
    app::PositionGuard keep(tree.LPU, 2);
    LORGIS_TRY(forms::selection_leaves(tree, 0, leaves, test));
  } else {
    LORGIS_TRY(forms::GODOWN3(tree, ter_code, leaves, test));
  }
  std::stable_sort(leaves.begin(), leaves.end(), [](const forms::Leaf& a, const forms::Leaf& b) {
    return text::upper(a.name) < text::upper(b.name);
  });
  return ok_status();
}

// What the walk over the territories gathers for the views.
struct Form10Walk {
  Form10Parts grand;
  Form10Contracts contracts;
  // One insurer over all territories: the МО rows of each contract too.
  Form10Contracts mo_contracts;
  Form10Views views;
  int units = 0;
};

// One МО's parts into its territory, the views and the accumulators.
void add_unit(Form10Run& r, const Form10View& v, const std::string& ter_name, bool several, Form10Parts& table,
              Form10Parts& territory, Form10Walk& w) {
  const Form10Choices& c = r.c;
  ++w.units;
  if (r.insurer == 0) {
    if ((c.typ == 1 && several) || c.typ == 2) PWORK10_1(table, territory, ter_name, c.vidatt, r.year);
    if (c.typ == 1 && several) PWORK10_2(ter_name, table, w.contracts, w.views.mo, v);
    if (c.typ == 0 || c.typ == 1) PWORK10_4(table, w.views.unit_contract, v);
  } else if (c.typ == 2) {
    PWORK10_1(table, territory, ter_name, c.vidatt, r.year);
    PWORK10_21(table, w.mo_contracts, r.year);
  } else {
    PWORK10_21(table, w.contracts, r.year);
  }
}

// A territory's parts after its МО: into the region and the views in the
// report by territory; the grand total of a report by МО of several МО.
void close_territory(Form10Run& r, const Form10View& v, const std::string& region, bool several,
                     Form10Parts& territory, Form10Walk& w) {
  const Form10Choices& c = r.c;
  if (c.typ == 2 && !territory[2].empty()) {
    if (r.insurer == 0) {
      PWORK10_1(territory, w.grand, region, c.vidatt, r.year);
      PWORK10_2(region, territory, w.contracts, w.views.mo, v);
      PWORK10_4(territory, w.views.unit_contract, v);
    } else {
      PWORK10_21(territory, w.contracts, r.year);
    }
  } else if (c.typ == 1 && several) {
    w.grand = std::move(territory);
  }
}

// The walk over the territories and their МО. False when the report ends
// early: no insurer picked, or stopped by the user.
Result<bool> walk_territories(Form10Run& r, forms::TreeTables& tree, const Territories& territories,
                              const Form10View& v, Form10Walk& w) {
  const std::string region = str("Заречная область"_cp);
  app::PositionGuard by_code(tree.LPU, 1);
  LORGIS_TRY(by_code.status());
  bool first_territory = true;
  for (const auto& [ter_code, ter_name] : territories) {
    std::vector<forms::Leaf> leaves;
    LORGIS_TRY(form10_leaves(r, tree, ter_code, leaves));
    if (first_territory && leaves.size() > 1 && !ask_insurer(r)) return false;
    first_territory = false;
    const bool several = leaves.size() > 1;
    Form10Parts territory;
    for (const forms::Leaf& leaf : leaves) {
      if (r.run.progress) r.run.progress(std::string_view(leaf.name).substr(0, 48));
      auto table = mo_table(r, leaf, std::string(xbase::rtrim(ter_name)));
      if (!table) return table.take_error();
      if (!(*table)[2].empty()) add_unit(r, v, ter_name, several, *table, territory, w);
      if (stop_asked(r)) return false;
    }
    close_territory(r, v, region, several, territory, w);
  }
  return true;
}

// Writes one view in the report's layout, column 1 captioned when asked.
struct ViewWriter {
  ReportRun& run;
  const Form10Layout& layout;
  reports::ColumnConditions conditions;
  Status operator()(int n, const std::string& head, std::string_view caption, std::vector<reports::Row> rows,
                    const std::string& menu_text) const {
    return forms::write_table_view(run, n, head, with_name_caption(layout.columns, caption), std::move(rows),
                                   menu_text, conditions);
  }
};

// Every insurer, several units: the unit/contract, contract/unit, contract
// and unit views.
Status write_all_insurers(Form10Run& r, const ViewWriter& write, const std::string& heading,
                          const std::string& menu_head, const Form10View& v, Form10Walk& w) {
  PWORK10_3(w.grand, w.contracts, w.views, v);
  const bool ter = r.c.typ == 2;
  LORGIS_TRY(write(1, heading + str(ter ? "(в разрезе тер/СМО)"_cp : "(в разрезе МО/СМО)"_cp), {},
                   std::move(w.views.unit_contract),
                   menu_head + str(ter ? "(тер/догов.СМО)"_cp : "(МО/догов.СМО)"_cp)));
  LORGIS_TRY(write(2, heading + str(ter ? "(в разрезе СМО/тер)"_cp : "(в разрезе СМО/МО)"_cp),
                   ter ? "Наименование СМО,терр."_cp : "Наименование СМО,МО"_cp, std::move(w.views.contract_unit),
                   menu_head + str(ter ? "(догов.СМО/тер)"_cp : "(догов.СМО/МО)"_cp)));
  LORGIS_TRY(write(3, heading, "Наименование СМО"_cp, std::move(w.views.contract),
                   menu_head + str("(догов.СМО)    "_cp)));
  return write(4, heading, ter ? "Наименование территории"_cp : "Наименование МО"_cp, std::move(w.views.unit),
               menu_head + str(ter ? "(тер)          "_cp : "(МО)          "_cp));
}

// One insurer: all its contracts or the one chosen from the menu, by
// contract and unit, and in the report by territory by contract,
// territory and МО too.
Status write_one_insurer(Form10Run& r, const ViewWriter& write, const std::string& heading,
                         const std::string& menu_head, const Form10View& v, Form10Walk& w) {
  std::vector<std::string> menu{str("Все договора СМО "_cp) + r.env.insurer_name(r.insurer)};
  int chosen = 1;
  if (!r.c.join_contracts) {
    PDOGOVOR(w.contracts, menu, r.year);
    if (menu.size() > 2) chosen = std::max(1, r.run.sink.choose(menu));
  }
  const std::string suffix = str("(по "_cp) + (chosen == 1 ? str("СМО "_cp) + r.env.insurer_name(r.insurer)
                                                : str("договору "_cp) + menu[static_cast<std::size_t>(chosen - 1)]) +
                             ")";
  std::vector<reports::Row> rows;
  PWORK10_31(w.contracts, rows, v, chosen, menu);
  const bool ter = r.c.typ == 2;
  LORGIS_TRY(write(ter ? 2 : 0, heading + str(ter ? "(в разрезе СМО/тер)|"_cp : "(в разрезе СМО/МО)|"_cp) + suffix,
                   ter ? "Наименование СМО,терр."_cp : "Наименование СМО,МО"_cp, std::move(rows),
                   menu_head + str(ter ? "(догов.СМО/тер)"_cp : "(догов.СМО/МО)"_cp)));
  if (!ter) return ok_status();
  std::vector<reports::Row> by_mo;
  PWORK10_32(w.mo_contracts, by_mo, v, chosen, menu);
  return write(3, heading + str("(в разрезе СМО/тер/МО)|"_cp) + suffix, "Наименование СМО,терр.,МО"_cp,
               std::move(by_mo), menu_head + str("(догов.СМО/тер/МО)"_cp));
}

// The views of the report written and shown; the per-capita payments the
// engine met widen the layout's captions first.
Status write_views(Form10Run& r, Form10Layout& layout, const std::string& title, const Form10View& v, Form10Walk& w) {
  ReportRun& run = r.run;
  const Form10Choices& c = r.c;
  Form10ViewFlags vf{r.env.per_capita_views.pf8, r.env.per_capita_views.pf9, r.env.per_capita_views.pf10};
  if (c.vidtar != 2) apply_header_changes(layout, vf);
  const std::string heading = layout.heading(title);
  const std::string menu_head = str("Сводная справка об оплате мед.услуг "_cp) + layout.label;
  reports::ProgressScope window(run.table_progress);
  const ViewWriter write{run, layout, form10_conditions(r.setup)};
  const bool many = c.typ == 2 || (c.typ == 1 && !w.grand[2].empty());
  if (r.insurer == 0 && many) {
    LORGIS_TRY(write_all_insurers(r, write, heading, menu_head, v, w));
  } else if (r.insurer != 0) {
    LORGIS_TRY(write_one_insurer(r, write, heading, menu_head, v, w));
  } else {
    LORGIS_TRY(write(0, heading, {}, std::move(w.views.unit_contract), menu_head));
  }
  run.sink.show(layout.print_format);
  return run.sink.delete_written();
}

}  // namespace

Status SVOD10(ReportRun& run, const Form10Choices& c) {
  storage::WorkArea* lpu = run.ws.find("LPU");
  if (lpu == nullptr) {
    forms::tell_table_not_open(run, "LPU");
    return ok_status();
  }
  // The МО list scopes LPU to its district; the run climbs to the
  // territories, so it sees the whole table, and the list gets its scope
  // back however the run ends.
  app::ScopeOff unscoped(*lpu);
  Form10Run r(run, c);
  r.year = run.year();
  r.end_period = run.settings.CSETYEAR + xbase::strzero(run.report.NEND, 2, 0);
  forms::TreeTables tree = form10_tree(run, *lpu);
  const Form10Ask ask = ask_of(r);
  if (!ask_questions(r, tree, ask)) return ok_status();
  const SideCaptions captions = side_captions(ask);
  Form10Layout layout = prepare_layout(r);
  auto title = form10_title(r, *lpu);
  if (!title) return title.take_error();
  if (c.typ == 2 && !ask_insurer(r)) return ok_status();
  auto territories = form10_territories(*lpu, c.typ);
  if (!territories) return territories.take_error();
  const Form10View v = view_of(layout, r, captions);
  Form10Walk w;
  auto walked = walk_territories(r, tree, *territories, v, w);
  if (!walked) return walked.take_error();
  if (!*walked) return ok_status();
  if (w.units == 0) {
    run.dialog.tell(str("Сообщение|"_cp) + layout.heading(*title) + str("|Нет данных по выбранным критериям!"_cp));
    return ok_status();
  }
  return write_views(r, layout, *title, v, w);
}

void register_form_10() {
  forms::register_form_builder("SVOD10", [](ReportRun& run, const forms::ReportChoices& ch) {
    Form10Choices c;
    c.quarter = ch.KVART;
    c.typ = ch.TYP;
    c.vid = ch.VID;
    c.vidoth = ch.VIDOTH;
    c.vidrazr = ch.VIDRAZR;
    c.vidatt = ch.VIDATT;
    c.doplnoiden = ch.DOPLNOIDEN;
    c.join_contracts = ch.ALLDOGSMO;
    c.vidtar = ch.VIDTAR;
    c.vidmz = ch.VIDMZ;
    c.vidmo = ch.VIDMO;
    c.vidstac = ch.VIDSTAC;
    return SVOD10(run, c);
  });
}

}  // namespace lorgis::certificates
