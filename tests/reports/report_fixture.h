// Short ways to write column descriptors, groups and rows in tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reports/report_generator.h"
#include "text/cp866.h"

namespace lorgis::reports::testing {

// flags: Z show zeros, T total, D drop when empty.
inline REPCOL col(std::string_view caption_utf8, int width, int decimals = 0,
                  std::string_view flags = "", std::optional<Ratio> ratio = std::nullopt,
                  char fill = ' ') {
  REPCOL c;
  c.caption = text::from_utf8(caption_utf8);
  c.width = width;
  c.decimals = decimals;
  c.show_zero = flags.find('Z') != std::string_view::npos;
  c.total = flags.find('T') != std::string_view::npos;
  c.drop_empty = flags.find('D') != std::string_view::npos;
  c.fill = fill;
  c.ratio = ratio;
  return c;
}

inline REPGRP grp(std::string_view caption_utf8, int first, int last) {
  REPGRP g;
  g.caption = text::from_utf8(caption_utf8);
  for (int c = first; c <= last; ++c) g.columns.push_back(c);
  return g;
}

// A text cell from UTF-8.
inline xbase::Value txt(std::string_view utf8) { return xbase::Value(text::from_utf8(utf8)); }

inline TEXTDOC as_text(const REPDOC& doc) {
  TEXTDOC t;
  FAADDTEXT(t, doc);
  return t;
}

}  // namespace lorgis::reports::testing
