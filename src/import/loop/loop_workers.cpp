// The record loop shared out over worker processes.
//
// Each worker is a copy of this process made just before the loop: it
// checks one slice of the working copy, writes the derived fields of its
// own records into the copy, and sends back everything else the loop
// produces (the protocol entries, the register's rows, the counts, the
// licence findings, the record state the run reads afterwards). The parent
// writes those in record order, so the files come out as the loop of one
// process leaves them.
//
// That holds only while every record's checks read nothing another slice
// changes. The slices are cut between cases, so that a case's records, which
// read one another, lie in one slice. A worker watches for the rest: a move
// onto a record of another slice, a write of any file but the copy, a read
// of the record state an earlier record leaves behind (unknown at the start
// of a slice), or state of the hospital stays. Any of these, or any failure
// of a worker, and every worker puts the copy's bytes back as they were;
// the parent then checks the file itself.
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include <unistd.h>

#include "app/lookup_guard.h"
#include "import/loop/record_slice.h"
#include "import/stays/stay_history.h"
#include "platform/file.h"
#include "platform/forked_worker.h"

namespace lorgis::import {

namespace {

// Fewer records than this a worker are checked faster by one process than
// the copies of it cost.
constexpr std::uint32_t kRecordsPerWorker = 8192;

// ---- the report's bytes -------------------------------------------------------

class ReportWriter {
 public:
  void u64(std::uint64_t v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }
  void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
  void text(std::string_view s) {
    u64(s.size());
    bytes_.append(s);
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class ReportReader {
 public:
  explicit ReportReader(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t u64() {
    std::uint64_t v = 0;
    if (at_ + sizeof v > bytes_.size()) {
      bad_ = true;
      return 0;
    }
    std::memcpy(&v, bytes_.data() + at_, sizeof v);
    at_ += sizeof v;
    return v;
  }
  std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
  std::string text() {
    const std::uint64_t n = u64();
    if (bad_ || n > bytes_.size() - at_) {
      bad_ = true;
      return {};
    }
    std::string s(bytes_.substr(at_, n));
    at_ += n;
    return s;
  }
  bool sound() const { return !bad_ && at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool bad_ = false;
};

// ---- the record state a record leaves to the next ---------------------------------

// The members of the record state the loop does not reset at each record.
template <typename Visit>
void each_carried(ImportRecord& r, Visit&& visit) {
  visit(r.DDATE_END);
  visit(r.DDATE_END0);
  visit(r.DVISIT_NXT);
  visit(r.CYM2);
  visit(r.LKSG);
  visit(r.LHMP);
  visit(r.CKSG_NUM2);
  visit(r.LMASTER2);
  visit(r.LPREDST);
  visit(r.CMEDUS_IDSRC);
  visit(r.NRECBEDFIRST);
  visit(r.LNOVSTAC);
}

void put_value(ReportWriter& w, const xbase::Date& d) { w.i64(d.julian()); }
void put_value(ReportWriter& w, const std::string& s) { w.text(s); }
void put_value(ReportWriter& w, bool b) { w.u64(b); }
void put_value(ReportWriter& w, std::uint32_t n) { w.u64(n); }
void get_value(ReportReader& r, xbase::Date& d) { d = xbase::Date::from_julian(static_cast<std::int32_t>(r.i64())); }
void get_value(ReportReader& r, std::string& s) { s = r.text(); }
void get_value(ReportReader& r, bool& b) { b = r.u64() != 0; }
void get_value(ReportReader& r, std::uint32_t& n) { n = static_cast<std::uint32_t>(r.u64()); }

// Each carried member as a slice leaves it: whether the slice assigned it,
// and then its value.
std::string carried_state(ImportRecord& record) {
  ReportWriter w;
  each_carried(record, [&](auto& member) {
    w.u64(member.known());
    if (member.known()) put_value(w, member.peek());
  });
  return w.take();
}

// The members a slice assigned take the value it left: the last slice
// that assigned one holds its value at the end of the file.
bool take_carried(ImportRecord& record, std::string_view state) {
  ReportReader r(state);
  each_carried(record, [&](auto& member) {
    if (r.u64() == 0) return;
    std::remove_cvref_t<decltype(member.peek())> value{};
    get_value(r, value);
    member = std::move(value);
  });
  return r.sound();
}

// ---- what a worker keeps --------------------------------------------------------

class KeptFindings final : public FindingsOut {
 public:
  bool entry(ProtocolList list, const std::string& text) override {
    entries.emplace_back(list, text);
    return true;
  }
  Status mek_row(const MekRow& row) override {
    rows.push_back(row);
    return ok_status();
  }
  std::vector<std::pair<ProtocolList, std::string>> entries;
  std::vector<MekRow> rows;
};

// The counters of the run (a slice reports each as the difference it made)
// and its flags (a slice reports each as it left it).
std::vector<long*> counters_of(ImportCounters& c) {
  std::vector<long*> out{&c.NOK, &c.NBRAK, &c.NOBR, &c.NKOLEDIT, &c.disp_errors, &c.dubl_stac, &c.dubl_disp, &c.dubl_guid1};
  for (auto* a : {&c.ADELETED, &c.ABRAKDELETED})
    for (long& n : *a) out.push_back(&n);
  for (auto* a : {&c.AFIX_NAT, &c.ABRAKFIX_NAT})
    for (long& n : *a) out.push_back(&n);
  return out;
}
std::vector<bool*> flags_of(ImportCounters& c) { return {&c.LERRDELETED, &c.LTAR1_S, &c.LTAR2_S, &c.LSUM_DOP}; }
// A member added to the counters must be added to the lists above.
static_assert(sizeof(ImportCounters) == sizeof(long) * (8 + 3 + 3 + 4 + 4) + sizeof(long),
              "ImportCounters changed: hand its new members on in counters_of/flags_of");

struct SliceReport {
  bool usable = false;
  std::string why;  // when not usable
  bool sorted_orders = false;  // the slice sorted the orders of the copy (or tried to)
  LoopResult result;
  ImportCounters counts;
  std::vector<LicenceFinding> licences;  // those the slice added
  std::vector<std::pair<ProtocolList, std::string>> entries;
  std::vector<MekRow> rows;
  std::string carried;  // carried_state() at the slice's end
  // The hospital stays: how many the slice numbered, the additional-payment
  // beds it paired with their main beds, and the bed groups of its last
  // stay split, if it split one.
  long stays = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> extra_beds;
  bool split = false;
  std::vector<std::pair<std::uint32_t, int>> groups;
};

std::string encode(SliceReport& r) {
  ReportWriter w;
  w.u64(r.usable);
  w.text(r.why);
  w.u64(r.sorted_orders);
  w.i64(r.result.records);
  w.i64(r.result.other_mo);
  w.i64(r.result.dispensary);
  for (long* n : counters_of(r.counts)) w.i64(*n);
  for (bool* b : flags_of(r.counts)) w.u64(*b);
  w.u64(r.licences.size());
  for (const LicenceFinding& f : r.licences) {
    w.text(f.key);
    w.text(f.text);
    w.text(f.group);
  }
  w.u64(r.entries.size());
  for (const auto& [list, text] : r.entries) {
    w.u64(static_cast<std::uint64_t>(list));
    w.text(text);
  }
  w.u64(r.rows.size());
  for (const MekRow& m : r.rows) {
    w.u64(m.n_rec);
    w.text(m.guid1);
    w.i64(m.mek_id);
    w.i64(m.npp_err);
    w.text(m.comment);
    w.i64(m.prizn);
    w.i64(m.s_tip);
  }
  w.text(r.carried);
  w.i64(r.stays);
  w.u64(r.extra_beds.size());
  for (const auto& [extra, main] : r.extra_beds) {
    w.u64(extra);
    w.u64(main);
  }
  w.u64(r.split);
  w.u64(r.groups.size());
  for (const auto& [bed, group] : r.groups) {
    w.u64(bed);
    w.i64(group);
  }
  return w.take();
}

bool decode(std::string_view bytes, SliceReport& r) {
  ReportReader in(bytes);
  r.usable = in.u64() != 0;
  r.why = in.text();
  r.sorted_orders = in.u64() != 0;
  r.result.records = in.i64();
  r.result.other_mo = in.i64();
  r.result.dispensary = in.i64();
  for (long* n : counters_of(r.counts)) *n = in.i64();
  for (bool* b : flags_of(r.counts)) *b = in.u64() != 0;
  for (std::uint64_t n = in.u64(), i = 0; i < n && i < bytes.size(); ++i) {
    LicenceFinding f;
    f.key = in.text();
    f.text = in.text();
    f.group = in.text();
    r.licences.push_back(std::move(f));
  }
  for (std::uint64_t n = in.u64(), i = 0; i < n && i < bytes.size(); ++i) {
    const auto list = static_cast<ProtocolList>(in.u64());
    r.entries.emplace_back(list, in.text());
  }
  for (std::uint64_t n = in.u64(), i = 0; i < n && i < bytes.size(); ++i) {
    MekRow m;
    m.n_rec = static_cast<std::uint32_t>(in.u64());
    m.guid1 = in.text();
    m.mek_id = static_cast<int>(in.i64());
    m.npp_err = static_cast<long>(in.i64());
    m.comment = in.text();
    m.prizn = static_cast<int>(in.i64());
    m.s_tip = static_cast<int>(in.i64());
    r.rows.push_back(std::move(m));
  }
  r.carried = in.text();
  r.stays = static_cast<long>(in.i64());
  for (std::uint64_t n = in.u64(), i = 0; i < n && i < bytes.size(); ++i) {
    const auto extra = static_cast<std::uint32_t>(in.u64());
    r.extra_beds.emplace_back(extra, static_cast<std::uint32_t>(in.u64()));
  }
  r.split = in.u64() != 0;
  for (std::uint64_t n = in.u64(), i = 0; i < n && i < bytes.size(); ++i) {
    const auto bed = static_cast<std::uint32_t>(in.u64());
    r.groups.emplace_back(bed, static_cast<int>(in.i64()));
  }
  return in.sound();
}

// ---- the slices -------------------------------------------------------------------

// Where the file is cut: each cut lies between two cases (no case has
// records on both sides of it). The workers take the records before the
// tail, in slices that start at record 1 and at each of `starts`; the
// parent checks the tail, the last case or so, itself, so that the record
// state the loop leaves after the last record is its own. Records that
// name no case (a blank GUID2) join none.
struct Cuts {
  std::vector<std::uint32_t> starts;
  std::uint32_t tail = 0;  // 0: no cut found
};

// The last record of each record's case, from GUID2 read once through
// the copy: records with one GUID2 make one case, whatever their order.
// Cases are told apart by a hash of GUID2: two that share one count as one,
// which only leaves a clean cut out.
std::vector<std::uint32_t> case_ends(std::vector<CaseKey> named, std::uint32_t records) {
  std::vector<std::uint32_t> end(std::size_t{records} + 1);
  for (std::uint32_t r = 1; r <= records; ++r) end[r] = r;
  std::sort(named.begin(), named.end(), [](const CaseKey& x, const CaseKey& y) {
    return x.guid2_hash != y.guid2_hash ? x.guid2_hash < y.guid2_hash : x.recno < y.recno;
  });
  for (std::size_t p = 0; p < named.size();) {
    std::size_t q = p + 1;
    while (q < named.size() && named[q].guid2_hash == named[p].guid2_hash) ++q;
    for (std::size_t i = p; i < q; ++i) end[named[i].recno] = named[q - 1].recno;
    p = q;
  }
  return end;
}

// The same from GUID2 read through the copy, where the copy's own keys
// (ImportFileStage::case_keys) are not to be had.
Result<std::vector<std::uint32_t>> case_ends(storage::WorkArea& src, std::uint32_t records) {
  storage::DbfTable& table = src.table();
  const int slot = table.field_slot("GUID2");
  std::vector<CaseKey> named;
  if (slot < 0) return case_ends(std::move(named), records);
  named.reserve(records);
  app::PositionGuard keep(src, 0);
  LORGIS_TRY(keep.status());
  for (std::uint32_t r = 1; r <= records; ++r) {
    LORGIS_TRY(src.go_to(r));
    add_case_key(named, table.field_raw(slot), r);
  }
  LORGIS_TRY(keep.restore());
  return case_ends(std::move(named), records);
}

// The same from the orders of the copy, whose case order groups the
// records (those not deleted) by GUID2.
std::vector<std::uint32_t> case_ends(const StayOrders& o, std::uint32_t records) {
  std::vector<std::uint32_t> end(std::size_t{records} + 1);
  for (std::uint32_t r = 1; r <= records; ++r) end[r] = r;
  for (std::size_t p = 0; p < o.by_case.size();) {
    std::size_t q = p + 1;
    const std::string_view guid2 = o.case_guid2[p];
    while (q < o.by_case.size() && o.case_guid2[q] == guid2) ++q;
    if (guid2.find_first_not_of(' ') != std::string_view::npos) {
      std::uint32_t hi = 0;
      for (std::size_t i = p; i < q; ++i) hi = std::max(hi, o.by_case[i]);
      for (std::size_t i = p; i < q; ++i)
        if (o.by_case[i] <= records) end[o.by_case[i]] = hi;
    }
    p = q;
  }
  return end;
}

Cuts cut_between_cases(const std::vector<std::uint32_t>& case_end, std::uint32_t records, std::uint32_t workers) {
  // A cut before record b is clean when every case met before b ends before it.
  std::vector<std::uint32_t> clean;
  std::uint32_t reach = 0;
  for (std::uint32_t b = 2; b <= records; ++b) {
    reach = std::max(reach, case_end[b - 1]);
    if (reach < b) clean.push_back(b);
  }
  Cuts cuts;
  if (clean.empty()) return cuts;
  cuts.tail = clean.back();
  std::size_t at = 0;
  for (std::uint32_t k = 1; k < workers; ++k) {
    const std::uint64_t share = std::uint64_t{cuts.tail - 1} * k / workers + 1;
    while (at < clean.size() && clean[at] < share) ++at;
    if (at + 1 >= clean.size()) break;  // the tail's cut is no slice's start
    if (cuts.starts.empty() || clean[at] > cuts.starts.back()) cuts.starts.push_back(clean[at]);
  }
  return cuts;
}

// A hospital stay joins its records as a case does: the last record of
// each stay becomes the end of each of its records.
void stays_end_together(const StayOrders& o, std::vector<std::uint32_t>& end) {
  for (const StayOrders::Span& stay : o.stays) {
    std::uint32_t hi = 0;
    for (std::uint32_t p = stay.begin; p < stay.end; ++p) hi = std::max(hi, o.by_stay[p]);
    for (std::uint32_t p = stay.begin; p < stay.end; ++p)
      if (o.by_stay[p] < end.size()) end[o.by_stay[p]] = std::max(end[o.by_stay[p]], hi);
  }
}

// The number each slice's first stay follows: in a hospital file, the loop
// numbers every stay where it meets its first record, so the stays that
// begin before the slice have taken the numbers before it. The workers
// tell whether that held (share_out).
std::vector<long> first_stay_numbers(const ImportContext& ctx, const StayOrders* o, const Cuts& cuts) {
  std::vector<long> numbers(cuts.starts.size(), ctx.file.NID_GOSPIT);
  if (o == nullptr) return numbers;
  std::vector<std::uint32_t> firsts;
  firsts.reserve(o->stays.size());
  for (const StayOrders::Span& stay : o->stays) {
    std::uint32_t lo = UINT32_MAX;
    for (std::uint32_t p = stay.begin; p < stay.end; ++p) lo = std::min(lo, o->by_stay[p]);
    firsts.push_back(lo);
  }
  std::sort(firsts.begin(), firsts.end());
  for (std::size_t k = 1; k < numbers.size(); ++k)
    numbers[k] += static_cast<long>(std::lower_bound(firsts.begin(), firsts.end(), cuts.starts[k - 1]) - firsts.begin());
  return numbers;
}

// In the worker: checks the slice and reports.
std::string check_as_worker(ImportContext& ctx, ImportEnv& env, RecordLoopFiles& files, ReferenceData& ref,
                            std::uint32_t first, std::uint32_t last, long stay_number, xbase::Date today) {
  storage::DbfTable& copy = files.src.table();
  SliceReport report;
  const std::size_t licences_before = ctx.file.licence_findings.size();
  const std::size_t dop = ctx.file.ABED_DOP.size();
  const std::uint32_t splits = ctx.file.stay_splits;
  // The stays before the slice have taken the numbers up to this one.
  ctx.file.NID_GOSPIT = stay_number;
  ctx.file.slice.first = first;
  ctx.file.slice.last = last;
  const ImportCounters counts_before = ctx.counts;
  const std::uint32_t sorts = ctx.file.stay_order_sorts;
  if (Status st = copy.confine(first, last); !st.ok()) {
    report.why = st.error().describe();
    return encode(report);
  }
  platform::confine_writes_to(copy.file_handle());
  if (first > 1) ctx.record.forget_carried();
  KeptFindings kept;
  LoopSlice slice;
  slice.first = first;
  slice.last = last;
  slice.out = &kept;
  slice.today = today;
  slice.stop = [&] {
    return copy.escaped_at() != 0 || platform::writes_refused() || ctx.record.read_carried_while_unknown() ||
           ctx.file.slice.crossed;
  };
  files.passed = {};
  Result<LoopResult> done = check_slice(ctx, env, files, ref, slice);
  Status flushed = files.src.commit();
  if (flushed.ok()) flushed = copy.flush_held();
  report.sorted_orders = ctx.file.stay_order_sorts != sorts;
  if (!done.ok()) {
    report.why = done.error().describe();
  } else if (!flushed.ok()) {
    report.why = flushed.error().describe();
  } else if (copy.escaped_at() != 0) {
    report.why = "record " + std::to_string(copy.escaped_at()) + " of another slice";
  } else if (platform::writes_refused()) {
    report.why = "a write of another file";
  } else if (ctx.record.read_carried_while_unknown()) {
    report.why = "the state of an earlier record";
  } else if (done->end != LoopEnd::kDone) {
    report.why = "stopped";
  } else if (ctx.file.slice.crossed) {
    report.why = "a question about records of another slice";
  } else {
    report.usable = true;
    report.result = *done;
    report.counts = ctx.counts;
    ImportCounters start = counts_before;
    const std::vector<long*> was = counters_of(start), now = counters_of(report.counts);
    for (std::size_t i = 0; i < now.size(); ++i) *now[i] -= *was[i];
    report.licences.assign(ctx.file.licence_findings.begin() + static_cast<std::ptrdiff_t>(licences_before),
                           ctx.file.licence_findings.end());
    report.entries = std::move(kept.entries);
    report.rows = std::move(kept.rows);
    report.carried = carried_state(ctx.record);
    report.stays = ctx.file.NID_GOSPIT - stay_number;
    report.extra_beds.assign(ctx.file.ABED_DOP.begin() + static_cast<std::ptrdiff_t>(dop), ctx.file.ABED_DOP.end());
    report.split = ctx.file.stay_splits != splits;
    if (report.split) report.groups = ctx.file.AGRPBED;
  }
  return encode(report);
}

// Checks the slices before the tail in workers and collects their
// reports: true when all of them are usable and the copy keeps what they
// wrote, false when they gave it back (the reports tell why).
Result<bool> share_out(ImportContext& ctx, ImportEnv& env, RecordLoopFiles& files, ReferenceData& ref,
                       const Cuts& cuts, const std::vector<long>& stay_numbers, xbase::Date today,
                       std::vector<SliceReport>& reports) {
  reports.clear();
  // Nothing of the copy held in memory may reach it from a worker's copy.
  if (!files.src.commit().ok() || !files.src.table().flush_held().ok() || !files.mek.commit().ok()) return false;

  std::vector<std::unique_ptr<platform::ForkedWorker>> running;
  std::uint32_t first = 1;
  bool started = true;
  for (std::size_t k = 0; k < cuts.starts.size(); ++k) {
    const std::uint32_t next = cuts.starts[k], last = next - 1;
    const long number = stay_numbers[k];
    auto worker = platform::ForkedWorker::start(
        [&, first, last, number] { return check_as_worker(ctx, env, files, ref, first, last, number, today); },
        [&](platform::ForkedWorker::Verdict v) {
          storage::DbfTable& copy = files.src.table();
          if (v == platform::ForkedWorker::Verdict::kUndo) {
            if (!copy.undo_confined().ok()) ::_exit(2);
          }
        });
    if (!worker.ok()) {
      started = false;
      break;
    }
    running.push_back(std::move(*worker));
    first = next;
  }

  reports.resize(running.size());
  bool usable = started;
  bool reported = true;
  for (std::size_t k = 0; k < running.size(); ++k) {
    auto bytes = running[k]->report();
    if (!bytes.ok() || !decode(*bytes, reports[k])) {
      reported = false;
      usable = false;
      continue;
    }
    if (!reports[k].usable) usable = false;
  }
  // Each slice numbered its stays on from the number it was given: those
  // are the numbers of one process only if each began where the one
  // before it ended.
  for (std::size_t k = 0; usable && k + 1 < reports.size(); ++k)
    if (stay_numbers[k] + reports[k].stays != stay_numbers[k + 1]) usable = false;
  const auto verdict = usable ? platform::ForkedWorker::Verdict::kKeep : platform::ForkedWorker::Verdict::kUndo;
  bool settled = true;
  for (auto& w : running) settled = w->settle(verdict).ok() && settled;
  running.clear();
  // The parent's view of the copy is older than the workers' writes.
  Status fresh = files.src.table().records_changed_elsewhere();
  if (!reported || !settled || !fresh.ok()) {
    // A worker gone without its report or its undo leaves the copy in doubt.
    return Result<bool>(make_error(ErrorKind::kInternal, "a worker process of the check failed"));
  }
  return usable;
}

}  // namespace

std::optional<Result<LoopResult>> check_in_workers(ImportContext& ctx, ImportEnv& env, RecordLoopFiles& files,
                                                   ReferenceData& ref) {
  // The interactive run shows its progress and takes the operator's stop
  // record by record.
  if (!ctx.run.unattended()) return std::nullopt;
  auto count = files.src.last_rec();
  if (!count.ok()) return std::nullopt;
  const std::uint32_t records = *count;
  std::uint32_t workers = env.loop_workers > 0 ? static_cast<std::uint32_t>(env.loop_workers)
                                               : std::min<std::uint32_t>(static_cast<std::uint32_t>(platform::available_processors()),
                                                                         records / kRecordsPerWorker);
  workers = std::min(workers, records);
  if (workers < 2) return std::nullopt;

  const xbase::Date today = env.today ? env.today() : xbase::Date();
  RecordView rec(files.src);
  LoopState state;
  CheckArgs a{ctx, rec, ref, state, today};
  // Every record of a hospital file reads its stay through the orders,
  // which tell its cases too; another file is read for GUID2 alone.
  const bool hospital = ctx.run.NVID == 2;
  std::vector<std::uint32_t> ends;
  bool orders_sorted = false;
  auto sort_orders = [&]() -> const StayOrders* {
    auto orders = file_orders(a);
    if (!orders.ok()) return nullptr;
    if (ends.empty()) ends = case_ends(**orders, records);
    stays_end_together(**orders, ends);
    orders_sorted = true;
    return *orders;
  };
  if (hospital) {
    if (sort_orders() == nullptr) return std::nullopt;
  } else if (std::optional<CaseKeys>& taken = ctx.file.case_keys;
             taken && taken->records == records) {
    ends = case_ends(std::move(taken->keys), records);
  } else {
    auto read = case_ends(files.src, records);
    if (!read.ok()) return std::nullopt;
    ends = std::move(*read);
  }
  ctx.file.case_keys.reset();

  Cuts cuts;
  std::vector<long> numbers;
  bool renumbered = false;
  std::vector<SliceReport> reports;
  for (;;) {
    if (numbers.empty()) {
      cuts = cut_between_cases(ends, records, workers);
      if (cuts.starts.empty()) return std::nullopt;
      cuts.starts.push_back(cuts.tail);
      numbers = first_stay_numbers(ctx, hospital ? &ctx.file.stay_orders : nullptr, cuts);
    }
    auto shared = share_out(ctx, env, files, ref, cuts, numbers, today, reports);
    if (!shared.ok()) return Result<LoopResult>(shared.take_error());
    if (*shared) break;
    const bool all_usable = std::all_of(reports.begin(), reports.end(), [](const SliceReport& r) { return r.usable; });
    if (std::any_of(reports.begin(), reports.end(), [](const SliceReport& r) { return r.sorted_orders; }) &&
        !orders_sorted) {
      // The slices that walk appeals or dialysis sort the orders of the
      // whole copy; sorted here once, every worker has them.
      if (sort_orders() == nullptr) return std::nullopt;
      numbers.clear();
    } else if (all_usable && !renumbered) {
      // Only the stays' numbers were wrong: each slice now starts where
      // the one before it ended.
      for (std::size_t k = 0; k + 1 < numbers.size(); ++k) numbers[k + 1] = numbers[k] + reports[k].stays;
      renumbered = true;
    } else {
      return std::nullopt;
    }
  }

  // The findings in record order, as the loop of one process writes them.
  std::unique_ptr<FindingsOut> lists = lists_out(ctx, env, files);
  LoopResult total;
  for (SliceReport& r : reports) {
    total.records += r.result.records;
    total.other_mo += r.result.other_mo;
    total.dispensary += r.result.dispensary;
    const std::vector<long*> to = counters_of(ctx.counts), by = counters_of(r.counts);
    for (std::size_t i = 0; i < to.size(); ++i) *to[i] += *by[i];
    const std::vector<bool*> set = flags_of(ctx.counts), seen = flags_of(r.counts);
    for (std::size_t i = 0; i < set.size(); ++i) *set[i] = *set[i] || *seen[i];
    std::vector<LicenceFinding>& list = ctx.file.licence_findings;
    for (LicenceFinding& f : r.licences)
      if (std::none_of(list.begin(), list.end(), [&](const LicenceFinding& g) { return g.key == f.key; }))
        list.push_back(std::move(f));
    if (!take_carried(ctx.record, r.carried))
      return Result<LoopResult>(make_error(ErrorKind::kInternal, "a worker's report was damaged"));
    for (const MekRow& row : r.rows)
      if (Status st = lists->mek_row(row); !st.ok()) return Result<LoopResult>(st.error());
    for (const auto& [list_of, text] : r.entries)
      if (!lists->entry(list_of, text)) {
        total.end = LoopEnd::kWriteFailed;
        return Result<LoopResult>(total);
      }
  }
  for (SliceReport& r : reports) {
    for (const auto& [extra, main] : r.extra_beds) add_bed_dop(ctx, extra, main);
    if (r.split) {
      ctx.file.AGRPBED = std::move(r.groups);
      ++ctx.file.stay_splits;
    }
  }
  ctx.file.NID_GOSPIT = numbers.back() + reports.back().stays;
  env.loop_workers_used = static_cast<int>(reports.size());
  // The rows the loop hands on as it passes records would not be whole.
  files.passed = {};
  // The tail, with the record state the slices left, as the loop of one
  // process meets it: it ends the loop where that loop ends.
  LoopSlice tail;
  tail.first = cuts.tail;
  tail.today = today;
  Result<LoopResult> rest = check_slice(ctx, env, files, ref, tail);
  if (!rest.ok()) return rest;
  total.records += rest->records;
  total.other_mo += rest->other_mo;
  total.dispensary += rest->dispensary;
  total.end = rest->end;
  return Result<LoopResult>(total);
}

}  // namespace lorgis::import
