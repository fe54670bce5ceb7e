#include "app/financing_key.h"

#include <gtest/gtest.h>

#include "app/insurers.h"
#include "lookup_fixture.h"
#include "text/cp866.h"

namespace lorgis::app {
namespace {

using testing::D;
using xbase::Value;

// SMO, SMOHIST and FNS with the structures of the data dictionary.
class Financing : public testing::LookupFixture {
 protected:
  struct Contract {
    int mo, fin, smo, stac, pop, yb, mb, ye, me;
  };
  struct Insurer {
    int code;
    const char* name;
    xbase::Date end;
    int pop;
    bool old;
    int assign;
  };
  void open(const std::vector<Insurer>& insurers, const std::vector<Contract>& contracts) {
    std::vector<Row> smo_rows;
    for (const auto& i : insurers)
      smo_rows.push_back({Value(i.code), Value(std::string(i.name)), Value(i.end), Value(i.pop), Value(i.old),
                          Value(i.assign), Value(xbase::Date())});
    smo = &table("SMO",
                 {{"NPP", 'N', 2, 0}, {"NAME", 'C', 60, 0}, {"DATE_END", 'D', 8, 0}, {"PRIZN_POP", 'N', 2, 0},
                  {"PRIZN_OLD", 'L', 1, 0}, {"SMO_ASSIGN", 'N', 2, 0}, {"END_ASSIGN", 'D', 8, 0}},
                 smo_rows, {"STR(NPP,2)"});
    hist = &table("SMOHIST",
                  {{"NPP", 'N', 2, 0}, {"DATE_BEG", 'D', 8, 0}, {"DATE_END", 'D', 8, 0}, {"PRIZN_POP", 'N', 2, 0}},
                  {{Value(30), Value(D("01.01.2024")), Value(D("31.03.2024")), Value(0)}},
                  {"STR(NPP,2) + DTOS(DATE_BEG)"});
    std::vector<Row> fns_rows;
    for (const auto& c : contracts)
      fns_rows.push_back({Value(c.mo), Value(c.fin), Value(c.smo), Value(c.stac), Value(c.pop), Value(c.yb),
                          Value(c.mb), Value(c.ye), Value(c.me)});
    fns = &table("FNS",
                 {{"NPPLPU", 'N', 4, 0}, {"SMOFIN", 'N', 2, 0}, {"SMO", 'N', 3, 0}, {"STAC", 'N', 1, 0},
                  {"POP", 'N', 1, 0}, {"YEARBEG", 'N', 4, 0}, {"MONTHBEG", 'N', 2, 0}, {"YEAREND", 'N', 4, 0},
                  {"MONTHEND", 'N', 2, 0}},
                 fns_rows, {"STR(NPPLPU,4) + STR(SMO,3) + STR(STAC,1) + STR(POP,1)", "STR(NPPLPU,4) + STR(SMOFIN,2)"});
  }
  Result<std::array<std::string, 2>> keys(int year, int month, int insurer, int kind = 1, const char* pens = " ") {
    FinancingContext ctx{{*smo, hist}, *fns, year, rules, cache};
    auto fin = FINLPU(*fns, year, 5, month);
    if (!fin) return fin.take_error();
    return GETFINANS(ctx, *fin, 5, month, insurer, kind, pens);
  }
  using Keys = std::array<std::string, 2>;

  storage::WorkArea *smo = nullptr, *hist = nullptr, *fns = nullptr;
  InsurerRules rules = default_insurer_rules();
  std::vector<AFINANSELEM> cache;
};

TEST_F(Financing, UninsuredTakeTheGroupContractsOfAllMo) {
  open({}, {{0, 5, 98, 2, 1, 2024, 1, 0, 0}, {0, 6, 97, 2, 0, 2023, 1, 2024, 12}});
  EXPECT_EQ(*keys(2024, 3, 0), (Keys{" 6_0_ 97", " 5_1_ 98"}));
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache[0].insurer, 0);
  EXPECT_EQ(cache[0].month, 0);
}

TEST_F(Financing, UninsuredWithoutGroupContractsAreUnfinanced) {
  open({}, {{0, 5, 96, 2, 1, 2024, 1, 0, 0}});
  EXPECT_EQ(*keys(2024, 3, 0), (Keys{"-1", "-1"}));
}

TEST_F(Financing, ContractOutsideItsPeriodDoesNotCount) {
  open({}, {{0, 5, 98, 2, 1, 2024, 4, 0, 0}, {0, 6, 97, 2, 0, 2023, 1, 2024, 2}});
  EXPECT_EQ(*keys(2024, 3, 0), (Keys{"-1", "-1"}));
}

TEST_F(Financing, ClosedInsurerIsFinancedByItsSuccessorsContracts) {
  open({{10, "Old", D("31.12.2023"), 2, false, 20}, {20, "New", xbase::Date(), 2, false, 0}},
       {{0, 20, 20, 2, 0, 2024, 1, 0, 0}, {0, 20, 99, 2, 1, 2024, 1, 0, 0}, {0, 10, 10, 2, 0, 2020, 1, 0, 0}});
  EXPECT_EQ(*keys(2024, 3, 10), (Keys{"20_0_ 20", "20_1_ 99"}));
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache[0].insurer, 10);
  EXPECT_EQ(cache[0].month, 3);
  // The second call of the month comes from the cache, even with other contracts.
  ASSERT_TRUE(fns->go_top().ok());
  EXPECT_EQ(*keys(2024, 3, 10), (Keys{"20_0_ 20", "20_1_ 99"}));
  EXPECT_EQ(cache.size(), 1u);
}

