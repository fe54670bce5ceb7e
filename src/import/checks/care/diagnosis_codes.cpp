// One diagnosis field of a record checked code by code (CHECKMKB): its
// shape, its row of ICD-10 on the case end date, and the rules of the
// patient, the kind of care and the specialty it must agree with.
#include <algorithm>
#include <string>
#include <vector>

#include "app/packed_text.h"
#include "app/packed_text_numbers.h"
#include "import/checks/care/diagnosis_checks.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using lorgis::text::str;

// The details of a diagnosis field and of one of its items, made only for a
// finding: most records have none, and the field is read four times a record.
struct FieldText {
  std::string_view field;
  const std::string& value;
  std::string str() const { return " (" + text::str(field) + "='" + value + "')"; }
};
struct ItemText {
  const FieldText& whole;
  std::string_view item;
  bool alone;  // the field's only item: its details are the field's
  std::string str() const { return alone ? whole.str() : " (" + text::str(item) + whole.str() + ")"; }
};

// --- Rules as data ------------------------------------------------------------

// Codes accepted although the territorial programme does not pay them,
// for cases and reports before July 2022.
constexpr std::string_view kUnpaidAccepted =
    ",A90,A91,B59,C88.1,D46.3,D75.2,D76.0,G56.4,G90.3,H54.7,K51.1,K58.0,K58.9,M31.2,N18.0,N18.8,Z22.5,";
constexpr std::string_view kUnpaidAcceptedBefore = "202207";
// Diagnoses of death and the results allowed with them (conditions of
// care x 100 + result).
constexpr std::string_view kDeathDiagnoses =
    ",I46.1,M31.2,O95,O96.0,O96.1,O96.9,O97.0,O97.1,O97.9,R96,R96.0,R96.1,R98,R99,Y35.5,";
constexpr std::string_view kDeathResults = ",105,106,205,206,313,405,406,411,";

// Report periods in which "K58." is read as "K58".
constexpr std::string_view kDotFixBefore = "202205";

// Codes of the age and sex rules by mode (1 main, 2 accompanying, 3
// complications; mode 0 has only the sex tags of the diagnosis row).
struct ModeCodes {
  int mode;
  int perinatal;       // P diagnosis at one year or more
  int obstetric;       // O diagnosis of a male patient
  int female_organ;    // C51-C58 of a male patient
  int male_organ;      // C60-C63 of a female patient
  int sex_tag;         // {W=1} of a female, {W=2} of a male patient
};
constexpr ModeCodes kModeCodes[] = {
    {0, 0, 0, 0, 0, 1973},
    {1, 1763, 1764, 1847, 1850, 1974},
    {2, 1765, 1766, 1848, 1851, 1975},
    {3, 1767, 1768, 1849, 1852, 1976},
};

// The period windows of the age and sex rules (treatment months).
struct Window {
  std::string_view since, before;  // empty: open
  bool holds(std::string_view ym) const {
    return (since.empty() || ym >= since) && (before.empty() || ym < before);
  }
};
constexpr Window kObstetricMale{"", "202306"};
constexpr Window kOrganRules{"202202", "202306"};
constexpr Window kSexTags{"202306", ""};

// Diagnosis rows with subcodes are refused except in these files:
// ambulance files (inter-territorial ones too); polyclinic care of
// conditions 3 before November 2024 and records without conditions of
// care, both in the territory's own files only.
struct HeadingExempt {
  int nvid;                 // 0 any file kind
  int usl_ok;               // -1 any conditions
  std::string_view before;  // treatment month; empty: always
  bool inter_territorial;   // the exemption holds in inter-territorial files too
};
constexpr HeadingExempt kHeadingExempt[] = {
    {4, -1, "", true},
    {1, 3, "202411", false},
    {0, 0, "", false},
};

// --- The specialty-diagnosis pairing ----------------------------------------

// What makes a record's specialty and main diagnosis a pair to test, and
// which error a pair missing from SPECMKB gives.
enum class Pairing {
  kThrombolysis,       // ambulance thrombolysis team
  kOverBase3,          // hospital over-base kind 3
  kParaclinicOb7,      // paraclinic over-base kind 7 with purpose 26 of specialty 2822/2823, specialty 3299/3364, or purpose 27
  kSpecialty3182,           // paraclinic specialty 3182
  kCovidPcr,           // {CV19PCR=1} specialty
  kPurpose31,          // paraclinic purpose 31
  kSpecialty3299Or3365,     // the choice names 3365 where the trigger names 3364
  kPurpose26,
  kOverBase8,          // polyclinic over-base kind 8
  kDispensaryAdult,    // dispensary observation on an adult specialty
  kDispensary,         // dispensary observation
  kOphthalmology,
  kDiabetesSchool,
  kPsychologist,
  kAny,
};

