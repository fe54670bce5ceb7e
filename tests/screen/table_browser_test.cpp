// The table browser over records in memory and over a shared DBF table.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "screen/menu.h"
#include "screen/shell.h"
#include "screen/table_browser.h"
#include "storage/workspace.h"
#include "wm_fixture.h"

namespace lorgis::screen {
namespace {

using testing::WmTest;
using xbase::Value;

// Fixture for browsers over the in-memory cursor mem: open() builds a browser from desc(), queued
// keys are played by XPTRUN, and the test then looks at mem, events and the screen.
class BrowserTest : public WmTest {
 protected:
  BrowserTest() : env(wm) {}

  // Records "A01".."Ann" with a name and a number.
  void fill(int n, int parent = 0) {
    // The key is the parent followed by a three-digit number, so fill(4, 5) adds "5001" to "5004"
    // and a scope key of "5" matches them by prefix. Repeated calls add to the same cursor: after
    // fill(3, 4) the records of parent 5 begin at number 4.
    for (int i = 1; i <= n; ++i) {
      char key[32];
      std::snprintf(key, sizeof key, "%d%03d", parent, i);
      mem.add(key, {Value(std::string("Запись "_cp) + std::to_string(i)), Value(i * 10)});
    }
  }

  TabCol column(int field, int width, std::string_view header) {
    TabCol c;
    c.get = [this, field] { return mem.field(field); };
    c.set = [this, field](const Value& v) { mem.set_field(field, v); };
    c.width = width;
    c.header = std::string(header);
    return c;
  }

  BrowserSpec desc(int height = 10) {
    BrowserSpec s;
    s.columns = {column(0, 12, "Название"_cp), column(1, 6, "Сумма"_cp)};
    s.window.height = height;
    s.window.top = 0;
    s.window.left = 0;
    s.window.position_mode = WPOS_TOPLEFT;
    // Notes the event and still hands it to PTEVENT, so that counting events doesn't take the
    // place of the handling done there.
    s.event = [this](int e, TableBrowser& b) {
      events.push_back(e);
      PTEVENT(e, b);
    };
    return s;
  }

  std::unique_ptr<TableBrowser> open(BrowserSpec s) {
    mem.go_top().ok();
    return XPTNEW(env, mem, std::move(s));
  }

  int count(int event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }

