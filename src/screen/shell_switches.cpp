// The command line's switch group and the stored switches.
#include <algorithm>

#include "screen/shell.h"
#include "screen/shell_texts.h"
#include "text/cp866.h"

namespace lorgis::screen {

// Takes the text between the first "{" and the next "}" out of the line. "base {em} 5" gives the
// group "EM" and the rest "base  5"; split_words later passes over the doubled blank. Without a
// complete pair the whole line is the rest and present is left alone.
SwitchGroup find_switch_group(std::string_view line) {
  SwitchGroup g;
  auto open = line.find('{');
  // With no opening brace, close takes the same npos, so one test covers both missing braces.
  auto close = open == std::string_view::npos ? open : line.find('}', open + 1);
  if (close == std::string_view::npos) {
    g.rest = std::string(line);
    return g;
  }
  g.present = true;
  g.group = text::upper(line.substr(open + 1, close - open - 1));
  g.rest = std::string(line.substr(0, open)) + std::string(line.substr(close + 1));
  return g;
}

// Sets at most one letter per position. Where a group names several letters for one position, the
// order in the table decides, not the order typed: "MA" stores "A". Letters outside the table are
// ignored, and a position not named keeps its stored value.
std::string apply_switch_group(std::string_view switches, std::string_view group) {
  std::string s(switches);
  // A short string is completed from the same positions of the defaults, since the loop writes to
  // indexes 0 to 5.
  if (s.size() < 6) s += std::string(kDefaultSwitches.substr(s.size()));
  // Position (0-based) and its letters in the order they are tried.
  static constexpr std::pair<int, std::string_view> kOrder[] = {
      {0, "012"}, {1, "345"}, {4, "67"}, {5, "89"}, {2, "AECBM"}, {3, "PF"},
  };
  for (const auto& [pos, letters] : kOrder) {
    for (char c : letters) {
      if (group.find(c) != std::string_view::npos) {
        s[static_cast<std::size_t>(pos)] = c;
        break;
      }
    }
  }
  return s;
}

// Runs of blanks count as one separator. Once max words are found, the remainder of the line is
// dropped.
std::vector<std::string> split_words(std::string_view line, std::size_t max) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size() && words.size() < max) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::size_t j = line.find(' ', i);
    if (j == std::string_view::npos) j = line.size();
    words.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

int display_type_of(std::string_view switches) {
  char c = switches.size() > 2 ? switches[2] : 'A';
  switch (c) {
    case 'C': return DISP_C;
    case 'B': return DISP_B;
    case 'M': return DISP_M;
    default: return DISP_E;  // "A" (detection gives E on this platform) and "E"
  }
}

// Returns the file offset of the tag's first byte, or nothing if the tag is absent, does not fit
// the block or a read fails.
std::optional<std::uint64_t> PFSEEKMARK(platform::File& file, std::string_view tag) {
  constexpr std::size_t kBlock = 2048;
  if (tag.empty() || tag.size() + 1 >= kBlock) return std::nullopt;
  std::string block(kBlock, '\0');
  std::uint64_t offset = 0;
  for (;;) {
    auto got = file.read_at(offset, block.data(), kBlock);
    // Near the end of the file the overlap alone comes back; stopping here keeps the loop from
    // reading the same offset forever.
    if (!got.ok() || *got <= tag.size() + 1) return std::nullopt;
    std::string_view view(block.data(), *got);
    auto at = view.find(tag);
    if (at != std::string_view::npos) return offset + at;
    // Step back so that a tag cut by the block end is found in the next one.
    offset += *got - (tag.size() + 1);
  }
}

// Overwrites the bytes directly behind the tag. An empty result means success; otherwise it is the
// message to show.
std::string FWRITEBYMA(const std::string& path, std::string_view tag, std::string_view text) {
  using namespace shell_texts;
  if (!platform::file_exists(path)) return std::string(kFileWord) + path + std::string(kNotFound);
  auto file = platform::open_file(path, platform::OpenMode::kReadWrite);
  if (!file.ok()) return std::string(kOpenError) + path;
  auto at = PFSEEKMARK(**file, tag);
  if (!at) return std::string(kWriteError) + path;
  // The file keeps its length: only the bytes behind the tag change.
  auto size = (*file)->size();
  std::uint64_t pos = *at + tag.size();
  if (!size.ok() || pos + text.size() > *size) return std::string(kWriteError) + path;
  if (!(*file)->write_at(pos, text.data(), text.size()).ok()) return std::string(kWriteError) + path;
  // A failed sync is reported as a write error even though the bytes were already handed over.
  if (!(*file)->sync().ok()) return std::string(kWriteError) + path;
  return "";
}

// A missing file, a missing tag or a short read gives the defaults, so a partial set is never
// returned.
std::string read_stored_switches(const std::string& path) {
  auto file = platform::open_file(path, platform::OpenMode::kReadOnly);
  if (!file.ok()) return std::string(kDefaultSwitches);
  auto at = PFSEEKMARK(**file, kSwitchTag);
  if (!at) return std::string(kDefaultSwitches);
  char buf[6];
  auto got = (*file)->read_at(*at + kSwitchTag.size(), buf, sizeof buf);
  if (!got.ok() || *got != sizeof buf) return std::string(kDefaultSwitches);
  return std::string(buf, sizeof buf);
}

}  // namespace lorgis::screen
