// The МО a record names besides its own.
#include "import/record_mo_codes.h"

#include "app/packed_text_numbers.h"
#include "app/reference_lookups.h"
#include "import/fragment_reader.h"
#include "import/result_checks.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace lorgis::import {

namespace {

// The МО's inclusion window on a date (DEFLPU_BE), from the copy of LPU
// when the driver supplied no lookup.
std::pair<xbase::Date, xbase::Date> inclusion_window(CheckArgs& a, RowRef mo, int code, xbase::Date date) {
  // The lookup's answer wins; if it has none, the dates of the LPU row serve.
  if (a.ref.inclusion_window) {
    auto w = a.ref.inclusion_window(code, date);
    if (w) return *w;
  }
  return {mo.date("DATE_BEG"), mo.date("DATE_END")};
}

// A children's МO (DEFLPU_AGE 1) and a patient older than 18 on the date.
bool child_mo_for_adult(CheckArgs& a, RowRef mo, int code, xbase::Date date) {
  // A date of 15 August 2023 gives "202308". The run's month serves only the lookup, since an
  // empty date makes the result false below.
  const std::string period = date.empty() ? a.ctx.run.CYEARMONTH : xbase::dtos(date).substr(0, 6);
  int age_kind = mo.n("AGE");
  if (a.ref.lpu_age) {
    auto k = a.ref.lpu_age(code, period);
    // A lookup that fails counts as kind 0, so the МО is not taken for a children's one, whatever
    // AGE in its row says.
    age_kind = k ? *k : 0;
  }
  const xbase::Date born = a.rec.date("DATE");
  // An age of exactly 18 still passes; 19 does not.
  return age_kind == 1 && !born.empty() && !date.empty() && app::FCALAGE(born, date) > 18;
}

// The financing end of an МО: FIN_END, else the day before the month of
// its DATE_END.
bool financed(RowRef mo, xbase::Date date) {
  if (!mo.flag("FOMC")) return false;
  xbase::Date end = mo.date("FIN_END");
  // A DATE_END of 15 August 2023 gives an end of 31 July 2023.
  if (end.empty() && !mo.date("DATE_END").empty()) end = xbase::add_days(xbase::bom(mo.date("DATE_END")), -1);
  // With neither date filled the financing is open-ended; the last day itself still counts.
  return end.empty() || date <= end;
}

}  // namespace

// Gives 0 when the МО fits, else the status of the first test it fails, so the order of the tests
// decides what is reported. Modes 2 and 7 test financing, the other modes the inclusion window,
// and of those only mode 4 goes on to age and type. Callers turn the status into their own error
// codes.
int FCHECKLPU(CheckArgs& a, int code, int mode, xbase::Date date) {
  // Comes before the search in LPU: a code among the parents gives 1 even if LPU has a row for it.
  if (a.ref.lpu_parents.count(code) != 0) return 1;
  RowRef mo = a.ref.LPU.find(xbase::str(code, 4, 0));
  if (!mo) return 2;
  if (mode == 2 || mode == 7) {
    if (!financed(mo, date)) return 3;
    if (mode == 7) return mo.flag("TYPE2") ? 0 : 7;
    // Left for later checks of the record. It is written only in mode 2 and only past the tests
    // above; otherwise the former value stays.
    a.ctx.record.LMASTER_FROM = mo.flag("MASTER");
    if (!mo.flag("MASTER") && !a.ref.rules.holds("MASTER_EXC", code)) return 4;
    // The age is taken on the record's NPR_DATE, not on the `date` passed in, which served the
    // financing test.
    return child_mo_for_adult(a, mo, code, a.rec.date("NPR_DATE")) ? 6 : 0;
  }
  const auto [begin, end] = inclusion_window(a, mo, code, date);
  // An empty start means not included, an empty end means still included; both boundary days
  // belong to the window.
  if (begin.empty() || begin > date || (!end.empty() && end < date)) return 5;
  if (mode != 4) return 0;
  const bool covid_test = a.rec.n("COD_LPU") == code && has_tag(a.ctx.record.CPARAM_EX, "{CV19PCR=1}") &&
                          a.ref.rules.holds("CV19PCR_MO", code);
  // The test exemption lifts only the age limit; the type flags below are still required.
  if (!covid_test && child_mo_for_adult(a, mo, code, date)) return 6;
  if (a.loop.usl_ok == 3 && !mo.flag("TYPE1")) return 8;
  if (a.loop.usl_ok == 1 && !mo.flag("TYPE2")) return 9;
  return 0;
}

