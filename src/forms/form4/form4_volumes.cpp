// Form 4's volumes table (kind 13): the volumes of care in natural units in
// fixed rows, the paraclinic examinations by purpose among them.
#include "forms/form4/form4_volumes.h"

#include "forms/form4/form4_columns.h"
#include "forms/road/report_run.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

using S = std::string;

// The paraclinic column of each purpose, by the year the purposes changed.
struct PurposeColumn {
  // The whole string is compared, so one-digit purposes keep their trailing blank: "7 " is found,
  // "7" is not.
  const char* purpose;
  int col;
};
// Columns 5-15 follow the captions that make_volume_columns(true) pushes, so a change in either
// order must be made in both.
constexpr PurposeColumn kPurposesFrom2020[] = {{"26", 5},  {"27", 6},  {"22", 7},  {"23", 8},
                                               {"24", 9},  {"25", 10}, {"28", 11}, {"29", 12},
                                               {"30", 13}, {"90", 14}, {"31", 15}};
// Only columns 5-11 have a purpose here; the four "Иные" columns, 12-15, get nothing through this
// table.
constexpr PurposeColumn kPurposesBefore2020[] = {{"7 ", 5},  {"19", 6},  {"20", 7}, {"21", 8},
                                                 {"18", 9},  {"17", 10}, {"6 ", 11}};

// The paraclinic row of each ordering department.
int paraclinic_row(int stacionar) {
  // The results are row numbers of PFILLVED13(), counted from 1; 0 tells paraclinic_volume_cell()
  // that the department has no row.
  switch (stacionar) {
    case 0: return 6;   // "АПП, параклиника"
    case 3: return 9;   // "АПП, СЗМП, параклиника"
    case 1: return 10;  // "КС"
    case 2: return 11;  // "КС, ДС"
    default: return 0;
  }
}

constexpr int kParaclinicTotalRow = 13;

}  // namespace

void VolumeTable::add(int row, int col, Hundredths v) {
  // Row and column 0 exist in the array only to let numbering start at 1. A cell of {0, 0}, the
  // answer for "no place", is dropped here, as is column 1, which holds the name.
  if (row < 1 || row > kVolumeRows || col < 2 || col > kVolumeColumns) return;
  cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] += v;
}

const std::array<std::string, kVolumeRows>& PFILLVED13() {
  // The position is the row number less one. The cell functions return these numbers as literals,
  // so a name may not move without them.
  static const std::array<std::string, kVolumeRows> names = {
      S("АПП, заболевание, поликлиника"_cp), S("АПП, заболевание, на дому"_cp),
      S("АПП, профосмотр, поликлиника "_cp), S("АПП, профосмотр, на дому"_cp),
      S("АПП, стоматология"_cp),             S("АПП, параклиника"_cp),
      S("АПП, ДС"_cp),                       S("АПП, СД"_cp),
      S("АПП, СЗМП, параклиника"_cp),        S("КС"_cp),
      S("КС, ДС"_cp),                        S("СМП"_cp),
      S("Параклиника"_cp)};
  return names;
}

VolumeCell paraclinic_volume_cell(const std::string& purpose, int stacionar, int year) {
  const int row = paraclinic_row(stacionar);
  if (row == 0) return {};
  // The lambda is generic because the two tables are arrays of different lengths. Purpose "26"
  // ordered by department 3 in 2021 gives row 9, column 5; a purpose missing from the year's table
  // gives {0, 0}.
  auto find = [&](const auto& table) -> VolumeCell {
    for (const PurposeColumn& p : table)
      if (purpose == p.purpose) return {row, p.col};
    return {};
  };
  return year >= 2020 ? find(kPurposesFrom2020) : find(kPurposesBefore2020);
}

void add_paraclinic_volume(VolumeTable& t, const std::string& purpose, int stacionar, int year, Hundredths n) {
  const VolumeCell c = paraclinic_volume_cell(purpose, stacionar, year);
  if (c.row == 0) return;
  t.add(c.row, c.col, n);
  // Row 13 is kept up to date with each addition, so paraclinic counts must come through this
  // function and not through add() alone.
  t.add(kParaclinicTotalRow, c.col, n);
}

VolumeCell outpatient_volume_cell(const OutpatientVolumeFacts& f) {
  if (f.obr_vis == 1) return {};
  const bool treatment = f.purpose == "Л"_cp;
  const bool preventive = f.purpose == "П"_cp;
  if (f.place == 1 && treatment) return {1, 2};
  if (f.place == 2 && treatment) return {2, 2};
  // In the polyclinic a preventive row with a disp_typ counts only with detail 1: disp_typ 4 with
  // detail 0 has no cell, with detail 1 it has {3, 2}. The row for home visits has no such
  // condition.
  if (f.place == 1 && preventive && (f.disp_typ == 0 || f.detail == 1)) return {3, 2};
  if (f.place == 2 && preventive) return {4, 2};
  // Place 7 is taken with whatever purpose is left, while place 6 needs "Д" or "Н".
  if (f.place == 7) return {5, 2};
  if (f.place == 6 && f.purpose == "Д"_cp) return {7, 4};
  if (f.place == 6 && f.purpose == "Н"_cp) return {8, 4};
  return {};
}

