// FMETODIKA: the methodology financing of an МО month, from the statements
// of the month and the plans and norms of the index system.
#include "certificates/settlement/methodology.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "certificates/engine/financing_order.h"
#include "certificates/engine/statement_reader.h"
#include "certificates/engine/table_fields.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::certificates {

namespace {
std::string key_part(int v, int width) { return xbase::str(static_cast<double>(v), width, 0); }
}  // namespace

// The June 2006 table is used only when it holds a row of this МО and month; otherwise the general
// table serves, with order 3. The caller must open its guard with the order given back, and the
// result may be null.
storage::WorkArea* methodology_statements(storage::Workspace& ws, const app::AppSettings& settings, int mo, int month,
                                          int& order) {
  order = 3;
  if (settings.CSETYEAR == "2006" && month == 6)
    if (storage::WorkArea* june = ws.find("VED0606")) {
      app::PositionGuard guard(*june, 1);
      // The soft seek can stop on another МО or month, so both fields are checked again.
      if (guard.status().ok() && june->seek_key(key_part(mo, 4) + key_part(month, 2), true).ok() && !june->eof() &&
          app::field_num(*june, "NPPLPU") == mo && app::field_num(*june, "MONTH") == month) {
        order = 1;
        return june;
      }
    }
  return ws.find("VED");
}

// Calls visit for each row of one key group, in index order. The same row object is refilled every
// time, so a visitor has to copy what it wants to keep, and it must not move the table itself.
Status walk_place_purpose(storage::WorkArea& ved, storage::WorkArea* doc, int order, int mo, int month, int place,
                          char letter, const std::function<void(const StatementValues&)>& visit) {
  app::PositionGuard guard(ved, order);
  LORGIS_TRY(guard.status());
  StatementReader reader(ved, order == 3 ? doc : nullptr);
  LORGIS_TRY(ved.seek_key(key_part(mo, 4) + key_part(month, 2) + key_part(place, 2) + letter, true));
  StatementValues row;
  while (!ved.eof()) {
    // The soft seek lands on the first key not below the one sought, so these checks find the end
    // of the group and also the case of no rows at all.
    if (reader.npplpu() != mo || reader.month() != month || reader.place() != place) break;
    const std::string purpose = reader.purpose();
    if (purpose.empty() || purpose[0] != letter) break;
    reader.read(row);
    visit(row);
    LORGIS_TRY(ved.skip(1));
  }
  return guard.restore();
}

