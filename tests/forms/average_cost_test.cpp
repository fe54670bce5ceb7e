// Forms 1 and 2 on the default installation, whose statements come from
// importing generated files: the report text byte for byte (code page
// 866), and after every form the statement tables untouched, LPU on the
// user's row, the temporary folder as it was.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "app/dictionary.h"
#include "app/dictionary_source.h"
#include "app/dictionary_tables.h"
#include "app/install.h"
#include "app/install_place.h"
#include "app/lookup_fields.h"
#include "demo/demo_statements.h"
#include "expr/memvars.h"
#include "forms/average_cost/average_cost.h"
#include "forms/road/form_dispatch.h"
#include "forms/average_cost/average_cost_view.h"
#include "platform/file.h"
#include "reports/report_files.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "../demo/demo_with_statements.h"
#include "../reports/golden.h"

namespace lorgis::forms {
namespace {

namespace fs = std::filesystem;

// Builds a demo installation once in a temporary folder, opens its tables afresh for each test,
// runs the forms through MAKEDOC and compares the text with golden files. The files on disk are
// shared by the tests, so rows added by small_fixture() and tags written by speciality() outlive
// the test that made them. on_territories() has to come before run_form(), which expects LPU to be
// on order 2 afterwards, and form 2 also needs speciality() to place DOC first. Raw bytes are read
// here both for the report and for the snapshots that show the statement files did not change.
std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class AverageCostDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string tmpl = (fs::temp_directory_path() / "lorgis-cost-XXXXXX").string();
    // mkdtemp() writes the generated name over the X characters in tmpl itself, so tmpl is the
    // real folder name by the time the slash is added.
    root_ = mkdtemp(tmpl.data()) ? tmpl + "/" : std::string();
    Status made = demo::testing::make_demo_with_statements(root_ + "inst/");
    ASSERT_TRUE(made.ok()) << text::to_utf8(made.error().describe());
  }
  static void TearDownTestSuite() {
    // With an error code remove_all() reports a failure through ec instead of throwing out of the
    // teardown.
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  void SetUp() override {
    const std::string home = root_ + "inst/";
    settings_ = app::installation_settings(home);
    // The year matches the ved2025 files opened below and the current year of the rows
    // small_fixture() adds.
    settings_.CSETYEAR = settings_.CFILEYEAR = "2025";
    app::publish_folders(settings_, memvars_);
    dictionary_ = std::make_unique<app::DataDictionary>(settings_, ws_, memvars_, dialog_, home);
    ASSERT_TRUE(dictionary_->OPENFILES());
    auto ved = ws_.use(platform::path_in_folder(settings_.CPATHDAT, "ved2025.dbf"), "VED", storage::ShareMode::kShared);
    ASSERT_TRUE(ved.ok()) << text::to_utf8(ved.error().describe());
    // Indexes are numbered in the order they are added, so ved20251.ntx becomes order 1. All four
    // are open so that rows appended later reach each of them.
    for (int i = 1; i <= 4; ++i)
      ASSERT_TRUE((*ved)->add_index(platform::path_in_folder(settings_.CPATHDAT, "ved2025" + std::to_string(i) + ".ntx")).ok());
    ASSERT_TRUE((*ved)->set_order(1).ok());
    register_average_cost();
    fs::create_directories(settings_.CPATHTMP);
    // A file that was there before the form ran. run_form() compares the names in this folder
    // before and after, so a form that removes it fails the test.
    std::ofstream(settings_.CPATHTMP + "SVOD1.TXT") << "another run's report";
  }
  // The next SetUp() opens the same files again, so they are closed here and the close itself is
  // checked.
  void TearDown() override { EXPECT_TRUE(ws_.close_all().ok()); }

  // LPU on the list of the top territories, on its first row (the scope
  // of the territory list).
  void on_territories() {
    storage::WorkArea* lpu = ws_.find("LPU");
    ASSERT_NE(lpu, nullptr);
    ASSERT_TRUE(lpu->set_order(2).ok());
    lpu->set_scope(app::str_n(0, 4));
    ASSERT_TRUE(lpu->go_top().ok());
  }
  // DOC on the speciality of the code, with the tag given.
  void speciality(int code, const std::string& param_ex = "") {
    storage::WorkArea* doc = ws_.find("DOC");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->set_order(1).ok());
    // A seek that finds nothing is not an error status, so found() is checked separately below.
    ASSERT_TRUE(doc->seek_key(app::str_n(code, 4)).ok());
    ASSERT_TRUE(doc->found()) << code;
    // The table is shared, so the record is locked before the write, and the change is committed
    // before the lock is released.
    ASSERT_TRUE(doc->lock_record(doc->recno()).ok());
    // The tag stays in the table, so a case without a tag passes "" to clear the one before it:
    // the feldsher case follows the {DETAIL=3} case and must not inherit its filter.
    ASSERT_TRUE(doc->put("PARAM_EX", xbase::Value(param_ex)).ok());
    ASSERT_TRUE(doc->commit().ok());
    ASSERT_TRUE(doc->unlock_record(doc->recno()).ok());
  }

