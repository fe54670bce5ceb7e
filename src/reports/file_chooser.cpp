// The file chooser PFILEMAN: listing, drawing and moving through its three
// columns; and USEERR with the text of an open error.

#include "reports/file_chooser.h"

#include <algorithm>

#include "platform/folder_entries.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/palette.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::reports {

namespace {

using screen::WindowManager;

// The extra cell holds the divider between two columns, or the "}" that marks a cut name.
constexpr int kColumnStep = kChooserCellWidth + 1;  // 24
constexpr int kWindowRows = 21;
constexpr int kWindowCols = 75;

// Bytes outside a to z pass unchanged, so masks compare Cyrillic letters with regard to case.
char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string with_slash(std::string f) {
  // An empty folder becomes the root "/".
  if (f.empty() || f.back() != '/') f += '/';
  return f;
}

std::string two(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

DirEntry make_entry(const platform::FolderEntry& f) {
  DirEntry e;
  // name keeps the spelling of the system, from which enter() builds paths. shown is for display
  // and sorting only: code page 866, folders in capitals and files in small letters.
  e.name = f.name;
  std::string cp = text::from_utf8(f.name);
  e.shown = f.folder ? text::upper(cp) : text::lower(cp);
  e.size = f.size;
  char ymd[16];
  // The remainders bound the digits of each part, so the text fits the buffer whatever the entry
  // holds.
  std::snprintf(ymd, sizeof ymd, "%04d%02d%02d", f.year % 10000, f.month % 100, f.day % 100);
  e.date = xbase::stod(ymd);
  e.time = two(f.hour) + ":" + two(f.minute) + ":" + two(f.second);
  e.attributes = f.folder ? "D" : "";
  return e;
}

DirEntry pseudo_folder(std::string shown) {
  DirEntry e;
  // name stays empty, and enter() knows a pseudo-folder by that.
  e.shown = std::move(shown);
  e.attributes = "D";
  return e;
}

// The folder as the title shows it: as the system names it, so that the
// operator can find it again outside the program.
std::string shown_folder(const std::string& folder) { return text::from_utf8(with_slash(folder)); }

bool is_root(const platform::DriveTable& drives, const std::string& folder) {
  std::string f = with_slash(folder);
  if (f == "/") return true;
  // The folder of a drive counts as a root too, so load() offers no way up from it.
  const platform::Drive* d = drives.drive_of(f);
  return d != nullptr && d->folder == f;
}

// "/a/b/" gives "b", the root "/" gives "". enter() uses it to find the folder it has just left.
std::string last_component(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  auto slash = f.rfind('/');
  return slash == std::string::npos ? f : f.substr(slash + 1);
}

bool wildcard(std::string_view m, std::string_view n) {
  // Iterative match with one backtrack point for the last "*".
  std::size_t mi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (mi < m.size() && (m[mi] == '?' || upper_ascii(m[mi]) == upper_ascii(n[ni]))) {
      ++mi;
      ++ni;
    } else if (mi < m.size() && m[mi] == '*') {
      star = mi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      mi = star + 1;
      // On a mismatch the last "*" takes one more character and the rest of the mask is tried
      // again. With "a*c" and "abcc" the "*" first takes nothing, then "b", then "bc", and the
      // last "c" matches.
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m[mi] == '*') ++mi;
  return mi == m.size();
}

// --- the window ---

class Chooser {
 public:
  Chooser(ChooserContext& ctx, std::string mask) : ctx_(ctx), wm_(ctx.wm), mask_(std::move(mask)) {}

  std::string run(std::string folder);

 private:
  bool load(const std::string& folder);
  void draw();
  void draw_footer();
  std::optional<std::string> enter();
  void drive_menu();
  void cell_of(int index, int& row, int& col) const {
    // Entries run down a column before the next one begins: the entry kChooserRows after the first
    // visible one stands in row 0, column 24. The index must not lie before cursor_.first.
    int i = index - cursor_.first;
    row = i % kChooserRows;
    col = (i / kChooserRows) * kColumnStep;
  }

  ChooserContext& ctx_;
  WindowManager& wm_;
  std::string mask_;
  std::string folder_;
  std::vector<DirEntry> entries_;
  ChooserCursor cursor_;
};

bool Chooser::load(const std::string& folder) {
  auto list = chooser_entries(folder, mask_, !is_root(ctx_.drives, folder));
  // Nothing has changed up to here, so after a failure the old folder, list and cursor remain
  // usable.
  if (!list.ok()) return false;
  folder_ = with_slash(folder);
  entries_ = std::move(*list);
  cursor_ = {};
  // The drive table keeps the folder for each drive, and drive_menu() returns to it when the drive
  // is chosen again. run() puts back the starting drive at the end, but not these folders.
  if (const platform::Drive* d = ctx_.drives.drive_of(folder_)) {
    ctx_.drives.make_current(d->letter);
    ctx_.drives.set_current_folder(d->letter, folder_);
  }
  wm_.PWSETOBJECT(screen::WOBJ_TITLE, {xbase::Value(shown_folder(folder_))});
  return true;
}

void Chooser::draw() {
  wm_.begin_batch();
  screen::Attr text = wm_.role(screen::ROLE_TEXT);
  wm_.fill(0, 0, wm_.out_rows() - 1, wm_.out_cols() - 1, ' ', text);
  VLINE(wm_, kChooserCellWidth);
  VLINE(wm_, kChooserCellWidth + kColumnStep);
  int n = static_cast<int>(entries_.size());
  for (int i = cursor_.first; i < n && i < cursor_.first + kChooserPage; ++i) {
    int row = 0, col = 0;
    cell_of(i, row, col);
    const std::string& s = entries_[static_cast<std::size_t>(i)].shown;
    // In code page 866 a byte is one cell, so the size is the shown width. The "}" of a cut name
    // overwrites the divider to its right.
    if (static_cast<int>(s.size()) > kChooserCellWidth)
      wm_.say(row, col, s.substr(0, kChooserCellWidth) + "}", text);
    else
      wm_.say(row, col, screen::pad_aligned(s, kChooserCellWidth, 'R'), text);
  }
  int row = 0, col = 0;
  cell_of(cursor_.current, row, col);
  // This comes after the names are written, because writing a name sets the plain text attribute
  // on its cells.
  HILIGHT(wm_, row, col, kChooserCellWidth);
  wm_.PWSETOBJECT(screen::WOBJ_VSCROLL, {xbase::Value(cursor_.current + 1), xbase::Value(n)});
  draw_footer();
  wm_.end_batch();
}

void Chooser::draw_footer() {
  // The list must not be empty here. chooser_entries() adds a pseudo-folder when there is nothing
  // to show, and run() puts one in when the first load fails.
  wm_.PWSETOBJECT(screen::WOBJ_FOOTER,
                  {xbase::Value(chooser_footer(entries_[static_cast<std::size_t>(cursor_.current)]))});
}

// Enter: a file gives its path; a folder is entered.
std::optional<std::string> Chooser::enter() {
  const DirEntry& e = entries_[static_cast<std::size_t>(cursor_.current)];
  if (!e.is_folder()) return folder_ + e.name;
  if (e.name.empty() && e.shown == "..") {
    // Taken before load(), which replaces folder_.
    std::string left = last_component(folder_);
    if (!load(platform::parent_folder(folder_))) {
      wm_.screen().double_beep();
      return std::nullopt;
    }
    // The cursor goes to the folder just left, and the view to the start of its page: with pages
    // of 60, entry 65 would show from entry 60.
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].name == left) {
        cursor_.current = static_cast<int>(i);
        cursor_.first = cursor_.current - cursor_.current % kChooserPage;
        break;
      }
    return std::nullopt;
  }
  // The path is built before load(), which replaces the list that e refers to. The pseudo-folder
  // for an empty list has no name, so Enter on it reads the same folder again.
  std::string target = e.name.empty() ? folder_ : folder_ + e.name + "/";
  if (!load(target)) {
    wm_.screen().double_beep();
    std::string keep = folder_;
    load(keep);
  }
  return std::nullopt;
}

