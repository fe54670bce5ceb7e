// The report engine: the sink writes and deletes only its own files, the
// column sets are resolved per run and filled by column id, the dispatcher
// completes the run's state, finds builders by form and puts the tables
// back however a builder ends.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "forms/average_cost/average_cost_view.h"
#include "forms/road/form_dispatch.h"
#include "forms/road/report_sink.h"
#include "forms_fixture.h"
#include "platform/file.h"
#include "reports/column_set.h"

namespace lorgis::forms {
namespace {

using testing::FormsFixture;
using xbase::Value;

// Fixture for the sink and dispatcher tests. It points settings at a tmp folder under dir and
// replaces the menu and the viewer by callbacks that log to menus and shown. A test can then plant
// foreign files, let a sink live and die in an inner block, and compare the folder and the logs
// afterwards.
class ReportEngine : public FormsFixture {
 protected:
  ReportEngine() { settings.CPATHTMP = dir + "/tmp/"; ::mkdir(settings.CPATHTMP.c_str(), 0700); }

  std::string tmp(const std::string& name) const { return settings.CPATHTMP + name; }
  void plant(const std::string& name) { std::ofstream(tmp(name)) << "another run"; }
  bool exists(const std::string& name) const { return platform::file_exists(tmp(name)); }

  static reports::TEXTDOC text(std::vector<std::string> lines) { return reports::TEXTDOC{std::move(lines)}; }

  std::vector<std::string> shown;  // "title|file|format"
  // The callbacks capture this, so a sink made from them must not outlive the fixture. The
  // scripted answers are 1-based positions in the menu; when they run out the answer is 0, which
  // leaves the menu instead of repeating it for ever.
  SinkServices services(std::vector<int> menu_answers = {}) {
    SinkServices s;
    s.folder = settings.CPATHTMP;
    s.menu = [this, answers = std::move(menu_answers), i = std::size_t{0}](const std::vector<std::string>& t) mutable {
      menus.push_back(t.size());
      return i < answers.size() ? answers[i++] : 0;
    };
    s.view = [this](const std::string& title, const std::string& file, int format) {
      shown.push_back(title + "|" + file.substr(file.rfind('/') + 1) + "|" + std::to_string(format));
    };
    return s;
  }
  std::vector<std::size_t> menus;
};

TEST_F(ReportEngine, SinkDeletesExactlyTheFilesItWrote) {
  // All three resemble the sink's own names, and SVOD7.TXT has exactly the form of a numbered
  // view. A clean-up by name pattern would take some of them; one that remembers what it wrote
  // does not.
  plant("SVOD.TXT.keep");
  plant("SVOD7.TXT");
  plant("svod_other.txt");
  {
    ReportSink sink(services());
    ASSERT_TRUE(sink.write(1, text({"a"}), "first").ok());
    ASSERT_TRUE(sink.write(2, text({"b"}), "second").ok());
    EXPECT_TRUE(exists("SVOD1.TXT"));
    EXPECT_TRUE(exists("SVOD2.TXT"));
  }
  EXPECT_FALSE(exists("SVOD1.TXT"));
  EXPECT_FALSE(exists("SVOD2.TXT"));
  for (const char* planted : {"SVOD.TXT.keep", "SVOD7.TXT", "svod_other.txt"}) EXPECT_TRUE(exists(planted)) << planted;
}

// Printing from the viewer leaves a printable copy beside the view's
// file: it goes with the file; another run's copies stay.
TEST_F(ReportEngine, SinkDeletesThePrintableCopiesOfItsViews) {
  plant("SVOD7.BAK");
  plant("SVOD.BAK");
  {
    ReportSink sink(services());
    ASSERT_TRUE(sink.write(1, text({"a"}), "first").ok());
    ASSERT_TRUE(sink.write(2, text({"b"}), "second").ok());
    // Stands for the viewer's printing, so it has to appear while the sink is alive. View 2 gets
    // no copy, which makes the clean-up cope with one that is absent.
    plant("SVOD1.BAK");
  }
  EXPECT_FALSE(exists("SVOD1.TXT"));
  EXPECT_FALSE(exists("SVOD1.BAK"));
  EXPECT_FALSE(exists("SVOD2.TXT"));
  EXPECT_TRUE(exists("SVOD7.BAK"));
  EXPECT_TRUE(exists("SVOD.BAK"));
}

TEST_F(ReportEngine, SinkFollowsNoSymbolicLink) {
  plant("target.txt");
  {
    ReportSink sink(services());
    ASSERT_TRUE(sink.write(0, text({"a"})).ok());
    // Someone replaced the file by a link while the report was shown.
    ASSERT_EQ(::unlink(tmp("SVOD.TXT").c_str()), 0);
    ASSERT_EQ(::symlink(tmp("target.txt").c_str(), tmp("SVOD.TXT").c_str()), 0);
  }
  EXPECT_TRUE(exists("target.txt"));
  struct stat st;
  // lstat examines the link itself, so this check does not depend on target.txt, which the line
  // above covers.
  EXPECT_EQ(::lstat(tmp("SVOD.TXT").c_str(), &st), 0) << "the link is not ours to delete";
}

TEST_F(ReportEngine, SinkShowsOneViewAtOnceAndSeveralThroughAMenu) {
  {
    ReportSink sink(services());
    ASSERT_TRUE(sink.write(0, text({"a"}), "only").ok());
    sink.show(6);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"only|SVOD.TXT|6"}));
  EXPECT_TRUE(menus.empty());
  shown.clear();
  {
    // The answers open view 2, then view 1, then leave. The menu returns after each viewing, so it
    // is called three times with two titles, giving {2, 2, 2}.
    ReportSink sink(services({2, 1, 0}));
    ASSERT_TRUE(sink.write(1, text({"a"}), "by MO").ok());
    ASSERT_TRUE(sink.write(2, text({"b"}), "by insurer").ok());
    sink.show(7);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"by insurer|SVOD2.TXT|7", "by MO|SVOD1.TXT|7"}));
  EXPECT_EQ(menus, (std::vector<std::size_t>{2, 2, 2}));
}

