// The МО a record names besides its own.
#include "import/checks/care/record_mo_codes.h"

#include <algorithm>

#include "app/lookup_fields.h"
#include "app/packed_text_numbers.h"
#include "app/reference_lookups.h"
#include "import/kit/case_records.h"
#include "import/checks/care/diagnosis_checks.h"
#include "import/kit/fragment_reader.h"
#include "import/checks/care/result_checks.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// The МО's inclusion window on a date (DEFLPU_BE), from the copy of LPU
// when the driver supplied no lookup.
std::pair<xbase::Date, xbase::Date> inclusion_window(CheckArgs& a, RowRef mo, int code, xbase::Date date) {
  // A lookup that gives no answer also falls through to the dates of the LPU row.
  if (a.ref.inclusion_window) {
    auto w = a.ref.inclusion_window(code, date);
    if (w) return *w;
  }
  return {mo.date("DATE_BEG"), mo.date("DATE_END")};
}

// A children's МO (DEFLPU_AGE 1) and a patient older than 18 on the date.
bool child_mo_for_adult(CheckArgs& a, RowRef mo, int code, xbase::Date date) {
  const std::string period = date.empty() ? a.ctx.run.CYEARMONTH : xbase::dtos(date).substr(0, 6);
  int age_kind = mo.n("AGE");
  // A supplied lookup replaces the AGE field altogether: when it has no answer the kind becomes 0,
  // and the field is not used instead.
  if (a.ref.lpu_age) {
    auto k = a.ref.lpu_age(code, period);
    age_kind = k ? *k : 0;
  }
  const xbase::Date born = a.rec.date("DATE"_f);
  // The age must exceed 18, so a patient of exactly 18 passes; without a birth date or a date the
  // answer is false.
  return age_kind == 1 && !born.empty() && !date.empty() && app::FCALAGE(born, date) > 18;
}

// The financing end of an МО: FIN_END, else the day before the month of
// its DATE_END.
bool financed(RowRef mo, xbase::Date date) {
  if (!mo.flag("FOMC")) return false;
  xbase::Date end = mo.date("FIN_END");
  // With FIN_END empty and DATE_END 15.06.2024, the month starts on 01.06.2024 and financing ends
  // on 31.05.2024. If both are empty, there is no end.
  if (end.empty() && !mo.date("DATE_END").empty()) end = xbase::add_days(xbase::bom(mo.date("DATE_END")), -1);
  return end.empty() || date <= end;
}

}  // namespace

// Returns 0 when the МО passes, otherwise the number of the first failed test, which callers
// translate with status_code or a switch. Modes 2 and 7 test financing, the others the inclusion
// window, and mode 4 adds the patient's age and the kind of care. Mode 2 also changes the record's
// context.
int FCHECKLPU(CheckArgs& a, int code, int mode, xbase::Date date) {
  // Codes in lpu_parents are refused before the LPU search, so such a code gives 1 even if LPU
  // lists it.
  if (a.ref.lpu_parents.count(code) != 0) return 1;
  RowRef mo = a.ref.LPU.find(xbase::str(code, 4, 0));
  if (!mo) return 2;
  if (mode == 2 || mode == 7) {
    if (!financed(mo, date)) return 3;
    if (mode == 7) return mo.flag("TYPE2") ? 0 : 7;
    // Set in mode 2 alone, and after the financing test, so a status 3 leaves the earlier value in
    // place.
    a.ctx.record.LMASTER_FROM = mo.flag("MASTER");
    if (!mo.flag("MASTER") && !a.ref.rules.holds("MASTER_EXC", code)) return 4;
    // The age is taken on the record's NPR_DATE, not on the date passed in.
    return child_mo_for_adult(a, mo, code, a.rec.date("NPR_DATE"_f)) ? 6 : 0;
  }
  const auto [begin, end] = inclusion_window(a, mo, code, date);
  // An МО without an inclusion date counts as not included; the first and the last day of the
  // window both belong to it.
  if (begin.empty() || begin > date || (!end.empty() && end < date)) return 5;
  if (mode != 4) return 0;
  // The exception needs all three: the record's own МО, the test tag and the rule. It lifts the
  // age test alone; the tests of the kind of care below still apply.
  const bool covid_test = a.rec.n("COD_LPU"_f) == code && has_tag(a.ctx.record.CPARAM_EX, "{CV19PCR=1}") &&
                          a.ref.rules.holds("CV19PCR_MO", code);
  if (!covid_test && child_mo_for_adult(a, mo, code, date)) return 6;
  if (a.loop.usl_ok == 3 && !mo.flag("TYPE1")) return 8;
  if (a.loop.usl_ok == 1 && !mo.flag("TYPE2")) return 9;
  return 0;
}

