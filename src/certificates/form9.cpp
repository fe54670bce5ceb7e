// The run of form 9.
#include "certificates/form9.h"

#include <algorithm>

#include "app/financing_key.h"
#include "app/insurers.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"
#include "certificates/form9_columns.h"
#include "certificates/table_sum.h"
#include "forms/form_dispatch.h"
#include "forms/forms_7_12.h"
#include "forms/mo_tree_walkers.h"
#include "forms/report_titles.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::certificates {

namespace {

using forms::ReportRun;

// Builds form 9, the certificate of payment for medical services over the months NBEG..NEND. SVOD9
// checks the period, makes the title and lists the МО sorted by name. For each МО mo_table calls
// FSPRAVKA month by month and pass by pass and lets PWORK9_M add the results into one table, which
// certificate_block_rows turns into printed rows. All blocks go into a single view.
// make_engine_env supplies the lookups that the calculation needs, with fallbacks for tables that
// are not open, and form 8 uses it too.
std::string attachment_label(int vidatt) {
  switch (vidatt) {
    case 1: return std::string("МО всем гражданам (по перс.учету)"_cp);
    case 2: return std::string("всеми МО области гражданам,прикрепл.к МО-ФД(пилотам)"_cp);
    case 3: return std::string("МО в качестве МО-И гражданам,прикрепл.к МО-И(не пилотам)"_cp);
    default: return std::string("МО в качестве МО-И гражданам,прикрепл.к МО-ФД(пилотам)"_cp);
  }
}

// The note that the extra payment for unidentified patients is left out appears in the polyclinic
// heading only, since the hospital branch returns before it.
std::string heading(int vid, const std::string& title, bool doplnoiden) {
  if (vid == 2) return std::string("Справка об оплате мед.услуг по стационару|"_cp) + title;
  std::string h = std::string("Справка об оплате мед.услуг по поликлинике|"_cp) + title;
  if (!doplnoiden) h += std::string("|(не включена доплата за п/о по неидентифицированным)"_cp);
  return h;
}

// Financing rows of the hospital show no volumes and no per-category sums.
void clear_hospital_volumes(CertTable& t, const std::string& period) {
  // The range depends on the period: for "200705" columns 2..14 are cleared, for "200706" columns
  // 2..13.
  const int last = period < "200706" ? 14 : 13;
  for (CertSide& side : t.sides)
    for (std::size_t i = 3; i < side.size(); ++i) {
      // Rows 0..2 of a side keep their figures, as clearing starts at row 3; a side with three
      // rows or fewer is left as it is. Sub-rows are cleared over the same columns as their
      // parent.
      for (int k = 2; k <= last; ++k) side[i].column(k) = 0;
      for (CertRow& sub : side[i].subrows)
        for (int k = 2; k <= last; ++k) sub.column(k) = 0;
    }
}

// Returns one table for the МО, summed over its months and passes. It stays empty when every month
// is skipped or yields nothing, and SVOD9 then prints no block for that МО.
Result<CertTable> mo_table(ReportRun& run, EngineEnv& env, const Form9Choices& c, const forms::Leaf& leaf,
                           const std::string& territory, const CertRow& tmpl) {
  CertTable total;
  const int year = run.year();
  for (int month = run.report.NBEG; month <= run.report.NEND; ++month) {
    const std::string period = run.settings.CSETYEAR + xbase::strzero(month, 2, 0);
    // The rule is asked for each month, so an МО can be left out of some months and still be
    // reported for the others.
    if (env.rules.form9_skips(leaf.code, period)) continue;
    for (int pass = 1; pass <= 2; ++pass) {
      // A vidoth of 1 runs pass 1 alone, 2 runs pass 2 alone, and any other value runs both and
      // adds them into the same total.
      if ((c.vidoth == 1 && pass == 2) || (c.vidoth == 2 && pass == 1)) continue;
      EngineCall call;
      call.kind = c.vid;
      call.vidoth = c.vidoth;
      call.pass = pass;
      call.mo = leaf.code;
      call.mo_name = std::string(xbase::alltrim(leaf.name));
      call.territory = territory;
      call.month = month;
      call.vidatt = c.vidatt;
      call.doplnoiden = c.doplnoiden;
      call.join_contracts = c.join_contracts;
      call.form = 9;
      auto t = FSPRAVKA(env, {}, call, tmpl);
      if (!t) return t.take_error();
      // An empty table is not merged, so a month without data leaves the running total unchanged.
      if (!t->empty()) PWORK9_M(c.vid, *t, total, tmpl, tmpl.width(), c.vidatt, year);
    }
  }
  // Clearing waits until all months are added. It goes by the first month's period, the same one
  // SVOD9 uses to choose the columns.
  if (c.vid == 2) clear_hospital_volumes(total, run.settings.CSETYEAR + xbase::strzero(run.report.NBEG, 2, 0));
  return total;
}

}  // namespace

