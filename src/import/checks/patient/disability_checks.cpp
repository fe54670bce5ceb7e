// Disability group (INV) and referral to medico-social examination (MSE)
// of polyclinic visits.
#include <string>

#include "app/packed_text_numbers.h"
#include "import/checks/hospital/hospital_fields.h"
#include "text/cp866.h"

namespace lorgis::import {

namespace {

using S = std::string;

// A non-urgent, non-dialysis treatment visit at places 1-2.
bool treatment_visit(const CheckArgs& a) {
  return a.ctx.run.NVID == 1 && (a.loop.place == 1 || a.loop.place == 2) && a.loop.purpose == S("Л "_cp) &&
         !a.ctx.record.LNEOTLOG && !a.ctx.record.LDIAL;
}

}  // namespace

Status PCHINV(CheckArgs& a) {
  const S inv = a.rec.trim("INV"_f);
  if (inv.empty()) return {};
  const S d = "(Inv=" + a.rec.text("INV"_f) + ")";
  // "0" says there is no disability group: files fill it on every record,
  // so it is no disability attribute on records that may not carry one.
  if (!treatment_visit(a)) {
    if (inv != "0") report(a, Finding::error(1009, d));
    return {};
  }
  if (inv.size() != 1 || inv[0] < '0' || inv[0] > '4') return report(a, Finding::error(1008, d)), Status{};
  if (inv == "0") return {};
  const xbase::Date born = a.rec.date("DATE"_f), post = a.rec.date("DATE_POST"_f);
  if (born.empty() || post.empty()) return {};
  const bool child = app::FCALAGE(born, post) < 18;
  if (child && inv != "4")
    report(a, Finding::error(1535, d));
  else if (!child && inv == "4")
    report(a, Finding::error(1534, d));
  return {};
}

Status PCHMSE(CheckArgs& a) {
  const int mse = a.rec.n("MSE"_f);
  if (mse == 0) return {};
  const S d = "(Mse=" + shown_trimmed(a.rec, "MSE") + ")";
  const bool allowed = treatment_visit(a) || a.loop.place == 6 || a.ctx.run.NVID == 2;
  if (!allowed) return report(a, Finding::error(a.ctx.run.NVID == 1 ? 1053 : 1054, d)), Status{};
  if (mse != 1) return report(a, Finding::error(1055, d)), Status{};
  const S inv = a.rec.trim("INV"_f);
  const bool single = a.loop.obr_vis == 0 || a.rec.n("CNT_VISIT"_f) < 2;
  if (single && !inv.empty() && inv != "0")
    report(a, Finding::error(1056, "(Inv=" + inv + ") " + "(Cnt_Visit=" + shown_trimmed(a.rec, "CNT_VISIT") + ") " + d));
  return {};
}

}  // namespace lorgis::import
