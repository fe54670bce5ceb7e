// The additional tariffs TAREX in memory: the row ranges of each key built
// once, and the lookup of a key on a date.
#include "import/checks/tariffs/additional_tariff_table.h"

namespace lorgis::import {

AdditionalTariffs::AdditionalTariffs(TableCopy rows) : rows_(std::move(rows)) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const std::string& key = rows_.key(i);
    if (key.size() < kKeyLen) continue;
    auto [it, fresh] = by_key_.try_emplace(key.substr(0, kKeyLen), i, i);
    if (!fresh) it->second.second = i;
  }
}

RowRef AdditionalTariffs::find(std::string_view parts, xbase::Date date) const {
  auto it = by_key_.find(std::string(parts));
  if (it == by_key_.end()) return RowRef();
  for (std::size_t i = it->second.first; i <= it->second.second; ++i) {
    RowRef row = rows_.row(i);
    const xbase::Date b = row.date("DATE_TAR"), e = row.date("DATE_END");
    if (!b.empty() && b <= date && (e.empty() || date <= e)) return row;
  }
  return RowRef();
}

}  // namespace lorgis::import
