// Creating a work copy, copying its data fields to and from the table, and
// locking several rows at once.

#include "editors/work_copy.h"

#include <algorithm>

#include "app/audit_stamp.h"
#include "platform/file.h"
#include "storage/dbf.h"

namespace lorgis::editors {

Result<storage::WorkArea*> create_work_copy(storage::Workspace& ws, const std::string& folder, std::string_view name,
                                            std::string_view alias, const std::vector<storage::FieldSpec>& fields,
                                            std::string_view key) {
  // An area left from an earlier opening goes first, since it would still occupy the alias and
  // could hold the file about to be replaced.
  if (ws.find(alias) != nullptr) LORGIS_TRY(ws.close(alias));
  // Joined without a separator, so `folder` must already end with one.
  const std::string base = folder + std::string(name);
  {
    // The table is created only to lay down the file, and is closed again before the workspace
    // opens it exclusively.
    auto t = storage::DbfTable::create(base + ".DBF", fields);
    if (!t) return t.take_error();
    LORGIS_TRY((*t)->close());
  }
  auto area = ws.use(base + ".DBF", alias, storage::ShareMode::kExclusive);
  if (!area) return area.take_error();
  if (!key.empty()) LORGIS_TRY((*area)->create_index(base + ".NTX", key));
  return *area;
}

// With 10 fields and `first` = 4, `last` is 7 and the slots are 3..6, that is fields 4 to 7; the
// stamp in fields 8 to 10 stays out.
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

// The type is compared first, so nil never equals 0. Texts are compared with their padding.
bool same_value(const xbase::Value& a, const xbase::Value& b) {
  if (a.type() != b.type()) return false;
  if (a.is_number()) return a.num() == b.num();
  if (a.is_string()) return a.str() == b.str();
  if (a.is_logical()) return a.logical() == b.logical();
  if (a.is_date()) return a.date() == b.date();
  return a.is_nil();
}

// Leaves the table in order 1 and positioned on the row, which save_copy_row relies on. A deleted
// row counts as missing.
Result<bool> seek_row(storage::WorkArea& table, const std::string& key) {
  LORGIS_TRY(table.set_order(1));
  LORGIS_TRY(table.seek_key(key));
  return table.found() && !table.deleted();
}

// One slot number serves both sides, so the two tables must have the same fields at these
// positions.
Status copy_slots(storage::WorkArea& from, storage::WorkArea& to, const std::vector<int>& slots) {
  for (int slot : slots) {
    auto v = from.get(slot);
    if (!v) return v.take_error();
    LORGIS_TRY(to.put(slot, *v));
  }
  return ok_status();
}

Result<bool> save_copy_row(storage::Workspace& ws, std::string_view alias, const std::string& key,
                           const KeyFields& key_fields, storage::WorkArea& copy, const std::vector<int>& slots,
                           bool empty) {
  storage::WorkArea* table = ws.find(alias);
  if (table == nullptr) return make_error(ErrorKind::kArgument, "table not open", std::string(alias));
  auto found = seek_row(*table, key);
  if (!found) return found.take_error();
  if (!*found) {
    // Neither side holds anything, so there is nothing to save and this is a success.
    if (empty) return true;
    LORGIS_TRY(table->append());
    for (const auto& [name, value] : key_fields) LORGIS_TRY(table->put(name, value));
    LORGIS_TRY(copy_slots(copy, *table, slots));
    LORGIS_TRY(app::PEDITZAP(ws, alias));
    LORGIS_TRY(table->unlock_record(table->recno()));
    return true;
  }
  const std::uint32_t recno = table->recno();
  // A refused lock is reported as false, not as an error, so the caller can tell a busy row from a
  // failure.
  if (!table->lock_record(recno).ok()) return false;
  // The stamp is put on the row before it is deleted, while it is still the current record.
  if (empty) {
    LORGIS_TRY(app::PEDITZAP(ws, alias));
    LORGIS_TRY(table->remove());
  } else {
    // Comparing under the lock means an unchanged row is not rewritten and keeps its previous
    // audit stamp.
    bool changed = false;
    for (int slot : slots) {
      auto a = copy.get(slot);
      auto b = table->get(slot);
      if (!a) return a.take_error();
      if (!b) return b.take_error();
      if (same_value(*a, *b)) continue;
      LORGIS_TRY(table->put(slot, *a));
      changed = true;
    }
    if (changed) LORGIS_TRY(app::PEDITZAP(ws, alias));
  }
  LORGIS_TRY(table->unlock_record(recno));
  return true;
}

// Records already locked are skipped and not noted as taken, so a rollback leaves them locked. For
// 5, 7, 9 with 5 locked beforehand and 9 refused, 7 is released, 5 stays locked and 9 is returned.
// Zero can mean success because record numbers start at 1.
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

// Releases every record passed, including those lock_rows found already locked; failures to unlock
// are ignored.
void unlock_rows(storage::WorkArea& area, const std::vector<std::uint32_t>& recnos) {
  for (std::uint32_t r : recnos) (void)area.unlock_record(r);
}

}  // namespace lorgis::editors
