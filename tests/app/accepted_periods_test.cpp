#include "app/accepted_periods.h"

#include <gtest/gtest.h>

#include "lookup_fixture.h"

namespace lorgis::app {
namespace {

using P = AcceptedPeriod;

struct Input {
  const char* report;
  int vid = 2;
  int mo = 1;
  bool lmtr = false;
  std::vector<std::string> nov2{}, nov3{}, nov0{};
  bool file_mo = false, korr = false;
};

std::vector<AcceptedPeriod> run(const Input& i, const AcceptedPeriodRules& rules, std::vector<std::string>* nov0_out = nullptr) {
  std::vector<std::string> nov0 = i.nov0;
  std::string report = i.report;
  std::string year = report.substr(0, 4);
  AcceptedPeriodInput in{report, std::stoi(report.substr(4)), year, i.vid, i.lmtr, i.file_mo, i.korr, i.nov2, i.nov3, nov0, i.mo};
  auto list = FPERIOD2(in, rules);
  if (nov0_out) *nov0_out = nov0;
  return list;
}

TEST(AcceptedPeriods, JanuaryHoldsOnlyTheReportingMonth) {
  auto list = run({"202401", 2, 1, false, {"202312"}, {"202311"}, {}}, default_accepted_period_rules());
  EXPECT_EQ(list, (std::vector<P>{{"202401", true, 0, 0, 0, 9, "", 0}}));
}

TEST(AcceptedPeriods, ResentAndEarlierMonthsOfTheYear) {
  auto list = run({"202403", 3, 1, false, {"202401", "202404"}, {"202402"}, {}}, default_accepted_period_rules());
  EXPECT_EQ(list, (std::vector<P>{{"202401", true, 2, 0, 0, 9, "", 0},
                                  {"202402", true, 3, 0, 0, 9, "", 0},
                                  {"202401", false, 1, 0, 0, 9, "", 0},
                                  {"202402", false, 1, 0, 0, 9, "", 0},
                                  {"202403", true, 0, 0, 0, 9, "", 0}}));
}

TEST(AcceptedPeriods, HospitalFileOfJune2024TakesLateMonthsWithConditions) {
  std::vector<std::string> nov0;
  auto list = run({"202406", 2, 1, false, {}, {}, {"202403"}}, default_accepted_period_rules(), &nov0);
  EXPECT_EQ(nov0, (std::vector<std::string>{"202403", "202401", "202402", "202404", "202405"}));
  ASSERT_GE(list.size(), 1u);
  EXPECT_EQ(list[0], (P{"202403", false, 0, 1, 32, 1, "", 0}));
  EXPECT_EQ(list.size(), 5u + 5u + 1u);
  EXPECT_EQ(list.back(), (P{"202406", true, 0, 0, 0, 9, "", 0}));
}

TEST(AcceptedPeriods, AmbulanceOfMo164TakesThePreviousMonth) {
  auto list = run({"202404", 4, 164}, default_accepted_period_rules());
  ASSERT_GE(list.size(), 1u);
  EXPECT_EQ(list[0], (P{"202403", false, 0, 4, 2, 0, "", 0}));
  auto other = run({"202404", 4, 165}, default_accepted_period_rules());
  EXPECT_EQ(other[0].kind, 1);  // no late month for another МО
}

TEST(AcceptedPeriods, LatePeriodWithoutRuleIsNotAdded) {
  auto list = run({"202405", 1, 1, false, {}, {}, {"202401"}}, default_accepted_period_rules());
  for (const auto& e : list) EXPECT_NE(e.kind == 0 && e.period == "202401", true);
}

TEST(AcceptedPeriods, InterTerritorialFile) {
  auto list = run({"202406", 2, 1, true, {}, {}, {"202402"}}, default_accepted_period_rules());
  EXPECT_EQ(list, (std::vector<P>{{"202402", true, 0, 0, 0, 0, "", 0}, {"202406", true, 0, 0, 0, 9, "", 0}}));
}

TEST(AcceptedPeriods, FileFromMoXmlTakesEarlierMonthsOnlyWhenCorrecting) {
  Input i{"202403", 3, 1};
  i.file_mo = true;
  EXPECT_EQ(run(i, default_accepted_period_rules()).size(), 1u);
  i.korr = true;
  EXPECT_EQ(run(i, default_accepted_period_rules()).size(), 3u);
}

class AcceptedPeriodTable : public testing::LookupFixture {};

TEST_F(AcceptedPeriodTable, DeliveredContentReadsBackAndEditedRulesTakeEffect) {
  std::string path = dir_ + "/PERRULE.dbf";
  {
    auto t = storage::DbfTable::create(path, accepted_period_rule_fields());
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(write_accepted_period_rules(**t, default_accepted_period_rules()).ok());
    ASSERT_TRUE((*t)->close().ok());
  }
  auto wa = ws_.use(path, "PERRULE", storage::ShareMode::kExclusive);
  ASSERT_TRUE(wa.ok());
  auto rules = load_accepted_period_rules(**wa);
  ASSERT_TRUE(rules.ok());
  Input i{"202406", 2, 1, false, {}, {}, {"202403"}};
  EXPECT_EQ(run(i, *rules), run(i, default_accepted_period_rules()));

  // A fund that drops every fixed exception: the late month is refused.
  ASSERT_TRUE((*wa)->zap().ok());
  auto none = load_accepted_period_rules(**wa);
  ASSERT_TRUE(none.ok());
  auto list = run(i, *none);
  EXPECT_EQ(list.front().kind, 1);
}

}  // namespace
}  // namespace lorgis::app
