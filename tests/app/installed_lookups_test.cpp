// The shared lookups on a default installation opened the way the start-up
// opens it: one lookup of each family, so that the tables, fields and index
// keys of the dictionary and the keys the code seeks with agree. Rows the
// demo data do not hold are appended through the open work areas first.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/accepted_periods.h"
#include "app/app_settings.h"
#include "app/certificate_mo_rules.h"
#include "app/classifier_sets.h"
#include "app/coefficients.h"
#include "app/dictionary.h"
#include "app/financing_key.h"
#include "app/install.h"
#include "app/insurers.h"
#include "app/reference_lookups.h"
#include "expr/memvars.h"
#include "platform/file.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/value.h"

namespace lorgis::app {
namespace {

using xbase::Date;
using xbase::Value;

Date D(int y, int m, int d) { return Date::from_ymd(y, m, d); }

class InstalledLookups : public ::testing::Test {
 protected:
  static constexpr int kYear = 2025;

  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lorgis-looks-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl + "/";
    InstallOptions o;
    o.folder = root_;
    o.dictionary_source = std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt";
    o.year = kYear;
    o.month = 4;
    Status made = create_default_installation(o);
    ASSERT_TRUE(made.ok()) << text::to_utf8(made.error().describe());

    settings_ = make_app_settings();
    settings_.CPATHDAT = root_ + "DAT/";
    settings_.CPATHPRJ = root_ + "PRJ/";
    settings_.CPATHECO = root_ + "ECO/";
    settings_.CPATHMED = root_ + "MED/";
    settings_.CPATHTMP = root_ + "REPORT/";
    settings_.NLASTVIDSMP = 96;
    publish_folders(settings_, memvars_);
    dictionary_ = std::make_unique<DataDictionary>(settings_, ws_, memvars_, dialog_, root_);
    ASSERT_TRUE(dictionary_->OPENFILES());
  }
  void TearDown() override {
    EXPECT_TRUE(ws_.close_all().ok());
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }

  storage::WorkArea& area(const char* alias) {
    storage::WorkArea* a = ws_.find(alias);
    if (a == nullptr) {
      ADD_FAILURE() << alias << " is not open";
      throw std::runtime_error(alias);
    }
    return *a;
  }
  // Appends a row through the open work area, so its indexes follow.
  void add(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
    storage::WorkArea& a = area(alias);
    ASSERT_TRUE(a.append().ok()) << alias;
    for (const auto& [name, v] : fields) ASSERT_TRUE(a.put(name, v).ok()) << alias << "->" << name;
    ASSERT_TRUE(a.commit().ok()) << alias;
  }

