// The DBF table: create, open and close, the current record buffer, appends
// and commits under the locks, and the held and read-ahead modes.
#include "storage/dbf.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cstring>

#include "platform/clock.h"
#include "platform/error_codes.h"
#include "storage/dbf_locks.h"
#include "storage/dbf_value.h"
#include "storage/swap_journal.h"

namespace lorgis::storage {

namespace pf = lorgis::platform;

namespace {

void set_today(DbfHeader& h) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  h.update_year = 1900 + tm.tm_year;
  h.update_month = tm.tm_mon + 1;
  h.update_day = tm.tm_mday;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Folder and memo file name that belong to a table path: same stem, the
// extension .DBT in the case of the table's extension.
void memo_name(const std::string& path, std::string* folder, std::string* name) {
  std::size_t slash = path.rfind('/');
  *folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = base.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : base.substr(dot + 1);
  std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
  bool lower = std::any_of(ext.begin(), ext.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  *name = stem + (lower ? ".dbt" : ".DBT");
}

std::string join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

}  // namespace

Error DbfTable::table_error(ErrorKind kind, std::string message, std::string operation, int gen,
                            int sub) const {
  Error e = make_error(kind, std::move(message), path_, std::move(operation));
  e.gen_code = gen;
  e.sub_code = sub;
  return e;
}

Status DbfTable::take_open_lock() {
  const bool exclusive = mode_ == ShareMode::kExclusive;
  Status s = file_->try_lock(kOpenLockRange, exclusive ? pf::LockKind::kExclusive : pf::LockKind::kShared);
  if (s.ok() && exclusive) {
    s = file_->try_lock(kFileLockRange, pf::LockKind::kExclusive);
    if (!s.ok()) (void)file_->unlock(kOpenLockRange);
  }
  if (s.ok()) return s;
  Error e = s.take_error();
  if (e.kind != ErrorKind::kLock) return e;
  // Another process has the table open in a way that excludes ours: the
  // classic sharing violation, which the caller may retry.
  Error out = table_error(ErrorKind::kOpen,
                          exclusive ? "table is open in another process" : "table is open exclusively elsewhere",
                          "open", pf::kEgOpen, pf::kSubOpen);
  out.os_error = e.os_error;
  out.can_retry = true;
  return out;
}

Result<std::unique_ptr<DbfTable>> DbfTable::create(const std::string& path, const std::vector<FieldSpec>& specs,
                                                   const pf::FileOpener& opener) {
  auto fields = layout_fields(specs, path);
  if (!fields.ok()) return fields.take_error();
  std::unique_ptr<DbfTable> t(new DbfTable);
  t->path_ = path;
  t->mode_ = ShareMode::kExclusive;
  t->opener_ = opener;
  // Open an existing file without truncating it first, so that a table
  // somebody else has open is refused instead of destroyed.
  auto f = pf::file_exists(path) ? opener.open(path, pf::OpenMode::kReadWrite)
                                 : opener.create(path, pf::CreateMode::kNew);
  if (!f.ok()) return f.take_error();
  t->file_ = std::move(*f);
  LORGIS_TRY(t->take_open_lock());
  LORGIS_TRY(t->file_->truncate(0));

  DbfHeader& h = t->header_;
  h.fields = std::move(*fields);
  h.version = h.has_memo() ? kDbfVersionMemo : kDbfVersionPlain;
  h.record_count = 0;
  h.header_length = static_cast<std::uint32_t>(kDbfHeaderSize + kDbfFieldSize * h.fields.size() + 1);
  h.record_length = static_cast<std::uint32_t>(h.fields.back().offset + h.fields.back().length);
  t->index_names();
  set_today(h);
  std::string bytes = build_dbf_header(h);
  bytes.push_back(static_cast<char>(kDbfEofMark));
  LORGIS_TRY(t->file_->write_at(0, bytes.data(), bytes.size()));
  t->count_settled_ = true;
  if (h.has_memo()) {
    std::string folder, name;
    memo_name(path, &folder, &name);
    auto m = DbtFile::create(pf::path_in_folder(folder, name), opener);
    if (!m.ok()) return m.take_error();
    t->memo_ = std::move(*m);
  }
  t->buf_.assign(h.record_length, ' ');
  t->record_in_buf();
  t->recno_ = 1;
  t->eof_ = true;
  return t;
}

Result<std::unique_ptr<DbfTable>> DbfTable::open(const std::string& path, ShareMode mode,
                                                 const pf::FileOpener& opener) {
  return open_as(path, mode, opener, false);
}

Result<std::unique_ptr<DbfTable>> DbfTable::open_for_repair(const std::string& path, const pf::FileOpener& opener) {
  return open_as(path, ShareMode::kExclusive, opener, true);
}

Result<std::unique_ptr<DbfTable>> DbfTable::open_as(const std::string& path, ShareMode mode,
                                                    const pf::FileOpener& opener, bool repair) {
  // A conversion that died between replacing the memo file and the table
  // left a journal: the pair is completed before either file is read.
  LORGIS_TRY(finish_swap(swap_journal_path(path)));
  std::unique_ptr<DbfTable> t(new DbfTable);
  t->path_ = path;
  t->mode_ = mode;
  t->opener_ = opener;
  t->repair_ = repair;
  auto f = opener.open(path, mode == ShareMode::kReadOnly ? pf::OpenMode::kReadOnly : pf::OpenMode::kReadWrite);
  if (!f.ok()) return f.take_error();
  t->file_ = std::move(*f);
  LORGIS_TRY(t->take_open_lock());

  auto size = t->file_->size();
  if (!size.ok()) return size.take_error();
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(*size, 65536)), '\0');
  LORGIS_TRY(t->file_->read_exact(0, head.data(), head.size()));
  auto h = parse_dbf_header(head, *size, path);
  if (!h.ok()) return h.take_error();
  t->header_ = std::move(*h);
  t->index_names();
  if (!repair) LORGIS_TRY(t->refuse_uncounted("open", mode == ShareMode::kExclusive));

