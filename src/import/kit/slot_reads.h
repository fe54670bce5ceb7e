// Fields of a table's current record read straight from its bytes, through
// slots looked up once per table: for a pass that reads a few dozen fields
// of every record once each, where the record view's decoded values, kept
// for the many reads of one record, only cost (every record is a new read).
// Each read answers exactly as the record view's read of the same name: a
// field the structure lacks reads blank, 0 or the empty date; a logical or
// memo field's emptiness is left to the view.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "import/kit/record_view.h"
#include "storage/dbf.h"
#include "storage/dbf_value.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::import {

class SlotReads {
 public:
  // The fields are numbered by their place in `names`, which must outlive
  // the reads.
  explicit SlotReads(std::span<const std::string_view> names) : names_(names) {}

  // Looks the names up in `t` when it is another table than the last one.
  void bind(const storage::DbfTable& t) {
    if (table_ == &t) return;
    table_ = &t;
    slots_.resize(names_.size());
    for (std::size_t f = 0; f < names_.size(); ++f) slots_[f] = t.field_slot(names_[f]);
    kept_.assign(names_.size(), Kept{});
  }

  bool has(std::size_t f) const { return slots_[f] >= 0; }
  double num(std::size_t f) const {
    const int s = slots_[f];
    if (s < 0 || field(s).type != 'N') return 0.0;
    const std::string_view b = table_->field_raw(s);
    if (b.size() < 8 || b.size() > 16) return number_of(b);
    // A wide field (a sum, a coefficient) often holds the bytes it held in
    // the record before: its first and last eight bytes say so.
    std::uint64_t head, tail;
    std::memcpy(&head, b.data(), 8);
    std::memcpy(&tail, b.data() + b.size() - 8, 8);
    Kept& k = kept_[f];
    if (!k.held || k.head != head || k.tail != tail) k = {head, tail, number_of(b), true};
    return k.value;
  }
  int n(std::size_t f) const {
    const double d = num(f);
    if (d > 2e9 || d < -2e9) return 0;
    return static_cast<int>(d);
  }
  xbase::Date date(std::size_t f) const {
    const int s = slots_[f];
    if (s < 0 || field(s).type != 'D') return xbase::Date();
    return storage::decode_date(table_->field_raw(s));
  }
  // The view's raw_view: the bytes of a field that is its own text; `rec`
  // reads the others.
  std::string_view raw_view(std::size_t f, const RecordView& rec) const {
    const int s = slots_[f];
    if (s < 0) return {};
    return plain_text(field(s).type) ? table_->field_raw(s) : rec.raw_view(names_[f]);
  }
  // EMPTY() as the view answers it; `rec` reads the rarer types.
  bool empty(std::size_t f, const RecordView& rec) const {
    const int s = slots_[f];
    if (s < 0) return true;
    const char type = field(s).type;
    if (plain_text(type)) return xbase::rtrim(table_->field_raw(s)).empty();
    if (type == 'N') return num(f) == 0;
    if (type == 'D') return date(f).empty();
    return rec.empty(names_[f]);
  }

 private:
  const storage::DbfField& field(int s) const { return table_->fields()[static_cast<std::size_t>(s)]; }
  static double number_of(std::string_view bytes) {
    const double v = storage::parse_numeric(bytes);
    return std::isfinite(v) ? v : 0.0;
  }
  // Types whose bytes are the value itself.
  static bool plain_text(char t) { return t != 'N' && t != 'D' && t != 'L' && t != 'M'; }

  std::span<const std::string_view> names_;
  const storage::DbfTable* table_ = nullptr;
  std::vector<int> slots_;
  // The number last read from a wide numeric field, with the bytes it was
  // read from (the field's width stays while the table does).
  struct Kept {
    std::uint64_t head = 0, tail = 0;
    double value = 0;
    bool held = false;
  };
  mutable std::vector<Kept> kept_;
};

}  // namespace lorgis::import
