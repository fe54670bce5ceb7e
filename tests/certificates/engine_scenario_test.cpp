// The certificate engine over small statement tables of one МО and month,
// per kind of care and era, dumped against golden files.
#include <gtest/gtest.h>

#include "common/golden_bytes.h"
#include "engine_fixture.h"

namespace lorgis::certificates {
namespace {

using testing::EngineFixture;
using testing::Ved;
using xbase::Date;
using xbase::Value;

class EngineScenario : public EngineFixture {
 protected:
  void polyclinic_places() { places(1, {{1, {"Л ", "П "}}, {2, {"Л ", "П "}}, {6, {"Д ", "Н "}}, {7, {"У "}}}); }
  void hospital_places() { places(2, {{5, {"К ", "Д "}}, {14, {"К "}}, {6, {"Д "}}}); }
  void golden(const CertTable& t, const std::string& name) {
    lorgis::testing::expect_golden_bytes(testing::dump(t), "certificates", name);
  }
  EngineCall call(int kind) {
    EngineCall c;
    c.kind = kind;
    c.mo = 101;
    c.mo_name = "MO 101";
    c.territory = "TER";
    c.month = 3;
    return c;
  }
};

std::vector<Ved> polyclinic_rows() {
  return {
      {.place = 1, .purpose = "Л ", .key1 = " 3_1_ 3", .visit1 = 2, .sum1 = 100.4, .key = "12_2_12", .visit = 3,
       .sum = 200.3},
      {.place = 1, .purpose = "П ", .key = "12_2_12", .visit = 1, .sum = 50},
      {.place = 7, .purpose = "У ", .key = "-1", .visit = 1, .sum = 30.6, .uet = 2},
      {.place = 6, .purpose = "Д ", .key = " 3_1_ 3", .visit = 1, .sum = 900.25},
      {.month = 4, .place = 1, .purpose = "Л ", .key = "12_2_12", .visit = 9, .sum = 9999},  // another month
      {.place = 1, .purpose = "Л ", .date_lech = Date::from_ymd(2008, 1, 1), .key = "12_2_12", .visit = 9,
       .sum = 8888},  // earlier care: data pass 2 only
  };
}

// The same rows by era: whole roubles and the debt columns before 2010,
// the dental deduction of all units before 2009 and of insured units
// after, kopecks and the final settlement from 2012, the polyclinic total
// (slot 44) from 2013.
TEST_F(EngineScenario, PolyclinicByEra) {
  polyclinic_places();
  for (const char* year : {"2008", "2010", "2015"}) {
    SCOPED_TRACE(year);
    settings.CSETYEAR = year;
    statements(polyclinic_rows());
    auto t = run(call(1), FMASNULL(Layout::kPolyclinic));
    ASSERT_TRUE(t.ok()) << t.error().describe();
    golden(*t, std::string("engine_polyclinic_") + year + ".txt");
    ASSERT_TRUE(ws.close("VED").ok());
  }
}

// 2020 with additional financing: a dental row over the base programme
// (OVER_BASE 8) shows its sum in slot 3, not in slot 2, and in the
// reference over the base programme (54, 55); a day-hospital oncology row
// over the base programme (OVER_BASE 10) in slots 72 and 73 and 55.
TEST_F(EngineScenario, Polyclinic2020OverTheBaseProgramme) {
  settings.CSETYEAR = "2020";
  polyclinic_places();
  std::vector<Ved> rows = polyclinic_rows();
  rows.push_back({.place = 7, .purpose = "У ", .key = "12_2_12", .visit = 1, .sum = 420.35, .uet = 4, .over_base = 8});
  rows.push_back({.place = 6, .purpose = "Д ", .key = "12_2_12", .visit = 2, .sum = 3100.5, .over_base = 10});
  statements(rows);
  EngineCall c = call(1);
  c.extra_financing = true;
  auto t = run(c, FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(t.ok()) << t.error().describe();
  golden(*t, "engine_polyclinic_2020_over_base.txt");
  // Without additional financing the over-base rows are not read: the
  // month is that of the other rows (the same in 2015 and 2020).
  auto plain = run(call(1), FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(plain.ok());
  golden(*plain, "engine_polyclinic_2015.txt");
}

TEST_F(EngineScenario, Polyclinic2012WithKopecksAndPassTwo) {
  settings.CSETYEAR = "2012";
  polyclinic_places();
  statements(polyclinic_rows());
  auto t = run(call(1), FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(t.ok());
  golden(*t, "engine_polyclinic_2012.txt");
  EngineCall second = call(1);
  second.pass = 2;
  auto earlier = run(second, FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(earlier.ok());
  golden(*earlier, "engine_polyclinic_2012_pass2.txt");
}

TEST_F(EngineScenario, Polyclinic2015ExecutorsOfAFundHolder) {
  settings.CSETYEAR = "2015";
  polyclinic_places();
  fund_holder = true;
  // МО 101 as provider (attachment pass 1) and МО 202's care of patients
  // attached to 101 (attachment pass 2).
  statements({{.mo = 101, .place = 1, .purpose = "Л ", .attach = 101, .key = "12_2_12", .visit = 2, .sum = 100},
              {.mo = 202, .place = 1, .purpose = "Л ", .attach = 101, .key = "12_2_12", .visit = 1, .sum = 40}});
  EngineCall c = call(1);
  c.vidatt = 2;
  auto t = run(c, FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(t.ok());
  golden(*t, "engine_polyclinic_2015_vidatt2.txt");
}

// The same rows by era: the sums of patients other than newborns and
// oncology (slot 15) until 2009, whole roubles before 2012, day-hospital
// cases before 201107 and bed-days after, the statement total in slot 17
// from 2018.
TEST_F(EngineScenario, HospitalByEra) {
  hospital_places();
  const std::vector<Ved> rows = {
      {.place = 5, .purpose = "К ", .nppdoctor = 1500, .key = " 3_2_ 3", .visit = 1, .sum = 20000.4, .bed_day = 9,
       .care = 2, .care_sum = 300},
      {.place = 5, .purpose = "К ", .nppdoctor = 2000, .key = "12_2_12", .visit = 2, .sum = 35000.3, .bed_day = 20},
      {.place = 14, .purpose = "К ", .key = "12_2_12", .visit = 1, .sum = 5000, .bed_day = 3},
      {.place = 6, .purpose = "Д ", .key = "-1", .visit = 1, .sum = 7000.5, .bed_day = 10},
  };
  settings.CNOVOROGD = "1500";
  for (const char* year : {"2008", "2010", "2012", "2020"}) {
    SCOPED_TRACE(year);
    settings.CSETYEAR = year;
    statements(rows);
    auto t = run(call(2), FMASNULL(Layout::kHospitalA));
    ASSERT_TRUE(t.ok());
    golden(*t, std::string("engine_hospital_") + year + ".txt");
    ASSERT_TRUE(ws.close("VED").ok());
  }
}

TEST_F(EngineScenario, AmbulanceReadsOnlyRowsWithATariffDate) {
  settings.CSETYEAR = "2016";
  places(4, {{20, {"С "}}});
  statements({{.place = 20, .purpose = "С ", .key = "12_2_12", .visit = 1, .sum = 2500, .date_tar = Date::from_ymd(2016, 1, 1)},
              {.place = 20, .purpose = "С ", .key = "12_2_12", .visit = 1, .sum = 9000}});
  auto t = run(call(4), FMASNULL(Layout::kAmbulance));
  ASSERT_TRUE(t.ok());
  golden(*t, "engine_ambulance_2016.txt");
  settings.CSETYEAR = "2015";  // before 2016 the ambulance reads nothing from the statements
  auto none = run(call(4), FMASNULL(Layout::kAmbulance));
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST_F(EngineScenario, NothingToPayGivesEmptySides) {
  settings.CSETYEAR = "2011";
  polyclinic_places();
  statements({{.month = 5, .key = "12_2_12", .visit = 1, .sum = 10}});
  auto t = run(call(1), FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(t.ok());
  EXPECT_TRUE(t->empty());
}

TEST_F(EngineScenario, JoiningContractsMakesOneRowPerInsurer) {
  settings.CSETYEAR = "2011";
  polyclinic_places();
  statements({{.key1 = " 3_1_ 3", .visit1 = 1, .sum1 = 10, .key = " 3_2_ 3", .visit = 1, .sum = 20},
              {.purpose = "П ", .key = "15_2_15", .visit = 1, .sum = 5}});
  EngineCall c = call(1);
  c.join_contracts = true;
  auto t = run(c, FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(t.ok());
  ASSERT_EQ(t->side(2).size(), 3u);
  EXPECT_EQ(t->side(2)[1].key, " 3");
  EXPECT_EQ(t->side(2)[1].financing_text, "INSURER 3");
  EXPECT_EQ(t->side(2)[1].column(2), units(30));
  EXPECT_EQ(t->side(2)[2].key, "15");
}

}  // namespace
}  // namespace lorgis::certificates

namespace lorgis::certificates {
namespace {

TEST_F(EngineScenario, WithheldSumsBefore2015GoOnTheirKeysRows) {
  settings.CSETYEAR = "2010";
  polyclinic_places();
  statements({{.key = "12_2_ 12", .visit = 1, .sum = 1000}});
  // An expert-control deduction of insurer 12 and an advance of insurer 15.
  table("SUMSMO", "SUMSMO",
        {{"YEAR", 'N', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"STAC", 'N', 1, 0},
         {"TYP_STAC", 'N', 1, 0}, {"POP", 'N', 1, 0}, {"SMOFIN", 'N', 2, 0}, {"SMO", 'N', 3, 0},
         {"FIN_FLOW", 'N', 2, 0}, {"PR_FINISH", 'N', 1, 0}, {"S_FACT", 'N', 14, 2}, {"AVANS", 'N', 14, 2},
         {"DOLGPREV", 'N', 14, 2}, {"DOLGPREVFD", 'N', 14, 2}, {"DOLGPREPAR", 'N', 14, 2}, {"MEE", 'N', 14, 2},
         {"NOPURP", 'N', 14, 2}, {"FSS", 'N', 14, 2}, {"FONDODER", 'N', 14, 2}, {"NOLICEN", 'N', 14, 2},
         {"DOPFIN", 'N', 14, 2}, {"DELDOLGFD", 'N', 14, 2}, {"NPPOPER", 'N', 3, 0}, {"DATEZAP", 'D', 8, 0},
         {"TIMEZAP", 'C', 8, 0}},
        {{Value(2010), Value(101), Value(3), Value(0), Value(0), Value(2), Value(12), Value(12), Value(1), Value(0),
          Value(0), Value(0), Value(0), Value(0), Value(0), Value(50.0)},
         {Value(2010), Value(101), Value(3), Value(0), Value(0), Value(2), Value(15), Value(15), Value(1), Value(0),
          Value(0), Value(200.0)}},
        {"STR(YEAR,4) + STR(NPPLPU,4) + STR(MONTH,2) + STR(STAC,1) + STR(TYP_STAC,1) + STR(POP,1) + STR(SMOFIN,2) + "
         "STR(SMO,3)"});
  auto t = run(call(1), FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(t.ok());
  golden(*t, "engine_polyclinic_2010_withheld.txt");
}

}  // namespace
}  // namespace lorgis::certificates

namespace lorgis::certificates {
namespace {

// A 2010 quarter end of an МО that is not a fund-holder: the surcharge of
// its methodology spread over the insured rows, the dental deduction above
// the quarter's plan on insurer 3's row, the other financing's row.
TEST_F(EngineScenario, Polyclinic2010SurchargeAndDentalDeduction) {
  settings.CSETYEAR = "2010";
  settings.CBEGATTACH = "200912";
  settings.CENDATTACH = "201012";
  polyclinic_places();
  statements({{.place = 1, .purpose = "Л ", .key = "12_2_12", .visit = 60, .sum = 6000},
              {.place = 1, .purpose = "П ", .key = " 3_2_ 3", .visit = 40, .sum = 4010},
              {.place = 1, .purpose = "Л ", .key = "-1", .visit = 5, .sum = 500},
              {.month = 1, .place = 7, .purpose = "У ", .key = " 3_2_ 3", .visit = 1, .sum = 300, .uet = 6},
              {.place = 7, .purpose = "У ", .key = " 3_2_ 3", .visit = 1, .sum = 330, .uet = 6}});
  table("PLANY", "PLANY", {{"YEAR", 'C', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"VISPOL", 'N', 9, 0}},
        {{Value("2010"), Value(101), Value(90)}}, {"YEAR + STR(NPPLPU,4)"});
  table("PLANM", "PLANM",
        {{"YEAR", 'C', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"VISPOL", 'N', 9, 0},
         {"UVP", 'N', 5, 1}, {"UET_ALL", 'N', 9, 2}},
        {{Value("2010"), Value(101), Value(1), Value(90), Value(10.0), Value(2.0)},
         {Value("2010"), Value(101), Value(3), Value(95), Value(10.0), Value(3.0)}},
        {"YEAR + STR(NPPLPU,4) + STR(MONTH,2)"});
  table("OTHER", "OTHER",
        {{"YEAR", 'C', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"SUM_MUN", 'N', 14, 2},
         {"SUM_ZDRAV", 'N', 14, 2}, {"SUM_PAR", 'N', 14, 2}},
        {{Value("2010"), Value(101), Value(3), Value(1000.0), Value(200.0), Value(0.0)}},
        {"YEAR + STR(NPPLPU,4) + STR(MONTH,2)"});
  auto t = run(call(1), FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(t.ok()) << t.error().describe();
  golden(*t, "engine_polyclinic_2010_surcharge.txt");
}

}  // namespace
}  // namespace lorgis::certificates

namespace lorgis::certificates {
namespace {

// The ambulance across the years its certificate changes: before 2013 only
// the withheld sums (its statements are not read before 2016, per-capita
// payments come from 2013); 2014 with the per-capita tariff and the
// regional part of VIDTAR 7, withheld sums still read; from 2016 the calls
// by speciality, the reference of calls over the plan, and no withheld
// sums from 2015; from 2023 the population CNT_PF and in 202411 with
// additional financing the federal indicator payments.
class AmbulanceScenario : public EngineScenario {
 protected:
  AmbulanceScenario() {
    places(4, {{20, {"С "}}});
    // Speciality 1 treats with thrombolysis.
    table("DOC", "DOC", {{"NPP", 'N', 4, 0}, {"PARAM_EX", 'C', 100, 0}},
          {{Value(1), Value("{TLT}")}, {Value(2), Value("")}}, {"STR(NPP,4)"});
    table("TARPF", "TARPF",
          {{"TYP", 'N', 2, 0}, {"COD_LPU", 'N', 4, 0}, {"DATE_TAR", 'D', 8, 0}, {"DATE_END", 'D', 8, 0},
           {"TARIF", 'N', 14, 2}},
          {{Value(1), Value(101), Value(Date::from_ymd(2013, 1, 1)), Value(Date()), Value(150.25)},
           {Value(5), Value(101), Value(Date::from_ymd(2013, 1, 1)), Value(Date()), Value(20.10)},
           {Value(10), Value(101), Value(Date::from_ymd(2024, 1, 1)), Value(Date()), Value(7.50)}},
          {"STR(TYP,2) + STR(COD_LPU,4) + DTOS(DATE_TAR)"});
    // Insurer 12's attached population of the МО in each month asked.
    std::vector<testing::Row> counts;
    for (auto [year, month] : {std::pair{2010, 3}, {2014, 3}, {2020, 3}, {2024, 11}})
      counts.push_back({Value(1), Value(Date::from_ymd(year, month, 1)), Value(101), Value(12), Value(1000.0),
                        Value(1200.5)});
    table("PCNT", "PCNT",
          {{"TYP", 'N', 2, 0}, {"DAT", 'D', 8, 0}, {"COD_LPU", 'N', 4, 0}, {"COD_SMO", 'N', 2, 0},
           {"CNT", 'N', 10, 0}, {"CNT_PF", 'N', 12, 1}},
          counts, {"STR(TYP,2) + LEFT(DTOS(DAT),6) + STR(COD_LPU,4) + STR(COD_SMO,2)"});
    // Insurer 15's deductions from the МО's ambulance (STAC 3) in March.
    std::vector<testing::Row> withheld;
    for (int year : {2010, 2014, 2020})
      withheld.push_back({Value(year), Value(101), Value(3), Value(3), Value(0), Value(2), Value(15), Value(15),
                          Value(1), Value(0), Value(0), Value(0), Value(0), Value(0), Value(0), Value(30.0),
                          Value(10.0), Value(20.0)});
    table("SUMSMO", "SUMSMO",
          {{"YEAR", 'N', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"STAC", 'N', 1, 0},
           {"TYP_STAC", 'N', 1, 0}, {"POP", 'N', 1, 0}, {"SMOFIN", 'N', 2, 0}, {"SMO", 'N', 3, 0},
           {"FIN_FLOW", 'N', 2, 0}, {"PR_FINISH", 'N', 1, 0}, {"S_FACT", 'N', 14, 2}, {"AVANS", 'N', 14, 2},
           {"DOLGPREV", 'N', 14, 2}, {"DOLGPREVFD", 'N', 14, 2}, {"DOLGPREPAR", 'N', 14, 2}, {"MEE", 'N', 14, 2},
           {"NOPURP", 'N', 14, 2}, {"FSS", 'N', 14, 2}},
          withheld,
          {"STR(YEAR,4) + STR(NPPLPU,4) + STR(MONTH,2) + STR(STAC,1) + STR(TYP_STAC,1) + STR(POP,1) + "
           "STR(SMOFIN,2) + STR(SMO,3)"});
  }

  // The month's calls: with thrombolysis, other, over the plan, without a
  // tariff date (never read) and re-submitted (another insurer).
  void calls(int year, int month) {
    const Date day = Date::from_ymd(year, month, 1);
    statements({{.month = month, .place = 20, .purpose = "С ", .nppdoctor = 1, .key = "12_2_12", .visit = 1,
                 .sum = 2500.4, .date_tar = day},
                {.month = month, .place = 20, .purpose = "С ", .nppdoctor = 2, .key = "12_2_12", .visit = 2,
                 .sum = 1800, .date_tar = day},
                {.month = month, .place = 20, .purpose = "С ", .nppdoctor = 2, .key = "12_2_12", .visit = 1,
                 .sum = 700, .date_tar = day, .over_mz = 1},
                {.month = month, .place = 20, .purpose = "С ", .nppdoctor = 2, .key = "12_2_12", .visit = 5,
                 .sum = 9000},
                {.month = month, .place = 20, .purpose = "С ", .nppdoctor = 2, .key = " 3_2_ 3", .visit = 1,
                 .sum = 300, .date_tar = day, .pr_nov = 2}});
    ASSERT_TRUE(ws.set_relation("VED", "DOC", "STR(NPPDOCTOR,4)").ok());
  }

  Result<CertTable> ambulance(int month, int vidtar, bool extra, int nbeg) {
    EngineCall c = call(4);
    c.month = month;
    c.vidtar = vidtar;
    c.vidmz = 0;  // within the plan: calls over it go to the reference
    c.extra_financing = extra;
    EngineEnv e = env();
    e.nbeg = nbeg;
    e.nend = month;
    return FSPRAVKA(e, {}, c, FMASNULL(Layout::kAmbulance));
  }
};

// Slots: 2 population, 3 per-capita sum, 4 calls with thrombolysis, 5 other
// calls, 6-8 deductions, 9 their total, 10 to pay (3 + 4 + 5 - 9), 11 the
// regional part, 12 the reference over the plan, 13 federal indicators.
//   2010 March: only insurer 15's deductions 10 + 20 + 30 = 60, to pay -60.
//   2014 March, VIDTAR 7: 1000 persons at 150.25 + 20.10 = 170.35, slot 3
//     170350, slot 11 20.10 x 1000 = 20100; insurer 15 as in 2010; total to
//     pay 170350 - 60 = 170290.
//   2020 March: 150.25 x 1000 = 150250; the thrombolysis call 2500.40 in 4,
//     the other 1800 in 5, the call over the plan 700 in 12 only, the
//     re-submitted call of insurer 3 in 5 (its first month); insurer 12 pays
//     150250 + 2500.40 + 1800 = 154550.40, insurer 3 300; SUMSMO not read.
//   2024 November with additional financing: CNT_PF 1200.5 x 150.25 =
//     180375.125, rounded 180375.13, plus 7.50 x 1200.5 = 9003.75 (slot 13)
//     gives slot 3 189378.88; insurer 12 pays 189378.88 + 4300.40 =
//     193679.28.
TEST_F(AmbulanceScenario, ByEra) {
  struct Era {
    int year, month, vidtar;
    bool extra;
    const char* golden;
  };
  for (const Era& era : {Era{2010, 3, 1, false, "engine_ambulance_2010.txt"},
                         Era{2014, 3, 7, false, "engine_ambulance_2014.txt"},
                         Era{2020, 3, 1, false, "engine_ambulance_2020.txt"},
                         Era{2024, 11, 1, true, "engine_ambulance_2024.txt"}}) {
    SCOPED_TRACE(era.year);
    settings.CSETYEAR = std::to_string(era.year);
    calls(era.year, era.month);
    const std::string file = dir + "/VED" + settings.CSETYEAR + ".dbf";
    const std::string before = lorgis::testing::file_bytes(file);
    auto t = ambulance(era.month, era.vidtar, era.extra, era.month);
    ASSERT_TRUE(t.ok()) << t.error().describe();
    golden(*t, era.golden);
    EXPECT_EQ(lorgis::testing::file_bytes(file), before) << "the statements are only read";
    ASSERT_TRUE(ws.close("VED").ok());
  }
}

// A quarter report (NBEG 1): no population count, and the re-submitted call
// counted in January is taken back from the reference in March:
// insurer 3's slot 5 300 and slot 12 -300.
TEST_F(AmbulanceScenario, QuarterTakesTheResubmittedCallBack) {
  settings.CSETYEAR = "2020";
  calls(2020, 3);
  auto t = ambulance(3, 1, false, 1);
  ASSERT_TRUE(t.ok());
  golden(*t, "engine_ambulance_2020_quarter.txt");
}

}  // namespace
}  // namespace lorgis::certificates

namespace lorgis::certificates {
namespace {

// January 2007 (before 200702 the methodology is computed for every data
// pass): МО 101's methodology increase 902 + 1003 + 2807 = 4712 (worked out
// slot by slot in MethodologyReading.IncreasesOfTheOldCoefficients, same
// rows and plans) is the total row's slot 12, the layout's first
// methodology column. The total of those months' layout is slot 13, which
// nothing fills before 200706, so no financing row gets a share: the total
// pays 21035 + 4712 = 25747 and the rows their statement sums (2000, 17135,
// 1900), which the debts of the rows (slot 23) add up to 21035. The final
// settlement (slot 21) is the sum to pay less the advance.
TEST_F(EngineScenario, MethodologyIncreaseOfJanuary2007) {
  settings.CSETYEAR = "2007";
  polyclinic_places();
  methodology_january_2007();
  EngineCall c = call(1);
  c.month = 1;
  EngineEnv e = env();
  e.nbeg = e.nend = 1;
  auto t = FSPRAVKA(e, {}, c, FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(t.ok()) << t.error().describe();
  golden(*t, "engine_polyclinic_2007_methodology.txt");
}

}  // namespace
}  // namespace lorgis::certificates
