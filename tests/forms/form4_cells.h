// The non-zero cells of a form 4 section row and a sheet's text, for
// comparing in tests.
#pragma once

#include <map>
#include <string>

#include "forms/form4/form4_sections.h"
#include "forms/road/report_context.h"
#include "text/cp866.h"

namespace lorgis::forms {

inline std::map<int, Hundredths> filled(const SectionRow& row) {
  std::map<int, Hundredths> out;
  for (std::size_t c = 1; c < row.cells.size(); ++c)
    if (row.cells[c] != 0) out[static_cast<int>(c)] = row.cells[c];
  return out;
}

// The lines of a sheet in UTF-8, each ended by a newline.
inline std::string joined(const Sheet& sheet) {
  std::string out;
  for (const std::string& line : sheet) out += text::to_utf8(line) + "\n";
  return out;
}

// The lines of a sheet as a file holds them.
inline std::string sheet_text(const Sheet& sheet) {
  std::string out;
  for (const std::string& line : sheet) out += line + "\r\n";
  return out;
}

}  // namespace lorgis::forms
