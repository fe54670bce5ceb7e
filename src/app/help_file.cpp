// Reading and writing the help file: the inverted bytes, the index entries, the
// plain export and the anchors that tie an entry to its place in the text.

#include "app/help_file.h"

#include <algorithm>
#include <cstdlib>

#include "xbase/strings.h"

namespace lorgis::app {

namespace {

// Converts help between its inverted file form, its plain export and the index and text held in
// memory. Reading inverts the bytes, checks the header and entry lines strictly and takes the rest
// as text; writing runs the same way back. For editing, labels are written into the text as
// anchors over blanks, and settling turns them into rows and offsets and blanks them again. Both
// steps keep the text length, which is why stored offsets stay usable.
std::string alltrim_text(std::string_view t) { return std::string(xbase::alltrim(t)); }

constexpr std::string_view kHeader = "TarvoHelp";
// Bounds the count a header may claim before entries are read.
constexpr std::size_t kMaxEntries = 100000;
constexpr long kMaxNumber = 1000000000L;

// A whole number of digits only, not too large.
std::optional<long> number_of(std::string_view t) {
  // Ten digits at most are accumulated; of these 1000000000 passes and 1000000001 is refused
  // below.
  if (t.empty() || t.size() > 10) return std::nullopt;
  long v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > kMaxNumber) return std::nullopt;
  return v;
}

// The next line from `at` (without its CR LF or LF); nothing at the end.
std::optional<std::string_view> next_line(std::string_view bytes, std::size_t& at) {
  // A text ending in a line break yields no extra empty line after it.
  if (at >= bytes.size()) return std::nullopt;
  const std::size_t nl = bytes.find('\n', at);
  std::string_view line = bytes.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
  at = nl == std::string_view::npos ? bytes.size() : nl + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::optional<HelpEntry> parse_entry(std::string_view line) {
  // Cuts the next word off the front of line, so what remains after three calls is the title,
  // blanks included.
  auto word = [&line]() -> std::optional<std::string_view> {
    const std::size_t sp = line.find(' ');
    if (sp == std::string_view::npos) return std::nullopt;
    std::string_view w = line.substr(0, sp);
    line.remove_prefix(sp + 1);
    return w;
  };
  auto label = word();
  if (!label || label->empty()) return std::nullopt;
  auto row = word();
  auto pos = word();
  if (!row || !pos) {
    // The title may be empty and the line end right after the position.
    if (row && !pos) {
      // For "MAIN 12 0" no blank follows the 0, so the third call fails and the remainder is the
      // position.
      pos = line;
      line = {};
    } else {
      return std::nullopt;
    }
  }
  auto r = number_of(*row);
  auto p = number_of(*pos);
  if (!r || !p) return std::nullopt;
  HelpEntry e;
  // The anchor character alone stands for no label.
  e.label = *label == std::string_view(&kHelpAnchor, 1) ? std::string() : std::string(*label);
  // Row 0 is raised to 1, as rows count from 1.
  e.row = static_cast<int>(std::max(1L, *r));
  e.position = *p;
  e.title = std::string(line);
  return e;
}

bool ends_label(const std::string& text, std::size_t at) {
  return at >= text.size() || text[at] == ' ' || text[at] == '\r' || text[at] == '\n';
}

// Offset of the anchor "Ё" + label standing alone, or npos.
std::size_t find_anchor(const std::string& text, const std::string& label) {
  const std::string mark = kHelpAnchor + label;
  // A hit inside a longer label is passed over: "AB" does not match the anchor of "ABC".
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
    if (ends_label(text, at + mark.size())) return at;
  return std::string::npos;
}

}  // namespace

// Holds one entry because an index is never expected to be empty; parsing refuses a count of 0
// too.
HelpFile empty_help() {
  HelpFile h;
  h.index.push_back({std::string("Невыбpанный"_cp), {}, 1, 0});
  return h;
}

std::optional<HelpFile> parse_help_plain(std::string_view bytes) {
  std::size_t at = 0;
  auto header = next_line(bytes, at);
  if (!header || header->substr(0, kHeader.size()) != kHeader) return std::nullopt;
  auto count = number_of(alltrim_text(header->substr(kHeader.size())));
  if (!count || *count < 1 || static_cast<std::size_t>(*count) > kMaxEntries) return std::nullopt;
  HelpFile h;
  for (long i = 0; i < *count; ++i) {
    auto line = next_line(bytes, at);
    if (!line) return std::nullopt;
    auto e = parse_entry(*line);
    if (!e) return std::nullopt;
    h.index.push_back(std::move(*e));
  }
  // Everything after the last entry line is text, taken byte for byte.
  h.text = std::string(bytes.substr(std::min(at, bytes.size())));
  return h;
}

std::string format_help_plain(const HelpFile& help, bool with_positions) {
  std::string out = std::string(kHeader) + " " + xbase::padl(std::to_string(help.index.size()), 10) + "\r\n";
  for (const HelpEntry& e : help.index) {
    // An empty label would make the line begin with a blank, which parse_entry rejects.
    out += e.label.empty() ? std::string(1, kHelpAnchor) : e.label;
    out += " " + std::to_string(e.row) + " " + std::to_string(with_positions ? e.position : 0) + " " + e.title + "\r\n";
  }
  return out + help.text;
}

std::string invert_bytes(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) c = static_cast<char>(~static_cast<unsigned char>(c));
  return out;
}

