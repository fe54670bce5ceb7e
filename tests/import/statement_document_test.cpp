// Statement tables: the column sets of the statements as the Parts count
// them, the shaping of insurer rows into groups by financing insurer, and
// the column-set model's conditions.
#include <gtest/gtest.h>

#include "import/statements/statement_columns.h"
#include "import/statements/statement_document.h"
#include "import/statements/statement_header.h"
#include "import/statements/statements.h"
#include "reports/column_set.h"
#include "text/cp866.h"

namespace lorgis::import {
namespace {

namespace cols = statement_columns;

// Each set is paired with the number of columns it must have, so adding or dropping a column fails
// here until its number is changed too.
TEST(StatementColumns, EverySetHasItsColumns) {
  const std::pair<const reports::ColumnSet*, std::size_t> sets[] = {
      {&cols::polyclinic(), 66},          {&cols::dentistry(), 28},         {&cols::round_the_clock(), 33},
      {&cols::day_care(), 22},            {&cols::high_tech(), 16},         {&cols::polyclinic_register(), 28},
      {&cols::hospital_register(), 26},   {&cols::per_capita(), 11},        {&cols::fund_holder_executor(), 11},
      {&cols::fund_holder_total(), 3},    {&cols::paraclinic_table(), 10}, {&cols::paraclinic_register(), 15},
      {&cols::ambulance_per_capita(), 7}, {&cols::ambulance_calls(), 5},   {&cols::ambulance_volumes(), 10},
      {&cols::evacuation_volumes(), 5}};
  for (const auto& [set, n] : sets) {
    EXPECT_EQ(set->columns.size(), n);
    EXPECT_TRUE(set->columns[0].fixed && !set->columns[0].total);
    // A group's last column counts from 1 and is included, so it may equal n: a group from 2 to 4
    // ends on the last column of a set of four.
    for (const auto& g : set->top) EXPECT_LE(static_cast<std::size_t>(g.last), n);
  }
}

// Leaves `fixed`, `total` and `present_when` at the defaults of ColumnDef; a test that depends on
// them sets them itself.
reports::ColumnDef col(reports::VariantText caption, int width, int decimals = 0) {
  reports::ColumnDef d;
  d.caption = std::move(caption);
  d.width = width;
  d.decimals = decimals;
  return d;
}

StatementRow row(const char* smofin, int insurer, const char* name, double sum) {
  StatementRow r;
  r.smofin = smofin;
  r.nppsmo = insurer;
  r.smo_name = name;
  r.sum_k = sum;
  return r;
}

// Runs rows through InsurerRows with one name column and one sum column. Rows of the same insurer
// under the same financing key add up in one line, and the order of the result is that of
// FILLPRN633.
std::vector<reports::Row> shaped(const std::vector<StatementRow>& rows) {
  reports::ColumnSet set;
  set.columns = {col(reports::always("N"), 10), col(reports::always("S"), 7, 2)};
  InsurerRows t(2);
  // The sum is added at index 2, counted from 1; in the shaped rows the same column is cell [1].
  for (const StatementRow& r : rows) add_money(t.of(r)[2], r.sum_k);
  StatementNames names;
  // The made-up name repeats the key it was asked for, so the expected texts show which key
  // reached the lookup.
  names.financing_name = [](const std::string& key) { return "F" + key; };
  return t.FILLPRN633(set, names);
}

TEST(InsurerRows, GroupsByFinancingInsurer) {
  // One insurer that is the financing insurer: the group row keeps the sums, no detail.
  auto one = shaped({row(" 3_2_ 3", 3, "A", 10.5), row(" 3_2_ 3", 3, "A", 1)});
  // ASSERT rather than EXPECT, because the next lines index into the rows and must not run on a
  // shorter result.
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0][0].str().substr(0, 9), " - F3_2_ ");
  EXPECT_DOUBLE_EQ(one[0][1].num(), 11.5);
  // A three-digit financing insurer is read up to the separator.
  EXPECT_EQ(shaped({row("101_2_ 1", 101, "A", 1)}).size(), 1u);
  // One other insurer: the group row's values are blanked.
  auto other = shaped({row(" 3_2_ 3", 4, "B", 2)});
  // The key names insurer 3 as the financing one and the row belongs to insurer 4, so a detail row
  // for B follows the group row.
  ASSERT_EQ(other.size(), 2u);
  EXPECT_FALSE(other[0][1].is_number());
  EXPECT_EQ(other[1][0].str().substr(0, 4), "   B");
  // Several insurers: the group row's values become text, the unfinanced
  // key "-1" comes first, groups are parted by an empty row.
  auto many = shaped({row(" 3_2_ 3", 3, "A", 1.25), row(" 3_2_ 3", 4, "B", 2), row("-1", 0, "U", 3)});
  // The six rows are the group "-1", its insurer U, the empty row, the group of insurer 3, then A
  // and B. Plain byte order would put " 3_2_ 3" first, since a blank sorts before "-", so the
  // leading place of "-1" is a rule of its own.
  ASSERT_EQ(many.size(), 6u);
  EXPECT_EQ(many[0][0].str().substr(0, 5), " - F-");
  EXPECT_EQ(many[2][0].str(), "");
  // 1.25 of A and 2 of B make 3.25, here held as text.
  EXPECT_EQ(many[3][1].str(), "3.25");
}

