// The header of a record in the protocols: the first part names the record
// and the patient (every record), the second part the case (records of the
// МО with findings).
#pragma once

#include <string>

#include "import/check_kit.h"

namespace lorgis::import {

// Takes the parts of the first part into a.loop.head as the record stands
// now (and gives the sex code's error); header_first_text makes the text.
Status header_first_part(CheckArgs& a);
// "#" + record number in six + " " + GUID1 + " " + policy + ", " + names +
// ", д/р " + birth date + ", " + sex text.
std::string header_first_text(const HeadParts& h);
// ", " + period text + ", МКБ " + diagnosis + place, purpose, specialty,
// qualification, doctor, then the notes, each on a new line.
std::string header_second_part(CheckArgs& a);

}  // namespace lorgis::import
