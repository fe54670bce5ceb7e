// Details built from numeric fields show the number trimmed, with the
// field's decimals, whatever the width of the field; each case's text is
// written out here in full.
#include <gtest/gtest.h>

#include "import/checks/care/ambulance_call.h"
#include "import/checks/hospital/hospital_fields.h"
#include "import/checks/patient/policy_checks.h"
#include "test_kit.h"
#include "text/cp866.h"

namespace lorgis::import {
namespace {

using testkit::run_probes;
using testkit::with;
using xbase::Value;
using S = std::string;

Status policy_number(CheckArgs& a) {
  PCHECKNUMBER(a, 0);
  return ok_status();
}

TEST(DetailTexts, NumbersAreTrimmed) {
  run_probes({
      {"policy kind", policy_number, 1, with({{"VPOLIC", Value(5)}}), {}, {{149, "(VPolic='5')"}}},
      {"intensive-care days outside round-the-clock care", CHBED_REAN, 1, with({{"BED_REAN", Value(1)}}), {},
       {{598, S("(поле может заполняться только в КС (Bed_Rean=1))"_cp)}}},
      {"negative intensive-care days", CHBED_REAN, 2, with({{"BED_REAN", Value(-12)}}), {}, {{598, "(Bed_Rean=-12)"}}},
      {"call distance in a polyclinic file", PCHECKSP, 1, with({{"SP_KM", Value(3.0)}}), {}, {{366, "(Sp_Km=3.0)"}}},
      {"incomplete volume against the interruption", PCHNPL, 2, with({{"NPL", Value(2)}, {"COD_PRER", Value(1)}}), {},
       {{1016, S("на выписной койке поле может принимать значение \"1\" тогда и только тогда, когда указан код "
                 "прерывания \"отказ больного\" (COD_PRER=1) (Cod_Prer=1, Npl=2)"_cp)}}},
  });
}

}  // namespace
}  // namespace lorgis::import
