// The run of form 9.
#include "certificates/form9/form9.h"

#include <algorithm>

#include "app/coefficients.h"
#include "app/financing_key.h"
#include "app/insurers.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"
#include "certificates/form8/form8.h"
#include "certificates/form9/form9_columns.h"
#include "certificates/form9/form9_views.h"
#include "certificates/sums/identification.h"
#include "certificates/engine/table_sum.h"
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

// Builds the certificate of payment for medical services, for outpatient care or for the hospital,
// and hands its views to the run's output. SVOD9 drives the work: mo_table sums one МО over the
// months, add_mo and close_territory carry that sum into the territory, region and contract
// tables, and finish_views and views_out turn what was gathered into rows for write_views. The
// gathered state lives in one Form9Walk, so the walk must be over before the views are closed and
// their rows moved out. Failures come back as Result or Status, while a run with nothing to show
// ends in ok_status.
std::string attachment_label(int vidatt) {
  switch (vidatt) {
    case 1: return std::string("МО всем гражданам (по перс.учету)"_cp);
    case 2: return std::string("всеми МО области гражданам,прикрепл.к МО-ФД(пилотам)"_cp);
    case 3: return std::string("МО в качестве МО-И гражданам,прикрепл.к МО-И(не пилотам)"_cp);
    default: return std::string("МО в качестве МО-И гражданам,прикрепл.к МО-ФД(пилотам)"_cp);
  }
}

// The note about the extra payment belongs to outpatient care alone: the hospital heading returns
// before doplnoiden is looked at.
std::string heading(int vid, const std::string& title, bool doplnoiden) {
  if (vid == 2) return std::string("Справка об оплате мед.услуг по стационару|"_cp) + title;
  std::string h = std::string("Справка об оплате мед.услуг по поликлинике|"_cp) + title;
  if (!doplnoiden) h += std::string("|(не включена доплата за п/о по неидентифицированным)"_cp);
  return h;
}

// Sums one МО over the months NBEG to NEND. Each month is computed by FSPRAVKA in up to two
// passes, and PWORK9_M adds every table that has rows to the total. The first failing pass ends
// the sum and its error is returned, so a partly summed table never reaches the views. An МО
// without data gives an empty table, which the caller skips.
Result<CertTable> mo_table(ReportRun& run, EngineEnv& env, const Form9Choices& c, const forms::Leaf& leaf,
                           const std::string& territory, const CertRow& tmpl) {
  CertTable total;
  CertTable aident;  // AIDENT of the month's last data pass
  // Ties the local aident to the engine environment while this МО is computed, which is how the
  // engine's rows get here without being returned by FSPRAVKA.
  const AidentScope keep{env, aident};
  const int year = run.year();
  for (int month = run.report.NBEG; month <= run.report.NEND; ++month) {
    const std::string period = run.settings.CSETYEAR + xbase::strzero(month, 2, 0);
    if (env.rules.form9_skips(leaf.code, period)) continue;
    for (int pass = 1; pass <= 2; ++pass) {
      // vidoth 1 runs pass 1 alone and vidoth 2 runs pass 2 alone; any other value runs both, and
      // their tables are added together.
      if ((c.vidoth == 1 && pass == 2) || (c.vidoth == 2 && pass == 1)) continue;
      const EngineCall call = unit_call(c, 9, c.vid, pass, leaf.code, leaf.name, territory, month);
      // Emptied before every pass, so after the loop it holds the last pass's rows only. With both
      // passes run, what pass 1 left is dropped here and the month's rows are added once, below
      // the loop.
      aident = {};
      auto t = FSPRAVKA(env, {}, call, tmpl);
      if (!t) return t.take_error();
      if (!t->empty()) PWORK9_M(c.vid, *t, total, tmpl, tmpl.width(), c.vidatt, year);
    }
    // Care of patients identified later is in the month it was treated in.
    if (!aident.empty()) {
      PWORK9_IDENT(c.vid, aident, tmpl.width(), c.vidatt);
      PWORK9_M(c.vid, aident, total, tmpl, tmpl.width(), c.vidatt, year);
    }
  }
  // The first month of the report decides about the volumes, whatever later months were added to
  // the total.
  if (c.vid == 2) clear_hospital_volumes(total, run.settings.CSETYEAR + xbase::strzero(run.report.NBEG, 2, 0));
  return total;
}

}  // namespace

