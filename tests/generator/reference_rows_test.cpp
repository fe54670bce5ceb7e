// The reference rows of generated files in a default installation: each
// kind's rows are found through the indexes the program seeks with, the
// МО's attributes read through the shared lookups, and a second run adds
// nothing.
#include "generator/reference_rows.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include <gtest/gtest.h>

#include "app/classifier_sets.h"
#include "app/dictionary.h"
#include "app/dictionary_tables.h"
#include "app/install.h"
#include "app/reference_lookups.h"
#include "common/temp_dir.h"
#include "expr/memvars.h"
#include "generator/cases.h"
#include "generator/dental.h"
#include "generator/dispensary.h"
#include "generator/faults.h"
#include "generator/installed_file.h"
#include "generator/oncology_case.h"
#include "generator/people.h"
#include "generator/tagged_services.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::generator {
namespace {

using lorgis::testing::TempDir;

class ReferenceRows : public ::testing::Test {
 protected:
  void SetUp() override {
    app::InstallOptions o;
    o.folder = dir_.file("inst");
    o.dictionary_source = std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt";
    o.year = 2025;
    o.month = 3;
    Status made = app::create_default_installation(o);
    ASSERT_TRUE(made.ok()) << text::to_utf8(made.error().describe());
  }

  // The installation opened as the program opens it.
  struct Opened {
    explicit Opened(const std::string& root)
        : settings(app::installation_settings(root)), ws(&memvars) {
      app::publish_folders(settings, memvars);
      dictionary = std::make_unique<app::DataDictionary>(settings, ws, memvars, dialog, root + "/");
      EXPECT_TRUE(dictionary->OPENFILES());
    }
    ~Opened() { EXPECT_TRUE(ws.close_all().ok()); }
    storage::WorkArea& area(const char* alias) { return *ws.find(alias); }
    bool has(const char* alias, const std::string& key) {
      storage::WorkArea& a = area(alias);
      EXPECT_TRUE(a.set_order(1).ok());
      EXPECT_TRUE(a.seek_key(key).ok());
      return a.found();
    }
    std::map<std::string, std::uint32_t> counts() {
      std::map<std::string, std::uint32_t> out;
      for (const char* t : {"LPU", "PLAC", "PURP", "DOC", "TAR", "SMO", "SMOHIST", "FNS", "SP_SPEC", "MKB", "V012", "V009"})
        out[t] = *area(t).last_rec();
      return out;
    }
    app::AppSettings settings;
    expr::MemvarTable memvars;
    storage::Workspace ws;
    screen::RecordingDialog dialog;
    std::unique_ptr<app::DataDictionary> dictionary;
  };

