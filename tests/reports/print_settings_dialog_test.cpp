#include "reports/print_settings_dialog.h"

#include <gtest/gtest.h>

#include "screen/keys.h"
#include "screen/wm_fixture.h"

namespace lorgis::reports {
namespace {

namespace sk = screen;

class PrintSettingsDialog : public screen::testing::WmTest {
 protected:
  PrintSettingsDialog() {
    wm.set_board(0, 0, 23, 79);
    screen.set_key_action(sk::K_F12, [this] { shot = term.text_lines(); });
  }
  bool shows(const std::string& utf8) const {
    for (const auto& l : shot)
      if (l.find(utf8) != std::string::npos) return true;
    return false;
  }
  sk::Shell shell{screen, settings};
  sk::ReadSystem rs{wm};
  std::vector<std::string> shot;
};

TEST_F(PrintSettingsDialog, ChangesAreKeptOnSave) {
  PrintFormat f;
  int type = kPrinterEpson;
  keys({sk::K_F12, sk::K_SPACE, sk::K_DOWN, sk::K_SPACE, sk::K_DOWN, sk::K_SPACE, sk::K_F10});
  ASSERT_TRUE(print_settings_dialog(rs, shell, f, type, true));
  EXPECT_EQ(type, kPrinterHp);
  EXPECT_EQ(f.SIZE_PAPER, 1);
  EXPECT_EQ(f.ORNT_PAPER, 1);
  EXPECT_TRUE(shows("Настройки печати"));
  EXPECT_TRUE(shows("Тип принтера         EPSON..."));
  EXPECT_TRUE(shows("Разредить таблицу"));
  EXPECT_TRUE(shows("║               Выxод ▄"));
  EXPECT_TRUE(shows("──────────────────────────────────────"));
}

TEST_F(PrintSettingsDialog, PlainTextHasNoDocumentFields) {
  PrintFormat f;
  int type = kPrinterHp;
  keys({sk::K_F12, sk::K_ESC});
  EXPECT_FALSE(print_settings_dialog(rs, shell, f, type, false));
  EXPECT_EQ(type, kPrinterHp);
  EXPECT_TRUE(shows("Отступ слева"));
  EXPECT_FALSE(shows("Схема печати"));
}

TEST_F(PrintSettingsDialog, ExitButtonSaves) {
  PrintFormat f;
  int type = kPrinterEpson;
  // The button is the last field: Up wraps to it from the first.
  keys({sk::K_UP, sk::K_ENTER});
  EXPECT_TRUE(print_settings_dialog(rs, shell, f, type, true));
}

}  // namespace
}  // namespace lorgis::reports
