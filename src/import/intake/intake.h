// The intake of a received per-patient file: its working copy, in which the
// checks may write, and the lists of earlier treatment periods it carries.
//
// FCRNATIVE turns the received file (open as SRC) into the working copy:
//
//   structure   received file lies             working copy
//   unchanged   in the target folder, under    the file itself (unattended)
//               the working name
//   unchanged   in the target folder, under    the file renamed to the working
//               another name                   name (unattended); a copy
//                                              (interactive)
//   unchanged   elsewhere                      a copy (COPYF)
//   changed     anywhere                       rebuilt with the working fields
//
// A rebuild never leaves a half copy under the working name, whenever the
// process dies:
//
//   state                       on disk                                after a crash
//   1 copying records           <working>~WC.DBF partial               working name as before
//                                                                      (absent or the received
//                                                                      file); the partial copy is
//                                                                      removed by the next run
//   2 copy complete, record     <working>~WC.DBF whole                 as before
//     count checked, synced
//   3 old one set aside         <working>~WO.DBF: a second name of     as before; the second
//     (a hard link)             the old file                           name is removed by the
//                                                                      next run
//   4 renamed (one rename(2))   <working>.DBF whole, new               the new copy; a second
//                                                                      name left is removed by
//                                                                      the next run
//   5 old one removed in the    <working>~WO.DBF goes                  the same
//     background
//
// With IntakeOptions::replace, the sync runs on a thread of its own while
// the checks already read and write the copy under its temporary name, and
// states 2 to 5 come when the checks wait for it: until the rename the
// working name holds what it held before, and the copy the checks changed
// is removed by the next run.
//
// An interactive import never renames or changes the file the user chose.
// Received files with memo fields are refused (the per-patient structures
// have none).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "import/core/import_context.h"
#include "import/core/import_env.h"
#include "import/intake/intake_fields.h"
#include "import/core/protocol_file.h"
#include "import/intake/replace_in_background.h"
#include "storage/workarea.h"

namespace lorgis::import {

// A record a late-submission window does not admit, admitted by name:
// the МО, the report period, the treatment period and the policy number.
struct LateExemption {
  int mo = 0;
  std::string report_period;
  std::string treatment_period;
  std::string policy;
};

struct IntakeOptions {
  IntakeRules rules;
  std::vector<LateExemption> late_exemptions;  // empty by default
  // Called at the named points of a rebuild ("copied <n>" once record n is
  // written, "synced", "renamed"); the crash test ends the process there.
  std::function<void(std::string_view point)> on_point;
  // Records a rebuild converts, prepares and writes together; 0: some
  // megabytes of them.
  std::size_t copy_block = 0;
  // When set, a rebuild's sync and rename go on there in the background and
  // SRC is opened on the copy under its temporary name; the caller waits
  // for them with working_copy_in_place before the working name is used.
  // Unset, FCRNATIVE returns with the copy in place.
  ReplaceInBackground* replace = nullptr;
  // When set, a rebuild whose every record is prepared as it is copied
  // leaves here the GUID1 keys of the copy's records, for its index on
  // GUID1 (the copy is not read again for them); otherwise it stays empty.
  storage::IndexKeys* guid1_keys = nullptr;
};

// Flags of the file's origin, from its first record and its fields:
// LFILE_MO when the field XFILE holds a name of the МО-to-fund exchange of
// the home region, LFILE_KORR when such a file has no record with PR_NOV 0
// (a file without PR_NOV is not a correction file).
struct FileOrigin {
  bool LFILE_MO = false;
  bool LFILE_KORR = false;
};
Result<FileOrigin> file_origin(storage::WorkArea& src, std::string_view home_region);

// The temporary name a rebuilt working copy is written under.
std::string rebuild_temp_path(const std::string& working_path);
// The second name what the working name held keeps while a rebuilt copy
// replaces it, until it is removed in the background.
std::string replaced_copy_path(const std::string& working_path);

// FCRNATIVE: the working copy of the received file open as SRC; its path,
// or "" after a failure was told. On success SRC is open exclusively on
// the working copy, on its first record, prepared (see intake_prepare.cpp),
// and APR_NOV0, APR_NOV2, APR_NOV3, ANUM_ACT1, ADATE_ACT1 are filled. A
// rebuilt copy left to options.replace is open under its temporary name
// until working_copy_in_place; the path returned is the working name.
std::string FCRNATIVE(const ImportEnv& env, ImportContext& ctx, const std::string& incoming,
                      ProtocolFile* error_file, const IntakeOptions& options = {});

// Waits for the end of a rebuild left to the background (IntakeOptions::
// replace); SRC then bears the working name. False after telling a failure
// as FCRNATIVE tells it (the copy did not replace the working name).
bool working_copy_in_place(const ImportEnv& env, const ImportContext& ctx, ReplaceInBackground& replace);

// FCRNATX: the working copy of the X-file open as XSRC ("X" + the working
// name, in the same folder); its path, or "". No rebuild and no
// preparation. On success XSRC is open exclusively on it.
std::string FCRNATX(const ImportEnv& env, ImportContext& ctx, const std::string& x_incoming,
                    ProtocolFile* error_file);

// The preparation pass over the working copy open as `src` (skips deleted
// records): normalised fields, working fields reset, hospital bed-days,
// the earlier periods of re-sent and late records, first sanction acts.
Status prepare_working_copy(const ImportEnv& env, ImportContext& ctx, storage::WorkArea& src,
                            const IntakeOptions& options);

// The same preparation made while a working copy is rebuilt: each record's
// bytes (laid out as the records of `layout`, the copy being written) are
// prepared before they are written, record by record in record order, so
// the copy is written once instead of written, read and written again.
// The run's lists fill as in prepare_working_copy. A record with a field
// that does not take its value is left as received and ends it: every
// record after it is left as received too, and the copy must then go
// through prepare_working_copy (which tells the fault; the records
// prepared already come through it unchanged).
class RecordPreparation {
 public:
  RecordPreparation(const ImportEnv& env, ImportContext& ctx, const storage::DbfTable& layout,
                    const IntakeOptions& options);
  ~RecordPreparation();
  RecordPreparation(const RecordPreparation&) = delete;
  RecordPreparation& operator=(const RecordPreparation&) = delete;
  // Prepares `count` records (flag byte first each) laid one after another
  // at `records`, numbered from `first_recno`, as if one by one in record
  // order; false once the preparation has ended. The records' own fields
  // are prepared first, then the run's lists fill in record order.
  bool prepare_block(char* records, std::size_t count, std::uint32_t first_recno);
  // Every record given so far was prepared.
  bool whole() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lorgis::import