  std::string root() const { return dir_.file("inst"); }
  TempDir dir_;
};

std::string num(int v, int width) { return xbase::padl(std::to_string(v), width); }

TEST_F(ReferenceRows, EveryKindFindsItsRowsAndASecondRunAddsNothing) {
  for (const KindProfile& k : kind_profiles()) {
    SCOPED_TRACE(std::string(k.name));
    FilePlan plan;
    plan.period = "202502";
    plan.mo = 117;  // not in the demo region
    plan.kind = k.kind;
    plan.records = 10;
    ASSERT_TRUE(install_reference_rows(root(), plan).ok());
    std::map<std::string, std::uint32_t> before;
    {
      Opened o(root());
      before = o.counts();
      EXPECT_TRUE(o.has("LPU", num(117, 4)));
      EXPECT_TRUE(o.has("PLAC", num(k.place, 2)));
      EXPECT_TRUE(o.has("PURP", num(k.place, 2) + std::string(k.purpose)));
      EXPECT_TRUE(o.has("DOC", num(k.specialty, 4)));
      EXPECT_TRUE(o.has("TAR", num(k.specialty, 4) + "20250101"));
      EXPECT_EQ(o.area("TAR").get("TARIF")->num(), static_cast<double>(k.tariff_kopecks) / 100.0);
      for (const Insurer& i : insurers()) {
        EXPECT_TRUE(o.has("SMO", num(i.code, 2)));
        EXPECT_TRUE(o.has("FNS", num(117, 4) + num(i.code, 3) + "22"));
      }
      EXPECT_TRUE(o.has("V012", num(k.usl_ok, 2) + num(k.ishod, 3)));
      EXPECT_TRUE(o.has("V009", num(k.usl_ok, 2) + num(k.rslt, 3)));
      for (std::string_view d : diagnoses_of(k.kind)) EXPECT_TRUE(o.has("MKB", xbase::padr(d, 7) + "20100101"));
      if (k.kind == CareKind::kAmbulance) {
        EXPECT_TRUE(o.has("SP_SPEC", num(1, 3) + "20100101"));
        // The teams of their own specialty with their tariffs, the
        // thrombolysis service and team diagnoses, the results of the faults.
        for (std::string_view team : {kThrombolysisTeam, kTherapeuticTeam}) {
          EXPECT_TRUE(o.has("DOC", num(std::stoi(std::string(team)), 4))) << team;
          EXPECT_TRUE(o.has("TAR", num(std::stoi(std::string(team)), 4) + "20250101")) << team;
        }
        EXPECT_EQ(std::llround(std::stod(std::string(kThrombolysisTariff)) * 100), k.tariff_kopecks);
        EXPECT_TRUE(o.has("USLUGI", xbase::padr(kThrombolysisService, 16) + "20100101"));
        for (std::string_view d : diagnoses_of(k.kind))
          EXPECT_TRUE(o.has("SPECMKB", std::string(kThrombolysisTeam) + xbase::padr(d, 7) + "20100101")) << d;
        for (std::string_view r : {kCallResultDead, kCallResultOther})
          EXPECT_TRUE(o.has("V009", num(k.usl_ok, 2) + num(std::stoi(std::string(r)), 3))) << r;
      }
      // Polyclinic files care for newborns by a children's specialty.
      if (k.kind == CareKind::kPolyclinic) {
        EXPECT_TRUE(o.has("DOC", num(kNewbornSpecialty, 4)));
        EXPECT_EQ(o.area("DOC").get("TYPED")->num(), 1.0);
        EXPECT_TRUE(o.has("TAR", num(kNewbornSpecialty, 4) + "20250101"));
        EXPECT_TRUE(o.has("LIC", num(117, 4) + num(kNewbornSpecialty, 4)));
        EXPECT_TRUE(o.has("V009", num(k.usl_ok, 2) + num(std::stoi(std::string(kResultOutsideRules)), 3)));
      }
      // The plain service of the quantity faults.
      EXPECT_TRUE(o.has("USLUGI", xbase::padr(kPlainService, 16) + "20100101"));
      for (const TaggedService& t : tagged_services())
        EXPECT_TRUE(o.has("USLUGI", xbase::padr(t.code, 16) + "20100101")) << t.code;
      // The sanction the removal faults name.
      EXPECT_TRUE(o.has("F014", num(std::stoi(std::string(kValidSanction)), 3) + "20100101"));
      // Planned stays and examinations are referred by the МО itself (the
      // default installation's region 99); 24-hour beds lie in its department.
      if (referred(k)) {
        for (const char* reg : {"F032", "F003"}) EXPECT_TRUE(o.has(reg, "990117")) << reg;
      }
      if (k.usl_ok == 1) {
        EXPECT_TRUE(o.has("OTD", num(117, 4) + num(stay_department(117), 10)));
        EXPECT_TRUE(o.has("PROTD", num(stay_department(117), 10)));
      }
      // The МО's licence permits the kind's tariff code (ambulance calls are not tested).
      EXPECT_EQ(o.has("LIC", num(117, 4) + num(k.specialty, 4)), k.kind != CareKind::kAmbulance);

      // The kind of the place as the import derives the file kind from it.
      ASSERT_TRUE(o.has("PLAC", num(k.place, 2)));
      const int funicum = static_cast<int>(o.area("PLAC").get("FUNICUM")->num());
      switch (k.kind) {
        case CareKind::kPolyclinic:
        case CareKind::kDispensary:
        case CareKind::kDayStay: EXPECT_LT(funicum, 4); break;
        case CareKind::kHospital: EXPECT_EQ(funicum, 4); break;
        case CareKind::kParaclinic: EXPECT_EQ(funicum, 5); break;
        case CareKind::kAmbulance: EXPECT_EQ(funicum, 6); break;
        case CareKind::kDental: EXPECT_EQ(funicum, 3); break;
      }
      // Dental visits: the services with their unit values, the children's
      // specialty with its tariff and licence.
      if (k.kind == CareKind::kDental) {
        for (const DentalService& d : dental_services())
          EXPECT_TRUE(o.has("USLUGI", xbase::padr(d.code, 16) + "20100101")) << d.code;
        EXPECT_TRUE(o.has("DOC", num(kDentalChildSpecialty, 4)));
        EXPECT_EQ(o.area("DOC").get("TYPED")->num(), 1.0);
        EXPECT_TRUE(o.has("TAR", num(kDentalChildSpecialty, 4) + "20250101"));
        EXPECT_TRUE(o.has("LIC", num(117, 4) + num(kDentalChildSpecialty, 4)));
      }
      // An examination: its specialties, plan rows and licences, the health
      // groups of its results and the classifier rows of its referrals.
      if (k.kind == CareKind::kDispensary) {
        for (const ExamSpecialty& e : exam_specialties()) {
          EXPECT_TRUE(o.has("DOC", num(e.code, 4))) << e.code;
          EXPECT_TRUE(o.has("DISPSPC", num(kDispensaryType, 2) + num(e.code, 4) + "20100101")) << e.code;
          EXPECT_TRUE(o.has("LIC", num(117, 4) + num(e.code, 4))) << e.code;
        }
        for (const HealthResult& h : health_results()) EXPECT_TRUE(o.has("V009", num(3, 2) + num(h.rslt, 3)));
        EXPECT_TRUE(o.has("V009", num(3, 2) + num(std::stoi(std::string(kOtherExamResult)), 3)));
        for (const ExamService& e : exam_services())
          EXPECT_TRUE(o.has("USLUGI", xbase::padr(e.code, 16) + "20100101")) << e.code;
        EXPECT_TRUE(o.has("V021", num(kReferralWorker, 4) + "20100101"));
        EXPECT_TRUE(o.has("V002", num(kReferralProfile, 3) + "20100101"));
      }
      app::MoTables mo{o.area("LPU"), &o.area("LPUHIST"), &o.area("LVL")};
      EXPECT_TRUE(o.has("LPU", num(117, 4)));
      EXPECT_TRUE(o.area("LPU").get("FOMC")->logical());
      EXPECT_TRUE(o.area("LPU").get("DATE_END")->date().empty());
      auto skor = app::DEFSKOR_MP(mo, 117, "202502");
      ASSERT_TRUE(skor.ok());
      if (k.kind == CareKind::kAmbulance) {
        EXPECT_EQ(*skor, 2);
      }
    }
    ASSERT_TRUE(install_reference_rows(root(), plan).ok());
    Opened again(root());
    EXPECT_EQ(again.counts(), before);
  }
}

// The classifier rows a cancer case names are found the way the oncology
// checks find them, bound to the case's diagnosis; a second run adds none.
TEST_F(ReferenceRows, TheCancerCaseFindsItsClassifierRows) {
  FilePlan plan;
  plan.period = "202502";
  plan.mo = 117;
  plan.records = 10;
  plan.oncology = 2;
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(install_reference_rows(root(), plan).ok());
    Opened o(root());
    EXPECT_TRUE(o.has("MKB", xbase::padr(kOncologyDiagnosis, 7) + "20100101"));
    ASSERT_TRUE(app::POPEN_N(o.ws, o.settings, o.dialog).ok());
    const xbase::Date day = xbase::Date::from_ymd(2025, 2, 10);
    const OncologyCodes& c = kOncologyCodes;
    struct Bound {
      const char *alias, *field, *ds;
      int code, width;
    } const bound[] = {{"N002", "ID_ST", "DS_ST", c.stage, 3},
                       {"N003", "ID_T", "DS_T", c.tumour, 4},
                       {"N004", "ID_N", "DS_N", c.nodus, 4},
                       {"N005", "ID_M", "DS_M", c.metastasis, 4}};
    for (const Bound& b : bound) {
      auto found = app::FSEEKN002(o.ws, b.alias, num(b.code, b.width), b.field, b.ds, day, kOncologyDiagnosis);
      ASSERT_TRUE(found.ok()) << b.alias;
      EXPECT_TRUE(*found) << b.alias;
      EXPECT_EQ(*o.area(b.alias).last_rec(), 1u) << b.alias;
    }
    for (auto [alias, field, code] : {std::tuple{"N018", "ID_REAS", c.reason}, std::tuple{"N019", "ID_CONS", c.board}}) {
      auto found = app::FSEEKN001(o.ws, alias, num(code, 2), field, day);
      ASSERT_TRUE(found.ok()) << alias;
      EXPECT_TRUE(*found) << alias;
      EXPECT_EQ(*o.area(alias).last_rec(), 1u) << alias;
    }
    ASSERT_TRUE(app::PCLOSE_N(o.ws).ok());
  }
}