Status PCHNPR_DATE(CheckArgs& a) {
  const xbase::Date npr = a.rec.date("NPR_DATE");
  const std::string npr_mo = "(Npr_MO=" + a.rec.raw("NPR_MO") + ")";
  // Date and МО go together: either one without the other is an error. Without a date there is
  // nothing further to compare.
  if (npr.empty()) {
    if (!a.rec.empty("NPR_MO")) report(a, Finding::error(1141, "(Npr_Date=" + dmy(npr) + ") " + npr_mo));
    return ok_status();
  }
  const std::string head = "(Npr_Date=" + dmy(npr) + ") ";
  if (a.rec.empty("NPR_MO")) report(a, Finding::error(1135, head + npr_mo));
  const xbase::Date born = a.rec.date("DATE");
  if (!born.empty() && npr < born) report(a, Finding::error(1564, head));
  const xbase::Date beg = a.rec.date("DATE_BEG");
  if (a.ctx.run.NVID == 3 && !beg.empty() && npr > beg) report(a, Finding::error(1136, head));
  // Kind 4 needs the very day of DATE_BEG, so an empty DATE_BEG is reported here, while for kind 3
  // it skips the comparison.
  if (a.ctx.run.NVID == 4 && npr != beg) report(a, Finding::error(1157, head));
  const xbase::Date post = a.rec.date("DATE_POST");
  if (!post.empty() && npr > post) report(a, Finding::error(1585, head + " (Date_Post=" + dmy(post) + ")"));
  return ok_status();
}

namespace {

// The error of a status of FCHECKLPU from a table {status, code}; `other`
// for any other status but 0.
int status_code(int status, std::initializer_list<std::pair<int, int>> codes, int other) {
  if (status == 0) return 0;
  for (auto [st, code] : codes)
    if (st == status) return code;
  // With {1, 334}, {2, 335} and 1155 as `other`, status 2 gives 335 and status 5 gives 1155.
  return other;
}

}  // namespace

// Which rule applies depends on the file kind, the result of treatment and, for kind 4,
// evacuation. An empty field is an error where a destination is required, a filled one where none
// may be given.
Status PCHLPU_TO(CheckArgs& a) {
  const int to = a.rec.n("LPU_TO"), nvid = a.ctx.run.NVID, rslt = a.rec.n("RSLT");
  const bool evac = a.ctx.record.LEVAC;
  auto error = [&](int code, const std::string& text = {}) {
    // Code 0 reports nothing, so the result of status_code can be passed straight in.
    if (code != 0) report(a, Finding::error(code, (text.empty() ? text : text + " ") + "(Lpu_To=" + num_trim(to) + ")"));
  };
  const xbase::Date date = a.ctx.record.DDATE_END;
  if (a.rec.empty("LPU_TO")) {
    if (nvid == 2 && rslt == 2) error(745);
    else if (nvid == 4 && (rslt == 2 || rslt == 3)) error(341, FDEFRSLT(a));
    else if (evac && has_tag(a.ctx.record.CPARAM_EX, "{EVAC2=2}")) error(1695);
    return ok_status();
  }
  // These two values skip the МО lookup only in the branches that test no_mo; for kind 3 and for
  // evacuation they are treated like any other code.
  const bool no_mo = to == -1 || to == -2;
  if (nvid == 3) {
    error(870);
  } else if (nvid == 4 && evac) {
    if (has_tag(a.ctx.record.CPARAM_EX, "{EVAC2=1}")) error(1694);
    else error(status_code(FCHECKLPU(a, to, 7, date), {{1, 334}, {2, 335}, {3, 1309}}, 1310));
  } else if (nvid == 4) {
    // Comes before the test of RSLT, so -1 or -2 raises no 342 whatever the result is.
    if (no_mo) return ok_status();
    if (rslt != 2 && rslt != 3) error(342, FDEFRSLT(a));
    else error(status_code(FCHECKLPU(a, to, 0, date), {{1, 334}, {2, 335}}, 1155));
  } else if (nvid == 2 && rslt == 2) {
    if (no_mo) return ok_status();
    if (to == a.rec.n("COD_LPU")) return error(746, std::string("указан код МО, оказавшей МП"_cp)), ok_status();
    switch (FCHECKLPU(a, to, 3, date)) {
      case 0: break;
      case 1: error(746, std::string("указан код территории"_cp)); break;
      case 2: error(746, std::string("код МО не найден в справочнике LPU.DBF"_cp)); break;
      // In mode 3 the one status left is 5, outside the inclusion window.
      default:
        error(746, std::string("указан код МО, которая на дату окончания оказания МП исключена (или не включена) из регионального реестра МО (LPU.DBF)"_cp));
    }
  } else {
    // Reached by kind 1, and by kind 2 with a result other than 2: the field should have been
    // empty.
    error(744, FDEFRSLT(a));
  }
  return ok_status();
}

