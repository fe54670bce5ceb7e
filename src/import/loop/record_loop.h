// The record loop: every record of the working copy once, in record order,
// through the fixed sequence of record steps (record_steps.h), its findings
// written to the three protocol lists and the register MEK.
//
// The driver calls run_record_loop once per file, after the working copy,
// its temporary indexes, the register MEK and the three lists exist, and
// after load_reference_data has built the in-memory copies of the
// reference tables (a missing table stops the run there, before any record
// is checked).
#pragma once

#include <functional>

#include "import/core/import_context.h"
#include "import/core/import_env.h"
#include "import/core/protocol_file.h"
#include "import/kit/record_view.h"
#include "import/kit/reference_data.h"
#include "platform/result.h"
#include "storage/workarea.h"

namespace lorgis::import {

// What the loop reads and writes besides the context.
struct RecordLoopFiles {
  storage::WorkArea& src;   // the working copy (SRC), open exclusively
  storage::WorkArea& mek;   // the register MEK
  ProtocolFile& errors;     // list 1: rejected records
  ProtocolFile& warnings;   // list 2: accepted, to be verified
  ProtocolFile& edits;      // list 3: corrections made by the import
  // Called with every record as the loop leaves it (deleted ones too, as
  // it passes them), in record order; may be empty.
  std::function<void(RecordView&)> passed = {};
};

enum class LoopEnd {
  kDone,         // every record visited
  kCancelled,    // Esc confirmed by the operator (interactive only)
  kWriteFailed,  // a protocol line could not be written (the user was told)
};

struct LoopResult {
  LoopEnd end = LoopEnd::kDone;
  long records = 0;     // records visited (not deleted)
  long other_mo = 0;    // records of another МО
  long dispensary = 0;  // dispensary records of the file
};

// Runs the loop. A failure (an unreadable record, a failed register write)
// ends the run with that error; findings never do.
Result<LoopResult> run_record_loop(ImportContext& ctx, ImportEnv& env, RecordLoopFiles& files,
                                   ReferenceData& ref);

}  // namespace lorgis::import
