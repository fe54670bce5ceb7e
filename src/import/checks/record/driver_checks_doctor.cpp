// The specialty of the record: high-tech care fields, the specialty and
// its sex, the doctor.
#include "app/validators.h"
#include "import/checks/record/driver_checks.h"
#include "import/checks/tariffs/tariff_checks.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

// The three fields go together: all blank passes, and a partly filled set is 537 within the
// hospital scope. Detail 3 records are not tested.
Status check_hmp_fields(CheckArgs& a) {
  RecordView& rec = a.rec;
  const bool vid = !rec.empty("VID_HMP"_f), method = !rec.empty("METOD_HMP"_f), id = !rec.empty("HMP_ID"_f);
  if (!(vid || method || id) || a.loop.detail == 3) return ok_status();
  const std::string t = " (Vid_HMP='" + rec.trim("VID_HMP"_f) + ", Metod_HMP=" +
                        std::string(xbase::alltrim(rec.shown("METOD_HMP"_f))) +
                        ", HMP_Id=" + std::string(xbase::alltrim(rec.shown("HMP_ID"_f))) + ")";
  // Up to 202312 only purpose К qualifies; from 202401 the purpose no longer matters, and the
  // error code outside the scope changes with it.
  const bool hospital_scope =
      a.ctx.run.NVID == 2 && (rec.trim("PURPOSE"_f) == "К"_cp || a.loop.period >= "202401");
  if (!hospital_scope) {
    report(a, Finding::error(a.loop.period >= "202401" ? 1968 : 544, t));
    return ok_status();
  }
  if (!(vid && method && id)) {
    report(a, Finding::error(537, t));
    return ok_status();
  }
  // The row found by HMP_ID must agree with the other two fields. Only the first mismatch is
  // reported, and the diagnosis and specialty tests run only after full agreement and with a known
  // end date.
  RowRef hmp = a.ref.HMP.find(xbase::str(rec.n("HMP_ID"_f), 4, 0));
  if (!hmp)
    report(a, Finding::error(545, "(HMP_Id=" + rec.shown("HMP_ID"_f) + ")"));
  else if (rec.trim("VID_HMP"_f) != std::string(xbase::alltrim(hmp.raw("VID_HMP"))))
    report(a, Finding::error(546, t));
  else if (rec.n("METOD_HMP"_f) != hmp.n("METOD_HMP"))
    report(a, Finding::error(547, t));
  else if (!a.ctx.record.DDATE_END->empty()) {
    SEEKHMP_MKB(a, a.loop.period);
    if (a.loop.stac_id != 0) SEEKHMP_SPC(a, a.loop.period, a.loop.stac_id);
  }
  return ok_status();
}

Status check_specialty(CheckArgs& a) {
  // No specialty row means no SEX to compare, so the method stops and leaves both flags for the
  // loop steps that follow.
  if (!a.loop.doc) {
    report(a, Finding::error(40, "(Cod_Spec=" + a.rec.shown("COD_SPEC"_f) + ")"));
    a.loop.place_usable = false;
    a.loop.specialty_missing = true;
    return ok_status();
  }
  const int sex = a.loop.doc.n("SEX");
  // SEX 2 in the specialty row admits patients of either sex.
  if (sex != 2 && sex != a.rec.n("SEX"_f)) report(a, Finding::error(41));
  return ok_status();
}

Status check_doctor(CheckArgs& a) {
  const std::string iddoct = a.rec.text("IDDOCT"_f);
  const int role = a.loop.disp_role;
  const int p_otk = a.rec.n("P_OTK"_f);
  if (xbase::alltrim(iddoct).empty()) {
    // A blank doctor is allowed for detail 2, for role 2, and for role 1 with P_OTK 1.
    if (!(a.loop.detail == 2 || (role == 1 && p_otk == 1) || role == 2)) report(a, Finding::error(281));
    return ok_status();
  }
  // From here a doctor is given, which P_OTK 1 rules out for both roles, each with its own code.
  if (role == 2 && p_otk == 1) {
    report(a, Finding::error(985));
  } else if (role == 1 && p_otk == 1) {
    report(a, Finding::error(1572));
  } else if (iddoct.front() != 's') {
    report(a, Finding::error(373));
  } else {
    // The number follows the leading "s". CHECKPF is asked only about a number that FPERS_NUM
    // accepts, so one bad number gives one error.
    const std::string number(xbase::alltrim(std::string_view(iddoct).substr(1)));
    if (!app::FPERS_NUM(number))
      report(a, Finding::error(282));
    else if (!app::CHECKPF(number))
      report(a, Finding::error(283));
  }
  return ok_status();
}

}  // namespace lorgis::import