TEST(ColumnSets, RowsAreFilledByIdAndColumnsDropOnlyWhereAllowed) {
  reports::ColumnSet set;
  set.columns = {
      {.id = "NAME", .caption = reports::always("Name"), .width = 6, .fixed = true},
      {.id = "A", .caption = reports::always("A"), .width = 4},
      {.id = "B", .caption = reports::always("B"), .width = 4, .droppable_when = "detail"},
      {.id = "C", .caption = reports::always("C"), .width = 4, .present_when = "c"},
  };
  reports::RowCells cells(set);
  // Values are put for NAME and C alone. The row still gets cells for A and B, left nil, so
  // positions match the set and C lands at index 3.
  cells.put("NAME", Value(std::string("x"))).put("C", 1.0, 4, 0);
  reports::Row row = cells.take();
  ASSERT_EQ(row.size(), 4u);
  EXPECT_TRUE(row[1].is_nil());
  EXPECT_EQ(row[3].num(), 1.0);
  EXPECT_EQ(reports::column_index(set, "B"), 2);
  EXPECT_EQ(reports::column_index(set, "Z"), -1);

  struct Case {
    std::set<std::string> flags;
    std::size_t columns;
    bool b_droppable;
  } cases[] = {{{}, 3, false}, {{"detail"}, 3, true}, {{"c", "detail"}, 4, true}};
  for (const Case& c : cases) {
    reports::ColumnConditions cond{"202403", c.flags};
    reports::ResolvedColumns r = reports::resolve_columns(set, cond);
    ASSERT_EQ(r.columns.size(), c.columns);
    EXPECT_FALSE(r.columns[0].drop_empty);
    EXPECT_TRUE(r.columns[1].drop_empty);
    // Index 2 is B in all three cases because the conditional column C comes after it. The detail
    // flag changes whether B may drop, while the flag c changes the count from 3 to 4.
    EXPECT_EQ(r.columns[2].drop_empty, c.b_droppable);
  }
}