  bool memo_fields = false;
  for (const auto& fd : t->header_.fields) memo_fields |= fd.type == 'M' && fd.length == 10;
  if (memo_fields) {
    std::string folder, name;
    memo_name(path, &folder, &name);
    auto where = pf::resolve_in_folder(folder, name);
    if (!where.ok()) {
      Error e = where.take_error();
      e.kind = ErrorKind::kOpen;
      e.file = join(folder, name);
      e.operation = "open";
      return e;
    }
    auto m = DbtFile::open(*where, mode == ShareMode::kReadOnly ? pf::OpenMode::kReadOnly : pf::OpenMode::kReadWrite,
                           opener);
    if (!m.ok()) return m.take_error();
    t->memo_ = std::move(*m);
  }
  t->buf_.assign(t->header_.record_length, ' ');
  t->record_in_buf();
  auto count = t->record_count();  // clamps a header count ahead of the data
  if (!count.ok()) return count.take_error();
  t->count_settled_ = mode == ShareMode::kExclusive && !repair;
  LORGIS_TRY(t->go_to(1));
  return t;
}

DbfTable::~DbfTable() { (void)close(); }

Status DbfTable::close() {
  if (!file_) return ok_status();
  Status s = commit();
  if (s.ok()) s = flush_held();
  write_behind_ = false;
  // A confined table writes nothing outside its records: the header's
  // date is for whoever ends the confinement.
  if (touched_ && mode_ != ShareMode::kReadOnly && !confinement_.on) {
    // Only the date bytes: the count may have moved on in another process.
    set_today(header_);
    unsigned char b[8];
    encode_header_counts(header_, b);
    Status d = write_at(1, b + 1, 3);
    if (s.ok() && !d.ok()) s = std::move(d);
  }
  memo_.reset();
  file_.reset();  // closing the file releases every lock it holds
  observers_.clear();
  locked_records_.clear();
  file_locked_ = false;
  return s;
}

std::vector<FieldSpec> DbfTable::declared_structure() const {
  std::vector<FieldSpec> out;
  for (const auto& f : header_.fields) out.push_back({f.name, f.type, f.length, f.type == 'C' ? 0 : f.declared_decimals});
  return out;
}

namespace {

// A name of 1..16 letters in upper case packed into two words; false for
// a longer or empty one.
bool pack_upper(std::string_view name, std::uint64_t& lo, std::uint64_t& hi) {
  if (name.empty() || name.size() > 16) return false;
  lo = hi = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    const std::uint64_t byte = static_cast<unsigned char>(c);
    if (i < 8)
      lo |= byte << (8 * i);
    else
      hi |= byte << (8 * (i - 8));
  }
  return true;
}

std::size_t name_place(std::uint64_t lo, std::uint64_t hi, std::size_t size, std::size_t mask) {
  const std::uint64_t mix = (lo * 0x9E3779B97F4A7C15ULL) ^ (hi * 0xC2B2AE3D27D4EB4FULL) ^ size;
  return static_cast<std::size_t>(mix >> 32) & mask;
}

}  // namespace

void DbfTable::index_names() {
  std::size_t places = 16;
  while (places < 2 * header_.fields.size()) places *= 2;
  names_.assign(places, NamedSlot{});
  const std::size_t mask = places - 1;
  for (std::size_t i = 0; i < header_.fields.size(); ++i) {
    std::uint64_t lo, hi;
    const std::string_view name = header_.fields[i].name;
    // An empty or longer name is found by the walk over the fields only.
    if (!pack_upper(name, lo, hi)) continue;
    for (std::size_t at = name_place(lo, hi, name.size(), mask);; at = (at + 1) & mask) {
      NamedSlot& n = names_[at];
      if (n.size == name.size() && n.lo == lo && n.hi == hi) break;  // the first of a name stands
      if (n.size != 0) continue;
      n = NamedSlot{lo, hi, static_cast<std::uint32_t>(name.size()), static_cast<int>(i)};
      break;
    }
  }
}

