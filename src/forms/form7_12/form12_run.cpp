// Form 12's run: the volumes of the selected МО by financing key, in two
// views, into the report output.
#include <algorithm>

#include "app/insurers.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"
#include "forms/form7_12/form12.h"
#include "forms/rows/mo_tree_walkers.h"
#include "forms/form7_12/forms_7_12.h"
#include "forms/road/report_titles.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

// Every number other than 2 and 3 means polyclinic, so an unexpected value does not fail.
VolumeKind kind_of(int nVid) {
  return nVid == 2 ? VolumeKind::kHospital : nVid == 3 ? VolumeKind::kParaclinic : VolumeKind::kPolyclinic;
}

// The leaves with statement rows (paraclinic rows for paraclinic care)
// under the selection; sorted by name unless the whole list is asked or
// there is one.
Result<std::vector<Leaf>> form12_leaves(ReportRun& run, storage::WorkArea& lpu, storage::WorkArea* data,
                                        int nTyp) {
  std::vector<Leaf> leaves;
  // A table that is not open gives no leaves rather than an error; the run then ends with the
  // message that there is no data.
  if (data == nullptr) return leaves;
  TreeTables tree(lpu);
  tree.year = run.settings.CSETYEAR;
  tree.NBEG = run.report.NBEG;
  LeafDataTest has_rows;
  has_rows.table = data;
  LORGIS_TRY(selection_leaves(tree, nTyp, leaves, has_rows));
  // The whole list must keep the order of the tree walk, because the view by МО opens a territory
  // heading at each change of territory and sorting by name would scatter them. Without the whole
  // list there are no such headings, and names can lead.
  if (!run.report.LTER && leaves.size() > 1)
    std::stable_sort(leaves.begin(), leaves.end(),
                     [](const Leaf& a, const Leaf& b) { return xbase::upper(a.name) < xbase::upper(b.name); });
  return leaves;
}

// The volumes of every leaf that has some, keys named.
Result<std::vector<MoVolumes>> gather(ReportRun& run, storage::WorkArea& lpu, app::InsurerTables& insurers,
                                      const std::vector<Leaf>& leaves, VolumeKind kind) {
  std::vector<MoVolumes> mos;
  storage::WorkArea* ved = run.ws.find("VED");
  storage::WorkArea* fns = run.ws.find("FNS");
  // The place groups are indexed from 0, one below the kind's number. A kind numbered 0 would wrap
  // to a huge index, which the range check below turns away.
  const std::size_t group = static_cast<std::size_t>(static_cast<int>(kind) - 1);
  // A missing table or place group also ends as an empty list, not as an error.
  if (ved == nullptr || fns == nullptr || group >= run.settings.APLACE1.size()) return mos;
  VolumeSource src{*ved, *fns, run.year(), run.report.NBEG, run.report.NEND, run.settings.APLACE1[group]};
  for (const Leaf& leaf : leaves) {
    // The progress callback is optional; the name it gets is cut to 48 bytes.
    if (run.progress) run.progress(std::string_view(leaf.name).substr(0, 48));
    MoVolumes mo;
    mo.code = leaf.code;
    mo.name = std::string(xbase::rtrim(leaf.name));
    auto ter = app::SEEKTER(lpu, leaf.code);
    if (!ter) return ter.take_error();
    mo.territory = ter->first;
    mo.territory_code = ter->second;
    LORGIS_TRY(sum_volumes(src, kind, mo));
    // Leaving here spares the insurer lookups for an МО without volumes and keeps it out of both
    // views.
    if (mo.empty()) continue;
    for (KeyVolumes& k : mo.keys) {
      // The text must be filled in before the views are built, because both of them sort by it.
      auto text = app::SEEKSMOFIN(insurers, run.settings, k.key);
      if (!text) return text.take_error();
      k.text = std::move(*text);
    }
    mos.push_back(std::move(mo));
  }
  return mos;
}


}  // namespace

// A table that is not open and a selection without volumes are told to the user and end with an OK
// status; failed reads and lookups are returned as errors. The volumes are gathered once and serve
// both views.
Status SVOD12(ReportRun& run, int nQuarter, int nTyp, int nVid) {
  storage::WorkArea* lpu = run.ws.find("LPU");
  storage::WorkArea* smo = run.ws.find("SMO");
  // When both tables are missing, only LPU is named.
  if (lpu == nullptr || smo == nullptr) {
    tell_table_not_open(run, lpu == nullptr ? "LPU" : "SMO");
    return ok_status();
  }
  const VolumeKind kind = kind_of(nVid);
  app::InsurerTables insurers{*smo};
  TitleSources ts{*lpu, &insurers, run.settings, run.report};
  auto title = FTITLE1(ts, nQuarter, nTyp, {});
  if (!title) return title.take_error();

  // The lookup may give null, which form12_leaves accepts. The table decides which leaves count as
  // having rows, so it has to follow the kind of care.
  auto leaves = form12_leaves(run, *lpu, run.ws.find(kind == VolumeKind::kParaclinic ? "PAR" : "VED"), nTyp);
  if (!leaves) return leaves.take_error();
  std::vector<MoVolumes> mos;
  {
    // The block confines the guard to the lookups by code in `gather`. The walk over LPU is
    // finished by then, so changing the order cannot disturb it.
    app::PositionGuard by_code(*lpu, 1);
    LORGIS_TRY(by_code.status());
    auto gathered = gather(run, *lpu, insurers, *leaves, kind);
    if (!gathered) return gathered.take_error();
    mos = std::move(*gathered);
  }
  // This test precedes the progress window and any output, so an empty report writes no view.
  if (mos.empty()) {
    run.dialog.tell(volume_no_data(kind, *title));
    return ok_status();
  }
  const bool whole_list = run.report.LTER;
  // The window stands while both views are made and the user chooses
  // between them.
  reports::ProgressScope window(run.table_progress);
  // The row builders take the list as const, so the first view leaves it intact for the second.
  LORGIS_TRY(write_table_view(run, 1, volume_title(kind, *title, false), volume_columns_by_mo(kind),
                        volume_rows_by_mo(mos, kind, whole_list), std::string("Объемы в разрезе МО, догов.СМО"_cp)));
  LORGIS_TRY(write_table_view(run, 2, volume_title(kind, *title, true), volume_columns_by_key(kind),
                        volume_rows_by_key(mos, kind, whole_list), std::string("Объемы в разрезе догов.СМО, МО"_cp)));
  run.sink.show(6);
  // The written views go only after `show` has returned, since the user chooses between them
  // there; a failed deletion becomes the result of the run.
  return run.sink.delete_written();
}

}  // namespace lorgis::forms