TEST(Dispatcher, CompletesThePeriodPopulationAndFinancing) {
  app::AppSettings s;
  s.CBEGSTATUS = "200509";
  struct Case {
    const char* year;
    int kvart, nbeg, nend, vidpop, vidfin;
    // The months and population slots expected after completion. Quarter 3 replaces the typed
    // months 1 and 2 by (3 - 1) * 3 + 1 = 7 and 3 * 3 = 9. The slots come out as 1 and 2 for the
    // 2019 row with population 3; the first two rows and 2004 give 2 and 2 although 3, 1 and 1
    // were chosen.
    int want_beg, want_end, npop1, npop2;
    bool slot1_in_first_month, slot2_in_first_month;
  } cases[] = {
      {"2024", 3, 1, 2, 3, 3, 7, 9, 2, 2, true, true},     // a quarter wins over typed months
      {"2020", 0, 10, 12, 1, 3, 10, 12, 2, 2, false, false},  // working population ends in October 2020
      {"2020", 0, 7, 9, 1, 3, 7, 9, 1, 1, true, false},
      {"2019", 0, 1, 3, 2, 3, 1, 3, 2, 2, false, true},
      {"2019", 0, 1, 3, 3, 3, 1, 3, 1, 2, true, true},
      {"2004", 0, 1, 3, 1, 3, 1, 3, 2, 2, false, false},  // before the population split
  };
  for (const Case& c : cases) {
    s.CSETYEAR = c.year;
    ReportContext r;
    r.NBEG = c.nbeg;
    r.NEND = c.nend;
    ReportChoices ch;
    ch.KVART = c.kvart;
    ch.VIDPOP = c.vidpop;
    ch.VIDFIN = c.vidfin;
    complete_context(r, s, 1, ch, 5);
    SCOPED_TRACE(std::string(c.year) + " " + std::to_string(c.nbeg));
    EXPECT_EQ(r.NBEG, c.want_beg);
    EXPECT_EQ(r.NEND, c.want_end);
    EXPECT_EQ(r.NPOP1, c.npop1);
    EXPECT_EQ(r.NPOP2, c.npop2);
    // APOP has a row per month counted from 0, so a period starting in July reads row 6. The flags
    // can differ from NPOP1 and NPOP2: in the first case both slots are set although NPOP1 is 2.
    EXPECT_EQ(r.APOP[static_cast<std::size_t>(r.NBEG - 1)][0], c.slot1_in_first_month);
    EXPECT_EQ(r.APOP[static_cast<std::size_t>(r.NBEG - 1)][1], c.slot2_in_first_month);
    EXPECT_FALSE(r.LTER);
  }
  struct Fin {
    int vidfin;
    const char* key;
    bool taken;
  } fins[] = {{1, " 3_2_ 3", true}, {1, "-1", false}, {2, "-1", true}, {2, " 3_2_ 3", false}, {3, "-1", true}};
  // s still carries the year 2004 left by the last case of the loop above. complete_context sets
  // LFIN from VIDFIN: 1 takes the key " 3_2_ 3" and refuses "-1", 2 does the reverse, and 3 takes
  // "-1" as well.
  for (const Fin& f : fins) {
    ReportContext r;
    ReportChoices ch;
    ch.VIDFIN = f.vidfin;
    complete_context(r, s, 2, ch, 0);
    EXPECT_EQ(r.LFIN(f.key), f.taken) << f.vidfin << " " << f.key;
  }
  ReportContext r;
  ReportChoices all;
  all.TYP = 1;
  complete_context(r, s, 12, all, 0);
  EXPECT_TRUE(r.LTER) << "all top-level territories";
}

