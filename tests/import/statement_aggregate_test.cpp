// The aggregate of an import: records summed into statement rows by the
// grouping key of their kind of file, the reanimation double booking, the
// record class, the volume rule and the empty rows of report tables.
#include <gtest/gtest.h>

#include "app/dictionary_tables.h"
#include "import/statements/statement_aggregate.h"
#include "import/statement_rows.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::import {
namespace {

using testkit::RecordBuilder;
using xbase::Value;

using lorgis::text::str;

// Takes the row layout from the dictionary in the source tree, so a field changed there changes
// the tables of these tests too. A dictionary that fails to load and a table name that is not
// found both give an empty list, without a message.
std::vector<storage::FieldSpec> year_fields(const char* table) {
  auto defs = app::load_dictionary_source(std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt");
  std::vector<storage::FieldSpec> out;
  if (!defs.ok()) return out;
  for (const app::TableDef& t : *defs)
    if (t.name == table)
      for (const app::FieldDef& f : t.fields) out.push_back({f.name, f.type, f.len, f.dec});
  return out;
}

// The working fields of the sums and stays, which the checks' kit leaves out.
const std::vector<storage::FieldSpec> kSumFields = {
    {"SUMMA", 'N', 11, 2}, {"SUM_K", 'N', 11, 2},
    {"BED_DAY", 'N', 4, 0}, {"SUMV2", 'N', 10, 2}, {"SUMZAK", 'N', 10, 2},
    {"SUMD1_T", 'N', 1, 0}, {"SUMD1_V", 'N', 11, 2}, {"SUMD2_T", 'N', 1, 0}, {"SUMD2_V", 'N', 11, 2},
    {"DATE_TAR_D", 'D', 8, 0}, {"TAR1_D", 'D', 8, 0},  {"TAR1_V", 'N', 10, 2},
};

// A statement row as read back, with the fields the cases look at.
struct RowSeen {
  int place = 0, specialty_code = 0, over_mz = 0, visit = 0, bed_day = 0, bed_stat = 0, visit_stat = 0;
  double sum_k = 0;
  std::string kval, lech, smofin, name, spec1_fld;
};

// aggregate() writes the records to a working copy, passes them one by one to PWRLDAT and reads
// the statement rows back in table order; the cases rely on rows standing in the order their keys
// first came up. Calls within one test share the workspace and folder, so ws.close_all() goes
// between them.
class AggregateTest : public ::testing::Test {
 protected:
  std::vector<RowSeen> aggregate(int nvid, const std::vector<RecordBuilder>& records,
                                 const std::string& period = "202412") {
    // The period has to agree with the one the records were built with: visit() and stay() use
    // 202412, the default here, and the row tag test passes its own period to both sides.
    ctx.run.CYEARMONTH = period;
    ctx.run.NVID = nvid;
    ctx.run.mo = 101;
    auto src = testkit::make_working_copy(ws, dir.path(), records, kSumFields);
    EXPECT_TRUE(src.ok());
    auto made = StatementAggregate::PCRLDAT(ws, dir.path(), nvid, year_fields(nvid == 3 ? "PAR" : "VED"));
    EXPECT_TRUE(made.ok());
    // EXPECT_TRUE reports a failure but carries on, so this return keeps the code below from using
    // a result that holds no table.
    if (!src.ok() || !made.ok()) return {};
    AggregateLookups l;
    // count() comes first because operator[] would add an unknown code to the map; such a code
    // gets a default SpecialtyInfo.
    l.specialty = [this](int code) { return specialties.count(code) ? specialties[code] : SpecialtyInfo{}; };
    l.insurer_name = [](int insurer) { return "SMO " + std::to_string(insurer); };
    // For insurer 1 the second key is "1_2_ 1", the one the polyclinic test expects in SMOFIN; a
    // row that took the first key would show -1.
    l.financing_keys = [](int insurer, int, const std::string&) {
      return std::array<std::string, 2>{"-1", std::to_string(insurer) + "_2_ 1"};
    };
    l.resubmission_kind = [](std::string_view) { return 0; };
    // Records are numbered from 1, and PWRLDAT is handed the area itself, not a record number, so
    // go_to has to come before each call.
    for (std::uint32_t r = 1; r <= records.size(); ++r) {
      EXPECT_TRUE((*src)->go_to(r).ok());
      // Each record overwrites this, so a test sees only the status of its last one. A refusal
      // does not fail the test here; the test has to look at last_status itself.
      last_status = (*made)->PWRLDAT(**src, ctx, 12, l);
    }
    std::vector<RowSeen> rows;
    storage::WorkArea& a = (*made)->LDAT();
    auto last = a.last_rec();
    for (std::uint32_t r = 1; last.ok() && r <= *last; ++r) {
      EXPECT_TRUE(a.go_to(r).ok());
      auto n = [&a](const char* f) { return static_cast<int>(a.get(f)->num()); };
      RowSeen row;
      // Rows of nvid 3 have the PAR layout. The fields skipped for it stay at zero or empty text,
      // so such a value does not mean that the row held it.
      row.place = nvid == 3 ? 0 : n("PLACE");
      row.specialty_code = n("NPPDOCTOR");
      row.over_mz = n("OVER_MZ");
      row.visit = n("VISIT");
      row.bed_day = n("BED_DAY");
      row.bed_stat = nvid == 3 ? 0 : n("BED_STAT");
      row.visit_stat = nvid == 3 ? 0 : n("VISIT_STAT");
      row.sum_k = a.get("SUM_K")->num();
      row.kval = nvid == 3 ? "" : a.get("KVAL")->str();
      // An empty date turns into eight spaces, not an empty string, and the late record test
      // compares with exactly that.
      row.lech = xbase::dtos(a.get("DATE_LECH")->date());
      row.smofin = a.get("SMOFIN")->str();
      row.name = a.get("SMO_NAME")->str();
      // Character fields come back padded to their width, so the tag is trimmed before tests
      // compare it.
      row.spec1_fld = nvid == 3 ? "" : std::string(xbase::rtrim(a.get("SPEC1_FLD")->str()));
      rows.push_back(row);
    }
    return rows;
  }

  testing::TempDir dir;
  storage::Workspace ws;
  ImportContext ctx;
  std::map<int, SpecialtyInfo> specialties{{27, {true, "", 0}}, {49, {true, "", 1}}};
  Status last_status;
};

// The family name tells patients apart but does not split rows, so callers vary it to show merging
// and vary kval to show splitting.
RecordBuilder visit(std::string_view kval, const char* family, double sum) {
  RecordBuilder r(1, 101, "202412");
  r.set("KVAL", Value(str(kval))).set("FAMILY", Value(str(family))).set("SUM_K", Value(sum));
  r.set("DATE_TAR", Value(xbase::stod("20240101")));
  return r;
}

// Patients A and B share a qualification and become one row with 2 visits and 100.10 + 200.25 =
// 300.35. The visit between them has another qualification and opens the second row.
TEST_F(AggregateTest, PolyclinicVisitsDifferingInQualificationGoIntoTwoRowsPatientsIntoOne) {
  auto rows = aggregate(1, {visit("В"_cp, "A", 100.10), visit("Ф"_cp, "A", 50), visit("В"_cp, "B", 200.25)});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].visit, 2);
  EXPECT_DOUBLE_EQ(rows[0].sum_k, 300.35);
  EXPECT_EQ(rows[1].visit, 1);
  EXPECT_EQ(rows[0].name.substr(0, 5), "SMO 1");
  EXPECT_EQ(xbase::alltrim(rows[0].smofin), "1_2_ 1");
}

