// The polyclinic rule table of the engine and the figures a population
// slot brings to it.
#include "certificates/sums/polyclinic_sums.h"

#include "certificates/engine/slots.h"
#include "text/cp866.h"

namespace lorgis::certificates {

namespace {

using P = Route<Layout::kPolyclinic>;
using namespace poly;

// Plain substring search, so the tag's own brackets decide how exact the match is: "{EKO=1}" needs
// the closing bracket right after the 1, while "DS1_ITOG=U07" also matches a longer value that
// starts with U07.
bool has(const RouteFacts& f, const char* tag) { return f.row.param_ex.find(tag) != std::string::npos; }
// An empty purpose gives a blank, so a caller can compare the letter without testing the length
// first.
char purpose_letter(const RouteFacts& f) { return f.row.purpose.empty() ? ' ' : f.row.purpose[0]; }

// Place groups of the routing.
bool visit_place(const RouteFacts& f) { return f.row.place <= 2; }
bool visit_dialysis(const RouteFacts& f) { return visit_place(f) && f.dialysis; }
bool visit_other(const RouteFacts& f) { return visit_place(f) && !f.dialysis; }
// A dialysis row with a non-zero ksg_sluch is not day dialysis; through the negation in day_other
// it falls among the other day-hospital rows. The two predicates split place 6 with no gap and no
// overlap, so a change here moves rows between both groups of rules.
bool day_dialysis(const RouteFacts& f) { return f.row.place == 6 && f.row.ksg_sluch == 0 && f.dialysis; }
bool day_other(const RouteFacts& f) { return f.row.place == 6 && !day_dialysis(f); }
// Built on day_other, so a rule that tests day_other without !eko takes these rows too. The
// ordinary day-hospital sums exclude them, since from 2015 the rows of this group already post to
// kDaySums and kDayCases.
bool eko(const RouteFacts& f) { return day_other(f) && has(f, "{EKO=1}"); }
bool dental(const RouteFacts& f) { return f.row.place == 7; }

bool tariff_d(const RouteFacts& f) { return f.row.date_tar_d; }
bool vidstac0(const RouteFacts& f) { return f.call.vidstac == 0; }
// Switches between two pairs of columns: other visits go to kExecutorSums and kExecutorVisits when
// this holds and to kVisitSums and kVisits when it does not, never to both.
bool executor_columns(const RouteFacts& f) { return f.year >= 2013 && f.side == 2 && f.call.vidatt == 2; }
// Read from the volume table, so it matters for a slot flagged both as volume and as reference.
// With pr_nov 2 and nbeg 1, a row of month 3 qualifies and a row of month 1 does not.
bool resubmitted_later(const RouteFacts& f) {
  return f.reference && f.row.pr_nov == 2 && f.row.month != f.nbeg;
}

// The rows are not alternatives: several can match one slot, and a row with -1 takes back what
// another puts into the same column. A dental slot with vidstac 0, over_base 8 and a sum of 500
// brings +500 to kStatement by the first row and -500 by the dentistry rule, so the 500 stays in
// kMunicipal alone of the two. A new diversion needs both halves.
const P kVolume[] = {
    {nullptr, kStatement, Term::kM, +1, kToRow | kToSubRow},
    {[](const RouteFacts& f) { return f.call.vidtar == 7; }, kRegionalTransfer, Term::kSumB, +1, kToRow},
    {[](const RouteFacts& f) { return f.call.vidtar != 7 && f.call.extra_financing && f.year < 2024; },
     kRegionalTransfer, Term::kE, +1, kToRow},
    {[](const RouteFacts& f) { return f.call.vidtar != 7 && f.call.extra_financing && f.year >= 2024; },
     kExtraTariff, Term::kE, +1, kToRow},
    // Dialysis in the polyclinic.
    {[](const RouteFacts& f) { return visit_dialysis(f) && f.row.detail == 3; }, kDialysis, Term::kD, +1, kToRow},
    {[](const RouteFacts& f) { return visit_dialysis(f) && f.row.detail != 3; }, kDialysisServices, Term::kW, +1,
     kToRow},
    {[](const RouteFacts& f) { return visit_dialysis(f) && (f.call.vidstac == 0 || f.call.vidstac == 3) && tariff_d(f); },
     kDialysis, Term::kSumDop, +1, kToRow},
    {[](const RouteFacts& f) { return visit_dialysis(f) && vidstac0(f) && tariff_d(f); }, kDialysisOver, Term::kSumDop,
     +1, kToRow},
    {[](const RouteFacts& f) { return visit_dialysis(f) && vidstac0(f) && tariff_d(f); }, kStatement, Term::kSumDop,
     -1, kToRow},
    {[](const RouteFacts& f) { return visit_dialysis(f) && vidstac0(f) && tariff_d(f); }, kDialysisBedDaysOver,
     Term::kB, +1, kToRow},
    {[](const RouteFacts& f) { return visit_dialysis(f) && vidstac0(f) && tariff_d(f); }, kOverBaseSums,
     Term::kSumDop, +1, kToRow},
    {visit_dialysis, kStatement, Term::kM, -1, kToRow},
    // Other visits.
    {[](const RouteFacts& f) { return visit_other(f) && f.row.disp_typ == 9 && f.row.detail == 0; }, kDeepDispVisits,
     Term::kW, +1, kToRow},
    {[](const RouteFacts& f) { return visit_other(f) && f.row.disp_typ == 9; }, kDeepDispSums, Term::kM, +1, kToRow},
    {[](const RouteFacts& f) { return visit_other(f) && f.row.disp_typ == 10 && f.row.detail == 0; },
     kReproDispVisits, Term::kW, +1, kToRow},
    {[](const RouteFacts& f) { return visit_other(f) && f.row.disp_typ == 10; }, kReproDispSums, Term::kM, +1, kToRow},
    {[](const RouteFacts& f) { return visit_other(f) && has(f, "DS1_ITOG=U07") && f.row.obr_vis == 1; }, kU07Visits,
     Term::kW, +1, kToRow},
    {[](const RouteFacts& f) { return visit_other(f) && has(f, "DS1_ITOG=U07"); }, kU07Sums, Term::kM, +1, kToRow},
    {[](const RouteFacts& f) { return visit_other(f) && f.row.over_base == 11 && f.row.obr_vis == 1; }, kEkoPolyVisits,
     Term::kW, +1, kToRow},
    {[](const RouteFacts& f) { return visit_other(f) && f.row.over_base == 11; }, kEkoPolySums, Term::kM, +1, kToRow},
    {[](const RouteFacts& f) { return visit_other(f) && f.row.over_base == 11 && vidstac0(f); }, kOverBaseSums,
     Term::kM, +1, kToRow},
    {[](const RouteFacts& f) { return visit_other(f) && !executor_columns(f); }, kVisitSums, Term::kM, +1,
     kToRow | kToSubRow},
    {[](const RouteFacts& f) { return visit_other(f) && !executor_columns(f); }, kVisits, Term::kWCounted, +1,
     kToRow | kToSubRow},
    {[](const RouteFacts& f) { return visit_other(f) && executor_columns(f); }, kExecutorSums, Term::kM, +1,
     kToRow | kToSubRow},
    {[](const RouteFacts& f) { return visit_other(f) && executor_columns(f); }, kExecutorVisits, Term::kWCounted, +1,
     kToRow | kToSubRow},
    {[](const RouteFacts& f) { return visit_other(f) && f.year >= 2013; }, kPolyclinicTotal, Term::kM, +1,
     kToRow | kToSubRow},
    // Dialysis in day hospitals.
    {[](const RouteFacts& f) { return day_dialysis(f) && f.row.detail == 3; }, kDayDialysis, Term::kD, +1, kToRow},
    {[](const RouteFacts& f) { return day_dialysis(f) && f.row.detail != 3; }, kDayDialysisCases, Term::kW, +1,
     kToRow},
    {[](const RouteFacts& f) { return day_dialysis(f) && (f.call.vidstac == 0 || f.call.vidstac == 3) && tariff_d(f); },
     kDayDialysis, Term::kSumDop, +1, kToRow},
    {[](const RouteFacts& f) { return day_dialysis(f) && vidstac0(f) && tariff_d(f); }, kDayDialysisOver,
     Term::kSumDop, +1, kToRow},
    {[](const RouteFacts& f) { return day_dialysis(f) && vidstac0(f) && tariff_d(f); }, kStatement, Term::kSumDop, -1,
     kToRow},
    {[](const RouteFacts& f) { return day_dialysis(f) && vidstac0(f) && tariff_d(f); }, kDialysisBedDaysOver,
     Term::kB, +1, kToRow},
    {[](const RouteFacts& f) { return day_dialysis(f) && vidstac0(f) && tariff_d(f); }, kOverBaseSums, Term::kSumDop,
     +1, kToRow},
    {day_dialysis, kStatement, Term::kM, -1, kToRow},
    // In-vitro fertilisation in day hospitals.
    {[](const RouteFacts& f) { return eko(f) && f.year < 2015; }, kEkoSums, Term::kM, +1, kToRow | kToSubRow},
    {[](const RouteFacts& f) { return eko(f) && f.year == 2014; }, kEkoCases, Term::kW, +1, kToRow | kToSubRow},
    {[](const RouteFacts& f) { return eko(f) && f.year < 2014; }, kDayCases, Term::kW, +1, kToRow | kToSubRow},
    {[](const RouteFacts& f) { return eko(f) && f.year >= 2015; }, kDaySums, Term::kM, +1, kToRow | kToSubRow},
    {[](const RouteFacts& f) { return eko(f) && f.year >= 2015; }, kDayCases, Term::kW, +1, kToRow | kToSubRow},
    {[](const RouteFacts& f) { return eko(f) && f.year >= 2015 && f.row.over_base == 9; }, kEkoOverCases, Term::kW,
     +1, kToRow},
    {[](const RouteFacts& f) { return eko(f) && f.year >= 2015 && f.row.over_base == 9; }, kEkoOverSums, Term::kM, +1,
     kToRow},
    // Other day-hospital and home-hospital rows.
    {[](const RouteFacts& f) { return day_other(f) && !eko(f); }, kDaySums, Term::kM, +1, kToRow | kToSubRow},
    {[](const RouteFacts& f) { return day_other(f) && !eko(f); }, kDayCases, Term::kW, +1, kToRow | kToSubRow},
    {[](const RouteFacts& f) { return day_other(f) && !eko(f); }, kDayDetailSums, Term::kD, +1, kToRow | kToSubRow},
    {[](const RouteFacts& f) { return day_other(f) && !eko(f) && (f.row.over_base == 10 || f.row.over_base == 12); },
     kDayOncoCases, Term::kW, +1, kToRow},
    {[](const RouteFacts& f) { return day_other(f) && !eko(f) && (f.row.over_base == 10 || f.row.over_base == 12); },
     kDayOncoSums, Term::kM, +1, kToRow},
    {[](const RouteFacts& f) { return day_other(f) && vidstac0(f) && tariff_d(f) && f.call.vidtar != 8; },
     kOverBaseVolumes, Term::kW, +1, kToRow},
    {[](const RouteFacts& f) { return day_other(f) && vidstac0(f) && tariff_d(f) && f.call.vidtar != 8; },
     kDialysisBedDaysOver, Term::kB, +1, kToRow},
    {[](const RouteFacts& f) { return day_other(f) && vidstac0(f) && tariff_d(f) && f.call.vidtar != 8; },
     kOverBaseSums, Term::kSumDop, +1, kToRow},
    {[](const RouteFacts& f) {
       // Unlike the over-base rules just above, this one has no vidtar or tariff test, and it
       // takes the whole sum where they take sum_dop.
       return day_other(f) && vidstac0(f) && (f.row.over_base == 9 || f.row.over_base == 10 || f.row.over_base == 12);
     },
     kOverBaseSums, Term::kM, +1, kToRow},
    // Dentistry.
    {dental, kDentalSums, Term::kM, +1, kToRow | kToSubRow},
    {dental, kDentalUet, Term::kUet, +1, kToRow | kToSubRow},
    {[](const RouteFacts& f) { return dental(f) && vidstac0(f) && f.row.over_base == 8; }, kMunicipal, Term::kM, +1,
     kToRow},
    {[](const RouteFacts& f) { return dental(f) && vidstac0(f) && f.row.over_base == 8; }, kStatement, Term::kM, -1,
     kToRow},
    {[](const RouteFacts& f) { return dental(f) && vidstac0(f) && f.row.over_base == 8; }, kOverBaseVolumes,
     Term::kW, +1, kToRow},
    {[](const RouteFacts& f) { return dental(f) && vidstac0(f) && f.row.over_base == 8; }, kOverBaseSums, Term::kM,
     +1, kToRow},
    // A re-submitted volume after the first month is taken out of the reference.
    {resubmitted_later, kOverOrder, Term::kM, -1, kToRow | kToSubRow},
};

// No condition, so the whole sum goes to kOverOrder. The last volume rule is the counterpart that
// subtracts from the same column, so the flags of the two must stay alike.
const P kReference[] = {
    {nullptr, kOverOrder, Term::kM, +1, kToRow | kToSubRow},
};


}  // namespace

// Callers ask this once the sum is zero and the visits are not. The dispensary test changes with
// the year: type 3 with attach different from npplpu counts from 2015, but in 2014 it is not among
// types 1, 2 and 7 upwards and falls through to the dialysis and appeal tests.
bool visits_count_alone(const RouteFacts& f) {
  const StatementValues& r = f.row;
  if (f.year >= 2015 && r.disp_typ != 0 && r.attach != r.npplpu) return true;
  if (f.year < 2015 && (r.disp_typ == 1 || r.disp_typ == 2 || r.disp_typ >= 7)) return true;
  if (r.place == 1 && f.dial_tag) return true;
  // The letter is compared as one CP866 byte, the encoding of the table's text, hence the
  // conversion of the literal before its first byte is taken.
  if (purpose_letter(f) == "Д"_cp[0] && f.dial_tag && r.ksg_sluch == 0 && r.hmp_id == 0) return true;
  return r.place <= 2 && r.obr_vis == 2 && r.attach != r.npplpu;
}

std::optional<Terms> polyclinic_terms(const RouteFacts& f, int sign) {
  const StatementValues& r = f.row;
  const PopulationValues& p = f.pop;
  const EngineCall& c = f.call;
  Terms t;
  // Detail 3 rows are measured in bed-days and all others in visits, so at most one of w and b is
  // non-zero.
  const Fixed w = r.detail != 3 ? p.visit : 0;
  const Fixed b = r.detail == 3 ? p.bed_day : 0;
  Fixed m = 0, d = 0, e = 0;
  // The branches depend on filter and vidtar together. Filter 3 with vidtar 8 matches none of
  // them, so m stays 0 and the slot can survive only through visits that count alone.
  if (c.filter != 3 && c.vidtar != 8) {
    m = p.sum_k;
    // The additions stack on sum_k. In 2016 with sum_k 1000, extra financing, date_tar set and
    // tar1_s 50, m becomes 1050; with vidstac 0, date_tar_d set and sum_dop 30 it ends at 1080.
    // Vidtar 4 or 7 comes first in the chain, and then e stays 0.
    if (f.year >= 2013) {
      if (c.vidtar == 4) {
        m += p.sum_sngl;
      } else if (c.vidtar == 7) {
        m += p.sum_b;
      } else if (c.extra_financing && (r.obr_vis != 0 || r.date_tar)) {
        e = p.tar1_s;
        m += e;
      }
      if (c.vidstac == 0 && r.date_tar_d) m += p.sum_dop;
    }
    if (r.detail == 3) d = p.summa;
    // Turns the sum alone; visits, bed-days, d and e keep their direction. The caller's sign is
    // applied afterwards, so a sign of -1 makes this m positive again.
    if (c.vidatt == 2 && f.side == 2 && f.attachment_pass == 2) m = -m;
  } else if (c.filter == 3 && c.vidtar != 8) {
    m = r.over_base >= 8 && r.over_base <= 12 ? p.sum_k : p.sum_dop;
  } else if (c.filter != 3) {
    m = p.sum_b;
  }
  // The test looks at m after all additions. A non-zero d, e or bed-day figure does not keep a
  // slot whose sum is zero.
  if (m == 0 && !(w != 0 && visits_count_alone(f))) return std::nullopt;
  t[Term::kM] = sign * m;
  t[Term::kD] = sign * d;
  t[Term::kW] = sign * w;
  t[Term::kB] = sign * b;
  t[Term::kE] = sign * e;
  t[Term::kSumDop] = sign * p.sum_dop;
  t[Term::kUet] = sign * p.uet_all;
  t[Term::kSumB] = p.sum_b;
  // The plain visit column must not repeat visits shown elsewhere. A dispensary row with disp_typ
  // 9, detail 0 and one visit has kW 1 for kDeepDispVisits but kWCounted 0 for kVisits; with
  // detail 1 it is counted, unless obr_vis is 1.
  const bool uncounted = (r.disp_typ != 0 && r.detail != 1) || r.obr_vis == 1;
  t[Term::kWCounted] = uncounted ? 0 : t[Term::kW];
  return t;
}

std::span<const Route<Layout::kPolyclinic>> polyclinic_volume_routes() { return kVolume; }
std::span<const Route<Layout::kPolyclinic>> polyclinic_reference_routes() { return kReference; }

// Volume wins when both flags are set, so the reference table is not applied as well; the
// reference flag then acts through resubmitted_later inside the volume table.
void route_polyclinic(const RouteFacts& f, const Terms& t, RouteRows rows) {
  if (f.volume)
    apply_routes(polyclinic_volume_routes(), f, t, rows);
  else if (f.reference)
    apply_routes(polyclinic_reference_routes(), f, t, rows);
}

}  // namespace lorgis::certificates
