// RecordView: lenient reads and writes of the record under check, so that a
// field missing from an older structure reads blank and is never written.
#include "import/kit/record_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "import/check_kit.h"
#include "storage/dbf_value.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

// Finds a field's slot in the open table and reads its value by type, with a blank result for slot
// -1. Numbers, dates and trimmed text lengths are kept per slot in Decoded, with flags in `held`
// telling which are valid. Readers first compare the entry's generation with the table's; when it
// has moved on, the flags survive only if the field's short bytes are unchanged. Text is handed
// out from the record's present bytes, and memos go through the work area.
int RecordView::slot_by_name(FieldRef field) const {
  const storage::DbfTable& t = src_.table();
  // kText is the largest id, so a plain text name never falls inside keyed_ and is looked up
  // through sites_ here each time.
  if (field.id == FieldRef::kText) return sites_.slot(field.name(), [&t](std::string_view name) { return t.field_slot(name); });
  const int s = t.field_slot(field.name());
  // A view made for one record asks the table alone.
  if (keyed_.empty() && unkeyed_ < kPlacedAfter) {
    // Counts lookups, not distinct names: one name asked 64 times uses up the allowance too.
    ++unkeyed_;
    return s;
  }
  // Id 10 makes 256 places and id 300 makes 301. Unasked places hold -2, apart from -1, so a
  // missing field is remembered as well.
  if (field.id >= keyed_.size()) keyed_.resize(std::max<std::size_t>(field.id + 1, 256), kUnresolved);
  keyed_[field.id] = s;
  return s;
}

xbase::Value RecordView::get(FieldRef field) const {
  int s = slot(field);
  if (s < 0) return {};
  auto v = src_.get(s);
  // A failed read gives the same empty value as a missing field; the error goes no further.
  return v.ok() ? std::move(*v) : xbase::Value();
}

RecordView::Stored RecordView::stored_field(FieldRef field) const {
  const int s = slot(field);
  if (s < 0) return {};
  const storage::DbfTable& t = src_.table();
  return {&t.fields()[static_cast<std::size_t>(s)], t.field_raw(s)};
}

namespace {

// Types whose bytes are the value itself (as the storage engine decodes
// them: everything but numbers, dates, logicals and memos).
bool plain_text(char type) { return type != '\0' && type != 'N' && type != 'D' && type != 'L' && type != 'M'; }

// Keeps a short field's bytes `b` in the slot's entry `d` (of type
// RecordView::Decoded); whether they are the bytes it kept before. The
// slot's type is the field's for the table's life, so the same width and
// bytes are the same values.
template <class Entry>
[[gnu::always_inline]] inline bool same_bytes_kept(Entry& d, std::string_view b) {
  const std::size_t w = b.size();
  // Two words of 8 bytes cover 16 at most. A wider field keeps nothing, so its values are decoded
  // anew under each new generation.
  if (w == 0 || w > 16) {
    d.kept = 0;
    return false;
  }
  std::uint64_t head = 0, tail = 0;
  if (w >= 8) {
    // The two loads may overlap: for width 10 they take bytes 0-7 and 2-9, which leaves none out.
    std::memcpy(&head, b.data(), 8);
    std::memcpy(&tail, b.data() + w - 8, 8);
  } else if (w >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, b.data(), 4);
    std::memcpy(&last, b.data() + w - 4, 4);
    head = first;
    tail = last;
  } else {
    // Width 1 takes its byte three times, width 2 takes bytes 0, 1, 1 and width 3 takes 0, 1, 2.
    head = static_cast<unsigned char>(b[0]) | std::uint64_t{static_cast<unsigned char>(b[w / 2])} << 8 |
           std::uint64_t{static_cast<unsigned char>(b[w - 1])} << 16;
  }
  // A new entry has kept 0 and w is at least 1 here, so it cannot match by chance, even against
  // zero bytes.
  const bool same = d.kept == w && d.head == head && d.tail == tail;
  d.kept = static_cast<std::uint8_t>(w);
  d.head = head;
  d.tail = tail;
  return same;
}

}  // namespace

std::string RecordView::raw(FieldRef field) const {
  const Stored f = stored_field(field);
  if (plain_text(f.type())) return std::string(f.bytes);
  if (f.type() != 'M') return {};
  xbase::Value v = get(field);
  return v.is_string() ? v.str() : std::string();
}

std::string RecordView::stored(FieldRef field) const { return std::string(stored_field(field).bytes); }

char RecordView::type(FieldRef field) const { return stored_field(field).type(); }

int RecordView::text_slot(FieldRef field) const {
  const int s = slot(field);
  // Only the type is needed, so entry() will do and the generation is not checked.
  return s >= 0 && plain_text(entry(src_.table(), s).type) ? s : -1;
}

std::string_view RecordView::rtrimmed(const storage::DbfTable& t, int slot) const {
  Decoded& d = decoded(t, slot);
  const std::string_view b = bytes(t, slot, d);
  if (!(d.held & kText)) {
    // Only the length is kept; the pointer comes from the present record at each call, so it
    // cannot outlive a move to another record.
    d.text_end = static_cast<std::uint32_t>(xbase::rtrim(b).size());
    d.held |= kText;
  }
  return {b.data(), d.text_end};
}

std::string RecordView::text(FieldRef field) const {
  const int s = text_slot(field);
  if (s >= 0) return std::string(rtrimmed(src_.table(), s));
  return std::string(xbase::rtrim(raw(field)));
}