// Gives the engine its lookups as callbacks over the run's tables. Most of them answer with a
// fallback when a table is not open or a lookup fails, so a missing reference table changes names
// or flags but does not stop the report; the expertise coefficients are the exception and return
// their error. The callbacks keep pointers to the work areas, so the environment must not outlive
// the run.
EngineEnv make_engine_env(ReportRun& run) {
  EngineEnv env(run.ws, run.settings);
  env.nbeg = run.report.NBEG;
  env.nend = run.report.NEND;
  env.lident = run.report.LIDENT;
  storage::WorkArea* lpu = run.ws.find("LPU");
  storage::WorkArea* fns = run.ws.find("FNS");
  storage::WorkArea* smo = run.ws.find("SMO");
  // A reference to the run's own settings, so the callbacks that capture it by reference stay
  // valid after this function returns.
  const app::AppSettings& settings = run.settings;
  const int year = run.year();
  // False stands both for "not a fund-holder" and for a lookup that could not be made.
  env.fund_holder = [lpu, &settings](int mo, const std::string& period, int kind) {
    if (!lpu) return false;
    app::MoTables t{*lpu};
    auto r = app::DEFMASTER(t, settings, mo, period, kind);
    return r.ok() && *r;
  };
  // Without the FNS table the year alone decides: 2009 gives false and 2010 true for every МО and
  // month. With the table, a failed lookup counts as not financed.
  env.financed = [fns, year](int mo, int month) {
    if (!fns) return year >= 2010;
    auto r = app::FINLPU(*fns, year, mo, month);
    return r.ok() && *r;
  };
  // Falls back to the key itself, so a contract without a text can still be told apart in the
  // views.
  env.financing_text = [smo, &settings](std::string_view key) {
    if (!smo) return std::string(key);
    app::InsurerTables t{*smo};
    auto r = app::SEEKSMOFIN(t, settings, key);
    return r.ok() ? *r : std::string(key);
  };
  env.insurer_name = [smo](int code) {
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
    if (!lpu) return std::string();
    auto r = app::SEEKTERLPU(*lpu, mo);
    return r.ok() ? *r : std::string();
  };
  env.progress = run.progress;
  storage::WorkArea* koeff = run.ws.find("KOEFF");
  storage::WorkArea* kft = run.ws.find("KFT");
  storage::WorkArea* plac = run.ws.find("PLAC");
  // Set only when all four tables are open, since the callback dereferences each of them without a
  // further test.
  if (lpu && koeff && kft && plac)
    env.expertise_coefficients = [lpu, koeff, kft, plac, &settings](int mo, int kind, const std::string& period)
        -> Result<std::vector<double>> {
      app::CoefficientTables t{*lpu, *koeff, *kft};
      auto k = app::DEFKOEFF(t, *plac, settings, mo, kind, period);
      if (!k) return k.take_error();
      std::vector<double> values;
      for (const app::ExpertiseKoef& e : *k) values.push_back(e.value);
      return values;
    };
  return env;
}

