// FILLEXPERTIZ: the sums withheld after expert review, read from the
// register's headers, cards and history lines onto side 2.
#include "certificates/sums/expertise.h"

#include <map>

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::certificates {

namespace {

// Works out, from the expert review register, the withheld amount of each header of one МО and
// month, and adds it to one column of a financing row on side 2. FILLEXPERTIZ walks the headers;
// for each one header_amount walks its cards, and for each card its lines, so the three tables
// move as nested key scans. MYPRVIEW gives the share applied to a line. Each scan needs the index
// order that matches the key it seeks by, and the position guards are restored on the way out
// after a full run.
double num(storage::WorkArea& a, const char* field) {
  auto v = app::read_num(a, field);
  // A failed read counts as 0, so in the scans below it looks like a zero code or a zero sum and
  // raises no error.
  return v.ok() ? *v : 0;
}
int inum(storage::WorkArea& a, const char* field) { return static_cast<int>(num(a, field)); }

// STR(n) in the width of the field of `a` it is sought by.
std::string str_of(storage::WorkArea& a, const char* field, double n) { return app::str_f(a, field, n); }

// The amount of one header: per card with a positive sum, its lines at
// the tariff, count, share and the place's coefficient of the month the
// line ended, each line and each card in kopecks; the header in roubles.
Result<Fixed> header_amount(storage::Workspace& ws, const ExpertiseCall& c, storage::WorkArea& hdr) {
  // Without the cards or the lines the amount is 0, not an error; the caller has by then already
  // asked for the header's financing row.
  storage::WorkArea* krt = ws.find("EXZ_KRT");
  storage::WorkArea* hst = ws.find("EXZ_HST");
  if (!krt || !hst) return Fixed{0};
  const double reestr = num(hdr, "N_REESTR");
  const int mo = inum(hdr, "COD_LPU");
  // Coefficients are fetched once per month for this header and kept by "YYYYMM"; the МО and the
  // kind do not change within it, so the month alone is enough as key.
  std::map<std::string, std::vector<double>> by_month;
  app::PositionGuard cards(*krt, 1);
  LORGIS_TRY(cards.status());
  app::PositionGuard lines(*hst, 1);
  LORGIS_TRY(lines.status());
  Fixed amount = 0;
  LORGIS_TRY(krt->seek_key(str_of(*krt, "N_REESTR", reestr), true));
  // The skip stands at the top of the body, so that the continue for a card without a positive sum
  // still moves to the next card; at the bottom it would loop on that card for ever.
  for (bool first_card = true; !krt->eof(); first_card = false) {
    if (!first_card) {
      LORGIS_TRY(krt->skip(1));
      if (krt->eof()) break;
    }
    // The seek may land on another register's card, and the scan also runs past the last one; both
    // cases end here. This needs an order that keeps one register's cards together.
    if (num(*krt, "N_REESTR") != reestr) break;
    if (num(*krt, "SUMMA") <= 0) continue;
    const double npp = num(*krt, "NPP");
    Fixed card = 0;
    LORGIS_TRY(hst->seek_key(str_of(*hst, "N_REESTR", reestr) + str_of(*hst, "NPP", npp), true));
    for (bool first_line = true; !hst->eof(); first_line = false) {
      if (!first_line) {
        LORGIS_TRY(hst->skip(1));
        if (hst->eof()) break;
      }
      if (num(*hst, "N_REESTR") != reestr || num(*hst, "NPP") != npp) break;
      auto end = app::read_date(*hst, "DATE_END");
      // A line with an empty or unreadable end date gets the empty string as its month, and that
      // too is looked up and cached.
      const std::string period = end.ok() && !end->empty() ? xbase::dtos(*end).substr(0, 6) : std::string();
      auto it = by_month.find(period);
      if (it == by_month.end()) {
        std::vector<double> k;
        // With no callback the table stays empty, which makes every coefficient below 1.
        if (c.coefficients) {
          auto got = c.coefficients(mo, c.kind, period);
          if (!got) return got.take_error();
          k = std::move(*got);
        }
        it = by_month.emplace(period, std::move(k)).first;
      }
      // Places count from 1 and the table from 0; a place of 0 or beyond the table's end takes the
      // coefficient 1.
      const int place = inum(*hst, "PLACE");
      const double k = place >= 1 && static_cast<std::size_t>(place) <= it->second.size()
                           ? it->second[static_cast<std::size_t>(place - 1)]
                           : 1.0;
      // Tariff 100, count 2, FELDCHER 1 and coefficient 1.1 give 200, then 160, then 176.00 for
      // the line; with PD_ALL 0.5 a card of this one line brings 88.00.
      const Fixed tariff_count = mul_round(to_fixed(num(*hst, "TARIF")), to_fixed(num(*hst, "COLPOS")), 3);
      const Fixed shared = mul_round(tariff_count, MYPRVIEW(inum(*hst, "FELDCHER")), 3);
      // Rounding comes before adding: two lines of 10.004 give 20.00, where rounding their sum
      // would give 20.01.
      card += to_fixed(xbase::fround(to_double(shared) * k, 2));
    }
    amount += mul_round(card, to_fixed(num(*krt, "PD_ALL")), 2);
  }
  LORGIS_TRY(lines.restore());
  LORGIS_TRY(cards.restore());
  return fround(amount, 0);
}

}  // namespace

// Values are thousandths, so 800 multiplies by 0.8. Codes 2 and 8 have no case and take the full
// tariff, as does a FELDCHER that could not be read, since it arrives as 0.
Fixed MYPRVIEW(int feldcher) {
  switch (feldcher) {
    case 0: return 1000;
    case 1: return 800;
    case 3: return 700;
    case 4: return 400;
    case 5: return 500;
    case 6: return 200;
    case 7: return 300;
    case 9: return 100;
    default: return 1000;
  }
}

Status FILLEXPERTIZ(storage::Workspace& ws, const ExpertiseCall& c, CertTable& table, const CertRow& tmpl,
                    const FinancingNames& names) {
  if (c.kind != 1 && c.kind != 2) return ok_status();
  storage::WorkArea* hdr = ws.find("EXZ_HDR");
  if (!hdr) return ok_status();
  // The month is padded to two digits, so periods compare correctly as strings, both here and
  // against "201008" below.
  const std::string period = xbase::str(c.year, 4, 0) + xbase::strzero(c.month, 2, 0);
  // The register of the month before, unless this is the window's last month.
  int year = c.year, month = c.month;
  if (period != c.end_attach) {
    // Period 202001 in a window ending 202003 reads December 2019; in a window ending 202001 it
    // reads January 2020 itself.
    if (--month == 0) {
      month = 12;
      --year;
    }
  }
  const int slot = c.kind == 1 ? 17 : 24;
  const bool by_attach = c.vidatt == 2;
  const char* owner = by_attach ? "ATTACH" : "COD_LPU";
  // The order must match the key sought next: order 2 goes with ATTACH as the last part, order 1
  // with COD_LPU. Changing one without the other breaks both the seek and the stop condition.
  app::PositionGuard guard(*hdr, by_attach ? 2 : 1);
  LORGIS_TRY(guard.status());
  LORGIS_TRY(hdr->seek_key(str_of(*hdr, "YEAR", year) + str_of(*hdr, "MONTH", month) + str_of(*hdr, owner, c.mo), true));
  for (bool first_header = true; !hdr->eof(); first_header = false) {
    if (!first_header) {
      LORGIS_TRY(hdr->skip(1));
      if (hdr->eof()) break;
    }
    if (inum(*hdr, "YEAR") != year || inum(*hdr, "MONTH") != month || inum(*hdr, owner) != c.mo) break;
    // STACIONAR is 0 for the polyclinic and 1 for the hospital, hence kind - 1. A negative header
    // sum passes, unlike a card's; the sum serves as a test here, and the amount is worked out
    // anew from the lines.
    if (inum(*hdr, "VID") != 9 || inum(*hdr, "STACIONAR") != c.kind - 1 || num(*hdr, "SUMMA") == 0) continue;
    const int insurer = inum(*hdr, "COD_SMO");
    const std::string code = str_of(*hdr, "COD_SMO", insurer);
    std::string population;
    // The certificate's own period decides, not the earlier month being read: a certificate for
    // 201008 that reads July already follows the second rule.
    if (period < "201008")
      population = insurer == 3 ? "2" : "0";
    else
      population = insurer == 39 ? "0" : "2";
    // The row is asked for before the amount is known, so a header whose cards give 0 still has
    // one.
    const std::size_t i = FADDVED(c.kind, table, 2, code + "_" + population + "_" + code, tmpl, c.mo_name, names);
    auto amount = header_amount(ws, c, *hdr);
    if (!amount) return amount.take_error();
    CertRow& row = table.side(2)[i];
    row.column(slot) += *amount;
    if (c.vidatt == 1) continue;
    // The sub-row names the opposite МО: the one in COD_LPU when headers are sought by attachment,
    // otherwise the one in ATTACH.
    const int other = by_attach ? inum(*hdr, "COD_LPU") : inum(*hdr, "ATTACH");
    const std::size_t j = find_subrow(row, other, tmpl, c.mo_name_of ? c.mo_name_of(other) : std::string());
    row.subrows[j].column(slot) += *amount;
  }
  return guard.restore();
}

}  // namespace lorgis::certificates
