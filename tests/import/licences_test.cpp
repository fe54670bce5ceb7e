/*
 * Tests whether a record's specialty code is permitted by the licence rows of the organisation,
 * and how refusals are listed. run() sets up a LoopHarness, replaces its specialty, place and
 * licence references, sends the records through the loop and compares the refusal codes and the
 * finding texts. Two further tests do without the loop: one builds a licence table on disk and
 * checks the copy PCRTLIC takes of it, the other checks the order of the listed texts.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "import/checks/care/licences.h"
#include "storage/dbf.h"
#include "test_kit.h"
#include "text/cp866.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using xbase::Value;

using lorgis::text::str;
xbase::Date d(const char* yyyymmdd) { return xbase::stod(yyyymmdd); }

// Specialty 27 of the kind `funicum` (1 polyclinic, 2 polyclinic day
// hospital, 4 hospital, 5 paraclinic) and the places with theirs.
void specialty_kind(ReferenceData& ref, int funicum, const std::string& tags = "") {
  // The last list holds one key per row in the same order, right-aligned to four characters for a
  // specialty and to two for a place below, so a row added here needs its key too.
  ref.DOC = KeyedCopy(TableCopy({"NPP", "NAME", "TYPED", "PARAM_EX", "SEX", "PRMP2", "PRVS4", "PURPOSE", "FUNICUM"},
                                {{Value(27), Value(str("Терапевт"_cp)), Value(0), Value(tags), Value(2), Value(97), Value(76),
                                  Value(""), Value(funicum)}},
                                {"  27"}));
  ref.PLAC = KeyedCopy(TableCopy({"PLACE", "COMMENT", "FUNICUM"},
                                 {{Value(1), Value(str("Поликлиника"_cp)), Value(1)},
                                  {Value(5), Value(str("Стационар"_cp)), Value(4)},
                                  {Value(10), Value(str("Параклиника"_cp)), Value(5)},
                                  {Value(20), Value(str("Скорая"_cp)), Value(6)}},
                                 {" 1", " 5", "10", "20"}));
}

// One file and what it must yield. In the cases below nvid is 1 for polyclinic, 2 for hospital, 3
// for paraclinic and 4 for ambulance files. A code is expected for each refused record, while a
// text repeated by several records is expected once.
struct LicenceCase {
  const char* name;
  int nvid;
  int funicum;
  std::string tags;
  std::vector<LicenceRow> rows;
  std::vector<int> codes;
  std::vector<std::string> texts;  // the licence findings of the file
};

void run(const LicenceCase& c, const std::vector<RecordBuilder>& records) {
  LoopHarness h(c.nvid, 55, "202405");
  specialty_kind(h.ref, c.funicum, c.tags);
  h.ref.TLIC = licence_copy(c.rows);
  auto r = h.run(records);
  // A failed assertion leaves run() but not its caller, so the loop over the cases goes on to the
  // next one.
  ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().describe();
  EXPECT_EQ(h.mek_codes(), c.codes) << c.name << "\n" << h.list(1);
  std::vector<std::string> texts;
  for (const LicenceFinding& f : h.ctx.file.licence_findings) texts.push_back(f.text);
  EXPECT_EQ(texts, c.texts) << c.name;
}

const std::string kPoly = str("Терапевт(взр) (код 27), Май, 2024"_cp);
const std::string kHosp = str("Терапевт(взр) (код 27), КС, Май, 2024"_cp);

TEST(PermittedTariffCodes, OneRecord) {
  // An empty date as the end of a permission means that it has no end.
  const xbase::Date open;
  const std::string feldsher = str("Ф "_cp), round_clock = str("К "_cp), day_stay = str("Д "_cp);
  // For a hospital record a permission that covers part of the month is refused and shown cut to
  // the month: one from 01.01.2020 to 05.05.2024 is listed as 01.05.2024 to 05.05.2024, and one
  // open from 15.05.2024 as ending on 31.05.2024. In the polyclinic case a permission that ended
  // on 30.04.2024 counts as none and shows no window. A special tariff is refused with 1779
  // instead of 1778.
  const LicenceCase cases[] = {
      {"polyclinic code permitted for any purpose", 1, 1, "", {{27, "  ", d("20200101"), open}}, {}, {}},
      {"polyclinic code permitted only as feldsher care", 1, 1, "", {{27, feldsher, d("20200101"), open}}, {}, {}},
      {"polyclinic code not permitted", 1, 1, "", {{28, "  ", d("20200101"), open}}, {1778}, {kPoly}},
      {"special tariff not permitted", 1, 1, "{SPEC_TAR=1}", {}, {1779}, {kPoly}},
      {"permission ended before the month", 1, 1, "", {{27, "  ", d("20200101"), d("20240430")}}, {1778}, {kPoly}},
      {"hospital code permitted for its purpose", 2, 4, "", {{27, round_clock, d("20200101"), open}}, {}, {}},
      {"hospital code permitted after another code", 2, 4, "",
       {{26, "  ", d("20200101"), open}, {27, round_clock, d("20200101"), open}}, {}, {}},
      {"hospital permission ending on the 5th", 2, 4, "", {{27, round_clock, d("20200101"), d("20240505")}}, {1777},
       {kHosp + str(" (разрешено с 01.05.2024 по 05.05.2024)"_cp)}},
      {"hospital permission from the 15th", 2, 4, "", {{27, round_clock, d("20240515"), open}}, {1777},
       {kHosp + str(" (разрешено с 15.05.2024 по 31.05.2024)"_cp)}},
      // The kit's hospital records are billing-group records (1777).
      // The lookup steps back onto the row of another purpose: its window
      // says nothing of the record's code and purpose.
      {"step back onto another purpose", 2, 4, "", {{27, day_stay, d("20200101"), d("20240505")}}, {1777}, {kHosp}},
      {"paraclinic code permitted", 3, 5, "", {{27, "  ", d("20200101"), open}}, {}, {}},
      {"paraclinic code not permitted", 3, 5, "", {}, {1778}, {str("Терапевт(взр) (код 27), Май, 2024"_cp)}},
      {"ambulance files are not tested", 4, 6, "", {}, {}, {}},
      // The place check refuses the pair before (1702); the licence is not tested.
      {"specialty and place of different kinds", 1, 4, "", {}, {1702}, {}},
  };
  for (const LicenceCase& c : cases) run(c, {RecordBuilder(c.nvid, 55, "202405")});
}

TEST(PermittedTariffCodes, SameCodeTwiceIsListedOnce) {
  const LicenceCase c{"two records", 1, 1, "", {}, {1778, 1778}, {kPoly}};
  run(c, {RecordBuilder(1, 55, "202405"), RecordBuilder(1, 55, "202405")});
}

// An ordinary visit is content with a row for feldsher care, as in the table above, but not the
// other way round: a feldsher visit (VIDPOM 11, specialty tagged KVAL=Ф) is refused when the row's
// purpose is blank.
TEST(PermittedTariffCodes, FeldsherCareOfAFeldsherSpecialty) {
  const std::string feldsher = str("Ф "_cp);
  const LicenceCase permitted{"feldsher", 1, 1, str("{KVAL=Ф}"_cp), {{27, feldsher, d("20200101"), {}}}, {}, {}};
  RecordBuilder visit(1, 55, "202405");
  visit.set("VIDPOM", 11);
  run(permitted, {visit});
  const LicenceCase refused{"feldsher refused", 1, 1, str("{KVAL=Ф}"_cp), {{27, "  ", d("20200101"), {}}}, {1778},
                            {str("Терапевт(взр) (код 27), Фельдш.помощь, Май, 2024"_cp)}};
  run(refused, {visit});
}

// The licence table of several МО: the copy takes every row of the МО of
// the file under its notice, and leaves the table as it found it.
TEST(PermittedTariffCodes, CopyTakesTheRowsOfTheMo) {
  LoopHarness h(1, 55, "202405");
  const std::string path = h.dir.path() + "/LICENZ.DBF";
  {
    auto t = storage::DbfTable::create(path, {{"NPPLPU", 'N', 4, 0}, {"NPPDOCTOR", 'N', 4, 0}, {"PURPOSE", 'C', 2, 0},
                                              {"DTBEGIN", 'D', 8, 0}, {"DTEND", 'D', 8, 0}});
    ASSERT_TRUE(t.ok());
    // In key order the rows of 54 and 56 stand directly around those of 55, so a copy that started
    // or stopped one row off would take a foreign row. They are appended unsorted to show that the
    // copy comes out in key order.
    const std::tuple<int, int, const char*, const char*> rows[] = {
        {56, 27, "  ", "20200101"}, {55, 28, "  ", "20200101"}, {54, 27, "  ", "20200101"},
        {55, 27, "  ", "20240515"}, {55, 27, "  ", "20200101"}};
    for (auto [mo, code, purpose, begin] : rows) {
      ASSERT_TRUE((*t)->append().ok());
      ASSERT_TRUE((*t)->put("NPPLPU", Value(mo)).ok());
      ASSERT_TRUE((*t)->put("NPPDOCTOR", Value(code)).ok());
      ASSERT_TRUE((*t)->put("PURPOSE", Value(purpose)).ok());
      ASSERT_TRUE((*t)->put("DTBEGIN", Value(d(begin))).ok());
      // Closing the first permission of 27 on 30.04.2024 leaves a gap until the next one begins on
      // 15.05.2024; the lookup for 10.05.2024 below falls into it.
      if (std::string(begin) == "20200101" && code == 27 && mo == 55) {
        ASSERT_TRUE((*t)->put("DTEND", Value(d("20240430"))).ok());
      }
      ASSERT_TRUE((*t)->commit().ok());
    }
    ASSERT_TRUE((*t)->close().ok());
  }
  auto lic = h.ws.use(path, "LIC", storage::ShareMode::kExclusive);
  ASSERT_TRUE(lic.ok());
  ASSERT_TRUE((*lic)->create_index(h.dir.path() + "/LICENZ1.NTX",
                                   "STR(NPPLPU,4) + STR(NPPDOCTOR,4) + PURPOSE + DTOS(DTBEGIN)")
                  .ok());
  // Order 0 and record 3 are the position that must be found again after the copy.
  ASSERT_TRUE((*lic)->set_order(0).ok());
  ASSERT_TRUE((*lic)->go_to(3).ok());
  auto copy = PCRTLIC(h.env, **lic, 55);
  ASSERT_TRUE(copy.ok()) << copy.error().describe();
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < (*copy)->rows().size(); ++i) keys.push_back((*copy)->rows().key(i));
  // A copy key is the index key without the organisation: code, purpose and start date, so the two
  // blanks after 27 are its purpose.
  EXPECT_EQ(keys, (std::vector<std::string>{"  27  20200101", "  27  20240515", "  28  20200101"}));
  EXPECT_EQ((*lic)->order(), 0);
  EXPECT_EQ((*lic)->recno(), 3u);
  EXPECT_EQ(h.dialog.open_notices(), 0);
  ASSERT_FALSE(h.dialog.transcript().empty());
  EXPECT_NE(h.dialog.transcript().front().find(str("TLIC.DBF"_cp)), std::string::npos);
  // The copy answers for the МО: 27 from 15.05.2024, 28 open.
  EXPECT_FALSE((*copy)->find("  27  ", d("20240510")));
  EXPECT_TRUE((*copy)->find("  27  ", d("20240520")));
  EXPECT_TRUE((*copy)->find("  28  ", d("20240510")));
}

TEST(PermittedTariffCodes, ListedByGroupThenText) {
  const std::vector<LicenceFinding> found{{"1", str("яблоко"_cp), "4К "}, {"2", str("Банан"_cp), "1"},
                                          {"3", str("арбуз"_cp), "1"}};
  // Letter case is ignored inside a group: compared by bytes, the capital of Банан would come
  // before the small first letter of арбуз. Group 1 is listed before 4К.
  EXPECT_EQ(licence_finding_texts(found), (std::vector<std::string>{str("арбуз"_cp), str("Банан"_cp), str("яблоко"_cp)}));
}

}  // namespace
}  // namespace lorgis::import