  BrowserEnv env;
  MemoryCursor mem;
  std::vector<int> events;
};

TEST_F(BrowserTest, WindowWidthAndColumnPositions) {
  BrowserSpec s = desc();
  s.columns = {column(0, 35, "A"), column(1, 4, "B"), column(1, 4, "C")};
  fill(3);
  auto b = open(std::move(s));
  auto rect = wm.window_rect(b->window);
  ASSERT_TRUE(rect);
  // The columns take 35 + 4 + 4 = 43 cells, the two rules between them 2 and the frame 2, which
  // makes 47. Each x is the previous x plus that column's width plus one rule: 1, then 1 + 35 + 1
  // = 37, then 37 + 4 + 1 = 42.
  EXPECT_EQ(rect->right - rect->left + 1, 47);
  EXPECT_EQ(b->columns[0].x, 1);
  EXPECT_EQ(b->columns[1].x, 37);
  EXPECT_EQ(b->columns[2].x, 42);
  XPTKILL(*b);
}

TEST_F(BrowserTest, HeaderLinesFromForcedBreaks) {
  BrowserSpec s = desc();
  s.columns = {column(0, 8, "Пролечен|в кругл.|стац-ре|всего"_cp)};
  fill(1);
  auto b = open(std::move(s));
  EXPECT_EQ(b->header_height, 4);
  EXPECT_EQ(text(1, 1, 8), "Пролечен");
  EXPECT_EQ(text(4, 1, 8), "всего   ");
  XPTKILL(*b);
}

TEST_F(BrowserTest, LayoutOfAFramedBrowser) {
  fill(12);
  BrowserSpec s = desc();
  std::vector<std::string> lit;
  // The colours are taken before Esc is applied, while the browser is still up and drawn. Screen
  // column 14 is the start of the second column: 1 + 12 + 1.
  s.keys = [&](int key, TableBrowser& b) {
    // While the browser waits: the current row in the bar colour (its
    // current cell in the focus colour), the others in the text colour.
    if (key == K_ESC) lit = {color(3, 1), color(3, 14), color(4, 1)};
    PTAPPLYKEY(b, key);
  };
  auto b = open(std::move(s));
  keys({K_ESC});
  XPTRUN(*b);
  // Window 10 rows: frame with a blank title, header, rule, 6 grid rows,
  // bottom frame line with the footer.
  EXPECT_EQ(text(0, 0, 21), "╔                   ╗");
  EXPECT_EQ(text(1, 0, 21), "║Название    │Сумма ║");
  EXPECT_EQ(text(2, 0, 21), "╟────────────┼──────╢");
  EXPECT_EQ(text(3, 0, 21), "║Запись 1    │    10║");
  EXPECT_EQ(text(8, 0, 21), "║Запись 6    │    60║");
  EXPECT_EQ(b->grid.rows(), 6);
  EXPECT_EQ(b->last_command, PTC_ESCAPE);
  EXPECT_EQ(lit, (std::vector<std::string>{role_color(PAL_WINDOW, ROLE_FOCUS), role_color(PAL_WINDOW, ROLE_BAR),
                                            role_color(PAL_WINDOW, ROLE_TEXT)}));
  XPTKILL(*b);
  EXPECT_FALSE(wm.is_open(b->window));
}

TEST_F(BrowserTest, PagingAndEndsOfTheSet) {
  fill(20);
  auto b = open(desc());
  struct Step {
    std::vector<int> keys;
    std::uint32_t recno;
    int row_pos;
  };
  // The steps share one browser, so each starts where the one before stopped. A page is the 6 grid
  // rows: PgDn from record 2 gives 8 and PgUp from 20 gives 14, on an unchanged grid row. Four
  // pages from record 1 would reach 25, so the move stops at 20.
  const std::vector<Step> steps = {
      {{K_DOWN}, 2, 2},
      {{K_PGDN}, 8, 2},
      {{K_CTRL_PGDN}, 20, 6},
      {{K_PGUP}, 14, 6},
      {{K_CTRL_PGUP}, 1, 1},
      {{K_PGDN, K_PGDN, K_PGDN, K_PGDN}, 20, 6},
  };
  for (const Step& st : steps) {
    std::vector<int> k = st.keys;
    k.push_back(K_ESC);
    term.push_keys(k);
    XPTRUN(*b);
    std::string what;
    for (int key : st.keys) what += std::to_string(key) + " ";
    EXPECT_EQ(mem.recno(), st.recno) << what;
    EXPECT_EQ(b->grid.row_pos, st.row_pos) << what;
  }
  XPTKILL(*b);
}

TEST_F(BrowserTest, UpOnTheFirstRecordHitsTheTop) {
  fill(3);
  auto b = open(desc());
  keys({K_UP, K_ESC});
  XPTRUN(*b);
  EXPECT_EQ(count(PTE_TOP), 1);
  EXPECT_EQ(term.double_beeps(), 1);
  EXPECT_EQ(mem.recno(), 1u);
  XPTKILL(*b);
}

TEST_F(BrowserTest, FilterEndsTheSetAndBottomIsRaised) {
  fill(3, 4);
  fill(4, 5);
  fill(3, 6);
  BrowserSpec s = desc();
  // The scope key says where the set starts and the filter where it ends: the parents hold records
  // 1-3, 4-7 and 8-10, so only 4 to 7 are shown.
  s.scope_key = [] { return Value("5"); };
  s.filter = [this] { return !mem.eof() && mem.recno() >= 4 && mem.recno() <= 7; };
  auto b = open(std::move(s));
  // The first three Downs go from record 4 to 7; the fourth meets record 8, which the filter turns
  // down, and raises PTE_BOTTOM.
  keys({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ESC});
  XPTRUN(*b);
  EXPECT_EQ(mem.recno(), 7u);  // the last record of parent 5
  EXPECT_EQ(count(PTE_BOTTOM), 1);
  EXPECT_EQ(text(3, 1, 8), "Запись 1");
  EXPECT_EQ(text(7, 1, 12), "            ");
  // Ctrl-PgDn goes to the last record of the scope.
  keys({K_CTRL_PGUP, K_CTRL_PGDN, K_ESC});
  XPTRUN(*b);
  EXPECT_EQ(mem.recno(), 7u);
  XPTKILL(*b);
}

TEST_F(BrowserTest, EmptyScopeShowsEmptyColourAndLeavesOnEsc) {
  fill(3);
  BrowserSpec s = desc();
  // No key begins with 9, since fill(3) makes "0001" to "0003". Enter and the digit must then do
  // nothing, not even beep, because there is no record to edit.
  s.scope_key = [] { return Value("9"); };
  auto b = open(std::move(s));
  keys({K_ENTER, '1', K_ESC});
  XPTRUN(*b);
  EXPECT_TRUE(PTEMPTY(*b));
  EXPECT_EQ(b->last_command, PTC_ESCAPE);
  EXPECT_EQ(term.double_beeps(), 0);
  for (int row = 3; row <= 8; ++row)
    for (int col : {1, 12, 14})
      EXPECT_EQ(color(row, col), role_color(PAL_WINDOW, ROLE_EMPTY)) << row << "," << col;
  XPTKILL(*b);
}

TEST_F(BrowserTest, SelectionModeEnterSelectsAndReadOnlyRefuses) {
  fill(3);
  auto b = open(desc());
  keys({K_DOWN, K_ENTER});
  // The last argument turns on selection mode, in which Enter ends the run with PTC_SELECT instead
  // of opening the cell. The cursor stays on the chosen record.
  XPTKILL(XPTRUN(*b, false, true));
  EXPECT_EQ(b->last_command, PTC_SELECT);
  EXPECT_EQ(mem.recno(), 2u);

  BrowserSpec s = desc();
  s.read_only = [] { return true; };
  auto r = open(std::move(s));
  keys({K_ENTER, K_F10});
  XPTRUN(*r, false, true);
  EXPECT_EQ(count(PTE_NOEDIT), 1);
  EXPECT_EQ(r->last_command, PTC_SELECT);
  XPTKILL(*r);
}

TEST_F(BrowserTest, ColumnMovesRaiseLeftAndRight) {
  fill(2);
  auto b = open(desc());
  // Left at column 1 raises PTE_LEFT; the first Right reaches column 2 and the second raises
  // PTE_RIGHT; Home and End then go to column 1 and back to 2.
  keys({K_LEFT, K_RIGHT, K_RIGHT, K_HOME, K_END, K_ESC});
  XPTRUN(*b);
  EXPECT_EQ(count(PTE_LEFT), 1);
  EXPECT_EQ(count(PTE_RIGHT), 1);
  EXPECT_EQ(b->grid.col_pos, 2);
  // The current column's header is lit.
  EXPECT_EQ(color(1, 14), role_color(PAL_WINDOW, ROLE_BAR));
  EXPECT_EQ(color(1, 1), role_color(PAL_WINDOW, ROLE_TEXT));
  XPTKILL(*b);
}

TEST_F(BrowserTest, KeyQueueHoldsTenKeys) {
  fill(1);
  auto b = open(desc());
  for (int i = 0; i < kBrowserQueueSize; ++i) EXPECT_TRUE(PTSENDKEY(*b, K_DOWN)) << i;
  EXPECT_FALSE(PTSENDKEY(*b, K_DOWN));
  XPTKILL(*b);
}

TEST_F(BrowserTest, KeyHandlerSeesTheStartKeyFirstAndQueuedKeysInOrder) {
  fill(5);
  BrowserSpec s = desc();
  std::vector<int> seen;
  s.keys = [&](int key, TableBrowser& b) {
    seen.push_back(key);
    if (key == K_F2) PTFOOT(b, "итого"_cp, 2);
    else PTAPPLYKEY(b, key);
  };
  auto b = open(std::move(s));
  PTSENDKEY(*b, K_DOWN);
  keys({K_F2, K_ESC});
  XPTRUN(*b);
  // The start key comes before anything typed or queued, and keys from PTSENDKEY go ahead of those
  // from the keyboard.
  EXPECT_EQ(seen, (std::vector<int>{kBrowserStartKey, K_DOWN, K_F2, K_ESC}));
  EXPECT_EQ(text(9, 14, 6), "итого ");
  XPTKILL(*b);
}

TEST_F(BrowserTest, IdleRaisesItsEventAndRefreshes) {
  fill(2);
  auto b = open(desc());
  term.push_idle(2.5);
  keys({K_ESC});
  XPTRUN(*b);
  EXPECT_EQ(count(PTE_IDLE), 1);
  EXPECT_GE(count(PTE_STABLE), 2);
  XPTKILL(*b);
}

TEST_F(BrowserTest, DigitOpensTheCellFormAndDownSavesAndMoves) {
  fill(3);
  auto b = open(desc());
  // The 7 both opens the form and becomes its first character, the 5 makes 75, and Down saves and
  // moves on to record 2 in one step.
  keys({K_RIGHT, '7', '5', K_DOWN, K_ESC});
  XPTRUN(*b);
  EXPECT_EQ(mem.record(1)[1].num(), 75);
  EXPECT_EQ(mem.recno(), 2u);
  EXPECT_EQ(count(PTE_CHANGED), 1);
  EXPECT_TRUE(mem.locks().empty());
  EXPECT_EQ(mem.writes_without_lock(), 0);
  XPTKILL(*b);
}

TEST_F(BrowserTest, CellEditReleasesTheLockOnEveryWayOut) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    double expected;
  };
  // Each list ends with the Esc that leaves the browser. In the last case 0 fails valid, so Enter
  // keeps the form open and two more Escs are needed to leave it with the old 10.
  const std::vector<Case> cases = {
      // In the form the first Esc undoes the typing, the second leaves.
      {"esc", {K_RIGHT, '9', K_ESC, K_ESC, K_ESC}, 10},
      {"valid", {K_RIGHT, '4', '2', K_ENTER, K_ESC}, 42},
      {"invalid then esc", {K_RIGHT, '0', K_ENTER, K_ESC, K_ESC, K_ESC}, 10},
  };
  for (const Case& c : cases) {
    MemoryCursor fresh;
    // mem is refilled in place because the columns read it through this; each case then starts
    // again with 10 in record 1 and no locks.
    mem = fresh;
    fill(2);
    events.clear();
    BrowserSpec s = desc();
    s.columns[1].valid = [](const Value& v) { return v.num() > 0; };
    auto b = open(std::move(s));
    term.push_keys(c.keys);
    XPTRUN(*b);
    EXPECT_EQ(mem.record(1)[1].num(), c.expected) << c.name;
    EXPECT_TRUE(mem.locks().empty()) << c.name;
    EXPECT_EQ(mem.writes_without_lock(), 0) << c.name;
    XPTKILL(*b);
  }
}

