// The record source of a table browser: the moves and locks the browser
// needs of one table, with the classic runtime's pointer rules (go_top,
// go_bottom, skip, seek, eof/bof). Two kinds: a work area of the storage
// engine, and records held in memory (tests and small lists).
//
// Positions for scroll bars come from the index (key_no/key_count): no
// implementation counts records to answer them.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/result.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::screen {

class RecordCursor {
 public:
  virtual ~RecordCursor() = default;

  virtual const std::string& alias() const = 0;

  virtual Status go_top() = 0;
  virtual Status go_bottom() = 0;
  virtual Status skip(int n) = 0;
  // Seek in the controlling order; sets found(). Soft: the first key >= value.
  virtual Status seek(const xbase::Value& key, bool soft) = 0;
  virtual Status go_to(std::uint32_t recno) = 0;
  virtual bool eof() const = 0;
  virtual bool bof() const = 0;
  virtual bool found() const = 0;
  virtual std::uint32_t recno() const = 0;
  virtual bool deleted() const = 0;
  // Controlling order (0 = record numbers); set_order keeps the record.
  virtual int order() const { return 0; }
  virtual Status set_order(int) { return {}; }

  // Place of the current record among the keys and their number.
  virtual Result<std::uint64_t> key_no() = 0;
  virtual Result<std::uint64_t> key_count() = 0;
  // 0.0 .. 1.0 for a scroll bar.
  virtual Result<double> position() = 0;

  // Locks the current record, releasing the other record locks of the table.
  virtual Status lock_current() = 0;
  virtual Status unlock_all() = 0;
  virtual bool current_locked() const = 0;
  // Appends a blank record; it becomes current and locked.
  virtual Status append_blank() = 0;
  // Marks the current record deleted (under its lock).
  virtual Status remove_current() = 0;
  // Writes the current record's changes.
  virtual Status commit() = 0;
};

// A work area of the storage engine. The area must outlive the cursor.
class WorkAreaCursor : public RecordCursor {
 public:
  explicit WorkAreaCursor(storage::WorkArea& area) : area_(area) {}
  storage::WorkArea& area() { return area_; }

  const std::string& alias() const override { return area_.alias(); }
  Status go_top() override { return area_.go_top(); }
  Status go_bottom() override { return area_.go_bottom(); }
  Status skip(int n) override { return area_.skip(n); }
  Status seek(const xbase::Value& key, bool soft) override { return area_.seek(key, soft); }
  Status go_to(std::uint32_t recno) override { return area_.go_to(recno); }
  bool eof() const override { return area_.eof(); }
  bool bof() const override { return area_.bof(); }
  bool found() const override { return area_.found(); }
  std::uint32_t recno() const override { return area_.recno(); }
  bool deleted() const override { return area_.deleted(); }
  int order() const override { return area_.order(); }
  Status set_order(int n) override { return area_.set_order(n); }
  Result<std::uint64_t> key_no() override { return area_.key_no(); }
  Result<std::uint64_t> key_count() override { return area_.key_count(); }
  Result<double> position() override { return area_.position(); }
  Status lock_current() override;
  Status unlock_all() override { return area_.unlock_all(); }
  bool current_locked() const override;
  Status append_blank() override { return area_.append(); }
  Status remove_current() override { return area_.remove(); }
  Status commit() override { return area_.commit(); }

 private:
  storage::WorkArea& area_;
};

// Records in memory, in the order of a text key (ties by record number).
// Locks are simulated: records in `locked_elsewhere` refuse the lock.
class MemoryCursor : public RecordCursor {
 public:
  explicit MemoryCursor(std::string alias = "MEM") : alias_(std::move(alias)) {}

  // Adds a record (record number = count + 1); the pointer does not move.
  void add(std::string key, std::vector<xbase::Value> fields);
  std::size_t size() const { return records_.size(); }
  // Fields of the current record (blanks of the first record's types at EOF).
  xbase::Value field(int i) const;
  void set_field(int i, xbase::Value v);
  // Fields of a record by number.
  const std::vector<xbase::Value>& record(std::uint32_t recno) const {
    return records_[recno - 1].fields;
  }

  std::set<std::uint32_t> locked_elsewhere;  // records another station holds
  const std::set<std::uint32_t>& locks() const { return locks_; }
  int writes_without_lock() const { return unlocked_writes_; }
  bool hide_deleted = false;  // SET DELETED ON

  const std::string& alias() const override { return alias_; }
  Status go_top() override;
  Status go_bottom() override;
  Status skip(int n) override;
  Status seek(const xbase::Value& key, bool soft) override;
  Status go_to(std::uint32_t recno) override;
  bool eof() const override { return pos_ >= order_.size(); }
  bool bof() const override { return bof_; }
  bool found() const override { return found_; }
  std::uint32_t recno() const override {
    return eof() ? static_cast<std::uint32_t>(records_.size() + 1) : order_[pos_];
  }
  bool deleted() const override { return !eof() && records_[order_[pos_] - 1].deleted; }
  Result<std::uint64_t> key_no() override { return std::uint64_t{eof() ? 0 : pos_ + 1}; }
  Result<std::uint64_t> key_count() override { return std::uint64_t{order_.size()}; }
  Result<double> position() override {
    if (eof()) return 1.0;
    if (order_.size() < 2) return 0.0;
    return static_cast<double>(pos_) / static_cast<double>(order_.size() - 1);
  }
  Status lock_current() override;
  Status unlock_all() override {
    locks_.clear();
    return {};
  }
  bool current_locked() const override { return !eof() && locks_.count(order_[pos_]) > 0; }
  Status append_blank() override;
  Status remove_current() override;
  Status commit() override { return {}; }

 private:
  struct Rec {
    std::string key;
    std::vector<xbase::Value> fields;
    bool deleted = false;
  };
  bool visible(std::size_t pos) const;
  void reorder();

  std::string alias_;
  std::vector<Rec> records_;
  std::vector<std::uint32_t> order_;  // record numbers in key order
  std::size_t pos_ = 0;
  bool bof_ = false, found_ = false;
  std::set<std::uint32_t> locks_;
  int unlocked_writes_ = 0;
};

}  // namespace lorgis::screen
