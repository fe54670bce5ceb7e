// The expert review register on the certificates: the share by who gave
// the care, the rounding per line, card and header, the keys by period and
// the executor sub-rows.
#include "certificates/sums/expertise.h"

#include <gtest/gtest.h>

#include "certificates/engine/slots.h"
#include "engine_fixture.h"

namespace lorgis::certificates {
namespace {

using testing::EngineFixture;
using testing::Value;
using xbase::Date;

TEST(Expertise, ShareByWhoGaveTheCare) {
  const std::pair<int, Fixed> cases[] = {{0, 1000}, {1, 800}, {2, 1000}, {3, 700}, {4, 400},  {5, 500},
                                         {6, 200},  {7, 300}, {8, 1000}, {9, 100}, {10, 1000}, {-1, 1000}};
  for (auto [feldcher, share] : cases) EXPECT_EQ(MYPRVIEW(feldcher), share) << feldcher;
}

class ExpertiseRegister : public EngineFixture {
 protected:
  struct Header {
    int year, month, mo, attach, vid, stacionar, smo;
    double summa;
    int reestr;
  };
  struct Card {
    int reestr, npp;
    double summa, pd_all;
  };
  struct Line {
    int reestr, npp;
    Date end;
    int place;
    double tarif, colpos;
    int feldcher;
  };
  void registers(const std::vector<Header>& hs, const std::vector<Card>& cs, const std::vector<Line>& ls) {
    std::vector<testing::Row> h, c, l;
    for (const Header& x : hs)
      h.push_back({Value(x.year), Value(x.month), Value(x.mo), Value(x.attach), Value(x.vid), Value(x.stacionar),
                   Value(x.smo), Value(x.summa), Value(x.reestr)});
    for (const Card& x : cs) c.push_back({Value(x.reestr), Value(x.npp), Value(x.summa), Value(x.pd_all)});
    for (const Line& x : ls)
      l.push_back({Value(x.reestr), Value(x.npp), Value(x.end), Value(x.place), Value(x.tarif), Value(x.colpos),
                   Value(x.feldcher)});
    table("HEADER", "EXZ_HDR",
          {{"YEAR", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"COD_LPU", 'N', 4, 0}, {"ATTACH", 'N', 4, 0},
           {"VID", 'N', 2, 0}, {"STACIONAR", 'N', 1, 0}, {"COD_SMO", 'N', 2, 0}, {"SUMMA", 'N', 14, 2},
           {"N_REESTR", 'N', 8, 0}},
          h, {"STR(YEAR,4) + STR(MONTH,2) + STR(COD_LPU,4)", "STR(YEAR,4) + STR(MONTH,2) + STR(ATTACH,4)"});
    table("KARTA", "EXZ_KRT", {{"N_REESTR", 'N', 8, 0}, {"NPP", 'N', 5, 0}, {"SUMMA", 'N', 14, 2}, {"PD_ALL", 'N', 5, 2}},
          c, {"STR(N_REESTR,8)"});
    table("HISTORY", "EXZ_HST",
          {{"N_REESTR", 'N', 8, 0}, {"NPP", 'N', 5, 0}, {"DATE_END", 'D', 8, 0}, {"PLACE", 'N', 2, 0},
           {"TARIF", 'N', 12, 2}, {"COLPOS", 'N', 5, 0}, {"FELDCHER", 'N', 1, 0}},
          l, {"STR(N_REESTR,8) + STR(NPP,5)"});
  }
  ExpertiseCall call(int vidatt) {
    ExpertiseCall c;
    c.kind = 1;
    c.year = 2010;
    c.month = 3;
    c.mo = 101;
    c.mo_name = "MO 101";
    c.vidatt = vidatt;
    c.end_attach = "201012";
    c.coefficients = [this](int mo, int, const std::string& period) -> Result<std::vector<double>> {
      asked.push_back(std::to_string(mo) + " " + period);
      return std::vector<double>{1.0, 1.5};  // place 2 at 1.5
    };
    c.mo_name_of = [](int mo) { return "MO " + std::to_string(mo); };
    return c;
  }
  std::vector<std::string> asked;
};

TEST_F(ExpertiseRegister, AmountsRoundedPerLineCardAndHeader) {
  // February's register (the month before March) of МО 101: one header of
  // insurer 12 with two cards, one of them without a sum; a header of
  // another kind and one without a sum are left.
  registers({{2010, 2, 101, 0, 9, 0, 12, 500, 7},
             {2010, 2, 101, 0, 9, 1, 12, 500, 8},
             {2010, 2, 101, 0, 9, 0, 15, 0, 9},
             {2010, 3, 101, 0, 9, 0, 12, 500, 10}},
            {{7, 1, 100, 0.5}, {7, 2, 0, 1}, {8, 1, 100, 1}, {10, 1, 100, 1}},
            {{7, 1, Date::from_ymd(2010, 1, 20), 2, 10.01, 3, 1},  // 10.01 x 3 x 0.8 x 1.5 = 36.036 -> 36.04
             {7, 1, Date::from_ymd(2010, 2, 3), 1, 0.55, 1, 9},   // 0.055 -> 0.06 (line by line)
             {7, 2, Date::from_ymd(2010, 2, 3), 1, 1000, 1, 0},   // card without a sum
             {8, 1, Date::from_ymd(2010, 2, 3), 1, 999, 1, 0}});
  CertTable t;
  CertRow tmpl = FMASNULL(Layout::kPolyclinic);
  ASSERT_TRUE(FILLEXPERTIZ(ws, call(1), t, tmpl, nullptr).ok());
  ASSERT_EQ(t.side(2).size(), 2u);
  EXPECT_TRUE(t.side(1).empty());
  const CertRow& r = t.side(2)[1];
  // Before 201008 insurers other than 3 are keyed with population 0.
  EXPECT_EQ(r.key, "12_0_12");
  // Card: 36.10 x 0.5 = 18.05; the header to roubles: 18.
  EXPECT_EQ(r.column(17), units(18));
  EXPECT_TRUE(r.subrows.empty());
  EXPECT_EQ(asked, (std::vector<std::string>{"101 201001", "101 201002"}));  // once per month
}

TEST_F(ExpertiseRegister, KeysByPeriodAndExecutorSubRows) {
  registers({{2010, 9, 202, 101, 9, 0, 39, 500, 1}, {2010, 9, 203, 101, 9, 0, 3, 500, 2}},
            {{1, 1, 100, 1}, {2, 1, 100, 1}},
            {{1, 1, Date::from_ymd(2010, 9, 1), 1, 100.4, 1, 0}, {2, 1, Date::from_ymd(2010, 9, 1), 1, 50, 1, 0}});
  ExpertiseCall c = call(2);  // the headers of patients attached to МО 101
  c.month = 10;
  CertTable t;
  CertRow tmpl = FMASNULL(Layout::kPolyclinic);
  ASSERT_TRUE(FILLEXPERTIZ(ws, c, t, tmpl, nullptr).ok());
  ASSERT_EQ(t.side(2).size(), 3u);
  // From 201008 insurer 39 takes population 0, the others 2.
  EXPECT_EQ(t.side(2)[1].key, "39_0_39");
  EXPECT_EQ(t.side(2)[1].column(17), units(100));
  ASSERT_EQ(t.side(2)[1].subrows.size(), 1u);
  EXPECT_EQ(t.side(2)[1].subrows[0].other_mo, 202);
  EXPECT_EQ(t.side(2)[1].subrows[0].name, "MO 202");
  EXPECT_EQ(t.side(2)[1].subrows[0].column(17), units(100));
  EXPECT_EQ(t.side(2)[2].key, " 3_2_ 3");
  EXPECT_EQ(t.side(2)[2].column(17), units(50));
}

TEST_F(ExpertiseRegister, TheWindowsLastMonthReadsItsOwnRegisterAndJanuaryDecember) {
  registers({{2010, 12, 101, 0, 9, 1, 12, 500, 1}, {2009, 12, 101, 0, 9, 1, 12, 500, 2}},
            {{1, 1, 100, 1}, {2, 1, 100, 1}},
            {{1, 1, Date::from_ymd(2010, 12, 1), 1, 10, 1, 0}, {2, 1, Date::from_ymd(2009, 12, 1), 1, 20, 1, 0}});
  for (auto [month, year, expected] : {std::tuple{12, 2010, 10}, std::tuple{1, 2010, 20}}) {
    ExpertiseCall c = call(1);
    c.kind = 2;
    c.month = month;
    c.year = year;
    CertTable t;
    ASSERT_TRUE(FILLEXPERTIZ(ws, c, t, FMASNULL(Layout::kHospitalA), nullptr).ok());
    ASSERT_EQ(t.side(2).size(), 4u);  // the total row, the two volume rows, insurer 12's row
    EXPECT_EQ(t.side(2)[3].column(24), units(expected)) << month;
  }
}

TEST_F(ExpertiseRegister, NoRegisterNoRows) {
  CertTable t;
  ASSERT_TRUE(FILLEXPERTIZ(ws, call(1), t, FMASNULL(Layout::kPolyclinic), nullptr).ok());
  EXPECT_TRUE(t.empty());
}

}  // namespace
}  // namespace lorgis::certificates
