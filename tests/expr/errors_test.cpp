/*
 * Checks how bad expressions are refused, both when they are compiled and when they are evaluated.
 * compile() yields either a reusable expression or an Error, whose kind, operation and message are
 * compared with what is expected. What syntax, names or known types reveal must fail in compile();
 * what depends on a variable's value or a field's content must fail in evaluate(). Several tests
 * therefore compile first, then change memvars_ or records_ or pass an altered Env, and evaluate
 * afterwards.
 */
#include <string>
#include <vector>

#include "expr_fixture.h"

namespace lorgis::expr::testing {
namespace {

// column counts from 1. For input that ends too early it points one past the last character: "1 +"
// has three characters, so its error is at column 4.
struct ErrorCase {
  std::string expr;
  ErrorKind kind;
  int column;
  std::string words;  // part of the message
};

class Errors : public ExprFixture {};

TEST_F(Errors, CompileErrorsNameKindAndColumn) {
  // The column shows which part is blamed. For operands of wrong types it is the binary operator
  // (5 in "NPP + NAME"), for a bad argument type the argument (10 in "STR(NPP, '4')"), and for a
  // wrong argument count the function name. In "x + SUBSTR('A')" the unknown name is reported
  // rather than the missing argument.
  const std::vector<ErrorCase> cases = {
      {"1 +", ErrorKind::kSyntax, 4, "unexpected end"},
      {"STR(NPP,4", ErrorKind::kSyntax, 10, "unexpected end"},
      {"STR(NPP,4))", ErrorKind::kSyntax, 11, "unexpected ')'"},
      {"(1", ErrorKind::kSyntax, 3, "unexpected"},
      {"1 2", ErrorKind::kSyntax, 3, "unexpected '2'"},
      {"NPP +* 2", ErrorKind::kSyntax, 6, "unexpected '*'"},
      {"'abc", ErrorKind::kSyntax, 1, "unterminated"},
      {"[abc", ErrorKind::kSyntax, 1, "unterminated"},
      {"&cMacro", ErrorKind::kSyntax, 1, "macro"},
      {"{|| NPP}", ErrorKind::kSyntax, 1, "code block"},
      {"X := 1", ErrorKind::kSyntax, 3, "assignment"},
      {"NPP . 1", ErrorKind::kSyntax, 5, "'.'"},
      {"12AB", ErrorKind::kSyntax, 3, "bad number"},
      {"NPP->", ErrorKind::kSyntax, 6, "unexpected end"},
      {"FOO(1)", ErrorKind::kNotFound, 1, "Unknown function: FOO"},
      {"1 + NOPE", ErrorKind::kNotFound, 5, "NOPE"},
      {"XX->NPP", ErrorKind::kNotFound, 1, "Alias does not exist: XX"},
      {"VED->NOPE", ErrorKind::kNotFound, 6, "VED->NOPE"},
      {"M->NOPE", ErrorKind::kNotFound, 4, "NOPE"},
      {"STR()", ErrorKind::kSyntax, 1, "STR() takes 1 to 3, given 0"},
      {"STR(1,2,3,4)", ErrorKind::kSyntax, 1, "given 4"},
      {"LEFT('A', 1, 2, 3, 4, 5)", ErrorKind::kSyntax, 1, "given 6 or more"},
      {"x + SUBSTR('A')", ErrorKind::kNotFound, 1, "X"},
      {"1 + SUBSTR('A')", ErrorKind::kSyntax, 5, "SUBSTR() takes 2 to 3, given 1"},
      {"IIF(.T., 1)", ErrorKind::kSyntax, 1, "IIF() takes 3"},
      {"DATE(1)", ErrorKind::kSyntax, 1, "DATE() takes 0"},
      {"'A' + 1", ErrorKind::kType, 5, "+ of text and number"},
      {"NPP + NAME", ErrorKind::kType, 5, "+ of number and text"},
      {"DATEBEG + DATEBEG", ErrorKind::kType, 9, "+ of date and date"},
      {"NPP - DATEBEG", ErrorKind::kType, 5, "-"},
      {"'A' * 2", ErrorKind::kType, 5, "*"},
      {"NPP = '17'", ErrorKind::kType, 5, "= of number and text"},
      {"NPP $ NAME", ErrorKind::kType, 5, "$"},
      {"-'A'", ErrorKind::kType, 1, "sign"},
      {".NOT. NPP", ErrorKind::kType, 1, ".NOT."},
      {"NPP .AND. .T.", ErrorKind::kType, 5, ".AND."},
      {".F. .OR. NAME", ErrorKind::kType, 5, ".OR."},
      {"IIF(NPP, 2, 3)", ErrorKind::kType, 5, "condition"},
      {"UPPER(NPP)", ErrorKind::kType, 7, "UPPER() argument 1 is a number"},
      {"STR(NPP, '4')", ErrorKind::kType, 10, "STR() argument 2 is a text"},
      {"REPLICATE('x', 100000)", ErrorKind::kArgument, 1, "String overflow"},
      {"SPACE(70000)", ErrorKind::kArgument, 1, "String overflow"},
  };
  for (const auto& c : cases) {
    auto e = compile(c.expr);
    // error() is read next and needs a failed compile, so a case that compiles ends the whole test
    // here.
    ASSERT_FALSE(e.ok()) << "expression: " << c.expr;
    const Error& err = e.error();
    EXPECT_EQ(err.kind, c.kind) << "expression: " << c.expr << " -> " << err.message;
    // The space after the number matters: without it an expected column 1 would also match a
    // message that says column 10.
    EXPECT_NE(err.message.find("at column " + std::to_string(c.column) + " "), std::string::npos)
        << "expression: " << c.expr << " -> " << err.message;
    EXPECT_NE(err.message.find(c.words), std::string::npos) << "expression: " << c.expr << " -> " << err.message;
    // The expression is quoted as it was typed, so a lower-case x stays lower-case here although
    // the unknown name is reported as X.
    EXPECT_NE(err.message.find("'" + c.expr + "'"), std::string::npos) << err.message;
    EXPECT_EQ(err.operation, "compile");
  }
}

// Only two depths of parentheses are pinned, 30 accepted and 100 refused, so the exact limit can
// move between them.
TEST_F(Errors, NestingTooDeepIsAnError) {
  std::string deep(100, '(');
  deep += "1";
  deep += std::string(100, ')');
  auto e = compile(deep);
  ASSERT_FALSE(e.ok());
  EXPECT_EQ(e.error().kind, ErrorKind::kSyntax);
  EXPECT_NE(e.error().message.find("too complex"), std::string::npos);

  std::string unary(1000, '-');
  unary += "1";
  EXPECT_FALSE(compile(unary).ok());

  // A flat sum of 1001 operands is refused too, so the limit covers long operator chains as well
  // as nested parentheses.
  std::string chain = "NPP";
  for (int i = 0; i < 1000; ++i) chain += "+NPP";
  auto c = compile(chain);
  ASSERT_FALSE(c.ok());
  EXPECT_NE(c.error().message.find("too complex"), std::string::npos);

  std::string ok(30, '(');
  ok += "NPP";
  ok += std::string(30, ')');
  EXPECT_TRUE(compile(ok).ok());
}

TEST_F(Errors, TypeErrorsOnlyValuesShowAppearAtEvaluation) {
  // A variable's type is not known at compile time, so this compiles and fails only when + meets
  // the text "five". Column 8 is the position of the + sign.
  auto e = compile("NLIMIT + 1");
  ASSERT_TRUE(e.ok());
  memvars_.set("NLIMIT", Value("five"));
  auto v = e->evaluate(env_);
  ASSERT_FALSE(v.ok());
  EXPECT_EQ(v.error().kind, ErrorKind::kType);
  EXPECT_EQ(v.error().operation, "evaluate");
  EXPECT_NE(v.error().message.find("at column 8 of expression 'NLIMIT + 1'"), std::string::npos)
      << v.error().message;

  auto f = compile("UPPER(CSETYEAR)");
  ASSERT_TRUE(f.ok());
  memvars_.set("CSETYEAR", Value(2024));
  auto w = f->evaluate(env_);
  ASSERT_FALSE(w.ok());
  EXPECT_EQ(w.error().kind, ErrorKind::kType);
}

TEST_F(Errors, OverflowAtEvaluation) {
  // NPP is 17 and NAME is 20 wide, so the result would have 340000 characters. The count comes
  // from a field, so compile() cannot tell.
  auto e = compile("REPLICATE(NAME, NPP*1000)");
  ASSERT_TRUE(e.ok());
  auto v = e->evaluate(env_);
  ASSERT_FALSE(v.ok());
  EXPECT_NE(v.error().message.find("String overflow"), std::string::npos);

  // With constants alone the call is worked out in compile(), so the overflow appears there: 60000
  // letters, each doubled, make 120000.
  auto s = compile("STRTRAN(REPLICATE('a', 60000), 'a', 'bb')");
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().message.find("String overflow"), std::string::npos);
}

// A sum of texts is built in one buffer when its operands are texts for
// sure (fields, constants, functions of text); a variable that turned into
// a number still fails as a type error, an overlong text as an overflow,
// and the text is the same as piece by piece.
TEST_F(Errors, JoinedTextsFailAsPieceByPiece) {
  auto key = compile("STR(NPP,4)+DTOS(DATEBEG)+NAME+'|'+CSETYEAR");
  ASSERT_TRUE(key.ok());
  auto v = key->evaluate(env_);
  ASSERT_TRUE(v.ok()) << v.error().describe();
  EXPECT_EQ(v->str(), "  1720240115Ivanov              |2024");

  auto joined = compile("NAME + CSETYEAR + NAME");
  ASSERT_TRUE(joined.ok());
  memvars_.set("CSETYEAR", Value(2024));
  auto t = joined->evaluate(env_);
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.error().kind, ErrorKind::kType);

