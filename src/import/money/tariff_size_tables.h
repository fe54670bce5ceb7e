// The tariff-size tables of an import in memory, built once per import:
//
//   SIZECMB  combinations: over-base kind + hospital kind + group (0 the
//            general rows) -> result, interruption reason, size code and
//            conditions in PARAM_EX
//   SZTAR    sizes: code -> percent PR and the bed-day range DAY1..DAY2
//            (DAY2 0: no upper bound)
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::import {

struct SizeCombination {
  int over_base = 0, stac_id = 0, ksg_id = 0;
  int rslt = 0, cod_prer = 0, sizetar_id = 0;
  std::string param_ex;
  xbase::Date date_beg, date_end;
};

struct TariffSizeRow {
  int id = 0, pr = 0, day1 = 0, day2 = 0;
  xbase::Date date_beg, date_end;
};

struct TariffSizeTables {
  // Combinations by over-base kind, hospital kind and group; sizes by code
  // and begin; the table's own order kept among equal keys.
  std::vector<SizeCombination> combinations;
  std::vector<TariffSizeRow> sizes;

  TariffSizeTables() = default;
  TariffSizeTables(std::vector<SizeCombination> c, std::vector<TariffSizeRow> s);
  // Either table may be missing (null): no rows.
  static Result<TariffSizeTables> build(storage::WorkArea* sizecmb, storage::WorkArea* sztar);

  // The combinations of one key valid on the date, into `out` (emptied
  // first): the caller keeps one list for the lookups of a case.
  void valid_rows(int over_base, int stac_id, int ksg, xbase::Date date,
                  std::vector<const SizeCombination*>& out) const;
  // The size row of a code valid on the date; null when none.
  const TariffSizeRow* size_on(int id, xbase::Date date) const;
};

}  // namespace lorgis::import
