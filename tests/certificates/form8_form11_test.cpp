// Form 8 (the methodology of the index system) and form 11 (the dental
// certificate) on a small installation: their layouts byte for byte in
// code page 866, the dental row of one МО month, the МО left out, the
// no-data message, the statement tables untouched and no file left.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "app/reference_lookups.h"
#include "certificates/form10/form10.h"
#include "certificates/form11/form11.h"
#include "certificates/form8/form8.h"
#include "certificates/form9/form9.h"
#include "common/golden_bytes.h"
#include "engine_fixture.h"
#include "forms/road/form_dispatch.h"
#include "screen/user_dialog.h"
#include "text/cp866.h"

namespace lorgis::certificates {
namespace {

using testing::Ved;
using testing::Value;

// A plan record {МО, month, yearly VISPOL, VISPOL, VISSTPOLD, UVP, VISSTACK,
// VISNOVORK, FEDNORMSTK, UET_ALL}.
struct Plan {
  int mo = 101, month = 3;
  double yearly_pol = 0, pol = 0, day = 0, yearly_day = 0, share = 0, stac = 0, newborn = 0, norm = 0, uet = 0;
};

class OldCertificates : public testing::EngineFixture {
 protected:
  OldCertificates() {
    settings.CPATHTMP = dir + "/tmp/";
    ::mkdir(settings.CPATHTMP.c_str(), 0700);
    report.NBEG = report.NEND = 3;
    // Every МО of the tree is financed through insurers from 2006.
    std::vector<testing::Row> fns;
    for (int mo : {101, 102, 201, 202})
      fns.push_back({Value(mo), Value(3), Value(2006), Value(1), Value(0), Value(0)});
    table("FNS", "FNS",
          {{"NPPLPU", 'N', 4, 0}, {"SMOFIN", 'N', 2, 0}, {"YEARBEG", 'N', 4, 0}, {"MONTHBEG", 'N', 2, 0},
           {"YEAREND", 'N', 4, 0}, {"MONTHEND", 'N', 2, 0}},
          fns, {"STR(NPPLPU,4)"});
  }
  // Statements of the year of work, replacing those of an earlier case.
  void statements(const std::vector<Ved>& rows) {
    if (ws.find("VED")) {
      ASSERT_TRUE(ws.close("VED").ok());
    }
    EngineFixture::statements(rows);
  }
  void plans(const std::vector<Plan>& list) {
    for (const char* alias : {"PLANY", "PLANM"})
      if (ws.find(alias)) {
        ASSERT_TRUE(ws.close(alias).ok());
      }
    std::vector<testing::Row> yearly, monthly;
    for (const Plan& p : list) {
      yearly.push_back({Value(settings.CSETYEAR), Value(p.mo), Value(p.yearly_pol), Value(p.yearly_day), Value(0)});
      monthly.push_back({Value(settings.CSETYEAR), Value(p.mo), Value(p.month), Value(p.pol), Value(p.day), Value(0),
                         Value(p.share), Value(p.stac), Value(p.newborn), Value(p.norm), Value(p.uet)});
    }
    table("PLANY", "PLANY",
          {{"YEAR", 'C', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"VISPOL", 'N', 9, 0}, {"VISSTPOLD", 'N', 9, 0},
           {"VISSTPOLN", 'N', 9, 0}},
          yearly, {"YEAR + STR(NPPLPU,4)"});
    table("PLANM", "PLANM",
          {{"YEAR", 'C', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"VISPOL", 'N', 9, 0},
           {"VISSTPOLD", 'N', 9, 0}, {"VISSTPOLN", 'N', 9, 0}, {"UVP", 'N', 5, 1}, {"VISSTACK", 'N', 9, 0},
           {"VISNOVORK", 'N', 9, 0}, {"FEDNORMSTK", 'N', 9, 0}, {"UET_ALL", 'N', 9, 2}},
          monthly, {"YEAR + STR(NPPLPU,4) + STR(MONTH,2)"});
  }
  // Runs a form the way the dispatcher does, on the row of `mo`: what the
  // viewer was given, each view once.
  // `scope`: LPU scoped as the МО list leaves it.
  std::string run(int form, const forms::ReportChoices& c, int mo = 101, std::optional<std::string> scope = {}) {
    on(mo);
    if (scope) lpu->set_scope(*scope);
    const std::uint32_t at = lpu->recno();
    const std::string ved_before = lorgis::testing::file_bytes(dir + "/VED" + settings.CSETYEAR + ".dbf");
    std::string shown;
    forms::SinkServices services;
    services.folder = settings.CPATHTMP;
    services.view = [&](const std::string& title, const std::string& file, int format) {
      shown += "== " + title + " (" + std::to_string(format) + ")\r\n" +
               lorgis::testing::file_bytes(file);
    };
    {
      forms::ReportSink sink(services);
      forms::ReportRun r(settings, ws, dialog, report, sink);
      Status st = forms::MAKEDOC(r, form, c);
      EXPECT_TRUE(st.ok()) << st.error().describe();
    }
    // Nothing is left behind: no file, the statements as they were, LPU on
    // the browser's row and order.
    EXPECT_TRUE(std::filesystem::is_empty(settings.CPATHTMP));
    EXPECT_EQ(lorgis::testing::file_bytes(dir + "/VED" + settings.CSETYEAR + ".dbf"), ved_before);
    EXPECT_EQ(lpu->recno(), at);
    EXPECT_EQ(lpu->order(), 2);
    return shown;
  }
  std::string last_message() const {
    return dialog.transcript().empty() ? std::string() : text::to_utf8(dialog.transcript().back());
  }
  screen::RecordingDialog dialog;
  forms::ReportContext report;
};

// --- form 8 -------------------------------------------------------------------

struct Form8Case {
  const char* golden;
  const char* year;
  int vid, typ;
};

TEST_F(OldCertificates, Form8Layouts) {
  register_form_8();
  const Form8Case cases[] = {
      // Two МО of a territory in 2007: the increases of 0.45, 0.5 and 0.2, an
      // МО with two groups, another under its plan-task, the territory's rows.
      {"form8_outpatient_two_mo_2007.txt", "2007", 1, 1},
      // One МО with one group from 200904: no increase, financed through insurers.
      {"form8_outpatient_one_mo_2010.txt", "2010", 1, 0},
      // The hospital: 10 patients above the federal norm.
      {"form8_hospital_2010.txt", "2010", 2, 1},
  };
  for (const Form8Case& fc : cases) {
    SCOPED_TRACE(fc.golden);
    settings.CSETYEAR = fc.year;
    settings.CNOVOROGD = "1500";
    statements({{.mo = 101, .place = 1, .purpose = "Л ", .key = "12_2_12", .visit = 120, .sum = 12000.4},
                {.mo = 101, .place = 2, .purpose = "П ", .key = "12_2_12", .visit = 30, .sum = 3000},
                {.mo = 101, .place = 6, .purpose = "Д ", .key = "12_2_12", .visit = 10, .sum = 7000},
                {.mo = 101, .place = 5, .purpose = "К ", .key = "12_2_12", .visit = 90, .sum = 900000},
                {.mo = 101, .place = 5, .purpose = "К ", .nppdoctor = 1500, .key = "12_2_12", .visit = 5, .sum = 5000},
                {.mo = 102, .place = 1, .purpose = "Л ", .key = "12_2_12", .visit = 50, .sum = 5000},
                {.mo = 102, .place = 5, .purpose = "К ", .key = "12_2_12", .visit = 20, .sum = 100000}});
    plans({{.mo = 101, .yearly_pol = 80, .pol = 100, .day = 8, .yearly_day = 12, .share = 10, .stac = 105,
            .newborn = 5, .norm = 80},
           {.mo = 102, .yearly_pol = 60, .pol = 55, .stac = 20, .norm = 20}});
    forms::ReportChoices c;
    c.VID = fc.vid;
    c.TYP = fc.typ;
    const std::string shown = run(8, c);
    lorgis::testing::expect_golden_bytes(shown, "certificates", fc.golden);
  }
}

TEST_F(OldCertificates, Form8WithoutDataSaysSoAndShowsNothing) {
  register_form_8();
  settings.CSETYEAR = "2010";
  statements({{.mo = 101, .month = 4, .place = 1, .purpose = "Л ", .key = "12_2_12", .visit = 1, .sum = 10}});
  forms::ReportChoices c;
  c.VID = 1;
  EXPECT_EQ(run(8, c), "");
  EXPECT_NE(last_message().find("Сообщение|"), std::string::npos);
  EXPECT_NE(last_message().find("|Нет данных по выбранным критериям!"), std::string::npos);
  // The hospital of an МО with neither rows nor a plan: the same.
  c.VID = 2;
  EXPECT_EQ(run(8, c), "");
  EXPECT_NE(last_message().find("Нет данных по выбранным критериям!"), std::string::npos);
}

TEST(Form8, LeavesOutTheLaterNumberOfAnMoInItsWindow) {
  const CertificateRules rules = delivered_certificate_rules();
  const struct {
    int mo;
    const char* period;
    bool skipped;
  } cases[] = {{541, "200601", true},  {541, "201105", true},  {116, "201105", false}, {115, "200701", true},
               {115, "200707", false}, {293, "200912", true},  {293, "201003", false}, {101, "200904", true},
               {101, "201002", true},  {101, "201003", false}, {101, "200903", false}, {439, "200905", false}};
  for (const auto& c : cases) EXPECT_EQ(rules.form8_skips(c.mo, c.period), c.skipped) << c.mo << " " << c.period;
}

// --- form 11 ------------------------------------------------------------------

class DentalRowOfAMonth : public OldCertificates {
 protected:
  DentalEnv denv() {
    return DentalEnv{ws, settings, rules, [this](int, int) { return financed; },
                     [this](int, const std::string&, int) { return holder; }};
  }
  CertificateRules rules = delivered_certificate_rules();
  bool financed = true, holder = false;
};

// The quarter of МО 101 in 2010: 10 insured УЕТ a month for 1,000 against a
// plan of 8, an uninsured row in March and care of an earlier period in
// February.
std::vector<Ved> dental_quarter_rows(int mo = 101) {
  std::vector<Ved> rows;
  for (int m = 1; m <= 3; ++m)
    rows.push_back({.mo = mo, .month = m, .place = 7, .purpose = "У ", .key = "12_2_12", .visit = 1, .sum = 1000.4,
                    .uet = 10});
  rows.push_back({.mo = mo, .month = 3, .place = 7, .purpose = "У ", .key = "-1", .visit = 1, .sum = 500, .uet = 5});
  rows.push_back({.mo = mo, .month = 2, .place = 7, .purpose = "У ",
                  .date_lech = xbase::Date::from_ymd(2009, 12, 1), .key = "12_2_12", .visit = 1, .sum = 200, .uet = 2});
  return rows;
}

TEST_F(DentalRowOfAMonth, Cases) {
  struct Case {
    const char* what;
    const char* year;
    int month, pass;
    bool holder;
    // Expected slots 2..7; all zero: no row.
    std::array<double, 6> slots;
    bool row = true;
  };
  const Case cases[] = {
      // i 30 > u 24: 6 УЕТ at round(3501.2 / 35, 2) = 100.03 -> 600.
      {"quarter end", "2010", 3, 1, false, {8, 10, 6, 1000, 600, 400}},
      {"fund-holder", "2010", 3, 1, true, {8, 10, 0, 1000, 0, 1000}},
      {"not a quarter end", "2010", 2, 1, false, {8, 10, 0, 1000, 0, 1000}},
      // Care of earlier periods: no plan, no deduction.
      {"earlier care", "2010", 2, 2, false, {0, 2, 0, 200, 0, 200}},
      {"earlier care in a month without it", "2010", 1, 2, false, {}, false},
      // Before 2009 every slot counts and the insured are all: i 35 > 24.
      {"2008", "2008", 3, 1, false, {8, 15, 11, 1500, 1100, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.CSETYEAR = c.year;
    holder = c.holder;
    statements(dental_quarter_rows());
    plans({{.month = 1, .uet = 8}, {.month = 2, .uet = 8}, {.month = 3, .uet = 8}});
    auto row = FSPRAVSTOM(denv(), c.pass, 101, "MO", c.month);
    ASSERT_TRUE(row.ok()) << row.error().describe();
    ASSERT_EQ(row->has_value(), c.row);
    if (!c.row) continue;
    for (int k = 2; k <= 7; ++k) EXPECT_EQ((**row)[k], to_fixed(c.slots[static_cast<std::size_t>(k - 2)])) << k;
  }
}

TEST_F(DentalRowOfAMonth, NoDeductionInDecember2010NorWithoutUnits) {
  settings.CSETYEAR = "2010";
  std::vector<Ved> rows;
  for (int m = 10; m <= 12; ++m)
    rows.push_back({.mo = 101, .month = m, .place = 7, .purpose = "У ", .key = "12_2_12", .visit = 1, .sum = 100,
                    .uet = 10});
  statements(rows);
  plans({{.month = 12, .uet = 1}});
  auto row = FSPRAVSTOM(denv(), 1, 101, "MO", 12);
  ASSERT_TRUE(row.ok());
  ASSERT_TRUE(row->has_value());
  EXPECT_EQ((**row)[6], 0);
  // A quarter whose rows carry no УЕТ: the price is 0, so is the deduction.
  settings.CSETYEAR = "2011";
  rows.clear();
  for (int m = 1; m <= 3; ++m)
    rows.push_back({.mo = 101, .month = m, .place = 7, .purpose = "У ", .key = "12_2_12", .visit = 1, .sum = 100});
  statements(rows);
  plans({{.month = 3, .uet = 0}});
  row = FSPRAVSTOM(denv(), 1, 101, "MO", 3);
  ASSERT_TRUE(row.ok());
  ASSERT_TRUE(row->has_value());
  EXPECT_EQ((**row)[6], 0);
  EXPECT_EQ((**row)[7], units(100));
}

TEST_F(DentalRowOfAMonth, UnfinancedMonthKeepsThePlanOnly) {
  settings.CSETYEAR = "2010";
  statements(dental_quarter_rows());
  plans({{.month = 2, .uet = 8}});
  financed = false;
  auto row = FSPRAVSTOM(denv(), 1, 101, "MO", 2);
  ASSERT_TRUE(row.ok());
  ASSERT_TRUE(row->has_value());
  EXPECT_EQ((**row)[2], units(8));
  EXPECT_EQ((**row)[5], 0);
}

TEST_F(DentalRowOfAMonth, Mo116IsReadWithTheRowsStoredUnder541) {
  settings.CSETYEAR = "2011";
  statements({{.mo = 116, .month = 2, .place = 7, .purpose = "У ", .key = "12_2_12", .visit = 1, .sum = 100, .uet = 1},
              {.mo = 541, .month = 2, .place = 7, .purpose = "У ", .key = "12_2_12", .visit = 1, .sum = 300, .uet = 3}});
  auto row = FSPRAVSTOM(denv(), 1, 116, "MO", 2);
  ASSERT_TRUE(row.ok());
  ASSERT_TRUE(row->has_value());
  EXPECT_EQ((**row)[3], units(4));
  EXPECT_EQ((**row)[5], units(400));
}

struct Form11Case {
  const char* golden;
  int typ, vidoth;
};

TEST_F(OldCertificates, Form11Layouts) {
  register_form_11();
  const Form11Case cases[] = {
      {"form11_by_mo_2009.txt", 1, 1},
      {"form11_one_mo_both_passes_2009.txt", 0, 3},
      {"form11_by_territory_2009.txt", 2, 3},
  };
  // МО 101 is left out from 200904: the first quarter of 2009.
  settings.CSETYEAR = "2009";
  std::vector<Ved> rows = dental_quarter_rows(101);
  rows.push_back({.mo = 102, .month = 2, .place = 7, .purpose = "У ", .key = "12_2_12", .visit = 1, .sum = 400.5,
                  .uet = 4.25});
  rows.push_back({.mo = 201, .month = 1, .place = 7, .purpose = "У ", .key = "12_2_12", .visit = 1, .sum = 90,
                  .uet = 1.5});
  statements(rows);
  plans({{.month = 1, .uet = 8}, {.month = 2, .uet = 8}, {.month = 3, .uet = 8}, {.mo = 102, .month = 3, .uet = 10}});
  report.NBEG = 1;
  report.NEND = 3;
  for (const Form11Case& fc : cases) {
    SCOPED_TRACE(fc.golden);
    forms::ReportChoices c;
    c.KVART = 1;
    c.TYP = fc.typ;
    c.VIDOTH = fc.vidoth;
    lorgis::testing::expect_golden_bytes(run(11, c), "certificates", fc.golden);
  }
}

TEST_F(OldCertificates, Form11WithoutDataAndTheMoLeftOut) {
  register_form_11();
  settings.CSETYEAR = "2010";
  report.NBEG = 1;
  report.NEND = 3;
  statements({{.mo = 101, .month = 5, .place = 7, .purpose = "У ", .key = "12_2_12", .visit = 1, .sum = 10}});
  forms::ReportChoices c;
  c.KVART = 1;
  c.VIDOTH = 1;
  EXPECT_EQ(run(11, c), "");
  EXPECT_NE(last_message().find("Справка об оплате стоматологии"), std::string::npos);
  EXPECT_NE(last_message().find("|Нет данных по выбранным критериям!"), std::string::npos);
  // МО 101 is left out from 200904 (its rows are read under МО 439).
  const CertificateRules rules = delivered_certificate_rules();
  EXPECT_TRUE(rules.form11_skips(101, "201001"));
  EXPECT_FALSE(rules.form11_skips(101, "200903"));
  EXPECT_TRUE(rules.form11_skips(115, "200801"));
  EXPECT_TRUE(rules.form11_skips(293, "201105"));
}

// Both forms from the МО list of a district, which scopes LPU to the
// district: the run sees the whole table (the title names the territory,
// the МО's rows are found) and the list keeps its scope.
TEST_F(OldCertificates, FromTheMoListOfADistrict) {
  register_form_8();
  register_form_11();
  settings.CSETYEAR = "2009";
  settings.CNOVOROGD = "1500";
  report.NBEG = 1;
  report.NEND = 3;
  statements({{.mo = 201, .month = 1, .place = 5, .purpose = "К ", .key = "12_2_12", .visit = 20, .sum = 100000},
              {.mo = 201, .month = 1, .place = 7, .purpose = "У ", .key = "12_2_12", .visit = 1, .sum = 90,
               .uet = 1.5}});
  plans({{.mo = 201, .month = 1, .stac = 20, .norm = 10, .uet = 1}});
  forms::ReportChoices hospital;
  hospital.VID = 2;
  forms::ReportChoices dental;
  dental.KVART = 1;
  dental.VIDOTH = 1;
  for (auto [form, c] : {std::pair{8, hospital}, std::pair{11, dental}}) {
    SCOPED_TRACE(form);
    const std::string scoped = run(form, c, 201, std::string("  20"));
    EXPECT_EQ(lpu->scope_top(), std::optional<std::string>("  20"));
    lpu->set_scope(std::nullopt);
    EXPECT_NE(scoped, "") << last_message();
    EXPECT_NE(text::to_utf8(scoped).find("Поликлиника(Район)"), std::string::npos) << text::to_utf8(scoped);
    EXPECT_EQ(scoped, run(form, c, 201));
  }
}

TEST(OldCertificateForms, RegisteredWithTheDispatcher) {
  register_form_8();
  register_form_11();
  EXPECT_NE(forms::form_builder("SVOD8"), nullptr);
  EXPECT_NE(forms::form_builder("SVOD11"), nullptr);
}

// Without the МО table every certificate tells the user its file as the
// system names a table it cannot open, and ends there: no view, no error.
TEST_F(OldCertificates, WithoutTheMoTableEveryCertificateNamesItAndEnds) {
  ASSERT_TRUE(ws.close("LPU").ok());
  lpu = nullptr;
  const struct {
    const char* form;
    std::function<Status(forms::ReportRun&)> run;
  } cases[] = {{"8", [](forms::ReportRun& r) { return SVOD8(r, {}); }},
               {"9", [](forms::ReportRun& r) { return SVOD9(r, {}); }},
               {"10", [](forms::ReportRun& r) { return SVOD10(r, {}); }},
               {"11", [](forms::ReportRun& r) { return SVOD11(r, {}); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    screen::RecordingDialog told;
    bool viewed = false;
    forms::SinkServices services;
    services.folder = settings.CPATHTMP;
    services.view = [&](const std::string&, const std::string&, int) { viewed = true; };
    forms::ReportSink sink(services);
    forms::ReportRun r(settings, ws, told, report, sink);
    const Status st = c.run(r);
    EXPECT_TRUE(st.ok()) << st.error().describe();
    EXPECT_FALSE(viewed);
    ASSERT_EQ(told.transcript().size(), 1u);
    EXPECT_NE(told.transcript().front().find(text::from_utf8("Сообщение|Невозможен коллективный доступ к файлу|LPU -> ")),
              std::string::npos)
        << text::to_utf8(told.transcript().front());
  }
}

}  // namespace
}  // namespace lorgis::certificates