int DbfTable::field_slot(std::string_view name) const {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::uint64_t lo, hi;
  if (!names_.empty() && pack_upper(name, lo, hi)) {
    const std::size_t mask = names_.size() - 1;
    for (std::size_t at = name_place(lo, hi, name.size(), mask);; at = (at + 1) & mask) {
      const NamedSlot& n = names_[at];
      if (n.size == 0) break;
      if (n.size == name.size() && n.lo == lo && n.hi == hi) return n.slot;
    }
    // Every field whose name has as many letters is in the table.
    return -1;
  }
  for (std::size_t i = 0; i < header_.fields.size(); ++i)
    if (same_name(header_.fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

std::vector<FieldSpec> DbfTable::structure() const {
  std::vector<FieldSpec> out;
  for (const auto& f : header_.fields) out.push_back({f.name, f.type, f.length, f.decimals});
  return out;
}

Result<std::uint32_t> DbfTable::record_count() {
  if (!file_) return table_error(ErrorKind::kArgument, "table is closed", "count", 0, 0);
  if (count_settled_) return header_.record_count;
  auto counted = header_count();
  if (!counted.ok()) return counted.take_error();
  auto size = file_->size();
  if (!size.ok()) return size.take_error();
  std::uint32_t count = *counted;
  if (repair_) {
    auto extra = uncounted_records(count, *size);
    if (!extra.ok()) return extra.take_error();
    count += *extra;
  }
  std::uint64_t body = *size > header_.header_length ? *size - header_.header_length : 0;
  std::uint64_t held = body / header_.record_length;
  if (count > held) count = static_cast<std::uint32_t>(held);  // a header ahead of the data
  header_.record_count = count;
  return count;
}

std::uint64_t DbfTable::next_generation() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

Status DbfTable::read_record(std::uint32_t recno) {
  if (!may_read(recno)) [[unlikely]]
    return escape(recno, "read");
  LORGIS_TRY(flush_held());
  record_changed();
  buf_.resize(header_.record_length);
  record_in_buf();
  return file_->read_exact(record_offset(recno), buf_.data(), buf_.size());
}

namespace {

constexpr unsigned kAheadAfter = 8;             // moves to the next record before reading ahead
constexpr std::size_t kAheadBytes = 64 * 1024;  // one read of records ahead
// The same for a table held alone: nobody else changes its records, so a
// longer run of them stays good as long as it is kept, and walks over the
// neighbours of the record in hand find them there.
constexpr std::size_t kAheadBytesAlone = 512 * 1024;
// How long records read ahead stand for the file when others may change it.
// The coarse clock may lag by some milliseconds: this bound is approximate.
constexpr std::int64_t kAheadFreshnessMs = 20;

}  // namespace

bool DbfTable::fill_ahead(std::uint32_t recno) {
  const std::size_t len = header_.record_length;
  const std::size_t bytes = mode_ == ShareMode::kExclusive ? kAheadBytesAlone : kAheadBytes;
  std::size_t n = len ? bytes / len : 0;
  n = std::min<std::size_t>(n, header_.record_count - recno + 1);
  if (!flush_held().ok()) return false;  // the move reads the record itself and reports
  ahead_.count = 0;
  if (n < 2) return false;
  // The run is read into memory of our own rather than mapped: moving a
  // mapping along a file of gigabytes costs a page fault for every few
  // pages touched, several times what one copy of the run costs.
  own_record();  // the run is read over
  ahead_.bytes.resize(n * len);
  if (!file_->read_exact(record_offset(recno), ahead_.bytes.data(), ahead_.bytes.size()).ok()) return false;
  ahead_.first = recno;
  ahead_.count = static_cast<std::uint32_t>(n);
  ahead_.read_at = platform::coarse_milliseconds();
  return true;
}

void DbfTable::keep_ahead(std::uint64_t offset, const void* data, std::size_t n) {
  if (ahead_.count == 0) return;
  const std::uint64_t begin = record_offset(ahead_.first);
  const std::uint64_t end = begin + run_size();
  const std::uint64_t from = std::max(offset, begin), to = std::min<std::uint64_t>(offset + n, end);
  if (from >= to) return;
  // The record in hand stays as it was read, as when it is in buf_.
  own_record();
  std::memcpy(ahead_.bytes.data() + (from - begin), static_cast<const char*>(data) + (from - offset), to - from);
}

namespace {

// Changed spans under write-behind this near one another are kept as one,
// so that a record's several changed fields make one entry to sort and join
// at the flush.
constexpr std::size_t kHeldGap = 512;
// More spans than this are written as one from the first to the last.
constexpr std::size_t kHeldSpans = 4096;
// Held spans at most this far apart go out in one write at a flush.
constexpr std::size_t kFlushGap = 16 * 1024;

}  // namespace

bool DbfTable::hold_in_ahead(std::uint64_t offset, const char* data, std::size_t n) {
  if (!write_behind_ || ahead_.count == 0) return false;
  const std::uint64_t begin = record_offset(ahead_.first);
  if (offset < begin || offset + n > begin + run_size()) return false;
  own_record();
  const std::size_t from = static_cast<std::size_t>(offset - begin), to = from + n;
  std::memcpy(ahead_.bytes.data() + from, data, n);
  auto& held = ahead_.held;
  if (!held.empty() && from <= held.back().to + kHeldGap && held.back().from <= to + kHeldGap) {
    held.back().from = std::min(held.back().from, from);
    held.back().to = std::max(held.back().to, to);
  } else if (held.size() < kHeldSpans) {
    held.push_back({from, to});
  } else {
    std::size_t lo = from, hi = to;
    for (const auto& h : held) {
      lo = std::min(lo, h.from);
      hi = std::max(hi, h.to);
    }
    held.assign(1, {lo, hi});
  }
  return true;
}

Status DbfTable::flush_held() {
  auto& held = ahead_.held;
  if (held.empty()) return ok_status();
  // The run holds the records as the file does, with the held changes laid
  // over them: spans this near one another go out as one write with the
  // bytes between. A pass that changes a field or two of every record
  // writes a run in a few calls instead of two for each record.
  std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.from < b.from; });
  const std::uint64_t begin = record_offset(ahead_.first);
  std::size_t done = 0;
  while (done < held.size()) {
    std::size_t last = done, to = held[done].to;
    while (last + 1 < held.size() && held[last + 1].from <= to + kFlushGap) to = std::max(to, held[++last].to);
    const std::size_t from = held[done].from;
    Status s = file_->write_at(begin + from, ahead_.bytes.data() + from, to - from);
    if (!s.ok()) {
      // Those not written stay held.
      held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(done));
      count_settled_ = false;
      return s;
    }
    done = last + 1;
  }
  held.clear();
  return ok_status();
}

