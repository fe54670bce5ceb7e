// Filling the twelve-month work copy of KOEFF and saving it back.

#include "editors/territorial_coefficients.h"

#include <cmath>

#include "app/audit_stamp.h"
#include "app/lookup_fields.h"
#include "editors/work_copy.h"
#include "xbase/numbers.h"

namespace lorgis::editors {

namespace {

// YEAR, MONTH and COD_TER take the first three fields, so the values start at the fourth.
constexpr int kFirstValue = 4;

// The code leads the key although it is not the first field. Code 12, March 2015 gives "  122015
// 3", each part padded with blanks on the left.
std::string key_of(int code, int year, int month) {
  return xbase::str(code, 4) + xbase::str(year, 4) + xbase::str(month, 2);
}

// Zeros of the numeric values become 1.0.
Status neutral_zeros(storage::WorkArea& copy, const std::vector<int>& slots) {
  // Logical values are left alone: for them false is already the neutral value.
  for (int slot : slots) {
    auto v = copy.get(slot);
    if (!v) return v.take_error();
    if (v->is_number() && v->num() == 0) LORGIS_TRY(copy.put(slot, xbase::Value(1.0)));
  }
  return ok_status();
}

// Decides whether the month needs a row in KOEFF at all. Numbers are compared in thousandths, so
// 1.0004 still counts as 1.0; a logical value that is set keeps the row.
bool all_neutral(storage::WorkArea& copy, const std::vector<int>& slots) {
  for (int slot : slots) {
    auto v = copy.get(slot);
    if (!v) continue;
    if (v->is_number() && std::lround(v->num() * 1000) != 1000) return false;
    if (v->is_logical() && v->logical()) return false;
  }
  return true;
}

Result<bool> save_month(storage::Workspace& ws, storage::WorkArea& copy, int code, int year, int month,
                        const std::vector<int>& slots) {
  // Must come before all_neutral(): a zero left in place would count as a differing value and keep
  // a row that holds nothing but defaults.
  LORGIS_TRY(neutral_zeros(copy, slots));
  const KeyFields keys = {{"YEAR", xbase::Value(year)}, {"MONTH", xbase::Value(month)}, {"COD_TER", xbase::Value(code)}};
  return save_copy_row(ws, "KOEFF", key_of(code, year, month), keys, copy, slots, all_neutral(copy, slots));
}

}  // namespace

Result<storage::WorkArea*> open_territorial_copy(storage::Workspace& ws, const std::string& tmp_folder, int code,
                                                 int year) {
  storage::WorkArea* t = ws.find("KOEFF");
  if (t == nullptr) return make_error(ErrorKind::kArgument, "table not open", "KOEFF");
  // The work copy takes KOEFF's own structure, so a slot number means the same field in both
  // tables, here and when saving.
  auto copy = create_work_copy(ws, tmp_folder, kTerritorialCopy, kTerritorialCopy, t->table().structure());
  if (!copy) return copy.take_error();
  storage::WorkArea& c = **copy;
  const std::vector<int> slots = data_slots(*t, kFirstValue);
  for (int month = 1; month <= 12; ++month) {
    // Appended in month order, so that save_territorial_copy() can reach a month by its record
    // number.
    LORGIS_TRY(c.append());
    LORGIS_TRY(c.put("YEAR", xbase::Value(year)));
    LORGIS_TRY(c.put("MONTH", xbase::Value(month)));
    LORGIS_TRY(c.put("COD_TER", xbase::Value(code)));
    for (int slot : slots) {
      const bool logical = t->table().fields()[static_cast<std::size_t>(slot)].type == 'L';
      // Defaults go in first; a month with no row in KOEFF keeps them.
      LORGIS_TRY(c.put(slot, logical ? xbase::Value(false) : xbase::Value(1.0)));
    }
    auto found = seek_row(*t, key_of(code, year, month));
    if (!found) return found.take_error();
    // A stored row replaces every default, zeros included; those turn into 1.0 only on saving.
    if (*found)
      for (int slot : slots) {
        auto v = t->get(slot);
        if (!v) return v.take_error();
        LORGIS_TRY(c.put(slot, *v));
      }
    LORGIS_TRY(c.commit());
  }
  LORGIS_TRY(c.go_top());
  return &c;
}

Result<std::vector<int>> save_territorial_copy(storage::Workspace& ws, int code, int year) {
  storage::WorkArea* t = ws.find("KOEFF");
  storage::WorkArea* copy = ws.find(kTerritorialCopy);
  if (t == nullptr || copy == nullptr) return make_error(ErrorKind::kArgument, "table not open", "KOEFF");
  const std::vector<int> slots = data_slots(*t, kFirstValue);
  std::vector<int> refused;
  // Writes the last edit before the loop moves to another row.
  LORGIS_TRY(copy->commit());
  for (int month = 1; month <= 12; ++month) {
    LORGIS_TRY(copy->go_to(static_cast<std::uint32_t>(month)));
    auto saved = save_month(ws, *copy, code, year, month, slots);
    if (!saved) return saved.take_error();
    // A locked month is noted and the others are still saved.
    if (!*saved) refused.push_back(month);
  }
  // The work copy is committed too, since neutral_zeros() may have changed its last row.
  LORGIS_TRY(copy->commit());
  LORGIS_TRY(t->commit());
  return refused;
}

}  // namespace lorgis::editors
