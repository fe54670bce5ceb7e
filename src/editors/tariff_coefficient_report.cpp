// Reading a month's KFT rows and writing the tariff-coefficient report SVOD16.TXT.

#include "editors/tariff_coefficient_report.h"

#include <algorithm>
#include <map>

#include "app/lookup_fields.h"
#include "app/reference_lookups.h"
#include "app/statement_views.h"
#include "reports/report_files.h"
#include "reports/report_tables_guard.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::editors {

namespace {

using reports::ColumnDef;
using reports::PeriodText;
using reports::VariantText;

using lorgis::text::str;

// Builds one coefficient column: three decimals, no total, since coefficients of different МО do
// not add up, and zeros printed, so that a stored 0.000 can be told from a missing row.
ColumnDef koef(VariantText caption, int width = 6) {
  ColumnDef d;
  d.caption = std::move(caption);
  d.width = width;
  d.decimals = 3;
  d.total = false;
  d.show_zero = true;
  return d;
}

// Builds a text column for the left side of the table; `fixed` sets it apart from the coefficient
// columns, and it takes no total.
ColumnDef name_column(std::string caption, int width) {
  ColumnDef d;
  d.caption = reports::always(std::move(caption));
  d.width = width;
  d.fixed = true;
  d.total = false;
  return d;
}

// The order here is a contract with report_column() and by_place(), which return positions in this
// list counted from 1. Inserting or moving a column means renumbering both, and also the column 13
// width test in tariff_coefficient_report(). A caption given as pairs changes with the period: the
// entry with an empty start is the earliest, and a later one takes over from its year, so column
// 10 reads differently from 2010, 2014 and 2015.
reports::ColumnSet make_columns() {
  reports::ColumnSet set;
  const std::string ks = str("КС по|законч|случ."_cp);
  const std::string ds = str("ДС по|законч|случ."_cp);
  const std::string par = str("Пара-|клини-|ка"_cp);
  set.columns = {
      name_column(str("Наименование|территории"_cp), 20),
      name_column(str("Наименование МО"_cp), 50),
      koef(reports::always(str("Посещ|в|пол-ке"_cp))),
      koef(reports::always(str("Посещ|на|дому"_cp))),
      koef(reports::always(str("Стом.|по|УЕТ"_cp))),
      koef({{"", str("Стац.|в|пол-ке"_cp)}, {"2015", str("Стац.|в пол.|(кроме|диал.,|ЭКО)"_cp)}}),
      koef(reports::always(str("Стац.|в пол.|гемо-|диал."_cp))),
      koef(reports::always(str("Стац.|в пол.|перит.|диал."_cp))),
      koef(reports::always(str("Стац.|в пол.|ЭКО"_cp))),
      koef({{"", ks}, {"2010", ks + str("|МО б/р"_cp)}, {"2014", ks}, {"2015", str("КС|без|к/кур."_cp)}}),
      koef(reports::always(ks + str("|МО с/р"_cp))),
      koef(reports::always(ks + str("|с|реан."_cp))),
      koef({{"", str("Реан.|по|закон|случ."_cp)}, {"2015", str("Реан."_cp)}}, 5),
      koef(reports::always(str("КС|с  |к/кур.|(уход)"_cp))),
      koef(reports::always(str("КС|с  |к/кур.|(родо-|разр.)"_cp))),
      koef(reports::always(str("Стац.|по|к/дням"_cp))),
      koef({{"", ds + str("|МО б/р"_cp)}, {"2014", ds}, {"2015", str("ДС|при КС|(кроме|диал.)"_cp)}}),
      koef(reports::always(ds + str("|МО с/р"_cp))),
      koef(reports::always(str("ДС|при КС|гемо-|диал."_cp))),
      koef(reports::always(str("ДС|при КС|перит.|диал."_cp))),
      koef({{"", par}, {"2014", par + str("|(кроме|диал.)"_cp)}}),
      koef(reports::always(par + str(",|диализ"_cp))),
  };
  return set;
}

// Report columns counted from 1 over the whole set.
int by_place(int place) {
  // These are the places whose column follows from the place alone, such as place 7 giving column
  // 5. A place not listed gives 0, and the report leaves its row out.
  static const std::map<int, int> columns = {{1, 3}, {2, 4}, {7, 5}, {6, 6}, {5, 10}, {15, 11},
                                             {9, 12}, {14, 13}, {4, 16}, {10, 21}};
  const auto it = columns.find(place);
  return it == columns.end() ? 0 : it->second;
}

}  // namespace

