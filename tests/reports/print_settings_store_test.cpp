#include "reports/print_settings_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/temp_dir.h"
#include "reports/text_viewer.h"
#include "platform/terminal_headless.h"
#include "storage/workspace.h"

namespace lorgis::reports {
namespace {

using lorgis::testing::TempDir;
using storage::FieldSpec;
using xbase::Value;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DbfStore : public ::testing::Test {
 protected:
  DbfStore() {
    open("FRM", {{"NPP", 'N', 4, 0}, {"LEN_LINE", 'N', 3, 0}, {"SIZE_PAPER", 'N', 1, 0}, {"ORNT_PAPER", 'N', 1, 0},
                 {"LEFT", 'N', 2, 0}, {"SHEMA", 'L', 1, 0}, {"DIV_PAGE", 'L', 1, 0}, {"STREMPTY", 'L', 1, 0}},
         "NPP");
    // The line length field has no fixed name: the fourth field.
    auto& den = open("DEN", {{"TYPE_PRN", 'N', 1, 0}, {"SIZE_PAPER", 'N', 1, 0}, {"ORNT_PAPER", 'N', 1, 0},
                             {"LENGTH", 'N', 3, 0}, {"DENSITY", 'N', 5, 2}, {"SIZE_PAGE", 'N', 3, 0},
                             {"VMI", 'N', 2, 0}, {"HEIGHT", 'N', 5, 2}},
                     "STR(TYPE_PRN,1)+STR(SIZE_PAPER,1)+STR(ORNT_PAPER,1)+STR(LENGTH,3)");
    for (auto [type, len, dens] : {std::tuple{0, 137, 1.0}, {0, 80, 0.0}, {1, 80, 10.0}, {1, 160, 16.67}}) {
      EXPECT_TRUE(den.append().ok());
      EXPECT_TRUE(den.put("TYPE_PRN", Value(type)).ok());
      EXPECT_TRUE(den.put("SIZE_PAPER", Value(0)).ok());
      EXPECT_TRUE(den.put("ORNT_PAPER", Value(0)).ok());
      EXPECT_TRUE(den.put("LENGTH", Value(len)).ok());
      EXPECT_TRUE(den.put("DENSITY", Value(dens)).ok());
      EXPECT_TRUE(den.put("SIZE_PAGE", Value(60)).ok());
      EXPECT_TRUE(den.put("VMI", Value(8)).ok());
      EXPECT_TRUE(den.commit().ok());
      EXPECT_TRUE(den.unlock_all().ok());
    }
    auto& opr = open("OPR", {{"NPP", 'N', 2, 0}, {"TYPE_PRN", 'N', 1, 0}, {"FILE_ON", 'C', 60, 0},
                             {"FILE_OFF", 'C', 60, 0}},
                     "NPP");
    EXPECT_TRUE(opr.append().ok());
    EXPECT_TRUE(opr.put("NPP", Value(1)).ok());
    EXPECT_TRUE(opr.commit().ok());
    EXPECT_TRUE(opr.unlock_all().ok());
  }
  storage::WorkArea& open(const std::string& alias, const std::vector<FieldSpec>& fields, const std::string& key) {
    std::string path = dir.file(alias + ".DBF");
    auto t = storage::DbfTable::create(path, fields);
    EXPECT_TRUE(t.ok());
    EXPECT_TRUE((*t)->close().ok());
    auto a = ws.use(path, alias, storage::ShareMode::kShared);
    EXPECT_TRUE(a.ok());
    EXPECT_TRUE((*a)->create_index(dir.file(alias + ".NTX"), key).ok());
    return **a;
  }

  TempDir dir;
  storage::Workspace ws;
  screen::RecordingDialog dialog;
  app::RetryEnv env{ws, dialog, [](double) {}};
};

TEST_F(DbfStore, FormatsDensitiesAndPrinterStrings) {
  DbfPrintSettingsStore store(env);
  EXPECT_FALSE(store.find_format(5).value().has_value());
  PrintFormat f{5, 80, 0, 0, 32, false, true, false};
  ASSERT_TRUE(store.add_format(f).ok());
  f.LEN_LINE = 132;
  ASSERT_TRUE(store.write_format(f).ok());
  auto back = store.find_format(5);
  ASSERT_TRUE(back.ok() && back->has_value());
  EXPECT_EQ(**back, f);

  auto rows = store.densities(0, 0, 0);
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].line_length, 80);
  EXPECT_EQ((*rows)[1].line_length, 137);
  EXPECT_DOUBLE_EQ((*rows)[1].DENSITY, 1.0);
  EXPECT_EQ(store.densities(1, 1, 0)->size(), 0u);

