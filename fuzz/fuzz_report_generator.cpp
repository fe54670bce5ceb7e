// Report cells and captions come from the data (names of МО, free texts):
// whatever they hold, the generator must not crash, every line must be as
// wide as the document, and word wrap must lose no character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reports/box_codes.h"
#include "reports/report_generator.h"
#include "screen/word_wrap.h"

namespace {

using namespace lorgis::reports;
using lorgis::screen::PWRAP;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  int small(int limit) { return pos_ < size_ ? data_[pos_++] % limit : 0; }
  std::string text() {
    std::size_t n = static_cast<std::size_t>(small(24));
    std::string s;
    for (; n > 0 && pos_ < size_; --n) s += static_cast<char>(data_[pos_++]);
    // chr(1) introduces a box code in report lines; data never carries it.
    for (char& c : s)
      if (c == '\x01') c = ' ';
    return s;
  }
  bool done() const { return pos_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Every line fits its width, and the lines hold every character of the
// text but the "|" breaks, in order.
void check_wrap(const std::string& s, int width) {
  std::string joined;
  for (const auto& line : PWRAP(s, width)) {
    if (width >= 1 && line.text.size() > static_cast<std::size_t>(width)) __builtin_trap();
    joined += line.text;
  }
  std::string kept;
  for (char c : s)
    if (c != '|') kept += c;
  if (joined != kept) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const int n = 1 + in.small(6);
  std::vector<REPCOL> cols;
  for (int c = 1; c <= n; ++c) {
    REPCOL col;
    col.caption = in.text();
    col.width = in.small(10);
    col.decimals = in.small(4);
    int flags = in.small(16);
    col.show_zero = flags & 1;
    col.total = flags & 2;
    col.drop_empty = flags & 4;
    if (flags & 8) col.ratio = Ratio{in.small(n + 1), 1 + in.small(n), in.small(2) == 1};
    cols.push_back(col);
    check_wrap(col.caption, col.width);
  }
  std::vector<REPGRP> levels[2];
  for (auto& level : levels)
    for (int g = in.small(3); g > 0; --g) {
      REPGRP grp{in.text(), {}};
      int first = 1 + in.small(n);
      for (int c = first, last = first + in.small(3); c <= last; ++c) grp.columns.push_back(c);
      level.push_back(grp);
    }
  std::vector<Row> rows;
  while (!in.done() && rows.size() < 8) {
    Row row;
    for (int c = 0; c < n; ++c) {
      int kind = in.small(3);
      if (kind == 0) row.emplace_back(in.text());
      if (kind == 1) row.emplace_back((in.small(256) - 128) * 1000.0 / (1 + in.small(256)));
      if (kind == 2) row.emplace_back();
    }
    rows.push_back(row);
  }
  GeneratorOptions o;
  o.footer = in.text();
  auto doc = MYGENER1(in.text(), levels[0], levels[1], cols, rows, o);
  if (!doc.ok()) return 0;
  TEXTDOC text;
  FAADDTEXT(text, *doc);
  for (const std::string& line : text.lines)
    if (shown_length(line) != static_cast<std::size_t>(doc->document_width)) __builtin_trap();
  return 0;
}
