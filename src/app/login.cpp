// The operator choice CHOPER with its password dialog GETPASS2 and the operator's
// lock, and the beeps, help topics and status line of the run's Road.

#include "app/login.h"

#include <algorithm>
#include <ctime>

#include "app/operators.h"
#include "app/password.h"
#include "app/told_write.h"
#include "screen/help_topics.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/palette.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::app {

using xbase::Value;

// --- Road -------------------------------------------------------------------

int Road::year_now() const {
  // A set current_year replaces the clock. Otherwise tm_year counts from 1900, so 124 gives 2024.
  if (current_year) return current_year();
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_year + 1900;
}

void Road::double_beep() { wm.screen().double_beep(); }

void Road::tone(int frequency, double duration) { wm.screen().tone(frequency, duration); }

void Road::push_help(const std::string& topic) { screen::HLPPUSH(wm, xbase::Value(topic)); }

void Road::pop_help() { screen::HLPPOP(wm); }

Road::StatusGuard::~StatusGuard() {
  if (shell != nullptr) shell->PRESTSTAT(saved);
}

// PSTAT shows the text and returns what the guard later hands to PRESTSTAT. The caller must keep
// the guard in a named variable for as long as the text should stand; a discarded result restores
// the line at once.
Road::StatusGuard Road::status_text(std::string_view text) {
  StatusGuard g;
  if (shell != nullptr) {
    g.shell = shell;
    g.saved = shell->PSTAT(text, 0);
  }
  return g;
}

// --- texts ------------------------------------------------------------------

namespace login_text {
std::string no_name() { return std::string("Внимание !|Необходимо указать ФИО пользователя"_cp); }
std::string already_working() { return std::string("Внимание !|Выбранный пользователь уже работает с программой"_cp); }
std::string cannot_add() {
  return std::string("Внимание !|Невозможно добавить нового пользователя. Обратитесь в техподдержку"_cp);
}
std::string leave_question() { return std::string("Запрос|Подтвердите выход из программы ?"_cp); }
std::string saved(std::string_view name) {
  return std::string("Сообщение|"_cp) + std::string(name) +
         std::string(", ваш пароль сохранен.|В дальнейшем вы должны указывать его при входе в программу."_cp);
}
std::string refuse_question() {
  return std::string(
      "Внимание!|Предупреждаем, что при отказе от пароля|в дальнейшем под вами в программу может войти любой "
      "пользователь!|Повторить ввод пароля ?"_cp);
}
std::string wrong(std::string_view name, bool empty_entry) {
  return std::string("Сообщение|"_cp) + std::string(name) + std::string(", вы "_cp) +
         std::string(empty_entry ? "не"_cp : "неверно"_cp) + std::string(" ввели пароль.|"_cp) +
         std::string("Повторить ввод пароля ?"_cp);
}
}  // namespace login_text

namespace {

// "~Нет|~Да " starting on "Да", Esc answering "Нет": true for "Да".
bool ask_yes(screen::UserDialog& d, const std::string& text) {
  // "Да" is the second button here, hence the comparison with 2; the retry question lists it first
  // and compares with 1.
  return d.ask(text, "~Нет|~Да "_cp, 2, 1) == 2;
}

std::string field_text(storage::WorkArea& a, std::string_view name) {
  auto v = a.get(name);
  return v.ok() && v->is_string() ? v->str() : std::string();
}

int field_int(storage::WorkArea& a, std::string_view name) {
  auto v = a.get(name);
  return v.ok() && v->is_number() ? static_cast<int>(v->num()) : 0;
}

// The length of the PASS value as read is the limit for a typed entry; 128 applies when the field
// is missing or not text.
int pass_width(storage::WorkArea& opr) {
  auto v = opr.get("PASS");
  return v.ok() && v->is_string() ? static_cast<int>(v->str().size()) : 128;
}

}  // namespace

bool password_required(const AppSettings& settings, bool data_elsewhere) {
  if (data_elsewhere) return true;
  if (settings.CPATHDAT.empty()) return true;
  // Either letter case of the drive counts, so "d:\data" needs no password by this rule while
  // "/srv/data" does. The cast to unsigned char keeps toupper defined for bytes above 127.
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(settings.CPATHDAT[0])));
  return c != 'C' && c != 'D';
}

