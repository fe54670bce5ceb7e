// The statement-row core the report forms share: the population-slot names,
// the value readers, the speciality tag test and the statement source that
// switches VED to the other-territory table and always back.
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

#include "app/lookup_fields.h"
#include "forms/rows/statement_slots.h"
#include "import/check_kit.h"
#include "forms/rows/statement_source.h"
#include "statement_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FieldValues;
using testing::StatementFixture;
using xbase::Value;

// Checks three things: that slots map to real dictionary field names, that a reader turns those
// slots into numbers, and that a statement source can swap the other-territory table in under the
// VED alias. The SlotMap tests work on names alone, while the StatementCore tests run over table
// files that the fixture writes. The switching tests build the source in an inner block, since the
// year's table comes back when the source is destroyed; the checks after the block depend on that.
std::set<std::string> field_names(const std::string& table) {
  std::set<std::string> out;
  for (const auto& f : testing::dictionary_fields(table)) out.insert(f.name);
  return out;
}

// C++ cannot walk an enum, so the values are listed by hand, each of them once. The dictionary
// test loops over this list.
constexpr SlotValue kAll[] = {SlotValue::kSmofin,   SlotValue::kVisit,     SlotValue::kBedDay,  SlotValue::kBedStat,
                              SlotValue::kBedCare,  SlotValue::kVisitStat, SlotValue::kUetAll,  SlotValue::kSumma,
                              SlotValue::kSumK,     SlotValue::kSumv2,     SlotValue::kSummaFf, SlotValue::kSummaTf,
                              SlotValue::kSumSngl,  SlotValue::kSumB,      SlotValue::kSumDop,  SlotValue::kTar1S,
                              SlotValue::kTar2S,    SlotValue::kSummaCare, SlotValue::kSumCareK};
// Stops the build when the list and kSlotValueCount differ in length, so a new slot value cannot
// slip past the dictionary test.
static_assert(std::size(kAll) == kSlotValueCount);

// VED and EXT are both checked as kStatements, because they share one layout of values; PAR alone
// has its own kind.
TEST(SlotMap, NamesAreTheDictionarysFieldsInEveryStatementTable) {
  for (const std::string table : {"VED", "EXT", "PAR"}) {
    const auto names = field_names(table);
    const StatementKind kind = table == "PAR" ? StatementKind::kParaclinic : StatementKind::kStatements;
    for (SlotValue v : kAll) {
      // A value the kind does not hold may have no field in that table, so looking up its name
      // would fail for no reason.
      if (!held_by(v, kind)) continue;
      for (int slot : {kWorkingSlot, kPlainSlot}) {
        const std::string name(slot_field(v, slot));
        // An empty name means the value has no such slot. SUMMA_CARE, for example, has a plain
        // field but no working one.
        if (name.empty()) continue;
        EXPECT_TRUE(names.count(name)) << table << " lacks " << name;
      }
    }
  }
}

