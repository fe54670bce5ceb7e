// The help file "tarvo.hlp" of the installation and its plain export.
//
// Every byte of the help file is stored inverted (all eight bits flipped).
// Inverted back it holds, in code page 866 with CR LF lines:
//   1. the header "TarvoHelp " and the number of index entries right-aligned
//      in 10 characters;
//   2. one line per index entry: label, blank, row, blank, position, blank,
//      title; "Ё" stands for an entry without label;
//   3. the help text.
// The row is the text line where the topic begins (from 1), the position
// the byte offset of the topic's anchor in the text.
//
// The plain export "tarvo.txt" (and its backup "tarvo.bak") has the same
// layout without the inversion, every position written as 0; its text
// holds the anchors "Ё" + label at the topics' places, as help editing
// shows them.
//
// A missing, foreign or damaged file gives the one-entry index
// "Невыбpанный" and an empty text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp866.h"

namespace lorgis::app {

inline constexpr std::string_view kHelpFileName = "tarvo.hlp";
inline constexpr std::string_view kHelpTextName = "tarvo.txt";
inline constexpr std::string_view kHelpBackupName = "tarvo.bak";
// The anchor character: a label after it marks a topic's place in the text.
inline constexpr char kHelpAnchor = '\xF0';  // "Ё"
// The longest label an anchor may carry.
inline constexpr std::size_t kHelpLabelWidth = 30;

struct HelpEntry {
  std::string title;
  std::string label;  // empty: no label
  int row = 1;
  long position = 0;
  friend bool operator==(const HelpEntry&, const HelpEntry&) = default;
};

struct HelpFile {
  std::vector<HelpEntry> index;
  std::string text;  // CR LF lines
  friend bool operator==(const HelpFile&, const HelpFile&) = default;
};

// The index "Невыбpанный" and an empty text.
HelpFile empty_help();

// The plain layout: nothing when the bytes are not a well-formed file.
std::optional<HelpFile> parse_help_plain(std::string_view bytes);
// The plain layout; with_positions false writes every position as 0.
std::string format_help_plain(const HelpFile& help, bool with_positions);

// Every byte inverted (its own inverse).
std::string invert_bytes(std::string_view bytes);
// The help file's bytes as read: a damaged file gives empty_help().
HelpFile read_help_bytes(std::string_view file_bytes);
std::string help_file_bytes(const HelpFile& help);

// Help editing shows every labeled topic's anchor at its position; an
// entry stored with the label "Ё" has no label.
void place_anchors(HelpFile& help);
// Leaving help editing: every labeled entry's anchor is blanked out and its
// row and position recomputed; an entry whose anchor is missing gets row 1.
void settle_anchors(HelpFile& help);

// The text's lines (without CR LF).
std::vector<std::string> help_lines(std::string_view text);
std::string join_help_lines(const std::vector<std::string>& lines);

// The delivered help: a plain export kept as UTF-8 text with LF or CR LF
// lines, made the content of a help file (code page 866, CR LF lines,
// anchors settled). Nothing when it is not a well-formed export.
std::optional<HelpFile> help_from_source(std::string_view utf8);

// The entry whose label is the topic (trimmed, without regard to case).
const HelpEntry* find_help_entry(const HelpFile& help, std::string_view topic);

}  // namespace lorgis::app