TEST_F(Financing, WholeMoScopeComesBeforeTheKindsScopeAndTheSlotsOwnPopulationBeforeAll) {
  open({{20, "New", xbase::Date(), 2, false, 0}},
       {{0, 7, 20, 1, 0, 2024, 1, 0, 0}, {0, 8, 20, 2, 2, 2024, 1, 0, 0}, {0, 9, 20, 1, 2, 2024, 1, 0, 0}});
  // Working slot: scope 2 population 0 none, scope 2 population 2 " 8".
  EXPECT_EQ((*keys(2024, 3, 20, 2))[0], " 8_2_ 20");
}

TEST_F(Financing, PopulationAttributeRestrictsTheSlots) {
  // Insurer 30 counts as population 0 in its history for the quarter: only
  // the non-working slot is searched.
  open({{30, "Third", xbase::Date(), 2, false, 0}},
       {{0, 30, 30, 2, 0, 2024, 1, 0, 0}, {0, 30, 30, 2, 2, 2024, 1, 0, 0}});
  EXPECT_EQ(*keys(2024, 3, 30), (Keys{"-1", "30_2_ 30"}));
  EXPECT_EQ(*keys(2024, 4, 30), (Keys{"30_0_ 30", "30_2_ 30"}));
}

TEST_F(Financing, PensionersOfNamedInsurersTakeTheWorkingKey) {
  open({{43, "Forty-three", xbase::Date(), 2, false, 0}},
       {{0, 43, 43, 2, 0, 2012, 1, 0, 0}, {0, 43, 99, 2, 1, 2012, 1, 0, 0}});
  EXPECT_EQ(*keys(2012, 3, 43, 1, "D"), (Keys{"43_0_ 43", "43_0_ 43"}));
  EXPECT_EQ(*keys(2012, 3, 43, 1, " "), (Keys{"43_0_ 43", "43_1_ 99"}));
}

TEST_F(Financing, InsurerRulesAreData) {
  std::string path = dir_ + "/SMORULE.dbf";
  {
    auto t = storage::DbfTable::create(path, insurer_rule_fields());
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(write_insurer_rules(**t, default_insurer_rules()).ok());
    ASSERT_TRUE((*t)->close().ok());
  }
  auto wa = ws_.use(path, "SMORULE", storage::ShareMode::kExclusive);
  ASSERT_TRUE(wa.ok());
  auto loaded = load_insurer_rules(**wa);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->chain.size(), 1u);
  EXPECT_TRUE(loaded->in_chain(46));
  EXPECT_TRUE(loaded->in_chain(51));
  EXPECT_FALSE(loaded->in_chain(52));
  ASSERT_EQ(loaded->pens.size(), 2u);
  EXPECT_EQ(loaded->pens[1].from, D("01.12.2011"));
  ASSERT_EQ(loaded->all_pop.size(), 1u);
  EXPECT_EQ(loaded->all_pop[0].year_to, 9999);
  rules = *loaded;
  open({{43, "Forty-three", xbase::Date(), 2, false, 0}},
       {{0, 43, 43, 2, 0, 2012, 1, 0, 0}, {0, 43, 99, 2, 1, 2012, 1, 0, 0}});
  EXPECT_EQ(*keys(2012, 3, 43, 1, "D"), (Keys{"43_0_ 43", "43_0_ 43"}));
  // Without the pensioner rule the non-working key stays.
  cache.clear();
  rules.pens.clear();
  EXPECT_EQ(*keys(2012, 3, 43, 1, "D"), (Keys{"43_0_ 43", "43_1_ 99"}));
}

