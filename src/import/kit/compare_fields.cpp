// COMPAREFLD: the saved fields of a linked record compared with the current
// record's, one error entry for every field that differs.
#include "import/kit/compare_fields.h"

#include "storage/dbf_value.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

// Keeps some fields of one record so that they can be compared with another record later, and
// turns field values into the text an error entry shows. A caller keeps them either as separate
// entries (save_fields) or packed by slot: field_slots once, then pack_fields for each record. The
// packed form holds neither names nor boundaries, so fields_agree and unpack_fields need the same
// slots in the same order as pack_fields had. COMPAREFLD takes the separate form, which
// unpack_fields restores from the packed one.
std::string shown_value(const RecordView& rec, std::string_view field) {
  switch (rec.type(field)) {
    case 'N':
    case 'F':
      return std::string(xbase::alltrim(rec.shown(field)));
    case 'D':
      return dmy(rec.date(field));
    case 'L': {
      const std::string b = rec.stored(field);
      return !b.empty() && (b[0] == 'T' || b[0] == 't' || b[0] == 'Y' || b[0] == 'y') ? ".T." : ".F.";
    }
    default:
      return rec.text(field);
  }
}

namespace {

// What shown_value gives for the saved field, from its bytes.
std::string shown_saved(const SavedField& f) {
  // decode_field wants a table's field description, so one is rebuilt from what was saved; the
  // table itself is not needed any more.
  storage::DbfField d;
  d.name = f.name;
  d.type = f.type;
  d.length = f.length;
  d.decimals = f.decimals;
  switch (f.type) {
    case 'N':
    case 'F': {
      const xbase::Value v = storage::decode_field(d, f.raw);
      // Formatted in the field's own width and decimals, then trimmed, as shown_value does: 12.5
      // in a field of 8 with 2 decimals gives "12.50" on both sides.
      if (v.is_number()) return std::string(xbase::alltrim(xbase::str(v.num(), d.length, d.decimals)));
      if (v.is_string()) return std::string(xbase::alltrim(v.str()));
      return {};
    }
    case 'D':
      return dmy(storage::decode_field(d, f.raw).date());
    case 'L':
      return !f.raw.empty() && (f.raw[0] == 'T' || f.raw[0] == 't' || f.raw[0] == 'Y' || f.raw[0] == 'y') ? ".T."
                                                                                                          : ".F.";
    case 'M':
      return std::string(xbase::rtrim(f.memo));
    default:
      return std::string(xbase::rtrim(f.raw));
  }
}

// Keeps a field of the current record (its description and bytes `s`).
void save_field(std::vector<SavedField>& out, const RecordView& rec, const std::string& name,
                const RecordView::Stored& s) {
  SavedField& f = out.emplace_back();
  f.name = name;
  f.raw = s.bytes;
  f.type = s.field->type;
  f.length = s.field->length;
  f.decimals = s.field->decimals;
  // A memo's text is not in the record's own bytes, so it is read now, while the view still stands
  // on this record.
  if (f.type == 'M') f.memo = rec.raw(name);
}

}  // namespace

std::vector<SavedField> save_fields(const RecordView& rec, const std::vector<std::string>& names) {
  std::vector<SavedField> out;
  out.reserve(names.size());
  for (const std::string& n : names) {
    const RecordView::Stored s = rec.stored_field(n);
    // The result can be shorter than `names`, so entries go by their name and not by position.
    if (s.field) save_field(out, rec, n, s);
  }
  return out;
}

std::vector<int> field_slots(const storage::DbfTable& t, const std::vector<std::string>& names) {
  std::vector<int> slots;
  slots.reserve(names.size());
  // A -1 stays in the list, so that slots[i] still belongs to names[i].
  for (const std::string& n : names) slots.push_back(t.field_slot(n));
  return slots;
}

PackedFields pack_fields(const RecordView& rec, const storage::DbfTable& t, const std::vector<int>& slots) {
  PackedFields out;
  std::size_t size = 0;
  for (const int s : slots)
    if (s >= 0) size += t.fields()[static_cast<std::size_t>(s)].length;
  out.bytes.reserve(size);
  for (const int s : slots) {
    if (s < 0) continue;
    // No separator goes in: fields of widths 3 and 8 lie at 0 and 3, and the table's lengths are
    // what finds them again.
    out.bytes += t.field_raw(s);
    const storage::DbfField& f = t.fields()[static_cast<std::size_t>(s)];
    if (f.type == 'M') out.memos.push_back(rec.raw(f.name));
  }
  return out;
}

std::vector<SavedField> unpack_fields(const storage::DbfTable& t, const std::vector<std::string>& names,
                                      const std::vector<int>& slots, const PackedFields& kept) {
  std::vector<SavedField> out;
  out.reserve(names.size());
  std::size_t at = 0, memo = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (slots[i] < 0) continue;
    const storage::DbfField& d = t.fields()[static_cast<std::size_t>(slots[i])];
    SavedField& f = out.emplace_back();
    f.name = names[i];
    f.raw = kept.bytes.substr(at, d.length);
    at += d.length;
    f.type = d.type;
    f.length = d.length;
    f.decimals = d.decimals;
    // `memo` moves on only at an 'M' field, in the order pack_fields pushed the texts.
    if (f.type == 'M') f.memo = kept.memos[memo++];
  }
  return out;
}

bool fields_agree(const storage::DbfTable& t, const PackedFields& kept, const std::vector<int>& slots) {
  const std::string_view bytes = kept.bytes;
  std::size_t at = 0;
  for (const int s : slots) {
    if (s < 0) continue;
    const std::string_view now = t.field_raw(s);
    // When fewer bytes are left than the field has, the shorter piece compares unequal, so `at`
    // cannot pass the end.
    if (bytes.substr(at, now.size()) != now) return false;
    at += now.size();
  }
  // Bytes left over mean that more was packed than these slots cover, which counts as a
  // difference.
  return at == bytes.size();
}

void COMPAREFLD(ImportContext& ctx, const RecordView& rec, const std::vector<SavedField>& saved, int code,
                std::string_view here, std::string_view there) {
  for (const SavedField& f : saved) {
    const RecordView::Stored now = rec.stored_field(f.name);
    // The stored bytes decide, not the shown texts; a field the current record's structure lacks
    // gives no entry.
    if (!now.field || now.bytes == f.raw) continue;
    // `here` and `there` are joined as given, so they must come in the encoding of the _cp
    // literals.
    std::string text = std::string("(поле "_cp) + f.name + ", " + std::string(here) + " - '" +
                       shown_value(rec, f.name) + "', " + std::string(there) + " - '" + shown_saved(f) + "')";
    report(ctx, Finding::error(code, std::move(text), f.name));
  }
}

}  // namespace lorgis::import
