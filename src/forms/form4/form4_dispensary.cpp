// Form 4's dispensarisation and medical examination tables (kinds 11 and
// 12): the fixed rows, the counting of a slot and the printed tables.
#include "forms/form4/form4_dispensary.h"

#include <algorithm>
#include <tuple>

#include "app/lookup_fields.h"
#include "forms/form4/form4_columns.h"
#include "forms/road/report_run.h"
#include "forms/rows/statement_slots.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

using S = std::string;

// Children's kinds: the orphans' dispensarisation (2, 7) and the minors'
// examinations (4-6); kind 0 stands for all of the latter.
bool children_kind(int kind) { return kind == 0 || kind == 2 || (kind >= 4 && kind <= 7); }

// Names are written here as UTF-8 and converted in fixed_rows; kind and stage carry the codes that
// DispRow and the rows' DISP_TYP and DISP_LEVEL use.
struct FixedRow {
  const char* name;
  int kind, stage;
  bool students;
};

// The first row of each kind is its total; the others are detail rows.
std::vector<DispRow> fixed_rows(std::initializer_list<FixedRow> list) {
  std::vector<DispRow> rows;
  // Kind 0 is a real kind in these lists, so the search for a new kind starts from -1, which no
  // entry has.
  int kind = -1;
  for (const FixedRow& f : list) {
    DispRow r;
    r.name = text::from_utf8(f.name);
    r.kind = f.kind;
    r.stage = f.stage;
    r.students = f.students;
    r.children = children_kind(f.kind);
    r.fixed = true;
    // Kinds 4 to 6 are details below kind 0 and leave `kind` unchanged. In PFILLVED12 the row 0/0
    // sets it to 0, the 4, 5 and 6 rows pass by, and the later 0/2 row still compares equal and
    // becomes a detail instead of a second total.
    r.detail = f.kind == kind || (f.kind >= 4 && f.kind <= 6);
    if (!r.detail) kind = f.kind;
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace

// ITOGIDISP finds a row by its exact kind, stage and students flag, so these three must stay
// unique together; stage 0 is the row for all stages of its kind.
std::vector<DispRow> PFILLVED11() {
  return fixed_rows({
      {"Диспансеризация взрослого населения", 1, 0, false},
      {" - I этап", 1, 1, false},
      {" - II этап", 1, 2, false},
      {"в т.ч. студентов, обучающихся по очной форме", 1, 0, true},
      {" - I этап", 1, 1, true},
      {" - II этап", 1, 2, true},
      {"Диспансеризация детей-сирот и детей, находящихся в трудной жизненной ситуации", 2, 0, false},
      {" - I этап", 2, 1, false},
      {" - I и II этапы", 2, 2, false},
      {"Диспансеризация детей-сирот и детей без попечения родителей", 7, 0, false},
      {" - I этап", 7, 1, false},
      {" - I и II этапы", 7, 2, false},
      {"Диспансеризация участников ВОВ", 8, 0, false},
      {" - I этап", 8, 1, false},
      {" - II этап", 8, 2, false},
      {"Угл. диспансеризация взрослого населения", 9, 0, false},
      {" - I этап", 9, 1, false},
      {" - II этап", 9, 2, false},
      {"Дисп. по оценке репродукт. здоровья", 10, 0, false},
      {" - I этап", 10, 1, false},
      {" - II этап", 10, 2, false},
  });
}

// Kind 3 is listed at stage 1 only, and fixed_targets sends adults there whatever their own stage
// is. The rows of kinds 4 to 6 appear once per stage, below the matching row of kind 0.
std::vector<DispRow> PFILLVED12() {
  return fixed_rows({
      {"Профилактические мед.осмотры взрослого населения", 3, 1, false},
      {"в т.ч. студентов, обучающихся по очной форме", 3, 1, true},
      {"Мед.осмотры несовершеннолетних", 0, 0, false},
      {" - I этап", 0, 1, false},
      {" профилактические", 4, 1, false},
      {" предварительные", 5, 1, false},
      {" периодические", 6, 1, false},
      {" - I и II этапы", 0, 2, false},
      {" профилактические", 4, 2, false},
      {" предварительные", 5, 2, false},
  });
}

std::vector<DispRow> dispensary_fixed_rows(int vid) { return vid == 12 ? PFILLVED12() : PFILLVED11(); }

// The two tables share no kind: 1, 2 and 7 upwards go to dispensarisation, 3 to 6 to the
// examinations. ITOGIDISP drops a row that gets false here.
bool dispensary_kind_of(int vid, int disp_typ) {
  if (vid == 11) return disp_typ == 1 || disp_typ == 2 || disp_typ >= 7;
  if (vid == 12) return disp_typ >= 3 && disp_typ <= 6;
  return false;
}

DispFacts dispensary_facts(const SlotReader& r, int slot, int sign, int vid, int vidtar) {
  storage::WorkArea& row = r.area();
  DispFacts f;
  f.disp_typ = app::field_num(row, "DISP_TYP");
  f.stage = app::field_num(row, "DISP_LEVEL");
  f.oplat = app::field_num(row, "DISP_OPLAT");
  f.detail = app::field_num(row, "DETAIL");
  // Only the first character counts, and an empty PENS yields an empty piece, hence false.
  f.students = app::field_text(row, "PENS").substr(0, 1) == "S";
  f.count = to_hundredths(r.num(SlotValue::kVisit, slot)) * sign;
  f.sum = r.kopecks(SlotValue::kSumK, slot);
  // The second amount has to join before the sign is applied, so that a row with sign -1 takes
  // back both: 1000 and 200 kopecks give -1200.
  if (vid == 12 && vidtar == 4) f.sum += r.kopecks(SlotValue::kSumSngl, slot);
  f.sum *= sign;
  f.case_sum = r.kopecks(SlotValue::kSumv2, slot) * sign;
  return f;
}

namespace {

// The fixed rows a row counts in: {kind, stage, students}.
using Target = std::tuple<int, int, bool>;

// The caller must have checked the kind with dispensary_kind_of, since whatever is not kind 3
// outside kind 11 is taken for a minors' examination. A student of kind 1 at stage 2 yields four
// targets: (1,0) and (1,2), each once without and once with the students flag.
std::vector<Target> fixed_targets(int vid, const DispFacts& f) {
  std::vector<Target> out;
  // A row with another stage value counts in its kind's total but in no stage row.
  const bool staged = f.stage == 1 || f.stage == 2;
  if (vid == 11) {
    out.emplace_back(f.disp_typ, 0, false);
    if (staged) out.emplace_back(f.disp_typ, f.stage, false);
    if (f.disp_typ == 1 && f.students) {
      out.emplace_back(1, 0, true);
      if (staged) out.emplace_back(1, f.stage, true);
    }
  } else if (f.disp_typ == 3) {
    out.emplace_back(3, 1, false);
    if (f.students) out.emplace_back(3, 1, true);
  } else {
    // A periodic examination at the second stage has no row of its own
    // below " - I и II этапы": it counts in the minors' total and that
    // stage only.
    out.emplace_back(0, 0, false);
    // Both additions hang on the one condition through the comma. Kind 4 at stage 1 thus ends with
    // (0,0), (0,1) and (4,1).
    if (staged) out.emplace_back(0, f.stage, false), out.emplace_back(f.disp_typ, f.stage, false);
  }
  return out;
}

// Detail 0 is the case record itself and anything else a component or study. The sum comes
// separately because fixed and specialist rows may take different amounts from the same facts.
void add_counts(DispRow& r, const DispFacts& f, std::int64_t sum) {
  (f.detail == 0 ? r.cases : r.visits) += f.count;
  r.sum += sum;
}

// Finds the row by linear search or appends it. The reference points into the vector, so a later
// call that appends can invalidate it; use it at once, as ITOGIDISP does.
DispRow& specialist_row(DispTables& t, const SectionKey& key, int kind, int stage, bool students, int column,
                        bool paid_apart) {
  // Here the kind is the record's own DISP_TYP, so the collective kind 0 does not make a row a
  // children's one.
  const bool children = children_kind(kind) && kind != 0;
  for (DispRow& r : t.specialists)
    if (r.name == key.name && r.type == key.type && r.percent == key.percent && r.kind == kind &&
        r.stage == stage && r.students == students && r.children == children && r.paid_apart == paid_apart)
      return r;
  // The fixed rows hold the same counts: the specialists' break them down.
  DispRow r{.name = key.name, .type = key.type, .percent = key.percent, .detail = true, .kind = kind,
            .stage = stage, .students = students, .column = column, .children = children, .paid_apart = paid_apart};
  t.specialists.push_back(std::move(r));
  return t.specialists.back();
}

}  // namespace

// With specialists shown, details 0 and 1 pass in either case and the rest only with studies.
// Detail 3 without studies is refused here, although ITOGIDISP still adds it to the fixed rows.
bool dispensary_specialist_wanted(const DispChoices& c, const DispFacts& f) {
  if (!c.specialists || !dispensary_kind_of(c.vid, f.disp_typ)) return false;
  if (!c.studies && (f.detail == 2 || f.detail == 4)) return false;
  return f.detail == 0 || f.detail == 1 || c.studies;
}

void ITOGIDISP(DispTables& t, const DispChoices& c, const DispFacts& f, const SectionKey* specialist) {
  if (!dispensary_kind_of(c.vid, f.disp_typ)) return;
  if (!c.studies && (f.detail == 2 || f.detail == 4)) return;
  const bool component_with_case = f.oplat == 0 && f.detail == 1;
  const bool in_depth_first = f.disp_typ == 9 && f.stage == 1 && f.oplat == 0 && f.detail == 0;
  std::int64_t sum = f.sum;
  // With studies off, the money of a first-stage in-depth case (kind 9, not paid by DISP_OPLAT)
  // comes from its component: the case record adds its count with sum 0, and a component whose
  // case sum is 150000 kopecks adds that instead of its own sum. Adding both would count the case
  // twice.
  if (!c.studies && component_with_case && f.case_sum != 0) sum = f.case_sum;
  if (!c.studies && in_depth_first) sum = 0;
  // A target without a matching fixed row simply adds nothing.
  for (const Target& target : fixed_targets(c.vid, f))
    for (DispRow& r : t.fixed)
      if (std::tie(r.kind, r.stage, r.students) == target) add_counts(r, f, sum);

  if (specialist == nullptr || !dispensary_specialist_wanted(c, f)) return;
  const bool paid_apart = f.disp_typ == 9 && f.stage == 1 && f.oplat == 0;
  // The whole case sum replaces the row's own when that is zero, for a component while studies are
  // hidden, and for an in-depth case record. With a sum of 700 and a case sum of 1200, a kind 9
  // record of detail 0 brings 1200.
  bool by_case = f.case_sum != 0 && (f.sum == 0 || (f.detail == 1 && !c.studies) ||
                                     (f.detail == 0 && f.disp_typ == 9));
  // With studies shown, such a component keeps its own sum even if it is zero, because the case
  // record already brings the case sum.
  if (c.studies && f.disp_typ == 9 && f.detail == 1 && !paid_apart) by_case = false;
  const std::int64_t specialist_sum = by_case ? f.case_sum : f.sum;
  const int column = f.detail == 0 ? 1 : 2;
  SectionKey key = *specialist;
  // The indent becomes part of the name, and so of the row's identity and sort key; the row of
  // additional studies below has one space only.
  key.name = "  " + specialist->name;
  add_counts(specialist_row(t, key, f.disp_typ, f.stage, false, column, paid_apart), f, specialist_sum);
  if ((f.disp_typ == 1 || f.disp_typ == 3) && f.students)
    add_counts(specialist_row(t, key, f.disp_typ, f.stage, true, column, paid_apart), f, specialist_sum);
  // The additional studies of a first-stage in-depth case not paid apart
  // have a row of their own, named without the note about them.
  if (c.studies && f.disp_typ == 9 && f.stage == 1 && f.detail == 0 && !paid_apart) {
    SectionKey studies = *specialist;
    // If the note is absent, find gives npos and substr keeps the whole name.
    const std::size_t cut = studies.name.find(" (с доп."_cp);
    studies.name = " " + studies.name.substr(0, cut);
    add_counts(specialist_row(t, studies, f.disp_typ, f.stage, false, column, true), f, f.sum);
  }
}

// Kind 11 orders by kind, students, stage; kind 12 puts adults before children and the stage
// before the kind, so that 4/1, 5/1 and 6/1 follow 0/1 and precede 0/2. The constant 0 fills a
// place in both tuples, which must have one type for the conditional expression.
void FSORTDISP(int vid, std::vector<DispRow>& rows) {
  // Fixed rows come before the specialists of their kind and stage.
  auto key = [vid](const DispRow& r) {
    const int specialist = r.fixed ? 0 : 1;
    const std::string name = xbase::padr(text::upper(r.name), 50);
    return vid == 12 ? std::make_tuple(r.children ? 1 : 0, r.students ? 1 : 0, r.stage, r.kind, specialist, 0,
                                       r.column, name, r.type, r.percent)
                     : std::make_tuple(r.kind, r.students ? 1 : 0, r.stage, specialist, r.paid_apart ? 1 : 0, 0,
                                       r.column, name, r.type, r.percent);
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const DispRow& a, const DispRow& b) { return key(a) < key(b); });
}

namespace {

using form4_columns::col;

// Columns are numbered from 1 in ratio and group: the sum is 6, cases 4, visits 5, and the two
// ratios 7 and 8. Inserting a column means renumbering these as well as the cells PRINTDISP fills.
reports::ColumnSet make_columns() {
  reports::ColumnSet set;
  reports::ColumnDef type = col("Тип"_cp, 3, 0, "D");
  type.droppable_when = "no_specialists";
  reports::ColumnDef percent = col(" %", 3, 0, "D");
  percent.droppable_when = "no_specialists";
  set.columns = {col("", 40, 0, ""),
                 type,
                 percent,
                 col("Кол-во|случ."_cp, 6, 0, "ZTD"),
                 col("Кол-во|посещ."_cp, 6, 0, "ZTD"),
                 col("Сумма,|руб."_cp, 6, 2, "ZTD"),
                 form4_columns::ratio("1 случай"_cp, 8, 6, 4),
                 form4_columns::ratio("1 посещ."_cp, 8, 6, 5)};
  set.top = {form4_columns::group("Ср.тариф, руб."_cp, 7, 8)};
  return set;
}

// Meant for neighbours in FSORTDISP order. A change of stage alone gives no empty line, while the
// step from a fixed row (column 0) to its specialists does.
bool separated(const DispRow& a, const DispRow& b) {
  return a.kind != b.kind || a.students != b.students || a.paid_apart != b.paid_apart || a.column != b.column;
}

}  // namespace

const reports::ColumnSet& dispensary_columns() {
  static const reports::ColumnSet set = make_columns();
  return set;
}

Result<int> PRINTDISP(Sheet& sheet, int width, const DispTables& t, int vid, bool specialists,
                      reports::ReportProgress* progress) {
  std::vector<DispRow> rows;
  for (const DispRow& r : t.fixed) {
    // Fixed rows are judged by cases alone, so one holding only visits is left out too; specialist
    // rows are added without this test.
    if (r.cases == 0) continue;
    rows.push_back(r);
    if (specialists) rows.back().type.clear(), rows.back().percent = 0;
  }
  if (specialists) rows.insert(rows.end(), t.specialists.begin(), t.specialists.end());
  // Nothing to print leaves the sheet untouched and hands back the width received.
  if (rows.empty()) return width;
  FSORTDISP(vid, rows);
  const reports::ColumnSet& set = dispensary_columns();
  std::vector<reports::Row> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DispRow& r = rows[i];
    if (i > 0 && separated(rows[i - 1], r)) out.emplace_back(set.columns.size());
    SectionRow cells;
    cells.detail = r.detail;
    cells.add(4, r.cases);
    cells.add(5, r.visits);
    cells.add(6, r.sum);
    out.push_back(section_row(set, SectionKey{r.name, r.type, r.percent, {}}, cells));
  }
  reports::ColumnConditions conditions;
  // The flag must match the `droppable_when` text of the type and percent columns in make_columns.
  if (!specialists) conditions.flags.insert("no_specialists");
  reports::GeneratorOptions options;
  options.number_columns = false;
  return append_table(sheet, width, "", set, S(vid == 12 ? "Вид мед.осмотров"_cp : "Вид диспансеризации"_cp),
                      conditions, std::move(out), progress, options);
}

}  // namespace lorgis::forms