void Chooser::drive_menu() {
  std::vector<char> letters;
  for (const platform::Drive& d : ctx_.drives.drives())
    if (d.letter >= 'C' && d.letter <= 'Z' && ctx_.drives.ready(d.letter)) letters.push_back(d.letter);
  std::sort(letters.begin(), letters.end());
  if (letters.empty()) return;
  int count = static_cast<int>(letters.size());
  // The menu opens again after a drive that could not be entered, until one is entered, the
  // current one is chosen or the operator leaves.
  for (;;) {
    screen::WinElem e;
    e.palette = screen::PAL_MSG;
    e.height = 4;
    // Each letter takes three cells, and the base width serves up to six of them; eight letters
    // give 25 + 6 = 31.
    e.width = 25 + 3 * std::max(0, count - 6);
    e.title = std::string("Выбери букву устройства"_cp);
    e.frame = true;
    e.shadow = true;
    e.dim_previous = true;
    e.position_mode = screen::WPOS_CENTER;
    int handle = wm_.XPWOPEN(e);
    if (handle < 0) return;
    int left = (wm_.out_cols() - 3 * count) / 2;
    int current = 0;
    for (int i = 0; i < count; ++i)
      if (letters[static_cast<std::size_t>(i)] == ctx_.drives.current()) current = i;
    char chosen = 0;
    for (;;) {
      for (int i = 0; i < count; ++i)
        wm_.say(1, left + 3 * i, std::string(" ") + letters[static_cast<std::size_t>(i)] + " ",
                wm_.role(i == current ? screen::ROLE_BAR : screen::ROLE_TEXT));
      int key = screen::INKEYTRAP(wm_, 0);
      if (key == screen::K_ESC || key == screen::K_F10) break;
      // Adding count before the remainder keeps the index from going negative: with five letters,
      // 0 goes to 4.
      if (key == screen::K_LEFT || key == screen::K_UP) current = (current + count - 1) % count;
      else if (key == screen::K_RIGHT || key == screen::K_DOWN) current = (current + 1) % count;
      else if (key == screen::K_HOME) current = 0;
      else if (key == screen::K_END) current = count - 1;
      else if (key == screen::K_ENTER) chosen = letters[static_cast<std::size_t>(current)];
      else if (key > 0 && key < 256) {
        // A typed letter chooses at once, without Enter, in either case. A letter that is not in
        // the menu changes nothing.
        char c = upper_ascii(static_cast<char>(key));
        for (int i = 0; i < count; ++i)
          if (letters[static_cast<std::size_t>(i)] == c) chosen = c;
      }
      if (chosen) break;
    }
    wm_.XPWCLOSE();
    // Choosing the current drive reads nothing anew, so the list and cursor stay as they are.
    if (!chosen || chosen == ctx_.drives.current()) return;
    std::string folder = ctx_.drives.current_folder(chosen);
    if (ctx_.drives.make_current(chosen) && load(folder)) return;
    wm_.screen().double_beep();
    screen::PMSG(wm_, std::string("Сообщение|~Нет готовности устройства|"_cp) + chosen + ":");
  }
}

