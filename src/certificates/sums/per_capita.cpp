// PFILLPD: the per-capita payment rows of an МО month, one per count record
// of the attached population.
#include "certificates/sums/per_capita.h"

#include <cstdlib>

#include "certificates/engine/slots.h"
#include "import/sums_lookups.h"
#include "xbase/numbers.h"

namespace lorgis::certificates {

namespace {

// Appends a new financing row of the key (the side's total row first when
// the side is empty); count records of one insurer each get their own row.
CertRow& append_row(int kind, CertTable& table, int side_no, const std::string& key, const CertRow& tmpl,
                    const std::string& mo_name, const FinancingNames& names) {
  CertSide& side = table.side(side_no);
  if (side.empty()) {
    // FADDVED opens the side with its total row; the row it appends for
    // the key is the one wanted here.
    FADDVED(kind, table, side_no, key, tmpl, mo_name, names);
    return side.back();
  }
  CertRow row = tmpl;
  row.name = mo_name;
  row.subrows.clear();
  row.financing_text = names ? names(key) : key;
  row.key = key;
  side.push_back(std::move(row));
  // The reference is meant for use before the next append to the side; PFILLPD fills the row
  // before it appends another.
  return side.back();
}

void polyclinic_row(CertRow& r, const PerCapitaCall& c, const PerCapitaTariffs& t, Fixed k, int year,
                    PerCapitaViews& views) {
  using namespace poly;
  // The head count is entered only for a period of one month; with nbeg 1 and nend 3 the slot
  // isn't touched.
  if (c.nbeg == c.nend) r[kPopulation] = k;
  if (c.vidtar != 8) {
    const Fixed base = tariff_times(t.t1, k, 2);
    r[kPerCapitaBase] = base;
    // Plain assignment starts the per-capita total; the parts below add to it, so this block must
    // stay first.
    r[kPerCapitaTotal] = base;
    r[kPolyclinicTotal] += base;
  }
  const bool extra_2017 = c.extra_financing && (year == 2017 || year == 2018);
  const bool with_t3 = c.vidtar == 4 && t.t3 != 0;
  // per_capita_tariffs doesn't fill t3 and tX together: VIDTAR 4 brings t3, the other cases tX.
  if (with_t3 || (t.tx != 0 && (year >= 2020 || extra_2017 || c.vidtar == 7 || c.vidtar == 8))) {
    const Fixed extra = tariff_times(with_t3 ? t.t3 : t.tx, k, 2);
    r[kPerCapitaExtra] = extra;
    r[kPerCapitaTotal] += extra;
    r[kPolyclinicTotal] += extra;
    // VIDTAR 8 before 2020 pays the extra sum without entering it as a regional transfer, unless
    // extra_2017 holds.
    if (year >= 2020 || extra_2017 || c.vidtar == 7) r[kRegionalTransfer] += extra;
  }
  if (t.t8 != 0) {
    // The flag is set here and not cleared, so it tells whether any row filled with the same views
    // used the tariff.
    views.pf8 = true;
    const Fixed s = tariff_times(t.t8, k, 2);
    r[kPerCapitaTotal] += s;
    r[kPolyclinicTotal] += s;
    r[kPostsPerCapita] += s;
  }
  if (c.extra_financing && t.t9 != 0) {
    views.pf9 = true;
    const Fixed s = tariff_times(t.t9, k, 2);
    r[kPerCapitaTotal] += s;
    r[kPolyclinicTotal] += s;
    r[kExtraTariff] += s;
  }
}

void ambulance_row(CertRow& r, const PerCapitaCall& c, const PerCapitaTariffs& t, Fixed k, PerCapitaViews& views) {
  using namespace amb;
  if (c.nbeg == c.nend) r[kPopulation] = k;
  Tariff rate = 0;
  if (c.vidtar == 1) {
    rate = t.t1;
  } else if (c.vidtar == 7) {
    // Both tariffs are added before the product, so the sum is rounded once: 50.10 and 3.25 for
    // 1000 people give 53350, of which 3250 is the regional part.
    rate = t.t1 + t.tx;
    r[kRegionalPart] += tariff_times(t.tx, k, 3);
  } else if (c.vidtar == 8) {
    rate = t.tx;
  }
  // Assigned, not added, so the t10 part has to come after it. A VIDTAR other than 1, 7 or 8
  // leaves the rate at 0.
  r[kPerCapita] = tariff_times(rate, k, 2);
  if (c.extra_financing && t.t10 != 0) {
    views.pf10 = true;
    const Fixed s = tariff_times(t.t10, k, 2);
    r[kFederalIndicators] += s;
    r[kPerCapita] += s;
  }
}

}  // namespace

PerCapitaTariffs per_capita_tariffs(const PerCapitaCall& c, const std::function<double(int type)>& tariff) {
  PerCapitaTariffs t;
  if (!tariff) return t;
  const bool ambulance = c.kind == 4;
  const int year = std::atoi(c.period.substr(0, 4).c_str());
  auto get = [&](int type) { return to_tariff(tariff(type)); };
  t.t1 = get(ambulance ? 1 : 2);
  // VIDTAR 4, 7 and 8 shut out the tariffs chosen by year. A polyclinic with VIDTAR 1 and extra
  // financing gets types 2, 7 and 8 in "202212" and type 9 as well in "202311".
  if (c.vidtar == 4) {
    t.t3 = get(3);
  } else if (c.vidtar == 7 || c.vidtar == 8) {
    t.tx = get(ambulance ? 5 : 4);
  } else if (year >= 2020 && !ambulance) {
    t.tx = get(7);
    // Text comparison follows the calendar as long as the period is six digits, year first.
    if (c.period >= "202212") t.t8 = get(8);
    if (c.extra_financing && (c.period == "202311" || c.period == "202411")) t.t9 = get(9);
  } else if (c.extra_financing && (year == 2017 || year == 2018)) {
    t.tx = get(6);
  } else if (ambulance && c.extra_financing && c.period == "202411") {
    t.t10 = get(10);
  }
  return t;
}

Status PFILLPD(storage::WorkArea* pcnt, const std::function<double(int type)>& tariff, const PerCapitaCall& c,
               CertTable& table, const CertRow& tmpl, const FinancingNames& names, PerCapitaViews& views) {
  if (!pcnt || (c.kind != 1 && c.kind != 4)) return ok_status();
  const PerCapitaTariffs t = per_capita_tariffs(c, tariff);
  // With all tariffs 0 the call ends before PCNT is read, so no empty rows appear on the
  // certificate.
  if (!t.any()) return ok_status();
  const bool ambulance = c.kind == 4;
  auto rows = import::per_capita_rows(*pcnt, ambulance ? 1 : 2, c.period, c.mo);
  if (!rows) return rows.take_error();
  const int side = c.vidatt == 2 ? 1 : 2;
  const int year = std::atoi(c.period.substr(0, 4).c_str());
  for (const import::PerCapitaRow& p : *rows) {
    // STR(COD_SMO) in the width of its field (N 2), as the statements' keys.
    const std::string code = xbase::str(static_cast<double>(p.insurer), 2, 0);
    // Insurer 7 gives the key " 7_2_ 7", the blanks included.
    CertRow& r = append_row(c.kind, table, side, code + "_2_" + code, tmpl, c.mo_name, names);
    const Fixed k = to_fixed(p.population(c.period));
    if (ambulance)
      ambulance_row(r, c, t, k, views);
    else
      polyclinic_row(r, c, t, k, year, views);
  }
  return ok_status();
}

}  // namespace lorgis::certificates