class Dispatch : public ReportEngine {
 protected:
  // The registry outlives a test, while the builders capture its locals by reference. Overwriting
  // them with an empty one keeps a later test from calling into a dead stack frame, so a newly
  // used form name has to join this list.
  ~Dispatch() override {
    for (const char* n : {"AVERAGECOST", "SVOD4", "SVOD7", "SVOD7_2010"}) register_form_builder(n, {});
  }
};

TEST_F(Dispatch, FindsTheBuilderOfTheFormAndPutsTheTablesBack) {
  statements({{Value(201), Value(1), Value(1), Value(0), Value(0), Value(0), Value(0)}});
  storage::WorkArea& ved = *ws.find("VED");
  ASSERT_TRUE(ved.create_index(dir + "/VED2.ntx", "STR(MONTH,2)").ok());
  ASSERT_TRUE(ved.set_order(1).ok());
  on(201);
  const std::uint32_t user_row = lpu->recno();
  screen::RecordingDialog dialog;
  ReportContext context;
  ReportSink sink(services());
  ReportRun run(settings, ws, dialog, context, sink);

  std::vector<std::string> called;
  register_form_builder("SVOD4", [&](ReportRun& rr, const ReportChoices& c) -> Status {
    called.push_back("SVOD4 " + std::to_string(c.VIDMO));
    (void)rr.ws.find("VED")->set_order(2);
    (void)rr.ws.find("LPU")->set_order(1);
    (void)rr.ws.find("LPU")->go_top();
    return make_error(ErrorKind::kArgument, "failed half way");
  });
  register_form_builder("SVOD7_2010", [&](ReportRun&, const ReportChoices&) -> Status {
    called.push_back("SVOD7_2010");
    return ok_status();
  });
  ReportChoices c;
  c.VID = 2;
  c.VIDMO = 1;
  // The year takes part in choosing the builder: form 7 in 2024 reaches SVOD7_2010, while form 4
  // reaches plain SVOD4.
  settings.CSETYEAR = "2024";
  EXPECT_FALSE(MAKEDOC(run, 4, c).ok());
  EXPECT_EQ(lpu->recno(), user_row);
  EXPECT_EQ(lpu->order(), 2);
  EXPECT_EQ(ved.order(), 1);
  EXPECT_TRUE(MAKEDOC(run, 7, c).ok());
  EXPECT_TRUE(MAKEDOC(run, 9, c).ok()) << "a form without a builder does nothing";
  // VIDMO went in as 1 and reached the builder as -1, so the dispatcher adjusts the choices before
  // the call. Form 9 adds no entry.
  EXPECT_EQ(called, (std::vector<std::string>{"SVOD4 -1", "SVOD7_2010"}));
}

