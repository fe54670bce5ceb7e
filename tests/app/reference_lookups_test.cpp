#include "app/reference_lookups.h"

#include <gtest/gtest.h>

#include "lookup_fixture.h"
#include "text/cp866.h"

namespace lorgis::app {
namespace {

using testing::D;
using xbase::Date;
using xbase::Value;

class KsgLookups : public testing::LookupFixture {
 protected:
  void SetUp() override {
    auto row = [](int usl, int kpg, int ksg, const char* num, const char* num2, const char* name, int model, double kz,
                  double up, double up2, const char* param, const char* b, const char* e) {
      return Row{Value(usl),  Value(kpg),  Value(ksg),  Value(num),   Value(num2),  Value(name), Value(model),
                 Value(kz),   Value(up),   Value(up2),  Value(0.5),   Value(param), Value(D(b)), Value(e[0] ? D(e) : Date())};
    };
    ksg = &table("KSG",
                 {{"USL_OK", 'N', 1, 0}, {"KPG_ID", 'N', 3, 0}, {"KSG_ID", 'N', 3, 0}, {"KSG_NUM", 'C', 10, 0},
                  {"KSG_NUM2", 'C', 10, 0}, {"NAME", 'C', 60, 0}, {"MODEL", 'N', 2, 0}, {"KZ", 'N', 6, 3},
                  {"KOEF_UP", 'N', 6, 3}, {"KOEF_UP2", 'N', 6, 3}, {"DZP", 'N', 6, 4}, {"PARAM_EX", 'C', 60, 0},
                  {"DATE_BEG", 'D', 8, 0}, {"DATE_END", 'D', 8, 0}},
                 {
                     row(0, 7, 5, "st7.5", "", "Old group", 3, 0.8, 1, 1, "", "01.01.2015", "30.09.2016"),
                     row(1, 7, 5, "st7.5", "st7.5a", "Round clock", 9, 1.2, 1.1, 1.3, "{AGE=0-17}", "01.10.2016", ""),
                     row(1, 7, 6, "6", "", "Other", 2, 2.0, 1, 1, "{DIAL}{AGE=18-99}", "01.10.2016", ""),
                 },
                 {"STR(USL_OK,1) + STR(KPG_ID,3) + STR(KSG_ID,3) + DTOS(DATE_BEG)",
                  "STR(USL_OK,1) + STR(KSG_ID,3) + DTOS(DATE_BEG)"});
  }
  storage::WorkArea* ksg = nullptr;
  KsgRules rules;
};

TEST_F(KsgLookups, CareConditionChangesOnFirstOctober2016) {
  EXPECT_EQ(ksg_usl_ok("К"_cp, D("30.09.2016")), 0);
  EXPECT_EQ(ksg_usl_ok("К"_cp, D("01.10.2016")), 1);
  EXPECT_EQ(ksg_usl_ok("Д"_cp, D("01.10.2016")), 2);
  ASSERT_TRUE(ksg->go_to(3).ok());
  EXPECT_DOUBLE_EQ(FSEEKKSG2(*ksg, rules, "К"_cp, 5, D("30.09.2016"), 1)->num(), 0.8);
  EXPECT_DOUBLE_EQ(FSEEKKSG2(*ksg, rules, "К"_cp, 5, D("01.10.2016"), 1)->num(), 1.2);
  EXPECT_EQ(ksg->order(), 1);  // order and record restored
  EXPECT_EQ(ksg->recno(), 3u);
}

TEST_F(KsgLookups, ModesOfTheSecondLookup) {
  Date d = D("01.03.2021");
  auto all = FSEEKKSG2(*ksg, rules, "К"_cp, 5, d, 0);
  ASSERT_TRUE(all.ok() && all->is_array());
  EXPECT_DOUBLE_EQ(all->array()[1].num(), 1.1);  // МО 0 is not listed
  EXPECT_EQ(all->array()[3].str(), "{AGE=0-17}");
  EXPECT_EQ(all->array()[4].str(), "st7.5a");
  EXPECT_DOUBLE_EQ(FSEEKKSG2(*ksg, rules, "К"_cp, 5, d, 5, 0, 433)->num(), 1.3);  // model 9 of МО 433
  EXPECT_DOUBLE_EQ(FSEEKKSG2(*ksg, rules, "К"_cp, 5, D("31.01.2021"), 5, 0, 433)->num(), 1.1);
  EXPECT_DOUBLE_EQ(FSEEKKSG2(*ksg, rules, "К"_cp, 5, d, 5, 1)->num(), 1.3);  // closed territory
  EXPECT_EQ(FSEEKKSG2(*ksg, rules, "К"_cp, 5, d, 3)->str(),
            std::string("st7.5(st7.5a) 'Round clock', мод. 9 (код   5)"_cp));
  EXPECT_EQ(FSEEKKSG2(*ksg, rules, "К"_cp, 6, d, 3)->str(), std::string("6() 'Other', мод. 2"_cp));
  auto none = FSEEKKSG2(*ksg, rules, "К"_cp, 9, d, 0);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none->array().size(), 5u);
  EXPECT_EQ(none->array()[0].num(), 0);
  EXPECT_EQ(FSEEKKSG2(*ksg, rules, "К"_cp, 9, d, 4)->str(), "");
  EXPECT_EQ(FSEEKKSG2(*ksg, rules, "К"_cp, 9, d, 2)->num(), 0);
}

TEST_F(KsgLookups, TheMoListOfTheSecondUpCoefficientIsData) {
  std::string path = dir_ + "/MORULE.dbf";
  {
    auto t = storage::DbfTable::create(path, mo_rule_fields());
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(write_ksg_rules(**t, KsgRules{}).ok());
    ASSERT_TRUE(write_ksg_rules(**t, KsgRules{{512}}).ok());
    ASSERT_TRUE((*t)->close().ok());
  }
  auto wa = ws_.use(path, "MORULE", storage::ShareMode::kExclusive);
  ASSERT_TRUE(wa.ok());
  auto loaded = load_ksg_rules(**wa);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->koef_up2_mo, (std::vector<int>{433, 512}));
  EXPECT_DOUBLE_EQ(FSEEKKSG2(*ksg, *loaded, "К"_cp, 5, D("01.03.2021"), 5, 0, 512)->num(), 1.3);
}

