// The federal service list of a record (VID_VME): services of the federal
// nomenclature V001 that the regional catalogue lacks, checked by the kind
// of record the loop chose (outpatient, hospital, dialysis and
// thrombolysis, dental, high-tech and dispensary, rehabilitation,
// dispensary observation, diabetes school), against the specialty's
// required lists, the minimum rehabilitation programme and the days of a
// diabetes school.
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

// PCHVID_VME: the federal service codes of the record, with the kind of
// the record's service branch.
// 1885, 1961, 1952, 2127, 2062, 1542, 1573 ... 1579, 1687, 1688, 1398,
// 1887, 1888, 1895, 1962, 1963, 1944, 2063, 2126.
Status PCHVID_VME(CheckArgs& a);

}  // namespace lorgis::import
