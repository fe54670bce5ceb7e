#include "generator/patient_file.h"

#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include <algorithm>

#include "generator/appeal_case.h"
#include "generator/dbf_stream.h"
#include "generator/dialysis_case.h"
#include "generator/extra_bed.h"
#include "generator/dispensary.h"
#include "generator/oncology_case.h"
#include "generator_fixture.h"
#include "platform/file.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::generator {
namespace {

using namespace testing;
using lorgis::testing::TempDir;

TEST(PatientFile, SameSeedSameBytesOtherSeedOtherBytes) {
  TempDir a, b, c;
  FilePlan s = plan("202502", CareKind::kHospital, 300, 42, {fault("other_mo:3")});
  GeneratedFile ga = generate(s, a.path()), gb = generate(s, b.path());
  s.seed = 43;
  GeneratedFile gc = generate(s, c.path());
  ASSERT_FALSE(ga.companion_path.empty());
  EXPECT_EQ(bytes_of(ga.native_path), bytes_of(gb.native_path));
  EXPECT_EQ(bytes_of(ga.companion_path), bytes_of(gb.companion_path));
  EXPECT_NE(bytes_of(ga.native_path), bytes_of(gc.native_path));
  EXPECT_EQ(ga.expectations[0].records, gb.expectations[0].records);
}

TEST(PatientFile, NamesFollowKindLetterMoYearMonth) {
  struct Case {
    CareKind kind;
    int mo;
    const char* period;
    const char* name;
  };
  const Case cases[] = {{CareKind::kPolyclinic, 101, "202409", "N1012409.DBF"},
                        {CareKind::kHospital, 7, "202501", "S0072501.DBF"},
                        {CareKind::kDayStay, 45, "202212", "N0452212.DBF"},
                        {CareKind::kParaclinic, 999, "202307", "C9992307.DBF"},
                        {CareKind::kAmbulance, 120, "202308", "F1202308.DBF"}};
  for (const Case& c : cases) {
    FilePlan s = plan(c.period, c.kind, 1);
    s.mo = c.mo;
    EXPECT_EQ(native_file_name(s), c.name);
    EXPECT_EQ(companion_file_name(s), std::string("X") + c.name);
  }
}

// Each version of the structure, each kind: the storage engine reads the
// file with exactly the dictionary's fields, the record count asked for,
// and records of the file's МО, place and period.
TEST(PatientFile, ReadableWithTheStructureOfItsPeriod) {
  struct Version {
    const char* period;
    const char* version;
    bool companion;
  };
  const Version versions[] = {{"202306", "NATIV12", false},
                              {"202307", "NATIV13", false},
                              {"202412", "NATIV14", false},
                              {"202501", "NATIV15", true}};
  for (const Version& v : versions)
    for (const KindProfile& k : kind_profiles()) {
      SCOPED_TRACE(std::string(v.period) + " " + std::string(k.name));
      TempDir dir;
      GeneratedFile g = generate(plan(v.period, k.kind, 40), dir.path());
      Structures want = structures(v.period);
      EXPECT_EQ(want.version, v.version);
      auto t = open_table(g.native_path);
      ASSERT_TRUE(t);
      const std::vector<storage::FieldSpec> have = t->structure();
      ASSERT_EQ(have.size(), want.native.size());
      for (std::size_t i = 0; i < want.native.size(); ++i) {
        const storage::FieldSpec& got = have[i];
        EXPECT_EQ(got.name, want.native[i].name);
        EXPECT_EQ(got.type, want.native[i].type) << got.name;
        EXPECT_EQ(got.length, want.native[i].length) << got.name;
        EXPECT_EQ(got.decimals, want.native[i].decimals) << got.name;
      }
      ASSERT_EQ(*t->record_count(), 40u);
      EXPECT_EQ(g.records, 40u);
      std::set<std::string> guids;
      const int year = std::stoi(std::string(v.period).substr(0, 4)), month = std::stoi(std::string(v.period).substr(4));
      for (std::uint32_t r = 1; r <= 40; ++r) {
        ASSERT_TRUE(t->go_to(r).ok());
        auto value = [&](const char* name) {
          auto v = t->get(name);
          EXPECT_TRUE(v.ok()) << name;
          return v.ok() ? *v : xbase::Value();
        };
        EXPECT_EQ(value("COD_LPU").num(), 101);
        EXPECT_EQ(value("PLACE").num(), k.place);
        const std::string purpose = value("PURPOSE").str();
        EXPECT_EQ(purpose, std::string(k.purpose));
        const xbase::Date end = value("DATE_VIPIS").date();
        EXPECT_EQ(end.year(), year);
        EXPECT_EQ(end.month(), month);
        EXPECT_LE(value("DATE_BEG").date(), value("DATE_END").date());
        EXPECT_LT(value("DATE").date(), value("DATE_POST").date());
        // A stay paid by billing group states the tariff on its discharge
        // bed only, and the neutral coefficients on every bed; an
        // examination on its final record; an ambulance call, financed per
        // capita, states none.
        const bool group = paid_by_group(k);
        const bool pays =
            (!(group || k.kind == CareKind::kDispensary) || value("ISHOD").num() != 0) && k.kind != CareKind::kAmbulance;
        EXPECT_EQ(value("TARIF").num(), pays ? static_cast<double>(k.tariff_kopecks) / 100.0 : 0.0);
        EXPECT_EQ(value("KOEFD").num(), group ? 1.0 : 0.0);
        guids.insert(value("GUID1").str());
        const std::string snils = value("SNILS").str();
        EXPECT_EQ(snils.find_first_not_of("0123456789"), 11u) << snils;
      }
      EXPECT_EQ(guids.size(), 40u);
      EXPECT_EQ(!g.companion_path.empty(), v.companion);
      if (v.companion) {
        auto x = open_table(g.companion_path);
        ASSERT_TRUE(x);
        ASSERT_EQ(x->structure().size(), want.companion.size());
        EXPECT_EQ(x->structure()[0].name, "GUID1");
      }
    }
}

// A round-the-clock stay runs over up to three beds: the beds follow each
// other, share the case's GUID2 and dates, and only the last one carries
// the outcome.
TEST(PatientFile, HospitalStaysRunOverSeveralBeds) {
  TempDir dir;
  GeneratedFile g = generate(plan("202403", CareKind::kHospital, 200), dir.path());
  auto rows = rows_of(g.native_path);
  ASSERT_EQ(rows.size(), 200u);
  int multi = 0;
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i;
    while (j + 1 < rows.size() && value_in(rows[j + 1], "GUID2") == value_in(rows[i], "GUID2")) ++j;
    multi += j > i;
    EXPECT_EQ(value_in(rows[j], "GUID1"), value_in(rows[j], "GUID2"));
    EXPECT_EQ(value_in(rows[i], "DATE_BEG"), value_in(rows[i], "DATE_POST"));
    EXPECT_EQ(value_in(rows[j], "DATE_END"), value_in(rows[j], "DATE_VIPIS"));
    for (std::size_t k = i; k <= j; ++k) {
      EXPECT_EQ(value_in(rows[k], "RSLT") == "  0", k != j) << k;
      if (k > i) {
        EXPECT_EQ(value_in(rows[k], "DATE_BEG"), value_in(rows[k - 1], "DATE_END"));
      }
    }
    i = j + 1;
  }
  EXPECT_GT(multi, 20);
  EXPECT_LT(static_cast<std::uint32_t>(multi), g.cases);
}

