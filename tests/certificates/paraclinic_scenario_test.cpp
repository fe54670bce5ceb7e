// МО months of the polyclinic and hospital certificates with paraclinic
// rows of PAR beside the statements, through the engine and dumped against
// golden files: the hospital's rows by era, 2024, and the programme
// certificates of 2011-2012, which read PAR only for the МО the rule names.
#include <gtest/gtest.h>

#include "common/golden_bytes.h"
#include "engine_fixture.h"

namespace lorgis::certificates {
namespace {

using testing::EngineFixture;
using testing::Par;
using testing::Ved;

class ParaclinicScenario : public EngineFixture {
 protected:
  EngineCall call(int kind, int mo = 101) {
    EngineCall c;
    c.kind = kind;
    c.vid = kind;
    c.mo = mo;
    c.mo_name = "MO " + std::to_string(mo);
    c.territory = "TER";
    c.month = 3;
    return c;
  }
  void golden(const CertTable& t, const std::string& name) {
    lorgis::testing::expect_golden_bytes(testing::dump(t), "certificates", name);
  }
};

// The hospital's paraclinic rows: before 2011 purpose "19" in slot 19;
// 2015 by purpose into slots 16-20 and by place into 46/47 (a referral
// row "20" and a polyclinic row are not the hospital's).
TEST_F(ParaclinicScenario, HospitalParaclinicRows2010And2015) {
  places(2, {{5, {"К "}}});
  const std::vector<Par> rows = {{.purpose = "19", .stacionar = 1, .sum = 400.4},
                                   {.purpose = "18", .stacionar = 1, .key = " 3_2_ 3", .sum = 250},
                                   {.purpose = "6 ", .stacionar = 2, .sum = 120.3},
                                   {.purpose = "20", .stacionar = 1, .sum = 999},
                                   {.purpose = "18", .stacionar = 0, .sum = 888}};
  for (const char* year : {"2010", "2015"}) {
    SCOPED_TRACE(year);
    settings.CSETYEAR = year;
    statements({{.place = 5, .purpose = "К ", .key = " 3_2_ 3", .visit = 1, .sum = 10000, .bed_day = 6}});
    par(rows);
    auto t = run(call(2), FMASNULL(Layout::kHospitalA));
    ASSERT_TRUE(t.ok()) << t.error().describe();
    golden(*t, std::string("engine_hospital_paraclinic_") + year + ".txt");
    ASSERT_TRUE(ws.close("VED").ok());
    ASSERT_TRUE(ws.close("PAR").ok());
  }
}

// 2024: the polyclinic takes PAR's polyclinic rows (slots 5, 36, 51), the
// hospital its hospital rows (19, 43, 44, 46), each beside its statements.
TEST_F(ParaclinicScenario, PolyclinicAndHospital2024) {
  settings.CSETYEAR = "2024";
  settings.CNOVOROGD = "1500";
  places(1, {{1, {"Л ", "П "}}, {7, {"У "}}});
  places(2, {{5, {"К "}}, {6, {"Д "}}});
  statements({{.place = 1, .purpose = "Л ", .key1 = " 3_1_ 3", .visit1 = 2, .sum1 = 1400.55, .key = "12_2_12",
               .visit = 3, .sum = 2100.45},
              {.place = 7, .purpose = "У ", .key = "-1", .visit = 1, .sum = 650.1, .uet = 3},
              {.place = 5, .purpose = "К ", .nppdoctor = 1500, .key = " 3_2_ 3", .visit = 1, .sum = 48000.2,
               .bed_day = 7},
              {.place = 6, .purpose = "Д ", .key = "12_2_12", .visit = 1, .sum = 21000.8, .bed_day = 10}});
  par({{.purpose = "26", .stacionar = 0, .visit = 2, .sum = 3100.7},
            {.purpose = "22", .stacionar = 1, .key = " 3_2_ 3", .sum = 1500.25},
            {.purpose = "23", .stacionar = 2, .sum = 700}});
  auto poly = run(call(1), FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(poly.ok()) << poly.error().describe();
  golden(*poly, "engine_polyclinic_2024.txt");
  auto hosp = run(call(2), FMASNULL(Layout::kHospitalA));
  ASSERT_TRUE(hosp.ok()) << hosp.error().describe();
  golden(*hosp, "engine_hospital_2024.txt");
}

// The programme certificates of 2011-2012 read PAR only for МО 410 (rule
// PAR_PROG): its referral rows "20"/"21" add the federal and territorial
// sums (ПМ) or the single-channel sum (ОКФ); other purposes are not theirs.
TEST_F(ParaclinicScenario, ProgrammesReadTheReferralRowsOfMo410) {
  places(1, {{1, {"Л "}}});
  const std::vector<Par> rows = {
      {.mo = 410, .purpose = "20", .sum = 500, .ff = 300.4, .tf = 199.6, .sngl = 500},
      {.mo = 410, .purpose = "21", .key = " 3_2_ 3", .sum = 100, .ff = 100, .sngl = 100.25},
      {.mo = 410, .purpose = "21", .over_mz = 3, .sum = 70, .ff = 70, .sngl = 70},  // outside the volumes: not used
      {.mo = 410, .purpose = "18", .sum = 900, .ff = 900, .sngl = 900},
      {.mo = 101, .purpose = "20", .sum = 800, .ff = 800, .sngl = 800}};
  struct Case {
    const char* year;
    Programme programme;
    Layout layout;
    const char* golden;
  };
  const Case cases[] = {
      {"2011", Programme::kPm, Layout::kPolyclinicPm, "engine_modernisation_paraclinic_2011.txt"},
      {"2012", Programme::kOkf, Layout::kPolyclinicOkf, "engine_single_channel_paraclinic_2012.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    settings.CSETYEAR = c.year;
    statements({});
    par(rows);
    EngineCall mo410 = call(1, 410);
    mo410.programme = c.programme;
    mo410.form = 10;
    auto t = run(mo410, FMASNULL(c.layout));
    ASSERT_TRUE(t.ok()) << t.error().describe();
    golden(*t, c.golden);
    // Another МО's referral rows are not the programme's.
    EngineCall other = call(1, 101);
    other.programme = c.programme;
    other.form = 10;
    auto none = run(other, FMASNULL(c.layout));
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
    ASSERT_TRUE(ws.close("VED").ok());
    ASSERT_TRUE(ws.close("PAR").ok());
  }
}

}  // namespace
}  // namespace lorgis::certificates
