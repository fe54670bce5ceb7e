// The medical workers of a record (MR_USL_N).
#include <algorithm>
#include <string>

#include "app/packed_text_numbers.h"
#include "app/reference_lookups.h"
#include "app/validators.h"
#include "import/kit/fragment_reader.h"
#include "import/checks/care/staff_devices.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Checks the MR_USL_N field of a record and reports each broken rule as a numbered finding.
// PCHMR_USL_N first settles whether the field may or must be filled, then splits it into elements
// and passes each one with its position to check_worker. There the ordinal, the specialty and the
// insurance number are tested in turn, and a specialty found in the classifier goes on to the age
// and sex rules. Findings do not stop the run; an error Status comes from a failed V021 lookup.
constexpr char Q = '"';

struct Specialty {
  std::string_view code, name;
};
// Codes are right-aligned in three characters because in_list compares whole strings: "18" matches
// once padl has made it " 18".
const Specialty kChildren[] = {{" 18", "Детская кардиология"_cp},
                               {" 19", "Детская онкология"_cp},
                               {" 20", "Детская урология-андрология"_cp},
                               {" 21", "Детская хирургия"_cp},
                               {" 22", "Детская эндокринология"_cp},
                               {" 49", "Педиатрия"_cp},
                               {" 68", "Стоматология детская"_cp}};
const Specialty kAdults[] = {{" 25", "Кардиология"_cp}, {" 41", "Онкология"_cp}, {" 84", "Урология"_cp},
                             {" 92", "Эндокринология"_cp}};
const Specialty kTherapy{" 76", "Терапия"_cp}, kGeriatrics{" 11", "Гериатрия"_cp},
    kGynaecology{"  2", "Акушерство и гинекология"_cp};

// Codes of the age rules by the kind of record: appeal, dispensary,
// dialysis service (from report period 202308), other (and all before).
struct AgeRule {
  int appeal, dispensary, dialysis, other;
};
// The first word of a name is the patient, the second the specialty: kAdultChildren is an adult
// seen under a children's specialty, kChildAdult the reverse.
constexpr AgeRule kAdultChildren{1995, 1996, 2021, 1794}, kChildAdult{1997, 1998, 2022, 1795},
    kTherapyUnder15{1999, 2000, 2023, 1796}, kGeriatricsUnder60{2001, 2002, 2024, 1797},
    kGynaecologyMale{2003, 2004, 2025, 1798};

// The result points into the static table, so it stays valid after the call; null means the code
// is not listed.
const Specialty* in_list(std::span<const Specialty> list, std::string_view code) {
  for (const Specialty& s : list)
    if (s.code == code) return &s;
  return nullptr;
}

// Empty text gives false, so with a length limit beside it a caller can convert the text without
// an exception.
bool digits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `element` does not own its text: it is valid only while the field text and its split elements
// live in PCHMR_USL_N.
struct Worker {
  std::string_view element;
  std::string w;  // the detail's name of the worker
};

// Reports at most one finding, for the first rule that matches. Example from 202308: an appeal,
// age 30, PRVS "68" becomes " 68", is found in kChildren and gives 1995.
void check_age_rules(CheckArgs& a, const std::string& prvs, const Worker& k) {
  const bool late = a.report_period() >= "202308";
  const bool appeal = late && a.loop.obr_vis == 1, dispensary = late && a.loop.disp_typ != 0,
             dialysis = late && a.rec.n("DETAIL"_f) == 3;
  // These three kinds of record, known from 202308 on, measure the age on DATE_POST; the rest use
  // DATE_BEG.
  const bool at_post = appeal || dispensary || dialysis;
  const xbase::Date on = a.rec.date(at_post ? "DATE_POST"_f : "DATE_BEG"_f);
  const int age = app::FCALAGE(a.rec.date("DATE"_f), on);
  const std::string code = late ? xbase::padl(prvs, 3) : prvs;
  const Specialty* s = nullptr;
  const AgeRule* rule = nullptr;
  const int disp = a.loop.disp_typ;
  // Without a loop document this is false, and the exemption below for dispensary types 2 and 7 is
  // not given.
  const bool adult_record_specialty = a.loop.doc && a.loop.doc.n("TYPED") == 0;
  if (age >= 18 && (s = in_list(kChildren, code)))
    rule = &kAdultChildren;
  else if (age < 18 && (s = in_list(kAdults, code)) && !((disp == 2 || disp == 7) && adult_record_specialty))
    rule = &kChildAdult;
  else if (age < 15 && code == kTherapy.code)
    s = &kTherapy, rule = &kTherapyUnder15;
  else if (age < 60 && code == kGeriatrics.code)
    s = &kGeriatrics, rule = &kGeriatricsUnder60;
  else if (age >= 1 && a.rec.n("SEX"_f) == 1 && code == kGynaecology.code)
    s = &kGynaecology, rule = &kGynaecologyMale;
  // Test `rule`, not `s`: the exempted child case leaves `s` set though no rule is broken.
  if (rule == nullptr) return;
  // A record of several kinds takes the first code in this order, so an appeal that is also
  // dispensary gets the appeal code.
  const int err = appeal ? rule->appeal : dispensary ? rule->dispensary : dialysis ? rule->dialysis : rule->other;
  const std::string date = at_post ? ", Date_Post=" + dmy(on) : ", Date_Beg=" + dmy(on);
  report(a, Finding::error(err, "(PrVs=" + prvs + " " + Q + std::string(s->name) + Q + date + "; " + k.w + ")"));
}