TEST_F(BrowserTest, CellEditOnARecordHeldElsewhereIsRefused) {
  fill(2);
  mem.locked_elsewhere.insert(1);
  auto b = open(desc());
  keys({K_RIGHT, '5', K_ENTER, K_ESC});
  XPTRUN(*b);
  EXPECT_EQ(mem.record(1)[1].num(), 10);
  EXPECT_EQ(count(PTE_CHANGED), 0);
  EXPECT_TRUE(mem.locks().empty());
  EXPECT_EQ(b->last_command, PTC_ESCAPE);
  XPTKILL(*b);
}

TEST_F(BrowserTest, TheBusyMessageIsShown) {
  fill(1);
  mem.locked_elsewhere.insert(1);
  auto b = open(desc());
  bool seen = false;
  // Looks at rows 0 to 23 during the run, because the message may be gone by the time XPTRUN
  // returns.
  wm.routines["look"] = [&] {
    for (int r = 0; r < 24; ++r)
      if (term.text_line(r).find("Данные захвачены другим пользователем !") != std::string::npos) seen = true;
  };
  wm.trap_input = "look";
  keys({'5', K_ENTER, K_ESC});
  XPTRUN(*b);
  EXPECT_TRUE(seen);
  XPTKILL(*b);
}

TEST_F(BrowserTest, CustomEditorIsAskedUntilTheValueIsValidAndWritesUnderTheLock) {
  fill(2);
  BrowserSpec s = desc();
  std::vector<double> offered = {-1, 33};
  std::size_t asked = 0;
  // The editor runs with the record lock already held. -1 fails valid, so it is asked again; 33
  // passes, and asked ends at 2. The min keeps the index inside offered if it is asked more often.
  s.columns[1].editor = [&](int, int, int width, const Value&) -> std::optional<Value> {
    EXPECT_EQ(width, 6);
    EXPECT_TRUE(mem.current_locked());
    return Value(offered[std::min(asked++, offered.size() - 1)]);
  };
  s.columns[1].valid = [](const Value& v) { return v.num() > 0; };
  auto b = open(std::move(s));
  keys({K_RIGHT, K_ENTER, K_ESC});
  XPTRUN(*b);
  EXPECT_EQ(asked, 2u);
  EXPECT_EQ(mem.record(1)[1].num(), 33);
  EXPECT_TRUE(mem.locks().empty());
  EXPECT_EQ(mem.writes_without_lock(), 0);
  XPTKILL(*b);
}

