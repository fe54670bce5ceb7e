// The header of a record in the protocols: the first part names the record
// and the patient (every record), the second part the case (records of the
// МО with findings).
#pragma once

#include <string>

#include "import/check_kit.h"

namespace lorgis::import {

// "#" + record number in six + " " + GUID1 + " " + policy + ", " + names +
// ", д/р " + birth date + ", " + sex text. Stored in a.loop.head.
Status header_first_part(CheckArgs& a);
// ", " + period text + ", МКБ " + diagnosis + place, purpose, specialty,
// qualification, doctor, then the notes, each on a new line.
std::string header_second_part(CheckArgs& a);

}  // namespace lorgis::import
