// The grouper at work in the record loop: the group a bed falls into on
// small grouping tables, and the stated group checked against it.
#include <gtest/gtest.h>

#include <algorithm>

#include "import/stays/case_split.h"
#include "import/stays/grouper.h"
#include "import/money/tariff_size.h"
#include "onko_fixture.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {
namespace {

using testkit::KitGroup;
using testkit::LoopHarness;
using testkit::RecordBuilder;
using xbase::Date;
using xbase::Value;

constexpr const char* kMonth = "202405";
const Date kSince = Date::from_ymd(2020, 1, 1);

// A row of the grouping table: a group found by diagnosis, service and
// criterion (blank: any).
GroupingRow map_row(int ksg, std::string num2, std::string dx, std::string service = "", std::string crit = "") {
  static int id = 0;
  GroupingRow r;
  r.usl_ok = 1;
  r.parts[kDiagnosis] = std::move(dx);
  r.parts[kService] = std::move(service);
  r.parts[kCriterion] = std::move(crit);
  r.date_beg = kSince;
  r.id = ++id;
  r.ksg = ksg;
  r.ksg_num2 = std::move(num2);
  return r;
}

DatedCopy dated(std::vector<std::string> fields, std::vector<std::vector<Value>> rows, std::vector<std::string> keys,
                std::size_t code_len) {
  return DatedCopy(TableCopy(std::move(fields), std::move(rows), std::move(keys)), code_len,
                   app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay});
}

struct GrouperCase {
  const char* name;
  std::vector<GroupingRow> map;
  std::function<void(RecordBuilder&)> record;
  int myksg;                 // the grouper's group written, 0 none
  std::vector<int> codes;    // register rows
  std::function<void(LoopHarness&)> setup = {};
};

// Groups 10 (KZ 1) and 11 (KZ 2) of clinical group 10, 12 (KZ 1) found by
// service, 37 a preferred group; a base rate of 25000 (the kit's tariff) and full tariff
// sizes of a finished stay.
void install(LoopHarness& h, const GrouperCase& c) {
  h.extra_fields = {{"KOEFD", 'N', 8, 5}, {"KOEF_U", 'N', 8, 5}, {"LVL", 'C', 3, 0}};
  ASSERT_TRUE(testkit::install_groups(h, {{1, 10, 10, "st10.001", 1.0, 1, 0, "", kSince},
                                          {1, 10, 11, "st10.002", 2.0, 1, 0, "", kSince},
                                          {1, 12, 12, "st12.001", 1.0, 1, 0, "", kSince},
                                          {1, 37, 37, "st37.001", 0.5, 1, 0, "", kSince},
                                          {1, 19, 19, "st19.001", 1.0, 1, 0, "", kSince},
                                          {1, 8, 8, "st08.001", 0.5, 1, 0, "", kSince},
                                          {1, 27, 27, "st27.014", 0.8, 1, 0, "", kSince},
                                          {1, 20, 20, "st20.010", 1.0, 1, 0, "{VOICE=1}", kSince},
                                          {1, 38, 38, "st38.001", 1.0, 1, 0, "{GERIATR=1}", kSince},
                                          {1, 2, 2, "st02.010", 1.0, 1, 0, "{IVF=1-3}", kSince}})
                  .ok());
  h.ref.grouper.present = true;
  h.ref.grouper.map = GroupingTable(c.map);
  h.ref.KSG_BS = dated({"STAC_ID", "COD_SPEC", "DATE_BEG", "DATE_END", "BS"},
                       {{Value(1), Value(0), Value(kSince), Value(Date()), Value(25000.0)}}, {" 1   020240101"}, 6);
  h.ref.sizes = TariffSizeTables({{0, 1, 0, 1, 0, 1, "", kSince, {}}}, {{1, 100, 0, 0, kSince, {}}});
  // The service the groups are found by.
  h.ref.USLUGI = dated({"MEDUS_ID", "MEDUS_NAME", "PARAM_EX", "DATE_BEG", "DATE_END"},
                       {{Value("A16.12.004.001"), Value("S"), Value(""), Value(kSince), Value(Date())}},
                       {"A16.12.004.001  20240101"}, 16);
}

