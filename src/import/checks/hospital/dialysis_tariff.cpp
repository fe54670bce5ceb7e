// PDOPTARIF: the additional tariff TARIF_DOP. A haemodialysis service of a
// local file (day hospital or place 1) states the tariff DTAR gives its МО
// and specialty in the month of the case end; every other record leaves
// the field empty.
#include "import/checks/hospital/dialysis_checks.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;

S detail(double tarif_dop, const S& suffix = {}) { return "(TARIF_DOP=" + money_trim(tarif_dop) + suffix + ")"; }

bool haemodialysis_service(const CheckArgs& a) {
  return a.ctx.record.LDIAL && a.rec.n("DIAL"_f) == 1 && a.loop.detail == 3 && !a.ctx.run.LMTR &&
         (a.loop.usl_ok == 2 || a.loop.place == 1);
}

// The row of DTAR valid on the case end, null when none is.
RowRef tariff_row(const CheckArgs& a) {
  const xbase::Date end = a.ctx.record.DDATE_END;
  if (end.empty()) return {};
  const S code = xbase::str(a.rec.n("COD_LPU"_f), 4, 0) + xbase::str(a.rec.n("COD_SPEC"_f), 4, 0);
  RowRef row = a.ref.DTAR.seek_month(code, xbase::dtos(end).substr(0, 6));
  if (!row || row.n("COD_LPU") != a.rec.n("COD_LPU"_f) || row.n("COD_SPEC") != a.rec.n("COD_SPEC"_f)) return {};
  const xbase::Date last = row.date("DATE_END");
  if (!(row.date("DATE_TAR") <= end) || (!last.empty() && last < end)) return {};
  return row;
}

}  // namespace

Status PDOPTARIF(CheckArgs& a) {
  const double tarif_dop = a.rec.num("TARIF_DOP"_f);
  const bool filled = !a.rec.empty("TARIF_DOP"_f);
  if (!haemodialysis_service(a)) {
    if (filled) report(a, Finding::error(1424, detail(tarif_dop)));
    return ok_status();
  }
  RowRef row = tariff_row(a);
  if (!row) {
    if (filled) report(a, Finding::error(1649, detail(tarif_dop)));
    return ok_status();
  }
  if (!filled) {
    report(a, Finding::error(1648));
    return ok_status();
  }
  LORGIS_TRY(a.rec.put("DATE_TAR_D"_f, xbase::Value(row.date("DATE_TAR"))));
  const double tarif = row.num("TARIF");
  if (money_trim(tarif) != money_trim(tarif_dop))
    report(a, Finding::error(652, detail(tarif_dop, S(", д.б. "_cp) + money_trim(tarif))));
  return ok_status();
}

Status dialysis_additional_tariff(CheckArgs& a) {
  if (!a.loop.period_usable) return ok_status();
  return PDOPTARIF(a);
}

}  // namespace lorgis::import
