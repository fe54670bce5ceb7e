// A DBF table (dBase III / Clipper layout, see dbf_format.h) with its .DBT
// memo file, shared between processes through the locks of dbf_locks.h.
//
// The table keeps one current record in a buffer. go_to() reads it from the
// file; put() changes the buffer; commit() (called by every move, append,
// close) hands the old and new bytes to the observers (indexes) and writes
// the record. The record count is read from the header each time it is
// asked for, so appends of other processes become visible (a table opened
// exclusively, or held under its file lock, keeps its count in memory:
// nobody else appends).
//
// In shared mode a record may be changed only under its record lock or the
// file lock; append() locks the new record (and drops the other record
// locks), as the classic engines did. Locking a record re-reads it, so the
// owner never works on stale bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "storage/dbf_format.h"
#include "storage/dbt.h"
#include "xbase/value.h"

namespace lorgis::storage {

enum class ShareMode : std::uint8_t { kShared, kExclusive, kReadOnly };

class DbfTable;

// Told of every change of a table's records before it reaches the file; an
// error cancels the change. Records are the raw bytes, flag byte included.
class DbfObserver {
 public:
  virtual ~DbfObserver() = default;
  virtual Status on_append(DbfTable& table, std::uint32_t recno, std::string_view record) = 0;
  virtual Status on_replace(DbfTable& table, std::uint32_t recno, std::string_view old_record,
                            std::string_view new_record) = 0;
  // After PACK or ZAP: every record number changed; rebuild.
  virtual Status on_rebuild(DbfTable& table) = 0;
  // Whether on_replace needs the records for a change of only the bytes
  // [from, to) of the record: a replace builds the record as it was only
  // for an observer that reads it, and calls only those.
  virtual bool wants_records(std::size_t from, std::size_t to) const {
    (void)from;
    (void)to;
    return true;
  }
};

class DbfTable {
 public:
  // Creates (replaces) a table, and its .DBT when it has memo fields, and
  // opens it exclusively.
  static Result<std::unique_ptr<DbfTable>> create(const std::string& path, const std::vector<FieldSpec>& fields,
                                                  const platform::FileOpener& opener = {});
  // A table whose file holds whole records beyond the count of its header
  // is refused as damaged (kCorrupt): an append would overwrite them.
  static Result<std::unique_ptr<DbfTable>> open(const std::string& path, ShareMode mode,
                                                const platform::FileOpener& opener = {});
  // Opens exclusively for reading out a damaged table: every whole record
  // the file holds counts, also those its header does not count.
  static Result<std::unique_ptr<DbfTable>> open_for_repair(const std::string& path,
                                                           const platform::FileOpener& opener = {});
  ~DbfTable();  // commits and releases all locks; errors of that last commit are lost: call close()
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  Status close();  // commits; the table is unusable afterwards

  const std::string& path() const { return path_; }
  // The file was renamed to `path` while open (a copy moved over the name
  // it was made for): later messages and reopenings name it there.
  void moved_to(std::string path) { path_ = std::move(path); }
  ShareMode mode() const { return mode_; }
  const DbfHeader& header() const { return header_; }
  const std::vector<DbfField>& fields() const { return header_.fields; }
  int field_count() const { return static_cast<int>(header_.fields.size()); }
  // Slot (0-based) of a field by name, any case; -1 when there is none.
  int field_slot(std::string_view name) const;
  std::vector<FieldSpec> structure() const;
  // The fields as the header declares them (decimals not normalised): what
  // a check of a received file's structure compares.
  std::vector<FieldSpec> declared_structure() const;
  // The record count the header states and the whole records the file
  // holds after the header: a header counting more than the file holds is
  // a cut or damaged file (record_count() clamps it).
  struct StatedCount {
    std::uint32_t stated = 0;
    std::uint64_t held = 0;
  };
  Result<StatedCount> stated_count();

  // Record count as the header says now, clamped by what the file holds
  // (opened for repair: every whole record the file holds). A table held
  // exclusively answers from memory.
  Result<std::uint32_t> record_count();

  // Current record: 1..count, or count + 1 at the end (a blank record).
  std::uint32_t recno() const { return recno_; }
  bool eof() const { return eof_; }
  Status go_to(std::uint32_t recno);
  Status reread();  // reads the current record again from the file

