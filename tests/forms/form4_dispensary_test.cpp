// Form 4's dispensarisation and examination tables: where a row counts,
// its specialist rows, the order and the table as printed.
#include <gtest/gtest.h>

#include "common/golden_bytes.h"
#include "form4_cells.h"
#include "forms/form4/form4_dispensary.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

// Checks how dispensarisation and examination facts are added up, sorted and printed. PFILLVED11
// and PFILLVED12 give the fixed rows of report kinds 11 and 12; ITOGIDISP adds a fact to the fixed
// rows it belongs to and, when given a speciality key, to a specialist row as well. FSORTDISP puts
// both sorts of row in one order and PRINTDISP writes the table to a sheet. The tests load the
// fixed rows before adding facts, as a fact without a matching row counts nowhere. Counts are in
// hundredths, so 100 is one case or visit.
std::string u(const char* s) { return text::from_utf8(s); }

// A fact of a case record (detail 0) or a component (1) and more.
DispFacts fact(int kind, int stage, int detail, Hundredths count, std::int64_t sum, std::int64_t case_sum = 0,
               int oplat = 1, bool students = false) {
  // The fields are named because the parameters run in another order than the struct. The default
  // oplat of 1 leaves a component its own sum in the fixed rows; a test passes 0 to have it paid
  // with its case.
  return DispFacts{.disp_typ = kind, .stage = stage, .oplat = oplat, .detail = detail, .students = students,
                   .count = count, .sum = sum, .case_sum = case_sum};
}

// The fixed rows that got something, as "index:cases/visits/sum".
std::string filled(const DispTables& t) {
  std::string out;
  for (std::size_t i = 0; i < t.fixed.size(); ++i) {
    const DispRow& r = t.fixed[i];
    // A row whose amounts cancel out to zero is skipped just like an untouched one.
    if (r.cases == 0 && r.visits == 0 && r.sum == 0) continue;
    // The index counts from one, as the row numbers in the expected strings do. Counts are cut to
    // whole units while the sum stays raw: 200 visits and a sum of 700 in row 3 give "3:0/2/700",
    // and the space after each entry is part of the expected text.
    out += std::to_string(i + 1) + ":" + std::to_string(r.cases / 100) + "/" + std::to_string(r.visits / 100) + "/" +
           std::to_string(r.sum) + " ";
  }
  return out;
}

TEST(Form4Dispensary, FixedRowsOfBothKinds) {
  const auto eleven = PFILLVED11();
  ASSERT_EQ(eleven.size(), 21u);
  EXPECT_EQ(eleven[0].name, u("Диспансеризация взрослого населения"));
  EXPECT_EQ(eleven[18].name, u("Дисп. по оценке репродукт. здоровья"));
  const auto twelve = PFILLVED12();
  ASSERT_EQ(twelve.size(), 10u);
  EXPECT_EQ(twelve[6].name, u(" периодические"));
  // The first row of each kind is its total; the minors' sub-kinds are
  // detail rows too, as their total is row 3.
  std::string totals;
  for (const auto* rows : {&eleven, &twelve})
    for (const DispRow& r : *rows)
      if (!r.detail) totals += std::to_string(r.kind) + " ";
  // The closing 0 is the minors' total, which stands for kinds 4, 5 and 6 together.
  EXPECT_EQ(totals, "1 2 7 8 9 10 3 0 ");
}