void run(const std::vector<GrouperCase>& cases) {
  for (const GrouperCase& c : cases) {
    LoopHarness h(2, 55, kMonth);
    install(h, c);
    if (c.setup) c.setup(h);
    RecordBuilder b(2, 55, kMonth);
    b.set("COD_MKB", Value("I21.0")).set("KPG", Value(10)).set("KSG", Value(10));
    b.set("KZ", Value(1.0)).set("KOEF_UP", Value(1.0)).set("K_ZP", Value(1.0));
    b.set("KOEFD", Value(1.0)).set("KOEF_U", Value(1.0));
    if (c.record) c.record(b);
    auto r = h.run({b});
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().describe();
    EXPECT_EQ(h.mek_codes(), c.codes) << c.name << "\n" << h.list(1);
    ASSERT_TRUE(h.src->go_to(1).ok());
    EXPECT_EQ(h.src->get("MYKSG")->num(), c.myksg) << c.name;
  }
}

TEST(Grouper, TheGroupOfABedOnSmallGroupingTables) {
  auto stated = [](int kpg, int ksg, double kz = 1.0) {
    return [=](RecordBuilder& b) { b.set("KPG", Value(kpg)).set("KSG", Value(ksg)).set("KZ", Value(kz)); };
  };
  run({
      {"found by its diagnosis", {map_row(10, "st10.001", "I21.0"), map_row(11, "st10.002", "J18.9")}, nullptr, 10, {}},
      {"another group stated", {map_row(11, "st10.002", "I21.0")}, nullptr, 11, {629}},
      {"the dearer of two", {map_row(10, "st10.001", "I21.0"), map_row(11, "st10.002", "I.")}, nullptr, 11, {629}},
      {"the dearer one stated", {map_row(10, "st10.001", "I21.0"), map_row(11, "st10.002", "I.")}, stated(10, 11, 2.0),
       11, {}},
      {"a preferred group before a dearer one", {map_row(11, "st10.002", "I21.0"), map_row(37, "st37.001", "I.")},
       stated(37, 37, 0.5), 37, {}},
      {"no candidate", {map_row(11, "st10.002", "J18.9")}, nullptr, 0, {1531}},
  });
}

// The stated coefficients of the right group, compared to the kopeck of
// their five decimals and shown with them.
TEST(Grouper, TheStatedCoefficientsOfTheGroup) {
  LoopHarness h(2, 55, kMonth);
  GrouperCase c{"", {map_row(10, "st10.001", "I21.0")}, nullptr, 10, {}};
  install(h, c);
  RecordBuilder b(2, 55, kMonth);
  b.set("COD_MKB", Value("I21.0")).set("KPG", Value(10)).set("KSG", Value(10));
  b.set("KZ", Value(1.00001)).set("KOEF_UP", Value(1.23456)).set("K_ZP", Value(1.0));
  b.set("KOEFD", Value(1.0)).set("KOEF_U", Value(1.0));
  auto r = h.run({b});
  ASSERT_TRUE(r.ok()) << r.error().describe();
  EXPECT_EQ(h.mek_codes(), (std::vector<int>{1223, 1229})) << h.list(1);
  const std::string list = h.list(1);
  EXPECT_NE(list.find("(KZ='1.00001', д.б. '1')"_cp), std::string::npos) << list;
  EXPECT_NE(list.find("(Koef_Up='1.23456', д.б. '1')"_cp), std::string::npos) << list;
}

