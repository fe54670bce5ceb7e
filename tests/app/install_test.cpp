// The default installation: every table of the dictionary, the setup
// table, demo data, and no second installation over the first.
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "app/dictionary_tables.h"
#include "app/install.h"
#include "app/operators.h"
#include "platform/file.h"
#include "storage/dbf.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::app {
namespace {

class InstallTest : public ::testing::Test {
 protected:
  InstallTest() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lorgis-inst-XXXXXX").string();
    root_ = mkdtemp(tmpl.data()) ? tmpl + "/" : std::string();
    options_.folder = root_ + "inst";
    options_.dictionary_source = std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt";
    options_.year = 2025;
    options_.month = 4;
  }
  ~InstallTest() override {
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  std::string file(const std::string& folder, const std::string& name) {
    return platform::path_in_folder(options_.folder + "/" + folder, name);
  }
  long rows(const std::string& path) {
    auto t = storage::DbfTable::open(path, storage::ShareMode::kReadOnly);
    EXPECT_TRUE(t.ok()) << path;
    return t.ok() ? static_cast<long>(*(*t)->record_count()) : -1;
  }

  std::string root_;
  InstallOptions options_;
};

TEST_F(InstallTest, CreatesEveryDictionaryTableWithItsIndexes) {
  ASSERT_FALSE(installation_exists(options_.folder));
  Status s = create_default_installation(options_);
  ASSERT_TRUE(s.ok()) << text::to_utf8(s.error().describe());
  EXPECT_TRUE(installation_exists(options_.folder));
  auto defs = load_dictionary_source(options_.dictionary_source);
  ASSERT_TRUE(defs.ok());
  const std::map<std::string, std::string> folders = {
      {"CPATHDAT", "DAT"}, {"CPATHECO", "ECO"}, {"CPATHPRJ", "PRJ"}, {"CPATHTMP", "REPORT"}, {"CPATHMED", "MED"}};
  int tables = 0;
  for (const TableDef& t : *defs) {
    if (t.path.empty()) continue;
    auto f = folders.find(t.path);
    ASSERT_NE(f, folders.end()) << t.name << " " << t.path;
    EXPECT_TRUE(platform::file_exists(file(f->second, t.name + ".dbf"))) << t.name;
    for (std::size_t n = 1; n <= t.index_keys.size(); ++n)
      EXPECT_TRUE(platform::file_exists(file(f->second, t.name + std::to_string(n) + ".ntx"))) << t.name << n;
    ++tables;
  }
  EXPECT_GT(tables, 50);
  for (const char* name : {"list.dbf", "Ntx.dbf", "Struct.dbf", "list1.ntx", "LIST2.ntx", "LIST4.ntx", "Ntx1.ntx",
                           "Struct1.ntx"})
    EXPECT_TRUE(platform::file_exists(file("PRJ", name))) << name;
  for (const char* name : {"VED2024.dbf", "VED2025.dbf", "PAR2024.dbf", "PAR2025.dbf", "VED20251.ntx"})
    EXPECT_TRUE(platform::file_exists(file("DAT", name))) << name;
}

TEST_F(InstallTest, DemoDataMakeTheProgramWorthExploring) {
  ASSERT_TRUE(create_default_installation(options_).ok());
  EXPECT_GE(rows(file("DAT", "LPU.dbf")), 7);
  EXPECT_GE(rows(file("DAT", "LPUHIST.dbf")), 3);
  EXPECT_GE(rows(file("DAT", "SMO.dbf")), 2);
  EXPECT_GE(rows(file("DAT", "FNS.dbf")), 5);
  EXPECT_GE(rows(file("DAT", "Place.dbf")), 4);
  EXPECT_GE(rows(file("DAT", "PURP.dbf")), 4);
  EXPECT_GE(rows(file("DAT", "Special.dbf")), 5);
  EXPECT_GE(rows(file("DAT", "TAR.dbf")), 10);
  // The year tables are made empty: their statement rows come from
  // importing generated files (tests/demo).
  for (const char* t : {"VED2024.dbf", "VED2025.dbf", "PAR2024.dbf", "PAR2025.dbf"}) EXPECT_EQ(rows(file("DAT", t)), 0) << t;

  // Operators: the automatic operator 0 and a demo operator without a
  // password yet.
  storage::Workspace ws;
  auto opr = ws.use(file("DAT", "OPER.dbf"), "OPR", storage::ShareMode::kReadOnly);
  ASSERT_TRUE(opr.ok());
  ASSERT_EQ(*(*opr)->last_rec(), 2u);
  for (std::uint32_t r = 1; r <= 2; ++r) {
    ASSERT_TRUE((*opr)->go_to(r).ok());
    EXPECT_DOUBLE_EQ((*(*opr)->get("NPP")).num(), r - 1.0);
    EXPECT_TRUE(std::string(xbase::alltrim((*(*opr)->get("PASS")).str())).empty());
  }
  // The tariffs of both years.
  auto tar = ws.use(file("DAT", "TAR.dbf"), "TAR", storage::ShareMode::kReadOnly);
  ASSERT_TRUE(tar.ok());
  bool years[2] = {false, false};
  for (std::uint32_t r = 1; r <= *(*tar)->last_rec(); ++r) {
    ASSERT_TRUE((*tar)->go_to(r).ok());
    int y = (*(*tar)->get("DATE_TAR")).date().year();
    if (y == 2024) years[0] = true;
    if (y == 2025) years[1] = true;
  }
  EXPECT_TRUE(years[0] && years[1]);
  (void)ws.close_all();
}

// What a user of the default installation meets: the automatic operator as
// the system defines it, a demo operator with the economist's edit rights,
// the paraclinic place and the ambulance with its own kind, the densities
// of the print settings.
TEST_F(InstallTest, DefaultInstallationIsUsable) {
  ASSERT_TRUE(create_default_installation(options_).ok());
  storage::Workspace ws;
  auto open = [&](const char* name, const char* alias) {
    auto a = ws.use(file("DAT", name), alias, storage::ShareMode::kReadOnly);
    EXPECT_TRUE(a.ok()) << name;
    return a.ok() ? *a : nullptr;
  };
  auto each = [](storage::WorkArea* a, const std::function<void()>& f) {
    for (std::uint32_t r = 1; r <= *a->last_rec(); ++r) {
      ASSERT_TRUE(a->go_to(r).ok());
      f();
    }
  };
  auto num = [](storage::WorkArea* a, const char* f) { return static_cast<int>((*a->get(f)).num()); };
  auto txt = [](storage::WorkArea* a, const char* f) {
    return text::to_utf8(std::string(xbase::alltrim((*a->get(f)).str())));
  };

  storage::WorkArea* opr = open("OPER.dbf", "OPR");
  ASSERT_NE(opr, nullptr);
  std::map<int, std::pair<std::string, int>> operators;
  each(opr, [&] { operators[num(opr, "NPP")] = {txt(opr, "NAME"), num(opr, "PREDIT")}; });
  EXPECT_EQ(operators[0], (std::pair<std::string, int>{"Автомат", 1}));
  EXPECT_EQ(operators[1].second, kEconomistLevel);

  storage::WorkArea* edt = open("EDT.dbf", "EDT");
  ASSERT_NE(edt, nullptr);
  std::set<std::string> editable;
  each(edt, [&] {
    if (num(edt, "PREDIT") == kEconomistLevel) editable.insert(txt(edt, "TABALIAS"));
  });
  for (const char* alias : {"SUMSMO", "PLANY", "PLANM", "OTHER", "LIC", "KOEFF", "KFT"})
    EXPECT_EQ(editable.count(alias), 1u) << alias;

  storage::WorkArea* plac = open("Place.dbf", "PLAC");
  ASSERT_NE(plac, nullptr);
  std::map<int, int> kinds;
  each(plac, [&] { kinds[num(plac, "PLACE")] = num(plac, "FUNICUM"); });
  EXPECT_EQ(kinds[10], 5) << "paraclinic";
  EXPECT_EQ(kinds[9], 6) << "ambulance";

  storage::WorkArea* den = open("DEN.dbf", "DEN");
  ASSERT_NE(den, nullptr);
  std::map<std::tuple<int, int, int>, int> widest;
  each(den, [&] {
    auto key = std::make_tuple(num(den, "TYPE_PRN"), num(den, "SIZE_PAPER"), num(den, "ORNT_PAPER"));
    widest[key] = std::max(widest[key], num(den, "LEN_LINE"));
  });
  for (int type : {0, 1, 2})
    for (int paper : {0, 1})
      for (int orientation : {0, 1})
        EXPECT_GE(widest[std::make_tuple(type, paper, orientation)], 132) << type << paper << orientation;
  (void)ws.close_all();
}

TEST_F(InstallTest, RefusesAFolderThatHoldsAnInstallation) {
  ASSERT_TRUE(create_default_installation(options_).ok());
  auto before = std::filesystem::last_write_time(file("DAT", "LPU.dbf"));
  Status again = create_default_installation(options_);
  EXPECT_FALSE(again.ok());
  EXPECT_EQ(std::filesystem::last_write_time(file("DAT", "LPU.dbf")), before);
}

TEST_F(InstallTest, MissingDictionarySourceIsAnError) {
  options_.dictionary_source = root_ + "nothing.txt";
  EXPECT_FALSE(create_default_installation(options_).ok());
}

}  // namespace
}  // namespace lorgis::app
