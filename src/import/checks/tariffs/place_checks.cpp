// The place of care (FCHECKPLAC) and the qualification of a team (PCHKVAL).
#include "import/checks/tariffs/tariff_checks.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// The place of a file kind that the place of the record is wrong for; 0
// when it fits. Place names P = "Place=" + place + " '" + COMMENT + "'".
int wrong_place_code(const CheckArgs& a, RowRef plac) {
  const int place = a.loop.place, nvid = a.ctx.run.NVID;
  const std::string purpose(xbase::alltrim(a.rec.raw("PURPOSE"_f)));
  // rfind with position 0 tests only the start of the text, so the purpose counts as round the
  // clock by its first letter, whatever follows.
  const bool round_the_clock = purpose.rfind("К"_cp, 0) == 0;
  const bool reanim = has_tag(a.ctx.record.CPARAM_EX, "{REANIM=");
  switch (nvid) {
    case 1:
      return plac.n("FUNICUM") > 3 || place == 3 ? 54 : 0;
    case 2:
      // The place is tested first, so the two rules below only ever see places 5 and 14.
      if (place != 5 && place != 14) return 55;
      // A specialty tagged {REANIM= needs both conditions: place 5 with a round-the-clock purpose
      // still gives 57. The next line is the reverse rule, for untagged specialties and only while
      // detail is 0.
      if (reanim && !(round_the_clock && place == 14)) return 57;
      if (a.loop.detail == 0 && round_the_clock && place == 14 && !reanim) return 58;
      return 0;
    case 3:
      return place != 10 ? 273 : 0;
    case 4:
      return place != 20 ? 274 : 0;
    default:
      return 0;
  }
}

}  // namespace

Status FCHECKPLAC(CheckArgs& a) {
  const RowRef plac = a.ref.PLAC.find(xbase::str(a.loop.place, 2, 0));
  if (!plac) {
    report(a, Finding::error(53, "(Place=" + shown_trimmed(a.rec, "PLACE") + ")"));
    // Without a PLAC row there is nothing to compare with, so the check ends here. The status
    // stays ok because a finding is not a failure of the run.
    a.loop.place_usable = false;
    return ok_status();
  }
  const auto p = [&a, &plac] { return "Place=" + shown_trimmed(a.rec, "PLACE") + " '" + plac.text("COMMENT") + "'"; };
  const int code = wrong_place_code(a, plac);
  if (code == 57 || code == 58) {
    report(a, Finding::error(code, "(" + p() + ", Purpose=" + a.rec.raw("PURPOSE"_f) + ")"));
  } else if (code != 0) {
    // The FUNICUM comparison below runs only when the file kind raised no code, so a record gets
    // at most one finding here.
    report(a, Finding::error(code, "(" + p() + ")"));
  } else if (a.loop.doc && plac.n("FUNICUM") != a.loop.doc.n("FUNICUM")) {
    report(a, Finding::error(1702, "(" + p() + std::string(", в Place.dbf поле Funicum="_cp) + num_trim(plac.n("FUNICUM")) +
                                       std::string(", в Special.dbf поле Funicum="_cp) + num_trim(a.loop.doc.n("FUNICUM")) +
                                       ")"));
  } else {
    return ok_status();
  }
  a.loop.place_usable = false;
  return ok_status();
}

Status PCHKVAL(CheckArgs& a) {
  const std::string& kval = a.loop.kval;
  if (kval == " " || kval.empty()) return ok_status();
  // KVAL is written before the file kind is tested, so it is filled for the other kinds too.
  LORGIS_TRY(a.rec.put("KVAL"_f, xbase::Value(kval)));
  if (a.ctx.run.NVID != 4) return ok_status();
  const bool odd = a.rec.n("SP_BRIG"_f) % 2 != 0;
  const bool doctor = kval == "В"_cp;
  // Both mismatches are caught by one test: a doctor team with SP_BRIG 4 and a non-doctor team
  // with SP_BRIG 3 each give 1626.
  if (doctor != odd)
    report(a, Finding::error(1626, "(Sp_Spec=" + num_trim(a.rec.num("SP_SPEC"_f)) + ", Sp_Brig=" + num_trim(a.rec.num("SP_BRIG"_f)) + ")"));
  return ok_status();
}

}  // namespace lorgis::import
