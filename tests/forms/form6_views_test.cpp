// Form 6 breakdown views: sections of fund-holders split in three blocks,
// one row per key served by its own insurer, the insurer rows under
// "-По СМП", the grand total, and the table totals counting each value once.
#include <gtest/gtest.h>

#include "forms/form6/form6_columns.h"
#include "forms/form6/form6_rows.h"
#include "forms/form6/form6_views.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

// Names are held in code page 866, so the UTF-8 literals of these tests are converted here first.
// Comparing a line's name with a literal needs text::to_utf8 on the way back, as names() does.
std::string cp(const char* utf8) { return text::from_utf8(utf8); }

// Values are in hundredths: 500 here is printed as 5, as TextLinesAreLaidOutAsText checks. Column
// 31 gets ten times the value of column 2, so a view that took its figures from the wrong column
// would miss the totals expected below.
Form6Row row(int mo, const char* mo_name, const char* group, int insurer, const char* key, Cents visits) {
  Form6Row r(40);
  r.mo_code = mo;
  r.name = cp(mo_name);
  r.group_code = group;
  r.group_label = form6_group(std::string(group) == "1", 1).label;
  r.insurer_code = insurer;
  // Insurer 0 stands for the uninsured and is named without a number; any other code gives a name
  // such as "СМО 3".
  r.insurer = insurer == 0 ? cp("Незастрахованные") : cp("СМО ") + std::to_string(insurer);
  r.financing_key = key;
  r.financing_name = cp("Договор ") + key;
  r.add(2, visits);
  r.add(31, visits * 10);
  return r;
}

ViewSettings settings(int year = 2020) {
  ViewSettings s;
  s.kind = kF6Hospital;
  s.year = year;
  s.cells = 40;
  return s;
}

std::vector<std::string> names(const std::vector<ViewLine>& lines) {
  std::vector<std::string> out;
  // Empty is tested before dashes, and dashes before the name. A blank line, whose figures are
  // left out, still gives its name here, so the tests check `blank` separately.
  for (const ViewLine& l : lines) out.push_back(l.empty ? "" : l.dashes ? "---" : text::to_utf8(l.name));
  return out;
}

// The column-2 total the generator would print: numbers of lines not turned to text.
Cents printed_total(const std::vector<ViewLine>& lines) {
  Cents sum = 0;
  // Totals repeated as text must not be added again. In the by-key view below, 500 and 100 show up
  // in the key rows and once more in the totals, yet the sum has to stay 600.
  for (const ViewLine& l : lines)
    if (!l.text && !l.blank && !l.empty && !l.dashes) sum += l.cells[0];
  return sum;
}

// Provider 201 has a row in group "1" as well as "2", so its section and the territory total are
// split in blocks. Provider 202 has group "2" alone and stays a single line. The sum is 500 + 200
// + 100 = 800, though the blocks and the territory section show these values again.
TEST(Form6Views, FundHolderSectionSplitsInThreeBlocks) {
  std::vector<Form6Row> rows{row(201, "Поликлиника", "1", 3, " 3_1_ 3", 500),
                             row(201, "Поликлиника", "2", 3, " 3_1_ 3", 200),
                             row(202, "Амбулатория", "2", 5, " 5_1_ 5", 100)};
  const auto lines = FILLPRNLPU(622, settings(), rows);
  EXPECT_EQ(names(lines), (std::vector<std::string>{
                              "Поликлиника", "", " -МО-Фондодержатель", "", " -МО-Исполнитель", "",
                              " -Итого по Мед.орг.", "", "Амбулатория", "", "---", "", "Всего по территории", "",
                              " -МО-Фондодержатель", "", " -МО-Исполнитель", "", " -Итого по Мед.орг."}));
  EXPECT_EQ(printed_total(lines), 800);
}

// With no row of group "1" nothing is split. The same two rows then give three lines by 622, with
// no territory section, while 632 adds the keys of both providers again under the territory
// heading.
TEST(Form6Views, WithoutSplitNoGrandTotalBy622) {
  std::vector<Form6Row> rows{row(201, "Поликлиника", "2", 3, " 3_1_ 3", 500),
                             row(202, "Амбулатория", "2", 5, " 5_1_ 5", 100)};
  const auto lines = FILLPRNLPU(622, settings(), rows);
  EXPECT_EQ(names(lines), (std::vector<std::string>{"Поликлиника", "", "Амбулатория"}));
  EXPECT_EQ(printed_total(lines), 600);
  // By key: a total row in text above the key rows, and a grand total.
  const auto by_key = FILLPRNLPU(632, settings(), rows);
  EXPECT_EQ(names(by_key), (std::vector<std::string>{"Поликлиника", "-Договор  3_1_ 3", "", "---", "", "Амбулатория",
                                                     "-Договор  5_1_ 5", "", "---", "", "Всего по территории",
                                                     "-Договор  3_1_ 3", "-Договор  5_1_ 5"}));
  EXPECT_EQ(printed_total(by_key), 600);
}

