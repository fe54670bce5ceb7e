// Rules of the payment certificates that name particular МО, with their
// periods: rows of MORULE, read by the run (app/certificate_mo_rules.h);
// the delivered values are the defaults of the struct.
#pragma once

#include "app/certificate_mo_rules.h"

namespace lorgis::certificates {

using app::CertificateRules;
using app::NamedMo;
using app::SecondNumber;

// The delivered rules.
const CertificateRules& delivered_certificate_rules();

}  // namespace lorgis::certificates