// What each fault may change; everything else must stay as in the clean
// file of the same seed.
struct FaultCase {
  const char* word;
  const char* period;
  CareKind kind;
};

std::string trimmed(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::set<std::string> date_fields() {
  return {"DATE_BEG", "DATE_END", "DATE_POST", "DATE_VIPIS", "VISIT_DATE", "SP_DATE",
          "SP_DT1",   "SP_DT2",   "SP_DT3",    "SP_DT4",   "NPR_DATE"};
}

// What a newborn case writes in place of the patient's own data.
std::set<std::string> newborn_fields() {
  return {"FAMILY", "NAME", "FATHER", "SEX", "DATE", "NOVOR", "FAM_P", "IM_P", "OT_P", "SEX_P", "DATE_P", "COD_SPEC", "DET"};
}

TEST(PatientFile, EachFaultChangesExactlyWhatItSays) {
  const FaultCase cases[] = {
      {"missing_field:COD_SPEC", "202501", CareKind::kPolyclinic}, {"missing_field:GUID1", "202306", CareKind::kHospital},
      {"wrong_type:COD_LPU", "202501", CareKind::kPolyclinic},     {"wrong_type:NUMBER", "202308", CareKind::kAmbulance},
      {"wrong_type:DATE_END", "202307", CareKind::kDayStay},       {"wrong_size:NUMBER", "202501", CareKind::kParaclinic},
      {"wrong_size:SP_DT1", "202402", CareKind::kAmbulance},       {"empty_file", "202501", CareKind::kPolyclinic},
      {"foreign_owner", "202501", CareKind::kHospital},            {"wrong_kind", "202501", CareKind::kPolyclinic},
      {"wrong_kind", "202404", CareKind::kAmbulance},              {"no_companion", "202501", CareKind::kDayStay},
      {"companion_missing_field:ONK_USL3", "202503", CareKind::kParaclinic},
      {"other_mo:5", "202501", CareKind::kHospital},               {"other_mo", "202306", CareKind::kPolyclinic},
      {"later_period:4", "202412", CareKind::kHospital},           {"later_period:2", "202502", CareKind::kAmbulance},
      {"surname_latin:3", "202501", CareKind::kPolyclinic},        {"document_type", "202306", CareKind::kHospital},
      {"removal_code:2", "202501", CareKind::kAmbulance},          {"social_category", "202501", CareKind::kDayStay},
      {"onko_sl_twice:2", "202501", CareKind::kHospital},          {"onko_stage_unknown:2", "202406", CareKind::kPolyclinic},          {"staff_nested", "202406", CareKind::kPolyclinic},
      {"drug_items_open:3", "202501", CareKind::kPolyclinic},      {"device_unneeded", "202306", CareKind::kDayStay},
      {"garbage_fields:4", "202501", CareKind::kHospital},
      {"referral_unknown:2", "202501", CareKind::kHospital},     {"referral_missing:2", "202412", CareKind::kDayStay},
      {"department_outside:2", "202501", CareKind::kPolyclinic}, {"department_unknown:2", "202501", CareKind::kHospital},
      {"department_missing", "202306", CareKind::kHospital},
      {"guid1_lowercase:2", "202501", CareKind::kHospital},      {"guid2_stray:2", "202501", CareKind::kPolyclinic},
      {"guid2_missing:2", "202412", CareKind::kDayStay},         {"appeal_without_visits", "202501", CareKind::kPolyclinic},
      {"guid3_misplaced:2", "202501", CareKind::kParaclinic},    {"next_visit_misplaced:2", "202501", CareKind::kAmbulance},
      {"visit_date_misplaced", "202306", CareKind::kHospital},
      {"act_date_alone:2", "202412", CareKind::kParaclinic},
      {"crime_value:2", "202501", CareKind::kPolyclinic},          {"drug_modes_unpaid", "202406", CareKind::kPolyclinic},
      {"criterion_unpaid:3", "202412", CareKind::kParaclinic},     {"follow_up_twice:2", "202412", CareKind::kPolyclinic},
      {"sanction_unknown:2", "202501", CareKind::kHospital},       {"act_date_missing", "202412", CareKind::kPolyclinic},
      {"act_number_zeros:3", "202406", CareKind::kAmbulance},      {"act_number_differs:2", "202501", CareKind::kDayStay},
      {"act_date_differs:2", "202412", CareKind::kHospital},        {"newborn_code_sex:2", "202501", CareKind::kPolyclinic},
      {"newborn_code_order", "202306", CareKind::kPolyclinic},     {"payment_method:2", "202501", CareKind::kPolyclinic},
      {"result_not_allowed", "202412", CareKind::kPolyclinic},     {"service_unknown:2", "202501", CareKind::kHospital},
      {"call_care_form:3", "202406", CareKind::kAmbulance},        {"exam_result:2", "202501", CareKind::kParaclinic},
      {"stay_care_kind", "202412", CareKind::kHospital},       {"service_quantity", "202412", CareKind::kDayStay},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.word);
    TempDir clean_dir, bad_dir;
    const Fault f = fault(c.word);
    GeneratedFile clean = generate(plan(c.period, c.kind, 60), clean_dir.path());
    generate(plan(c.period, c.kind, 60), bad_dir.path());  // an earlier clean set, replaced whole
    GeneratedFile bad = generate(plan(c.period, c.kind, 60, 11, {f}), bad_dir.path());
    ASSERT_EQ(bad.expectations.size(), 1u);
    const Expectation& e = bad.expectations[0];
    const FaultInfo& info = fault_info(f.id);
    EXPECT_EQ(e.code, info.code);
    EXPECT_EQ(e.message.empty(), info.code != 0);
    EXPECT_EQ(!f.field.empty() && e.message.find(f.field) != std::string::npos, info.takes_field);

    // The companion file: present unless the fault removes it, its
    // structure short of the named field only.
    if (f.id == FaultId::kNoCompanion) {
      EXPECT_TRUE(bad.companion_path.empty());
      EXPECT_FALSE(platform::file_exists(bad_dir.file(companion_file_name(plan(c.period, c.kind, 1)))));
    } else if (f.id == FaultId::kCompanionMissingField) {
      auto x = open_table(bad.companion_path);
      ASSERT_TRUE(x);
      EXPECT_EQ(x->field_slot(f.field), -1);
      EXPECT_EQ(x->structure().size() + 1, structures(c.period).companion.size());
    } else if (!clean.companion_path.empty()) {
      EXPECT_EQ(bytes_of(clean.companion_path), bytes_of(bad.companion_path));
    }

    auto want = rows_of(clean.native_path), got = rows_of(bad.native_path);
    if (f.id == FaultId::kEmptyFile) {
      EXPECT_TRUE(got.empty());
      EXPECT_EQ(open_table(bad.native_path)->structure().size(), open_table(clean.native_path)->structure().size());
      continue;
    }
    ASSERT_EQ(got.size(), want.size());
    const std::set<std::uint32_t> spoiled(e.records.begin(), e.records.end());
    if (info.scope == FaultScope::kCases) {
      EXPECT_GE(spoiled.size(), f.count);
      EXPECT_EQ(spoiled.count(1), 0u);
    }
    if (info.scope == FaultScope::kFirstRecord) {
      EXPECT_EQ(spoiled, std::set<std::uint32_t>{1});
    }
    for (std::size_t r = 0; r < want.size(); ++r) {
      const bool hit = spoiled.count(static_cast<std::uint32_t>(r + 1)) > 0;
      for (const auto& [name, value] : want[r]) {
        std::string now = value_in(got[r], name);
        const bool named = name == f.field;
        switch (f.id) {
          case FaultId::kMissingField:
            EXPECT_EQ(now, named ? "<absent>" : value) << name;
            break;
          case FaultId::kWrongType:
          case FaultId::kWrongSize:
            if (named) EXPECT_EQ(trimmed(now), trimmed(value)) << name;
            else EXPECT_EQ(now, value) << name;
            break;
          case FaultId::kForeignOwner:
          case FaultId::kOtherMo:
            if (hit && name == "COD_LPU") EXPECT_EQ(now, " 102");
            else EXPECT_EQ(now, value) << name << " record " << r + 1;
            break;
          case FaultId::kWrongKind:
            if (hit && name == "PLACE") EXPECT_NE(now, value);
            else EXPECT_EQ(now, value) << name;
            break;
          case FaultId::kLaterPeriod:
            if (hit && date_fields().count(name) && !trimmed(value).empty()) EXPECT_NE(now, value) << name;
            else if (hit && name == "MODEL_ID") continue;  // the payment model follows the case end
            else EXPECT_EQ(now, value) << name << " record " << r + 1;
            if (hit && name == "DATE_VIPIS") {
              EXPECT_GT(now.substr(0, 6), std::string(c.period));
            }
            break;
          case FaultId::kNewbornCodeLength:
          case FaultId::kNewbornCodeSex:
          case FaultId::kNewbornCodeBirth:
          case FaultId::kNewbornCodeOrder:
            if (!(hit && newborn_fields().count(name))) {
              EXPECT_EQ(now, value) << name << " record " << r + 1;
            }
            break;
          case FaultId::kOnkoSlTwice:
          case FaultId::kOnkoStageUnknown:
            // The fragment is broken on a cancer case: its diagnosis and
            // tumour board are the cancer case's.
            if (hit && name == "ONK_SL") EXPECT_EQ(trimmed(now), trimmed(std::string(field_spoils(f.id).front()->value)));
            else if (hit && name == "CONS") EXPECT_EQ(trimmed(now), oncology_board_fragment());
            else if (hit && name == "COD_MKB" && now != value) EXPECT_EQ(trimmed(now), kOncologyDiagnosis);
            else EXPECT_EQ(now, value) << name << " record " << r + 1;
            break;
          case FaultId::kGuid1Lowercase:
          case FaultId::kGuid2Stray:
          case FaultId::kGuid2Missing:
          case FaultId::kAppealWithoutVisits:
            if (hit && name == "GUID1") {
              EXPECT_EQ(now, f.id == FaultId::kGuid1Lowercase ? xbase::lower(value) : value);
            } else if (!(hit && (name == "GUID2" || name == "OBR_VIS" || name == "P_CEL"))) {
              EXPECT_EQ(now, value) << name;
            }
            break;
          case FaultId::kReferralMissing:
            if (hit && (name == "NPR_MO" || name == "NPR_DATE")) EXPECT_EQ(trimmed(now), "") << name;
            else EXPECT_EQ(now, value) << name << " record " << r + 1;
            break;
          case FaultId::kGarbageFields: {
            const auto& g = garbage_fields();
            if (!(hit && std::find(g.begin(), g.end(), name) != g.end())) {
              EXPECT_EQ(now, value) << name << " record " << r + 1;
            }
            break;
          }
          default: {
            const FieldSpoil* sp = nullptr;
            for (const FieldSpoil* row : field_spoils(f.id))
              if (row->field == name) sp = row;
            // The case of the earlier act, and the one insurer of every
            // case of a fault contradicting it, are checked apart.
            const bool acts = spoils_earlier_act(f.id) && (sp || name == "COD_SMO" || name == "SMO_NAM");
            if (sp && hit) {
              EXPECT_EQ(trimmed(now), trimmed(spoil_value(sp->value, c.period))) << name;
            } else if (!acts) {
              EXPECT_EQ(now, value) << name << " record " << r + 1;
            }
          }
        }
      }
    }
  }
}