  // With NPP at 17 each side has 34000 characters, and the 68000 together are too many. Setting
  // NPP to 1 then gives 2000 + 2000, which also shows that a failed evaluation leaves the compiled
  // expression usable.
  auto long_text = compile("REPLICATE('a', NPP*2000) + REPLICATE('b', NPP*2000)");
  ASSERT_TRUE(long_text.ok());
  auto o = long_text->evaluate(env_);
  ASSERT_FALSE(o.ok());
  EXPECT_NE(o.error().message.find("String overflow"), std::string::npos);
  records_.set(ved_, "NPP", Value(1));
  auto fits = long_text->evaluate(env_);
  ASSERT_TRUE(fits.ok());
  EXPECT_EQ(fits->str(), std::string(2000, 'a') + std::string(2000, 'b'));
}

// A read error must come out of evaluate() with its kind and file kept, both from a single call
// and from a joined sum of texts.
TEST_F(Errors, FailedFieldReadIsReturned) {
  class Failing : public RecordSource {
   public:
    Status read(const FieldBinding&, Value&) const override {
      Error e = make_error(ErrorKind::kRead, "read failed", "VED.DBF", "read");
      return e;
    }
  } failing;
  // Working on a copy leaves the fixture's env_ as it was. The copy holds only a pointer, so
  // failing must live as long as env is used.
  Env env = env_;
  env.records = &failing;
  for (const char* text : {"STR(NPP,4)", "'x'+STR(NPP,4)+NAME"}) {
    auto e = compile(text);
    ASSERT_TRUE(e.ok());
    auto v = e->evaluate(env);
    ASSERT_FALSE(v.ok()) << text;
    EXPECT_EQ(v.error().kind, ErrorKind::kRead);
    EXPECT_EQ(v.error().file, "VED.DBF");
  }
  auto e = compile("STR(NPP,4)");
  ASSERT_TRUE(e.ok());

  // A missing source must give an error, not a crash. CPATHDAT is a variable and reads no field,
  // so records may stay null while the missing memvars is tested.
  env.records = nullptr;
  EXPECT_FALSE(e->evaluate(env).ok());
  env.memvars = nullptr;
  auto m = compile("CPATHDAT");
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->evaluate(env).error().kind, ErrorKind::kNotFound);
}

}  // namespace
}  // namespace lorgis::expr::testing
