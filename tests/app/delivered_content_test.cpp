// A configuration table of the fund's rules that goes missing is created
// again with its delivered rows, not empty.
#include <stdlib.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "app/accepted_periods.h"
#include "app/app_settings.h"
#include "app/dictionary.h"
#include "app/install.h"
#include "expr/memvars.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"
#include "text/cp866.h"

namespace lorgis::app {
namespace {

TEST(DeliveredContent, MissingRulesTableIsCreatedWithItsDeliveredRows) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "lorgis-rules-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string root = tmpl + "/";
  InstallOptions o;
  o.folder = root;
  o.dictionary_source = std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt";
  o.year = 2025;
  o.month = 4;
  Status made = create_default_installation(o);
  ASSERT_TRUE(made.ok()) << text::to_utf8(made.error().describe());

  auto rows_of = [](const std::string& path) -> std::uint32_t {
    auto t = storage::DbfTable::open(path, storage::ShareMode::kReadOnly);
    EXPECT_TRUE(t.ok());
    return t.ok() ? *(*t)->record_count() : 0;
  };
  const std::string perrule = platform::path_in_folder(root + "DAT/", "PERRULE.dbf");
  const std::uint32_t delivered = rows_of(perrule);
  ASSERT_GT(delivered, 0u);  // a new installation has them
  for (const auto& e : std::filesystem::directory_iterator(root + "DAT/")) {
    std::string name = text::upper(e.path().filename().string());
    if (name.rfind("PERRULE", 0) == 0) std::filesystem::remove(e.path());
  }

  AppSettings settings = make_app_settings();
  settings.CPATHDAT = root + "DAT/";
  settings.CPATHPRJ = root + "PRJ/";
  settings.CPATHECO = root + "ECO/";
  settings.CPATHMED = root + "MED/";
  settings.CPATHTMP = root + "REPORT/";
  expr::MemvarTable memvars;
  publish_folders(settings, memvars);
  storage::Workspace ws(&memvars);
  screen::RecordingDialog dialog;
  {
    DataDictionary dictionary(settings, ws, memvars, dialog, root);
    ASSERT_TRUE(dictionary.OPENFILES());
    ASSERT_TRUE(ws.close_all().ok());
  }
  EXPECT_EQ(rows_of(platform::path_in_folder(root + "DAT/", "PERRULE.dbf")), delivered);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

}  // namespace
}  // namespace lorgis::app