std::string Chooser::run(std::string folder) {
  // The moves below change the current drive of the shared table, so it is kept here and put back
  // on the way out, whether or not a file was chosen.
  const char start_drive = ctx_.drives.current();
  if (folder.empty()) folder = ctx_.drives.current_folder(start_drive);
  folder = with_slash(folder);

  screen::WinElem e;
  e.palette = screen::PAL_WINDOW;
  e.height = kWindowRows;
  e.width = kWindowCols;
  e.title = shown_folder(folder);
  e.footer = " ";
  e.dim_previous = true;
  e.frame = true;
  e.shadow = true;
  e.position_mode = screen::WPOS_CENTER;
  screen::ScreenImage status =
      ctx_.shell.PSTAT("Выбери файл (используй ~\x18~,~\x19~,~ENTER~, ~F2~- устройства)"_cp, 0);
  int handle = wm_.XPWOPEN(e);
  std::string result;
  if (handle >= 0) {
    // The scroll bar is made before the loop, since draw() sets its position on each pass.
    wm_.PWOBJECT(screen::WOBJ_VSCROLL, {xbase::Value(1), xbase::Value(1), xbase::Value(1), xbase::Value(1)});
    if (!load(folder)) {
      wm_.screen().double_beep();
      // The placeholder keeps the list from being empty, as the footer and enter() index it
      // without a check. With folder_ set, Enter on it tries the folder again.
      entries_ = {pseudo_folder(std::string("пусто"_cp))};
      folder_ = folder;
    }
    for (;;) {
      draw();
      int key = screen::INKEYTRAP(wm_, 0);
      if (key == screen::K_ESC || key == screen::K_F10) break;
      // A movement key ends the pass here even when the cursor could not move, as at the end of
      // the list.
      if (cursor_.move(key, static_cast<int>(entries_.size()))) continue;
      if (key == screen::K_F1) {
        if (wm_.settings().PBHELP) wm_.settings().PBHELP();
      } else if (key == screen::K_F2) {
        drive_menu();
      } else if (key == screen::K_ENTER) {
        // Only a file gives a path and ends the loop. After a folder the value is empty and the
        // next pass draws the new list.
        if (auto path = enter()) {
          result = *path;
          break;
        }
      }
    }
    // XPWCLOSE takes no handle, so the chooser's own window is selected first if another one is
    // current.
    if (wm_.PWCURWIN() != handle) wm_.PWSELECT(handle, true);
    wm_.XPWCLOSE();
  }
  ctx_.drives.make_current(start_drive);
  ctx_.shell.PRESTSTAT(status);
  return result;
}

}  // namespace

