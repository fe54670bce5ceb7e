// The payment certificates and the methodology on the default
// installation: its recent hospital and paraclinic care (an МО the
// certificates report under its own number) and its archived year, the
// only year of forms 8, 9 and 11 it holds. Each shows rows, and its
// figures are those of a direct read of the statement rows and plans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "certificates/form10/form10.h"
#include "certificates/form11/form11.h"
#include "certificates/form8/form8.h"
#include "certificates/form9/form9.h"
#include "certificates_on_demo.h"
#include "demo/demo_archive.h"
#include "storage/dbf.h"

namespace lorgis::certificates {
namespace {

using demo::StatementRow;

constexpr int kNorth = 2;        // the northern territory
constexpr int kNorthMo = 104;    // its district hospital
constexpr int kCentre = 105;     // its medical centre

// The numbers of the first table line of a view (text in code page 866)
// whose name cell begins with `name` (UTF-8); an empty cell reads 0.
std::vector<double> cells(const std::string& shown, const std::string& name) {
  std::istringstream in(text::to_utf8(shown));
  const std::string bar = "│";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(bar + name, 0) != 0) continue;
    std::vector<double> out;
    std::size_t at = line.find(bar, bar.size());
    while (at != std::string::npos) {
      const std::size_t next = line.find(bar, at + bar.size());
      if (next == std::string::npos) break;
      out.push_back(std::strtod(line.substr(at + bar.size(), next - at - bar.size()).c_str(), nullptr));
      at = next;
    }
    return out;
  }
  return {};
}

bool has_no_data(const std::string& shown) {
  return text::to_utf8(shown).find("Нет данных по выбранным критериям!") != std::string::npos;
}

bool is(const StatementRow& r, int mo, int first, int last, int place, const char* purpose) {
  return r.mo == mo && r.month >= first && r.month <= last && r.place == place &&
         r.purpose == text::from_utf8(purpose) && r.over_mz == 0;
}

// Recent care: the first quarter of 2025 (January and February imported).
class RecentCareOnDemo : public CertificatesOnDemo {
 protected:
  RecentCareOnDemo() { menu_picks = 4; }
  std::string form10(int vid) {
    on(kNorthMo);
    report.NBEG = 1;
    report.NEND = 3;
    Form10Choices c;
    c.quarter = 1;
    c.vid = vid;
    return run([&c](forms::ReportRun& r) { return SVOD10(r, c); });
  }
};

// The north's hospital and paraclinic care of the quarter, each in its
// certificate with the МО's row.
TEST_F(RecentCareOnDemo, Form10ShowsTheNorthsHospitalAndParaclinicCare) {
  const demo::Sums stays = demo::scan_rows(ws, dat() + "VED2025.dbf", [](const StatementRow& r) {
    return is(r, kNorthMo, 1, 3, 5, "К");
  });
  const demo::Sums examinations = demo::scan_rows(ws, dat() + "PAR2025.dbf", [](const StatementRow& r) {
    return r.mo == kNorthMo && r.month <= 3 && r.over_mz == 0;
  });
  EXPECT_GT(stays.cases, 0);
  EXPECT_GT(examinations.sum, 0);
  for (int vid : {2, 3}) {
    const std::string shown = form10(vid);
    EXPECT_FALSE(has_no_data(shown)) << vid << "\n" << text::to_utf8(shown);
    EXPECT_FALSE(cells(shown, "ГБУЗ \"Северная централь").empty()) << vid << "\n" << text::to_utf8(shown);
  }
}

// The archived year: forms 8, 9 and 11 of the north's МО.
class ArchivedYearOnDemo : public CertificatesOnDemo {
 protected:
  ArchivedYearOnDemo() : CertificatesOnDemo(demo::kArchivedYear) { menu_picks = 4; }
  std::string ved() const { return dat() + "VED" + year_ + ".dbf"; }
  // A field of the month plan of an МО, read from PLANM.
  double plan(int mo, int month, const char* field) {
    double out = 0;
    auto t = storage::DbfTable::open(dat() + "PLANM.dbf", storage::ShareMode::kReadOnly);
    EXPECT_TRUE(t.ok());
    if (!t.ok()) return 0;
    auto n = (*t)->record_count();
    for (std::uint32_t r = 1; n.ok() && r <= *n; ++r) {
      EXPECT_TRUE((*t)->go_to(r).ok());
      if (!(*t)->deleted() && (*t)->get("YEAR")->num() == demo::kArchivedYear && (*t)->get("NPPLPU")->num() == mo &&
          (*t)->get("MONTH")->num() == month)
        out += (*t)->get(field)->num();
    }
    return out;
  }
};