TEST_F(KsgLookups, NamesOfBillingGroups) {
  Date d = D("01.03.2021");
  EXPECT_EQ(*FSEEKKSG(*ksg, "К"_cp, 7, 5, d, 0), std::string("Round clock (м.9)"_cp));
  EXPECT_EQ(*FSEEKKSG(*ksg, "К"_cp, 7, 5, d, 1), std::string("  7. st7.5 Round clock (м.9, st7.5a)"_cp));
  EXPECT_EQ(*FSEEKKSG(*ksg, "К"_cp, 7, 8, d, 1), "  7.     8 ***");
  EXPECT_EQ(*FSEEKKSG(*ksg, "К"_cp, 7, 0, d, 1), "  7.       ***");
  EXPECT_EQ(*FSEEKKSG(*ksg, "К"_cp, 7, 8, d, 0), "");
}

TEST_F(KsgLookups, SearchByParameter) {
  Date d = D("01.03.2021");
  EXPECT_EQ(*FSEEKKSG3(*ksg, 1, 7, "{DIAL", d), 6);
  EXPECT_EQ(*FSEEKKSG3(*ksg, 1, 7, "{EKO", d), 0);
  EXPECT_EQ(*FSEEKKSG4(*ksg, 1, 7, "{AGE", "}", Value(10), "N", d), 5);
  EXPECT_EQ(*FSEEKKSG4(*ksg, 1, 7, "{AGE", "}", Value(40), "N", d), 6);
  EXPECT_EQ(*FSEEKKSG4(*ksg, 1, 7, "{AGE", "}", Value(140), "N", d), 0);
  EXPECT_EQ(*FSEEKKSG3(*ksg, 1, 7, "{DIAL", D("30.09.2016")), 0);
}