  // Appends a row through the open work area, so that its indexes follow.
  void add(const char* alias, std::initializer_list<std::pair<const char*, xbase::Value>> fields) {
    storage::WorkArea* a = ws_.find(alias);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->append().ok());
    for (const auto& [name, value] : fields) ASSERT_TRUE(a->put(name, value).ok()) << name;
    ASSERT_TRUE(a->commit().ok());
    // Releases the lock the append took on the new row, once the row is committed.
    ASSERT_TRUE(a->unlock_all().ok());
  }
  // What this year's import cannot give: a dentist's visits, a feldsher's
  // visits and a treatment-month row (skipped), home visits, service counts.
  void small_fixture() {
    // Once for the installation the tests share.
    if (fixture_added_) return;
    // Set before the rows are added: a failed ASSERT in add() returns only from add(), and a
    // second attempt by the next test would double the rows already written.
    fixture_added_ = true;
    using xbase::Value;
    // The literals are UTF-8, while the tables hold code page 866.
    auto cp = [](const char* u) { return Value(text::from_utf8(u)); };
    add("DOC", {{"NPP", 1701}, {"NAME", cp("Стоматология терапевтическая")}, {"TYPED", 0}, {"FUNICUM", 3}});
    // One key for all the added rows, so they too stay out of the run that asks for the uninsured
    // only.
    const Value key(std::string("1_1_ 98"));
    add("VED", {{"NPPLPU", 102}, {"MONTH", 1}, {"PLACE", 7}, {"PURPOSE", cp("У ")}, {"NPPDOCTOR", 1701},
                {"SMOFIN", key}, {"VISIT", 5}, {"UET_ALL", 12.5}, {"SUM_K", 3125.0}});
    add("VED", {{"NPPLPU", 102}, {"MONTH", 2}, {"PLACE", 1}, {"PURPOSE", cp("Л ")}, {"NPPDOCTOR", 1127},
                {"PR", 80}, {"KVAL", cp("Ф")}, {"SMOFIN", key}, {"VISIT", 3}, {"SUM_K", 900.0}});
    add("VED", {{"NPPLPU", 102}, {"MONTH", 2}, {"PLACE", 2}, {"PURPOSE", cp("П ")}, {"NPPDOCTOR", 1127},
                {"SMOFIN", key}, {"VISIT", 2}, {"SUM_K", 410.5}});
    // The one added row with DETAIL 3, which the {DETAIL=3} case of form 2 can pick out.
    add("VED", {{"NPPLPU", 102}, {"MONTH", 2}, {"PLACE", 1}, {"PURPOSE", cp("П ")}, {"NPPDOCTOR", 1127},
                {"SMOFIN", key}, {"DETAIL", 3}, {"VISIT", 1}, {"BED_DAY", 4}, {"SUM_K", 400.0}});
    // Treated with reanimation, in reanimation and in a day stay of the
    // central hospital, and care bed-days.
    add("VED", {{"NPPLPU", 101}, {"MONTH", 2}, {"PLACE", 9}, {"PURPOSE", cp("К ")}, {"NPPDOCTOR", 1201},
                {"SMOFIN", key}, {"VISIT", 2}, {"BED_STAT", 10}, {"SUM_K", 5000.0}, {"BED_CARE", 4},
                {"SUM_CARE_K", 800.0}});
    add("VED", {{"NPPLPU", 101}, {"MONTH", 2}, {"PLACE", 4}, {"PURPOSE", cp("К ")}, {"NPPDOCTOR", 1201},
                {"SMOFIN", key}, {"BED_DAY", 1}, {"VISIT", 3}, {"SUM_K", 1500.0}});
    add("VED", {{"NPPLPU", 101}, {"MONTH", 1}, {"PLACE", 15}, {"PURPOSE", cp("Д ")}, {"NPPDOCTOR", 1201},
                {"SMOFIN", key}, {"BED_DAY", 2}, {"VISIT", 7}, {"SUM_K", 2100.0}});
    // DATE_LECH makes this the row to be skipped. Its 99 visits and 9900.0 are far above the other
    // rows of this speciality, so counting it would visibly change the totals.
    add("VED", {{"NPPLPU", 102}, {"MONTH", 1}, {"PLACE", 1}, {"PURPOSE", cp("Л ")}, {"NPPDOCTOR", 1127},
                {"SMOFIN", key}, {"DATE_LECH", xbase::Date::from_ymd(2024, 12, 1)}, {"VISIT", 99}, {"SUM_K", 9900.0}});
  }

  // The files the statements live in, byte for byte.
  std::map<std::string, std::string> statement_files() {
    // Keyed by name, so the comparison does not depend on directory order and also notices a file
    // that appeared or vanished.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(settings_.CPATHDAT)) {
      const std::string name = e.path().filename().string();
      // rfind() from position 0 matches only at the start of the name, and takes in the indexes,
      // such as ved20251.ntx, with their table.
      if (name.rfind("ved", 0) == 0 || name.rfind("VED", 0) == 0 || name.rfind("par", 0) == 0 ||
          name.rfind("PAR", 0) == 0)
        out[name] = bytes_of(e.path().string());
    }
    return out;
  }
  std::vector<std::string> temp_files() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(settings_.CPATHTMP)) out.push_back(e.path().filename().string());
    // Directory order is unspecified; without sorting, two equal listings could compare as
    // different.
    std::sort(out.begin(), out.end());
    return out;
  }

  // Runs the form and compares the report text with the golden file.
  void run_form(int form, const ReportChoices& c, int nbeg, int nend, const std::string& golden) {
    SCOPED_TRACE(golden);
    storage::WorkArea* lpu = ws_.find("LPU");
    const std::uint32_t user_row = lpu->recno();
    // Both snapshots are taken after the fixture rows are committed, so any difference later comes
    // from the form.
    const auto before = statement_files();
    const auto temp_before = temp_files();
    ReportContext r;
    r.NBEG = nbeg;
    r.NEND = nend;
    SinkServices services;
    services.folder = settings_.CPATHTMP;
    {
      // The inner block ends the sink and the run before the folders are compared. r is declared
      // outside it, so the report text in ATEXT is still there afterwards.
      ReportSink sink(services);
      ReportRun run(settings_, ws_, dialog_, r, sink);
      Status s = MAKEDOC(run, form, c);
      ASSERT_TRUE(s.ok()) << text::to_utf8(s.error().describe());
    }
    const std::string out = settings_.CPATHTMP + "golden.out";
    ASSERT_TRUE(reports::write_report_file(out, report_text_document(r.ATEXT), reports::BoxScheme::kBoxDrawing).ok());
    const std::string text = bytes_of(out);
    // Removed before temp_files() is called again, or the test's own output would look like a file
    // the form left behind.
    fs::remove(out);
    reports::testing::expect_golden_file(std::string(LORGIS_SOURCE_DIR) + "/tests/forms/golden/" + golden, text);
    EXPECT_EQ(lpu->recno(), user_row);
    // Order 2 is the one on_territories() sets, so a caller that skips it fails here.
    EXPECT_EQ(lpu->order(), 2);
    EXPECT_EQ(ws_.find("VED")->order(), 1);
    EXPECT_EQ(statement_files(), before) << "reports only read";
    EXPECT_EQ(temp_files(), temp_before);
  }

  static std::string root_;
  // Static like root_, because the added rows live as long as the installation on disk and not as
  // long as one test object.
  static bool fixture_added_;
  app::AppSettings settings_;
  expr::MemvarTable memvars_;
  // Takes the address of memvars_, so it is declared after it. Members are destroyed in reverse
  // order, which also ends dictionary_ before the workspace and the dialog it was given.
  storage::Workspace ws_{&memvars_};
  screen::RecordingDialog dialog_;
  std::unique_ptr<app::DataDictionary> dictionary_;
};

