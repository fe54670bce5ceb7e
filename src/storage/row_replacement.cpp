// Replacing rows of a shared table as one step: the journal, the moves it
// records, and the finish that completes or undoes a killed replacement.
#include "storage/row_replacement.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <thread>

#include "platform/drives.h"
#include "platform/folder_entries.h"
#include "storage/dbf.h"
#include "storage/dbf_locks.h"
#include "storage/workarea.h"

namespace lorgis::storage {

namespace pf = lorgis::platform;

namespace {

// Journal layout (text lines, then the new records as raw bytes):
//
//   lorgis replace 1
//   base <record count of the table before the replacement>
//   reclen <record length>
//   index <file name>            one line per index, in the table's folder
//   log <file name> <length>     optional; the log record's bytes follow
//   <log record bytes>
//   logbase <n>                  with log: the log table's record count then
//   move <size>                  optional; two lines follow: the path of
//   <from>                       the file to move and the path it goes to
//   <to>
//   remove <n>                   n record numbers follow, one per line
//   rows <n>                     n * reclen bytes follow, then a line feed
//   end
constexpr std::string_view kHeader = "lorgis replace 1";
constexpr std::string_view kJournalSuffix = "~rp.jnl";
constexpr std::string_view kNewSuffix = "~rp.new";
constexpr std::size_t kChunk = 1 << 20;

struct Journal {
  std::uint32_t base = 0;
  std::uint32_t reclen = 0;
  std::vector<std::string> indexes;  // full paths
  std::string log_table;             // full path, or empty
  std::string log_record;
  std::uint32_t log_base = 0;        // the log's record count when the journal was written
  std::string move_from;             // full paths, or empty
  std::string move_to;
  std::uint64_t move_size = 0;
  std::vector<std::uint32_t> remove;
  std::string rows;  // n * reclen bytes
  std::uint32_t row_count() const { return reclen == 0 ? 0 : static_cast<std::uint32_t>(rows.size() / reclen); }
};

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stem_of(const std::string& path) {
  std::string name = name_of(path);
  if (auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return name;
}

std::string new_journal_path(const std::string& table) { return folder_of(table) + stem_of(table) + std::string(kNewSuffix); }

void point(const ReplaceOptions& o, std::string_view p) {
  if (o.on_point) o.on_point(p);
}

// --- The table's header, read and cut without the table layer --------------

struct Shape {
  std::uint32_t count = 0;
  std::uint32_t header_length = 0;
  std::uint32_t record_length = 0;
};

Result<Shape> read_shape(pf::File& f) {
  unsigned char h[12];
  LORGIS_TRY(f.read_exact(0, h, sizeof h));
  Shape s;
  s.count = static_cast<std::uint32_t>(h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<std::uint32_t>(h[7]) << 24));
  s.header_length = static_cast<std::uint32_t>(h[8] | (h[9] << 8));
  s.record_length = static_cast<std::uint32_t>(h[10] | (h[11] << 8));
  if (s.record_length == 0 || s.header_length < 32)
    return make_error(ErrorKind::kCorrupt, "table header unreadable", f.path(), "read");
  return s;
}

Status cut_locked(pf::File& f, const std::string& table, std::uint32_t base) {
  auto shape = read_shape(f);
  if (!shape.ok()) return shape.take_error();
  auto size = f.size();
  if (!size.ok()) return size.take_error();
  const std::uint64_t end = shape->header_length + static_cast<std::uint64_t>(base) * shape->record_length;
  if (shape->count == base && *size <= end + 1) return ok_status();
  if (shape->count < base)
    return make_error(ErrorKind::kCorrupt, "table holds fewer records than before its replacement", table, "redo");
  unsigned char count[4] = {static_cast<unsigned char>(base), static_cast<unsigned char>(base >> 8),
                            static_cast<unsigned char>(base >> 16), static_cast<unsigned char>(base >> 24)};
  LORGIS_TRY(f.write_at(4, count, sizeof count));
  LORGIS_TRY(f.truncate(end));
  const char eof = 0x1A;
  LORGIS_TRY(f.write_at(end, &eof, 1));
  return f.sync();
}

// Tries `take` until it succeeds; while the lock is held by another, asks
// the caller whether to wait and try again.
template <class Take>
Status take_waiting(Take take, const ReplaceOptions& o) {
  for (int attempt = 1;; ++attempt) {
    Status s = take();
    if (s.ok()) return s;
    if (s.error().kind != ErrorKind::kLock || !o.wait_file_lock || !o.wait_file_lock(attempt)) return s;
  }
}

// Puts the table back to `base` records: whatever an earlier attempt
// appended (counted or not) goes. Nothing happens when the table already
// ends there. The cut is made under the table's file lock: whoever holds it
// (appending, or reading the count) keeps the table as they found it.
Status cut_tail(const std::string& table, std::uint32_t base, const ReplaceOptions& o) {
  auto f = o.opener.open(table, pf::OpenMode::kReadWrite);
  if (!f.ok()) return f.take_error();
  LORGIS_TRY(take_waiting([&] { return (*f)->try_lock(kFileLockRange, pf::LockKind::kExclusive); }, o));
  Status s = cut_locked(**f, table, base);
  Status u = (*f)->unlock(kFileLockRange);
  LORGIS_TRY(s);
  return u;
}

// --- The journal ------------------------------------------------------------

std::string journal_head(const Journal& j) {
  std::string s(kHeader);
  s += "\nbase " + std::to_string(j.base) + "\nreclen " + std::to_string(j.reclen) + "\n";
  for (const std::string& i : j.indexes) s += "index " + name_of(i) + "\n";
  if (!j.log_table.empty()) s += "log " + name_of(j.log_table) + " " + std::to_string(j.log_record.size()) + "\n" + j.log_record + "\n" +
         "logbase " + std::to_string(j.log_base) + "\n";
  if (!j.move_from.empty())
    s += "move " + std::to_string(j.move_size) + "\n" + j.move_from + "\n" + j.move_to + "\n";
  s += "remove " + std::to_string(j.remove.size()) + "\n";
  for (std::uint32_t r : j.remove) s += std::to_string(r) + "\n";
  s += "rows " + std::to_string(j.row_count()) + "\n";
  return s;
}

bool plain_name(std::string_view n) {
  return !n.empty() && n != "." && n != ".." && n.find_first_of("/\t\n") == std::string_view::npos;
}

// A moved file is named by its full path; no control characters.
bool movable_path(std::string_view p) {
  if (p.empty() || p.front() != '/' || p.back() == '/') return false;
  for (unsigned char c : p)
    if (c < 32 || c == 127) return false;
  return true;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool line(std::string_view* out) {
    std::size_t nl = text_.find('\n');
    if (nl == std::string_view::npos) return false;
    *out = text_.substr(0, nl);
    text_.remove_prefix(nl + 1);
    return true;
  }
  bool word(std::string_view key, std::string_view* rest) {
    std::string_view l;
    std::string_view keep = text_;
    if (!line(&l) || l.substr(0, key.size()) != key || l.size() <= key.size() || l[key.size()] != ' ') {
      text_ = keep;
      return false;
    }
    *rest = l.substr(key.size() + 1);
    return true;
  }
  bool number(std::string_view key, std::uint64_t* out) {
    std::string_view rest;
    return word(key, &rest) && parse(rest, out);
  }
  bool bytes(std::size_t n, std::string* out) {
    if (text_.size() < n + 1 || text_[n] != '\n') return false;
    out->assign(text_.substr(0, n));
    text_.remove_prefix(n + 1);
    return true;
  }
  static bool parse(std::string_view s, std::uint64_t* out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && p == s.data() + s.size();
  }
  std::string_view rest() const { return text_; }

 private:
  std::string_view text_;
};

Result<Journal> parse_journal(std::string_view text, const std::string& path) {
  auto corrupt = [&] { return make_error(ErrorKind::kCorrupt, "unreadable replacement journal", path, "read"); };
  const std::string folder = folder_of(path);
  Reader r(text);
  Journal j;
  std::string_view l;
  std::uint64_t n = 0;
  if (!r.line(&l) || l != kHeader) return corrupt();
  if (!r.number("base", &n) || n > 0xFFFFFFFFu) return corrupt();
  j.base = static_cast<std::uint32_t>(n);
  if (!r.number("reclen", &n) || n == 0 || n > 0xFFFF) return corrupt();
  j.reclen = static_cast<std::uint32_t>(n);
  std::string_view rest;
  while (r.word("index", &rest)) {
    if (!plain_name(rest)) return corrupt();
    j.indexes.push_back(folder + std::string(rest));
  }
  if (r.word("log", &rest)) {
    std::size_t sp = rest.rfind(' ');
    if (sp == std::string_view::npos || !plain_name(rest.substr(0, sp)) || !Reader::parse(rest.substr(sp + 1), &n) ||
        !r.bytes(n, &j.log_record))
      return corrupt();
    j.log_table = folder + std::string(rest.substr(0, sp));
    if (!r.number("logbase", &n) || n > 0xFFFFFFFFu) return corrupt();
    j.log_base = static_cast<std::uint32_t>(n);
  }
  if (r.number("move", &n)) {
    j.move_size = n;
    std::string_view from, to;
    if (!r.line(&from) || !r.line(&to) || !movable_path(from) || !movable_path(to)) return corrupt();
    j.move_from = std::string(from);
    j.move_to = std::string(to);
  }
  if (!r.number("remove", &n)) return corrupt();
  for (std::uint64_t i = 0; i < n; ++i) {
    std::uint64_t recno = 0;
    if (!r.line(&l) || !Reader::parse(l, &recno) || recno == 0 || recno > j.base) return corrupt();
    j.remove.push_back(static_cast<std::uint32_t>(recno));
  }
  if (!r.number("rows", &n) || !r.bytes(n * j.reclen, &j.rows)) return corrupt();
  if (!r.line(&l) || l != "end" || !r.rest().empty()) return corrupt();
  return j;
}

Result<Journal> read_journal(const std::string& path) {
  auto f = pf::open_file(path, pf::OpenMode::kReadOnly);
  if (!f.ok()) return f.take_error();
  auto size = (*f)->size();
  if (!size.ok()) return size.take_error();
  std::string text(static_cast<std::size_t>(*size), '\0');
  LORGIS_TRY((*f)->read_exact(0, text.data(), text.size()));
  return parse_journal(text, path);
}

// Written under a temporary name, synced, renamed, the folder synced: the
// journal is either absent or whole.
Status write_journal(const std::string& table, const Journal& j, const pf::FileOpener& opener) {
  const std::string tmp = new_journal_path(table);
  {
    auto f = opener.create(tmp, pf::CreateMode::kTruncate);
    if (!f.ok()) return f.take_error();
    std::uint64_t at = 0;
    auto put = [&](std::string_view bytes) -> Status {
      for (std::size_t i = 0; i < bytes.size(); i += kChunk) {
        std::string_view part = bytes.substr(i, kChunk);
        LORGIS_TRY((*f)->write_at(at, part.data(), part.size()));
        at += part.size();
      }
      return ok_status();
    };
    Status s = put(journal_head(j));
    if (s.ok()) s = put(j.rows);
    if (s.ok()) s = put("\nend\n");
    if (s.ok()) s = (*f)->sync();
    if (!s.ok()) {
      f->reset();
      (void)pf::remove_file(tmp);
      return s;
    }
  }
  LORGIS_TRY(pf::rename_file(tmp, replace_journal_path(table)));
  return pf::sync_folder(folder_of(table).empty() ? "." : folder_of(table));
}

Status remove_journal(const std::string& table) {
  LORGIS_TRY(pf::remove_file(replace_journal_path(table)));
  return pf::sync_folder(folder_of(table).empty() ? "." : folder_of(table));
}

// --- The table while its records change ----------------------------------

const RuntimeSettings kAllRecords{};

// Holds the indexes in one batch each (written once, at the end).
class IndexBatch {
 public:
  explicit IndexBatch(WorkArea& a) : area_(a) {}
  ~IndexBatch() { (void)end(); }
  IndexBatch(const IndexBatch&) = delete;
  IndexBatch& operator=(const IndexBatch&) = delete;
  Status begin() {
    for (int n = 1; n <= area_.index_count(); ++n) {
      LORGIS_TRY(area_.index(n).begin_update());
      ++open_;
    }
    return ok_status();
  }
  Status end() {
    Status first;
    for (; open_ > 0; --open_) {
      Status s = area_.index(open_).end_update();
      if (!s.ok() && first.ok()) first = s;
    }
    return first;
  }

