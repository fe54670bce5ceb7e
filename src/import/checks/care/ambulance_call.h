// The fields of an ambulance call: call and end times, the crew's arrival,
// the reason, kind, team and origin codes, the kind of injury, the distance
// and the four stage stamps. In other files every one of them is refused.
#pragma once

#include <string>
#include <string_view>

#include "import/check_kit.h"

namespace lorgis::import {

// FCHECKTIME: exactly "HH:MM" after right-trimming, HH 00-23, MM 00-59.
bool FCHECKTIME(std::string_view text);
// FDEFSP_DT: a stage stamp without "-", "T" and ":" (YYYYMMDDHHMM).
std::string FDEFSP_DT(std::string_view stamp);
// CHSP_DT: tests the stage stamp SP_DT1..SP_DT4 of the record; reports
// 937-940 when empty, 942-945 when malformed; true when valid.
bool CHSP_DT(CheckArgs& a, std::string_view field);
// CHSPRAVSP: tests a code field (SP_REAS, SP_VID, SP_BRIG, SP_FROM,
// SP_TRAG): 346-349, 935 empty; 350-353, 936 unknown; 352 forbidden team
// codes; 862 origin of an evacuation team.
void CHSPRAVSP(CheckArgs& a, std::string_view field);
// PCHECKSP: the call fields of ambulance files (329-353, 862,
// 865, 930, 935-953) and their refusal elsewhere (358-366, 771, 930-934).
Status PCHECKSP(CheckArgs& a);

}  // namespace lorgis::import
