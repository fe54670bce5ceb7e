// Forms 7 and 12 on the default installation, whose statement rows come
// from importing generated files: the documents they show, byte for byte
// (code page 866), and the statement tables left as they were.
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "common/golden_bytes.h"
#include "forms_on_demo.h"

#include "app/year_menu.h"
#include "expr/memvars.h"
#include "forms/form4/form4.h"
#include "forms/form6/form6_run.h"
#include "forms/road/form_dispatch.h"
#include "forms/form7_12/forms_7_12.h"
#include "forms/average_cost/average_cost.h"
#include "app/lookup_fields.h"
#include "forms/month_report/month_report.h"
#include "xbase/strings.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::demo {
namespace {

namespace fs = std::filesystem;

using lorgis::testing::file_bytes;

void expect_golden(const std::string& actual, const std::string& name) {
  lorgis::testing::expect_golden_bytes(actual, "forms", name);
}

// The 24-hour hospital rows: places 5, 15 and 9, purpose "К", within the
// state order, neither of the specialities 1242 and 1503.
bool round_the_clock(const StatementRow& r) {
  return (r.place == 5 || r.place == 15 || r.place == 9) && r.purpose == text::from_utf8("К") && r.over_mz == 0 &&
         r.doctor != 1242 && r.doctor != 1503 && r.mes_id == 0;
}

// The numbers of the first "ИТОГО :" line after the view titled so.
std::vector<double> totals_of(const std::string& shown, const std::string& title_utf8) {
  std::vector<double> out;
  const std::size_t view = shown.find("== " + text::from_utf8(title_utf8) + " (");
  if (view == std::string::npos) return out;
  const std::string mark = text::from_utf8("ИТОГО :");
  const std::size_t at = shown.find(mark, view);
  if (at == std::string::npos) return out;
  const std::size_t end = shown.find('\n', at);
  std::istringstream in(shown.substr(at + mark.size(), end - at - mark.size()));
  for (double v; in >> v;) out.push_back(v);
  return out;
}

TEST_F(FormsOnDemo, Form12ByKindOfCare) {
  on(1);
  report.NBEG = 1;
  report.NEND = 3;
  report.LTER = true;
  expect_golden(run([](forms::ReportRun& r) { return forms::SVOD12(r, 1, 1, 2); }), "demo_form12_hospital.txt");
  expect_golden(run([](forms::ReportRun& r) { return forms::SVOD12(r, 1, 1, 1); }), "demo_form12_polyclinic.txt");
  // Paraclinic care is offered and sums nothing: its no-data message.
  expect_golden(run([](forms::ReportRun& r) { return forms::SVOD12(r, 1, 1, 3); }), "demo_form12_paraclinic.txt");
}

TEST_F(FormsOnDemo, Form7TheContractsForEveryMo) {
  on(1);
  report.NBEG = 1;
  report.NEND = 3;
  expect_golden(run([](forms::ReportRun& r) { return forms::SVOD7_2010(r, 1); }), "demo_form7.txt");
}

// Form 4 through the dispatcher, with its questions answered by default.
class Form4OnDemo : public FormsOnDemo {
 protected:
  Form4OnDemo() {
    open("Special", "DOC", 1);
    app::relate_statement_rows(ws, "VED", 2025);
    forms::register_form4();
  }
  std::string form4(int vid, int financing = 3, std::vector<int> answers = {}, int breakdown = 0) {
    forms::ReportChoices c;
    c.KVART = 1;
    c.TYP = 1;
    c.VID = vid;
    c.VIDFIN = financing;
    c.VIDOTH = 3;
    c.FELD = 2;
    c.VIDRAZR = breakdown;
    return run([&](forms::ReportRun& r) { return forms::MAKEDOC(r, 4, c); }, std::move(answers));
  }
};

TEST_F(Form4OnDemo, PolyclinicAndHospital) {
  on(1);
  const std::string polyclinic = form4(1);
  EXPECT_NE(polyclinic.find(text::from_utf8("-------------ВСЕГО по поликлинике------------")), std::string::npos);
  expect_golden(polyclinic, "demo_form4_polyclinic.txt");
  expect_golden(form4(2), "demo_form4_hospital.txt");
}

TEST_F(Form4OnDemo, DispensarisationAndExaminations) {
  on(1);
  // The installation has no dispensary cases: the questions, the title and
  // the no-data line.
  const std::string plain = form4(11);
  EXPECT_NE(plain.find(text::from_utf8("Нет данных за выбранный период")), std::string::npos);
  expect_golden(plain, "demo_form4_dispensary.txt");
  // Specialists and studies shown: both questions asked, the title says so.
  const std::string studies = form4(12, 3, {2, 1, 1});
  EXPECT_NE(studies.find(text::from_utf8("не учитываемые в отчетах по АПМП, включены)")), std::string::npos);
  expect_golden(studies, "demo_form4_examinations.txt");
}

TEST_F(Form4OnDemo, Paraclinic) {
  on(1);
  const std::string paraclinic = form4(3);
  EXPECT_NE(paraclinic.find(text::from_utf8("----ВСЕГО по параклинике-----")), std::string::npos);
  expect_golden(paraclinic, "demo_form4_paraclinic.txt");
  expect_golden(form4(13), "demo_form4_volumes.txt");
}

TEST_F(Form4OnDemo, VolumesAndSums) {
  on(1);
  expect_golden(form4(17), "demo_form4_volsum_outpatient.txt");
  expect_golden(form4(18), "demo_form4_volsum_dental.txt");
}

TEST_F(Form4OnDemo, HospitalByTerritoryOfResidence) {
  open("SPIMNS", "SPIMNS", 2);
  on(1);
  const std::string shown = form4(2, 3, {}, 2);
  // Each row is followed by the sub-rows of its patients' territories,
  // which hold exactly the row's cells; the footer counts the row once:
  // 17 stays of 2634.10.
  EXPECT_NE(shown.find(text::from_utf8("│- Др.регионы")), std::string::npos);
  EXPECT_NE(shown.find(text::from_utf8("Сумма б/инд                 -        44779.70")), std::string::npos);
  expect_golden(shown, "demo_form4_hospital_by_territory.txt");
}

TEST_F(Form4OnDemo, DayHospitalsOfAllTypes) {
  on(1);
  expect_golden(form4(15), "demo_form4_all_day_hospitals.txt");
}

TEST_F(Form4OnDemo, EscInTheInsurerPickerEndsWithoutOutput) {
  on(1);
  // "Нет" to every question: the insurer picker opens and is left with Esc.
  const std::string shown = form4(1, 1, {2, 2, 2, 2, 2});
  EXPECT_EQ(shown.find("== "), std::string::npos) << shown;
  EXPECT_NE(shown.find(text::from_utf8("Посмотрим финансирование ч/з ВСЕ СМО?")), std::string::npos);
  ASSERT_NE(ws.find("VED"), nullptr);
  EXPECT_NE(ws.find("VED")->table().path().find("VED2025"), std::string::npos) << "the year's statements stay open";
}

// Forms 4, 7 and 12 without a table they need: the user is told its file
// as the system names a table it cannot open, and the run ends there with
// no view and no error. The tables go one by one, each before the forms
// reach the ones gone earlier.
TEST_F(Form4OnDemo, AMissingTableIsNamedAndEndsTheRun) {
  on(1);
  report.NBEG = 1;
  report.NEND = 3;
  using Form = std::function<std::string()>;
  const Form paraclinic4 = [this] { return form4(3); };
  const Form outpatient4 = [this] { return form4(1); };
  const Form contracts7 = [this] { return run([](forms::ReportRun& r) { return forms::SVOD7_2010(r, 1); }); };
  const Form by_mo7 = [this] { return run([](forms::ReportRun& r) { return forms::SVOD7(r, 1, 1); }); };
  const Form volumes12 = [this] { return run([](forms::ReportRun& r) { return forms::SVOD12(r, 1, 1, 2); }); };
  const struct {
    const char* alias;
    std::string file;
    std::vector<std::pair<const char*, Form>> forms;
  } cases[] = {
      {"PAR", settings.CPATHDAT + "par2025", {{"SVOD4 kind 3", paraclinic4}}},
      {"SMO", "SMO", {{"SVOD7_2010", contracts7}, {"SVOD7", by_mo7}, {"SVOD12", volumes12}}},
      {"VED", settings.CPATHDAT + "ved2025", {{"SVOD4 kind 1", outpatient4}}},
      {"LPU", "LPU", {{"SVOD4 kind 1", outpatient4}, {"SVOD7_2010", contracts7}, {"SVOD7", by_mo7}, {"SVOD12", volumes12}}},
  };
  for (const auto& gone : cases) {
    ASSERT_TRUE(ws.close(gone.alias).ok());
    for (const auto& [name, form] : gone.forms) {
      const std::string shown = form();
      EXPECT_NE(shown.find(text::from_utf8("Сообщение|Невозможен коллективный доступ к файлу|") + gone.file + " -> "),
                std::string::npos)
          << gone.alias << ", " << name << ": " << text::to_utf8(shown);
      EXPECT_EQ(shown.find("== "), std::string::npos) << "no view of a run that ended";
    }
  }
}

// Form 6 through the dispatcher, its questions answered by default.
class Form6OnDemo : public FormsOnDemo {
 protected:
  Form6OnDemo() {
    open("Special", "DOC", 1);
    open("TARPF", "TARPF", 1);
    open("PCNT", "PCNT", 1);
    open("KOEFF", "KOEFF", 1);
    open("KFT", "KFT", 1);
    open("SPIMNS", "SPIMNS", 2);
    app::relate_statement_rows(ws, "VED", 2025);
    forms::register_form6();
  }
  std::string form6(int vid, int financing, int typ, std::vector<int> answers = {},
                    const std::function<void(forms::ReportChoices&)>& more = {}) {
    forms::ReportChoices c;
    c.KVART = 1;
    c.TYP = typ;
    c.VID = vid;
    c.VIDFIN = financing;
    c.VIDOTH = 3;
    c.VIDPOP = 3;
    c.VIDMZ = 2;
    c.VIDPF = 2;
    c.VIDATT = 1;
    c.VIDTAR = 1;
    c.VIDMO = 0;
    if (more) more(c);
    return run([&](forms::ReportRun& r) { return forms::MAKEDOC(r, 6, c); }, std::move(answers));
  }
};

TEST_F(Form6OnDemo, PolyclinicHospitalAndAmbulanceOfTheTerritories) {
  on(1);
  expect_golden(form6(1, 3, 1), "demo_form6_polyclinic.txt");
  expect_golden(form6(2, 1, 1), "demo_form6_hospital_insured.txt");
  expect_golden(form6(4, 3, 1), "demo_form6_ambulance.txt");
}

TEST_F(Form6OnDemo, OneMoWithTheTerritorialCoefficient) {
  on(101);
  expect_golden(form6(1, 3, 0, {}, [](forms::ReportChoices& c) { c.VIDKOEF = 1; }), "demo_form6_one_mo.txt");
}

TEST_F(Form6OnDemo, NoRowsGiveTheMessageWithTheTitle) {
  on(1);
  // Care of earlier periods: the demo's statements have none.
  const std::string shown = form6(2, 3, 1, {}, [](forms::ReportChoices& c) { c.VIDOTH = 2; });
  EXPECT_EQ(shown.find("== "), std::string::npos) << shown;
  EXPECT_NE(shown.find(text::from_utf8("Сообщение|Нет данных по выбранным критериям :|")), std::string::npos) << shown;
}

// The other kinds of care over all territories, each in its own column
// set (or the no-data message where the demo has no such care); and the
// care paid per capita in one month.
TEST_F(Form6OnDemo, TheOtherKindsAndOneMonthOfPerCapitaPayment) {
  on(1);
  for (int kind : {5, 11, 12, 15, 16, 17, 18, 19})
    expect_golden(form6(kind, 3, 1), "demo_form6_kind_" + std::to_string(kind) + ".txt");
  report.NBEG = report.NEND = 2;
  expect_golden(form6(1, 1, 1, {}, [](forms::ReportChoices& c) {
    c.KVART = 0;
    c.VIDPF = 3;
  }), "demo_form6_per_capita_payment_month.txt");
}

// Paraclinic care: the purposes' own column sets, the views by the
// patients' settlement group (the .ILL files) after the others.
TEST_F(Form6OnDemo, ParaclinicOfTheTerritoriesByPurpose) {
  on(1);
  menu_picks = 20;
  for (int purpose : {22, 18}) {
    const std::string shown = form6(3, 3, 1, {}, [&](forms::ReportChoices& c) {
      c.VIDPAR = purpose;
      c.VIDLPU = 2;
    });
    expect_golden(shown, "demo_form6_paraclinic_" + std::to_string(purpose) + ".txt");
  }
}

TEST_F(Form6OnDemo, NoInsurerChosenEndsSilently) {
  on(1);
  // "Нет" to every question: the insurer picker (none here) is as Esc.
  const std::string shown = form6(1, 1, 1, {2, 2, 2, 2});
  EXPECT_EQ(shown.find("== "), std::string::npos) << shown;
  EXPECT_EQ(shown.find(text::from_utf8("Нет данных")), std::string::npos) << shown;
}

// The МО month report of МО 101 for February (the installation's
// statements are of January and February), each kind of care, as the
// statement views make it after the dialog.
class MonthReportOnDemo : public FormsOnDemo {
 protected:
  MonthReportOnDemo() {
    open("Special", "DOC", 1);
    app::relate_statement_rows(ws, "VED", 2025);
  }
  std::string month_report(forms::month_report::CareKind kind, const forms::month_report::MonthChoices& c,
                           std::string purpose = {}) {
    settings.MYPURPOSE = std::move(purpose);
    on(101);
    auto name = app::field_text(*ws.find("LPU"), "NAME");
    const auto m = forms::month_report::month_state(settings, 2, 101, std::string(xbase::rtrim(name)), c);
    return run([&](forms::ReportRun& r) { return forms::month_report::build_month_report(r, m, kind, {}); });
  }
};

// Every report kind and financing; the insurer split and the quarter as given.
forms::month_report::MonthChoices all_rows(int split_by_insurer = 2, int quarter = 0) {
  forms::month_report::MonthChoices c;
  c.VIDOTH = 3;
  c.VIDFIN = 3;
  c.VIDSMP = split_by_insurer;
  c.KVART = quarter;
  return c;
}

TEST_F(MonthReportOnDemo, PolyclinicAsOneTextAndAsSheets) {
  using forms::month_report::CareKind;
  expect_golden(month_report(CareKind::kPolyclinic, all_rows()), "demo_month_report_polyclinic.txt");
  expect_golden(month_report(CareKind::kPolyclinic, all_rows(1)), "demo_month_report_polyclinic_by_insurer.txt");
}

TEST_F(MonthReportOnDemo, HospitalAndParaclinic) {
  using forms::month_report::CareKind;
  expect_golden(month_report(CareKind::kHospital, all_rows()), "demo_month_report_hospital.txt");
  expect_golden(month_report(CareKind::kParaclinic, all_rows(2, 1), "22"), "demo_month_report_paraclinic.txt");
}

// Reports started from any browser read what they read from the user's
// row alone; their totals are the statement rows' own, summed here apart
// from the reports.

TEST_F(MonthReportOnDemo, EveryRowOfTheMonthWhateverTheBrowserShows) {
  using forms::month_report::CareKind;
  const auto report = [this](CareKind kind, const forms::month_report::MonthChoices& c, const char* purpose) {
    settings.MYPURPOSE = purpose;
    const auto m = forms::month_report::month_state(settings, 2, 101, std::string("ГБУЗ"_cp), c);
    return run([&](forms::ReportRun& r) { return forms::month_report::build_month_report(r, m, kind, {}); });
  };
  const std::string hospital = report(CareKind::kHospital, all_rows(), "");
  const Sums feb = scan_rows(ws, dat() + "VED2025.dbf",
                             [](const StatementRow& r) { return r.mo == 101 && r.month == 2 && round_the_clock(r); });
  EXPECT_EQ(totals_of(hospital, "Отчет"),
            (std::vector<double>{feb.cases, feb.days, feb.sum, feb.stat_cases, feb.stat_days}));
  const std::string paraclinic = report(CareKind::kParaclinic, all_rows(2, 1), "22");
  const Sums quarter = scan_rows(ws, dat() + "PAR2025.dbf", [](const StatementRow& r) {
    return r.mo == 101 && r.month >= 1 && r.month <= 3 && r.purpose == "22" && r.over_mz == 0;
  });
  EXPECT_EQ(totals_of(paraclinic, "В разрезе вид.обследований"),
            (std::vector<double>{quarter.cases, quarter.cases, quarter.sum, quarter.sum}));
  expect_the_same_from_every_browser([&] { return report(CareKind::kHospital, all_rows(), ""); });
  expect_the_same_from_every_browser([&] { return report(CareKind::kParaclinic, all_rows(2, 1), "22"); });
}

TEST_F(Form4OnDemo, TheWholeTableWhateverTheBrowserShows) {
  on(1);
  const Sums quarter = scan_rows(ws, dat() + "VED2025.dbf",
                                 [](const StatementRow& r) { return r.month <= 3 && round_the_clock(r); });
  const std::vector<double> totals = totals_of(form4(2), "Круглосуточный стационар (Общий)");
  ASSERT_EQ(totals.size(), 5u);
  EXPECT_EQ(totals[0], quarter.cases);
  EXPECT_EQ(totals[1], quarter.stat_days);
  EXPECT_EQ(totals[2], quarter.sum);
  expect_the_same_from_every_browser([this] { return form4(2); });
  expect_the_same_from_every_browser([this] { return form4(1); });
}

TEST_F(Form6OnDemo, TheWholeTableWhateverTheBrowserShows) {
  on(1);
  const Sums quarter = scan_rows(ws, dat() + "VED2025.dbf",
                                 [](const StatementRow& r) { return r.month <= 3 && round_the_clock(r); });
  EXPECT_EQ(totals_of(form6(2, 1, 1), "Сводный отчет в разрезе догов.СМО"),
            (std::vector<double>{quarter.cases, quarter.days, quarter.stat_cases, quarter.stat_days, quarter.sum,
                                 quarter.sum, quarter.sum}));
  expect_the_same_from_every_browser([this] { return form6(2, 1, 1); });
  expect_the_same_from_every_browser([this] { return form6(1, 3, 0); });
}

TEST_F(FormsOnDemo, Forms1And12TheWholeTableWhateverTheBrowserShows) {
  forms::register_forms_7_and_12();
  forms::register_average_cost();
  open("Special", "DOC", 1);
  app::relate_statement_rows(ws, "VED", 2025);
  const auto form = [this](int n, int vid) {
    forms::ReportChoices c;
    c.KVART = 1;
    c.TYP = 1;
    c.VID = vid;
    c.VIDFIN = 3;
    c.VIDOTH = 3;
    std::string shown = run([&](forms::ReportRun& r) { return forms::MAKEDOC(r, n, c); });
    for (const forms::Sheet& sheet : report.ATEXT)
      for (const std::string& line : sheet) shown += line + "\n";
    report.ATEXT.clear();
    return shown;
  };
  on(1);
  const Sums quarter = scan_rows(ws, dat() + "VED2025.dbf",
                                 [](const StatementRow& r) { return r.month <= 3 && round_the_clock(r); });
  EXPECT_EQ(totals_of(form(12, 2), "Объемы в разрезе МО, догов.СМО"), std::vector<double>{quarter.cases});
  expect_the_same_from_every_browser([&] { return form(12, 2); });
  expect_the_same_from_every_browser([&] { return form(12, 1); });
  // Form 1 lists the rows of the list the user stands in.
  expect_the_same_from_every_browser([&] { return form(1, 1); }, true);
  expect_the_same_from_every_browser([&] { return form(1, 2); }, true);
}

}  // namespace
}  // namespace lorgis::demo