TEST_F(BrowserTest, AnEditorThatReadsNoKeyIsNotStartedAgain) {
  fill(1);
  BrowserSpec s = desc();
  int asked = 0;
  // This editor returns at once without reading a key. The 'a' that started it has to be used up
  // by the browser, or it would start the editor over and over.
  s.columns[0].editor = [&](int, int, int, const Value& v) -> std::optional<Value> {
    ++asked;
    return v;
  };
  auto b = open(std::move(s));
  keys({'a', K_ESC});
  XPTRUN(*b);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(b->last_command, PTC_ESCAPE);
  XPTKILL(*b);
}

TEST_F(BrowserTest, NotEditableCellRaisesNoEdit) {
  fill(1);
  BrowserSpec s = desc();
  s.columns[0].editable = [] { return false; };
  auto b = open(std::move(s));
  keys({'x', K_ESC});
  XPTRUN(*b);
  EXPECT_EQ(count(PTE_NOEDIT), 1);
  EXPECT_EQ(term.double_beeps(), 1);
  XPTKILL(*b);
}

TEST_F(BrowserTest, AppendLocksAndDeleteCascades) {
  fill(3);
  // Child keys hold the parent's number.
  MemoryCursor child("CHILD");
  child.add("1", {Value("a")});
  child.add("1", {Value("b")});
  child.add("2", {Value("c")});
  env.cursor_of = [&](std::string_view alias) -> RecordCursor* { return alias == "CHILD" ? &child : nullptr; };
  BrowserSpec s = desc();
  // The child key is the number at the end of the parent's name: substr(7) skips the six letters
  // and the space of "Запись 1", one byte each, leaving "1". Rows "a" and "b" match, and the
  // filter stops the walk at "c".
  s.subs = {TabSub{"CHILD", -1, [this] { return Value(std::string(mem.record(mem.recno())[0].str().substr(7))); },
                   [&] { return child.field(0).str() != "c"; }, false}};
  auto b = open(std::move(s));
  EXPECT_TRUE(XPTDELETE(*b));
  EXPECT_TRUE(mem.deleted());
  EXPECT_TRUE(b->deleted);
  EXPECT_TRUE(b->subs[0].deleted);
  EXPECT_EQ(count(PTE_DELETE), 1);
  EXPECT_TRUE(mem.locks().empty());
  EXPECT_EQ(child.writes_without_lock(), 0);
  child.go_to(3).ok();
  EXPECT_FALSE(child.deleted());

  // A new record stays locked after PTAPPEND, unlike the deleted one, whose lock was released
  // above.
  EXPECT_TRUE(PTAPPEND(*b));
  EXPECT_EQ(count(PTE_APPEND), 1);
  EXPECT_TRUE(mem.current_locked());

  keys({K_ESC});
  XPTRUN(*b);
  XPTKILL(*b);
  EXPECT_EQ(count(PTE_PREPACK), 1);
  EXPECT_EQ(count(PTE_PACKED), 1);
  EXPECT_FALSE(b->deleted);
  EXPECT_EQ(wm.open_count(), 0);
}

