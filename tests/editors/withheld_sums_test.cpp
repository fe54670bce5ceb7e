// The withheld sums: the column table by year, the type menus, the editor
// on a small SUMSMO (F2, edit, duplicates, rows emptied, closing a month,
// no right), and the reconciliation against a fake extraction program.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app/column_editor.h"
#include "editors/withheld_editor.h"
#include "editors/withheld_reconcile.h"
#include "editors/withheld_sums.h"
#include "editors_fixture.h"
#include "held_row.h"
#include "platform/fault_file.h"
#include "reports/report_files.h"
#include "screen/keys.h"
#include "storage/dbf.h"
#include "xbase/numbers.h"

namespace lorgis::editors {
namespace {

using testing::Row;
using xbase::Value;

// The program keeps its text in a one-byte code page while these sources are UTF-8. Text going in
// passes through cp, text coming out through u8; sizes taken before u8 count characters, not UTF-8
// bytes.
std::string cp(const char* utf8) { return text::from_utf8(utf8); }
std::string u8(const std::string& s) { return text::to_utf8(s); }

// Joins the names of the columns visible for a year, scope and type, in table order. A column
// without a field of its own appears as FLOW, so that it is not lost from the compared string.
std::string fields_of(int year, int scope, int type) {
  std::string s;
  for (const auto* c : app::visible_columns(sumsmo_columns(), {year, scope, type}))
    s += (s.empty() ? "" : " ") + (c->field.empty() ? std::string("FLOW") : c->field);
  return s;
}

TEST(WithheldColumns, ShownByYearScopeAndType) {
  struct Case {
    int year, scope, type;
    const char* fields;
  } cases[] = {
      {2008, 0, 0, "AVANS DOLGPREV MEE NOPURP FSS FONDODER NOLICEN"},
      {2008, 1, 0, "AVANS DOLGPREV MEE NOPURP FSS DOPFIN"},
      {2009, 1, 0, "AVANS DOLGPREV DOLGPREVFD MEE NOPURP FSS NOLICEN"},
      {2012, 1, 0, "AVANS MEE NOPURP FSS NOLICEN"},
      {2014, 0, 0, "DOLGPREVFD MEE"},
      {2016, 9, 0, "DOLGPREVFD MEE DELDOLGFD"},
      {2016, 2, 0, "DOLGPREPAR MEE"},
      {2020, 2, 2, "MEE"},
      {2024, 9, 2, "FLOW MEE"},
  };
  // Year and scope act together: scope 1 shows DOLGPREV in 2009 but not in 2012, and in 2016 scope
  // 9 has DOLGPREVFD and DELDOLGFD beside MEE where scope 2 has DOLGPREPAR.
  for (const auto& c : cases) EXPECT_EQ(fields_of(c.year, c.scope, c.type), c.fields) << c.year << "/" << c.scope;
  // The same field has a different heading from year to year, so the visible column is looked up
  // by field and its caption returned; an empty string means MEE is not shown in that year.
  auto caption = [](int year) {
    for (const auto* c : app::visible_columns(sumsmo_columns(), {year, 9, 0}))
      if (c->field == "MEE") return u8(c->caption);
    return std::string();
  };
  EXPECT_EQ(caption(2014), "ВККМП");
  EXPECT_EQ(caption(2018), "Снятие по|пр.№230");
  EXPECT_EQ(caption(2019), "Снятие по|пр.№36");
  // NOPURP and FSS are editable only for type 0.
  const auto& t = sumsmo_columns();
  for (const auto& c : t)
    if (c.field == "NOPURP") {
      EXPECT_TRUE(app::column_editable(c, {2013, 1, 0}, true));
      EXPECT_FALSE(app::column_editable(c, {2013, 1, 1}, true));
    }
}

TEST(WithheldColumns, TypeMenusByYear) {
  struct Case {
    int item, year;
    std::vector<std::pair<int, int>> types;  // type, scope
  } cases[] = {
      {6, 2014, {{0, 1}, {1, 1}, {2, 1}}},
      {6, 2013, {{0, 1}}},
      {16, 2016, {{0, 9}, {2, 9}}},
      {16, 2021, {{0, 9}, {2, 9}, {2, 2}}},
      {17, 2016, {{0, 2}}},
      {8, 2013, {{0, 3}}},
      {3, 2010, {{0, 0}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int, int>> got;
    // The pairs hold type before scope, the reverse of the order in which visible_columns takes
    // them.
    for (const auto& t : type_choices(c.item, c.year)) got.push_back({t.type, t.scope});
    // The order of the choices is compared too, since the lookup by position below depends on it.
    EXPECT_EQ(got, c.types) << c.item << " " << c.year;
  }
  EXPECT_EQ(u8(type_choices(16, 2021)[2].caption), "МП сверх БП ОМС по пар-ке");
}

TEST(WithheldColumns, KindNamesQueriesAndCopyNames) {
  struct Case {
    int stac, typ;
    const char* name;
  } cases[] = {{9, 0, "МП за искл. МП сверх БП ОМС"}, {9, 2, "МП сверх БП ОМС"}, {1, 1, "стац, ВМП"},
               {0, 0, "пол-ка"},                      {3, 0, "ск.пом."},         {7, 0, "7"}};
  // A pair without a name of its own falls back to the number: 7 gives "7".
  for (const auto& c : cases) EXPECT_EQ(u8(FNAMEMP(c.stac, c.typ)), c.name);
  // Numbers in the query are padded with spaces to a fixed width: month and insurer to 2, МО to 4.
  // So month 3 becomes " 3" and МО 12 becomes "  12".
  EXPECT_EQ(row_query(2024, 3, 5, 12, 9, 0), "year=2024&month= 3&cod_smo= 5&cod_lpu=  12&stac=9&typ_stac=0");
  EXPECT_EQ(month_query(2024, 11, 15), "year=2024&month=11&cod_smo=15");
  // The name is a letter, then insurer, year and month with two digits each: insurer 5 in March
  // 2024 gives 05, 24 and 03.
  EXPECT_EQ(protocol_copy_name('E', 5, 2024, 3), "E052403.TXT");
  EXPECT_EQ(protocol_copy_name('M', 15, 2009, 12), "M150912.TXT");
  // Covers the rules of the settings text: keys match in either case, a carriage return at the end
  // is dropped, lines with other keys are passed over, and a command that is not an absolute path
  // does not replace the one already read.
  const ExtractProgram p = parse_extract_program("LPT1.device=/dev/lp0\nEXTRACT.command=/opt/f/ora2dbf\r\n"
                                                 "extract.folder=/opt/f/ini\nEXTRACT.command=relative\n");
  EXPECT_EQ(p.command, "/opt/f/ora2dbf");
  EXPECT_EQ(p.folder, "/opt/f/ini");
}

TEST(WithheldColumns, RowProtocolWrapsAt75) {
  // Amounts are whole hundredths: 12345 is printed as 123.45 and 12000 as 120.00.
  RowProtocol p{cp("Больница"), cp("СК Медицина"), 2024, 3, 9, 0, 12345, 12000, "01.04.2024"};
  auto lines = row_protocol_lines(p);
  ASSERT_GE(lines.size(), 14u);
  EXPECT_EQ(u8(lines[3]), "Март 2024 г.");
  EXPECT_EQ(u8(lines[4]), "МП за искл. МП сверх БП ОМС");
  std::string body;
  for (std::size_t i = 10; i + 3 < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 75u);
    body += lines[i] + "\n";
  }
  EXPECT_EQ(u8(body),
            "  Сумма, введенная оператором со справки об оплате услуг, 123.45 не соот-\n"
            "ветствует фактически удержанной сумме с МО, поданной СМО в отдел медицинс-\n"
            "кой экспертизы, 120.00\n");
  // The date ends at the same limit as the text: 65 spaces and 10 characters make 75.
  EXPECT_EQ(lines.back(), std::string(65, ' ') + "01.04.2024");
}

TEST(WithheldColumns, DiscrepancyProtocolGolden) {
  // The two rows of Южный район are given apart, with a Город row between them, and №2 comes
  // before №1, so the golden file also fixes how the rows are ordered.
  std::vector<Discrepancy> rows = {
      {cp("Поликлиника №2"), cp("МП за искл. МП сверх БП ОМС"), 10000, 9050, {}, cp("Южный район")},
      {cp("Больница №1"), cp("МП сверх БП ОМС"), 0, 2500, {}, cp("Город")},
      {cp("Поликлиника №1"), cp("МП за искл. МП сверх БП ОМС"), 5000, 0, {}, cp("Южный район")},
  };
  auto doc = discrepancy_protocol(cp("СК Медицина"), 2024, 3, rows, cp("Исп. Оператор|01.04.2024, 10:00:00"));
  ASSERT_TRUE(doc.ok()) << doc.error().describe();
  std::string tmp = ::testing::TempDir() + "/fact4smo_golden.txt";
  // The protocol is written through the report writer and read back as bytes, so the golden file
  // covers the box characters and the line ends as stored.
  ASSERT_TRUE(reports::write_report_file(tmp, *doc, reports::BoxScheme::kBoxDrawing).ok());
  std::ifstream in(tmp, std::ios::binary);
  testing::expect_golden(std::string(std::istreambuf_iterator<char>(in), {}), "withheld_discrepancy.txt");
}

// --- the editor -----------------------------------------------------------------

class WithheldEditorTest : public testing::EditorsFixture {
 protected:
  void SetUp() override {
    editor_operator();
    dict_table("SMO", {{3, cp("СК Медицина")}, {5, cp("СК Здоровье")}});
    settings.AVIDSMP = {cp("финанс.СМО"), cp("всех СМО"), cp("всех СМО+незастрах."), cp("недейств.СМО+незастр."),
                        cp("действ.СМО")};
  }
  // A SUMSMO row of МО 12, March 2024, scope 9 type 0 (the fields up to MEE).
  static Row row(int mo, int smofin, int smo, int pop, double mee, int stac = 9) {
    // The values follow the field order of SUMSMO. The seven zeros fill positions 8 to 14, which
    // puts MEE at 15; a field inserted earlier in the dictionary would shift them.
    return {2024, mo, 3, stac, 0, pop, smofin, smo, 0, 0, 0, 0, 0, 0, 0, mee};
  }
  storage::WorkArea& sums(const std::vector<Row>& rows) { return dict_table("SUMSMO", rows); }
  WithheldView view(app::Road& r, bool may_edit = true) {
    r.browser_env.workspace = &ws;
    WithheldView v{r};
    // МО, year, month, scope and type repeat the values that row() writes, so rows made with МО 12
    // belong to this list.
    v.mo = 12;
    v.mo_name = cp("Больница");
    v.year = 2024;
    v.month = 3;
    v.scope = 9;
    v.type = 0;
    v.may_edit = may_edit;
    v.extract = extract;
    return v;
  }
  // Left at its defaults until fake_program fills it, so the plain editor tests run with no
  // extraction program.
  ExtractProgram extract;
  // SUMSMO opened again through a file whose every write fails from now on
  // (a full disk).
  void fail_writes() {
    // The failing opener is given when the file is opened, so the area is closed and opened again.
    // The rows must already be in place, because after this not one write succeeds.
    ASSERT_TRUE(ws.close("SUMSMO").ok());
    auto plan = std::make_shared<platform::FaultPlan>();
    plan->writes_before_failure = 0;
    auto a = ws.use(dir + "/SUMSMO.dbf", "SUMSMO", storage::ShareMode::kShared, platform::faulty_opener(plan));
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE((*a)->add_index(dir + "/SUMSMO1.ntx").ok());
    ASSERT_TRUE((*a)->add_index(dir + "/SUMSMO2.ntx").ok());
    ASSERT_TRUE((*a)->set_order(1).ok());
    ASSERT_TRUE((*a)->go_top().ok());
  }
  // Live rows as "MO:SMOFIN:SMO:POP:MEE".
  std::vector<std::string> live() {
    storage::WorkArea& a = *ws.find("SUMSMO");
    std::vector<std::string> out;
    // Walking in record order shows the rows as they were added, whatever index is active. The
    // active order is put back afterwards, since the area is shared with the editor.
    const int order = a.order();
    (void)a.set_order(0);
    for (std::uint32_t r = 1; r <= *a.last_rec(); ++r) {
      EXPECT_TRUE(a.go_to(r).ok());
      if (a.deleted()) continue;
      out.push_back(std::to_string(app::field_num(a, "NPPLPU")) + ":" + std::to_string(app::field_num(a, "SMOFIN")) +
                    ":" + std::to_string(app::field_num(a, "SMO")) + ":" + std::to_string(app::field_num(a, "POP")) +
                    ":" + std::string(xbase::alltrim(xbase::str(a.get("MEE")->num(), 14, 2))));
    }
    (void)a.set_order(order);
    return out;
  }
  // The keys of the form of a 2024 scope-9 type-0 row: button, group,
  // population, then DOLGPREVFD, MEE, DELDOLGFD.
  void to_mee() { keys({screen::K_DOWN, screen::K_DOWN, screen::K_DOWN, screen::K_DOWN}); }
  // Works only with the form open and the cursor on its first button, because the four downward
  // steps are counted from there.
  void type_mee(const char* digits) {
    to_mee();
    keys({screen::K_CTRL_Y});
    keys_text(digits);
    keys({screen::K_F10});
  }
};

// A modernisation row counts for the certificates only with a sum: its
// insurer and population are filled on every row.
TEST_F(WithheldEditorTest, ModernisationRowCountsOnlyWithASum) {
  // The second row differs from the first only by its sum of 150, so the different answers below
  // can come from nothing else.
  storage::WorkArea& a = dict_table("SUMSMOM", {{2011, 12, 3, 0, 0, 2, 3, 3, 0},
                                                {2011, 12, 3, 0, 0, 2, 3, 3, 0, 0, 0, 0, 150}});
  ASSERT_TRUE(a.go_to(1).ok());
  EXPECT_FALSE(FSUMSMOM(a));
  ASSERT_TRUE(a.go_to(2).ok());
  EXPECT_TRUE(FSUMSMOM(a));
}

TEST_F(WithheldEditorTest, F2AddsARowWithItsSums) {
  sums({});
  screen::RecordingDialog d;
  app::Road r = road(d);
  WithheldView v = view(r);
  // Keys are queued before the editor starts and read by it as it runs. A sequence therefore
  // closes everything it opens and ends with the Esc that leaves the list.
  keys({screen::K_F2});
  type_mee("150");
  keys({screen::K_ESC});
  run_withheld_browser(v);
  // Only the sum was typed: insurer 3 and population 2 are the values F2 puts into a new row.
  EXPECT_EQ(live(), (std::vector<std::string>{"12:3:3:2:150.00"}));
}

TEST_F(WithheldEditorTest, ARowWhoseSumsBecomeZeroIsDeleted) {
  sums({row(12, 3, 3, 2, 100)});
  screen::RecordingDialog d;
  app::Road r = road(d);
  WithheldView v = view(r);
  keys({screen::K_F4});
  type_mee("0");
  keys({screen::K_ESC});
  run_withheld_browser(v);
  EXPECT_TRUE(live().empty());
  // F2 and Esc: the blank row goes again.
  keys({screen::K_F2, screen::K_ESC, screen::K_ESC});
  // The first Esc closes the form and the second the list.
  run_withheld_browser(v);
  EXPECT_TRUE(live().empty());
}

// The closing mark and the reconciled amount are not sums: a row of a
// closed and reconciled month whose sums are set to zero goes too.
TEST_F(WithheldEditorTest, AZeroRowOfAClosedAndReconciledMonthIsDeleted) {
  Row closed = row(12, 3, 3, 2, 100);
  closed[9] = Value(1);      // PR_FINISH
  closed[10] = Value(90.5);  // S_FACT
  sums({closed, row(12, 5, 5, 2, 40)});
  screen::RecordingDialog d;
  app::Road r = road(d);
  WithheldView v = view(r);
  keys({screen::K_F4});
  type_mee("0");
  keys({screen::K_ESC});
  run_withheld_browser(v);
  EXPECT_EQ(live(), (std::vector<std::string>{"12:5:5:2:40.00"}));
}

// The sums are named, whatever their positions in the dictionary; the
// certificates count a row by its withheld sums only.
TEST_F(WithheldEditorTest, TheCertificatesCountARowByItsWithheldSums) {
  // Each case sets one field of a row without other sums, so the answer belongs to that field. The
  // advance at 11 and the earlier debts at 12 and 13 do not count, while the paraclinic debt at 14
  // does.
  struct Case {
    const char* what;
    std::size_t field;  // position in the dictionary's SUMSMO, from 0
    double value;
    bool counts;
  } cases[] = {
      {"financial flow", 8, 3, false},   {"closing mark", 9, 1, false}, {"reconciled amount", 10, 50, false},
      {"advance", 11, 10, false},         {"earlier debt", 12, 10, false}, {"earlier fund-holding debt", 13, 10, false},
      {"earlier paraclinic debt", 14, 10, true}, {"expertise", 15, 10, true}, {"repaid debt (the last sum)", 21, 1, true},
  };
  std::vector<Row> rows;
  for (const Case& c : cases) {
    Row r = {2024, 12, 3, 9, 2, 2, 3, 3};
    r.resize(22, Value(0));
    r[c.field] = Value(c.value);
    rows.push_back(r);
  }
  storage::WorkArea& a = sums(rows);
  ASSERT_TRUE(a.set_order(0).ok());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_TRUE(a.go_to(static_cast<std::uint32_t>(i + 1)).ok());
    EXPECT_EQ(FSUMSMO(a), cases[i].counts) << cases[i].what;
  }
  // An advance alone gives false above, yet AVANS is listed here among the sum fields. The list is
  // wider than what FSUMSMO counts, so neither can be used in place of the other.
  EXPECT_EQ(row_sum_fields(a, false),
            (std::vector<std::string>{"AVANS", "DOLGPREV", "DOLGPREVFD", "DOLGPREPAR", "MEE", "NOPURP", "FSS",
                                      "FONDODER", "NOLICEN", "DOPFIN", "DELDOLGFD"}));
}

TEST_F(WithheldEditorTest, DuplicateAddedIsDeletedDuplicateEditedKeepsItsOldValues) {
  sums({row(12, 3, 3, 2, 100), row(12, 5, 5, 2, 40)});
  screen::RecordingDialog d;
  app::Road r = road(d);
  WithheldView v = view(r);
  // F2 gives insurer 3, group 1, both populations: the first row's key.
  keys({screen::K_F2});
  type_mee("7");
  keys({screen::K_ESC});
  run_withheld_browser(v);
  // The new row with 7 is gone and the first row keeps 100: a clash of keys does not add the sums
  // together.
  EXPECT_EQ(live(), (std::vector<std::string>{"12:3:3:2:100.00", "12:5:5:2:40.00"}));
  ASSERT_FALSE(d.transcript().empty());
  EXPECT_NE(u8(d.transcript().back()).find("Добавленная запись по финанс.СМО 'СК Медицина'"), std::string::npos);
  // The second row edited to insurer 3 (the picker, "С" "К" " " "М"): its
  // old insurer and sums stay.
  keys({screen::K_DOWN, screen::K_F4, screen::K_ENTER});
  // The picker receives the start of the name in the program's code page, enough to tell СК
  // Медицина from СК Здоровье.
  keys_text(cp("СК М"));
  keys({screen::K_ENTER});
  type_mee("55");
  keys({screen::K_ESC});
  run_withheld_browser(v);
  // Insurer 5 and the sum 40 are both still there: the edit is dropped as a whole, not just in its
  // key.
  EXPECT_EQ(live(), (std::vector<std::string>{"12:3:3:2:100.00", "12:5:5:2:40.00"}));
  EXPECT_NE(u8(d.transcript().back()).find("Отредактированная запись по финанс.СМО 'СК Медицина'"), std::string::npos);
}

// The form of a row: the chosen insurer's name stands beside its button
// and every label is whole.
TEST_F(WithheldEditorTest, TheFormShowsTheInsurerBesideItsButtonAndEveryLabel) {
  sums({row(12, 3, 3, 2, 100)});
  screen::RecordingDialog d;
  app::Road r = road(d);
  WithheldView v = view(r);
  std::vector<std::string> shown;
  // The form exists only while run_withheld_browser is running, so the screen is copied from a key
  // action that fires in the middle of the queued keys.
  screen.set_key_action(screen::K_F11, [&] {
    for (int i = 0; i < 25; ++i) shown.push_back(text(i, 0, 80));
  });
  keys({screen::K_F4, screen::K_F11, screen::K_ESC, screen::K_ESC});
  run_withheld_browser(v);
  // The action refers to the local shown, so it is removed before the test ends.
  screen.set_key_action(screen::K_F11, {});
  ASSERT_FALSE(shown.empty());
  auto line_with = [&shown](const std::string& what) {
    for (const std::string& l : shown)
      if (l.find(what) != std::string::npos) return l;
    return std::string();
  };
  std::string all;
  for (const std::string& l : shown) all += l + "\n";
  EXPECT_NE(line_with("СМО(филиал)").find("СК Медицина"), std::string::npos) << all;
  for (const char* label : {"СМП(незастрах.)", "Статус населения", "Долг пред.пер.ФД", "Снятие по пр.№36",
                            "Погашен.задолж.ФД"})
    EXPECT_FALSE(line_with(label).empty()) << label << "\n" << all;
}

TEST_F(WithheldEditorTest, WithoutTheRightNothingChanges) {
  sums({row(12, 3, 3, 2, 100)});
  screen::RecordingDialog d;
  app::Road r = road(d);
  WithheldView v = view(r, false);
  keys({screen::K_F2, screen::K_F3, screen::K_F4, screen::K_F5, screen::K_ESC});
  run_withheld_browser(v);
  EXPECT_EQ(live(), (std::vector<std::string>{"12:3:3:2:100.00"}));
  // With the right, closing a month asks a question, so an empty transcript shows that F5 stopped
  // before it.
  EXPECT_TRUE(d.transcript().empty());
}

TEST_F(WithheldEditorTest, F3DeletesAtOnce) {
  sums({row(12, 3, 3, 2, 100), row(12, 5, 5, 2, 40)});
  screen::RecordingDialog d;
  app::Road r = road(d);
  WithheldView v = view(r);
  keys({screen::K_F3, screen::K_ESC});
  run_withheld_browser(v);
  EXPECT_EQ(live(), (std::vector<std::string>{"12:5:5:2:40.00"}));
}

// A write that does not reach the disk (a full disk) is told with the
// system's reason; the row keeps what the file holds, on the disk and on
// the screen.
TEST_F(WithheldEditorTest, AFailedWriteIsToldAndTheRowKeepsItsState) {
  struct Case {
    const char* what;
    std::function<void()> press;
  };
  const Case cases[] = {
      {"closing the month", [&] { keys({screen::K_F5}); }},
      {"editing a sum", [&] { keys({screen::K_F4}); type_mee("55"); }},
      {"emptying the row", [&] { keys({screen::K_F4}); type_mee("0"); }},
      {"deleting the row", [&] { keys({screen::K_F3}); }},
  };
  for (const Case& c : cases) {
    // Each case builds a fresh table while writes still work, and only then switches to the
    // failing file.
    sums({row(12, 3, 3, 2, 100)});
    fail_writes();
    screen::RecordingDialog d({1});  // "Да" to the closing question
    app::Road r = road(d);
    WithheldView v = view(r);
    c.press();
    keys({screen::K_ESC});
    run_withheld_browser(v);
    bool told = false;
    std::string all;
    for (const std::string& l : lines(d)) {
      told = told || l.find("|'Ошибка записи " + dir + "/SUMSMO.dbf'") != std::string::npos;
      all += l + "\n";
    }
    EXPECT_TRUE(told) << c.what << "\n" << all;
    // The file as another workstation reads it, and the row in memory.
    auto t = storage::DbfTable::open(dir + "/SUMSMO.dbf", storage::ShareMode::kReadOnly);
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE((*t)->go_to(1).ok());
    // A failed write must leave the record undeleted in the file and its sum at 100. The same sum
    // is then checked in the editor's area, because either of the two could be wrong alone.
    EXPECT_FALSE((*t)->deleted()) << c.what;
    EXPECT_DOUBLE_EQ((*t)->get("MEE")->num(), 100) << c.what;
    EXPECT_DOUBLE_EQ((*t)->get("PR_FINISH")->num(), 0) << c.what;
    storage::WorkArea& a = *ws.find("SUMSMO");
    ASSERT_TRUE(a.go_to(1).ok());
    EXPECT_DOUBLE_EQ(a.get("MEE")->num(), 100) << c.what;
    EXPECT_DOUBLE_EQ(a.get("PR_FINISH")->num(), 0) << c.what;
    // The area is closed so that the next case can build SUMSMO again.
    ASSERT_TRUE(ws.close("SUMSMO").ok());
  }
}

// --- reconciliation -------------------------------------------------------------

class ReconcileTest : public WithheldEditorTest {
 protected:
  // A fake extraction program: logs its arguments and leaves the prepared
  // extract in its working folder.
  void fake_program(const std::vector<Row>& rows,
                    std::vector<storage::FieldSpec> fields = {{"YEAR", 'N', 4, 0},    {"MONTH", 'N', 2, 0},
                                                              {"COD_SMO", 'N', 2, 0}, {"COD_LPU", 'N', 4, 0},
                                                              {"STAC", 'N', 1, 0},    {"TYP_STAC", 'N', 1, 0},
                                                              {"S_FACT", 'N', 14, 2}}) {
    const std::string prepared = dir + "/prepared.dbf";
    {
      // The table is closed at the end of this block, so that the script copies a finished file.
      auto t = storage::DbfTable::create(prepared, fields);
      ASSERT_TRUE(t.ok());
      for (const auto& row : rows) {
        ASSERT_TRUE((*t)->append().ok());
        for (std::size_t i = 0; i < row.size(); ++i) ASSERT_TRUE((*t)->put(static_cast<int>(i), row[i]).ok());
      }
      ASSERT_TRUE((*t)->close().ok());
    }
    std::filesystem::create_directories(dir + "/ini");
    // PCMPFACT works with fact4ved.ini and PFACT4SMO with fact4smo.ini; both are made so that
    // either can run.
    std::ofstream(dir + "/ini/fact4ved.ini") << "[db]\n";
    std::ofstream(dir + "/ini/fact4smo.ini") << "[db]\n";
    const std::string script = dir + "/ora2dbf";
    // Each run adds one line to calls.log, with a bar after each argument, then copies the extract
    // under a relative name. The file lands in whatever folder the program was started from.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" >> " << dir << "/calls.log\necho >> " << dir
                          << "/calls.log\ncp " << prepared << " ORA2DBF.DBF\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    extract.command = script;
    extract.folder = dir + "/ini";
  }
  std::vector<std::string> calls() {
    std::ifstream in(dir + "/calls.log");
    std::vector<std::string> out;
    // Without a log the stream fails at once and the list is empty, which is how a test sees that
    // nothing ran.
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // Moves the shared area to record n, counted in the order the rows were given to sums().
  double s_fact(std::uint32_t n) {
    storage::WorkArea& a = *ws.find("SUMSMO");
    EXPECT_TRUE(a.go_to(n).ok());
    return a.get("S_FACT")->num();
  }
  // The reconciliation works from the current row, so the area has to stand on record 1 before it
  // is called directly.
  void at_first_row_of_mo12() {
    storage::WorkArea& a = *ws.find("SUMSMO");
    ASSERT_TRUE(a.set_order(1).ok());
    ASSERT_TRUE(a.go_to(1).ok());
  }
};

TEST_F(ReconcileTest, NothingConfiguredSkipsQuietly) {
  sums({row(12, 3, 3, 2, 100)});
  screen::RecordingDialog d;
  app::Road r = road(d);
  WithheldView v = view(r);
  at_first_row_of_mo12();
  // With no command set, both functions answer false and leave the transcript empty; false here
  // means that nothing was reconciled.
  EXPECT_FALSE(PCMPFACT(v));
  EXPECT_FALSE(PFACT4SMO(v));
  EXPECT_TRUE(d.transcript().empty());
  // A program without its ini file is skipped too.
  fake_program({});
  std::filesystem::remove(dir + "/ini/fact4smo.ini");
  EXPECT_FALSE(PFACT4SMO(v));
  EXPECT_TRUE(calls().empty());
}

TEST_F(ReconcileTest, RowReconciliationStoresTheAmountAndShowsTheProtocol) {
  sums({row(12, 3, 3, 2, 100)});
  fake_program({{2024, 3, 3, 12, 9, 0, 90.5}});
  screen::RecordingDialog d;
  app::Road r = road(d);
  std::vector<std::string> shown;
  r.hooks.VIEWDOC = [&](const std::string& title, const std::string& file, int, int format) {
    shown.push_back(u8(title) + "|" + std::to_string(format));
    EXPECT_EQ(file, settings.CPATHTMP + "FACT4VED.TXT");
    // The entered sum 100.00 differs from the extract's 90.50, and that difference is what brings
    // the protocol up.
    EXPECT_NE(u8(file_bytes(file)).find("100.00 не соот"), std::string::npos);
  };
  WithheldView v = view(r);
  at_first_row_of_mo12();
  // The row is locked by the caller here, because PCMPFACT stores S_FACT into it.
  ASSERT_TRUE(ws.find("SUMSMO")->lock_record(1).ok());
  EXPECT_TRUE(PCMPFACT(v));
  EXPECT_DOUBLE_EQ(s_fact(1), 90.5);
  EXPECT_EQ(shown, (std::vector<std::string>{"Просмотр протокола|17"}));
  EXPECT_EQ(calls(), (std::vector<std::string>{dir + "/ini/fact4ved.ini|year=2024&month= 3&cod_smo= 3&cod_lpu=  12&"
                                               "stac=9&typ_stac=0|hide|"}));
  // The extract is removed after use, so a later run cannot take an old file for its own answer.
  EXPECT_FALSE(std::filesystem::exists(settings.CPATHTMP + "ORA2DBF.DBF"));
}

// The month of insurer 3, March 2024, all care: МО 12 matches, МО 14
// differs, МО 15 has no extract row, МО 16 has no SUMSMO row.
class MonthReconcileTest : public ReconcileTest {
 protected:
  void SetUp() override {
    ReconcileTest::SetUp();
    // Records 1 to 3 belong to insurer 3 and record 4 to insurer 5; the tests pass these numbers
    // to s_fact.
    sums({row(12, 3, 3, 2, 100), row(14, 3, 3, 2, 50), row(15, 3, 3, 2, 30), row(12, 5, 5, 2, 70)});
  }
  static Row extract_row(int mo, double fact, int month = 3) { return {2024, month, 3, mo, 9, 0, fact}; }
  // Runs PFACT4SMO on the first row (insurer 3); the protocol's text when
  // one is shown.
  bool run(screen::RecordingDialog& d, std::string* protocol = nullptr) {
    app::Road r = road(d);
    r.hooks.VIEWDOC = [&](const std::string& title, const std::string& file, int, int format) {
      EXPECT_EQ(u8(title), "Просмотр протокола разногласий");
      EXPECT_EQ(format, 18);
      EXPECT_EQ(file, settings.CPATHTMP + "FACT4SMO.TXT");
      if (protocol != nullptr) *protocol = u8(file_bytes(file));
    };
    WithheldView v = view(r);
    at_first_row_of_mo12();
    const bool done = PFACT4SMO(v);
    // Checked on success and on failure alike: no notice is left open, and the extract does not
    // stay behind.
    EXPECT_EQ(d.open_notices(), 0);
    EXPECT_FALSE(std::filesystem::exists(settings.CPATHTMP + "ORA2DBF.DBF"));
    return done;
  }
  static bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
  // Whether a line of the dialog's transcript holds the text.
  static bool said(const screen::RecordingDialog& d, const std::string& what) {
    for (const auto& l : lines(d))
      if (has(l, what)) return true;
    return false;
  }
};

TEST_F(MonthReconcileTest, DiscrepanciesAreListedAndTheAmountsStored) {
  fake_program({extract_row(12, 100), extract_row(14, 45.5), extract_row(16, 20)});
  screen::RecordingDialog d;
  std::string protocol;
  ASSERT_TRUE(run(d, &protocol));
  // The month's query carries neither МО nor care, so one run brings the rows of several МО of the
  // insurer.
  EXPECT_EQ(calls(), (std::vector<std::string>{dir + "/ini/fact4smo.ini|year=2024&month= 3&cod_smo= 3|hide|"}));
  EXPECT_DOUBLE_EQ(s_fact(1), 100);
  EXPECT_DOUBLE_EQ(s_fact(2), 45.5);
  EXPECT_DOUBLE_EQ(s_fact(3), 0);
  EXPECT_DOUBLE_EQ(s_fact(4), 0) << "another insurer's row";
  // МО 14: 50 entered, 45.50 withheld; МО 15: 30 entered, none withheld;
  // МО 16: nothing entered, 20 withheld. МО 12 agrees and is not listed.
  EXPECT_TRUE(has(protocol, "Протокол разногласий мужду данными справки и фактическим удержанием,")) << protocol;
  EXPECT_TRUE(has(protocol, "50.00")) << protocol;
  EXPECT_TRUE(has(protocol, "45.50")) << protocol;
  EXPECT_TRUE(has(protocol, "30.00")) << protocol;
  EXPECT_TRUE(has(protocol, "20.00")) << protocol;
  // 100.00 belongs to МО 12 alone, so its absence shows that the agreeing row is left out.
  EXPECT_FALSE(has(protocol, "100.00")) << protocol;
  EXPECT_FALSE(has(protocol, "Комментарий")) << protocol;
  // The question to send it was answered "Нет": nothing copied.
  EXPECT_TRUE(said(d, "Отправить протокол разногласий в СМО ?"));
}

// The МО list scopes LPU to the territory it shows; the protocol still
// names every МО and heads each territory with its name, and the list
// gets its scope back.
TEST_F(MonthReconcileTest, TheProtocolNamesMoAndTerritoriesOutsideTheListShown) {
  storage::WorkArea& lpu = dict_table("LPU", {{1, 0, cp("Южный район")},
                                             {2, 0, cp("Город")},
                                             {12, 1, cp("Больница №12")},
                                             {14, 2, cp("Поликлиника №14")},
                                             {15, 2, cp("Поликлиника №15")}});
  ASSERT_TRUE(lpu.set_order(2).ok());
  // With the scope on territory 1, МО 14 and 15 of territory 2 are out of reach for an ordinary
  // seek in this area.
  lpu.set_scope(xbase::str(1.0, 4));  // the МО of the first territory
  ASSERT_TRUE(lpu.go_top().ok());
  fake_program({extract_row(12, 100), extract_row(14, 45.5)});
  screen::RecordingDialog d;
  std::string protocol;
  ASSERT_TRUE(run(d, &protocol));
  EXPECT_TRUE(has(protocol, "Поликлиника №14")) << protocol;
  EXPECT_TRUE(has(protocol, "Поликлиника №15")) << protocol;
  EXPECT_TRUE(has(protocol, "-Город-")) << protocol;
  // Looks for the bare number, which must not stand in for the name.
  EXPECT_FALSE(has(protocol, "  14 ")) << protocol;
  EXPECT_EQ(lpu.scope_top(), std::optional<std::string>(xbase::str(1.0, 4)));
  EXPECT_EQ(lpu.order(), 2);
}

TEST_F(MonthReconcileTest, NoDiscrepancyIsSaid) {
  fake_program({extract_row(12, 100), extract_row(14, 50), extract_row(15, 30)});
  screen::RecordingDialog d;
  std::string protocol;
  ASSERT_TRUE(run(d, &protocol));
  EXPECT_TRUE(protocol.empty()) << "no protocol is shown";
  EXPECT_TRUE(said(d, "Данные справки совпадают с фактическим удержанием!"));
  EXPECT_DOUBLE_EQ(s_fact(3), 30);
}

TEST_F(MonthReconcileTest, RowsOfAnotherMonthAreEachReportedWithTheComment) {
  fake_program({extract_row(12, 100, 2), extract_row(14, 50, 2)});
  screen::RecordingDialog d;
  std::string protocol;
  ASSERT_TRUE(run(d, &protocol));
  EXPECT_DOUBLE_EQ(s_fact(1), 0) << "nothing stored from another month";
  EXPECT_DOUBLE_EQ(s_fact(2), 0);
  EXPECT_TRUE(has(protocol, "Комментарий")) << protocol;
  std::size_t comments = 0;
  // Searching again from one position past each match counts the comments: two rows of February
  // must give two.
  for (std::size_t at = protocol.find("Данные из ORACLE не"); at != std::string::npos;
       at = protocol.find("Данные из ORACLE не", at + 1))
    ++comments;
  EXPECT_EQ(comments, 2u) << protocol;
  EXPECT_TRUE(has(protocol, "Month=2")) << protocol;
}

TEST_F(MonthReconcileTest, TheProtocolIsSentOnlyToAConfiguredFolder) {
  fake_program({extract_row(14, 45)});
  {
    // The send question is answered with its second choice; without this the dialog answers "Нет",
    // as in the earlier test.
    screen::RecordingDialog d({2});  // "Да"
    ASSERT_TRUE(run(d));
    EXPECT_TRUE(said(d, "Папка обмена протоколами не задана"));
  }
  // The folder ends with a slash because the file names are appended to it directly.
  settings.reconcile_folder = dir + "/exchange/";
  std::filesystem::create_directories(settings.reconcile_folder);
  screen::RecordingDialog d({2});
  ASSERT_TRUE(run(d));
  // Two copies are expected, E and M, for the same insurer 03, year 24 and month 03.
  EXPECT_TRUE(std::filesystem::exists(settings.reconcile_folder + "E032403.TXT"));
  EXPECT_TRUE(std::filesystem::exists(settings.reconcile_folder + "M032403.TXT"));
}

TEST_F(MonthReconcileTest, AnExtractLackingAFieldIsToldAndChangesNothing) {
  fake_program({{2024, 3, 3, 12, 9, 0}}, {{"YEAR", 'N', 4, 0},
                                          {"MONTH", 'N', 2, 0},
                                          {"COD_SMO", 'N', 2, 0},
                                          {"COD_LPU", 'N', 4, 0},
                                          {"STAC", 'N', 1, 0},
                                          {"TYP_STAC", 'N', 1, 0}});
  screen::RecordingDialog d;
  EXPECT_FALSE(run(d));
  EXPECT_TRUE(said(d, "В файле ORA2DBF.DBF нет поля S_FACT !"));
  EXPECT_DOUBLE_EQ(s_fact(1), 0);
  // The row reconciliation says the same.
  screen::RecordingDialog d2;
  app::Road r = road(d2);
  WithheldView v = view(r);
  at_first_row_of_mo12();
  EXPECT_FALSE(PCMPFACT(v));
  EXPECT_TRUE(said(d2, "В файле ORA2DBF.DBF нет поля S_FACT !"));
}

TEST_F(MonthReconcileTest, AProgramLeavingNoExtractIsTold) {
  fake_program({});
  // Rewriting the script keeps its execute permission, so the program starts, fails and leaves no
  // file.
  std::ofstream(dir + "/ora2dbf") << "#!/bin/sh\nexit 3\n";
  screen::RecordingDialog d;
  EXPECT_FALSE(run(d));
  EXPECT_TRUE(said(d, "Не удалось получить файл с фактическим удержанием ORA2DBF.DBF !"));
}

// Another process holds the row of МО 14: its amount stays as it was, but
// the protocol still compares the entered sum with the extract's, and the
// МО is named. Run by editors.RowLocksOfAnotherProcess (label slow).
TEST_F(MonthReconcileTest, DISABLED_ARowHeldElsewhereKeepsItsAmountButIsCompared) {
  fake_program({extract_row(12, 100), extract_row(14, 45.5), extract_row(15, 30)});
  // Record 2 is МО 14, locked from another process. GoogleTest skips names starting with DISABLED_
  // unless told to run them, so an ordinary run passes this test by.
  testing::HeldRow held(dir + "/SUMSMO.dbf", 2);
  ASSERT_TRUE(held.locked());
  screen::RecordingDialog d;
  std::string protocol;
  ASSERT_TRUE(run(d, &protocol));
  EXPECT_DOUBLE_EQ(s_fact(1), 100);
  EXPECT_DOUBLE_EQ(s_fact(2), 0) << "the held row is left alone";
  EXPECT_TRUE(said(d, "Фактическое удержание не записано, записи МО:|14"));
  // 45.50 comes from the extract and not from the table, where the held row still has 0.
  EXPECT_TRUE(has(protocol, "45.50")) << protocol;
  EXPECT_TRUE(has(protocol, "50.00")) << protocol;
}

// MEE changed in a cell or in the form runs the row reconciliation; left
// as it was, it does not.
TEST_F(ReconcileTest, ChangedMeeRunsTheRowReconciliation) {
  sums({row(12, 3, 3, 2, 100)});
  fake_program({{2024, 3, 3, 12, 9, 0, 90.5}});
  screen::RecordingDialog d;
  app::Road r = road(d);
  int shown = 0;
  r.hooks.VIEWDOC = [&](const std::string&, const std::string&, int, int) { ++shown; };
  WithheldView v = view(r);
  const auto cell = [this](const char* digits) {
    keys({screen::K_RIGHT, screen::K_RIGHT, screen::K_RIGHT});  // insurer, population, DOLGPREVFD, MEE
    // Typing digits on a cell starts its edit, with no Enter before them.
    keys_text(digits);
    keys({screen::K_ENTER});
  };
  // The steps build on one another: runs is the total since the start, and an unchanged step types
  // or keeps the sum that the step before it stored.
  struct Step {
    const char* what;
    std::function<void()> press;
    std::size_t runs;  // extraction runs so far
    double mee;
  } steps[] = {
      {"cell changed", [&] { cell("120"); }, 1, 120},
      {"cell unchanged", [&] { cell("120"); }, 1, 120},
      {"form changed", [&] { keys({screen::K_F4}); type_mee("130"); }, 2, 130},
      {"form unchanged", [&] { keys({screen::K_F4, screen::K_F10}); }, 2, 130},
  };
  for (const Step& c : steps) {
    c.press();
    keys({screen::K_ESC});
    run_withheld_browser(v);
    EXPECT_EQ(calls().size(), c.runs) << c.what;
    EXPECT_EQ(shown, static_cast<int>(c.runs)) << c.what;
    storage::WorkArea& a = *ws.find("SUMSMO");
    ASSERT_TRUE(a.go_to(1).ok());
    EXPECT_DOUBLE_EQ(a.get("MEE")->num(), c.mee) << c.what;
    // S_FACT keeps 90.5 after the unchanged steps as well, since skipping the program leaves the
    // stored amount alone.
    EXPECT_DOUBLE_EQ(a.get("S_FACT")->num(), 90.5) << c.what;
  }
}

}  // namespace
}  // namespace lorgis::editors