 private:
  WorkArea& area_;
  int open_ = 0;
};

Result<std::unique_ptr<WorkArea>> open_area(const std::string& table, const std::vector<std::string>& indexes,
                                            const ReplaceOptions& o) {
  auto t = DbfTable::open(table, ShareMode::kShared, o.opener);
  if (!t.ok()) return t.take_error();
  auto area = std::make_unique<WorkArea>(std::move(*t), "REPLACE", &kAllRecords);
  for (const std::string& i : indexes) LORGIS_TRY(area->add_index(i));
  LORGIS_TRY(area->set_order(0));
  LORGIS_TRY(take_waiting([&] { return area->lock_file(); }, o));
  return area;
}

// Writes what is pending, lets the table go and forces its files to disk.
Status close_area(std::unique_ptr<WorkArea> area, const std::string& table, const std::vector<std::string>& indexes) {
  Status s = area->commit();
  if (s.ok()) s = area->unlock_all();
  area.reset();
  LORGIS_TRY(s);
  LORGIS_TRY(pf::sync_file(table));
  for (const std::string& i : indexes) LORGIS_TRY(pf::sync_file(i));
  return ok_status();
}

// A new record with the row's fields; it comes in undeleted, whatever the
// row's flag byte says.
Status put_row(WorkArea& area, std::string_view row, std::string& record) {
  record.assign(row);
  if (!record.empty()) record[0] = ' ';
  return area.append_record(record);
}

Status change_rows(WorkArea& area, const Journal& j, bool redo, const ReplaceOptions& o) {
  IndexBatch batch(area);
  LORGIS_TRY(batch.begin());
  int n = 0;
  for (std::uint32_t r : j.remove) {
    LORGIS_TRY(area.go_to(r));
    if (!area.deleted()) {
      LORGIS_TRY(area.remove());
      LORGIS_TRY(area.commit());
    }
    point(o, "removed " + std::to_string(++n));
  }
  n = 0;
  std::string record;
  for (std::uint32_t i = 0; i < j.row_count(); ++i) {
    LORGIS_TRY(put_row(area, std::string_view(j.rows).substr(static_cast<std::size_t>(i) * j.reclen, j.reclen), record));
    point(o, "appended " + std::to_string(++n));
  }
  LORGIS_TRY(batch.end());
  if (redo) LORGIS_TRY(area.reindex());
  return ok_status();
}

// Cuts the tail, deletes, appends; a redo rebuilds the indexes too. The
// first attempt comes with the table still open under its file lock, held
// since its count was read.
Status apply(const std::string& table, const Journal& j, bool redo, const ReplaceOptions& o,
             std::unique_ptr<WorkArea> area) {
  if (!area) {
    LORGIS_TRY(cut_tail(table, j.base, o));
    auto opened = open_area(table, j.indexes, o);
    if (!opened.ok()) return opened.take_error();
    area = std::move(*opened);
  }
  Status s = change_rows(*area, j, redo, o);
  if (!s.ok()) {
    area.reset();
    return s;
  }
  LORGIS_TRY(close_area(std::move(area), table, j.indexes));
  point(o, "replaced");
  return ok_status();
}

// The table as it was before the replacement.
Status put_back(const std::string& table, const Journal& j, const ReplaceOptions& o) {
  LORGIS_TRY(cut_tail(table, j.base, o));
  auto area = open_area(table, j.indexes, o);
  if (!area.ok()) return area.take_error();
  for (std::uint32_t r : j.remove) {
    LORGIS_TRY((*area)->go_to(r));
    if ((*area)->deleted()) {
      LORGIS_TRY((*area)->recall());
      LORGIS_TRY((*area)->commit());
    }
  }
  LORGIS_TRY((*area)->reindex());
  return close_area(std::move(*area), table, j.indexes);
}

// The log record, unless a redo finds it already added (after the count the
// log had when the journal was written: only this replacement adds one
// like it there). Written here under
// the log table's append lock rather than through the table layer, so that
// a failed write takes nothing with it: the record and end mark go after
// the last record, then the count; a failure in between cuts the file back.
// The log table has no indexes and no memo file.
Status log_once(const Journal& j, const ReplaceOptions& o) {
  if (j.log_table.empty()) return ok_status();
  auto f = o.opener.open(j.log_table, pf::OpenMode::kReadWrite);
  if (!f.ok()) return f.take_error();
  pf::File& log = **f;
  for (int attempt = 0;; ++attempt) {
    Status s = log.try_lock(kAppendLockRange, pf::LockKind::kExclusive);
    if (s.ok()) break;
    if (s.error().kind != ErrorKind::kLock || attempt >= 500) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  auto shape = read_shape(log);
  if (!shape.ok()) return shape.take_error();
  if (j.log_record.size() != shape->record_length)
    return make_error(ErrorKind::kArgument, "log record does not fit the log table", j.log_table, "append");
  auto offset = [&](std::uint32_t recno) {
    return shape->header_length + static_cast<std::uint64_t>(recno - 1) * shape->record_length;
  };
  std::string rec(shape->record_length, ' ');
  for (std::uint32_t r = j.log_base + 1; r <= shape->count; ++r) {
    LORGIS_TRY(log.read_exact(offset(r), rec.data(), rec.size()));
    if (rec == j.log_record) return log.unlock(kAppendLockRange);
  }
  const std::uint32_t recno = shape->count + 1;
  const std::string bytes = j.log_record + '\x1A';
  const std::uint32_t n = recno;
  const unsigned char count[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                  static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
  Status s = log.write_at(offset(recno), bytes.data(), bytes.size());
  if (s.ok()) s = log.sync();
  if (s.ok()) point(o, "log written");
  if (s.ok()) s = log.write_at(4, count, sizeof count);
  if (s.ok()) s = log.sync();
  if (!s.ok()) {
    const unsigned char old[4] = {static_cast<unsigned char>(shape->count), static_cast<unsigned char>(shape->count >> 8),
                                  static_cast<unsigned char>(shape->count >> 16),
                                  static_cast<unsigned char>(shape->count >> 24)};
    (void)log.write_at(4, old, sizeof old);
    (void)log.truncate(offset(recno));
    (void)log.unlock(kAppendLockRange);
    return s;
  }
  return log.unlock(kAppendLockRange);
}

// Copies `from` to `temp` (created new: nothing that stands at the name,
// a symbolic link included, is written through), synced, its size checked.
Status copy_file(const std::string& from, const std::string& temp, const ReplaceOptions& o) {
  auto in = o.opener.open(from, pf::OpenMode::kReadOnly);
  if (!in.ok()) return in.take_error();
  auto out = o.opener.create(temp, pf::CreateMode::kNew);
  if (!out.ok()) return out.take_error();
  std::string buf(kChunk, '\0');
  std::uint64_t at = 0;
  for (;;) {
    auto n = (*in)->read_at(at, buf.data(), buf.size());
    if (!n.ok()) return n.take_error();
    if (*n == 0) break;
    LORGIS_TRY((*out)->write_at(at, buf.data(), *n));
    at += *n;
  }
  LORGIS_TRY((*out)->sync());
  auto a = (*in)->size();
  auto b = (*out)->size();
  if (!a.ok()) return a.take_error();
  if (!b.ok()) return b.take_error();
  if (*a != *b || *b != at) return make_error(ErrorKind::kWrite, "size of the copy differs", temp, "copy");
  return ok_status();
}

Result<std::uint64_t> size_of(const std::string& path) {
  auto f = pf::open_file(path, pf::OpenMode::kReadOnly);
  if (!f.ok()) return f.take_error();
  return (*f)->size();
}

// The move of the journal: done at most once more, whatever an earlier
// attempt left (a partial temporary copy, the copy renamed but the source
// still there, the source already removed).
Status move_once(const Journal& j, const ReplaceOptions& o) {
  if (j.move_from.empty()) return ok_status();
  const std::string temp = move_temp_path(j.move_to);
  if (pf::entry_exists(temp)) LORGIS_TRY(pf::remove_file(temp));
  if (!pf::file_exists(j.move_from)) {
    auto size = size_of(j.move_to);
    if (size.ok() && *size == j.move_size) return ok_status();
    Error e = make_error(ErrorKind::kNotFound, "the file to move is gone and its target is not the file accepted",
                         j.move_from, "move");
    e.os_error = ENOENT;
    return e;
  }
  point(o, "moving");
  Status s = copy_file(j.move_from, temp, o);
  if (s.ok()) point(o, "move copied");
  if (s.ok()) s = pf::rename_file(temp, j.move_to);
  if (!s.ok()) {
    (void)pf::remove_file(temp);
    return s;
  }
  (void)pf::sync_folder(folder_of(j.move_to));
  LORGIS_TRY(pf::remove_file(j.move_from));
  (void)pf::sync_folder(folder_of(j.move_from));
  point(o, "moved");
  return ok_status();
}

// Forward from a journal on disk; on failure the table goes back.
Status carry_out(const std::string& table, const Journal& j, bool redo, const ReplaceOptions& o,
                 std::unique_ptr<WorkArea> area = nullptr) {
  Status s = apply(table, j, redo, o, std::move(area));
  if (s.ok()) {
    s = log_once(j, o);
    if (!s.ok()) return s;  // the journal stays: the next finish adds the log record
    point(o, "logged");
    // The rows are whole and logged: a move that cannot be made is told,
    // and not tried again by every later start.
    if (Status m = move_once(j, o); !m.ok() && o.move_failed) o.move_failed(m.error());
    return remove_journal(table);
  }
  if (put_back(table, j, o).ok()) (void)remove_journal(table);
  return s;
}

Status not_enough_space(const std::string& folder, std::uint64_t need, std::uint64_t free) {
  Error e = make_error(ErrorKind::kWrite,
                       "not enough free space: " + std::to_string(need) + " bytes needed, " + std::to_string(free) + " free",
                       folder, "replace");
  e.os_error = ENOSPC;
  return e;
}

}  // namespace

std::string move_temp_path(const std::string& target) { return target + "~cp"; }

std::string replace_journal_path(const std::string& table) {
  return folder_of(table) + stem_of(table) + std::string(kJournalSuffix);
}

Result<std::unique_ptr<ReplaceLock>> ReplaceLock::take(const std::string& table, const pf::FileOpener& opener) {
  auto f = opener.open(table, pf::OpenMode::kReadWrite);
  if (!f.ok()) return f.take_error();
  Status s = (*f)->try_lock(kReplaceLockRange, pf::LockKind::kExclusive);
  if (!s.ok()) return s.take_error();
  return std::unique_ptr<ReplaceLock>(new ReplaceLock(table, std::move(*f)));
}

ReplaceLock::~ReplaceLock() {
  if (file_) (void)file_->unlock(kReplaceLockRange);
}

std::uint64_t replacement_space(const RowReplacement& r, std::uint32_t record_length) {
  const std::uint64_t rows = static_cast<std::uint64_t>(r.rows.size()) * record_length;
  // The journal holds the rows once, the table once more; each index page
  // (1 KB) holds some ten to a hundred keys, and pages split half full.
  const std::uint64_t index = static_cast<std::uint64_t>(r.rows.size()) * 64 * (r.indexes.size() + 1);
  return 2 * rows + index + 16 * r.remove.size() + r.log_record.size() + (1u << 20);
}

Status replace_rows(ReplaceLock& lock, const RowReplacement& r, const ReplaceOptions& o) {
  const std::string& table = lock.table();
  if (pf::file_exists(replace_journal_path(table)))
    return make_error(ErrorKind::kInternal, "an unfinished replacement is left; finish it first", table, "replace");
  Journal j;
  const std::string folder = folder_of(table);
  for (const std::string& i : r.indexes) j.indexes.push_back(i.find('/') == std::string::npos ? folder + i : i);
  for (const std::string& i : j.indexes)
    if (folder_of(i) != folder) return make_error(ErrorKind::kArgument, "index outside the table's folder", i, "replace");
  if (!r.log_table.empty()) {
    j.log_table = r.log_table.find('/') == std::string::npos ? folder + r.log_table : r.log_table;
    if (folder_of(j.log_table) != folder)
      return make_error(ErrorKind::kArgument, "log table outside the table's folder", j.log_table, "replace");
    j.log_record = r.log_record;
  }
  if (!r.move_from.empty()) {
    if (!movable_path(r.move_from) || !movable_path(r.move_to))
      return make_error(ErrorKind::kArgument, "file to move not named by a full path", r.move_from, "replace");
    j.move_from = r.move_from;
    j.move_to = r.move_to;
    j.move_size = r.move_size;
  }
  // Under the table's file lock the count and the records to delete hold
  // still while the journal is written.
  auto area = open_area(table, j.indexes, o);
  if (!area.ok()) return area.take_error();
  auto count = (*area)->last_rec();
  if (!count.ok()) return count.take_error();
  j.base = *count;
  j.reclen = (*area)->table().header().record_length;
  for (std::uint32_t x : r.remove) {
    if (x == 0 || x > j.base) return make_error(ErrorKind::kArgument, "record to delete out of range", table, "replace");
    j.remove.push_back(x);
  }
  j.rows.reserve(r.rows.size() * j.reclen);
  for (const std::string& row : r.rows) {
    if (row.size() != j.reclen) return make_error(ErrorKind::kArgument, "new record of the wrong length", table, "replace");
    j.rows += row;
  }
  if (!j.log_table.empty()) {
    auto log = o.opener.open(j.log_table, pf::OpenMode::kReadOnly);
    if (!log.ok()) return log.take_error();
    auto shape = read_shape(**log);
    if (!shape.ok()) return shape.take_error();
    j.log_base = shape->count;
  }
  auto space = pf::disk_space(folder.empty() ? "." : folder);
  if (!space.ok()) return space.take_error();
  const std::uint64_t need = replacement_space(r, j.reclen);
  if (space->free < need) return not_enough_space(folder, need, space->free);
  LORGIS_TRY(write_journal(table, j, o.opener));
  point(o, "journal");
  return carry_out(table, j, false, o, std::move(*area));
}

Status finish_replacement(ReplaceLock& lock, const ReplaceOptions& o) {
  const std::string& table = lock.table();
  if (pf::file_exists(new_journal_path(table))) LORGIS_TRY(pf::remove_file(new_journal_path(table)));
  const std::string path = replace_journal_path(table);
  if (!pf::file_exists(path)) return ok_status();
  auto j = read_journal(path);
  if (!j.ok()) return j.take_error();
  return carry_out(table, *j, true, o);
}

std::vector<std::string> finish_replacements(const std::string& folder, std::vector<Error>* failed,
                                             const ReplaceOptions& o) {
  std::vector<std::string> done;
  auto names = pf::folder_entry_names(folder);
  if (!names.ok()) return done;
  const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (const std::string& name : *names) {
    if (name.size() <= kJournalSuffix.size() || name.substr(name.size() - kJournalSuffix.size()) != kJournalSuffix)
      continue;
    const std::string stem = name.substr(0, name.size() - kJournalSuffix.size());
    auto table = pf::resolve_in_folder(dir.empty() ? "." : dir, stem + ".DBF");
    if (!table.ok()) continue;
    const std::string path = dir + name_of(*table);
    auto lock = ReplaceLock::take(path, o.opener);
    if (!lock.ok()) continue;  // a live replacement: its owner finishes it
    Status s = finish_replacement(**lock, o);
    if (s.ok()) done.push_back(path);
    else if (failed != nullptr) failed->push_back(s.error());
  }
  return done;
}

}  // namespace lorgis::storage
