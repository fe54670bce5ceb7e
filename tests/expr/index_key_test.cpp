// Index keys of the system's tables evaluated on a filled record: the key
// text and the key length the index is built with.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expr/expression.h"
#include "expr/memory_records.h"
#include "xbase/dates.h"

namespace lorgis::expr {
namespace {

using xbase::Date;
using xbase::Type;
using xbase::Value;

// Fills one record from a list of field specifications, then compiles index key expressions
// against it and compares text, type and width with what is expected. FieldSpec supplies both the
// definition and the value of a field, and KeyCase pairs a key with its exact text, whose length
// is also the expected width. SetUp() must define the fields before a key is compiled, since names
// are resolved against records_. The last test stops after compiling, to show that the width comes
// from the expression alone.
struct FieldSpec {
  const char* name;
  Type type;
  int width;
  Value value;
};

struct KeyCase {
  std::string key;
  std::string expected;
};

class IndexKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    const int area = records_.add_area("REC");
    const std::vector<FieldSpec> fields = {
        {"NPP", Type::kNumeric, 4, Value(17)},
        {"DATE_BEG", Type::kDate, 8, Value(Date::from_ymd(2024, 1, 15))},
        {"DATEBEG", Type::kDate, 8, Value(Date::from_ymd(2023, 12, 1))},
        {"DATE_END", Type::kDate, 8, Value(Date())},
        {"RSRCH_ID", Type::kCharacter, 8, Value("R123")},
        {"COND_ID", Type::kNumeric, 3, Value(7)},
        {"NPPLPU", Type::kNumeric, 4, Value(1203)},
        {"SMO", Type::kNumeric, 2, Value(5)},
        {"STAC", Type::kNumeric, 1, Value(1)},
        {"POP", Type::kNumeric, 1, Value(2)},
        {"SMOFIN", Type::kNumeric, 2, Value(96)},
        {"TYP", Type::kNumeric, 2, Value(3)},
        {"TYP2", Type::kNumeric, 2, Value(11)},
        {"USL_OK", Type::kNumeric, 1, Value(1)},
        {"COD_LPU", Type::kNumeric, 4, Value(101)},
        {"LVL", Type::kCharacter, 2, Value("A")},
        {"COD_TER", Type::kNumeric, 4, Value(45)},
        {"YEAR", Type::kNumeric, 4, Value(2024)},
        {"MONTH", Type::kNumeric, 2, Value(3)},
        {"AR", Type::kCharacter, 3, Value("T1")},
        {"COD_MKB", Type::kCharacter, 7, Value("J06.9")},
        {"CODE", Type::kCharacter, 5, Value("K01")},
        {"NPPLIST", Type::kNumeric, 3, Value(12)},
        {"PREDIT", Type::kNumeric, 1, Value(2)},
        {"ALIAS", Type::kCharacter, 8, Value("ved")},
        {"PR_NOV", Type::kNumeric, 1, Value(0)},
        {"PURPOSE", Type::kCharacter, 1, Value("1")},
        {"NUMBER", Type::kCharacter, 6, Value("N42")},
        {"SPOLIC", Type::kCharacter, 4, Value("ab")},
        {"VPOLIC", Type::kNumeric, 1, Value(3)},
        {"NOVOR", Type::kCharacter, 2, Value("0")},
        {"FAMILY", Type::kCharacter, 6, Value("petrov")},
        {"NAME", Type::kCharacter, 4, Value("ivan")},
        {"FATHER", Type::kCharacter, 4, Value("il")},
        {"DATE", Type::kDate, 8, Value(Date::from_ymd(1980, 5, 2))},
        {"FAM_P", Type::kCharacter, 6, Value("sidor")},
        {"IM_P", Type::kCharacter, 4, Value("oleg")},
        {"OT_P", Type::kCharacter, 4, Value("")},
        {"DATE_P", Type::kDate, 8, Value(Date::from_ymd(1955, 7, 9))},
        {"NHISTORY", Type::kCharacter, 5, Value("H1")},
        {"OKATO_OMS", Type::kCharacter, 5, Value("45000")},
        {"ISHOD", Type::kNumeric, 3, Value(301)},
        {"GUID1", Type::kCharacter, 4, Value("AAAA")},
        {"GUID2", Type::kCharacter, 4, Value("BBBB")},
    };
    // Each field is defined before its value is set. A refused value ends SetUp() at once and
    // names the field, so no key is checked on a half-filled record.
    for (const auto& f : fields) {
      records_.add_field(area, f.name, f.type, f.width);
      ASSERT_TRUE(records_.set(area, f.name, f.value)) << f.name;
    }
    // Only the record source is set, with no variables and no current day, so the keys here are
    // built from fields and constants alone.
    env_.records = &records_;
  }