namespace {

struct Territory {
  int code = 0;
  std::string name;
};

// One view of the run: its rows, the suffix of its heading, the caption of
// column 1 and its menu text.
struct ViewOut {
  std::vector<reports::Row> rows;
  std::string suffix, caption, menu;
};

// The units the walk goes through: for typ 2 every child of row 0 in LPU, otherwise the single
// territory of the row LPU stands on. That second case depends on the position of LPU at the call.
Result<std::vector<Territory>> territories_of(storage::WorkArea& lpu, int typ) {
  std::vector<Territory> out;
  if (typ != 2) {
    auto code = app::read_int(lpu, "NPP");
    if (!code) return code.take_error();
    auto ter = app::SEEKTER(lpu, *code);
    if (!ter) return ter.take_error();
    // SEEKTER gives the name first and the code second, the reverse of the order of Territory's
    // fields.
    out.push_back({ter->second, ter->first});
    return out;
  }
  auto rows = forms::child_rows(lpu, 0);
  if (!rows) return rows.take_error();
  for (int code : *rows) {
    auto ter = app::SEEKTER(lpu, code);
    if (!ter) return ter.take_error();
    out.push_back({code, ter->first});
  }
  return out;
}

Status write_views(ReportRun& run, const Form9Choices& c, const std::string& head, const std::string& period,
                   std::vector<ViewOut> views) {
  const reports::ColumnSet base = form9_columns(c.vid, period);
  reports::ProgressScope window(run.table_progress);
  // A single view is written with number 0 and no menu; four views get the numbers 1 to 4 in the
  // order views_out made them.
  const bool menu = views.size() > 1;
  int n = 0;
  for (ViewOut& v : views) {
    // Each view starts from a fresh copy of the columns. A view with an empty caption relies on
    // this: it keeps the base caption instead of the one set for the view before it.
    reports::ColumnSet set = base;
    if (!v.caption.empty()) set.columns.front().caption = reports::always(v.caption);
    LORGIS_TRY(forms::write_table_view(run, menu ? ++n : 0, head + v.suffix, set, std::move(v.rows), v.menu,
                                       form9_conditions(period)));
  }
  // The views are shown first and what was written is deleted afterwards; the other way round
  // there would be nothing left to show.
  run.sink.show(c.vid == 2 ? 1102 : 1101);
  return run.sink.delete_written();
}

// The dates of the attachment reports bound the months they may show; a
// report outside them is refused with a message.
bool attachment_refused(ReportRun& run, const Form9Choices& c, const std::string& period) {
  if (c.vidatt <= 1) return false;
  // The period is the year followed by a two-digit month, so comparing text compares time:
  // "201003" comes before "201012". A month equal to either bound is accepted, and an empty bound
  // sets no limit.
  const bool before = !run.settings.CBEGATTACH.empty() && period < run.settings.CBEGATTACH;
  const bool after = !run.settings.CENDATTACH.empty() && period > run.settings.CENDATTACH;
  if (!before && !after) return false;
  run.dialog.tell(std::string("Сообщение| Извините, отчет по мед.услугам, оказанным|"_cp) + attachment_label(c.vidatt) +
                  std::string("|можно посмотреть только с декабря 2009г. по декабрь 2010г."_cp));
  return true;
}

// The heading of every view: the kind's words over the report's title.
Result<std::string> form9_heading(ReportRun& run, storage::WorkArea& lpu, const Form9Choices& c) {
  forms::TitleConditions tc;
  tc.report_kind = c.vidoth;
  tc.attach = c.vidatt;
  // The report by territory is passed as typ 1 with 10 where the others pass 9, so that number is
  // all that tells its title from the one of typ 1.
  auto title = certificate_title(run, lpu, c.quarter, c.typ == 2 ? 1 : c.typ, c.typ == 2 ? 10 : 9, tc);
  if (!title) return title.take_error();
  std::string full_title = *title;
  if (c.join_contracts) full_title += std::string("|(объединены договора по СМО)"_cp);
  return heading(c.vid, full_title, c.doplnoiden);
}

// What the walk over the territories gathers for the views.
struct Form9Walk {
  // Set at most once, before any table is gathered. It then chooses between two separate sets of
  // steps in add_mo, close_territory, finish_views and views_out, which have to agree on it.
  std::optional<int> insurer;  // none: all insurers
  bool asked = false, several = false;
  // ter_table starts empty for each territory, while region_table, the contracts and the views
  // grow over the whole walk.
  CertTable region_table, ter_table;
  ContractAccumulator contracts;
  Form9Views views;
};

// Asked once, at the first territory, when the report has several units:
// every insurer, or the one the user picks. False when none was picked.
bool choose_insurer(ReportRun& run, const Form9Choices& c, Form9Walk& w, std::size_t leaves) {
  if (w.asked) return true;
  w.asked = true;
  // Counted on the first territory only. That is enough for a report of one territory; the report
  // by territory is recognised by typ 2 wherever several is tested.
  w.several = leaves > 1;
  if (!w.several && c.typ != 2) return true;
  // Only answer 2, "Нет", leads to the choice of one insurer; any other answer leaves insurer
  // unset, which means all of them.
  if (run.dialog.ask(std::string("Запрос|Посмотрим Справку по ВСЕМ СМО?"_cp), std::string("~Да|~Нет "_cp), 1, 1) != 2)
    return true;
  w.insurer = run.pick_insurer ? run.pick_insurer() : std::nullopt;
  // No choice, or the code 0, ends the report.
  return w.insurer && *w.insurer != 0;
}

// One МО's settled table into the views and the accumulators of the walk.
void add_mo(const ViewSetup& v, const Form9Choices& c, const Territory& ter, CertTable& table, Form9Walk& w) {
  // Where the table goes depends on the report. With all insurers, a lone МО only gets its block;
  // several МО of one territory also feed the territory's sum, the contracts and the МО view. In
  // the report by territory an МО goes into ter_table alone, because there the territory is the
  // unit and close_territory feeds the rest. With three МО in a territory that makes three
  // additions to ter_table and one unit in the views.
  const bool by_territory = c.typ == 2;
  if (!w.insurer) {
    if ((c.typ == 1 && w.several) || by_territory) PWORK9_1(v, table, w.ter_table, ter.name);
    if (c.typ == 1 && w.several) PWORK9_2(v, ter.name, table, w.contracts, w.views.mo);
    if (!by_territory) certificate_block_rows(c.vid, table, w.views.mo_contract, v.width, c.vidatt, v.year);
  } else if (by_territory) {
    PWORK9_1(v, table, w.ter_table, ter.name);
  } else if (c.typ == 1) {
    PWORK9_21(c.vid, table, w.contracts);
  }
}

// A territory's table, in the report by territory, into the region and
// the views.
void close_territory(const ViewSetup& v, const Form9Choices& c, const std::string& region, Form9Walk& w) {
  // Repeats the steps of add_mo one level up, with the territory in the place of the МО and the
  // region in the place of the territory. It must run once per territory, after its last МО, or
  // the contracts would count the same figures again.
  if (!w.insurer) {
    PWORK9_1(v, w.ter_table, w.region_table, region);
    PWORK9_2(v, region, w.ter_table, w.contracts, w.views.mo);
    certificate_block_rows(c.vid, w.ter_table, w.views.mo_contract, v.width, c.vidatt, v.year);
  } else {
    PWORK9_21(c.vid, w.ter_table, w.contracts);
  }
}

// The МО of a territory in the order of the report: the selection as it
// is, a territory's МО by name.
Status territory_leaves(forms::TreeTables& tree, const Form9Choices& c, const Territory& ter,
                        std::vector<forms::Leaf>& leaves) {
  forms::LeafDataTest test;
  test.other = test.par = true;
  // The selection is taken in its own order and does not use the territory's code.
  if (c.typ == 0) return forms::selection_leaves(tree, 0, leaves, test);
  LORGIS_TRY(forms::territory_leaves(tree, ter.code, leaves, test));
  // Names are compared in upper case, so letter case does not affect the order; МО with equal
  // names keep the order the tree gave them.
  std::stable_sort(leaves.begin(), leaves.end(), [](const forms::Leaf& a, const forms::Leaf& b) {
    return xbase::upper(a.name) < xbase::upper(b.name);
  });
  return ok_status();
}

// The walk over the territories and their МО. False when the user picked
// no insurer: the report ends without views.
Result<bool> walk_territories(ReportRun& run, storage::WorkArea& lpu, EngineEnv& env, const Form9Choices& c,
                              const ViewSetup& v, const std::vector<Territory>& territories, Form9Walk& w) {
  const std::string period = run.settings.CSETYEAR + xbase::strzero(run.report.NBEG, 2, 0);
  const std::string region(std::string_view("Заречная область"_cp));
  forms::TreeTables tree(lpu, run.settings.CSETYEAR, run.report.NBEG, run.ws.find("VED"));
  tree.OTHER = run.ws.find("OTHER");
  tree.PAR = run.ws.find("PAR");
  for (const Territory& ter : territories) {
    std::vector<forms::Leaf> leaves;
    LORGIS_TRY(territory_leaves(tree, c, ter, leaves));
    // Can only be false at the first territory, before anything was gathered, so leaving here
    // drops no data.
    if (!choose_insurer(run, c, w, leaves.size())) return false;
    // The previous territory has been closed by now. In a report of one territory this runs once,
    // so its sum is still there for finish_views.
    w.ter_table = {};
    // The executors' methodology is kept for the МО of one territory.
    env.methodology_cache = {};
    app::PositionGuard by_code(lpu, 1);
    LORGIS_TRY(by_code.status());
    for (const forms::Leaf& leaf : leaves) {
      if (run.progress) run.progress(std::string_view(leaf.name).substr(0, 48));
      auto table = mo_table(run, env, c, leaf, ter.name, v.tmpl);
      if (!table) return table.take_error();
      // Comes before the test for an empty table, since an МО may have no rows left once the other
      // insurers' rows are gone.
      if (w.insurer) keep_insurer(c.vid, *table, *w.insurer);
      if (table->empty()) continue;
      if (c.vid == 2) clear_hospital_volumes(*table, period);
      add_mo(v, c, ter, *table, w);
    }
    // Restored here rather than at the end of the scope so that a failure can be returned, and
    // before the next territory's tree is read from LPU.
    LORGIS_TRY(by_code.restore());
    // A territory where no МО had data is left out of the region and of every view.
    if (c.typ == 2 && !w.ter_table.empty()) close_territory(v, c, region, w);
  }
  return true;
}

// The views closed at the end of the walk: the territory's or the
// region's block and the contract views.
void finish_views(const ViewSetup& v, const Form9Choices& c, Form9Walk& w) {
  // The closing block takes the sum one level above the units: the territory's for several МО, the
  // region's for several territories. When mo_contract is empty no unit had data, and nothing is
  // added, which lets SVOD9 report that there is nothing to show.
  const bool by_territory = c.typ == 2;
  if (!w.insurer) {
    if (((c.typ == 1 && w.several) || by_territory) && !w.views.mo_contract.empty())
      PWORK9_3(v, by_territory ? w.region_table : w.ter_table, w.contracts, w.views);
  } else if (c.typ >= 1) {
    PWORK9_31(v, w.contracts, w.views.contract_mo);
  }
}

// The views to write with their heading suffixes, column captions and
// menu texts: one insurer's contract view, the four views by МО or by
// territory, or the МО/contract view alone.
std::vector<ViewOut> views_out(const ViewSetup& v, const Form9Choices& c, const EngineEnv& env, Form9Walk& w) {
  // Moves the rows out of the walk's views, so it can be called once and anything that tests those
  // rows has to come before it. The conditions are those of finish_views: four views are offered
  // exactly where the contracts were gathered for all insurers.
  const bool by_territory = c.typ == 2;
  const std::string menu_head = std::string("Справка об оплате мед.услуг "_cp) +
                                std::string(c.vid == 2 ? "по стац."_cp : "по пол-ке"_cp);
  std::vector<ViewOut> out;
  if (w.insurer) {
    const std::string name = env.insurer_name ? env.insurer_name(*w.insurer) : std::to_string(*w.insurer);
    out.push_back({std::move(w.views.contract_mo),
                   std::string(by_territory ? "(в разрезе СМО/тер)|(СМО "_cp : "(в разрезе СМО/МО)|(СМО "_cp) + name +
                       ")",
                   std::string(by_territory ? "Наименование СМО,терр."_cp : "Наименование СМО,МО"_cp),
                   std::string("Справка об оплате мед.услуг по СМО "_cp) + name});
  } else if ((c.typ == 1 && w.several) || by_territory) {
    struct Texts {
      std::string_view suffix, caption, menu;
    };
    // The order of these texts is tied to the order of rows below, as one index picks from both:
    // index 1 pairs "(в разрезе СМО/МО)" with contract_mo. A view added or moved must be changed
    // in both text tables, in rows and in the loop's bound.
    const Texts by_mo[] = {{"(в разрезе МО/СМО)"_cp, "", "(МО/догов.СМО)"_cp},
                           {"(в разрезе СМО/МО)"_cp, "Наименование СМО,МО"_cp, "(догов.СМО/МО)"_cp},
                           {"", "Наименование СМО"_cp, "(догов.СМО)    "_cp},
                           {"", "Наименование МО"_cp, "(МО)          "_cp}};
    const Texts by_ter[] = {{"(в разрезе тер/СМО)"_cp, "", "(тер/догов.СМО)"_cp},
                            {"(в разрезе СМО/тер)"_cp, "Наименование СМО,терр."_cp, "(догов.СМО/тер)"_cp},
                            {"", "Наименование СМО"_cp, "(догов.СМО)    "_cp},
                            {"", "Наименование территории"_cp, "(тер)          "_cp}};
    std::vector<reports::Row> rows[] = {std::move(w.views.mo_contract), std::move(w.views.contract_mo),
                                        std::move(w.views.contract), print_rows(v, w.views.mo)};
    for (int i = 0; i < 4; ++i) {
      const Texts& t = (by_territory ? by_ter : by_mo)[i];
      out.push_back({std::move(rows[i]), std::string(t.suffix), std::string(t.caption), menu_head + std::string(t.menu)});
    }
  } else {
    out.push_back({std::move(w.views.mo_contract), {}, {}, std::string("Справка об оплате мед.услуг общ."_cp)});
  }
  return out;
}

}  // namespace

