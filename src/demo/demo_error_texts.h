// The error dictionary ERR_NAT of the default installation: one row for
// every code of the import's table of error codes, valid in every period.
// Its text keeps the code in front ("Код ошибки" and the code in four
// places, as a code without a row prints) and adds what the error says; its
// sanction code is the one of an unclassified error (207), since the demo
// region has no sanction classification of its own.
#pragma once

#include <string>

#include "platform/result.h"

namespace lorgis::demo {

inline constexpr int kDemoSanction = 207;

// The text of a code's row.
std::string demo_error_text(int code);

// Adds a row for every code of the table that has none in the
// installation's ERR_NAT; rows already there are left as they are.
Status write_demo_error_texts(const std::string& installation);

}  // namespace lorgis::demo
