// The default installation as the set-up makes it: its statement rows are
// the product of real imports of generated files, accepted month by month.
#include "demo/demo_archive.h"
#include "demo/demo_statements.h"
#include "demo/demo_error_texts.h"
#include "demo_with_statements.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "app/certificate_mo_rules.h"
#include "app/dictionary_source.h"
#include "app/dictionary_tables.h"
#include "app/install.h"
#include "app/install_place.h"
#include "import/error_list.h"
#include "storage/dbf.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::demo {
namespace {

namespace fs = std::filesystem;

TEST(DemoPlansTest, EveryMonthUpToTheLastGetsEveryDemoFile) {
  // The recent months: this year's before the month, or in January the
  // previous December.
  struct Case {
    int year, month;
    std::size_t months, recent;
  };
  for (const Case c : {Case{2025, 1, 12, 1}, Case{2025, 3, 14, 2}, Case{2025, 12, 23, 11}}) {
    const auto plans = demo_plans(c.year, c.month);
    EXPECT_EQ(plans.size(), c.months * demo_files().size() + c.recent * recent_demo_files().size()) << c.month;
    std::set<std::string> recent_periods;
    for (const auto& p : plans)
      for (const DemoFile& f : recent_demo_files())
        if (p.mo == f.mo && p.kind == f.kind) recent_periods.insert(p.period);
    EXPECT_EQ(recent_periods.size(), c.recent) << c.month;
    EXPECT_EQ(*recent_periods.rbegin(), c.month == 1 ? "202412" : "2025" + std::string(c.month <= 10 ? "0" : "") +
                                                                      std::to_string(c.month - 1));
    std::set<std::string> names;
    for (const auto& p : plans) {
      EXPECT_TRUE(generator::check_plan(p).ok()) << p.period;
      EXPECT_LT(p.period, std::to_string(c.year) + (c.month < 10 ? "0" : "") + std::to_string(c.month));
      EXPECT_TRUE(names.insert(generator::native_file_name(p)).second) << generator::native_file_name(p);
    }
  }
}

// The hospital and paraclinic care of the demo, recent and archived, lies
// with МО the payment certificates report under their own numbers: no
// rule leaves their months out or reads them under another МО's number.
TEST(DemoPlansTest, HospitalAndParaclinicCareBelongsToMoTheCertificatesReport) {
  const app::CertificateRules rules;
  std::vector<std::pair<int, std::string>> care;  // МО, period
  for (const auto& p : demo_plans(2025, 3))
    if (p.kind == generator::CareKind::kHospital || p.kind == generator::CareKind::kParaclinic)
      care.emplace_back(p.mo, p.period);
  for (const DemoFile& f : archived_files())
    for (int m = 1; m <= 12; ++m)
      care.emplace_back(f.mo, std::to_string(kArchivedYear) + (m < 10 ? "0" : "") + std::to_string(m));
  int reported = 0;
  for (const auto& [mo, period] : care) {
    bool skipped = false;
    for (const auto* list : {&rules.form9_skipped, &rules.form11_skipped})
      for (const app::NamedMo& n : *list) skipped = skipped || n.covers(mo, period);
    for (const auto* list : {&rules.engine_numbers, &rules.methodology_numbers})
      for (const app::SecondNumber& n : *list) skipped = skipped || (n.second == mo && n.covers(period));
    reported += !skipped;
  }
  // The central hospital's 14 months of each kind are read under an older
  // number only; the north's recent months and the whole archive are not.
  EXPECT_EQ(reported, static_cast<int>(care.size()) - 2 * 14);
  EXPECT_EQ(reported, 2 * 2 + 12 * static_cast<int>(archived_files().size()));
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

// The archived year: every row of the archive in its year table, each
// with the financing keys of its insurer, its sum at the tariff of the
// year (read from TAR) and its indexed sum with the coefficient of its
// territory and month (read from KOEFF, the territory from the МО tree);
// the month plans of the year.
TEST_F(DemoInstallationTest, TheArchivedYearHoldsItsRowsPlansAndCoefficients) {
  const std::string y = std::to_string(kArchivedYear);
  std::map<int, int> parent;
  each(home() + "DAT/LPU.dbf", [&](storage::DbfTable& t) { parent[num(t, "NPP")] = num(t, "NPPPREV"); });
  auto territory = [&](int mo) {
    while (parent[mo] != 0) mo = parent[mo];
    return mo;
  };
  std::map<int, double> tariff;  // specialty -> tariff of the year
  each(home() + "DAT/TAR.dbf", [&](storage::DbfTable& t) {
    if (t.get("DATE_TAR")->date().year() == kArchivedYear) tariff[num(t, "COD_SPEC")] = t.get("TARIF")->num();
  });
  std::map<std::pair<int, int>, std::pair<double, double>> coefficient;  // territory, month -> polyclinic, hospital
  each(home() + "DAT/KOEFF.dbf", [&](storage::DbfTable& t) {
    if (num(t, "YEAR") == kArchivedYear)
      coefficient[{num(t, "COD_TER"), num(t, "MONTH")}] = {t.get("KOEFF")->num(), t.get("KOEFFS")->num()};
  });
  EXPECT_EQ(coefficient.size(), 24u);
  std::size_t rows = 0;
  std::set<int> months;
  for (const char* table : {"VED", "PAR"})
    each(home() + "DAT/" + table + y + ".dbf", [&](storage::DbfTable& t) {
      ++rows;
      const int mo = num(t, "NPPLPU"), month = num(t, "MONTH"), insurer = num(t, "NPPSMO");
      months.insert(month);
      const bool stay = table[0] == 'V' && (num(t, "PLACE") == 5 || num(t, "PLACE") == 6);
      const double units = table[0] == 'V' && num(t, "PLACE") == 7 ? t.get("UET_ALL")->num()
                           : stay                                   ? t.get("BED_DAY")->num()
                                                                    : t.get("VISIT")->num();
      ASSERT_EQ(tariff.count(num(t, "NPPDOCTOR")), 1u) << num(t, "NPPDOCTOR");
      const long long summa = std::llround(units * tariff[num(t, "NPPDOCTOR")] * 100);
      EXPECT_EQ(kopecks(t, "SUMMA"), summa) << mo << " " << month;
      const auto [poly, hosp] = coefficient[{territory(mo), month}];
      EXPECT_EQ(kopecks(t, "SUM_K"), std::llround(static_cast<double>(summa) * (stay ? hosp : poly)));
      EXPECT_GT(num(t, "VISIT"), 0);
      // Each insurer finances its own working insured, a contract of the
      // year the others.
      EXPECT_EQ(std::stoi(t.get("SMOFIN1")->str().substr(0, 2)), insurer) << t.get("SMOFIN1")->str();
      EXPECT_NE(xbase::alltrim(t.get("SMOFIN")->str()), "-1");
    });
  EXPECT_EQ(rows, archived_rows().size());
  EXPECT_EQ(months.size(), 12u);
  // A year of month plans for every МО of the archive, and its yearly plan.
  std::map<int, int> planned_months, yearly;
  each(home() + "DAT/PLANM.dbf", [&](storage::DbfTable& t) {
    if (num(t, "YEAR") == kArchivedYear) ++planned_months[num(t, "NPPLPU")];
  });
  each(home() + "DAT/PLANY.dbf", [&](storage::DbfTable& t) {
    if (num(t, "YEAR") == kArchivedYear) ++yearly[num(t, "NPPLPU")];
  });
  for (const DemoFile& f : archived_files()) {
    EXPECT_EQ(planned_months[f.mo], 12) << f.mo;
    EXPECT_EQ(yearly[f.mo], 1) << f.mo;
  }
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