// The lookups keep pointers to the work areas and a reference to the run's settings, so the
// environment must not outlive the run. A table that is not open does not stop the report: each
// lookup has its own fallback.
EngineEnv make_engine_env(ReportRun& run) {
  EngineEnv env(run.ws, run.settings);
  env.nbeg = run.report.NBEG;
  env.nend = run.report.NEND;
  env.lident = run.report.LIDENT;
  storage::WorkArea* lpu = run.ws.find("LPU");
  storage::WorkArea* fns = run.ws.find("FNS");
  storage::WorkArea* smo = run.ws.find("SMO");
  const app::AppSettings& settings = run.settings;
  const int year = run.year();
  // A closed LPU or a failed lookup both count as "not a fund holder".
  env.fund_holder = [lpu, &settings](int mo, const std::string& period, int kind) {
    if (!lpu) return false;
    app::MoTables t{*lpu};
    auto r = app::DEFMASTER(t, settings, mo, period, kind);
    return r.ok() && *r;
  };
  env.financed = [fns, year](int mo, int month) {
    // Without the FNS table the year decides: 2009 gives false, 2010 gives true. With the table
    // open, a failed lookup gives false.
    if (!fns) return year >= 2010;
    auto r = app::FINLPU(*fns, year, mo, month);
    return r.ok() && *r;
  };
  env.financing_text = [smo, &settings](std::string_view key) {
    // The raw key stands in for the text when SMO is closed or the key is not found, so the row
    // still has a label.
    if (!smo) return std::string(key);
    app::InsurerTables t{*smo};
    auto r = app::SEEKSMOFIN(t, settings, key);
    return r.ok() ? *r : std::string(key);
  };
  env.insurer_name = [smo](int code) {
    // The same idea for insurers: the code is shown as digits when no name can be had.
    if (!smo) return std::to_string(code);
    app::InsurerTables t{*smo};
    auto r = app::SEEKSMO(t, code);
    return r.ok() ? *r : std::to_string(code);
  };
  if (storage::WorkArea* morule = run.ws.find("MORULE")) {
    // The table's structure is checked by the reader; a table it cannot
    // read leaves the delivered values.
    if (auto rules = app::load_certificate_rules(*morule); rules.ok()) env.rules = std::move(*rules);
  }
  env.mo_name = [lpu](int mo) {
    // Here the fallback is an empty name, not the code.
    if (!lpu) return std::string();
    auto r = app::SEEKTERLPU(*lpu, mo);
    return r.ok() ? *r : std::string();
  };
  return env;
}