TEST(ColumnSet, AbsentColumnsLeaveRowsAndGroupsAndCaptionsFollowThePeriod) {
  reports::ColumnSet set;
  reports::ColumnDef name = col(reports::always("N"), 4);
  name.fixed = true;
  name.total = false;
  reports::ColumnDef a = col(reports::always("A"), 4);
  a.fixed = true;
  reports::ColumnDef b = col(reports::always("B"), 4);
  b.fixed = true;
  // The column is there only when the options passed with the period name "extra": the first table
  // below is made without it, the second with it.
  b.present_when = "extra";
  // A caption variant holds from its period on: 202312 still takes C1, 202412 takes C2.
  reports::ColumnDef c = col({{"", "C1"}, {"2024", "C2"}}, 4);
  c.fixed = true;
  set.columns = {name, a, b, c};
  // The group spans A, B and C by their places in the full set; when B is absent the group has to
  // shrink with it.
  set.top = {reports::GroupDef{reports::always("G"), 2, 4, {}}};
  // A row carries a value for each column of the full set, the absent one included; generate_table
  // drops the value together with its column.
  std::vector<reports::Row> rows = {{xbase::Value("x"), xbase::Value(1.0), xbase::Value(2.0), xbase::Value(3.0)}};
  auto without = reports::generate_table("T", set, {"202412", {}}, rows, {});
  ASSERT_TRUE(without.ok());
  EXPECT_EQ(without->widths.size(), 3u);
  auto with = reports::generate_table("T", set, {"202312", {"extra"}}, rows, {});
  ASSERT_TRUE(with.ok());
  EXPECT_EQ(with->widths.size(), 4u);
  std::string head;
  for (const auto& l : with->head) head += l;
  EXPECT_NE(head.find("C1"), std::string::npos);
  for (const auto& l : without->head) head += l;
  EXPECT_NE(head.find("C2"), std::string::npos);
}

// A hospital row of an insurer with a sum and bed days.
StatementRow stay_row(int over_base, int specialty, double sum, int detail = 0) {
  // Insurer 1 is also the financing insurer in the key, so these rows form a group without detail
  // rows.
  StatementRow r = row(" 1_2_ 1", 1, "A", sum);
  r.place = 5;
  // Statement texts are held in CP866 while this source is UTF-8, hence the `_cp` literal.
  r.purpose = std::string("К"_cp);
  r.over_base = over_base;
  r.nppdoctor = specialty;
  r.visit = 1;
  r.bed_stat = 5;
  r.pr = 100;
  r.detail = detail;
  return r;
}

// Returns the whole document as UTF-8, one line break after each line, so that tests can search it
// with ordinary literals. The title "H" is there even when no table is printed.
std::string hospital_text(const std::vector<StatementRow>& rows) {
  StatementInput in;
  in.nvid = 2;
  in.period = "202412";
  StatementDocument doc({"H"});
  // EXPECT, because the ASSERT macros return without a value and cannot be used in a function that
  // returns a string.
  EXPECT_TRUE(hospital_tables(doc, rows, in).ok());
  std::string all;
  for (const std::string& l : doc.text().lines) all += text::to_utf8(l) + "\n";
  return all;
}