std::string AverageCostDemo::root_;
bool AverageCostDemo::fixture_added_ = false;

// VIDPOP keeps its default here; the test that needs another population sets it on the returned
// value.
ReportChoices choices(int typ, int vid, int vidfin = 3, int feld = 0) {
  ReportChoices c;
  c.TYP = typ;
  c.VID = vid;
  c.VIDFIN = vidfin;
  c.FELD = feld;
  return c;
}

TEST_F(AverageCostDemo, Form1ByTerritory) {
  small_fixture();
  on_territories();
  run_form(1, choices(1, 1), 1, 2, "form1_polyclinic.txt");
  run_form(1, choices(1, 2), 1, 2, "form1_hospital.txt");
  run_form(1, choices(0, 1, 1), 1, 2, "form1_polyclinic_insured_one_territory.txt");
  // The rows of small_fixture() lie in months 1 and 2, so months 10 to 12 give the report without
  // data.
  run_form(1, choices(1, 1), 10, 12, "form1_no_data.txt");
  run_form(1, choices(1, 2), 10, 12, "form1_hospital_no_data.txt");
  // The working population is no longer told apart from October 2020 on:
  // asking for it sums nothing.
  ReportChoices working = choices(1, 1);
  working.VIDPOP = 1;
  run_form(1, working, 1, 2, "form1_working_population_no_data.txt");
  // Every statement row of the installation is financed through an insurer.
  run_form(1, choices(1, 1, 2), 1, 2, "form1_uninsured_no_data.txt");
}

