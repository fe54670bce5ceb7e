// The hospital part of the settlement statement: one table per group of
// rows (round-the-clock, day care, high-tech, each kind of care paid over
// the basic programme), then the register of accounts per insurer.
#include <algorithm>
#include <set>

#include "import/statements/statement_columns.h"
#include "import/statements/statements.h"
#include "text/cp866.h"

namespace lorgis::import {

namespace {

namespace cols = statement_columns;

// Tests the first byte of the purpose, which is a whole letter in CP866. An empty purpose yields
// an empty substring and so counts as not day care.
bool day_care(const StatementRow& r) { return r.purpose.substr(0, 1) == std::string("Д"_cp); }

// The hospital group code G of a row.
std::string group_code(const StatementRow& r, const std::string& period) {
  // over_base takes precedence over hmp_id, so a high-tech row paid over the base is grouped by
  // its over-base kind. Codes are over_base plus one, 3 giving "4", except that from 2019
  // over_base 6 stays "6" and so shares a group with 5. The period is compared as text: "201901"
  // sorts after "2019", "201812" before it.
  if (r.hmp_id != 0 && r.over_base == 0) return "1";
  if (period >= "2019" && r.over_base == 6) return "6";
  if (r.over_base != 0) return std::to_string(r.over_base + 1);
  return "0";
}

std::string stay_word(bool day, std::string_view round, std::string_view daily) {
  return std::string(day ? daily : round);
}

// The title depends on the group, for some groups on the kind of stay, and for "6" on the period.
// A code without a branch gets the opening words alone.
std::string group_title(const std::string& g, bool day, const std::string& period) {
  std::string t = std::string("|Расчетная ведомость по "_cp);
  const std::string kc = stay_word(day, "круглосуточном"_cp, "дневном"_cp);
  if (g == "0") return t + stay_word(day, "круглосуточному"_cp, "дневному"_cp) + std::string(" стационару"_cp);
  if (g == "1") return t + std::string("оплате ВМП в "_cp) + kc + std::string(" стационаре"_cp);
  const std::string over("оплате стационарной МП сверх БП ОМС|"_cp);
  if (g == "2") return t + over + std::string("по профилю коек 'Инфекционные (ВИЧ)'"_cp);
  if (g == "3") return t + over + std::string("по профилю 'Медицинская реабилитация'"_cp);
  if (g == "4")
    return t + over +
           std::string("по профилям 'Cердечно-сосудистая хирургия' (плановая коронарография), "
                       "'Кардиологические' (плановая коронарография) за счет средств МБТ субъекта "_cp);
  if (g == "5")
    return t + std::string("оплате ВМП в "_cp) + kc +
           std::string(" стационаре сверх БП ОМС|по профилю 'сердечно-сосудистая хирургия' "
                       "за счет средств МБТ субъекта "_cp);
  if (g == "6") {
    if (period >= "2019") return t + over + std::string("по профилю 'Онкология'"_cp);
    return t + over +
           std::string("по профилю 'Кардиохирургические (при ИБС с проведением коронарошунтографии)' "
                       "за счет средств МБТ субъекта "_cp);
  }
  if (g == "11")
    return t + std::string("оплате МП в дневном стационаре сверх БП ОМС|по профилям 'Онкология', 'Радиология'"_cp);
  if (g == "13")
    return t + std::string("оплате МП в дневном стационаре сверх БП ОМС|по профилю 'Онкология' (лек.тер.ЗНО "
                           "(кроме лимф. и кров.тканей))"_cp);
  return t;
}

// The ranges include both ends and move with the model: 77 counts under models 11 and 12 but not
// 10, while 72 counts only under 10. 939 and 940 count under any model.
bool covid_case(const StatementRow& r) {
  if (r.purpose.substr(0, 1) != std::string("К"_cp)) return false;
  const int k = r.ksg_sluch;
  return (r.model_id >= 12 && k >= 77 && k <= 81) || k == 939 || k == 940 ||
         (r.model_id == 11 && k >= 73 && k <= 77) || (r.model_id == 10 && k >= 72 && k <= 76);
}

// Both sums include sumd1_v and differ only in the base, summa here and sum_k in s1. Code that
// needs the bare sum_k has to subtract sumd1_v again.
double s0(const StatementRow& r) { return r.summa + r.sumd1_v; }
double s1(const StatementRow& r) { return r.sum_k + r.sumd1_v; }

// col is the 1-based column number, usable directly because the values keep an unused element 0.
void put(std::vector<double>& v, int col, double amount) { add_money(v[static_cast<std::size_t>(col)], amount); }

// The columns of a slot k of an earlier treatment month, three wide from `first`.
int slot_column(const StatementRow& r, int first, int width) { return first + std::clamp(r.pr_nov, 0, 3) * width; }

// Adds one row into the 33 columns. last_percent_col belongs to the caller and lives as long as
// the table: a row whose pr is not among the listed percentages goes to the column of the last row
// that matched.
void round_the_clock_row(std::vector<double>& v, const StatementRow& r, int& last_percent_col) {
  static const int kPercents[] = {100, 85, 80, 70, 50, 40};
  const double t1 = r.tar1_s, t2 = r.tar2_s;
  if (r.place != 14) {
    int col = last_percent_col;
    // pr 80 is element 2 and so picks column 4; a following row with pr 90 finds no match and
    // lands in column 4 too. That makes the result depend on the order of the rows.
    for (int i = 0; i < 6; ++i)
      if (r.pr == kPercents[i]) col = 2 + i;
    last_percent_col = col;
    put(v, col, r.visit);
    put(v, 8, r.bed_care);
    put(v, 9, s0(r));
    put(v, 10, s1(r));
  } else {
    put(v, 11, r.bed_day);
    put(v, 12, r.summa);
    put(v, 13, s1(r));
  }
  // From here on both branches meet: columns 14 and 15 total the rows of every place, and column
  // 17 is column 15 plus column 16.
  put(v, 14, s0(r));
  put(v, 15, s1(r));
  put(v, 16, t1 + t2);
  put(v, 17, s1(r) + t1 + t2);
  put(v, 18, r.visit_stat);
  put(v, 19, r.bed_stat);
  put(v, 20, r.sumd1_v);
  if (r.earlier()) {
    // Four slots of three columns: pr_nov 2 starts at 27, and 3 or more starts at 30 and ends at
    // 32, just short of column 33. For place 14 the volume is bed days instead of visits.
    const int at = slot_column(r, 21, 3);
    put(v, at, r.place == 14 ? r.bed_day : r.visit);
    put(v, at + 1, s0(r) + t1);
    put(v, at + 2, s1(r) + t1);
  }
  if (covid_case(r)) put(v, 33, s1(r));
}

// Column 7 is the sum of columns 4, 5 and 6. The slots of earlier months start at 11, and the last
// one ends at 22, the final column of the set.
void day_care_row(std::vector<double>& v, const StatementRow& r) {
  const double d = r.sumd2_v, t1 = r.tar1_s;
  put(v, 2, r.bed_day);
  put(v, 3, s0(r));
  put(v, 4, s1(r));
  put(v, 5, d);
  put(v, 6, t1);
  put(v, 7, s1(r) + d + t1);
  put(v, 8, r.visit_stat);
  put(v, 9, r.bed_stat);
  put(v, 10, r.sumd1_v);
  if (r.earlier()) {
    const int at = slot_column(r, 11, 3);
    put(v, at, r.bed_day);
    put(v, at + 1, s0(r) + d);
    put(v, at + 2, s1(r) + d);
  }
}

void high_tech_row(std::vector<double>& v, const StatementRow& r, const std::string& g) {
  put(v, 2, r.place == 14 || day_care(r) ? r.bed_day : r.visit);
  put(v, 3, r.bed_care);
  // Group "1" shows sumd1_v separately in column 5, so it is taken out of column 4 and the two add
  // up to column 6. In other groups column 4 holds the full sum and column 5 receives nothing.
  put(v, 4, g == "1" ? s1(r) - r.sumd1_v : s1(r));
  if (g == "1") put(v, 5, r.sumd1_v);
  put(v, 6, s1(r));
  put(v, 7, r.visit_stat);
  put(v, 8, r.bed_stat);
  if (r.earlier()) {
    const int at = slot_column(r, 9, 2);
    put(v, at, r.place == 14 || day_care(r) ? r.bed_day : r.visit);
    put(v, at + 1, r.summa);
  }
}

// Spreads one row over the columns by group and stay, then adds the shared totals: column 20 is
// column 17 plus the tariff additions from column 18 for day care or 19 otherwise. sumd2_v counts
// only for day care.
void register_row(std::vector<double>& v, const StatementRow& r, const std::string& g) {
  const bool day = day_care(r);
  const double d = day ? r.sumd2_v : 0, t1 = r.tar1_s, t2 = r.tar2_s;
  if (g == "0") {
    put(v, r.place == 14 ? 3 : day ? 4 : 2, s1(r));
    if (day) put(v, 5, d);
  } else if (g == "1") {
    put(v, day ? 8 : 6, s1(r) - r.sumd1_v);
    put(v, day ? 9 : 7, r.sumd1_v);
  } else {
    const int code = std::stoi(g);
    // Codes 2 to 6 go to columns 10 to 14, and 7 and higher are held at 15, which 11 and 13 share.
    // Column 16 sums all over-base groups.
    put(v, code == 11 || code == 13 ? 15 : std::min(8 + code, 15), s1(r));
    put(v, 16, s1(r));
  }
  put(v, 17, s1(r) + d);
  if (day)
    put(v, 18, t1);
  else
    put(v, 19, t1 + t2);
  put(v, 20, s1(r) + d + t1 + t2);
  if (g == "0" || g == "1") put(v, 21, r.sumd1_v);
  // One column per slot: pr_nov 0 to 3 fills 22 to 25, leaving 26 to the next line.
  if (r.earlier()) put(v, 22 + std::clamp(r.pr_nov, 0, 3), s1(r) + d + t1 + t2);
  if (covid_case(r)) put(v, 26, s1(r));
}

// The register set of a statement: with at most one over-base group the
// over-base captions carry the spanning caption in front.
reports::ColumnSet register_set(int over_base_groups) {
  // Works on a copy, because the captions are changed for this statement while the shared set must
  // stay as it is.
  reports::ColumnSet set = cols::hospital_register();
  if (over_base_groups <= 1)
    for (int c = 10; c <= 15; ++c)
      for (reports::PeriodText& t : set.columns[static_cast<std::size_t>(c - 1)].caption)
        t.text = std::string("МП сверх|БП ОМС|"_cp) + t.text;
  return set;
}

}  // namespace

// Sorts the rows so that each table's rows lie together, builds the tables one after another, and
// meanwhile collects all of them in reg, which is printed last.
Status hospital_tables(StatementDocument& doc, const std::vector<StatementRow>& rows, const StatementInput& in) {
  struct Keyed {
    std::string order;
    const StatementRow* row;
  };
  std::vector<Keyed> ordered;
  for (const StatementRow& r : rows) {
    // Rows with detail 3 sort to the end, where the loop below stops. The blank in front of a
    // one-digit over_base makes " 2" sort before "10" as text. A day-care row with detail 0,
    // over_base 2 and no hmp_id gets "0 201".
    std::string key = std::string(r.detail == 3 ? "3" : "0") + (r.over_base < 10 ? " " : "") +
                      std::to_string(r.over_base) + (r.hmp_id == 0 ? "0" : "1") + (day_care(r) ? "1" : "0");
    ordered.push_back({std::move(key), &r});
  }
  // Stability keeps the record order within a key, which round_the_clock_row depends on for its
  // carried column.
  std::stable_sort(ordered.begin(), ordered.end(), [](const Keyed& a, const Keyed& b) { return a.order < b.order; });
  reports::ColumnConditions c{in.period, {}};
  if (in.LTAR1_S || in.LTAR2_S) c.flags.insert(cols::kExtra);
  reports::ColumnConditions day_c{in.period, {}};
  if (in.LSUM_DOP || in.LTAR1_S) day_c.flags.insert(cols::kExtra);
  InsurerRows reg(26);
  std::set<std::string> over_base_groups;
  std::size_t i = 0;
  // Each pass builds one table. The inner loop moves i, and its first row matches g and day by
  // construction, so every pass advances.
  while (i < ordered.size() && ordered[i].row->detail != 3) {
    const std::string g = group_code(*ordered[i].row, in.period);
    const bool day = day_care(*ordered[i].row);
    const reports::ColumnSet& set = g != "0" ? cols::high_tech() : day ? cols::day_care() : cols::round_the_clock();
    InsurerRows table(static_cast<int>(set.columns.size()));
    int last_percent = 2;
    for (; i < ordered.size(); ++i) {
      const StatementRow& r = *ordered[i].row;
      if (r.detail == 3 || group_code(r, in.period) != g || day_care(r) != day) break;
      // Rows without any volume, and those of the two nppdoctor codes below, are left out of the
      // table and of the register alike.
      if (r.bed_day == 0 && r.bed_stat == 0 && r.bed_care == 0 && r.visit == 0) continue;
      if (r.nppdoctor == 1242 || r.nppdoctor == 1503) continue;
      // Collects every group except "0" and "1"; the set counts a group once even when it yields
      // both a day-care and another table.
      if (g > "1" || g.size() > 1) over_base_groups.insert(g);
      std::vector<double>& v = table.of(r);
      if (g != "0")
        high_tech_row(v, r, g);
      else if (day)
        day_care_row(v, r);
      else
        round_the_clock_row(v, r, last_percent);
      // The register takes only rows with a nonzero s1, whereas the table has already listed the
      // pair through table.of even when its sums are zero.
      if (s1(r) != 0) register_row(reg.of(r), r, g);
    }
    // A group whose rows were all skipped leaves the table empty and prints nothing, not even its
    // title.
    if (!table.empty())
      LORGIS_TRY(doc.add_table(group_title(g, day, in.period), set, day ? day_c : c, table.FILLPRN633(set, in.names)));
  }
  if (reg.empty()) return ok_status();
  // The number of over-base groups is known only after all tables are built, so the captions and
  // the kManyOverBase flag are settled here.
  reports::ColumnSet set = register_set(static_cast<int>(over_base_groups.size()));
  if (over_base_groups.size() > 1) c.flags.insert(cols::kManyOverBase);
  return doc.add_table("|Реестр счетов по оплате мед.услуг в стационаре"_cp, set, c, reg.FILLPRN633(set, in.names));
}

}  // namespace lorgis::import
