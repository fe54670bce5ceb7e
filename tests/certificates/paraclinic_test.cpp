// Paraclinic rows on the certificates: whether a call reads PAR, where a
// row's sum goes by kind, year, purpose and programme, the settlement, and
// an МО month of the paraclinic certificate through the engine.
#include "certificates/sums/paraclinic_sums.h"

#include <gtest/gtest.h>

#include "certificates/engine/engine.h"
#include "common/golden_bytes.h"
#include "engine_fixture.h"

namespace lorgis::certificates {
namespace {

using testing::EngineFixture;
using testing::Value;

// One call and the answer expected of paraclinic_read. year and attachment go to the
// ParaclinicCall, the other inputs to the EngineCall it points to. The table fills the fields by
// position, so a field inserted here shifts the values of the cases below.
struct ReadCase {
  int year, kind, vid, vidatt, attachment, filter;
  bool paraclinic, read;
};

TEST(Paraclinic, WhichCallsReadPar) {
  // Neighbouring cases show where the answer turns. In 2016 kind 1 reads PAR with vid 14 and
  // vidatt 2 but not with vid 0 and vidatt 1; in 2020 kind 2 reads it with vid 2 but not with vid
  // 1, and kind 3 reads it with filter 3 but not with 2 or 9. The last case turns paraclinic off.
  const ReadCase cases[] = {
      {2010, 1, 0, 1, 1, 0, true, true},    {2010, 3, 0, 1, 1, 0, true, false},
      {2015, 3, 0, 1, 1, 0, true, true},    {2016, 1, 0, 1, 1, 0, true, false},
      {2016, 1, 14, 2, 1, 0, true, true},   {2020, 1, 1, 1, 1, 0, true, true},
      {2020, 2, 1, 1, 1, 0, true, false},   {2020, 2, 2, 1, 1, 0, true, true},
      {2020, 3, 0, 2, 2, 0, true, false},   {2020, 3, 0, 1, 1, 2, true, false},
      {2020, 3, 0, 1, 1, 3, true, true},    {2020, 3, 0, 1, 1, 9, true, false},
      {2020, 3, 0, 1, 1, 0, false, false},
  };
  for (const ReadCase& c : cases) {
    // Both objects are built anew for each case, so no field set for one case reaches the next. p
    // keeps the address of call, which must therefore outlive it.
    EngineCall call;
    call.kind = c.kind;
    call.vid = c.vid;
    call.vidatt = c.vidatt;
    call.filter = c.filter;
    call.paraclinic = c.paraclinic;
    ParaclinicCall p;
    p.call = &call;
    p.year = c.year;
    p.attachment = c.attachment;
    EXPECT_EQ(paraclinic_read(p), c.read) << c.year << " kind " << c.kind << " vid " << c.vid << " filter " << c.filter;
  }
}

// One row routed into a fresh table; returns the financing row.
struct Routed {
  CertTable table;
  // Needs side 2 to hold at least one row. A test that expects no row must look at the table
  // itself, as ARowWithoutASumMakesNoRow does.
  const CertRow& row() const { return table.side(2).back(); }
};

// Calls route_paraclinic directly, without the engine, for March of МО 101. v is taken by value:
// the month and МО written into it below match those of p and leave the caller's row as it was, so
// a test need not set them.
Routed route(int year, int kind, int filter, ParaclinicValues v, Layout layout, bool volume = true) {
  EngineCall call;
  call.kind = kind;
  call.filter = filter;
  call.month = 3;
  call.mo_name = "MO 101";
  ParaclinicCall p;
  p.call = &call;
  p.year = year;
  p.period = std::to_string(year) + "03";
  p.mo = 101;
  p.nbeg = p.nend = 3;
  CertRow tmpl = FMASNULL(layout);
  // The working slots must be in the template before it is handed to route_paraclinic; the
  // paraclinic layouts are passed as FMASNULL gives them.
  if (layout == Layout::kPolyclinic || layout == Layout::kHospitalA) tmpl.add_working_slots();
  Routed out;
  v.row.month = 3;
  v.row.npplpu = 101;
  route_paraclinic(p, v, 2, volume, out.table, tmpl, nullptr, nullptr);
  return out;
}

// Fills one population slot, pop[1], with equal summa and sum_k and a single visit. With a sum of
// 100 the expected strings tell money from counts: in "6=100 36=1" slot 6 holds the sum and slot
// 36 the visit.
ParaclinicValues row(const char* purpose, double sum, int stacionar = 0, int over_base = 0, int doctor = 1) {
  ParaclinicValues v;
  v.row.purpose = purpose;
  v.row.over_base = over_base;
  v.row.nppdoctor = doctor;
  v.stacionar = stacionar;
  v.row.pop[1].smofin = "12_2_12";
  v.row.pop[1].summa = v.row.pop[1].sum_k = to_fixed(sum);
  v.row.pop[1].visit = units(1);
  return v;
}

// The non-zero slots of a row as "k=v" in whole units.
std::string slots_of(const CertRow& r) {
  std::string out;
  // Slot 1 is left out, so the strings say nothing about it. holds(k) is tested before column(k)
  // is read. The division drops the fraction: a slot of 0.50 would print as "k=0", not vanish.
  for (int k = 2; k <= r.width(); ++k)
    if (r.holds(k) && r.column(k) != 0) out += (out.empty() ? "" : " ") + std::to_string(k) + "=" + std::to_string(r.column(k) / kOne);
  return out;
}

TEST(Paraclinic, KindThreeFrom2020ByPurposeAndSpeciality) {
  struct Case {
    int year, filter;
    const char* purpose;
    int stacionar, over_base, doctor;
    const char* slots;
  };
  // With filter 0 a row within the base programme adds to 11 and 20 and one over it to 19 and 20.
  // Purpose "22" of doctor 2778 goes to 4 and 9 in 2020 but to 10 in 2021. Over the base, "26"
  // goes to 13 for doctor 2822, and for doctor 1 to 14 with stacionar 0 or 18 with stacionar 1.
  const Case cases[] = {
      {2020, 0, "26", 0, 0, 1, "2=100 9=100 11=100 20=100"},
      {2020, 0, "27", 0, 0, 1, "3=100 9=100 11=100 20=100"},
      {2020, 0, "22", 0, 0, 2778, "4=100 9=100 11=100 20=100"},  // the exclusion starts in 2021
      {2021, 0, "22", 0, 0, 2778, "10=100 11=100 20=100"},
      {2021, 0, "23", 0, 0, 2767, "10=100 11=100 20=100"},
      {2021, 0, "28", 0, 0, 1, "10=100 11=100 20=100"},
      {2020, 0, "26", 0, 1, 2822, "13=100 19=100 20=100"},
      {2020, 0, "26", 0, 1, 1, "14=100 19=100 20=100"},
      {2020, 0, "26", 1, 1, 1, "18=100 19=100 20=100"},
      {2020, 0, "29", 0, 1, 1, "19=100 20=100"},  // an over-base purpose not listed: totals only
      {2020, 3, "30", 0, 1, 3300, "8=100 12=100"},
      {2020, 3, "26", 2, 1, 1, "11=100 12=100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + " " + c.purpose + " doctor " + std::to_string(c.doctor));
    // The layout must follow the filter: the total stands in slot 12 with filter 3 and in slot 20
    // with filter 0, so slot numbers of the two groups of cases cannot be compared.
    const Layout layout = c.filter == 3 ? Layout::kParaclinic14 : Layout::kParaclinic23;
    Routed r = route(c.year, 3, c.filter, row(c.purpose, 100, c.stacionar, c.over_base, c.doctor), layout);
    EXPECT_EQ(slots_of(r.row()), c.slots);
  }
}

TEST(Paraclinic, ARowWithoutASumMakesNoRow) {
  ParaclinicValues v = row("26", 0);
  // row() has set both sums to 0 and the visit to 1. Raising sum_k alone shows that summa decides:
  // neither sum_k nor a visit is enough to make a row.
  v.row.pop[1].sum_k = units(50);
  Routed r = route(2020, 3, 0, v, Layout::kParaclinic23);
  EXPECT_TRUE(r.table.empty());
}

TEST(Paraclinic, PolyclinicAndHospitalSlotsByEra) {
  struct Case {
    int year, kind, filter;
    const char* purpose;
    int stacionar, over_base;
    const char* slots;
  };
  // Purpose "20" of kind 1 fills slot 5 in 2012 and both 5 and 51 in 2016. For the hospital
  // stacionar picks the place: 1 gives 46, 2 gives 47. In the over-base case slots 2, 5 and 6 come
  // to -100 + 100 + 100 = 100, the row's sum once.
  const Case cases[] = {
      {2010, 1, 0, "18", 0, 0, "6=100 36=1"},
      {2010, 1, 0, "7 ", 0, 0, "7=100"},
      {2010, 2, 0, "19", 1, 0, "19=100"},
      {2012, 1, 0, "20", 0, 0, "5=100"},
      {2012, 1, 0, "17", 0, 0, "8=100"},
      {2012, 2, 0, "6 ", 1, 0, "20=100"},
      {2016, 1, 0, "20", 0, 0, "5=100 51=100"},
      {2016, 2, 0, "18", 2, 0, "16=100 47=100"},
      {2020, 1, 0, "24", 0, 0, "5=100 36=1 51=100"},
      // An over-base row with VIDSTAC 0 also shows in slot 6 and the over-base references.
      {2020, 1, 0, "24", 0, 1, "2=-100 5=100 6=100 36=1 51=100 55=100 56=1"},
      {2020, 2, 0, "24", 1, 0, "19=100 43=100 44=1 46=100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + " kind " + std::to_string(c.kind) + " " + c.purpose);
    const Layout layout = c.kind == 1 ? Layout::kPolyclinic : Layout::kHospitalA;
    Routed r = route(c.year, c.kind, c.filter, row(c.purpose, 100, c.stacionar, c.over_base), layout);
    EXPECT_EQ(slots_of(r.row()), c.slots);
  }
}

TEST(Paraclinic, SettlementPerEraAndFilter) {
  CertSide old{FMASNULL(Layout::kParaclinic4), FMASNULL(Layout::kParaclinic4), FMASNULL(Layout::kParaclinic4)};
  old[1].column(2) = units(100);
  old[1].column(3) = units(30);
  old[2].column(2) = units(50);
  // In 2019 slot 4 is slot 2 less slot 3: 100 - 30 = 70 and 50 - 0 = 50. Row 0 starts empty and
  // collects the rows below it: 100 + 50 = 150 and 70 + 50 = 120.
  PSPRPAR(old, 2019, 0);
  EXPECT_EQ(old[1].column(4), units(70));
  EXPECT_EQ(old[2].column(4), units(50));
  EXPECT_EQ(old[0].column(2), units(150));
  EXPECT_EQ(old[0].column(4), units(120));
  CertSide over{FMASNULL(Layout::kParaclinic14), FMASNULL(Layout::kParaclinic14)};
  over[1].column(12) = units(10);
  over[1].column(13) = units(4);
  // Filter 3 settles in slots of its own, 14 = 12 - 13, here 10 - 4 = 6. The check is on row 0, so
  // it covers the collecting too.
  PSPRPAR(over, 2021, 3);
  EXPECT_EQ(over[0].column(14), units(6));
  CertSide now{FMASNULL(Layout::kParaclinic23), FMASNULL(Layout::kParaclinic23)};
  now[1].column(20) = units(10);
  now[1].column(21) = units(1);
  // With filter 0 in 2021 the same step runs on slots 20 to 22: 10 - 1 = 9.
  PSPRPAR(now, 2021, 0);
  EXPECT_EQ(now[0].column(22), units(9));
}

class ParaclinicEngine : public EngineFixture {
 protected:
  // Creates SUMSMO with one deduction for МО 101 in March, the МО and month call() asks for.
  // SMOFIN 12, POP 2 and SMO 12 are the numbers of the row key "12_2_12". The index pads each
  // number to its field width, so keys of different records line up.
  void withheld(int year, double mee) {
    table("SUMSMO", "SUMSMO",
          {{"YEAR", 'N', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"STAC", 'N', 1, 0},
           {"TYP_STAC", 'N', 1, 0}, {"POP", 'N', 1, 0}, {"SMOFIN", 'N', 2, 0}, {"SMO", 'N', 2, 0},
           {"MEE", 'N', 14, 2}},
          {{Value(year), Value(101), Value(3), Value(2), Value(0), Value(2), Value(12), Value(12), Value(mee)}},
          {"STR(YEAR,4) + STR(NPPLPU,4) + STR(MONTH,2) + STR(STAC,1) + STR(TYP_STAC,1) + STR(POP,1) + "
           "STR(SMOFIN,2) + STR(SMO,2)"});
  }
  EngineCall call() {
    EngineCall c;
    c.kind = 3;
    c.mo = 101;
    c.mo_name = "MO 101";
    c.territory = "TER";
    c.month = 3;
    c.form = 10;
    return c;
  }
};

TEST_F(ParaclinicEngine, AnMoMonthOfTheParaclinicCertificate2020) {
  settings.CSETYEAR = "2020";
  places(3, {});
  // Without statements the sums in the golden file can come from PAR and SUMSMO alone. The March
  // rows of МО 101 within the base programme make 1200.5 + 800 + 99.25 = 2099.75; 7777 (April) and
  // 6666 (МО 202) would stand out in the dump if they got through.
  statements({});
  par({{.purpose = "26", .sum = 1200.5},
       {.purpose = "27", .key = " 3_2_ 3", .sum = 800},
       {.purpose = "28", .sum = 99.25},
       {.purpose = "26", .stacionar = 0, .over_base = 1, .doctor = 2822, .sum = 500},  // over the base programme
       {.month = 4, .purpose = "26", .sum = 7777},
       {.mo = 202, .purpose = "26", .sum = 6666}});
  withheld(2020, 150.75);
  auto t = run(call(), FMASNULL(Layout::kParaclinic23));
  ASSERT_TRUE(t.ok()) << t.error().describe();
  lorgis::testing::expect_golden_bytes(testing::dump(*t), "certificates", "engine_paraclinic_2020.txt");
  // PAR keeps its order and position.
  EXPECT_EQ(ws.find("PAR")->order(), 1);
}

TEST_F(ParaclinicEngine, BeforeTwentyTwentyTheCertificateHoldsSumDeductionsAndToPay) {
  settings.CSETYEAR = "2016";
  places(3, {});
  statements({});
  par({{.purpose = "26", .sum = 1000}});
  withheld(2016, 40);
  // The caller chooses the layout, so a test that changes the year across 2020 must change it as
  // well: kParaclinic4 here, kParaclinic23 for 2020.
  auto t = run(call(), FMASNULL(Layout::kParaclinic4));
  ASSERT_TRUE(t.ok()) << t.error().describe();
  // The row of MUT_FD 0 is not the paraclinic certificate's before 2020;
  // the deduction alone makes its row.
  lorgis::testing::expect_golden_bytes(testing::dump(*t), "certificates", "engine_paraclinic_2016.txt");
}

// The combined report of a fund-holder with its attached population: its
// own paraclinic rows on side 1, those it referred to another МО on side 2
// (negative, under the executor), and the over-base breakdown from 2015.
TEST_F(ParaclinicEngine, TheCombinedReportOfAFundHolder2016) {
  settings.CSETYEAR = "2016";
  fund_holder = true;
  places(1, {{1, {"Л "}}});
  statements({});
  // The row of МО 202 with lpu_from 101 is the referral: its 50 is expected as a negative sum on
  // side 2. The 100 is the fund-holder's own, and 999 must not appear.
  par({{.purpose = "20", .sum = 100},
       {.mo = 202, .purpose = "18", .lpu_from = 101, .stacionar = 3, .sum = 50},
       {.mo = 202, .purpose = "18", .lpu_from = 303, .sum = 999}});  // referred by another МО
  EngineCall c = call();
  c.kind = 1;
  // By the 2016 cases of WhichCallsReadPar, kind 1 reads PAR with vid 14 and vidatt 2, while with
  // vid 0 and vidatt 1 it would not.
  c.vid = 14;
  c.vidatt = 2;
  auto t = run(c, FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(t.ok()) << t.error().describe();
  lorgis::testing::expect_golden_bytes(testing::dump(*t), "certificates", "engine_paraclinic_fund_holder_2016.txt");
}

}  // namespace
}  // namespace lorgis::certificates
