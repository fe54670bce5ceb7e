// Keys joined from fields, STR() and DTOS() of fields and constants: every
// layout STR() may take, and the errors of a piece keep the column of the
// piece that failed, as when the key is evaluated piece by piece.
#include <string>
#include <vector>

#include "expr_fixture.h"

namespace lorgis::expr::testing {
namespace {

struct KeyCase {
  const char* key;
  std::string expected;
};

class KeyPieces : public ExprFixture {
 protected:
  std::string key(const char* text) {
    auto e = compile(text);
    if (!e.ok()) return "ERROR: " + e.error().message;
    auto v = e->evaluate(env_);
    if (!v.ok()) return "ERROR: " + v.error().message;
    if (!v->is_string()) return render(*v);
    return v->str();
  }
};

TEST_F(KeyPieces, StrOfAFieldTakesEveryLayout) {
  // NPP = 17 (4 wide), SUMMA = 1234.50 (12 wide, 2 decimals),
  // DATEBEG = 2024-01-15, NAME = "Ivanov" (20 wide), nLimit = 5.
  const std::string name = "Ivanov              ";
  const std::vector<KeyCase> cases = {
      {"STR(NPP,4)+DTOS(DATEBEG)", "  1720240115"},
      {"STR(NPP,2)+DTOS(DATEBEG)", "1720240115"},
      {"STR(NPP,1)+DTOS(DATEBEG)", "*20240115"},
      {"STR(NPP)+DTOS(DATEBEG)", "  1720240115"},
      {"STR(NPP,0)+DTOS(DATEBEG)", "  1720240115"},
      {"STR(NPP,-3)+DTOS(DATEBEG)", "  1720240115"},
      {"STR(SUMMA)+DTOS(DATEBEG)", "     1234.5020240115"},
      {"STR(SUMMA,10,1)+DTOS(DATEBEG)", "    1234.520240115"},
      {"STR(SUMMA,10,-1)+DTOS(DATEBEG)", "      123520240115"},
      {"STR(SUMMA,8,5)+DTOS(DATEBEG)", "********20240115"},
      {"STR(SUMMA,6,NLIMIT)+DTOS(DATEBEG)", "******20240115"},
      {"STR(NPP,NLIMIT)+DTOS(DATEBEG)", "   1720240115"},
      {"STR(NPP,200)+DTOS(DATEBEG)", std::string(198, ' ') + "1720240115"},
      {"STR(NPP,250)+DTOS(DATEBEG)", std::string(248, ' ') + "1720240115"},
      {"'N'+STR(NPP,4)+'/'+DTOS(DATEBEG)+''", "N  17/20240115"},
      {"NAME+STR(NPP,4)", name + "  17"},
      {"UPPER(NAME)+STR(NPP,4)", "IVANOV                17"},
      {"NAME-'x'+STR(NPP,4)", "Ivanovx" + std::string(16, ' ') + "17"},
      {"STR(NPP,4)+(NAME+DTOS(DATEBEG))", "  17" + name + "20240115"},
      {"STR(NPP,4)+IIF(FLAG,'y','n')+CSETYEAR", "  17y2024"},
      {"STR(NPP,4)", "  17"},
      {"DTOS(DATEBEG)", "20240115"},
      {"LST->ALIAS+STR(LST->NPP,3)", "list      5"},
  };
  for (const auto& c : cases) EXPECT_EQ(key(c.key), c.expected) << c.key;

  records_.set(ved_, "DATEBEG", Value(xbase::Date()));
  records_.set(ved_, "NPP", Value(-3));
  EXPECT_EQ(key("STR(NPP,4)+DTOS(DATEBEG)+'|'"), "  -3        |");
}

// A source that breaks NAME only: the read fails, gives a number, or gives
// a text longer than the field.
enum class Break { kFail, kNumber, kLong };
class NameBreaks : public RecordSource {
 public:
  NameBreaks(const MemoryRecords& records, Break how) : records_(records), how_(how) {}
  Status read(const FieldBinding& f, Value& out) const override {
    if (f.area != 0 || f.index != 2) return records_.read(f, out);
    switch (how_) {
      case Break::kNumber: out = Value(5); return ok_status();
      case Break::kLong: out = Value(std::string(30, 'n')); return ok_status();
      default: return make_error(ErrorKind::kRead, "read failed", "VED.DBF", "read");
    }
  }