TEST_F(BrowserTest, DeleteOfARecordHeldElsewhereDeletesNothing) {
  fill(2);
  mem.locked_elsewhere.insert(1);
  auto b = open(desc());
  EXPECT_FALSE(XPTDELETE(*b));
  EXPECT_FALSE(mem.deleted());
  XPTKILL(*b);
}

TEST_F(BrowserTest, CommandsAndRunningBrowser) {
  fill(10);
  BrowserSpec s = desc();
  TableBrowser* running = nullptr;
  s.keys = [&](int key, TableBrowser& b) {
    // ATABELEM points at the browser while it runs and is null again after XPTRUN, so it has to be
    // read from inside the handler.
    running = settings.ATABELEM;
    if (key == K_F3) PTCOMMAND(b, PTC_BOTTOM);
    else if (key == K_F4) PTCOMMAND(b, PTC_TOP);
    else PTAPPLYKEY(b, key);
  };
  auto b = open(std::move(s));
  keys({K_F3, K_ESC});
  XPTRUN(*b);
  EXPECT_EQ(mem.recno(), 10u);
  EXPECT_EQ(running, b.get());
  EXPECT_EQ(settings.ATABELEM, nullptr);
  keys({K_F4, K_ESC});
  XPTRUN(*b);
  EXPECT_EQ(mem.recno(), 1u);
  XPTKILL(*b);
}

