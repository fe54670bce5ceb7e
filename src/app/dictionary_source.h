// The data dictionary as a readable source text (data/dictionary.txt).
//
// No table structure is compiled into the program: tables, fields and index
// keys come from the three dictionary tables list.dbf, Ntx and Struct. Those
// tables are generated from one UTF-8 source file that a person reads and
// edits. This header turns that source into plain structs and rejects a
// malformed source with the line at fault.
//
// Source format, one statement per line:
//
//   # comment (whole line)
//   TABLE <name> [path=<FOLDER>] [alias=<ALIAS>] text="<description>"
//     FIELD <NAME> <type> <length> <decimals> "<description>"
//     INDEX <key expression, to the end of the line>
//   END
//
//   name     the file's base name (list.dbf ALIAS), letters, digits, "_",
//            at most 8 characters, unique regardless of case
//   path     the name of an AppSettings folder (CPATHDAT, CPATHECO, ...);
//            absent for tables whose callers give the file path themselves
//   alias    the work-area alias (list.dbf MYALIAS); absent: never opened
//            at start-up
//   type     C, N, D, L or M with the classic DBF limits: C 1..254, N 1..19
//            with decimals below length - 1, D 8, L 1, M 10; only N has
//            decimals
//   INDEX    index 1, 2, ... in the order written, at most 9 (index files
//            are named by one digit)
//
// Texts stay UTF-8 here; the generator converts them to code page 866, so
// every text must be representable there (checked) and at most
// kMaxTextLength characters long.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace lorgis::app {

inline constexpr std::size_t kMaxTableNameLength = 8;
inline constexpr std::size_t kMaxFieldNameLength = 10;
inline constexpr std::size_t kMaxAliasLength = 10;
inline constexpr std::size_t kMaxTextLength = 60;  // code page 866 characters
inline constexpr int kMaxCharLength = 254;
inline constexpr int kMaxNumericLength = 19;
inline constexpr std::size_t kMaxIndexes = 9;

struct FieldDef {
  std::string name;  // upper case
  char type = 'C';   // C, N, D, L, M
  int len = 0;
  int dec = 0;
  std::string text;  // UTF-8
  int line = 0;      // line of the source
};

struct TableDef {
  std::string name;   // list.dbf ALIAS: base name of the file
  std::string path;   // list.dbf PATH: folder setting name, or empty
  std::string alias;  // list.dbf MYALIAS: work-area alias, or empty
  std::string text;   // list.dbf TEXT, UTF-8
  std::vector<FieldDef> fields;
  std::vector<std::string> index_keys;  // index 1, 2, ...
  int line = 0;
};

// Parses the whole source. On failure the error (kind kSyntax) reads
// "<source_name>:<line>: <what is wrong>".
Result<std::vector<TableDef>> parse_dictionary_source(std::string_view utf8,
                                                      std::string_view source_name = "dictionary.txt");

// The table of the given name (case-insensitive), or nullptr.
const TableDef* find_table(const std::vector<TableDef>& tables, std::string_view name);

}  // namespace lorgis::app
