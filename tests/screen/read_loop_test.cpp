#include "screen/read_loop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "screen/edit_field.h"
#include "screen/keys.h"
#include "text/cp866.h"
#include "wm_fixture.h"
#include "xbase/dates.h"

namespace lorgis::screen {
namespace {

using xbase::Value;

std::string render(const Value& v) {
  switch (v.type()) {
    case xbase::Type::kNumeric: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.2f", v.num());
      return buf;
    }
    case xbase::Type::kDate: return xbase::dtoc(v.date());
    case xbase::Type::kLogical: return v.logical() ? "T" : "F";
    case xbase::Type::kCharacter: return v.str();
    default: return "NIL";
  }
}

class ReadTest : public testing::WmTest {
 protected:
  ReadSystem rs{wm};
};

struct KeyCase {
  std::string picture;
  Value start;
  std::vector<int> keys;
  std::string buffer;  // after the keys
  std::string value;   // rendered value assigned afterwards
};

std::vector<int> chars(std::string_view s) {
  std::vector<int> k;
  for (unsigned char c : s) k.push_back(c);
  return k;
}


TEST_F(ReadTest, FieldEditingTable) {
  const Value n62 = Value::number(0, 6, 2);
  const std::vector<KeyCase> cases = {
      {"999.99", n62, chars("5."), "  5.00", "5.00"},
      {"999.99", n62, chars("-.5"), " -0.50", "-0.50"},
      {"999.99", n62, chars("12.34"), " 12.34", "12.34"},
      {"@Z 999.99", n62, chars("5."), "  5.00", "5.00"},
      {"999", Value::number(0, 3, 0), chars("12"), "12 ", "12.00"},
      {"@E 999.99", n62, chars("5,2"), "  5,20", "5.20"},
      {"999.99", Value::number(-3.5, 6, 2), {K_ENTER}, " -3.50", "-3.50"},
      {"99", Value::number(0, 2, 0), chars("123"), "12", "12.00"},
      {"999.99", Value::number(7.5, 6, 2), {K_RIGHT, '1'}, " 17.50", "17.50"},
      {"XXXXX", Value("abcde"), chars("x"), "xbcde", "xbcde"},
      {"@K XXXXX", Value("abcde"), chars("x"), "x    ", "x    "},
      {"@K XXXXX", Value("abcde"), {K_RIGHT, 'x'}, "axcde", "axcde"},
      {"@!", Value("abcde"), {K_RIGHT, 'z'}, "AZCDE", "AZCDE"},
      {"!!!XX", Value("     "), chars("abcde"), "ABCde", "ABCde"},
      {"", Value("abcde"), {K_INS, 'x'}, "xabcd", "xabcd"},
      {"", Value("abcde"), {K_DEL}, "bcde ", "bcde "},
      {"", Value("abcde"), {K_END, K_BS}, "abce ", "abce "},
      {"", Value("abcde"), {K_RIGHT, K_RIGHT, K_CTRL_Y}, "ab   ", "ab   "},
      {"", Value("ab cd ef"), {K_CTRL_T}, "cd ef   ", "cd ef   "},
      {"", Value("ab cd ef"), {K_CTRL_RIGHT, 'X'}, "ab Xd ef", "ab Xd ef"},
      {"", Value("ab cd ef"), {K_END, K_CTRL_BS}, "ab cd f ", "ab cd f "},
      {"", Value("abc"), {K_END, K_HOME, 'z'}, "zbc", "zbc"},
      {"AAA", Value("   "), chars("1a2b"), "ab ", "ab "},
      {"NNN", Value("   "), chars("-a1"), "a1 ", "a1 "},
      {"999", Value("   "), chars("a12"), "12 ", "12 "},
      {"@R 999-999", Value("123456"), chars("9"), "923-456", "923456"},
      {"@R 999-999", Value("123456"), chars("1234567"), "123-456", "123456"},
      {"XX-XX", Value("abcde"), chars("1234"), "12-34", "12-34"},
      {"XX", Value("abcde"), chars("1"), "1b", "1bcde"},
      {"", Value(xbase::Date()), chars("01022024"), "01.02.2024", "01.02.2024"},
      {"", Value(xbase::Date()), chars("0a1"), "01.  .    ", "  .  .    "},
      {"", Value(false), chars("y"), "T", "T"},
      {"", Value(true), chars("n"), "F", "F"},
      {"Y", Value(false), chars("t"), "Y", "T"},
      {"", Value(false), chars("x"), "F", "F"},
  };
  for (const auto& c : cases) {
    Value v = c.start;
    EditField f(0, 0, bind_value(v), c.picture);
    f.set_focus();
    for (int k : c.keys) rs.GETAPPLYKEY(f, k);
    EXPECT_EQ(f.buffer(), c.buffer) << "picture \"" << c.picture << "\" start \"" << render(c.start) << "\"";
    f.assign();
    EXPECT_EQ(render(v), c.value) << "picture \"" << c.picture << "\" start \"" << render(c.start) << "\"";
    EXPECT_EQ(v.type(), c.start.type()) << "picture \"" << c.picture << "\"";
    rs.insert = false;
  }
}

TEST_F(ReadTest, ScrollingFieldShowsOnlyItsWidth) {
  Value v("abcdefghij");
  EditField f(0, 0, bind_value(v), "@S4");
  EXPECT_EQ(f.display_text(), "abcd");
  f.set_focus();
  for (int i = 0; i < 6; ++i) rs.GETAPPLYKEY(f, K_RIGHT);
  EXPECT_EQ(f.display_text(), "defg");
  EXPECT_EQ(f.display_width(), 4);
}

TEST_F(ReadTest, FullFieldMovesOnOnlyWithoutConfirm) {
  Value v("ab");
  EditField f(0, 0, bind_value(v));
  f.set_focus();
  rs.GETAPPLYKEY(f, 'x');
  rs.GETAPPLYKEY(f, 'y');
  EXPECT_EQ(f.exit_state, GE_NOEXIT);  // confirm is on for the whole run
  rs.confirm = false;
  rs.bell = true;
  f.set_focus();
  rs.GETAPPLYKEY(f, 'x');
  rs.GETAPPLYKEY(f, 'y');
  EXPECT_EQ(f.exit_state, GE_ENTER);
  EXPECT_EQ(term.double_beeps(), 1);
}

TEST_F(ReadTest, InsToggleSoundsThreeTones) {
  Value v("ab");
  EditField f(0, 0, bind_value(v));
  f.set_focus();
  rs.GETAPPLYKEY(f, K_INS);
  EXPECT_TRUE(rs.insert);
  using Tone = platform::HeadlessTerminal::Tone;
  EXPECT_EQ(term.tones(), (std::vector<Tone>{{50, 2}, {400, 1}, {200, 1}}));
}

// Three fields whose WHEN records every visit.
struct Fields {
  std::vector<Value> values{Value("aaa"), Value("bbb"), Value("ccc")};
  std::vector<EditField> fields;
  std::vector<int> visits;
  std::vector<bool> allow{true, true, true};
  explicit Fields(int n = 3) {
    values.resize(static_cast<std::size_t>(n), Value("xxx"));
    allow.resize(static_cast<std::size_t>(n), true);
    for (int i = 0; i < n; ++i) {
      fields.emplace_back(i, 0, bind_value(values[static_cast<std::size_t>(i)]));
      fields.back().number = i + 1;
    }
    for (auto& f : fields)
      f.when = [this](EditField& e) {
        visits.push_back(e.number);
        return static_cast<bool>(allow[static_cast<std::size_t>(e.number - 1)]);
      };
  }
  std::vector<EditField*> list() {
    std::vector<EditField*> l;
    for (auto& f : fields) l.push_back(&f);
    return l;
  }
};

TEST_F(ReadTest, EnterOnTheLastFieldEndsAPlainRead) {
  Fields f;
  keys({K_ENTER, K_ENTER, K_ENTER});
  rs.READMODAL(f.list());
  EXPECT_EQ(f.visits, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(term.pending_keys(), 0u);
}

TEST_F(ReadTest, DownOnTheLastFieldStaysThere) {
  Fields f;
  keys({K_DOWN, K_DOWN, K_DOWN, K_UP, K_UP, K_UP, K_ESC});
  rs.READMODAL(f.list());
  EXPECT_EQ(f.visits, (std::vector<int>{1, 2, 3, 3, 2, 1, 1}));
}

TEST_F(ReadTest, UpDownLeaveWhenReadExitIsOn) {
  Fields f;
  rs.READEXIT(true);
  keys({K_UP});
  rs.READMODAL(f.list());
  EXPECT_EQ(f.visits, (std::vector<int>{1}));
}

TEST_F(ReadTest, PgDnAndPgUpGoToTheEnds) {
  Fields f;
  keys({K_PGDN, K_PGUP, K_ESC});
  rs.READMODAL(f.list());
  EXPECT_EQ(f.visits, (std::vector<int>{1, 3, 1}));
}

TEST_F(ReadTest, RefusedFieldsAreSkippedInTheSameDirection) {
  Fields f;
  f.allow[1] = false;
  keys({K_DOWN, K_UP, K_ESC});
  rs.READMODAL(f.list());
  EXPECT_EQ(f.visits, (std::vector<int>{1, 2, 3, 2, 1}));
}

TEST_F(ReadTest, EveryFieldRefusingEndsTheReadAtOnce) {
  Fields f;
  f.allow = {false, false, false};
  rs.READMODAL(f.list());
  EXPECT_EQ(f.visits, (std::vector<int>{1, 2, 3}));
}

TEST_F(ReadTest, EscUndoesChangesFirstThenLeaves) {
  Fields f;
  keys({'z', K_ESC});
  keys({K_ESC});
  rs.READMODAL(f.list());
  EXPECT_EQ(f.values[0].str(), "aaa");
  EXPECT_FALSE(rs.UPDATED());
}

TEST_F(ReadTest, LeavingAFieldAssignsItAndSetsUpdated) {
  Fields f;
  keys({'z', K_DOWN, K_ESC});
  rs.READMODAL(f.list());
  EXPECT_EQ(f.values[0].str(), "zaa");
  EXPECT_TRUE(rs.UPDATED());
}

TEST_F(ReadTest, F10WritesAndEndsTheRead) {
  Fields f;
  keys({'q', K_F10});
  rs.READMODAL(f.list());
  EXPECT_EQ(f.values[0].str(), "qaa");
  EXPECT_EQ(f.fields[0].exit_state, GE_WRITE);
}

TEST_F(ReadTest, FailingValidKeepsTheFocus) {
  Fields f;
  int tries = 0;
  f.fields[0].valid = [&](EditField& e) {
    ++tries;
    return e.var_get().str()[0] != 'z';
  };
  keys({'z', K_DOWN, 'y', K_DOWN, K_ESC});
  rs.READMODAL(f.list());
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(f.values[0].str(), "yaa");
  EXPECT_EQ(f.visits, (std::vector<int>{1, 2}));
  EXPECT_EQ(term.double_beeps(), 1);
}

TEST_F(ReadTest, ImpossibleDateKeepsTheFocus) {
  Value d{xbase::Date()};
  EditField f(0, 0, bind_value(d));
  term.push_keys(chars("31022024"));
  keys({K_ENTER});
  term.push_keys(chars("01022024"));
  keys({K_ENTER});
  rs.READMODAL({&f});
  EXPECT_EQ(xbase::dtoc(d.date()), "01.02.2024");
}

TEST_F(ReadTest, BoundKeyActionSeesTheAssignedChanges) {
  Fields f;
  std::string seen;
  screen.set_key_action(K_F1, [&] { seen = f.values[0].str(); });
  keys({'h', K_F1, K_ESC, K_ESC});
  rs.READMODAL(f.list());
  EXPECT_EQ(seen, "haa");
  // The change was assigned before help ran, so Esc has nothing to undo.
  EXPECT_EQ(f.values[0].str(), "haa");
}

TEST_F(ReadTest, RangeCheck) {
  Value v = Value::number(5, 3, 0);
  EditField f(0, 0, bind_value(v), "999");
  f.valid = [this](EditField& e) { return rs.RANGECHECK(e, Value(1), Value(10)); };
  term.push_keys(chars("50"));
  keys({K_ENTER});
  keys({K_CTRL_Y});
  term.push_keys(chars("7"));
  keys({K_ENTER});
  rs.READMODAL({&f});
  EXPECT_DOUBLE_EQ(v.num(), 7);
}

TEST_F(ReadTest, NestedReadRestoresTheOuterState) {
  Fields outer;
  Value inner_value("in");
  EditField inner(10, 0, bind_value(inner_value));
  screen.set_key_action(K_F2, [&] {
    screen.push_keys({'X', K_ENTER});
    rs.READMODAL({&inner});
  });
  keys({K_DOWN, K_F2, K_ESC});
  rs.READMODAL(outer.list());
  EXPECT_EQ(inner_value.str(), "Xn");
  EXPECT_EQ(outer.visits, (std::vector<int>{1, 2}));
  EXPECT_EQ(rs.depth, 0);
  EXPECT_EQ(rs.GETACTIVE(), nullptr);
}

TEST_F(ReadTest, FieldWithNothingToEditIsPassedOver) {
  Fields f;
  Value literal("");
  f.fields[1].block = bind_value(literal);
  keys({K_DOWN, K_UP, K_ESC});
  rs.READMODAL(f.list());
  EXPECT_EQ(f.visits, (std::vector<int>{1, 2, 3, 2, 1}));
}

TEST_F(ReadTest, ScoreboardShowsTheInsertState) {
  rs.scoreboard = true;
  Value v("ab");
  EditField f(0, 0, bind_value(v));
  f.set_focus();
  rs.GETAPPLYKEY(f, K_INS);
  EXPECT_EQ(text(0, 60, 3), "Ins");
}

TEST_F(ReadTest, EmptyListReturnsAtOnce) {
  rs.READMODAL({});
  EXPECT_EQ(screen.cursor_row(), screen.rows() - 2);
}

}  // namespace
}  // namespace lorgis::screen