Status PCHLPU_REF(CheckArgs& a) {
  const int ref = a.rec.n("LPU_REF");
  const std::string detail = "(Lpu_Ref=" + num_trim(ref) + ")";
  if (a.rec.empty("LPU_REF")) {
    // The elements point into the text: it must outlive them.
    const std::string boards_text = a.rec.text("CONS");
    const Elements boards = read_elements(boards_text, "CONS");
    for (std::string_view b : boards.items) {
      const std::string pr = fragment_tag(b, "PR_CONS");
      if (pr == "1" || pr == "2" || pr == "3") {
        report(a, Finding::error(1554, detail + ", (Pr_Cons=" + pr + ")"));
        // One such element is enough: the record gets 1554 once at most.
        break;
      }
    }
    return ok_status();
  }
  const int detail_kind = a.rec.n("DETAIL");
  if (detail_kind == 1 || detail_kind == 2 || detail_kind == 4) {
    if (ref == -2) return ok_status();
    // The record's own МО is corrected, not rejected: the field is cleared, while `ref` keeps the
    // old code for the message.
    if (ref == a.rec.n("COD_LPU")) {
      LORGIS_TRY(a.rec.put("LPU_REF", xbase::Value(0)));
      report(a, Finding::correction(
                    std::string("Очищено поле LPU_REF (было Lpu_Ref="_cp) + num_trim(ref) + "), " +
                    std::string("т.к. в записях, отражающих осмотры специалистов по диспансеризации и мед.осмотрам, "_cp) +
                    std::string("поле заполняется только в случае привлечения специалиста из другой МО."_cp)));
      return ok_status();
    }
    // Periods are YYYYMM text, so comparing them as strings follows time: "202307" takes
    // VISIT_DATE, "202308" and later DATE_END.
    const xbase::Date visit = a.rec.date(a.report_period() >= "202308" ? "DATE_END" : "VISIT_DATE");
    const int code = status_code(FCHECKLPU(a, ref, 1, visit), {{1, 1115}, {2, 1116}}, 1156);
    if (code != 0) report(a, Finding::error(code, detail));
    return ok_status();
  }
  // Outside the examinations above, the field is accepted only for oncology or LHMP records that
  // belong to no dispensary type.
  const bool allowed =
      (a.rec.n("DS_ONK") == 1 || a.ctx.record.LDS_ONKO || a.ctx.record.LHMP) && a.loop.disp_typ == 0;
  if (allowed) {
    // Stays false when no LPUFROM is supplied, so each code that gets here is then reported as
    // 1555.
    bool from = false;
    if (a.ref.LPUFROM != nullptr) {
      auto r = app::CHLPUFROM2(*a.ref.LPUFROM, 3, "", ref, a.ctx.record.DDATE_END);
      // A failed lookup ends the check with its error instead of becoming a finding against the
      // record.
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

}  // namespace lorgis::import
