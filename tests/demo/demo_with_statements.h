// The default installation as the set-up makes it, its statement rows
// imported from generated files, for the tests that read them.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../common/cached_folder.h"
#include "app/dictionary_tables.h"
#include "app/install.h"
#include "app/install_place.h"
#include "demo/demo_statements.h"
#include "text/cp866.h"

namespace lorgis::demo::testing {

inline Status make_fresh_demo_with_statements(const std::string& folder, int year, int month) {
  app::InstallOptions o;
  o.folder = folder;
  o.dictionary_source = std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt";
  o.year = year;
  o.month = month;
  o.extra_content = [&o](const std::string& built) -> Status {
    auto defs = app::load_dictionary_source(o.dictionary_source);
    if (!defs.ok()) return defs.take_error();
    return import_demo_statements(built, *defs, o.year, o.month);
  };
  auto r = app::set_up_installation(o);
  if (!r.ok()) return r.take_error();
  return ok_status();
}

// The same installation, made once for the test program and copied.
inline Status make_demo_with_statements(const std::string& folder, int year = 2025, int month = 3) {
  return lorgis::testing::copy_of_cached_folder(
      "demo-with-statements-" + std::to_string(year) + "-" + std::to_string(month), folder,
      [&](const std::string& fresh) { return make_fresh_demo_with_statements(fresh, year, month); });
}

// A test suite over one such installation of March 2025 in a temporary
// folder (`home()`), made once for the suite and removed after it.
template <class Suite>
class DemoInstallationSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lorgis-demo-XXXXXX").string();
    root_ = mkdtemp(tmpl.data()) ? tmpl + "/" : std::string();
    Status made = make_demo_with_statements(home(), 2025, 3);
    ASSERT_TRUE(made.ok()) << text::to_utf8(made.error().describe());
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  static std::string home() { return root_ + "inst/"; }

  static inline std::string root_;
};

}  // namespace lorgis::demo::testing
