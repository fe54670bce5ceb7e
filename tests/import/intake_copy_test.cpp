#include <gtest/gtest.h>

#include <filesystem>

#include "import/intake/file_copy.h"
#include "import/intake/intake.h"
#include "import/intake/intake_names.h"
#include "intake_fixture.h"
#include "platform/fault_file.h"
#include "xbase/strings.h"

namespace lorgis::import {
namespace {

using namespace testing_intake;
using S = std::string;
using xbase::Value;

std::vector<storage::FieldSpec> full_fields(const char* year, const char* period) {
  auto s = base_fields();
  (void)ensure_working_fields(s, {year, period, 1, false, 12}, {});
  return s;
}

std::vector<Row> two_rows() {
  return {{{"GUID1", Value("G1")}, {"PLACE", Value(1)}, {"COD_LPU", Value(12)}},
          {{"GUID1", Value("G2")}, {"PLACE", Value(1)}, {"COD_LPU", Value(12)}}};
}

std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(WorkingCopy, UnattendedFileUnderItsWorkingNameIsItself) {
  IntakeWorld w;
  w.unattended();
  make_table(w.imp("n0122405.dbf"), full_fields("2024", "202405"), two_rows());
  ASSERT_TRUE(w.open_src(w.imp("n0122405.dbf")));
  std::string path = FCRNATIVE(w.env, w.ctx, w.imp("n0122405.dbf"), nullptr);
  EXPECT_EQ(path, w.imp("n0122405.dbf"));
  EXPECT_EQ(folder_names(w.imp("")), (std::vector<std::string>{"n0122405.dbf"}));
  storage::WorkArea* src = w.ws.find("SRC");
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src->recno(), 1u);
}

TEST(WorkingCopy, UnattendedRebuildUnderTheSameNameLeavesNothingBehind) {
  IntakeWorld w;
  w.unattended();
  make_table(w.imp("N0122405.DBF"), base_fields(), two_rows(), {false, true});
  ASSERT_TRUE(w.open_src(w.imp("N0122405.DBF")));
  std::string path = FCRNATIVE(w.env, w.ctx, w.imp("N0122405.DBF"), nullptr);
  ASSERT_EQ(path, w.imp("N0122405.DBF"));
  EXPECT_EQ(folder_names(w.imp("")), (std::vector<std::string>{"N0122405.DBF"}));
  storage::WorkArea* src = w.ws.find("SRC");
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src->table().structure().size(), full_fields("2024", "202405").size());
  EXPECT_EQ(*src->last_rec(), 2u);
  ASSERT_TRUE(src->go_to(2).ok());
  EXPECT_TRUE(src->deleted());  // the flag is carried over
  EXPECT_EQ(S(xbase::rtrim(src->get("GUID1")->str())), "G2");
  EXPECT_EQ(w.dialog.transcript().front(), S("progress Создание файла 2"_cp));
}

TEST(WorkingCopy, UnattendedFileUnderAnotherNameIsRenamed) {
  IntakeWorld w;
  w.unattended();
  make_table(w.imp("n0122405x.dbf"), full_fields("2024", "202405"), two_rows());
  ASSERT_TRUE(w.open_src(w.imp("n0122405x.dbf")));
  std::string path = FCRNATIVE(w.env, w.ctx, w.imp("n0122405x.dbf"), nullptr);
  EXPECT_EQ(path, w.imp("N0122405.DBF"));
  EXPECT_EQ(folder_names(w.imp("")), (std::vector<std::string>{"N0122405.DBF"}));
}

TEST(WorkingCopy, InteractiveImportNeverChangesTheChosenFile) {
  for (bool rebuilt : {false, true}) {
    for (bool in_program_folder : {false, true}) {
      IntakeWorld w;
      const std::string chosen = in_program_folder ? w.prog("mine.dbf") : w.in("mine.dbf");
      make_table(chosen, rebuilt ? base_fields() : full_fields("2024", "202405"), two_rows());
      const std::string before = read_bytes(chosen);
      ASSERT_TRUE(w.open_src(chosen));
      std::string path = FCRNATIVE(w.env, w.ctx, chosen, nullptr);
      EXPECT_EQ(path, w.prog("N0122405.DBF"));
      ASSERT_TRUE(w.ws.close("SRC").ok());
      EXPECT_EQ(read_bytes(chosen), before) << rebuilt << in_program_folder;
    }
  }
}

