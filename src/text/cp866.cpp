// Conversions between code page 866 and UTF-8, and case of code page 866
// letters.
#include "text/cp866.h"

namespace lorgis::text {

// Turns code page 866 text into UTF-8 and back, and changes letter case one byte at a time.
// to_utf8() maps each byte to a code point and hands it to append_utf8(), which writes one to four
// bytes by its size: 0x0416 gives 0xD0 0x96. from_utf8() goes the other way, with the decoder
// advancing its index.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string to_utf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (char c : cp866) append_utf8(out, to_unicode(static_cast<unsigned char>(c)));
  return out;
}

std::string from_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = detail::decode_utf8(utf8, i);
    // A malformed sequence moves the decoder on by one byte, so the loop still ends and each such
    // step leaves one '?'.
    int b = cp == 0xFFFFFFFF ? -1 : from_unicode(cp);
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(upper(static_cast<unsigned char>(c)));
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // One byte gives one byte, so the length holds: 0x80 becomes 0xA0, but 0x90 becomes 0xE0.
  for (auto& c : out) c = static_cast<char>(lower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace lorgis::text
