// In-memory copies of reference tables, built once per import: the record
// checks read rows from here instead of seeking a shared table for every
// record.
//
//   TableCopy   the chosen fields of every row, in the table's controlling
//               order, with the index key of each row
//   KeyedCopy   exact lookups on the whole key (STR(NPP,4) of DOC, ...)
//   DatedCopy   the shared dated lookup (app::DatedMemo) over the copy:
//                 find(code, date)          the day-keyed lookup
//                 seek_month(code, period)  the month-keyed seek: code +
//                   YYYYMM, soft, one step back on a miss; the row is the
//                   caller's to test on its date. A row that starts inside
//                   the month is a hit, so it hides the row before it even
//                   for an earlier day of that month.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/dated_lookup.h"
#include "import/core/name_sites.h"
#include "platform/result.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::import {

class TableCopy;

// One row of a copy; a null row reads blank, zero and the empty date.
class RowRef {
 public:
  RowRef() = default;
  RowRef(const TableCopy* t, std::size_t i) : t_(t), i_(i) {}
  explicit operator bool() const { return t_ != nullptr; }
  std::size_t index() const { return i_; }

  // As stored (fixed width), right-trimmed, number, date.
  std::string raw(std::string_view field) const;
  std::string text(std::string_view field) const;
  double num(std::string_view field) const;
  int n(std::string_view field) const { return static_cast<int>(num(field)); }
  xbase::Date date(std::string_view field) const;
  bool flag(std::string_view field) const;  // a logical field; false when not logical
  std::uint32_t recno() const;

 private:
  const xbase::Value* value(std::string_view field) const;
  const TableCopy* t_ = nullptr;
  std::size_t i_ = 0;
};

class TableCopy {
 public:
  TableCopy() = default;
  // Every row of the table in its controlling order (record order without
  // one); `fields` empty copies every field. Position and order are kept.
  static Result<TableCopy> build(storage::WorkArea& wa, std::vector<std::string> fields = {});
  // A copy made of rows given directly (tests, delivered content).
  TableCopy(std::vector<std::string> fields, std::vector<std::vector<xbase::Value>> rows,
            std::vector<std::string> keys = {});

  std::size_t size() const { return rows_.size(); }
  RowRef row(std::size_t i) const { return RowRef(this, i); }
  const std::string& key(std::size_t i) const { return keys_[i]; }
  int slot(std::string_view field) const;
  const xbase::Value& at(std::size_t row, int slot) const { return rows_[row][static_cast<std::size_t>(slot)]; }
  std::uint32_t recno(std::size_t row) const { return recnos_[row]; }

 private:
  int find_slot(std::string_view field) const;
  std::vector<std::string> fields_;
  NameSites sites_;
  std::vector<std::vector<xbase::Value>> rows_;
  std::vector<std::string> keys_;
  std::vector<std::uint32_t> recnos_;
};

class KeyedCopy {
 public:
  KeyedCopy() = default;
  explicit KeyedCopy(TableCopy rows);
  static Result<KeyedCopy> build(storage::WorkArea& wa, std::vector<std::string> fields = {});
  // The first row whose key is exactly `key` (trailing blanks of the key
  // count as written).
  RowRef find(std::string_view key) const;
  const TableCopy& rows() const { return rows_; }

 private:
  // Looked up by a view of the key, without building a string.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  TableCopy rows_;
  std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> first_;
};

class DatedCopy {
 public:
  DatedCopy() = default;
  DatedCopy(TableCopy rows, std::size_t code_len, const app::DatedSpec& desc);
  static Result<DatedCopy> build(storage::WorkArea& wa, std::size_t code_len, const app::DatedSpec& desc,
                                 std::vector<std::string> fields = {});
  RowRef find(std::string_view code, xbase::Date date) const;
  RowRef seek_month(std::string_view code, std::string_view period) const;
  // The row's window by the desc's field names.
  xbase::Date begin(RowRef r) const { return r.date(begin_field_); }
  xbase::Date end(RowRef r) const { return r.date(end_field_); }
  const TableCopy& rows() const { return rows_; }

 private:
  TableCopy rows_;
  app::DatedMemo memo_;
  std::string begin_field_, end_field_;
};

}  // namespace lorgis::import
