// PCHNAT_ADD: the tags of NAT_ADD, each tested where it may stand.
#include "import/checks/tariffs/additional_attributes.h"

#include "app/packed_text_numbers.h"
#include "app/reference_lookups.h"
#include "import/kit/fragment_reader.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;

// The match is on the whole text, not the number: "01" is not "1".
bool one_of(const S& v, std::initializer_list<std::string_view> values) {
  for (std::string_view x : values)
    if (v == x) return true;
  return false;
}

// GUID2 empty or equal to GUID1: a record standing alone or the main
// record of its case.
bool standalone_or_main(const CheckArgs& a) {
  const S guid2 = a.rec.trim("GUID2"_f);
  return guid2.empty() || guid2 == a.rec.trim("GUID1"_f);
}

bool final_record(const CheckArgs& a) { return a.loop.disp_typ != 0 && a.loop.disp_role == 2; }

void covid_group(CheckArgs& a, const TagValue& t) {
  // Type 9 on a final record makes the tag mandatory, and anywhere else its mere presence is the
  // error, whatever its value.
  const bool place = final_record(a) && a.loop.disp_typ == 9;
  const S detail = "(Group_Covid=" + t.text + ")";
  if (!t.present) {
    if (place) report(a, Finding::error(1712));
  } else if (!place) {
    report(a, Finding::error(1713, detail));
  } else if (!t.sound || !one_of(t.text, {"1", "2", "3", "4"})) {
    report(a, Finding::error(1714, detail));
  }
}

// Up to five digits, a value of scale 22 of IROKSO.
Result<bool> in_scale(CheckArgs& a, const S& value) {
  // Five digits is also the width of the value's part of the key below; a longer text could not be
  // padded to it. An empty text is refused before the classifier is opened.
  if (value.empty() || value.size() > 5 || value.find_first_not_of("0123456789") != S::npos) return false;
  auto ws = a.ref.classifier("IROKSO");
  if (!ws) return ws.take_error();
  storage::WorkArea& t = *(*ws)->find("IROKSO");
  // Both key parts are right-aligned in five characters, so value "15" seeks "   22   15". Leading
  // zeros are kept: "015" seeks a different key.
  LORGIS_TRY(t.seek_key(xbase::padl("22", 5) + xbase::padl(value, 5)));
  return t.found();
}

Status rehabilitation_scale(CheckArgs& a, const TagValue& t) {
  const bool place = a.ctx.record.LREABIL2;
  const S detail = "(SHRM_Id=" + t.text + ")";
  if (!t.present) {
    if (place) report(a, Finding::error(1892));
    return ok_status();
  }
  if (!place) return report(a, Finding::error(1893, detail)), ok_status();
  // A broken or repeated tag is passed on as an empty text, which in_scale refuses, so it ends in
  // 1894 like an unknown value.
  auto found = in_scale(a, t.sound ? t.text : S());
  if (!found) return found.take_error();
  if (!*found) report(a, Finding::error(1894, detail));
  return ok_status();
}

void crime(CheckArgs& a, const TagValue& t) {
  if (!t.present) return;
  const S detail = "(Crime=" + t.text + ")";
  if (a.loop.disp_typ == 0 && standalone_or_main(a)) {
    if (!t.sound || t.text != "1") report(a, Finding::error(2038, detail));
  } else {
    report(a, Finding::error(2037, detail));
  }
}