// A fault contradicting an earlier act spoils one case more, the first of
// them in the file, with the earlier act and no expected error; every
// spoiled case names one insurer.
TEST(PatientFile, ContradictedActComesFirstUnderOneInsurer) {
  for (const char* word : {"act_number_differs:3", "act_date_differs:2"}) {
    SCOPED_TRACE(word);
    TempDir dir;
    const Fault f = fault(word);
    GeneratedFile g = generate(plan("202501", CareKind::kPolyclinic, 30, 7, {f}), dir.path());
    const std::set<std::uint32_t> spoiled(g.expectations[0].records.begin(), g.expectations[0].records.end());
    ASSERT_EQ(spoiled.size(), f.count);
    auto rows = rows_of(g.native_path);
    const std::string field = f.id == FaultId::kActNumberDiffers ? "NUM_ACT" : "DATE_ACT";
    std::vector<std::uint32_t> removed;
    std::set<std::string> insurers;
    for (std::uint32_t r = 1; r <= rows.size(); ++r)
      if (trimmed(value_in(rows[r - 1], "DELETED")) == "5") {
        removed.push_back(r);
        insurers.insert(value_in(rows[r - 1], "COD_SMO"));
      }
    ASSERT_EQ(removed.size(), f.count + 1);
    EXPECT_EQ(insurers.size(), 1u);
    EXPECT_EQ(spoiled.count(removed[0]), 0u);
    const std::string earlier = value_in(rows[removed[0] - 1], field);
    for (std::size_t i = 1; i < removed.size(); ++i) {
      EXPECT_EQ(spoiled.count(removed[i]), 1u);
      EXPECT_NE(value_in(rows[removed[i] - 1], field), earlier);
    }
  }
}