std::string PFILEMAN(ChooserContext& ctx, std::string_view mask, std::string folder) {
  Chooser chooser(ctx, std::string(mask));
  return chooser.run(std::move(folder));
}

bool mask_matches(std::string_view mask, std::string_view name) {
  // As in DOS, "*.*" also takes names without a dot, such as "README"; wildcard() would demand the
  // dot.
  if (mask == "*.*" || mask == "*") return true;
  return wildcard(mask, name);
}

bool ACMP(const DirEntry& a, const DirEntry& b) {
  // Folders stand before files; only entries of the same kind are compared by name.
  if (a.is_folder() != b.is_folder()) return a.is_folder();
  return text::upper(a.shown) < text::upper(b.shown);
}

Result<std::vector<DirEntry>> chooser_entries(const std::string& folder, std::string_view mask,
                                              bool with_parent) {
  auto list = platform::folder_entries(folder);
  if (!list.ok()) return list.take_error();
  std::vector<DirEntry> folders, files;
  if (with_parent) folders.push_back(pseudo_folder(".."));
  for (const platform::FolderEntry& f : *list) {
    // The mask applies to files only, so folders stay reachable under a mask such as "*.txt".
    if (f.folder) folders.push_back(make_entry(f));
    else if (mask_matches(mask, f.name)) files.push_back(make_entry(f));
  }
  auto by_name = [](const DirEntry& a, const DirEntry& b) {
    std::string ua = text::upper(a.shown), ub = text::upper(b.shown);
    // The system may hold both "Data" and "DATA", which show alike; the exact name then settles
    // their order.
    return ua != ub ? ua < ub : a.name < b.name;
  };
  std::stable_sort(folders.begin(), folders.end(), by_name);
  std::stable_sort(files.begin(), files.end(), by_name);
  // Nothing but the way up: the list says so with the pseudo-folder.
  bool nothing = files.empty() && folders.size() == (with_parent ? 1u : 0u);
  folders.insert(folders.end(), files.begin(), files.end());
  if (nothing) folders.push_back(pseudo_folder(std::string("пусто"_cp)));
  return folders;
}

std::string chooser_footer(const DirEntry& e) {
  std::string name = std::string(xbase::alltrim(e.shown));
  std::string out = screen::pad_aligned(name, 13, 'L');
  if (e.is_folder()) {
    out += "    КАТАЛОГ"_cp;
  } else {
    std::string digits = std::to_string(e.size), grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      // A space goes in where the digits left are a multiple of three: 1234567 becomes "1 234
      // 567".
      if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
      grouped += digits[i];
    }
    // The size fills 11 places, as wide as the folder text above, so the date stays in line. 999
    // 999 999 just fits; larger sizes show as asterisks.
    out += grouped.size() > 11 ? std::string(11, '*') : std::string(11 - grouped.size(), ' ') + grouped;
  }
  return out + " " + xbase::dtoc(e.date);
}

