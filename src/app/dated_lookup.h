// The effective-dated lookup: how every dated reference table is read.
//
// The table's controlling index key is a code part followed by the begin
// date as YYYYMMDD. The lookup soft-seeks code + date; unless the seek hits
// a row exactly it steps back one row. That row counts when the table is not
// at its beginning, its key starts with the code sought and the date lies in
// the row's validity window:
//
//   Window           test (b = begin, e = end)              used by
//   kDay             b <= date, e empty or date <= e         most dated tables
//   kMonth           as kDay on YYYYMM (first six of DTOS)   V018, LVL, KOEF, TAREX
//   kEndExclusive    b <= date < e, e required               LPUHIST
//   kEndRequired     b <= date <= e, e required              SMOHIST
//
// Variants: the forward scan (exact seek of the code, first row of the code
// valid on the date; V019, KSG by parameter) and the specific-then-general
// lookup (rows of the МО first, rows of the all-МО code only when the МО has
// none valid; LVL, KFT).
//
// The lookups leave the table on the row found (or where the search ended);
// callers that must keep the position use a PositionGuard.
//
// DatedMemo is the in-memory copy of one dated table, built once per import
// for lookups that run on every imported record; it answers exactly as the
// table lookup does.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::app {

enum class Window { kDay, kMonth, kEndExclusive, kEndRequired };

struct DatedSpec {
  std::string_view begin_field = "DATEBEG";
  std::string_view end_field = "DATEEND";
  Window window = Window::kDay;
};

// Whether a date (or, for kMonth, the date's month) lies in [begin, end].
bool in_window(xbase::Date begin, xbase::Date end, xbase::Date date, Window window);
// The same for a period YYYYMM (month window).
bool in_month_window(xbase::Date begin, xbase::Date end, std::string_view period);

// Day-keyed lookup on code_key + DTOS(date).
Result<bool> dated_lookup(storage::WorkArea& wa, std::string_view code_key, xbase::Date date, const DatedSpec& desc);
// The same seek and step back, with the caller's test of whether the row
// found belongs to the code sought (a field compared instead of the key).
Result<bool> dated_lookup_by(storage::WorkArea& wa, std::string_view seek_code, xbase::Date date, const DatedSpec& desc,
                             const std::function<Result<bool>(storage::WorkArea&)>& same_code);
// Month-keyed lookup on code_key + period (YYYYMM), month window.
Result<bool> dated_lookup_month(storage::WorkArea& wa, std::string_view code_key, std::string_view period,
                                const DatedSpec& desc);
// Forward scan: exact seek of code_key, then the first row of that key
// valid on the date (and accepted by `accept` when given).
Result<bool> dated_scan(storage::WorkArea& wa, std::string_view code_key, xbase::Date date, const DatedSpec& desc,
                        const std::function<Result<bool>(storage::WorkArea&)>& accept = {});
// Specific row, then general row: the lookup on specific_key, and only when
// it finds nothing the lookup on general_key.
Result<bool> dated_lookup_specific(storage::WorkArea& wa, std::string_view specific_key,
                                   std::string_view general_key, xbase::Date date, const DatedSpec& desc);

// Begin and end of the current row by the desc's field names.
Result<std::pair<xbase::Date, xbase::Date>> row_window(storage::WorkArea& wa, const DatedSpec& desc);

class DatedMemo {
 public:
  explicit DatedMemo(std::size_t code_len = 0, Window window = Window::kDay) : code_len_(code_len), window_(window) {}

  // Copies every row of the table in its controlling order: the first
  // code_len bytes of the key, begin, end and record number. Position and
  // order of the table are kept.
  static Result<DatedMemo> build(storage::WorkArea& wa, std::size_t code_len, const DatedSpec& desc);

  // Rows must be added in key order (code, then begin).
  void add(std::string_view code, xbase::Date begin, xbase::Date end, std::uint32_t recno);
  void reserve(std::size_t rows);

  // Row index found for the code and date, as the table lookup would.
  std::optional<std::size_t> find(std::string_view code, xbase::Date date) const;
  std::optional<std::size_t> find_month(std::string_view code, std::string_view period) const;
  // The row a soft seek of code + YYYYMM lands on: a row starting inside
  // the month is a hit, otherwise the row before; nothing when that row is
  // of another code. No window test: the caller tests the row on its date.
  std::optional<std::size_t> seek_month(std::string_view code, std::string_view period) const;

  std::size_t size() const { return begin_.size(); }
  std::uint32_t recno(std::size_t i) const { return recno_[i]; }
  xbase::Date begin(std::size_t i) const { return xbase::Date::from_julian(begin_[i]); }
  xbase::Date end(std::size_t i) const { return xbase::Date::from_julian(end_[i]); }

 private:
  // Position of the row a seek of (code, begin >= from) lands on with a
  // step back when the landing row does not start in [from, limit).
  std::optional<std::size_t> locate(std::string_view code, std::int32_t from, std::int32_t limit) const;
  int compare_code(std::size_t i, std::string_view code) const;

  // A code of up to eight bytes as one number in the bytes' order.
  static std::uint64_t packed_code(std::string_view code);

  std::size_t code_len_;
  Window window_;
  std::string codes_;  // code_len_ bytes per row
  // With codes of up to eight bytes, code and begin of each row side by
  // side: a search compares numbers and meets one row in one place.
  struct Probe {
    std::uint64_t code;
    std::int32_t begin;
  };
  std::vector<Probe> probes_;
  std::vector<std::int32_t> begin_, end_;
  std::vector<std::uint32_t> recno_;
};

}  // namespace lorgis::app