// A newborn case names its representative (the generated person) and the
// children's specialty; its newborn code is right but for the part the
// fault spoils.
TEST(PatientFile, NewbornCasesSpoilOnePartOfTheirCode) {
  struct Case {
    const char* word;
    std::size_t from, to;  // the spoiled characters of the right code
  };
  const Case cases[] = {{"newborn_code_length:2", 7, 8}, {"newborn_code_sex:2", 0, 1},
                        {"newborn_code_birth:3", 1, 7}, {"newborn_code_order:2", 7, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    TempDir dir;
    const Fault f = fault(c.word);
    GeneratedFile g = generate(plan("202501", CareKind::kPolyclinic, 30, 3, {f}), dir.path());
    auto rows = rows_of(g.native_path);
    ASSERT_EQ(g.expectations[0].records.size(), f.count);
    for (std::uint32_t r : g.expectations[0].records) {
      const auto& row = rows[r - 1];
      EXPECT_EQ(trimmed(value_in(row, "FAMILY")), "");
      EXPECT_NE(trimmed(value_in(row, "FAM_P")), "");
      EXPECT_NE(trimmed(value_in(row, "OT_P")), "");
      EXPECT_EQ(trimmed(value_in(row, "COD_SPEC")), std::to_string(kNewbornSpecialty));
      EXPECT_EQ(value_in(row, "DET"), "1");
      const std::string birth = value_in(row, "DATE");
      EXPECT_LT(value_in(row, "DATE_P"), birth);
      EXPECT_LE(birth, value_in(row, "DATE_POST"));
      const std::string right = std::string(trimmed(value_in(row, "SEX")) == "0" ? "2" : "1") + birth.substr(6, 2) +
                                birth.substr(4, 2) + birth.substr(2, 2) + "1";
      const std::string code = trimmed(value_in(row, "NOVOR"));
      if (f.id == FaultId::kNewbornCodeLength) {
        EXPECT_EQ(code, right.substr(0, 7));
        continue;
      }
      ASSERT_EQ(code.size(), 8u);
      EXPECT_EQ(code.substr(0, c.from) + code.substr(c.to), right.substr(0, c.from) + right.substr(c.to));
      EXPECT_NE(code.substr(c.from, c.to - c.from), right.substr(c.from, c.to - c.from));
    }
  }
  // Newborns come in polyclinic files only.
  TempDir dir;
  EXPECT_FALSE(write_patient_file(plan("202501", CareKind::kHospital, 30, 3, {fault("newborn_code_sex")}),
                                  structures("202501"), dir.path())
                   .ok());
}

// Cancer cases 2 .. N+1 carry the cancer diagnosis, the clinical fragment
// and the board; every other field and record is the clean file's.
TEST(PatientFile, CancerCasesChangeOnlyTheirDiagnosisAndFragments) {
  for (const char* period : {"202501", "202312"}) {
    SCOPED_TRACE(period);
    TempDir clean_dir, cancer_dir;
    GeneratedFile clean = generate(plan(period, CareKind::kPolyclinic, 30), clean_dir.path());
    FilePlan p = plan(period, CareKind::kPolyclinic, 30);
    p.oncology = 4;
    GeneratedFile cancer = generate(p, cancer_dir.path());
    auto want = rows_of(clean.native_path), got = rows_of(cancer.native_path);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t r = 0; r < want.size(); ++r) {
      const bool hit = r >= 1 && r <= 4;
      for (const auto& [name, value] : want[r]) {
        const std::string now = trimmed(value_in(got[r], name));
        if (hit && name == "COD_MKB") EXPECT_EQ(now, kOncologyDiagnosis);
        else if (hit && name == "ONK_SL") EXPECT_EQ(now, oncology_case_fragment());
        else if (hit && name == "CONS") EXPECT_EQ(now, oncology_board_fragment());
        else EXPECT_EQ(now, trimmed(value)) << name << " record " << r + 1;
      }
    }
  }
}

TEST(PatientFile, WrongTypeGivesAnotherTypeAndWrongSizeALongerField) {
  Structures clean = structures("202501");
  for (const char* word : {"wrong_type:COD_LPU", "wrong_type:FAMILY", "wrong_type:DATE", "wrong_size:TARIF"}) {
    SCOPED_TRACE(word);
    TempDir dir;
    Fault f = fault(word);
    GeneratedFile g = generate(plan("202501", CareKind::kPolyclinic, 3, 1, {f}), dir.path());
    auto t = open_table(g.native_path);
    ASSERT_TRUE(t);
    const storage::DbfField& got = t->fields()[static_cast<std::size_t>(t->field_slot(f.field))];
    const storage::FieldSpec* want = nullptr;
    for (const auto& fs : clean.native)
      if (fs.name == f.field) want = &fs;
    ASSERT_NE(want, nullptr);
    if (f.id == FaultId::kWrongType) EXPECT_NE(got.type, want->type);
    else EXPECT_EQ(got.length, want->length + 1);
  }
}

