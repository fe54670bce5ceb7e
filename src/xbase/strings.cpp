// Text functions on code page 866 bytes: trims, pads, searches, case and
// substrings.
#include "xbase/strings.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace lorgis::xbase {

namespace {

std::size_t clamp_count(std::int64_t n) { return n <= 0 ? 0 : static_cast<std::size_t>(n); }

}  // namespace

std::string padr(std::string_view s, std::int64_t n, char fill) {
  std::size_t w = clamp_count(n);
  if (s.size() >= w) return std::string(s.substr(0, w));
  std::string r;
  r.reserve(w);
  r.append(s);
  r.append(w - s.size(), fill);
  return r;
}

std::string padl(std::string_view s, std::int64_t n, char fill) {
  std::size_t w = clamp_count(n);
  if (s.size() >= w) return std::string(s.substr(s.size() - w));
  std::string r;
  r.reserve(w);
  r.append(w - s.size(), fill);
  r.append(s);
  return r;
}

std::string padc(std::string_view s, std::int64_t n, char fill) {
  std::size_t w = clamp_count(n);
  if (s.size() >= w) return std::string(s.substr(0, w));
  std::size_t before = (w - s.size()) / 2;
  std::string r;
  r.reserve(w);
  r.append(before, fill);
  r.append(s);
  r.append(w - s.size() - before, fill);
  return r;
}

std::string pad_source(const Value& v) {
  switch (v.type()) {
    case Type::kCharacter: return v.str();
    case Type::kNumeric: return std::string(ltrim(str(v.number())));
    case Type::kDate: return dtoc(v.date());
    case Type::kLogical: return v.logical() ? "T" : "F";
    default: return {};
  }
}

#if defined(__SSE2__)
namespace {

// The bytes of a sixteen-byte load that are not blanks, one bit a byte.
unsigned not_blanks(const char* p) {
  const __m128i b = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8(' '));
  return static_cast<unsigned>(_mm_movemask_epi8(b)) ^ 0xFFFFu;
}

}  // namespace
#endif

std::string_view rtrim(std::string_view s) {
  std::size_t n = s.size();
#if defined(__SSE2__)
  // The record's wide text fields (lists of codes, drugs, devices: 254
  // bytes) are read many times a record and mostly blank: sixty-four bytes
  // are compared at a time, then sixteen, and the last short stretch
  // through the field's first sixteen bytes, its bits past the stretch
  // masked off.
  if (n >= 16) {
    const __m128i blank = _mm_set1_epi8(' ');
    while (n >= 64) {
      const auto* q = reinterpret_cast<const __m128i*>(s.data() + n - 64);
      const __m128i all = _mm_and_si128(
          _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(q), blank), _mm_cmpeq_epi8(_mm_loadu_si128(q + 1), blank)),
          _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(q + 2), blank), _mm_cmpeq_epi8(_mm_loadu_si128(q + 3), blank)));
      if (_mm_movemask_epi8(all) != 0xFFFF) break;
      n -= 64;
    }
    for (; n >= 16; n -= 16)
      if (const unsigned other = not_blanks(s.data() + n - 16))
        return s.substr(0, n - 16 + static_cast<std::size_t>(std::bit_width(other)));
    const unsigned other = not_blanks(s.data()) & ((1u << n) - 1);
    return s.substr(0, static_cast<std::size_t>(std::bit_width(other)));
  }
#endif
  // Short texts, and machines without those instructions: thirty-two
  // blanks at a time first, then eight; in the last word that is not all
  // blanks the last other byte is found at once (the highest set bit of the
  // bytes that differ from a blank, on a little-endian machine).
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  while (n >= 32) {
    std::uint64_t w[4];
    std::memcpy(w, s.data() + n - 32, 32);
    if (((w[0] ^ kBlanks) | (w[1] ^ kBlanks) | (w[2] ^ kBlanks) | (w[3] ^ kBlanks)) != 0) break;
    n -= 32;
  }
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + n - 8, 8);
    const std::uint64_t other = w ^ kBlanks;
    if (other == 0) {
      n -= 8;
      continue;
    }
    if constexpr (std::endian::native == std::endian::little)
      return s.substr(0, n - 8 + static_cast<std::size_t>((63 - std::countl_zero(other)) / 8) + 1);
    break;
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string_view trim(std::string_view s) { return rtrim(s); }

std::string_view ltrim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string_view alltrim(std::string_view s) { return ltrim(rtrim(s)); }

std::size_t at(std::string_view needle, std::string_view s) {
  if (needle.empty()) return 0;
  std::size_t p = s.find(needle);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::size_t rat(std::string_view needle, std::string_view s) {
  if (needle.empty()) return 0;
  std::size_t p = s.rfind(needle);
  return p == std::string_view::npos ? 0 : p + 1;
}

bool contains(std::string_view needle, std::string_view s) {
  return !needle.empty() && s.find(needle) != std::string_view::npos;
}

std::string_view substr(std::string_view s, std::int64_t start, std::optional<std::int64_t> count) {
  auto size = static_cast<std::int64_t>(s.size());
  std::int64_t from;  // 0-based
  if (start > 0) {
    from = start - 1;
  } else if (start == 0) {
    from = 0;
  } else {
    from = size + start;
    if (from < 0) from = 0;
  }
  if (from >= size) return {};
  std::int64_t n = size - from;
  if (count) {
    if (*count <= 0) return {};
    if (*count < n) n = *count;
  }
  return s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(n));
}