// The digit 1 has no fixed place: SUM_K gives SUM1_K, but SUMV2 gives SUMV21. VISIT_STAT already
// fills the ten characters a DBF field name may have, so its last letter gives way and the name is
// VISIT_STA1.
TEST(SlotMap, WorkingNamesAreGivenNotMadeBySuffix) {
  struct Case {
    SlotValue value;
    const char* plain;
    const char* working;
  };
  const Case cases[] = {
      {SlotValue::kSumK, "SUM_K", "SUM1_K"},          {SlotValue::kVisitStat, "VISIT_STAT", "VISIT_STA1"},
      {SlotValue::kSumv2, "SUMV2", "SUMV21"},         {SlotValue::kSummaFf, "SUMMA_FF", "SUMMA1_FF"},
      {SlotValue::kSumDop, "SUM_DOP", "SUM1_DOP"},    {SlotValue::kTar1S, "TAR1_S", "TAR1_S1"},
      {SlotValue::kSmofin, "SMOFIN", "SMOFIN1"},      {SlotValue::kSummaCare, "SUMMA_CARE", ""},
      {SlotValue::kSumCareK, "SUM_CARE_K", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(slot_field(c.value, kPlainSlot), c.plain);
    EXPECT_EQ(slot_field(c.value, kWorkingSlot), c.working);
  }
  // An unknown slot number gives an empty name, the same answer as for a slot that a value lacks.
  EXPECT_EQ(slot_field(SlotValue::kVisit, 3), "");
}

// The answer depends on the pair of value and kind: the same kSumv2 is refused for the paraclinic
// table and accepted for statements.
TEST(SlotMap, ParaclinicTableHoldsOnlyItsValues) {
  EXPECT_TRUE(held_by(SlotValue::kUetAll, StatementKind::kParaclinic));
  EXPECT_FALSE(held_by(SlotValue::kBedStat, StatementKind::kParaclinic));
  EXPECT_FALSE(held_by(SlotValue::kSumv2, StatementKind::kParaclinic));
  EXPECT_TRUE(held_by(SlotValue::kSumv2, StatementKind::kStatements));
}

class StatementCore : public StatementFixture {};

TEST_F(StatementCore, ReaderReadsEachSlotAndZeroWhereThereIsNone) {
  // Plain and working fields get different amounts, so a reader that mixed up the slots would
  // fail.
  storage::WorkArea& ved = statement_table(
      "ved2024", "VED",
      {{{"NPPLPU", Value(101)}, {"SMOFIN", Value(" 3_2_ 3")}, {"SMOFIN1", Value(" 5_1_ 5")}, {"SUM_K", Value(12.34)},
        {"SUM1_K", Value(1.05)}, {"SUMV21", Value(7.5)}, {"SUMMA_CARE", Value(99.99)}, {"VISIT_STA1", Value(3)}}});
  SlotReader r(ved);
  // Sums come back as whole kopecks: 12.34 in SUM_K reads as 1234.
  EXPECT_EQ(r.kopecks(SlotValue::kSumK, kPlainSlot), 1234);
  EXPECT_EQ(r.kopecks(SlotValue::kSumK, kWorkingSlot), 105);
  EXPECT_EQ(r.kopecks(SlotValue::kSumv2, kWorkingSlot), 750);
  EXPECT_EQ(r.num(SlotValue::kVisitStat, kWorkingSlot), 3);
  EXPECT_EQ(r.kopecks(SlotValue::kSummaCare, kPlainSlot), 9999);
  EXPECT_EQ(r.kopecks(SlotValue::kSummaCare, kWorkingSlot), 0) << "the care sum has no working slot";
  // The seven characters written come back padded with blanks to the field's width of ten. Code
  // that compares the value must allow for the padding or trim it, as the next check does.
  EXPECT_EQ(r.smofin(kWorkingSlot), " 5_1_ 5   ");
  EXPECT_EQ(xbase::rtrim(r.smofin(kPlainSlot)), " 3_2_ 3");
}

// The table is created with VISIT alone, so the working visit field and BED_STAT are really
// absent, not just blank. Both must read as zero without an error.
TEST_F(StatementCore, ReaderOfATableWithoutAFieldReadsZero) {
  storage::WorkArea& par = table("PAR2024", "PAR", {{"VISIT", 'N', 9, 0}}, {{Value(4)}});
  SlotReader r(par);
  EXPECT_EQ(r.num(SlotValue::kVisit, kPlainSlot), 4);
  EXPECT_EQ(r.num(SlotValue::kVisit, kWorkingSlot), 0);
  EXPECT_EQ(r.num(SlotValue::kBedStat, kPlainSlot), 0);
}

// The tag is searched for as a piece of text, so "DIAL" matches whatever value follows it, while
// "DIAL=1" does not match "{DIAL=2}".
TEST_F(StatementCore, TagTestIsPlainContainment) {
  struct Case {
    const char* tags;
    const char* tag;
    bool holds;
  };
  const Case cases[] = {{"{DIAL=1}", "DIAL", true},     {"{DIAL=2}", "DIAL", true},  {"{DIAL=2}", "DIAL=1", false},
                        {"{KVAL=Ф}{X}", "{KVAL=", true}, {"", "DIAL", false},         {"{REABIL=2}", "REABIL=2", true}};
  for (const Case& c : cases) EXPECT_EQ(import::has_tag(c.tags, c.tag), c.holds) << c.tags << " " << c.tag;
  storage::WorkArea* doc = ws.find("DOC");
  // The index key is STR(NPP,4), so number 10 must be sought right-aligned in four characters. The
  // tag test then reads the row the area stands on.
  ASSERT_TRUE(doc->seek_key("  10").ok());
  EXPECT_TRUE(speciality_has_tag(doc, "DIAL"));
  ASSERT_TRUE(doc->seek_key("  20").ok());
  EXPECT_FALSE(speciality_has_tag(doc, "DIAL"));
  // Without a speciality area the answer is false, so the caller needs no check of its own.
  EXPECT_FALSE(speciality_has_tag(nullptr, "DIAL"));
}

// Reads a whole file unchanged; binary mode keeps line-end translation from altering the bytes
// compared.
std::string bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(StatementCore, OtherTerritoriesAreReadThroughVedAndTheYearComesBack) {
  // The two rows differ only in the doctor number, so 10 or 20 tells which table is behind VED.
  year_and_other({{{"NPPLPU", Value(101)}, {"NPPDOCTOR", Value(10)}, {"MONTH", Value(3)}}},
                 {{{"NPPLPU", Value(101)}, {"NPPDOCTOR", Value(20)}, {"MONTH", Value(3)}}});
  // Taken before the source opens anything, for the comparison at the end.
  const std::string ved_bytes = bytes(dir + "/ved2024.dbf"), ext_bytes = bytes(dir + "/ext2024.dbf");
  screen::RecordingDialog dialog;
  ws.select("LPU");
  {
    StatementSource source(ws, settings, dialog);
    ASSERT_TRUE(source.use_other_territories().ok());
    EXPECT_TRUE(source.switched());
    EXPECT_EQ(ws.current()->alias(), "LPU") << "the selected area stays selected";
    storage::WorkArea* ved = source.rows();
    ASSERT_NE(ved, nullptr);
    // Moving to the first row also moves DOC through the relation, which the speciality check
    // below relies on.
    ASSERT_TRUE(ved->go_top().ok());
    EXPECT_EQ(app::field_num(*ved, "NPPDOCTOR"), 20);
    EXPECT_EQ(ved->index_count(), 4);
    EXPECT_EQ(ved->order(), 1);
    EXPECT_EQ(text::to_utf8(xbase::rtrim(app::field_text(*ws.find("DOC"), "NAME"))), "Педиатр")
        << "the relation to the speciality follows the other table";
  }
  // VED is looked up again because the area behind the alias was replaced when the source went
  // away.
  storage::WorkArea* ved = ws.find("VED");
  ASSERT_NE(ved, nullptr);
  ASSERT_TRUE(ved->go_top().ok());
  EXPECT_EQ(app::field_num(*ved, "NPPDOCTOR"), 10);
  EXPECT_EQ(ved->index_count(), 4);
  EXPECT_EQ(text::to_utf8(xbase::rtrim(app::field_text(*ws.find("DOC"), "NAME"))), "Терапевт");
  EXPECT_TRUE(dialog.transcript().empty());
  // Switching there and back must not write a byte to either table.
  EXPECT_EQ(bytes(dir + "/ved2024.dbf"), ved_bytes);
  EXPECT_EQ(bytes(dir + "/ext2024.dbf"), ext_bytes);
}

TEST_F(StatementCore, OtherTableHeldElsewhereNamesTheFileAndTheYearComesBack) {
  year_and_other({{{"NPPLPU", Value(101)}, {"NPPDOCTOR", Value(10)}}}, {});
  // This second workspace lives to the end of the test, so the exclusive hold covers the whole
  // attempt to switch.
  storage::Workspace other;
  auto held = other.use(dir + "/ext2024.dbf", "EXT", storage::ShareMode::kExclusive);
  ASSERT_TRUE(held.ok()) << held.error().describe();
  screen::RecordingDialog dialog;
  {
    StatementSource source(ws, settings, dialog);
    EXPECT_FALSE(source.use_other_territories().ok());
    EXPECT_EQ(source.rows(), nullptr) << "nothing is read after the failure";
  }
  // The user is asked once, and the message gives the path without an extension.
  ASSERT_EQ(dialog.transcript().size(), 1u);
  EXPECT_EQ(text::to_utf8(dialog.transcript()[0]),
            "ask Сообщение|Невозможен коллективный доступ к файлу|" + settings.CPATHDAT + "ext2024 -> 1");
  storage::WorkArea* ved = ws.find("VED");
  ASSERT_NE(ved, nullptr);
  ASSERT_TRUE(ved->go_top().ok());
  EXPECT_EQ(app::field_num(*ved, "NPPDOCTOR"), 10);
  EXPECT_EQ(text::to_utf8(xbase::rtrim(app::field_text(*ws.find("DOC"), "NAME"))), "Терапевт");
}

// Only the year's table is written here, so the other file does not exist at all, unlike the
// locked one above.
TEST_F(StatementCore, MissingOtherTableNamesTheFile) {
  statement_table("ved2024", "VED", {{{"NPPLPU", Value(101)}}});
  screen::RecordingDialog dialog;
  {
    StatementSource source(ws, settings, dialog);
    EXPECT_FALSE(source.use_other_territories().ok());
  }
  ASSERT_EQ(dialog.transcript().size(), 1u);
  EXPECT_NE(dialog.transcript()[0].find("ext2024"), std::string::npos);
  EXPECT_NE(ws.find("VED"), nullptr);
}

// Opened as EXT, the other table stands beside VED instead of replacing it, and each area keeps
// its own rows: 20 in one, 10 in the other.
TEST_F(StatementCore, OtherTableUnderItsOwnAliasLeavesVedAlone) {
  year_and_other({{{"NPPDOCTOR", Value(10)}}}, {{{"NPPDOCTOR", Value(20)}}});
  screen::RecordingDialog dialog;
  ASSERT_TRUE(POPENEXT(ws, settings, dialog, "EXT").ok());
  storage::WorkArea* ext = ws.find("EXT");
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->index_count(), 4);
  ASSERT_TRUE(ext->go_top().ok());
  EXPECT_EQ(app::field_num(*ext, "NPPDOCTOR"), 20);
  ASSERT_TRUE(ws.find("VED")->go_top().ok());
  EXPECT_EQ(app::field_num(*ws.find("VED"), "NPPDOCTOR"), 10);
}

}  // namespace
}  // namespace lorgis::forms
