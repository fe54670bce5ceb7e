// Decoding terminal bytes into key numbers: single bytes, UTF-8 letters and
// escape sequences with their modifiers.
#include "platform/key_decoder.h"

#include "text/cp866.h"

namespace lorgis::platform {

namespace {

// Key numbers (the screen library's keys.h names them).
constexpr int kEsc = 27, kEnter = 13, kBackspace = 8, kCtrlBackspace = 127, kShiftTab = 271;
constexpr int kAltEnter = 284, kAltBackspace = 270, kAltEsc = 257, kAltTab = 421;

enum Nav { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kNavCount };

// Plain, Ctrl, Alt (Shift gives the plain key).
constexpr int kNavKeys[kNavCount][3] = {
    {5, 397, 408},   // Up
    {24, 401, 416},  // Down
    {19, 26, 411},   // Left
    {4, 2, 413},     // Right
    {1, 29, 407},    // Home
    {6, 23, 415},    // End
    {18, 31, 409},   // PgUp
    {3, 30, 417},    // PgDn
    {22, 402, 418},  // Ins
    {7, 403, 419},   // Del
};

struct Mods {
  bool shift = false, alt = false, ctrl = false;
};

// xterm modifier parameter: 1 + (shift 1 | alt 2 | ctrl 4).
Mods mods_of(int param) {
  Mods m;
  if (param >= 2) {
    int bits = param - 1;
    m.shift = bits & 1;
    m.alt = bits & 2;
    m.ctrl = bits & 4;
  }
  return m;
}

int nav_key(Nav n, Mods m) {
  if (m.ctrl) return kNavKeys[n][1];
  if (m.alt) return kNavKeys[n][2];
  return kNavKeys[n][0];
}

// Function key n (1..12) with modifiers.
int fkey(int n, Mods m) {
  if (n < 1 || n > 12) return 0;
  if (m.ctrl) return n <= 10 ? -(19 + n) : -(33 + n);   // -20..-29, -44, -45
  if (m.alt) return n <= 10 ? -(29 + n) : -(35 + n);    // -30..-39, -46, -47
  if (m.shift) return n <= 10 ? -(9 + n) : -(31 + n);   // -10..-19, -42, -43
  if (n == 1) return 28;
  return n <= 10 ? 1 - n : -(29 + n);                   // -1..-9, -40, -41
}

// Number of the function key of a VT220 "~" code.
int vt_fkey(int code) {
  switch (code) {
    case 11: return 1;
    case 12: return 2;
    case 13: return 3;
    case 14: return 4;
    case 15: return 5;
    case 17: return 6;
    case 18: return 7;
    case 19: return 8;
    case 20: return 9;
    case 21: return 10;
    case 23: return 11;
    case 24: return 12;
    default: return 0;
  }
}

int utf8_length(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b >> 5) == 0x6) return 2;
  if ((b >> 4) == 0xE) return 3;
  if ((b >> 3) == 0x1E) return 4;
  return 0;
}

}  // namespace

KeyDecoder::KeyDecoder(KeyLayout layout) : layout_(std::move(layout)) {}

void KeyDecoder::add_sequence(std::string bytes, int key) {
  if (bytes.size() < 2 || bytes[0] != '\x1b') return;
  sequences_.emplace_back(std::move(bytes), key);
}

int KeyDecoder::alt_key(unsigned char ch) const {
  unsigned char up = text::upper(ch);
  for (const std::string* keys : {&layout_.lat, &layout_.rus}) {
    auto pos = keys->find(static_cast<char>(up));
    if (pos != std::string::npos && pos < layout_.altlow.size())
      return 256 + static_cast<unsigned char>(layout_.altlow[pos]);
  }
  return 0;
}

KeyDecoder::Step KeyDecoder::decode(std::string_view bytes, bool complete) const {
  if (bytes.empty()) return {};
  auto b = static_cast<unsigned char>(bytes[0]);
  if (b == 0x1B) return decode_escape(bytes, complete);
  return decode_char(bytes, complete, false);
}

KeyDecoder::Step KeyDecoder::decode_char(std::string_view bytes, bool complete, bool alt) const {
  auto b = static_cast<unsigned char>(bytes[0]);
  if (b < 0x80) {
    int key;
    switch (b) {
      case 0x7F: key = alt ? kAltBackspace : kBackspace; break;
      case 0x08: key = alt ? kAltBackspace : kCtrlBackspace; break;
      case 0x0D: key = alt ? kAltEnter : kEnter; break;
      case 0x09: key = alt ? kAltTab : 9; break;
      case 0x00: key = 0; break;  // Ctrl+Space: no key of its own
      default: key = b;
    }
    if (alt && b >= 0x20 && b < 0x7F) {
      int a = alt_key(b);
      if (a) key = a;
    }
    return {key, 1};
  }
  int len = utf8_length(b);
  if (len == 0) return {0, 1};
  if (bytes.size() < static_cast<std::size_t>(len)) {
    if (!complete) return {0, 0};
    return {0, bytes.size()};
  }
  std::size_t i = 0;
  char32_t cp = text::detail::decode_utf8(bytes.substr(0, static_cast<std::size_t>(len)), i);
  if (cp == 0xFFFFFFFF) return {0, 1};
  int ch = text::from_unicode(cp);
  if (ch < 0) return {0, static_cast<std::size_t>(len)};
  int key = ch;
  if (alt) {
    int a = alt_key(static_cast<unsigned char>(ch));
    if (a) key = a;
  }
  return {key, static_cast<std::size_t>(len)};
}