// The builder reads whole tables whatever the browser shows: no scope, no
// filter, LPU in order 2 on the user's row, VED in order 1; afterwards the
// browser finds its scope, filter, order, row and selected area again.
TEST_F(Dispatch, TheBuilderReadsWholeTablesAndTheBrowserGetsItsStateBack) {
  // Two rows, one per МО, so that the whole table (2) can be told from what the browser's filter
  // leaves (1).
  statements({{Value(201), Value(1), Value(1), Value(0), Value(0), Value(0), Value(0)},
              {Value(202), Value(2), Value(1), Value(0), Value(0), Value(0), Value(0)}});
  storage::WorkArea& ved = *ws.find("VED");
  ASSERT_TRUE(ved.create_index(dir + "/VED2.ntx", "STR(MONTH,2)").ok());
  on(201);
  // Taken before the scope and filter below, which hide this row. Restoring has to go by record
  // number, because a search through the filter could not find it.
  const std::uint32_t user_row = lpu->recno();
  auto only_201 = [](storage::WorkArea& a) {
    auto v = a.get("NPPLPU");
    return v.ok() && v->num() == 201;
  };
  lpu->set_scope(std::string(" 999"));
  lpu->set_filter([](storage::WorkArea&) { return false; });
  ASSERT_TRUE(ved.set_order(2).ok());
  ved.set_scope(std::string(" 1"));
  ved.set_filter(only_201);
  ASSERT_TRUE(ved.go_top().ok());
  const std::uint32_t ved_row = ved.recno();
  ws.select("VED");
  const int selected = ws.selected();
  screen::RecordingDialog dialog;
  ReportContext context;
  ReportSink sink(services());
  ReportRun run(settings, ws, dialog, context, sink);
  // -1 tells a builder that never ran from one that ran and found no rows.
  int seen_rows = -1;
  register_form_builder("SVOD4", [&](ReportRun& rr, const ReportChoices&) -> Status {
    storage::WorkArea& l = *rr.ws.find("LPU");
    storage::WorkArea& v = *rr.ws.find("VED");
    EXPECT_EQ(l.order(), 2);
    EXPECT_EQ(l.recno(), user_row);
    EXPECT_EQ(v.order(), 1);
    for (storage::WorkArea* a : {&l, &v}) {
      EXPECT_FALSE(a->scope_top().has_value()) << a->alias();
      EXPECT_FALSE(a->filter()) << a->alias();
    }
    seen_rows = 0;
    // A failing move ends the loop too, leaving the count short, and the comparison with 2 below
    // catches it.
    for (Status s = v.go_top(); s.ok() && !v.eof(); s = v.skip(1)) ++seen_rows;
    (void)l.set_order(1);
    (void)l.go_top();
    rr.ws.select("LPU");
    return ok_status();
  });
  settings.CSETYEAR = "2024";
  EXPECT_TRUE(MAKEDOC(run, 4, ReportChoices{}).ok());
  EXPECT_EQ(seen_rows, 2);
  EXPECT_EQ(lpu->order(), 2);
  EXPECT_EQ(lpu->recno(), user_row);
  EXPECT_EQ(lpu->scope_top(), std::optional<std::string>(" 999"));
  EXPECT_EQ(lpu->scope_bottom(), std::optional<std::string>(" 999"));
  EXPECT_TRUE(lpu->filter());
  EXPECT_EQ(ved.order(), 2);
  EXPECT_EQ(ved.recno(), ved_row);
  EXPECT_EQ(ved.scope_top(), std::optional<std::string>(" 1"));
  EXPECT_TRUE(ved.filter());
  EXPECT_EQ(ws.selected(), selected);
}

TEST_F(ReportEngine, AverageCostViewDeletesOnlyTheReportItMade) {
  plant("SVOD1.TXT");
  AverageCostView v;
  v.folder = settings.CPATHTMP;
  int made = 0;
  v.make_text = [&](int form) {
    ++made;
    return std::vector<Sheet>{{"title " + std::to_string(form), "line"}};
  };
  v.view = [&](const std::string& title, const std::string& file, reports::CreateDocument create, int format) {
    shown.push_back(title + "|" + std::to_string(format));
    auto doc = create();
    ASSERT_TRUE(doc.has_value());
    const auto& lines = std::get<reports::TEXTDOC>(*doc).lines;
    EXPECT_EQ(lines, (std::vector<std::string>{"title 2", "line"}));
    // The viewer, not view_average_cost, writes the file here, yet the file is gone once the call
    // returns. The deletion therefore has to follow the viewer's return.
    std::ofstream(file) << "written by the viewer";
  };
  // The 2 reaches make_text as the form, giving "title 2", and the viewer as the format, giving
  // "cost|2".
  view_average_cost(v, 2, "cost");
  EXPECT_EQ(made, 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"cost|2"}));
  EXPECT_FALSE(exists("SVOD.TXT"));
  EXPECT_TRUE(exists("SVOD1.TXT"));
}

}  // namespace
}  // namespace lorgis::forms