TEST(WorkingCopy, InteractiveChoiceOfTheWorkingCopyItselfIsRefused) {
  IntakeWorld w;
  make_table(w.prog("N0122405.DBF"), base_fields(), two_rows());
  const std::string before = read_bytes(w.prog("N0122405.DBF"));
  ASSERT_TRUE(w.open_src(w.prog("N0122405.DBF")));
  EXPECT_EQ(FCRNATIVE(w.env, w.ctx, w.prog("N0122405.DBF"), nullptr), "");
  EXPECT_EQ(read_bytes(w.prog("N0122405.DBF")), before);
}

TEST(WorkingCopy, FieldOfAnotherTypeIsRefusedByName) {
  IntakeWorld w;
  w.unattended();
  auto fields = base_fields();
  fields.push_back({"KVAL", 'N', 1, 0});  // a working field expected as text
  make_table(w.in("p.dbf"), fields, two_rows());
  ProtocolFile err;
  ASSERT_TRUE(err.create(w.imp("P.TXT")).ok());
  ASSERT_TRUE(w.open_src(w.in("p.dbf")));
  EXPECT_EQ(FCRNATIVE(w.env, w.ctx, w.in("p.dbf"), &err), "");
  EXPECT_EQ(read_bytes(err.name),
            S("Неверный тип поля KVAL Прием файла перс.учета по поликлинике невозможен..."_cp) + "\r\n");
  EXPECT_FALSE(std::filesystem::exists(w.imp("N0122405.DBF")));
}

TEST(WorkingCopy, InterTerritorialFileGivesWayToItsRebuiltCopy) {
  IntakeWorld w;
  w.unattended("6");
  w.ctx.run.LMTR = true;
  make_table(w.in("ext.dbf"), base_fields(), two_rows());
  ASSERT_TRUE(w.open_src(w.in("ext.dbf")));
  EXPECT_EQ(FCRNATIVE(w.env, w.ctx, w.in("ext.dbf"), nullptr), w.in("N0122405.DBF"));
  EXPECT_EQ(folder_names(w.in("")), (std::vector<std::string>{"N0122405.DBF"}));
  EXPECT_GE(w.ws.find("SRC")->table().field_slot("N_REG"), 0);
}

TEST(WorkingCopy, XFileIsCopiedOrMoved) {
  IntakeWorld w("2025", 1);
  make_table(w.in("xp.dbf"), {{"GUID1", 'C', 32, 0}}, {{{"GUID1", Value("G1")}}});
  EXPECT_EQ(FCRNATX(w.env, w.ctx, w.in("xp.dbf"), nullptr), w.prog("XN0122501.DBF"));
  EXPECT_TRUE(std::filesystem::exists(w.in("xp.dbf")));
  EXPECT_NE(w.ws.find("XSRC"), nullptr);

  IntakeWorld u("2025", 1);
  u.unattended();
  make_table(u.imp("xn0122501a.dbf"), {{"GUID1", 'C', 32, 0}}, {});
  EXPECT_EQ(FCRNATX(u.env, u.ctx, u.imp("xn0122501a.dbf"), nullptr), u.imp("XN0122501.DBF"));
  EXPECT_EQ(folder_names(u.imp("")), (std::vector<std::string>{"XN0122501.DBF"}));
}

