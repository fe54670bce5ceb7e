// The four kinds of per-patient file (NVID) and what each is called.
//
//   NVID  kind text           working prefix  kept prefix  statement family
//    1    "по поликлинике"        n              a          NATIVE
//    2    "по стационару"         s              t          NATIVE
//    3    "по параклинике"        c              l          NATIVE
//    4    "по скор.помощи"        f              k          NATIVE
#pragma once

#include <string_view>

#include "text/cp866.h"

namespace lorgis::import {

struct FileKind {
  int nvid = 0;
  std::string_view text;         // used in messages and titles
  std::string_view family;       // structure family of the dictionary
  char working_prefix = 'n';     // first letter of the working copy
  char kept_prefix = 'a';        // first letter of the kept incoming file
};

inline constexpr FileKind kFileKinds[] = {
    {1, "по поликлинике"_cp, "NATIVE", 'n', 'a'},
    {2, "по стационару"_cp, "NATIVE", 's', 't'},
    {3, "по параклинике"_cp, "NATIVE", 'c', 'l'},
    {4, "по скор.помощи"_cp, "NATIVE", 'f', 'k'},
};

// The kind of NVID 1..4; anything else is taken as the polyclinic kind.
constexpr const FileKind& file_kind(int nvid) {
  return nvid >= 1 && nvid <= 4 ? kFileKinds[nvid - 1] : kFileKinds[0];
}

}  // namespace lorgis::import
