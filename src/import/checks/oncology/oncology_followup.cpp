// PCHSTIMULZR: the oncology follow-up of dispensary examinations (report
// periods before 202501), its tags by treatment month and its referral
// elements (PSTIMULZRNAZ).
#include <algorithm>
#include <vector>

#include "app/validators.h"
#include "import/checks/tariffs/additional_attributes.h"
#include "import/checks/dispensary/dispensary_attributes.h"
#include "import/kit/fragment_reader.h"
#include "import/checks/care/record_mo_codes.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;
constexpr char Q = '"';

// Everything the checks of one record share, built by scene(). It holds a reference and a view, so
// it must not outlive the CheckArgs or the period text it was made from.
struct Scene {
  CheckArgs& a;
  std::string_view period;  // treatment month
  S f;                      // F
  S d;                      // D
  S inner;                  // the text inside <STIMULZR>
  bool disp = false;        // a dispensary record
};

// Counts matches that do not overlap: the search goes on behind the last match. `what` must not be
// empty, since the position would then stand still and the loop would not end.
std::size_t occurrences(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// An empty XFILE gives an empty string here, which equals none of the letters tested.
S file_letter(const CheckArgs& a) { return a.rec.trim("XFILE"_f).substr(0, 1); }

// An outpatient record of a C* main diagnosis outside place 10 that is no
// visit record (OBR_VIS 2).
bool cancer_outpatient(const CheckArgs& a) {
  // rfind with position 0 can match only at the start, so this is a prefix test and an empty
  // COD_MKB fails it.
  return a.loop.usl_ok == 3 && a.loop.place != 10 && a.loop.obr_vis != 2 && a.rec.trim("COD_MKB"_f).rfind('C', 0) == 0;
}

S detail_ds(const CheckArgs& a, const S& tail) {
  return "(Detail=" + std::to_string(a.rec.n("DETAIL"_f)) + ", Ds_Onk=" + std::to_string(a.rec.n("DS_ONK"_f)) + tail + ")";
}

// Where a filled STIMULZR may not stand (from treatment month 202203): the
// first that applies; true when one did.
bool misplaced(Scene& s) {
  CheckArgs& a = s.a;
  const S file = a.rec.trim("XFILE"_f), letter = file_letter(a);
  const int detail = a.rec.n("DETAIL"_f), ds_onk = a.rec.n("DS_ONK"_f);
  // The comma expression reports the finding and then gives true, so a rule can report and leave
  // misplaced() in one return.
  auto error = [&](int code, const S& detail_text) { return report(a, Finding::error(code, detail_text)), true; };
  if (a.ctx.run.LMTR) return error(1862, s.d);
  if (letter == "H" || letter == "T") return error(1863, S("(имя файла "_cp) + file + ", " + s.f + ")");
  // Before 202207 a dispensary record passes only with DETAIL 0 and DS_ONK 1; DETAIL 1 with DS_ONK
  // 1 gives 1864.
  if (s.disp && s.period < "202207" && (detail != 0 || ds_onk != 1)) return error(1864, detail_ds(a, ", " + s.f));
  // From 202207 the allowed DETAIL values turn round: 1 and 4 pass, 0 no longer does. DS_ONK must
  // still be 1.
  if (s.disp && s.period >= "202207" && !((detail == 1 || detail == 4) && ds_onk == 1))
    return error(1899, detail_ds(a, ", " + s.f));
  if (letter == "C" && !cancer_outpatient(a)) return error(1865, S("(имя файла "_cp) + file + ", " + s.f + ")");
  return false;
}

// A personal insurance number of a doctor: 11 digits with its check
// number (from report period 202205 dashes and blanks are dropped first).
int snils_error(const CheckArgs& a, S v, int not_digits, int bad_check) {
  // The switch is the report period, not the treatment month. `v` is the function's own copy, so
  // the caller's finding still shows the number as it was written.
  if (a.report_period() >= "202205") v.erase(std::remove_if(v.begin(), v.end(), [](char c) { return c == '-' || c == ' '; }), v.end());
  // The form is tested before the check number, so a malformed number gives `not_digits` alone. 0
  // means that both tests passed.
  if (!app::FPERS_NUM(v)) return not_digits;
  if (!app::CHECKPF(v)) return bad_check;
  return 0;
}

// Up to `width` digits, found right-aligned in the code table.
Result<bool> in_code_table(CheckArgs& a, std::string_view alias, const S& v, std::size_t width) {
  // These tests come before the lookup, so an empty, overlong or non-digit value is plainly "not
  // found" and does not open the classifier.
  if (v.empty() || v.size() > width || v.find_first_not_of("0123456789") != S::npos) return false;
  auto ws = a.ref.classifier(alias);
  // A classifier that can't be had is passed up as an error, kept apart from a code that is not in
  // it.
  if (!ws) return ws.take_error();
  storage::WorkArea& t = *(*ws)->find(alias);
  // The keys are right-aligned: "12" sought with width 4 becomes two blanks and "12".
  LORGIS_TRY(t.seek_key(xbase::padl(v, width)));
  return t.found();
}

// The МО code of the diagnosis: up to four digits, an МО of the register
// (no territory) within its inclusion window on the date.
bool mo_valid_on(CheckArgs& a, const S& v, xbase::Date date) {
  // The length limit also keeps std::stoi in range: the largest value it can meet is 9999.
  if (v.empty() || v.size() > 4 || v.find_first_not_of("0123456789") != S::npos) return false;
  return FCHECKLPU(a, std::stoi(v), 8, date) == 0;
}

S date_detail(const S& name, const TagValue& t, const S& f) {
  // Only a readable date gets its name in front. With f left out, a good date shows as
  // "(Date_Ds=<text>; ...)" and an unreadable one as "(<text>; ...)".
  return "(" + (DEFDATEXML(t.text).empty() ? t.text : name + "=" + t.text) + "; " + f + ")";
}

Status check_tags(Scene& s) {
  CheckArgs& a = s.a;
  // Months are six-digit year-and-month texts, so comparing them as strings orders them in time.
  // From 202203 the mere presence of six of these tags is an error; MKB_O and KOD_TNM follow rules
  // of their own.
  const bool early = s.period < "202203";
  auto tag = [&](const char* name) { return single_tag(s.inner, name); };
  auto error = [&](int code, const S& detail) { report(a, Finding::error(code, detail)); };
  const TagValue iddokt = tag("IDDOKT"), date_usl = tag("DATE_USL"), date_ds = tag("DATE_DS"), lpu_ds = tag("LPU_DS"),
                 date_dn = tag("DATE_DN"), date_sogl = tag("DATE_SOGL"), mkb_o = tag("MKB_O"), tnm = tag("KOD_TNM");
  if (iddokt.present) {
    const S detail = "(IdDokt=" + iddokt.text + "; " + s.f + ")";
    // The order of the cases matters: the month decides first, then the kind of record, and only
    // an early dispensary record has its number tested.
    if (!early) error(1870, detail);
    else if (!s.disp) error(1732, detail);
    else if (int code = snils_error(a, iddokt.text, 1733, 1734)) error(code, detail);
  }
  if (date_usl.present) {
    if (!early) error(1871, s.d);
    else if (DEFDATEXML(date_usl.text).empty()) error(1844, s.d);
  }
  // Filled from DATE_DS and read again by the LPU_DS test below, so DATE_DS has to be handled
  // first. It stays empty when the tag is absent.
  xbase::Date diagnosis;
  if (date_ds.present) {
    const S detail = date_detail("Date_Ds", date_ds, s.f);
    diagnosis = DEFDATEXML(date_ds.text);
    if (!early) error(1872, detail);
    else if (s.disp) error(1741, detail);
    else if (diagnosis.empty()) error(1842, detail);
  }
  // The МО code is judged on the day of the diagnosis. Without a readable DATE_DS that test is
  // skipped and a wrong code gives no 1746.
  if (lpu_ds.present) {
    const S detail = "(Lpu_Ds=" + lpu_ds.text + "; " + s.f + ")";
    if (!early) error(1873, detail);
    else if (s.disp) error(1745, detail);
    else if (!diagnosis.empty() && !mo_valid_on(a, lpu_ds.text, diagnosis)) error(1746, detail);
  }
  if (date_dn.present) {
    const S detail = date_detail("Date_Dn", date_dn, s.f);
    if (!early) error(1874, detail);
    else if (s.disp) error(1743, detail);
    else if (DEFDATEXML(date_dn.text).empty()) error(1843, detail);
  }
  if (date_sogl.present) {
    if (!early) error(1875, s.d);
    else if (DEFDATEXML(date_sogl.text).empty()) error(1845, s.d);
  }
  if (mkb_o.present) {
    const S detail = "(Mkb_O=" + mkb_o.text + "; " + s.f + ")";
    // An unsound tag is looked up as empty text, which in_code_table refuses, so it ends in 1738
    // like an unknown code. The lookup runs before the record kind is tested, so its failure stops
    // the check for dispensary records too.
    auto found = in_code_table(a, "MKB_O", mkb_o.sound ? mkb_o.text : S(), 4);
    if (!found) return found.take_error();
    if (s.disp) error(1737, detail);
    else if (!*found) error(1738, detail);
  } else if (!s.disp && s.period >= "202207") {
    // From 202207 the tag is required in a record that is not a dispensary one; before that its
    // absence passes.
    error(1866, s.d);
  }
  if (tnm.present) {
    const S detail = "(Kod_TNM=" + tnm.text + "; " + s.f + ")";
    // From 202301 the tag may not be given at all, so its value is not looked up.
    if (s.period >= "202301") {
      error(1867, s.d);
    } else {
      auto found = in_code_table(a, "TNM", tnm.sound ? tnm.text : S(), 5);
      if (!found) return found.take_error();
      if (s.disp) error(1739, detail);
      else if (!*found) error(1740, detail);
    }
  }
  return ok_status();
}

// `n` is the place of the element counted from 1. `numbers` is shared by all elements of the
// record and collects their NAZ_N values to find duplicates.
void check_referral(Scene& s, std::string_view element, int n, std::vector<S>& numbers) {
  CheckArgs& a = s.a;
  const bool late = s.period >= "202203";
  const S r = S("назначение по результатам дисп./мед.осмотра № "_cp) + std::to_string(n) + ": '" + S(element) + "'; " + s.f;
  auto error = [&](int code, const S& detail) { report(a, Finding::error(code, detail)); };
  const TagValue num = single_tag(element, "NAZ_N");
  if (!num.present) {
    error(1751, "(" + r + ")");
  } else {
    const S v = num.text;
    const bool digits = !v.empty() && v.find_first_not_of("0123456789") == S::npos;
    // From 202203 a number has one or two digits and no leading zero: "7" and "12" pass, "07" and
    // "123" do not. Before that it must equal the place of the element, so the third must say "3".
    // An empty value fails on `digits`, before v[0] is read.
    if (!num.sound || !digits || (late && (v.size() > 2 || v[0] == '0')) || (!late && v != std::to_string(n))) {
      error(1750, "(Naz_N=" + v + "; " + r + ")");
    } else if (late) {
      const int number = std::stoi(v);
      const auto& given = a.ctx.record.ANAZ_N_R;
      // The number must be among the record's own ANAZ_N_R. This is tested before the duplicate
      // test, so a repeated number that is not among them gives 1869 each time, not 1750.
      if (std::none_of(given.begin(), given.end(), [&](const ReferralItem& i) { return i.number == number; }))
        error(1869, "(Naz_N=" + v + "; " + r + ")");
      else if (std::find(numbers.begin(), numbers.end(), v) != numbers.end())
        error(1750, S("(дубль Naz_N="_cp) + v + "; " + r + ")");
      // Kept even after a finding, so each further element with the same known number is reported
      // as a duplicate.
      numbers.push_back(v);
    }
  }
  const TagValue doctor = single_tag(element, "NAZ_IDDOKT");
  // The rule turns round at 202207: until then the doctor is required and checked, from then on
  // the tag must be absent.
  if (s.period >= "202207") {
    if (doctor.present) error(1901, "(" + r + ")");
  } else if (!doctor.present) {
    error(1754, "(" + r + ")");
  } else if (int code = snils_error(a, doctor.text, 1752, 1753)) {
    error(code, "(Naz_IdDokt=" + doctor.text + "; " + r + ")");
  }
  const TagValue date = single_tag(element, "NAZ_DATE");
  const xbase::Date day = DEFDATEXML(date.text);
  // The lower bound holds only from report period 202203 and with DATE_POST filled. A referral
  // dated on DATE_POST itself passes.
  if (!date.present) error(1755, "(" + r + ")");
  else if (day.empty()) error(1846, "(" + r + ")");
  else if (a.report_period() >= "202203" && !a.rec.date("DATE_POST"_f).empty() && day < a.rec.date("DATE_POST"_f))
    error(1846, S("(не м.б. ранее даты начала диспансеризации "_cp) + dmy(a.rec.date("DATE_POST"_f)) + ", Naz_Date=" +
                    date.text + "; " + r + ")");
}

void referrals(Scene& s) {
  CheckArgs& a = s.a;
  const Elements e = read_elements(s.inner, "NAZ");
  // Tested before the shape, so NAZ elements outside a dispensary record give 1749 even when they
  // are broken.
  if (e.shape != Elements::Shape::kNone && !s.disp) return report(a, Finding::error(1749, s.d));
  if (e.shape == Elements::Shape::kBroken) return report(a, Finding::error(1757, s.d));
  // A dispensary record without referrals is an error only from 202203: 1868 up to 202206, 1900
  // afterwards.
  if (e.shape == Elements::Shape::kNone) {
    if (s.period >= "202203" && s.disp) report(a, Finding::error(s.period >= "202207" ? 1900 : 1868, s.d));
    return;
  }
  std::vector<S> numbers;
  for (std::size_t i = 0; i < e.items.size(); ++i) check_referral(s, e.items[i], static_cast<int>(i + 1), numbers);
}

// `d` is left empty in the initializer and set afterwards, because it is `f` in parentheses.
Scene scene(CheckArgs& a, std::string_view period) {
  const S value = a.rec.text("STIMULZR"_f);
  Scene s{a, period, "StimulZR=" + S(1, Q) + value + Q, {}, fragment_tag(value, "STIMULZR"), a.loop.disp_typ != 0};
  s.d = "(" + s.f + ")";
  return s;
}

}  // namespace

