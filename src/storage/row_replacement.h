// Rows of a shared table replaced as one step: some records deleted, new
// records appended, the table's indexes kept up to date, and afterwards one
// record added to a log table. A process killed at any point leaves either
// the old rows or the new ones, whole, once the next finish has run; never
// both, never half; the log record is added once, and only when the new
// rows are all in place.
//
// An intent journal carries it: everything the replacement will do (the
// records to delete, the new records, the log record, and the record count
// the table had) is written to NAME~rp.new, synced and renamed to
// NAME~rp.jnl before the first record is touched. The replacement itself is
// idempotent: it first cuts the table back to the count it had (dropping
// whatever an earlier attempt appended), deletes the listed records, then
// appends the new ones. A redo (a journal found by finish_replacement)
// rebuilds the indexes as well, because a process killed inside an index
// write may have left them damaged.
//
//   state                          on disk                 finish_replacement
//   journal being written          NAME~rp.new             the torn file goes; old rows
//   journal in place               NAME~rp.jnl             redone from the journal
//   records deleted, some appended NAME~rp.jnl             tail cut, redone, indexes rebuilt
//   log record added               NAME~rp.jnl             redone; the log record stays single
//   done                           no journal              nothing to do
//
// When the replacement fails (a full disk, a write error) the table is put
// back: the tail cut to the old count, the deleted records recalled, the
// indexes rebuilt, the journal removed. When even that fails the journal
// stays, and the next finish carries the replacement out.
//
// Locks (dbf_locks.h): the replacement lock (byte 2,000,000,002 of the
// table file) is held for the whole replacement or redo, so two processes
// never replace rows of one table at once and a finish never redoes the
// journal of a process that is still alive; the table's file lock is held
// while records change, so that nobody else changes a record meanwhile.
// Neither lock is waited for here: the caller decides how long to wait.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/result.h"

namespace lorgis::storage {

struct RowReplacement {
  // Index files of the table, kept up to date (plain names or paths in the
  // table's folder).
  std::vector<std::string> indexes;
  // Records to delete (not yet deleted ones, within the present count).
  std::vector<std::uint32_t> remove;
  // New records in the table's layout, flag byte included.
  std::vector<std::string> rows;
  // A table in the same folder that gets `log_record` (its layout, flag
  // byte included) once the rows are in place; empty: none.
  std::string log_table;
  std::string log_record;
  // A file moved once the rows and the log record are in place (empty:
  // none): copied beside `move_to` under a temporary name (move_temp_path),
  // synced, renamed over it, then `move_from` removed. `move_size` is the
  // size the file had when the replacement was planned; a redo that finds
  // the source gone accepts a target of that size as the move done.
  std::string move_from;
  std::string move_to;
  std::uint64_t move_size = 0;
};

// The replacement lock of one table.
class ReplaceLock {
 public:
  // Never waits: held by another process (or another open in this one) it
  // fails with an Error of kind kLock, can_retry set.
  static Result<std::unique_ptr<ReplaceLock>> take(const std::string& table, const platform::FileOpener& opener = {});
  ~ReplaceLock();
  ReplaceLock(const ReplaceLock&) = delete;
  ReplaceLock& operator=(const ReplaceLock&) = delete;
  const std::string& table() const { return table_; }

 private:
  ReplaceLock(std::string table, std::unique_ptr<platform::File> file) : table_(std::move(table)), file_(std::move(file)) {}
  std::string table_;
  std::unique_ptr<platform::File> file_;
};

struct ReplaceOptions {
  platform::FileOpener opener;
  // The table's file lock is held by someone else: called with the attempt
  // number (1, 2, ...); true tries again (after the caller's pause), false
  // gives up. Unset: give up at once.
  std::function<bool(int attempt)> wait_file_lock;
  // Called at named points: "journal", "removed <n>", "appended <n>",
  // "replaced", "log written" (the log record is on the disk, its count
  // not yet), "logged", "moving", "move copied" (the temporary copy is
  // whole, not yet renamed), "moved" (tests end the process there).
  std::function<void(std::string_view)> on_point;
  // The move could not be made (the rows stay replaced; the file stays
  // where it was and no partial copy is left): called with the failure.
  // The journal goes all the same; the move is not tried again.
  std::function<void(const Error&)> move_failed;
};

// The temporary name a moved file is copied under beside its target.
std::string move_temp_path(const std::string& target);

// The journal of a table: its folder and stem + "~rp.jnl".
std::string replace_journal_path(const std::string& table);

// Bytes of free space a replacement needs in the table's folder: the
// journal, the appended records, index growth, with a margin.
std::uint64_t replacement_space(const RowReplacement& r, std::uint32_t record_length);

// Carries out the replacement. The lock must be held and no journal may be
// left (finish_replacement first). Fails before anything is written when
// the folder lacks the space (kWrite, "not enough free space"). On any
// other failure the table is as it was, unless putting it back failed too
// (the journal then stays for the next finish).
Status replace_rows(ReplaceLock& lock, const RowReplacement& r, const ReplaceOptions& options = {});

// Finishes the replacement a dead process left under the lock's table:
// redone from the journal; when the redo fails the table is put back as it
// was. Nothing to do without a journal.
Status finish_replacement(ReplaceLock& lock, const ReplaceOptions& options = {});

// At start-up: every table in `folder` with a journal whose lock can be
// taken is finished. Tables whose lock is held (a replacement running in a
// live process) are left to it. The names finished come back; errors of
// single tables are collected into `failed` (file and description).
std::vector<std::string> finish_replacements(const std::string& folder, std::vector<Error>* failed = nullptr,
                                             const ReplaceOptions& options = {});

}  // namespace lorgis::storage
