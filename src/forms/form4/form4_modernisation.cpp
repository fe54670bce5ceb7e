// The modernisation programme's tables of form 4: where a counted slot
// adds, and how the tables print.
#include "forms/form4/form4_modernisation.h"

#include <algorithm>
#include <vector>

#include "forms/form4/form4_columns.h"
#include "forms/form4/form4_rows.h"
#include "forms/road/report_run.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

using S = std::string;
using form4_columns::col;
using form4_columns::group;
using form4_columns::ratio;

// The order groups of the polyclinic rows: the other specialities, the
// 14-year-olds, their total, the crisis centre, its total.
constexpr char kOthers = '0', kTeenagers = '1', kTeenagersTotal = '2', kCrisisCentre = '3', kCrisisCentreTotal = '4';

// The result becomes the first character of the row key's extra part, and POLPM sorts by it. Codes
// next to the ranges, such as 1404 or 1413, fall to the other specialities.
char order_group(int speciality) {
  if (speciality >= 1400 && speciality <= 1403) return kTeenagers;
  if (speciality == 1414 || speciality == 1415) return kCrisisCentre;
  return kOthers;
}

// Rows and totals are both filled here, so column 6 always equals 4 plus 5. One visit with 50000
// and 25000 kopecks puts 75000 in column 6, and the ratio in column 7 shows 750 roubles a visit.
void add_visit_cells(SectionRow& row, const ModernisationVisit& v) {
  row.add(3, v.n);
  row.add(4, v.federal);
  row.add(5, v.fund);
  row.add(6, v.federal + v.fund);
}

// The standard's name is kept padded at the head of the key's own part,
// so that the keys sort by it; its number and model follow.
constexpr std::size_t kStandardNameWidth = 120;

}  // namespace

void add_modernisation_visit(SectionRows& rows, const ModernisationVisit& v) {
  // The group decides both the key and whether a total row is fed. Speciality 1401 gets the extra
  // part "11401"; without by_speciality the other specialities all share the key whose extra part
  // is "0". The code within the key keeps two specialities of the same name apart.
  const char g = order_group(v.speciality);
  const bool own_row = g != kOthers || v.by_speciality;
  const SectionKey key = own_row ? SectionKey{v.name, S(v.typed == 1 ? "дет"_cp : "взр"_cp), 0,
                                              S(1, g) + xbase::str(v.speciality, 4, 0)}
                                 : SectionKey{S("Врачи-специалисты"_cp), "   ", 0, S(1, kOthers)};
  add_visit_cells(rows.at(key), v);
  // The other specialities have no total row, so their visit is added once only.
  if (g == kOthers) return;
  // The total's extra part is the bare group character, one above that of its rows, which places
  // it directly after them: '1' then '2', '3' then '4'.
  const SectionKey total = g == kTeenagers
                               ? SectionKey{S("ИТОГО по диспансеризации 14-х подростков"_cp), "", 0,
                                            S(1, kTeenagersTotal)}
                               : SectionKey{S("ИТОГО по Центру кризисной беременности"_cp), "", 0,
                                            S(1, kCrisisCentreTotal)};
  SectionRow& t = rows.at(total);
  t.detail = true;  // printed as text: its rows are in the totals line already
  add_visit_cells(t, v);
}

const reports::ColumnSet& modernisation_visit_columns() {
  static const reports::ColumnSet set = [] {
    reports::ColumnSet s;
    // Columns 3 to 6 are the cells add_visit_cells fills, and the last column divides 6 by 3.
    // Moving a column means changing the routing, the ratio and the group together.
    s.columns = {col("", 40, 0, ""),
                 col("Тип"_cp, 3, 0, ""),
                 col("Кол-во|посещ."_cp, 6, 0, "ZTD"),
                 col("ФФОМС"_cp, 6, 2, "ZT"),
                 col("ГЛАВФОНД"_cp, 6, 2, "ZT"),
                 col("Всего"_cp, 6, 2, "ZT"),
                 ratio("Cр.|ст-ть|посещ."_cp, 6, 6, 3)};
    s.top = {group("Сумма по доп.тарифу"_cp, 4, 6)};
    return s;
  }();
  return set;
}

