// The palette file: a colour table in the nested-array text format.
//
//   bytes 0-1   element count, little-endian signed
//   then one line per element, ended by CR LF:
//     "C<text>"  text        "N<number>"  number     "L" + "T"/"F"  logical
//     "D<date>"  date        "A"          array: its count and lines follow
//     "NIL"      empty       "B"          callback, read back as empty
//
// The palette file is an array of palettes, each an array of roles, each
// an array of colour strings (one per display type).
#include "platform/file.h"
#include "screen/shell.h"

namespace lorgis::screen {

namespace {

// A parsed element: only what the colour table needs.
struct Element {
  enum Kind { kText, kArray, kOther } kind = kOther;
  std::string text;
  std::vector<Element> items;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : s_(bytes) {}

  // Reads a count and that many elements; false on malformed input.
  bool array(std::vector<Element>& out, int depth) {
    if (depth > kMaxDepth || pos_ + 2 > s_.size()) return false;
    auto lo = static_cast<unsigned char>(s_[pos_]), hi = static_cast<unsigned char>(s_[pos_ + 1]);
    pos_ += 2;
    auto count = static_cast<std::int16_t>(lo | (hi << 8));
    if (count < 0) return false;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      std::string_view line;
      if (!read_line(line)) return false;
      Element e;
      if (!line.empty() && line[0] == 'C') {
        e.kind = Element::kText;
        e.text = std::string(line.substr(1));
      } else if (line == "A") {
        e.kind = Element::kArray;
        if (!array(e.items, depth + 1)) return false;
      }
      out.push_back(std::move(e));
    }
    return true;
  }

  int first_count() const {
    if (s_.size() < 2) return -1;
    return static_cast<std::int16_t>(static_cast<unsigned char>(s_[0]) | (static_cast<unsigned char>(s_[1]) << 8));
  }

 private:
  static constexpr int kMaxDepth = 16;

  bool read_line(std::string_view& line) {
    auto end = s_.find("\r\n", pos_);
    if (end == std::string_view::npos) return false;
    line = s_.substr(pos_, end - pos_);
    pos_ = end + 2;
    return true;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

}  // namespace

PaletteFileResult read_palette_bytes(std::string_view bytes) {
  PaletteFileResult r;
  Reader reader(bytes);
  int declared = reader.first_count();
  std::vector<Element> palettes;
  bool ok = reader.array(palettes, 0);
  if (declared < 5) {
    r.state = PaletteFileState::kIgnored;
    return r;
  }
  if (!ok) {
    r.state = PaletteFileState::kRejected;
    return r;
  }
  PaletteTable table;
  for (std::size_t p = 0; p < palettes.size(); ++p) {
    const Element& pal = palettes[p];
    int need = p < 5 ? kPaletteRoles[p + 1] : 0;
    if (pal.kind != Element::kArray) {
      if (p < 5) {
        r.state = PaletteFileState::kRejected;
        return r;
      }
      table.emplace_back();
      continue;
    }
    if (static_cast<int>(pal.items.size()) < need) {
      r.state = PaletteFileState::kRejected;
      return r;
    }
    Palette out;
    for (std::size_t k = 0; k < pal.items.size(); ++k) {
      const Element& role = pal.items[k];
      ColorRole colors;
      int strings = 0;
      if (role.kind == Element::kArray) {
        for (const Element& c : role.items) {
          if (c.kind != Element::kText) break;
          if (strings < 4) colors[static_cast<std::size_t>(strings)] = c.text;
          ++strings;
        }
      }
      if (strings < 4 && static_cast<int>(k) < need) {
        r.state = PaletteFileState::kRejected;
        return r;
      }
      out.push_back(colors);
    }
    table.push_back(std::move(out));
  }
  r.state = PaletteFileState::kUsed;
  r.table = std::move(table);
  return r;
}

PaletteFileResult load_palette_file(const std::string& path) {
  auto file = platform::open_file(path, platform::OpenMode::kReadOnly);
  if (!file.ok()) return {};
  auto size = (*file)->size();
  constexpr std::uint64_t kMaxSize = 1 << 20;  // a colour table is a few KB
  if (!size.ok() || *size > kMaxSize) return {PaletteFileState::kIgnored, {}};
  std::string bytes(static_cast<std::size_t>(*size), '\0');
  if (!(*file)->read_exact(0, bytes.data(), bytes.size()).ok()) return {PaletteFileState::kIgnored, {}};
  return read_palette_bytes(bytes);
}

}  // namespace lorgis::screen
