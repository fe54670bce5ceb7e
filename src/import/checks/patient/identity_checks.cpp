// Names, sex, newborn code, special cases, reliability codes and the
// social category of a record.
#include "import/checks/patient/identity_checks.h"

#include <algorithm>

#include "app/packed_text.h"
#include "app/packed_text_numbers.h"
#include "app/validators.h"
#include "import/checks/patient/sex_check.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// UPPER(RTRIM(text)) ends with tail (given in capitals).
bool ends_with(std::string_view text, std::string_view tail) {
  const std::string_view t = xbase::rtrim(text);
  if (t.size() < tail.size()) return false;
  const std::string_view end = t.substr(t.size() - tail.size());
  // The bytes are cast to unsigned because Cyrillic letters in CP866 lie above 127 and could be
  // negative as plain char. The tail is not converted, so it must be passed in capitals.
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (text::upper(static_cast<unsigned char>(end[i])) != static_cast<unsigned char>(tail[i])) return false;
  return true;
}

bool contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

std::string sex_text(double sex) { return std::string(sex == 0 ? "жен"_cp : "муж"_cp); }

// The codes of a list field normalised (repeats dropped, the change noted);
// empty when the field is empty.
Result<std::vector<std::string>> code_list(CheckArgs& a, std::string_view field) {
  // An empty field returns before a correction is set up, so nothing can be noted for it.
  if (a.rec.empty(field)) return std::vector<std::string>{};
  app::RecordCorrection c = record_correction(a);
  return app::FSTR2MAS(c, field);
}

// Every code is one character of `allowed`, and none is smaller than the
// one before it.
bool ascending_codes(const std::vector<std::string>& codes, std::string_view allowed) {
  // {"1", "3"} passes, while {"3", "1"} and {"12"} fail. An empty list passes. Equal neighbours
  // are not refused here, as code_list has already dropped repeats.
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i].size() != 1 || allowed.find(codes[i][0]) == std::string_view::npos) return false;
    if (i > 0 && codes[i] < codes[i - 1]) return false;
  }
  return true;
}