TEST(HospitalStatement, OverBaseGroupsSpanOrPrefixTheirRegisterCaptions) {
  // Cuts the text down to the register, so that a caption in the tables before it cannot satisfy a
  // check. If the heading is absent, `substr` throws and the test fails.
  auto register_of = [](const std::string& all) { return all.substr(all.find("Реестр счетов")); };
  // Over-base kinds 1 and 2 both occur, which makes two groups and so a caption that spans them;
  // the second text has kind 1 alone.
  const std::string two = hospital_text({stay_row(0, 27, 100), stay_row(1, 27, 10), stay_row(2, 27, 20)});
  EXPECT_NE(register_of(two).find("МП сверх БП ОМС"), std::string::npos);
  EXPECT_NE(two.find("по профилю коек 'Инфекционные (ВИЧ)'"), std::string::npos);
  EXPECT_NE(two.find("по профилю 'Медицинская реабилитация'"), std::string::npos);
  const std::string one = hospital_text({stay_row(0, 27, 100), stay_row(1, 27, 10)});
  // One group: no spanning caption, the column's caption starts with it over two lines.
  EXPECT_EQ(register_of(one).find("МП сверх БП ОМС"), std::string::npos);
  EXPECT_NE(register_of(one).find("МП сверх"), std::string::npos);
  // Specialties 1242 and 1503 never appear; a dialysis service ends the tables.
  const std::string skipped = hospital_text({stay_row(0, 1242, 100), stay_row(0, 1503, 7), stay_row(0, 27, 3, 3)});
  // Only the title remains: the first two rows are left out by specialty, and the third, with
  // detail 3, ends the tables although specialty 27 is printed elsewhere.
  EXPECT_EQ(skipped, "H\n");
}

TEST(StatementHeader, CountLinesOfEachClass) {
  ImportCounters c;
  c.NOK = 17;
  c.NBRAK = 2;
  // In the expected text the 3 are accepted records over the volumes, the 2 those taken off
  // payment, and the 1 the repeated ones among the 3.
  c.ADELETED = {3, 2, 1};
  c.ABRAKDELETED = {1, 0, 0};
  c.AFIX_NAT = {0, 4, 0, 0};
  c.dubl_guid1 = 2;
  StatementHeaderInput in;
  in.kind_text = std::string("по стационару"_cp);
  in.mo_name = "MO";
  in.territory = "T";
  in.month = 12;
  in.year = "2024";
  in.records = 20;
  in.counts = &c;
  in.lists[0] = {true, "S1011.TXT"};
  auto u = [](const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) out.push_back(text::to_utf8(l));
    return out;
  };
  // Class 2 is the statement of all records. Its counts add up as 17 accepted, 2 rejected and 1
  // removed earlier, 20 in all; the duplicates stand outside that sum.
  const std::vector<std::string> all = u(statement_header_lines(in, 2));
  const std::vector<std::string> want = {
      "Расчетная ведомость по стационару",
      "MO(T), Декабрь 2024 год ",
      "────────────────────────",
      "Всего записей подано     20",
      "      из них принято     17 (в т.ч. 3 по МП сверх объемов МЗ, из них 1 повторно) (в т.ч. 2 зап., снятых по "
      "МЭК) (в т.ч. 4 по корректировке МП, оказанной ранее отч.периода)",
      "         отбраковано      2 (в т.ч. 1 по МП сверх объемов МЗ)",
      "      дубли по GUID1      2",
      "     ранее удаленные      1",
      "",
      "ВНИМАНИЕ! Есть данные, которые забракованы по объективным причинам",
      "          см.S1011.TXT",
      "",
      "ВНИМАНИЕ! Есть дубли по GUID1",
      "          см.S1011.TXT"};
  EXPECT_EQ(all, want);
  // Classes 1 and 4 take their share from the first and second places of the two arrays: 3 + 1 = 4
  // and 2 + 0 = 2. Class 0 is what is left: 20 - 4 - 2 = 14 submitted, 17 - 3 - 2 = 12 accepted, 2
  // - 1 - 0 = 1 rejected.
  const std::pair<int, std::vector<std::string>> classes[] = {
      {1, {"Всего записей подано      4", "      из них принято      3 (в т.ч. 1 по МП, снятой с оплаты повторно)",
           "         отбраковано      1"}},
      {4, {"Всего записей подано      2", "      из них принято      2", "         отбраковано      0"}},
      {0, {"Всего записей подано     14", "      из них принято     12", "         отбраковано      1"}}};
  for (const auto& [cls, counts] : classes) {
    const std::vector<std::string> lines = u(statement_header_lines(in, cls));
    // Title, organisation, rule and three counts; the notes on lists and duplicates belong to
    // class 2 only.
    ASSERT_EQ(lines.size(), 6u) << cls;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), counts) << cls;
  }
  EXPECT_EQ(u(statement_header_lines(in, 1))[0],
            "Расчетная ведомость по стационару (по мед.помощи, оказанной сверх объемов МЗ)");
}