// Every examination is its components followed by its final record, all
// pointing to the final record; the patient's age by years is one the
// examination takes; only the final record carries a tariff (from 2023),
// the result and, with group 3, the concluding examination the referrals.
TEST(PatientFile, ExaminationsAreComponentsThenTheirFinalRecord) {
  const auto v = [](const auto& row, const char* name) { return std::string(xbase::alltrim(value_in(row, name))); };
  const auto zero = [](const std::string& x) { return x.empty() || std::stod(x) == 0; };
  for (const char* period : {"202501", "202306", "202206", "202112"}) {
    SCOPED_TRACE(period);
    TempDir dir;
    for (std::uint32_t records : {3u, 4u, 5u, 6u, 7u, 41u}) {
      GeneratedFile g = generate(plan(period, CareKind::kDispensary, records, records), dir.path());
      auto rows = rows_of(g.native_path);
      ASSERT_EQ(rows.size(), records);
      std::size_t first = 0;
      std::uint32_t cases = 0;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string guid2 = v(rows[i], "GUID2");
        if (v(rows[i], "GUID1") != guid2) continue;
        ++cases;
        const auto& head = rows[i];
        EXPECT_EQ(v(head, "COD_SPEC"), std::to_string(kDispensaryHead));
        EXPECT_EQ(v(head, "MEDUS_ID"), "");
        EXPECT_GE(i - first, 2u);
        std::set<std::string> specialties;
        for (std::size_t j = first; j < i; ++j) {
          EXPECT_EQ(v(rows[j], "GUID2"), guid2);
          EXPECT_TRUE(zero(v(rows[j], "RSLT")));
          EXPECT_TRUE(zero(v(rows[j], "TARIF")));
          specialties.insert(v(rows[j], "COD_SPEC"));
          // From March 2024 a record states the services its specialty lists.
          const ExamSpecialty* specialty = exam_specialty(std::stoi(v(rows[j], "COD_SPEC")));
          ASSERT_NE(specialty, nullptr);
          EXPECT_EQ(v(rows[j], "MEDUS_ID"),
                    std::string(period) >= kExamServicesSince ? std::string(specialty->services) : "");
          if (v(rows[j], "COD_SPEC") != std::to_string(kDispensaryTherapist) || std::string(period) < "202207") {
            EXPECT_TRUE(v(rows[j], "NAZ").empty());
          }
        }
        EXPECT_EQ(specialties.count(std::to_string(kDispensaryQuestionnaire)), 1u);
        EXPECT_EQ(specialties.count(std::to_string(kDispensaryTherapist)), 1u);
        EXPECT_EQ(specialties.size(), i - first) << "a specialty twice in one case";
        const int rslt = std::stoi(v(head, "RSLT"));
        const auto health = std::find_if(health_results().begin(), health_results().end(),
                                         [&](const HealthResult& h) { return h.rslt == rslt; });
        ASSERT_NE(health, health_results().end());
        const std::string naz_on = std::string(period) >= "202207" ? v(rows[i - 1], "NAZ") : v(head, "NAZ");
        EXPECT_EQ(naz_on, health->referrals ? std::string(referrals_of(period)) : "");
        const int age = std::stoi(v(head, "DATE_END").substr(0, 4)) - std::stoi(v(head, "DATE").substr(0, 4));
        EXPECT_TRUE(age >= 40 || (age >= 21 && (age - 21) % 3 == 0)) << age;
        EXPECT_EQ(!zero(v(head, "TARIF")), std::string(period) >= "202301");
        first = i + 1;
      }
      EXPECT_EQ(first, rows.size()) << "records after the last final record";
      EXPECT_EQ(cases, g.cases);
    }
  }
  FilePlan two = plan("202501", CareKind::kDispensary, 2);
  TempDir dir;
  EXPECT_FALSE(write_patient_file(two, structures("202501"), dir.path()).ok());
}

// An appeal is its visits, each planning the next and naming the summary,
// then the summary spanning them and paying for them; the cases after the
// appeals are the ones a file without appeals has.
TEST(PatientFile, AppealsAreVisitsThenTheirSummary) {
  const auto v = [](const auto& row, const char* name) { return std::string(xbase::alltrim(value_in(row, name))); };
  for (const char* period : {"202501", "202306"}) {
    SCOPED_TRACE(period);
    TempDir plain_dir, dir;
    FilePlan p = plan(period, CareKind::kPolyclinic, 30);
    p.oncology = 1;
    GeneratedFile plain = generate(p, plain_dir.path());
    p.appeals = 4;
    GeneratedFile g = generate(p, dir.path());
    auto rows = rows_of(g.native_path), plain_rows = rows_of(plain.native_path);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(g.cases, plain.cases - 4 * (kAppealRecords - 1));
    std::size_t first = 0, summaries = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::string obr = v(rows[i], "OBR_VIS");
      if (obr == "2") continue;
      if (obr == "1") {
        ++summaries;
        const auto& s = rows[i];
        EXPECT_EQ(i, 2 + 3 * (summaries - 1) + 2) << "the appeals follow the cancer case";
        EXPECT_EQ(v(s, "GUID2"), v(s, "GUID1"));
        EXPECT_EQ(v(s, "P_CEL"), "3.0");
        EXPECT_NE(v(s, "TARIF"), "0.00");
        EXPECT_EQ(v(s, "VISIT_NXT"), "");
        ASSERT_EQ(i - first, 2u);
        const auto &a = rows[first], &b = rows[first + 1];
        for (const auto* visit : {&a, &b}) {
          EXPECT_EQ(v(*visit, "GUID2"), v(s, "GUID1"));
          EXPECT_EQ(v(*visit, "P_CEL"), "1.0");
          EXPECT_EQ(v(*visit, "TARIF"), "0.00");
          EXPECT_EQ(v(*visit, "RSLT"), "0");
          EXPECT_EQ(v(*visit, "NUMBER"), v(s, "NUMBER"));
        }
        const char* date = std::string(period) >= "202308" ? "DATE_END" : "VISIT_DATE";
        EXPECT_EQ(v(a, "VISIT_NXT"), v(b, date));
        EXPECT_EQ(v(b, "VISIT_NXT"), "");
        EXPECT_LT(v(a, date), v(b, date));
        EXPECT_EQ(v(s, "DATE_BEG"), v(a, date));
        EXPECT_EQ(v(s, "DATE_POST"), v(a, date));
        EXPECT_EQ(v(s, "DATE_END"), v(b, date));
        EXPECT_EQ(v(s, "DATE_VIPIS"), v(b, date));
        EXPECT_EQ(v(b, "IDDOCT"), v(s, "IDDOCT"));
      }
      first = i + 1;
    }
    EXPECT_EQ(summaries, 4u);
    // After the appeals (records 2 .. 14) come the plain file's cases 6 on.
    for (std::size_t i = 14; i < rows.size(); ++i) EXPECT_EQ(rows[i], plain_rows[i - 8]) << i;
  }
}