InpatientVolumeCell inpatient_volume_cell(int place, const std::string& purpose) {
  // Only "К" reaches row 10, and it counts patients just at places 4 and 14. Other purposes go to
  // row 11 and count patients at each place.
  if (purpose == "К"_cp) return {{10, 3}, place == 4 || place == 14};
  return {{11, 4}, true};
}

namespace {

using form4_columns::col;

// Both branches push eleven columns, 5-15, so the calls stay at 16, where kAmbulanceVolumeCell
// points, and the total at 17 in either set.
reports::ColumnSet make_volume_columns(bool from2020) {
  reports::ColumnSet set;
  auto& c = set.columns;
  c.push_back(col("", 40, 0, ""));
  c.push_back(col("АПП|(посещ.)"_cp, 8, 0, "ZT"));
  c.push_back(col("КС|(пролеч.|больные)"_cp, 8, 0, "ZT"));
  c.push_back(col("СЗМП|(пролеч.|больные)"_cp, 8, 0, "ZT"));
  if (from2020) {
    for (const char* caption : {"КТ", "МРТ", "УЗИ", "Эндо", "МГИ", "Гист", "ПренД", "РНД", "Иные", "Covid-19",
                                "ТестИнф"})
      c.push_back(col(text::from_utf8(caption), 8, 0, "ZT"));
    set.top = {form4_columns::group("Параклиника (обслед.)"_cp, 5, 15)};
  } else {
    for (const char* caption : {"РХМ|(обслед)", "Диализ|(сеансы|обмены)", "ИБД|(обслед)", "КДС|(обслед)",
                                "КТ и МРТ|(обслед)", "УЗИ|скрининг|(обслед)"})
      c.push_back(col(text::from_utf8(caption), 8, 0, "ZT"));
    // The rarely used last ones go when empty.
    c.push_back(col("РНД|(обслед)"_cp, 8, 0, "ZTD"));
    for (int i = 0; i < 4; ++i) c.push_back(col("Иные"_cp, 8, 0, "ZTD"));
    set.top = {form4_columns::group("Параклиника "_cp, 5, 15)};
  }
  c.push_back(col("СМП|(вызовы)"_cp, 8, 0, "ZT"));
  c.push_back(col("Итого"_cp, 8, 0, "ZT"));
  return set;
}

}  // namespace

const reports::ColumnSet& volume_columns(int year) {
  // Both sets are built on the first call, whatever its year, and live to the end of the program.
  static const reports::ColumnSet before = make_volume_columns(false), from2020 = make_volume_columns(true);
  return year >= 2020 ? from2020 : before;
}

Result<int> VOLUMES(Sheet& sheet, int width, const VolumeTable& t, int year, reports::ReportProgress* progress) {
  const reports::ColumnSet& set = volume_columns(year);
  std::vector<reports::Row> rows;
  bool any = false;
  for (int r = 1; r <= kVolumeRows; ++r) {
    const auto& cells = t.cells[static_cast<std::size_t>(r)];
    Hundredths total = 0;
    // The total is summed afresh from columns 2-16; a value stored in column 17 is not read.
    for (int c = 2; c < kVolumeColumns; ++c) total += cells[static_cast<std::size_t>(c)];
    // A row whose cells cancel out to zero does not make the table print.
    any = any || total != 0;
    // The paraclinic total repeats rows 6, 9, 10 and 11: text, out of the
    // totals line.
    const bool text = r == kParaclinicTotalRow;
    reports::Row line(kVolumeColumns);
    line[0] = xbase::Value(PFILLVED13()[static_cast<std::size_t>(r - 1)]);
    for (int c = 2; c <= kVolumeColumns; ++c) {
      const double v = static_cast<double>(c == kVolumeColumns ? total : cells[static_cast<std::size_t>(c)]) / 100.0;
      // In row 13 a stored 12300 becomes the text "123" and a zero becomes an empty text; the
      // other rows keep numbers, which the totals line can add.
      line[static_cast<std::size_t>(c - 1)] =
          !text ? xbase::Value::number(v, 8, 0) : xbase::Value(v == 0 ? S() : S(xbase::ltrim(xbase::str(v, 14, 0))));
    }
    rows.push_back(std::move(line));
  }
  // Nothing has been written yet, so the caller gets its width back unchanged.
  if (!any) return width;
  reports::GeneratorOptions options;
  options.number_columns = false;
  return append_table(sheet, width, "", set, S("Вид МП"_cp), reports::ColumnConditions{}, std::move(rows), progress,
                      options);
}

}  // namespace lorgis::forms