// A statement names each protocol list by the path it has on the disk:
// upper-cased, the path would name no file on a case-sensitive disk.
TEST(StatementHeader, ProtocolListsAreNamedByTheirRealPaths) {
  ImportCounters c;
  c.NOK = 1;
  c.NKOLEDIT = 1;
  StatementHeaderInput in;
  in.kind_text = std::string("по поликлинике"_cp);
  in.mo_name = "MO";
  in.territory = "T";
  in.month = 1;
  in.year = "2025";
  in.records = 1;
  in.counts = &c;
  // The flag alone brings the note on this list: no record is rejected here, yet the list is still
  // named.
  in.lists[0] = {true, "/home/ops/Report/n1011.txt"};
  in.lists[1] = {true, "/home/ops/Report/n1012.txt"};
  in.lists[2] = {true, "n1013.txt"};
  std::vector<std::string> named;
  // The search runs on the CP866 line, so the needle is CP866 too; only the lines kept are
  // converted.
  for (const std::string& l : statement_header_lines(in, 2))
    if (l.find("см."_cp) != std::string::npos) named.push_back(text::to_utf8(l));
  EXPECT_EQ(named, (std::vector<std::string>{"          см./home/ops/Report/n1011.txt",
                                             "          см./home/ops/Report/n1012.txt",
                                             "          см.n1013.txt"}));
}

// The licence findings stand before the lists' notes, only while records
// were rejected, and only in the statement of all records.
TEST(StatementHeader, LicenceFindingsAreListedWhenRecordsWereRejected) {
  ImportCounters c;
  c.NOK = 5;
  c.NBRAK = 1;
  StatementHeaderInput in;
  in.kind_text = std::string("по поликлинике"_cp);
  in.mo_name = "MO";
  in.territory = "T";
  in.month = 1;
  in.year = "2025";
  // Equal to accepted plus rejected, so no line for records removed earlier appears and the notes
  // begin at index 6, where `tail` starts reading.
  in.records = 6;
  in.counts = &c;
  in.lists[0] = {true, "N1011.TXT"};
  in.licence_texts = {std::string("Терапевт (27) Л"_cp), std::string("Хирург (49) Л"_cp)};
  auto tail = [&](int cls) {
    std::vector<std::string> out;
    const auto lines = statement_header_lines(in, cls);
    for (std::size_t i = 6; i < lines.size(); ++i) out.push_back(text::to_utf8(lines[i]));
    return out;
  };
  const std::vector<std::string> want = {
      "",
      "ВНИМАНИЕ! Есть тарифы (спец./профили коек), которые не разрешены для оплаты МП в соответствии с ТС и(или) "
      "лицензией по справочнику LICENZ.DBF:",
      "- Терапевт (27) Л",
      "- Хирург (49) Л",
      "",
      "ВНИМАНИЕ! Есть данные, которые забракованы по объективным причинам",
      "          см.N1011.TXT"};
  EXPECT_EQ(tail(2), want);
  EXPECT_TRUE(tail(0).empty());
  // The sum stays 6, so the head keeps its six lines and only the licence block, the first four
  // lines of `want`, disappears.
  c.NOK = 6;
  c.NBRAK = 0;
  EXPECT_EQ(tail(2), std::vector<std::string>(want.begin() + 4, want.end()));
}

// Counts of seven digits and more stay apart from their label; shorter
// ones keep their seven places, so that the columns line up.
TEST(StatementHeader, ACountOfSevenDigitsOrMoreIsSetOffFromItsLabel) {
  ImportCounters c;
  c.NOK = 1000000;
  c.NBRAK = 12345678;
  StatementHeaderInput in;
  in.kind_text = std::string("по поликлинике"_cp);
  in.mo_name = "MO";
  in.territory = "T";
  in.month = 1;
  in.year = "2025";
  // Six digits fill the seven places with one blank in front. 1000000 fills all seven and would
  // touch its label without the extra blank. The three counts need not add up; only their widths
  // matter.
  in.records = 999999;
  in.counts = &c;
  const auto lines = statement_header_lines(in, 2);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(text::to_utf8(lines[3]), "Всего записей подано 999999");
  EXPECT_EQ(text::to_utf8(lines[4]), "      из них принято 1000000");
  EXPECT_EQ(text::to_utf8(lines[5]), "         отбраковано 12345678");
}

}  // namespace
}  // namespace lorgis::import
