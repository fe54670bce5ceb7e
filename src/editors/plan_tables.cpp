// Filling the twelve-row work copies of PLANY, PLANM and OTHER and saving their
// figures back row by row.

#include "editors/plan_tables.h"

#include "app/audit_stamp.h"
#include "editors/work_copy.h"
#include "xbase/numbers.h"

namespace lorgis::editors {

namespace {

// Moves plan figures between the shared tables and the editors. Monthly tables go through a work
// copy: open_month_copy fills it with one row per month, and save_month_copy later walks it and
// hands each row to save_copy_row. The yearly plan has no copy and travels as a vector of values
// in field order. Both directions take their field list from data_slots with the same starting
// field, which keeps the figures aligned, and rows are found by keys of fixed width.
constexpr int kFirstMonthFigure = 4;
constexpr int kFirstYearFigure = 3;

// The parts are padded to fixed width, as the index key is: year 2014, МО 7 and month 3 give "2014
// 7 3". Other widths would make every seek miss.
std::string month_key(int year, int mo, int month) {
  return xbase::str(year, 4) + xbase::str(mo, 4) + xbase::str(month, 2);
}

// The last argument tells save_copy_row whether the row's figures are all empty. A false result
// means the row was refused and its month has to be reported.
Result<bool> save_month_row(storage::Workspace& ws, storage::WorkArea& copy, const MonthTable& t, int year, int mo,
                            int month, const std::vector<int>& slots) {
  const KeyFields keys = {{"YEAR", xbase::Value(year)}, {"MONTH", xbase::Value(month)}, {t.mo_field, xbase::Value(mo)}};
  return save_copy_row(ws, t.alias, month_key(year, mo, month), keys, copy, slots, slots_empty(copy, slots));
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
  // The copy takes over the table's whole structure, so field positions worked out for the table
  // hold for the copy too.
  auto copy = create_work_copy(ws, tmp_folder, t.copy, t.copy, table->table().structure(), "STR(MONTH)");
  if (!copy) return copy.take_error();
  storage::WorkArea& c = **copy;
  const std::vector<int> slots = data_slots(*table, kFirstMonthFigure);
  // All twelve months get a row, found or not, so the editor can also fill months that the table
  // lacks. The key fields are written here because copy_slots carries only the figures.
  for (int month = 1; month <= 12; ++month) {
    LORGIS_TRY(c.append());
    LORGIS_TRY(c.put("YEAR", xbase::Value(year)));
    LORGIS_TRY(c.put("MONTH", xbase::Value(month)));
    LORGIS_TRY(c.put(t.mo_field, xbase::Value(mo)));
    // The seek also places the table on the row that copy_slots then reads.
    auto found = seek_row(*table, month_key(year, mo, month));
    if (!found) return found.take_error();
    if (*found) LORGIS_TRY(copy_slots(*table, c, slots));
    LORGIS_TRY(c.commit());
  }
  LORGIS_TRY(c.go_top());
  return &c;
}

// Each month is saved on its own: a refused row only adds its month to the result and the walk
// goes on, while an error ends it at once.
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
    // The month comes from the row itself and not from a counter, so the saving does not depend on
    // the order of the rows.
    auto month = copy->get("MONTH");
    if (!month) return month.take_error();
    const int m = static_cast<int>(month->num());
    auto saved = save_month_row(ws, *copy, t, year, mo, m, slots);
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
  // Without a row, every slot still yields a 0, so the caller gets the same number of values
  // either way.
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

// Chooses between four outcomes by whether the row exists and whether all figures are 0: do
// nothing, append, stamp and delete, or update. Only the existing row needs a lock attempt that
// may be refused.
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
    // Stops at the shorter of the two lists: with four values, a fifth figure field would stay
    // untouched.
    for (std::size_t i = 0; i < slots.size() && i < values.size(); ++i) LORGIS_TRY(table->put(slots[i], values[i]));
    LORGIS_TRY(app::PEDITZAP(ws, "PLANY"));
    LORGIS_TRY(table->unlock_record(table->recno()));
    LORGIS_TRY(table->commit());
    return true;
  }
  const std::uint32_t recno = table->recno();
  // The lock comes before the old values are read, so the comparison below is made against figures
  // nobody else can change meanwhile. A refusal returns before anything is written.
  if (!table->lock_record(recno).ok()) return false;
  if (all_zero) {
    // Stamped before the removal, so that the deleted row carries the stamp.
    LORGIS_TRY(app::PEDITZAP(ws, "PLANY"));
    LORGIS_TRY(table->remove());
  } else {
    bool changed = false;
    for (std::size_t i = 0; i < slots.size() && i < values.size(); ++i) {
      auto old = table->get(slots[i]);
      if (!old) return old.take_error();
      // Equal figures are skipped, and the stamp is renewed only if at least one differed; saving
      // an unchanged form leaves the old stamp.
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