bool ChooserCursor::move(int key, int count) {
  int step = 0;
  switch (key) {
    case screen::K_DOWN: step = 1; break;
    case screen::K_UP: step = -1; break;
    case screen::K_RIGHT: step = kChooserRows; break;
    case screen::K_LEFT: step = -kChooserRows; break;
    case screen::K_PGDN: step = kChooserPage; break;
    case screen::K_PGUP: step = -kChooserPage; break;
    case screen::K_HOME: step = -current; break;
    case screen::K_END: step = count - 1 - current; break;
    default: return false;
  }
  int target = std::clamp(current + step, 0, std::max(count - 1, 0));
  // The step is taken again after the limits, so the view below moves only as far as the cursor
  // did.
  step = target - current;
  current = target;
  // When the entry leaves the view, the view moves by the same step and the entry keeps its place
  // on the screen. With pages of 60, PgDn from entry 5 goes to 65 and the view from 0 to 60.
  if (current < first || current >= first + kChooserPage)
    first = std::clamp(first + step, 0, std::max(count - 1, 0));
  // A long step may still leave the entry off the screen.
  if (current < first) first = current;
  if (current >= first + kChooserPage) first = current - kChooserPage + 1;
  return true;
}

void HILIGHT(WindowManager& wm, int row, int col, int width, bool on) {
  // The colours come from the window palette whatever window is current, and only attributes
  // change, so the text under the bar remains.
  screen::Attr a = screen::role_attr(wm.settings(), screen::PAL_WINDOW, on ? screen::ROLE_BAR : screen::ROLE_TEXT);
  wm.set_attr(row, col, row, col + width - 1, a);
}

void VLINE(WindowManager& wm, int col, std::string_view ch) {
  // Only the first byte of ch is used, and an empty ch gives the box-drawing line. The cast keeps
  // codes above 127 from turning negative.
  unsigned char c = ch.empty() ? static_cast<unsigned char>("│"_cp[0]) : static_cast<unsigned char>(ch[0]);
  wm.fill(0, col, wm.out_rows() - 1, col, c, wm.role(screen::ROLE_TEXT));
}

// --- open-error handler ---

std::string_view use_error_text(int dos_code) {
  // The cases are the codes dos_error_code() can give; its 0 falls to the default text.
  switch (dos_code) {
    case 21: return "Дисковод не готов !"_cp;
    case 19: return "Попытка осуществить запись на диск,|защищенный от записи"_cp;
    case 5: return "Доступ невозможен ..."_cp;
    case 29: return "Ошибка записи !"_cp;
    case 23: return "Ошибка CRC в данных !"_cp;
    default: return "Непредвиденная ситуация !"_cp;
  }
}

int dos_error_code(int os_errno) {
  // Several system errors share one code: a file that is locked or busy counts as access denied.
  // Others, such as a missing file, give 0.
  switch (os_errno) {
    case EACCES:
    case EPERM:
    case EAGAIN:
    case EBUSY:
    case ETXTBSY: return 5;
    case EROFS: return 19;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return 21;
    case EIO: return 29;
    case EBADMSG: return 23;
    default: return 0;
  }
}

Error USEERR(UseErrTarget& target, const Error& error) {
  if (target.wm) target.wm->screen().tone(800, 1);
  std::string_view text = use_error_text(dos_error_code(error.os_error));
  // An unattended run never opens the message box, even when it has a window manager; without a
  // console it writes nothing.
  if (target.unattended) {
    if (target.console) target.console("  " + std::string(text));
  } else if (target.wm) {
    std::string description = error.message.empty() ? error.operation : error.message;
    screen::PMSG(*target.wm, std::string("Ошибка|"_cp) + description + "|" + std::string("файл : "_cp) +
                                 text::from_utf8(error.file) + "|" + std::string(text));
  }
  // The error goes back unchanged, so the caller can report it and return it in one step.
  return error;
}

}  // namespace lorgis::reports