class MoLookups : public testing::LookupFixture {
 protected:
  void SetUp() override {
    auto mo = [](int npp, int prev, const char* name, int cat, bool fomc, const char* end, int nor_pay) {
      return Row{Value(npp), Value(prev), Value(name), Value(cat), Value(fomc), Value(D("01.01.2000")),
                 Value(end[0] ? D(end) : Date()), Value(nor_pay), Value(1), Value(2)};
    };
    lpu = &table("LPU",
                 {{"NPP", 'N', 4, 0}, {"NPPPREV", 'N', 4, 0}, {"NAME", 'C', 40, 0}, {"CATEGORY", 'N', 1, 0},
                  {"FOMC", 'L', 1, 0}, {"DATE_BEG", 'D', 8, 0}, {"DATE_END", 'D', 8, 0}, {"NOR_PAY", 'N', 1, 0},
                  {"AGE", 'N', 1, 0}, {"SKOR_MP", 'N', 1, 0}},
                 {mo(27, 0, "Territory", 0, false, "", 0), mo(100, 27, "Hospital", 2, true, "", 1),
                  mo(101, 27, "Closed", 3, true, "31.12.2020", 2), mo(102, 27, "Private", 3, false, "", 2)},
                 {"STR(NPP,4)", "STR(NPPPREV,4) + UPPER(NAME)"});
    hist = &table("LPUHIST",
                  {{"NPP", 'N', 4, 0}, {"NAME_FLD", 'C', 10, 0}, {"DATE_BEG", 'D', 8, 0}, {"DATE_END", 'D', 8, 0},
                   {"TYPE_FLD", 'C', 1, 0}, {"VAL_N", 'N', 10, 0}, {"VAL_D", 'D', 8, 0}},
                  {{Value(100), Value("NOR_PAY"), Value(D("01.01.2024")), Value(D("01.07.2024")), Value("N"), Value(2),
                    Value(Date())},
                   {Value(100), Value("CATEGORY"), Value(D("01.01.2024")), Value(D("01.01.2025")), Value("N"), Value(4),
                    Value(Date())}},
                  {"STR(NPP,4) + NAME_FLD + DTOS(DATE_BEG)"});
    lvl = &table("LVL",
                 {{"USL_OK", 'N', 1, 0}, {"CATEGORY", 'N', 1, 0}, {"HMP", 'N', 1, 0}, {"COD_LPU", 'N', 4, 0},
                  {"LVL", 'C', 3, 0}, {"PODR", 'N', 10, 0}, {"DATEBEG", 'D', 8, 0}, {"DATEEND", 'D', 8, 0}},
                 {{Value(1), Value(4), Value(0), Value(100), Value("3.1"), Value(0), Value(D("01.01.2024")), Value(Date())},
                  {Value(1), Value(4), Value(0), Value(0), Value("3.2"), Value(0), Value(D("01.01.2024")), Value(Date())},
                  {Value(2), Value(4), Value(0), Value(0), Value("3.0"), Value(0), Value(D("01.01.2024")), Value(Date())},
                  {Value(1), Value(4), Value(1), Value(100), Value("3.3"), Value(77), Value(D("01.01.2023")),
                   Value(D("15.02.2024"))}},
                 {"STR(USL_OK,1) + STR(CATEGORY,1) + STR(HMP,1) + STR(COD_LPU,4) + DTOS(DATEBEG)"});
  }
  storage::WorkArea *lpu = nullptr, *hist = nullptr, *lvl = nullptr;
};

TEST_F(MoLookups, HistoryWindowEndIsExclusive) {
  MoTables t{*lpu, hist, lvl};
  ASSERT_TRUE(lpu->go_to(2).ok());
  auto in = SEEKLPUHIST(t, "NOR_PAY", D("30.06.2024"));
  ASSERT_TRUE(in.ok() && in->has_value());
  EXPECT_EQ((*in)->num(), 2);
  auto at_end = SEEKLPUHIST(t, "NOR_PAY", D("01.07.2024"));
  ASSERT_TRUE(at_end.ok());
  EXPECT_FALSE(at_end->has_value());
  AppSettings s;
  EXPECT_TRUE(*DEFMASTER(t, s, 100, "202406"));
  EXPECT_FALSE(*DEFMASTER(t, s, 100, "202407"));  // the field says 1
  EXPECT_FALSE(*DEFMASTER(t, s, 101, "202101"));  // closed before the period
  EXPECT_TRUE(*DEFMASTER(t, s, 101, "202012"));
  s.CBEGATTACH = "202501";
  EXPECT_FALSE(*DEFMASTER(t, s, 101, "202012"));
  EXPECT_TRUE(*DEFMASTER(t, s, 101, "202012", 1));
  EXPECT_EQ(lpu->recno(), 2u);
}

