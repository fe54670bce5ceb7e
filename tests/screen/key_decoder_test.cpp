// Bytes from a terminal -> key numbers.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"
#include "text/cp866.h"

namespace lorgis::screen {
namespace {

using platform::KeyDecoder;

struct Case {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

std::string printable(const std::string& b) {
  std::string out;
  for (unsigned char c : b) {
    if (c == 0x1b) out += "ESC";
    else if (c < 0x20 || c >= 0x7f) out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    else out += static_cast<char>(c);
  }
  return out;
}

TEST(KeyDecoder, SequencesGiveKeyNumbers) {
  const std::vector<Case> cases = {
      {"Enter", "\r", {K_ENTER}},
      {"Esc alone", "\x1b", {K_ESC}},
      {"Tab", "\t", {K_TAB}},
      {"Shift-Tab", "\x1b[Z", {K_SH_TAB}},
      {"Backspace (DEL byte)", "\x7f", {K_BS}},
      {"Ctrl-Backspace (BS byte)", "\x08", {K_CTRL_BS}},
      {"Ctrl-C is a key", "\x03", {K_CTRL_C}},
      {"Ctrl-T", "\x14", {K_CTRL_T}},
      {"Ctrl-Y", "\x19", {K_CTRL_Y}},
      {"letters", "ab", {'a', 'b'}},
      {"Up xterm", "\x1b[A", {K_UP}},
      {"Down app mode", "\x1bOB", {K_DOWN}},
      {"Right", "\x1b[C", {K_RIGHT}},
      {"Left", "\x1b[D", {K_LEFT}},
      {"Home CSI H", "\x1b[H", {K_HOME}},
      {"Home VT", "\x1b[1~", {K_HOME}},
      {"Home rxvt", "\x1b[7~", {K_HOME}},
      {"End CSI F", "\x1b[F", {K_END}},
      {"End VT", "\x1b[4~", {K_END}},
      {"PgUp", "\x1b[5~", {K_PGUP}},
      {"PgDn", "\x1b[6~", {K_PGDN}},
      {"Ins", "\x1b[2~", {K_INS}},
      {"Del", "\x1b[3~", {K_DEL}},
      {"Ctrl-Left", "\x1b[1;5D", {K_CTRL_LEFT}},
      {"Ctrl-Right", "\x1b[1;5C", {K_CTRL_RIGHT}},
      {"Ctrl-Up", "\x1b[1;5A", {K_CTRL_UP}},
      {"Ctrl-Down", "\x1b[1;5B", {K_CTRL_DOWN}},
      {"Ctrl-Home", "\x1b[1;5H", {K_CTRL_HOME}},
      {"Ctrl-End", "\x1b[1;5F", {K_CTRL_END}},
      {"Ctrl-PgUp", "\x1b[5;5~", {K_CTRL_PGUP}},
      {"Ctrl-PgDn", "\x1b[6;5~", {K_CTRL_PGDN}},
      {"Ctrl-Up rxvt", "\x1bOa", {K_CTRL_UP}},
      {"Alt-Up", "\x1b[1;3A", {K_ALT_UP}},
      {"Shift-Up is Up", "\x1b[1;2A", {K_UP}},
      {"F1 SS3", "\x1bOP", {K_F1}},
      {"F1 VT", "\x1b[11~", {K_F1}},
      {"F1 Linux console", "\x1b[[A", {K_F1}},
      {"F5 Linux console", "\x1b[[E", {K_F5}},
      {"F2", "\x1bOQ", {K_F2}},
      {"F3", "\x1bOR", {K_F3}},
      {"F4", "\x1bOS", {K_F4}},
      {"F5", "\x1b[15~", {K_F5}},
      {"F6", "\x1b[17~", {K_F6}},
      {"F7", "\x1b[18~", {K_F7}},
      {"F8", "\x1b[19~", {K_F8}},
      {"F9", "\x1b[20~", {K_F9}},
      {"F10", "\x1b[21~", {K_F10}},
      {"F11", "\x1b[23~", {K_F11}},
      {"F12", "\x1b[24~", {K_F12}},
      {"Shift-F1", "\x1b[1;2P", {K_SH_F1}},
      {"Ctrl-F8", "\x1b[19;5~", {K_CTRL_F8}},
      {"Ctrl-F8 rxvt", "\x1b[19^", {K_CTRL_F8}},
      {"Alt-F2", "\x1b[1;3Q", {K_ALT_F2}},
      {"Alt-F3", "\x1b[1;3R", {K_ALT_F3}},
      {"Alt-F12", "\x1b[24;3~", {K_ALT_F12}},
      {"Ctrl-F2 SS3 modifier", "\x1bO5Q", {K_CTRL_F2}},
      {"Alt-q", "\x1bq", {K_ALT_Q}},
      {"Alt-Q", "\x1bQ", {K_ALT_Q}},
      {"Alt-x", "\x1bx", {K_ALT_X}},
      {"Alt-1", "\x1b" "1", {K_ALT_1}},
      {"Alt-0", "\x1b" "0", {K_ALT_0}},
      {"Alt-й (Russian layout, same key as Q)", "\x1b\xd0\xb9", {K_ALT_Q}},
      {"Alt-Ч (same key as X)", "\x1b\xd0\xa7", {K_ALT_X}},
      {"Alt-Enter", "\x1b\r", {K_ALT_ENTER}},
      {"Alt-Backspace", "\x1b\x7f", {K_ALT_BS}},
      {"Cyrillic letters to code page 866", "\xd0\x90\xd1\x8f\xd1\x91", {0x80, 0xEF, 0xF1}},
      {"Esc then Esc", "\x1b\x1b", {K_ESC, K_ESC}},
      {"keys in a row", "\x1b[A\x1bOPx\r", {K_UP, K_F1, 'x', K_ENTER}},
      {"character outside the code page is dropped", "\xe2\x82\xac" "a", {'a'}},
      {"unknown CSI sequence is dropped", "\x1b[99~z", {'z'}},
      {"cut sequence at the end is dropped", "\x1b[1;", {}},
      {"many parameters", "\x1b[1;2;3;4;5;6;7A", {K_UP}},
      {"huge parameter", "\x1b[99999999999999~a", {'a'}},
  };
  KeyDecoder d;
  for (const auto& c : cases)
    EXPECT_EQ(d.decode_all(c.bytes), c.keys) << c.name << ": " << printable(c.bytes);
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  KeyDecoder d;
  EXPECT_EQ(d.decode("\x1b", false).used, 0u);
  EXPECT_EQ(d.decode("\x1b[", false).used, 0u);
  EXPECT_EQ(d.decode("\x1b[1;5", false).used, 0u);
  EXPECT_EQ(d.decode("\xd0", false).used, 0u);
  auto esc = d.decode("\x1b", true);
  EXPECT_EQ(esc.key, K_ESC);
  EXPECT_EQ(esc.used, 1u);
}

TEST(KeyDecoder, TerminalDescriptionSequencesComeFirst) {
  KeyDecoder d;
  d.add_sequence("\x1b[11;7~", K_F1);  // some odd terminal
  d.add_sequence("\x1bOw", K_F9);
  EXPECT_EQ(d.decode_all("\x1b[11;7~\x1bOw"), (std::vector<int>{K_F1, K_F9}));
}

TEST(KeyDecoder, AltUsesTheLayoutOfTheSettings) {
  platform::KeyLayout layout = platform::KeyLayout::standard();
  layout.altlow[layout.lat.find('Q')] = 0x55;
  KeyDecoder d(layout);
  EXPECT_EQ(d.decode_all("\x1bq"), std::vector<int>{256 + 0x55});
  EXPECT_EQ(d.alt_key(static_cast<unsigned char>("Й"_cp[0])), 256 + 0x55);
}

}  // namespace
}  // namespace lorgis::screen
