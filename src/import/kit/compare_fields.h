// COMPAREFLD: fields of linked records that must agree. The other record's
// values are saved first (save_fields), then compared with the current
// record's; every difference is an error entry naming the field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/check_kit.h"
#include "import/core/saved_field.h"

namespace lorgis::import {


// The values of the named fields of the current record (fields the
// structure lacks are left out).
std::vector<SavedField> save_fields(const RecordView& rec, const std::vector<std::string>& names);
// The same for a caller that keeps the same fields of many records of the
// record's table `t`: their slots (field_slots, -1 for a field it lacks)
// looked up once, and a record's fields kept side by side in one string, so
// that a record's few dozen fields cost one block instead of a name and a
// value each.
std::vector<int> field_slots(const storage::DbfTable& t, const std::vector<std::string>& names);
PackedFields pack_fields(const RecordView& rec, const storage::DbfTable& t, const std::vector<int>& slots);
// The packed fields as save_fields gives them (`names` the fields of
// `slots`): what COMPAREFLD reports from.
std::vector<SavedField> unpack_fields(const storage::DbfTable& t, const std::vector<std::string>& names,
                                      const std::vector<int>& slots, const PackedFields& kept);
// The value as an entry shows it: text right-trimmed, a number trimmed, a
// date dd.mm.yyyy, a logical .T. or .F.
std::string shown_value(const RecordView& rec, std::string_view field);

void COMPAREFLD(ImportContext& ctx, const RecordView& rec, const std::vector<SavedField>& saved, int code,
                std::string_view here, std::string_view there);
// Whether the current record of `t` stores every packed field as packed: a
// caller that compares the same fields of many records asks this first and
// builds the texts of COMPAREFLD only when some field differs.
bool fields_agree(const storage::DbfTable& t, const PackedFields& kept, const std::vector<int>& slots);

}  // namespace lorgis::import