TEST_F(MoLookups, AScopeLeftByABrowserHidesNoMo) {
  MoTables t{*lpu, hist, lvl};
  lpu->set_scope(std::string("  99"));  // a browser's scope that leaves the МО out
  AppSettings s;
  EXPECT_TRUE(*DEFMASTER(t, s, 100, "202406"));
  EXPECT_EQ(lpu->scope_top(), std::optional<std::string>("  99"));
  lpu->set_scope(std::nullopt);
}

TEST_F(MoLookups, LevelsOfCare) {
  MoTables t{*lpu, hist, lvl};
  ASSERT_TRUE(lpu->set_order(2).ok());
  ASSERT_TRUE(lpu->go_to(3).ok());
  auto levels = DEFCATEGORY(t, 100, "202402");
  ASSERT_TRUE(levels.ok());
  EXPECT_EQ(*levels, (std::vector<LevelEntry>{{4, "3.1", 1, 0, 0},
                                              {4, "3.3", 1, 1, 77},
                                              {4, "3.0", 2, 0, 0},
                                              {4, "   ", 3, 0, 0},
                                              {4, "   ", 4, 0, 0}}));
  auto later = DEFCATEGORY(t, 100, "202403");  // the high-tech level ended in February
  ASSERT_TRUE(later.ok());
  EXPECT_EQ(later->size(), 4u);
  auto unfinanced = DEFCATEGORY(t, 102, "202402");
  ASSERT_TRUE(unfinanced.ok());
  EXPECT_EQ(*unfinanced, (std::vector<LevelEntry>{{0, "   ", 3, 0, 0}, {0, "   ", 4, 0, 0}}));
  EXPECT_EQ(lpu->order(), 2);
  EXPECT_EQ(lpu->recno(), 3u);
  EXPECT_EQ(*DEFLPU_AGE(t, 100, "202402"), 1);
  EXPECT_EQ(*DEFSKOR_MP(t, 102, "202402"), 0);
  auto be = DEFLPU_BE(t, 101, D("01.01.2021"));
  ASSERT_TRUE(be.ok());
  EXPECT_TRUE(be->first.empty());
  EXPECT_EQ(DEFLPU_BE(t, 100, D("01.01.2021"))->first, D("01.01.2000"));
}

TEST_F(MoLookups, NamesKeepThePosition) {
  ASSERT_TRUE(lpu->go_to(4).ok());
  EXPECT_EQ(*SEEKLPU(*lpu, 100), "Hospital");
  EXPECT_EQ(*SEEKLPU(*lpu, 5), "   5");
  EXPECT_EQ(*SEEKTER(*lpu, 100), (std::pair<std::string, int>{"Territory", 27}));
  EXPECT_EQ(*SEEKTER(*lpu, 5), (std::pair<std::string, int>{"", 0}));
  EXPECT_EQ(*SEEKTERLPU(*lpu, 100), "Territory, Hospital");
  EXPECT_EQ(*SEEKTERLPU(*lpu, 5), "");
  EXPECT_EQ(lpu->recno(), 4u);
  ASSERT_TRUE(lpu->skip().ok());
  ASSERT_TRUE(lpu->eof());
  EXPECT_EQ(*SEEKLPU(*lpu, 100), "Hospital");
  EXPECT_TRUE(lpu->eof());  // a browser past the end stays there

  auto& sp = table("SPIMNS", {{"KOD_KL", 'C', 11, 0}, {"NPPLPU", 'N', 4, 0}, {"GRP_ID", 'N', 4, 0}},
                   {{Value("75401"), Value(100), Value(101)}, {Value("75402"), Value(100), Value(0)}}, {"KOD_KL"});
  AppSettings s;
  s.home_region = "75";
  EXPECT_EQ(*SEEKCITY1(sp, *lpu, s, "75401"), (std::pair<std::string, int>{"Closed", 101}));
  EXPECT_EQ(*SEEKCITY1(sp, *lpu, s, "75402"), (std::pair<std::string, int>{std::string(" Безадресные"_cp), 0}));
  EXPECT_EQ(*SEEKCITY1(sp, *lpu, s, "75999"), (std::pair<std::string, int>{"75999", 75999}));
  EXPECT_EQ(*SEEKCITY1(sp, *lpu, s, "11001"), (std::pair<std::string, int>{std::string(" Др.регионы"_cp), -1}));
}