namespace {

using namespace meth;

// One outpatient line of the result: which places and purpose letters feed it and which plan field
// it is measured against. A purpose of 0 means there is no second letter.
struct Group {
  int number;
  std::vector<int> places;
  char purposes[2];  // first letters in code page 866 ("Л", "П"; "Д"; "Н")
  const char* plan_field;
};

// Built once, since the letters have to be converted to the code page in which the purposes are
// stored.
const std::vector<Group>& groups() {
  static const std::vector<Group> g = [] {
    const std::string l("Л"_cp), p("П"_cp), d("Д"_cp), n("Н"_cp);
    return std::vector<Group>{{1, {1, 2}, {l[0], p[0]}, "VISPOL"},
                              {2, {6}, {d[0], 0}, "VISSTPOLD"},
                              {3, {6}, {n[0], 0}, "VISSTPOLN"}};
  }();
  return g;
}

Fixed num(storage::WorkArea& a, const char* field) { return field_fixed(a, field); }

// The record of PLANY / PLANM found by its key; the table keeps its place.
template <typename Read>
bool read_plan(storage::WorkArea* area, const std::string& key, Read read) {
  // A missing table or record returns false without calling read, so the caller's variables keep
  // their state.
  if (!area) return false;
  app::PositionGuard guard(*area, 1);
  if (!guard.status().ok() || !area->seek_key(key).ok() || !area->found()) return false;
  read(*area);
  return true;
}

// Row 0 is the total and is opened together with the first group; groups follow in the order they
// are first needed. The reference holds until another row is added.
CertRow& group_row(CertSide& rows, int group, std::string_view name) {
  if (rows.empty()) {
    rows.push_back(FMASNULL(Layout::kMethodology));
    rows[0].name = std::string(name);
  }
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (rows[i][kGroup] == units(group)) return rows[i];
  CertRow r = FMASNULL(Layout::kMethodology);
  r[kGroup] = units(group);
  rows.push_back(std::move(r));
  return rows.back();
}

storage::WorkArea* statement_area(const MethodologyEnv& env, int mo, int month, int& order) {
  return methodology_statements(env.ws, env.settings, mo, month, order);
}

// The rows of one place and purpose letter with an empty treatment date.
template <typename Visit>
Status walk(storage::WorkArea& ved, storage::WorkArea* doc, int order, int mo, int month, int place, char letter,
            Visit visit) {
  return walk_place_purpose(ved, doc, order, mo, month, place, letter, [&](const StatementValues& r) {
    if (r.date_lech.empty()) visit(r);
  });
}

Status read_outpatient(const MethodologyEnv& env, CertSide& rows, int mo, std::string_view name, int month,
                       std::string_view period) {
  int order = 3;
  storage::WorkArea* ved = statement_area(env, mo, month, order);
  // From April 2009 the uninsured are left out of visits and sums alike.
  const bool insured_only = period >= "200904";
  for (const Group& g : groups()) {
    if (ved)
      for (int place : g.places)
        for (char letter : g.purposes) {
          if (letter == 0) continue;
          LORGIS_TRY(walk(*ved, env.ws.find("DOC"), order, mo, month, place, letter, [&](const StatementValues& r) {
            Fixed v = 0, s = 0, m = 0;
            for (const PopulationValues& p : r.pop) {
              if (insured_only && uninsured_key(p.smofin)) continue;
              v += p.visit;
              s += p.summa;
              m += p.sum_k;
            }
            // A statement without a sum adds nothing, not even its visits, and does not open a
            // row.
            if (s == 0) return;
            CertRow& row = group_row(rows, g.number, name);
            // For now this is a count of visits under the second purpose letter;
            // methodology_outpatient turns it into a percentage.
            if (place <= 2 && letter == g.purposes[1]) row[kActualShare] += v;
            row[kActual] += v;
            row[kStatementSum] += m;
          }));
        }
    // The plans: a group without data still gets its row when planned.
    const std::string year = env.settings.CSETYEAR;
    // Left empty when there is no record, so that a missing plan does not overwrite the row with
    // 0, as a recorded plan of 0 would.
    std::optional<Fixed> yearly, monthly, share;
    read_plan(env.ws.find("PLANY"), year + key_part(mo, 4), [&](storage::WorkArea& a) { yearly = num(a, g.plan_field); });
    read_plan(env.ws.find("PLANM"), year + key_part(mo, 4) + key_part(month, 2), [&](storage::WorkArea& a) {
      monthly = num(a, g.plan_field);
      if (g.number == 1) share = num(a, "UVP");
    });
    // The test for empty comes first because the search starts after the total row.
    const bool exists = !rows.empty() && std::any_of(rows.begin() + 1, rows.end(), [&](const CertRow& r) {
      return r[kGroup] == units(g.number);
    });
    const bool planned = (yearly && *yearly != 0) || (monthly && *monthly + share.value_or(0) != 0);
    if (!exists && !planned) continue;
    CertRow& row = group_row(rows, g.number, name);
    if (yearly) row[kPlanAverage] = *yearly;
    if (monthly) row[kPlanTask] = *monthly;
    if (share) row[kPlannedShare] = *share;
  }
  return ok_status();
}

Status read_hospital(const MethodologyEnv& env, CertSide& rows, int mo, std::string_view name, int month) {
  int order = 3;
  storage::WorkArea* ved = statement_area(env, mo, month, order);
  // Opens the single row on first use, so an МО without data or plan yields an empty result.
  auto row1 = [&]() -> CertRow& {
    if (rows.empty()) {
      rows.push_back(FMASNULL(Layout::kMethodology));
      rows[0].name = std::string(name);
    }
    return rows[0];
  };
  if (ved)
    LORGIS_TRY(walk(*ved, env.ws.find("DOC"), order, mo, month, 5, std::string("К"_cp)[0], [&](const StatementValues& r) {
      if (speciality_listed(r.nppdoctor, env.settings.CNOVOROGD)) return;
      const Fixed v = r.pop[0].visit + r.pop[1].visit;
      // Statements with a mes_id, or without visits in the first two population groups, stay out
      // of the actual figures.
      if (v == 0 || r.mes_id != 0) return;
      CertRow& row = row1();
      row[kHospActual] += v;
      row[kHospStatementSum] += r.pop[0].sum_k + r.pop[1].sum_k;
    }));
  read_plan(env.ws.find("PLANM"), env.settings.CSETYEAR + key_part(mo, 4) + key_part(month, 2),
            [&](storage::WorkArea& a) {
              const Fixed patients = num(a, "VISSTACK"), newborn = num(a, "VISNOVORK"), norm = num(a, "FEDNORMSTK");
              // A plan record of zeros does not open a row by itself, but it does fill one that
              // the statements opened.
              if (rows.empty() && patients == 0 && newborn == 0 && norm == 0) return;
              CertRow& row = row1();
              row[kHospPlanTask] = patients - newborn;
              row[kHospFederalNorm] = norm;
            });
  return ok_status();
}

}  // namespace

