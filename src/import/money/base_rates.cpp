// Base rates of billing groups (FTARIFKSG2, PKSGTARIF) and tariffs of high-tech
// methods (PHMPTARIF), looked up by their dated keys.
#include "import/money/base_rates.h"

#include "import/kit/number_key.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Looks up dated rate rows and compares the tariff a hospital record states with them. Keys are
// numbers padded to fixed widths, so the widths here must agree with the keys of the tables. Both
// checks stop at the first finding they report; only a matching tariff reaches the end, where the
// start date of the rate and, for some records, PR are written back into the record.
NumberKey rate_key(int stac_id, int cod_spec) { return NumberKey().add(stac_id, 2).add(cod_spec, 4); }

// A sum as the details show it: 10 wide with 2 decimals, trimmed.
std::string sum_text(double v) { return std::string(xbase::alltrim(xbase::str(v, 10, 2))); }

}  // namespace

BaseRate FTARIFKSG2(const DatedCopy& ksg_bs, int stac_id, int cod_spec, xbase::Date date) {
  RowRef row = ksg_bs.find(rate_key(stac_id, cod_spec).view(), date);
  // With specialty 0 the first lookup already asked for the general row, so it is not repeated.
  if (!row && cod_spec != 0) row = ksg_bs.find(rate_key(stac_id, 0).view(), date);
  if (!row) return {};
  return {row.num("BS"), row.num("NFZ"), row.num("KOEF_PRI")};
}

Status PKSGTARIF(CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  if (!(r.LKSG || r.LDIALKSG) || !a.loop.period_usable) return ok_status();
  const bool dialysis = r.LDIALKSG;
  const double tarif = a.rec.num("TARIF"_f);
  // The stated tariff as the findings show it, made only for a finding.
  const auto t = [tarif] { return "(Tarif=" + sum_text(tarif); };
  const int ksg_oplat = a.rec.n("KSG_OPLAT"_f);
  // An empty tariff is a finding only with NVID 1, a nonzero KSG_OPLAT or a dialysis service;
  // otherwise it passes and nothing is written.
  if (a.rec.empty("TARIF"_f)) {
    if (a.ctx.run.NVID == 1 || ksg_oplat != 0 || dialysis) report(a, Finding::error(dialysis ? 1902 : 1793, t() + ")"));
    return ok_status();
  }
  if (a.ctx.run.NVID == 2 && ksg_oplat == 0 && !dialysis) {
    report(a, Finding::error(1647, t() + ")"));
    return ok_status();
  }
  // Unlike FTARIFKSG2 there is no fallback to the general row: a dialysis service whose specialty
  // has no row gets 635.
  RowRef row = a.ref.KSG_BS.find(rate_key(a.loop.stac_id, dialysis ? a.loop.cod_spec : 0).view(), r.DDATE_END);
  if (!row) {
    report(a, Finding::error(635));
    return ok_status();
  }
  const double bs = row.num("BS");
  // Compared as whole kopecks, so the binary remainder of a double is not taken for a difference.
  if (xbase::to_kopecks(tarif) != xbase::to_kopecks(bs)) {
    report(a, Finding::error(dialysis ? 1903 : 1823, t() + std::string(", д.б. "_cp) + sum_text(bs) + ")"));
    return ok_status();
  }
  LORGIS_TRY(a.rec.put("DATE_TAR"_f, xbase::Value(row.date("DATE_BEG"))));
  if (dialysis) LORGIS_TRY(a.rec.put("PR"_f, xbase::Value(100)));
  return ok_status();
}

Status PHMPTARIF(CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  if (!r.LHMP || !a.loop.period_usable) return ok_status();
  const std::string& rp = a.report_period();
  const int mo = rp < "202301" ? a.rec.n("COD_LPU"_f) : 0;
  // Three right-aligned numbers of 4, 4 and 2 places: method 12, МО 0 and hospital kind 1 give "
  // 12   0 1".
  const std::string code = xbase::str(a.rec.n("HMP_ID"_f), 4, 0) + xbase::str(mo, 4, 0) + xbase::str(a.loop.stac_id, 2, 0);
  RowRef row = r.DDATE_END->empty() ? RowRef() : a.ref.HMP_TAR.seek_month(code, xbase::dtos(r.DDATE_END).substr(0, 6));
  // The row is sought by month only, so the exact day is tested here; an empty DATE_END leaves the
  // tariff open.
  const bool valid = row && row.date("DATE_TAR") <= r.DDATE_END &&
                     (row.date("DATE_END").empty() || r.DDATE_END <= row.date("DATE_END"));
  const double tarif = a.rec.num("TARIF"_f);
  const auto t = [tarif] { return "(TARIF=" + sum_text(tarif); };
  if (!valid) {
    report(a, Finding::error(rp < "202401" ? 1645 : 2034, t() + ")"));
    return ok_status();
  }
  // Reads the row, so it may be called only once valid has been tested.
  const auto detail = [&] { return t() + std::string(", д.б. "_cp) + sum_text(row.num("TARIF")) + ")"; };
  if (a.rec.empty("TARIF"_f)) {
    report(a, Finding::error(1640, detail()));
    return ok_status();
  }
  if (xbase::to_kopecks(tarif) != xbase::to_kopecks(row.num("TARIF"))) {
    report(a, Finding::error(542, detail()));
    return ok_status();
  }
  LORGIS_TRY(a.rec.put("DATE_TAR"_f, xbase::Value(row.date("DATE_TAR"))));
  return a.rec.put("PR"_f, xbase::Value(100));
}

}  // namespace lorgis::import