bool has_code(const std::vector<std::string>& codes, std::string_view code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

const NameCodes& name_codes(bool representative) {
  // The values follow the field order of NameCodes, so a new field needs its place in both tables.
  // Static storage keeps the returned reference valid after the call.
  static constexpr NameCodes kPatient{35, 1465, 36, 37, 38, 39};
  static constexpr NameCodes kRepresentative{205, 1466, 206, 207, 208, 260};
  return representative ? kRepresentative : kPatient;
}

Status PCHECKFIO2(CheckArgs& a, std::string_view surname, std::string_view name, std::string_view patronymic,
                  double sex) {
  const bool repr = a.ctx.record.LPREDST;
  const NameCodes& codes = name_codes(repr);
  // The area, exception list, run kind and representative flag are the same for all three name
  // parts, so one context serves every CHECKFIO call.
  const app::FioCheckContext fio{a.rec.area(), a.ref.fio_exc, a.ctx.run.LMTR, repr};
  auto valid = [&](std::string_view part) -> Result<bool> { return app::CHECKFIO(fio, part); };
  // Only a representative's findings carry details; for the patient the text is dropped.
  auto detail = [&](std::string text) { return repr ? std::move(text) : std::string(); };
  // The parts of the details, made only for a finding.
  const std::string_view fam = surname, im = name, ot = patronymic;
  const auto sx = [sex] { return num_trim(sex); };
  // A listed surname lifts the two tests of name endings against the sex, but not the spelling
  // checks.
  const bool exempt = app::SEEKFIO_EXC(a.ref.fio_exc, xbase::rtrim(surname));

  // Starts true so that a blank surname is not treated as faulty; the blank case is decided below
  // together with the first name.
  bool surname_ok = true;
  if (!xbase::alltrim(surname).empty()) {
    auto ok = valid(surname);
    // A failed CHECKFIO call ends the check with its error, whereas a name that breaks the rules
    // is a finding and the check goes on.
    if (!ok) return ok.take_error();
    surname_ok = *ok;
    if (!surname_ok) report(a, Finding::error(codes.surname, detail("(Fam_P='" + std::string(fam) + "')")));
  }
  // A surname in "КАЯ" with sex 1 is reported unless the patronymic ends in "ИЧ", which confirms
  // the male sex. A misspelt surname has its own finding and is not tested again here.
  if (surname_ok && sex == 1 && ends_with(surname, "КАЯ"_cp) && !ends_with(patronymic, "ИЧ"_cp) && !exempt)
    report(a, Finding::error(codes.surname_sex, detail("(Fam_P='" + std::string(fam) + "', Sex_P=" + sx() + ")")));
  // One of the two may be blank at this point; PCHDOST demands a reliability code for the blank
  // one.
  if (xbase::alltrim(name).empty() && xbase::alltrim(surname).empty()) report(a, Finding::error(codes.no_name));
  if (!xbase::alltrim(name).empty()) {
    auto ok = valid(name);
    if (!ok) return ok.take_error();
    if (!*ok) report(a, Finding::error(codes.name, detail("(Im_P='" + std::string(im) + "')")));
  }
  bool patronymic_bad = false;
  if (!xbase::alltrim(patronymic).empty()) {
    auto ok = valid(patronymic);
    if (!ok) return ok.take_error();
    // The word "НЕТ" in any letter case counts as a faulty patronymic, even if CHECKFIO accepts
    // it.
    patronymic_bad = !*ok || xbase::upper(xbase::alltrim(patronymic)) == "НЕТ"_cp;
  }
  // A faulty patronymic gets this finding alone. The sex test that follows applies to accepted or
  // blank ones, and a blank one has no ending to match.
  if (patronymic_bad)
    report(a, Finding::error(codes.patronymic, detail("(Ot_P='" + std::string(ot) + "')")));
  else if (((sex == 1 && ends_with(patronymic, "НА"_cp)) || (sex == 0 && ends_with(patronymic, "ИЧ"_cp))) && !exempt)
    report(a, Finding::error(codes.patronymic_sex, detail("(Ot_P='" + std::string(ot) + "', Sex_P=" + sx() + ")")));
  return ok_status();
}

Status PCHECKNOVOR(CheckArgs& a) {
  // A blank code is an error because check_newborn_code calls this just for records with a
  // representative, who stands in for a newborn without papers of its own.
  if (a.rec.empty("NOVOR"_f)) {
    report(a, Finding::error(243));
    return ok_status();
  }
  const std::string n = a.rec.text("NOVOR"_f);
  const std::string detail = "(Novor='" + n + "')";
  // The tests below read fixed positions up to the eighth character, so any other length must stop
  // here.
  if (n.size() != 8) {
    report(a, Finding::error(249, std::string(": д.б. 8 символов "_cp) + detail));
    return ok_status();
  }
  // The code is the sex digit, the birth date as ddmmyy and a digit from 1 to 9. A girl born on
  // 05.03.2024 can have "20503241". The sex and date are the patient's own, although a
  // representative is named.
  if (n[0] != (a.rec.n("SEX"_f) == 0 ? '2' : '1')) report(a, Finding::error(250, detail));
  const xbase::Date birth = a.rec.date("DATE"_f);
  // dtos gives yyyymmdd, so 20240305 is cut into "05", "03" and "24".
  if (n.substr(1, 6) != xbase::dtos(birth).substr(6, 2) + xbase::dtos(birth).substr(4, 2) + xbase::dtos(birth).substr(2, 2))
    report(a, Finding::error(251, detail));
  if (std::string_view("123456789").find(n[7]) == std::string_view::npos) report(a, Finding::error(252, detail));
  return ok_status();
}

Status PCHOS_SLUCH(CheckArgs& a) {
  auto codes = code_list(a, "OS_SLUCH");
  if (!codes) return codes.take_error();
  const std::string v = a.rec.text("OS_SLUCH"_f);
  const std::string d = " (Os_Sluch='" + v + "')";
  // The tests below search the text for single characters, which is meaningful once each code is
  // known to be "1" or "2".
  if (!ascending_codes(*codes, "12")) {
    report(a, Finding::error(255, d));
    return ok_status();
  }
  const std::string novor = a.rec.raw("NOVOR"_f);
  // Code 1 goes with a newborn whose eighth character, the order of birth, is above 1. "20503242"
  // without code 1 gives 253, and code 1 beside a newborn code of "0" gives 367.
  const bool first = contains(v, '1'), second = contains(v, '2');
  if (!first && novor.size() >= 8 && novor[7] > '1')
    report(a, Finding::error(253, d + ", (Novor=" + novor + ")"));
  else if (first && xbase::padr(novor, 2) == "0 ")
    report(a, Finding::error(367, d + ", (Novor=" + novor + ")"));
  const bool repr = a.ctx.record.LPREDST;
  // Code 2 declares a missing patronymic, so exactly one of the two must be present: neither gives
  // 254, both give 256.
  const std::string p = a.rec.text(repr ? "OT_P"_f : "FATHER"_f);
  if (!second && xbase::alltrim(p).empty())
    report(a, Finding::error(254, d));
  else if (second && !xbase::alltrim(p).empty())
    report(a, Finding::error(256, repr ? "(Ot_P='" + p + "')" : std::string()));
  return ok_status();
}

Status PCHDOST(CheckArgs& a, std::string_view field, std::string_view surname, std::string_view name,
               std::string_view patronymic, xbase::Date birth) {
  const bool repr = a.ctx.record.LPREDST;
  std::string t = std::string(field) + "='" + a.rec.text(field) + "'";
  // The representative's data go into every finding on this field, so the text is built before the
  // codes are read.
  if (repr)
    t += std::string(", данные представителя: "_cp) + std::string(surname) + " " + std::string(name) + " " +
         std::string(patronymic) + ", " + dmy(birth) + ", " + sex_text(a.rec.num("SEX_P"_f));
  const std::string detail = "(" + t + ")";
  auto codes = code_list(a, field);
  if (!codes) return codes.take_error();
  // A malformed list skips the tests of single codes, but not the comparison of DOST with DOST_P
  // at the end.
  if (!ascending_codes(*codes, "123456")) {
    report(a, Finding::error(repr ? 1467 : 508, detail));
  } else {
    auto has = [&](const char* c) { return has_code(*codes, c); };
    auto filled = [](std::string_view s) { return !xbase::alltrim(s).empty(); };
    // Codes 1, 2 and 3 declare the patronymic, surname and first name missing. A filled part
    // contradicts its code, and a blank surname or first name needs its code. A blank patronymic
    // without code 1 is not reported here; PCHOS_SLUCH asks for its own code 2.
    if ((has("1") && filled(patronymic)) || (has("2") && filled(surname)) || (has("3") && filled(name)) ||
        (!has("2") && !filled(surname)) || (!has("3") && !filled(name)))
      report(a, Finding::error(repr ? 1468 : 509, detail));
    // Code 4 needs a birth date on the first of a month, code 5 one on 1 January, and code 6 needs
    // 4 or 5 beside it. For 01.07.1980 code 4 passes and code 5 is reported.
    if ((has("4") && xbase::day(birth) != 1) || (has("5") && (xbase::day(birth) != 1 || xbase::month(birth) != 1)) ||
        (has("6") && !has("4") && !has("5")))
      report(a, Finding::error(repr ? 1469 : 510, detail));
  }
  // The two fields exclude each other. The error number depends on which one is being checked, and
  // the finding shows the content of the other.
  if (field == "DOST_P" && !a.rec.empty("DOST"_f)) report(a, Finding::error(554, "(Dost=" + a.rec.text("DOST"_f) + ")"));
  if (field == "DOST" && !a.rec.empty("DOST_P"_f)) report(a, Finding::error(553, "(Dost_P=" + a.rec.text("DOST_P"_f) + ")"));
  return ok_status();
}

Status PCHSOC(CheckArgs& a) {
  if (a.rec.empty("SOC"_f)) return ok_status();
  const std::string soc = a.rec.text("SOC"_f);
  const std::string detail = "(SOC=" + soc + ")";
  // Category "035" needs a patient of 18 full years on the day of admission; the other two have no
  // age limit here.
  if (soc != "000" && soc != "035" && soc != "065")
    report(a, Finding::error(2209, detail));
  else if (soc == "035" && app::FCALAGE(a.rec.date("DATE"_f), a.rec.date("DATE_POST"_f)) < 18)
    report(a, Finding::error(2215, detail));
  return ok_status();
}

// --- The loop steps ------------------------------------------------------

namespace {

// The strings are owned here because the checks take views of them, so the object has to live
// until the check returns.
struct Names {
  std::string surname, name, patronymic;
};

Names names_checked(const CheckArgs& a) {
  if (a.ctx.record.LPREDST) return {a.rec.text("FAM_P"_f), a.rec.text("IM_P"_f), a.rec.text("OT_P"_f)};
  return {a.rec.text("FAMILY"_f), a.rec.text("NAME"_f), a.rec.text("FATHER"_f)};
}

}  // namespace

Status check_names(CheckArgs& a) {
  const Names n = names_checked(a);
  return PCHECKFIO2(a, n.surname, n.name, n.patronymic, a.rec.num(a.ctx.record.LPREDST ? "SEX_P"_f : "SEX"_f));
}

Status check_representative_sex(CheckArgs& a) {
  // FCHECKSEX reports the finding itself, so the text it returns is not needed here.
  if (a.ctx.record.LPREDST) FCHECKSEX(a.ctx, a.rec.num("SEX_P"_f), false);
  return ok_status();
}

Status check_reliability(CheckArgs& a) {
  const bool repr = a.ctx.record.LPREDST;
  const Names n = names_checked(a);
  return PCHDOST(a, repr ? "DOST_P" : "DOST", n.surname, n.name, n.patronymic, a.rec.date(repr ? "DATE_P"_f : "DATE"_f));
}

// Without a representative the newborn code is not looked at in this step.
Status check_newborn_code(CheckArgs& a) { return a.ctx.record.LPREDST ? PCHECKNOVOR(a) : ok_status(); }

// Periods are yyyymm texts of equal length, so comparing them as text follows the calendar.
Status check_social_category(CheckArgs& a) { return a.report_period() >= "202501" ? PCHSOC(a) : ok_status(); }

}  // namespace lorgis::import
