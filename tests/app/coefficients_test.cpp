#include "app/coefficients.h"

#include <gtest/gtest.h>

#include "lookup_fixture.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::app {
namespace {

using testing::D;
using xbase::Date;
using xbase::Value;

class Coefficients : public testing::LookupFixture {
 protected:
  void SetUp() override {
    lpu = &table("LPU", {{"NPP", 'N', 4, 0}, {"NPPPREV", 'N', 4, 0}, {"NAME", 'C', 40, 0}},
                 {{Value(27), Value(0), Value("Territory")}, {Value(100), Value(27), Value("Hospital")},
                  {Value(101), Value(27), Value("Own row")}},
                 {"STR(NPP,4)"});
    auto k = [](int code, double out, double hosp, double rean) {
      return Row{Value(2024), Value(3), Value(code), Value(out), Value(hosp), Value(rean)};
    };
    koeff = &table("KOEFF",
                   {{"YEAR", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"COD_TER", 'N', 4, 0}, {"KOEFF", 'N', 6, 3},
                    {"KOEFFS", 'N', 6, 3}, {"KOEFFR", 'N', 6, 3}},
                   {k(27, 1.1, 1.2, 1.3), k(101, 1, 1.05, 1)}, {"STR(COD_TER,4) + STR(YEAR,4) + STR(MONTH,2)"});
    auto f = [](int mo, int place, std::string_view purpose, const char* tag, int care, double v) {
      return Row{Value(2024), Value(3), Value(mo), Value(place), Value(purpose), Value(tag), Value(care), Value(v)};
    };
    kft = &table("KFT",
                 {{"YEAR", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"NPPLPU", 'N', 4, 0}, {"PLACE", 'N', 2, 0},
                  {"PURPOSE", 'C', 2, 0}, {"PARAM_EX", 'C', 15, 0}, {"TYP_CARE", 'N', 1, 0}, {"KOEFF", 'N', 5, 3}},
                 {f(0, 10, "19", "", 0, 0.9), f(0, 5, "К"_cp, "", 0, 1.5), f(100, 5, "К"_cp, "", 0, 1.6),
                  f(0, 1, "", "", 0, 1.0)},
                 {"STR(YEAR,4) + STR(MONTH,2) + STR(NPPLPU,4) + STR(PLACE,2) + PADR(PURPOSE,2) + PADR(PARAM_EX,15) + "
                  "STR(TYP_CARE,1)"});
  }
  Result<KoefParts> parts(int mo, int place, std::string_view purpose = " ") {
    CoefficientTables t{*lpu, *koeff, *kft};
    return GETKOEF_PARTS(t, settings, 2024, mo, 3, place, purpose);
  }
  storage::WorkArea *lpu = nullptr, *koeff = nullptr, *kft = nullptr;
  AppSettings settings;
};

TEST_F(Coefficients, TerritorialPartComesFromTheTerritory) {
  ASSERT_TRUE(lpu->go_to(3).ok());
  EXPECT_EQ(*parts(100, 1), (KoefParts{1.1, 1, 1}));
  EXPECT_EQ(lpu->recno(), 3u);
  // Own row of 1 for outpatient care does not count: the territory decides.
  EXPECT_EQ(*parts(101, 1), (KoefParts{1.1, 1, 1}));
  // Hospital place: the МО's own hospital value, reanimation from above,
  // returned as 1 outside the reanimation window.
  EXPECT_EQ(*parts(101, 4), (KoefParts{1.05, 1, 1}));
}

TEST_F(Coefficients, PlaceTenHasNoTerritorialPart) {
  EXPECT_EQ(*parts(100, 10, "19"), (KoefParts{1, 0.9, 1}));
  CoefficientTables t{*lpu, *koeff, *kft};
  EXPECT_DOUBLE_EQ(*GETKOEF(t, settings, 2024, 100, 3, 10, "19"), 0.9);
}

TEST_F(Coefficients, TariffPartOfTheMoBeforeTheAllMoRow) {
  EXPECT_EQ(parts(100, 5, "К"_cp)->tariff, 1.6);
  EXPECT_EQ(parts(101, 5, "К"_cp)->tariff, 1.5);
  EXPECT_EQ(parts(101, 5, "Д"_cp)->tariff, 1);
}

TEST_F(Coefficients, ReanimationInsideItsWindow) {
  settings.CBEGSUMKOEF = "200601";
  settings.CBEG9K = "202512";
  EXPECT_EQ(*parts(100, 5, "К"_cp), (KoefParts{1.2, 1.6, 1.3}));
  CoefficientTables t{*lpu, *koeff, *kft};
  EXPECT_NEAR(*GETKOEF(t, settings, 2024, 100, 3, 5, "К"_cp), 1.2 * 1.6 * 1.3, 1e-12);
}

TEST_F(Coefficients, ExpertiseTableOfAMonth) {
  auto& plac = table("PLAC", {{"PLACE", 'N', 2, 0}, {"COMMENT", 'C', 20, 0}},
                     {{Value(5), Value("Hospital")}, {Value(10), Value("Paraclinic")}}, {"STR(PLACE,2)"});
  CoefficientTables t{*lpu, *koeff, *kft};
  auto none = DEFKOEFF(t, plac, settings, 100, 4, "202403");
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
  auto hospital = DEFKOEFF(t, plac, settings, 100, 2, "202403");
  ASSERT_TRUE(hospital.ok());
  ASSERT_EQ(hospital->size(), 23u);
  const ExpertiseKoef& col5 = (*hospital)[4];
  EXPECT_NEAR(col5.value, 1.2 * 1.6, 1e-12);
  EXPECT_EQ(col5.factors, "1.2 * 1.6 = 1.92");
  EXPECT_EQ(col5.label, xbase::padr("КС без к/кур."_cp, 24));
  EXPECT_EQ((*hospital)[0].value, 1);  // a column the kind does not use
  EXPECT_EQ((*hospital)[0].label, "");
}

TEST(CoefficientColumns, PlacePurposeOfAColumn) {
  struct Case {
    int column;
    const char* period;
    PlacePurpose expected;
  } cases[] = {
      {5, "201206", {5, " ", " ", 0}},
      {5, "201207", {5, std::string("К"_cp), " ", 0}},
      {15, "201207", {15, std::string("К"_cp), " ", 0}},
      {11, "201501", {5, std::string("Д"_cp), " ", 0}},
      {13, "201401", {10, "19", " ", 0}},
      {16, "201501", {6, " ", "{DIAL=1}", 0}},
      {19, "201501", {5, std::string("К"_cp), " ", 1}},
      {20, "201501", {5, std::string("К"_cp), "{BEREM=1}", 0}},
      {23, "201501", {5, std::string("Д"_cp), "{DIAL=2}", 0}},
      {7, "201501", {7, " ", " ", 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(FPLACPURP(c.column, c.period), c.expected) << c.column << " " << c.period;
}

TEST(CoefficientColumns, CoefficientAsText) {
  EXPECT_EQ(FSAYKOEFF({1.05, 5, 3}), "1.05");
  EXPECT_EQ(FSAYKOEFF({1.0, 5, 3}), "1");
  EXPECT_EQ(FSAYKOEFF({0.875, 5, 3}), "0.875");
}

class Indexation : public testing::LookupFixture {
 protected:
  void SetUp() override {
    auto r = [](int id, int typ, int typ2, int usl, int mo, const char* lvl, double k1, double k2, double k,
                const char* comment, const char* b, const char* e) {
      return Row{Value(id), Value(typ), Value(typ2), Value(usl), Value(mo), Value(lvl), Value(k1), Value(k2),
                 Value(k), Value(""), Value(comment), Value(D(b)), Value(e[0] ? D(e) : Date())};
    };
    koef = &table("KOEF",
                  {{"ID", 'N', 4, 0}, {"TYP", 'N', 2, 0}, {"TYP2", 'N', 2, 0}, {"USL_OK", 'N', 1, 0},
                   {"COD_LPU", 'N', 4, 0}, {"LVL", 'C', 3, 0}, {"KOEF1", 'N', 10, 5}, {"KOEF2", 'N', 10, 5},
                   {"KOEF", 'N', 10, 5}, {"PARAM_EX", 'C', 60, 0}, {"COMMENT", 'C', 60, 0}, {"DATEBEG", 'D', 8, 0},
                   {"DATEEND", 'D', 8, 0}},
                  {
                      r(1, 1, 0, 2, 100, "3  ", 1.1, 1.2, 0, "Level", "01.01.2024", ""),
                      r(2, 1, 0, 2, 0, "3  ", 1.0, 1.3, 0, "Level all", "01.01.2024", ""),
                      r(3, 2, 5, 2, 0, "   ", 0, 0, 1.4, "General", "01.01.2024", "31.03.2024"),
                      r(4, 2, 5, 2, 100, "   ", 0, 0, 1.5, "General own", "01.01.2024", ""),
                      r(5, 3, 5, 2, 0, "   ", 0, 0, 1.6, "Late", "01.05.2024", ""),
                  },
                  {"STR(TYP,2) + STR(TYP2,2) + STR(USL_OK,1) + STR(COD_LPU,4) + LVL + DTOS(DATEBEG)", "STR(ID,4)"});
  }
  storage::WorkArea* koef = nullptr;
};

TEST_F(Indexation, ValidCoefficientsOfAnMoAndKind) {
  std::vector<LevelEntry> levels{{2, "3.0", 2, 0, 0}, {2, "   ", 3, 0, 0}, {2, "   ", 4, 0, 0}};
  auto p = DEFKOEF16(*koef, 100, 1, "202403", levels);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->period, "202403");
  ASSERT_EQ(p->entries.size(), 3u);
  EXPECT_EQ(p->entries[0].id, 1);  // the МО's own level row: the all-МО one is skipped
  EXPECT_NEAR(p->entries[0].value, 1.32, 1e-9);
  EXPECT_EQ(p->entries[0].factor_text, "1.1*1.2");
  EXPECT_EQ(p->entries[0].comment, std::string("Level (МО 2 уровня, 3 ур./подур. оказания МП)"_cp));
  EXPECT_EQ(p->entries[1].id, 4);  // general coefficients: the МО's and every МО's
  EXPECT_EQ(p->entries[2].id, 3);
  auto april = DEFKOEF16(*koef, 100, 1, "202404", levels);
  EXPECT_EQ(april->entries.size(), 2u);
  auto none = DEFKOEF16(*koef, 100, 3, "202403", levels);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none->period, "202403");
  EXPECT_TRUE(none->entries.empty());
}

TEST_F(Indexation, ProtocolLinesOfUsedCoefficients) {
  std::vector<LevelEntry> levels{{2, "3.0", 2, 0, 0}};
  auto p = DEFKOEF16(*koef, 100, 1, "202403", levels);
  ASSERT_TRUE(p.ok());
  std::vector<KoefPeriod> akoeff{*p};
  std::vector<std::string> lines;
  PPRINTKOEF(lines, akoeff);
  EXPECT_TRUE(lines.empty());
  akoeff[0].entries[0].used = true;
  akoeff[0].entries[1].used = true;
  PPRINTKOEF(lines, akoeff);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "", std::string("Данные были приняты со следующими коэффициентами индексации:"_cp),
                       std::string("Март, 2024"_cp),
                       std::string("- Level (МО 2 уровня, 3 ур./подур. оказания МП) 1.32 (1.1*1.2)"_cp),
                       "- General own 1.5"}));
}

