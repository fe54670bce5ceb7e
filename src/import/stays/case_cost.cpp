// FSUMKSG: the cost of a bed's billing group, used only to order the beds
// of a stay from 01.10.2024.
#include "import/stays/case_split.h"

#include <utility>

#include "import/stays/group_cost.h"
#include "import/sums_lookups.h"
#include "import/money/tariff_size.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// The size question of a bed of the stay (the record view stands on it):
// the bed's own facts with the case's result, bed days and payment kind.
Result<TariffSizeCase> bed_size_case(CheckArgs& a, const KsgBedRow& row, xbase::Date d, int mode, int rslt,
                                     int cod_prer, int stac_id, double bed_days, int ksg_oplat) {
  auto question = record_size_case(a, mode, row.ksg, ksg_oplat);
  if (!question) return question.take_error();
  TariffSizeCase& c = *question;
  c.cod_prer = cod_prer;
  c.rslt = rslt;
  c.stac_id = stac_id;
  c.bed_days = static_cast<int>(bed_days);
  c.guid1 = row.guid1;
  c.date_end = d;
  c.hmp = false;
  c.detail = 0;
  c.ksg_bed = true;
  // The record's question holds the drug mode of the group on the
  // record's case end date: worked out again only for another date.
  if (d != a.ctx.record.DDATE_END) {
    auto drug_mode = size_drug_mode(a, row.ksg, d);
    if (!drug_mode) return drug_mode.take_error();
    c.drug_mode = *drug_mode;
  }
  // The record's question is not asked again: its texts move on.
  return std::move(c);
}

}  // namespace

Result<double> FSUMKSG(CheckArgs& a, const KsgBedRow& row, xbase::Date d, int mode, int rslt, int cod_prer,
                       int stac_id, double bed_days, int ksg_oplat) {
  LORGIS_TRY(a.rec.area().go_to(row.recno));
  auto question = bed_size_case(a, row, d, mode, rslt, cod_prer, stac_id, bed_days, ksg_oplat);
  if (!question) return question.take_error();
  const TariffSizeResult size = DEFSIZETAR(a.ref.sizes, *question);
  if (size.finding) report(a, *size.finding);
  if (size.percent == 0) {
    report(a, Finding::error(mode == 3 ? 2171 : 2172, std::string("запись койки #"_cp) + num_trim(row.recno) + " " +
                                                          row.guid1 + ", Ksg=" + xbase::str(row.ksg, 3, 0)));
    return 0.0;
  }
  if (xbase::alltrim(a.rec.raw_view("LVL"_f)).empty()) {
    const std::string month = xbase::dtos(d).substr(0, 6);
    if (auto lvl = PDEFLVL(a.ctx.file.ACATEGORY, month, a.rec.n("USL_OK"_f), 0, 0))
      LORGIS_TRY(a.rec.put("LVL"_f, xbase::Value(*lvl)));
  }
  return bed_group_cost(a, d, row.kpg, row.ksg, stac_id, size.percent, 10);
}

}  // namespace lorgis::import
