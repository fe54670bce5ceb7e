// What the certificate engine reads of one statement row: the row's own
// attributes and its two population slots (slot 1 the fields with the
// suffix "1", slot 2 the plain ones). The scan fills it from VED; the
// accumulation rules read only this, so they are tested without tables.
#pragma once

#include <array>
#include <string>

#include "certificates/engine/amounts.h"
#include "xbase/dates.h"

namespace lorgis::certificates {

struct PopulationValues {
  std::string smofin;  // financing key of the slot
  Fixed visit = 0, summa = 0, sum_k = 0, sum_sngl = 0, sum_b = 0, sum_dop = 0;
  Fixed tar1_s = 0, tar2_s = 0;
  Fixed bed_day = 0, bed_stat = 0, bed_care = 0, sum_care_k = 0;
  Fixed uet_all = 0;
  Fixed summa_ff = 0, summa_tf = 0;
};

struct StatementValues {
  int npplpu = 0, attach = 0, month = 0, place = 0;
  std::string purpose;       // two characters
  xbase::Date date_lech;     // empty: care of the report period
  bool date_tar = false;     // DATE_TAR filled
  bool date_tar_d = false;   // DATE_TAR_D filled
  int detail = 0, hmp_id = 0, over_base = 0, fin_src = 0, over_mz = 0, pr_nov = 0;
  int obr_vis = 0, disp_typ = 0, ksg_sluch = 0, mes_id = 0, nppdoctor = 0;
  std::string param_ex;      // the speciality's parameters (DOC->PARAM_EX)
  std::array<PopulationValues, 2> pop;  // [0] slot 1, [1] slot 2
};

// FSUM: the hospital sum of a population slot: SUM_K (plus SUM_SNGL in 2013
// with VIDTAR 4, or plus SUM_B with VIDTAR 7); with VIDTAR 8 SUM_B alone.
Fixed FSUM(int vidtar, const PopulationValues& p, int year);

// Whether the speciality of the row is listed in a setting (CNOVOROGD,
// CONKOLOG): STR(NPPDOCTOR) contained in the setting's text.
bool speciality_listed(int nppdoctor, const std::string& setting);

}  // namespace lorgis::certificates
