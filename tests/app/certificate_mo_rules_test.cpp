#include "app/certificate_mo_rules.h"

#include <gtest/gtest.h>

#include "app/delivered_content.h"
#include "app/reference_lookups.h"
#include "lookup_fixture.h"

namespace lorgis::app {
namespace {

using xbase::Value;

class CertificateMoRules : public testing::LookupFixture {};

TEST_F(CertificateMoRules, DeliveredRowsReadBackAsTheDefaults) {
  std::string path = dir_ + "/MORULE.dbf";
  {
    auto t = storage::DbfTable::create(path, mo_rule_fields());
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(write_delivered_content("MORULE", **t).ok());
    ASSERT_TRUE((*t)->close().ok());
  }
  auto wa = ws_.use(path, "MORULE", storage::ShareMode::kExclusive);
  ASSERT_TRUE(wa.ok());
  ASSERT_TRUE((*wa)->go_to(3).ok());
  auto r = load_certificate_rules(**wa);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ((*wa)->recno(), 3u);
  const CertificateRules d;
  ASSERT_EQ(r->engine_numbers.size(), d.engine_numbers.size());
  for (std::size_t i = 0; i < d.engine_numbers.size(); ++i) {
    EXPECT_EQ(r->engine_numbers[i].mo, d.engine_numbers[i].mo);
    EXPECT_EQ(r->engine_numbers[i].second, d.engine_numbers[i].second);
    EXPECT_EQ(r->engine_numbers[i].from, d.engine_numbers[i].from);
    EXPECT_EQ(r->engine_numbers[i].to, d.engine_numbers[i].to);
  }
  EXPECT_EQ(r->methodology_numbers.size(), d.methodology_numbers.size());
  // The billing-group list shares the table and stays apart.
  auto ksg = load_ksg_rules(**wa);
  ASSERT_TRUE(ksg.ok());
  EXPECT_EQ(ksg->koef_up2_mo, std::vector<int>{433});

  struct Case {
    const char* what;
    bool got, want;
  };
  const Case cases[] = {
      {"116 read under 541 up to 201010", r->second_number(r->engine_numbers, 116, "201010") == 541, true},
      {"116 alone from 201011", r->second_number(r->engine_numbers, 116, "201011") == 0, true},
      {"116 always under 541 in the methodology", r->second_number(r->methodology_numbers, 116, "201203") == 541,
       true},
      {"89 under 115 in its window", r->second_number(r->engine_numbers, 89, "200703") == 115, true},
      {"89 alone before its window", r->second_number(r->engine_numbers, 89, "200612") == 0, true},
      {"410 own paraclinic from 201109", r->own_paraclinic(410, "201109"), true},
      {"410 not before", r->own_paraclinic(410, "201108"), false},
      {"410's paraclinic rows read by the programmes", r->programme_paraclinic(410, "201203"), true},
      {"no other МО's", r->programme_paraclinic(411, "201203"), false},
      {"446 paraclinic to the largest row", r->paraclinic_to_largest(446, "200901"), true},
      {"408 dental to the largest row in 200809", r->dental_to_largest(408, "200809"), true},
      {"408 not in 200812", r->dental_to_largest(408, "200812"), false},
      {"form 9 leaves out 541", r->form9_skips(541, "200601"), true},
      {"the dental certificate leaves out 101 from 200904", r->form11_skips(101, "201105"), true},
      {"the dental certificate keeps 101 before", r->form11_skips(101, "200903"), false},
      {"form 9 leaves out 293 from 200912", r->form9_skips(293, "200912"), true},
      {"form 9 keeps 293 before", r->form9_skips(293, "200911"), false},
      {"form 9 keeps 101 before 200904", r->form9_skips(101, "200903"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(CertificateMoRules, RowsOfTheTableReplaceTheDelivered) {
  table("MORULE", mo_rule_fields(),
        {{Value("KOEF_UP2"), Value(433), Value(0), Value(""), Value("")},
         {Value("cert_num2 "), Value(12), Value(612), Value("201101"), Value("")},
         {Value("DNT_LARGE"), Value(20), Value(0), Value(""), Value("")}});
  auto r = load_certificate_rules(*ws_.find("MORULE"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->second_number(r->engine_numbers, 12, "201012"), 0);
  EXPECT_EQ(r->second_number(r->engine_numbers, 12, "202401"), 612);
  EXPECT_EQ(r->second_number(r->engine_numbers, 116, "200601"), 0);
  EXPECT_TRUE(r->methodology_numbers.empty());
  EXPECT_TRUE(r->dental_to_largest(20, "200101"));
  EXPECT_FALSE(r->own_paraclinic(410, "201201"));
  EXPECT_FALSE(r->form9_skips(541, "200601"));
  // A table made before the dental certificate's rows keeps their delivered
  // values; a row of its own replaces them.
  EXPECT_TRUE(r->form11_skips(541, "200601"));
  ASSERT_TRUE(ws_.find("MORULE")->append().ok());
  ASSERT_TRUE(ws_.find("MORULE")->put("RULE", Value("F11_SKIP")).ok());
  ASSERT_TRUE(ws_.find("MORULE")->put("NPPLPU", Value(77)).ok());
  ASSERT_TRUE(ws_.find("MORULE")->commit().ok());
  r = load_certificate_rules(*ws_.find("MORULE"));
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->form11_skips(541, "200601"));
  EXPECT_TRUE(r->form11_skips(77, "200601"));
}

TEST_F(CertificateMoRules, AnOlderTableWithoutWindowsKeepsTheDelivered) {
  table("MORULE", {{"RULE", 'C', 10, 0}, {"NPPLPU", 'N', 4, 0}}, {{Value("KOEF_UP2"), Value(433)}});
  auto r = load_certificate_rules(*ws_.find("MORULE"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->second_number(r->engine_numbers, 116, "200601"), 541);
  EXPECT_TRUE(r->form9_skips(115, "201101"));
}

}  // namespace
}  // namespace lorgis::app
