// The specialty and ambulance crew checks of the first loop steps.
#include "import/checks/record/driver_checks.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

// Concerns only LMTR runs of file kind 2. An MO row that is not found, or that has an end date,
// passes.
Status check_state_mo_mtr(CheckArgs& a) {
  if (!a.ctx.run.LMTR || a.ctx.run.NVID != 2) return ok_status();
  RowRef mo = a.ref.mo_row();
  if (mo && mo.text("OKFS") == "12" && mo.date("DATE_END").empty()) report(a, Finding::error(1679));
  return ok_status();
}

// Besides testing the crew, this fills crew_name and appends the crew's tags to CPARAM_EX, the
// same text that check_case_dates searches.
Status check_ambulance_crew(CheckArgs& a) {
  if (a.ctx.run.NVID != 4) return ok_status();
  if (a.rec.empty("SP_SPEC"_f)) {
    report(a, Finding::error(770));
    return ok_status();
  }
  const xbase::Date end = a.rec.date("DATE_END"_f);
  // The missing end date gets its error 293 in check_case_dates.
  if (end.empty()) return ok_status();
  const int crew = a.rec.n("SP_SPEC"_f);
  RowRef row = a.ref.SP_SPEC.seek_month(xbase::str(crew, 3, 0), xbase::dtos(end).substr(0, 6));
  // The code is compared again after the seek, so a row of another crew counts as not found.
  if (!row || row.n("CODE") != crew) {
    report(a, Finding::error(769));
    return ok_status();
  }
  ImportRecord& r = a.ctx.record;
  a.loop.crew_name = row.text("NAME");
  const std::string crew_tags(xbase::alltrim(row.raw("PARAM_EX")));
  r.CPARAM_EX += crew_tags;
  const xbase::Date beg = a.ref.SP_SPEC.begin(row), fin = a.ref.SP_SPEC.end(row);
  // The seek was by month only. A row that begins on the 15th can be found for a case ended on the
  // 10th, so the exact days are tested here.
  if (beg > end || (!fin.empty() && fin < end)) {
    std::string detail = std::string("(д/нач.действия "_cp) + dmy(beg);
    if (!fin.empty()) detail += std::string(", д/оконч.действия "_cp) + dmy(fin);
    report(a, Finding::error(769, detail + ")"));
    return ok_status();
  }
  const bool crew_evac = has_tag(crew_tags, "{EVAC=1}");
  const std::string own_tag = "{SP_SPEC=" + std::string(xbase::alltrim(xbase::str(crew, 3, 0))) + "}";
  // An ordinary case must not have an EVAC crew; an LEVAC case needs one, and also the crew's own
  // tag, such as {SP_SPEC=12}, in the joined tags.
  if ((!r.LEVAC && crew_evac) || (r.LEVAC && (!crew_evac || !has_tag(r.CPARAM_EX, own_tag))))
    report(a, Finding::error(864, "(Sp_Spec=" + a.rec.shown("SP_SPEC"_f) + " '" + a.loop.crew_name + "')"));
  return ok_status();
}

Status check_over_base_mtr(CheckArgs& a) {
  if (!a.ctx.run.LMTR) return ok_status();
  if (a.ctx.run.NVID != 4 && a.rec.n("OVER_BASE"_f) != 0)
    report(a, Finding::error(866));
  else if (a.ctx.record.LCOVID19)
    report(a, Finding::error(1876));
  return ok_status();
}

}  // namespace lorgis::import
