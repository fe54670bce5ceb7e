// The record under check, read leniently: a field the structure lacks reads
// blank, 0 or the empty date, and a write to it is skipped, so a check
// written for a newer structure runs on an older file. Garbage in a numeric
// field reads as its value (0 when nothing numeric is there), garbage in a
// date field as the empty date: the checks give their error codes, the loop
// goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "import/core/name_sites.h"
#include "import/kit/field_key.h"
#include "platform/result.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::import {

// A field as a reading names it: a numbered name ("NAME"_f), answered from
// the view's own list of slots, or any text, answered by the cache of
// places below.
// Sixteen bytes like the key, passed in registers.
struct FieldRef {
  static constexpr std::uint32_t kText = UINT32_MAX;
  const char* data;
  std::uint32_t size;
  std::uint32_t id;

  FieldRef(FieldKey key) : data(key.data), size(key.size), id(key.id) {}
  template <class T>
    requires std::is_convertible_v<const T&, std::string_view>
  FieldRef(const T& text) : FieldRef(std::string_view(text), kText) {}
  std::string_view name() const { return {data, size}; }

 private:
  FieldRef(std::string_view text, std::uint32_t key)
      : data(text.data()), size(static_cast<std::uint32_t>(text.size())), id(key) {}
};

class RecordView {
 public:
  explicit RecordView(storage::WorkArea& src) : src_(src) {}

  storage::WorkArea& area() { return src_; }
  std::uint32_t recno() const { return src_.recno(); }

  bool has(FieldRef field) const { return slot(field) >= 0; }
  std::string raw(FieldRef field) const;    // text as stored, "" when missing or not text
  // The field's bytes in the record whatever its type (a number in its
  // width, a date as YYYYMMDD), "" when missing: the parts of index keys.
  std::string stored(FieldRef field) const;
  char type(FieldRef field) const;           // 'C', 'N', 'D', 'L', ...; 0 when missing
  std::string text(FieldRef field) const;   // right-trimmed
  std::string trim(FieldRef field) const;   // trimmed on both sides
  // raw() and text() without a copy: for a text field a view of the
  // record's bytes, good until the record moves or the field is written; a
  // memo's text is kept in the view until that memo is read this way again.
  std::string_view raw_view(FieldRef field) const;
  std::string_view text_view(FieldRef field) const;
  double num(FieldRef field) const;
  // A field as text the way the details show it: a number in its field's
  // full width and decimals, a date dd.mm.yyyy, text as stored.
  std::string shown(FieldRef field) const;
  int n(FieldRef field) const;
  xbase::Date date(FieldRef field) const;
  bool empty(FieldRef field) const;         // EMPTY(): blank, 0, empty date
  // Writes the field; skipped when the structure lacks it.
  Status put(FieldRef field, const xbase::Value& v);
  // The field's description and bytes in the current record (no
  // description when the structure lacks it): the checks read most fields
  // this way, without building a value.
  struct Stored {
    const storage::DbfField* field = nullptr;
    std::string_view bytes;
    char type() const { return field ? field->type : '\0'; }
  };
  Stored stored_field(FieldRef field) const;

 private:
  [[gnu::always_inline]] int slot(FieldRef field) const {
    if (field.id < keyed_.size()) {
      const int s = keyed_[field.id];
      if (s != kUnresolved) return s;
    }
    return slot_by_name(field);
  }
  [[gnu::noinline]] int slot_by_name(FieldRef field) const;
  xbase::Value get(FieldRef field) const;

  // Numbers, dates and text lengths decoded from the current record, by
  // slot: the checks ask for the same codes and dates many times a record.
  // The values stand while the field's generation is the one they were
  // decoded under (a read of the record or a write of that field changes
  // it; the checks write some tens of derived fields a record between
  // their reads). They are the field's type and bytes decoded, nothing
  // else: a field of a few bytes also keeps its bytes, and a record read
  // anew with the same bytes there (the same codes from record to record,
  // the same record in the next pass) keeps the values too. Each slot also
  // holds its field's place, width and type: a work area's table keeps its
  // structure while it is open, and a read then needs no look at the
  // table's description of its fields.
  struct alignas(64) Decoded {
    std::uint64_t generation = 0;  // generations start at 1
    double number = 0;
    // The kept bytes: the first and the last eight of a field of 8 to 16,
    // four of one of 4 to 7, else each byte (they overlap, and together
    // hold every byte).
    std::uint64_t head = 0, tail = 0;
    xbase::Date date;
    std::uint32_t text_end = 0;  // the text's length without its trailing blanks
    std::uint32_t offset = 0;    // the field's place in the record
    std::uint32_t width = 0;     // and its width
    char type = '\0';            // and its type
    std::uint8_t held = 0;       // which of kNumber, kDate, kText hold for the generation
    std::uint8_t kept = 0;       // the width of the kept bytes; 0: none kept
  };
  static_assert(sizeof(Decoded) == 64);
  static constexpr std::uint8_t kNumber = 1, kDate = 2, kText = 4;
  // The slot's entry, made with the field's place when first asked.
  [[gnu::always_inline]] Decoded& entry(const storage::DbfTable& t, int slot) const {
    const auto at = static_cast<std::size_t>(slot);
    if (at >= decoded_.size()) [[unlikely]]
      grow_decoded(t, at);
    return decoded_[at];
  }
  // The slot's values, emptied when the field's generation has moved on
  // and its bytes are not the ones they were decoded from.
  [[gnu::always_inline]] Decoded& decoded(const storage::DbfTable& t, int slot) const {
    Decoded& d = entry(t, slot);
    const std::uint64_t g = t.field_generation(slot);
    if (d.generation != g) renew(t, slot, d, g);
    return d;
  }
  // The field's bytes in the current record, as the table gives them.
  [[gnu::always_inline]] static std::string_view bytes(const storage::DbfTable& t, int slot, const Decoded& d) {
    const std::string_view rec = t.record();
    if (std::size_t{d.offset} + d.width <= rec.size()) [[likely]]
      return {rec.data() + d.offset, d.width};
    return t.field_raw(slot);
  }
  // Takes generation `g` for the slot, keeping its values when the field
  // holds the bytes they were decoded from; keeps the present bytes for the
  // next time.
  [[gnu::noinline]] static void renew(const storage::DbfTable& t, int slot, Decoded& d, std::uint64_t g);
  [[gnu::noinline]] void grow_decoded(const storage::DbfTable& t, std::size_t at) const;
  double num_at(int slot) const;
  [[gnu::noinline]] double decode_number(const storage::DbfTable& t, int slot, Decoded& d, std::uint64_t g) const;
  xbase::Date date_at(int slot) const;
  // A text field's bytes without their trailing blanks (wide fields are
  // read many times a record, mostly blank).
  std::string_view rtrimmed(const storage::DbfTable& t, int slot) const;
  // The slot of a field whose bytes are its text; -1 otherwise.
  int text_slot(FieldRef field) const;
  mutable std::vector<Decoded> decoded_;
  mutable std::vector<std::string> memos_;  // the memo texts the views gave, by slot

  // Field slots by where the letters of their names lie; the table's own
  // lookup by name behind them, and alone for the first names a view asks.
  static constexpr std::uint32_t kPlacedAfter = 64;
  NameSites sites_{kPlacedAfter};
  // Slots of the numbered names by their numbers, -1 for a field the
  // structure lacks. Made, like the places, only after the first names.
  static constexpr int kUnresolved = -2;
  mutable std::vector<int> keyed_;
  mutable std::uint32_t unkeyed_ = 0;
  storage::WorkArea& src_;
};

}  // namespace lorgis::import
