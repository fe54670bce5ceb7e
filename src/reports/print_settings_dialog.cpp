// The print settings dialog and its menus.

#include "reports/print_settings_dialog.h"

#include "screen/input_form.h"
#include "screen/menu.h"

#include <algorithm>
#include "screen/palette.h"
#include "screen/window.h"
#include "text/cp866.h"

namespace lorgis::reports {

namespace {

using screen::GetField;
using screen::GetMenu;
using xbase::Value;

// Values and captions pair up by position, so both lists need the same order and length.
GetMenu menu(int width, std::vector<Value> values, std::vector<std::string_view> captions) {
  GetMenu m;
  m.width = width;
  m.values = std::move(values);
  for (std::string_view c : captions) m.captions.emplace_back(c);
  return m;
}

// The form edits var itself through the binding, so var must outlive the form.
GetField menu_field(int row, std::string_view label, Value& var, GetMenu m) {
  GetField f;
  f.label_row = row;
  f.label_col = 1;
  f.label = std::string(label);
  f.var = screen::bind_value(var);
  f.kind = screen::GK_MENU;
  f.menu = std::move(m);
  return f;
}

}  // namespace

// The form works on local values, which are copied to format and printer_type only after a save.
// For a plain text rows 5 to 7 are left out, and the three settings behind them stay untouched.
bool print_settings_dialog(screen::ReadSystem& rs, screen::Shell& shell, PrintFormat& format,
                           int& printer_type, bool document) {
  screen::WindowManager& wm = rs.wm();
  Value type(printer_type), paper(format.SIZE_PAPER), orientation(format.ORNT_PAPER);
  Value margin = Value::number(format.LEFT, 2, 0);
  Value scheme(format.SHEMA), paging(format.DIV_PAGE), spacing(format.STREMPTY);

  std::vector<GetField> fields;
  // The values are the kPrinter codes 0 to 3, which end up in TYPE_PRN.
  fields.push_back(menu_field(1, "~Тип принтера        "_cp, type,
                              menu(9, {Value(0), Value(1), Value(2), Value(3)},
                                   {"EPSON..."_cp, "HP..."_cp, "HP1220C"_cp, "STAR..."_cp})));
  fields.push_back(menu_field(2, "~Размер бумаги       "_cp, paper,
                              menu(4, {Value(0), Value(1)}, {"А4"_cp, "А3"_cp})));
  fields.push_back(menu_field(3, "~Ориентация листа    "_cp, orientation,
                              menu(9, {Value(0), Value(1)}, {"Книжная"_cp, "Альбомная"_cp})));
  GetField left;
  left.label_row = 4;
  left.label_col = 1;
  left.label = std::string("~Отступ слева        "_cp);
  left.var = screen::bind_value(margin);
  left.picture = "99";
  fields.push_back(left);
  if (document) {
    // "Быстрая" stores true, the ASCII scheme; "Красивая" stores false, box drawing.
    fields.push_back(menu_field(5, "~Схема печати        "_cp, scheme,
                                menu(8, {Value(true), Value(false)}, {"Быстрая"_cp, "Красивая"_cp})));
    fields.push_back(menu_field(6, "~Делить на страницы  "_cp, paging,
                                menu(3, {Value(true), Value(false)}, {"Да"_cp, "Нет"_cp})));
    fields.push_back(menu_field(7, "~Разредить таблицу   "_cp, spacing,
                                menu(3, {Value(true), Value(false)}, {"Да"_cp, "Нет"_cp})));
  }
  GetField exit;
  const std::string caption("Вы~xод"_cp);
  // In code page 866 a letter is one byte, so size counts columns: "Выход" gives 5 + 2 = 7, and
  // the button starts at column 1 + (34 - 7) / 2 = 14.
  const int face = static_cast<int>(screen::strip_tilde(caption).size()) + 2;
  exit.label_row = 9;
  exit.label_col = 1 + (34 - face) / 2;
  exit.input_row = exit.label_row;
  exit.input_col = exit.label_col;
  exit.label = caption;
  exit.kind = screen::GK_BUTTON;
  exit.action = [] { return std::optional<int>(screen::GC_SAVE); };
  fields.push_back(exit);

  screen::WinElem e;
  e.palette = screen::PAL_WINDOW;
  e.height = 14;
  e.width = 40;
  e.title = std::string("Настройки печати"_cp);
  e.frame = true;
  e.shadow = true;
  e.dim_previous = true;
  e.position_mode = screen::WPOS_CENTER;
  // Kept so that PRESTSTAT can put the status line back, whether or not the window opens.
  screen::ScreenImage status = shell.PSTAT(std::string_view{});
  int handle = wm.XPWOPEN(e);
  bool saved = false;
  // A negative handle means no window: the form is skipped and the dialog ends as if escaped.
  if (handle >= 0) {
    std::string rule;
    // The window is 40 wide, and the frame takes one column on each side.
    for (int i = 0; i < 38; ++i) rule += "─"_cp;
    wm.say(8, 0, rule);
    auto form = screen::XPNEWGET(rs, std::move(fields));
    screen::XPRUNGET(*form);
    // The fields were moved into the form, so their exit states are read there. One field left
    // with GE_WRITE is enough to count as saved.
    for (const auto& f : form->fields) saved = saved || f->exit_state == screen::GE_WRITE;
    // XPWCLOSE takes no handle, so this window has to be the current one before the call.
    if (wm.PWCURWIN() != handle) wm.PWSELECT(handle, true);
    wm.XPWCLOSE();
  }
  shell.PRESTSTAT(status);
  if (!saved) return false;
  // A value that no longer has the expected type keeps the old setting.
  auto num = [](const Value& v, int fallback) { return v.is_number() ? static_cast<int>(v.num()) : fallback; };
  auto flag = [](const Value& v, bool fallback) { return v.is_logical() ? v.logical() : fallback; };
  printer_type = num(type, printer_type);
  format.SIZE_PAPER = num(paper, format.SIZE_PAPER);
  format.ORNT_PAPER = num(orientation, format.ORNT_PAPER);
  // Holds the range 0..99 of LEFT even if the stored margin lay outside it: 120 becomes 99.
  format.LEFT = std::clamp(num(margin, format.LEFT), 0, 99);
  if (document) {
    format.SHEMA = flag(scheme, format.SHEMA);
    format.DIV_PAGE = flag(paging, format.DIV_PAGE);
    format.STREMPTY = flag(spacing, format.STREMPTY);
  }
  return true;
}

}  // namespace lorgis::reports