// The digit that opens a key is matched with the insurer of the row. Key " 5_1_ 5" is served by
// insurer 5 alone and takes one line; key " 3_1_ 3" is served by 3 and 5 and gets a line for both
// under it. The printed sum is 500 + 100 + 70 = 670.
TEST(Form6Views, KeyOfItsOwnInsurerShowsOneRow) {
  std::vector<Form6Row> rows{row(201, "Поликлиника", "2", 3, " 3_1_ 3", 500),
                             row(201, "Поликлиника", "2", 5, " 3_1_ 3", 100),
                             row(201, "Поликлиника", "2", 5, " 5_1_ 5", 70)};
  ViewSettings s = settings();
  s.one_mo = true;
  const auto lines = FILLPRNLPU(633, s, rows);
  EXPECT_EQ(names(lines), (std::vector<std::string>{"Поликлиника", "-Договор  3_1_ 3", " СМО 3", " СМО 5",
                                                    "-Договор  5_1_ 5"}));
  EXPECT_EQ(printed_total(lines), 670);
  std::vector<Form6Row> foreign{row(201, "Поликлиника", "2", 5, " 3_1_ 3", 100)};
  const auto other = FILLPRNLPU(633, s, foreign);
  EXPECT_EQ(names(other), (std::vector<std::string>{"Поликлиника", "-Договор  3_1_ 3", " СМО 5"}));
  // The key is served by one insurer, but not its own, so the insurer row stays and carries the
  // 100. The key line above keeps its name and leaves its figures out; otherwise the value would
  // show twice.
  EXPECT_TRUE(other[1].blank);
  EXPECT_EQ(printed_total(other), 100);
}

// Three rows share the key "-1" and differ in the insurer. Insurers 3 and 5 are gathered under one
// heading, while the uninsured keep a dash and stand level with that heading.
TEST(Form6Views, InsurersUnderOneLine) {
  std::vector<Form6Row> rows{row(201, "Поликлиника", "2", 3, "-1", 500), row(201, "Поликлиника", "2", 5, "-1", 100),
                             row(201, "Поликлиника", "2", 0, "-1", 70)};
  ViewSettings s = settings();
  s.one_mo = true;
  s.name_width = 20;
  auto lines = FILLPRNLPU(623, s, rows);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(text::to_utf8(lines[1].name), "-По СМП");
  // The name is padded to name_width: six characters and fourteen blanks make 20.
  EXPECT_EQ(text::to_utf8(lines[2].name), " СМО 3              ");
  EXPECT_EQ(text::to_utf8(lines[4].name), "-Незастрахованные   ");
  EXPECT_EQ(printed_total(lines), 670);
  // Without insurer 5 a single insurer is left, so the "-По СМП" heading goes and "СМО 3" takes
  // the dash itself.
  rows.erase(rows.begin() + 1);
  lines = FILLPRNLPU(623, s, rows);
  EXPECT_EQ(names(lines), (std::vector<std::string>{"Поликлиника", "-СМО 3", "-Незастрахованные   "}));
  rows.pop_back();
  lines = FILLPRNLPU(623, s, rows);
  EXPECT_TRUE(lines[0].blank);  // a single detail row: the total is left empty
}

TEST(Form6Views, ContractViewsAndIdentification) {
  std::vector<Form6Row> rows{row(201, "Поликлиника", "2", 3, " 3_1_ 3", 500),
                             row(202, "Амбулатория", "2", 3, " 3_1_ 3", 100)};
  // FILLPRNSMO is given rows already sorted by contract. Both rows share one contract, and the
  // expected lines run by name, not by code: 202 stands before 201.
  sort_by_contract(rows);
  auto lines = FILLPRNSMO(612, settings(), rows);
  EXPECT_EQ(names(lines), (std::vector<std::string>{"Договор  3_1_ 3", "-Амбулатория", "-Поликлиника", "", "---", "",
                                                    "Всего по территории", "-Амбулатория", "-Поликлиника"}));
  EXPECT_EQ(printed_total(lines), 600);
  // The dates are year, month, day as digits; "20100201" has to come out as "-Февраль, 2010г".
  // Both fall in the year passed to settings().
  rows[0].date_lech = "20100201";
  rows[1].date_lech = "20100301";
  lines = FILLID622(settings(2010), rows);
  EXPECT_EQ(names(lines), (std::vector<std::string>{"-Февраль, 2010г", "-Март, 2010г"}));
}

