// Small received files for the intake tests: a structure and records given
// as field = value pairs.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "common/temp_dir.h"
#include "import/core/import_context.h"
#include "import/core/import_env.h"
#include "storage/dbf.h"
#include "xbase/dates.h"

namespace lorgis::import::testing_intake {

using Row = std::map<std::string, xbase::Value>;

// The fields of a small received file (a few of the real ones).
inline std::vector<storage::FieldSpec> base_fields() {
  // The crash test takes the number of these fields as its baseline and expects a finished working
  // copy to have more.
  return {{"GUID1", 'C', 32, 0},     {"NUMBER", 'C', 20, 0},   {"COD_SMO", 'C', 2, 0},   {"NOVOR", 'C', 9, 0},
          {"DOCSER", 'C', 10, 0},    {"NHISTORY", 'C', 50, 0}, {"PLACE", 'N', 2, 0},     {"PURPOSE", 'C', 2, 0},
          {"USL_OK", 'N', 1, 0},     {"COD_MKB", 'C', 7, 0},   {"DATE_BEG", 'D', 8, 0},  {"DATE_END", 'D', 8, 0},
          {"DATE_VIPIS", 'D', 8, 0}, {"VISIT_NXT", 'D', 8, 0}, {"OBR_VIS", 'N', 1, 0},   {"RSLT", 'N', 3, 0},
          {"PR_NOV", 'N', 1, 0},     {"DEL_PREV", 'N', 1, 0},  {"SANK", 'N', 3, 0},      {"S_TIP", 'N', 2, 0},
          {"NUM_ACT", 'C', 30, 0},   {"DATE_ACT", 'D', 8, 0},  {"COD_LPU", 'N', 4, 0}};
}

// Each row may name only fields of the structure, or the put fails. `deleted` may be shorter than
// `rows`; records beyond its end stay unflagged. A failed ASSERT leaves only this function, so the
// calling test runs on.
inline void make_table(const std::string& path, const std::vector<storage::FieldSpec>& fields,
                       const std::vector<Row>& rows, const std::vector<bool>& deleted = {}) {
  auto t = storage::DbfTable::create(path, fields);
  ASSERT_TRUE(t.ok()) << t.error().describe();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_TRUE((*t)->append().ok());
    for (const auto& [name, value] : rows[i]) ASSERT_TRUE((*t)->put(name, value).ok()) << name;
    // The flag is set before the commit below, so the values and the flag are committed together.
    if (i < deleted.size() && deleted[i]) {
      ASSERT_TRUE((*t)->remove().ok());
    }
    ASSERT_TRUE((*t)->commit().ok());
  }
  // Closed here because open_src takes the file exclusively.
  ASSERT_TRUE((*t)->close().ok());
}

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string, the
// same as an empty file.
inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline xbase::Date d(const char* yyyymmdd) { return xbase::stod(yyyymmdd); }

// An installation folder with an import folder and a program folder, the
// settings of a month of work, and a recording dialog and console.
struct IntakeWorld {
  // Members are destroyed in reverse order, so the workspace goes before the folder its tables lie
  // in. `env` comes after the settings, workspace and dialog it is built from.
  testing::TempDir dir;
  app::AppSettings settings = app::make_app_settings();
  storage::Workspace ws;
  screen::RecordingDialog dialog;
  ImportEnv env{settings, ws, dialog, dir.path() + "/prog/"};
  std::vector<std::string> console;
  std::vector<int> tones;
  ImportContext ctx;

  // The same year and month go into the settings and the context, so the two agree on the period.
  // Tests overwrite NVID 1 and МО 12 as they need.
  IntakeWorld(const char* year = "2024", int month = 5) {
    std::filesystem::create_directories(dir.path() + "/prog");
    std::filesystem::create_directories(dir.path() + "/imp");
    std::filesystem::create_directories(dir.path() + "/in");
    settings.CPATHIMP = dir.path() + "/imp/";
    settings.CSETYEAR = year;
    settings.NSETMONTH = month;
    // Both callbacks capture `this`, so a world must stay where it was built; in a copy they would
    // still write to the original.
    env.console = [this](std::string_view l) { console.emplace_back(l); };
    env.tone = [this](int f, double) { tones.push_back(f); };
    ctx.start(year, month);
    ctx.run.NVID = 1;
    ctx.run.mo = 12;
  }
  // Without this call `import_mode` stays as the context start left it; the naming test treats an
  // unset mode as interactive.
  void unattended(const char* mode = "0") { ctx.run.import_mode = mode; }
  std::string in(const std::string& name) const { return dir.path() + "/in/" + name; }
  std::string imp(const std::string& name) const { return dir.path() + "/imp/" + name; }
  std::string prog(const std::string& name) const { return dir.path() + "/prog/" + name; }
  // The alias SRC is how the tests find the table again with `ws.find` and close it.
  bool open_src(const std::string& path) {
    return ws.use(path, "SRC", storage::ShareMode::kExclusive).ok();
  }
};

}  // namespace lorgis::import::testing_intake