TEST(Grouper, ServiceAgainstDiagnosis) {
  auto with_service = [](RecordBuilder& b) { b.set("MEDUS_ID", Value("A16.12.004.001")); };
  auto selected = [](LoopHarness& h) {
    h.ref.grouper.sel = dated({"USL_OK", "KSG_ID1", "KSG_ID2", "DATE_BEG", "DATE_END"},
                              {{Value(1), Value(11), Value(12), Value(kSince), Value(Date())}}, {"1 11 1220240101"}, 7);
  };
  run({
      {"equal cost and KZ: the group found by service wins",
       {map_row(10, "st10.001", "I21.0"), map_row(12, "st12.001", "", "A16.12.004.001")},
       [&](RecordBuilder& b) { with_service(b); b.set("KPG", Value(12)).set("KSG", Value(12)); }, 12, {}},
      {"a dearer diagnosis group wins unless the pair is listed",
       {map_row(11, "st10.002", "I21.0"), map_row(12, "st12.001", "", "A16.12.004.001")},
       [&](RecordBuilder& b) { with_service(b); b.set("KSG", Value(11)).set("KZ", Value(2.0)); }, 11, {}},
      {"a listed pair gives the service group",
       {map_row(11, "st10.002", "I21.0"), map_row(12, "st12.001", "", "A16.12.004.001")},
       [&](RecordBuilder& b) { with_service(b); b.set("KSG", Value(11)).set("KZ", Value(2.0)); }, 12, {629}, selected},
  });
}

TEST(Grouper, AdmissibilityAndMissingTariffSizes) {
  auto only_group_11 = [&](LoopHarness& h) {
    h.ref.KSG_SPC = dated({"COD_SPEC", "STAC_ID", "KPG_ID", "KSG_ID", "DATE_BEG", "DATE_END"},
                          {{Value(27), Value(1), Value(10), Value(11), Value(kSince), Value(Date())}},
                          {"  27 120240101"}, 6);
  };
  auto reserved_elsewhere = [&](LoopHarness& h) {
    h.ref.KSG_SPC = dated({"COD_SPEC", "STAC_ID", "KPG_ID", "KSG_ID", "DATE_BEG", "DATE_END"},
                          {{Value(27), Value(1), Value(0), Value(0), Value(kSince), Value(Date())},
                           {Value(49), Value(1), Value(10), Value(10), Value(kSince), Value(Date())}},
                          {"  27 120240101", "  49 120240101"}, 6);
    h.ref.grouper.spc_by_group.emplace(" 10 10", 1);
  };
  auto no_sizes = [](LoopHarness& h) { h.ref.sizes = TariffSizeTables(); };
  run({
      {"the specialty bills only another group", {map_row(10, "st10.001", "I21.0")}, nullptr, 0, {633}, only_group_11},
      {"the group is reserved for another specialty", {map_row(10, "st10.001", "I21.0")}, nullptr, 0, {633},
       reserved_elsewhere},
      {"one candidate needs no tariff size (the record's own does)", {map_row(10, "st10.001", "I21.0")}, nullptr, 10,
       {616}, no_sizes},
      {"two candidates without tariff sizes", {map_row(10, "st10.001", "I21.0"), map_row(11, "st10.002", "I.")},
       nullptr, 0, {2106, 2104, 2106, 2104, 2105, 616}, no_sizes},
  });
}

TEST(Grouper, TheWinningCriterionComesFirst) {
  LoopHarness h(2, 55, kMonth);
  GrouperCase c{"", {map_row(10, "st10.001", "I21.0", "", "it1")}, nullptr, 10, {}};
  install(h, c);
  testkit::onko_classifiers(h.ws, h.dir.path());
  h.ref.classifiers = &h.ws;
  RecordBuilder b(2, 55, kMonth);
  b.set("COD_MKB", Value("I21.0")).set("KPG", Value(10)).set("KSG", Value(10)).set("CRIT_EX", Value("it2_it1"));
  b.set("KZ", Value(1.0)).set("KOEF_UP", Value(1.0)).set("K_ZP", Value(1.0));
  auto r = h.run({b});
  ASSERT_TRUE(r.ok()) << r.error().describe();
  ASSERT_TRUE(h.src->go_to(1).ok());
  EXPECT_EQ(xbase::alltrim(h.src->get("CRIT_EX")->str()), "it1_it2");
  EXPECT_NE(h.list(3).find("Crit_Ex ('it2_it1' -> 'it1_it2')"), std::string::npos) << h.list(3);
}

