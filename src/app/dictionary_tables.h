// Generating the three dictionary tables (list.dbf, Ntx.dbf, Struct.dbf and
// their index files) from the parsed dictionary source. The structures of
// the three come from their own entries in the source.
#pragma once

#include <string>
#include <vector>

#include "app/dictionary_source.h"
#include "platform/result.h"

namespace lorgis::app {

// Reads and parses a dictionary source file.
Result<std::vector<TableDef>> load_dictionary_source(const std::string& path);

// Writes the dictionary tables into `folder` (created when missing),
// replacing any there. Rows are numbered 1, 2, ... in source order.
Status write_dictionary_tables(const std::vector<TableDef>& tables, const std::string& folder);

}  // namespace lorgis::app