void psychologist(CheckArgs& a, const TagValue& t) {
  const S file = a.rec.trim("XFILE"_f);
  // The tag has a place only when all three hold: the specialty tag, obr_vis 0 and a file name
  // starting with a capital H. There it is mandatory.
  const bool place = has_tag(a.ctx.record.CPARAM_EX, "{PSYCHOLOG=1}") && a.loop.obr_vis == 0 &&
                     !file.empty() && file.front() == 'H';
  if (!place) {
    if (t.present)
      report(a, Finding::error(2045, S("(имя файла "_cp) + file + ", PsCat=" + t.text + ")"));
    return;
  }
  if (!t.present) return report(a, Finding::error(2050, S("(имя файла "_cp) + file + ")"));
  const S detail = "(PsCat=" + t.text + ")";
  if (!t.sound || !one_of(t.text, {"1.1", "1.2", "1.3"})) return report(a, Finding::error(2046, detail));
  // The age is taken at DATE_BEG, whereas the military category below takes it at DATE_POST.
  const int age = app::FCALAGE(a.rec.date("DATE"_f), a.rec.date("DATE_BEG"_f));
  // At most one error comes out, and sex goes before age: "1.3" with SEX 1 at age 7 gives 2049 and
  // not 2048. "1.2" has no limit of sex or age.
  if (t.text == "1.3" && a.rec.n("SEX"_f) == 1) report(a, Finding::error(2049, detail));
  else if (t.text == "1.1" && age < 18) report(a, Finding::error(2047, detail));
  else if (t.text == "1.3" && age < 10) report(a, Finding::error(2048, detail));
}

void consent(CheckArgs& a, const TagValue& t) {
  if (!t.present) return;
  const S detail = "(Disp_Sogl=" + t.text + ")";
  const int type = a.loop.disp_typ;
  // The tag belongs to final records of types 1 to 8. Where it stands is tested before its value,
  // so type 9 gives 2157 even with a value of "1".
  if (!final_record(a) || type > 8) report(a, Finding::error(2157, detail));
  else if (!t.sound || !one_of(t.text, {"1", "2"})) report(a, Finding::error(2158, detail));
  else if (t.text == "1" && (type == 2 || type == 7 || type == 4)) report(a, Finding::error(2159, detail));
}

void military(CheckArgs& a, const TagValue& t) {
  if (!t.present) return;
  const S detail = "(SVOCAT=" + t.text + ")";
  // Both GUIDs are quoted because their difference is the reason for refusal: a filled GUID2 that
  // is not GUID1 marks a record that is not the main one.
  if (!standalone_or_main(a)) {
    report(a, Finding::error(2184, detail + "(GUID1=" + a.rec.trim("GUID1"_f) + ",GUID2=" + a.rec.trim("GUID2"_f) + ")"));
  } else if (!t.sound || !one_of(t.text, {"1", "2", "3"})) {
    report(a, Finding::error(2182, detail));
  } else if (t.text != "3" && app::FCALAGE(a.rec.date("DATE"_f), a.rec.date("DATE_POST"_f)) < 18) {
    report(a, Finding::error(2183, detail));
  }
}

}  // namespace

TagValue single_tag(std::string_view text, std::string_view tag) {
  TagValue v;
  const Elements e = read_elements(text, tag);
  if (e.shape == Elements::Shape::kNone) return v;
  v.present = true;
  // The first element is read only from a sound reading. Otherwise the text comes from the tag as
  // written, so the error details can still show what was stated.
  v.text = e.fine() ? S(xbase::alltrim(e.items.front())) : S(xbase::alltrim(fragment_tag(text, tag)));
  // A repeated tag stays present with its first text but is not sound: two CRIME elements of "1"
  // still give 2038, although the text equals "1".
  v.sound = e.fine() && e.items.size() == 1;
  return v;
}

Status PCHNAT_ADD(CheckArgs& a) {
  if (!a.rec.has("NAT_ADD"_f)) return ok_status();
  const S text = a.rec.text("NAT_ADD"_f);
  // Absent tags are handed over too, because some of these tests report a missing tag. Each test
  // adds its own errors and does not stop the next one; only a failed status from the three
  // LORGIS_TRY calls ends the sequence early.
  covid_group(a, single_tag(text, "GROUP_COVID"));
  LORGIS_TRY(rehabilitation_scale(a, single_tag(text, "SHRM_ID")));
  crime(a, single_tag(text, "CRIME"));
  psychologist(a, single_tag(text, "PSCAT"));
  LORGIS_TRY(check_drug_modes(a, single_tag(text, "DRUG_MODE2")));
  consent(a, single_tag(text, "DISP_SOGL"));
  LORGIS_TRY(check_case_count(a, single_tag(text, "CNT_SL")));
  military(a, single_tag(text, "SVOCAT"));
  return ok_status();
}

}  // namespace lorgis::import
