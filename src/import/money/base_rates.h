// Base rates of billing groups and tariffs of high-tech care:
//
//   KSG_BS   base rate BS (and NFZ, KOEF_PRI of model 9) by hospital kind
//            and specialty (0 the general row), dated
//   HMP_TAR  tariff of a high-tech care method by МО (0 every МО since
//            2023) and hospital kind, from DATE_TAR to DATE_END (open)
//
// FTARIFKSG2 gives the rate a case is costed with; PKSGTARIF and PHMPTARIF
// check the tariff a record states against them.
#pragma once

#include "import/check_kit.h"
#include "import/kit/table_copy.h"
#include "xbase/value.h"

namespace lorgis::import {

struct BaseRate {
  double BS = 0, NFZ = 0, KOEF_PRI = 0;
  friend bool operator==(const BaseRate&, const BaseRate&) = default;
};

// The KSG_BS row valid on the date for the specialty, else the general
// row; zeros when neither exists.
BaseRate FTARIFKSG2(const DatedCopy& ksg_bs, int stac_id, int cod_spec, xbase::Date date);

// Tariff of a bed paid by billing group or of a dialysis service of a
// hospital case (1902, 1793, 1647, 635, 1903, 1823); a matching tariff
// writes DATE_TAR (and PR 100 for a dialysis service).
Status PKSGTARIF(CheckArgs& a);
// Tariff of a high-tech record (1645 / 2034, 1640, 542); a matching tariff
// writes DATE_TAR and PR 100.
Status PHMPTARIF(CheckArgs& a);

}  // namespace lorgis::import