  MemoryRecords records_;
  Env env_;
};

// Character fields enter a key padded to their full width, and STR() without a length takes the
// width of its field. RSRCH_ID + STR(COND_ID) is thus "R123" with four spaces, then 7 in three
// places: 11 characters. In the long key NOVOR holds "0" in a field of two, so it equals "0 " and
// the first IIF() branch is taken; both branches are 6+4+4+8 = 22 wide, which lets the key have
// one width whichever is chosen. The empty DATE_END still takes eight spaces.
TEST_F(IndexKeys, KeysOfTheTablesGiveTextAndLength) {
  const std::vector<KeyCase> cases = {
      {"STR(NPP,4) + DTOS(DATE_BEG)", "  1720240115"},
      {"STR(NPP,4)", "  17"},
      {"RSRCH_ID + STR(COND_ID)", "R123      7"},
      {"STR(NPPLPU,4) + STR(SMO,2) + STR(STAC,1) + STR(POP,1)", "1203 512"},
      {"STR(NPPLPU,4) + STR(SMOFIN,2)", "120396"},
      {"STR(TYP,2) + STR(TYP2,2) + STR(USL_OK,1) + STR(COD_LPU,4) + LVL", " 3111 101A "},
      {"STR(COD_TER,4) + STR(YEAR,4) + STR(MONTH,2)", "  452024 3"},
      {"STR(YEAR,4) + STR(MONTH,2) + STR(COD_LPU,4)", "2024 3 101"},
      {"AR + COD_MKB + DTOS(DATE_BEG)", "T1 J06.9  20240115"},
      {"STR(USL_OK) + CODE + DTOS(DATE_BEG)", "1K01  20240115"},
      {"STR(NPPLIST) + STR(NPP,2)", " 1217"},
      {"STR(PREDIT,1) + UPPER(PADR(ALIAS,7))", "2VED    "},
      {"STR(TYP,1) + LEFT(RSRCH_ID,5) + STR(COD_LPU,4) + DTOS(DATE_BEG)", "3R123  10120240115"},
      {"STR(PR_NOV) + PURPOSE + NUMBER + UPPER(SPOLIC) + STR(VPOLIC) + "
       "IIF(NOVOR = \"0 \", UPPER(FAMILY+NAME+FATHER) + DTOS(DATE), UPPER(FAM_P+IM_P+OT_P) + DTOS(DATE_P)) + "
       "NOVOR + NHISTORY + OKATO_OMS + STR(ISHOD) + DTOS(DATE_END) + DTOS(DATE_BEG)",
       "01N42   AB  3PETROVIVANIL  198005020 H1   45000301        20240115"},
      {"GUID2 + IIF(GUID1 = GUID2, \"1\", \"2\") + GUID1", "BBBB2AAAA"},
  };
  for (const auto& c : cases) {
    auto e = Expression::compile(c.key, records_);
    // A failed ASSERT ends the whole test, so later keys go unchecked; the EXPECT lines below let
    // the loop go on to the next key.
    ASSERT_TRUE(e.ok()) << "key: " << c.key << ": " << e.error().message;
    auto v = e->evaluate(env_);
    ASSERT_TRUE(v.ok()) << "key: " << c.key << ": " << v.error().message;
    // Must come before str(), which is meaningful only for a character value.
    ASSERT_TRUE(v->is_string()) << "key: " << c.key;
    EXPECT_EQ(v->str(), c.expected) << "key: " << c.key;
    EXPECT_EQ(e->type(), Type::kCharacter) << "key: " << c.key;
    // The width known from compiling must equal the length of the evaluated text, or index entries
    // would not match the key length they are stored with.
    EXPECT_EQ(e->width(), static_cast<int>(c.expected.size())) << "key: " << c.key;
  }
}

TEST_F(IndexKeys, KeyLengthIsKnownBeforeAnyRecord) {
  // An index is created on an empty table: the width must not depend on values.
  auto e = Expression::compile("STR(NPP,4)+DTOS(DATE_BEG)", records_);
  ASSERT_TRUE(e.ok());
  // STR(NPP,4) gives 4 and DTOS() gives 8; evaluate() is not called.
  EXPECT_EQ(e->width(), 12);
}

}  // namespace
}  // namespace lorgis::expr
