// Routing of valued statement rows to the cells of form 4's outpatient
// tables, and the printing of those tables.
#include "forms/form4/form4_outpatient.h"

#include <algorithm>

#include "forms/road/report_run.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

bool purpose_is(const StatementFacts& f, std::string_view p) { return f.purpose == p; }
// Type 0 belongs to neither kind. Types 9 and 10 count here as well as in columns of their own, so
// those columns are a part of 8 to 10 and not an addition to them.
bool dispensarisation(int t) { return t == 1 || t == 2 || t >= 7; }
bool examination(int t) { return t >= 3 && t <= 6; }

// Cases and visits of an examination kind: a case record counts in the
// cases column, a component in the visits column; the sum of both.
void examination_cells(SectionRow& row, const StatementFacts& f, const RowValues& v, int cases, int visits,
                       int sum) {
  // With the columns 8, 9 and 10, a record with detail 0 adds its count to 8 and any other to 9,
  // while both add their sum to 10.
  row.add(f.detail == 0 ? cases : visits, v.n);
  row.add(sum, v.k);
}

}  // namespace

// A non-empty result keeps these rows apart from others of the same name, type and percent until
// POLAPMP merges them, and is what its second table selects by.
std::string feldsher_key(const StatementFacts& f) {
  return (f.place == 1 || f.place == 2) && f.kval == "Ф"_cp ? "F" : "";
}

void add_outpatient_care(SectionRow& row, const StatementFacts& f, const RowValues& v) {
  const bool L = purpose_is(f, "Л"_cp);
  const bool P = purpose_is(f, "П"_cp);
  // A dispensary case record counts only in its case columns; its sum goes
  // to the visit sums too.
  const Hundredths visits = f.dispensary_case() ? 0 : v.n;
  // Columns 18 and 19 take every record that is not an episode, whatever its place and purpose, so
  // they can exceed the sum of the columns before them.
  if (!f.episode()) {
    if (f.place == 1 && L) row.add(4, visits), row.add(5, v.k);
    if (f.place == 1 && P) {
      // A record with a disp_typ and detail 0 is a case, not a visit: its count goes to the case
      // column further down and only its sum is added here.
      if (f.disp_typ == 0 || f.detail != 0) row.add(6, visits);
      row.add(7, v.k);
    }
    if (f.place == 2 && L) row.add(14, visits), row.add(15, v.k);
    if (f.place == 2 && P) row.add(16, visits), row.add(17, v.k);
    row.add(18, visits);
    row.add(19, v.k);
    row.add(23, v.x);
  }
  // From here on the cells stand outside the episode test above and repeat amounts as "of which"
  // figures; one record may reach several of them.
  if (dispensarisation(f.disp_typ)) examination_cells(row, f, v, 8, 9, 10);
  if (examination(f.disp_typ)) examination_cells(row, f, v, 11, 12, 13);
  if (f.disp_typ == 9) examination_cells(row, f, v, 24, 25, 26);
  if (f.disp_typ == 10) examination_cells(row, f, v, 40, 41, 42);
  const bool places_1_2 = f.place == 1 || f.place == 2;
  // A record that is not an episode comes here through reabil2 only at place 1, and it has already
  // been added to columns 4, 5, 18 and 19.
  if ((places_1_2 && L && f.episode()) || (f.place == 1 && L && !f.episode() && f.reabil2))
    row.add(21, v.n), row.add(22, v.k);
  if (f.covid) {
    // An episode gives only its count; column 31 holds the sums of the records in column 30 alone.
    if (f.episode())
      row.add(29, v.n);
    else if (L)
      row.add(30, v.n), row.add(31, v.k);
  }
  if (L && !f.episode() && f.dn2) row.add(34, v.n), row.add(35, v.k);
  if (L && !f.episode() && f.school_diab) row.add(37, v.n), row.add(38, v.k);
  if (f.over_base == 11 && f.place == 1) {
    if (f.episode())
      row.add(45, v.n);
    else if (L)
      row.add(46, v.k);
  }
}

