#include "reports/file_chooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "xbase/dates.h"
#include "screen/keys.h"
#include "screen/wm_fixture.h"

namespace lorgis::reports {
namespace {

using lorgis::testing::TempDir;
namespace sk = screen;

std::vector<std::string> shown(const std::vector<DirEntry>& list) {
  std::vector<std::string> out;
  for (const DirEntry& e : list) out.push_back(text::to_utf8(e.shown));
  return out;
}

class FileChooser : public screen::testing::WmTest {
 protected:
  FileChooser() {
    wm.set_board(0, 0, 23, 79);
    mkdir("import/2024");
    mkdir("import/Archive");
    touch("import/2024/P2024.DBF");
    touch("import/2024/notes.txt");
    drives = platform::DriveTable({{'C', dir.path()}, {'D', dir.file("d")}});
    mkdir("d/incoming");
    touch("d/incoming/Mixed.Dbf");
  }
  void mkdir(const std::string& rel) { std::filesystem::create_directories(dir.file(rel)); }
  void touch(const std::string& rel, std::size_t size = 0) {
    std::ofstream(dir.file(rel), std::ios::binary) << std::string(size, 'x');
  }
  // Takes a picture of the screen when the chooser next waits for a key.
  void shoot() {
    screen.set_key_action(sk::K_F12, [this] { shots.push_back(term.text_lines()); });
    keys({sk::K_F12});
  }
  bool on_screen(const std::string& utf8, std::size_t shot = 0) const {
    for (const std::string& line : shots.at(shot))
      if (line.find(utf8) != std::string::npos) return true;
    return false;
  }
  std::string run(std::string_view mask, const std::string& folder) {
    ChooserContext ctx{wm, shell, drives};
    return PFILEMAN(ctx, mask, folder);
  }

