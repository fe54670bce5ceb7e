// The whole-file passes that run after the record loop over the whole
// working copy SRC: records sharing one GUID1, duplicate or overlapping
// hospital stays and dialysis cases of one insured person, and duplicate
// dispensary or preventive examinations.
//
// Each pass reads the fields it compares into memory once, sorts record
// numbers by its key and walks them once (no temporary index file): one
// sort and one scan per pass. It writes its section into protocol list 1
// (rejected records) and one MEK row per reported record, which rejects the
// record. A pass returns its count, or -1 when a protocol write failed (the
// user was told by FWRERRFILE); the driver then abandons the import.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "import/core/import_context.h"
#include "import/core/import_env.h"
#include "import/core/protocol_file.h"
#include "import/kit/record_view.h"
#include "import/kit/table_copy.h"
#include "storage/workarea.h"

namespace lorgis::import {

// What every whole-file pass works with.
struct WorkingRows;
struct DispensaryTables;

struct PassArgs {
  PassArgs(ImportContext& c, ImportEnv& e, storage::WorkArea& s, storage::WorkArea& m,
           std::span<ProtocolFile, 3> l, const KeyedCopy& doc);
  ~PassArgs();

  ImportContext& ctx;
  ImportEnv& env;
  storage::WorkArea& src;
  storage::WorkArea& mek;
  std::span<ProtocolFile, 3> lists;  // BRAKLIST, VARNLIST, EDITLIST
  const KeyedCopy& DOC;              // specialties, key STR(NPP,4)

  // Import mode "1": unattended check and acceptance.
  bool mode_one() const { return ctx.run.import_mode && *ctx.run.import_mode == "1"; }
  // FWRERRFILE into list n (1 to 3).
  bool write(int n, std::string_view text);
  // The specialty's row of DOC (null when missing).
  RowRef specialty(int code) const;
  // Calls `fn` on every record of SRC in record order under a progress
  // window titled `title`.
  Status each_record(std::string_view title, const std::function<void(RecordView&)>& fn);
  // A table of the pass could not be read or written: the user is told
  // and the pass gives -1.
  long failed(const Error& e);
  // Makes record `recno` of SRC current.
  Status go(std::uint32_t recno) { return src.go_to(recno); }
  // The compared fields of the working copy, read in one scan by the first
  // pass that asks (under its progress title); null when the scan failed
  // (the user was told).
  WorkingRows* rows(std::string_view title);
  // Rows the record loop took (RowsInLoop), which spare that scan.
  void give_rows(std::unique_ptr<WorkingRows> rows);

 private:
  std::unique_ptr<WorkingRows> rows_, given_;
};

// FDUBLGUID1: pairs of records sharing one non-blank GUID1 -> number of
// pairs, or -1.
long FDUBLGUID1(PassArgs& a);
// FDUBLSTAC: duplicate and overlapping stays, dialysis beds and dialysis
// services of one insured person -> number of pairs, or -1.
long FDUBLSTAC(PassArgs& a);
// FDUBLDISP: duplicate dispensary and preventive examinations of types 1
// to 8 -> the running count of printed records, or -1.
long FDUBLDISP(PassArgs& a);
// FDUBLDISP9: duplicate in-depth examinations of type 9 or 10, continuing
// the count -> the count, or -1.
long FDUBLDISP9(PassArgs& a, long count, int disp_typ);
// FPRNDUBL: the line of the current record of SRC under the dispensary
// duplicates' title (written before the first) and its MEK row (kind 3,
// sanction 222) -> count + 1, or -1.
long FPRNDUBL(PassArgs& a, long count);

// The record lines of the passes, for the current record of SRC.
// The stay pass; `names_width` pads the patient's names (the longer of the
// pair's two).
std::string stay_line(PassArgs& a, std::size_t names_width);
// The GUID1 pass.
std::string guid1_line(PassArgs& a, std::size_t names_width);
// The dispensary passes, after the running number.
std::string dispensary_line(PassArgs& a, long number);
// The patient's three names, trimmed and joined by blanks.
std::string patient_names(PassArgs& a);

// The driver's whole-file stage: the passes in their order for the file
// kind (FDUBLGUID1; FDUBLSTAC for kinds 1 and 2; for kind 1 with
// dispensary records FCHECKDISP, FDUBLDISP, FDUBLDISP9 for 9 and 10).
// Each pass's count goes to its counter of ctx.counts; the result is the
// sum of the counts, or -1 when a pass failed. `disp`: the tables of the
// dispensary check.
long run_whole_file_passes(PassArgs& a, long dispensary_records, const DispensaryTables& disp);

}  // namespace lorgis::import