// NPR_DATE and NPR_MO must be filled together, and a filled date must fit the other dates of the
// record. The tests do not exclude one another, so one record can get several errors.
Status PCHNPR_DATE(CheckArgs& a) {
  const xbase::Date npr = a.rec.date("NPR_DATE"_f);
  const std::string npr_mo = "(Npr_MO=" + a.rec.raw("NPR_MO"_f) + ")";
  if (npr.empty()) {
    if (!a.rec.empty("NPR_MO"_f)) report(a, Finding::error(1141, "(Npr_Date=" + dmy(npr) + ") " + npr_mo));
    return ok_status();
  }
  const std::string head = "(Npr_Date=" + dmy(npr) + ") ";
  if (a.rec.empty("NPR_MO"_f)) report(a, Finding::error(1135, head + npr_mo));
  const xbase::Date born = a.rec.date("DATE"_f);
  if (!born.empty() && npr < born) report(a, Finding::error(1564, head));
  const xbase::Date beg = a.rec.date("DATE_BEG"_f);
  if (a.ctx.run.NVID == 3 && !beg.empty() && npr > beg) report(a, Finding::error(1136, head));
  // Here the dates must be equal, so an empty DATE_BEG is an error too, whereas the NVID 3 test
  // above skips it.
  if (a.ctx.run.NVID == 4 && npr != beg) report(a, Finding::error(1157, head));
  const xbase::Date post = a.rec.date("DATE_POST"_f);
  if (!post.empty() && npr > post) report(a, Finding::error(1585, head + " (Date_Post=" + dmy(post) + ")"));
  return ok_status();
}

namespace {

// The error of a status of FCHECKLPU from a table {status, code}; `other`
// for any other status but 0.
int status_code(int status, std::initializer_list<std::pair<int, int>> codes, int other) {
  // Status 5 with the table {1, 334}, {2, 335} and other 1155 gives 1155; status 2 gives 335.
  // Passing 0 as other silences the statuses the table omits.
  if (status == 0) return 0;
  for (auto [st, code] : codes)
    if (st == status) return code;
  return other;
}

}  // namespace

