// Further fragments of a record: the medical workers who gave the care
// (MR_USL_N), the body weight of COVID-19 patients in 24-hour care (WEI)
// and implanted medical devices (MED_DEV). Several rules hold only for
// files made from XML files of type "H" (the first letter of XFILE).
#pragma once

#include <string>

#include "import/check_kit.h"

namespace lorgis::import {

// MR_USL_N, the medical workers of the care: present and well formed where the
// record's services or dispensary role need it.
Status PCHMR_USL_N(CheckArgs& a);
// WEI, the body weight an adult COVID-19 patient in 24-hour care must have
// stated in an "H" file.
Status PCHWEI(CheckArgs& a);
// MED_DEV, the implanted devices: present exactly when a service of the record
// needs one, each element well formed.
Status PCHMED_DEV(CheckArgs& a);

// The type of the source XML file: the first letter of XFILE, upper-cased.
char xml_file_type(const CheckArgs& a);
// COVID-19 main diagnosis (U07.1, U07.2).
bool covid_main(const CheckArgs& a);
// Pregnancy: the accompanying diagnoses hold "O", "Z34" or "Z35".
bool pregnancy(const CheckArgs& a);
// "(Medus_Id=...)" and " (Vid_Vme=...)" for the service fields filled.
std::string service_suffix(const CheckArgs& a);
// A 24-hour care criterion "stt" other than "stt5" in CRIT_EX.
bool stt_criterion(const CheckArgs& a);

}  // namespace lorgis::import
