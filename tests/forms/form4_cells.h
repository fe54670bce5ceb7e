// The non-zero cells of a form 4 section row, for comparing in tests.
#pragma once

#include <map>

#include "forms/form4_sections.h"

namespace lorgis::forms {

inline std::map<int, Hundredths> filled(const SectionRow& row) {
  std::map<int, Hundredths> out;
  for (std::size_t c = 1; c < row.cells.size(); ++c)
    if (row.cells[c] != 0) out[static_cast<int>(c)] = row.cells[c];
  return out;
}

}  // namespace lorgis::forms