 private:
  const MemoryRecords& records_;
  Break how_;
};

TEST_F(KeyPieces, ErrorsKeepTheColumnOfThePieceThatFailed) {
  const std::string key_text = "STR(NPP,4)+NAME+DTOS(DATEBEG)";
  auto e = compile(key_text);
  ASSERT_TRUE(e.ok());

  NameBreaks failing(records_, Break::kFail);
  env_.records = &failing;
  auto v = e->evaluate(env_);
  ASSERT_FALSE(v.ok());
  EXPECT_EQ(v.error().kind, ErrorKind::kRead);
  EXPECT_EQ(v.error().file, "VED.DBF");
  EXPECT_EQ(v.error().message, "read failed at column 12 of expression '" + key_text + "'");

  NameBreaks number(records_, Break::kNumber);
  env_.records = &number;
  v = e->evaluate(env_);
  ASSERT_FALSE(v.ok());
  EXPECT_EQ(v.error().kind, ErrorKind::kType);
  EXPECT_EQ(v.error().message, "Argument error: + of a number at column 12 of expression '" + key_text + "'");

  env_.records = nullptr;
  v = e->evaluate(env_);
  ASSERT_FALSE(v.ok());
  EXPECT_EQ(v.error().kind, ErrorKind::kNotFound);
  EXPECT_EQ(v.error().message,
            "No record to read a field from at column 5 of expression '" + key_text + "'");

  // A text longer than its field is taken whole, as the tree takes it.
  NameBreaks longer(records_, Break::kLong);
  env_.records = &longer;
  v = e->evaluate(env_);
  ASSERT_TRUE(v.ok()) << v.error().message;
  EXPECT_EQ(v->str(), "  17" + std::string(30, 'n') + "20240115");

  // The same compiled key goes on working once the record is back.
  env_.records = &records_;
  v = e->evaluate(env_);
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->str(), "  17Ivanov              20240115");
}

TEST_F(KeyPieces, OverflowIsReportedWhereThePiecesMeet) {
  // 65 * 1000 + 520 = 65520 characters, then NAME's 20 pass the limit of
  // 65535 before NAME is added; DTOS() and STR() are added first and the
  // sum fails where it joins them.
  records_.set(ved_, "NPP", Value(65));
  const std::vector<KeyCase> cases = {
      {"REPLICATE('a', NPP*1000+520)+NAME+DTOS(DATEBEG)", "String overflow at column 30"},
      {"REPLICATE('a', NPP*1000+530)+DTOS(DATEBEG)", "String overflow at column 29"},
      {"REPLICATE('a', NPP*1000+530)+STR(NPP,9)+'x'", "String overflow at column 29"},
      {"REPLICATE('a', NPP*1000+530)+STR(NPP,5)+'x'", "String overflow at column 41"},
  };
  for (const auto& c : cases) {
    auto e = compile(c.key);
    ASSERT_TRUE(e.ok()) << c.key;
    auto v = e->evaluate(env_);
    ASSERT_FALSE(v.ok()) << c.key;
    EXPECT_EQ(v.error().kind, ErrorKind::kArgument) << c.key;
    EXPECT_EQ(v.error().message, std::string(c.expected) + " of expression '" + c.key + "'");
  }
  auto fits = compile("REPLICATE('a', NPP*1000+530)+STR(NPP,4)+'x'");
  ASSERT_TRUE(fits.ok());
  auto v = fits->evaluate(env_);
  ASSERT_TRUE(v.ok()) << v.error().message;
  EXPECT_EQ(v->str(), std::string(65530, 'a') + "  65x");
}

}  // namespace
}  // namespace lorgis::expr::testing