// A fact lands in several fixed rows at once: the total of its kind, the row of its stage where
// there is one, and for a student the students' rows besides. A minor's preliminary examination at
// stage 1 adds the same case and 600 to row 3 (all minors), row 4 (the stage) and row 6 (the kind
// within that stage).
TEST(Form4Dispensary, WhereARowCounts) {
  struct Case {
    const char* what;
    int vid;
    bool studies;
    DispFacts f;
    // The expected result of filled(); an empty string means that no fixed row changed.
    const char* filled;
  };
  // The sum added depends on detail, oplat and the studies choice. With oplat 0 and studies hidden
  // a component brings the case sum, 4000 in place of its own 300; with studies shown it brings
  // the 300. A first-stage record of kind 9 with oplat 0 still counts its case here but adds no
  // money; its 800 appears in a specialist row instead.
  const Case cases[] = {
      {"adult case record, stage 1", 11, false, fact(1, 1, 0, 100, 5000), "1:1/0/5000 2:1/0/5000 "},
      {"adult component: visits column", 11, false, fact(1, 2, 1, 200, 700), "1:0/2/700 3:0/2/700 "},
      {"a student also in the students' rows", 11, false, fact(1, 1, 0, 100, 5000, 0, 1, true),
       "1:1/0/5000 2:1/0/5000 4:1/0/5000 5:1/0/5000 "},
      {"orphans at the second stage", 11, false, fact(7, 2, 0, 100, 900), "10:1/0/900 12:1/0/900 "},
      {"a study without studies shown stays out", 11, false, fact(1, 1, 2, 100, 300), ""},
      {"a study with studies shown", 11, true, fact(1, 1, 2, 100, 300), "1:0/1/300 2:0/1/300 "},
      {"a component paid with its case takes the case sum", 11, false, fact(1, 1, 1, 100, 300, 4000, 0),
       "1:0/1/4000 2:0/1/4000 "},
      {"... not with studies shown", 11, true, fact(1, 1, 1, 100, 300, 4000, 0), "1:0/1/300 2:0/1/300 "},
      {"the in-depth first stage paid apart sums 0", 11, false, fact(9, 1, 0, 100, 800, 0, 0), "16:1/0/0 17:1/0/0 "},
      {"a kind without fixed rows counts nowhere", 11, false, fact(11, 1, 0, 100, 800), ""},
      {"an examination kind is not kind 11's", 11, false, fact(3, 1, 0, 100, 800), ""},
      {"adults' examination", 12, false, fact(3, 1, 0, 100, 600), "1:1/0/600 "},
      {"a student's examination", 12, false, fact(3, 1, 0, 100, 600, 0, 1, true), "1:1/0/600 2:1/0/600 "},
      {"a minor's preliminary, stage 1", 12, false, fact(5, 1, 0, 100, 600), "3:1/0/600 4:1/0/600 6:1/0/600 "},
      {"a minor's preventive, stage 2", 12, false, fact(4, 2, 0, 100, 600), "3:1/0/600 8:1/0/600 9:1/0/600 "},
      {"a periodic one at stage 2: total and stage only", 12, false, fact(6, 2, 0, 100, 600), "3:1/0/600 8:1/0/600 "},
      {"dispensarisation is not kind 12's", 12, false, fact(1, 1, 0, 100, 600), ""},
      {"a negative row subtracts", 12, false, fact(3, 1, 0, -100, -600), "1:-1/0/-600 "},
  };
  for (const Case& c : cases) {
    // ITOGIDISP adds to what the table already holds, so each case needs a fresh one or amounts
    // would carry over.
    DispTables t;
    t.fixed = dispensary_fixed_rows(c.vid);
    // With a null key there is no speciality to count under, so only the fixed rows may change.
    ITOGIDISP(t, DispChoices{c.vid, false, c.studies}, c.f, nullptr);
    EXPECT_EQ(filled(t), c.filled) << c.what;
    EXPECT_TRUE(t.specialists.empty()) << c.what;
  }
}

