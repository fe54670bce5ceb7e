// The import's own record checks, grouped by the loop step that runs them.
// Each writes its findings through report(); none ends the run for bad
// data.
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

struct BedRow;

Status check_state_mo_mtr(CheckArgs& a);        // 1679: inter-territorial hospital records of a state МО
Status check_ambulance_crew(CheckArgs& a);      // 770, 769, 864: the crew and its tags
Status check_over_base_mtr(CheckArgs& a);       // 866, 1876: over-base and COVID records of inter-territorial files
Status check_discharge(CheckArgs& a);           // 1176, 157: the discharge bed and its dates
Status check_treatment_period(CheckArgs& a);    // 735, 295, 591, 2181, 716/717, 741/742 ...: the accepted periods
Status check_service_list(CheckArgs& a);        // 2054, 1627, 1369, 1370, 1371: MEDUS_ID where no list is billed
Status check_dispensary_kind(CheckArgs& a);     // 449, 1690, 2055, 1668, 1691: kinds of a non-fund-holder МО
Status check_place_purpose(CheckArgs& a);       // 75 (after FCHECKPLAC's place and purpose)
Status check_billing_fields(CheckArgs& a);      // 1224, 1396 and the corrections of KPG, KSG, MODEL_ID, KZ, KOEF_UP
Status check_representative(CheckArgs& a);      // 507, 3, 1859, 4, 5
Status check_newborn_sign(CheckArgs& a);        // 248, after the names and reliability checks
Status check_birth_date(CheckArgs& a);          // 62, 63, 64 and the suspicious birth date
Status check_snils(CheckArgs& a);               // 60, 61
Status check_history_number(CheckArgs& a);      // 272, 402
Status check_hmp_fields(CheckArgs& a);          // 537, 545, 546, 547, 1968, 544
Status check_specialty(CheckArgs& a);           // 40, 41
Status check_ages(CheckArgs& a);                // the age rules of the specialty
Status check_age_profile(CheckArgs& a);         // 488, 489
Status check_dialysis_bed_age(CheckArgs& a);    // 1185: the service's adult/child sign against its bed's
Status check_doctor(CheckArgs& a);              // 281, 985, 1572, 373, 282, 283
Status check_case_dates(CheckArgs& a);          // 289, 1043, 293, 1032, 294 ... 835, 836 and the bed-day warnings
Status check_uet(CheckArgs& a);                 // 76, 77, 1703
Status check_outcome(CheckArgs& a);             // 301, 302, 1612 ... 106
Status check_interruption(CheckArgs& a);        // 107, 815, 551, 1364, 1918, 304
Status check_care_days(CheckArgs& a);           // 2102/644, 2101/130
Status check_referral(CheckArgs& a);            // 486, 1636, 491, 1933, 2043, 2068
Status check_ksg_specialty(CheckArgs& a);       // 611
Status check_visit_dates(CheckArgs& a);         // 1891 ... 1208, 2036, 1790, 1920
Status check_territory(CheckArgs& a);           // 380, 381 and the account number

// The bed a dialysis service of a hospital-type record was done on: the
// stay's bed whose GUID1 is the service's GUID3; null for other records
// and when the stay has no such bed.
const BedRow* dialysis_service_bed(const CheckArgs& a);

// The examination windows of a dispensary record whose examination was on
// `exam`: a component of an adults' examination long before the month of
// DATE_VIPIS (1427, 1428, 1429), a children's examination too early (457,
// 458). True when one of them was reported.
bool dispensary_exam_window(CheckArgs& a, xbase::Date exam);

}  // namespace lorgis::import
