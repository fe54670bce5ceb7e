// Form 7's runs: the register of the selected МО's contracts (before
// 2010) and of the contracts for every МО (from 2010), into the report
// output.
#include <algorithm>

#include "app/lookup_guard.h"
#include "forms/form7_12/form7.h"
#include "forms/form7_12/forms_7_12.h"
#include "forms/road/report_titles.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

const std::string kRegister = std::string("Реестр договоров по финансированию"_cp);

// Each pointer is null when its area is not open. Both runs name a missing LPU or SMO to the
// operator and stop, while a missing FNS is treated as having no contracts.
struct Form7Tables {
  storage::WorkArea* LPU = nullptr;
  storage::WorkArea* FNS = nullptr;
  storage::WorkArea* SMO = nullptr;
};

Form7Tables form7_tables(ReportRun& run) {
  return {run.ws.find("LPU"), run.ws.find("FNS"), run.ws.find("SMO")};
}



// Dereferences LPU and SMO but not FNS, so the runs must test the first two before calling. The
// insurer tables are a local handed over by pointer, valid just for the FTITLE2 call.
Result<std::string> form7_title(ReportRun& run, Form7Tables& t, int nQuarter, int nTyp) {
  app::InsurerTables insurers{*t.SMO};
  TitleSources ts{*t.LPU, &insurers, run.settings, run.report};
  return FTITLE2(ts, nQuarter, nTyp, 7, {});
}

// Returns success: an empty selection is told to the operator and is not a failure of the run.
Status no_contracts(ReportRun& run, const std::string& title) {
  run.dialog.tell(std::string("Сообщение| Нет данных по выбранным критериям|"_cp) + title);
  return ok_status();
}

ContractQuery query(const ReportRun& run) {
  return {run.year(), run.report.NBEG, run.report.NEND, run.report.NCODSMO};
}

}  // namespace

Status SVOD7(ReportRun& run, int nQuarter, int nTyp) {
  Form7Tables t = form7_tables(run);
  if (t.LPU == nullptr || t.SMO == nullptr) {
    tell_table_not_open(run, t.LPU == nullptr ? "LPU" : "SMO");
    return ok_status();
  }
  // The title is made before FNS is tested because the no-data message carries it.
  auto title = form7_title(run, t, nQuarter, nTyp);
  if (!title) return title.take_error();
  if (t.FNS == nullptr) return no_contracts(run, *title);
  // Gathering moves through FNS, so its position is held from here. The explicit restore at the
  // end returns its own status, which lets a failed restoration reach the caller.
  app::PositionGuard fns_back(*t.FNS, 2);
  LORGIS_TRY(fns_back.status());

  TreeTables tree(*t.LPU);
  tree.year = run.settings.CSETYEAR;
  tree.NBEG = run.report.NBEG;
  std::vector<Leaf> leaves;
  LeafDataTest has_contracts;
  has_contracts.table = t.FNS;
  LORGIS_TRY(selection_leaves(tree, nTyp, leaves, has_contracts));
  const bool whole_list = run.report.LTER;
  // With LTER the leaves stay in the order selection_leaves gave them. Otherwise they go by name
  // without regard to case, and the stable sort keeps equal names in their earlier order.
  if (!whole_list && leaves.size() > 1)
    std::stable_sort(leaves.begin(), leaves.end(),
                     [](const Leaf& a, const Leaf& b) { return xbase::upper(a.name) < xbase::upper(b.name); });
  std::vector<ContractEntry> entries;
  for (const Leaf& leaf : leaves) {
    if (run.progress) run.progress(std::string_view(leaf.name).substr(0, 48));
    // The same vector goes to every call, so the emptiness test below speaks for all the leaves
    // together.
    LORGIS_TRY(gather_contracts(*t.FNS, leaf.code, query(run), entries));
  }
  if (entries.empty()) return no_contracts(run, *title);

  ContractNaming naming{*t.LPU, {*t.SMO}, run.settings};
  auto texts = contract_texts(naming, entries);
  if (!texts) return texts.take_error();
  // Measured once over all the texts, before either sort, so both views get the same column
  // widths.
  const ContractWidths w = contract_widths(*texts);
  const std::string head = kRegister + "|" + *title;
  const std::string by_mo = whole_list ? std::string("территории, МО, СМО"_cp) : std::string("МО, СМО"_cp);
  const std::string by_smo = whole_list ? std::string("СМО, территории, МО"_cp) : std::string("СМО, МО"_cp);
  const std::string across = std::string(" в разрезе "_cp);
  const bool single = one_mo(*texts);
  // Several МО with NCODSMO 0 give both views, and several with a chosen insurer, say 5, give the
  // second alone. A single МО gives the first alone.
  const bool view_by_smo = !single;
  // With every territory, one МО and one insurer the rules would offer no
  // view at all; the register by МО is shown then.
  const bool view_by_mo = (single && !whole_list) || run.report.NCODSMO == 0 || !view_by_smo;
  if (view_by_mo) {
    sort_by_mo(*texts);
    LORGIS_TRY(write_table_view(run, 1, head + ";" + across + by_mo + " )",
                          contract_columns(std::string("Наименование "_cp) + by_mo, w),
                          FILLPRN71(*texts, w, whole_list), kRegister + across + by_mo));
  }
  if (view_by_smo) {
    // Reorders the same vector in place. The first view's rows have already been built and handed
    // to the sink, so this sort must stay after that block.
    sort_by_insurer(*texts);
    LORGIS_TRY(write_table_view(run, 2, head + ";" + across + by_smo + " )",
                          contract_columns(std::string("Наименование "_cp) + by_smo, w),
                          FILLPRN72(*texts, w, whole_list), kRegister + across + by_smo));
  }
  // The views are shown before they are deleted; in the opposite order the viewer would have
  // nothing to open.
  run.sink.show(7);
  LORGIS_TRY(run.sink.delete_written());
  return fns_back.restore();
}