struct PairingRow {
  int nvid;
  Pairing when;
  std::string_view since;  // treatment month; empty: always
};
// The records whose pair is tested.
constexpr PairingRow kPairingTriggers[] = {
    {4, Pairing::kThrombolysis, ""},   {2, Pairing::kOverBase3, ""},        {3, Pairing::kParaclinicOb7, ""},
    {3, Pairing::kSpecialty3182, ""},       {3, Pairing::kCovidPcr, "202304"},   {3, Pairing::kPurpose31, "202304"},
    {1, Pairing::kOverBase8, ""},      {1, Pairing::kDispensaryAdult, ""},  {1, Pairing::kOphthalmology, ""},
    {1, Pairing::kDiabetesSchool, ""}, {1, Pairing::kPsychologist, "202404"},
};

struct PairingError {
  int nvid;  // 0 any other file kind
  Pairing when;
  int code;
  std::string_view switch_at;  // treatment month from which `code_from` replaces `code`
  int code_from;
};
// The first row that applies gives the error.
constexpr PairingError kPairingErrors[] = {
    {1, Pairing::kOverBase8, 1637, "", 0},        {1, Pairing::kDispensary, 1951, "", 0},
    {1, Pairing::kOphthalmology, 1964, "", 0},    {1, Pairing::kDiabetesSchool, 1965, "", 0},
    {1, Pairing::kAny, 2103, "", 0},              {3, Pairing::kSpecialty3182, 1954, "", 0},
    {3, Pairing::kCovidPcr, 1966, "", 0},         {3, Pairing::kPurpose31, 1967, "", 0},
    {3, Pairing::kSpecialty3299Or3365, 2061, "202409", 2170},
    {3, Pairing::kPurpose26, 1610, "", 0},        {3, Pairing::kAny, 1611, "", 0},
    {0, Pairing::kThrombolysis, 775, "", 0},      {0, Pairing::kAny, 1615, "", 0},
};

// --- Helpers --------------------------------------------------------------------

struct Item {
  std::string text;  // as written, suffixes included
  std::string code;  // before any "~"
};

std::string code_of(std::string_view item) { return str(item.substr(0, item.find('~'))); }

bool in_list(std::string_view list, std::string_view code) {
  // The code between two commas, found without building ",code,".
  for (std::size_t at = list.find(code); at != std::string_view::npos; at = list.find(code, at + 1))
    if (at > 0 && list[at - 1] == ',' && at + code.size() < list.size() && list[at + code.size()] == ',') return true;
  return false;
}

// The first three characters lie from `from` to `to` (a range of headings
// covers their subcodes).
bool heading_in(std::string_view code, std::string_view from, std::string_view to) {
  const std::string_view head = code.substr(0, 3);
  return head >= from && head <= to;
}

// Codes from `from` to `to` compared on their length: "Z72.0" to "Z72.2"
// covers Z72.1 and Z72.19.
bool code_in(std::string_view code, std::string_view from, std::string_view to) {
  const std::string_view c = code.substr(0, std::min(code.size(), from.size()));
  return c >= from && c <= to;
}

bool psychologist(const CheckArgs& a) { return has_tag(a.ctx.record.CPARAM_EX, "{PSYCHOLOG=1}"); }

bool dispensary_summary(const CheckArgs& a) { return a.loop.disp_typ != 0 && a.loop.detail == 0; }

const ModeCodes& mode_codes(int mode) { return kModeCodes[std::clamp(mode, 0, 3)]; }

// The shapes an accompanying diagnosis of a dispensary summary may take:
// code, optionally "~F=1", then "~D=" and the kind of observation.
bool shape_matches(std::string_view item) {
  static constexpr std::string_view kShapes[] = {"???.?~F=1~D=?", "???.??~F=1~D=?", "???~F=1~D=?",
                                                  "???.?~D=?",     "???.??~D=?",     "???~D=?"};
  for (std::string_view shape : kShapes) {
    if (shape.size() != item.size()) continue;
    bool ok = true;
    for (std::size_t i = 0; i < shape.size() && ok; ++i) ok = shape[i] == '?' || shape[i] == item[i];
    if (ok) return true;
  }
  return false;
}

