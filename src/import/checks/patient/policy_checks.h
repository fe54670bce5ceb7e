// Who pays for a record: the insurer code, the policy and its unified
// number, the insurance territory of inter-territorial records, the
// financing insurer and the МО of attachment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "import/check_kit.h"

namespace lorgis::import {

// FCHCOD_SMO: the insurer code of COD_SMO, checked (261, 32, 201) with the
// policy (PCHECKNUMBER). A malformed code (261) gives no code: the record
// is rejected already, and the attachment and financing checks pass over it.
std::optional<int> FCHCOD_SMO(CheckArgs& a);
// PCHECKNUMBER: kind, series and number of the policy (140 ... 153, 210, 234).
void PCHECKNUMBER(CheckArgs& a, int insurer);
// PUIPDECODE: the birth data coded in a unified number (154, 155, 156);
// mode 1 the UIP field, 3 the NUMBER field.
void PUIPDECODE(CheckArgs& a, std::string_view number, int mode);
// FCHUIP_EXC: UIP_EXC lists the number with the birth date and sex of the
// patient (or the representative).
bool FCHUIP_EXC(const CheckArgs& a, std::string_view number);

// The checks of the loop steps.
Status check_insurer(CheckArgs& a);      // FCHCOD_SMO
// OKATOG of an inter-territorial record: 11 digits found in OKATO.
Status CHOKATOG(CheckArgs& a);           // 1621
// ATTACH, the МО of attachment: cleared with a correction on an
// inter-territorial record, checked against the МО register on the others.
Status PCHATTACH(CheckArgs& a);          // 113, 240, 116, 114, 115, 368
// An empty UIP on an inter-territorial record, unless its policy is exempt.
Status PCHUIP(CheckArgs& a);             // 780, 1955
// The financing key of the record's financing insurer, and for a packet
// of kind 2 its insurer.
Status CHFINANSPF(CheckArgs& a);         // 326, 411

}  // namespace lorgis::import
