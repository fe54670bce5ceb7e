// The additional tariffs TAREX in memory: its rows in the order of its key
// and, for every 13-part key (the begin date left out), the first and the
// last row that carry it, so that a lookup of one combination of key parts
// is one hash probe and a walk over its few rows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "import/kit/table_copy.h"

namespace lorgis::import {

class AdditionalTariffs {
 public:
  // Length of the 13 key parts: TAR_TYP 2, POS 1, MTR 1, CATEGORY 1,
  // COD_LPU 4, COD_SPEC 4, PLACE 2, PURPOSE 2, DISP_TYP 2, KSG_ID 3,
  // HMP_ID 4, OVER_BASE 2, MUT_FD 1.
  static constexpr std::size_t kKeyLen = 29;

  AdditionalTariffs() = default;
  // Rows in key order, with their index keys.
  explicit AdditionalTariffs(TableCopy rows);

  // The first row of the key parts valid on the date, null without one.
  RowRef find(std::string_view parts, xbase::Date date) const;
  std::size_t size() const { return rows_.size(); }

 private:
  TableCopy rows_;
  std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> by_key_;
};

}  // namespace lorgis::import
