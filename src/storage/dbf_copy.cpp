// Copying records between tables whose structures differ: fields meet by
// name, and values change type the way the xBase conversion functions would.
#include <cstring>
#include <vector>

#include "storage/dbf.h"
#include "storage/dbf_value.h"

namespace lorgis::storage {

namespace {

// VAL(): leading blanks, sign, digits, point, digits; stops at anything else.
double val(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::string clean;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) clean += s[i++];
  bool point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      clean += c;
    } else if (c == '.' && !point) {
      point = true;
      clean += c;
    } else {
      break;
    }
  }
  return parse_numeric(clean);
}

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

bool is_text(char type) { return type != 'N' && type != 'D' && type != 'L'; }

// The value `v` of field `src` as a value for field `dst`; nil when there is
// no sensible conversion (the field stays blank).
xbase::Value convert(const xbase::Value& v, const DbfField& src, const DbfField& dst) {
  const char a = is_text(src.type) ? 'C' : src.type;
  const char b = is_text(dst.type) ? 'C' : dst.type;
  if (a == b) return v;
  if (a == 'N' && b == 'C') {
    std::string out(static_cast<std::size_t>(src.length), ' ');
    format_numeric(v.num(), src.length, src.decimals, out.data());
    return xbase::Value(trim(out));
  }
  if (a == 'C' && b == 'N') return xbase::Value::number(val(v.str()), dst.length, dst.decimals);
  if (a == 'D' && b == 'C') {
    DbfField d{"", 'D', 8, 0, 0};
    std::string out(8, ' ');
    (void)encode_field(d, v, out.data());
    return xbase::Value(out);
  }
  if (a == 'C' && b == 'D') {
    std::string t = trim(v.str());
    DbfField d{"", 'D', 8, 0, 0};
    return decode_field(d, t);
  }
  if (a == 'L' && b == 'C') return xbase::Value(v.logical() ? "T" : "F");
  if (a == 'C' && b == 'L') {
    std::string t = trim(v.str());
    DbfField d{"", 'L', 1, 0, 0};
    return decode_field(d, t);
  }
  return xbase::Value();
}

}  // namespace

Status append_from(DbfTable& to, DbfTable& from, bool skip_deleted) {
  struct Pair {
    int src, dst;
  };
  std::vector<Pair> pairs;
  for (int d = 0; d < to.field_count(); ++d) {
    int s = from.field_slot(to.fields()[static_cast<std::size_t>(d)].name);
    if (s >= 0) pairs.push_back({s, d});
  }
  auto count = from.record_count();
  if (!count.ok()) return count.take_error();
  for (std::uint32_t r = 1; r <= *count; ++r) {
    LORGIS_TRY(from.go_to(r));
    if (from.eof()) break;  // the source shrank meanwhile
    if (skip_deleted && from.deleted()) continue;
    LORGIS_TRY(to.append());
    for (const Pair& p : pairs) {
      auto v = from.get(p.src);
      if (!v.ok()) return v.take_error();
      xbase::Value c = convert(*v, from.fields()[static_cast<std::size_t>(p.src)],
                               to.fields()[static_cast<std::size_t>(p.dst)]);
      if (c.is_nil()) continue;
      LORGIS_TRY(to.put(p.dst, c));
    }
    if (from.deleted()) LORGIS_TRY(to.remove());
    LORGIS_TRY(to.commit());
  }
  return ok_status();
}

}  // namespace lorgis::storage
