// The days of a case that the dates inside a record's fragments must keep
// to: the case end for dates that may not be later (diagnostic material,
// contraindications), and the whole window for dates of the care itself
// (referrals, drug administrations, implanted devices).
#pragma once

#include <string_view>

#include "import/check_kit.h"

namespace lorgis::import {

// VISIT_DATE at places 1-2 in report periods before 202308 (and, when
// `from` is given, from that treatment month), else DATE_END.
xbase::Date fragment_case_end(const CheckArgs& a, std::string_view from = {});

// At places 1-2 from treatment month 202205 the date must be the visit
// date (DATE_END from report period 202308, else VISIT_DATE); elsewhere it
// lies from DATE_BEG to DATE_END.
bool within_case(const CheckArgs& a, xbase::Date d);

}  // namespace lorgis::import
