#include <gtest/gtest.h>

#include "import/licences.h"
#include "test_kit.h"
#include "text/cp866.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using xbase::Value;

std::string s(std::string_view v) { return std::string(v); }
xbase::Date d(const char* yyyymmdd) { return xbase::stod(yyyymmdd); }

// Specialty 27 of the kind `funicum` (1 polyclinic, 2 polyclinic day
// hospital, 4 hospital, 5 paraclinic) and the places with theirs.
void specialty_kind(ReferenceData& ref, int funicum, const std::string& tags = "") {
  ref.DOC = KeyedCopy(TableCopy({"NPP", "NAME", "TYPED", "PARAM_EX", "SEX", "PRMP2", "PRVS4", "PURPOSE", "FUNICUM"},
                                {{Value(27), Value(s("Терапевт"_cp)), Value(0), Value(tags), Value(2), Value(97), Value(76),
                                  Value(""), Value(funicum)}},
                                {"  27"}));
  ref.PLAC = KeyedCopy(TableCopy({"PLACE", "COMMENT", "FUNICUM"},
                                 {{Value(1), Value(s("Поликлиника"_cp)), Value(1)},
                                  {Value(5), Value(s("Стационар"_cp)), Value(4)},
                                  {Value(10), Value(s("Параклиника"_cp)), Value(5)},
                                  {Value(20), Value(s("Скорая"_cp)), Value(6)}},
                                 {" 1", " 5", "10", "20"}));
}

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
  ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().describe();
  EXPECT_EQ(h.mek_codes(), c.codes) << c.name << "\n" << h.list(1);
  std::vector<std::string> texts;
  for (const LicenceFinding& f : h.ctx.file.licence_findings) texts.push_back(f.text);
  EXPECT_EQ(texts, c.texts) << c.name;
}

const std::string kPoly = s("Терапевт(взр) (код 27), Май, 2024"_cp);
const std::string kHosp = s("Терапевт(взр) (код 27), КС, Май, 2024"_cp);

TEST(PermittedTariffCodes, OneRecord) {
  const xbase::Date open;
  const std::string feldsher = s("Ф "_cp), round_clock = s("К "_cp), day_stay = s("Д "_cp);
  const LicenceCase cases[] = {
      {"polyclinic code permitted for any purpose", 1, 1, "", {{27, "  ", d("20200101"), open}}, {}, {}},
      {"polyclinic code permitted only as feldsher care", 1, 1, "", {{27, feldsher, d("20200101"), open}}, {}, {}},
      {"polyclinic code not permitted", 1, 1, "", {{28, "  ", d("20200101"), open}}, {1778}, {kPoly}},
      {"special tariff not permitted", 1, 1, "{SPEC_TAR=1}", {}, {1779}, {kPoly}},
      {"permission ended before the month", 1, 1, "", {{27, "  ", d("20200101"), d("20240430")}}, {1778}, {kPoly}},
      {"hospital code permitted for its purpose", 2, 4, "", {{27, round_clock, d("20200101"), open}}, {}, {}},
      {"hospital permission ending on the 5th", 2, 4, "", {{27, round_clock, d("20200101"), d("20240505")}}, {1777},
       {kHosp + s(" (разрешено с 01.05.2024 по 05.05.2024)"_cp)}},
      {"hospital permission from the 15th", 2, 4, "", {{27, round_clock, d("20240515"), open}}, {1777},
       {kHosp + s(" (разрешено с 15.05.2024 по 31.05.2024)"_cp)}},
      // The kit's hospital records are billing-group records (1777).
      // The lookup steps back onto the row of another purpose: its window
      // says nothing of the record's code and purpose.
      {"step back onto another purpose", 2, 4, "", {{27, day_stay, d("20200101"), d("20240505")}}, {1777}, {kHosp}},
      {"paraclinic code permitted", 3, 5, "", {{27, "  ", d("20200101"), open}}, {}, {}},
      {"paraclinic code not permitted", 3, 5, "", {}, {1778}, {s("Терапевт(взр) (код 27), Май, 2024"_cp)}},
      {"ambulance files are not tested", 4, 6, "", {}, {}, {}},
      {"specialty and place of different kinds", 1, 4, "", {}, {}, {}},
  };
  for (const LicenceCase& c : cases) run(c, {RecordBuilder(c.nvid, 55, "202405")});
}

TEST(PermittedTariffCodes, SameCodeTwiceIsListedOnce) {
  const LicenceCase c{"two records", 1, 1, "", {}, {1778, 1778}, {kPoly}};
  run(c, {RecordBuilder(1, 55, "202405"), RecordBuilder(1, 55, "202405")});
}

TEST(PermittedTariffCodes, FeldsherCareOfAFeldsherSpecialty) {
  const std::string feldsher = s("Ф "_cp);
  const LicenceCase permitted{"feldsher", 1, 1, s("{KVAL=Ф}"_cp), {{27, feldsher, d("20200101"), {}}}, {}, {}};
  RecordBuilder visit(1, 55, "202405");
  visit.set("VIDPOM", 11);
  run(permitted, {visit});
  const LicenceCase refused{"feldsher refused", 1, 1, s("{KVAL=Ф}"_cp), {{27, "  ", d("20200101"), {}}}, {1778},
                            {s("Терапевт(взр) (код 27), Фельдш.помощь, Май, 2024"_cp)}};
  run(refused, {visit});
}

TEST(PermittedTariffCodes, ListedByGroupThenText) {
  const std::vector<LicenceFinding> found{{"1", s("яблоко"_cp), "4К "}, {"2", s("Банан"_cp), "1"},
                                          {"3", s("арбуз"_cp), "1"}};
  EXPECT_EQ(licence_finding_texts(found), (std::vector<std::string>{s("арбуз"_cp), s("Банан"_cp), s("яблоко"_cp)}));
}

}  // namespace
}  // namespace lorgis::import