// Runs the referral rules alone, without the placement, tag count and tag value tests that
// PCHSTIMULZR makes first.
void PSTIMULZRNAZ(CheckArgs& a, std::string_view period) {
  Scene s = scene(a, period);
  referrals(s);
}

// Findings go to report() and leave the status ok; a failed status comes only from a lookup that
// could not be made.
Status PCHSTIMULZR(CheckArgs& a, std::string_view period) {
  if (!a.rec.has("STIMULZR"_f)) return ok_status();
  const S value = a.rec.text("STIMULZR"_f);
  if (xbase::alltrim(value).empty()) {
    // An empty field matters only from 202207 and outside an LMTR run. The tests below then ask
    // whether this record had to carry the fragment.
    if (period < "202207" || a.ctx.run.LMTR) return ok_status();
    const int detail = a.rec.n("DETAIL"_f);
    if (a.loop.disp_typ != 0 && (detail == 1 || detail == 4) && a.rec.n("DS_ONK"_f) == 1)
      report(a, Finding::error(1860, detail_ds(a, "")));
    else if (file_letter(a) == "C" && cancer_outpatient(a))
      report(a, Finding::error(1861, S("(имя файла "_cp) + a.rec.trim("XFILE"_f) + ")"));
    return ok_status();
  }
  Scene s = scene(a, period);
  // Exactly one opening and one closing tag is required. Otherwise the text in s.inner can't be
  // relied on, and the checks stop with this one finding.
  if (occurrences(value, "<STIMULZR>") != 1 || occurrences(value, "</STIMULZR>") != 1)
    return report(a, Finding::error(1758, s.d)), ok_status();
  // Before 202203 the placement is not tested here; check_tags and referrals judge the record kind
  // tag by tag.
  if (period >= "202203" && misplaced(s)) return ok_status();
  LORGIS_TRY(check_tags(s));
  referrals(s);
  return ok_status();
}

}  // namespace lorgis::import
