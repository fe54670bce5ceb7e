/*
 * Checks the validators of personal data: digit strings, SNILS check numbers, the characters and
 * separators of names, and the splitting of a full name. The plain checks run over tables of cases
 * and print the failing input. The FioCheck tests work on tables: SetUp loads one exception row,
 * src builds a one-person record, and a FioCheckContext joins the two for CHECKFIO.
 */
#include "app/validators.h"

#include <gtest/gtest.h>

#include "lookup_fixture.h"
#include "text/cp866.h"

namespace lorgis::app {
namespace {

using xbase::Value;

// DIGNAME needs at least one character and nothing but digits; FPERS_NUM also needs exactly 11 of
// them, so 12 digits pass the first and fail the second.
TEST(Validators, Digits) {
  struct Case {
    const char* text;
    bool digname, pers_num;
  } cases[] = {{"123", true, false}, {"", false, false}, {"12 3", false, false},
               {"12345678901", true, true}, {"1234567890A", false, false}, {"123456789012", true, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(DIGNAME(c.text), c.digname) << c.text;
    EXPECT_EQ(FPERS_NUM(c.text), c.pers_num) << c.text;
  }
}

TEST(Validators, SnilsCheckNumber) {
  struct Case {
    const char* snils;
    bool ok;
  } cases[] = {
      {"11223344595", true},   // 1*9+1*8+2*7+2*6+3*5+3*4+4*3+4*2+5*1 = 95
      {"11223344596", false},
      {"00100199800", true},   // up to 001-001-998 every check number passes
      {"00100199999", false},  // 001-001-999 is checked: 7+4+27+18+9 = 65
      {"00100199965", true},
      {"12345678964", true},  // sum 165, modulo 101 = 64
      {"12345678942", false},
      {"00132667900", true},   // sum modulo 101 = 100, read as 00
      {"99999999900", false},  // sum 405, modulo 101 = 1
      {"99999999901", true},
      {"1122334459", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CHECKPF(c.snils), c.ok) << c.snils;
}

TEST(Validators, CheckName) {
  const std::string sep = " -";
  struct Case {
    std::string_view text;
    std::string_view fault;
  } cases[] = {
      {"Римский-Корсаков"_cp, ""},
      {"-Иванов"_cp, "не может начинаться и заканчиваться символом-разделителем"_cp},
      {"Иванов-"_cp, "не может начинаться и заканчиваться символом-разделителем"_cp},
      {"Иванов--Петров"_cp, "число разделителей между символами > 1"_cp},
      {"Иванов - Петров"_cp, "число разделителей между символами > 1"_cp},
      {"Ivanov"_cp, "недопустимые символы"_cp},
      {"Ёлкин   "_cp, ""},
  };
  // The three flags admit Cyrillic letters, Latin letters and digits in turn. Separators count as
  // one run whatever their mix, so " - " is three in a row and fails, while the padding after
  // Ёлкин is ignored.
  for (const auto& c : cases) EXPECT_EQ(CHECKNAME(c.text, true, false, false, sep), c.fault) << c.text;
  EXPECT_EQ(CHECKNAME("ABC1", false, true, true), "");
  EXPECT_EQ(CHECKNAME("ABC1", false, true, false), std::string("недопустимые символы"_cp));
  EXPECT_EQ(CHECKNAME("AB'C", false, true, false, "", "'"), "");
}

class FioCheck : public testing::LookupFixture {
 protected:
  void SetUp() override {
    auto& exc = table("FIO_EXC", {{"FAMILY", 'C', 40, 0}, {"NAME", 'C', 40, 0}, {"FATHER", 'C', 40, 0}},
                      {{Value("О"_cp), Value("ЛИ"_cp), Value("")}});
    auto loaded = FioExceptions::load(exc);
    ASSERT_TRUE(loaded.ok());
    exceptions = std::move(*loaded);
  }
  storage::WorkArea& src(std::string_view family, std::string_view name) {
    return table("SRC", {{"FAMILY", 'C', 40, 0}, {"NAME", 'C', 40, 0}, {"FATHER", 'C', 40, 0}, {"UIP", 'C', 10, 0}},
                 {{Value(family), Value(name), Value(""), Value("U1")}});
  }
  FioExceptions exceptions;
};

TEST_F(FioCheck, ShortNameFailsUnlessTheWholeNameIsAnException) {
  auto& s = src("О"_cp, "ЛИ"_cp);
  FioCheckContext ctx{s, exceptions};
  // A one-letter surname passes here because the record's О, ЛИ and empty FATHER match the FIO_EXC
  // row; Ю in the next test has no such row.
  EXPECT_TRUE(*CHECKFIO(ctx, "О"_cp));
  EXPECT_TRUE(SEEKFIO_EXC(exceptions, "О"_cp));
  EXPECT_FALSE(SEEKFIO_EXC(exceptions, "ОО"_cp));
}

TEST_F(FioCheck, BadNameOfAnotherPersonFails) {
  auto& s = src("Ю"_cp, "ЛИ"_cp);
  FioCheckContext ctx{s, exceptions};
  EXPECT_FALSE(*CHECKFIO(ctx, "Ю"_cp));
  EXPECT_TRUE(*CHECKFIO(ctx, "Юн"_cp));
  EXPECT_FALSE(*CHECKFIO(ctx, "Ю--Н"_cp));
  FioCheckContext mtr{s, exceptions, true};
  EXPECT_TRUE(*CHECKFIO(mtr, "Ю"_cp));  // inter-territorial record with UIP: no test
}

// Runs of spaces count as one, and what follows the second word stays together in the third part.
// Missing parts come back empty, so one word still gives three elements.
TEST(Validators, Fafio) {
  EXPECT_EQ(FAFIO("  Иванов  Иван Иванович оглы"_cp),
            (std::vector<std::string>{std::string("Иванов"_cp), std::string("Иван"_cp), std::string("Иванович оглы"_cp)}));
  EXPECT_EQ(FAFIO("Иванов"_cp), (std::vector<std::string>{std::string("Иванов"_cp), "", ""}));
}

}  // namespace
}  // namespace lorgis::app