TEST_F(Financing, BeforeTwoThousandTenAnMoWithoutContractIsNotFinanced) {
  open({{20, "New", xbase::Date(), 2, false, 0}}, {{5, 0, 20, 2, 0, 2009, 1, 0, 0}, {0, 20, 20, 2, 0, 2009, 1, 0, 0}});
  auto fin = FINLPU(*fns, 2009, 5, 3);
  ASSERT_TRUE(fin.ok());
  EXPECT_FALSE(*fin);
  EXPECT_EQ(*keys(2009, 3, 20), (Keys{"-1", "-1"}));
  EXPECT_TRUE(*FINLPU(*fns, 2010, 5, 3));
}

TEST_F(Financing, Finlpu3AndPositionKept) {
  open({}, {{5, 3, 99, 0, 1, 2006, 1, 2006, 12}, {5, 3, 20, 1, 1, 2006, 1, 0, 0}});
  ASSERT_TRUE(fns->go_to(2).ok());
  EXPECT_TRUE(*FINLPU3(*fns, 2006, 5, 6));
  EXPECT_FALSE(*FINLPU3(*fns, 2007, 5, 6));
  EXPECT_EQ(fns->order(), 1);
  EXPECT_EQ(fns->recno(), 2u);
}

// The import asks for the keys of every record: a cached insurer reads no
// table, so it is answered even with FNS unindexed.
TEST_F(Financing, CachedKeysReadNoTable) {
  open({{2, "SMO-2", xbase::Date(), 2, false, 0}}, {{5, 1, 2, 2, 0, 2024, 1, 0, 0}});
  const Keys first = *keys(2024, 3, 2);
  ASSERT_TRUE(fns->clear_indexes().ok());
  FinancingContext ctx{{*smo, hist}, *fns, 2024, rules, cache};
  auto again = GETFINANS(ctx, true, 5, 3, 2, 1, " ");
  ASSERT_TRUE(again.ok()) << again.error().describe();
  EXPECT_EQ(*again, first);
  EXPECT_FALSE(GETFINANS(ctx, true, 5, 3, 7, 1, " ").ok());  // a new insurer seeks FNS
}

TEST_F(Financing, KeyLabels) {
  open({{5, "SMO-5", xbase::Date(), 2, false, 0}}, {});
  AppSettings settings = make_app_settings();
  InsurerTables t{*smo, hist};
  struct Case {
    const char* key;
    std::string_view expected;
  } cases[] = {
      {"-1", "Неидентифицированные "_cp},
      {" 5_0_ 97", "SMO-5 (раб,СМП недейств.СМО+незастр.)"_cp},
      {" 5_1_ 99", "SMO-5 (нераб,СМП всех СМО)"_cp},
      {" 5_1_ 20", "SMO-5 (нераб)"_cp},
      {" 5_2_ 20", "SMO-5"},
      {" 5_2_100", "SMO-5 (,СМП фин.СМО)"_cp},
      {" 7_0_  7", " 7 (раб)"_cp},
  };
  for (const auto& c : cases) EXPECT_EQ(*SEEKSMOFIN(t, settings, c.key), c.expected) << c.key;
}

TEST_F(Financing, InsurerNamesAndHistory) {
  open({{5, "SMO-5", xbase::Date(), 2, false, 0}, {30, "Third", xbase::Date(), 2, false, 0}}, {});
  InsurerTables t{*smo, hist};
  ASSERT_TRUE(smo->go_to(2).ok());
  EXPECT_EQ(*SEEKSMO(t, 5), std::string("SMO-5"));
  EXPECT_EQ(*SEEKSMO(t, 6), " 6");
  EXPECT_EQ(*SEEKSMO(t, 0, true), std::string("Незастрахованные"_cp));
  EXPECT_EQ(smo->recno(), 2u);
  struct Case {
    int insurer;
    const char* date;
    int requested;
    int expected;
  } cases[] = {
      {30, "01.01.2024", 30, 0},  // first day of the window
      {30, "31.03.2024", 30, 0},  // last day: the end is inclusive
      {30, "01.04.2024", 30, 9},  // after the window: the default
      {30, "31.12.2023", 30, 9},  // before the first row
      {30, "01.02.2024", 1, 2},   // requested insurer 1 from 2019
      {5, "01.02.2015", 43, 9},   // no history rows: no working rule
  };
  for (const auto& c : cases)
    EXPECT_EQ(*SEEKSMOHIST(t, rules, c.insurer, D(c.date), 9, c.requested), c.expected) << c.insurer << " " << c.date;
}

}  // namespace
}  // namespace lorgis::app
