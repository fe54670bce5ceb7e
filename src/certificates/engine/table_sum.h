// PWORK9_M: adds one certificate table into an accumulating one (months
// into an МО, МО into a territory, the joining of contracts).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "certificates/engine/certificate_row.h"

namespace lorgis::certificates {

// Adds `source` into `target` over slots 2..width (the attributes N+1..N+5
// left alone): total rows added, for the hospital's all-care layout the
// volume rows' slots 2..9, financing rows matched by key (a missing one
// appended with its name, text and key, and the side then sorted by
// FSORTSMOFIN), and on side 2 with VIDATT 2 or 4 the executor sub-rows
// merged by FILLISP. `tmpl` gives the layout.
void PWORK9_M(int kind, const CertTable& source, CertTable& target, const CertRow& tmpl, int width, int vidatt,
              int year);

// The insurer part of a financing key: its first two characters.
std::string insurer_of_key(std::string_view key);

// The joining of contracts per insurer, in two steps. First every
// financing row of a side whose key is not "-1" takes the insurer's name
// (SEEKSMO of the key's first two characters) and that part as its key;
// then a new table summed from the renamed one (PWORK9_M) makes the rows
// of one insurer one.
void name_rows_by_insurer(CertSide& side, std::size_t first, const std::function<std::string(int code)>& insurer_name);
CertTable join_contracts(int kind, const CertTable& renamed, const CertRow& tmpl, int width, int vidatt, int year);

}  // namespace lorgis::certificates