// An empty LPU_TO is checked against the results that need a receiving МО; a filled one is judged
// by the kind of file and the result, then looked up with FCHECKLPU.
Status PCHLPU_TO(CheckArgs& a) {
  const int to = a.rec.n("LPU_TO"_f), nvid = a.ctx.run.NVID, rslt = a.rec.n("RSLT"_f);
  const bool evac = a.ctx.record.LEVAC;
  auto error = [&](int code, const std::string& text = {}) {
    // Code 0 reports nothing, so the answer of status_code can be passed in without a test.
    if (code != 0) report(a, Finding::error(code, (text.empty() ? text : text + " ") + "(Lpu_To=" + num_trim(to) + ")"));
  };
  const xbase::Date date = a.ctx.record.DDATE_END;
  if (a.rec.empty("LPU_TO"_f)) {
    if (nvid == 2 && rslt == 2) error(745);
    else if (nvid == 4 && (rslt == 2 || rslt == 3)) error(341, FDEFRSLT(a));
    else if (evac && has_tag(a.ctx.record.CPARAM_EX, "{EVAC2=2}")) error(1695);
    return ok_status();
  }
  // In the branches that use it, -1 and -2 are accepted without a search in LPU; for evacuation
  // they are not exempt.
  const bool no_mo = to == -1 || to == -2;
  if (nvid == 3) {
    error(870);
  } else if (nvid == 4 && evac) {
    if (has_tag(a.ctx.record.CPARAM_EX, "{EVAC2=1}")) error(1694);
    else error(status_code(FCHECKLPU(a, to, 7, date), {{1, 334}, {2, 335}, {3, 1309}}, 1310));
  } else if (nvid == 4) {
    if (no_mo) return ok_status();
    if (rslt != 2 && rslt != 3) error(342, FDEFRSLT(a));
    else error(status_code(FCHECKLPU(a, to, 0, date), {{1, 334}, {2, 335}}, 1155));
  } else if (nvid == 2 && rslt == 2) {
    if (no_mo) return ok_status();
    // The record's own МО is refused before the lookup, which would otherwise accept it as a valid
    // code.
    if (to == a.rec.n("COD_LPU"_f)) return error(746, std::string("указан код МО, оказавшей МП"_cp)), ok_status();
    switch (FCHECKLPU(a, to, 3, date)) {
      case 0: break;
      case 1: error(746, std::string("указан код территории"_cp)); break;
      case 2: error(746, std::string("код МО не найден в справочнике LPU.DBF"_cp)); break;
      // Mode 3 can otherwise give just status 5, the inclusion window, which is what this text
      // describes.
      default:
        error(746, std::string("указан код МО, которая на дату окончания оказания МП исключена (или не включена) из регионального реестра МО (LPU.DBF)"_cp));
    }
  } else {
    error(744, FDEFRSLT(a));
  }
  return ok_status();
}

// An empty LPU_REF is an error when a consultation needs it. A filled one is judged in two ways:
// examination records (detail 1, 2 and 4) need an included МО other than their own, while other
// records need a cancer or LHMP case and a referring МО.
Status PCHLPU_REF(CheckArgs& a) {
  const int ref = a.rec.n("LPU_REF"_f);
  const std::string detail = "(Lpu_Ref=" + num_trim(ref) + ")";
  if (a.rec.empty("LPU_REF"_f)) {
    // The elements point into the text: it must outlive them.
    const std::string boards_text = a.rec.text("CONS"_f);
    const Elements boards = read_elements(boards_text, "CONS");
    for (std::string_view b : boards.items) {
      const std::string pr = fragment_tag(b, "PR_CONS");
      // One such element is enough; the loop stops there, so the record gets a single 1554.
      if (pr == "1" || pr == "2" || pr == "3") {
        report(a, Finding::error(1554, detail + ", (Pr_Cons=" + pr + ")"));
        break;
      }
    }
    return ok_status();
  }
  const int detail_kind = a.rec.n("DETAIL"_f);
  if (detail_kind == 1 || detail_kind == 2 || detail_kind == 4) {
    if (ref == -2) return ok_status();
    if (ref == a.rec.n("COD_LPU"_f)) {
      // The number was copied into ref and detail beforehand, so the correction text still shows
      // the old value after the field is set to 0.
      LORGIS_TRY(a.rec.put("LPU_REF"_f, xbase::Value(0)));
      report(a, Finding::correction(
                    std::string("Очищено поле LPU_REF (было Lpu_Ref="_cp) + num_trim(ref) + "), " +
                    std::string("т.к. в записях, отражающих осмотры специалистов по диспансеризации и мед.осмотрам, "_cp) +
                    std::string("поле заполняется только в случае привлечения специалиста из другой МО."_cp)));
      return ok_status();
    }
    // From period 202308 the МО is tested on DATE_END, before that on VISIT_DATE.
    const xbase::Date visit = a.rec.date(a.report_period() >= "202308" ? "DATE_END"_f : "VISIT_DATE"_f);
    const int code = status_code(FCHECKLPU(a, ref, 1, visit), {{1, 1115}, {2, 1116}}, 1156);
    if (code != 0) report(a, Finding::error(code, detail));
    return ok_status();
  }
  const bool allowed =
      (a.rec.n("DS_ONK"_f) == 1 || a.ctx.record.LDS_ONKO || a.ctx.record.LHMP) && a.loop.disp_typ == 0;
  if (allowed) {
    // Starts as false, so without an LPUFROM table the МО does not count as a referring one and
    // 1555 is reported.
    bool from = false;
    if (a.ref.LPUFROM != nullptr) {
      auto r = a.ref.referring_mo(3, "", ref, a.ctx.record.DDATE_END);
      if (!r) return r.take_error();
      from = *r;
    }
    if (!from) report(a, Finding::error(1555, detail));
    return ok_status();
  }
  const int nvid = a.ctx.run.NVID;
  report(a, Finding::error(nvid == 1 ? 1556 : nvid == 2 ? 1557 : 1558, detail));
  return ok_status();
}