// Specialist rows choose their sum by another rule than the fixed rows: while studies are hidden a
// component takes the case sum even with oplat 1, so its own 300 becomes 4000. Column 1 takes case
// records, column 2 components and studies.
TEST(Form4Dispensary, SpecialistRows) {
  struct Case {
    const char* what;
    bool studies;
    DispFacts f;
    // name|students|paid apart|column|cases/visits/sum; one per row made
    std::vector<std::string> rows;
  };
  // The name in the key is used as given, with spaces put before it, so the note on extra studies
  // has to come from the caller.
  const SectionKey therapist{u("Терапевт"), u("взр"), 100, {}};
  const SectionKey in_depth{u("Терапевт (с доп.исслед.)"), u("взр"), 100, {}};
  const std::vector<Case> cases = {
      {"a case record: cases column", false, fact(1, 1, 0, 100, 5000), {"  Терапевт|0|0|1|1/0/5000"}},
      {"a component: visits column, its case sum", false, fact(1, 1, 1, 100, 300, 4000, 0),
       {"  Терапевт|0|0|2|0/1/4000"}},
      {"any component takes the case sum while studies are hidden", false, fact(1, 1, 1, 100, 300, 4000, 1),
       {"  Терапевт|0|0|2|0/1/4000"}},
      {"with studies shown a component keeps its own sum", true, fact(1, 1, 1, 100, 300, 4000, 1),
       {"  Терапевт|0|0|2|0/1/300"}},
      {"no sum: the case sum", false, fact(1, 1, 1, 100, 0, 4000, 1), {"  Терапевт|0|0|2|0/1/4000"}},
      {"a study needs studies shown", false, fact(1, 1, 2, 100, 300), {}},
      {"a study with them", true, fact(1, 1, 2, 100, 300), {"  Терапевт|0|0|2|0/1/300"}},
      {"a student's row too", false, fact(3, 1, 0, 100, 600, 0, 1, true),
       {"  Терапевт|0|0|1|1/0/600", "  Терапевт|1|0|1|1/0/600"}},
      {"in-depth case record: its case sum", false, fact(9, 2, 0, 100, 800, 1200, 1), {"  Терапевт|0|0|1|1/0/1200"}},
      {"in-depth first stage with DISP_OPLAT 0: paid apart", false, fact(9, 1, 0, 100, 800, 0, 0),
       {"  Терапевт (с доп.исслед.)|0|1|1|1/0/800"}},
      {"in-depth component not paid apart with studies: no case sum", true, fact(9, 2, 1, 100, 300, 1200, 0),
       {"  Терапевт|0|0|2|0/1/300"}},
      {"in-depth first-stage case not paid apart with studies: also its own row", true,
       fact(9, 1, 0, 100, 800, 1200, 1), {"  Терапевт|0|0|1|1/0/1200", " Терапевт|0|1|1|1/0/800"}},
  };
  for (const Case& c : cases) {
    DispTables t;
    t.fixed = PFILLVED11();
    // Kind 3 is an examination, which report kind 11 leaves out, so its case needs the choice and
    // the fixed rows of kind 12.
    const int vid = c.f.disp_typ == 3 ? 12 : 11;
    if (vid == 12) t.fixed = PFILLVED12();
    // The first stage of the in-depth kind paid apart is named with its note.
    const SectionKey& key = c.f.disp_typ == 9 && c.f.stage == 1 && c.f.oplat == 0 ? in_depth : therapist;
    ITOGIDISP(t, DispChoices{vid, true, c.studies}, c.f, &key);
    std::vector<std::string> got;
    // Rows are compared in the order they were made: a student's fact gives the plain row first,
    // then the students' row. The last case puts the case sum of 1200 in the ordinary row and the
    // record's own 800 in a row marked paid apart, whose name starts with one space instead of
    // two.
    for (const DispRow& r : t.specialists) {
      EXPECT_TRUE(r.detail) << c.what;
      got.push_back(text::to_utf8(r.name) + "|" + std::to_string(r.students) + "|" + std::to_string(r.paid_apart) +
                    "|" + std::to_string(r.column) + "|" + std::to_string(r.cases / 100) + "/" +
                    std::to_string(r.visits / 100) + "/" + std::to_string(r.sum));
    }
    EXPECT_EQ(got, c.rows) << c.what;
  }
}

TEST(Form4Dispensary, SameKeyAddsUp) {
  DispTables t;
  t.fixed = PFILLVED11();
  const SectionKey k{u("Терапевт"), u("взр"), 100, {}};
  ITOGIDISP(t, DispChoices{11, true, false}, fact(1, 1, 0, 100, 5000), &k);
  ITOGIDISP(t, DispChoices{11, true, false}, fact(1, 1, 0, 200, 7000), &k);
  ITOGIDISP(t, DispChoices{11, true, false}, fact(1, 2, 0, 100, 1000), &k);
  // The first two facts share key and stage, so they meet in one row: 100 + 200 = 300 and 5000 +
  // 7000 = 12000. The third is of stage 2 and opens a second row.
  ASSERT_EQ(t.specialists.size(), 2u) << "the stage is part of the key";
  EXPECT_EQ(t.specialists[0].cases, 300);
  EXPECT_EQ(t.specialists[0].sum, 12000);
}

