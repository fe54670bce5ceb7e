// The МО a record names besides its own.
#include "import/record_mo_codes.h"

namespace lorgis::import {

Status PCHNPR_DATE(CheckArgs& a) {
  const xbase::Date npr = a.rec.date("NPR_DATE");
  const std::string npr_mo = "(Npr_MO=" + a.rec.raw("NPR_MO") + ")";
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
  if (a.ctx.run.NVID == 4 && npr != beg) report(a, Finding::error(1157, head));
  const xbase::Date post = a.rec.date("DATE_POST");
  if (!post.empty() && npr > post) report(a, Finding::error(1585, head + " (Date_Post=" + dmy(post) + ")"));
  return ok_status();
}

}  // namespace lorgis::import
