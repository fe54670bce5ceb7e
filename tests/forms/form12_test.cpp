// Form 12's volumes: which statement rows count for which pair and key, the
// shares and the two views' rows.
#include <gtest/gtest.h>

#include "forms/form7_12/form12.h"
#include "forms_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FormsFixture;
using xbase::Value;

// One statement row: keys, and per slot (working "1", then plain) the
// financing key, volume, sum and statistical bed-days.
struct Ved {
  // Each row becomes one VED record; the insurer NPPSMO is not listed here because statements()
  // sets it to 1 throughout.
  int mo, month, place;
  const char* purpose;
  const char* key1;
  double visit1, summa1, stat1;
  const char* key;
  double visit, summa, stat;
};

// Tests open VED and FNS through statements() and contracts() before calling sum(), which looks
// both up by alias. The view and title tests work on hand-made values and open neither.
class Form12 : public FormsFixture {
 protected:
  // The values are pushed by position, so their order must match the field list below. Only the
  // purpose goes through from_utf8, since the financing keys are plain ASCII.
  storage::WorkArea& statements(const std::vector<Ved>& rows) {
    std::vector<testing::Row> out;
    for (const Ved& r : rows)
      out.push_back({Value(r.mo), Value(r.month), Value(r.place), Value(text::from_utf8(r.purpose)), Value(1),
                     Value(std::string(r.key1)), Value(r.visit1), Value(r.summa1), Value(r.stat1),
                     Value(std::string(r.key)), Value(r.visit), Value(r.summa), Value(r.stat)});
    return table("VED", "VED",
                 {{"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"PLACE", 'N', 2, 0}, {"PURPOSE", 'C', 2, 0},
                  {"NPPSMO", 'N', 2, 0}, {"SMOFIN1", 'C', 10, 0}, {"VISIT1", 'N', 9, 0}, {"SUMMA1", 'N', 14, 2},
                  {"BED_STAT1", 'N', 9, 0}, {"SMOFIN", 'C', 10, 0}, {"VISIT", 'N', 9, 0}, {"SUMMA", 'N', 14, 2},
                  {"BED_STAT", 'N', 9, 0}},
                 out, {"STR(NPPLPU,4) + STR(MONTH,2) + STR(PLACE,2) + STR(NPPSMO,2)"});
  }
  // One contract, for МО 101 from February 2008. The zero end year and month leave it open: in the
  // 2008 check January drops out while February and March still count.
  storage::WorkArea& contracts() {
    return table("FNS", "FNS", {{"NPPLPU", 'N', 4, 0}, {"SMOFIN", 'N', 2, 0}, {"YEARBEG", 'N', 4, 0},
                                {"MONTHBEG", 'N', 2, 0}, {"YEAREND", 'N', 4, 0}, {"MONTHEND", 'N', 2, 0}},
                 {{Value(101), Value(1), Value(2008), Value(2), Value(0), Value(0)}}, {"STR(NPPLPU,4)"});
  }
  // The purposes are given padded with a blank to two characters, the width of the PURPOSE field.
  static app::PlaceOfCare place(int code, std::initializer_list<const char*> purposes) {
    app::PlaceOfCare p;
    p.code = code;
    for (const char* s : purposes) p.purposes.push_back(text::from_utf8(s));
    return p;
  }
  // Places 1 and 2 together feed the first volume, place 6 feeds the second with Д and the third
  // with Н, and place 7 feeds the fourth.
  const std::vector<app::PlaceOfCare> polyclinic = {place(1, {"Л ", "П "}), place(2, {"Л ", "П "}),
                                                    place(6, {"Д ", "Н "}), place(7, {"У "})};
  // Place 5 or 9 with К feeds the treated count and place 4 with Д the day-stay days; the other
  // two volumes stay 0.
  const std::vector<app::PlaceOfCare> hospital = {place(5, {"К ", "Д "}), place(9, {"К "}), place(4, {"Д "})};

  // Sums one МО over the months from..to, both included, the whole of 2024 by default. Each kind
  // but the hospital gets the polyclinic places, the paraclinic too.
  MoVolumes sum(int mo, VolumeKind kind, int year = 2024, int from = 1, int to = 12) {
    MoVolumes out;
    out.code = mo;
    // Both lookups are dereferenced at once, so VED and FNS must be open by now.
    VolumeSource src{*ws.find("VED"), *ws.find("FNS"), year, from, to,
                     kind == VolumeKind::kHospital ? hospital : polyclinic};
    Status st = sum_volumes(src, kind, out);
    EXPECT_TRUE(st.ok()) << st.error().describe();
    return out;
  }
  // Numbers lose their fraction here, so a share such as "66.7" can match only if the view made it
  // as text.
  static std::vector<std::string> cells(const reports::Row& r) {
    std::vector<std::string> out;
    for (const Value& v : r)
      out.push_back(v.is_number() ? std::to_string(static_cast<long>(v.num())) : text::to_utf8(v.str()));
    return out;
  }
};

// Most rows break or meet one condition each, with volumes chosen so that a row counted wrongly
// changes the sum in a recognisable way.
TEST_F(Form12, RowsCountForTheirPairAndKeyInBothSlots) {
  statements({
      {101, 1, 1, "Л ", " 1_0_  1", 3, 10, 0, " 1_1_  1", 4, 10, 0},  // both slots, pair 1
      {101, 1, 2, "П ", "", 0, 0, 0, "-1", 2, 5, 0},                // home visits, unidentified
      {101, 1, 1, "Л ", "", 0, 0, 0, " 1_1_  1", 7, 0, 0},          // no sum: not counted
      {101, 2, 6, "Д ", "", 0, 0, 0, " 1_1_  1", 5, 1, 0},          // day hospital
      {101, 2, 6, "Н ", "", 0, 0, 0, " 1_1_  1", 6, 1, 0},          // home hospital
      {101, 3, 7, "У ", "", 0, 0, 0, " 1_1_  1", 8, 1, 0},          // dental
      {101, 3, 3, "Л ", "", 0, 0, 0, " 1_1_  1", 9, 1, 0},          // place 3 is no pair here
      {101, 4, 1, "Л ", "", 0, 0, 0, " 1_1_  1", 1, 1, 0},          // after the period
      {102, 1, 1, "Л ", "", 0, 0, 0, " 1_1_  1", 1, 1, 0},          // another МО
  });
  contracts();
  MoVolumes mo = sum(101, VolumeKind::kPolyclinic, 2024, 1, 3);
  // The first volume is 3 + 4 from the two slots of the first row plus 2 home visits; the 7
  // without a sum, the 9 of place 3 and the 1 of April stay out.
  EXPECT_EQ(mo.values, (Volumes{9, 5, 6, 8}));
  // The two slots of the first row carry different keys, so 3 and 4 land apart. Added up, the
  // three keys give the volumes of the МО again: 3 + 4 + 2 = 9.
  ASSERT_EQ(mo.keys.size(), 3u);
  EXPECT_EQ(mo.keys[0].key, " 1_0_  1");
  EXPECT_EQ(mo.keys[0].values, (Volumes{3, 0, 0, 0}));
  EXPECT_EQ(mo.keys[1].values, (Volumes{4, 5, 6, 8}));
  EXPECT_EQ(mo.keys[2].key, "-1");
  EXPECT_EQ(ws.find("VED")->order(), 1);

  // Before 2010 a month in which the МО has no financing contract counts nothing.
  EXPECT_EQ(sum(101, VolumeKind::kPolyclinic, 2008, 1, 3).values, (Volumes{0, 5, 6, 8}));
}

// A hospital row counts by its volume even when its sum is zero, while a polyclinic row needs a
// sum.
TEST_F(Form12, HospitalTreatedAndDaysAndOnlyZeroSums) {
  statements({
      {201, 5, 5, "К ", "", 0, 0, 0, " 2_1_  1", 2, 0, 0},  // treated, counted without a sum
      {201, 5, 9, "К ", "", 0, 0, 0, " 2_1_  1", 0, 0, 3},  // only bed-days: a zero volume
      {201, 5, 4, "Д ", "", 0, 0, 0, " 2_1_  1", 11, 0, 0}, // day-stay days
      {202, 5, 1, "Л ", "", 0, 0, 0, " 2_1_  1", 5, 0, 0},  // polyclinic rows with zero sums only
  });
  contracts();
  MoVolumes mo = sum(201, VolumeKind::kHospital);
  // The place 9 row has volume 0, and its 3 bed-days are not taken instead, so the treated count
  // stays 2.
  EXPECT_EQ(mo.values, (Volumes{2, 11, 0, 0}));
  EXPECT_EQ(mo.keys.size(), 1u);
  EXPECT_TRUE(sum(202, VolumeKind::kPolyclinic).empty());
  // The rows of МО 201 stand on places 5, 9 and 4, none of which is in the polyclinic list that
  // sum() passes for this kind.
  EXPECT_TRUE(sum(201, VolumeKind::kParaclinic).empty());
}

TEST_F(Form12, ViewsByMoAndByKey) {
  // The key volumes 1 and 2 add up to the 3 of the МО, which is the base of their shares. The "-1"
  // key is put last here, yet both views print it first.
  MoVolumes a{101, text::from_utf8("Больница"), 1, text::from_utf8("Город"), {3, 0, 0, 0},
              {{" 2_1_  1", text::from_utf8("Бета"), {1, 0, 0, 0}}, {"-1", text::from_utf8("Неидент."), {2, 0, 0, 0}}}};
  MoVolumes b{201, text::from_utf8("Поликлиника"), 2, text::from_utf8("Район"), {4, 0, 0, 0},
              {{" 2_1_  1", text::from_utf8("Бета"), {4, 0, 0, 0}}}};
  std::vector<std::vector<std::string>> by_mo;
  for (const reports::Row& r : volume_rows_by_mo({a, b}, VolumeKind::kPolyclinic, true)) by_mo.push_back(cells(r));
  const std::vector<std::string> e(9, "");
  // Pads a row to nine cells with empty text, so the cells not named in an expected row are
  // checked to be blank.
  auto row = [](std::string name, std::vector<std::string> rest) {
    rest.insert(rest.begin(), std::move(name));
    rest.resize(9);
    return rest;
  };
  // Shares are of the МО's own volume: 2 of 3 is 66.7 and 1 of 3 is 33.3. An МО row prints zeros
  // for its empty volumes, a key row leaves them blank.
  EXPECT_EQ(by_mo, (std::vector<std::vector<std::string>>{
                       e, row("Город", {}), e, row("Больница", {"3", "100", "0", "0", "0", "0", "0", "0"}),
                       row(" - Неидент.", {"2", "66.7"}), row(" - Бета", {"1", "33.3"}), e, row("Район", {}), e,
                       row("Поликлиника", {"4", "100", "0", "0", "0", "0", "0", "0"}),
                       row(" - Бета", {"4", "100.0"})}));

  std::vector<std::vector<std::string>> by_key;
  for (const reports::Row& r : volume_rows_by_key({a, b}, VolumeKind::kPolyclinic, false)) by_key.push_back(cells(r));
  const std::vector<std::string> k(5, "");
  // Under a key each МО still shows its share of its own total, so Поликлиника has 4 of 4, 100.0,
  // and not 4 of the 5 under Бета. Shares are text seven characters wide, and a zero becomes seven
  // blanks.
  EXPECT_EQ(by_key, (std::vector<std::vector<std::string>>{
                        k, {"Неидент.", "", "", "", ""}, {"Больница", "   66.7", "       ", "       ", "       "},
                        k, {"Бета", "", "", "", ""}, {"Больница", "   33.3", "       ", "       ", "       "},
                        {"Поликлиника", "  100.0", "       ", "       ", "       "}}));
}

TEST_F(Form12, MessagesAndTitles) {
  EXPECT_EQ(text::to_utf8(volume_no_data(VolumeKind::kParaclinic, "T")),
            "Сообщение|Параклиника : нет данных по выбранным критериям|T");
  EXPECT_EQ(text::to_utf8(volume_title(VolumeKind::kHospital, "T", true)),
            "Объемы по стационару T; в разрезе догов.СМО, МО )");
  // Nine columns are the name plus two for each of four volumes, as in the rows above; the
  // hospital has only two volumes, hence three columns by key.
  EXPECT_EQ(volume_columns_by_mo(VolumeKind::kPolyclinic).columns.size(), 9u);
  EXPECT_EQ(volume_columns_by_key(VolumeKind::kHospital).columns.size(), 3u);
}

}  // namespace
}  // namespace lorgis::forms