// The group the grouper writes for a record of the month (YYYYMM) on a
// small grouping table; the register rows go with a failure's message.
int grouped(const char* month, const std::vector<GroupingRow>& map, const std::function<void(RecordBuilder&)>& record,
            std::vector<int>* codes = nullptr) {
  LoopHarness h(2, 55, month);
  install(h, GrouperCase{"", map, nullptr, 0, {}});
  testkit::onko_classifiers(h.ws, h.dir.path());  // criteria
  h.ref.classifiers = &h.ws;
  RecordBuilder b(2, 55, month);
  b.set("COD_MKB", Value("I21.0")).set("KPG", Value(10)).set("KSG", Value(10));
  b.set("KZ", Value(1.0)).set("KOEF_UP", Value(1.0)).set("K_ZP", Value(1.0));
  b.set("KOEFD", Value(1.0)).set("KOEF_U", Value(1.0));
  if (record) record(b);
  auto r = h.run({b});
  EXPECT_TRUE(r.ok()) << r.error().describe();
  if (!r.ok()) return -1;
  if (codes) *codes = h.mek_codes();
  EXPECT_TRUE(h.src->go_to(1).ok());
  return static_cast<int>(h.src->get("MYKSG")->num());
}

// A grouping table and the group it gives a record of the month.
struct MonthCase {
  const char* name;
  const char* month;
  std::vector<GroupingRow> map;
  int myksg;
};
template <std::size_t N>
void run_months(const MonthCase (&rows)[N], const std::function<void(RecordBuilder&)>& record) {
  for (const MonthCase& r : rows) {
    std::vector<int> codes;
    EXPECT_EQ(grouped(r.month, r.map, record, &codes), r.myksg) << r.name << " " << ::testing::PrintToString(codes);
  }
}

// Surgery groups (st19) are preferred from March 2024 unless a group of
// st08 is a candidate; from 2025 also not beside st27.014.
TEST(Grouper, SurgeryGroupsBeforeAndFrom2025) {
  const GroupingRow st19 = map_row(19, "st19.001", "I21.0"), dearer = map_row(11, "st10.002", "I.");
  // Found by the record's service (one key finds one group).
  const GroupingRow st08 = map_row(8, "st08.001", "", "A16.12.004.001");
  const GroupingRow st27 = map_row(27, "st27.014", "", "A16.12.004.001");
  const MonthCase rows[] = {
      {"2024: st19 before a dearer group", "202405", {st19, dearer}, 19},
      {"2024: beside st08 the dearer group", "202405", {st19, dearer, st08}, 11},
      {"2024: st27.014 does not matter", "202405", {st19, st27}, 19},
      {"2025: st19 before a dearer group", "202502", {st19, dearer}, 19},
      {"2025: beside st08 the dearer group", "202502", {st19, dearer, st08}, 11},
      {"2025: beside st27.014 st19 is left out", "202502", {st19, st27}, 27},
  };
  run_months(rows, [](RecordBuilder& b) { b.set("MEDUS_ID", Value("A16.12.004.001")); });
}

// Two candidates of equal cost: before June 2022 a group found by service
// alone wins over one found by diagnosis alone; from June 2022 the first
// of equal KZ that has a service wins, whatever else it has.
TEST(Grouper, TiesOfEqualCostBeforeAndFromJune2022) {
  const GroupingRow by_dx = map_row(10, "st10.001", "I21.0");
  const GroupingRow by_service = map_row(12, "st12.001", "", "A16.12.004.001");
  const GroupingRow with_crit = map_row(12, "st12.001", "", "A16.12.004.001", "it1");
  auto service = [](RecordBuilder& b) {
    b.set("MEDUS_ID", Value("A16.12.004.001")).set("CRIT_EX", Value("it1"));
  };
  const MonthCase rows[] = {
      {"2022-05: service alone wins", "202205", {by_dx, by_service}, 12},
      {"2022-05: service with a criterion is no tie-break", "202205", {by_dx, with_crit}, 10},
      {"2022-06: the one with a service wins", "202206", {by_dx, with_crit}, 12},
  };
  run_months(rows, service);
}

