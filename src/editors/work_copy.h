// Work copies of the editors: private tables in the operator's temporary
// folder, made anew at every opening; the data fields of a table by
// position (from a given field to the last before the audit stamp); and
// taking the locks of several rows as one step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"
#include "storage/workspace.h"

namespace lorgis::editors {

// Creates `folder` + `name` + ".DBF" with the fields (replacing an old one),
// opens it exclusively under `alias` (closing an area of that alias first)
// and, when a key is given, indexes it into `folder` + `name` + ".NTX".
Result<storage::WorkArea*> create_work_copy(storage::Workspace& ws, const std::string& folder, std::string_view name,
                                            std::string_view alias, const std::vector<storage::FieldSpec>& fields,
                                            std::string_view key = {});

// Slots (0-based) of the fields from position `first` (1-based) to the
// last before the audit stamp (the last three fields).
std::vector<int> data_slots(const storage::WorkArea& area, int first);

// Whether every one of those fields of the current record is 0, blank,
// false or the empty date.
bool slots_empty(storage::WorkArea& area, const std::vector<int>& slots);

// Whether two field values are the same (type and value; numbers by value).
bool same_value(const xbase::Value& a, const xbase::Value& b);

// Seeks the key in order 1; true on a visible (not deleted) row.
Result<bool> seek_row(storage::WorkArea& table, const std::string& key);

// Copies the fields of the slots of the current records.
Status copy_slots(storage::WorkArea& from, storage::WorkArea& to, const std::vector<int>& slots);

// Saves the current row of a work copy into the table's row of `key`
// (order 1), audit-stamped as `alias`: a missing row is appended with the
// key fields when the copy's row is not `empty`; an existing one, under its
// record lock, is deleted when `empty`, else its changed slots are written.
// False when the existing row could not be locked (nothing changed).
using KeyFields = std::vector<std::pair<std::string, xbase::Value>>;
Result<bool> save_copy_row(storage::Workspace& ws, std::string_view alias, const std::string& key,
                           const KeyFields& key_fields, storage::WorkArea& copy, const std::vector<int>& slots,
                           bool empty);

// Locks every record of the list; when one cannot be locked, the locks
// taken here are released and the failing record number returned (0: all
// locked).
std::uint32_t lock_rows(storage::WorkArea& area, const std::vector<std::uint32_t>& recnos);
void unlock_rows(storage::WorkArea& area, const std::vector<std::uint32_t>& recnos);

}  // namespace lorgis::editors