// --- Steps ------------------------------------------------------------------------

// Before May 2022 a four-character code ending in "." loses the dot; the
// list loses the repeats this makes. A changed value is written back.
Status fix_dots(CheckArgs& a, int mode, FieldRef field, std::vector<std::string>& items, std::string& value) {
  if (a.report_period() >= kDotFixBefore) return ok_status();
  std::vector<std::string> fixed;
  for (std::string it : items) {
    const std::size_t code_len = std::min(it.find('~'), it.size());
    if (code_len == 4 && it[3] == '.') it.erase(3, 1);
    if (mode < 2 || std::find(fixed.begin(), fixed.end(), it) == fixed.end()) fixed.push_back(it);
  }
  if (fixed == items) return ok_status();
  std::string joined;
  for (const std::string& it : fixed) joined += (joined.empty() ? "" : "_") + it;
  LORGIS_TRY(a.rec.put(field, xbase::Value(joined)));
  report(a, Finding::correction(app::field_note(field.name(), value, joined, "")));
  items = std::move(fixed);
  value = std::move(joined);
  return ok_status();
}

// The "~" suffixes: only the accompanying diagnoses of a dispensary
// summary carry them, every item one.
void check_suffixes(CheckArgs& a, int mode, const std::vector<std::string>& items, const std::string& value,
                    const FieldText& S) {
  const bool tilde = value.find('~') != std::string::npos;
  if (!(mode == 2 && dispensary_summary(a))) {
    if (tilde) report(a, Finding::error(1211, S.str()));
    return;
  }
  if (!tilde) {
    report(a, Finding::error(1212, S.str()));
    return;
  }
  const bool by_last = !a.ctx.record.DDATE_END->empty() && a.ctx.record.DDATE_END < xbase::stod("20220501");
  std::vector<std::string> seen;
  for (const std::string& it : items) {
    const std::size_t cut = by_last ? it.rfind('~') : it.find('~');
    const std::string code = cut == std::string::npos ? it : it.substr(0, cut);
    if (it.find('~') == std::string::npos) {
      report(a, Finding::error(1212, it + S.str()));
    } else if (std::find(seen.begin(), seen.end(), code) != seen.end()) {
      report(a, Finding::error(1213, str("дубль сопутствующего заболевания "_cp) + code + S.str()));
    } else if (shape_matches(it)) {
      const char kind = it.back();
      if (kind != '1' && kind != '2' && kind != '3')
        report(a, Finding::error(1213, str("в идентификаторе D (поле PR_DS2_N в файле формата XML) неверно указаны сведения о диспансерном наблюдении '"_cp) +
                                           std::string(1, kind) + "'; " + it + S.str()));
    } else {
      report(a, Finding::error(1213, str("указание соп.заболевания <"_cp) + it + str("> не соответствует шаблону"_cp) + S.str()));
    }
    seen.push_back(code);
  }
}

// The payability and use of a main diagnosis: the first rule that applies.
void main_payability(CheckArgs& a, const std::string& code, RowRef row, const FieldText& S) {
  const ImportRecord& r = a.ctx.record;
  const bool mtr = a.ctx.run.LMTR;
  const bool psych_2024 = r.CYM2 >= "202404" && psychologist(a);
  if (!mtr && row.text("TERR_USE") == "0") {
    const bool early = r.CYM2 < kUnpaidAcceptedBefore && a.report_period() < kUnpaidAcceptedBefore;
    const bool resubmitted = a.rec.n("PR_NOV"_f) == 1 && (a.report_period() == kUnpaidAcceptedBefore || a.rec.n("DEL_PREV"_f) == 0);
    if (!(in_list(kUnpaidAccepted, code) && (early || resubmitted))) report(a, Finding::error(209, S.str()));
  } else if (mtr && row.text("BASE_USE") == "0") {
    report(a, Finding::error(394, S.str()));
  } else if (code.starts_with("F") || heading_in(code, "A15", "A19")) {
    if (r.CKSG_NUM2 != "st36.005" && r.CKSG_NUM2 != "ds36.003") report(a, Finding::error(1452, S.str()));
  } else if (code_in(code, "Z72.0", "Z72.2")) {
    const int t = a.loop.disp_typ;
    const bool allowed = t == 1 || t == 3 || t == 8 || t == 9 || t == 10 || psych_2024;
    if (!allowed) report(a, Finding::error(r.CYM2 >= "202404" ? 2119 : 1449, S.str()));
  } else {
    const bool social = heading_in(code, "Z55", "Z56") || heading_in(code, "Z59", "Z65") ||
                        (heading_in(code, "Z70", "Z76") && !code.starts_with("Z76.2") &&
                         !(mtr && (code.starts_with("Z71.2") || code.starts_with("Z71.8") || code.starts_with("Z71.9")))) ||
                        code.starts_with("Z81") || code.starts_with("Z86.4") || code.starts_with("Z86.5");
    if (social && !psych_2024) report(a, Finding::error(2120, S.str()));
  }
}