std::string_view RecordView::raw_view(FieldRef field) const {
  const Stored f = stored_field(field);
  if (plain_text(f.type())) return f.bytes;
  if (f.type() != 'M') return {};
  // The type was 'M', so the field exists and its slot is not negative.
  const auto at = static_cast<std::size_t>(slot(field));
  if (at >= memos_.size()) memos_.resize(at + 1);
  memos_[at] = raw(field);
  return memos_[at];
}

std::string_view RecordView::text_view(FieldRef field) const {
  const int s = text_slot(field);
  if (s >= 0) return rtrimmed(src_.table(), s);
  return xbase::rtrim(raw_view(field));
}

std::string RecordView::trim(FieldRef field) const {
  const int s = text_slot(field);
  if (s >= 0) return std::string(xbase::ltrim(rtrimmed(src_.table(), s)));
  return std::string(xbase::alltrim(raw(field)));
}

std::string RecordView::shown(FieldRef field) const {
  int s = slot(field);
  if (s < 0) return {};
  xbase::Value v = get(field);
  const auto& f = src_.table().fields()[static_cast<std::size_t>(s)];
  if (v.is_number()) return xbase::str(v.num(), f.length, f.decimals);
  if (v.is_date()) return dmy(v.date());
  if (v.is_string()) return v.str();
  return {};
}

void RecordView::renew(const storage::DbfTable& t, int slot, Decoded& d, std::uint64_t g) {
  d.generation = g;
  // same_bytes_kept must run at every new generation, because it also stores the present bytes for
  // the next comparison. Clearing `held` drops number, date and text length together.
  if (!same_bytes_kept(d, bytes(t, slot, d))) d.held = 0;
}

void RecordView::grow_decoded(const storage::DbfTable& t, std::size_t at) const {
  const std::vector<storage::DbfField>& fields = t.fields();
  std::size_t i = decoded_.size();
  // Resizing can move the entries, so a Decoded reference must not be held across a call that may
  // grow the list. All fields are filled at once, which leaves later slots nothing to grow for.
  decoded_.resize(std::max<std::size_t>(at + 1, fields.size()));
  for (; i < fields.size(); ++i) {
    decoded_[i].offset = static_cast<std::uint32_t>(fields[i].offset);
    decoded_[i].width = static_cast<std::uint32_t>(fields[i].length);
    decoded_[i].type = fields[i].type;
  }
}

double RecordView::num(FieldRef field) const {
  const int s = slot(field);
  return s < 0 ? 0.0 : num_at(s);
}

double RecordView::num_at(int s) const {
  const storage::DbfTable& t = src_.table();
  Decoded& d = entry(t, s);
  // Both tests are needed: the generation may be current while only the date or text length has
  // been decoded.
  if (d.generation == t.field_generation(s) && (d.held & kNumber)) [[likely]]
    return d.number;
  return decode_number(t, s, d, t.field_generation(s));
}

double RecordView::decode_number(const storage::DbfTable& t, int s, Decoded& d, std::uint64_t g) const {
  const std::string_view b = bytes(t, s, d);
  if (d.generation != g) {
    d.generation = g;
    // The same step as renew, done here because num_at takes the entry without going through
    // decoded().
    if (!same_bytes_kept(d, b)) d.held = 0;
  }
  if (!(d.held & kNumber)) {
    double v = 0.0;
    if (d.type == 'N') {
      v = storage::parse_numeric(b);
      // An infinity or NaN becomes 0, so callers can compare and convert the number freely.
      if (!std::isfinite(v)) v = 0.0;
    }
    d.number = v;
    d.held |= kNumber;
  }
  return d.number;
}

int RecordView::n(FieldRef field) const {
  double d = num(field);
  // Converting a double outside the range of int is undefined, so such values give 0 and are not
  // clamped: 3e9 reads 0. Within the range the fraction is cut off, 12.9 to 12 and -12.9 to -12.
  if (d > 2e9 || d < -2e9) return 0;
  return static_cast<int>(d);
}

xbase::Date RecordView::date(FieldRef field) const {
  const int s = slot(field);
  return s < 0 ? xbase::Date() : date_at(s);
}

xbase::Date RecordView::date_at(int s) const {
  const storage::DbfTable& t = src_.table();
  Decoded& d = decoded(t, s);
  if (!(d.held & kDate)) {
    // A field of another type gives the empty date, and that answer is kept like a decoded one.
    d.date = d.type == 'D' ? storage::decode_date(bytes(t, s, d)) : xbase::Date();
    d.held |= kDate;
  }
  return d.date;
}

bool RecordView::empty(FieldRef field) const {
  const int s = slot(field);
  if (s < 0) return true;
  const storage::DbfTable& t = src_.table();
  const char type = entry(t, s).type;
  if (plain_text(type)) return rtrimmed(t, s).empty();
  if (type == 'N') return num_at(s) == 0;
  if (type == 'D') return date_at(s).empty();
  if (type == 'L') {
    // Decoded has no place for logicals, so the bytes are decoded at each call. A false value
    // counts as empty.
    const xbase::Value v = storage::decode_field(t.fields()[static_cast<std::size_t>(s)], t.field_raw(s));
    return v.is_date() ? v.date().empty() : !v.logical();
  }
  // Only memos get this far; one holding nothing but blanks is empty.
  xbase::Value v = get(field);
  if (v.is_string()) return xbase::alltrim(v.str()).empty();
  return true;
}

Status RecordView::put(FieldRef field, const xbase::Value& v) {
  int s = slot(field);
  // Success is returned for a skipped write too, so a caller that must know asks has() first.
  if (s < 0) return ok_status();
  // The kept values are not cleared here; the field's changed generation makes the next read check
  // them.
  return src_.put(s, v);
}

}  // namespace lorgis::import
