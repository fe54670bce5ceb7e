// The viewer VIEWDOC: indexing and drawing the lines, go to line, save as, print,
// and recreating the file through its caller.

#include "reports/text_viewer.h"

#include <algorithm>

#include "screen/edit_field.h"
#include "screen/keys.h"
#include "screen/msgbox.h"
#include "screen/palette.h"
#include "screen/print.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::reports {

// Collects the byte offset of each line start, up to kViewerMaxLines. Offset 0 is there from the
// start, so an empty file counts as one line. Only CR LF ends a line: "ab", CR LF, "cd" gives 0
// and 4, and a CR LF at the very end adds an empty last line.
Result<std::vector<std::uint64_t>> index_lines(platform::File& file) {
  std::vector<std::uint64_t> starts{0};
  std::string block(kViewerBlock, '\0');
  std::uint64_t offset = 0;
  bool cr = false;  // the last byte of the previous block was CR
  while (starts.size() < kViewerMaxLines) {
    auto got = file.read_at(offset, block.data(), block.size());
    if (!got.ok()) return got.take_error();
    if (*got == 0) break;
    for (std::size_t i = 0; i < *got && starts.size() < kViewerMaxLines; ++i) {
      if (block[i] == '\n' && cr) starts.push_back(offset + i + 1);
      cr = block[i] == '\r';
    }
    offset += *got;
  }
  return starts;
}

// Reads at most kViewerLineBytes, so a longer line is cut there. Without a CR LF in that stretch,
// all the bytes read are returned.
Result<std::string> read_line(platform::File& file, std::uint64_t start) {
  std::string line(kViewerLineBytes, '\0');
  auto got = file.read_at(start, line.data(), line.size());
  if (!got.ok()) return got.take_error();
  line.resize(*got);
  if (auto end = line.find("\r\n"); end != std::string::npos) line.resize(end);
  return line;
}

// Measures up to 100 lines by the distance between neighbouring starts, less 2 for the CR LF:
// starts 0, 12, 20 give 10 and 6, so 10. The last line has no start after it and is not measured;
// a single start gives 0.
int plain_line_length(const std::vector<std::uint64_t>& starts) {
  std::uint64_t longest = 0;
  for (std::size_t i = 0; i + 1 < starts.size() && i < 100; ++i)
    longest = std::max(longest, starts[i + 1] - starts[i] - 2);
  return static_cast<int>(longest);
}

// Joins folder and trimmed name with exactly one slash added where it is missing: "/docs" and
// "report  " give "/docs/report.lex". An empty folder leaves the bare file name.
Result<std::string> save_as_path(const std::string& folder, std::string_view typed) {
  std::string name(xbase::alltrim(typed));
  auto refuse = [&] { return make_error(ErrorKind::kArgument, "file name outside the documents folder", name); };
  if (!platform::is_plain_file_name(name)) return refuse();
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  return base + name + ".lex";
}

bool COPYFILES(screen::WindowManager& wm, const std::string& from, const std::string& to) {
  // The lambda gathers each early return into st, so the clean-up and the message below see every
  // outcome. Both file objects are gone when it returns, before the target may be removed.
  Status st = [&]() -> Status {
    auto in = platform::open_file(from, platform::OpenMode::kReadOnly);
    if (!in.ok()) return in.take_error();
    auto out = platform::create_file(to, platform::CreateMode::kTruncate);
    if (!out.ok()) return out.take_error();
    std::string block(64 * 1024, '\0');
    std::uint64_t at = 0;
    for (;;) {
      auto got = (*in)->read_at(at, block.data(), block.size());
      if (!got.ok()) return got.take_error();
      if (*got == 0) break;
      LORGIS_TRY((*out)->write_at(at, block.data(), *got));
      at += *got;
    }
    // A failed sync counts as a failed copy.
    return (*out)->sync();
  }();
  if (!st.ok() && platform::file_exists(to)) (void)platform::remove_file(to);
  if (st.ok() && platform::file_exists(to)) {
    screen::PMSG(wm, std::string("Сообщение|Файл успешно сохранен!|"_cp) + text::from_utf8(to));
  } else {
    screen::PMSG(wm, "Сообщение|Файл не был сохранен!|Возможно нет свободного места."_cp);
  }
  return true;
}

namespace {

using screen::WindowManager;

// One viewing session. prepare() sees to the file before the window opens, open_file() indexes it,
// and run() draws and handles keys until the user leaves. The class itself never writes file_;
// that is left to the callbacks, so the handle is closed before they run and open_file() is called
// afterwards, because old line offsets do not fit a rewritten file.
class Viewer {
 public:
  Viewer(ViewerContext& ctx, std::string_view title, const std::string& file, CreateDocument create,
         PrintSettingsCallback settings, int npp, Document doc)
      : ctx_(ctx), wm_(ctx.wm), title_(title), file_(file), create_(std::move(create)),
        settings_(std::move(settings)), npp_(npp), doc_(std::move(doc)) {}

