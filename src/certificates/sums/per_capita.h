// PFILLPD: the per-capita payments of an МО month (from 2013), one
// financing row per count record of the attached population (PCNT), with
// the per-capita tariffs of the МО valid on the first day of the period.
#pragma once

#include <functional>
#include <string>

#include "certificates/engine/certificate_row.h"
#include "platform/result.h"
#include "storage/workarea.h"

namespace lorgis::certificates {

struct PerCapitaCall {
  int kind = 1;          // 1 polyclinic, 4 ambulance
  std::string period;    // "YYYYMM"
  int mo = 0;
  std::string mo_name;
  int vidatt = 1;
  int vidtar = 1;
  int nbeg = 1, nend = 1;
  bool extra_financing = false;
};

// The per-capita tariffs the rows used beyond the base ones (LVIEWPF8,
// LVIEWPF9, LVIEWPF10 of the summary certificate).
struct PerCapitaViews {
  bool pf8 = false, pf9 = false, pf10 = false;
};

// The tariff types of one call: t1 the base, t3 (VIDTAR 4), tX the
// extra one, t8, t9, t10; 0 where none applies. `tariff(type)` answers
// FSEEKTARPF(type, МО, first day of the period).
// The tariffs keep their own decimals; each product is rounded once.
struct PerCapitaTariffs {
  Tariff t1 = 0, t3 = 0, tx = 0, t8 = 0, t9 = 0, t10 = 0;
  bool any() const { return t1 != 0 || t3 != 0 || tx != 0 || t8 != 0 || t9 != 0 || t10 != 0; }
};
PerCapitaTariffs per_capita_tariffs(const PerCapitaCall& c, const std::function<double(int type)>& tariff);

// PFILLPD: appends a financing row "COD_SMO_2_COD_SMO" per PCNT record of the МО
// and period on side 1 (VIDATT 2) or 2 and fills its slots. PCNT keeps
// its order and position; a missing PCNT or no tariff adds nothing.
Status PFILLPD(storage::WorkArea* pcnt, const std::function<double(int type)>& tariff, const PerCapitaCall& c,
               CertTable& table, const CertRow& tmpl, const FinancingNames& names, PerCapitaViews& views);

}  // namespace lorgis::certificates
