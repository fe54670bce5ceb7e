// A work area: one open table with its open indexes, a record pointer that
// moves in the controlling order, a filter, scopes and relations into other
// work areas. The record pointer behaves as the classic runtime's:
//
//   state          recno()        eof()  bof()  fields read as
//   on a record    its number     no     no     the record
//   past the end   last_rec()+1   yes    no     blanks (the phantom record)
//   empty table    1              yes    yes    blanks
//   BOF            first visible  no     yes    the first visible record
//
// - go_top()/go_bottom() land on the first/last visible record, or at EOF.
// - skip(n) moves over visible records; past the end it lands at EOF; before
//   the first visible record it stays there with bof() set.
// - seek() sets found(); a failed exact seek lands at EOF; a soft seek lands
//   on the first key >= the value (EOF when there is none).
// - Visible: not hidden by the "deleted" setting and accepted by the filter.
//   go_to() goes to any record whatever its visibility, as the runtime does.
//
// Indexes follow every append, replace and delete through the table's
// observer hook: a change that one index refuses is not written at all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expr/binding.h"
#include "expr/expression.h"
#include "storage/dbf.h"
#include "storage/ntx_cursor.h"
#include "storage/ntx_index.h"

namespace lorgis::storage {

// Settings of the runtime that every work area obeys.
struct RuntimeSettings {
  bool deleted = false;  // SET DELETED ON: deleted records are invisible
};

class WorkArea;
class IndexKeys;

// A relation: after every move of the parent the child is positioned on the
// key the expression gives for the parent's record (a seek in the child's
// controlling order, or a go_to by record number when the child has none).
struct Relation {
  WorkArea* child = nullptr;
  expr::Expression key;
};

class WorkArea : private DbfObserver {
 public:
  WorkArea(std::unique_ptr<DbfTable> table, std::string alias, const RuntimeSettings* settings);
  ~WorkArea() override;
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  const std::string& alias() const { return alias_; }
  DbfTable& table() { return *table_; }
  const DbfTable& table() const { return *table_; }

  // --- Indexes --------------------------------------------------------------
  // Opens an index file and adds it to the list (order n = list position);
  // the first one added becomes the controlling order.
  Status add_index(const std::string& path);
  // INDEX ON: builds a new index file over the table and adds it. Keys
  // gathered as the table was written (IndexKeys) that fit the expression,
  // the table's layout and its records stand for a walk over the records;
  // they are used up either way.
  Status create_index(const std::string& path, std::string_view key_expr, bool unique = false,
                      IndexKeys* gathered = nullptr);
  Status clear_indexes();
  // 0 = record-number order. Keeps the current record.
  Status set_order(int n);
  // Switches to order n for a seek that comes next: the cursor is not first
  // placed on the current record, as the seek places it anew.
  Status set_order_to_seek(int n);
  int order() const { return order_; }
  int index_count() const { return static_cast<int>(orders_.size()); }
  NtxIndex& index(int n) { return *orders_[static_cast<std::size_t>(n - 1)]->ntx; }
  Status reindex();
  // Key of the current record in order n (controlling order when 0).
  Result<std::string> current_key(int n = 0);

  // --- Record pointer -------------------------------------------------------
  Status go_top();
  Status go_bottom();
  Status skip(std::int64_t n = 1);
  Status go_to(std::uint32_t recno);
  // Seek in the controlling order. Text seeks a leading part of the key; a
  // number or date is turned into key bytes as the index stores them.
  Status seek(const xbase::Value& key, bool soft = false, bool last = false);
  Status seek_key(std::string_view key_bytes, bool soft = false, bool last = false);

  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool found() const { return found_; }
  std::uint32_t recno() const { return table_->recno(); }
  Result<std::uint32_t> last_rec() { return table_->record_count(); }
  bool deleted() const { return table_->deleted(); }

  // Filter: a predicate over the current record (nullptr clears it).
  void set_filter(std::function<bool(WorkArea&)> filter) { filter_ = std::move(filter); }
  const std::function<bool(WorkArea&)>& filter() const { return filter_; }
  // Scopes on the controlling order (leading part of the key).
  void set_scope_top(std::optional<std::string> value);
  void set_scope_bottom(std::optional<std::string> value);
  const std::optional<std::string>& scope_top() const { return scope_top_; }
  const std::optional<std::string>& scope_bottom() const { return scope_bottom_; }
  void set_scope(std::optional<std::string> value) {
    set_scope_top(value);
    set_scope_bottom(std::move(value));
  }

  // Position of the current record among the keys in scope (1-based) and
  // their number: for scroll bars and "record n of N". Without an order the
  // record number and the record count stand in.
  Result<std::uint64_t> key_no();
  Result<std::uint64_t> key_count();
  // 0.0 .. 1.0 for a scroll bar, without counting.
  Result<double> position();