// Each fault of an appeal is answered on the summaries of its spoiled
// appeals only.
TEST(PatientFile, AppealFaultsAreAnsweredOnTheSummary) {
  for (const char* word : {"appeal_visit_gap:2", "appeal_next_visit:3", "appeal_diagnosis_pair", "appeal_one_visit:2",
                           "appeal_last_visit:2", "appeal_diagnosis:2", "appeal_summary_next:2",
                           "appeal_summary_begin", "appeal_summary_end:3", "appeal_summary_link:2",
                           "appeal_summary_unlinked"}) {
    SCOPED_TRACE(word);
    TempDir dir;
    const Fault f = fault(word);
    GeneratedFile g = generate(plan("202501", CareKind::kPolyclinic, 40, 11, {f}), dir.path());
    auto rows = rows_of(g.native_path);
    ASSERT_EQ(g.expectations.size(), 1u);
    const std::vector<std::uint32_t>& records = g.expectations[0].records;
    EXPECT_EQ(records.size(), f.count);
    std::uint32_t summaries = 0;
    for (std::uint32_t r = 1; r <= rows.size(); ++r) {
      const bool summary = trimmed(value_in(rows[r - 1], "OBR_VIS")) == "1";
      summaries += summary ? 1 : 0;
      EXPECT_EQ(std::count(records.begin(), records.end(), r), summary ? 1 : 0) << r;
    }
    EXPECT_EQ(summaries, f.count);
  }
}

// A fault of a stay's links is answered on the bed that carries the wrong
// link: the discharge bed naming the first bed, or the bed naming another
// through GUID3; the beds of the stay keep agreeing with one another.
TEST(PatientFile, StayLinkFaultsAreAnsweredOnTheBedCarryingTheLink) {
  for (const char* word : {"stay_closing_link:3", "guid3_self:2", "guid3_unknown", "guid3_later:3", "guid3_chain:2"}) {
    SCOPED_TRACE(word);
    TempDir dir;
    const Fault f = fault(word);
    GeneratedFile g = generate(plan("202501", CareKind::kHospital, 30, 11, {f}), dir.path());
    auto rows = rows_of(g.native_path);
    ASSERT_EQ(rows.size(), 30u);
    ASSERT_EQ(g.expectations.size(), 1u);
    const std::vector<std::uint32_t>& records = g.expectations[0].records;
    ASSERT_EQ(records.size(), f.count);
    const auto v = [&](std::uint32_t r, const char* name) { return trimmed(value_in(rows[r - 1], name)); };
    for (std::uint32_t r : records) {
      if (f.id == FaultId::kStayClosingLink) {
        // The discharge bed and the transfer beds before it name the first bed.
        EXPECT_NE(v(r, "RSLT"), "0");
        std::uint32_t first = r - 1;
        while (first > 1 && v(first - 1, "GUID2") == v(r, "GUID2")) --first;
        ASSERT_GE(first, 1u);
        EXPECT_EQ(v(first, "GUID1"), v(r, "GUID2"));
        EXPECT_LE(r - first, 2u);
        continue;
      }
      const std::string guid3 = v(r, "GUID3");
      EXPECT_EQ(v(r, "GUID2"), v(r, "RSLT") == "0" ? v(r + 1, "GUID2") : v(r, "GUID1"));
      if (f.id == FaultId::kGuid3Self) {
        EXPECT_EQ(guid3, v(r, "GUID1"));
      }
      if (f.id == FaultId::kGuid3Later) {
        EXPECT_EQ(v(r, "RSLT"), "0");
        EXPECT_EQ(guid3, v(r, "GUID2"));
      }
      if (f.id == FaultId::kGuid3Unknown) {
        for (std::uint32_t q = 1; q <= rows.size(); ++q) EXPECT_NE(guid3, v(q, "GUID1"));
      }
      if (f.id == FaultId::kGuid3Chain) {
        // The discharge bed names the bed before it, which names the first.
        EXPECT_NE(v(r, "RSLT"), "0");
        EXPECT_EQ(guid3, v(r - 1, "GUID1"));
        EXPECT_EQ(v(r - 1, "GUID3"), v(r - 2, "GUID1"));
      }
    }
    std::uint32_t linking = 0;
    for (std::uint32_t q = 1; q <= rows.size(); ++q) linking += v(q, "GUID3").empty() ? 0 : 1;
    EXPECT_EQ(linking, f.id == FaultId::kStayClosingLink ? 0u : f.id == FaultId::kGuid3Chain ? 2 * f.count : f.count);
  }
}

// A dialysis case is its services, each naming the case and paying its
// procedures with the additional tariff, then the case record counting them
// and paying nothing; its faults are answered on the case record or on the
// service they spoil.
TEST(PatientFile, DialysisCasesAreServicesThenTheirCase) {
  const auto v = [](const auto& row, const char* name) { return std::string(xbase::alltrim(value_in(row, name))); };
  for (const char* period : {"202501", "202306"}) {
    SCOPED_TRACE(period);
    TempDir dir;
    FilePlan p = plan(period, CareKind::kPolyclinic, 30);
    p.appeals = 1;
    p.dialysis = 3;
    GeneratedFile g = generate(p, dir.path());
    auto rows = rows_of(g.native_path);
    std::size_t cases = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (v(rows[i], "COD_SPEC") != std::to_string(kDialysisCaseSpecialty)) continue;
      ++cases;
      const auto& head = rows[i];
      EXPECT_EQ(i, 4 + 3 * (cases - 1) + 2) << "the dialysis cases follow the appeal";
      EXPECT_EQ(v(head, "GUID2"), v(head, "GUID1"));
      EXPECT_EQ(v(head, "TARIF"), "0.00");
      EXPECT_EQ(v(head, "VISIT_DATE"), "");
      EXPECT_EQ(v(head, "DATE_BEG"), v(head, "DATE_POST"));
      EXPECT_EQ(v(head, "DATE_END"), v(head, "DATE_VIPIS"));
      int procedures = 0;
      for (std::size_t j = i - 2; j < i; ++j) {
        const auto& s = rows[j];
        EXPECT_EQ(v(s, "COD_SPEC"), std::to_string(kDialysisServiceSpecialty));
        EXPECT_EQ(v(s, "GUID2"), v(head, "GUID1"));
        EXPECT_EQ(v(s, "GUID3"), v(head, "GUID1"));
        EXPECT_EQ(v(s, "MEDUS_ID"), kDialysisService);
        EXPECT_EQ(v(s, "IDDOCT"), v(head, "IDDOCT"));
        EXPECT_GE(v(s, "DATE_BEG"), v(head, "DATE_BEG"));
        EXPECT_LE(v(s, "DATE_END"), v(head, "DATE_END"));
        const int n = std::stoi(v(s, "BED_DAY"));
        procedures += n;
        EXPECT_EQ(std::stoll(v(s, "SUMV").erase(v(s, "SUMV").size() - 3, 1)), kDialysisTariff * n);
        EXPECT_EQ(v(s, "TARIF_DOP"), "450.00");
      }
      EXPECT_EQ(v(rows[i - 2], "DATE_BEG"), v(head, "DATE_BEG"));
      EXPECT_EQ(v(rows[i - 1], "DATE_END"), v(head, "DATE_END"));
      EXPECT_EQ(std::stoi(v(head, "BED_DAY")), procedures);
    }
    EXPECT_EQ(cases, 3u);
  }
  for (const char* word : {"dialysis_no_services:2", "dialysis_count_sum", "dialysis_service_late:3",
                           "dialysis_service_count:2", "dialysis_extra_missing:2"}) {
    SCOPED_TRACE(word);
    TempDir dir;
    const Fault f = fault(word);
    GeneratedFile g = generate(plan("202501", CareKind::kPolyclinic, 40, 11, {f}), dir.path());
    auto rows = rows_of(g.native_path);
    ASSERT_EQ(g.expectations.size(), 1u);
    const std::vector<std::uint32_t>& records = g.expectations[0].records;
    EXPECT_EQ(records.size(), f.count);
    const std::string on = f.id == FaultId::kDialysisServiceCount || f.id == FaultId::kDialysisExtraMissing
                               ? std::to_string(kDialysisServiceSpecialty)
                               : std::to_string(kDialysisCaseSpecialty);
    for (std::uint32_t r : records) EXPECT_EQ(v(rows[r - 1], "COD_SPEC"), on) << r;
  }
}