Status DbfTable::set_write_behind(bool on) {
  if (on && mode_ != ShareMode::kExclusive)
    return table_error(ErrorKind::kUnsupported, "write-behind needs the table open exclusively", "write-behind",
                       pf::kEgShared, 0);
  if (!on) LORGIS_TRY(flush_held());
  write_behind_ = on;
  return ok_status();
}

bool DbfTable::read_next_ahead(std::uint32_t recno) {
  bool have = recno >= ahead_.first && recno - ahead_.first < ahead_.count;
  if (have && mode_ != ShareMode::kExclusive && platform::coarse_milliseconds() - ahead_.read_at > kAheadFreshnessMs)
    have = false;
  if (!have && (++ahead_.streak < kAheadAfter || !fill_ahead(recno))) return false;
  const std::size_t len = header_.record_length;
  const std::string_view run(ahead_.bytes.data() + (recno - ahead_.first) * len, len);
  if (mode_ == ShareMode::kExclusive) {
    // Nobody else writes the file: the record is read where it lies.
    rec_ = run;
  } else {
    buf_.assign(run);
    record_in_buf();
  }
  record_changed();
  recno_ = recno;
  eof_ = false;
  return true;
}

Status DbfTable::go_to(std::uint32_t recno) {
  // Every move ends here, and every read of a record as the current one
  // passes read_record or here: the one place a confined table stops. The
  // end of the table (a seek that found nothing lands there) holds nobody's
  // bytes.
  if (!may_read(recno) && recno >= 1 && recno <= header_.record_count) [[unlikely]]
    return escape(recno, "goto");
  LORGIS_TRY(commit());
  // Alone with the table, the record in hand is what the file holds: a
  // move back to it (a walk over a case's records ends there) reads
  // nothing, and what readers keep of it stands.
  if (mode_ == ShareMode::kExclusive && !eof_ && recno == recno_ && rec_.size() == header_.record_length)
    return ok_status();
  // Records never go away while others may have the table open (pack and
  // zap need it exclusively), so a number below the last count seen needs
  // no fresh look at the header; index scans move here very often.
  if (recno >= 1 && recno <= header_.record_count) {
    // Alone with the table, the records read ahead are what the file holds
    // (every write of ours goes into them), so a move anywhere among them
    // reads nothing: the walks over a stay or a case go back and forth
    // around the record in hand.
    const bool among_ahead = recno >= ahead_.first && recno - ahead_.first < ahead_.count;
    const bool next = recno == recno_ + 1 && !eof_;
    if (!next) ahead_.streak = 0;
    if (mode_ == ShareMode::kExclusive && among_ahead) {
      // Moves to the next record in a row are a scan: at the end of the
      // records read ahead the next run starts at the record itself.
      if (next && ahead_.streak < kAheadAfter) ++ahead_.streak;
      if (read_next_ahead(recno)) return ok_status();
    }
    if (next && read_next_ahead(recno)) return ok_status();
    // Alone with the table, a walk that leaves them for a record near the
    // one in hand, or steps back to such a record, reads a run of records
    // around it: the record loop checks one record after another and walks
    // over the beds of a stay or the records of a case on both sides of it,
    // which one by one cost a read each. A jump far away, or a step forward
    // from a record read alone (an index order meeting the records of a case
    // one after another), reads the one record.
    if (mode_ == ShareMode::kExclusive && !eof_) {
      const std::uint32_t run = static_cast<std::uint32_t>(kAheadBytesAlone / header_.record_length);
      const std::uint32_t behind = run / 4;  // the run starts this far before the record
      const bool from_ahead = recno_ >= ahead_.first && recno_ - ahead_.first < ahead_.count;
      const std::uint32_t distance = recno > recno_ ? recno - recno_ : recno_ - recno;
      if (distance <= behind && (from_ahead || recno < recno_) && fill_ahead(recno > behind ? recno - behind : 1) &&
          read_next_ahead(recno))
        return ok_status();
    }
    LORGIS_TRY(read_record(recno));
    recno_ = recno;
    eof_ = false;
    return ok_status();
  }
  auto count = record_count();
  if (!count.ok()) return count.take_error();
  if (recno >= 1 && recno <= *count) {
    LORGIS_TRY(read_record(recno));
    recno_ = recno;
    eof_ = false;
  } else {
    buf_.assign(header_.record_length, ' ');
    record_in_buf();
    record_changed();
    recno_ = *count + 1;
    eof_ = true;
  }
  return ok_status();
}

Status DbfTable::reread() {
  dirty_ = false;
  if (eof_) return ok_status();
  return read_record(recno_);
}

Result<xbase::Value> DbfTable::get(int slot) {
  if (slot < 0 || slot >= field_count())
    return table_error(ErrorKind::kArgument, "no field number " + std::to_string(slot + 1), "get", 0, 0);
  const DbfField& f = header_.fields[static_cast<std::size_t>(slot)];
  if (f.type == 'M') {
    if (!memo_) return xbase::Value(std::string());
    auto text = memo_->read(parse_memo_block(field_raw(slot)));
    if (!text.ok()) return text.take_error();
    return xbase::Value(std::move(*text));
  }
  return decode_field(f, field_raw(slot));
}