Result<int> POLPM(Sheet& sheet, int width, const SectionRows& rows, const std::string& period,
                  reports::ReportProgress* progress) {
  std::vector<SectionKey> keys;
  for (const auto& entry : rows.rows()) keys.push_back(entry.first);
  // The group comes first, then the name, then the type. Padding the name to 50 keeps the fields
  // aligned; otherwise the type of a short name would be compared with the letters of a longer
  // one.
  auto order = [](const SectionKey& k) {
    return k.extra.substr(0, 1) + xbase::padr(k.name, 50) + k.type;
  };
  // Keys alike in group, name and type, such as two codes under one name, keep the order they had
  // in the rows.
  std::stable_sort(keys.begin(), keys.end(),
                   [&](const SectionKey& a, const SectionKey& b) { return order(a) < order(b); });
  std::vector<reports::Row> out;
  for (const SectionKey& k : keys) out.push_back(section_row(modernisation_visit_columns(), k, rows.rows().at(k), 2));
  reports::GeneratorOptions options;
  options.number_columns = false;
  return append_table(sheet, width, " |АПМП"_cp, modernisation_visit_columns(),
                      S("Наименование тарифа"_cp), {period, {}}, std::move(out), progress, options);
}

SectionKey standard_of_care_key(const std::string& speciality, const std::string& type, int mes_id, int model,
                                const std::string& mes_name) {
  // The extra part is three fixed fields: 120 characters of name, 8 of number and 8 of model.
  // Standards with the same name therefore remain separate rows as long as number or model
  // differs, and standard_of_care_name can cut the name off by position.
  return SectionKey{speciality, type, 0,
                    xbase::padr(mes_name, kStandardNameWidth) + xbase::str(mes_id, 8, 0) + xbase::str(model, 8, 0)};
}

std::string standard_of_care_name(const SectionKey& key) {
  return S(xbase::rtrim(key.extra.substr(0, std::min(key.extra.size(), kStandardNameWidth))));
}

// Only the statistical bed-days are shown in this table, so `d` and `ns` go to no cell. Columns 9
// and 10 are ratios of the set and receive nothing here.
void add_standard_round_the_clock(SectionRow& row, const StandardOfCareValues& v) {
  row.add(4, v.n);
  row.add(5, v.ds);
  row.add(6, v.federal);
  row.add(7, v.fund);
  row.add(8, v.federal + v.fund);
}

// In reanimation rows the bed-days hold the patients and the count the days.
void add_standard_reanimation(SectionRow& row, const StandardOfCareValues& v) {
  // Five days of one patient arrive as n = 5 and d = 1, giving 1 in column 4 and 5 in column 5; a
  // sum of 10000 roubles then prints as 10000 per patient and 2000 per day.
  row.add(4, v.d);
  row.add(5, v.n);
  row.add(6, v.federal);
  row.add(7, v.fund);
  row.add(8, v.federal + v.fund);
  row.add(11, v.ns);
  row.add(12, v.ds);
}