RecordBuilder stay(int bed_stat, int bed_rean, int typ_vipis) {
  RecordBuilder r(2, 101, "202412");
  r.set("BED_STAT", Value(bed_stat)).set("BED_REAN", Value(bed_rean)).set("TYP_VIPIS", Value(typ_vipis));
  r.set("SUM_K", Value(1000.0)).set("DATE_TAR", Value(xbase::stod("20240101")));
  return r;
}

// With 10 bed days, 3 of them reanimation, the stay's own row gets 10 - 3 = 7 and the row of place
// 14 gets 3; a difference of 3 - 3 = 0 is raised to 1. The whole sum stays on the first row and
// the second carries 0, so the money is not counted twice.
TEST_F(AggregateTest, StayWithReanimationDaysIsBookedTwice) {
  struct Case {
    int bed_stat, bed_rean, typ_vipis;
    int own_days, own_discharges, rean_discharges;
  } cases[] = {
      {10, 3, 1, 7, 0, 1},  // the discharge is counted on the reanimation row
      {10, 3, 0, 7, 1, 0},
      {3, 3, 0, 1, 1, 0},   // bed days equal to the reanimation days count one day
  };
  for (const Case& c : cases) {
    // Packs the three inputs into one number for the failure message: 10, 3, 1 shows as 1031 and
    // 3, 3, 0 as 330.
    SCOPED_TRACE(c.bed_stat * 100 + c.bed_rean * 10 + c.typ_vipis);
    auto rows = aggregate(2, {stay(c.bed_stat, c.bed_rean, c.typ_vipis)});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].place, 5);
    EXPECT_EQ(rows[0].bed_stat, c.own_days);
    EXPECT_EQ(rows[0].visit_stat, c.own_discharges);
    EXPECT_DOUBLE_EQ(rows[0].sum_k, 1000.0);
    EXPECT_EQ(rows[1].place, 14);
    EXPECT_EQ(rows[1].specialty_code, 1149);  // an adult specialty
    EXPECT_EQ(rows[1].bed_stat, c.bed_rean);
    EXPECT_EQ(rows[1].visit_stat, c.rean_discharges);
    EXPECT_DOUBLE_EQ(rows[1].sum_k, 0.0);
    (void)ws.close_all();
  }
}