Result<xbase::Value> DbfTable::get(std::string_view name) {
  int slot = field_slot(name);
  if (slot < 0) {
    return table_error(ErrorKind::kNotFound, "no field " + std::string(name), "get", 0, 0);
  }
  return get(slot);
}

Status DbfTable::check_writable(const char* operation) const {
  if (!file_) return table_error(ErrorKind::kArgument, "table is closed", operation, 0, 0);
  if (mode_ == ShareMode::kReadOnly)
    return table_error(ErrorKind::kUnsupported, "table is open read-only", operation, pf::kEgReadOnly, 0);
  return ok_status();
}

Status DbfTable::check_may_change(const char* operation) const {
  LORGIS_TRY(check_writable(operation));
  if (mode_ == ShareMode::kShared && !is_locked(recno_))
    return table_error(ErrorKind::kLock, "record is not locked", operation, pf::kEgUnlocked, 0);
  return ok_status();
}

Status DbfTable::put_raw(int slot, std::string_view bytes) {
  // A table held exclusively may always change: the checks are made, with
  // their answer, only for the others.
  if (!file_ || mode_ != ShareMode::kExclusive) LORGIS_TRY(check_may_change("replace"));
  if (slot < 0 || slot >= field_count())
    return table_error(ErrorKind::kArgument, "no field number " + std::to_string(slot + 1), "replace", 0, 0);
  if (eof_) return ok_status();  // nothing to change at the end of the table
  const DbfField& f = header_.fields[static_cast<std::size_t>(slot)];
  const std::size_t len = static_cast<std::size_t>(f.length);
  const std::size_t n = std::min(bytes.size(), len);
  const char* now = rec_.data() + f.offset;
  // The same bytes again change nothing (and copy no record).
  if (std::memcmp(now, bytes.data(), n) == 0 && std::all_of(now + n, now + len, [](char c) { return c == ' '; }))
    return ok_status();
  begin_change(f.offset, len);
  char* out = buf_.data() + f.offset;
  field_written(slot);
  std::memcpy(out, bytes.data(), n);
  std::memset(out + n, ' ', len - n);
  return ok_status();
}

void DbfTable::begin_change(std::size_t offset, std::size_t n) {
  own_record();
  // Bytes outside the span are still as read: a growing span takes them
  // from the record before they change.
  if (original_.size() != buf_.size()) original_.resize(buf_.size());
  const char* b = buf_.data();
  char* was = original_.data();
  if (!dirty_) {
    changed_from_ = offset;
    changed_to_ = offset + n;
    std::memcpy(was + offset, b + offset, n);
  } else {
    if (offset < changed_from_) {
      std::memcpy(was + offset, b + offset, changed_from_ - offset);
      changed_from_ = offset;
    }
    if (offset + n > changed_to_) {
      std::memcpy(was + changed_to_, b + changed_to_, offset + n - changed_to_);
      changed_to_ = offset + n;
    }
  }
  generation_ = next_generation();
  dirty_ = true;
}

Status DbfTable::put(int slot, const xbase::Value& v) {
  if (!file_ || mode_ != ShareMode::kExclusive) LORGIS_TRY(check_may_change("replace"));
  if (slot < 0 || slot >= field_count())
    return table_error(ErrorKind::kArgument, "no field number " + std::to_string(slot + 1), "replace", 0, 0);
  if (eof_) return ok_status();
  const DbfField& f = header_.fields[static_cast<std::size_t>(slot)];
  auto type_error = [&] {
    return table_error(ErrorKind::kType, "value of the wrong type for field " + f.name, "replace",
                       pf::kEgDataType, 0);
  };
  if (f.type == 'M') {
    if (!memo_) {
      // A memo field of a layout we do not write (no .DBT beside the table).
      return table_error(ErrorKind::kUnsupported, "memo field " + f.name + " cannot be written", "replace",
                         pf::kEgUnsupported, 0);
    }
    if (!v.is_string()) return type_error();
    // The memo file is no confined table's: nothing would undo the write.
    if (confinement_.on) [[unlikely]]
      return escape(recno_, "replace");
    auto block = memo_->write(parse_memo_block(field_raw(slot)), v.str());
    if (!block.ok()) return block.take_error();
    char digits[64];
    format_memo_block(*block, digits, f.length);
    return put_raw(slot, std::string_view(digits, static_cast<std::size_t>(f.length)));
  }
  // The field's bytes are made aside first: a value that does not fit
  // leaves the record as it was, and the same bytes again change nothing.
  const std::size_t len = static_cast<std::size_t>(f.length);
  char staged_small[256];
  std::string staged_large;
  char* staged = staged_small;
  if (len > sizeof staged_small) {
    staged_large.resize(len);
    staged = staged_large.data();
  }
  switch (encode_field(f, v, staged)) {
    case FieldFit::kWrongType:
      return type_error();
    case FieldFit::kTooWide:
      return table_error(ErrorKind::kArgument, "number too wide for field " + f.name, "replace",
                         pf::kEgDataWidth, 0);
    case FieldFit::kOk:
      break;
  }
  if (std::memcmp(rec_.data() + f.offset, staged, len) == 0) return ok_status();
  begin_change(f.offset, len);
  char* out = buf_.data() + f.offset;
  field_written(slot);
  std::memcpy(out, staged, len);
  return ok_status();
}

