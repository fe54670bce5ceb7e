// FSPRAVSTOM: the dental row of an МО month.
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "certificates/settlement/dental_over_plan.h"
#include "certificates/engine/financing_order.h"
#include "certificates/form11/form11.h"
#include "certificates/settlement/methodology.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::certificates {

namespace {

constexpr int kDentalPlace = 7;

// Pads with spaces, unlike the zero-filled month of `period`: МО 57 and month 3 give "  57" and "
// 3". The PLANM key needs this fixed width.
std::string key_part(int v, int width) { return xbase::str(static_cast<double>(v), width, 0); }

// PLANM's UET_ALL of the МО month, nothing when the month has no record.
std::optional<Fixed> planned_units(storage::Workspace& ws, const std::string& year, int mo, int month) {
  storage::WorkArea* planm = ws.find("PLANM");
  if (!planm) return std::nullopt;
  // Switches to order 1 for the seek and puts the table's order and place back on every way out.
  app::PositionGuard guard(*planm, 1);
  if (!guard.status().ok() || !planm->seek_key(year + key_part(mo, 4) + key_part(month, 2)).ok() || !planm->found())
    return std::nullopt;
  auto v = app::read_num(*planm, "UET_ALL");
  return v.ok() ? to_fixed(*v) : 0;
}

}  // namespace

Result<std::optional<DentalRow>> FSPRAVSTOM(const DentalEnv& env, int pass, int mo, const std::string& name,
                                            int month) {
  std::optional<DentalRow> row;
  // The row comes into being with the first plan or sum found, so an empty `row` at the end means
  // there was neither.
  auto made = [&]() -> DentalRow& {
    if (!row) row = DentalRow{name, {}};
    return *row;
  };
  const std::string& year = env.settings.CSETYEAR;
  const std::string period = year + xbase::strzero(month, 2, 0);
  const bool insured_only = std::atoi(year.c_str()) >= 2009;
  const bool financed = env.financed && env.financed(mo, month);
  std::vector<int> numbers{mo};
  // An МО can be recorded under a second number; 0 means it has none. Plan and statements of both
  // numbers go into the same row.
  if (const int second = env.rules.second_number(env.rules.methodology_numbers, mo, period)) numbers.push_back(second);
  const char letter = std::string("У"_cp)[0];
  for (int number : numbers) {
    if (pass != 2)
      if (auto plan = planned_units(env.ws, year, number, month)) made()[2] += *plan;
    // Without financing the statements are passed over, but a plan found above still makes a row.
    if (!financed) continue;
    int order = 3;
    storage::WorkArea* ved = methodology_statements(env.ws, env.settings, number, month, order);
    if (!ved) continue;
    LORGIS_TRY(walk_place_purpose(*ved, env.ws.find("DOC"), order, number, month, kDentalPlace, letter,
                                  [&](const StatementValues& r) {
                                    // Pass 1 keeps records with an empty `date_lech`, pass 2 those
                                    // with a date: an empty date in pass 1 compares true with true
                                    // and goes on.
                                    if (r.date_lech.empty() != (pass == 1)) return;
                                    for (const PopulationValues& p : r.pop) {
                                      if ((insured_only && uninsured_key(p.smofin)) || p.summa == 0) continue;
                                      DentalRow& d = made();
                                      d[5] += p.sum_k;
                                      d[3] += p.uet_all;
                                    }
                                  }));
  }
  if (!row) return row;
  DentalRow& d = *row;
  // Rounded once, after both numbers are added: 10.4 and 10.4 give 21, where rounding each first
  // would give 20.
  d[5] = fround(d[5], 0);
  // The deduction for work above the quarter's plan, under the МО's own
  // number, at the quarter ends of a non-fund-holder.
  const bool holder = env.fund_holder && env.fund_holder(mo, period, 0);
  // Periods are six-digit year and month texts, so comparing them as text follows the calendar.
  // Month 6 of 2011, "201106", qualifies; "201012" and anything after "201203" does not.
  if (!holder && pass != 2 && month % 3 == 0 && period != "201012" && period <= "201203") {
    DentalOverPlanCall call;
    call.month = month;
    call.mo = mo;
    call.mo_name = name;
    call.financed = env.financed;
    auto q = dental_quarter(env.ws, env.settings, call);
    if (!q) return q.take_error();
    // With 120 units against a plan of 100, slot 4 gets 20. At or below the plan slots 4 and 6
    // stay zero and the sum paid equals the statement sum.
    if (q->insured > q->planned) {
      d[4] = q->insured - q->planned;
      d[6] = dental_deduction(*q, 0);
    }
  }
  d[7] = d[5] - d[6];
  return row;
}

}  // namespace lorgis::certificates