  std::string root_;
  expr::MemvarTable memvars_;
  AppSettings settings_;
  storage::Workspace ws_{&memvars_};
  screen::RecordingDialog dialog_;
  std::unique_ptr<DataDictionary> dictionary_;
};

TEST_F(InstalledLookups, ConfigurationTablesHoldTheDeliveredRules) {
  auto periods = load_accepted_period_rules(area("PERRULE"));
  ASSERT_TRUE(periods.ok());
  AcceptedPeriodRules want = default_accepted_period_rules();
  ASSERT_EQ(periods->late.size(), want.late.size());
  ASSERT_EQ(periods->conditions.size(), want.conditions.size());
  for (std::size_t i = 0; i < want.late.size(); ++i) {
    const auto &got = periods->late[i], &w = want.late[i];
    EXPECT_TRUE(got.vid == w.vid && got.mo == w.mo && got.period == w.period && got.add == w.add) << "late rule " << i;
  }
  for (std::size_t i = 0; i < want.conditions.size(); ++i) {
    const auto &got = periods->conditions[i], &w = want.conditions[i];
    EXPECT_TRUE(got.vid == w.vid && got.mo == w.mo && got.period == w.period && got.usl_ok == w.usl_ok &&
                got.vidpom == w.vidpom && got.over_base == w.over_base)
        << "condition " << i;
  }

  auto ksg = load_ksg_rules(area("MORULE"));
  ASSERT_TRUE(ksg.ok());
  EXPECT_EQ(ksg->koef_up2_mo, KsgRules{}.koef_up2_mo);
  auto certificates = load_certificate_rules(area("MORULE"));
  ASSERT_TRUE(certificates.ok());
  EXPECT_EQ(certificates->second_number(certificates->engine_numbers, 146, "201001"), 293);
  EXPECT_EQ(certificates->form9_skipped.size(), CertificateRules{}.form9_skipped.size());

  auto insurers = load_insurer_rules(area("SMORULE"));
  ASSERT_TRUE(insurers.ok());
  InsurerRules wi = default_insurer_rules();
  auto same = [](InsurerRules::Range a, InsurerRules::Range b) { return a.from_code == b.from_code && a.to_code == b.to_code; };
  ASSERT_EQ(insurers->chain.size(), wi.chain.size());
  for (std::size_t i = 0; i < wi.chain.size(); ++i) EXPECT_TRUE(same(insurers->chain[i], wi.chain[i])) << i;
  ASSERT_EQ(insurers->working.size(), wi.working.size());
  for (std::size_t i = 0; i < wi.working.size(); ++i)
    EXPECT_TRUE(same(insurers->working[i].insurers, wi.working[i].insurers) &&
                insurers->working[i].year_from == wi.working[i].year_from &&
                insurers->working[i].year_to == wi.working[i].year_to)
        << i;
  ASSERT_EQ(insurers->all_pop.size(), wi.all_pop.size());
  for (std::size_t i = 0; i < wi.all_pop.size(); ++i)
    EXPECT_TRUE(same(insurers->all_pop[i].insurers, wi.all_pop[i].insurers) &&
                insurers->all_pop[i].year_from == wi.all_pop[i].year_from &&
                insurers->all_pop[i].year_to == wi.all_pop[i].year_to)
        << i;
  ASSERT_EQ(insurers->pens.size(), wi.pens.size());
  for (std::size_t i = 0; i < wi.pens.size(); ++i)
    EXPECT_TRUE(same(insurers->pens[i].insurers, wi.pens[i].insurers) && insurers->pens[i].from == wi.pens[i].from)
        << i;
  ASSERT_EQ(insurers->joined.size(), wi.joined.size());
  for (std::size_t i = 0; i < wi.joined.size(); ++i) EXPECT_TRUE(same(insurers->joined[i], wi.joined[i])) << i;
  EXPECT_EQ(insurers->joined_with(57), 53);
}

TEST_F(InstalledLookups, InsurerGroupCodesFitTheRuleTable) {
  // A rule naming the insurer groups must keep 100.
  storage::WorkArea& r = area("SMORULE");
  ASSERT_TRUE(r.append().ok());
  ASSERT_TRUE(r.put("RULE", Value("CHAIN")).ok());
  ASSERT_TRUE(r.put("SMO_FROM", Value(96)).ok());
  ASSERT_TRUE(r.put("SMO_TO", Value(100)).ok());
  ASSERT_TRUE(r.commit().ok());
  auto rules = load_insurer_rules(r);
  ASSERT_TRUE(rules.ok());
  EXPECT_TRUE(rules->in_chain(100));
}

TEST_F(InstalledLookups, InsurersByCodeAndAlongTheTakeOverChain) {
  InsurerTables t{area("SMO"), &area("SMOHIST")};
  auto name = SEEKSMO(t, 2);
  ASSERT_TRUE(name.ok());
  EXPECT_EQ(*name, "ООО \"СМК Здоровье-Полис\""_cp);
  InsurerRules rules = default_insurer_rules();
  auto population = SEEKSMOHIST(t, rules, 2, D(kYear, 1, 1), -7, 2);
  ASSERT_TRUE(population.ok());
  EXPECT_EQ(*population, 2);
  // Insurer 3 ended with 2023 and handed its insured to 1 until March 2024.
  auto during = FSMO_ASSIGN(t, rules, 3, D(kYear - 1, 2, 1));
  ASSERT_TRUE(during.ok());
  EXPECT_EQ(*during, 1);
  auto after = FSMO_ASSIGN(t, rules, 3, D(kYear - 1, 5, 1));
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(*after, 3);
}

TEST_F(InstalledLookups, FinancingKeysFromTheContracts) {
  InsurerRules rules = default_insurer_rules();
  std::vector<AFINANSELEM> cache;
  FinancingContext ctx{{area("SMO"), &area("SMOHIST")}, area("FNS"), kYear, rules, cache};
  auto insured = GETFINANS(ctx, true, 101, 3, 2, 1, "");
  ASSERT_TRUE(insured.ok());
  // Working insured by the insurer's own contract, non-working by the
  // contract of group 98.
  EXPECT_EQ((*insured)[0], " 2_2_  2");
  EXPECT_EQ((*insured)[1], " 1_1_ 98");
  auto uninsured = GETFINANS(ctx, true, 101, 3, 0, 1, "");
  ASSERT_TRUE(uninsured.ok());
  EXPECT_EQ((*uninsured)[1], " 1_1_ 98");
  auto readable = SEEKSMOFIN(ctx.insurers, settings_, " 2_2_  2");
  ASSERT_TRUE(readable.ok());
  EXPECT_EQ(*readable, "ООО \"СМК Здоровье-Полис\""_cp);
}

TEST_F(InstalledLookups, MoNamesTerritoriesAndDatedAttributes) {
  storage::WorkArea& lpu = area("LPU");
  auto name = SEEKLPU(lpu, 103);
  ASSERT_TRUE(name.ok());
  EXPECT_EQ(*name, "ГБУЗ \"Заречная районная больница\""_cp);
  auto ter = SEEKTER(lpu, 103);
  ASSERT_TRUE(ter.ok());
  EXPECT_EQ(ter->second, 1);
  EXPECT_EQ(ter->first, "Приозерная территория"_cp);

  MoTables t{lpu, &area("LPUHIST"), &area("LVL")};
  ASSERT_TRUE(lpu.set_order(1).ok());
  ASSERT_TRUE(lpu.seek_key(" 103").ok());
  ASSERT_TRUE(lpu.found());
  auto before = SEEKLPUHIST(t, "CATEGORY", D(kYear - 2, 1, 1));
  ASSERT_TRUE(before.ok());
  ASSERT_TRUE(before->has_value());
  EXPECT_EQ((*before)->num(), 1);
  auto later = SEEKLPUHIST(t, "category", D(kYear, 1, 1));
  ASSERT_TRUE(later.ok());
  ASSERT_TRUE(later->has_value());
  EXPECT_EQ((*later)->num(), 2);
}

TEST_F(InstalledLookups, CoefficientsOfTheTerritoryAndTheMo) {
  CoefficientTables t{area("LPU"), area("KOEFF"), area("KFT")};
  // МО 104 has no row of its own: the territory's coefficient applies.
  auto outer = GETKOEF_PARTS(t, settings_, kYear, 104, 2);
  ASSERT_TRUE(outer.ok());
  EXPECT_DOUBLE_EQ(outer->territorial, 1.05);
  auto hospital = GETKOEF_PARTS(t, settings_, kYear, 101, 1, 5, "К"_cp);
  ASSERT_TRUE(hospital.ok());
  EXPECT_DOUBLE_EQ(hospital->tariff, 1.12);
}

TEST_F(InstalledLookups, PlacesPurposesAndSpecialities) {
  auto purpose = FSEEKPURP(area("PURP"), 1, "Л"_cp);
  ASSERT_TRUE(purpose.ok());
  EXPECT_EQ(*purpose, "Лечебно-диагностическое посещение"_cp);
  auto param = FSEEKDOC(area("DOC"), 27);
  ASSERT_TRUE(param.ok());
  EXPECT_EQ(*param, "{PRVS=76}{VIS=1}");
}

TEST_F(InstalledLookups, DatedReferenceRowsAreFoundByTheirKeys) {
  add("MKB", {{"KMKB", Value("J18.9")}, {"DB", Value(D(2010, 1, 1))}, {"IDC", Value(77)}});
  auto mkb = FSEEKMKB(area("MKB"), "J18.9", D(kYear, 2, 1));
  ASSERT_TRUE(mkb.ok());
  EXPECT_EQ(*mkb, 77);

  add("KSG", {{"USL_OK", Value(1)},
              {"KPG_ID", Value(12)},
              {"KSG_ID", Value(134)},
              {"KSG_NUM", Value("st12.013")},
              {"NAME", Value("Pneumonia")},
              {"MODEL", Value(1)},
              {"KZ", Value(1.25)},
              {"DATE_BEG", Value(D(kYear, 1, 1))}});
  auto ksg = FSEEKKSG(area("KSG"), "К"_cp, 12, 134, D(kYear, 3, 1));
  ASSERT_TRUE(ksg.ok());
  EXPECT_EQ(ksg->rfind("Pneumonia", 0), 0u) << *ksg;
  auto num = FSEEKKSG2(area("KSG"), KsgRules{}, "К"_cp, 134, D(kYear, 3, 1), 4);
  ASSERT_TRUE(num.ok());
  EXPECT_EQ(num->str(), "st12.013");

  add("OTD", {{"LPU", Value(101)}, {"IDOTD", Value(5001)}, {"DATEBEG", Value(D(2020, 1, 1))}});
  auto otd = FSEEKOTD(area("OTD"), 101, 5001, D(kYear, 1, 15));
  ASSERT_TRUE(otd.ok());
  EXPECT_TRUE(*otd);

  add("V002", {{"IDPR", Value(97)}, {"DATEBEG", Value(D(2011, 1, 1))}});
  auto profile = FSEEKV002(area("V002"), 97, D(kYear, 1, 15));
  ASSERT_TRUE(profile.ok());
  EXPECT_TRUE(*profile);
}

TEST_F(InstalledLookups, ClassifiersOpenedForOneRunFindTheirIndexes) {
  {
    // V028 as the federal delivery fills it: its own index file.
    storage::Workspace other;
    auto v = other.use(platform::path_in_folder(settings_.CPATHECO, "V028.dbf"), "V028", storage::ShareMode::kExclusive);
    ASSERT_TRUE(v.ok());
    ASSERT_TRUE((*v)->add_index(platform::path_in_folder(settings_.CPATHECO, "V0281.ntx")).ok());
    ASSERT_TRUE((*v)->append().ok());
    ASSERT_TRUE((*v)->put("IDVN", Value(3)).ok());
    ASSERT_TRUE((*v)->commit().ok());
    ASSERT_TRUE(other.close_all().ok());
  }
  auto found = FSEEKV028(ws_, settings_, "3");
  ASSERT_TRUE(found.ok()) << text::to_utf8(found.error().describe());
  EXPECT_TRUE(*found);
  auto missing = FSEEKV028(ws_, settings_, "4");
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(*missing);

  for (auto* open : {&POPEN_N, &POPEN_H, &POPEN_R}) {
    Status s = (*open)(ws_, settings_, dialog_);
    EXPECT_TRUE(s.ok()) << text::to_utf8(s.error().describe());
  }
  auto stage = FSEEKN002(ws_, "N002", "  1", "ID_ST", "DS_ST", D(kYear, 1, 1), "C50.1");
  ASSERT_TRUE(stage.ok());
  EXPECT_FALSE(*stage);
  EXPECT_TRUE(PCLOSE_N(ws_).ok());
  EXPECT_TRUE(PCLOSE_H(ws_).ok());
  EXPECT_TRUE(PCLOSE_R(ws_).ok());
  EXPECT_EQ(ws_.find("N021"), nullptr);
}

}  // namespace
}  // namespace lorgis::app