// A dialysis record's main diagnosis: the bed the service was given on
// (its GUID1 equals the record's GUID3) for round-the-clock care, N18.5
// otherwise.
void dialysis_diagnosis(CheckArgs& a, const std::string& code) {
  if (a.loop.usl_ok != 1) {
    if (code != "N18.5") report(a, Finding::error(811));
    return;
  }
  const std::string guid3 = a.rec.trim("GUID3"_f);
  for (const KsgBedRow& bed : a.ctx.record.AHISTORY.ksg_rows) {
    if (xbase::alltrim(bed.guid1) != guid3) continue;
    const std::string bed_code = str(xbase::rtrim(bed.cod_mkb));
    if (bed.ksg_num2 == "st18.001" || bed.ksg_num2 == "st18.002") {
      if (code != bed_code)
        report(a, Finding::error(1366, str("(на записи по услуге диализа - '"_cp) + code +
                                           str("', на койке, на которой применена услуга диализа - '"_cp) + bed_code + "')"));
    } else if (code != "N18.5") {
      report(a, Finding::error(1367));
    }
    return;
  }
}

// A diagnosis of death with a result it cannot have.
bool death_misfit(const CheckArgs& a, const std::string& code, std::string* value) {
  if (a.loop.usl_ok == 0 || !in_list(kDeathDiagnoses, code)) return false;
  *value = xbase::str(a.loop.usl_ok * 100 + a.rec.n("RSLT"_f), 3, 0);
  return !in_list(kDeathResults, *value);
}

// The rules of the main diagnosis against the kind of care: the first that applies.
void main_care_rules(CheckArgs& a, const std::string& code, RowRef row, std::string_view purpose) {
  const ImportRecord& r = a.ctx.record;
  std::string death;
  const bool places_12 = a.loop.place == 1 || a.loop.place == 2;
  const std::string p = str(xbase::rtrim(purpose));
  const bool z = code.starts_with("Z");
  const bool purpose_misfit = r.CYM2 >= "202202" && places_12 && a.loop.disp_typ == 0 && !r.LDIAL && !r.LEKO_STEP5 &&
                              !r.LSCHOOL_DIAB && ((p == "Л"_cp && z) || (p == "П"_cp && !z));
  if (a.ctx.run.NVID == 2 && a.rec.n("OVER_BASE"_f) == 1 && row.n("OVER_BASE") != 1) {
    report(a, Finding::error(558));
  } else if (a.loop.detail == 3 || r.LDIALSLUCH) {
    dialysis_diagnosis(a, code);
  } else if (a.loop.place == 7 && r.LNEOTLOG && z) {
    report(a, Finding::error(929));
  } else if (r.CYM2 >= "202204" && death_misfit(a, code, &death)) {
    report(a, Finding::error(1181, "(RSLT=" + death + ")"));
  } else if (purpose_misfit) {
    report(a, Finding::error(p == "Л"_cp ? 1165 : 1166));
  } else if (r.CYM2 < "202204" && death_misfit(a, code, &death)) {
    report(a, Finding::error(1181, "(RSLT=" + death + ")"));
  }
}

