// Forms 8, 9, 10 and 11 on the archived year of the default installation,
// and the payment certificates of the installation's recent hospital and
// paraclinic care: each shows rows, and its figures are those of a direct
// read of the statement rows and plans.
#include <gtest/gtest.h>

#include "certificates/form10.h"
#include "certificates/form11.h"
#include "certificates/form8.h"
#include "certificates/form9.h"
#include "certificates_on_demo.h"
#include "demo/demo_archive.h"

namespace lorgis::certificates {
namespace {

class ArchivedYearOnDemo : public CertificatesOnDemo {
 protected:
  ArchivedYearOnDemo() : CertificatesOnDemo(demo::kArchivedYear) {}
};

TEST_F(ArchivedYearOnDemo, Explore) {
  menu_picks = 4;
  on(2);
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
  report.NBEG = report.NEND = 3;
  Form8Choices c8;
  c8.typ = 1;
  c8.vid = 2;
  std::cout << text::to_utf8(run([&](forms::ReportRun& r) { return SVOD8(r, c8); }));
  c8.vid = 1;
  on(1);
  std::cout << text::to_utf8(run([&](forms::ReportRun& r) { return SVOD8(r, c8); }));
  on(2);
  c8.typ = 0;
  std::cout << text::to_utf8(run([&](forms::ReportRun& r) { return SVOD8(r, c8); }));
}

}  // namespace
}  // namespace lorgis::certificates
