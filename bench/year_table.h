// The layout and the four indexes of a year's statement table, as the
// acceptance benchmarks build it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "storage/dbf_format.h"

namespace lorgis::bench {

inline const std::vector<storage::FieldSpec> kYearFields = {
    {"NPPLPU", 'N', 4, 0},  {"MONTH", 'N', 2, 0},   {"PLACE", 'N', 2, 0},   {"PURPOSE", 'C', 2, 0},
    {"NPPSMO", 'N', 2, 0},  {"NPPDOCTOR", 'N', 4, 0}, {"ATTACH", 'N', 4, 0}, {"VISIT", 'N', 8, 0},
    {"SUMMA", 'N', 15, 2},  {"SUM_K", 'N', 15, 2},  {"SMOFIN", 'C', 10, 0}, {"SPEC1_FLD", 'C', 50, 0},
    {"DATE_TAR", 'D', 8, 0}, {"BED_DAY", 'N', 8, 0}, {"TAR1_S", 'N', 12, 2}, {"COMMENT", 'C', 60, 0}};

inline const char* const kYearKeys[] = {"STR(NPPLPU,4)+STR(MONTH,2)+STR(PLACE,2)+STR(NPPSMO,2)",
                                        "STR(NPPLPU,4)+STR(MONTH,2)+STR(PLACE,2)+STR(NPPDOCTOR,4)",
                                        "STR(NPPLPU,4)+STR(MONTH,2)+STR(PLACE,2)+PURPOSE",
                                        "STR(ATTACH,4)+STR(MONTH,2)+STR(PLACE,2)+PURPOSE"};

// A fresh copy of folder `dir`base in `dir`work (dir ends in a slash); its
// path with the slash.
inline std::string fresh_copy(const std::string& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir + "work", ec);
  std::filesystem::copy(dir + "base", dir + "work", std::filesystem::copy_options::recursive);
  return dir + "work/";
}

}  // namespace lorgis::bench