// A record without a stated model ranks its candidates by KZ x
// up-coefficient; records of a stated model up to 9 are not grouped.
TEST(Grouper, WithoutAModelByKzAndUpCoefficient) {
  const std::vector<GroupingRow> map = {map_row(10, "st10.001", "I21.0"), map_row(11, "st10.002", "I.")};
  EXPECT_EQ(grouped("202405", map, [](RecordBuilder& b) { b.set("MODEL_ID", Value(0)); }), 11);
  EXPECT_EQ(grouped("202405", map, [](RecordBuilder& b) { b.set("MODEL_ID", Value(9)); }), 0);
}

// The group a specialty needs comes before the grouper: in-vitro
// fertilisation of a stage, voice prosthesis, geriatrics.
TEST(Grouper, TheGroupTheSpecialtyNeeds) {
  const std::vector<GroupingRow> map = {map_row(10, "st10.001", "I21.0")};
  struct Row {
    const char* name;
    std::string tags;
    int ksg;
    int code;           // the code expected among the register's, 0 none of the three
    const char* shown;  // in its detail
  } rows[] = {
      {"voice prosthesis in a group without it", "{VOICE=1}", 10, 824, "st20.010"},
      {"voice prosthesis in its group", "{VOICE=1}", 20, 0, ""},
      {"geriatrics in a group without it", "{GERIATR=1}", 10, 1072, "st38.001"},
      {"a fertilisation stage the group does not list", "{EKO=1}{IVF=2}", 10, 1656, "st02.010"},
      {"a fertilisation stage the group lists", "{EKO=1}{IVF=2}", 2, 0, ""},
  };
  for (const Row& r : rows) {
    LoopHarness h(2, 55, kMonth);
    install(h, GrouperCase{"", map, nullptr, 0, {}});
    testkit::add_specialty(h.ref, 91, r.tags);
    RecordBuilder b(2, 55, kMonth);
    b.set("COD_MKB", Value("I21.0")).set("KZ", Value(1.0)).set("KOEF_UP", Value(1.0)).set("K_ZP", Value(1.0));
    b.set("KOEFD", Value(1.0)).set("KOEF_U", Value(1.0));
    b.set("COD_SPEC", Value(91)).set("KSG", Value(r.ksg)).set("KPG", Value(r.ksg));
    auto run = h.run({b});
    ASSERT_TRUE(run.ok()) << r.name << ": " << run.error().describe();
    const std::vector<int> codes = h.mek_codes();
    for (int code : {824, 1072, 1656})
      EXPECT_EQ(std::count(codes.begin(), codes.end(), code), code == r.code ? 1 : 0)
          << r.name << ": " << code << "\n" << h.list(1);
    if (r.code) {
      EXPECT_NE(h.list(1).find(r.shown), std::string::npos) << r.name << "\n" << h.list(1);
    }
  }
}

// A bed of a stay of November 2024 (beds ordered by cost), from day `beg`
// to day `end`, the stay discharged on the 12th.
RecordBuilder november_bed(int beg, int end, const char* mkb, int ksg, bool discharge) {
  auto day = [](int d) { return Date::from_ymd(2024, 11, d); };
  RecordBuilder b(2, 55, "202411");
  b.set("DATE_BEG", Value(day(beg))).set("DATE_END", Value(day(end))).set("DATE_VIPIS", Value(day(12)));
  b.set("DATE_POST", Value(day(2))).set("COD_MKB", Value(mkb)).set("BED_STAT", Value(end - beg));
  b.set("ISHOD", Value(discharge ? 1 : 0)).set("RSLT", Value(discharge ? 1 : 0));
  b.set("KPG", Value(10)).set("KSG", Value(ksg)).set("MODEL_ID", Value(12)).set("GUID1", Value("B" + std::to_string(beg)));
  return b;
}

