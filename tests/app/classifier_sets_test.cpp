#include "app/classifier_sets.h"

#include <gtest/gtest.h>

#include "lookup_fixture.h"
#include "text/cp866.h"

namespace lorgis::app {
namespace {

using testing::D;
using xbase::Date;
using xbase::Value;

class ClassifierSets : public testing::LookupFixture {
 protected:
  // A classifier file with its index files in the fixture's folder.
  void make(const std::string& name, int indexes) {
    std::string path = dir_ + "/" + name + ".dbf";
    {
      auto t = storage::DbfTable::create(path, {{"CODE", 'N', 2, 0}, {"DATEBEG", 'D', 8, 0}, {"DATEEND", 'D', 8, 0}});
      ASSERT_TRUE(t.ok());
      ASSERT_TRUE((*t)->close().ok());
    }
    storage::Workspace ws;
    auto a = ws.use(path, "TMP", storage::ShareMode::kExclusive);
    ASSERT_TRUE(a.ok());
    for (int i = 1; i <= indexes; ++i)
      ASSERT_TRUE((*a)->create_index(dir_ + "/" + name + std::to_string(i) + ".ntx", "STR(CODE,2)").ok());
    ASSERT_TRUE(ws.close_all().ok());
  }
};

TEST_F(ClassifierSets, RehabilitationSetOpensUnderANoticeAndCloses) {
  for (const char* n : {"REABSPC", "REABUSL", "IROKSO"}) make(n, 1);
  AppSettings s;
  s.CPATHECO = dir_ + "/";
  screen::RecordingDialog dialog;
  ASSERT_TRUE(POPEN_R(ws_, s, dialog).ok());
  for (const char* n : {"REABSPC", "REABUSL", "IROKSO"}) {
    ASSERT_NE(ws_.find(n), nullptr) << n;
    EXPECT_EQ(ws_.find(n)->index_count(), 1) << n;
  }
  EXPECT_EQ(dialog.transcript(),
            (std::vector<std::string>{"notice " + std::string("Сообщение|Открытие справочников REABSPC, REABUSL, IROKSO"_cp),
                                      "notice closed"}));
  ASSERT_TRUE(PCLOSE_R(ws_).ok());
  EXPECT_EQ(ws_.find("IROKSO"), nullptr);
  EXPECT_TRUE(PCLOSE_R(ws_).ok());  // nothing open: nothing to do
}

TEST_F(ClassifierSets, MissingTableFailsAndTheNoticeCloses) {
  make("REABSPC", 1);
  AppSettings s;
  s.CPATHECO = dir_ + "/";
  screen::RecordingDialog dialog;
  EXPECT_FALSE(POPEN_R(ws_, s, dialog).ok());
  EXPECT_EQ(dialog.open_notices(), 0);
  EXPECT_TRUE(PCLOSE_R(ws_).ok());
  EXPECT_EQ(ws_.find("REABSPC"), nullptr);
}

TEST_F(ClassifierSets, DiagnosisBoundCodes) {
  auto row = [](int id, const char* ds, const char* b, const char* e) {
    return Row{Value(id), Value(ds), Value(D(b)), Value(e[0] ? D(e) : Date())};
  };
  std::vector<Row> rows{row(1, "C50", "01.01.2018", ""), row(2, "C50.1", "01.01.2018", "31.12.2020"),
                        row(3, "", "01.01.2018", "")};
  table("N009", {{"ID_MRF", 'N', 2, 0}, {"DS_MRF", 'C', 5, 0}, {"DATEBEG", 'D', 8, 0}, {"DATEEND", 'D', 8, 0}},
        {rows[0], rows[1]}, {"DS_MRF + STR(ID_MRF,2) + DTOS(DATEBEG)", "DS_MRF + DTOS(DATEBEG)"});
  table("N002", {{"ID_ST", 'N', 3, 0}, {"DS_ST", 'C', 5, 0}, {"DATEBEG", 'D', 8, 0}, {"DATEEND", 'D', 8, 0}},
        {row(1, "C50", "01.01.2018", ""), row(3, "", "01.01.2018", "")},
        {"DS_ST + STR(ID_ST,3) + DTOS(DATEBEG)", "DS_ST + DTOS(DATEBEG)"});
  struct Case {
    const char* alias;
    const char* code;
    const char* mkb;
    const char* date;
    bool expected;
  } cases[] = {
      {"N009", " 1", "C50.1", "01.01.2024", true},   // the full diagnosis has no valid row: its heading decides
      {"N009", " 2", "C50.1", "01.01.2024", false},
      {"N009", " 2", "C50.1", "01.06.2019", true},   // the full diagnosis decides while its row is valid
      {"N009", " 1", "C50.1", "01.06.2019", false},
      {"N009", " 7", "D10.0", "01.01.2024", true},   // a diagnosis the classifier does not mention
      {"N002", "  1", "C50.9", "01.01.2024", true},
      {"N002", "  3", "D10.0", "01.01.2024", true},  // the blank level of every diagnosis
      {"N002", "  1", "D10.0", "01.01.2024", false},
      {"N002", "  1", "C50.9", "01.01.2017", false},  // no level valid on the date
  };
  for (const auto& c : cases) {
    auto r = std::string(c.alias) == "N009" ? FSEEKN009(ws_, c.alias, c.code, "ID_MRF", "DS_MRF", D(c.date), c.mkb)
                                            : FSEEKN002(ws_, c.alias, c.code, "ID_ST", "DS_ST", D(c.date), c.mkb);
    ASSERT_TRUE(r.ok()) << r.error().describe();
    EXPECT_EQ(*r, c.expected) << c.alias << " " << c.code << " " << c.mkb << " " << c.date;
  }
}

TEST_F(ClassifierSets, SingleCodeLookups) {
  table("N001", {{"ID_PROT", 'N', 1, 0}, {"DATEBEG", 'D', 8, 0}, {"DATEEND", 'D', 8, 0}},
        {{Value(1), Value(D("01.01.2018")), Value(D("31.12.2022"))}, {Value(2), Value(D("01.01.2018")), Value(Date())}},
        {"STR(ID_PROT,1) + DTOS(DATEBEG)"});
  EXPECT_TRUE(*FSEEKN001(ws_, "N001", "1", "ID_PROT", D("31.12.2022")));
  EXPECT_FALSE(*FSEEKN001(ws_, "N001", "1", "ID_PROT", D("01.01.2023")));
  EXPECT_FALSE(*FSEEKN001(ws_, "N001", "3", "ID_PROT", D("01.01.2023")));
  table("N008", {{"ID_MRF", 'N', 2, 0}, {"ID_R_M", 'N', 3, 0}, {"DATEBEG", 'D', 8, 0}, {"DATEEND", 'D', 8, 0}},
        {{Value(1), Value(12), Value(D("01.01.2018")), Value(Date())}},
        {"STR(ID_MRF,2) + STR(ID_R_M,3) + DTOS(DATEBEG)"});
  EXPECT_TRUE(*FSEEKN008(ws_, "N008", "1", "12", "ID_MRF", "ID_R_M", D("01.01.2024")));
  EXPECT_FALSE(*FSEEKN008(ws_, "N008", "1", "13", "ID_MRF", "ID_R_M", D("01.01.2024")));
  table("N020", {{"ID_LEKP", 'C', 6, 0}, {"DATEBEG", 'D', 8, 0}, {"DATEEND", 'D', 8, 0}},
        {{Value("000123"), Value(D("01.01.2018")), Value(Date())}}, {"ID_LEKP + DTOS(DATEBEG)"});
  EXPECT_TRUE(*FSEEKN020(ws_, "N020", "000123", "ID_LEKP", D("01.01.2024")));
  EXPECT_FALSE(*FSEEKN020(ws_, "N020", "000124", "ID_LEKP", D("01.01.2024")));
  EXPECT_FALSE(FSEEKN020(ws_, "N099", "000124", "ID_LEKP", D("01.01.2024")).ok());  // not open
}

}  // namespace
}  // namespace lorgis::app
