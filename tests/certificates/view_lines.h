// The rows of a certificate view as short texts the view tests compare.
#pragma once

#include <string>
#include <vector>

#include "reports/report_generator.h"
#include "text/cp866.h"

namespace lorgis::certificates::testing {

// Column 1 of every row, and "#" + column 2 for a row whose column 2 is a
// number (totalled), else column 2's text.
inline std::vector<std::string> view_lines(const std::vector<reports::Row>& rows) {
  std::vector<std::string> out;
  for (const reports::Row& r : rows) {
    std::string cell = r[1].is_number() ? "#" + std::to_string(static_cast<long>(r[1].num())) : r[1].str();
    out.push_back(text::to_utf8(r[0].str()) + "|" + cell);
  }
  return out;
}

}  // namespace lorgis::certificates::testing
