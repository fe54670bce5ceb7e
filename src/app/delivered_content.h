// The fund's fixed rules are kept as data in configuration tables. A table
// of them gets its delivered rows whenever it is created, by a new
// installation or by start-up re-creating a missing table, so that no
// installation runs with the rules silently absent.
#pragma once

#include <string_view>

#include "platform/result.h"
#include "storage/dbf.h"

namespace lorgis::app {

// Writes the delivered rows of the configuration table with this base name
// (file name without folder and extension, any case) into the new, empty
// table; other tables are left alone.
Status write_delivered_content(std::string_view table_name, storage::DbfTable& table);

}  // namespace lorgis::app
