/*
 * Tests how the field list of a received table is compared with the expected one, and where a
 * refusal is written. The pure comparisons, structure_problem and x_structure_problem, get copies
 * of expected() that differ in one field and return the problem's text or nothing. CHECKSTRUCT and
 * CHSTRUCTX then run on real tables opened in an IntakeWorld, with an error file created
 * beforehand to receive the message.
 */
#include <gtest/gtest.h>

#include "import/intake/intake_structure.h"
#include "intake_fixture.h"

namespace lorgis::import {
namespace {

using storage::FieldSpec;
using namespace testing_intake;
using S = std::string;

std::vector<FieldSpec> expected() {
  return {{"GUID1", 'C', 32, 0},  {"DET", 'N', 1, 0},     {"REAB", 'N', 1, 0},    {"K_ZP", 'N', 8, 5},
          {"LEK_PR3", 'C', 254, 0}, {"LEK_PR7", 'C', 254, 0}, {"ONK_USL1", 'C', 254, 0}, {"LEK_PR2", 'C', 254, 0},
          {"SMO_NAM", 'C', 100, 0}, {"SP_DT1", 'C', 16, 0}, {"KZ", 'N', 8, 5},      {"COD_MKB", 'C', 7, 0}};
}

// The expected structure with one change: a field dropped or reshaped.
std::vector<FieldSpec> without(std::string_view name) {
  auto s = expected();
  // A name that is not in the list erases nothing, so a misspelt one would silently test the
  // unchanged structure.
  std::erase_if(s, [&](const FieldSpec& f) { return f.name == name; });
  return s;
}
std::vector<FieldSpec> reshaped(std::string_view name, char type, int len, int dec) {
  auto s = expected();
  // The field keeps its place and name; type, length and decimals are replaced together, so a case
  // that changes one of them has to repeat the other two.
  for (auto& f : s)
    if (f.name == name) f = {f.name, type, len, dec};
  return s;
}

// A dated tolerance is tried on both sides of its month: a missing DET passes in 202407 and is
// refused in 202408. For REAB in 202406 the correction flag decides: its absence passes in an
// ordinary file and is refused in a correction file. Sizes depend on the field: SMO_NAM of 100 may
// shrink to 60 but not grow to 120, while COD_MKB of 7 may not shrink to 6.
TEST(StructureCheck, TolerancesByPeriod) {
  auto extra = expected();
  extra.push_back({"XFILE", 'C', 60, 0});
  const struct {
    const char* name;
    std::vector<FieldSpec> file;
    const char* period;
    bool korr;
    std::string problem;  // empty: passes
  } cases[] = {
      {"whole", expected(), "202501", false, ""},
      {"extra field", extra, "202501", false, ""},
      {"DET before 202408", without("DET"), "202407", false, ""},
      {"DET from 202408", without("DET"), "202408", false, S("Отсутствует поле DET"_cp)},
      {"REAB up to 202405", without("REAB"), "202405", true, ""},
      {"REAB in 202406", without("REAB"), "202406", false, ""},
      {"REAB in 202406, correction file", without("REAB"), "202406", true, S("Отсутствует поле REAB"_cp)},
      {"REAB in 202407", without("REAB"), "202407", false, S("Отсутствует поле REAB"_cp)},
      {"K_ZP before 202401", without("K_ZP"), "202312", false, ""},
      {"K_ZP from 202401", without("K_ZP"), "202401", false, S("Отсутствует поле K_ZP"_cp)},
      {"LEK_PR7 before 202204", without("LEK_PR7"), "202203", false, ""},
      {"LEK_PR3 from 202204", without("LEK_PR3"), "202204", false, S("Отсутствует поле LEK_PR3"_cp)},
      {"ONK_USL1 before 202202", without("ONK_USL1"), "202201", false, ""},
      {"LEK_PR2 from 202202", without("LEK_PR2"), "202202", false, S("Отсутствует поле LEK_PR2"_cp)},
      {"other type", reshaped("COD_MKB", 'N', 7, 0), "202501", false, S("Неверный тип поля COD_MKB"_cp)},
      {"long text shorter", reshaped("SMO_NAM", 'C', 60, 0), "202501", false, ""},
      {"long text longer", reshaped("SMO_NAM", 'C', 120, 0), "202501", false, S("Неверный размер поля SMO_NAM"_cp)},
      {"short text shorter", reshaped("COD_MKB", 'C', 6, 0), "202501", false, S("Неверный размер поля COD_MKB"_cp)},
      {"SP_DT shorter", reshaped("SP_DT1", 'C', 10, 0), "202501", false, ""},
      {"SP_DT longer", reshaped("SP_DT1", 'C', 20, 0), "202501", false, S("Неверный размер поля SP_DT1"_cp)},
      {"KZ other size before 202301", reshaped("KZ", 'N', 10, 6), "202212", false, ""},
      {"KZ other size from 202301", reshaped("KZ", 'N', 10, 6), "202301", false, S("Неверный размер поля KZ"_cp)},
      {"first problem only", without("GUID1"), "202501", false, S("Отсутствует поле GUID1"_cp)},
  };
  for (const auto& c : cases) {
    auto p = structure_problem(expected(), c.file, c.period, c.korr);
    EXPECT_EQ(p.value_or(""), c.problem) << c.name;
  }
}

// This check takes no period, so DET is required outright and KZ must keep its size. A shorter
// SMO_NAM still passes, but SP_DT1 of 10 instead of 16 is refused, though structure_problem
// accepts it.
TEST(StructureCheck, XFileHasNoPeriodTolerances) {
  EXPECT_EQ(x_structure_problem(expected(), without("DET")).value_or(""), S("Отсутствует поле DET"_cp));
  EXPECT_FALSE(x_structure_problem(expected(), reshaped("SMO_NAM", 'C', 60, 0)));
  EXPECT_EQ(x_structure_problem(expected(), reshaped("SP_DT1", 'C', 10, 0)).value_or(""),
            S("Неверный размер поля SP_DT1"_cp));
  EXPECT_EQ(x_structure_problem(expected(), reshaped("KZ", 'N', 10, 6)).value_or(""),
            S("Неверный размер поля KZ"_cp));
}

TEST(StructureCheck, RefusalGoesToErrorFileOrMessageBox) {
  for (bool unattended : {true, false}) {
    // A new world for each mode keeps the tones and the dialog transcript of one run out of the
    // other.
    IntakeWorld w("2025", 1);
    if (unattended) w.unattended();
    // The table lacks most of the expected fields too, but it has no records, and that is what
    // gets reported.
    make_table(w.in("P.DBF"), {{"GUID1", 'C', 32, 0}}, {});
    ASSERT_TRUE(w.open_src(w.in("P.DBF")));
    ProtocolFile err;
    ASSERT_TRUE(err.create(w.imp("N012.TXT")).ok());
    EXPECT_FALSE(CHECKSTRUCT(w.env, w.ctx, *w.ws.find("SRC"), expected(), &err));
    EXPECT_EQ(w.tones, (std::vector<int>{400, 800, 400}));
    const S sentence = S("Прием файла перс.учета по поликлинике невозможен..."_cp);
    if (unattended) {
      EXPECT_EQ(read_bytes(err.name), S("Пустой файл !"_cp) + " " + sentence + "\r\n");
    } else {
      // The error file exists but stays empty when the user is told by a dialog.
      EXPECT_EQ(read_bytes(err.name), "");
      EXPECT_EQ(w.dialog.transcript().back(), S("ask Сообщение|Пустой файл !|"_cp) + sentence + " -> 1");
    }
  }
}

TEST(StructureCheck, XFileMessageIsFramedByItsPath) {
  IntakeWorld w("2025", 1);
  w.unattended();
  make_table(w.in("XP.DBF"), {{"GUID1", 'C', 32, 0}}, {});
  ASSERT_TRUE(w.ws.use(w.in("XP.DBF"), "XSRC", storage::ShareMode::kExclusive).ok());
  ProtocolFile err;
  ASSERT_TRUE(err.create(w.imp("N012.TXT")).ok());
  // The message names the file by the path passed here, X.DBF, not by the opened table XP.DBF. The
  // table is also empty, yet it is the missing ONK_USL that gets reported.
  EXPECT_FALSE(CHSTRUCTX(w.env, w.ctx, "X.DBF", *w.ws.find("XSRC"), {{"GUID1", 'C', 32, 0}, {"ONK_USL", 'C', 254, 0}},
                         &err));
  EXPECT_EQ(read_bytes(err.name),
            S("Нарушена структура файла X.DBF, содержащего сведения об услуге при лечении онкологического "
              "заболевания (ONK_USL). Отсутствует поле ONK_USL Прием файла перс.учета по поликлинике невозможен..."_cp) +
                "\r\n");
  // A file with no records passes: the X-file may be empty.
  EXPECT_TRUE(CHSTRUCTX(w.env, w.ctx, "X.DBF", *w.ws.find("XSRC"), {{"GUID1", 'C', 32, 0}}, &err));
}

}  // namespace
}  // namespace lorgis::import