// The purpose is tested first, then the tag of place 6, and only then the plain place table, so
// the order of the tests decides the column. A row of place 5 gives 17 with purpose "Д", 10 with
// "К" and a blank tag (14 if its care type is 1), and 10 through by_place() with no purpose.
int report_column(const KftRow& row) {
  const std::string p(xbase::alltrim(row.purpose));
  const std::string t(xbase::alltrim(row.tag));
  if (p == "19") return 22;
  // Any non-blank tag other than {DIAL=1} counts as column 20. The place matters only for untagged
  // rows: 5 gives 17, every other place gives 18.
  if (p == "Д"_cp) {
    if (t == "{DIAL=1}") return 19;
    if (!t.empty()) return 20;
    return row.place == 5 ? 17 : 18;
  }
  // A tag outranks the care type, and the care type outranks the place: a tagged row with care
  // type 1 goes to 15, not 14.
  if (p == "К"_cp) {
    if (!t.empty()) return 15;
    if (row.care_type == 1) return 14;
    return row.place == 15 ? 11 : 10;
  }
  // Place 6 without a tag falls through to by_place() and gets column 6; a tag other than the two
  // dialysis ones gives 9.
  if (row.place == 6 && !t.empty()) {
    if (t == "{DIAL=1}") return 7;
    if (t == "{DIAL=2}") return 8;
    return 9;
  }
  return by_place(row.place);
}

// The set is built on the first call and kept for the life of the program, so callers may hold the
// reference.
const reports::ColumnSet& tariff_coefficient_report_columns() {
  static const reports::ColumnSet set = make_columns();
  return set;
}

// Takes the list by value because it sorts it and moves the result on. Each МО becomes one row of
// the full column set; cells with no KFT row stay empty values.
Result<reports::TEXTDOC> tariff_coefficient_report(int year, int month, std::vector<KftReportMo> mos) {
  if (mos.empty()) return make_error(ErrorKind::kArgument, "no tariff coefficients");
  // МО 0 has a blank territory, which sorts ahead of every МО whose territory is known. The sort
  // is stable, so lines equal in both texts keep the order in which they were read.
  std::stable_sort(mos.begin(), mos.end(), [](const KftReportMo& a, const KftReportMo& b) {
    const std::string ka = text::upper(a.territory), kb = text::upper(b.territory);
    if (ka != kb) return ka < kb;
    return text::upper(a.name) < text::upper(b.name);
  });
  const reports::ColumnSet& set = tariff_coefficient_report_columns();
  std::vector<reports::Row> rows;
  for (const KftReportMo& mo : mos) {
    reports::Row row(set.columns.size());
    row[0] = xbase::Value(mo.territory);
    row[1] = xbase::Value(mo.name);
    for (const KftRow& r : mo.rows) {
      const int c = report_column(r);
      // A row that belongs to no column is dropped silently. If two rows of an МО give the same
      // column, the later one overwrites the earlier.
      if (c == 0) continue;
      // Must agree with the width given to column 13 in make_columns(); the other coefficient
      // columns use the default 6.
      const int width = c == 13 ? 5 : 6;
      row[static_cast<std::size_t>(c - 1)] = xbase::Value::number(r.koeff.value, width, 3);
    }
    rows.push_back(std::move(row));
  }
  const std::string title = str("Коэффициенты на тариф"_cp) + ", " + app::month_name(month) + " " +
                            std::to_string(year) + str(" г."_cp);
  reports::ColumnConditions conditions;
  // Zero-padded, so March 2015 is "201503" and compares correctly as text with the starting years
  // of the captions. The KFT key pads with blanks instead.
  conditions.period = xbase::strzero(year, 4) + xbase::strzero(month, 2);
  auto doc = reports::generate_table(title, set, conditions, std::move(rows));
  if (!doc) return doc.take_error();
  reports::TEXTDOC text;
  reports::FAADDTEXT(text, *doc);
  return text;
}