// A missing LPU table is returned as an error, while a refused period or an empty result is told
// to the user and ends with an ok status.
Status SVOD9(ReportRun& run, const Form9Choices& c) {
  storage::WorkArea* lpu = run.ws.find("LPU");
  if (lpu == nullptr) return make_error(ErrorKind::kArgument, "form 9 needs LPU");
  const std::string period = run.settings.CSETYEAR + xbase::strzero(run.report.NBEG, 2, 0);
  // The attachment kinds, vidatt above 1, are limited to the months between the two settings,
  // bounds included; an empty setting leaves that end open. With a start of "200912", a report
  // from "200911" is refused. The dates in the message are fixed text and do not follow the
  // settings.
  if (c.vidatt > 1 && ((!run.settings.CBEGATTACH.empty() && period < run.settings.CBEGATTACH) ||
                       (!run.settings.CENDATTACH.empty() && period > run.settings.CENDATTACH))) {
    run.dialog.tell(std::string("Сообщение| Извините, отчет по мед.услугам, оказанным|"_cp) + attachment_label(c.vidatt) +
                    std::string("|можно посмотреть только с декабря 2009г. по декабрь 2010г."_cp));
    return ok_status();
  }
  storage::WorkArea* smo = run.ws.find("SMO");
  std::optional<app::InsurerTables> insurers;
  if (smo) insurers.emplace(app::InsurerTables{*smo});
  // The sources point into the local insurers object, which must live until FTITLE2 has returned.
  forms::TitleSources ts{*lpu, insurers ? &*insurers : nullptr, run.settings, run.report};
  forms::TitleConditions tc;
  tc.report_kind = c.vidoth;
  tc.attach = c.vidatt;
  // For typ 2 the title is made as form 10 with typ 1; the selection of МО further down still
  // receives the original typ.
  auto title = forms::FTITLE2(ts, c.quarter, c.typ == 2 ? 1 : c.typ, c.typ == 2 ? 10 : 9, tc);
  if (!title) return title.take_error();
  std::string full_title = *title;
  if (c.join_contracts) full_title += std::string("|(объединены договора по СМО)"_cp);
  const std::string head = heading(c.vid, full_title, c.doplnoiden);
  forms::TreeTables tree(*lpu);
  tree.year = run.settings.CSETYEAR;
  tree.NBEG = run.report.NBEG;
  tree.VED = run.ws.find("VED");
  tree.OTHER = run.ws.find("OTHER");
  tree.PAR = run.ws.find("PAR");
  forms::LeafDataTest test;
  // Leaves are tested against OTHER and PAR as well, which is why both tables were given to the
  // tree above.
  test.other = test.par = true;
  std::vector<forms::Leaf> leaves;
  LORGIS_TRY(forms::selection_leaves(tree, c.typ, leaves, test));
  // The sort ignores case and applies to every typ, unlike form 8, which leaves typ 0 in walk
  // order.
  std::stable_sort(leaves.begin(), leaves.end(),
                   [](const forms::Leaf& a, const forms::Leaf& b) { return xbase::upper(a.name) < xbase::upper(b.name); });
  EngineEnv env = make_engine_env(run);
  // One template row fixes the layout for all МО; the engine, the summing and the printed width
  // all take their shape from it.
  const CertRow tmpl = FMASNULL(c.vid == 2 ? Layout::kHospitalA : Layout::kPolyclinic);
  const int width = tmpl.data_columns();
  std::vector<reports::Row> rows;
  {
    app::PositionGuard by_code(*lpu, 1);
    LORGIS_TRY(by_code.status());
    for (const forms::Leaf& leaf : leaves) {
      if (run.progress) run.progress(std::string_view(leaf.name).substr(0, 48));
      // The territory is looked up for each МО because one selection may cross territories.
      auto ter = app::SEEKTER(*lpu, leaf.code);
      if (!ter) return ter.take_error();
      auto table = mo_table(run, env, c, leaf, ter->first, tmpl);
      if (!table) return table.take_error();
      if (!table->empty()) certificate_block_rows(c.vid, *table, rows, width, c.vidatt, run.year());
    }
  }
  if (rows.empty()) {
    run.dialog.tell(std::string("Сообщение|"_cp) + head + std::string("|Нет данных по выбранным критериям!"_cp));
    return ok_status();
  }
  reports::ProgressScope window(run.table_progress);
  // Columns and conditions get the same first-month period, so a report that spans a change of
  // layout is printed in the layout of its first month.
  LORGIS_TRY(forms::write_table_view(run, 0, head, form9_columns(c.vid, period), std::move(rows),
                                     std::string("Справка об оплате мед.услуг общ."_cp), form9_conditions(period)));
  run.sink.show(c.vid == 2 ? 1102 : 1101);
  return run.sink.delete_written();
}

void register_form_9() {
  forms::register_form_builder("SVOD9", [](ReportRun& run, const forms::ReportChoices& ch) {
    Form9Choices c;
    c.quarter = ch.KVART;
    c.typ = ch.TYP;
    // The kind is reduced to 1 or 2 here, because SVOD9 hands it on to the engine without checking
    // it again.
    c.vid = ch.VID == 2 ? 2 : 1;
    c.vidoth = ch.VIDOTH;
    c.vidatt = ch.VIDATT;
    c.doplnoiden = ch.DOPLNOIDEN;
    c.join_contracts = ch.ALLDOGSMO;
    return SVOD9(run, c);
  });
}

}  // namespace lorgis::certificates