namespace {

// The case involves suspected or confirmed cancer: the record, or another
// record of its case, says so (polyclinic and hospital records without a
// dispensary type).
Result<bool> case_with_cancer(CheckArgs& a) {
  const int nvid = a.ctx.run.NVID;
  if ((nvid != 1 && nvid != 2) || a.loop.disp_typ != 0) return false;
  // Answered from the record itself first, which spares the walk through its case.
  if (a.rec.n("DS_ONK"_f) == 1 || a.ctx.record.LDS_ONKO) return true;
  if (xbase::alltrim(a.rec.raw("GUID2"_f)).empty()) return false;
  storage::WorkArea& src = a.rec.area();
  const std::uint32_t here = src.recno();
  const std::string guid2 = a.rec.stored("GUID2"_f);
  CaseSeek& seek = a.ctx.file.by_guid2;
  // The marks are kept per GUID2 together with the record numbers, so later records of the case
  // reuse them and each can leave itself out.
  const auto* marked = seek.cancer.find(guid2);
  if (!marked) {
    auto records = case_records(a, guid2);
    if (!records) return records.take_error();
    std::vector<std::pair<std::uint32_t, bool>> marks;
    marks.reserve(records->size());
    // Every record of the case is marked, the one under check too: the
    // next record of the case asks about it.
    for (std::uint32_t r : *records) {
      LORGIS_TRY(src.go_to(r));
      marks.emplace_back(r, a.rec.n("DS_ONK"_f) == 1 || FDS_ONKO(a.rec.raw("COD_MKB"_f)));
    }
    // The loop has moved the area, and a.rec reads from where it stands, so it must return to the
    // record under check.
    LORGIS_TRY(src.go_to(here));
    marked = &seek.cancer.keep(guid2, std::move(marks));
  }
  // The record's own mark is left out because its own signs were already tested above; what counts
  // here is another record of the case.
  return std::any_of(marked->begin(), marked->end(),
                     [here](const std::pair<std::uint32_t, bool>& m) { return m.first != here && m.second; });
}

// What the referral rules need to know of the record.
struct Referral {
  std::string code;          // NPR_MO, trimmed
  xbase::Date date;          // NPR_DATE
  bool home = false;         // a referring МО of the home region
  int local = -1;            // its local code, -1 for another region
  std::string detail;        // "(Npr_MO='...') "
  std::string date_suffix;   // "(Npr_Date=...)"
};

// The referral is where it belongs: planned 24-hour care, day hospital, a
// case with cancer, and from 202311 outpatient visits of polyclinic files.
bool referral_belongs(const CheckArgs& a) {
  // LDS_ONKO2 must already be set for this record, which PCHNPR_MO does before it gets here.
  const int form = a.rec.n("FOR_POM"_f);
  return (a.loop.usl_ok == 1 && form == 3) || a.loop.usl_ok == 2 || a.ctx.record.LDS_ONKO2 ||
         (a.report_period() >= "202311" && a.ctx.run.NVID == 1 && a.loop.usl_ok == 3);
}

void referral_error(CheckArgs& a, const Referral& r, int code, const std::string& suffix = {}) {
  if (code != 0) report(a, Finding::error(code, r.detail + suffix));
}

// The referral by the kind of the record, once the register knows the МО.
Status referral_by_kind(CheckArgs& a, const Referral& r) {
  // The first matching kind decides: NVID 3, NVID 4, LKDC, then records where a referral belongs.
  // What is left has no place for a referral and gets 1583 or 1582.
  const int nvid = a.ctx.run.NVID, own = a.rec.n("COD_LPU"_f);
  const bool dated = !r.date.empty(), lmtr = a.ctx.run.LMTR;
  if (nvid == 3) {
    if (dated && (r.home || !lmtr))
      referral_error(a, r, status_code(FCHECKLPU(a, r.local, 4, r.date),
                                       {{1, 1147}, {2, 1148}, {5, 1540}, {6, 672}, {8, 1562}, {9, 1595}}, 0));
  } else if (nvid == 4) {
    // For NVID 4 a referral is accepted just for an evacuation from a home-region МО.
    if (!(a.ctx.record.LEVAC && r.home)) referral_error(a, r, 1150);
  } else if (a.ctx.record.LKDC) {
    if (!r.home) {
      if (!lmtr) referral_error(a, r, 1153);
    } else if (r.local != own) {
      if (dated)
        referral_error(a, r, status_code(FCHECKLPU(a, r.local, 2, r.date), {{1, 1147}, {2, 1148}, {3, 1470}, {4, 1151}}, 1127),
                       r.date_suffix);
    } else if (a.loop.period >= "202305") {
      // The record's own МО skips FCHECKLPU, which would have set LMASTER_FROM, so from 202305 the
      // value is taken from LMASTER2.
      a.ctx.record.LMASTER_FROM = a.ctx.record.LMASTER2;
    }
  } else if (referral_belongs(a)) {
    if (r.home && r.local != own && dated)
      referral_error(a, r, status_code(FCHECKLPU(a, r.local, 5, r.date), {{1, 1147}, {2, 1148}}, 1126), r.date_suffix);
  } else {
    // The bracket opened here is closed by both variants of the reason below.
    const std::string form = "(For_Pom=" + num_trim(a.rec.n("FOR_POM"_f));
    const std::string why = xbase::alltrim(a.rec.raw("GUID2"_f)).empty()
                                ? std::string(", Ds_Onk=0)")
                                : std::string(", в зак.случае нет ни одной записи с установленным признаком подозрения на "
                                              "ЗНО (Ds_Onk=1)) или диагнозом ЗНО"_cp);
    referral_error(a, r, nvid == 1 ? 1583 : 1582, form + why);
  }
  return ok_status();
}

// No referring МО where the record's kind needs one.
void referral_missing(CheckArgs& a, const std::string& detail) {
  const int nvid = a.ctx.run.NVID, usl_ok = a.loop.usl_ok, form = a.rec.n("FOR_POM"_f);
  // The first match decides, so evacuation is reported as 1124 even in an NVID 3 file. Kinds not
  // listed need no referring МО and pass silently.
  if (a.ctx.record.LEVAC) report(a, Finding::error(1124, detail));
  else if (nvid == 3) report(a, Finding::error(1125, detail));
  else if (a.ctx.record.LKDC) report(a, Finding::error(1472, detail));
  else if ((nvid == 1 || nvid == 2) && ((usl_ok == 1 && form == 3) || usl_ok == 2))
    report(a, Finding::error(1473, detail + " (For_Pom=" + num_trim(form) + ")"));
}

}  // namespace