Result<std::vector<KftReportMo>> read_tariff_coefficients(storage::Workspace& ws, int year, int month) {
  storage::WorkArea* kft = ws.find("KFT");
  storage::WorkArea* lpu = ws.find("LPU");
  if (kft == nullptr || lpu == nullptr) return make_error(ErrorKind::kArgument, "KFT and LPU must be open");
  // The screen is started from a list that scopes LPU to its territory or
  // district: names and territories of the other МО would not be found.
  // The tables are read whole; the list gets its state back.
  reports::ReportTablesGuard whole_tables(ws);
  if (!whole_tables.status().ok()) return whole_tables.status().error();
  std::vector<KftReportMo> mos;
  // The month is padded with a blank as in index 1, so March 2015 is "2015 3"; a zero-padded month
  // would find nothing.
  const std::string prefix = xbase::str(year, 4) + xbase::str(month, 2);
  LORGIS_TRY(kft->set_order(1));
  LORGIS_TRY(kft->seek_key(prefix));
  while (!kft->eof()) {
    auto key = kft->current_key();
    if (!key) return key.take_error();
    // The first key outside the month ends the walk, which also covers a seek that did not land on
    // the month.
    if (key->compare(0, prefix.size(), prefix) != 0) break;
    const int mo = app::field_num(*kft, "NPPLPU");
    // Comparing with the last line alone is enough because NPPLPU follows the month in the key, so
    // the rows of one МО stand together. In another index order an МО would be split over several
    // lines.
    if (mos.empty() || mos.back().mo != mo) {
      KftReportMo line;
      line.mo = mo;
      if (mo == 0) {
        line.name = str("Все МО, кроме:"_cp);
      } else {
        auto name = app::SEEKLPU(*lpu, mo);
        auto ter = app::SEEKTER(*lpu, mo);
        // A lookup that yields nothing leaves the text blank; the МО still gets its line and its
        // coefficients.
        line.name = name ? std::string(xbase::alltrim(*name)) : std::string();
        line.territory = ter ? std::string(xbase::alltrim(ter->first)) : std::string();
      }
      mos.push_back(std::move(line));
    }
    KftRow row;
    row.place = app::field_num(*kft, "PLACE");
    row.purpose = app::field_text(*kft, "PURPOSE");
    row.tag = app::field_text(*kft, "PARAM_EX");
    row.care_type = app::field_num(*kft, "TYP_CARE");
    auto koeff = kft->get("KOEFF");
    if (!koeff) return koeff.take_error();
    row.koeff = koeff->number();
    mos.back().rows.push_back(std::move(row));
    LORGIS_TRY(kft->skip(1));
  }
  return mos;
}

Result<bool> write_tariff_coefficient_report(storage::Workspace& ws, int year, int month, const std::string& path) {
  auto mos = read_tariff_coefficients(ws, year, month);
  if (!mos) return mos.take_error();
  // Tested before the layout, because tariff_coefficient_report() answers an empty list with an
  // error, while here an empty month is an ordinary outcome.
  if (mos->empty()) return false;
  auto text = tariff_coefficient_report(year, month, std::move(*mos));
  if (!text) return text.take_error();
  LORGIS_TRY(reports::write_report_file(path, *text, reports::BoxScheme::kBoxDrawing));
  return true;
}

}  // namespace lorgis::editors
