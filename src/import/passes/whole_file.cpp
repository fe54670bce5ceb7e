// The whole-file stage of the driver and what its passes share.
#include "import/passes/whole_file.h"

#include "import/checks/dispensary/dispensary_cases.h"
#include "import/passes/whole_file_rows.h"

#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::import {

// Runs the duplicate and dispensary passes one after another and adds up their counts, stopping at
// the first that fails. What they share sits in PassArgs, where rows() yields one WorkingRows,
// either handed over by give_rows or scanned through each_record. settle_extra_beds runs on it
// once, before it is first returned, so ABED_DOP must be complete by then.
PassArgs::PassArgs(ImportContext& c, ImportEnv& e, storage::WorkArea& s, storage::WorkArea& m,
                   std::span<ProtocolFile, 3> l, const KeyedCopy& doc)
    : ctx(c), env(e), src(s), mek(m), lists(l), DOC(doc) {}

PassArgs::~PassArgs() = default;

void PassArgs::give_rows(std::unique_ptr<WorkingRows> rows) { given_ = std::move(rows); }

WorkingRows* PassArgs::rows(std::string_view title) {
  // Given rows count only while none are held: a give_rows after the first successful call is
  // never looked at.
  if (!rows_ && given_) {
    env.dialog.progress_start(title, 0);
    env.dialog.progress_end();
    rows_ = std::move(given_);
    settle_extra_beds(*rows_, ctx.file.ABED_DOP);
  } else if (!rows_) {
    auto r = std::make_unique<WorkingRows>();
    // rows_ is set only after a full scan, so a failed one leaves it null and the next call scans
    // again.
    if (Status st = read_working_rows(*this, title, *r); !st.ok()) return failed(st.error()), nullptr;
    rows_ = std::move(r);
    settle_extra_beds(*rows_, ctx.file.ABED_DOP);
  } else {
    // Read by an earlier pass: the window still names this one.
    env.dialog.progress_start(title, 0);
    env.dialog.progress_end();
  }
  return rows_.get();
}

bool PassArgs::write(int n, std::string_view text) {
  return FWRERRFILE(env, ctx.run.unattended(), lists[static_cast<std::size_t>(n - 1)], text);
}

// The code is padded to the key's width: 7 is looked up as three blanks and "7".
RowRef PassArgs::specialty(int code) const { return DOC.find(xbase::str(code, 4, 0)); }

long PassArgs::failed(const Error& e) {
  if (ctx.run.unattended())
    env.say("  " + e.describe());
  else
    env.dialog.tell(std::string("Сообщение|"_cp) + e.describe());
  return -1;
}

Status PassArgs::each_record(std::string_view title, const std::function<void(RecordView&)>& fn) {
  auto last = src.last_rec();
  if (!last.ok()) return last.take_error();
  env.dialog.progress_start(title, static_cast<long>(*last));
  RecordView r(src);
  Status st = ok_status();
  for (std::uint32_t n = 1; n <= *last; ++n) {
    st = src.go_to(n);
    // Leaves by break, not return, so that the progress window is closed on a failed read too.
    if (!st.ok()) break;
    fn(r);
    if (n % 1024 == 0) env.dialog.progress_step(static_cast<long>(n));
  }
  env.dialog.progress_end();
  return st;
}

long run_whole_file_passes(PassArgs& a, long dispensary_records, const DispensaryTables& disp) {
  ImportCounters& c = a.ctx.counts;
  c.dubl_guid1 = FDUBLGUID1(a);
  if (c.dubl_guid1 < 0) return -1;
  const int nvid = a.ctx.run.NVID;
  if (nvid == 1 || nvid == 2) {
    c.dubl_stac = FDUBLSTAC(a);
    if (c.dubl_stac < 0) return -1;
  }
  if (nvid == 1 && dispensary_records > 0) {
    c.disp_errors = FCHECKDISP(a, disp, dispensary_records);
    if (c.disp_errors < 0) return -1;
    long n = FDUBLDISP(a);
    // The count runs on through the calls: 2 from FDUBLDISP and one more of type 9 give 3. A
    // negative count skips the calls left.
    for (int typ : {9, 10})
      if (n >= 0) n = FDUBLDISP9(a, n, typ);
    if (n < 0) return -1;
    c.dubl_disp = n;
  }
  // A skipped pass adds whatever its counter already held.
  return c.disp_errors + c.dubl_stac + c.dubl_disp + c.dubl_guid1;
}

}  // namespace lorgis::import