// Runs the report from the choices to the written views. A closed LPU table, a refused period, no
// insurer picked and no data all end in ok_status, so the caller sees an error only when a step
// really failed.
Status SVOD9(ReportRun& run, const Form9Choices& c) {
  storage::WorkArea* lpu = run.ws.find("LPU");
  if (lpu == nullptr) {
    forms::tell_table_not_open(run, "LPU");
    return ok_status();
  }
  // The МО list scopes LPU to its district; the run climbs to the
  // territories and walks other rows, so it sees the whole table. The
  // list gets its scope back however the run ends.
  app::ScopeOff unscoped(*lpu);
  const std::string period = run.settings.CSETYEAR + xbase::strzero(run.report.NBEG, 2, 0);
  if (attachment_refused(run, c, period)) return ok_status();
  auto head = form9_heading(run, *lpu, c);
  if (!head) return head.take_error();
  auto territories = territories_of(*lpu, c.typ);
  if (!territories) return territories.take_error();
  EngineEnv env = make_engine_env(run);
  // Set up once for the whole run: the template's layout gives the number of columns, and tables,
  // accumulators and views must all share it for their figures to add up column by column.
  ViewSetup v;
  v.kind = c.vid;
  v.tmpl = FMASNULL(c.vid == 2 ? Layout::kHospitalA : Layout::kPolyclinic);
  v.width = v.tmpl.data_columns();
  v.vidatt = c.vidatt;
  v.year = run.year();
  Form9Walk w;
  auto walked = walk_territories(run, *lpu, env, c, v, *territories, w);
  if (!walked) return walked.take_error();
  if (!*walked) return ok_status();
  finish_views(v, c, w);
  // With all insurers, mo_contract has rows as soon as one unit had data. With one insurer it is
  // never filled, and contract_mo alone tells whether anything was found.
  const bool shown = (!w.insurer && !w.views.mo_contract.empty()) || !w.views.contract_mo.empty();
  if (!shown) {
    run.dialog.tell(std::string("Сообщение|"_cp) + *head + std::string("|Нет данных по выбранным критериям!"_cp));
    return ok_status();
  }
  return write_views(run, c, *head, period, views_out(v, c, env, w));
}

void register_form_9() {
  forms::register_form_builder("SVOD9", [](ReportRun& run, const forms::ReportChoices& ch) {
    Form9Choices c;
    c.quarter = ch.KVART;
    c.typ = ch.TYP;
    // Any VID but 2 becomes 1, so the code above can test for 2 and treat the rest as outpatient
    // care.
    c.vid = ch.VID == 2 ? 2 : 1;
    c.vidoth = ch.VIDOTH;
    c.vidatt = ch.VIDATT;
    c.doplnoiden = ch.DOPLNOIDEN;
    c.join_contracts = ch.ALLDOGSMO;
    return SVOD9(run, c);
  });
}

}  // namespace lorgis::certificates
