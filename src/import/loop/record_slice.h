// The record loop over a slice of the working copy, and where its findings
// go: the loop of one process checks the whole file into the lists and the
// register MEK; a worker checking a slice keeps them for its parent
// (loop_workers.h), which writes them in record order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "import/error_list.h"
#include "import/loop/record_loop.h"

namespace lorgis::import {

enum class ProtocolList : std::uint8_t { kErrors = 0, kWarnings = 1, kEdits = 2 };

// The findings of the records, in record order.
class FindingsOut {
 public:
  virtual ~FindingsOut() = default;
  // One entry of a list (a list's preface comes before its first entry);
  // false when it could not be written (the user was told).
  virtual bool entry(ProtocolList list, const std::string& text) = 0;
  // One row of the register MEK.
  virtual Status mek_row(const MekRow& row) = 0;
};

// The lists and the register of the files themselves.
std::unique_ptr<FindingsOut> lists_out(ImportContext& ctx, ImportEnv& env, RecordLoopFiles& files);

struct LoopSlice {
  std::uint32_t first = 1;  // the first record
  std::uint32_t last = 0;   // the last record; 0: on to the end of the file
  FindingsOut* out = nullptr;  // null: the lists and the register of `files`, with the progress shown
  std::optional<xbase::Date> today;  // the day of the checks; unset: asked of the run's clock
  // Asked after each record checked: true ends the slice there, with
  // LoopEnd::kCancelled.
  std::function<bool()> stop = {};
};

// The loop over the records of the slice.
Result<LoopResult> check_slice(ImportContext& ctx, ImportEnv& env, RecordLoopFiles& files, ReferenceData& ref,
                               const LoopSlice& slice);

// The records checked in slices, each by a worker process, when the run and
// the file allow it and the machine has processors to spare: the result
// then, else nothing (the caller checks them itself). The working copy and
// everything written come out as the loop of one process leaves them.
std::optional<Result<LoopResult>> check_in_workers(ImportContext& ctx, ImportEnv& env, RecordLoopFiles& files,
                                                   ReferenceData& ref);

}  // namespace lorgis::import