std::string read_hidden(screen::WindowManager& wm, int row, int col, int shown, int width) {
  std::string entry;
  // Room for the whole entry at once: no copy of it is left behind in freed memory.
  entry.reserve(static_cast<std::size_t>(width) + 1);
  const screen::Attr attr = wm.role(screen::ROLE_FOCUS);
  auto draw = [&] {
    // At most shown - 1 stars are drawn, which leaves a cell for the cursor: with 12 cells, an
    // entry of 20 characters shows 11 stars. The full width is rewritten each time, so a star
    // removed by Backspace is overwritten with a blank.
    const int n = std::min<int>(static_cast<int>(entry.size()), shown - 1);
    std::string cells(static_cast<std::size_t>(n), '*');
    cells.resize(static_cast<std::size_t>(shown), ' ');
    wm.say(row, col, cells, attr);
    wm.set_cursor(row, col + n);
  };
  draw();
  for (;;) {
    int key = screen::INKEYTRAP(wm, 0);
    if (key == screen::K_ENTER) break;
    if (key == screen::K_ESC) {
      // The caller gets the same empty string as for Enter on an empty field and cannot tell the
      // two apart.
      wipe(entry);
      break;
    }
    if (key == screen::K_BS || key == screen::K_LEFT) {
      if (!entry.empty()) {
        // The byte is zeroed before the string shrinks, so the removed character does not stay in
        // the buffer.
        entry[entry.size() - 1] = '\0';
        entry.pop_back();
      }
    } else if (key >= 32 && key <= 255 && static_cast<int>(entry.size()) < width) {
      // Codes 32 to 255 take in the Cyrillic letters of code page 866. Characters beyond the width
      // are ignored, which also keeps the entry within the reserved room.
      entry.push_back(static_cast<char>(key));
    }
    draw();
  }
  return entry;
}

// Each pass reads one entry and then takes one of two ways: without a stored password the entry
// becomes the new one, otherwise it is compared with the stored one. The loop is left only by
// break, so the window is closed in one place below.
bool GETPASS2(Road& road) {
  storage::WorkArea* opr = road.ws.find("OPR");
  if (opr == nullptr) return false;
  const std::string name(xbase::alltrim(field_text(*opr, "NAME")));
  screen::WinElem e;
  e.height = 6;
  // The width is the name plus 4, but at least 16, and the entry field takes the width less 4. A
  // name of 20 characters gives a window of 24 and a field of 20.
  e.width = std::max(16, static_cast<int>(name.size()) + 4);
  e.title = std::string("Введите пароль"_cp);
  e.frame = true;
  e.shadow = true;
  e.dim_previous = true;
  e.position_mode = screen::WPOS_CENTER;
  const int handle = road.wm.XPWOPEN(e);
  const int shown = std::max(1, e.width - 4);
  bool accepted = false;
  for (;;) {
    road.wm.clear();
    road.wm.say(1, 2, name);
    std::string entry = read_hidden(road.wm, 2, 2, shown, pass_width(*opr));
    const std::string stored = field_text(*opr, "PASS");
    const bool empty_entry = xbase::alltrim(entry).empty();
    if (stored_form(stored) == StoredForm::kNone) {
      if (!empty_entry) {
        auto hashed = hash_password(entry);
        // The typed text is wiped as soon as the hash exists, before any dialog can hold up the
        // loop.
        wipe(entry);
        // A failed write is told with its reason and leaves the record as
        // the file holds it.
        if (hashed.ok() && written_or_told(road.dialog, *opr, opr->put("PASS", Value(*hashed))) &&
            commit_or_tell(road.dialog, *opr)) {
          road.dialog.tell(login_text::saved(name));
          accepted = true;
          break;
        }
        // The hash could not be stored: nothing was saved, ask again.
        road.double_beep();
        continue;
      }
      // Nothing typed and nothing stored: "Да" asks for the password again, while "Нет" or Esc
      // accepts the operator and leaves PASS as it is.
      if (!ask_yes(road.dialog, login_text::refuse_question())) {
        accepted = true;
        break;
      }
      continue;
    }
    const bool match = password_matches(stored, entry);
    // Wiped before the result is acted on, so both outcomes leave no typed text behind.
    wipe(entry);
    if (match) {
      accepted = true;
      break;
    }
    // Declining another try leaves accepted false, and CHOPER then goes back to the operator list.
    if (!ask_yes(road.dialog, login_text::wrong(name, empty_entry))) break;
  }
  // XPWCLOSE takes no handle, so it is called only while this dialog is still open and is the
  // current window.
  if (road.wm.is_open(handle) && road.wm.PWCURWIN() == handle) road.wm.XPWCLOSE();
  return accepted;
}

namespace {

// Shared by the browser's key handler and the loop in CHOPER: choose sets chosen, and CHOPER
// clears it before each run and reads it afterwards. The handler holds a reference to this object,
// so it must outlive the browser.
struct OperatorList {
  Road& road;
  storage::WorkArea& opr;
  bool chosen = false;

  void keys(int key, screen::TableBrowser& b) {
    switch (key) {
      case screen::K_F2: add(b); return;
      // F4 is passed on as Enter, the browser's edit key, because Enter itself chooses the
      // operator in this list.
      case screen::K_F4: screen::PTAPPLYKEY(b, screen::K_ENTER); return;
      case screen::K_ENTER: choose(b); return;
      default: screen::PTAPPLYKEY(b, key); return;
    }
  }

