// SNQTOUET: the over-plan dental deduction and the row that takes the
// other-financing sums.
#include "certificates/settlement/dental_over_plan.h"

#include <cstdlib>

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "certificates/engine/financing_order.h"
#include "certificates/settlement/methodology.h"
#include "certificates/engine/statement_reader.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::certificates {

namespace {

// Numbers are padded with blanks on the left to the width of the index key, so a wrong width makes
// the seek miss.
std::string key_part(int v, int width) { return xbase::str(static_cast<double>(v), width, 0); }

// A missing table or a failed seek counts as no record and leaves the value untouched; a field
// that cannot be read gives 0. The field name may be null when no value is asked for.
bool record_exists(storage::WorkArea* area, const std::string& key, Fixed* value, const char* field) {
  if (!area) return false;
  app::PositionGuard guard(*area, 1);
  if (!guard.status().ok() || !area->seek_key(key).ok() || !area->found()) return false;
  if (value) {
    auto v = app::read_num(*area, field);
    *value = v.ok() ? to_fixed(*v) : 0;
  }
  return true;
}

// The dental rows of the МО month with an empty treatment date.
Status add_month(storage::Workspace& ws, const app::AppSettings& settings, int mo, int month, int year,
                 DentalQuarter& q) {
  // Overwritten by the call below, which picks the index order that fits the table it returns.
  int order = 3;
  storage::WorkArea* ved = methodology_statements(ws, settings, mo, month, order);
  if (!ved) return ok_status();
  const char letter = std::string("У"_cp)[0];
  app::PositionGuard guard(*ved, order);
  LORGIS_TRY(guard.status());
  StatementReader reader(*ved, nullptr);
  // The soft seek may stop on a later key, so the loop checks МО, month, place and purpose letter
  // itself and ends at the first row outside the group.
  LORGIS_TRY(ved->seek_key(key_part(mo, 4) + key_part(month, 2) + key_part(7, 2) + letter, true));
  StatementValues r;
  while (!ved->eof()) {
    if (reader.npplpu() != mo || reader.month() != month || reader.place() != 7) break;
    const std::string purpose = reader.purpose();
    if (purpose.empty() || purpose[0] != letter) break;
    reader.read(r);
    if (r.date_lech.empty()) {
      for (const PopulationValues& p : r.pop) {
        q.sum += p.sum_k;
        q.all += p.uet_all;
        if (year >= 2009 && !uninsured_key(p.smofin)) q.insured += p.uet_all;
      }
    }
    LORGIS_TRY(ved->skip(1));
  }
  return guard.restore();
}

}  // namespace

// Expects the last month of a quarter: month 6 reads 4, 5 and 6. From 2009 a month not financed
// adds no rows, yet its plan still counts; without the callback no month is financed.
Result<DentalQuarter> dental_quarter(storage::Workspace& ws, const app::AppSettings& settings,
                                     const DentalOverPlanCall& c) {
  DentalQuarter q;
  const int year = std::atoi(settings.CSETYEAR.c_str());
  for (int m = c.month - 2; m <= c.month; ++m) {
    Fixed plan = 0;
    if (record_exists(ws.find("PLANM"), settings.CSETYEAR + key_part(c.mo, 4) + key_part(m, 2), &plan, "UET_ALL"))
      q.planned += plan;
    if (year >= 2009 && !(c.financed && c.financed(c.mo, m))) continue;
    LORGIS_TRY(add_month(ws, settings, c.mo, m, year, q));
  }
  // Before 2009 add_month leaves the insured units at 0, so all units stand in for them.
  if (year < 2009) q.insured = q.all;
  return q;
}

// Sum 1000, all 300, insured 240 and plan 200 give 3.33 x 40 = 133.2, or 133 without decimals.
// With non-negative units, passing the test means the divisor is above 0.
Fixed dental_deduction(const DentalQuarter& q, int decimals) {
  if (q.insured <= q.planned) return 0;
  return mul_round(div_round(q.sum, q.all, 2), q.insured - q.planned, decimals);
}

Status SNQTOUET(storage::Workspace& ws, const app::AppSettings& settings, const DentalOverPlanCall& c,
                CertTable& table, const CertRow& tmpl, const FinancingNames& names) {
  const std::string period = settings.CSETYEAR + xbase::strzero(c.month, 2, 0);
  const int shift = old_layout_shift(period);
  // The deduction's column moves with the layout of the period.
  const int slot = 15 - shift;
  CertSide& side = table.side(c.side);
  // Periods are "YYYYMM" text, so comparing them as strings follows the calendar.
  if (c.month % 3 == 0 && !side.empty() && period != "201012" && period <= "201203") {
    auto q = dental_quarter(ws, settings, c);
    if (!q) return q.take_error();
    if (q->insured > q->planned) side[0].column(slot) = dental_deduction(*q, c.decimals);
  }
  if (std::atoi(settings.CSETYEAR.c_str()) < 2010) return ok_status();
  const bool other = record_exists(ws.find("OTHER"), settings.CSETYEAR + key_part(c.mo, 4) + key_part(c.month, 2),
                                   nullptr, nullptr);
  // Reads the column rather than the result above, so a deduction already on the total row opens
  // the financing row in any month.
  const bool deducted = !side.empty() && side[0].column(slot) > 0;
  if (!((other && c.side == 2) || deducted)) return ok_status();
  const std::string key(period >= "201012" ? "53_2_53" : " 3_2_ 3");
  FADDVED(1, table, c.side, key, tmpl, c.mo_name, names);
  return ok_status();
}

}  // namespace lorgis::certificates