// Two beds of one specialty form one case; the dearer group pays. Costs
// are the base rate 25000 x KZ at the full tariff size: the first bed (KZ
// 2) pays though it comes first. Without tariff sizes every bed costs 0,
// each bed says so, and the last bed pays.
TEST(CaseCost, TheDearerBedOfACasePays) {
  struct Row {
    const char* name;
    bool sizes;
    int first_pays, second_pays;
    bool reported;
  } rows[] = {{"by cost", true, 2, 0, false}, {"no tariff size: bed order", false, 0, 2, true}};
  for (const Row& r : rows) {
    LoopHarness h(2, 55, "202411");
    install(h, GrouperCase{});
    h.ref.grouper.present = false;
    h.extra_fields.clear();
    if (!r.sizes) h.ref.sizes = TariffSizeTables();
    auto run = h.run({november_bed(2, 5, "I21.0", 11, false), november_bed(5, 12, "J18.9", 10, true)});
    ASSERT_TRUE(run.ok()) << r.name << ": " << run.error().describe();
    int oplat[2];
    for (std::uint32_t n : {1u, 2u}) {
      ASSERT_TRUE(h.src->go_to(n).ok());
      oplat[n - 1] = static_cast<int>(h.src->get("KSG_OPLAT")->num());
    }
    EXPECT_EQ(oplat[0], r.first_pays) << r.name;
    EXPECT_EQ(oplat[1], r.second_pays) << r.name;
    const auto codes = h.mek_codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 2172), r.reported ? 2 : 0) << r.name << "\n" << h.list(1);
  }
}

TEST(CaseCost, OfOneBed) {
  LoopHarness h(2, 55, "202411");
  install(h, GrouperCase{});
  ASSERT_TRUE(h.prepare({november_bed(2, 5, "I21.0", 11, true)}, {{"LVL", 'C', 3, 0}}).ok());
  RecordView rec(*h.src);
  LoopState loop;
  CheckArgs a{h.ctx, rec, h.ref, loop, Date()};
  h.ctx.file.ACATEGORY.push_back({"202411", {app::LevelEntry{}}});
  h.ctx.file.ACATEGORY.back().levels[0].usl_ok = 1;
  h.ctx.file.ACATEGORY.back().levels[0].lvl = "2  ";
  KsgBedRow row;
  row.recno = 1;
  row.ksg = 11;
  row.kpg = 10;
  const Date end = Date::from_ymd(2024, 11, 12);
  auto cost = FSUMKSG(a, row, end, 4, 1, 0, 1, 3, 2);
  ASSERT_TRUE(cost.ok()) << cost.error().describe();
  EXPECT_EQ(*cost, 50000.0);
  EXPECT_EQ(rec.raw("LVL"), "2  ") << "an empty level is filled from the month's levels";
  cost = FSUMKSG(a, row, end, 3, 5, 0, 1, 3, 2);
  ASSERT_TRUE(cost.ok());
  EXPECT_EQ(*cost, 0.0) << "no tariff size for result 5";
  ASSERT_FALSE(h.ctx.record.AERR.empty());
  EXPECT_EQ(h.ctx.record.AERR.back().code, 2171);
  EXPECT_EQ(h.ctx.record.AERR.back().detail, std::string("запись койки #1 , Ksg= 11"_cp));
}