TEST(FileOrigin, XmlNameAndCorrectionFiles) {
  const std::vector<storage::FieldSpec> with_x = {{"XFILE", 'C', 60, 0}, {"PR_NOV", 'N', 1, 0}};
  const std::vector<storage::FieldSpec> without_pr_nov = {{"XFILE", 'C', 60, 0}};
  const std::string good = "hm570001t57_24051.xml";
  const struct {
    const char* name;
    std::vector<storage::FieldSpec> fields;
    std::vector<Row> rows;
    bool mo, korr;
  } cases[] = {
      {"no XFILE field", {{"PR_NOV", 'N', 1, 0}}, {{{"PR_NOV", Value(1)}}}, false, false},
      {"exchange name, a current record", with_x,
       {{{"XFILE", Value(good)}, {"PR_NOV", Value(1)}}, {{"XFILE", Value(good)}, {"PR_NOV", Value(0)}}}, true, false},
      {"exchange name, only earlier records", with_x,
       {{{"XFILE", Value(good)}, {"PR_NOV", Value(1)}}, {{"XFILE", Value(good)}, {"PR_NOV", Value(1)}}}, true, true},
      {"other region", with_x, {{{"XFILE", Value("HM580001T58_1.XML")}, {"PR_NOV", Value(1)}}}, false, false},
      {"no PR_NOV field", without_pr_nov, {{{"XFILE", Value(good)}}}, true, false},
  };
  for (const auto& c : cases) {
    IntakeWorld w;
    make_table(w.in("o.dbf"), c.fields, c.rows);
    ASSERT_TRUE(w.open_src(w.in("o.dbf")));
    auto o = file_origin(*w.ws.find("SRC"), "57");
    ASSERT_TRUE(o.ok()) << c.name;
    EXPECT_EQ(o->LFILE_MO, c.mo) << c.name;
    EXPECT_EQ(o->LFILE_KORR, c.korr) << c.name;
  }
}

TEST(CopyFile, CopiesReplacesAndTells) {
  IntakeWorld w;
  make_table(w.in("a.dbf"), base_fields(), two_rows());
  make_table(w.prog("b.dbf"), {{"X", 'C', 1, 0}}, {});
  EXPECT_TRUE(COPYF(w.env, false, w.in("a.dbf"), w.prog("b.dbf"), "Прием Native.dbf"_cp));
  EXPECT_EQ(read_bytes(w.prog("b.dbf")), read_bytes(w.in("a.dbf")));
  EXPECT_FALSE(std::filesystem::exists(copy_temp_path(w.prog("b.dbf"))));
  EXPECT_EQ(w.dialog.open_notices(), 0);
  EXPECT_EQ(w.dialog.transcript().front(), S("notice Прием Native.dbf|Ждите... Идет копирование файла|~"_cp) +
                                               w.in("a.dbf") + S("~|в файл|~"_cp) + w.prog("b.dbf") + "~");

  EXPECT_FALSE(COPYF(w.env, false, w.in("none.dbf"), w.prog("c.dbf")));
  EXPECT_EQ(w.dialog.transcript().back(), S("ask Сообщение|Нет файла|"_cp) + w.in("none.dbf") +
                                              S("|Обратитесь в тех поддержку -> 1"_cp));
  EXPECT_FALSE(COPYF(w.env, true, w.in("none.dbf"), w.prog("c.dbf")));
  EXPECT_EQ(w.console.back(), S("Нет файла "_cp) + w.in("none.dbf"));
}

TEST(CopyFile, FailedWriteLeavesTheTargetAsItWas) {
  IntakeWorld w;
  make_table(w.in("a.dbf"), base_fields(), two_rows());
  make_table(w.prog("b.dbf"), {{"X", 'C', 1, 0}}, {});
  const std::string before = read_bytes(w.prog("b.dbf"));
  auto plan = std::make_shared<platform::FaultPlan>();
  plan->writes_before_failure = 0;
  w.env.opener = platform::faulty_opener(plan);
  EXPECT_FALSE(COPYF(w.env, true, w.in("a.dbf"), w.prog("b.dbf")));
  EXPECT_EQ(read_bytes(w.prog("b.dbf")), before);
  EXPECT_FALSE(std::filesystem::exists(copy_temp_path(w.prog("b.dbf"))));
  EXPECT_EQ(w.console.back(), S("  Файл "_cp) + w.in("a.dbf") + S("не скопирован!"_cp));
}

}  // namespace
}  // namespace lorgis::import