std::string_view left(std::string_view s, std::int64_t n) {
  std::size_t w = clamp_count(n);
  return s.substr(0, w < s.size() ? w : s.size());
}

std::string_view right(std::string_view s, std::int64_t n) {
  std::size_t w = clamp_count(n);
  return w >= s.size() ? s : s.substr(s.size() - w);
}

std::string stuff(std::string_view s, std::int64_t start, std::int64_t del, std::string_view ins) {
  std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start - 1);
  if (from > s.size()) from = s.size();
  std::size_t d = clamp_count(del);
  if (d > s.size() - from) d = s.size() - from;
  std::string r;
  r.reserve(s.size() - d + ins.size());
  r.append(s.substr(0, from));
  r.append(ins);
  r.append(s.substr(from + d));
  return r;
}

std::string strtran(std::string_view s, std::string_view search, std::string_view repl,
                    std::int64_t start, std::optional<std::int64_t> count) {
  if (search.empty() || (count && *count <= 0)) return std::string(s);
  if (start < 1) start = 1;
  std::string r;
  r.reserve(s.size());
  std::int64_t seen = 0;
  std::int64_t done = 0;
  std::size_t pos = 0;
  while (true) {
    std::size_t p = s.find(search, pos);
    if (p == std::string_view::npos) break;
    ++seen;
    if (seen >= start) {
      r.append(s.substr(pos, p - pos));
      r.append(repl);
      ++done;
    } else {
      r.append(s.substr(pos, p - pos + search.size()));
    }
    pos = p + search.size();
    if (count && done >= *count) break;
  }
  r.append(s.substr(pos));
  return r;
}

std::string replicate(std::string_view s, std::int64_t n) {
  std::size_t k = clamp_count(n);
  std::string r;
  if (s.empty() || k == 0) return r;
  r.reserve(s.size() * k);
  for (std::size_t i = 0; i < k; ++i) r.append(s);
  return r;
}

std::string space(std::int64_t n) { return std::string(clamp_count(n), ' '); }

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(text::upper(static_cast<unsigned char>(c)));
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(text::lower(static_cast<unsigned char>(c)));
  return r;
}

bool empty(const Value& v) {
  switch (v.type()) {
    case Type::kNil: return true;
    case Type::kCharacter:
      for (char c : v.str())
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
      return true;
    case Type::kNumeric: return v.num() == 0.0;
    case Type::kDate: return v.date().empty();
    case Type::kLogical: return !v.logical();
    case Type::kArray: return v.array().empty();
  }
  return true;
}

std::int64_t len(const Value& v) {
  if (v.is_string()) return static_cast<std::int64_t>(v.str().size());
  if (v.is_array()) return static_cast<std::int64_t>(v.array().size());
  return 0;
}

int asc(std::string_view s) { return s.empty() ? 0 : static_cast<unsigned char>(s[0]); }

std::string chr(std::int64_t n) {
  return std::string(1, static_cast<char>(static_cast<unsigned char>(((n % 256) + 256) % 256)));
}

bool isdigit_first(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }
bool isalpha_first(std::string_view s) {
  return !s.empty() && text::is_alpha(static_cast<unsigned char>(s[0]));
}
bool isupper_first(std::string_view s) {
  return !s.empty() && text::is_upper(static_cast<unsigned char>(s[0]));
}
bool islower_first(std::string_view s) {
  return !s.empty() && text::is_lower(static_cast<unsigned char>(s[0]));
}

int compare_text(std::string_view a, std::string_view b, bool exact) {
  if (!exact && b.size() < a.size()) a = a.substr(0, b.size());
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  if (n > 0) {
    int c = std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  // Inexact: the right text was exhausted, or the left one ran out first
  // and is the smaller, blanks or not ("123" = "123 " is false).
  if (!exact) return a.size() < b.size() ? -1 : 0;
  // Exact: the longer text is compared with blanks.
  if (a.size() > n) {
    for (std::size_t i = n; i < a.size(); ++i) {
      auto c = static_cast<unsigned char>(a[i]);
      if (c != ' ') return c < ' ' ? -1 : 1;
    }
  } else {
    for (std::size_t i = n; i < b.size(); ++i) {
      auto c = static_cast<unsigned char>(b[i]);
      if (c != ' ') return c < ' ' ? 1 : -1;
    }
  }
  return 0;
}

bool text_equal(std::string_view a, std::string_view b) { return compare_text(a, b, false) == 0; }

}  // namespace lorgis::xbase
