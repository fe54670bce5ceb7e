// The common summing rule of the average-cost summers on a few statement
// rows of 2009, when contracts still decided whether an МО was financed
// through insurers in a month.
#include <gtest/gtest.h>

#include "forms/average_cost/average_cost_summers.h"
#include "forms/road/form_dispatch.h"
#include "forms_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FormsFixture;
using testing::Row;
using xbase::Date;
using xbase::Value;

class Summers : public FormsFixture {
 protected:
  Summers() {
    settings.CSETYEAR = "2009";
    auto cp = [](const char* u) { return Value(text::from_utf8(u)); };
    const Value insured("1_1_ 98"), unknown("-1");
    // {МО, month, place, purpose, treatment month, key, VISIT, SUM_K, key 1, VISIT1, SUM1_K}
    std::vector<Row> rows = {
        {101, 1, 1, cp("Л "), Date(), insured, 10, 100.0, insured, 1, 10.0},
        {101, 1, 1, cp("П "), Date(), unknown, 5, 50.0},
        {101, 1, 2, cp("П "), Date(), insured, 2, 20.0},
        {101, 1, 3, cp("Д "), Date(), insured, 3, 30.0},  // place 3 counts as treatment visits
        {101, 1, 1, cp("Л "), Date::from_ymd(2008, 12, 1), insured, 40, 400.0},  // earlier care
        {101, 1, 1, cp("Л "), Date(), insured, 7, 0.0},  // nothing paid
        {101, 2, 1, cp("Л "), Date(), insured, 100, 1000.0},  // a month without a contract
    };
    table("VED2009", "VED",
          {{"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"PLACE", 'N', 2, 0}, {"PURPOSE", 'C', 2, 0},
           {"DATE_LECH", 'D', 8, 0}, {"SMOFIN", 'C', 10, 0}, {"VISIT", 'N', 9, 0}, {"SUM_K", 'N', 14, 2},
           {"SMOFIN1", 'C', 10, 0}, {"VISIT1", 'N', 9, 0}, {"SUM1_K", 'N', 14, 2}, {"NPPSMO", 'N', 2, 0}},
          rows, {"STR(NPPLPU,4) + STR(MONTH,2) + STR(PLACE,2) + STR(NPPSMO,2)"});
    table("FNS", "FNS",
          {{"NPPLPU", 'N', 4, 0}, {"SMOFIN", 'N', 2, 0}, {"YEARBEG", 'N', 4, 0}, {"MONTHBEG", 'N', 2, 0},
           {"YEAREND", 'N', 4, 0}, {"MONTHEND", 'N', 2, 0}},
          {{101, 1, 2008, 1, 2009, 1}}, {"STR(NPPLPU,4) + STR(SMOFIN,2)"});
  }

  CostTallies sum(int vidfin, int vidpop) {
    ReportContext r;
    r.NBEG = 1;
    r.NEND = 2;
    ReportChoices c;
    c.VIDFIN = vidfin;
    c.VIDPOP = vidpop;
    complete_context(r, settings, 1, c, 1);
    SummerSource s{*ws.find("VED"), ws.find("FNS"), r, c, 2009, 0};
    CostTallies t;
    EXPECT_TRUE(sum_rows(s, CostSummer::kOutpatient, 101, t).ok());
    return t;
  }
};

TEST_F(Summers, TheCommonRule) {
  struct Case {
    int vidfin, vidpop;
    double nv1, nv2, nv4, ns;
  } cases[] = {
      // insured, both slots: month 2 has no contract; the unidentified key is left out
      {1, 3, 14, 0, 2, 160},
      // all financing: month 2 counts and so does the unidentified key
      {3, 3, 114, 5, 2, 1210},
      // the uninsured only
      {2, 3, 0, 5, 0, 50},
      // the working population only: slot 1 alone
      {3, 1, 1, 0, 0, 10},
  };
  for (const Case& c : cases) {
    CostTallies t = sum(c.vidfin, c.vidpop);
    SCOPED_TRACE(std::to_string(c.vidfin) + "/" + std::to_string(c.vidpop));
    EXPECT_EQ(tally(t.NV1), c.nv1);
    EXPECT_EQ(tally(t.NV2), c.nv2);
    EXPECT_EQ(tally(t.NV3), 0.0);
    EXPECT_EQ(tally(t.NV4), c.nv4);
    EXPECT_EQ(tally(t.NS), c.ns);
  }
}

}  // namespace
}  // namespace lorgis::forms