// An МО of the demo region whose financing ended is financed again; its
// other attributes stay.
// The installation's contracts for all МО begin in January 2024; a file of
// an earlier month gets each of them for its year, ending before the kept
// row begins, which stays as it was.
TEST_F(ReferenceRows, AFileOfAnEarlierMonthIsFinancedNextToTheKeptContracts) {
  FilePlan plan;
  plan.period = "202306";
  plan.mo = 101;
  plan.kind = CareKind::kPolyclinic;
  plan.records = 1;
  ASSERT_TRUE(install_reference_rows(root(), plan).ok());
  ASSERT_TRUE(install_reference_rows(root(), plan).ok());  // adds nothing more
  Opened o(root());
  storage::WorkArea& fns = o.area("FNS");
  ASSERT_TRUE(fns.set_order(1).ok());
  // The working insurers 1 and 2 for their own insured, insurer 1 for the
  // non-working uninsured (group 98).
  for (auto [smofin, smo, pop] : {std::tuple{1, 1, 2}, std::tuple{2, 2, 2}, std::tuple{1, 98, 1}}) {
    SCOPED_TRACE(smo);
    // {begin, end} months, YYYYMM, 0 for an open end.
    std::vector<std::pair<int, int>> rows;
    const std::string key = num(0, 4) + num(smo, 3) + "2" + std::to_string(pop);
    ASSERT_TRUE(fns.seek_key(key).ok());
    while (!fns.eof() && *fns.current_key() == key) {
      auto n = [&fns](const char* f) { return static_cast<int>(fns.get(f)->num()); };
      EXPECT_EQ(n("SMOFIN"), smofin);
      rows.emplace_back(n("YEARBEG") * 100 + n("MONTHBEG"), n("YEAREND") * 100 + n("MONTHEND"));
      ASSERT_TRUE(fns.skip().ok());
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{202301, 202312}, {202401, 0}}));
  }
}

