// Attributes of dispensary and preventive examination records: the
// derived attributes (PDEFDISP), group, observation, refusal, done-earlier,
// phone, mobile team, organised form, ages and specialty of the
// examination, and the result of observation of ordinary visits.
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

// A record of a dispensary or preventive examination in a polyclinic file.
bool polyclinic_dispensary(const CheckArgs& a);

// PCHTEL: a filled TEL outside them (1005).
Status PCHTEL(CheckArgs& a);
// PCHVBR: VBR 1 only, and only on them (1007, 1006).
Status PCHVBR(CheckArgs& a);
// PCHDISP_ORG: required and at most 4 on the final record of a
// polyclinic type 4 (1218, 1217), else not set (1216).
Status PCHDISP_ORG(CheckArgs& a);

// PDEFDISP: DISP_SPEC, DISP_TYP, DISP_LEVEL, DETAIL, AGE_DISP
// and AAGEDISP from the record's specialty tags or those of the final
// record its GUID2 names (main_spec 0 when none); 1632, 1633.
Status PDEFDISP(CheckArgs& a, int main_spec, std::string_view main_tags);
// The loop step: finds the final record (FSEEKGUID1, its specialty
// tags), calls PDEFDISP where it applies, and refreshes the loop's type
// and DETAIL.
Status define_dispensary(CheckArgs& a);

// PCHSG: SG, the group by birth year of an examination: 1628, 1629,
// 1630, 430.
Status PCHSG(CheckArgs& a);
// PCHPR_D_N: 1653, 958, 959, 960, 961, 962, 1377, 1445, 1304,
// 1521, 1910, 1781, 1782. `purpose` is the effective purpose.
Status PCHPR_D_N(CheckArgs& a, std::string_view purpose, bool tele);
// PCHP_OTK: P_OTK, the refusal of an examination: 967, 1458, 2056, 1459,
// 1431, 1789, 1112.
Status PCHP_OTK(CheckArgs& a);
// PCHDISP_OUT: DISP_OUT, the component done outside the examination:
// 1788, 1432, 1433, 1435.
Status PCHDISP_OUT(CheckArgs& a);
// CHRES_DOSM: RES_DOSM, the result of observation of an ordinary visit:
// 1305, 1406, 1306, 1307.
Status CHRES_DOSM(CheckArgs& a, std::string_view purpose);
// PCHAGEDISP, kind 2 for types 3 and 4: 413, 571, 1425, 1426,
// 479, 1597.
Status PCHAGEDISP(CheckArgs& a, int kind, std::string_view period);
// PCHDISPSPC: the examination's specialty in the plan of its
// type for the treatment month (656).
Status PCHDISPSPC(CheckArgs& a, std::string_view period);

}  // namespace lorgis::import
