// Form 6: which runs include the per-capita financing of an МО month and the
// sums it gives.
#include "forms/form6/form6_per_capita.h"

#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace lorgis::forms {

namespace {

bool ambulance(const Form6Setup& s) { return s.c.VID == kF6Ambulance; }

// Year and two-digit month, as "202203" for March 2022. The fixed width lets periods be compared
// as text, as in p >= "202212".
std::string period_of(const Form6Setup& s, int month) { return std::to_string(s.year) + xbase::strzero(month, 2, 0); }

bool extra_month(const Form6Setup& s, const std::string& period) {
  return s.extra && (period == "202311" || period == "202411");
}

// A tariff times a count, to kopecks as the fund rounds money.
Cents money(double tariff, double count) { return xbase::to_kopecks(xbase::fround(tariff * count, 2)); }

}  // namespace

// The general exclusions hold for both branches. Ambulance care then depends on VIDPF alone and
// ignores fund_holder, while outpatient care needs a fund holder and fitting VIDPF, VIDATT and
// VIDSTAC.
bool per_capita_included(const Form6Setup& s, bool fund_holder) {
  const ReportChoices& c = s.c;
  if (s.year < 2013 || c.VIDFIN == 2 || c.VIDMZ == 1 || c.VIDMZ == 3 || c.VIDOTH == 2) return false;
  if (ambulance(s)) return c.VIDPF == 3 || c.VIDPF == 2;
  const bool outpatient = c.VID == kF6Polyclinic || c.VID == kF6OutpatientDental || c.VID == kF6OutpatientSums ||
                          c.VID == kF6OutpatientDentalSums;
  return outpatient && fund_holder && c.VIDPF >= 1 && c.VIDPF <= 3 && (c.VIDATT == 1 || c.VIDATT == 2) &&
         c.VIDSTAC != 3;
}

// Chooses the tariff type for each part; a type left at its default is not asked for. The steps
// overlap, so their order counts: from 2020 on, type 7 is set for outpatient care whatever VIDTAR
// is. For the polyclinic in November 2023 with extra financing and VIDTAR 1, the types are main 2,
// a 7, c 8 and d 9.
PerCapitaTypes per_capita_types(const Form6Setup& s, int month) {
  PerCapitaTypes t;
  const bool amb = ambulance(s);
  const std::string p = period_of(s, month);
  if (s.c.VIDTAR != 6 && s.c.VIDTAR != 8) t.main = amb ? 1 : 2;
  if (s.c.VIDTAR != 1) {
    if (s.year == 2015) t.a = amb ? 5 : 4;
    if (s.year < 2014 && !amb) t.b = 3;
  }
  if (!amb) {
    if (s.year >= 2020) t.a = 7;
    if (p >= "202212") t.c = 8;
    if (extra_month(s, p)) t.d = 9;
    if (s.year < 2020 && s.extra && (s.year == 2017 || s.year == 2018)) t.a = 6;
  } else if (s.extra && p == "202411") {
    t.d = 10;
  }
  return t;
}

Result<PerCapitaTariffs> read_per_capita_tariffs(storage::WorkArea& tarpf, const PerCapitaTypes& types, int mo,
                                                 int year, int month) {
  PerCapitaTariffs out;
  const xbase::Date first = xbase::Date::from_ymd(year, month, 1);
  const std::pair<int, double*> wanted[] = {
      {types.main, &out.main}, {types.a, &out.a}, {types.b, &out.b}, {types.c, &out.c}, {types.d, &out.d}};
  // Each type is paired with the field its tariff goes to. Type 0 is passed over and its field
  // keeps the default; the others are looked up for the first day of the month.
  for (const auto& [type, into] : wanted) {
    if (type == 0) continue;
    auto tariff = import::FSEEKTARPF(tarpf, type, mo, first);
    if (!tariff) return tariff.take_error();
    *into = *tariff;
  }
  return out;
}

// Two counts are used: the population of the period for the main, a, c and d parts, and cnt for
// the single-tariff programmes, the b part and extra_a. Each product is rounded to kopecks before
// it is added, so the total equals the sum of the parts shown.
PerCapitaShare per_capita_share(const Form6Setup& s, int month, const PerCapitaTariffs& t,
                                const import::PerCapitaRow& count) {
  PerCapitaShare out;
  PerCapitaAmounts& a = out.amounts;
  const std::string p = period_of(s, month);
  const double population = count.population(p);
  const bool amb = ambulance(s);
  a.population = xbase::to_kopecks(population);
  if (s.c.VIDTAR == 8) {
    out.tariff = xbase::to_kopecks(t.a);
    a.total = money(t.a, count.cnt);
    return out;
  }
  if (s.c.VIDTAR == 6) {
    if (!amb) {
      out.tariff = xbase::to_kopecks(t.b);
      a.total = money(t.b, count.cnt);
    }
    // For ambulance care, programme 6 gives the population only; tariff and total keep their
    // defaults.
    return out;
  }
  out.tariff = xbase::to_kopecks(t.main);
  a.total = money(t.main, population);
  const bool extra_years = s.extra && (s.year == 2017 || s.year == 2018);
  // This case is tested first, so outpatient care under VIDTAR 4 gets the b part and none of a, c
  // and d, even from 2020 on.
  if (s.c.VIDTAR == 4 && !amb) {
    out.tariff += xbase::to_kopecks(t.b);
    a.total += money(t.b, count.cnt);
  } else if (s.c.VIDTAR == 7 || (s.year >= 2020 && !amb) || extra_years || extra_month(s, p)) {
    a.sum_a = money(t.a, population);
    out.tariff_a = xbase::to_kopecks(t.a);
    if (p >= "202212") {
      a.sum_c = money(t.c, population);
      out.tariff_c = xbase::to_kopecks(t.c);
    }
    if (extra_month(s, p)) {
      a.sum_d = money(t.d, population);
      out.tariff_d = xbase::to_kopecks(t.d);
    }
    // The parts not computed above add nothing. At a main tariff of 100.00, an a tariff of 1.25
    // and a population of 1000, the total is 10000000 + 125000 = 10125000 kopecks.
    a.total += a.sum_a + a.sum_c + a.sum_d;
  }
  // Kept beside the total and not added to it; it uses cnt, where sum_a uses the population.
  if (extra_years) a.extra_a = money(t.a, count.cnt);
  return out;
}

// The number is right-aligned in two characters: insurer 7 gives " 7_2_ 7" and insurer 12 gives
// "12_2_12".
std::string per_capita_key(int insurer) { return xbase::str(insurer, 2, 0) + "_2_" + xbase::str(insurer, 2, 0); }

}  // namespace lorgis::forms
