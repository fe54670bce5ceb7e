// The dated lookups on a table's index (seek, step back, window test, forward scan,
// specific-then-general) and DatedMemo, the in-memory copy that answers the same.

#include "app/dated_lookup.h"

#include <algorithm>
#include <cstring>

#include "app/lookup_guard.h"
#include "xbase/dates.h"

namespace lorgis::app {

namespace {

std::string month_of(xbase::Date d) { return xbase::dtos(d).substr(0, 6); }

Result<xbase::Date> date_field(storage::WorkArea& wa, std::string_view name) {
  auto v = wa.get(name);
  if (!v) return v.take_error();
  if (!v->is_date()) return make_error(ErrorKind::kType, "not a date field", wa.alias(), std::string(name));
  return v->date();
}

Result<bool> key_starts_with(storage::WorkArea& wa, std::string_view code_key) {
  auto key = wa.current_key();
  if (!key) return key.take_error();
  return key->compare(0, code_key.size(), code_key) == 0 && key->size() >= code_key.size();
}

// The seek and the step back shared by every variant: true when the table
// stands on a row (not at its beginning, not past its end).
Result<bool> seek_and_step_back(storage::WorkArea& wa, std::string_view code_key, std::string_view date_part) {
  std::string seek(code_key);
  seek += date_part;
  LORGIS_TRY(wa.seek_key(seek, /*soft=*/true));
  if (!wa.found()) LORGIS_TRY(wa.skip(-1));
  return !(wa.bof() || wa.eof());
}

// The row found belongs to the code when its key starts with it.
Result<bool> seek_back(storage::WorkArea& wa, std::string_view code_key, std::string_view date_part) {
  auto on_row = seek_and_step_back(wa, code_key, date_part);
  if (!on_row || !*on_row) return on_row;
  return key_starts_with(wa, code_key);
}

}  // namespace

bool in_window(xbase::Date begin, xbase::Date end, xbase::Date date, Window window) {
  switch (window) {
    case Window::kDay:
      return begin <= date && (end.empty() || date <= end);
    case Window::kMonth:
      return in_month_window(begin, end, month_of(date));
    case Window::kEndExclusive:
      return !end.empty() && begin <= date && date < end;
    case Window::kEndRequired:
      return !end.empty() && begin <= date && date <= end;
  }
  return false;
}

bool in_month_window(xbase::Date begin, xbase::Date end, std::string_view period) {
  return month_of(begin) <= period && (end.empty() || month_of(end) >= period);
}

Result<std::pair<xbase::Date, xbase::Date>> row_window(storage::WorkArea& wa, const DatedSpec& desc) {
  auto b = date_field(wa, desc.begin_field);
  if (!b) return b.take_error();
  auto e = date_field(wa, desc.end_field);
  if (!e) return e.take_error();
  return std::pair{*b, *e};
}

Result<bool> dated_lookup(storage::WorkArea& wa, std::string_view code_key, xbase::Date date, const DatedSpec& desc) {
  if (desc.window == Window::kMonth) return dated_lookup_month(wa, code_key, month_of(date), desc);
  auto hit = seek_back(wa, code_key, xbase::dtos(date));
  if (!hit || !*hit) return hit;
  auto w = row_window(wa, desc);
  if (!w) return w.take_error();
  return in_window(w->first, w->second, date, desc.window);
}

Result<bool> dated_lookup_by(storage::WorkArea& wa, std::string_view seek_code, xbase::Date date, const DatedSpec& desc,
                             const std::function<Result<bool>(storage::WorkArea&)>& same_code) {
  std::string date_part = desc.window == Window::kMonth ? month_of(date) : xbase::dtos(date);
  auto on_row = seek_and_step_back(wa, seek_code, date_part);
  if (!on_row || !*on_row) return on_row;
  auto same = same_code(wa);
  if (!same || !*same) return same;
  auto w = row_window(wa, desc);
  if (!w) return w.take_error();
  return in_window(w->first, w->second, date, desc.window);
}

Result<bool> dated_lookup_month(storage::WorkArea& wa, std::string_view code_key, std::string_view period,
                                const DatedSpec& desc) {
  auto hit = seek_back(wa, code_key, period);
  if (!hit || !*hit) return hit;
  auto w = row_window(wa, desc);
  if (!w) return w.take_error();
  return in_month_window(w->first, w->second, period);
}

Result<bool> dated_scan(storage::WorkArea& wa, std::string_view code_key, xbase::Date date, const DatedSpec& desc,
                        const std::function<Result<bool>(storage::WorkArea&)>& accept) {
  LORGIS_TRY(wa.seek_key(code_key));
  while (!wa.eof()) {
    auto same = key_starts_with(wa, code_key);
    if (!same) return same.take_error();
    if (!*same) break;
    auto w = row_window(wa, desc);
    if (!w) return w.take_error();
    if (in_window(w->first, w->second, date, desc.window)) {
      if (!accept) return true;
      auto ok = accept(wa);
      if (!ok || *ok) return ok;
    }
    LORGIS_TRY(wa.skip());
  }
  return false;
}

Result<bool> dated_lookup_specific(storage::WorkArea& wa, std::string_view specific_key,
                                   std::string_view general_key, xbase::Date date, const DatedSpec& desc) {
  auto own = dated_lookup(wa, specific_key, date, desc);
  if (!own || *own) return own;
  return dated_lookup(wa, general_key, date, desc);
}

// --- In-memory copy --------------------------------------------------------

Result<DatedMemo> DatedMemo::build(storage::WorkArea& wa, std::size_t code_len, const DatedSpec& desc) {
  DatedMemo memo(code_len, desc.window);
  PositionGuard guard(wa);
  auto count = wa.last_rec();
  if (!count) return count.take_error();
  memo.reserve(*count);
  LORGIS_TRY(wa.go_top());
  while (!wa.eof()) {
    auto key = wa.current_key();
    if (!key) return key.take_error();
    auto w = row_window(wa, desc);
    if (!w) return w.take_error();
    memo.add(std::string_view(*key).substr(0, code_len), w->first, w->second, wa.recno());
    LORGIS_TRY(wa.skip());
  }
  LORGIS_TRY(guard.restore());
  return memo;
}

std::uint64_t DatedMemo::packed_code(std::string_view code) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i)
    v = (v << 8) | (i < code.size() ? static_cast<unsigned char>(code[i]) : 0u);
  return v;
}