TEST(Form4Dispensary, SortOrders) {
  auto row = [](const char* name, int kind, int stage, bool fixed, int column = 0, bool students = false,
                bool children = false) {
    return DispRow{.name = u(name), .type = {}, .kind = kind, .stage = stage, .students = students, .column = column,
                   .children = children, .fixed = fixed};
  };
  std::vector<DispRow> rows = {row("  Яв", 1, 1, false, 2), row("  Бв", 1, 1, false, 1),  row(" - I этап", 1, 1, true),
                               row("Дисп", 1, 0, true),     row("  Ст", 1, 1, false, 1, true), row("Орф", 2, 0, true)};
  // Kind comes first, then stage, and a fixed row stands before the specialists of its stage.
  // Students follow the other specialists whatever their column: "Ст" is in column 1 and still
  // comes after "Яв" in column 2.
  FSORTDISP(11, rows);
  std::string order;
  for (const DispRow& r : rows) order += text::to_utf8(r.name) + ";";
  EXPECT_EQ(order, "Дисп; - I этап;  Бв;  Яв;  Ст;Орф;");
  std::vector<DispRow> exams = {row(" профилактические", 4, 1, true, 0, false, true),
                                row("  Пед", 4, 1, false, 1, false, true),
                                row(" - I этап", 0, 1, true, 0, false, true),
                                row("Несоверш", 0, 0, true, 0, false, true),
                                row("Взрослые", 3, 1, true)};
  // For examinations the children flag outranks the kind: the adults' kind 3 precedes the minors'
  // rows of kind 0, which a sort by kind alone would put first.
  FSORTDISP(12, exams);
  order.clear();
  for (const DispRow& r : exams) order += text::to_utf8(r.name) + ";";
  EXPECT_EQ(order, "Взрослые;Несоверш; - I этап; профилактические;  Пед;");
}

TEST(Form4Dispensary, TablesAsPrinted) {
  DispTables t;
  t.fixed = PFILLVED11();
  const SectionKey therapist{u("Терапевт"), u("взр"), 100, {}};
  const SectionKey eye{u("Офтальмолог"), u("взр"), 80, {}};
  const DispChoices shown{11, true, false};
  // The facts of kind 1 below meet in its total row: 3 + 1 = 4 cases, 2 visits and 450000 + 30000
  // + 120000 = 600000. The student's fact enters the students' rows as well.
  ITOGIDISP(t, shown, fact(1, 1, 0, 300, 450000), &therapist);
  ITOGIDISP(t, shown, fact(1, 1, 1, 200, 30000), &eye);
  ITOGIDISP(t, shown, fact(1, 2, 0, 100, 120000, 0, 1, true), &therapist);
  // Components without a case record: the kind does not appear.
  ITOGIDISP(t, shown, fact(8, 1, 1, 100, 10000), &eye);
  Sheet plain;
  auto w = PRINTDISP(plain, 0, t, 11, false);
  ASSERT_TRUE(w.ok()) << w.error().message;
  EXPECT_GT(*w, 0);
  lorgis::testing::expect_golden_bytes(sheet_text(plain), "forms", "form4_dispensary_11.txt");
  // The search text goes through u() because the sheet holds code page 866; a UTF-8 literal would
  // not match, and this check would pass whatever was printed.
  EXPECT_EQ(sheet_text(plain).find(u("участников ВОВ")), std::string::npos);
  Sheet with;
  ASSERT_TRUE(PRINTDISP(with, 0, t, 11, true).ok());
  lorgis::testing::expect_golden_bytes(sheet_text(with), "forms", "form4_dispensary_11_doctors.txt");

  DispTables e;
  e.fixed = PFILLVED12();
  const DispChoices hidden{12, false, false};
  ITOGIDISP(e, hidden, fact(3, 1, 0, 500, 250000), nullptr);
  // The two minors' facts share the minors' total: 2 + 1 = 3 cases and 80000 + 60000 = 140000. The
  // periodic one is of stage 2, which has no row for that kind, so it shows only in the total and
  // the stage row.
  ITOGIDISP(e, hidden, fact(4, 1, 0, 200, 80000), nullptr);
  ITOGIDISP(e, hidden, fact(6, 2, 0, 100, 60000), nullptr);
  Sheet exams;
  ASSERT_TRUE(PRINTDISP(exams, 0, e, 12, false).ok());
  lorgis::testing::expect_golden_bytes(sheet_text(exams), "forms", "form4_dispensary_12.txt");
}

TEST(Form4Dispensary, NoCaseRecordNothingPrinted) {
  DispTables t;
  t.fixed = PFILLVED11();
  // The component does reach the fixed rows, as one visit and 500, but a kind is printed only when
  // it has a case. With no kind left, PRINTDISP still succeeds, returns 0 and writes not even a
  // heading.
  ITOGIDISP(t, DispChoices{11, false, false}, fact(1, 1, 1, 100, 500), nullptr);
  Sheet sheet;
  auto w = PRINTDISP(sheet, 0, t, 11, false);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(*w, 0);
  EXPECT_TRUE(sheet.empty());
}

}  // namespace
}  // namespace lorgis::forms