TEST_F(AverageCostDemo, Form2BySpeciality) {
  small_fixture();
  on_territories();
  struct Case {
    int code;
    std::string tag;
    int typ, feld, nbeg, nend;
    const char* golden;
  } cases[] = {
      {1127, "", 1, 0, 1, 2, "form2_outpatient.txt"},
      {1127, "", 0, 0, 1, 2, "form2_outpatient_by_mo.txt"},
      {1127, "{DETAIL=3}", 1, 0, 1, 2, "form2_outpatient_detail3.txt"},
      {1127, "", 1, 1, 1, 2, "form2_feldsher.txt"},
      {1202, "", 1, 0, 1, 2, "form2_day_hospital.txt"},
      {1701, "", 1, 0, 1, 2, "form2_dental.txt"},
      {1201, "", 1, 0, 1, 2, "form2_hospital.txt"},
      {1201, "", 1, 0, 10, 12, "form2_no_data.txt"},
  };
  for (const Case& c : cases) {
    // The speciality is not among the choices passed to the form: the current DOC record is what
    // selects it, so this has to come first in every round.
    speciality(c.code, c.tag);
    run_form(2, choices(c.typ, 6, 3, c.feld), c.nbeg, c.nend, c.golden);
    EXPECT_EQ(app::field_num(*ws_.find("DOC"), "NPP"), c.code) << "DOC back on its record";
  }
}

}  // namespace
}  // namespace lorgis::forms
