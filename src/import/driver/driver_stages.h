// The stages of an import that other parts of the import provide, as the
// driver calls them. The driver holds them in one table so that each is
// called through its interface and a test can stand in for any of them;
// built_stages() gives the table of the program.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "import/loop/record_loop.h"
#include "xbase/dates.h"

namespace lorgis::import {

struct DriverRun;

struct DriverStages {
  // Intake: the structure check of SRC against DriverRun::structure (false:
  // the message was given), the working copy (its path, empty when it could
  // not be made), and the same two for the X-file (XSRC, x_structure).
  std::function<bool(DriverRun&)> check_structure;
  std::function<std::string(DriverRun&)> make_working_copy;
  std::function<bool(DriverRun&)> check_structure_x;
  std::function<std::string(DriverRun&)> make_working_copy_x;
  // Stays: the X-copy indexed on GUID1, the working copy's indexes.
  std::function<bool(DriverRun&)> index_x;
  std::function<bool(DriverRun&)> index_working_copy;
  // Aggregation: the aggregate table LDAT of the file.
  std::function<bool(DriverRun&)> create_aggregate;
  // Permitted tariff codes: the МО's licence rows (TLIC).
  std::function<bool(DriverRun&)> copy_licences;
  // Small lookups: whether the МО has a per-capita ambulance tariff.
  std::function<bool(DriverRun&)> per_capita_tariff;
  // The record loop under its progress window (kWriteFailed also when the
  // loop could not run: the user was told).
  std::function<LoopEnd(DriverRun&)> record_loop;
  // The whole-file passes: the count of their findings, or -1 when a
  // protocol write failed.
  std::function<long(DriverRun&)> whole_file_passes;
  // Counting of the sums pass on the current record: the next-visit date of
  // its appeal, and the kind of an earlier period's record (0 late, 1
  // correction, 2 and 3 resubmissions).
  std::function<std::optional<xbase::Date>(DriverRun&)> next_visit;
  std::function<int(DriverRun&, std::string_view treatment_month)> resubmission_kind;
  // What the current record gives the sums of other records, for every
  // record the sums pass sees; the sums of the current record; the sums
  // that wait for the end of the pass.
  std::function<bool(DriverRun&)> note_for_sums;
  std::function<bool(DriverRun&)> record_sums;
  std::function<bool(DriverRun&)> finish_sums;
  // Case and hospitalisation totals, worked out (from what the sums pass
  // took, when it did); written by the saving pass as it meets their
  // records (those up to the current record of SRC), and those it did not
  // meet after it.
  std::function<void(DriverRun&)> case_totals;
  // What the case totals read of the current record, taken as the sums
  // pass meets it after its sums (the totals then read the copy no more).
  std::function<void(DriverRun&)> take_for_totals;
  std::function<bool(DriverRun&)> write_totals;
  std::function<bool(DriverRun&)> write_rest_of_totals;
  // Adds the current record to its statement row.
  std::function<bool(DriverRun&)> save_record;
  // Builds, writes and shows the statement of a class; true when the
  // aggregate has rows.
  std::function<bool(DriverRun&, int statement_class)> statement;
  // Replaces the МО's month and writes the reception journal.
  std::function<bool(DriverRun&)> accept;
};

// The program's table: every stage wired to the part of the import that
// provides it.
DriverStages built_stages();

}  // namespace lorgis::import