TEST_F(BrowserTest, ScopeAndFilterCanBeReplaced) {
  fill(2, 4);
  fill(3, 5);
  auto b = open(desc());
  // PTTOPDATA sets a new scope and returns the old one, empty here since desc() sets none. The
  // browser is repositioned at once, without a run: "9" matches nothing, "5" lands on record 3.
  auto old = PTTOPDATA(*b, [] { return Value("9"); });
  EXPECT_FALSE(old);
  EXPECT_TRUE(PTEMPTY(*b));
  PTTOPDATA(*b, [] { return Value("5"); });
  EXPECT_FALSE(PTEMPTY(*b));
  EXPECT_EQ(mem.recno(), 3u);
  // Walking the set as report builders do: from the top while the filter holds.
  PTFILTER(*b, [this] { return !mem.eof() && mem.recno() >= 3; });
  int seen = 0;
  // Called without a function, PTFILTER returns the current filter, which is tested here on each
  // record. The walk covers 3, 4 and 5 and ends past the last record, so PTGOBOTTOM has to come
  // back from there.
  for (PTGOTOP(*b); !mem.eof() && PTFILTER(*b)(); mem.skip(1).ok()) ++seen;
  EXPECT_EQ(seen, 3);
  PTGOBOTTOM(*b);
  EXPECT_EQ(mem.recno(), 5u);
  XPTKILL(*b);
}

TEST_F(BrowserTest, KeyBarIsShownWhileTheBrowserIsOpen) {
  // Declared before the browser so that it is destroyed after it, as env keeps only a pointer.
  Shell shell(screen, settings);
  env.shell = &shell;
  shell.PSTAT("2Старое"_cp);
  fill(1);
  BrowserSpec s = desc();
  s.status = std::string("2Добав 3Удал"_cp);
  auto b = open(std::move(s));
  EXPECT_NE(term.text_line(24).find("Добав"), std::string::npos) << term.text_line(24);
  XPTKILL(*b);
  EXPECT_NE(term.text_line(24).find("Старое"), std::string::npos) << term.text_line(24);
}

TEST_F(BrowserTest, NestedBrowserRunsAndTheOuterOneComesBack) {
  fill(3);
  MemoryCursor other("OTHER");
  other.add("1", {Value("x"), Value(1)});
  other.go_top().ok();
  TableBrowser* inner_running = nullptr;
  TableBrowser* outer_after = nullptr;
  BrowserSpec s = desc();
  s.keys = [&](int key, TableBrowser& b) {
    if (key == K_F5) {
      BrowserSpec is = desc(6);
      is.keys = [&](int k, TableBrowser& ib) {
        inner_running = settings.ATABELEM;
        PTAPPLYKEY(ib, k);
      };
      // Not made with open(), which binds mem and moves it to the top and so would disturb the
      // outer browser's position.
      auto inner = XPTNEW(env, other, std::move(is));
      XPTKILL(XPTRUN(*inner));
      outer_after = settings.ATABELEM;
      return;
    }
    PTAPPLYKEY(b, key);
  };
  auto b = open(std::move(s));
  // The first Esc ends the inner browser; Down and the second Esc go to the outer one, which moves
  // from record 1 to 2.
  keys({K_F5, K_ESC, K_DOWN, K_ESC});
  XPTRUN(*b);
  EXPECT_NE(inner_running, nullptr);
  EXPECT_NE(inner_running, b.get());
  EXPECT_EQ(outer_after, b.get());
  EXPECT_EQ(mem.recno(), 2u);
  EXPECT_EQ(wm.PWCURWIN(), b->window);
  XPTKILL(*b);
}

// A record source whose moves fail on demand.
class FailingCursor : public MemoryCursor {
 public:
  // Works once: skip clears it before returning the error, so the moves that follow go through to
  // MemoryCursor.
  bool fail = false;
  Status skip(int n) override {
    if (fail) {
      fail = false;
      return make_error(ErrorKind::kRead, "read error", "lpu.dbf", "read");
    }
    return MemoryCursor::skip(n);
  }
};