TEST_F(Indexation, SumOfARecordsCoefficientsOfOneGroup) {
  auto sum = FDEFZ_SL(*koef, "3~1.4_4~1.5_1~1.32_4~0.5_9~2", 5);
  ASSERT_TRUE(sum.ok());
  EXPECT_NEAR(*sum, 1.4 + 1.5 + 0.5, 1e-9);
  EXPECT_EQ(koef->order(), 1);
}

// The groups read once answer every list as the seeks of the table do, a
// second row of an id included (the seek meets the first); the table's
// position and order stay.
TEST_F(Indexation, GroupsReadOnceAnswerAsTheTable) {
  ASSERT_TRUE(koef->append().ok() && koef->put("ID", Value(3)).ok() && koef->put("TYP2", Value(7)).ok() &&
              koef->commit().ok());
  ASSERT_TRUE(koef->set_order(1).ok() && koef->go_to(2).ok());
  auto groups = KoefGroups::build(*koef);
  ASSERT_TRUE(groups.ok());
  EXPECT_EQ(koef->order(), 1);
  EXPECT_EQ(koef->recno(), 2u);
  const std::pair<const char*, int> asks[] = {
      {"3~1.4_4~1.5_1~1.32_4~0.5_9~2", 5}, {"3~2_1~1.32", 7}, {"1~1.1_2~1.2", 0}, {"", 5}, {"x~3_3", 5}, {"9~1", 5},
  };
  for (const auto& [list, typ2] : asks) {
    auto seeks = FDEFZ_SL(*koef, list, typ2);
    ASSERT_TRUE(seeks.ok());
    EXPECT_DOUBLE_EQ(groups->sum(list, typ2), *seeks) << list << " " << typ2;
  }
  EXPECT_NEAR(groups->sum("3~1.4_4~1.5_1~1.32_4~0.5_9~2", 5), 1.4 + 1.5 + 0.5, 1e-9);
}

}  // namespace
}  // namespace lorgis::app