Status PCHNPR_MO(CheckArgs& a) {
  // Must come first: referral_belongs relies on LDS_ONKO2, which is also set when NPR_MO turns out
  // empty.
  auto cancer = case_with_cancer(a);
  if (!cancer) return cancer.take_error();
  a.ctx.record.LDS_ONKO2 = *cancer;
  Referral r;
  r.detail = "(Npr_MO='" + a.rec.raw("NPR_MO"_f) + "') ";
  if (a.rec.empty("NPR_MO"_f)) return referral_missing(a, r.detail), ok_status();
  r.code = std::string(xbase::alltrim(a.rec.raw("NPR_MO"_f)));
  r.date = a.rec.date("NPR_DATE"_f);
  r.date_suffix = "(Npr_Date=" + dmy(r.date) + ")";
  const bool f032 = a.report_period() >= "202211";
  const std::string_view reg = f032 ? "F032" : "F003";
  // A code that is not six characters long counts as unknown without asking the register.
  auto known = r.code.size() == 6 ? a.ref.classifier_has(reg, r.code) : Result<bool>(false);
  if (!known) return known.take_error();
  if (!*known) return referral_error(a, r, f032 ? 1915 : 1146), ok_status();
  const std::string& region = a.ctx.run.home_region;
  // The region is compared as a prefix. With region "50", code "500123" is a home МО, its rest is
  // "0123" and its local code 123. An empty home region makes no МО a home one.
  r.home = !region.empty() && r.code.compare(0, region.size(), region) == 0;
  if (!r.home) {
    if (r.date.empty()) return ok_status();
    app::CheckRuleQuery q;
    q.report_period = a.report_period();
    // The exemption suppresses just the validity error on the date; the code must still be known
    // to the register.
    const bool exempt = a.ctx.run.LMTR && a.ref.rules.holds("NPRDT_MO", a.rec.n("COD_LPU"_f), q);
    auto valid = a.ref.mo_register_valid(reg, r.code, r.date);
    if (!valid) return valid.take_error();
    if (!*valid && !exempt) referral_error(a, r, f032 ? 1916 : 1152, r.date_suffix);
  } else {
    const std::string rest = r.code.substr(region.size());
    r.local = std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }) ? std::stoi(rest) : 0;
  }
  // Another region's МО is stored as -1, and the write happens before the rules by kind, whatever
  // they report.
  if (a.rec.has("LPU_FROM"_f)) LORGIS_TRY(a.rec.put("LPU_FROM"_f, xbase::Value(r.local)));
  return referral_by_kind(a, r);
}