TEST_F(MoLookups, AdditionalTariffsByNodeOfTheTree) {
  auto& tarex = table("TAREX", {{"TAR_TYP", 'C', 2, 0}, {"COD_LPU", 'C', 4, 0}, {"DATE_TAR", 'D', 8, 0}},
                      {{Value(" 1"), Value("100"), Value(D("01.03.2024"))}}, {"TAR_TYP + DTOS(DATE_TAR)"});
  EXPECT_TRUE(*SEEKTAREX1(tarex, *lpu, 1, "202403", 0, 27, 0));    // parent of 100 is 27
  EXPECT_FALSE(*SEEKTAREX1(tarex, *lpu, 1, "202402", 0, 27, 0));   // the row begins later
  EXPECT_FALSE(*SEEKTAREX1(tarex, *lpu, 2, "202403", 0, 27, 0));   // another type
  EXPECT_TRUE(*SEEKTAREX1(tarex, *lpu, 1, "202403", 5, 100, 0));   // the МО itself
  EXPECT_FALSE(*SEEKTAREX1(tarex, *lpu, 1, "202403", 5, 101, 0));
  EXPECT_TRUE(*SEEKTAREX2(tarex, *lpu, 1, "202403", 27, 0, 1, false));
  EXPECT_FALSE(*SEEKTAREX2(tarex, *lpu, 1, "202403", 27, 0, 1, true));  // no grandparent 27
  auto& purp = table("PURP", {{"PLACE", 'N', 2, 0}, {"PURPOSE", 'C', 2, 0}, {"COMMENT", 'C', 30, 0}},
                     {{Value(1), Value("1"), Value("Visit")}}, {"STR(PLACE,2) + PURPOSE"});
  EXPECT_EQ(*FSEEKPURP(purp, 1, "1"), "Visit");
  EXPECT_EQ(*FSEEKPURP(purp, 1, "2"), "2");
}

class NameLookups : public testing::LookupFixture {};

TEST_F(NameLookups, StandardsAndHighTechCare) {
  auto& mes = table("MES", {{"MES_ID", 'N', 2, 0}, {"NAME", 'C', 40, 0}}, {{Value(3), Value("Standard")}}, {"STR(MES_ID,2)"});
  auto& mod = table("MES_MOD", {{"MES_ID", 'N', 2, 0}, {"MODEL_ID", 'N', 2, 0}, {"MODEL_NAME", 'C', 40, 0}},
                    {{Value(3), Value(1), Value("First")}}, {"STR(MES_ID,2) + STR(MODEL_ID,2)"});
  EXPECT_EQ(*SEEKMES(mes, &mod, 3, 1), std::string("Standard (модель First)"_cp));
  EXPECT_EQ(*SEEKMES(mes, &mod, 3, 2), std::string("Standard (модель  2)"_cp));
  EXPECT_EQ(*SEEKMES(mes, &mod, 4, 0), " 4");

  auto& v018 = table("V018", {{"IDHVID", 'C', 12, 0}, {"HVIDNAME", 'C', 40, 0}, {"DATEBEG", 'D', 8, 0}, {"DATEEND", 'D', 8, 0}},
                     {{Value("01.00.001"), Value("Kind"), Value(D("15.01.2024")), Value(D("10.03.2024"))}},
                     {"IDHVID + DTOS(DATEBEG)"});
  EXPECT_EQ(*SEEKVID_HMP(v018, "01.00.001", "202401"), "Kind");
  EXPECT_EQ(*SEEKVID_HMP(v018, "01.00.001", "202403"), "Kind");
  EXPECT_EQ(*SEEKVID_HMP(v018, "01.00.001", "202404"), "01.00.001");
  EXPECT_EQ(*SEEKVID_HMP(v018, "01.00.001", "202312"), "01.00.001");
  EXPECT_EQ(SEEKLECH_HMP(4), std::string("хир. и(или) луч."_cp));
  EXPECT_EQ(SEEKLECH_HMP(7), "7");
}