KeyDecoder::Step KeyDecoder::decode_escape(std::string_view bytes, bool complete) const {
  // Sequences of the terminal description first.
  bool longer_possible = false;
  for (const auto& [seq, key] : sequences_) {
    if (bytes.substr(0, seq.size()) == seq) return {key, seq.size()};
    if (seq.size() > bytes.size() && seq.compare(0, bytes.size(), bytes) == 0) longer_possible = true;
  }
  if (longer_possible && !complete) return {0, 0};
  if (bytes.size() == 1) {
    if (!complete) return {0, 0};
    return {kEsc, 1};
  }
  auto b1 = static_cast<unsigned char>(bytes[1]);
  if (b1 == 0x1B) return {kEsc, 1};  // Esc pressed twice, or Esc before a sequence

  if (b1 == '[' || b1 == 'O') {
    bool ss3 = b1 == 'O';
    // Linux console F1..F5: ESC [ [ A..E.
    if (!ss3 && bytes.size() >= 3 && bytes[2] == '[') {
      if (bytes.size() < 4) return complete ? Step{0, bytes.size()} : Step{0, 0};
      char f = bytes[3];
      if (f >= 'A' && f <= 'E') return {fkey(f - 'A' + 1, {}), 4};
      return {0, 4};
    }
    // Parameters (digits and ';'), then one final byte.
    std::size_t i = 2;
    int params[4] = {0, 0, 0, 0};
    int np = 0;
    bool any_digit = false;
    while (i < bytes.size()) {
      char c = bytes[i];
      if (c >= '0' && c <= '9') {
        if (np < 4 && params[np] < 100000) params[np] = params[np] * 10 + (c - '0');
        any_digit = true;
      } else if (c == ';') {
        if (np < 4) ++np;
      } else if (c >= 0x20 && c <= 0x3F) {
        // other parameter or intermediate bytes: keep reading
      } else {
        break;
      }
      ++i;
    }
    if (i >= bytes.size()) {
      if (!complete) return {0, 0};
      // ESC [ or ESC O alone: Alt with that character.
      if (bytes.size() == 2) return decode_char(bytes.substr(1), true, true);
      return {0, bytes.size()};
    }
    char f = bytes[i];
    std::size_t used = i + 1;
    if (static_cast<unsigned char>(f) < 0x40 || static_cast<unsigned char>(f) > 0x7E) return {0, i};
    Mods m = mods_of(np >= 1 ? params[1] : (ss3 && any_digit ? params[0] : 1));
    switch (f) {
      case 'A': return {nav_key(kUp, m), used};
      case 'B': return {nav_key(kDown, m), used};
      case 'C': return {nav_key(kRight, m), used};
      case 'D': return {nav_key(kLeft, m), used};
      case 'H': return {nav_key(kHome, m), used};
      case 'F': return {nav_key(kEnd, m), used};
      case 'Z': return {kShiftTab, used};
      case 'P': return {fkey(1, m), used};
      case 'Q': return {fkey(2, m), used};
      case 'R': return {fkey(3, m), used};
      case 'S': return {fkey(4, m), used};
      case 'M': return {ss3 ? kEnter : 0, used};
      default: break;
    }
    if (ss3) {
      // rxvt Ctrl+arrows and the application keypad.
      switch (f) {
        case 'a': return {nav_key(kUp, {false, false, true}), used};
        case 'b': return {nav_key(kDown, {false, false, true}), used};
        case 'c': return {nav_key(kRight, {false, false, true}), used};
        case 'd': return {nav_key(kLeft, {false, false, true}), used};
        default: break;
      }
      if (f >= 'p' && f <= 'y') return {'0' + (f - 'p'), used};
      static constexpr char kOps[] = "*+,-./";
      if (f >= 'j' && f <= 'o') return {kOps[f - 'j'], used};
      return {0, used};
    }
    if (f >= 'a' && f <= 'd') {  // rxvt Shift+arrows
      static constexpr Nav kArrows[] = {kUp, kDown, kRight, kLeft};
      return {nav_key(kArrows[f - 'a'], {}), used};
    }
    if (f == '~' || f == '^' || f == '$' || f == '@') {
      if (f == '^') m.ctrl = true;
      if (f == '$') m.shift = true;
      if (f == '@') m.ctrl = m.shift = true;
      switch (params[0]) {
        case 1: case 7: return {nav_key(kHome, m), used};
        case 2: return {nav_key(kIns, m), used};
        case 3: return {nav_key(kDel, m), used};
        case 4: case 8: return {nav_key(kEnd, m), used};
        case 5: return {nav_key(kPgUp, m), used};
        case 6: return {nav_key(kPgDn, m), used};
        default: break;
      }
      int n = vt_fkey(params[0]);
      return {n ? fkey(n, m) : 0, used};
    }
    return {0, used};
  }
  // ESC + character: Alt with the character.
  Step s = decode_char(bytes.substr(1), complete, true);
  if (s.used == 0) return s;
  if (s.key == kEsc) s.key = kAltEsc;
  return {s.key, s.used + 1};
}

std::vector<int> KeyDecoder::decode_all(std::string_view bytes) const {
  std::vector<int> keys;
  while (!bytes.empty()) {
    Step s = decode(bytes, true);
    if (s.used == 0) s.used = bytes.size();
    if (s.key != 0) keys.push_back(s.key);
    bytes.remove_prefix(s.used);
  }
  return keys;
}

}  // namespace lorgis::platform