namespace {

// The columns both tables share, the speciality's two only when every
// speciality is shown.
reports::ColumnSet standard_columns(int count_width, std::string_view days, std::string_view day_price) {
  reports::ColumnSet s;
  // The two optional columns still count in the numbering: the ratios and the group below use 4 to
  // 8 whether or not "viewspec" is set.
  reports::ColumnDef name = col("", 20, 0, "");
  name.present_when = "viewspec";
  reports::ColumnDef type = col("Тип"_cp, 3, 0, "");
  type.present_when = "viewspec";
  s.columns = {name,
               type,
               col("Наименование МЭС"_cp, 20, 0, ""),
               col("Кол-во"_cp, count_width, 0, "ZT"),
               col(days, 6, 0, "ZT"),
               col("ФФОМС"_cp, 5, 2, "ZT"),
               col("ГЛАВФОНД"_cp, 5, 2, "ZT"),
               col("Всего"_cp, 5, 2, "ZT"),
               ratio("Ст-ть 1|пролеч."_cp, 7, 8, 4),
               ratio(day_price, 7, 8, 5)};
  s.top = {group("Сумма"_cp, 6, 8)};
  return s;
}

// The rows in print order; with the breakdown by territory each row is
// followed by its territories as text, named in the standard's column.
std::vector<reports::Row> standard_rows(const reports::ColumnSet& set, const SectionRows& rows, int vidrazr) {
  // The rows are taken in key order without sorting: speciality and type come first, then the
  // standard's name at the head of the extra part.
  std::vector<RowGroup> groups;
  for (const auto& [key, row] : rows.rows()) {
    RowGroup g{section_row(set, key, row), {}};
    // Row indexes count from 0, so index 2 is column 3, the standard's name, which lies in the
    // key's extra part and has to be set by hand.
    g.total[2] = xbase::Value(standard_of_care_name(key));
    if (vidrazr == 2)
      for (const auto& [code, sub] : row.subrows) {
        // The empty key leaves the speciality blank on a territory line; its label goes into the
        // standard's column.
        reports::Row r = section_row(set, SectionKey{}, sub);
        r[2] = xbase::Value(sub.label);
        g.details.push_back(std::move(r));
      }
    groups.push_back(std::move(g));
  }
  if (vidrazr != 2) {
    std::vector<reports::Row> out;
    for (RowGroup& g : groups) out.push_back(std::move(g.total));
    return out;
  }
  std::vector<reports::REPCOL> cols(set.columns.size());
  for (std::size_t i = 0; i < cols.size(); ++i) cols[i].decimals = set.columns[i].decimals;
  return FSV4E_1(groups, cols, 3, 4);
}

}  // namespace

const reports::ColumnSet& standard_round_the_clock_columns() {
  static const reports::ColumnSet set = standard_columns(6, "К/дни|(стат)"_cp, "Ст-ть 1|к/дня|(стат)"_cp);
  return set;
}

const reports::ColumnSet& standard_reanimation_columns() {
  static const reports::ColumnSet set = [] {
    // The two statistical columns are appended after the ratios, as 11 and 12, so the numbers of
    // the shared columns hold for both tables.
    reports::ColumnSet s = standard_columns(7, "К/дни"_cp, "Ст-ть 1|к/дня"_cp);
    s.columns.push_back(col("Кол-во|(стат)"_cp, 7, 0, "ZT"));
    s.columns.push_back(col("К/дни|(стат)"_cp, 6, 0, "ZT"));
    return s;
  }();
  return set;
}

Result<int> STACMDR(Sheet& sheet, int width, const SectionRows& round_the_clock, const SectionRows& reanimation,
                    bool by_speciality, int vidrazr, const std::string& period) {
  reports::ColumnConditions conditions{period, {}};
  // Without this flag the speciality and type are hidden, so the keys must have been made with
  // both empty; otherwise one standard would print on several lines that look alike.
  if (by_speciality) conditions.flags.insert("viewspec");
  reports::GeneratorOptions options;
  options.number_columns = false;
  auto w = append_table(sheet, width, " |Круглосуточный стационар"_cp, standard_round_the_clock_columns(),
                        S("Профиль коек"_cp), conditions,
                        standard_rows(standard_round_the_clock_columns(), round_the_clock, vidrazr), nullptr,
                        options);
  // A failed first table ends the run before the second; otherwise its width is carried into the
  // next call, so the final result covers both.
  if (!w) return w;
  return append_table(sheet, *w, " |Реанимация"_cp, standard_reanimation_columns(), S("Профиль коек"_cp),
                      conditions, standard_rows(standard_reanimation_columns(), reanimation, vidrazr), nullptr,
                      options);
}

}  // namespace lorgis::forms