// The drug mode the tariff size compares from April 2024: from the drug
// administration modes of the bed's services and criteria that a grouping
// row of the group names; the record under check has its modes from the
// loop, a later bed of the stay has them read from its own NAT_ADD.
TEST(TariffSize, DrugModeFromTheModesTheGroupNames) {
  const std::string service = "A25.30.033";
  auto modes = [](std::string items) { return "<DRUG_MODE2>" + items + "</DRUG_MODE2>"; };
  auto item = [](std::string code_tag, std::string code, std::string mode) {
    return "<ITEM><" + code_tag + ">" + code + "</" + code_tag + "><MODE>" + mode + "</MODE></ITEM>";
  };
  struct Row {
    const char* name;
    std::vector<GroupingRow> map;
    std::string tags;             // the group's
    std::string nat_add;          // of the later bed
    std::string crit_ex;          // of the later bed
    int current_mode;             // what the record under check has for the service (0: none)
    int expected_current, expected_later;
  };
  const Row rows[] = {
      {"a row of the group names the service", {map_row(10, "st10.001", "", service)}, "{DRUG_MODE}",
       modes(item("VID_VME", service, "2")), "", 2, 2, 2},
      {"a group that does not ask: 0", {map_row(10, "st10.001", "", service)}, "", modes(item("VID_VME", service, "2")),
       "", 2, 0, 0},
      {"no row of the group for the service: 0", {map_row(10, "st10.001", "I21.0")}, "{DRUG_MODE}",
       modes(item("VID_VME", service, "2")), "", 2, 0, 0},
      {"a row of another group: 0", {map_row(11, "st10.002", "", service)}, "{DRUG_MODE}",
       modes(item("VID_VME", service, "2")), "", 2, 0, 0},
      {"mode 3 is not a service's", {map_row(10, "st10.001", "", service)}, "{DRUG_MODE}",
       modes(item("VID_VME", service, "3")), "", 0, 0, 0},
      {"a criterion of the bed; the blank service of the row", {map_row(10, "st10.001", "", "", "sh9003")},
       "{DRUG_MODE}", modes(item("CRIT", "sh9003", "1")), "sh9003", 0, 0, 1},
      {"sh9003 only in mode 1", {map_row(10, "st10.001", "", "", "sh9003")}, "{DRUG_MODE}",
       modes(item("CRIT", "sh9003", "2")), "sh9003", 0, 0, 0},
      {"a criterion the bed does not state", {map_row(10, "st10.001", "", "", "sh9003")}, "{DRUG_MODE}",
       modes(item("CRIT", "sh9003", "1")), "", 0, 0, 0},
      {"broken items give nothing", {map_row(10, "st10.001", "", service)}, "{DRUG_MODE}",
       "<DRUG_MODE2><ITEM><VID_VME>" + service + "</VID_VME><MODE>1</MODE></DRUG_MODE2>", "", 0, 0, 0},
  };
  const Date end = Date::from_ymd(2024, 5, 20);
  for (const Row& r : rows) {
    LoopHarness h(2, 55, kMonth);
    ASSERT_TRUE(testkit::install_groups(h, {{1, 10, 10, "st10.001", 1.0, 1, 0, r.tags},
                                            {1, 10, 11, "st10.002", 2.0, 1, 0, r.tags}})
                    .ok());
    h.ref.grouper.present = true;
    h.ref.grouper.map = GroupingTable(r.map);
    h.ref.USLUGI = dated({"MEDUS_ID", "MEDUS_NAME", "PARAM_EX", "DATE_BEG", "DATE_END"},
                         {{Value(service), Value("S"), Value("{DRUG_MODE}"), Value(kSince), Value(Date())}},
                         {xbase::padr(service, 16) + "20240101"}, 16);
    testkit::onko_classifiers(h.ws, h.dir.path());
    h.ref.classifiers = &h.ws;
    RecordBuilder current(2, 55, kMonth), later(2, 55, kMonth);
    for (RecordBuilder* b : {&current, &later}) b->set("MEDUS_ID", Value(service)).set("DRUG_MODE", Value(3));
    later.set("NAT_ADD", Value(r.nat_add)).set("CRIT_EX", Value(r.crit_ex));
    current.set("CRIT_EX", Value(r.crit_ex));
    ASSERT_TRUE(h.prepare({current, later}).ok());
    h.ctx.record.DDATE_END = end;
    if (r.current_mode) h.ctx.record.AMEDUS_MODE.push_back({service, r.current_mode, 1});
    RecordView rec(*h.src);
    LoopState loop;
    loop.recno = 1;
    CheckArgs a{h.ctx, rec, h.ref, loop, Date()};
    for (std::uint32_t n : {1u, 2u}) {
      ASSERT_TRUE(h.src->go_to(n).ok());
      auto mode = size_drug_mode(a, 10, end);
      ASSERT_TRUE(mode.ok()) << r.name << ": " << mode.error().describe();
      EXPECT_EQ(*mode, n == 1 ? r.expected_current : r.expected_later) << r.name << ", bed " << n;
    }
    ASSERT_TRUE(h.src->go_to(2).ok());
    auto before = size_drug_mode(a, 10, Date::from_ymd(2024, 3, 31));
    ASSERT_TRUE(before.ok());
    EXPECT_EQ(*before, 3) << r.name << ": the stated mode before 2024-04";
  }
}

}  // namespace
}  // namespace lorgis::import