  TempDir dir;
  platform::DriveTable drives;
  sk::Shell shell{screen, settings};
  std::vector<std::vector<std::string>> shots;
};

TEST_F(FileChooser, ListFoldersFirstThenMatchingFiles) {
  touch("import/2024/b.dbf");
  touch("import/2024/A.DBF");
  mkdir("import/2024/sub");
  auto list = chooser_entries(dir.file("import/2024"), "*.dbf", true);
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(shown(*list), (std::vector<std::string>{"..", "SUB", "a.dbf", "b.dbf", "p2024.dbf"}));
  EXPECT_EQ((*list)[4].name, "P2024.DBF");
  EXPECT_EQ((*list)[1].attributes, "D");
}

TEST_F(FileChooser, EmptyFolderShowsTheEmptyMark) {
  mkdir("empty");
  touch("empty/other.txt");
  auto list = chooser_entries(dir.file("empty"), "*.dbf", false);
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(shown(*list), (std::vector<std::string>{"пусто"}));
  list = chooser_entries(dir.file("empty"), "*.dbf", true);
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(shown(*list), (std::vector<std::string>{"..", "пусто"}));
}

TEST_F(FileChooser, MaskMatching) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {{"*.dbf", "P2024.DBF", true}, {"*.dbf", "x.dbt", false}, {"*.*", "noext", true},
               {"p?0*.dbf", "P202.dbf", true}, {"p?0*.dbf", "P312.dbf", false}, {"*.dbf", ".dbf", true},
               {"a*b*c", "aXbYc", true},    {"a*b*c", "aXbY", false}};
  for (const Case& c : cases) EXPECT_EQ(mask_matches(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST_F(FileChooser, EnterOnAFileReturnsItsRealName) {
  // "..", then p2024.dbf.
  keys({sk::K_DOWN, sk::K_ENTER});
  EXPECT_EQ(run("*.dbf", dir.file("import/2024")), dir.file("import/2024/P2024.DBF"));
}

TEST_F(FileChooser, RootFolderOfADriveHasNoParent) {
  shoot();
  keys({sk::K_ESC});
  EXPECT_EQ(run("*.dbf", dir.path()), "");
  EXPECT_EQ(shots[0][3].rfind("..║D  ", 0), 0u) << shots[0][3];
  EXPECT_EQ(shots[0][4].rfind("..║IMPORT ", 0), 0u) << shots[0][4];
  EXPECT_TRUE(on_screen(dir.path() + "/"));
}

TEST_F(FileChooser, GoingUpPutsTheCursorOnTheFolderLeft) {
  keys({sk::K_ENTER});  // ".." of import/2024
  shoot();
  keys({sk::K_ENTER});  // enters the highlighted folder again
  shoot();
  keys({sk::K_ESC});
  EXPECT_EQ(run("*.dbf", dir.file("import/2024")), "");
  EXPECT_TRUE(on_screen(dir.file("import") + "/", 0));
  EXPECT_TRUE(on_screen("2024    КАТАЛОГ", 0));
  EXPECT_TRUE(on_screen(dir.file("import/2024") + "/", 1));
}

TEST_F(FileChooser, EmptyMarkRereadsTheSameFolder) {
  mkdir("import/none");
  keys({sk::K_DOWN, sk::K_ENTER});
  shoot();
  keys({sk::K_ESC});
  EXPECT_EQ(run("*.dbf", dir.file("import/none")), "");
  EXPECT_TRUE(on_screen(dir.file("import/none") + "/"));
  EXPECT_EQ(shots[0][3].rfind("..║..  ", 0), 0u) << shots[0][3];
  EXPECT_EQ(shots[0][4].rfind("..║пусто  ", 0), 0u) << shots[0][4];
}

TEST_F(FileChooser, LongNamesAreCut) {
  mkdir("long");
  touch("long/abcdefghijklmnopqrstuvwxyz.dbf");  // 30 characters
  shoot();
  keys({sk::K_ESC});
  EXPECT_EQ(run("*.dbf", dir.file("long")), "");
  EXPECT_TRUE(on_screen("abcdefghijklmnopqrstuvw}"));
}

TEST_F(FileChooser, FooterShowsNameSizeAndDate) {
  DirEntry e;
  e.shown = "p2024.dbf";
  e.size = 1234567;
  e.date = xbase::ctod("05.03.2024");
  EXPECT_EQ(chooser_footer(e), "    p2024.dbf  1 234 567 05.03.2024");
  e.attributes = "D";
  e.shown = "2024";
  EXPECT_EQ(chooser_footer(e), text::from_utf8("         2024    КАТАЛОГ 05.03.2024"));
}

TEST_F(FileChooser, DriveMenuChangesTheFolderAndEscRestoresTheDrive) {
  keys({sk::K_F2, 'D', sk::K_DOWN, sk::K_ENTER, sk::K_DOWN, sk::K_ENTER});
  EXPECT_EQ(run("*.dbf", dir.file("import")), dir.file("d/incoming/Mixed.Dbf"));
  EXPECT_EQ(drives.current(), 'C');
}

TEST_F(FileChooser, EscapeReturnsNothingAndTheDriveStays) {
  keys({sk::K_F2, sk::K_RIGHT, sk::K_ENTER, sk::K_ESC});
  EXPECT_EQ(run("*.dbf", dir.file("import")), "");
  EXPECT_EQ(drives.current(), 'C');
}

TEST(ChooserCursorMoves, StaysInsideAndScrolls) {
  struct Case {
    int current, first, key, count;
    int want_current, want_first;
  } cases[] = {
      {0, 0, sk::K_UP, 100, 0, 0},        {0, 0, sk::K_DOWN, 100, 1, 0},
      {56, 0, sk::K_DOWN, 100, 57, 1},    {0, 0, sk::K_PGDN, 100, 57, 57},
      {57, 57, sk::K_PGUP, 100, 0, 0},    {3, 0, sk::K_RIGHT, 100, 22, 0},
      {5, 0, sk::K_LEFT, 100, 0, 0},      {10, 0, sk::K_END, 100, 99, 89},
      {99, 43, sk::K_HOME, 100, 0, 0},    {0, 0, sk::K_END, 5, 4, 0},
      {2, 0, sk::K_PGDN, 5, 4, 0},
  };
  for (const Case& c : cases) {
    ChooserCursor cur{c.current, c.first};
    EXPECT_TRUE(cur.move(c.key, c.count));
    EXPECT_EQ(cur.current, c.want_current) << c.current << " key " << c.key;
    EXPECT_EQ(cur.first, c.want_first) << c.current << " key " << c.key;
  }
  ChooserCursor cur;
  EXPECT_FALSE(cur.move('x', 10));
}

TEST(UseErr, TextsByErrorCode) {
  struct Case {
    int err;
    const char* text;
  } cases[] = {{EACCES, "Доступ невозможен ..."}, {EAGAIN, "Доступ невозможен ..."},
               {EROFS, "Попытка осуществить запись на диск,|защищенный от записи"},
               {EIO, "Ошибка записи !"},     {ENOMEDIUM, "Дисковод не готов !"},
               {ENOENT, "Непредвиденная ситуация !"}};
  for (const Case& c : cases)
    EXPECT_EQ(use_error_text(dos_error_code(c.err)), text::from_utf8(c.text)) << c.err;
}

TEST(UseErr, UnattendedWritesTheConsoleLine) {
  std::vector<std::string> lines;
  UseErrTarget t;
  t.unattended = true;
  t.console = [&](std::string_view s) { lines.emplace_back(s); };
  Error e;
  e.kind = ErrorKind::kOpen;
  e.os_error = EACCES;
  e.file = "/imp/P2024.DBF";
  Error back = USEERR(t, e);
  EXPECT_EQ(back.os_error, EACCES);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "  " + text::from_utf8("Доступ невозможен ..."));
}

class UseErrScreen : public screen::testing::WmTest {};

TEST_F(UseErrScreen, InteractiveShowsTheMessageBox) {
  wm.set_board(0, 0, 23, 79);
  std::vector<std::string> shot;
  screen.set_key_action(sk::K_F12, [&] { shot = term.text_lines(); });
  keys({sk::K_F12, sk::K_ESC});
  UseErrTarget t;
  t.wm = &wm;
  Error e;
  e.message = "Permission denied";
  e.os_error = EACCES;
  e.file = "P2024.DBF";
  (void)USEERR(t, e);
  std::string all;
  for (const auto& l : shot) all += l + "\n";
  EXPECT_NE(all.find("Permission denied"), std::string::npos);
  EXPECT_NE(all.find("файл : P2024.DBF"), std::string::npos);
  EXPECT_NE(all.find("Доступ невозможен ..."), std::string::npos);
  ASSERT_FALSE(term.tones().empty());
  EXPECT_EQ(term.tones().front().frequency, 800);
}

}  // namespace
}  // namespace lorgis::reports