Status PCHPODR(CheckArgs& a) {
  const std::string detail = "(Podr=" + num_trim(a.rec.n("PODR"_f)) + ")";
  const bool filled = !a.rec.empty("PODR"_f);
  // A department belongs to NVID 2 records with usl_ok 1; elsewhere a filled PODR is the error,
  // not an empty one.
  if (a.loop.usl_ok != 1 || a.ctx.run.NVID != 2) {
    if (filled) report(a, Finding::error(1159, detail));
    return ok_status();
  }
  if (a.loop.detail != 0) return ok_status();
  if (!filled) return report(a, Finding::error(1453, detail)), ok_status();
  // Without both department tables the check ends once PODR is known to be filled.
  if (a.ref.OTD == nullptr || a.ref.PROTD == nullptr) return ok_status();
  const int mo = a.rec.n("COD_LPU"_f), dept = a.rec.n("PODR"_f);
  const xbase::Date end = a.rec.date("DATE_END"_f);
  auto found = a.ref.department(mo, dept, end);
  if (!found) return found.take_error();
  if (!found->valid) {
    // A department that is not listed gets 1160; one listed but out of its period gets 1450 with
    // the dates.
    if (!found->listed) return report(a, Finding::error(1160, detail)), ok_status();
    report(a, Finding::error(1450, detail + std::string(" (период действия отделения с "_cp) + dmy(found->begin) +
                                       std::string(" по "_cp) + dmy(found->end) + ")"));
    return ok_status();
  }
  // Without a specialty row, profile and type are 0 and the bed lookup is still made with them.
  const int profile = a.loop.doc ? a.loop.doc.n("IDK_PR") : 0, typed = a.loop.doc ? a.loop.doc.n("TYPED") : 0;
  auto fits = a.ref.department_bed(dept, profile, typed, end);
  if (!fits) return fits.take_error();
  if (!*fits)
    report(a, Finding::error(1451, detail + ", (IdK_Pr=" + num_trim(profile) + ", TypeD=" + num_trim(typed) + ")"));
  return ok_status();
}

}  // namespace lorgis::import