  // --- Fields and changes ---------------------------------------------------
  Result<xbase::Value> get(std::string_view name) { return table_->get(name); }
  Result<xbase::Value> get(int slot) { return table_->get(slot); }
  Status put(std::string_view name, const xbase::Value& v) { return table_->put(name, v); }
  Status put(int slot, const xbase::Value& v) { return table_->put(slot, v); }
  Status put_scaled(int slot, std::int64_t units, int scale) { return table_->put_scaled(slot, units, scale); }
  Status append();
  // APPEND with the whole record at once (flag byte first): the indexes
  // take its keys once instead of the blank record's and then the change.
  Status append_record(std::string_view record);
  Status remove() { return table_->remove(); }
  Status recall() { return table_->recall(); }
  // Writes the current record (indexes follow) and keeps the pointer on it.
  Status commit();
  Status pack();
  Status zap();
  Status lock_record(std::uint32_t recno) { return table_->lock_record(recno); }
  Status lock_file() { return table_->lock_file(); }
  Status unlock_record(std::uint32_t recno) { return table_->unlock_record(recno); }
  Status unlock_all() { return table_->unlock_all(); }

  // --- Relations ------------------------------------------------------------
  void add_relation(Relation relation) { relations_.push_back(std::move(relation)); }
  void clear_relations() { relations_.clear(); }
  void drop_relations_to(const WorkArea* child);
  // Evaluation environment the owner supplies for relation keys.
  void set_relation_env(expr::Env env) { relation_env_ = std::move(env); }

 private:
  struct Order {
    std::unique_ptr<NtxIndex> ntx;
    std::unique_ptr<NtxCursor> cursor;
    expr::Expression key;
    // What the key is made of: the byte spans (offset, length) of the
    // fields it reads, and whether it calls DATE() besides. A change that
    // leaves those bytes as they were leaves the key as it was.
    std::vector<std::pair<std::size_t, std::size_t>> key_spans;
    bool volatile_key = false;
  };

  Status on_append(DbfTable& table, std::uint32_t recno, std::string_view record) override;
  Status on_replace(DbfTable& table, std::uint32_t recno, std::string_view old_record,
                    std::string_view new_record) override;
  Status on_rebuild(DbfTable& table) override;
  // Only a change of the bytes some key reads (or of a key that calls
  // DATE()) may move a key.
  bool wants_records(std::size_t from, std::size_t to) const override;

  Result<std::unique_ptr<Order>> make_order(std::unique_ptr<NtxIndex> ntx);
  std::unique_ptr<Order> new_order(std::unique_ptr<NtxIndex> ntx, expr::Expression key,
                                   const std::vector<int>& key_slots) const;
  // Whether the key of o may differ between the two records.
  static bool key_may_differ(const Order& o, std::string_view a, std::string_view b);
  Status rebuild_orders();
  Result<std::string> key_of(const Order& o, std::string_view record) const;
  Order* controlling() { return order_ > 0 ? orders_[static_cast<std::size_t>(order_ - 1)].get() : nullptr; }

  bool visible();
  Status land_on_cursor();            // table follows the cursor (EOF when the cursor is)
  Status set_eof();
  Status step(int dir, bool* moved);  // one visible record forward/back
  Status settle_forward();            // from the current entry to the first visible
  Status settle_back();
  Status sync_cursor();               // cursor follows the table's current record
  Status after_move();                // relations

  std::unique_ptr<DbfTable> table_;
  std::string alias_;
  const RuntimeSettings* settings_;
  std::vector<std::unique_ptr<Order>> orders_;
  int order_ = 0;
  std::optional<std::string> scope_top_, scope_bottom_;
  std::function<bool(WorkArea&)> filter_;
  std::vector<Relation> relations_;
  expr::Env relation_env_;
  bool eof_ = true, bof_ = true, found_ = false;
  bool moved_key_ = false;  // the current record changed its controlling key
};

// Key bytes of a value as an index of the given key size and decimals stores
// it: text as it is, numbers in the numeric key form, dates as DTOS().
Result<std::string> index_key_bytes(const xbase::Value& v, int key_size, int key_decimals);

// The keys of an index over a new table, gathered while its records are
// written (a copy built a block at a time), so that the index is made
// later without reading the whole table again. Records are taken in order
// from the first, each as it will stand in the file; one taken out of
// order, or whose key cannot be made, leaves nothing to use (the walk that
// takes its place tells what fails).
class IndexKeys {
 public:
  IndexKeys();
  IndexKeys(IndexKeys&&) noexcept;
  IndexKeys& operator=(IndexKeys&&) noexcept;
  ~IndexKeys();

  // Keys of `key_expr` over records laid out as `table`'s, for a work area
  // of `alias`; room is made for `records` of them.
  static Result<IndexKeys> start(const DbfTable& table, std::string alias, std::string_view key_expr,
                                 std::uint32_t records = 0);
  // Adds the key of record `recno` (`record` its bytes, laid out as the
  // table's given to start()).
  void take(const DbfTable& table, std::uint32_t recno, std::string_view record);
  std::uint32_t count() const;

 private:
  friend class WorkArea;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lorgis::storage
