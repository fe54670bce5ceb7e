// The intake's structure checks against generated per-patient files: a
// clean file of every period version and kind passes, and every structure
// fault is refused with exactly the message the generator promises.
#include <gtest/gtest.h>

#include "app/dictionary_tables.h"
#include "common/temp_dir.h"
#include "generator/patient_file.h"
#include "import/driver/driver_names.h"
#include "import/intake/intake_structure.h"
#include "storage/dbf.h"

namespace lorgis::import {
namespace {

using generator::CareKind;
using generator::FilePlan;
using generator::GeneratedFile;
using lorgis::testing::TempDir;

// The static local loads the dictionary on the first call and later calls share it, so the cases
// do not read the file again. Callers get a reference to shared data that lives until the program
// ends.
const std::vector<app::TableDef>& dictionary() {
  static const std::vector<app::TableDef> defs =
      *app::load_dictionary_source(std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt");
  return defs;
}

// A table that does not open is recorded as a failure and yields an empty structure, so the
// caller's comparison still runs and reports under its own trace.
std::vector<storage::FieldSpec> structure_of(const std::string& path) {
  auto t = storage::DbfTable::open(path, storage::ShareMode::kReadOnly);
  EXPECT_TRUE(t.ok()) << path;
  return t.ok() ? (*t)->structure() : std::vector<storage::FieldSpec>{};
}

GeneratedFile generate(const FilePlan& plan, const std::string& folder) {
  auto st = generator::structures_from_dictionary(dictionary(), plan.period);
  EXPECT_TRUE(st.ok());
  auto g = generator::write_patient_file(plan, *st, folder);
  EXPECT_TRUE(g.ok()) << g.error().describe();
  return g.ok() ? *g : GeneratedFile{};
}

// Each fault is a word, optionally with a field after a colon, as in "missing_field:GUID1". The
// parsed result is dereferenced at once, so the words passed here must be ones parse_fault
// accepts.
FilePlan plan(const char* period, CareKind kind, std::vector<const char*> faults = {}) {
  FilePlan s;
  s.period = period;
  s.mo = 101;
  s.kind = kind;
  s.records = 12;
  for (const char* w : faults) s.faults.push_back(*generator::parse_fault(w));
  return s;
}

TEST(GeneratedFiles, CleanFilesOfEveryVersionAndKindPassTheStructureChecks) {
  for (const char* period : {"202201", "202306", "202307", "202308", "202405", "202412", "202501", "202506"})
    for (const generator::KindProfile& k : generator::kind_profiles()) {
      SCOPED_TRACE(std::string(period) + " " + std::string(k.name));
      // A fresh folder per case keeps generated files apart. It must outlive the structure checks,
      // which reopen the files by path.
      TempDir dir;
      GeneratedFile g = generate(plan(period, k.kind), dir.path());
      auto want = generator::structures_from_dictionary(dictionary(), period);
      ASSERT_TRUE(want.ok());
      EXPECT_EQ(structure_problem(want->native, structure_of(g.native_path), period, false), std::nullopt);
      // An empty companion structure means this kind has no second file, so the companion checks
      // are skipped.
      if (want->companion.empty()) continue;
      // The importer derives the companion's path from the native file's path; the generator must
      // have written it under that same name.
      EXPECT_EQ(xfile_path(g.native_path), g.companion_path);
      EXPECT_EQ(x_structure_problem(want->companion, structure_of(g.companion_path)), std::nullopt);
    }
}

TEST(GeneratedFiles, EachStructureFaultIsRefusedWithItsMessage) {
  struct Case {
    const char* period;
    const char* fault;
  };
  const Case cases[] = {{"202501", "missing_field"},           {"202306", "missing_field:GUID1"},
                        {"202412", "missing_field:SP_DT4"},    {"202501", "wrong_type"},
                        {"202307", "wrong_type:DATE_VIPIS"},   {"202308", "wrong_type:FAMILY"},
                        {"202501", "wrong_size"},              {"202201", "wrong_size:SP_DT1"},
                        {"202402", "wrong_size:COD_MKB1"},     {"202501", "companion_missing_field"},
                        {"202502", "companion_missing_field:GUID1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.period) + " " + c.fault);
    TempDir dir;
    GeneratedFile g = generate(plan(c.period, CareKind::kPolyclinic, {c.fault}), dir.path());
    // Stops the test before expectations[0] is read, and shows that one planned fault promises
    // exactly one message.
    ASSERT_EQ(g.expectations.size(), 1u);
    auto want = generator::structures_from_dictionary(dictionary(), c.period);
    ASSERT_TRUE(want.ok());
    std::optional<std::string> main = structure_problem(want->native, structure_of(g.native_path), c.period, false);
    // A companion fault leaves the main file intact, so its check must report nothing and the
    // promised message must come from the companion's check. For the other faults the main file's
    // check gives the message.
    if (g.expectations[0].fault.id == generator::FaultId::kCompanionMissingField) {
      EXPECT_EQ(main, std::nullopt);
      EXPECT_EQ(x_structure_problem(want->companion, structure_of(g.companion_path)), g.expectations[0].message);
    } else {
      EXPECT_EQ(main, g.expectations[0].message);
    }
  }
}

}  // namespace
}  // namespace lorgis::import
