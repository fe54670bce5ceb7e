// The hospital rule tables of the engine (groups A to D) and the figures a
// population slot brings to them.
#include "certificates/sums/hospital_sums.h"

#include "certificates/engine/slots.h"
#include "text/cp866.h"

namespace lorgis::certificates {

namespace {

// Turns one population slot of a hospital statement row into a set of named figures and adds them
// to the certificate's columns by rule tables. hospital_layout picks the layout from the care
// source filter, hospital_terms or hospital_reference_terms computes the figures, and
// route_hospital or route_hospital_reference adds them. The predicates at the top are shared by
// the tables, whose entries pair a condition with a slot, a figure and the rows it goes to. Signs
// are settled while the figures are computed, so the tables here use the factor +1 throughout.
char letter(const StatementValues& r) { return r.purpose.empty() ? ' ' : r.purpose[0]; }
// The purpose is compared as one CP866 byte; the same letter in UTF-8 takes two bytes and would
// not match.
bool round_clock(const StatementValues& r) { return letter(r) == "К"_cp[0]; }

using F = const RouteFacts&;
bool main_case(F f) { return hospital_main_case(f.row); }
bool reanimation(F f) { return hospital_reanimation(f.row); }
// Whatever does not begin with "К" is a day row, an empty purpose included. Main case, reanimation
// and day therefore split all rows without overlap, and !day means either of the first two.
bool day(F f) { return !round_clock(f.row); }
bool extra(F f) { return f.call.extra_financing; }
// Source 3 is enough by itself, whatever over_base holds; over_base 4 counts unless detail is 3.
bool regional(F f) { return (f.row.over_base == 4 && f.row.detail != 3) || f.row.fin_src == 3; }
bool over_base(F f) { return f.row.over_base != 0; }
// With one code given, b is -1, so this relies on over_base never being -1.
bool ob(F f, int a, int b = -1) { return f.row.over_base == a || f.row.over_base == b; }
bool filter0(F f) { return f.call.filter == 0; }
bool tariff_d(F f) { return f.call.vidstac == 0 && f.row.date_tar_d; }
bool others(F f) { return !f.newborn && !f.oncology; }
// Covers 200706 to 200912, both ends included.
bool mid_period(F f) { return f.period >= 200706 && f.year <= 2009; }

constexpr unsigned kRowTotal = kToRow | kToTotal;
constexpr unsigned kVolRowSub = kToVolumes | kToRow | kToSubRow;

namespace A = hospA;
using RA = Route<Layout::kHospitalA>;

// Entries are not alternatives: every one whose condition holds adds its figure. An ordinary main
// case of 200801 puts kM into kPatientSums of the collector, the row and the sub-row, and into
// kS15 as well. Date limits come in pairs such as < 201201 and >= 201201; if the halves stop
// meeting, a row is lost or counted twice. The kS slots change meaning with the year: day-hospital
// sums go to kS13 before 2018 and to kS14 from 2018, while the row's statement total moves from
// kS14 to kS17.
const RA kRoutesA[] = {
    // Round-the-clock main case: patients by speciality, their sums, care.
    {[](F f) { return main_case(f) && f.newborn; }, A::kNewborn, Term::kW, +1, kVolRowSub},
    {[](F f) { return main_case(f) && f.newborn; }, A::kPatientSums, Term::kM, +1, kToTotal},
    {[](F f) { return main_case(f) && f.oncology; }, A::kOncology, Term::kW, +1, kVolRowSub},
    {[](F f) { return main_case(f) && f.oncology; }, A::kPatientSums, Term::kM, +1, kToTotal},
    {[](F f) { return main_case(f) && others(f); }, A::kPatients, Term::kW, +1, kVolRowSub},
    {[](F f) { return main_case(f) && others(f); }, A::kPatientSums, Term::kM, +1, kToCollector},
    {[](F f) { return main_case(f) && others(f) && mid_period(f); }, A::kS15, Term::kM, +1, kToRow | kToSubRow},
    {main_case, A::kPatientSums, Term::kM, +1, kToRow | kToSubRow},
    {main_case, A::kCareDays, Term::kC, +1, kVolRowSub},
    {main_case, A::kCareSums, Term::kCs, +1, kToSubRow},
    // Reanimation: stays before 201201, bed-days from it.
    {[](F f) { return reanimation(f) && f.period < 201201; }, A::kReanimation, Term::kBs, +1, kVolRowSub},
    {[](F f) { return reanimation(f) && f.period >= 201201; }, A::kReanimation, Term::kBd, +1, kVolRowSub},
    {[](F f) { return reanimation(f) && f.year < 2018; }, A::kS12, Term::kM, +1, kRowTotal | kToSubRow},
    {[](F f) { return reanimation(f) && f.year >= 2018; }, A::kS13, Term::kM, +1, kRowTotal | kToSubRow},
    // Extra tariffs of both (or the care sum without additional financing).
    {[](F f) { return !day(f) && extra(f) && f.year < 2018; }, A::kCareSums, Term::kE, +1, kRowTotal},
    {[](F f) { return !day(f) && extra(f) && f.year >= 2018; }, A::kCareSums, Term::kE2, +1, kRowTotal},
    {[](F f) { return !day(f) && extra(f) && f.year >= 2018; }, A::kS12, Term::kE, +1, kRowTotal},
    {[](F f) { return !day(f) && extra(f) && regional(f); }, A::kOverBase4, Term::kM, +1, kRowTotal},
    {[](F f) { return !day(f) && !extra(f); }, A::kCareSums, Term::kCs, +1, kRowTotal},
    // Over the base programme, all care.
    {[](F f) { return main_case(f) && filter0(f) && over_base(f); }, A::kOverBaseCount, Term::kW, +1, kRowTotal},
    {[](F f) { return reanimation(f) && filter0(f) && over_base(f); }, A::kOverBaseCount, Term::kBd, +1, kRowTotal},
    {[](F f) { return !day(f) && filter0(f) && over_base(f); }, A::kOverBaseSums, Term::kM, +1, kRowTotal},
    {[](F f) { return main_case(f) && filter0(f) && ob(f, 2); }, A::kOverBase2, Term::kM, +1, kRowTotal},
    {[](F f) { return !day(f) && filter0(f) && ob(f, 3); }, A::kOverBase3, Term::kM, +1, kRowTotal},
    {[](F f) { return !day(f) && filter0(f) && ob(f, 5, 6); }, A::kOverBase56, Term::kM, +1, kRowTotal},
    {[](F f) { return !day(f); }, A::kDetailSums, Term::kD, +1, kRowTotal},
    // Day hospitals: dialysis cases (Y) from 2019.
    {[](F f) { return day(f) && f.day_dialysis && f.row.detail == 3; }, A::kS15, Term::kD, +1, kToRow},
    {[](F f) { return day(f) && f.day_dialysis && f.row.detail != 3; }, A::kDayPatients, Term::kBd, +1, kVolRowSub},
    {[](F f) { return day(f) && f.day_dialysis && tariff_d(f); }, A::kS15, Term::kSumDop, +1, kToRow},
    {[](F f) { return day(f) && f.day_dialysis && tariff_d(f); }, A::kS16, Term::kSumDop, +1, kToRow},
    {[](F f) { return day(f) && f.day_dialysis && tariff_d(f); }, A::kOverBaseSums, Term::kSumDop, +1, kRowTotal},
    {[](F f) { return day(f) && f.day_dialysis && tariff_d(f); }, A::kDialysisDetailDays, Term::kB, +1, kRowTotal},
    // Other day-hospital rows.
    {[](F f) { return day(f) && !f.day_dialysis && f.period < 201107; }, A::kDayPatients, Term::kW, +1, kVolRowSub},
    {[](F f) { return day(f) && !f.day_dialysis && f.period >= 201107; }, A::kDayBedDays, Term::kBd, +1, kVolRowSub},
    {[](F f) { return day(f) && !f.day_dialysis && f.year < 2018; }, A::kS13, Term::kM, +1, kRowTotal | kToSubRow},
    {[](F f) { return day(f) && !f.day_dialysis && f.year >= 2018; }, A::kS14, Term::kM, +1, kRowTotal | kToSubRow},
    {[](F f) { return day(f) && !f.day_dialysis && tariff_d(f) && f.call.vidtar != 8; }, A::kOverBaseCount,
     Term::kBd, +1, kRowTotal},
    {[](F f) { return day(f) && !f.day_dialysis && tariff_d(f) && f.call.vidtar != 8; }, A::kOverBaseSums,
     Term::kSumDop, +1, kRowTotal},
    {[](F f) { return day(f) && !f.day_dialysis && tariff_d(f) && f.call.vidtar != 8; }, A::kDialysisDetailDays,
     Term::kB, +1, kRowTotal},
    {[](F f) { return day(f) && !f.day_dialysis; }, A::kDetailSums, Term::kD, +1, kRowTotal},
    {[](F f) { return day(f) && !f.day_dialysis && extra(f) && f.row.over_base == 4 && f.row.detail != 3; },
     A::kDayOverBase4, Term::kM, +1, kRowTotal},
    {[](F f) { return day(f) && !f.day_dialysis && filter0(f) && over_base(f); }, A::kOverBaseCount, Term::kBd, +1,
     kRowTotal},
    {[](F f) { return day(f) && !f.day_dialysis && filter0(f) && over_base(f); }, A::kOverBaseSums, Term::kM, +1,
     kRowTotal},
    {[](F f) { return day(f) && !f.day_dialysis && filter0(f) && ob(f, 10, 12); }, A::kOverBase2, Term::kM, +1,
     kRowTotal},
    // The statement total of the row, whatever the case.
    {[](F f) { return f.period >= 200706 && f.year < 2018; }, A::kS14, Term::kTotal, +1, kToRow},
    {[](F f) { return f.period < 200706 || f.year >= 2018; }, A::kS17, Term::kTotal, +1, kToRow},
    {[](F f) { return f.call.vidtar == 7; }, A::kRegionalTransfer, Term::kSumB, +1, kToRow},
};

namespace B = hospB;
using RB = Route<Layout::kHospitalB>;
// Filter 8 shares this layout with 2 and 7, but its round-the-clock rows bring no extra tariffs
// and no regional figures.
bool not8(F f) { return f.call.filter != 8; }
// The count of a main case is kW and that of reanimation kBd, so one column mixes cases with
// bed-days. The federal and regional entries repeat part of what kCount and kSums already hold and
// are not added to kTotal again. kDaySums collects both day-hospital sums and the extra tariffs of
// round-the-clock rows.
const RB kRoutesB[] = {
    {main_case, B::kCount, Term::kW, +1, kRowTotal},
    {reanimation, B::kCount, Term::kBd, +1, kRowTotal},
    {[](F f) { return !day(f); }, B::kSums, Term::kM, +1, kRowTotal},
    {[](F f) { return !day(f); }, B::kTotal, Term::kM, +1, kRowTotal},
    {[](F f) { return !day(f) && not8(f) && extra(f); }, B::kDaySums, Term::kE, +1, kRowTotal},
    {[](F f) { return !day(f) && not8(f) && extra(f); }, B::kTotal, Term::kE, +1, kRowTotal},
    {[](F f) { return main_case(f) && not8(f) && regional(f); }, B::kRegionalCount, Term::kW, +1, kRowTotal},
    {[](F f) { return reanimation(f) && not8(f) && regional(f); }, B::kRegionalCount, Term::kBd, +1, kRowTotal},
    {[](F f) { return !day(f) && not8(f) && regional(f); }, B::kRegionalSums, Term::kM, +1, kRowTotal},
    {[](F f) { return main_case(f) && f.row.fin_src == 2; }, B::kFederalCount, Term::kW, +1, kRowTotal},
    {[](F f) { return reanimation(f) && f.row.fin_src == 2; }, B::kFederalCount, Term::kBd, +1, kRowTotal},
    {[](F f) { return !day(f) && f.row.fin_src == 2; }, B::kFederalSums, Term::kM, +1, kRowTotal},
    // Day hospitals (filters 2, 7 and 8 alike).
    {day, B::kDayCount, Term::kBd, +1, kRowTotal},
    {day, B::kDaySums, Term::kM, +1, kRowTotal},
    {day, B::kTotal, Term::kM, +1, kRowTotal},
    {[](F f) { return day(f) && extra(f) && f.row.over_base == 4 && f.row.detail != 3; }, B::kDayRegionalCount,
     Term::kBd, +1, kRowTotal},
    {[](F f) { return day(f) && extra(f) && f.row.over_base == 4 && f.row.detail != 3; }, B::kDayRegionalSums,
     Term::kM, +1, kRowTotal},
};

namespace C = hospC;
using RC = Route<Layout::kHospitalC>;
// Narrower than regional(): a day row with source 3 but another over_base does not count here and
// goes on to the over-base or transport entries.
bool ob4(F f) { return f.row.over_base == 4 && f.row.detail != 3; }
// Round-the-clock entries may overlap: a main case with over_base 2 and source 3 is entered under
// both kOver2 and kRegional. Day rows fall into exactly one of three groups, ob4, codes 10 and 12,
// or the transport columns for the rest, so a new code needs its own group and an exclusion in the
// transport conditions. Dialysis is entered in addition to that group.
const RC kRoutesC[] = {
    {[](F f) { return main_case(f) && ob(f, 1) && f.row.fin_src == 0; }, C::kOver1Count, Term::kW, +1, kRowTotal},
    {[](F f) { return main_case(f) && ob(f, 1) && f.row.fin_src == 0; }, C::kOver1Sums, Term::kM, +1, kRowTotal},
    {[](F f) { return main_case(f) && ob(f, 2); }, C::kOver2Count, Term::kW, +1, kRowTotal},
    {[](F f) { return main_case(f) && ob(f, 2); }, C::kOver2Sums, Term::kM, +1, kRowTotal},
    {[](F f) { return main_case(f) && ob(f, 3); }, C::kOver3Count, Term::kW, +1, kRowTotal},
    {[](F f) { return reanimation(f) && ob(f, 3); }, C::kOver3Count, Term::kBd, +1, kRowTotal},
    {[](F f) { return !day(f) && ob(f, 3); }, C::kOver3Sums, Term::kM, +1, kRowTotal},
    {[](F f) { return main_case(f) && ob(f, 5, 6); }, C::kOver56Count, Term::kW, +1, kRowTotal},
    {[](F f) { return reanimation(f) && ob(f, 5, 6); }, C::kOver56Count, Term::kBd, +1, kRowTotal},
    {[](F f) { return !day(f) && ob(f, 5, 6); }, C::kOver56Sums, Term::kM, +1, kRowTotal},
    {[](F f) { return main_case(f) && regional(f); }, C::kRegionalCount, Term::kW, +1, kRowTotal},
    {[](F f) { return reanimation(f) && regional(f); }, C::kRegionalCount, Term::kBd, +1, kRowTotal},
    {[](F f) { return !day(f) && regional(f); }, C::kRegionalSums, Term::kM, +1, kRowTotal},
    // Day hospitals.
    {[](F f) { return day(f) && ob4(f); }, C::kDayRegionalCount, Term::kBd, +1, kRowTotal},
    {[](F f) { return day(f) && ob4(f); }, C::kDayRegionalSums, Term::kM, +1, kRowTotal},
    {[](F f) { return day(f) && ob(f, 10, 12); }, C::kOver2Count, Term::kBd, +1, kRowTotal},
    {[](F f) { return day(f) && ob(f, 10, 12); }, C::kOver2Sums, Term::kM, +1, kRowTotal},
    {[](F f) { return day(f) && !ob4(f) && !ob(f, 10, 12); }, C::kTransportDays, Term::kBd, +1, kRowTotal},
    {[](F f) { return day(f) && !ob4(f) && !ob(f, 10, 12); }, C::kTransportDetailDays, Term::kB, +1, kRowTotal},
    {[](F f) { return day(f) && !ob4(f) && !ob(f, 10, 12); }, C::kTransportSums, Term::kSumDop, +1, kRowTotal},
    {[](F f) { return day(f) && f.day_dialysis; }, C::kDayDialysis, Term::kSumDop, +1, kRowTotal},
};

namespace D = hospD;
using RD = Route<Layout::kHospitalD>;
bool plain(F f) { return f.row.hmp_id == 0; }
// hmp_id divides the round-the-clock rows into plain and high-tech, and day rows are not divided
// by it. The entry without a condition takes every row, so kTotal equals the sums of the three
// groups as long as these cover all rows.
const RD kRoutesD[] = {
    {[](F f) { return main_case(f) && plain(f); }, D::kPlainCount, Term::kW, +1, kRowTotal},
    {[](F f) { return reanimation(f) && plain(f); }, D::kPlainCount, Term::kBd, +1, kRowTotal},
    {[](F f) { return !day(f) && plain(f); }, D::kPlainSums, Term::kM, +1, kRowTotal},
    {[](F f) { return main_case(f) && !plain(f); }, D::kHighTechCount, Term::kW, +1, kRowTotal},
    {[](F f) { return reanimation(f) && !plain(f); }, D::kHighTechCount, Term::kBd, +1, kRowTotal},
    {[](F f) { return !day(f) && !plain(f); }, D::kHighTechSums, Term::kM, +1, kRowTotal},
    {day, D::kDayCount, Term::kBd, +1, kRowTotal},
    {day, D::kDaySums, Term::kM, +1, kRowTotal},
    {nullptr, D::kTotal, Term::kM, +1, kRowTotal},
};

// Wider than layout A: filters 7 and 8 use layout B, yet their day-hospital sums take in sum_dop
// as group A does.
bool group_a_or_7_8(int filter) { return filter != 2 && filter != 3 && filter != 9; }

}  // namespace

// A filter without a case of its own falls to layout A, so a new filter must be entered here and
// also in group_a_or_7_8.
Layout hospital_layout(int filter) {
  switch (filter) {
    case 2: case 7: case 8: return Layout::kHospitalB;
    case 3: return Layout::kHospitalC;
    case 9: return Layout::kHospitalD;
    default: return Layout::kHospitalA;
  }
}

bool hospital_main_case(const StatementValues& r) {
  return round_clock(r) && (r.place == 5 || r.place == 15 || r.place == 9);
}
// Defined as the remainder of the "К" rows, so adding a place to the main case takes it out of
// reanimation at the same time.
bool hospital_reanimation(const StatementValues& r) { return round_clock(r) && !hospital_main_case(r); }

bool day_dialysis_case(const RouteFacts& f) {
  const StatementValues& r = f.row;
  // All the conditions must hold together; a day row of 2018, or one with a ksg_sluch or hmp_id,
  // goes through the ordinary day-hospital entries even when tagged.
  return f.year >= 2019 && r.ksg_sluch == 0 && r.hmp_id == 0 && letter(r) == "Д"_cp[0] && f.dial_tag;
}

// Works in two steps. The first reads volumes and care to decide whether the slot adds anything;
// the second sets the figures, anew for a main case and on top of the first step's volumes for
// other rows. V, T and X arrive as f.volume, f.treated and f.reference.
std::optional<Terms> hospital_terms(const RouteFacts& f, int sign) {
  const StatementValues& r = f.row;
  const PopulationValues& p = f.pop;
  const EngineCall& c = f.call;
  const bool y = day_dialysis_case(f);
  Fixed w = 0, bd = 0, bs = 0, care = 0, b3 = 0, m = 0;
  if (c.programme == Programme::kTp && c.vidtar != 8) {
    // Before 2014 a row with a mes_id is read only if one of its two population slots has
    // bed_care. From 2014 the slot's own summa decides, and a dialysis case is read even at 0.
    const bool reads = f.year < 2014 ? (r.mes_id == 0 || r.pop[0].bed_care != 0 || r.pop[1].bed_care != 0)
                                     : (p.summa != 0 || y);
    if (reads && f.year < 2014) {
      // A mes_id keeps the volumes at 0, but the care days below are still read.
      if (r.mes_id == 0 && (f.volume || f.reference)) {
        w = p.visit;
        bd = p.bed_day;
        bs = p.bed_stat;
      }
      if (f.treated || f.reference) care = p.bed_care;
    } else if (reads && (f.volume || f.reference)) {
      // Bed-days of a detail 3 row go to b3, never to bd, so they stay out of the columns fed by
      // kBd.
      w = p.visit;
      (r.detail != 3 ? bd : b3) = p.bed_day;
    }
  } else if (c.vidtar == 8 && c.filter != 3 && f.volume) {
    // For vidtar 8 sum_b serves here as the test of whether the slot adds; further down m is set
    // again through FSUM.
    w = p.visit;
    bd = p.bed_day;
    m = p.sum_b;
  }
  // Bed-days alone are not enough: a row of 2015 with visit 0, bed_day 5 and detail 0 that is not
  // a dialysis case yields none. Detail 3 and dialysis rows pass even without visits.
  const bool adds = c.vidtar != 8 ? (w != 0 || bs != 0 || care != 0 || r.detail == 3 || y) : m != 0;
  if (!adds) return std::nullopt;
  Terms t;
  t[Term::kW] = sign * w;
  t[Term::kBd] = sign * bd;
  t[Term::kBs] = sign * bs;
  t[Term::kC] = sign * care;
  t[Term::kB] = b3;
  Fixed d = 0, e1 = 0, e2 = 0, cs = 0;
  if (hospital_main_case(r)) {
    // The first step also accepts slots that hold only by f.reference. A main case must count
    // volumes under f.volume and care under f.treated alone, so its figures are cleared and set
    // again.
    t[Term::kW] = t[Term::kBd] = t[Term::kBs] = t[Term::kC] = t[Term::kB] = 0;
    m = 0;
    if (r.mes_id == 0 && f.volume) {
      // A detail 3 row brings its sum_k as kD and leaves kBd at 0; other rows bring bed-days and
      // leave kD at 0.
      t[Term::kW] = sign * p.visit;
      (r.detail != 3 ? t[Term::kBd] : d) = sign * (r.detail != 3 ? p.bed_day : p.sum_k);
      t[Term::kBs] = sign * p.bed_stat;
      m = sign * FSUM(c.vidtar, p, f.year);
      if (c.extra_financing) {
        e1 = sign * p.tar1_s;
        e2 = sign * p.tar2_s;
      }
    }
    if (f.treated) {
      // Only population slot 2 brings a care sum, whereas the care days on the next line count for
      // either slot.
      cs = f.population == 2 ? sign * p.sum_care_k : 0;
      t[Term::kC] = sign * p.bed_care;
    }
  } else {
    // Reanimation and day rows keep the volumes of the first step and take their sum without
    // asking again for f.volume.
    m = sign * FSUM(c.vidtar, p, f.year);
    if (r.detail == 3) d = sign * p.sum_k;
    if (c.extra_financing) {
      e1 = sign * p.tar1_s;
      e2 = sign * p.tar2_s;
    }
    // The supplement becomes part of kM here: a sum of 1000 with sum_dop 200 gives 1200. It is
    // also kept apart as kSumDop for the entries that show it alone, so the two must not be added
    // together.
    if (!round_clock(r) && group_a_or_7_8(c.filter) && c.vidstac == 0 && r.date_tar_d && c.vidtar != 8)
      m += sign * p.sum_dop;
  }
  t[Term::kM] = m;
  t[Term::kD] = d;
  t[Term::kE] = e1;
  t[Term::kE2] = e2;
  t[Term::kCs] = cs;
  t[Term::kSumDop] = sign * p.sum_dop;
  t[Term::kSumB] = p.sum_b;
  // A sum of 1000, care 50 and extra tariffs 30 and 20 give 1100. kD, kSumDop and kSumB stay out;
  // the supplement counts only as far as it is already within m.
  t[Term::kTotal] = m + cs + e1 + e2;
  return t;
}

// Yields figures for a slot that holds by X but not by V. A slot that also holds by V was counted
// as payable and matters only when its row was re-submitted after the first month.
std::optional<Terms> hospital_reference_terms(const RouteFacts& f) {
  const StatementValues& r = f.row;
  const PopulationValues& p = f.pop;
  const EngineCall& c = f.call;
  // A re-submitted row in the month nbeg itself is not treated as later.
  const bool later = r.pr_nov == 2 && r.month != f.nbeg;
  if (!f.reference || r.mes_id != 0 || (f.volume && !later)) return std::nullopt;
  Fixed m = p.sum_k;
  // In 2013 sum_sngl is added and sum_b is not, even for vidtar 7.
  if (f.year == 2013) m += p.sum_sngl;
  else if (c.vidtar == 7) m += p.sum_b;
  // The order matters, because the two lines after this one replace m and do not add to it. With
  // filter 0, sum_k 1000 and sum_dop 200 the result is 1200, but with vidtar 8 and sum_b 300 it is
  // 300.
  if (c.filter == 0) m += p.sum_dop;
  if (c.filter == 3 && r.date_tar_d) m = p.sum_dop;
  if (c.vidtar == 8 && c.filter != 3) m = p.sum_b;
  Fixed e1 = c.extra_financing ? p.tar1_s : 0, e2 = c.extra_financing ? p.tar2_s : 0;
  // Care is excluded here only if the slot was not counted as treated, which keeps the same care
  // sum from appearing both as payable and as excluded.
  const Fixed cs = !f.treated && f.population == 2 ? p.sum_care_k : 0;
  if (m == 0 && e1 == 0 && e2 == 0 && cs == 0) return std::nullopt;
  // A row re-submitted later takes its sum back out of the reference: 1200 becomes -1200, and the
  // extra tariffs turn with it.
  if (later) {
    m = -m;
    e1 = -e1;
    e2 = -e2;
  }
  Terms t;
  t[Term::kM] = m;
  t[Term::kE] = e1;
  t[Term::kCs] = cs;
  t[Term::kTotal] = m + cs + e1 + e2;
  return t;
}

std::span<const Route<Layout::kHospitalA>> hospital_a_routes() { return kRoutesA; }
std::span<const Route<Layout::kHospitalB>> hospital_b_routes() { return kRoutesB; }
std::span<const Route<Layout::kHospitalC>> hospital_c_routes() { return kRoutesC; }
std::span<const Route<Layout::kHospitalD>> hospital_d_routes() { return kRoutesD; }

// A layout that is not one of the four hospital ones adds nothing and reports nothing.
void route_hospital(Layout layout, const RouteFacts& f, const Terms& t, RouteRows rows) {
  switch (layout) {
    case Layout::kHospitalA: apply_routes(hospital_a_routes(), f, t, rows); break;
    case Layout::kHospitalB: apply_routes(hospital_b_routes(), f, t, rows); break;
    case Layout::kHospitalC: apply_routes(hospital_c_routes(), f, t, rows); break;
    case Layout::kHospitalD: apply_routes(hospital_d_routes(), f, t, rows); break;
    default: break;
  }
}

void route_hospital_reference(Layout layout, const Terms& t, RouteRows rows) {
  // The slot is a template parameter because the constants belong to different layouts. Sub-rows
  // and the volume row get nothing, and either pointer may be null.
  auto add = [&](auto slot, Fixed v) {
    if (v == 0) return;
    if (rows.row) (*rows.row)[slot] += v;
    if (rows.total) (*rows.total)[slot] += v;
  };
  switch (layout) {
    // Each layout counts a different part. With kM 1000, kE 50 and kCs 30 (and no second tariff) A
    // adds 1080, B 1050 and C 1000.
    case Layout::kHospitalA: add(hospA::kOverOrder, t[Term::kTotal]); break;
    case Layout::kHospitalB: add(hospB::kOverOrder, t[Term::kM] + t[Term::kE]); break;
    case Layout::kHospitalC: add(hospC::kOverOrder, t[Term::kM]); break;
    default: break;
  }
}

}  // namespace lorgis::certificates
