// The insurers' withheld sums on the polyclinic certificate from 2015: which
// records a call takes by VIDSTAC, VID and the side, and where they go.
#include "certificates/sums/withheld_sums.h"

#include <gtest/gtest.h>

#include "certificates/engine/slots.h"
#include "engine_fixture.h"

namespace lorgis::certificates {
namespace {

using testing::Value;

// Each test writes SUMSMO records with records(), sets up a call, runs FILLSUMSMO through fill()
// and checks which side received rows and in which slots the sums landed. records() has to come
// first, because fill() dereferences sumsmo, which is null until then.
class WithheldFrom2015 : public testing::EngineFixture {
 protected:
  // A record: STAC, TYP_STAC, insurer, MEE, DOLGPREVFD, DOLGPREPAR, DELDOLGFD.
  struct Rec {
    int stac, typ, smo;
    // The defaults let a test list only the sums it needs: {9, 0, 12, 100} is a MEE of 100 with no
    // debts.
    double mee, debt_fd = 0, debt_par = 0, deleted = 0;
  };
  void records(int year, const std::vector<Rec>& recs) {
    std::vector<testing::Row> rows;
    // The values follow the column order of the table below, not that of Rec. POP is fixed at 2
    // and smo fills both SMOFIN and SMO, so insurer 12 is looked up as "12_2_ 12".
    for (const Rec& r : recs)
      rows.push_back({Value(year), Value(101), Value(3), Value(r.stac), Value(r.typ), Value(2), Value(r.smo),
                      Value(r.smo), Value(r.debt_fd), Value(r.debt_par), Value(r.mee), Value(r.deleted)});
    sumsmo = &table("SUMSMO", "SUMSMO",
                    {{"YEAR", 'N', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"STAC", 'N', 1, 0},
                     {"TYP_STAC", 'N', 1, 0}, {"POP", 'N', 1, 0}, {"SMOFIN", 'N', 2, 0}, {"SMO", 'N', 3, 0},
                     {"DOLGPREVFD", 'N', 14, 2}, {"DOLGPREPAR", 'N', 14, 2}, {"MEE", 'N', 14, 2},
                     {"DELDOLGFD", 'N', 14, 2}},
                    rows,
                    {"STR(YEAR,4) + STR(NPPLPU,4) + STR(MONTH,2) + STR(STAC,1) + STR(TYP_STAC,1) + STR(POP,1) + "
                     "STR(SMOFIN,2) + STR(SMO,3)"});
  }
  // The result starts empty on every call, so sums from an earlier fill cannot add up. A failed
  // status is reported with EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  CertTable fill(const WithheldSumsCall& c) {
    CertTable t;
    CertRow tmpl = FMASNULL(Layout::kPolyclinic);
    tmpl.add_working_slots();
    EXPECT_TRUE(FILLSUMSMO(*sumsmo, c, t, tmpl, nullptr).ok());
    return t;
  }
  // The organisation 101 and month 3 match what records() writes; the year must be the one given
  // there. For 2016 the period is "201603".
  static WithheldSumsCall call(int year) {
    WithheldSumsCall c;
    c.year = year;
    c.period = std::to_string(year) + "03";
    c.mo = 101;
    c.month = 3;
    return c;
  }
  storage::WorkArea* sumsmo = nullptr;
};

TEST_F(WithheldFrom2015, ExpertControlByCareSourceAndSide) {
  records(2016, {{9, 0, 12, 100}, {9, 2, 15, 40}, {9, 1, 39, 7}, {0, 0, 12, 999}});
  using namespace poly;
  struct Case {
    int vidatt, vidstac, vid;
    int side;  // the side that gets the rows, 0 none
    Fixed row12, row15, over_base15;
  };
  // VIDSTAC 3 leaves just the TYP_STAC 2 record (insurer 15, 40), while 1 and 4 leave the TYP_STAC
  // 0 record (insurer 12, 100). The 40 counts as over base only when VIDSTAC is 0. The STAC 0
  // record's 999 must not show up in any case.
  const Case cases[] = {
      {1, 0, 0, 2, units(100), units(40), units(40)},
      {1, 3, 0, 2, 0, units(40), 0},
      {1, 1, 0, 2, units(100), 0, 0},
      {1, 4, 0, 2, units(100), 0, 0},
      {1, 2, 0, 0, 0, 0, 0},
      {2, 0, 0, 1, units(100), units(40), units(40)},
      {3, 0, 0, 0, 0, 0, 0},
      // Form 10's polyclinic takes no deductions.
      {1, 0, 1, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    WithheldSumsCall c = call(2016);
    c.vidatt = k.vidatt;
    c.vidstac = k.vidstac;
    c.vid = k.vid;
    const std::string what = std::to_string(k.vidatt) + " " + std::to_string(k.vidstac) + " " + std::to_string(k.vid);
    CertTable t = fill(c);
    if (k.side == 0) {
      EXPECT_TRUE(t.empty()) << what;
      continue;
    }
    // 3 - side is the opposite side: 1 for 2 and 2 for 1.
    EXPECT_TRUE(t.side(3 - k.side).empty()) << what;
    // Starting from zero lets an expected 0 stand for an insurer without a row.
    Fixed got12 = 0, got15 = 0, over15 = 0;
    for (const CertRow& r : t.side(k.side)) {
      if (r.key == "12_2_ 12") got12 = r[kExpertControl];
      if (r.key == "15_2_ 15") got15 = r[kExpertControl], over15 = r[kOverBaseDeductions];
      // TYP_STAC 1 (high-tech care) comes only with all care sources.
      if (r.key == "39_2_ 39") {
        EXPECT_EQ(k.vidstac, 0) << what;
      }
    }
    EXPECT_EQ(got12, k.row12) << what;
    EXPECT_EQ(got15, k.row15) << what;
    EXPECT_EQ(over15, k.over_base15) << what;
  }
}

TEST_F(WithheldFrom2015, FundHolderDebtsAndParaclinic) {
  // The first record holds a debt of 300 and a deletion of 25, the last a MEE of 11 and a
  // paraclinic debt of 70 under STAC 2.
  records(2017, {{9, 0, 12, 0, 300, 0, 25}, {9, 0, 15, 0, -5, 0, 0}, {2, 0, 12, 11, 0, 70}});
  using namespace poly;
  WithheldSumsCall c = call(2017);
  c.vidatt = 2;
  c.fund_holder = true;
  c.vid = 1;
  CertTable t = fill(c);
  // Three rows for two insurers: index 0 precedes them, 12 is at 1 and 15 at 2.
  ASSERT_EQ(t.side(1).size(), 3u);
  EXPECT_EQ(t.side(1)[1][kPreviousDebt], units(300));
  EXPECT_EQ(t.side(1)[1][kReimbursed], units(25));
  // A negative debt is not carried, the row is still made.
  EXPECT_EQ(t.side(1)[2][kPreviousDebt], 0);
  EXPECT_EQ(t.side(1)[1][kParaclinicDebt], 0);
  // The combined report with paraclinic care: the paraclinic records too.
  c.vid = 14;
  t = fill(c);
  EXPECT_EQ(t.side(1)[1][kExpertControl], units(11));
  EXPECT_EQ(t.side(1)[1][kParaclinicDebt], units(70));
  c.paraclinic = false;
  t = fill(c);
  EXPECT_EQ(t.side(1)[1][kParaclinicDebt], 0);
}

TEST_F(WithheldFrom2015, From2020OnlyWithStatementsOrParaclinicCare) {
  records(2021, {{9, 0, 12, 100}, {2, 0, 12, 30}});
  using namespace poly;
  WithheldSumsCall c = call(2021);
  c.vid = 14;
  c.paraclinic = false;
  EXPECT_TRUE(fill(c).empty());
  c.has_statements = true;
  CertTable t = fill(c);
  ASSERT_EQ(t.side(2).size(), 2u);
  // Statements alone bring in the STAC 9 record; the 30 under STAC 2 stays out.
  EXPECT_EQ(t.side(2)[1][kExpertControl], units(100));
  // Paraclinic care with additional financing adds the STAC 2 records.
  c.paraclinic = true;
  c.extra_financing = true;
  t = fill(c);
  // 100 + 30 = 130, of which only the STAC 2 part goes to the over-base slot.
  EXPECT_EQ(t.side(2)[1][kExpertControl], units(130));
  EXPECT_EQ(t.side(2)[1][kOverBaseDeductions], units(30));
}

TEST_F(WithheldFrom2015, HospitalAndAmbulanceTakeNothing) {
  // Both records match the call's organisation, year and month and carry a sum, yet neither kind
  // may produce a row.
  records(2015, {{1, 0, 12, 100}, {3, 0, 12, 100}});
  for (int kind : {2, 4}) {
    WithheldSumsCall c = call(2015);
    c.kind = kind;
    EXPECT_TRUE(fill(c).empty()) << kind;
  }
}

}  // namespace
}  // namespace lorgis::certificates
