#include "editors/work_copy.h"

#include <algorithm>

#include "platform/file.h"
#include "storage/dbf.h"

namespace lorgis::editors {

Result<storage::WorkArea*> create_work_copy(storage::Workspace& ws, const std::string& folder, std::string_view name,
                                            std::string_view alias, const std::vector<storage::FieldSpec>& fields,
                                            std::string_view key) {
  if (ws.find(alias) != nullptr) LORGIS_TRY(ws.close(alias));
  const std::string base = folder + std::string(name);
  {
    auto t = storage::DbfTable::create(base + ".DBF", fields);
    if (!t) return t.take_error();
    LORGIS_TRY((*t)->close());
  }
  auto area = ws.use(base + ".DBF", alias, storage::ShareMode::kExclusive);
  if (!area) return area.take_error();
  if (!key.empty()) LORGIS_TRY((*area)->create_index(base + ".NTX", key));
  return *area;
}

std::vector<int> data_slots(const storage::WorkArea& area, int first) {
  std::vector<int> slots;
  const int last = area.table().field_count() - 3;
  for (int slot = first - 1; slot < last; ++slot) slots.push_back(slot);
  return slots;
}

bool slots_empty(storage::WorkArea& area, const std::vector<int>& slots) {
  for (int slot : slots) {
    auto v = area.get(slot);
    if (!v) continue;
    if (v->is_number() && v->num() != 0) return false;
    if (v->is_string() && !std::all_of(v->str().begin(), v->str().end(), [](char c) { return c == ' '; }))
      return false;
    if (v->is_logical() && v->logical()) return false;
    if (v->is_date() && !v->date().empty()) return false;
  }
  return true;
}

bool same_value(const xbase::Value& a, const xbase::Value& b) {
  if (a.type() != b.type()) return false;
  if (a.is_number()) return a.num() == b.num();
  if (a.is_string()) return a.str() == b.str();
  if (a.is_logical()) return a.logical() == b.logical();
  if (a.is_date()) return a.date() == b.date();
  return a.is_nil();
}

std::uint32_t lock_rows(storage::WorkArea& area, const std::vector<std::uint32_t>& recnos) {
  std::vector<std::uint32_t> taken;
  for (std::uint32_t r : recnos) {
    if (area.table().is_locked(r)) continue;
    if (!area.lock_record(r).ok()) {
      unlock_rows(area, taken);
      return r;
    }
    taken.push_back(r);
  }
  return 0;
}

void unlock_rows(storage::WorkArea& area, const std::vector<std::uint32_t>& recnos) {
  for (std::uint32_t r : recnos) (void)area.unlock_record(r);
}

}  // namespace lorgis::editors