Status DbfTable::put_scaled(int slot, std::int64_t units, int scale) {
  if (slot >= 0 && slot < field_count()) {
    const DbfField& f = header_.fields[static_cast<std::size_t>(slot)];
    char bytes[64];
    if (f.type == 'N' && f.length <= static_cast<int>(sizeof bytes) &&
        format_scaled_direct(units, scale, f.length, f.decimals, bytes))
      return put_raw(slot, std::string_view(bytes, static_cast<std::size_t>(f.length)));
  }
  if (scale < 0 || scale > 2)
    return table_error(ErrorKind::kArgument, "no scale " + std::to_string(scale), "replace", 0, 0);
  const double whole = static_cast<double>(units);
  return put(slot, xbase::Value(scale == 2 ? whole / 100.0 : scale == 1 ? whole / 10.0 : whole));
}

Status DbfTable::put(std::string_view name, const xbase::Value& v) {
  int slot = field_slot(name);
  if (slot < 0) return table_error(ErrorKind::kNotFound, "no field " + std::string(name), "replace", 0, 0);
  return put(slot, v);
}

Status DbfTable::commit() {
  if (!dirty_ || !file_) return ok_status();
  if (confinement_.on && !confinement_.holds(recno_)) [[unlikely]]
    return escape(recno_, "replace");
  const std::size_t span_from = changed_from_, span_to = changed_to_;
  bool built = false;
  for (DbfObserver* o : observers_) {
    if (!o->wants_records(span_from, span_to)) continue;
    if (!built) {
      // The record as read: the current one with the changed span put
      // back, made in a buffer the table keeps (a record loop commits
      // several times a record, and a wide record's copy was an allocation
      // each time).
      old_record_.assign(buf_);
      old_record_.replace(span_from, span_to - span_from, original_, span_from, span_to - span_from);
      built = true;
    }
    LORGIS_TRY(o->on_replace(*this, recno_, old_record_, buf_));
  }
  // Only the bytes that changed go to the file: wide records (a working
  // copy holds some thousands of bytes) mostly change a few fields.
  std::size_t from = span_from, to = span_to;
  const char* a = original_.data();  // byte i as read, within the span
  const char* b = buf_.data();
  while (from < to && a[from] == b[from]) ++from;
  while (to > from && a[to - 1] == b[to - 1]) --to;
  if (from < to) {
    const std::uint64_t at = record_offset(recno_) + from;
    // Confined, the bytes overwritten are kept before they go, held or not.
    if (confinement_.on) [[unlikely]]
      keep_undo(at, a + from, to - from);
    if (!hold_in_ahead(at, b + from, to - from)) LORGIS_TRY(write_through(at, b + from, to - from));
  }
  dirty_ = false;
  touched_ = true;
  return ok_status();
}

Status DbfTable::remove() {
  LORGIS_TRY(check_may_change("delete"));
  if (confinement_.on && !eof_ && !confinement_.holds(recno_)) [[unlikely]]
    return escape(recno_, "delete");
  if (eof_ || rec_[0] == '*') return ok_status();
  begin_change(0, 1);
  buf_[0] = '*';
  return ok_status();
}

Status DbfTable::recall() {
  LORGIS_TRY(check_may_change("recall"));
  if (confinement_.on && !eof_ && !confinement_.holds(recno_)) [[unlikely]]
    return escape(recno_, "recall");
  if (eof_ || rec_[0] != '*') return ok_status();
  begin_change(0, 1);
  buf_[0] = ' ';
  return ok_status();
}

Status DbfTable::write_header_count(std::uint32_t count) {
  header_.record_count = count;
  set_today(header_);
  unsigned char b[8];
  encode_header_counts(header_, b);
  return write_at(0, b, sizeof b);
}

Status DbfTable::write_eof_mark(std::uint32_t count) {
  const char eof = static_cast<char>(kDbfEofMark);
  std::uint64_t end = header_.header_length + static_cast<std::uint64_t>(count) * header_.record_length;
  return write_at(end, &eof, 1);
}

Status DbfTable::append() {
  std::string blank;
  blank.reserve(header_.record_length + 1);  // room for the end mark
  blank.assign(header_.record_length, ' ');
  return append_bytes(std::move(blank));
}

Status DbfTable::append_record(std::string_view record) {
  if (record.size() != header_.record_length)
    return table_error(ErrorKind::kArgument,
                       "record of " + std::to_string(record.size()) + " bytes for records of " +
                           std::to_string(header_.record_length),
                       "append", 0, 0);
  std::string bytes;
  bytes.reserve(record.size() + 1);  // room for the end mark
  bytes.assign(record);
  return append_bytes(std::move(bytes));
}

Status DbfTable::append_records(std::string_view records) {
  const std::size_t len = header_.record_length;
  if (len == 0 || records.size() % len != 0)
    return table_error(ErrorKind::kArgument,
                       std::to_string(records.size()) + " bytes are no whole records of " + std::to_string(len),
                       "append", 0, 0);
  if (records.empty()) return ok_status();
  if (confinement_.on) [[unlikely]]
    return escape(header_.record_count + 1, "append");
  if (mode_ != ShareMode::kExclusive || !observers_.empty()) {
    for (std::size_t at = 0; at < records.size(); at += len) LORGIS_TRY(append_record(records.substr(at, len)));
    return ok_status();
  }
  LORGIS_TRY(check_writable("append"));
  LORGIS_TRY(commit());
  const bool settled = count_settled_;
  auto count = record_count();
  if (!count.ok()) return count.take_error();
  if (!settled) LORGIS_TRY(refuse_uncounted("append", true));
  const std::size_t n = records.size() / len;
  if (n > 0xFFFFFFFFu - *count)
    return table_error(ErrorKind::kArgument, "too many records", "append", 0, 0);
  const std::uint32_t first = *count + 1, last = *count + static_cast<std::uint32_t>(n);
  // Records, end mark, then the count, as one append does: a crash in
  // between leaves a header behind the data, never ahead of it.
  LORGIS_TRY(write_at(record_offset(first), records.data(), records.size()));
  LORGIS_TRY(write_eof_mark(last));
  LORGIS_TRY(write_header_count(last));
  appended(std::string(records.substr(records.size() - len)), last);
  return ok_status();
}

