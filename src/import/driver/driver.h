// LOADDATA, the import driver: one call imports one per-patient file of one
// МО for the month of work. The caller positions LPU on the МО and sets the
// year, month and place of work in the settings.
//
// Stages (each runs at most once; every way out after the file is opened
// goes through the one clean-up, the destructor of DriverRun's guard):
//    1 mode, error file              13 aggregate, periods, coefficients
//    2 inter-territorial switch      14 register MEK, classifiers, licences,
//    3 file kind                        indexes, per-file members
//    4 refusals (year, financing,    15 record loop
//      ambulance)                    16 whole-file passes
//    5 structure version             17 sums pass (counting, MEK rows)
//    6 open the file as SRC          18 case totals
//    7 origin flags                  19 saving pass
//    8 structure, owner and kind     20 statements by class
//    9 X-file present                21 protocol lists offered (interactive)
//   10 working copy                  22 verdict and the flag file OK
//   11 X-file checked and copied     23 acceptance
//   12 protocol lists                24 clean-up
//
// The inter-territorial modes ("2" and any mode other than "0", "1", "5")
// are refused with a message: this installation has no reference set for
// them.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dictionary.h"
#include "app/named_routines.h"
#include "import/driver/driver_stages.h"
#include "import/core/file_kinds.h"
#include "import/core/import_context.h"
#include "import/core/import_env.h"
#include "import/core/protocol_file.h"

namespace lorgis::import {

class StatementAggregate;
struct AggregateLookups;
class SumsPass;
class CaseTotals;
class CaseTotalsWalk;
class DatedCopy;
class RecordView;
class ReplaceInBackground;
struct WorkingRows;

// The state of one call of the driver.
struct DriverRun {
  DriverRun(ImportEnv& e, app::DataDictionary* d) : env(e), dictionary(d) {}
  ImportEnv& env;
  app::DataDictionary* dictionary;
  ImportContext ctx;
  const FileKind* kind = &file_kind(1);
  std::string file;               // the incoming file
  std::string xfile;              // its X-file (from 202501)
  std::string working_file;       // the working copy (SRC)
  std::string x_working_file;     // the X-file's copy (XSRC)
  // The working copy's sync and rename, going on while the checks begin on
  // it (see intake.h): waited for after the record loop, and at the latest
  // when the run ends.
  std::shared_ptr<ReplaceInBackground> replace;
  // The GUID1 keys of a rebuilt working copy, gathered as it was written,
  // for its index on GUID1; used up by the index.
  std::shared_ptr<storage::IndexKeys> guid1_keys;
  std::vector<app::StructRecord> structure;    // expected structure of the period
  std::vector<app::StructRecord> x_structure;  // of the X-file
  std::vector<app::StructRecord> year_structure;  // the year table of the kind (VED, PAR)
  ProtocolFile error_file;                     // AUTOERR (unattended)
  std::array<ProtocolFile, 3> lists;           // BRAKLIST, VARNLIST, EDITLIST
  bool acceptable = true;
  bool result = false;
  long dispensary_records = 0;                 // dispensary records the loop met
  long other_mo_records = 0;                   // records of another МО the loop met
  bool sets_open = false;                      // the classifier sets of POPEN_N/H/R
  // The text viewer (interactive): title, file, print format, help topic.
  std::function<void(const std::string&, const std::string&, int, const std::string&)> view;
  std::vector<std::string> opened;             // aliases this run opened, closed by the clean-up
  std::shared_ptr<StatementAggregate> aggregate;           // LDAT of the run
  std::shared_ptr<AggregateLookups> aggregate_lookups;     // what adding a record reads
  std::shared_ptr<SumsPass> sums;                          // the sums pass of the file
  std::shared_ptr<CaseTotalsWalk> totals_walk;             // what the sums pass took for the case totals
  std::shared_ptr<CaseTotals> totals;                      // the case totals, until the saving pass writes them
  std::shared_ptr<const DatedCopy> licences;               // the МО's licence rows (PCRTLIC)
  // The rows of the whole-file passes, taken by the record loop when they
  // stand for the passes' own scan; used up by them.
  std::shared_ptr<WorkingRows> loop_rows;
  // While a pass walks the working copy (SRC) record by record: its view of
  // the current record, shared by the steps that read the record's fields
  // by name, so that the names are looked up once for the pass.
  RecordView* pass_view = nullptr;

  bool unattended() const { return ctx.run.unattended(); }
  const std::string& mode() const { return *ctx.run.import_mode; }
  // A refusal: unattended into the error file (and when that worked, the
  // line after it), interactive as the message box.
  void refuse(const std::string& lines, const std::string& box, const std::string& after = {});
};

// The titles of the protocol lists.
std::string_view protocol_title(int n);

// What the driver uses besides the import's own environment.
struct DriverServices {
  app::DataDictionary* dictionary = nullptr;  // the project dictionary (expected structures)
  std::function<void(const std::string&, const std::string&, int, const std::string&)> view;
};

bool LOADDATA(ImportEnv& env, const DriverServices& services, const app::ImportArgs& args,
              const DriverStages& stages = built_stages());

}  // namespace lorgis::import