TEST_F(NameLookups, DepartmentIsPositionedEvenOutsideItsWindow) {
  auto& otd = table("OTD", {{"LPU", 'N', 4, 0}, {"IDOTD", 'N', 10, 0}, {"NAME", 'C', 20, 0}, {"DATEBEG", 'D', 8, 0},
                            {"DATEEND", 'D', 8, 0}},
                    {{Value(100), Value(5), Value("Surgery"), Value(D("01.01.2020")), Value(D("31.12.2020"))},
                     {Value(100), Value(6), Value("Other"), Value(D("01.01.2020")), Value(Date())}},
                    {"STR(LPU,4) + STR(IDOTD,10) + DTOS(DATEBEG)"});
  EXPECT_TRUE(*FSEEKOTD(otd, 100, 5, D("31.12.2020")));
  EXPECT_FALSE(*FSEEKOTD(otd, 100, 5, D("01.01.2021")));
  EXPECT_EQ(otd.recno(), 1u);
  EXPECT_FALSE(*FSEEKOTD(otd, 100, 5, D("31.12.2019")));  // before the first row: positioned by the exact seek
  EXPECT_EQ(otd.recno(), 1u);
  EXPECT_FALSE(otd.eof());
}

TEST_F(NameLookups, ReferralKindIsOpenedForTheOneTest) {
  {
    auto t = storage::DbfTable::create(dir_ + "/v028.dbf", {{"IDVN", 'N', 2, 0}});
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE((*t)->append().ok());
    ASSERT_TRUE((*t)->put("IDVN", Value(3)).ok());
    ASSERT_TRUE((*t)->close().ok());
    storage::Workspace ws;
    auto a = ws.use(dir_ + "/v028.dbf", "TMP", storage::ShareMode::kExclusive);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE((*a)->create_index(dir_ + "/V0281.NTX", "STR(IDVN,2)").ok());
    ASSERT_TRUE(ws.close_all().ok());
  }
  table("SRC", {{"X", 'C', 1, 0}}, {});
  int src = ws_.selected();
  AppSettings s;
  s.CPATHECO = dir_ + "/";
  EXPECT_TRUE(*FSEEKV028(ws_, s, "3"));
  EXPECT_FALSE(*FSEEKV028(ws_, s, "4"));
  EXPECT_FALSE(*FSEEKV028(ws_, s, "123"));
  EXPECT_EQ(ws_.find("V028"), nullptr);
  EXPECT_EQ(ws_.selected(), src);
  EXPECT_FALSE(FSEEKV029(ws_, s, "1").ok());  // no such classifier in the folder
  EXPECT_EQ(ws_.selected(), src);
}

TEST_F(NameLookups, DiagnosisCodes) {
  auto& mkb = table("MKB", {{"KMKB", 'C', 7, 0}, {"DB", 'D', 8, 0}, {"DE", 'D', 8, 0}, {"IDC", 'N', 6, 0}},
                    {{Value("A00.0"), Value(D("01.01.2000")), Value(Date()), Value(11)},
                     {Value("A00.1"), Value(D("01.01.2000")), Value(D("31.12.2010")), Value(12)}},
                    {"KMKB + DTOS(DB)"});
  EXPECT_EQ(*FSEEKMKB(mkb, "A00.0", D("01.01.2024")), 11);
  EXPECT_EQ(*FSEEKMKB(mkb, "A00.1", D("31.12.2010")), 12);
  EXPECT_EQ(*FSEEKMKB(mkb, "A00.1", D("01.01.2011")), 0);
  EXPECT_EQ(*FSEEKMKB(mkb, "A00", D("01.01.2024")), 0);
}

}  // namespace
}  // namespace lorgis::app
