// The delivered МО rules of the certificates.
#include "certificates/engine/certificate_rules.h"

namespace lorgis::certificates {

const CertificateRules& delivered_certificate_rules() {
  static const CertificateRules rules;
  return rules;
}

}  // namespace lorgis::certificates