  // A margin of 32 ends the start string in a blank: it must survive.
  ASSERT_TRUE(FRMONOFF(store, 0, 0, 0, 32, 1, 8, 0).ok());
  DbfPrintSettingsStore again(env);
  EXPECT_EQ(control_string(again.printer().FILE_ON), "\x0f\x1bl ");
  EXPECT_EQ(control_string(again.printer().FILE_OFF), std::string("\x12\x1bl\0\x1b@", 6));
}

TEST_F(DbfStore, TooLongAControlStringIsRefused) {
  DbfPrintSettingsStore store(env);
  store.printer().FILE_ON = std::string(61, 'x');
  EXPECT_FALSE(store.write_printer().ok());
}

// The operator's record is locked from the login to the end of the
// program; a write of the printer strings or of a format whose record the
// caller holds leaves that lock held, and one it took itself it gives back.
// Another workstation tells which: it can lock the record only when free.
TEST_F(DbfStore, AWriteLeavesTheRecordLockAsItFoundIt) {
  struct Case {
    const char* alias;
    bool held;
  };
  for (const Case c : {Case{"OPR", true}, Case{"OPR", false}, Case{"FRM", true}, Case{"FRM", false}}) {
    SCOPED_TRACE(std::string(c.alias) + (c.held ? " held" : " free"));
    DbfPrintSettingsStore store(env);
    if (std::string_view(c.alias) == "FRM" && !store.find_format(7).value().has_value())
      ASSERT_TRUE(store.add_format(PrintFormat{7, 80}).ok());
    storage::WorkArea& a = *ws.find(c.alias);
    ASSERT_TRUE(a.go_top().ok());
    if (c.held) ASSERT_TRUE(a.lock_record(a.recno()).ok());
    if (std::string_view(c.alias) == "OPR") {
      store.printer().TYPE_PRN = 1;
      ASSERT_TRUE(store.write_printer().ok());
    } else {
      ASSERT_TRUE(store.write_format(PrintFormat{7, 132}).ok());
    }
    EXPECT_EQ(a.table().is_locked(a.recno()), c.held);
    storage::Workspace elsewhere;
    auto other = elsewhere.use(dir.file(std::string(c.alias) + ".DBF"), c.alias, storage::ShareMode::kShared);
    ASSERT_TRUE(other.ok());
    EXPECT_EQ((*other)->lock_record(a.recno()).ok(), !c.held);
    ASSERT_TRUE(a.unlock_all().ok());
  }
}

TEST_F(DbfStore, UnattendedViewerWritesTheDocumentWithoutPrinterStrings) {
  DbfPrintSettingsStore store(env);
  store.printer().FILE_ON = "\x0f";
  app::AppSettings app;
  app.LAUTO = true;
  platform::PrinterPorts ports;
  platform::HeadlessTerminal term;
  screen::Screen screen(term);
  screen::ScreenSettings settings;
  screen::WindowManager wm(screen, settings);
  screen::Shell shell(screen, settings);
  screen::ReadSystem rs(wm);
  ViewerContext ctx{wm, shell, rs, ports, app};
  std::string file = dir.file("SVOD.TXT");
  VIEWDOC(ctx, "T", file, {}, setprn_callback(store, dialog, true), 2, TEXTDOC{{"one", "two"}});
  EXPECT_EQ(slurp(file), "one\r\ntwo\r\n");
  EXPECT_TRUE(store.find_format(2).value().has_value());
}

}  // namespace
}  // namespace lorgis::reports
