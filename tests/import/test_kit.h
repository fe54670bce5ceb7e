// The test kit of the record checks: a record builder with defaults per
// file kind, a working copy made of built records, small in-memory
// reference fixtures, and a harness that runs the record loop on them and
// reads back the protocol lists and the register.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "common/temp_dir.h"
#include "import/check_kit.h"
#include "import/core/import_context.h"
#include "import/core/import_env.h"
#include "import/core/protocol_file.h"
#include "import/loop/record_loop.h"
#include "import/kit/reference_data.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"

namespace lorgis::import::testkit {

// Fields of the working copy the kit makes: the per-patient structure the
// checks read and the working fields of the intake.
std::vector<storage::FieldSpec> working_copy_fields();

// A well-formed GUID1 (32 hexadecimal characters) made of a short name,
// so that tests link records by names. The kit writes a GUID1 shorter
// than 10 characters as guid(name + "-" + record number).
std::string guid(std::string_view name);
// The GUID2 value that stands for the record's own GUID1 (the default of
// hospital records, which open their case).
inline constexpr std::string_view kOwnGuid = "=GUID1";

// The kit's home region, and the department of its МО whose beds take
// every specialty.
inline constexpr std::string_view kKitRegion = "55";
inline constexpr int kKitDepartment = 1;
// The federal code of a local МO of the kit's region.
std::string federal_code(int mo);

class RecordBuilder {
 public:
  // A clean record of the file kind (1 polyclinic, 2 hospital, 3
  // paraclinic, 4 ambulance) of the МО, in the month YYYYMM.
  RecordBuilder(int nvid, int mo, std::string_view yyyymm);
  RecordBuilder& set(const std::string& field, xbase::Value v);
  // A high-tech hospital record's own fields: the ticket, issued ten days
  // before the stay, with a planned admission the day before it, and no
  // admission kind.
  RecordBuilder& high_tech_ticket();
  const std::map<std::string, xbase::Value>& values() const { return values_; }

 private:
  std::map<std::string, xbase::Value> values_;
};

// SRC in `dir` holding the records, open exclusively, with the order on
// GUID1 as its first index and natural order selected; extra fields follow
// the kit's own.
Result<storage::WorkArea*> make_working_copy(storage::Workspace& ws, const std::string& dir,
                                             const std::vector<RecordBuilder>& records,
                                             const std::vector<storage::FieldSpec>& extra_fields = {});

// Reference data with a few rows of each table: specialties 27 (adult
// therapist), 49 (child specialty), 100 with tags "{KDC=1}", places 1, 2,
// 7, 20 and their purposes, the МО `mo` and 99, outcomes and reasons.
ReferenceData small_reference(int mo);

// Adds a specialty with its tags to the reference data.
void add_specialty(ReferenceData& ref, int code, const std::string& tags);

// Adds a row of ICD-10 valid from 2010 (TERR_USE and BASE_USE "1" unless
// given, OVER_BASE 1, no subcodes unless `items`).
struct DiagnosisRow {
  std::string code;
  std::string tags = "";
  std::string terr_use = "1", base_use = "1";
  int items = 0;
};
void add_diagnosis(ReferenceData& ref, const DiagnosisRow& row);
// Adds a pair of SPECMKB valid from 2010.
void add_specialty_diagnosis(ReferenceData& ref, int specialty, const std::string& code);

// Runs the loop on built records and reads back what it wrote.
class LoopHarness {
 public:
  LoopHarness(int nvid, int mo, std::string_view yyyymm);
  Result<LoopResult> run(const std::vector<RecordBuilder>& records);
  // The working copy, the register and the open lists, without the loop
  // (the whole-file passes run on them).
  Status prepare(const std::vector<RecordBuilder>& records, const std::vector<storage::FieldSpec>& extra_fields = {});
  // Called with the working copy after it is made, before the loop.
  std::function<Status(storage::WorkArea&)> before_loop;
  // Fields run() adds to the kit's working copy.
  std::vector<storage::FieldSpec> extra_fields;

  std::string list(int n) const;        // contents of list 1, 2 or 3 (code page 866)
  std::vector<int> mek_codes();         // NPP_ERR of the register in row order
  std::vector<std::pair<int, int>> mek_rows();  // {N_REC, NPP_ERR}

  testing::TempDir dir;
  app::AppSettings settings;
  storage::Workspace ws;
  screen::RecordingDialog dialog;
  ImportEnv env;
  ImportContext ctx;
  ReferenceData ref;
  ProtocolFile lists[3];
  storage::WorkArea* src = nullptr;
  storage::WorkArea* mek = nullptr;
};

// The codes of `all` that are among `mine`, in their order: what one
// family of checks wrote, other checks of the record aside.
std::vector<int> codes_among(const std::vector<int>& all, const std::vector<int>& mine);

// A billing group of the kit's group table.
struct KitGroup {
  int usl_ok = 1, kpg = 0, ksg = 0;
  std::string num2;
  double kz = 1, up = 1, dzp = 0;
  std::string tags;
  xbase::Date since = xbase::Date::from_ymd(2024, 1, 1);
};
// KSG.DBF in the harness's folder with the groups (valid from 2024-01-01,
// model 12), open with its two orders as the run's group table.
Status install_groups(LoopHarness& h, const std::vector<KitGroup>& groups);

// One case of a table of record checks: a clean record of the file kind
// and report period, changed by `record`, must leave exactly `codes` in the
// register, in order; every code written must be in the table of codes
// with the detail it gives.
struct GroupCase {
  const char* name;
  int nvid;
  const char* period;  // report period; the record is of that month unless changed
  std::function<void(RecordBuilder&)> record;
  std::vector<int> codes;  // register rows in order
  std::function<void(LoopHarness&)> setup = {};
};
void run_cases(const std::vector<GroupCase>& cases);

// One routine on one built record (the first of the working copy; `more`
// records follow it), with what the loop would have derived for it set by
// `setup`; the errors it wrote must be `errors`.
struct Probe {
  const char* name;
  CheckFn fn;
  int nvid;
  std::function<void(RecordBuilder&)> record;
  std::function<void(CheckArgs&)> setup;
  std::vector<std::pair<int, std::string>> errors;  // code and detail; a "" detail is not compared
  std::vector<RecordBuilder> more = {};
};
void run_probes(const std::vector<Probe>& probes, const char* period = "202405");
// What the loop derives for a probed record from its own fields: place,
// specialty, kinds and the effective purpose as stated.
LoopState probe_state(RecordView& rec, std::string_view period);

// A change of a case's record: these fields set to these values.
std::function<void(RecordBuilder&)> with(std::vector<std::pair<std::string, xbase::Value>> fields);

}  // namespace lorgis::import::testkit
