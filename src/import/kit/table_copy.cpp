// The in-memory copies of reference tables: reading the chosen fields of every
// row once, and the exact and dated lookups over them.
#include "import/kit/table_copy.h"

#include <algorithm>

#include "app/lookup_guard.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

// Reads a reference table into parallel vectors of rows, index keys and record numbers, and hands
// rows out as a copy pointer plus an index. The field readers of a row all go through this lookup,
// which gives a null pointer for a null row or an unknown field; each then checks the value's type
// and falls back to its blank. The keyed and dated copies own such a table and map a key, or a
// code and a date, to a row index. A row handed out points into the copy that made it, so that
// copy must stay in place while the row is used.
const xbase::Value* RowRef::value(std::string_view field) const {
  if (!t_) return nullptr;
  int s = t_->slot(field);
  return s < 0 ? nullptr : &t_->at(i_, s);
}

std::string RowRef::raw(std::string_view field) const {
  const xbase::Value* v = value(field);
  return v && v->is_string() ? v->str() : std::string();
}

std::string RowRef::text(std::string_view field) const { return std::string(xbase::rtrim(raw(field))); }

double RowRef::num(std::string_view field) const {
  const xbase::Value* v = value(field);
  return v && v->is_number() ? v->num() : 0.0;
}

bool RowRef::flag(std::string_view field) const {
  const xbase::Value* v = value(field);
  return v && v->is_logical() && v->logical();
}

xbase::Date RowRef::date(std::string_view field) const {
  const xbase::Value* v = value(field);
  return v && v->is_date() ? v->date() : xbase::Date();
}

// 0 marks a null row; the rows made by the constructor below count from 1.
std::uint32_t RowRef::recno() const { return t_ ? t_->recno(i_) : 0; }

TableCopy::TableCopy(std::vector<std::string> fields, std::vector<std::vector<xbase::Value>> rows,
                     std::vector<std::string> keys)
    : fields_(std::move(fields)), rows_(std::move(rows)), keys_(std::move(keys)) {
  // Pads or cuts the keys to one per row, as key() indexes without a check; with no keys given,
  // every row has an empty one.
  keys_.resize(rows_.size());
  // Short rows are filled with default values, so any slot found by name is in range in every row.
  for (auto& r : rows_) r.resize(fields_.size());
  recnos_.resize(rows_.size());
  for (std::size_t i = 0; i < recnos_.size(); ++i) recnos_[i] = static_cast<std::uint32_t>(i + 1);
}

int TableCopy::slot(std::string_view field) const {
  return sites_.slot(field, [this](std::string_view name) { return find_slot(name); });
}

// The match is exact, case included, and the first of two equal names wins; -1 makes the row's
// readers answer blank.
int TableCopy::find_slot(std::string_view field) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i] == field) return static_cast<int>(i);
  return -1;
}

namespace {

// A copy holds the whole table: the scope and filter a browser left on
// the area (the МО list scoped to a district) are off while it is read.
class WholeTable {
 public:
  // The members take the old scope and filter before the body clears them.
  explicit WholeTable(storage::WorkArea& wa)
      : wa_(wa), top_(wa.scope_top()), bottom_(wa.scope_bottom()), filter_(wa.filter()) {
    wa_.set_scope(std::nullopt);
    wa_.set_filter({});
  }
  ~WholeTable() {
    wa_.set_scope_top(top_);
    wa_.set_scope_bottom(bottom_);
    wa_.set_filter(std::move(filter_));
  }
  WholeTable(const WholeTable&) = delete;
  WholeTable& operator=(const WholeTable&) = delete;

 private:
  storage::WorkArea& wa_;
  std::optional<std::string> top_, bottom_;
  std::function<bool(storage::WorkArea&)> filter_;
};

}  // namespace