Status SVOD7_2010(ReportRun& run, int nQuarter) {
  Form7Tables t = form7_tables(run);
  if (t.LPU == nullptr || t.SMO == nullptr) {
    tell_table_not_open(run, t.LPU == nullptr ? "LPU" : "SMO");
    return ok_status();
  }
  auto title = form7_title(run, t, nQuarter, 0);
  if (!title) return title.take_error();
  if (t.FNS == nullptr) return no_contracts(run, *title);
  app::PositionGuard fns_back(*t.FNS, 2);
  LORGIS_TRY(fns_back.status());
  std::vector<ContractEntry> entries;
  // Code 0 stands in place of a leaf's code, so one call collects the contracts of every МО and no
  // tree or leaf list is needed.
  LORGIS_TRY(gather_contracts(*t.FNS, 0, query(run), entries));
  if (entries.empty()) return no_contracts(run, *title);
  ContractNaming naming{*t.LPU, {*t.SMO}, run.settings};
  auto texts = contract_texts(naming, entries);
  if (!texts) return texts.take_error();
  // Just the name and insurer widths are fitted to the data, from smofin_name and smo_name; the
  // other widths keep their defaults. Since max starts from the default, short names cannot narrow
  // a column below it.
  ContractWidths w;
  for (const ContractText& c : *texts) {
    w.name = std::max(w.name, static_cast<int>(c.smofin_name.size()));
    w.insurer = std::max(w.insurer, static_cast<int>(c.smo_name.size()));
  }
  sort_common_contracts(*texts);
  LORGIS_TRY(write_table_view(run, 1, kRegister + "|" + *title, contract_columns(std::string("Наименование СМО"_cp), w),
                        common_contract_rows(*texts), kRegister));
  run.sink.show(7);
  LORGIS_TRY(run.sink.delete_written());
  return fns_back.restore();
}

}  // namespace lorgis::forms