// The patient's age and sex against the diagnosis.
void patient_rules(CheckArgs& a, int mode, const std::string& code, RowRef row, const ItemText& D) {
  const ModeCodes& c = mode_codes(mode);
  const std::string& ym = a.ctx.record.CYM2;
  const int sex = a.rec.n("SEX"_f);
  if (mode >= 1) {
    const xbase::Date post = a.rec.date("DATE_POST"_f), birth = a.rec.date("DATE"_f);
    if (code.starts_with("P") && !birth.empty() && !post.empty() && app::FCALAGE(birth, post) >= 1)
      report(a, Finding::error(c.perinatal, D.str() + " (Date_Post=" + dmy(post) + ")"));
    if (kObstetricMale.holds(ym) && code.starts_with("O") && sex == 1) report(a, Finding::error(c.obstetric, D.str()));
    if (kOrganRules.holds(ym)) {
      if (heading_in(code, "C51", "C58") && sex == 1) report(a, Finding::error(c.female_organ, D.str()));
      if (heading_in(code, "C60", "C63") && sex == 2) report(a, Finding::error(c.male_organ, D.str()));
    }
  }
  if (kSexTags.holds(ym)) {
    // The main diagnosis has its tags in CPARAM_EXMKB already.
    const std::string tags = mode == 1 ? a.ctx.record.CPARAM_EXMKB : row.text("PARAM_EX");
    if ((has_tag(tags, "{W=1}") && sex == 2) || (has_tag(tags, "{W=2}") && sex == 1)) report(a, Finding::error(c.sex_tag, D.str()));
  }
}

bool heading_exempt(const CheckArgs& a) {
  for (const HeadingExempt& e : kHeadingExempt) {
    if (e.nvid != 0 && e.nvid != a.ctx.run.NVID) continue;
    if (e.usl_ok != -1 && e.usl_ok != a.loop.usl_ok) continue;
    if (!e.before.empty() && a.ctx.record.CYM2 >= e.before) continue;
    if (a.ctx.run.LMTR && !e.inter_territorial) continue;
    return true;
  }
  return false;
}

// One code of the field: its ICD-10 row on the case end date, the rules of
// a main diagnosis, the patient rules, and a heading that has subcodes.
void check_item(CheckArgs& a, int mode, const Item& it, std::string_view purpose, const FieldText& S, const ItemText& D) {
  RowRef row = a.ref.MKB10.find(xbase::padr(it.code, 7), a.ctx.record.DDATE_END);
  if (!row) {
    report(a, Finding::error(286, D.str()));
    return;
  }
  if (mode == 1) {
    a.ctx.record.CPARAM_EXMKB = row.text("PARAM_EX");
    main_payability(a, it.code, row, S);
    main_care_rules(a, it.code, row, purpose);
  }
  patient_rules(a, mode, it.code, row, D);
  if (mode == 1 && a.ctx.record.LCOVID19 && a.loop.obr_vis == 1 && it.code != "U07.1" && it.code != "U07.2")
    report(a, Finding::error(1853, D.str()));
  if (row.n("ITEMS") != 0 && !heading_exempt(a)) report(a, Finding::error(285, D.str()));
}

bool pairing_holds(const CheckArgs& a, Pairing when) {
  const ImportRecord& r = a.ctx.record;
  const int specialty = a.loop.cod_spec;
  // Asked for each row of the tables: the fields are read only by the rows
  // that test them.
  const auto over_base = [&a] { return a.rec.n("OVER_BASE"_f); };
  const auto purpose = [&a] { return a.rec.trim("PURPOSE"_f); };
  switch (when) {
    case Pairing::kThrombolysis: return r.LTLT;
    case Pairing::kOverBase3: return over_base() == 3;
    case Pairing::kParaclinicOb7: {
      if (over_base() != 7) return false;
      const std::string p = purpose();
      return (p == "26" && (specialty == 2822 || specialty == 2823)) || specialty == 3299 || specialty == 3364 || p == "27";
    }
    case Pairing::kSpecialty3182: return specialty == 3182;
    case Pairing::kCovidPcr: return has_tag(r.CPARAM_EX, "{CV19PCR=1}");
    case Pairing::kPurpose31: return purpose() == "31";
    case Pairing::kSpecialty3299Or3365: return specialty == 3299 || specialty == 3365;
    case Pairing::kPurpose26: return purpose() == "26";
    case Pairing::kOverBase8: return over_base() == 8;
    case Pairing::kDispensaryAdult: return r.LDN2 && a.loop.doc && a.loop.doc.n("TYPED") == 0;
    case Pairing::kDispensary: return r.LDN2;
    case Pairing::kOphthalmology: return r.LOPHTHAL;
    case Pairing::kDiabetesSchool: return r.LSCHOOL_DIAB;
    case Pairing::kPsychologist: return psychologist(a);
    case Pairing::kAny: return true;
  }
  return false;
}