void DatedMemo::reserve(std::size_t rows) {
  if (code_len_ <= 8) probes_.reserve(rows);
  codes_.reserve(rows * code_len_);
  begin_.reserve(rows);
  end_.reserve(rows);
  recno_.reserve(rows);
}

void DatedMemo::add(std::string_view code, xbase::Date begin, xbase::Date end, std::uint32_t recno) {
  std::string c(code.substr(0, std::min(code.size(), code_len_)));
  c.resize(code_len_, ' ');
  codes_ += c;
  if (code_len_ <= 8) probes_.push_back({packed_code(c), begin.julian()});
  begin_.push_back(begin.julian());
  end_.push_back(end.julian());
  recno_.push_back(recno);
}

int DatedMemo::compare_code(std::size_t i, std::string_view code) const {
  return std::memcmp(codes_.data() + i * code_len_, code.data(), code_len_);
}

std::optional<std::size_t> DatedMemo::locate(std::string_view code, std::int32_t from, std::int32_t limit) const {
  if (code_len_ <= 8) {
    const std::uint64_t key = packed_code(code.substr(0, code_len_));
    // First row with (code, begin) >= (code, from).
    auto it = std::lower_bound(probes_.begin(), probes_.end(), key, [from](const Probe& p, std::uint64_t k) {
      return p.code < k || (p.code == k && p.begin < from);
    });
    if (it == probes_.end() || it->code != key || it->begin >= limit) {
      if (it == probes_.begin()) return std::nullopt;
      --it;
    }
    if (it->code != key) return std::nullopt;
    return static_cast<std::size_t>(it - probes_.begin());
  }
  // First row with (code, begin) >= (code, from).
  std::size_t lo = 0, hi = begin_.size();
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    int c = compare_code(mid, code);
    if (c < 0 || (c == 0 && begin_[mid] < from))
      lo = mid + 1;
    else
      hi = mid;
  }
  std::size_t row = lo;
  bool exact = row < begin_.size() && compare_code(row, code) == 0 && begin_[row] < limit;
  if (!exact) {
    if (row == 0) return std::nullopt;
    --row;
  }
  if (compare_code(row, code) != 0) return std::nullopt;
  return row;
}

std::optional<std::size_t> DatedMemo::find(std::string_view code, xbase::Date date) const {
  if (code.size() != code_len_) return std::nullopt;
  if (window_ == Window::kMonth) return find_month(code, month_of(date));
  auto row = locate(code, date.julian(), date.julian() + 1);
  if (!row || !in_window(begin(*row), end(*row), date, window_)) return std::nullopt;
  return row;
}

std::optional<std::size_t> DatedMemo::find_month(std::string_view code, std::string_view period) const {
  if (code.size() != code_len_) return std::nullopt;
  xbase::Date first = xbase::stod(std::string(period) + "01");
  if (first.empty()) return std::nullopt;
  xbase::Date next = xbase::add_months(first, 1);
  auto row = locate(code, first.julian(), next.julian());
  if (!row || !in_month_window(begin(*row), end(*row), period)) return std::nullopt;
  return row;
}

std::optional<std::size_t> DatedMemo::seek_month(std::string_view code, std::string_view period) const {
  if (code.size() != code_len_) return std::nullopt;
  xbase::Date first = xbase::stod(std::string(period) + "01");
  if (first.empty()) return std::nullopt;
  return locate(code, first.julian(), xbase::add_months(first, 1).julian());
}

}  // namespace lorgis::app
