// Acceptance of an import: the accepted file's statement rows replace the
// МО's month in the year table, and the reception journal HDR records it.
//
// The replacement is one step that survives any interruption (a kill, a
// crash, a full disk; storage/row_replacement.h):
//
//   1  the acceptance lock of the year table (VEDyyyy or PARyyyy), waited
//      for a bounded time: interactively the operator is asked whether to
//      wait on; unattended the acceptance fails and nothing changes
//   2  an acceptance a stopped program left unfinished is completed
//   3  the rows to delete are chosen (the МО, month and kind of care; for
//      a packet of kind 2 the attached patients of one insurer)
//   4  the rows to store are taken from the aggregate LDAT: its first fields
//      are those of the year table, copied by position
//   5  free space is checked; then the intent journal (the rows to delete,
//      the new rows, the HDR record) is written and synced
//   6  delete, append, indexes, sync; the HDR record is added only now,
//      when the month is whole; the working file moves to the export
//      folder (PWRHDR's move, carried by the same journal); the journal
//      goes
//
// Another acceptance of the same table waits for (or gives up on) the lock;
// every later acceptance and every start of the program first completes
// what a stopped one left. A month is therefore the old one or the new one,
// never both, never half.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "import/core/import_context.h"
#include "import/core/import_env.h"
#include "platform/result.h"
#include "storage/row_replacement.h"

namespace lorgis::import {

// {sum A, 0, sum B}: sum A adds SUM_K + SUM1_K of the stored rows; sum B
// adds also the additional sums (and, for the МО's own records, the
// additional tariffs).
struct AcceptResult {
  double sum_a = 0;
  double sum_single = 0;
  double sum_b = 0;
};

// How long a lock another workstation holds is waited for: `tries` pauses
// of `pause_seconds` (a key ends a pause early), then the operator is asked
// whether to go on waiting; unattended the acceptance gives up.
struct AcceptWait {
  int tries = 6;
  double pause_seconds = 5;
  std::function<void(double seconds)> pause;  // empty: the dialog's pause (a key ends it)
};

struct AcceptRequest {
  std::string working_file;  // the working copy: its date and size go to HDR
  long accepted = 0;         // records accepted (NOK)
  AcceptWait wait;
  // Called at "chosen" (the rows are chosen, nothing written yet) and at
  // the points of the replacement (tests end the process there).
  std::function<void(std::string_view)> on_point;
};

// The rows of one acceptance, chosen but not yet written.
struct AcceptPlan {
  std::string table;                  // the year table's file
  storage::RowReplacement change;     // rows to delete and to store
  AcceptResult sums;
};

// The choice of the rows (3 and 4 above): which rows of `year_table` (VED
// or PAR, open in the workspace with its indexes) go and which rows of LDAT
// come.
Result<AcceptPlan> plan_acceptance(ImportEnv& env, const ImportContext& ctx, storage::WorkArea& year_table,
                                   storage::WorkArea& ldat);

// The HDR record of an acceptance in the layout of the HDR table.
Result<std::string> hdr_record(ImportEnv& env, const ImportContext& ctx, const AcceptRequest& request,
                               const AcceptResult& sums, const storage::DbfTable& hdr);

// FPRIEMDATA: the replacement and its HDR record, as above. The failure
// (nothing changed) has been told to the user or written to the console.
Result<AcceptResult> FPRIEMDATA(ImportEnv& env, const ImportContext& ctx, const AcceptRequest& request);

// PWRHDR's move of the working file: when the export folder differs from
// the program folder, the working file is copied there (COPYF: temporary
// name, size compared, synced, renamed) and removed only after the copy.
// FPRIEMDATA makes the move part of the replacement (so a stopped
// acceptance finishes it); it calls this only for a move its journal
// cannot carry (a path that is not absolute).
void PWRHDR(ImportEnv& env, bool unattended, const std::string& working_file);

}  // namespace lorgis::import