  void add(screen::TableBrowser& b) {
    const std::uint32_t before = opr.recno();
    auto code = add_operator(opr);
    if (!code) {
      if (code.error().kind == ErrorKind::kArgument) road.dialog.tell(login_text::cannot_add());
      // A failed append may have moved the record, so the row that was current is restored; 0
      // means there was none. The browser is then resynchronised with the table.
      if (before != 0) (void)opr.go_to(before);
      screen::PTCOMMAND(b, screen::PTC_RESYNC);
      return;
    }
    // The new record is shown and its name typed in.
    screen::PTCOMMAND(b, screen::PTC_RESYNC);
    if (b.edit_mode) {
      b.grid.col_pos = 1;
      screen::PTAPPLYKEY(b, screen::K_ENTER);
    }
  }

  void choose(screen::TableBrowser& b) {
    if (b.empty || opr.eof()) return;
    // An operator without a name cannot be chosen; this also stops a newly added record whose name
    // was never typed.
    if (xbase::alltrim(field_text(opr, "NAME")).empty()) {
      road.dialog.tell(login_text::no_name());
      return;
    }
    // The operator held so far stays locked until the new one is: a busy
    // operator leaves the earlier choice in force.
    const std::uint32_t rec = opr.recno();
    if (!opr.lock_record(rec).ok()) {
      road.dialog.tell(login_text::already_working());
      return;
    }
    // The list is copied before the loop because unlocking changes it. Every other record lock
    // held in OPR is given up, for instance that of an earlier choice, and only the new operator's
    // is kept.
    const std::vector<std::uint32_t> held = opr.table().locked_records();
    for (std::uint32_t r : held)
      if (r != rec) (void)opr.unlock_record(r);
    chosen = true;
    screen::PTCOMMAND(b, screen::PTC_SELECT);
  }
};

}  // namespace

bool CHOPER(Road& road, int last_user, bool data_elsewhere) {
  storage::WorkArea* opr = road.ws.find("OPR");
  if (opr == nullptr) return false;
  const bool need_password = password_required(road.settings, data_elsewhere);
  (void)opr->set_order(1);
  // Rows whose NPP is 0 or less are hidden during the choice; the filter is lifted at the end. The
  // seek that follows starts on the last user, or on code 1 when last_user is not positive.
  opr->set_filter([](storage::WorkArea& a) { return field_int(a, "NPP") > 0; });
  (void)opr->seek(Value(last_user <= 0 ? 1 : last_user));
  // When the seek ends past the last row, the list starts at its first operator.
  if (opr->eof()) (void)opr->go_top();

  screen::WorkAreaCursor cursor(*opr);
  OperatorList list{road, *opr};
  const screen::ScreenSettings& ss = road.wm.settings();

  screen::BrowserSpec desc;
  screen::TabCol name;
  name.get = [opr] { return Value(field_text(*opr, "NAME")); };
  // A typed name goes through FLAT2RUS and is then written and committed at once, so it does not
  // depend on the operator being chosen afterwards. Values that are not text are ignored.
  name.set = [opr, &ss, &road](const Value& v) {
    if (!v.is_string()) return;
    (void)written_or_told(road.dialog, *opr, opr->put("NAME", Value(FLAT2RUS(v.str(), ss))));
    (void)commit_or_tell(road.dialog, *opr);
  };
  name.width = 25;
  name.header = std::string("Ф.И.О."_cp);
  screen::TabCol code;
  code.get = [opr] { return Value::number(field_int(*opr, "NPP"), 3, 0); };
  code.width = 3;
  code.header = std::string("Код"_cp);
  code.editable = [] { return false; };
  desc.columns = {name, code};
  desc.keys = [&list](int key, screen::TableBrowser& b) { list.keys(key, b); };
  desc.window.height = 15;
  desc.window.title = std::string("Выбор оператора"_cp);
  desc.window.frame = true;
  desc.window.shadow = true;
  desc.window.position_mode = screen::WPOS_CENTER;
  desc.status = std::string("2Добавить,4Редакт"_cp);
  desc.alias = "OPR";

  // The shared browser environment must have its workspace and shell before XPTNEW uses it.
  road.browser_env.workspace = &road.ws;
  road.browser_env.shell = road.shell;
  auto browser = screen::XPTNEW(road.browser_env, cursor, std::move(desc));
  bool logged_in = false;
  for (;;) {
    // Cleared before each run: otherwise a choice whose password was refused would still count
    // when the user next leaves the list with Esc.
    list.chosen = false;
    screen::XPTRUN(*browser);
    if (list.chosen) {
      // A refused password returns to the list. The record lock taken by choose stays until
      // another operator is chosen.
      if (need_password && !GETPASS2(road)) continue;
      logged_in = true;
      break;
    }
    // The list was left without a choice. "Нет" or Esc here runs it again; only "Да" ends with
    // false.
    if (ask_yes(road.dialog, login_text::leave_question())) break;
  }
  // The browser goes first, since its cursor and column functions work on OPR. After that only the
  // filter is removed, so the chosen operator's lock is kept for the caller.
  screen::XPTKILL(*browser);
  opr->set_filter({});
  return logged_in;
}

}  // namespace lorgis::app
