// The insurer code and the policy of a record.
#include "import/checks/patient/policy_checks.h"

#include <algorithm>
#include <cstdint>

#include "app/validators.h"
#include "import/checks/patient/sex_check.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

bool all_digits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A well-formed insurer code: "0", or one or two digits not starting with "0".
bool insurer_well_formed(std::string_view t) {
  // "7" and "42" pass, while "07", "123" and an empty code do not.
  return t == "0" || (!t.empty() && t.size() <= 2 && t[0] != '0' && all_digits(t));
}

std::string code2(int code) { return xbase::str(code, 2, 0); }

bool rtrim_pred(char c) { return c == ' '; }

// Leading blanks stay, so " 5" is refused by insurer_well_formed instead of being read as 5.
std::string rtrim(std::string t) {
  while (!t.empty() && rtrim_pred(t.back())) t.pop_back();
  return t;
}

// The insurer codes whose temporary certificates share a range table.
int snp_insurer(int code) {
  if (code == 31 || code == 38) return 39;
  if (code == 53) return 57;
  return code;
}

// The number lies in a range of SNP for the insurer and series.
bool in_snp_range(const CheckArgs& a, int insurer, std::string_view series, std::string_view number) {
  const int mapped = snp_insurer(insurer);
  const std::string s3 = xbase::padr(series.substr(0, 3), 3);
  const double n = xbase::val(number).value;
  // Fixed widths make text order agree with numeric order: number 150 sorts between 100 and 300.
  // The search relies on the SNP rows being sorted by a key of this layout.
  const std::string key = xbase::str(mapped, 3, 0) + s3 + xbase::str(n, 9, 0);
  const TableCopy& rows = a.ref.SNP.rows();
  std::size_t lo = 0, hi = rows.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (rows.key(mid) < key) lo = mid + 1; else hi = mid;
  }
  // The search stops at the first key not below the wanted one. On an exact match that row is
  // used; otherwise the candidate is the row before it.
  if (lo >= rows.size() || rows.key(lo) != key) {
    if (lo == 0) return false;  // one row back leaves the table at its beginning
    --lo;
  }
  RowRef r = rows.row(lo);
  // The row stepped back to may belong to another insurer or series, or end below the number, so
  // every part is compared again.
  return r.raw("S") == s3 && r.num("NB") <= n && n <= r.num("NE") && r.n("SMO_ID") == mapped;
}

// The unified number in the UIP field of an old-form policy.
void check_uip_field(CheckArgs& a) {
  // The field is tested for existence before it is read, since a record may lack it.
  if (a.report_period() < "202407" || !a.rec.has("UIP"_f) || a.rec.empty("UIP"_f)) return;
  const std::string uip = a.rec.text("UIP"_f);
  const std::string detail = "(UIP=" + uip + ")";
  // The length comes first: the 16th character is the check character, and substr(15) would throw
  // on a much shorter text.
  if (uip.size() != 16)
    report(a, Finding::error(147, detail));
  else if (uip.substr(15) != app::FUIPCALCKR(uip))
    report(a, Finding::error(148, detail));
  else
    PUIPDECODE(a, uip, 1);
}

void check_policy_kind(CheckArgs& a, int kind, int insurer, const std::string& number) {
  const std::string series = a.rec.trim("SPOLIC"_f);
  // These tests are independent, so one policy can collect several findings. A series belongs to
  // kind 2 alone.
  if (kind != 2 && !series.empty()) report(a, Finding::error(141));
  if (kind == 0 && number != "-1") report(a, Finding::error(143));
  if (kind == 1) {
    // A 16-digit number under kind 1 is reported as such, not as exceeding the numeric limit. The
    // UIP field is looked at when the number passes both tests.
    if (number.size() == 16)
      report(a, Finding::error(210));
    else if (xbase::val(number).value > 19015000)
      report(a, Finding::error(144));
    else
      check_uip_field(a);
  }
  if (kind >= 2 && insurer == 0) report(a, Finding::error(145));
  if (kind == 2 && a.report_period() <= "202211") {
    // The import mode is dereferenced only in an unattended run. Mode 5 skips the range lookup,
    // but a blank series is still reported.
    const bool mode5 = a.ctx.run.unattended() && *a.ctx.run.import_mode == "5";
    if (series.empty())
      report(a, Finding::error(234));
    else if (!mode5 && !in_snp_range(a, insurer, series, number))
      report(a, Finding::error(146, "'" + code2(insurer) + "'"));
  }
  // For these kinds the number is itself the unified number: its length, then its check character,
  // must be right before the birth digits are compared.
  if (kind == 3 || kind == 4) {
    if (number.size() != 16)
      report(a, Finding::error(147));
    else if (number.substr(15) != app::FUIPCALCKR(number))
      report(a, Finding::error(148));
    else
      PUIPDECODE(a, number, 3);
  }
}

}  // namespace