// The row tags a stay's beds were given ({PR=...} of a dialysis or high-tech
// bed) split the hospital rows in the months the working copy has the field;
// from November 2023 the field is gone and the rows carry no tags.
TEST_F(AggregateTest, HospitalRowTagsSplitRowsOnlyBeforeNovember2023) {
  auto tagged = [](const char* period, const char* tags) {
    RecordBuilder r(2, 101, period);
    r.set("USL_OK", Value(1)).set("BED_STAT", Value(5)).set("SUM_K", Value(500.0));
    r.set("DATE_TAR", Value(xbase::stod("20230101"))).set("SPEC1_FLD", Value(std::string(tags)));
    return r;
  };
  // The two records differ only in their tag, so nothing else can cause the second row. In either
  // period the amounts must still add up to 500 + 500 = 1000.
  auto before = aggregate(2, {tagged("202310", "{PR=100}"), tagged("202310", "{PR=0}")}, "202310");
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[0].spec1_fld, "{PR=100}");
  EXPECT_EQ(before[1].spec1_fld, "{PR=0}");
  EXPECT_DOUBLE_EQ(before[0].sum_k + before[1].sum_k, 1000.0);
  (void)ws.close_all();
  auto after = aggregate(2, {tagged("202311", "{PR=100}"), tagged("202311", "{PR=0}")}, "202311");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].spec1_fld, "");
  EXPECT_DOUBLE_EQ(after[0].sum_k, 1000.0);
}

// A DATE_VIPIS of 15.10.2024 in the December import is booked under the first day of its month,
// 20241001, while the other record leaves the date blank. Equal amounts and qualification show
// that the date alone parts the rows.
TEST_F(AggregateTest, LateRecordOfAnEarlierMonthKeepsItsOwnRow) {
  RecordBuilder late = visit("В"_cp, "A", 10);
  late.set("DATE_VIPIS", Value(xbase::stod("20241015")));
  auto rows = aggregate(1, {visit("В"_cp, "A", 10), late});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].lech, "        ");
  EXPECT_EQ(rows[1].lech, "20241001");
}

TEST_F(AggregateTest, RemovalCodesGiveTheirClassesAndAnUnlistedCodeIsRefused) {
  RecordBuilder over = visit("В"_cp, "A", 10), removed = visit("В"_cp, "A", 10), unlisted = visit("В"_cp, "A", 10);
  over.set("DELETED", Value(3));
  removed.set("DELETED", Value(5));
  unlisted.set("DELETED", Value(2));
  // The refused record stands last because aggregate() keeps only the final status, and it adds no
  // row: three records give two. The records are alike but for DELETED, so codes 3 and 5 alone
  // make the classes 1 and 4.
  auto rows = aggregate(1, {over, removed, unlisted});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].over_mz, 1);
  EXPECT_EQ(rows[1].over_mz, 4);
  EXPECT_FALSE(last_status.ok());
}