std::string methodology_group_name(int group) {
  switch (group) {
    case 1: return std::string("поликлиника"_cp);
    case 2: return std::string("дневной стационар"_cp);
    case 3: return std::string("стационар на дому"_cp);
    default: return {};
  }
}

// Works on the raw counts and sums left by read_outpatient, and must run once: the share is
// replaced by a percentage and the total row is added to. Coefficients are in thousandths, so 450
// is 0.45.
void methodology_outpatient(CertSide& rows, std::string_view period, bool collect) {
  if (rows.empty()) return;
  constexpr Fixed k045 = 450, k05 = 500, k02 = 200, k005 = 50, k099 = 990;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    CertRow& r = rows[i];
    r.name = "-" + methodology_group_name(static_cast<int>(r[kGroup] / kOne));
    r[kDeviation] = r[kActual] - r[kPlanTask];
    // The part of the actual visits above the average, up to the plan. With an average of 100 and
    // a plan of 120, 130 visits give 20, 110 give 10, and 100 or fewer give nothing. No average,
    // no increase of this kind.
    if (r[kPlanAverage] != 0) {
      if (r[kActual] > r[kPlanAverage] && r[kActual] > r[kPlanTask] && r[kPlanAverage] < r[kPlanTask])
        r[kOverAverage] = r[kPlanTask] - r[kPlanAverage];
      else if (r[kPlanAverage] < r[kActual] && r[kActual] <= r[kPlanTask])
        r[kOverAverage] = r[kActual] - r[kPlanAverage];
    }
    if (r[kActual] != 0) {
      r[kAverageCost] = div_round(r[kStatementSum], r[kActual], 2);
      // 30 of 120 visits become 25.0 percent, the unit in which the planned share is compared
      // below.
      r[kActualShare] = div_round(mul_round(r[kActualShare], units(100), 3), r[kActual], 1);
    }
    // Until April 2007: 45% of the cost above the average, 50% of the cost above the plan, and 20%
    // of the statement sum for reaching the planned share. At a cost of 10, with 20 over the
    // average and 10 over the plan, that is 90 and 50.
    if (period < "200705") {
      if (r[kOverAverage] > 0)
        r[kIncrease45] = mul_round(mul_round(r[kAverageCost], r[kOverAverage], 3), k045, 0);
      if (r[kDeviation] > 0) r[kIncrease50] = mul_round(mul_round(r[kAverageCost], r[kDeviation], 3), k05, 0);
      if (r[kPlannedShare] != 0 && r[kPlannedShare] <= r[kActualShare])
        r[kIncreaseShare] = mul_round(r[kStatementSum], k02, 0);
    } else if (period <= "201101") {
      // Until January 2011 one increase of 5% remains, and it also requires the plan to be met.
      // Later periods get none.
      if (r[kPlannedShare] != 0 && r[kPlannedShare] <= r[kActualShare] && r[kDeviation] >= 0)
        r[kIncreaseShare] = mul_round(r[kStatementSum], k005, 0);
    }
    r[kIncrease] = r[kIncrease45] + r[kIncrease50] + r[kIncreaseShare];
    // The statement sum is taken in roubles first, so that the change is
    // exactly the difference of the two rounded sums.
    r[kStatementSum] = fround(r[kStatementSum], 0);
    // Missing the plan costs 1% of sum and increase together: 1000 with an increase of 200 gives
    // 1188, so the change is 188 and the decrease -12.
    if (period < "200705" && r[kDeviation] < 0)
      r[kWithIncrease] = mul_round(r[kIncrease] + r[kStatementSum], k099, 0);
    else
      r[kWithIncrease] = fround(r[kIncrease] + r[kStatementSum], 0);
    r[kChange] = r[kWithIncrease] - r[kStatementSum];
    const Fixed decrease = r[kChange] - r[kIncrease];
    r[kDecrease] = decrease < 0 ? fround(decrease, 0) : 0;
    if (collect)
      for (int k = 10; k <= 17; ++k) rows[0].column(k) += r.column(k);
  }
}