TEST_F(BrowserTest, ErrorsOfTheRecordSourceAreReportedWithTheScreenShown) {
  FailingCursor failing;
  for (int i = 1; i <= 3; ++i) failing.add(std::to_string(i), {Value("Запись"_cp), Value(i)});
  failing.go_top().ok();
  std::vector<std::string> seen;
  // Row 3 is the first grid row; storing it with the message shows what was on the screen at the
  // moment of the report.
  env.on_error = [&](const Error& e) { seen.push_back(e.message + " / " + term.text_line(3)); };
  BrowserSpec s = desc();
  s.columns = {column(0, 12, "Название"_cp)};
  // The columns from desc() read mem, so this one is pointed at failing instead.
  s.columns[0].get = [&] { return failing.field(0); };
  auto b = XPTNEW(env, failing, std::move(s));
  // Set after opening, as a skip made while the browser is being opened would use up the one
  // failure.
  failing.fail = true;
  keys({K_DOWN, K_ESC});
  XPTRUN(*b);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("read error / "), std::string::npos);
  EXPECT_NE(seen[0].find("Запись"), std::string::npos) << seen[0];
  XPTKILL(*b);
}

// --- over a shared DBF table ---

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the name it made over the six X's in tmpl; on failure the path stays empty,
    // which the test checks before using it.
    std::string tmpl = (std::filesystem::temp_directory_path() / "browserXXXXXX").string();
    path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST_F(BrowserTest, WorkAreaEditTakesAndGivesBackTheRecordLock) {
  // Declared first, so it is destroyed last and the files are removed only after the workspace and
  // tables are gone.
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir.path() + "/lpu.dbf";
  {
    auto t = storage::DbfTable::create(path, {{"CODE", 'C', 4, 0}, {"SUMMA", 'N', 6, 0}});
    ASSERT_TRUE(t.ok());
    // Codes run from 1001 to 1005, so the scope key "1003" finds record 3.
    for (int i = 1; i <= 5; ++i) {
      ASSERT_TRUE((*t)->append().ok());
      ASSERT_TRUE((*t)->put("CODE", Value(std::to_string(1000 + i))).ok());
      ASSERT_TRUE((*t)->put("SUMMA", Value(i)).ok());
    }
    ASSERT_TRUE((*t)->close().ok());
  }
  storage::Workspace ws;
  auto area = ws.use(path, "LPU", storage::ShareMode::kShared);
  ASSERT_TRUE(area.ok());
  ASSERT_TRUE((*area)->create_index(dir.path() + "/lpu1.ntx", "CODE").ok());
  WorkAreaCursor cur(**area);
  ASSERT_TRUE(cur.go_top().ok());
  // A second shared opening of the same file plays the part of another station.
  auto other = storage::DbfTable::open(path, storage::ShareMode::kShared);
  ASSERT_TRUE(other.ok());

  BrowserSpec s;
  TabCol c;
  c.get = [&] { return (*area)->get("SUMMA").value(); };
  c.set = [&](const Value& v) { ASSERT_TRUE((*area)->put("SUMMA", v).ok()); };
  c.width = 6;
  c.header = std::string("Сумма"_cp);
  s.columns = {c};
  s.scope_key = [] { return Value("1003"); };
  env.workspace = &ws;
  auto b = XPTNEW(env, cur, std::move(s));
  PTGOTOP(*b);
  EXPECT_EQ(cur.recno(), 3u);

  keys({'8', '8', K_ENTER, K_ESC});
  XPTRUN(*b);
  EXPECT_EQ((*area)->get("SUMMA").value().num(), 88);
  // The lock was given back: another station can take it.
  EXPECT_TRUE((*other)->lock_record(3).ok());
  // Now the record is held elsewhere: the edit is refused.
  keys({'1', K_ENTER, K_ESC});
  XPTRUN(*b);
  EXPECT_EQ((*area)->get("SUMMA").value().num(), 88);
  EXPECT_FALSE((*area)->table().is_locked(3));
  ASSERT_TRUE((*other)->unlock_all().ok());
  XPTKILL(*b);
  ASSERT_TRUE((*other)->close().ok());
}

}  // namespace
}  // namespace lorgis::screen