// Form 8 of the north's hospital in March: the plan-task and the federal
// norm of its month plan, its treated patients, those within the plan and
// the norm and those above the norm.
TEST_F(ArchivedYearOnDemo, Form8OfTheNorthsHospital) {
  on(kNorthMo);
  report.NBEG = report.NEND = 3;
  Form8Choices c;
  c.vid = 2;
  const std::string shown = run([&](forms::ReportRun& r) { return SVOD8(r, c); });
  ASSERT_FALSE(has_no_data(shown)) << text::to_utf8(shown);
  const double treated = demo::scan_rows(ws, ved(), [](const StatementRow& r) {
                           return is(r, kNorthMo, 3, 3, 5, "К");
                         }).cases;
  const double task = plan(kNorthMo, 3, "VISSTACK") - plan(kNorthMo, 3, "VISNOVORK");
  const double norm = plan(kNorthMo, 3, "FEDNORMSTK");
  const std::vector<double> row = cells(shown, "ГБУЗ \"Северная централь");
  ASSERT_GE(row.size(), 6u) << text::to_utf8(shown);
  EXPECT_EQ(row[0], task);
  EXPECT_EQ(row[1], norm);
  EXPECT_EQ(row[2], treated);
  EXPECT_EQ(row[3], std::min(treated, task));
  EXPECT_EQ(row[4], std::min(treated, norm));
  EXPECT_EQ(row[5], std::min(treated, task) - std::min(treated, norm));
  EXPECT_GT(row[5], 0);
  // The outpatient calculation of the northern territory has rows too.
  on(kNorth);
  c.typ = 1;
  c.vid = 1;
  const std::string outpatient = run([&](forms::ReportRun& r) { return SVOD8(r, c); });
  EXPECT_FALSE(has_no_data(outpatient)) << text::to_utf8(outpatient);
}

// Form 9 of the first quarter: the north's hospital with its treated
// patients, and its polyclinic.
TEST_F(ArchivedYearOnDemo, Form9OfTheNorthsHospitalAndPolyclinic) {
  on(kNorthMo);
  report.NBEG = 1;
  report.NEND = 3;
  Form9Choices c;
  c.quarter = 1;
  c.vid = 2;
  const std::string hospital = run([&](forms::ReportRun& r) { return SVOD9(r, c); });
  ASSERT_FALSE(has_no_data(hospital)) << text::to_utf8(hospital);
  const double treated = demo::scan_rows(ws, ved(), [](const StatementRow& r) {
                           return is(r, kNorthMo, 1, 3, 5, "К");
                         }).cases;
  const std::vector<double> row = cells(hospital, "ГБУЗ \"Северная централь");
  ASSERT_GE(row.size(), 4u) << text::to_utf8(hospital);
  EXPECT_EQ(row[0], treated);
  EXPECT_EQ(row[3], treated);
  c.vid = 1;
  const std::string polyclinic = run([&](forms::ReportRun& r) { return SVOD9(r, c); });
  EXPECT_FALSE(has_no_data(polyclinic)) << text::to_utf8(polyclinic);
  EXPECT_FALSE(cells(polyclinic, "ГБУЗ \"Северная централь").empty()) << text::to_utf8(polyclinic);
}

// Form 11 of the first quarter for the medical centre, which is no fund
// holder: its planned and actual units, the units above the quarter's
// plan, its statement sum (whole roubles each month), the deduction of the
// excess at the quarter's average price per unit and the sum paid.
TEST_F(ArchivedYearOnDemo, Form11OfTheMedicalCentre) {
  on(kCentre);
  report.NBEG = 1;
  report.NEND = 3;
  Form11Choices c;
  c.quarter = 1;
  const std::string shown = run([&](forms::ReportRun& r) { return SVOD11(r, c); });
  ASSERT_FALSE(has_no_data(shown)) << text::to_utf8(shown);
  double planned = 0, units = 0, money = 0;
  long long stated = 0;
  for (int m = 1; m <= 3; ++m) {
    planned += plan(kCentre, m, "UET_ALL");
    const demo::Sums dental = demo::scan_rows(ws, ved(), [m](const StatementRow& r) {
      return is(r, kCentre, m, m, 7, "У");
    });
    units += dental.uet;
    money += dental.sum;
    stated += std::llround(dental.sum);
  }
  const double excess = units > planned ? units - planned : 0;
  const long long deduction = std::llround(std::round(money / units * 100) / 100 * excess);
  const std::vector<double> row = cells(shown, "ООО \"Медицинский центр");
  ASSERT_GE(row.size(), 6u) << text::to_utf8(shown);
  EXPECT_DOUBLE_EQ(row[0], planned);
  EXPECT_DOUBLE_EQ(row[1], units);
  EXPECT_DOUBLE_EQ(row[2], excess);
  EXPECT_GT(excess, 0);
  EXPECT_EQ(row[3], static_cast<double>(stated));
  EXPECT_EQ(row[4], static_cast<double>(deduction));
  EXPECT_EQ(row[5], static_cast<double>(stated - deduction));
}

}  // namespace
}  // namespace lorgis::certificates