Result<TableCopy> TableCopy::build(storage::WorkArea& wa, std::vector<std::string> fields) {
  TableCopy c;
  // The names are filled in from the table, so the copy can still be asked by name.
  if (fields.empty())
    for (const auto& f : wa.table().fields()) fields.push_back(f.name);
  std::vector<int> slots;
  for (const auto& f : fields) {
    // Slots are resolved before the area is moved, so an unknown field fails the build with
    // nothing to put back.
    int s = wa.table().field_slot(f);
    if (s < 0)
      return make_error(ErrorKind::kNotFound, std::string("Нет поля "_cp) + f + std::string(" в справочнике "_cp) + wa.alias(),
                        wa.alias(), "copy");
    slots.push_back(s);
  }
  c.fields_ = std::move(fields);
  app::PositionGuard guard(wa);
  // Must come before go_top, or the pass would start and end inside the old scope.
  WholeTable whole(wa);
  LORGIS_TRY(wa.go_top());
  while (!wa.eof()) {
    std::vector<xbase::Value> row;
    row.reserve(slots.size());
    for (int s : slots) {
      auto v = wa.get(s);
      if (!v) return v.take_error();
      row.push_back(std::move(*v));
    }
    std::string key;
    // Without a controlling order the key stays empty but is still pushed, which keeps the three
    // vectors in step.
    if (wa.order() > 0) {
      auto k = wa.current_key();
      if (!k) return k.take_error();
      key = std::move(*k);
    }
    c.rows_.push_back(std::move(row));
    c.keys_.push_back(std::move(key));
    c.recnos_.push_back(wa.recno());
    LORGIS_TRY(wa.skip());
  }
  // Called explicitly so that a failed return to the old position fails the build; scope and
  // filter are still off here and come back when the function returns.
  LORGIS_TRY(guard.restore());
  return c;
}

KeyedCopy::KeyedCopy(TableCopy rows) : rows_(std::move(rows)) {
  first_.reserve(rows_.size());
  // emplace leaves an existing key alone: if rows 0 and 1 both have key "12", find("12") gives row
  // 0.
  for (std::size_t i = 0; i < rows_.size(); ++i) first_.emplace(rows_.key(i), i);
}

Result<KeyedCopy> KeyedCopy::build(storage::WorkArea& wa, std::vector<std::string> fields) {
  auto rows = TableCopy::build(wa, std::move(fields));
  if (!rows) return rows.take_error();
  return KeyedCopy(std::move(*rows));
}

RowRef KeyedCopy::find(std::string_view key) const {
  auto it = first_.find(key);
  return it == first_.end() ? RowRef() : rows_.row(it->second);
}

DatedCopy::DatedCopy(TableCopy rows, std::size_t code_len, const app::DatedSpec& desc)
    : rows_(std::move(rows)), memo_(code_len, desc.window), begin_field_(desc.begin_field),
      end_field_(desc.end_field) {
  memo_.reserve(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    RowRef r = rows_.row(i);
    // Only the code part of the key is kept: with code_len 3, "ABC2024" gives "ABC", and a shorter
    // key is taken whole. The row index goes in as the record number, so what the memo returns
    // indexes rows_ and is not a table record number.
    memo_.add(std::string_view(rows_.key(i)).substr(0, std::min(code_len, rows_.key(i).size())),
              r.date(begin_field_), r.date(end_field_), static_cast<std::uint32_t>(i));
  }
}

Result<DatedCopy> DatedCopy::build(storage::WorkArea& wa, std::size_t code_len, const app::DatedSpec& desc,
                                   std::vector<std::string> fields) {
  auto rows = TableCopy::build(wa, std::move(fields));
  if (!rows) return rows.take_error();
  return DatedCopy(std::move(*rows), code_len, desc);
}

RowRef DatedCopy::find(std::string_view code, xbase::Date date) const {
  auto i = memo_.find(code, date);
  return i ? rows_.row(memo_.recno(*i)) : RowRef();
}

RowRef DatedCopy::seek_month(std::string_view code, std::string_view period) const {
  auto i = memo_.seek_month(code, period);
  return i ? rows_.row(memo_.recno(*i)) : RowRef();
}

}  // namespace lorgis::import
