// Form 10 on the default installation, whose statement rows come from
// importing generated files: the views of the first quarter byte for byte
// (code page 866), the statement tables left as they were and no view file
// left.
#include <gtest/gtest.h>

#include "certificates/form10/form10.h"
#include "certificates_on_demo.h"
#include "forms/road/form_dispatch.h"

namespace lorgis::certificates {
namespace {

class Form10OnDemo : public CertificatesOnDemo {
 protected:
  Form10OnDemo() {
    menu_picks = 4;  // every view of the menu
  }
  std::string form10(const Form10Choices& c) {
    return run([&c](forms::ReportRun& r) { return SVOD10(r, c); });
  }
};

// The first quarter: the polyclinic of the first territory's МО with every
// view, and all kinds of care over every territory. The first territory's
// hospital rows all belong to МО 101, which the renumbering rules read
// under its older number only (its own number is never an МО of the
// certificates): its hospital alone has no data. The northern territory's
// hospital has (archived_year_on_demo_test.cpp).
TEST_F(Form10OnDemo, FirstQuarter) {
  on(1);
  report.NBEG = 1;
  report.NEND = 3;
  Form10Choices c;
  c.quarter = 1;
  c.typ = 1;
  lorgis::testing::expect_golden_bytes(form10(c), "certificates", "demo_form10_polyclinic.txt");
  c.vid = 2;
  const std::string hospital = text::to_utf8(form10(c));
  EXPECT_NE(hospital.find("|Нет данных по выбранным критериям!"), std::string::npos) << hospital;
  c.vid = 14;
  c.typ = 2;
  lorgis::testing::expect_golden_bytes(form10(c), "certificates", "demo_form10_kind14.txt");
}

// Started from any browser (the territory and МО lists scoped to their
// parent, a statement view to one МО, month, place and insurer) the
// certificate reads what it reads from the user's row alone.
TEST_F(Form10OnDemo, TheWholeTableWhateverTheBrowserShows) {
  register_form_10();
  const auto form = [this](int vid, int typ) {
    forms::ReportChoices c;
    c.KVART = 1;
    c.TYP = typ;
    c.VID = vid;
    c.VIDOTH = 1;
    c.VIDMZ = 2;
    c.VIDMO = -1;
    return run([&c](forms::ReportRun& r) { return forms::MAKEDOC(r, 10, c); });
  };
  expect_the_same_from_every_browser([&] { return form(1, 1); });
  expect_the_same_from_every_browser([&] { return form(14, 2); });
}

}  // namespace
}  // namespace lorgis::certificates
