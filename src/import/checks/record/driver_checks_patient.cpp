// The patient: legal representative and newborn, birth date, insurance
// number and history number.
#include "app/validators.h"
#include "import/checks/record/driver_checks.h"
#include "import/checks/patient/removal_codes.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// 30.12.1899 is day zero of OLE dates, so a blank date that passed through such a format arrives
// as this day.
bool empty_birth(xbase::Date d) { return d.empty() || d == xbase::Date::from_ymd(1899, 12, 30); }

}  // namespace

// Applies only to records with a representative; check_newborn_sign takes the others. The findings
// are independent, so one record can receive several.
Status check_representative(CheckArgs& a) {
  RecordView& rec = a.rec;
  const ImportRecord& r = a.ctx.record;
  if (!r.LPREDST) return ok_status();
  // With a representative, the patient's own name fields must all be blank; one filled field is
  // enough for 507.
  if (!rec.empty("FAMILY"_f) || !rec.empty("NAME"_f) || !rec.empty("FATHER"_f))
    report(a, Finding::error(507, std::string("(данные представителя: "_cp) + rec.trim("FAM_P"_f) + " " + rec.trim("IM_P"_f) +
                                      " " + rec.trim("OT_P"_f) + ", " + dmy(rec.date("DATE_P"_f)) + ", " +
                                      std::string(rec.n("SEX_P"_f) == 0 ? "жен"_cp : "муж"_cp) + ")"));
  const xbase::Date birth = rec.date("DATE"_f);
  if (!birth.empty() && !r.DDATE_END0->empty()) {
    // The age limit is six months before 202203 and two months from then on, with the limit day
    // itself already an error: born 10.01.2023, a case ending on 10.03.2023 gives 1859.
    if (r.CYM2 < "202203" && r.DDATE_END0 >= xbase::add_months(birth, 6)) report(a, Finding::error(3));
    if (r.CYM2 >= "202203" && r.DDATE_END0 >= xbase::add_months(birth, 2)) report(a, Finding::error(1859));
  }
  const xbase::Date date_p = rec.date("DATE_P"_f);
  // The difference is of calendar years, so a representative born in December 2000 passes for a
  // child born in January 2014, though not yet 14.
  if (empty_birth(date_p))
    report(a, Finding::error(4));
  else if (!birth.empty() && xbase::year(birth) - xbase::year(date_p) < 14)
    report(a, Finding::error(5, std::string("Разница в возрасте у представителя и пациента не должна быть меньше 14 лет. (Date_P="_cp) +
                                    dmy(date_p) + ")"));
  return ok_status();
}

Status check_newborn_sign(CheckArgs& a) {
  if (a.ctx.record.LPREDST) return ok_status();
  const std::string novor = a.rec.raw("NOVOR"_f);
  // Padding lets "0" and "0 " pass alike, while "01" is an error.
  if (xbase::padr(novor, 2) != "0 ") report(a, Finding::error(248, "(Novor=" + novor + ")"));
  return ok_status();
}

// One finding at most, from the gravest down. For DATE_POST in 2024 a birth in 1893 is error 63,
// one in 1923 gives only the warning, and one in 1924 passes.
Status check_birth_date(CheckArgs& a) {
  const xbase::Date birth = a.rec.date("DATE"_f);
  const xbase::Date post = a.rec.date("DATE_POST"_f);
  if (empty_birth(birth))
    report(a, Finding::error(62));
  else if (xbase::year(birth) < xbase::year(post) - 130)
    report(a, Finding::error(63));
  else if (!post.empty() && birth > post)
    report(a, Finding::error(64));
  else if (!post.empty() && xbase::year(post) - xbase::year(birth) > 100)
    report(a, Finding::warning(std::string("Подозрительная дата рождения '"_cp) + dmy(birth) + "'"));
  return ok_status();
}

// A blank number is accepted. CHECKPF is asked only after FPERS_NUM agrees, so 60 and 61 never
// come together.
Status check_snils(CheckArgs& a) {
  if (a.rec.empty("SNILS"_f)) return ok_status();
  const std::string snils = a.rec.trim("SNILS"_f);
  const std::string detail = "(Snils='" + a.rec.raw("SNILS"_f) + "')";
  if (!app::FPERS_NUM(snils))
    report(a, Finding::error(60, detail));
  else if (!app::CHECKPF(snils))
    report(a, Finding::error(61, detail));
  return ok_status();
}

Status check_history_number(CheckArgs& a) {
  if (a.rec.empty("NHISTORY"_f))
    report(a, Finding::error(272));
  else if (!CHSTRNUM(a.rec.raw("NHISTORY"_f), "-/\\."))
    report(a, Finding::error(402, "(NHistory=" + a.rec.trim("NHISTORY"_f) + ")"));
  return ok_status();
}

}  // namespace lorgis::import
