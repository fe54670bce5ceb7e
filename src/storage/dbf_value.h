// Field bytes <-> values, for the field types of DBF tables (memo fields
// excepted: their bytes are a block number, see dbt.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/dbf_format.h"
#include "xbase/value.h"

namespace lorgis::storage {

// C -> text as stored (trailing blanks kept); N -> Number with the field's
// width and decimals (blank or unreadable -> 0); D -> Date (blank or
// impossible -> empty date); L -> true for T/t/Y/y; other types -> text.
xbase::Value decode_field(const DbfField& f, std::string_view raw);
// A D field's bytes: the empty date unless they are eight digits of a
// possible date.
xbase::Date decode_date(std::string_view raw);
// The same into out; a text goes into out's own buffer when out holds a
// text already (a field read record after record allocates nothing).
void decode_field_into(const DbfField& f, std::string_view raw, xbase::Value& out);

enum class FieldFit : std::uint8_t { kOk, kWrongType, kTooWide };

// Writes v into the field's f.length bytes at out. The value must have the
// field's type (text for C and unknown types). A number too wide for an N
// field is refused (kTooWide, out untouched) rather than stored as asterisks
// that would read back as 0; a text longer than a C field is cut.
FieldFit encode_field(const DbfField& f, const xbase::Value& v, char* out);

// The number of an N field's text: blanks, sign, digits, point, digits,
// blanks; anything else gives 0.
double parse_numeric_text(std::string_view s);
// The same, with the common case in line at the caller: most numeric fields
// are a few bytes wide and hold a whole number (a code, a count, a sign),
// blanks then digits to the end. Fewer than eight digits are exact in a
// double as they stand; anything else goes to the full reading.
inline double parse_numeric(std::string_view s) {
  if (s.size() < 8) {
    const char* p = s.data();
    const char* const e = p + s.size();
    while (p < e && *p == ' ') ++p;
    std::uint32_t whole = 0;
    unsigned d;
    while (p < e && (d = static_cast<unsigned>(*p - '0')) <= 9) {
      whole = whole * 10 + d;
      ++p;
    }
    if (p == e) return static_cast<double>(whole);
  }
  return parse_numeric_text(s);
}
// A number right-aligned in width characters with the given decimals,
// rounded half away from zero; "*" * width when it does not fit.
void format_numeric(double v, int width, int decimals, char* out);
// The numbers a record loop writes all the time, straight into the field:
// whole numbers, and those whose double is the nearest one to a decimal
// with the field's decimals (every sum in kopecks), when they fit. Gives
// the bytes format_numeric gives; false, out untouched, for any other.
bool format_numeric_direct(double v, int width, int decimals, char* out);
// The bytes format_numeric gives for the number units / 10^scale (scale 0
// to 2: counts and sums in kopecks) made from the whole number itself,
// without a double: when the field shows all its digits after the point
// and the text fits. False, out untouched, for any other (the caller goes
// the way of the double then).
bool format_scaled_direct(std::int64_t units, int scale, int width, int decimals, char* out);
// format_numeric for every number, rounding through the number's shortest
// decimal form.
void format_numeric_general(double v, int width, int decimals, char* out);

}  // namespace lorgis::storage
