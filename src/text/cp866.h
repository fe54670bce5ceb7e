// Code page 866: the one-byte text of every table, protocol and screen.
//
// Inside the program all text is code page 866, a byte a character. UTF-8
// exists only at the terminal and in source literals; literals are turned
// into code page 866 at compile time by the _cp suffix:
//
//     std::string_view t = "Запрос"_cp;   // 6 bytes, 0x87 0xA0 ...
//
// A literal holding a character the code page lacks does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace lorgis::text {

// Unicode code points of bytes 0x80..0xFF of code page 866.
inline constexpr std::array<char32_t, 128> kHighTable = {
    // 0x80 А..П
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    // 0x90 Р..Я
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0 а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0 shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // 0xC0
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // 0xD0
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0 р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0 Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ nbsp
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Glyphs the DOS screen shows for control bytes 0x00..0x1F (arrows,
// triangles used by scroll bars and menus). Used only when drawing.
inline constexpr std::array<char32_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Byte of a code point, or -1 when code page 866 has no such character.
constexpr int from_unicode(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  // The Cyrillic letters, nearly every character of our literals, by
  // arithmetic: every literal is converted while compiling, and a search of
  // the table for each of its letters made the literals a good part of the
  // build's time.
  if (cp >= 0x0410 && cp <= 0x043F) return static_cast<int>(0x80 + (cp - 0x0410));
  if (cp >= 0x0440 && cp <= 0x044F) return static_cast<int>(0xE0 + (cp - 0x0440));
  for (std::size_t i = 0; i < kHighTable.size(); ++i)
    if (kHighTable[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

constexpr char32_t to_unicode(unsigned char b) {
  return b < 0x80 ? static_cast<char32_t>(b) : kHighTable[b - 0x80];
}

// Code point shown on screen for a byte: control bytes become their glyphs.
constexpr char32_t display_unicode(unsigned char b) {
  if (b < 0x20) return kControlGlyphs[b];
  if (b == 0x7F) return 0x2302;  // ⌂
  return to_unicode(b);
}

namespace detail {

// Decodes one UTF-8 sequence at s[i]; advances i. Returns 0xFFFFFFFF on a
// malformed sequence.
constexpr char32_t decode_utf8(std::string_view s, std::size_t& i) {
  auto b0 = static_cast<unsigned char>(s[i]);
  int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
    ++i;
    return 0xFFFFFFFF;
  }
  char32_t cp = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
  for (int k = 1; k <= extra; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFFFFFF;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += 1 + extra;
  return cp;
}

void character_not_in_code_page_866();  // never defined: a call is a compile error

constexpr std::size_t cp866_length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = decode_utf8(s, i);
    if (cp == 0xFFFFFFFF || from_unicode(cp) < 0) character_not_in_code_page_866();
    ++n;
  }
  return n;
}

template <std::size_t M>
struct Cp866Fixed {
  char data[M + 1]{};
};

template <std::size_t M>
constexpr Cp866Fixed<M> convert_literal(std::string_view s) {
  Cp866Fixed<M> out{};
  std::size_t j = 0;
  for (std::size_t i = 0; i < s.size() && j < M;) out.data[j++] = static_cast<char>(from_unicode(decode_utf8(s, i)));
  return out;
}

// One literal's UTF-8 bytes and their code page 866 form, computed while
// compiling. Keyed by the bytes as a pack of chars: both compilers we build
// with handle that in constant evaluation (a class-type template argument
// crashes one of them).
template <char... Cs>
struct Literal {
  static constexpr char utf8[sizeof...(Cs) + 1] = {Cs..., '\0'};
  static constexpr std::size_t size = cp866_length(std::string_view(utf8, sizeof...(Cs)));
  static constexpr Cp866Fixed<size> bytes = convert_literal<size>(std::string_view(utf8, sizeof...(Cs)));
};

}  // namespace detail

// Run-time conversions. Characters code page 866 lacks become '?'.
std::string to_utf8(std::string_view cp866);
std::string from_utf8(std::string_view utf8);
// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t cp);

// Case as the runtime's Russian code page does it: Latin, А-Я/а-я and Ё/ё.
constexpr unsigned char upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xA0 && c <= 0xAF) return c - 0x20;  // а..п -> А..П
  if (c >= 0xE0 && c <= 0xEF) return c - 0x50;  // р..я -> Р..Я
  if (c == 0xF1) return 0xF0;                   // ё -> Ё
  return c;
}
constexpr unsigned char lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0x80 && c <= 0x8F) return c + 0x20;
  if (c >= 0x90 && c <= 0x9F) return c + 0x50;
  if (c == 0xF0) return 0xF1;
  return c;
}
constexpr bool is_alpha(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x80 && c <= 0xAF) ||
         (c >= 0xE0 && c <= 0xF1);
}
constexpr bool is_upper(unsigned char c) { return is_alpha(c) && upper(c) == c && lower(c) != c; }
constexpr bool is_lower(unsigned char c) { return is_alpha(c) && lower(c) == c && upper(c) != c; }

std::string upper(std::string_view s);
std::string lower(std::string_view s);

// An owned copy of a text: a `_cp` literal is a view, and the tables, members
// and sums of strings that keep it need a string.
inline std::string str(std::string_view s) { return std::string(s); }

}  // namespace lorgis::text

// The literal suffix lives outside the namespace so that every file can use
// it after one include. It is the string literal operator template that g++
// and clang both offer.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#endif
template <typename C, C... Cs>
constexpr std::string_view operator""_cp() {
  static_assert(std::is_same_v<C, char>, "_cp takes plain (UTF-8) string literals");
  using L = lorgis::text::detail::Literal<Cs...>;
  return {L::bytes.data, L::size};
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