  // Raw bytes of the current record (flag byte first) and of one field.
  // They stay good until the table moves, reads or changes a record.
  std::string_view record() const { return rec_; }
  std::string_view field_raw(int slot) const {
    const DbfField& f = header_.fields[static_cast<std::size_t>(slot)];
    return rec_.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length));
  }
  bool deleted() const { return !rec_.empty() && rec_[0] == '*'; }
  // Changes whenever the current record's bytes may have changed (another
  // record read, the same one read again, a field written): readers that
  // keep values decoded from the record know when to decode again. Unique
  // across tables of the process, so a value kept for another table never
  // passes for this one's.
  std::uint64_t record_generation() const { return generation_; }
  // The same for one field: changes when a record is read and when this
  // field's bytes are written, not when another field's are.
  std::uint64_t field_generation(int slot) const {
    const auto at = static_cast<std::size_t>(slot);
    const std::uint64_t written = at < written_.size() ? written_[at] : 0;
    return written > read_generation_ ? written : read_generation_;
  }

  Result<xbase::Value> get(int slot);
  Result<xbase::Value> get(std::string_view name);
  Status put(int slot, const xbase::Value& v);
  Status put(std::string_view name, const xbase::Value& v);
  // Raw bytes into a field, padded with blanks or cut to the field length.
  Status put_raw(int slot, std::string_view bytes);
  // put(slot, units / 10^scale) for counts (scale 0) and sums in kopecks
  // (scale 2), scale 0 to 2: the same bytes, made from the whole number
  // without a double where they can be.
  Status put_scaled(int slot, std::int64_t units, int scale);

  Status append();   // a blank record at the end becomes current
  // The same with the record's bytes (flag byte first, the table's record
  // length) instead of blanks: observers meet the record once, as it is.
  Status append_record(std::string_view record);
  // Whole records one after another (each the table's record length) in one
  // write, the count after them: a table held exclusively takes a block of
  // records as it would take them one by one, the header written once. Other
  // tables, and tables with observers, take them one by one.
  Status append_records(std::string_view records);
  // Starts the written records on their way to the disk without waiting
  // (a table written whole and synced at its end).
  void start_writeback() {
    if (file_) file_->start_writeback();
  }
  Status remove();   // DELETE: marks the current record
  Status recall();   // RECALL
  Status commit();   // writes a changed buffer
  Status pack();     // exclusive only: drops deleted records
  Status zap();      // exclusive only: drops all records

  // Locks. Failures are ErrorKind::kLock with can_retry set; nothing waits.
  Status lock_record(std::uint32_t recno);  // also re-reads it when current
  Status lock_file();                       // FLOCK; re-reads the current record
  Status unlock_record(std::uint32_t recno);
  Status unlock_all();
  bool is_locked(std::uint32_t recno) const;  // by this table object
  const std::vector<std::uint32_t>& locked_records() const { return locked_records_; }
  bool file_locked() const { return file_locked_; }
  bool changed() const { return dirty_; }  // the current record has unwritten changes

  // Write-behind, for a pass that changes the records of a table it holds
  // exclusively as it reads through them: the changes of the records read
  // ahead stay in memory and reach the file in one write when the pass
  // reads on past them, before any other read or write of the file, and on
  // close. Nobody may read the file by another way meanwhile. Turning it
  // off writes what is held.
  Status set_write_behind(bool on);
  Status flush_held();

  // Confinement to the records first..last, for a worker process that
  // checks those records of a table held exclusively while others check the
  // rest of it: from here on a move onto any other record (the end of the
  // table, which holds nobody's record, is none), a change of a record
  // outside, an append, pack or zap fails with an Error and marks the table
  // (escaped_at) instead of reading bytes another process may be changing. Records read ahead beyond the slice
  // are no move onto them. Every change written from here on, or held for
  // writing behind, keeps the bytes it overwrites, so that undo_confined()
  // can give the file back as it was. Refused while the current record has
  // unwritten changes or writes are held: those belong to before.
  Status confine(std::uint32_t first, std::uint32_t last);
  // Writes the held changes, then every overwritten span back, the last
  // first: the file is byte for byte what it was at confine(). A change of
  // the current record not yet written is dropped. Ends the confinement;
  // one that fails keeps it and may be tried again.
  Status undo_confined();
  // Ends the confinement and keeps the changes.
  void end_confinement();
  bool confined() const { return confinement_.on; }
  // The first record a confined table was asked to move onto or change
  // outside its slice (or whose memo it was asked to write); 0 when none.
  // Stays until the next confine().
  std::uint32_t escaped_at() const { return confinement_.escaped; }
  // While one lives, a confined table moves onto records outside its slice
  // without complaint: for a walk over the whole table that reads only
  // fields nobody changes (an index of them built on the way). A change of
  // such a record still escapes.
  class OutsideReads {
   public:
    explicit OutsideReads(DbfTable& table) : table_(table) { ++table_.confinement_.outside_reads; }
    ~OutsideReads() { --table_.confinement_.outside_reads; }
    OutsideReads(const OutsideReads&) = delete;
    OutsideReads& operator=(const OutsideReads&) = delete;

   private:
    DbfTable& table_;
  };
  // The table's file (not its memo file): the one file a confined worker
  // may write (platform::confine_writes_to).
  const platform::File* file_handle() const { return file_.get(); }
  // Other processes changed records of the file (the workers of a
  // confinement): the records kept in memory are forgotten (read ahead;
  // the current one is read again), and the date of the last change is
  // written on close as for changes of our own. Writes what is held first.
  Status records_changed_elsewhere();

  // Copies of the structure and records.
  Status copy_structure(const std::string& path) const;

  void add_observer(DbfObserver* o);
  void remove_observer(DbfObserver* o);

 private:
  DbfTable() = default;
  static Result<std::unique_ptr<DbfTable>> open_as(const std::string& path, ShareMode mode,
                                                   const platform::FileOpener& opener, bool repair);
  Status append_bytes(std::string record);
  Status load_header_counts(std::uint32_t* count);
  Result<std::uint32_t> header_count();
  Result<std::uint32_t> uncounted_records(std::uint32_t count, std::uint64_t size);
  Status refuse_uncounted(const char* operation, bool settled);
  Status write_header_count(std::uint32_t count);
  Status write_eof_mark(std::uint32_t count);
  Status check_writable(const char* operation) const;
  Status check_may_change(const char* operation) const;
  Status read_record(std::uint32_t recno);
  // Another record, or the record read anew: every field may differ.
  void record_changed() { read_generation_ = generation_ = next_generation(); }
  // Field `slot` was written (after begin_change).
  void field_written(int slot) {
    if (written_.size() < header_.fields.size()) written_.resize(header_.fields.size(), 0);
    written_[static_cast<std::size_t>(slot)] = generation_;
  }
  // Notes a change of buf_ at [offset, offset+n) before it is made: keeps
  // the record as read for the observers and the write.
  void begin_change(std::size_t offset, std::size_t n);
  static std::uint64_t next_generation();
  bool read_next_ahead(std::uint32_t recno);
  bool fill_ahead(std::uint32_t recno);
  // Every write of the file goes here: the records read ahead that it covers
  // take the bytes written, so that a scan writing the records it passes
  // reads on from memory; a failed write drops them all.
  Status write_at(std::uint64_t offset, const void* data, std::size_t n) {
    // Confined, only a record's changed bytes are written (commit, with
    // their undo kept): anything else would change what no undo restores.
    if (confinement_.on) [[unlikely]]
      return escape(recno_, "write");
    return write_through(offset, data, n);
  }
  Status write_through(std::uint64_t offset, const void* data, std::size_t n) {
    LORGIS_TRY(flush_held());
    Status s = file_->write_at(offset, data, n);
    if (s.ok()) {
      keep_ahead(offset, data, n);
    } else {
      ahead_.count = 0;
      count_settled_ = false;
    }
    return s;
  }
  Status truncate_to(std::uint64_t size) {
    Status s = file_->truncate(size);
    if (!s.ok()) count_settled_ = false;
    return s;
  }
  void keep_ahead(std::uint64_t offset, const void* data, std::size_t n);
  std::size_t run_size() const { return static_cast<std::size_t>(ahead_.count) * header_.record_length; }
  bool hold_in_ahead(std::uint64_t offset, const char* data, std::size_t n);
  Status take_open_lock();
  // Fills names_ from the fields of the header.
  void index_names();
  Error table_error(ErrorKind kind, std::string message, std::string operation, int gen, int sub) const;
  std::uint64_t record_offset(std::uint32_t recno) const {
    return header_.header_length + static_cast<std::uint64_t>(recno - 1) * header_.record_length;
  }

  std::string path_;
  ShareMode mode_ = ShareMode::kShared;
  // Field slots by name, made once when the layout is known: the checks
  // and the statement rows ask for fields by name on every record, and a
  // walk over some hundred names one by one cost more than the reads. A
  // name is its letters in upper case packed into two words; the table is
  // open-addressed and at most half full.
  struct NamedSlot {
    std::uint64_t lo = 0, hi = 0;
    std::uint32_t size = 0;  // 0: a free place
    int slot = -1;
  };
  std::vector<NamedSlot> names_;
  platform::FileOpener opener_;
  std::unique_ptr<platform::File> file_;
  std::unique_ptr<DbtFile> memo_;
  DbfHeader header_;
  std::uint32_t recno_ = 1;
  bool eof_ = true;
  std::string buf_;       // current record
  // The bytes of the current record: buf_, or, in a table held alone, the
  // record among those read ahead while it is not changed (a pass reading
  // through wide records copies none of them); own_record() moves it into
  // buf_ before any change.
  std::string_view rec_;
  void own_record() {
    if (rec_.data() != buf_.data()) {
      buf_.assign(rec_);
      rec_ = buf_;
    }
  }
  // After buf_ was assigned: the current record is there.
  void record_in_buf() { rec_ = buf_; }
  // After an append: the last record written is the current one.
  void appended(std::string record, std::uint32_t recno);
  // The bytes of the changed span as read, each at its place in the record
  // (the bytes outside the span are stale): a span that widens copies only
  // the bytes it takes in.
  std::string original_;
  std::string old_record_;  // commit(): the record as read, for the observers
  bool dirty_ = false;
  // The bytes of buf_ changed since the record was clean lie in this span.
  std::size_t changed_from_ = 0, changed_to_ = 0;
  std::uint64_t generation_ = next_generation();
  std::uint64_t read_generation_ = generation_;
  std::vector<std::uint64_t> written_;  // by slot: the generation of its last write
  bool file_locked_ = false;
  bool touched_ = false;  // some write happened: update the header date on close
  bool repair_ = false;   // opened for repair: uncounted whole records count
  // The count in header_ is the file's: the table is ours alone (opened
  // exclusively, not for repair, or under our file lock since an append
  // read the count) and every write since it was read went through. Only our own appends change the count then, so it is not read
  // again from the header at every failed seek and append. A failed write
  // leaves the file in doubt: from there on the header is read as with
  // shared tables.
  bool count_settled_ = false;
  std::vector<std::uint32_t> locked_records_;
  std::vector<DbfObserver*> observers_;
  // Read-ahead of a sequential scan: after some moves to the next record in
  // a row, the following records come in one read and serve the next moves
  // to the next record. Writes of this table go into them too; when others
  // may write the table they serve only while fresh (a record is read anew when
  // locked, and on any other move).
  struct ReadAhead {
    std::string bytes;
    std::uint32_t first = 0, count = 0;  // records first .. first + count - 1
    std::int64_t read_at = 0;  // platform::coarse_milliseconds()
    unsigned streak = 0;  // moves to the next record in a row
    // Under write-behind: the spans [from, to) of the run that are changed
    // in `bytes` and not yet in the file, in the order they were first held;
    // spans near one another are joined.
    struct Held {
      std::size_t from, to;
    };
    std::vector<Held> held;
  } ahead_;
  bool write_behind_ = false;

  // The confinement of confine(): the slice, the first escape and the
  // undo of every change written since. The undo is the bytes overwritten,
  // one after another in `saved`, and for each span its offset in the file
  // and length packed into one word (a record is at most 65535 bytes): a
  // loop that changes a few dozen bytes of each of a million records keeps
  // some tens of megabytes.
  struct Confinement {
    bool on = false;
    std::uint32_t first = 0, last = 0;
    std::uint32_t escaped = 0;
    unsigned outside_reads = 0;  // OutsideReads alive
    std::string saved;
    std::vector<std::uint64_t> spans;  // offset << 16 | length
    bool holds(std::uint32_t recno) const { return recno >= first && recno <= last; }
  } confinement_;
  // Whether a confined table may make `recno` its current record.
  bool may_read(std::uint32_t recno) const {
    return !confinement_.on || confinement_.holds(recno) || confinement_.outside_reads > 0;
  }
  // Refuses what a confined table may not do at `recno`, and marks it.
  Error escape(std::uint32_t recno, const char* operation);
  // Keeps the bytes about to be overwritten at `offset`.
  void keep_undo(std::uint64_t offset, const char* was, std::size_t n);
};

// Copies every record of `from` (deleted ones too, with their flag unless
// skip_deleted) onto the end of `to`, field by field where the names agree,
// converting types: N -> C by STR with the source field's width and
// decimals, leading blanks dropped (a code lands left-aligned like typed
// text); C -> N by VAL; D <-> C by DTOS/STOD; L <-> C as "T"/"F"; M <-> C as
// text. Other pairs, and fields of `to` that `from` lacks, stay blank. A
// number too wide for its new field stops the copy with an Error; the
// records copied so far stay.
Status append_from(DbfTable& to, DbfTable& from, bool skip_deleted = false);

}  // namespace lorgis::storage
