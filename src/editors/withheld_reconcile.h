// Reconciliation of the withheld sums with the amounts actually withheld,
// which an external extraction program delivers as a table "ORA2DBF.DBF".
//
// The program is a configured absolute path (ExtractProgram)
// run with an argument list (its ini file, the query, "hide") in the
// operator's private temporary folder, where it leaves the extract; the
// ini files "fact4ved.ini" and "fact4smo.ini" lie in the configured folder
// EXTRACT.folder. Without a program, a folder or the ini file the
// reconciliation is skipped. The query is built from integers in their
// field widths only. The protocols "FACT4VED.TXT" and "FACT4SMO.TXT" are
// written to the temporary folder too, so two workstations never share
// them; copies sent to the insurer go to the exchange folder of the
// settings, which has no default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editors/withheld_editor.h"
#include "reports/report_generator.h"

namespace lorgis::editors {

inline constexpr const char* kExtractFile = "ORA2DBF.DBF";
inline constexpr const char* kRowProtocol = "FACT4VED.TXT";
inline constexpr const char* kMonthProtocol = "FACT4SMO.TXT";

// The queries of a row and of an insurer's month.
std::string row_query(int year, int month, int smofin, int mo, int stac, int typ_stac);
std::string month_query(int year, int month, int smofin);

// The names of the two copies sent to the insurer: prefix ('E' or 'M') +
// insurer in two digits + the last two digits of the year + month.
std::string protocol_copy_name(char prefix, int smofin, int year, int month);

// The lines of the row protocol.
struct RowProtocol {
  std::string mo_name, insurer_name;
  int year = 0, month = 0, stac = 0, typ_stac = 0;
  std::int64_t entered = 0, fact = 0;  // kopecks
  std::string date;                    // "dd.mm.yyyy"
};
std::vector<std::string> row_protocol_lines(const RowProtocol& p);

// One line of the discrepancy protocol.
struct Discrepancy {
  std::string mo_name, kind;
  std::int64_t entered = 0, fact = 0;  // kopecks
  std::string comment;
  std::string territory;
};
// The protocol as a table: rows sorted by territory (upper-cased) and МО,
// each territory introduced by its name centred with "-".
Result<reports::TEXTDOC> discrepancy_protocol(const std::string& insurer_name, int year, int month,
                                              std::vector<Discrepancy> rows, const std::string& footer);

// PCMPFACT: the reconciliation of the current SUMSMO row (locked by the
// caller). False when skipped or failed.
bool PCMPFACT(WithheldView& view);
// PFACT4SMO: the reconciliation of the month of the current row's insurer.
bool PFACT4SMO(WithheldView& view);

}  // namespace lorgis::editors