HelpFile read_help_bytes(std::string_view file_bytes) {
  auto h = parse_help_plain(invert_bytes(file_bytes));
  return h ? std::move(*h) : empty_help();
}

std::string help_file_bytes(const HelpFile& help) { return invert_bytes(format_help_plain(help, true)); }

void place_anchors(HelpFile& help) {
  for (const HelpEntry& e : help.index) {
    if (e.label.empty()) continue;
    const std::string mark = kHelpAnchor + e.label;
    const std::size_t at = static_cast<std::size_t>(e.position);
    // A position too near the end for the whole anchor is skipped.
    if (at + mark.size() > help.text.size()) continue;
    // Only over blanks: a text that does not match its index stays whole.
    if (help.text.compare(at, mark.size(), std::string(mark.size(), ' ')) != 0) continue;
    // Same length out and in, so the positions of the other entries still hold.
    help.text.replace(at, mark.size(), mark);
  }
}

void settle_anchors(HelpFile& help) {
  // All anchors are located before any is blanked. Two entries with the same label then both find
  // it; blanking at once would lose it for the second.
  std::vector<std::size_t> found(help.index.size(), std::string::npos);
  for (std::size_t i = 0; i < help.index.size(); ++i)
    if (!help.index[i].label.empty()) found[i] = find_anchor(help.text, help.index[i].label);
  for (std::size_t i = 0; i < help.index.size(); ++i) {
    HelpEntry& e = help.index[i];
    if (e.label.empty()) continue;
    const std::size_t at = found[i];
    if (at == std::string::npos) {
      e.row = 1;
      e.position = 0;
      continue;
    }
    e.position = static_cast<long>(at);
    // Line feeds before the anchor plus one: two of them give row 3.
    e.row = 1 + static_cast<int>(std::count(help.text.begin(), help.text.begin() + static_cast<long>(at), '\n'));
  }
  for (std::size_t at : found) {
    if (at == std::string::npos) continue;
    // Covers the anchor character and up to 30 label characters. A second visit to the same place
    // finds a blank and stops at once.
    for (std::size_t k = at; k < help.text.size() && k <= at + kHelpLabelWidth && !ends_label(help.text, k); ++k)
      help.text[k] = ' ';
  }
}

std::vector<std::string> help_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (auto line = next_line(text, at)) lines.emplace_back(*line);
  return lines;
}

std::string join_help_lines(const std::vector<std::string>& lines) {
  std::string out;
  // Each line gets CR LF, so a last line without a break gains one.
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

std::optional<HelpFile> help_from_source(std::string_view utf8) {
  // Converted first, since the anchor is a single byte only in code page 866.
  const std::string cp = text::from_utf8(utf8);
  std::string crlf;
  for (char c : cp) {
    // CR is dropped and put back before each LF, so both line styles end alike.
    if (c == '\r') continue;
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  auto help = parse_help_plain(crlf);
  // An export has 0 for every position; the real ones come from its anchors.
  if (help) settle_anchors(*help);
  return help;
}

const HelpEntry* find_help_entry(const HelpFile& help, std::string_view topic) {
  const std::string want = text::upper(alltrim_text(topic));
  // A blank topic finds nothing.
  if (want.empty()) return nullptr;
  // With duplicate labels the first entry wins. The pointer goes into help.index and is invalid
  // once that changes.
  for (const HelpEntry& e : help.index)
    if (!e.label.empty() && text::upper(alltrim_text(e.label)) == want) return &e;
  return nullptr;
}

}  // namespace lorgis::app