Status check_specialty(CheckArgs& a, std::string_view element, const Worker& k) {
  const std::string prvs = fragment_tag(element, "PRVS");
  if (prvs.empty()) return report(a, Finding::error(1719, "(" + k.w + ")")), ok_status();
  // At most three digits pass, which keeps std::stoi below within range.
  bool valid = prvs.size() <= 3 && digits(prvs);
  if (valid) {
    auto ws = a.ref.classifier("V021");
    if (!ws) return ws.take_error();
    // Validity is judged on the case end, not on the date the age rules use.
    auto found = app::FSEEKV021(*(*ws)->find("V021"), std::stoi(prvs), a.ctx.record.DDATE_END);
    if (!found) return found.take_error();
    valid = *found;
  }
  if (!valid) return report(a, Finding::error(1718, "(PrVs=" + prvs + "; " + k.w + ")")), ok_status();
  check_age_rules(a, prvs, k);
  return ok_status();
}

// Stops at the first fault, so a worker gets at most one finding here; the detail quotes the
// number as stated, not the stripped form.
void check_insurance_number(CheckArgs& a, std::string_view element, const Worker& k) {
  const std::string md = fragment_tag(element, "CODE_MD");
  if (md.empty()) return report(a, Finding::error(1723, "(" + k.w + ")"));
  std::string rest = md;
  if (a.report_period() < "202205") {
    if (md[0] != 's') return report(a, Finding::error(1720, "(Code_Md=" + md + "'; " + k.w + ")"));
    rest = md.substr(1);
  } else {
    // From 202205 separators are dropped before the tests: "123-456-789 00" becomes "12345678900".
    rest.erase(std::remove_if(rest.begin(), rest.end(), [](char c) { return c == '-' || c == ' '; }), rest.end());
  }
  const std::string detail = "(Code_Md=" + md + "; " + k.w + ")";
  if (!app::FPERS_NUM(rest))
    report(a, Finding::error(1721, detail));
  else if (!app::CHECKPF(rest))
    report(a, Finding::error(1722, detail));
}

Status check_worker(CheckArgs& a, std::string_view element, std::size_t n, const Worker& k) {
  const std::string mr_n = fragment_tag(element, "MR_N");
  if (mr_n.empty())
    report(a, Finding::error(1717, "(" + k.w + ")"));
  else if (!digits(mr_n) || mr_n.size() > 9 || std::stoul(mr_n) != n)
    report(a, Finding::error(1716, "(Mr_N=" + mr_n + "; " + k.w + ")"));
  LORGIS_TRY(check_specialty(a, element, k));
  check_insurance_number(a, element, k);
  return ok_status();
}

}  // namespace

// With VID_VME alone the text keeps its leading space.
std::string service_suffix(const CheckArgs& a) {
  std::string out;
  if (!a.rec.empty("MEDUS_ID"_f)) out += "(Medus_Id=" + a.rec.text("MEDUS_ID"_f) + ")";
  if (!a.rec.empty("VID_VME"_f)) out += " (Vid_Vme=" + a.rec.text("VID_VME"_f) + ")";
  return out;
}

// A blank stands for an empty XFILE, so it never equals 'H'. The cast to unsigned char keeps
// toupper defined for CP866 letters above 127.
char xml_file_type(const CheckArgs& a) {
  const std::string x = a.rec.trim("XFILE"_f);
  return x.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(x[0])));
}

Status PCHMR_USL_N(CheckArgs& a) {
  const std::string text = a.rec.text("MR_USL_N"_f);
  const bool refused = a.rec.n("P_OTK"_f) == 1;
  const bool services = !a.rec.empty("MEDUS_ID"_f) || !a.rec.empty("VID_VME"_f);
  if (text.empty()) {
    // A refused record or one with DETAIL 2 is excused here but still meets the "H" file test
    // below.
    if (a.loop.disp_role == 1 && a.rec.n("DETAIL"_f) != 2 && !refused)
      report(a, Finding::error(1727));
    else if (xml_file_type(a) == 'H' && services)
      report(a, Finding::error(1825, service_suffix(a)));
    return ok_status();
  }
  const std::string r = std::string("Mr_Usl_N=") + Q + text + Q;
  // The tests from here to the split ask whether a filled field is allowed at all; the first that
  // fails ends the check, and no worker is examined.
  if (a.loop.disp_role == 2 && refused)
    return report(a, Finding::error(1725, std::string("(Medus_Id=") + Q + Q + ", Vid_Vme=" + Q + Q + ", " + r + ")")),
           ok_status();
  if (a.loop.disp_role == 1 && refused) return report(a, Finding::error(1726, "(" + r + ")")), ok_status();
  if (xml_file_type(a) == 'H' && !services) return report(a, Finding::error(1792, "(" + r + ")")), ok_status();
  const Elements els = read_elements(text, "MR_USL_N");
  if (!els.fine()) return report(a, Finding::error(1724, "(" + r + ")")), ok_status();
  const bool several = els.items.size() > 1;
  for (std::size_t i = 0; i < els.items.size(); ++i) {
    Worker k{els.items[i], r};
    // With several workers the detail names the position and quotes the element, so that equal
    // findings can be told apart.
    if (several)
      k.w = std::string("данные о мед.работнике № "_cp) + std::to_string(i + 1) + ": '" + std::string(els.items[i]) +
            "'; " + r;
    LORGIS_TRY(check_worker(a, els.items[i], i + 1, k));
  }
  return ok_status();
}

}  // namespace lorgis::import