void add_dental(SectionRow& row, const StatementFacts& f, const RowValues& v) {
  // Episodes and other records fill separate columns and only column 23 takes both. Columns 5, 8,
  // 11 and 6, 9, 12 are parts of 4, 7 and 10.
  if (f.episode()) {
    row.add(15, v.n);
    row.add(16, v.u);
    row.add(17, v.k);
    if (f.over_base == 8) row.add(19, v.n), row.add(20, v.k);
  } else {
    row.add(4, v.n);
    row.add(7, v.u);
    row.add(10, v.k);
    if (dispensarisation(f.disp_typ)) row.add(5, v.n), row.add(8, v.u), row.add(11, v.k);
    if (examination(f.disp_typ)) row.add(6, v.n), row.add(9, v.u), row.add(12, v.k);
    if (f.over_base == 8) row.add(18, v.n);
  }
  row.add(23, v.x);
}

std::vector<SectionKey> print_order(const SectionRows& rows, bool with_type) {
  std::vector<SectionKey> keys;
  for (const auto& entry : rows.rows()) keys.push_back(entry.first);
  // The name is compared in upper case and at a fixed width of 50, so that type and percent decide
  // only between equal names. The percent is padded to two places: " 5" sorts before "10".
  auto order = [with_type](const SectionKey& k) {
    return xbase::padr(text::upper(k.name), 50) + (with_type ? k.type : std::string()) + xbase::str(k.percent, 2, 0);
  };
  std::stable_sort(keys.begin(), keys.end(),
                   [&](const SectionKey& a, const SectionKey& b) { return order(a) < order(b); });
  return keys;
}

std::vector<reports::Row> section_rows(const reports::ColumnSet& set, const SectionRows& rows, bool with_type) {
  std::vector<reports::Row> out;
  // One line is made for each key, so rows that differ only in the extra part must be merged
  // beforehand if they are to print as one.
  for (const SectionKey& key : print_order(rows, with_type)) out.push_back(section_row(set, key, rows.rows().at(key)));
  return out;
}

Result<int> POLAPMP(Sheet& sheet, int width, const SectionRows& rows, int profil, const std::string& period,
                    reports::ReportProgress* progress) {
  // The cells that add up when rows of one name, type and percent merge.
  static const std::vector<ColumnRange> kMerged = {{4, 19}, {21, 26}, {29, 31}, {34, 35},
                                                  {37, 38}, {40, 42}, {45, 46}};
  reports::GeneratorOptions options;
  options.centre_title = false;
  const auto conditions = section_conditions(period, profil);
  const bool with_type = profil != 2;
  // The ranges of kMerged cover every cell add_outpatient_care fills; a cell newly routed there
  // needs a range too, or its amounts do not reach the merged rows.
  const SectionRows all = rows.merged(kMerged);
  auto w = append_table(sheet, width, " |Общий"_cp, outpatient_care_columns(), std::string("Врачебная специальность"_cp),
                        conditions, section_rows(outpatient_care_columns(), all, with_type), progress, options);
  if (!w) return w;
  // The unmerged rows are read again, because the extra part that marks these rows is given up in
  // the merge. They are in the general table as well, so the two tables must not be added
  // together.
  const SectionRows feldsher =
      rows.merged(kMerged, [](const SectionKey& k, const SectionRow&) { return !k.extra.empty(); });
  return append_table(sheet, *w, " |Фельдшера"_cp, outpatient_care_columns(),
                      std::string("Врачебная специальность"_cp), conditions,
                      section_rows(outpatient_care_columns(), feldsher, with_type), progress, options);
}

Result<int> POLSTOM(Sheet& sheet, int width, const SectionRows& rows, int profil, const std::string& period,
                    reports::ReportProgress* progress) {
  reports::GeneratorOptions options;
  options.number_columns = false;
  // The rows go in unmerged, each key as its own line; as in POLAPMP, PROFIL 2 leaves the type out
  // of the sort order.
  return append_table(sheet, width, " |Стоматология по УЕТ"_cp, dental_columns(),
                      std::string("Врачебная специальность"_cp), section_conditions(period, profil),
                      section_rows(dental_columns(), rows, profil != 2), progress, options);
}

}  // namespace lorgis::forms