// Actual 120, plan 110 and norm 100 give 110 accepted, 100 within the norm and 10 above it. The
// plan caps what is accepted, the norm what is paid in full, and the rest is paid at half cost.
void methodology_hospital(CertRow& r) {
  constexpr Fixed k099 = 990;
  r[kHospAccepted] = std::min(r[kHospActual], r[kHospPlanTask]);
  r[kHospWithinNorm] = std::min(r[kHospActual], r[kHospFederalNorm]);
  r[kHospAboveNorm] = r[kHospAccepted] > r[kHospWithinNorm] ? r[kHospAccepted] - r[kHospWithinNorm] : 0;
  // Without patients above the norm there is no decrease to work out, and the cost and sum slots
  // stay as they were.
  if (r[kHospAboveNorm] <= 0) return;
  if (r[kHospActual] != 0) {
    r[kHospAverageCost] = div_round(r[kHospStatementSum], r[kHospActual], 2);
    // Divided by twice the count instead of halving the average, so the result is rounded once.
    r[kHospHalfCost] = div_round(r[kHospStatementSum], r[kHospActual] * 2, 2);
  }
  // Going on with a statement sum of 12000: cost 100 and half cost 50 give 10000 + 500 = 10500,
  // and 10395 after the 0.99.
  r[kHospSumWithin] = mul_round(r[kHospAverageCost], r[kHospWithinNorm], 0);
  r[kHospSumAbove] = mul_round(r[kHospHalfCost], r[kHospAboveNorm], 0);
  r[kHospSum] = r[kHospSumWithin] + r[kHospSumAbove];
  r[kHospSumCoefficient] = mul_round(r[kHospSum], k099, 0);
  r[kHospSumWithoutNorm] = mul_round(r[kHospAverageCost], r[kHospAccepted], 0);
  // Against 11000 at full cost the decrease is 605, made up of 500 from the half cost and 105 from
  // the coefficient.
  r[kHospDecrease] = r[kHospSumWithoutNorm] - r[kHospSumCoefficient];
  r[kHospDecreaseHalf] = r[kHospSumAbove];
  r[kHospDecreaseCoefficient] = r[kHospDecrease] - r[kHospDecreaseHalf];
}

Result<CertSide> FMETODIKA(const MethodologyEnv& env, int kind, int mo, std::string_view name, int form, int month) {
  CertSide rows;
  const std::string period = env.settings.CSETYEAR + xbase::strzero(month, 2, 0);
  // From April 2009 an МО that is not financed gets an empty result; without the callback none
  // counts as financed.
  if (kind == 1 && period >= "200904" && !(env.financed && env.financed(mo, month))) return rows;
  std::vector<int> numbers{mo};
  // An МО may have a second number for the period; its statements go into the same rows under the
  // same name.
  if (const int second = env.rules.second_number(env.rules.methodology_numbers, mo, period)) numbers.push_back(second);
  for (int number : numbers) {
    if (kind == 1)
      LORGIS_TRY(read_outpatient(env, rows, number, name, month, period));
    else
      LORGIS_TRY(read_hospital(env, rows, number, name, month));
  }
  if (rows.empty()) return rows;
  // The total row is filled when there are at least two groups or for form 9; with a single group
  // it would merely repeat that group.
  if (kind == 1)
    methodology_outpatient(rows, period, rows.size() > 2 || form == 9);
  else
    methodology_hospital(rows[0]);
  return rows;
}

}  // namespace lorgis::certificates