void DbfTable::appended(std::string record, std::uint32_t recno) {
  buf_ = std::move(record);
  record_in_buf();
  record_changed();
  recno_ = recno;
  eof_ = false;
  touched_ = true;
}

Status DbfTable::append_bytes(std::string record) {
  LORGIS_TRY(check_writable("append"));
  if (confinement_.on) [[unlikely]]
    return escape(header_.record_count + 1, "append");
  LORGIS_TRY(commit());
  const bool shared = mode_ == ShareMode::kShared;
  const bool need_lock = shared && !file_locked_;
  if (need_lock) {
    Status s = file_->try_lock(kAppendLockRange, pf::LockKind::kExclusive);
    if (!s.ok()) {
      Error e = s.take_error();
      e.gen_code = pf::kEgAppendLock;
      e.sub_code = pf::kSubAppendLock;
      e.operation = "append";
      return e;
    }
  }
  auto body = [&]() -> Status {
    const bool settled = count_settled_;
    auto count = record_count();
    if (!count.ok()) return count.take_error();
    // Under the append lock (or the file lock, or alone): bytes past the
    // count are nobody's append in progress; a whole record there is kept.
    // A settled count has none after it: they were refused at the open,
    // or at the first append under the file lock.
    if (!settled) LORGIS_TRY(refuse_uncounted("append", true));
    // The file lock covers the append lock: until it goes, only our own
    // appends move the count, and the header need not be read again.
    if (file_locked_ && !repair_) count_settled_ = true;
    const std::uint32_t recno = *count + 1;
    if (need_lock) {
      // The new record comes locked; the old record locks go.
      LORGIS_TRY(unlock_all());
      Status s = file_->try_lock(record_lock_range(recno), pf::LockKind::kExclusive);
      if (!s.ok()) {
        Error e = s.take_error();
        e.gen_code = pf::kEgAppendLock;
        e.sub_code = pf::kSubAppendLock;
        e.operation = "append";
        return e;
      }
      locked_records_.push_back(recno);
    }
    for (DbfObserver* o : observers_) LORGIS_TRY(o->on_append(*this, recno, record));
    // Record, end mark, then the count: a crash in between leaves a header
    // that is behind the data, never one ahead of it.
    record.push_back(static_cast<char>(kDbfEofMark));
    LORGIS_TRY(write_at(record_offset(recno), record.data(), record.size()));
    record.pop_back();
    LORGIS_TRY(write_header_count(recno));
    appended(std::move(record), recno);
    return ok_status();
  }();
  if (need_lock) (void)file_->unlock(kAppendLockRange);
  return body;
}

Status DbfTable::pack() {
  LORGIS_TRY(check_writable("pack"));
  if (confinement_.on) [[unlikely]]
    return escape(confinement_.first > 1 ? 1 : confinement_.last + 1, "pack");
  if (mode_ != ShareMode::kExclusive)
    return table_error(ErrorKind::kUnsupported, "pack needs the table open exclusively", "pack", pf::kEgShared, 0);
  LORGIS_TRY(commit());
  auto count = record_count();
  if (!count.ok()) return count.take_error();
  std::uint32_t kept = 0;
  for (std::uint32_t r = 1; r <= *count; ++r) {
    LORGIS_TRY(read_record(r));
    if (buf_[0] == '*') continue;
    ++kept;
    if (kept != r) LORGIS_TRY(write_at(record_offset(kept), buf_.data(), buf_.size()));
  }
  LORGIS_TRY(write_header_count(kept));
  ahead_.count = 0;
  LORGIS_TRY(truncate_to(header_.header_length + static_cast<std::uint64_t>(kept) * header_.record_length));
  LORGIS_TRY(write_eof_mark(kept));
  touched_ = true;
  for (DbfObserver* o : observers_) LORGIS_TRY(o->on_rebuild(*this));
  return go_to(1);
}

Status DbfTable::zap() {
  LORGIS_TRY(check_writable("zap"));
  if (confinement_.on) [[unlikely]]
    return escape(confinement_.first > 1 ? 1 : confinement_.last + 1, "zap");
  if (mode_ != ShareMode::kExclusive)
    return table_error(ErrorKind::kUnsupported, "zap needs the table open exclusively", "zap", pf::kEgShared, 0);
  dirty_ = false;
  LORGIS_TRY(write_header_count(0));
  ahead_.count = 0;
  LORGIS_TRY(truncate_to(header_.header_length));
  LORGIS_TRY(write_eof_mark(0));
  if (memo_) LORGIS_TRY(memo_->clear());
  touched_ = true;
  for (DbfObserver* o : observers_) LORGIS_TRY(o->on_rebuild(*this));
  return go_to(1);
}

bool DbfTable::is_locked(std::uint32_t recno) const {
  if (mode_ == ShareMode::kExclusive || file_locked_) return true;
  return std::find(locked_records_.begin(), locked_records_.end(), recno) != locked_records_.end();
}

