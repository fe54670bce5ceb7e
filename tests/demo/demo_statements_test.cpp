// The default installation as the set-up makes it: its statement rows are
// the product of real imports of generated files, accepted month by month.
#include "demo/demo_statements.h"
#include "demo/demo_error_texts.h"
#include "demo_with_statements.h"

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "app/dictionary_source.h"
#include "app/dictionary_tables.h"
#include "app/install.h"
#include "app/install_place.h"
#include "import/error_list.h"
#include "storage/dbf.h"
#include "text/cp866.h"

namespace lorgis::demo {
namespace {

namespace fs = std::filesystem;

TEST(DemoPlansTest, EveryMonthUpToTheLastGetsEveryDemoFile) {
  struct Case {
    int year, month;
    std::size_t months;
  };
  for (const Case c : {Case{2025, 1, 12}, Case{2025, 3, 14}, Case{2025, 12, 23}}) {
    const auto plans = demo_plans(c.year, c.month);
    EXPECT_EQ(plans.size(), c.months * demo_files().size()) << c.month;
    std::set<std::string> names;
    for (const auto& p : plans) {
      EXPECT_TRUE(generator::check_plan(p).ok()) << p.period;
      EXPECT_LT(p.period, std::to_string(c.year) + (c.month < 10 ? "0" : "") + std::to_string(c.month));
      EXPECT_TRUE(names.insert(generator::native_file_name(p)).second) << generator::native_file_name(p);
    }
  }
}

// One installation of March 2025 made as the set-up makes it.
class DemoInstallationTest : public testing::DemoInstallationSuite<DemoInstallationTest> {
 protected:

  // Calls f for every record of a table that is not deleted.
  template <class F>
  static void each(const std::string& path, F f) {
    auto t = storage::DbfTable::open(path, storage::ShareMode::kReadOnly);
    ASSERT_TRUE(t.ok()) << path;
    auto n = (*t)->record_count();
    for (std::uint32_t r = 1; r <= *n; ++r) {
      ASSERT_TRUE((*t)->go_to(r).ok());
      if (!(*t)->deleted()) f(**t);
    }
  }
  static int num(storage::DbfTable& t, const char* f) { return static_cast<int>(t.get(f)->num()); }
  static long long kopecks(storage::DbfTable& t, const char* f) {
    return static_cast<long long>(t.get(f)->num() * 100 + (t.get(f)->num() >= 0 ? 0.5 : -0.5));
  }
};

TEST_F(DemoInstallationTest, EachFileIsJournaledWithAllItsRecordsAndItsMonthHoldsItsRowsAndSums) {
  // The reception journal: one record per file, all records accepted.
  using Key = std::tuple<int, int, int, int>;  // МО, year, month, file kind (STAC)
  std::map<Key, std::pair<int, long long>> journal;
  each(home() + "DAT/HDR.dbf", [&](storage::DbfTable& t) {
    Key k{num(t, "NPPLPU"), num(t, "YEAR"), num(t, "MONTH"), num(t, "STAC")};
    EXPECT_EQ(journal.count(k), 0u) << num(t, "NPPLPU") << " " << num(t, "MONTH");
    journal[k] = {num(t, "OKREC"), kopecks(t, "SUM_K")};
  });
  const auto plans = demo_plans(2025, 3);
  ASSERT_EQ(journal.size(), plans.size());
  // The rows of the year tables, summed per МО, month and kind.
  std::map<Key, long long> sums;
  std::map<Key, int> counts;
  for (int year : {2024, 2025}) {
    const std::string y = std::to_string(year);
    each(home() + "DAT/VED" + y + ".dbf", [&](storage::DbfTable& t) {
      const int place = num(t, "PLACE");
      const Key k{num(t, "NPPLPU"), year, num(t, "MONTH"), place == 5 ? 1 : place == 20 ? 3 : 0};
      sums[k] += kopecks(t, "SUM_K");
      ++counts[k];
    });
    each(home() + "DAT/PAR" + y + ".dbf",
         [&](storage::DbfTable& t) {
           const Key k{num(t, "NPPLPU"), year, num(t, "MONTH"), 2};
           sums[k] += kopecks(t, "SUM_K");
           ++counts[k];
         });
  }
  for (const auto& p : plans) {
    const int stac = p.kind == generator::CareKind::kHospital     ? 1
                     : p.kind == generator::CareKind::kParaclinic ? 2
                     : p.kind == generator::CareKind::kAmbulance  ? 3
                                                                  : 0;
    const Key k{p.mo, std::stoi(p.period.substr(0, 4)), std::stoi(p.period.substr(4)), stac};
    const std::string what = generator::native_file_name(p);
    ASSERT_EQ(journal.count(k), 1u) << what;
    EXPECT_EQ(journal[k].first, static_cast<int>(p.records)) << what;
    EXPECT_GT(counts[k], 0) << what;
    // Examinations are paid by tariff; the stays and calls of the demo are
    // paid otherwise and give no sum in the rows, and so are the visits of
    // its polyclinics, fund holders whose patients are their own attached
    // ones (financed per capita).
    if (p.kind == generator::CareKind::kParaclinic) {
      EXPECT_GT(sums[k], 0) << what;
    }
    EXPECT_EQ(sums[k], journal[k].second) << what;
  }
}

TEST_F(DemoInstallationTest, TheAcceptedFilesLieInTheExportFolderAndNothingIsLeftBehind) {
  std::set<std::string> exported, imported, temporary;
  for (const auto& e : fs::directory_iterator(home() + "EXPORT")) exported.insert(e.path().filename().string());
  for (const auto& e : fs::directory_iterator(home() + "IMPORT")) imported.insert(e.path().filename().string());
  for (const auto& e : fs::directory_iterator(home() + "REPORT")) temporary.insert(e.path().filename().string());
  for (const auto& p : demo_plans(2025, 3)) EXPECT_EQ(exported.count(generator::native_file_name(p)), 1u);
  EXPECT_TRUE(imported.empty());
  EXPECT_TRUE(temporary.empty());
  // The central hospital's visits of every month hold two cancer cases,
  // accepted with the rest.
  for (const auto& p : demo_plans(2025, 3)) {
    if (p.oncology == 0) continue;
    int cancer = 0;
    each(home() + "EXPORT/" + generator::native_file_name(p), [&](storage::DbfTable& t) {
      cancer += t.get("COD_MKB")->str().substr(0, 3) == "C50";
    });
    EXPECT_EQ(cancer, 2) << generator::native_file_name(p);
  }
  EXPECT_FALSE(fs::exists(home() + ".demo-run"));
}

// Every code the import writes prints its own text in the installation,
// in every period; a second fill adds nothing.
TEST_F(DemoInstallationTest, TheErrorDictionaryHoldsEveryCodeOfTheImport) {
  const std::string path = home() + "PRJ/ERR_NAT.dbf";
  auto dictionary = import::ErrNatDictionary::load(path);
  ASSERT_TRUE(dictionary.ok());
  std::size_t rows = 0;
  each(path, [&](storage::DbfTable&) { ++rows; });
  EXPECT_EQ(rows, import::error_codes().size());
  for (const import::ErrorCodeRow& row : import::error_codes())
    for (const char* period : {"201001", "202501", "209912"}) {
      const import::ErrorText t = dictionary->text_of(row.code, period, 0, xbase::Date());
      EXPECT_TRUE(t.found) << row.code << " " << period;
      EXPECT_EQ(t.text, demo_error_text(row.code)) << row.code;
      EXPECT_EQ(t.mek_id, kDemoSanction) << row.code;
    }
  EXPECT_EQ(text::to_utf8(demo_error_text(148)), "Код ошибки  148: контрольная цифра единого номера полиса");
  ASSERT_TRUE(write_demo_error_texts(home()).ok());
  std::size_t again = 0;
  each(path, [&](storage::DbfTable&) { ++again; });
  EXPECT_EQ(again, rows);
}

}  // namespace
}  // namespace lorgis::demo
