// Routing of valued hospital rows to the round-the-clock and reanimation
// tables, their printing, and the hospital sheets of the run.
#include "forms/form4/form4_hospital.h"

#include "forms/form4/form4_outpatient.h"
#include "forms/form4/form4_rows.h"
#include "forms/road/report_run.h"
#include "forms/rows/row_naming.h"
#include "text/cp866.h"

namespace lorgis::forms {

namespace {

const std::string_view kNoData = "Нет данных за выбранный период"_cp;

}  // namespace

// Column numbers serve directly as indexes, and a number beyond the row's cells is skipped, so
// short rows are accepted.
void clear_cells(SectionRow& row, std::initializer_list<int> cols) {
  for (int c : cols)
    if (static_cast<std::size_t>(c) < row.cells.size()) row.cells[static_cast<std::size_t>(c)] = 0;
}

std::vector<reports::REPCOL> column_decimals(const reports::ColumnSet& set) {
  std::vector<reports::REPCOL> cols(set.columns.size());
  for (std::size_t i = 0; i < cols.size(); ++i) {
    cols[i].width = set.columns[i].width;  // the КПГ rows are centred in the name's width
    cols[i].decimals = set.columns[i].decimals;
  }
  return cols;
}

// Without the territory breakdown the rows are printed in key order, with the КПГ rows worked in
// for profiles 4 and 5. With it (`vidrazr` 2) each row forms a group with its territories, and
// FSV4E_1 turns the groups into the final rows.
std::vector<reports::Row> hospital_rows(const reports::ColumnSet& set, const SectionRows& rows,
                                        const HospitalPrint& p, const RowAdjust& adjust) {
  const bool with_type = p.profil != 2;
  auto row_of = [&](const SectionKey& key, const SectionRow& row) {
    reports::Row out = section_row(set, key, row);
    // The adjustment is optional and sees the finished output row along with its source cells;
    // territory rows pass through it too.
    if (adjust) adjust(out, row);
    return out;
  };
  if (p.vidrazr != 2) {
    std::vector<reports::Row> out;
    for (const SectionKey& key : print_order(rows, with_type)) out.push_back(row_of(key, rows.rows().at(key)));
    if (p.profil == 4 || p.profil == 5) PNAMEKPG(out, column_decimals(set), p.profil);
    return out;
  }
  std::vector<RowGroup> groups;
  for (const SectionKey& key : print_order(rows, with_type)) {
    const SectionRow& row = rows.rows().at(key);
    RowGroup g{row_of(key, row), {}};
    // A territory is identified by its label alone, with no type or percent.
    for (const auto& [code, sub] : row.subrows) g.details.push_back(row_of({sub.label, "", 0, {}}, sub));
    groups.push_back(std::move(g));
  }
  return FSV4E_1(groups, column_decimals(set));
}

// Caption, conditions and rows all come from the same `p`, which keeps the columns shown in step
// with the rows built.
Result<int> hospital_table(Sheet& sheet, int width, std::string_view title, const reports::ColumnSet& set,
                           const SectionRows& rows, const HospitalPrint& p, const RowAdjust& adjust,
                           reports::GeneratorOptions options) {
  return append_table(sheet, width, title, set, p.caption, hospital_conditions(p.period, p.profil, p.no_index),
                      hospital_rows(set, rows, p, adjust), nullptr, options);
}

// Plain decimal text, 1 giving "1": the form in which STACKS compares the `extra` part of a key.
std::string short_stay_key(const HospitalFacts& f) { return std::to_string(f.prizn_zs); }

// Each row is counted twice by design, once in the block of its place group and once in the
// all-patients block from 23. With place 5 the count goes to 4 and 23, with place 9 to 15 and 23.
void add_round_the_clock(SectionRow& row, const HospitalFacts& f, const HospitalValues& v, bool extra_fin,
                         HospitalTotals& t) {
  const bool place5 = f.place == 5 || f.place == 15;
  const int block = place5 ? 4 : 15;
  row.add(block, v.n);
  row.add(block + 1, v.ds);
  row.add(block + 2, v.m);
  row.add(block + 3, v.k);
  if (place5) {
    row.add(8, v.s);
    row.add(9, v.v);
    // These two flags tell STACKS whether both place groups occurred in the run, which decides if
    // the all-patients block is worth printing.
    t.place5 = true;
  } else {
    t.place9 = true;
  }
  row.add(23, v.n);
  row.add(24, v.ds);
  row.add(25, v.m);
  row.add(26, v.k);
  row.add(31, v.cd);
  row.add(32, v.cs);
  row.add(33, v.ck);
  // Hospital and care sums together, without indexation in 36 and with it in 37. STACKS blanks
  // both if no care sum set `care_k`.
  row.add(36, v.m + v.cs);
  row.add(37, v.k + v.ck);
  if (extra_fin) {
    row.add(38, v.x1 + v.x2);
    // A part of the amounts above, repeated in its own columns; the three additions share the
    // condition.
    if (f.above_base()) row.add(39, v.n), row.add(40, v.ds), row.add(41, v.k);
  }
  if (v.ck != 0) t.care_k = true;
  t.treated += v.n;
  t.sum1 += v.m + v.cs;
  t.sum2 += v.k + v.ck;
}

// The sums join the same sum1 and sum2 as the round-the-clock rows, while the patients go to
// `other` instead of `treated`.
void add_reanimation(SectionRow& row, const HospitalFacts& f, const HospitalValues& v, bool extra_fin,
                     HospitalTotals& t) {
  row.add(4, v.d);
  row.add(5, v.n);
  row.add(6, v.m);
  row.add(7, v.k);
  row.add(8, v.s);
  row.add(9, v.v);
  row.add(15, v.ns);
  row.add(16, v.ds);
  if (extra_fin) {
    row.add(17, v.x1 + v.x2);
    if (f.above_base()) row.add(18, v.d), row.add(19, v.n), row.add(20, v.k), row.add(21, v.ns), row.add(22, v.ds);
  }
  t.other += v.n;
  t.sum1 += v.m;
  t.sum2 += v.k;
}

// Appends three lines, so a title already on the sheet stays. The flag only selects the spacing:
// two spaces before and one after the text, or a single space before.
void no_data_sheet(Sheet& sheet, const std::string& name, bool trailing_blank) {
  sheet.push_back(trailing_blank ? "  " : " ");
  sheet.push_back(name);
  sheet.push_back(std::string(kNoData) + (trailing_blank ? " " : ""));
}

Result<int> STACKS(Sheet& all, Sheet& unfinished, Sheet& short_stay, const SectionRows& rows,
                   const HospitalTotals& t, const HospitalPrint& p) {
  // Exactly the columns add_round_the_clock fills; a column added there needs its place in these
  // ranges.
  static const std::vector<ColumnRange> kMerged = {{4, 9}, {15, 18}, {23, 26}, {31, 33}, {36, 41}};
  // Cells cleared before printing: the care sums with indexation when none
  // occurred, the all-patients block when one place group alone occurred,
  // the sums without indexation unless asked for.
  SectionRows cleared;
  // Clearing works on a copy, so the caller's rows keep their full values.
  for (const auto& [key, source] : rows.rows()) {
    SectionRow& row = cleared.at(key);
    row = source;
    if (!t.care_k) clear_cells(row, {36, 37});
    // With one place group only, 23 to 26 would repeat that group's block: place 5 alone makes
    // them equal to 4 to 7.
    if (!(t.place5 && t.place9)) clear_cells(row, {23, 24, 25, 26, 27, 28, 29, 30});
    // The columns filled from `m`, `cs` and their sum, that is, the amounts without indexation.
    if (!p.no_index) clear_cells(row, {6, 17, 25, 32, 36});
    for (auto& [code, sub] : row.subrows) {
      if (!t.care_k) clear_cells(sub, {36, 37});
      if (!(t.place5 && t.place9)) clear_cells(sub, {23, 24, 25, 26});
      if (!p.no_index) clear_cells(sub, {6, 17, 25, 32, 36});
    }
  }
  // A copy, because the name column's width is changed for this run: 20 when both blocks are
  // printed, 40 otherwise.
  reports::ColumnSet set = round_the_clock_columns();
  set.columns.front().width = t.place5 && t.place9 ? 20 : 40;
  struct SheetPart {
    Sheet* sheet;
    std::string_view title;
    bool (*keep)(const SectionKey&, const SectionRow&);
  };
  // A null `keep` takes all rows. The other two sheets take only percents other than 100 and
  // differ by `extra`, "0" or "1".
  const SheetPart parts[] = {
      {&all, " |Круглосуточный стационар"_cp, nullptr},
      {&unfinished, " |КС по незакончившим курс лечения"_cp,
       [](const SectionKey& k, const SectionRow&) { return k.percent != 100 && k.extra == "0"; }},
      {&short_stay,
       " |КС по краткосрочной госпитализации (оплата законченного случая в размере 10% и 40% от тарифа)"_cp,
       [](const SectionKey& k, const SectionRow&) { return k.percent != 100 && k.extra == "1"; }},
  };
  int width = 0;
  for (const SheetPart& part : parts) {
    // The two partial sheets are filled for profile 0 only; otherwise they get the no-data notice.
    const bool shown = part.keep == nullptr || p.profil == 0;
    const SectionRows chosen = shown ? cleared.merged(kMerged, part.keep) : SectionRows{};
    // The notice uses the title without its leading " |", and no footer follows it.
    if (chosen.empty()) {
      no_data_sheet(*part.sheet, std::string(part.title.substr(2)), false);
      continue;
    }
    auto w = hospital_table(*part.sheet, 0, part.title, set, chosen, p);
    if (!w) return w;
    width = std::max(width, *w);
    part.sheet->insert(part.sheet->end(), p.footer.begin(), p.footer.end());
  }
  return width;
}

// Only column 6, the sum without indexation, may need blanking here, again on a copy.
Result<int> STACREAN(Sheet& sheet, const SectionRows& rows, const HospitalPrint& p) {
  SectionRows cleared;
  for (const auto& [key, source] : rows.rows()) {
    SectionRow& row = cleared.at(key);
    row = source;
    if (!p.no_index) clear_cells(row, {6});
    for (auto& [code, sub] : row.subrows)
      if (!p.no_index) clear_cells(sub, {6});
  }
  return hospital_table(sheet, 0, " |Реанимация"_cp, reanimation_columns(), cleared, p);
}

Result<int> PSTACALL(Form4Run& run, const Sheet& title, const SectionRows& round_the_clock,
                     const SectionRows& reanimation, const HospitalTotals& t, const HospitalPrint& p,
                     const Sheet& day_stay_tables) {
  if (round_the_clock.empty() && reanimation.empty() && day_stay_tables.empty()) return 0;
  // The title replaces whatever the sheets held and must come first, since all later steps append.
  // When there is nothing at all to print, the return above leaves the five sheets as they were.
  for (Sheet* s : {&run.ATEXT11, &run.ATEXT12, &run.ATEXT13, &run.ATEXT2, &run.ATEXT3}) *s = title;
  auto width = STACKS(run.ATEXT11, run.ATEXT12, run.ATEXT13, round_the_clock, t, p);
  if (!width) return width;
  if (reanimation.empty()) {
    no_data_sheet(run.ATEXT2, std::string("Реанимация"_cp), true);
  } else {
    auto w = STACREAN(run.ATEXT2, reanimation, p);
    if (!w) return w;
    *width = std::max(*width, *w);
    run.ATEXT2.insert(run.ATEXT2.end(), p.footer.begin(), p.footer.end());
  }
  if (day_stay_tables.empty()) {
    no_data_sheet(run.ATEXT3, std::string("Дневной стационар при КС"_cp), true);
  } else {
    // The day-stay tables arrive already laid out and are only appended below the title.
    run.ATEXT3.insert(run.ATEXT3.end(), day_stay_tables.begin(), day_stay_tables.end());
    run.ATEXT3.insert(run.ATEXT3.end(), p.footer.begin(), p.footer.end());
  }
  return width;
}

}  // namespace lorgis::forms