// A stay with an additional-payment bed is that bed, of its own group and
// diagnosis, paying itself and lying inside the discharge bed after it;
// its faults link the pair and are answered on the bed carrying the link.
TEST(PatientFile, ExtraBedsLieInsideTheDischargeBedAndPayThemselves) {
  const auto v = [](const auto& row, const char* name) { return std::string(xbase::alltrim(value_in(row, name))); };
  TempDir dir;
  FilePlan p = plan("202501", CareKind::kHospital, 30);
  p.extra_beds = 3;
  GeneratedFile g = generate(p, dir.path());
  auto rows = rows_of(g.native_path);
  std::size_t stays = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (v(rows[i], "KSG") != std::to_string(kExtraBedKsg)) continue;
    ++stays;
    const auto &extra = rows[i], &main = rows[i + 1];
    EXPECT_EQ(v(extra, "COD_MKB"), kExtraBedDiagnosis);
    EXPECT_EQ(v(extra, "RSLT"), "0");
    EXPECT_NE(v(main, "RSLT"), "0");
    EXPECT_EQ(v(main, "KSG"), std::to_string(kStayKsg));
    EXPECT_EQ(v(extra, "GUID2"), v(main, "GUID1"));
    EXPECT_EQ(v(extra, "GUID3"), "");
    EXPECT_GT(v(extra, "DATE_BEG"), v(main, "DATE_BEG"));
    EXPECT_LT(v(extra, "DATE_END"), v(main, "DATE_END"));
    EXPECT_EQ(v(extra, "DATE_POST"), v(main, "DATE_BEG"));
    EXPECT_EQ(v(extra, "TARIF"), v(main, "TARIF"));
    EXPECT_NE(v(extra, "SUMV"), "0.00");
  }
  EXPECT_EQ(stays, 3u);
  for (const char* word : {"extra_bed_linked:2", "extra_bed_named:3"}) {
    SCOPED_TRACE(word);
    TempDir d;
    const Fault f = fault(word);
    GeneratedFile spoiled = generate(plan("202501", CareKind::kHospital, 40, 11, {f}), d.path());
    auto all = rows_of(spoiled.native_path);
    ASSERT_EQ(spoiled.expectations.size(), 1u);
    const std::vector<std::uint32_t>& records = spoiled.expectations[0].records;
    ASSERT_EQ(records.size(), f.count);
    for (std::uint32_t r : records) {
      const auto& linking = all[r - 1];
      if (f.id == FaultId::kExtraBedLinked) {
        // The additional-payment bed names the transfer bed before it.
        EXPECT_EQ(v(linking, "KSG"), std::to_string(kExtraBedKsg));
        EXPECT_EQ(v(linking, "GUID3"), v(all[r - 2], "GUID1"));
        EXPECT_EQ(v(all[r - 2], "DATE_END"), v(all[r], "DATE_BEG"));
      } else {
        EXPECT_NE(v(linking, "RSLT"), "0");
        EXPECT_EQ(v(linking, "GUID3"), v(all[r - 2], "GUID1"));
        EXPECT_EQ(v(all[r - 2], "KSG"), std::to_string(kExtraBedKsg));
      }
    }
  }
}

// A dialysis stay is the services naming the dialysis bed (GUID3), paid
// per procedure, then the bed counting their procedures and paid by the
// stay's group; its faults are answered on the bed or the spoiled service.
TEST(PatientFile, DialysisStaysAreServicesThenTheirBed) {
  const auto v = [](const auto& row, const char* name) { return std::string(xbase::alltrim(value_in(row, name))); };
  TempDir dir;
  FilePlan p = plan("202501", CareKind::kHospital, 30);
  p.extra_beds = 1;
  p.dialysis = 2;
  GeneratedFile g = generate(p, dir.path());
  auto rows = rows_of(g.native_path);
  std::size_t stays = 0;
  for (std::size_t i = 2; i < rows.size(); ++i) {
    if (v(rows[i], "COD_SPEC") != std::to_string(kDialysisBedSpecialty)) continue;
    ++stays;
    const auto& bed = rows[i];
    EXPECT_EQ(v(bed, "KSG"), std::to_string(kStayKsg));
    EXPECT_NE(v(bed, "TARIF"), "0.00");
    int procedures = 0;
    for (std::size_t j = i - 2; j < i; ++j) {
      EXPECT_EQ(v(rows[j], "COD_SPEC"), std::to_string(kDialysisBedServiceSpecialty));
      EXPECT_EQ(v(rows[j], "GUID3"), v(bed, "GUID1"));
      EXPECT_EQ(v(rows[j], "GUID2"), v(bed, "GUID1"));
      EXPECT_EQ(v(rows[j], "TARIF_DOP"), "0.00");
      EXPECT_EQ(v(rows[j], "P_PER"), v(bed, "P_PER"));
      procedures += std::stoi(v(rows[j], "BED_DAY"));
    }
    EXPECT_EQ(std::stoi(v(bed, "BED_DAY")), procedures);
  }
  EXPECT_EQ(stays, 2u);
  for (const char* word : {"dialysis_bed_no_services:2", "dialysis_bed_procedures:2", "dialysis_bed_unknown",
                           "dialysis_bed_unlinked:2", "dialysis_bed_transfer"}) {
    SCOPED_TRACE(word);
    TempDir d;
    const Fault f = fault(word);
    GeneratedFile spoiled = generate(plan("202501", CareKind::kHospital, 40, 11, {f}), d.path());
    auto all = rows_of(spoiled.native_path);
    ASSERT_EQ(spoiled.expectations.size(), 1u);
    const std::vector<std::uint32_t>& records = spoiled.expectations[0].records;
    EXPECT_EQ(records.size(), f.count);
    const std::string on = f.id == FaultId::kDialysisBedNoServices ? std::to_string(kDialysisBedSpecialty)
                                                                   : std::to_string(kDialysisBedServiceSpecialty);
    for (std::uint32_t r : records) EXPECT_EQ(v(all[r - 1], "COD_SPEC"), on) << r;
  }
}

