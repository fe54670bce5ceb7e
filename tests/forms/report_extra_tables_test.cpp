// The old years' tables opened for the report dialog: only for their
// forms and years, only when every file is there, closed afterwards.
#include "forms/road/report_extra_tables.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dialog_fixture.h"

namespace lorgis::forms {
namespace {

using xbase::Value;

class ExtraTablesTest : public testing::DialogFixture {
 protected:
  ExtraTablesTest() {
    settings.CPATHDOC = dir + "/DOC/";
    table("SETUP", "SETUP", {{"VED200606", 'C', 60, 0}, {"EXPERTIZ", 'C', 60, 0}},
          {{Value(std::string("OLD")), Value(std::string("EXPERT"))}});
    std::filesystem::create_directories(dir + "/OLD");
    std::filesystem::create_directories(dir + "/EXPERT");
  }

  // A table file with an index of each name given, in the folder.
  void files(const std::string& folder, const std::string& name, const std::vector<std::string>& indexes) {
    const std::string path = dir + "/" + folder + "/" + name;
    {
      auto t = storage::DbfTable::create(path, {{"NPP", 'N', 4, 0}});
      ASSERT_TRUE(t.ok());
      ASSERT_TRUE((*t)->close().ok());
    }
    expr::MemvarTable vars;
    storage::Workspace other{&vars};
    auto a = other.use(path, "T", storage::ShareMode::kShared);
    ASSERT_TRUE(a.ok());
    for (const std::string& i : indexes) ASSERT_TRUE((*a)->create_index(dir + "/" + folder + "/" + i, "NPP").ok());
    ASSERT_TRUE(other.close_all().ok());
  }
  void expertise(bool with_history_index) {
    files("EXPERT", "HEADER.DBF", {"HEADER3.NTX", "HEADER6.NTX"});
    files("EXPERT", "KARTA.DBF", {"KARTA1.NTX"});
    files("EXPERT", "HISTORY.DBF", with_history_index ? std::vector<std::string>{"HISTORY1.NTX"} : std::vector<std::string>{});
  }

  screen::RecordingDialog dialog;
};

struct OpenCase {
  int form, year;
  bool june, expert;
};

TEST_F(ExtraTablesTest, OpenedForTheirFormsAndYearsAndClosedAfter) {
  files("OLD", "VED2006.DBF", {"VED20063.ntx"});
  expertise(true);
  const OpenCase cases[] = {{8, 2006, true, false},   {11, 2006, true, false}, {7, 2006, false, false},
                            {9, 2007, false, false},  {9, 2010, false, true},  {10, 2011, false, true},
                            {11, 2011, false, false}, {9, 2012, false, false}};
  app::Road r = road(dialog);
  for (const OpenCase& k : cases) {
    SCOPED_TRACE(std::to_string(k.form) + " " + std::to_string(k.year));
    {
      ExtraTables extra(r, k.form, k.year);
      EXPECT_EQ(ws.find("VED0606") != nullptr, k.june);
      EXPECT_EQ(ws.find("EXZ_HDR") != nullptr, k.expert);
      EXPECT_EQ(ws.find("EXZ_KRT") != nullptr, k.expert);
      EXPECT_EQ(ws.find("EXZ_HST") != nullptr, k.expert);
      if (k.expert) {
        EXPECT_EQ(ws.find("EXZ_HDR")->index_count(), 2);
      }
    }
    EXPECT_EQ(ws.find("VED0606"), nullptr);
    EXPECT_EQ(ws.find("EXZ_HDR"), nullptr);
  }
  EXPECT_TRUE(dialog.transcript().empty());
}

// One file of the register missing, or no June table: nothing is opened,
// nothing is said.
TEST_F(ExtraTablesTest, MissingFilesOpenNothing) {
  expertise(false);
  app::Road r = road(dialog);
  {
    ExtraTables june(r, 8, 2006);
    ExtraTables expert(r, 9, 2010);
    EXPECT_TRUE(june.opened().empty());
    EXPECT_TRUE(expert.opened().empty());
  }
  EXPECT_TRUE(dialog.transcript().empty());
}

// The June table held exclusively by another station: the user is told
// which table cannot be shared, and the forms go on without it.
TEST_F(ExtraTablesTest, JuneTableHeldExclusivelyElsewhereIsNamed) {
  files("OLD", "VED2006.DBF", {"VED20063.ntx"});
  expr::MemvarTable vars;
  storage::Workspace other{&vars};
  ASSERT_TRUE(other.use(dir + "/OLD/VED2006.DBF", "HELD", storage::ShareMode::kExclusive).ok());
  app::Road r = road(dialog);
  {
    ExtraTables june(r, 8, 2006);
    EXPECT_TRUE(june.opened().empty());
    EXPECT_EQ(ws.find("VED0606"), nullptr);
  }
  ASSERT_EQ(dialog.transcript().size(), 1u);
  EXPECT_EQ(text::to_utf8(dialog.transcript()[0]),
            "ask Сообщение|Невозможен коллективный доступ к файлу|" + text::to_utf8(dir) + "/OLD/VED2006 -> 1");
  ASSERT_TRUE(other.close_all().ok());
}

}  // namespace
}  // namespace lorgis::forms