// Class 0 and no class are different answers: code 0 is listed and has class 0, while 1, 2, 4 and
// 9 give an empty optional. A caller has to test for the empty result before using the class.
TEST(OverMz, EveryListedCodeHasItsClassOthersNone) {
  const std::pair<int, std::optional<int>> cases[] = {{0, 0}, {3, 1}, {5, 4}, {7, 5}, {1, std::nullopt},
                                                      {2, std::nullopt}, {4, std::nullopt}, {9, std::nullopt}};
  for (const auto& [deleted, cls] : cases) EXPECT_EQ(OVER_MZ(deleted), cls) << deleted;
}

// The two flags of the result are decided apart: for kind 2 with class 2, kWithinPlan sets only
// the first and kOverPlan only the second. Tariff 2, place 14 and the purpose in d each come with
// the second flag off. Class 3 counts under kCivilContracts but not under kAll.
TEST(CountVolume, ChoicesByKindClassAndResubmission) {
  const std::string k = str("К"_cp), d = str("Д"_cp), l = str("Л"_cp);
  using C = VolumeChoice;
  // An empty pr_nov leaves the decision to the class. With class 0 under kOverPlan, a pr_nov of 2
  // sets both flags unless without is true, and a pr_nov of 1 sets neither.
  struct Case {
    int kind, tariff, over_mz, place;
    std::string purpose;
    C choice;
    std::optional<int> pr_nov;
    bool without;
    VolumeCount want;
  } cases[] = {
      {1, 0, 0, 1, l, C::kWithinPlan, {}, false, {true, false}},
      {1, 0, 1, 1, l, C::kWithinPlan, {}, false, {false, false}},
      {1, 0, 1, 1, l, C::kAll, {}, false, {true, false}},
      {1, 0, 3, 1, l, C::kAll, {}, false, {false, false}},
      {1, 0, 3, 1, l, C::kCivilContracts, {}, false, {true, false}},
      {1, 0, 0, 1, l, C::kCivilContracts, {}, false, {false, false}},
      {2, 1, 0, 5, k, C::kWithinPlan, {}, false, {true, true}},
      {2, 2, 0, 5, k, C::kAll, {}, false, {true, false}},
      {2, 1, 0, 14, k, C::kAll, {}, false, {true, false}},
      {2, 1, 0, 5, d, C::kAll, {}, false, {true, false}},
      {2, 1, 2, 5, k, C::kOverPlan, {}, false, {false, true}},
      {2, 1, 2, 5, k, C::kWithinPlan, {}, false, {true, false}},
      {2, 1, 1, 5, k, C::kWithinPlan, {}, false, {false, false}},
      {1, 0, 0, 1, l, C::kOverPlan, 2, false, {true, true}},
      {1, 0, 0, 1, l, C::kOverPlan, 2, true, {false, false}},
      {1, 0, 0, 1, l, C::kOverPlan, 1, false, {false, false}},
      {3, 0, 1, 0, l, C::kWithinPlan, {}, false, {true, false}},
  };
  int i = 0;
  for (const Case& c : cases)
    EXPECT_EQ(FCOUNT_VOL(c.kind, c.tariff, c.choice, c.over_mz, c.place, c.purpose, c.pr_nov, c.without), c.want)
        << "case " << i++;
}

// Each call appends a row, so three calls leave three. By default the numbers start at the second
// cell; with 3 as the last argument the second cell is text as well and the third is the number 0.
TEST(EmptyRows, TextRowAndNumericRowWithBlankNameCells) {
  std::vector<reports::Row> rows;
  STREMPTYC(rows, 3);
  STREMPTYN(rows, 4);
  STREMPTYN(rows, 4, 3);
  ASSERT_EQ(rows.size(), 3u);
  for (const Value& v : rows[0]) EXPECT_EQ(v.str(), "");
  EXPECT_TRUE(rows[1][0].is_string());
  EXPECT_TRUE(rows[1][1].is_number());
  EXPECT_TRUE(rows[2][1].is_string());
  EXPECT_EQ(rows[2][2].num(), 0);
}

}  // namespace
}  // namespace lorgis::import