TEST(PatientFile, RefusesPlansThatCannotMakeTheirFile) {
  struct Case {
    const char* period;
    int mo;
    std::uint32_t records;
    std::vector<const char*> faults;
  };
  const Case cases[] = {
      {"20251", 101, 5, {}},                              // period not YYYYMM
      {"202513", 101, 5, {}},                             // month 13
      {"202501", 1000, 5, {}},                            // МО beyond three digits
      {"202501", 0, 5, {}},                               // no МО
      {"202501", 101, 0, {}},                             // no records
      {"202412", 101, 5, {"no_companion"}},               // no companion before 2025
      {"202412", 101, 5, {"companion_missing_field"}},    //
      {"202501", 101, 5, {"missing_field:DET"}},          // forgiven in some periods
      {"202501", 101, 5, {"wrong_size:KZ"}},              //
      {"202501", 101, 5, {"missing_field:NO_SUCH"}},      // not in the version
      {"202501", 101, 5, {"wrong_size:DATE"}},            // a date cannot grow
      {"202501", 101, 5, {"other_mo:5"}},                 // only four cases after the first
      {"202501", 101, 5, {"other_mo", "other_mo:2"}},     // given twice
      {"202501", 101, 5, {"empty_file", "wrong_kind"}},   // nothing to spoil
      {"202412", 101, 5, {"social_category"}},            // no social category before 2025
      {"202501", 101, 5, {"follow_up_twice"}},            // no follow-up check from 2025
      {"202501", 101, 5, {"call_care_kind"}},             // a fault of ambulance files
      {"202501", 101, 5, {"service_unknown"}},            // visits list no services
      {"202501", 101, 5, {"referral_missing"}},           // polyclinic visits need no referral
      {"202501", 101, 5, {"department_unknown"}},         // no department outside 24-hour beds
  };
  // Cancer cases: in polyclinic files only, after the first case.
  for (const auto& [kind, records, cancer] : {std::tuple{CareKind::kHospital, 9u, 2u},
                                              std::tuple{CareKind::kPolyclinic, 5u, 5u}}) {
    FilePlan s = plan("202501", kind, records);
    s.oncology = cancer;
    TempDir dir;
    EXPECT_FALSE(write_patient_file(s, structures("202501"), dir.path()).ok()) << records;
  }
  // Stays with an additional-payment bed: in hospital files only, with room
  // for them.
  for (const auto& [kind, records, extra] : {std::tuple{CareKind::kPolyclinic, 20u, 2u},
                                             std::tuple{CareKind::kHospital, 6u, 2u}}) {
    FilePlan s = plan("202501", kind, records);
    s.extra_beds = extra;
    TempDir dir;
    EXPECT_FALSE(write_patient_file(s, structures("202501"), dir.path()).ok()) << records;
  }
  for (const Case& c : cases) {
    FilePlan s = plan(c.period, CareKind::kPolyclinic, c.records);
    s.mo = c.mo;
    for (const char* w : c.faults) s.faults.push_back(fault(w));
    TempDir dir;
    Structures st = std::string(c.period).size() == 6 ? structures(c.period) : Structures{};
    auto g = write_patient_file(s, st, dir.path());
    EXPECT_FALSE(g.ok()) << c.period << " " << c.mo << " " << (c.faults.empty() ? "" : c.faults[0]);
    EXPECT_FALSE(platform::file_exists(dir.file(native_file_name(s))));
  }
  EXPECT_FALSE(parse_fault("no_such_fault").ok());
  EXPECT_FALSE(parse_fault("other_mo:0").ok());
  EXPECT_FALSE(parse_fault("empty_file:3").ok());
}

// A table stops existing under its name until it is whole: an unfinished
// one leaves nothing behind, a finished one replaces the old file.
TEST(DbfStream, OnlyAWholeTableAppearsUnderItsName) {
  TempDir dir;
  const std::string path = dir.file("T.DBF");
  const std::vector<storage::FieldSpec> fields = {{"A", 'C', 3, 0}, {"N", 'N', 6, 2}, {"D", 'D', 8, 0}};
  {
    auto w = DbfStreamWriter::create(path, fields, xbase::Date::from_ymd(2025, 2, 1));
    ASSERT_TRUE(w.ok());
    (*w)->begin_record();
    ASSERT_TRUE((*w)->end_record().ok());
  }
  EXPECT_FALSE(platform::file_exists(path));
  EXPECT_FALSE(platform::file_exists(path + ".part"));
  auto w = DbfStreamWriter::create(path, fields, xbase::Date::from_ymd(2025, 2, 1));
  ASSERT_TRUE(w.ok());
  (*w)->begin_record();  // never ended: dropped
  (*w)->put_text((*w)->field("A"), "zzz");
  (*w)->begin_record();
  (*w)->put_text((*w)->field("A"), "abcd");
  (*w)->put_fixed((*w)->field("N"), -1234, 2);
  (*w)->put_date((*w)->field("D"), xbase::Date::from_ymd(2024, 12, 31));
  ASSERT_TRUE((*w)->end_record().ok());
  (*w)->begin_record();
  (*w)->put_fixed((*w)->field("N"), 123456789, 2);  // too wide
  (*w)->mark_deleted();
  ASSERT_TRUE((*w)->end_record().ok());
  (*w)->begin_record();  // never ended: dropped
  ASSERT_TRUE((*w)->finish().ok());
  auto rows = rows_of(path);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(value_in(rows[0], "A"), "abc");
  EXPECT_EQ(value_in(rows[0], "N"), "-12.34");
  EXPECT_EQ(value_in(rows[0], "D"), "20241231");
  EXPECT_EQ(value_in(rows[1], "*"), "*");
  EXPECT_EQ(value_in(rows[1], "N"), "******");
  EXPECT_EQ(value_in(rows[1], "D"), "        ");
  auto t = open_table(path);
  EXPECT_EQ(t->header().update_year, 2025);
  EXPECT_EQ(t->header().update_month, 2);
}

}  // namespace
}  // namespace lorgis::generator