bool FCHUIP_EXC(const CheckArgs& a, std::string_view number) {
  const bool repr = a.ctx.record.LPREDST;
  // The key joins the number with the birth date and sex of the person being checked, so an
  // exception does not carry over to another person with the same number.
  return a.ref.uip_exc.count(uip_exc_key(number, a.rec.date(repr ? "DATE_P"_f : "DATE"_f), a.rec.n(repr ? "SEX_P"_f : "SEX"_f))) > 0;
}

void PUIPDECODE(CheckArgs& a, std::string_view number, int mode) {
  const bool repr = a.ctx.record.LPREDST;
  const xbase::Date birth = a.rec.date(repr ? "DATE_P"_f : "DATE"_f);
  const int sex = a.rec.n(repr ? "SEX_P"_f : "SEX"_f);
  std::string detail;
  // The representative's details are made at once: their sex check reports
  // a sex that is not 0 or 1.
  if (repr)
    detail = std::string("(представитель "_cp) + a.rec.trim("FAM_P"_f) + " " + a.rec.trim("IM_P"_f) + " " + a.rec.trim("OT_P"_f) +
             std::string(", д/р "_cp) + dmy(birth) + ", " + FCHECKSEX(a.ctx, a.rec.num("SEX_P"_f), false) + ")";
  // The birth date and sex are turned into the digits the number should contain, and these are
  // compared; the number itself is not converted back into a date.
  const app::UipBirthDigits coded = app::uip_birth_digits(birth, sex);
  // Padding keeps the substr positions valid for a short number. Characters 3-4 hold the month,
  // 5-8 the year and 9-10 the day.
  const std::string n = xbase::padr(number, 16);
  const bool month = n.substr(2, 2) != coded.month, year = n.substr(4, 4) != coded.year,
             day = n.substr(8, 2) != coded.day;
  // Most numbers agree with the birth date: the exception list is looked
  // at only when one part does not.
  if (!month && !year && !day) return;
  // In inter-territorial files the exception list has no effect.
  if (!a.ctx.run.LMTR && FCHUIP_EXC(a, number)) return;
  // Mode 1 means the number came from the UIP field, so the finding shows it.
  if (mode == 1) detail += "(UIP=" + std::string(number) + ")";
  if (month) report(a, Finding::error(154, detail));
  if (year) report(a, Finding::error(155, detail));
  if (day) report(a, Finding::error(156, detail));
}

void PCHECKNUMBER(CheckArgs& a, int insurer) {
  const std::string number = a.rec.text("NUMBER"_f);
  const int kind = a.rec.n("VPOLIC"_f);
  // "-1" is the one value that is not all digits and still allowed, and just for kind 0. Anything
  // else stops before the number is converted.
  if (!all_digits(number) && !(number == "-1" && kind == 0)) {
    report(a, Finding::error(150));
    return;
  }
  if (kind < 0 || kind > 4)
    report(a, Finding::error(149, "(VPolic='" + shown_trimmed(a.rec, "VPOLIC") + "')"));
  else if (kind == 0 && insurer != 0)
    report(a, Finding::error(140, "(Cod_Smo='" + code2(insurer) + "')"));
  else
    check_policy_kind(a, kind, insurer, number);
  // This runs in addition to the chain above: kind 0 with insurer 5 and number "-1" gives both 140
  // and 153.
  if (kind == 0 || kind == 1) {
    if (insurer == 0 && number != "-1") report(a, Finding::error(152));
    if (insurer != 0 && xbase::val(number).value <= 0) report(a, Finding::error(153));
  }
}

std::optional<int> FCHCOD_SMO(CheckArgs& a) {
  const std::string t = rtrim(a.rec.raw("COD_SMO"_f));
  // This also guarantees that stoi below gets one or two digits and cannot throw.
  if (!insurer_well_formed(t)) {
    report(a, Finding::error(261, "(Cod_Smo='" + t + "')"));
    return std::nullopt;
  }
  const int code = std::stoi(t);
  // An unknown insurer ends the policy checks, yet its code is still returned; no value is
  // returned only for a malformed code.
  if (!a.ref.SMO.find(code2(code)))
    report(a, Finding::error(32, "(Cod_Smo=" + code2(code) + ")"));
  else {
    if (code == 33 && a.report_period() <= "202211") report(a, Finding::error(201));
    PCHECKNUMBER(a, code);
  }
  return code;
}

Status check_insurer(CheckArgs& a) {
  // Without a usable period the two insurer fields of the loop keep their previous values.
  if (!a.loop.period_usable) return ok_status();
  const std::optional<int> code = FCHCOD_SMO(a);
  // 0 is also a valid insurer code, so the flag on the next line is what tells it from a malformed
  // one.
  a.loop.fin_insurer = code.value_or(0);
  a.loop.fin_insurer_set = code.has_value();
  return ok_status();
}

}  // namespace lorgis::import
