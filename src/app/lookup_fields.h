// Field reads and key parts shared by the lookups: typed reads that fail
// on a missing field or a wrong type, and numbers written in the width of
// the field they are keyed by, as the index keys hold them.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"
#include "storage/workarea.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"
#include "xbase/value.h"

namespace lorgis::app {

inline Result<double> read_num(storage::WorkArea& wa, std::string_view field) {
  auto v = wa.get(field);
  if (!v) return v.take_error();
  if (!v->is_number()) return make_error(ErrorKind::kType, "not a numeric field", wa.alias(), std::string(field));
  return v->num();
}

inline Result<int> read_int(storage::WorkArea& wa, std::string_view field) {
  auto v = read_num(wa, field);
  if (!v) return v.take_error();
  return static_cast<int>(*v);
}

inline Result<xbase::Date> read_date(storage::WorkArea& wa, std::string_view field) {
  auto v = wa.get(field);
  if (!v) return v.take_error();
  if (!v->is_date()) return make_error(ErrorKind::kType, "not a date field", wa.alias(), std::string(field));
  return v->date();
}

inline Result<bool> read_bool(storage::WorkArea& wa, std::string_view field) {
  auto v = wa.get(field);
  if (!v) return v.take_error();
  if (!v->is_logical()) return make_error(ErrorKind::kType, "not a logical field", wa.alias(), std::string(field));
  return v->logical();
}

// Text field right-trimmed.
inline Result<std::string> read_text(storage::WorkArea& wa, std::string_view field) {
  auto v = wa.get(field);
  if (!v) return v.take_error();
  if (!v->is_string()) return make_error(ErrorKind::kType, "not a text field", wa.alias(), std::string(field));
  return std::string(xbase::rtrim(v->str()));
}

// Lenient reads for screens, where a missing value shows as 0 or blank.
inline int field_num(storage::WorkArea& wa, std::string_view field) {
  auto v = wa.get(field);
  return v.ok() && v->is_number() ? static_cast<int>(v->num()) : 0;
}
// A logical field, false when missing.
inline bool field_bool(storage::WorkArea& wa, std::string_view field) {
  auto v = wa.get(field);
  return v.ok() && v->is_logical() && v->logical();
}
// Text as stored (not trimmed), empty when missing.
inline std::string field_text(storage::WorkArea& wa, std::string_view field) {
  auto v = wa.get(field);
  return v.ok() && v->is_string() ? v->str() : std::string();
}

// Width of a field (0 when the table lacks it).
inline int field_width(storage::WorkArea& wa, std::string_view field) {
  int slot = wa.table().field_slot(field);
  return slot < 0 ? 0 : wa.table().fields()[static_cast<std::size_t>(slot)].length;
}

// STR(n, width).
inline std::string str_n(double n, int width) { return xbase::str(n, width, 0); }
// STR(n) in the width of the field it is keyed by.
inline std::string str_f(storage::WorkArea& wa, std::string_view field, double n) {
  return xbase::str(n, field_width(wa, field), 0);
}

}  // namespace lorgis::app