// Group comes before key: the row of group "1" leads although its key " 5_1_ 5" is not the lowest.
// Within group "2" the keys run 3, 5, "-1". The leading blank of a key matters, since in a plain
// byte comparison it sorts before the minus sign.
TEST(Form6Views, SortKeysPutTheFundFirstAndTheUnfinancedLast) {
  std::vector<Form6Row> rows{row(1, "A", "2", 5, " 5_1_ 5", 1), row(1, "A", "2", 3, " 3_1_ 3", 1),
                             row(1, "A", "2", 0, "-1", 1), row(1, "A", "1", 5, " 5_1_ 5", 1)};
  sort_mo_rows(rows, 1);
  EXPECT_EQ(rows[0].group_code, "1");
  EXPECT_EQ(rows[1].financing_key, " 3_1_ 3");
  EXPECT_EQ(rows[2].financing_key, " 5_1_ 5");
  EXPECT_EQ(rows[3].financing_key, "-1");
}

TEST(Form6Views, TextLinesAreLaidOutAsText) {
  Form6Setup st;
  st.c.VID = kF6Hospital;
  st.year = 2020;
  // The column set and the view settings must agree on kind and year; here both are kF6Hospital
  // and 2020.
  const auto set = form6_columns(st);
  std::vector<Form6Row> rows{row(201, "Поликлиника", "2", 3, " 3_1_ 3", 500)};
  ViewSettings s = settings();
  s.one_mo = true;
  const auto out = view_rows(FILLPRNLPU(632, s, rows), set);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(out[0][1].is_string());
  // The provider line holds its total as text, 500 hundredths as "5", while the key line below
  // keeps a number. That is what lets table totals take the value from the key line alone.
  EXPECT_EQ(out[0][1].str(), "5");
  EXPECT_TRUE(out[1][1].is_number());
}

}  // namespace
}  // namespace lorgis::forms

namespace lorgis::forms {
namespace {

TEST(Form6OtherTerritoryViews, BySettlementAndByContract) {
  // Builds on row() with group "2" and insurer 0, then adds the settlement. Provider 201 is given
  // in two settlements below, which tells the views by settlement from those by provider.
  auto ext = [](int mo, const char* name, const char* place, const char* code, const char* key, Cents v) {
    Form6Row r = row(mo, name, "2", 0, key, v);
    r.settlement = cp(place);
    r.settlement_code = code;
    return r;
  };
  std::vector<Form6Row> rows{ext(101, "Больница", "Город", "0001", " 3_1_ 3", 10),
                             ext(201, "Поликлиника", "Город", "0001", " 3_1_ 3", 20),
                             ext(201, "Поликлиника", "Район", "0002", " 3_1_ 3", 5)};
  ViewSettings s = settings();
  auto lines = form6_ext::FILLPRN612(s, rows, true);
  EXPECT_EQ(names(lines), (std::vector<std::string>{"", "-Город", "", "Больница", "Поликлиника", "", "-Район", "",
                                                    "Поликлиника"}));
  EXPECT_TRUE(lines[6].blank);  // one МО: the section row is left empty
  EXPECT_EQ(printed_total(lines), 35);
  lines = form6_ext::FILLPRN614(s, rows);
  EXPECT_EQ(names(lines), (std::vector<std::string>{"", "-Договор  3_1_ 3", "", "Город                    ",
                                                    "Район                    "}));
  EXPECT_EQ(printed_total(lines), 35);
  // Provider 201 has rows of 20 in one settlement and 5 in the other, but gets a single line here,
  // as each settlement does in the view after it.
  EXPECT_EQ(names(form6_ext::FILLPRN622(s, rows)), (std::vector<std::string>{"Больница", "Поликлиника"}));
  EXPECT_EQ(names(form6_ext::FILLPRN611(s, rows, true)), (std::vector<std::string>{"Город", "Район"}));
}

}  // namespace
}  // namespace lorgis::forms