namespace lorgis::screen {
namespace {

// Random keys on fields of every kind of picture: the buffer keeps its
// length, the cursor stays inside it and the value keeps its type.
TEST_F(ReadTest, RandomKeysKeepTheBufferWhole) {
  struct Start {
    std::string picture;
    Value value;
  };
  const std::vector<Start> starts = {
      {"", Value("abc def")},        {"@K", Value("abc")},         {"@R 99-99", Value("1234")},
      {"@S3", Value("abcdefgh")},    {"999.99", Value::number(1.5, 6, 2)},
      {"@Z 9999", Value::number(0, 4, 0)}, {"@E 999.99", Value::number(-2, 6, 2)},
      {"", Value(xbase::Date())},    {"Y", Value(true)},           {"", Value("")},
      {"99.9", Value::number(12345, 7, 1)},
  };
  const std::vector<int> pool = {K_LEFT, K_RIGHT, K_HOME, K_END, K_CTRL_LEFT, K_CTRL_RIGHT, K_BS, K_DEL,
                                 K_CTRL_T, K_CTRL_Y, K_CTRL_BS, K_INS, '1', '9', '-', '.', ',', 'a', 'Y', ' '};
  unsigned seed = 777;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (const auto& s : starts) {
    Value v = s.value;
    EditField f(0, 0, bind_value(v), s.picture);
    f.set_focus();
    const std::size_t len = f.buffer().size();
    for (int i = 0; i < 1000; ++i) {
      rs.GETAPPLYKEY(f, pool[next() % pool.size()]);
      ASSERT_EQ(f.buffer().size(), len) << s.picture;
      if (len > 0) {
        ASSERT_LT(static_cast<std::size_t>(f.pos()), len) << s.picture;
      }
      f.exit_state = GE_NOEXIT;
      if (i % 100 == 99) {
        f.assign();
        ASSERT_EQ(v.type(), s.value.type()) << s.picture;
      }
    }
  }
  rs.insert = false;
}

}  // namespace
}  // namespace lorgis::screen
