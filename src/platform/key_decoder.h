// Turns the bytes a terminal sends into key numbers.
//
// Terminals send a key as one byte (control keys, ASCII), as a UTF-8
// character (Cyrillic letters become their code page 866 byte), or as an
// escape sequence: CSI (ESC [) or SS3 (ESC O) sequences of the xterm,
// VT220, rxvt and Linux console families, with the xterm modifier
// parameter (";2" Shift, ";3" Alt, ";5" Ctrl). ESC followed by a character
// is Alt with that character; the key number then comes from the keyboard
// layout (256 + the key's Alt code, the same in both layouts). Sequences
// read from the terminal description are tried first, so terminals with
// unusual keys work too; the built-in rules are the fallback.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal.h"

namespace lorgis::platform {

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyLayout layout = KeyLayout::standard());

  void set_layout(const KeyLayout& layout) { layout_ = layout; }
  // A sequence the terminal description gives for a key; tried before the
  // built-in rules. Only sequences starting with ESC are taken.
  void add_sequence(std::string bytes, int key);

  struct Step {
    int key = 0;          // 0: bytes that are no key (consumed and dropped)
    std::size_t used = 0; // 0: the bytes so far are the start of a longer sequence
  };
  // Decodes the key at the front of `bytes` (not empty). `complete` says
  // that no more bytes are coming (the wait for the rest ran out): a lone
  // ESC is then the Esc key and a cut sequence is dropped.
  Step decode(std::string_view bytes, bool complete) const;

  // Decodes a whole byte string, treating its end as complete. Keys that
  // decode to 0 are left out.
  std::vector<int> decode_all(std::string_view bytes) const;

  // Alt with a code page 866 character: 256 + its Alt code, or 0 when the
  // character is none of the 47 keys.
  int alt_key(unsigned char ch) const;

 private:
  Step decode_escape(std::string_view bytes, bool complete) const;
  Step decode_char(std::string_view bytes, bool complete, bool alt) const;

  KeyLayout layout_;
  std::vector<std::pair<std::string, int>> sequences_;
};

}  // namespace lorgis::platform
