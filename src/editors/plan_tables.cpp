#include "editors/plan_tables.h"

#include "app/audit_stamp.h"
#include "editors/work_copy.h"
#include "xbase/numbers.h"

namespace lorgis::editors {

namespace {

constexpr int kFirstMonthFigure = 4;
constexpr int kFirstYearFigure = 3;

std::string month_key(int year, int mo, int month) {
  return xbase::str(year, 4) + xbase::str(mo, 4) + xbase::str(month, 2);
}

Result<bool> seek_row(storage::WorkArea& table, const std::string& key) {
  LORGIS_TRY(table.set_order(1));
  LORGIS_TRY(table.seek_key(key));
  return table.found() && !table.deleted();
}

Status copy_slots(storage::WorkArea& from, storage::WorkArea& to, const std::vector<int>& slots) {
  for (int slot : slots) {
    auto v = from.get(slot);
    if (!v) return v.take_error();
    LORGIS_TRY(to.put(slot, *v));
  }
  return ok_status();
}

// Writes the slots that differ; whether any did.
Result<bool> write_changed(storage::WorkArea& from, storage::WorkArea& to, const std::vector<int>& slots) {
  bool changed = false;
  for (int slot : slots) {
    auto a = from.get(slot);
    auto b = to.get(slot);
    if (!a) return a.take_error();
    if (!b) return b.take_error();
    if (same_value(*a, *b)) continue;
    LORGIS_TRY(to.put(slot, *a));
    changed = true;
  }
  return changed;
}

// One month row of the work copy into the table.
Result<bool> save_month_row(storage::Workspace& ws, storage::WorkArea& copy, storage::WorkArea& table,
                            const MonthTable& t, int year, int mo, int month, const std::vector<int>& slots) {
  auto found = seek_row(table, month_key(year, mo, month));
  if (!found) return found.take_error();
  const bool empty = slots_empty(copy, slots);
  if (!*found) {
    if (empty) return true;
    LORGIS_TRY(table.append());
    LORGIS_TRY(table.put("YEAR", xbase::Value(year)));
    LORGIS_TRY(table.put("MONTH", xbase::Value(month)));
    LORGIS_TRY(table.put(t.mo_field, xbase::Value(mo)));
    LORGIS_TRY(copy_slots(copy, table, slots));
    LORGIS_TRY(app::PEDITZAP(ws, t.alias));
    LORGIS_TRY(table.unlock_record(table.recno()));
    return true;
  }
  const std::uint32_t recno = table.recno();
  if (!table.lock_record(recno).ok()) return false;
  if (empty) {
    LORGIS_TRY(app::PEDITZAP(ws, t.alias));
    LORGIS_TRY(table.remove());
  } else {
    auto changed = write_changed(copy, table, slots);
    if (!changed) return changed.take_error();
    if (*changed) LORGIS_TRY(app::PEDITZAP(ws, t.alias));
  }
  LORGIS_TRY(table.unlock_record(recno));
  return true;
}

storage::WorkArea* area_or_null(storage::Workspace& ws, std::string_view alias) { return ws.find(alias); }

Error missing(std::string_view alias) {
  return make_error(ErrorKind::kArgument, "table not open", std::string(alias));
}

}  // namespace

const MonthTable& plan_month_table() {
  static const MonthTable t{"PLANM", "NPPLPU", "TPLANM"};
  return t;
}

const MonthTable& other_month_table() {
  static const MonthTable t{"OTHER", "COD_LPU", "TOTHER"};
  return t;
}

Result<storage::WorkArea*> open_month_copy(storage::Workspace& ws, const std::string& tmp_folder, const MonthTable& t,
                                           int year, int mo) {
  storage::WorkArea* table = area_or_null(ws, t.alias);
  if (table == nullptr) return missing(t.alias);
  auto copy = create_work_copy(ws, tmp_folder, t.copy, t.copy, table->table().structure(), "STR(MONTH)");
  if (!copy) return copy.take_error();
  storage::WorkArea& c = **copy;
  const std::vector<int> slots = data_slots(*table, kFirstMonthFigure);
  for (int month = 1; month <= 12; ++month) {
    LORGIS_TRY(c.append());
    LORGIS_TRY(c.put("YEAR", xbase::Value(year)));
    LORGIS_TRY(c.put("MONTH", xbase::Value(month)));
    LORGIS_TRY(c.put(t.mo_field, xbase::Value(mo)));
    auto found = seek_row(*table, month_key(year, mo, month));
    if (!found) return found.take_error();
    if (*found) LORGIS_TRY(copy_slots(*table, c, slots));
    LORGIS_TRY(c.commit());
  }
  LORGIS_TRY(c.go_top());
  return &c;
}

Result<std::vector<int>> save_month_copy(storage::Workspace& ws, const MonthTable& t, int year, int mo) {
  storage::WorkArea* table = area_or_null(ws, t.alias);
  storage::WorkArea* copy = area_or_null(ws, t.copy);
  if (table == nullptr) return missing(t.alias);
  if (copy == nullptr) return missing(t.copy);
  const std::vector<int> slots = data_slots(*table, kFirstMonthFigure);
  std::vector<int> refused;
  LORGIS_TRY(copy->commit());
  LORGIS_TRY(copy->go_top());
  while (!copy->eof()) {
    auto month = copy->get("MONTH");
    if (!month) return month.take_error();
    const int m = static_cast<int>(month->num());
    auto saved = save_month_row(ws, *copy, *table, t, year, mo, m, slots);
    if (!saved) return saved.take_error();
    if (!*saved) refused.push_back(m);
    LORGIS_TRY(copy->skip(1));
  }
  LORGIS_TRY(table->commit());
  return refused;
}

Result<std::vector<xbase::Value>> read_year_plan(storage::Workspace& ws, int year, int mo) {
  storage::WorkArea* table = area_or_null(ws, "PLANY");
  if (table == nullptr) return missing("PLANY");
  const std::vector<int> slots = data_slots(*table, kFirstYearFigure);
  auto found = seek_row(*table, xbase::str(year, 4) + xbase::str(mo, 4));
  if (!found) return found.take_error();
  std::vector<xbase::Value> values;
  for (int slot : slots) {
    if (!*found) {
      values.emplace_back(0);
      continue;
    }
    auto v = table->get(slot);
    if (!v) return v.take_error();
    values.push_back(*v);
  }
  return values;
}

Result<bool> save_year_plan(storage::Workspace& ws, int year, int mo, const std::vector<xbase::Value>& values) {
  storage::WorkArea* table = area_or_null(ws, "PLANY");
  if (table == nullptr) return missing("PLANY");
  const std::vector<int> slots = data_slots(*table, kFirstYearFigure);
  bool all_zero = true;
  for (const xbase::Value& v : values)
    if (v.is_number() && v.num() != 0) all_zero = false;
  auto found = seek_row(*table, xbase::str(year, 4) + xbase::str(mo, 4));
  if (!found) return found.take_error();
  if (!*found) {
    if (all_zero) return true;
    LORGIS_TRY(table->append());
    LORGIS_TRY(table->put("YEAR", xbase::Value(year)));
    LORGIS_TRY(table->put("NPPLPU", xbase::Value(mo)));
    for (std::size_t i = 0; i < slots.size() && i < values.size(); ++i) LORGIS_TRY(table->put(slots[i], values[i]));
    LORGIS_TRY(app::PEDITZAP(ws, "PLANY"));
    LORGIS_TRY(table->unlock_record(table->recno()));
    LORGIS_TRY(table->commit());
    return true;
  }
  const std::uint32_t recno = table->recno();
  if (!table->lock_record(recno).ok()) return false;
  if (all_zero) {
    LORGIS_TRY(app::PEDITZAP(ws, "PLANY"));
    LORGIS_TRY(table->remove());
  } else {
    bool changed = false;
    for (std::size_t i = 0; i < slots.size() && i < values.size(); ++i) {
      auto old = table->get(slots[i]);
      if (!old) return old.take_error();
      if (same_value(*old, values[i])) continue;
      LORGIS_TRY(table->put(slots[i], values[i]));
      changed = true;
    }
    if (changed) LORGIS_TRY(app::PEDITZAP(ws, "PLANY"));
  }
  LORGIS_TRY(table->unlock_record(recno));
  LORGIS_TRY(table->commit());
  return true;
}

}  // namespace lorgis::editors