TEST_F(ReferenceRows, AnExistingMoIsFinancedAgain) {
  {
    Opened o(root());
    ASSERT_TRUE(o.has("LPU", num(103, 4)));
    storage::WorkArea& lpu = o.area("LPU");
    ASSERT_TRUE(lpu.lock_record(lpu.recno()).ok());
    ASSERT_TRUE(lpu.put("DATE_END", xbase::Date::from_ymd(2024, 6, 30)).ok());
    ASSERT_TRUE(lpu.put("FOMC", false).ok());
    ASSERT_TRUE(lpu.commit().ok());
    ASSERT_TRUE(lpu.unlock_all().ok());
  }
  FilePlan plan;
  plan.period = "202502";
  plan.mo = 103;
  plan.kind = CareKind::kPolyclinic;
  plan.records = 1;
  ASSERT_TRUE(install_reference_rows(root(), plan).ok());
  Opened o(root());
  ASSERT_TRUE(o.has("LPU", num(103, 4)));
  storage::WorkArea& lpu = o.area("LPU");
  EXPECT_TRUE(lpu.get("FOMC")->logical());
  EXPECT_TRUE(lpu.get("DATE_END")->date().empty());
  EXPECT_EQ(text::to_utf8(std::string(xbase::rtrim(lpu.get("NAME")->str()))), "ГБУЗ \"Заречная районная больница\"");
}

}  // namespace
}  // namespace lorgis::generator

namespace lorgis::generator {
namespace {

TEST_F(ReferenceRows, AGeneratedFileLandsInTheImportFolderWithItsRows) {
  auto defs = app::load_dictionary_source(std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt");
  ASSERT_TRUE(defs.ok());
  FilePlan plan = sample_plan(2025, 3);
  EXPECT_EQ(plan.period, "202502");
  EXPECT_EQ(sample_plan(2025, 1).period, "202412");
  auto g = generate_into_installation(root(), *defs, plan);
  ASSERT_TRUE(g.ok()) << text::to_utf8(g.error().describe());
  EXPECT_EQ(g->native_path, root() + "/IMPORT/N1012502.DBF");
  EXPECT_EQ(g->companion_path, root() + "/IMPORT/XN1012502.DBF");
  EXPECT_EQ(g->records, 200u);
  Opened o(root());
  EXPECT_TRUE(o.has("TAR", num(kind_profile(plan.kind).specialty, 4) + "20250101"));
}

}  // namespace
}  // namespace lorgis::generator
