// Tables of the interactive run in a temporary folder, opened shared in one
// workspace, with a window manager over the headless terminal.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_settings.h"
#include "app/login.h"
#include "screen/user_dialog.h"
#include "screen/wm_fixture.h"
#include "storage/dbf.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/value.h"

namespace lorgis::app::testing {

using Row = std::vector<xbase::Value>;

// Gives each test its own folder of real DBF tables and a workspace that has them open, so that
// the browsers run on files as they do in the program. A test fills tables through table(), gets a
// Road over the shared settings, window manager and workspace from road(), and the destructor
// closes and removes everything.
inline const std::vector<storage::FieldSpec>& oper_fields() {
  static const std::vector<storage::FieldSpec> f = {{"NPP", 'N', 3, 0},      {"NAME", 'C', 40, 0},
                                                     {"PASS", 'C', 128, 0},   {"PREDIT", 'N', 1, 0},
                                                     {"TYPE_PRN", 'N', 1, 0}, {"FILE_ON", 'C', 100, 0},
                                                     {"FILE_OFF", 'C', 100, 0}};
  return f;
}

class RoadFixture : public screen::testing::WmTest {
 protected:
  RoadFixture() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lorgis-road-XXXXXX").string();
    // mkdtemp writes the final name into tmpl itself; on failure dir stays empty, and the
    // destructor then removes nothing.
    dir = mkdtemp(tmpl.data()) ? tmpl : std::string();
    settings = make_app_settings();
    // Code appends file names directly to this path, so the closing slash is needed.
    settings.CPATHDAT = dir + "/";
  }
  ~RoadFixture() override {
    (void)ws.close_all();
    // The error code overload keeps remove_all from throwing file errors out of the destructor.
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  // Creates the table `name`.dbf with the rows and index keys (files
  // name1.ntx ...) and opens it shared under the alias.
  storage::WorkArea& table(const std::string& name, const std::string& alias,
                           const std::vector<storage::FieldSpec>& fields, const std::vector<Row>& rows,
                           const std::vector<std::string>& keys = {}) {
    // The table is filled and closed before it is opened shared.
    std::string path = dir + "/" + name + ".dbf";
    {
      auto t = storage::DbfTable::create(path, fields);
      EXPECT_TRUE(t.ok()) << t.error().describe();
      for (const auto& row : rows) {
        EXPECT_TRUE((*t)->append().ok());
        // A short row or a nil value leaves the field blank.
        for (std::size_t i = 0; i < row.size() && i < fields.size(); ++i)
          if (!row[i].is_nil()) {
            auto st = (*t)->put(static_cast<int>(i), row[i]);
            EXPECT_TRUE(st.ok()) << name << " " << fields[i].name << ": " << st.error().describe();
          }
      }
      EXPECT_TRUE((*t)->close().ok());
    }
    auto a = ws.use(path, alias, storage::ShareMode::kShared);
    EXPECT_TRUE(a.ok()) << a.error().describe();
    // Orders are numbered as the keys are given, from one.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      auto st = (*a)->create_index(dir + "/" + name + std::to_string(i + 1) + ".ntx", keys[i]);
      EXPECT_TRUE(st.ok()) << name << " index " << keys[i] << ": " << st.error().describe();
    }
    if (!keys.empty()) {
      EXPECT_TRUE((*a)->set_order(1).ok());
    }
    // Comes after set_order, so the area stands on the first record by key.
    EXPECT_TRUE((*a)->go_top().ok());
    return **a;
  }

  storage::WorkArea& operators(const std::vector<Row>& rows) { return table("OPER", "OPR", oper_fields(), rows, {"NPP"}); }

  Road road(screen::UserDialog& dialog) {
    Road r(settings, wm, ws, dialog);
    // Reads year_now at each call, so tests do not depend on the clock.
    r.current_year = [this] { return year_now; };
    return r;
  }

  // Lines of a recording dialog's transcript in UTF-8.
  static std::vector<std::string> lines(const screen::RecordingDialog& d) {
    std::vector<std::string> out;
    for (const auto& l : d.transcript()) out.push_back(text::to_utf8(l));
    return out;
  }

  std::string dir;
  AppSettings settings;
  expr::MemvarTable memvars;
  // Declared after memvars, whose address it takes.
  storage::Workspace ws{&memvars};
  int year_now = 2025;
};

}  // namespace lorgis::app::testing
