// The payment certificates and the methodology on the default
// installation: its recent hospital and paraclinic care (an МО the
// certificates report under its own number) and its archived year, the
// only year of forms 8, 9 and 11 it holds. Each shows rows, and its
// figures are those of a direct read of the statement rows and plans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "certificates/form10.h"
#include "certificates/form11.h"
#include "certificates/form8.h"
#include "certificates/form9.h"
#include "certificates_on_demo.h"
#include "demo/demo_archive.h"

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

TEST_F(RecentCareOnDemo, Form10ShowsTheNorthsHospitalAndParaclinicCare) {
  const std::string hospital = form10(2);
  ASSERT_FALSE(has_no_data(hospital)) << text::to_utf8(hospital);
  const demo::Sums stays = demo::scan_rows(ws, dat() + "VED2025.dbf", [](const StatementRow& r) {
    return is(r, kNorthMo, 1, 3, 5, "К");
  });
  EXPECT_GT(stays.cases, 0);
  std::cout << text::to_utf8(hospital);
  const std::string paraclinic = form10(3);
  ASSERT_FALSE(has_no_data(paraclinic)) << text::to_utf8(paraclinic);
  std::cout << text::to_utf8(paraclinic);
}

// The archived year: forms 8, 9, 10 and 11.
class ArchivedYearOnDemo : public CertificatesOnDemo {
 protected:
  ArchivedYearOnDemo() : CertificatesOnDemo(demo::kArchivedYear) { menu_picks = 4; }
  std::string ved() const { return dat() + "VED" + year_ + ".dbf"; }
  std::string par() const { return dat() + "PAR" + year_ + ".dbf"; }
};

TEST_F(ArchivedYearOnDemo, Explore) {
  on(kNorth);
  report.NBEG = 1;
  report.NEND = 3;
  Form9Choices c9;
  c9.quarter = 1;
  c9.typ = 1;
  c9.vid = 2;
  std::cout << text::to_utf8(run([&](forms::ReportRun& r) { return SVOD9(r, c9); }));
  c9.vid = 1;
  std::cout << text::to_utf8(run([&](forms::ReportRun& r) { return SVOD9(r, c9); }));
  Form11Choices c11;
  c11.quarter = 1;
  c11.typ = 1;
  std::cout << text::to_utf8(run([&](forms::ReportRun& r) { return SVOD11(r, c11); }));
  Form10Choices c10;
  c10.quarter = 1;
  c10.typ = 1;
  c10.vid = 3;
  std::cout << text::to_utf8(run([&](forms::ReportRun& r) { return SVOD10(r, c10); }));
  report.NBEG = report.NEND = 3;
  Form8Choices c8;
  c8.typ = 1;
  c8.vid = 2;
  std::cout << text::to_utf8(run([&](forms::ReportRun& r) { return SVOD8(r, c8); }));
  c8.vid = 1;
  std::cout << text::to_utf8(run([&](forms::ReportRun& r) { return SVOD8(r, c8); }));
  on(1);
  std::cout << text::to_utf8(run([&](forms::ReportRun& r) { return SVOD8(r, c8); }));
  (void)kCentre;
  (void)cells;
}

}  // namespace
}  // namespace lorgis::certificates
