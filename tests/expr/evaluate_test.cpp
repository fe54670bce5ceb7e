/*
 * Checks the values that expressions give, and the facts the compiler states about them before
 * they run. Most tests are tables passed to check_all(), which has the fixture's run() turn each
 * expression into a text such as N:7 or C:'AB' and compares it. The others call compile()
 * themselves, to change records or variables before evaluating or to ask for type, width,
 * constancy and volatility. The last test joins both halves by comparing the stated type and width
 * with the real value.
 */
#include <string>
#include <vector>

#include "expr_fixture.h"
#include "text/cp866.h"

namespace lorgis::expr::testing {
namespace {

// expected starts with a type letter: N for number, C for text in quotes, L for logical, D for a
// date as year, month, day. The letter makes a right value of the wrong type fail.
struct Case {
  std::string expr;
  std::string expected;
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run lists all the wrong cases of a table.
void check_all(ExprFixture& f, const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(f.run(c.expr), c.expected) << "expression: " << c.expr;
}

class Evaluate : public ExprFixture {};

// Powers group from the left, so 2**3**2 is 8 squared, 64. The % remainder takes the sign of the
// left operand: -7%3 is -1, whereas the function MOD(-5,3), tested further down, gives 1.
TEST_F(Evaluate, ArithmeticAndPrecedence) {
  check_all(*this, {
      {"1+2*3", "N:7"},
      {"(1+2)*3", "N:9"},
      {"2*3+4*5", "N:26"},
      {"10-4-3", "N:3"},
      {"2**3", "N:8"},
      {"2^3", "N:8"},
      {"2**3**2", "N:64"},  // left to right
      {"-2**2", "N:4"},     // the sign binds tighter than the power
      {"2*-3", "N:-6"},
      {"+5", "N:5"},
      {"- -5", "N:5"},
      {"7%3", "N:1"},
      {"-7%3", "N:-1"},
      {"10/4", "N:2.5"},
      {"1/0", "N:0"},  // a zero divisor gives 0
      {"5%0", "N:0"},
      {".5+1.25", "N:1.75"},
      {"NPP*2+1", "N:35"},
      {"SUMMA/2", "N:617.25"},
  });
}

// Comparisons can be chained from the left: 1 < 2 = .T. first gives .T. and then compares it with
// .T. A leading ! waits for the whole comparison, so !1=2 is the negation of 1=2, yet ! may also
// start the right side, as in FLAG = !FLAG.
TEST_F(Evaluate, LogicalOperatorsAndPrecedence) {
  check_all(*this, {
      {".T. .OR. .F. .AND. .F.", "L:.T."},  // .AND. before .OR.
      {"(.T. .OR. .F.) .AND. .F.", "L:.F."},
      {".NOT. .T. .OR. .T.", "L:.T."},
      {"!.F.", "L:.T."},
      {"!1=2", "L:.T."},  // .NOT. after the comparison
      {".not. NPP = 17", "L:.F."},
      {"NPP = 17 .and. FLAG", "L:.T."},
      {".y. .AND. !.n.", "L:.T."},
      {"FLAG = !FLAG", "L:.F."},
      {"1 < 2 = .T.", "L:.T."},
  });
}

// The inexact rule also reaches the ordering operators: 'ABC' <= 'AB' is true because the two are
// equal over the right side's two characters. When the right side is longer, the left one counts
// as less, so 'AB' < 'AB ' holds. The - operator keeps the total length: 'AB  '-'CD' still has six
// characters.
TEST_F(Evaluate, TextOperators) {
  check_all(*this, {
      {"'AB'+\"CD\"+[EF]", "C:'ABCDEF'"},
      {"'AB  '-'CD'", "C:'ABCD  '"},  // trailing blanks move to the end
      {"'AB'-'CD  '", "C:'ABCD  '"},
      {"'   '-'X'", "C:'X   '"},
      {"'ABCD' = 'AB'", "L:.T."},  // inexact: only the right side's length
      {"'AB' = 'ABCD'", "L:.F."},
      {"'AB' = ''", "L:.T."},
      {"'AB ' = 'AB'", "L:.T."},
      {"'ABCD' == 'AB'", "L:.F."},
      {"'AB' == 'AB'", "L:.T."},
      {"'AB ' == 'AB'", "L:.F."},
      {"'ABCD' != 'AB'", "L:.F."},
      {"'ABCD' <> 'AX'", "L:.T."},
      {"'ABCD' # 'AB'", "L:.F."},
      {"'A' < 'B'", "L:.T."},
      {"'B' >= 'A'", "L:.T."},
      {"'ABC' <= 'AB'", "L:.T."},
      {"'A' < 'AB'", "L:.T."},
      {"'BC' $ 'ABCD'", "L:.T."},
      {"'X' $ 'ABCD'", "L:.F."},
      {"'' $ 'ABCD'", "L:.F."},
      {"'AB' = 'AB '", "L:.F."},  // a longer right text is never equal, blanks or not
      {"'AB' != 'AB '", "L:.T."},
      {"'AB' < 'AB '", "L:.T."},
      {"'AB' >= 'AB '", "L:.F."},
      {"'AB' <= 'AB '", "L:.T."},
      {"NAME = 'Ivanov' + SPACE(20)", "L:.F."},
      {"NAME = 'Iva'", "L:.T."},
      {"NAME == 'Ivanov'", "L:.F."},  // the field keeps its blanks
      {"TRIM(NAME) == 'Ivanov'", "L:.T."},
  });
}

// The February cases rely on 2024 being a leap year: the day before 1 March is the 29th, and the
// two month starts are 29 days apart. An empty date prints as eight blanks. DATE() is predictable
// here because the fixture supplies the clock.
TEST_F(Evaluate, Dates) {
  check_all(*this, {
      {"STOD('20240131')+1", "D:20240201"},
      {"1+STOD('20240131')", "D:20240201"},
      {"STOD('20240301')-1", "D:20240229"},
      {"STOD('20240301')-STOD('20240201')", "N:29"},
      {"DATEBEG+16", "D:20240131"},
      {"CTOD('15.01.2024') = DATEBEG", "L:.T."},
      {"DATEBEG < STOD('20240116')", "L:.T."},
      {"CTOD('')", "D:        "},
      {"EMPTY(CTOD(''))", "L:.T."},
      {"DATE()", "D:20250301"},
      {"YEAR(DATEBEG)*100+MONTH(DATEBEG)", "N:202401"},
      {"DAY(DATEBEG)", "N:15"},
      {"DTOC(DATEBEG)", "C:'15.01.2024'"},
      {"DTOS(DATEBEG)", "C:'20240115'"},
  });
}

// The failing branch asks for 1700000 characters. Its count uses NPP on purpose: an oversized call
// made of constants is already refused by compile(), and then nothing would be shown about which
// branch runs.
TEST_F(Evaluate, IifEvaluatesOneBranch) {
  check_all(*this, {
      {"IIF(.T., 'A', 'B')", "C:'A'"},
      {"IF(1>2, 1, 2)", "N:2"},
      {"IIF(FLAG, NPP, 0)", "N:17"},
      // The other branch would fail: only the chosen one runs.
      {"IIF(NPP > 0, 'ok', REPLICATE('x', NPP*100000))", "C:'ok'"},
      {"IIF(NPP < 0, REPLICATE('x', NPP*100000), 'ok')", "C:'ok'"},
      {".F. .AND. LEN(REPLICATE('x', NPP*100000)) > 0", "L:.F."},
      {".T. .OR. LEN(REPLICATE('x', NPP*100000)) > 0", "L:.T."},
  });
  // The same call in the chosen branch must fail, which proves that the cases above pass because
  // the branch is skipped.
  EXPECT_NE(run("IIF(NPP > 0, REPLICATE('x', NPP*100000), 'ok')").find("ERROR: String overflow"),
            std::string::npos);
}

// A bare name, VED-> and FIELD-> reach the same field here, while LST-> reaches another table
// whose NPP is 5. Names ignore case, and blanks around the arrow are allowed. In the CPATHDAT
// results the first C: is the type letter and the second belongs to the path.
TEST_F(Evaluate, FieldsAliasesAndMemvars) {
  check_all(*this, {
      {"NPP", "N:17"},
      {"npp", "N:17"},
      {"VED->NPP", "N:17"},
      {"FIELD->NPP", "N:17"},
      {"_FIELD->NPP", "N:17"},
      {"LST->NPP", "N:5"},
      {"lst->Alias", "C:'list    '"},
      {"LST -> ALIAS", "C:'list    '"},
      {"CPATHDAT", "C:'C:\\DATA\\'"},
      {"M->CSETYEAR", "C:'2024'"},
      {"MEMVAR->NLIMIT + 1", "N:6"},
      {"RTRIM(CPATHDAT)+RTRIM(LST->ALIAS)", "C:'C:\\DATA\\list'"},
      {"VAL(CSETYEAR) - 1", "N:2023"},
  });
}

// The variable is changed after compiling, so the result 202501 shows that its value is fetched at
// evaluation and not stored in the expression. Setting it by a lower-case name reaches the same
// variable.
TEST_F(Evaluate, MemvarSeesCurrentValue) {
  auto e = compile("M->CSETYEAR + '01'");
  ASSERT_TRUE(e.ok());
  memvars_.set("csetyear", Value("2025"));
  auto v = e->evaluate(env_);
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->str(), "202501");
}

TEST_F(Evaluate, FieldSeesCurrentRecord) {
  auto e = compile("STR(NPP,4)");
  ASSERT_TRUE(e.ok());
  // One compiled expression serves every record. The pointer is fetched anew after each change of
  // NPP, and the size check proves the padding to four, which std::stoi skips over.
  for (int n : {1, 22, 333}) {
    records_.set(ved_, "NPP", Value(n));
    Error err;
    const Value* v = e->evaluate_ref(env_, &err);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::stoi(v->str()), n);
    EXPECT_EQ(v->str().size(), 4u);
  }
}

// STR() without a width takes it from its argument: 4 from the field NPP, 5 with two decimals from
// VAL('12.50'), 20 from VAL(NAME). A number too wide for a given width becomes asterisks. ROUND()
// with negative decimals rounds left of the point, so 1250 at -2 goes to 1300.
TEST_F(Evaluate, Functions) {
  check_all(*this, {
      {"STR(NPP,4)", "C:'  17'"},
      {"STR(NPP)", "C:'  17'"},  // the field's own width
      {"STR(1.5,5,1)", "C:'  1.5'"},
      {"STR(12345,3)", "C:'***'"},
      {"STRZERO(NPP,6)", "C:'000017'"},
      {"VAL('12.5')+1", "N:13.5"},
      {"STR(VAL('12.50'))", "C:'12.50'"},
      {"LEN(STR(VAL(NAME)))", "N:20"},
      {"SUBSTR('ABCDEF',2,3)", "C:'BCD'"},
      {"SUBSTR('ABCDEF',4)", "C:'DEF'"},
      {"LEFT('ABCDEF',2)", "C:'AB'"},
      {"RIGHT('ABCDEF',2)", "C:'EF'"},
      {"PADR('AB',4)", "C:'AB  '"},
      {"PADL('AB',4)", "C:'  AB'"},
      {"PADC('AB',6,'*')", "C:'**AB**'"},
      {"PADL(NPP,6)", "C:'    17'"},
      {"TRIM(' A ')", "C:' A'"},
      {"RTRIM(' A ')", "C:' A'"},
      {"LTRIM(' A ')", "C:'A '"},
      {"ALLTRIM(' A ')", "C:'A'"},
      {"UPPER('abc')", "C:'ABC'"},
      {"LOWER('ABC')", "C:'abc'"},
      {"AT('B','ABCB')", "N:2"},
      {"RAT('B','ABCB')", "N:4"},
      {"STRTRAN('a-b-c','-','+')", "C:'a+b+c'"},
      {"STRTRAN('a-b-c','-')", "C:'abc'"},
      {"STUFF('ABCDEF',2,3,'xy')", "C:'AxyEF'"},
      {"REPLICATE('ab',3)", "C:'ababab'"},
      {"SPACE(3)", "C:'   '"},
      {"LEN(NAME)", "N:20"},
      {"EMPTY('  ')", "L:.T."},
      {"EMPTY(0)", "L:.T."},
      {"EMPTY(NPP)", "L:.F."},
      {"ROUND(2.345,2)", "N:2.35"},
      {"ROUND(1250,-2)", "N:1300"},
      {"INT(-2.7)", "N:-2"},
      {"ABS(-3)", "N:3"},
      {"MAX(3,5)", "N:5"},
      {"MIN(3,5)", "N:3"},
      {"MAX(DATEBEG, STOD('20230101'))", "D:20240115"},
      {"MOD(-5,3)", "N:1"},
      {"VALTYPE(NAME)+VALTYPE(NPP)+VALTYPE(DATEBEG)+VALTYPE(FLAG)", "C:'CNDL'"},
      {"CHR(65)", "C:'A'"},
      {"ASC('A')", "N:65"},
      {"DESCEND('A') > DESCEND('B')", "L:.T."},
      {"DESCEND(5)", "N:-5"},
      {"TRANSFORM(NPP, '9999')", "C:'  17'"},
      // A negated number is a computed one: the default width, its decimals
      // kept (the classic runtime's regression results).
      {"STR(-(VAL('10')))", "C:'       -10'"},
      {"STR(-(VAL('100000')))", "C:'   -100000'"},
      {"STR(-(VAL('20.876')))", "C:'       -20.876'"},
      {"STR(-VAL('10'))", "C:'       -10'"},
      {"STR(-NPP)", "C:'       -17'"},
  });
  // Cyrillic needs its own check: in CP866 the letter ё lies outside the runs that hold а to я, so
  // one shift for the whole alphabet would miss it.
  check_all(*this, {
      {std::string("UPPER('абвё')"_cp), "C:'" + std::string("АБВЁ"_cp) + "'"},
      {std::string("LOWER('ЯЁ')"_cp), "C:'" + std::string("яё"_cp) + "'"},
  });
}

TEST_F(Evaluate, DateWithoutInjectedClockIsTheSystemDate) {
  auto e = compile("DATE()");
  ASSERT_TRUE(e.ok());
  Env env = env_;
  // Without a clock the date differs from day to day, so only its not being empty can be tested.
  env.today = nullptr;
  auto v = e->evaluate(env);
  ASSERT_TRUE(v.ok());
  EXPECT_FALSE(v->date().empty());
}

// The width is the sum of the folded parts, 4 + 2 + 8 = 14. DATE() takes no field or variable but
// must not be folded, or a stored expression would keep the day it was compiled.
TEST_F(Evaluate, ConstantsAreFoldedAtCompileTime) {
  auto e = compile("STR(12,4) + UPPER('ab') + DTOS(STOD('20240101'))");
  ASSERT_TRUE(e.ok());
  EXPECT_TRUE(e->is_constant());
  EXPECT_EQ(e->width(), 14);
  auto d = compile("DATE()");
  ASSERT_TRUE(d.ok());
  EXPECT_FALSE(d->is_constant());
}

// Only a call of DATE() makes a value that the record and variables do not
// fix (an index key of it cannot be known from the fields it reads).
TEST_F(Evaluate, VolatileOnlyWithDateCalledAnywhere) {
  // The answer comes from the expression's text, not from the branch taken: the IIF() counts as
  // volatile for merely containing DATE().
  const std::pair<const char*, bool> cases[] = {
      {"DATE()", true},          {"DTOS(DATE())+STR(NPP,4)", true}, {"IIF(NPP>1, DATE(), DATEBEG)", true},
      {"DATEBEG", false},        {"STR(NPP,4)+DTOS(DATEBEG)", false}, {"DTOS(STOD('20240101'))", false},
  };
  for (const auto& [text, expected] : cases) {
    auto e = compile(text);
    ASSERT_TRUE(e.ok()) << text;
    EXPECT_EQ(e->is_volatile(), expected) << text;
  }
}

// A width of -1 means that the compiler promises no fixed length.
struct TypeCase {
  std::string expr;
  Type type;
  int width;
};

TEST_F(Evaluate, StaticTypeAndWidth) {
  // Widths follow from the parts: SUBSTR(NAME,3) leaves 18 of 20 characters, and NAME-'X' is 21
  // because blanks are moved, not dropped. TRIM() depends on the content, so it has no fixed
  // width. Branches of different types leave the type open as kNil.
  const std::vector<TypeCase> cases = {
      {"STR(NPP,4)+DTOS(DATEBEG)", Type::kCharacter, 12},
      {"NAME", Type::kCharacter, 20},
      {"STR(NPP)", Type::kCharacter, 4},
      {"STR(NPP*2)", Type::kCharacter, -1},  // STR() widens for a computed number
      {"STR(NPP,0)", Type::kCharacter, 4},
      {"STR(SUMMA)", Type::kCharacter, 12},
      {"STR(LST->NPP)+STR(NPP,2)", Type::kCharacter, 5},
      {"LEFT(NAME,5)", Type::kCharacter, 5},
      {"SUBSTR(NAME,3)", Type::kCharacter, 18},
      {"SUBSTR(NAME,3,4)", Type::kCharacter, 4},
      {"UPPER(PADR(LST->ALIAS,7))", Type::kCharacter, 7},
      {"IIF(FLAG,'A','B')", Type::kCharacter, 1},
      {"NAME-'X'", Type::kCharacter, 21},
      {"DTOC(DATEBEG)", Type::kCharacter, 10},
      {"TRIM(NAME)", Type::kCharacter, -1},
      {"NPP", Type::kNumeric, 4},
      {"DATEBEG+1", Type::kDate, 8},
      {"DATEBEG-DATEBEG", Type::kNumeric, -1},
      {"NPP = 1", Type::kLogical, 1},
      {"IIF(FLAG, 1, 'A')", Type::kNil, -1},
      {"CPATHDAT", Type::kCharacter, -1},
  };
  for (const auto& c : cases) {
    auto e = compile(c.expr);
    ASSERT_TRUE(e.ok()) << c.expr << ": " << e.error().message;
    EXPECT_EQ(e->type(), c.type) << "expression: " << c.expr;
    EXPECT_EQ(e->width(), c.width) << "expression: " << c.expr;
  }
}

// What the compiler promises about type and width must hold for the value:
// an index built with a wrong key length would be corrupt.
TEST_F(Evaluate, StaticFactsHoldAtEvaluation) {
  // These arguments strain the width rules: zero or negative lengths, a start past the end of
  // NAME, a length beyond its 20 characters, and a difference of 17 characters with its sign,
  // wider than the usual ten of a computed number.
  const std::vector<std::string> exprs = {
      "STR(NPP-6959440754915554)", "STR(NPP)", "STR(-NPP)", "STR(SUMMA)", "STR(SUMMA*3)",
      "STR(NPP,0)", "STRZERO(NPP)", "SUBSTR(NAME,-3)", "SUBSTR(NAME,30)", "LEFT(NAME,-1)",
      "RIGHT(NAME,50)", "PADC(NPP,-2)", "REPLICATE(NAME,0)", "NAME-'  '", "DESCEND(NAME)",
      "IIF(FLAG,NAME,UPPER(NAME))", "MAX(NAME,LOWER(NAME))", "DTOC(DATEBEG+1)", "VALTYPE(NPP)",
  };
  for (const auto& x : exprs) {
    auto e = compile(x);
    ASSERT_TRUE(e.ok()) << x << ": " << e.error().message;
    auto v = e->evaluate(env_);
    ASSERT_TRUE(v.ok()) << x << ": " << v.error().message;
    // kNil as a static type means undecided, so any type of value is accepted for it.
    if (e->type() != Type::kNil) {
      EXPECT_EQ(v->type(), e->type()) << "expression: " << x;
    }
    // Only texts with a promised width are measured; a negative width makes no claim to check.
    if (v->is_string() && e->width() >= 0) {
      EXPECT_EQ(static_cast<int>(v->str().size()), e->width()) << "expression: " << x;
    }
  }
}

}  // namespace
}  // namespace lorgis::expr::testing