// The main diagnosis against the specialty, for the records whose
// pair is tested.
void specialty_pairing(CheckArgs& a) {
  const int nvid = a.ctx.run.NVID;
  const std::string& ym = a.ctx.record.CYM2;
  const bool tested = std::any_of(std::begin(kPairingTriggers), std::end(kPairingTriggers), [&](const PairingRow& t) {
    return t.nvid == nvid && (t.since.empty() || ym >= t.since) && pairing_holds(a, t.when);
  });
  if (!tested || CHSPECMKB(a.ref, a.loop.cod_spec, a.rec.raw("COD_MKB"_f), a.ctx.record.DDATE_END) != 2) return;
  const bool own_rows = nvid == 1 || nvid == 3;
  for (const PairingError& e : kPairingErrors) {
    if (own_rows ? e.nvid != nvid : e.nvid != 0) continue;
    if (!pairing_holds(a, e.when)) continue;
    report(a, Finding::error(!e.switch_at.empty() && ym >= e.switch_at ? e.code_from : e.code));
    return;
  }
}

}  // namespace

int CHSPECMKB(const ReferenceData& ref, int specialty, std::string_view diagnosis, xbase::Date date) {
  if (xbase::alltrim(diagnosis).empty() || date.empty()) return 0;
  const std::string key = xbase::str(specialty, 4, 0) + xbase::padr(diagnosis, 7);
  return ref.SPECMKB.find(key, date) ? 0 : 2;
}

Status CHECKMKB(CheckArgs& a, int mode, FieldRef field, std::string_view purpose) {
  std::string value = a.rec.text(field);
  const bool refusal = a.rec.n("P_OTK"_f) != 0;
  bool items_step = true;
  if (mode == 1 && value.empty()) {
    if (!refusal) report(a, Finding::error(71));
    items_step = false;
  } else if (value.empty()) {
    return ok_status();
  } else if (mode == 1 && a.loop.disp_typ != 0 && refusal) {
    report(a, Finding::error(a.loop.detail == 0 ? 987 : 988));
    items_step = false;
  } else if (mode == 2 && a.loop.disp_typ != 0 && (a.loop.detail != 0 || refusal)) {
    report(a, Finding::error(992, "(" + value + ")"));
    return ok_status();
  }
  if (items_step) {
    std::vector<std::string> items;
    if (mode < 2) {
      items.push_back(value);
    } else {
      app::RecordCorrection c = record_correction(a);
      auto list = app::FSTR2MAS(c, field.name());
      if (!list) return list.take_error();
      items = std::move(*list);
      value = a.rec.text(field);
    }
    LORGIS_TRY(fix_dots(a, mode, field, items, value));
    const FieldText S{field.name(), value};
    check_suffixes(a, mode, items, value, S);
    if (!a.ctx.record.DDATE_END->empty())
      for (const std::string& it : items) {
        if (it.empty()) continue;
        const ItemText D{S, it, items.size() == 1};
        check_item(a, mode, Item{it, code_of(it)}, purpose, S, D);
      }
  }
  if (mode == 1) specialty_pairing(a);
  return ok_status();
}

Status check_diagnoses(CheckArgs& a) {
  static const FieldKey kFields[] = {"COD_MKB0"_f, "COD_MKB"_f, "COD_MKB1"_f, "COD_MKB2"_f};
  for (int mode = 0; mode < 4; ++mode)
    if (a.rec.has(kFields[mode])) LORGIS_TRY(CHECKMKB(a, mode, kFields[mode], a.loop.purpose));
  return ok_status();
}

Status PCHC_ZAB(CheckArgs& a) {
  const int c_zab = a.rec.n("C_ZAB"_f);
  const std::string main = a.rec.text("COD_MKB"_f);
  const bool z_or_u11 = main.starts_with("Z") || main.starts_with("U11");
  const bool outpatient = a.loop.usl_ok == 3 && a.loop.disp_typ == 0;
  const bool hospital = a.loop.usl_ok == 1 || a.loop.usl_ok == 2;
  const std::string detail = "(C_Zab=" + num_trim(a.rec.num("C_ZAB"_f)) + ")";
  if (c_zab != 0) {
    if (outpatient || (hospital && !z_or_u11)) {
      if (!a.ref.V027.find(xbase::str(c_zab, 1, 0))) report(a, Finding::error(1345, detail));
    } else {
      report(a, Finding::error(a.ctx.run.NVID == 4 ? 1374 : 1787, detail));
    }
  } else if ((outpatient && !z_or_u11) || (hospital && a.ctx.record.LDS_ONKO)) {
    report(a, Finding::error(1786, detail));
  }
  return ok_status();
}

}  // namespace lorgis::import