Status DbfTable::lock_record(std::uint32_t recno) {
  LORGIS_TRY(check_writable("lock"));
  if (!is_locked(recno)) {
    Status s = file_->try_lock(record_lock_range(recno), pf::LockKind::kExclusive);
    if (!s.ok()) return s;
    locked_records_.push_back(recno);
  }
  if (recno == recno_ && !eof_ && !dirty_) return read_record(recno_);
  return ok_status();
}

Status DbfTable::lock_file() {
  LORGIS_TRY(check_writable("lock"));
  if (mode_ == ShareMode::kExclusive || file_locked_) return ok_status();
  LORGIS_TRY(file_->try_lock(kFileLockRange, pf::LockKind::kExclusive));
  // The file lock covers every record lock byte; they merged into it.
  locked_records_.clear();
  file_locked_ = true;
  if (!eof_ && !dirty_) return read_record(recno_);
  return ok_status();
}

Status DbfTable::unlock_record(std::uint32_t recno) {
  auto it = std::find(locked_records_.begin(), locked_records_.end(), recno);
  if (it == locked_records_.end()) return ok_status();
  if (recno == recno_) LORGIS_TRY(commit());
  locked_records_.erase(it);
  return file_->unlock(record_lock_range(recno));
}

Status DbfTable::unlock_all() {
  if (!file_ || mode_ == ShareMode::kExclusive) return ok_status();
  LORGIS_TRY(commit());
  Status result;
  if (file_locked_) {
    file_locked_ = false;
    count_settled_ = false;  // others may append again
    result = file_->unlock(kFileLockRange);
  }
  for (std::uint32_t r : locked_records_) {
    Status s = file_->unlock(record_lock_range(r));
    if (result.ok() && !s.ok()) result = std::move(s);
  }
  locked_records_.clear();
  return result;
}

Status DbfTable::confine(std::uint32_t first, std::uint32_t last) {
  LORGIS_TRY(check_writable("confine"));
  if (confinement_.on)
    return table_error(ErrorKind::kArgument, "the table is confined already", "confine", 0, 0);
  if (first == 0 || first > last)
    return table_error(ErrorKind::kArgument,
                       "no records " + std::to_string(first) + ".." + std::to_string(last), "confine", 0, 0);
  // What is not yet in the file was changed before: no undo could tell
  // it from the file as it was.
  if (dirty_ || !ahead_.held.empty())
    return table_error(ErrorKind::kArgument, "the table has changes not yet written", "confine", 0, 0);
  confinement_.on = true;
  confinement_.first = first;
  confinement_.last = last;
  confinement_.escaped = 0;
  confinement_.saved.clear();
  confinement_.spans.clear();
  return ok_status();
}

Error DbfTable::escape(std::uint32_t recno, const char* operation) {
  // Record 0 stands for the end of the table, where a move onto it lands.
  if (recno == 0) recno = header_.record_count + 1;
  if (confinement_.escaped == 0) confinement_.escaped = recno;
  return table_error(ErrorKind::kArgument,
                     "record " + std::to_string(recno) + " is outside records " + std::to_string(confinement_.first) +
                         ".." + std::to_string(confinement_.last) + " this process may use",
                     operation, 0, 0);
}

void DbfTable::keep_undo(std::uint64_t offset, const char* was, std::size_t n) {
  confinement_.saved.append(was, n);
  confinement_.spans.push_back(offset << 16 | n);
}

Status DbfTable::undo_confined() {
  if (!confinement_.on) return ok_status();
  if (dirty_) {
    // Never written: the record in hand goes back to its bytes as read.
    const std::size_t n = changed_to_ - changed_from_;
    buf_.replace(changed_from_, n, original_, changed_from_, n);
    record_in_buf();
    record_changed();
    dirty_ = false;
  }
  LORGIS_TRY(flush_held());
  // The last change first: where spans overlap, the bytes of the first
  // change of them, those of the file as it was, are written last. A failed
  // write leaves every span kept; written again from the last, they give
  // the same file.
  const std::string& saved = confinement_.saved;
  std::size_t end = saved.size();
  for (std::size_t i = confinement_.spans.size(); i-- > 0;) {
    const std::uint64_t span = confinement_.spans[i];
    const std::size_t n = static_cast<std::size_t>(span & 0xFFFF);
    const std::uint64_t offset = span >> 16;
    end -= n;
    LORGIS_TRY(write_through(offset, saved.data() + end, n));
  }
  const bool inside = !eof_ && confinement_.holds(recno_);
  end_confinement();
  // The record in hand was kept as changed (write_through keeps it as it was read).
  return inside ? read_record(recno_) : ok_status();
}

void DbfTable::end_confinement() {
  confinement_.on = false;
  std::string().swap(confinement_.saved);
  std::vector<std::uint64_t>().swap(confinement_.spans);
}

Status DbfTable::records_changed_elsewhere() {
  LORGIS_TRY(check_writable("reread"));
  LORGIS_TRY(commit());
  LORGIS_TRY(flush_held());
  own_record();
  ahead_.count = 0;
  ahead_.streak = 0;
  touched_ = true;
  return eof_ ? ok_status() : read_record(recno_);
}

Status DbfTable::copy_structure(const std::string& path) const {
  auto t = DbfTable::create(path, structure(), opener_);
  if (!t.ok()) return t.take_error();
  return (*t)->close();
}

void DbfTable::add_observer(DbfObserver* o) {
  if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void DbfTable::remove_observer(DbfObserver* o) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

}  // namespace lorgis::storage