  void run();

 private:
  bool prepare();
  bool call_settings(bool dialog);
  void open_file();
  void close_file() { fh_.reset(); }
  void reindex_from_top() {
    open_file();
    first_ = 1;
    col_ = 1;
  }
  int lines() const { return static_cast<int>(starts_.size()); }
  // A page is one line shorter than the window, so one line of the old page stays in view.
  int step() const { return rows_ - 1; }  // window rows - 3
  void draw();
  void beep() { wm_.screen().double_beep(); }
  void save_as();
  void go_to_line();
  void print();
  // The file that gets saved and printed: a plain text goes out through its printable copy, not
  // through the file on view.
  std::string target() const { return has_document(doc_) ? file_ : printable_copy_name(file_); }

  ViewerContext& ctx_;
  WindowManager& wm_;
  std::string title_;
  std::string file_;
  CreateDocument create_;
  PrintSettingsCallback settings_;
  int npp_;
  Document doc_;
  // Handed to the settings callback by reference; while it is true, print() asks before printing.
  bool PRHILINE = false;

  std::unique_ptr<platform::File> fh_;
  // After open_file() this holds at least the entry 0, even when the file could not be read, so
  // lines() is then at least 1.
  std::vector<std::uint64_t> starts_;
  int plain_length_ = 0;
  int first_ = 1;  // first line shown, 1-based
  int col_ = 1;    // first column shown, 1-based
  int rows_ = 0, cols_ = 0;
  int width_ = 0;  // window width
};

// Passes the line length only for a plain text, so plain_length_ must have been measured before.
// Without a callback it returns false, which callers take as nothing written.
bool Viewer::call_settings(bool dialog) {
  if (!settings_) return false;
  std::optional<int> length;
  if (!has_document(doc_)) length = plain_length_;
  return settings_(npp_, file_, doc_, dialog, length, PRHILINE);
}

void Viewer::open_file() {
  close_file();
  // Reset first, so that a file that cannot be opened counts as one line and draw() shows blank
  // rows.
  starts_ = {0};
  auto f = platform::open_file(file_, platform::OpenMode::kReadOnly);
  if (!f.ok()) return;
  fh_ = std::move(*f);
  auto idx = index_lines(*fh_);
  if (idx.ok()) starts_ = std::move(*idx);
  if (!has_document(doc_)) plain_length_ = plain_line_length(starts_);
  // The file may have become shorter since the last index, so the top line is pulled back into it.
  first_ = std::clamp(first_, 1, lines());
}

// Opening: the file written (or its printable copy); false to return.
bool Viewer::prepare() {
  if (!platform::file_exists(file_)) {
    if (ctx_.app.LAUTO) {
      // The unattended run never asks: it writes what it was given.
      if (!has_document(doc_) && create_) {
        auto made = create_();
        if (!made) return false;
        doc_ = std::move(*made);
      }
      if (has_document(doc_)) call_settings(false);
      // False even after success, since nothing is shown in an unattended run.
      return false;
    }
    if (!create_) {
      if (!has_document(doc_)) {
        beep();
        screen::PMSG(wm_, "Сообщение|Нет документа для просмотра !"_cp);
        return false;
      }
    } else {
      beep();
      int b = screen::PMSG(wm_, "Сообщение|Нет документа для просмотра !"_cp, "~Создать|~Выход"_cp);
      // Only the first button creates the document; any other answer leaves the viewer.
      if (b != 1) return false;
      auto made = create_();
      if (!made) return false;
      doc_ = std::move(*made);
    }
    call_settings(false);
    return true;
  }
  if (!has_document(doc_)) {
    // The line length of a plain text decides the print density.
    auto f = platform::open_file(file_, platform::OpenMode::kReadOnly);
    if (f.ok()) {
      auto idx = index_lines(**f);
      if (idx.ok()) plain_length_ = plain_line_length(*idx);
    }
  }
  call_settings(false);
  return true;
}

void Viewer::draw() {
  wm_.begin_batch();
  screen::Attr text = wm_.role(screen::ROLE_TEXT);
  for (int r = 0; r < rows_; ++r) {
    std::string shown;
    int n = first_ + r;
    if (fh_ && n <= lines()) {
      // Lines are read from the file at every draw; only their offsets are kept in memory.
      auto line = read_line(*fh_, starts_[static_cast<std::size_t>(n - 1)]);
      if (line.ok() && static_cast<int>(line->size()) >= col_) shown = line->substr(static_cast<std::size_t>(col_ - 1));
    }
    // Pads with blanks or cuts to the window width, so that each row overwrites all of what stood
    // there before.
    shown.resize(static_cast<std::size_t>(cols_), ' ');
    wm_.say(r, 0, shown, text);
  }
  wm_.PWSETOBJECT(screen::WOBJ_VSCROLL, {xbase::Value(first_), xbase::Value(lines())});
  wm_.end_batch();
}

void Viewer::save_as() {
  screen::WinElem e;
  e.palette = screen::PAL_WINDOW;
  e.height = 4;
  e.width = 17;
  e.title = std::string("Cохранить как"_cp);
  e.frame = true;
  e.shadow = true;
  e.dim_previous = true;
  e.position_mode = screen::WPOS_CENTER;
  if (wm_.XPWOPEN(e) < 0) return;
  // Padded with blanks to the eight characters of the picture.
  xbase::Value name(std::string("report  "));
  wm_.say(1, 10, ".lex");
  screen::EditField field(1, 2, screen::bind_value(name), "XXXXXXXX");
  field.color_normal = wm_.role(screen::ROLE_TEXT);
  field.color_focus = wm_.role(screen::ROLE_BAR);
  ctx_.rs.READMODAL({&field});
  wm_.XPWCLOSE();
  if (field.exit_state == screen::GE_ESCAPE) return;
  std::string typed = name.is_string() ? name.str() : std::string();
  auto path = save_as_path(ctx_.app.CPATHDOC, typed);
  if (!path.ok()) {
    beep();
    screen::PMSG(wm_, std::string("Сообщение|Недопустимое имя файла:|"_cp) + std::string(xbase::alltrim(typed)) +
                          std::string("|Отчет сохраняется только в папку документов."_cp));
    return;
  }
  COPYFILES(wm_, target(), *path);
}

void Viewer::go_to_line() {
  screen::WinElem e;
  e.palette = screen::PAL_WINDOW;
  e.height = 4;
  e.width = 18;
  e.title = std::string("Перейти к строке"_cp);
  e.frame = true;
  e.shadow = true;
  e.dim_previous = true;
  e.position_mode = screen::WPOS_CENTER;
  if (wm_.XPWOPEN(e) < 0) return;
  xbase::Value line = xbase::Value::number(first_, 10, 0);
  // The limit itself is excluded: with 100 lines and 20 window rows the step is 19 and the limit
  // 81, so 1 to 80 are accepted.
  const int limit = lines() - step();
  screen::EditField field(1, 3, screen::bind_value(line), "9999999999");
  field.color_normal = wm_.role(screen::ROLE_TEXT);
  field.color_focus = wm_.role(screen::ROLE_BAR);
  field.valid = [limit](screen::EditField& f) {
    xbase::Value v = f.untransform();
    return v.is_number() && v.num() > 0 && v.num() < limit;
  };
  ctx_.rs.READMODAL({&field});
  wm_.XPWCLOSE();
  if (field.exit_state == screen::GE_ESCAPE) return;
  // Checked again here, so first_ stays in range however the field was left.
  if (line.is_number() && line.num() > 0 && line.num() < limit) first_ = static_cast<int>(line.num());
}

void Viewer::print() {
  const bool plain = !has_document(doc_);
  // A plain text gets a fresh settings call, so that the overflow flag is current before it is
  // tested.
  if (plain && !PRHILINE) call_settings(false);
  // The only way out of this loop leads to printing. Answer 1 clears the flag; any other answer
  // opens the settings dialog, and the question comes back as long as the flag is still set.
  while (PRHILINE) {
    int answer = screen::PMSG(wm_, "Предупреждение|Выход за границы области печати. Продолжить ?"_cp,
                              "Да|Нет"_cp, 1, 2);
    if (answer == 1) {
      PRHILINE = false;
      break;
    }
    close_file();
    bool wrote = call_settings(true);
    // Needed whether or not anything was written, because the window goes on reading through this
    // handle.
    open_file();
    if (wrote) draw();
  }
  screen::PrintTarget t{wm_, ctx_.shell, ctx_.ports};
  screen::PPRINT(t, target());
}

void Viewer::run() {
  if (!prepare()) return;
  // prepare() also returns true in an unattended run when the file already exists, so the run must
  // stop here before a window opens.
  if (ctx_.app.LAUTO) return;

  const screen::ScreenSettings& s = wm_.settings();
  screen::WinElem e;
  e.palette = screen::PAL_WINDOW;
  e.height = s.PNROWS - 3;
  e.width = s.PNCOLS;
  e.title = title_;
  e.frame = true;
  e.shadow = true;
  e.dim_previous = true;
  e.position_mode = screen::WPOS_CENTER;
  std::string bar = std::string("1Помощь"_cp);
  if (create_) bar += std::string(",2Создать"_cp);
  if (settings_) bar += std::string(",3Настрой"_cp);
  bar += std::string(",5Запись,7Строка,9Печать,0Выход"_cp);
  // The returned image must go back through PRESTSTAT on each way out from here on.
  screen::ScreenImage status = ctx_.shell.PSTAT(bar);
  int handle = wm_.XPWOPEN(e);
  if (handle < 0) {
    ctx_.shell.PRESTSTAT(status);
    return;
  }
  wm_.PWOBJECT(screen::WOBJ_VSCROLL, {xbase::Value(1), xbase::Value(1), xbase::Value(1), xbase::Value(1)});
  // Read from the opened window; draw() and step() depend on these sizes.
  rows_ = wm_.out_rows();
  cols_ = wm_.out_cols();
  width_ = e.width;
  reindex_from_top();
  const int max_col = kViewerMaxColumn - width_ - 3;

  for (;;) {
    // Redrawn on every pass, so most keys only change first_ or col_.
    draw();
    // Bound key actions (the calculator and such) are not run here.
    int key = wm_.screen().read_key(platform::kWaitForever);
    if (key == screen::K_ESC || key == screen::K_F10) break;
    switch (key) {
      case screen::K_F1:
        if (s.PBHELP) s.PBHELP();
        break;
      case screen::K_F2:
        if (create_) {
          close_file();
          if (auto made = create_()) {
            doc_ = std::move(*made);
            call_settings(false);
          }
          // Runs even when nothing was created, since the handle was closed above.
          reindex_from_top();
        }
        break;
      case screen::K_F3:
        if (settings_) {
          close_file();
          bool wrote = call_settings(true);
          // A rewritten document is shown from its top; otherwise the position is kept, within the
          // lines that open_file() finds.
          if (wrote && has_document(doc_)) reindex_from_top();
          else open_file();
        }
        break;
      case screen::K_F5:
        save_as();
        break;
      case screen::K_F7:
        go_to_line();
        break;
      case screen::K_F9:
        print();
        break;
      case screen::K_RIGHT:
        // Sideways moves go by 8 columns: 1, 9, 17 and so on.
        col_ = col_ < max_col ? col_ + 8 : max_col;
        break;
      case screen::K_LEFT:
        col_ = col_ > 7 ? col_ - 8 : 1;
        break;
      case screen::K_DOWN:
        if (first_ >= lines()) beep();
        else ++first_;
        break;
      case screen::K_UP:
        if (first_ <= 1) beep();
        else --first_;
        break;
      case screen::K_PGDN:
        first_ += step();
        // The last line may stand alone at the top: with 30 lines and a step of 19, paging goes
        // from 1 to 20 and is then held at 30 with a beep.
        if (first_ > lines()) {
          first_ = lines();
          beep();
        }
        break;
      case screen::K_PGUP:
        first_ -= step();
        if (first_ < 1) {
          first_ = 1;
          beep();
        }
        break;
      case screen::K_CTRL_PGUP:
        first_ = 1;
        break;
      case screen::K_CTRL_PGDN:
        first_ = lines();
        break;
      default:
        break;
    }
  }
  close_file();
  // Another window may be current by now, and XPWCLOSE takes no handle.
  if (wm_.PWCURWIN() != handle) wm_.PWSELECT(handle, true);
  wm_.XPWCLOSE();
  ctx_.shell.PRESTSTAT(status);
}

}  // namespace

// Binds the settings step to its surroundings. The store and dialog are held by reference and
// progress by pointer, so they must outlive the returned callback, while edit is moved into it.
// Each call builds its own context, in which overflow points at the caller's flag, so SETPRN can
// report through it.
PrintSettingsCallback setprn_callback(PrintSettingsStore& store, screen::UserDialog& dialog, bool unattended,
                                      ReportProgress* progress, std::function<bool(PrintFormat&, int&, bool)> edit) {
  return [&store, &dialog, unattended, progress, edit = std::move(edit)](
             int npp, const std::string& file, const Document& doc, bool show_dialog, std::optional<int> length,
             bool& overflow) {
    SetPrnContext ctx{store, dialog, unattended, &overflow, progress, edit};
    return SETPRN(ctx, npp, file, doc, show_dialog, length);
  };
}

// Returns only when the session is over; the viewer keeps a reference to ctx, which must stay
// valid until then.
void VIEWDOC(ViewerContext& ctx, std::string_view title, const std::string& file, CreateDocument create,
             PrintSettingsCallback settings, int npp, Document document) {
  Viewer v(ctx, title, file, std::move(create), std::move(settings), npp, std::move(document));
  v.run();
}

}  // namespace lorgis::reports
