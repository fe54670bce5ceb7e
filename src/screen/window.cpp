// The window manager: opening, moving and closing windows, composing the
// screen from their cells, and the per-window colours and scroll areas.
#include "screen/window.h"

#include <algorithm>

#include "screen/shell.h"

namespace lorgis::screen {

namespace {

int value_int(const std::vector<xbase::Value>& v, std::size_t i, int fallback) {
  if (i < v.size() && v[i].is_number()) return static_cast<int>(v[i].num());
  return fallback;
}

// Keeps a missing or non-string argument (nullopt) apart from an empty string.
std::optional<std::string> value_str(const std::vector<xbase::Value>& v, std::size_t i) {
  if (i < v.size() && v[i].is_string()) return v[i].str();
  return std::nullopt;
}

char align_letter(const std::optional<std::string>& s, char fallback) {
  if (!s || s->empty()) return fallback;
  return static_cast<char>(text::upper(static_cast<unsigned char>((*s)[0])));
}

}  // namespace

// The letter names the side that gets the blanks, and anything but 'L' and 'R' centres. "ab" in
// width 5 becomes "   ab" for 'L', "ab   " for 'R' and " ab  " when centred, the odd blank going
// to the right. Longer text is cut at its end.
std::string pad_aligned(std::string_view text, int width, char align) {
  if (width <= 0) return {};
  std::string t(text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(width))));
  int pad = width - static_cast<int>(t.size());
  if (align == 'L') return std::string(static_cast<std::size_t>(pad), ' ') + t;
  if (align == 'R') return t + std::string(static_cast<std::size_t>(pad), ' ');
  int left = pad / 2;
  return std::string(static_cast<std::size_t>(left), ' ') + t +
         std::string(static_cast<std::size_t>(pad - left), ' ');
}

// Draws through `put`, so the same code serves bars kept as window decorations
// (render_decorations) and bars written as ordinary output (PSETSCROLL). The arrows go at the
// ends, then the track, then the button over the track.
void draw_scroll(const ScreenSettings& s, const Scroll& bar, bool inactive,
                 const std::function<void(int, int, unsigned char, Attr)>& put) {
  Attr arrows = inactive ? bar.colors[2] : bar.colors[0];
  Attr track = inactive ? bar.colors[3] : bar.colors[1];
  auto ch = [](const std::string& t) { return t.empty() ? ' ' : static_cast<unsigned char>(t[0]); };
  // A total of at least 1 keeps the divisions below from dividing by zero.
  int total = bar.total > 0 ? bar.total : 1;
  int pos = std::max(bar.position, 0);
  if (bar.vertical) {
    put(bar.top, bar.left, ch(s.PCARRT), arrows);
    put(bar.bottom, bar.left, ch(s.PCARRB), arrows);
    for (int r = bar.top + 1; r < bar.bottom; ++r) put(r, bar.left, ch(s.PCVSCROLL), track);
    // c is the number of track cells between the arrows. With top 1, bottom 10 and position 5 of
    // 10, c is 8, the cell is 8 * 5 / 10 = 4 and the button lands on row 5. Limiting the cell to
    // 1..c keeps the button off both arrows.
    int c = bar.bottom - bar.top - 1;
    if (c >= 1) {
      long cell = std::max(1L, static_cast<long>(c) * pos / total);
      put(bar.top + static_cast<int>(std::min<long>(cell, c)), bar.left, ch(s.PCVSCROLLBUTT), track);
    }
    return;
  }
  if (s.display_type == DISP_E) {
    put(bar.top, bar.left, ch(s.PCARRL), arrows);
    put(bar.top, bar.right - 1, ch(s.PCARRR), arrows);
    // On this display the track stops short of the arrows: with left 0 and right 10 the arrows are
    // in columns 0 and 9 and the track in 2 to 7. That makes c 6, and cells 1..6 map to columns
    // 2..7.
    for (int col = bar.left + 2; col <= bar.right - 3; ++col) put(bar.top, col, ch(s.PCHSCROLL), track);
    int c = bar.right - bar.left - 4;
    if (c >= 1) {
      long cell = std::max(1L, static_cast<long>(c) * pos / total);
      put(bar.top, bar.left + 1 + static_cast<int>(std::min<long>(cell, c)), ch(s.PCHSCROLLBUTT), track);
    }
    return;
  }
  put(bar.top, bar.left, ch(s.PCARRL), arrows);
  put(bar.top, bar.right, ch(s.PCARRR), arrows);
  for (int col = bar.left + 1; col < bar.right; ++col) put(bar.top, col, ch(s.PCHSCROLL), track);
  int c = bar.right - bar.left - 1;
  if (c >= 1) {
    long cell = std::max(1L, static_cast<long>(c) * pos / total);
    put(bar.top, bar.left + static_cast<int>(std::min<long>(cell, c)), ch(s.PCHSCROLLBUTT), track);
  }
}

WindowManager::WindowManager(Screen& screen, ScreenSettings& settings)
    : screen_(screen),
      settings_(settings),
      board_bottom_(screen.rows() - 2),
      board_right_(screen.cols() - 1),
      table_(kMaxWindows),
      stack_{0} {
  // The desktop starts as a copy of what the screen already shows. last_ starts equal to it, so
  // the first absorb finds only what was written to the screen after this point.
  desktop_.resize(static_cast<std::size_t>(screen.rows() * screen.cols()));
  for (int r = 0; r < screen.rows(); ++r)
    for (int c = 0; c < screen.cols(); ++c)
      desktop_[static_cast<std::size_t>(r * screen.cols() + c)] = screen.cell(r, c);
  last_ = desktop_;
  desk_row_ = screen.cursor_row();
  desk_col_ = screen.cursor_col();
}

// The board is the part of the screen that compose paints and windows must fit in. It is cut to
// the screen here, and the change shows at the next compose rather than at once.
void WindowManager::set_board(int top, int left, int bottom, int right) {
  board_top_ = std::max(top, 0);
  board_left_ = std::max(left, 0);
  board_bottom_ = std::min(bottom, screen_.rows() - 1);
  board_right_ = std::min(right, screen_.cols() - 1);
  dirty_ = true;
}

// Handle 0 stands for the desktop and has no table entry, so it gives null like a closed or
// out-of-range handle. current() therefore returns null when the desktop is current, and the
// output methods take null to mean just that.
WindowManager::Window* WindowManager::win(int handle) {
  if (handle <= 0 || handle >= kMaxWindows || !table_[static_cast<std::size_t>(handle)]) return nullptr;
  return &*table_[static_cast<std::size_t>(handle)];
}
const WindowManager::Window* WindowManager::win(int handle) const {
  if (handle <= 0 || handle >= kMaxWindows || !table_[static_cast<std::size_t>(handle)]) return nullptr;
  return &*table_[static_cast<std::size_t>(handle)];
}
WindowManager::Window* WindowManager::current() { return win(stack_.back()); }
const WindowManager::Window* WindowManager::current() const { return win(stack_.back()); }

bool WindowManager::is_open(int handle) const { return win(handle) != nullptr; }
bool WindowManager::is_inactive(int handle) const {
  const Window* w = win(handle);
  return w && w->inactive;
}
const WinElem* WindowManager::elem(int handle) const {
  const Window* w = win(handle);
  return w ? &w->elem : nullptr;
}
std::optional<WindowManager::Rect> WindowManager::window_rect(int handle) const {
  const Window* w = win(handle);
  if (!w) return std::nullopt;
  return Rect{w->top, w->left, w->bottom, w->right};
}
Margins WindowManager::margins() const {
  const Window* w = current();
  return w ? w->margins : Margins{};
}

Attr WindowManager::role_of(const Window& w, int r) const {
  return role_attr(settings_, w.elem.palette, r);
}
Attr WindowManager::role(int r) const { return role_attr(settings_, PWGETPALETTE(), r); }
// With the desktop current, roles are looked up in the window palette.
int WindowManager::PWGETPALETTE() const {
  const Window* w = current();
  return w ? w->elem.palette : PAL_WINDOW;
}
std::string WindowManager::PWGETCOLOR(const std::vector<int>& roles) const {
  return PGETCOLOR(settings_, PWGETPALETTE(), roles);
}
std::string WindowManager::PWGETONECOLOR(int r) const {
  return PGETONECOLOR(settings_, PWGETPALETTE(), r);
}

// A mode outside the known range changes nothing, so such a call just reads the current default.
int WindowManager::PWDSKTOP(int mode) {
  int prev = default_mode_;
  if (mode >= WPOS_TOPLEFT && mode <= WPOS_CENTER) default_mode_ = mode;
  return prev;
}

bool WindowManager::PWALLKILLE(bool flag) {
  // The flag takes effect on a window only when PWDISPLAY next runs for it; nothing is redrawn
  // here.
  bool prev = all_killed_;
  all_killed_ = flag;
  return prev;
}

// The bottom screen row is shared by all windows: leave_current stores it in the window being
// left, and make_current puts it back when that window returns.
ScreenImage WindowManager::status_line() const {
  int row = screen_.rows() - 1;
  return screen_.save(row, 0, row, screen_.cols() - 1);
}

void WindowManager::XPWINIT() {
  for (auto& w : table_) w.reset();
  stack_.assign(1, 0);
  zorder_.clear();
  default_mode_ = WPOS_TOPLEFT;
  all_killed_ = false;
  desk_color_ = kDefaultAttr;
  changed();
}

// Goes from the topmost window down. XPWCLOSE acts on the current window, so the topmost is
// selected first, and since it removes that handle from zorder_ the loop ends. The batch turns it
// all into one redraw.
void WindowManager::close_all() {
  begin_batch();
  while (!zorder_.empty()) {
    int h = zorder_.back();
    if (PWCURWIN() != h) PWSELECT(h, true);
    XPWCLOSE();
  }
  end_batch();
}

WinElem centred_box(int height, int width, std::string title, int palette) {
  WinElem e;
  e.palette = palette;
  e.height = height;
  e.width = width;
  e.dim_previous = true;
  e.title = std::move(title);
  e.frame = true;
  e.shadow = true;
  e.position_mode = WPOS_CENTER;
  e.redisplay = true;
  return e;
}

void connect_windows(ShellHooks& hooks, std::optional<WindowManager>& windows) {
  // The hooks hold a reference to the optional, not a copy, so it must outlive them.
  hooks.init_windows = [&windows](Shell& shell) {
    windows.emplace(shell.screen(), shell.settings());
    windows->XPWINIT();
  };
  hooks.close_all_windows = [&windows](Shell&) {
    if (windows) windows->close_all();
  };
}

// ---------------------------------------------------------------- opening

int WindowManager::XPWOPEN(const WinElem& elem) {
  // Works on a copy, because the defaults filled in here are stored with the window.
  WinElem e = elem;
  if (e.palette <= 0) e.palette = PAL_WINDOW;
  int mode = (e.position_mode >= WPOS_TOPLEFT && e.position_mode <= WPOS_CENTER) ? e.position_mode
                                                                                  : default_mode_;
  e.position_mode = mode;
  int h = e.height, wd = e.width;
  // A window larger than the board is refused before anything has changed. The check also
  // guarantees that the lower limits of the clamps below do not exceed the upper ones, which
  // std::clamp requires.
  if (h < 1 || wd < 1 || h > board_bottom_ - board_top_ + 1 || wd > board_right_ - board_left_ + 1)
    return -1;

  // Edges of the current window (the desktop is the whole screen).
  int ct = 0, cl = 0, cb = screen_.rows() - 1, cr = screen_.cols() - 1;
  // The corner modes place the window one cell inside the matching corner of the current window.
  // With cb 20 and h 5 the top is 15, so the window covers rows 15 to 19. The centre mode uses the
  // whole screen instead: 25 rows and height 5 give top 10.
  if (const Window* c = current()) ct = c->top, cl = c->left, cb = c->bottom, cr = c->right;
  int top = 0, left = 0;
  if (e.top) {
    top = *e.top;
  } else if (mode == WPOS_TOPLEFT || mode == WPOS_TOPRIGHT) {
    top = ct + 1;
  } else if (mode == WPOS_BOTTOMRIGHT || mode == WPOS_BOTTOMLEFT) {
    top = cb - h;
  } else {
    top = (screen_.rows() - h) / 2;
  }
  if (e.left) {
    left = *e.left;
  } else if (mode == WPOS_TOPRIGHT || mode == WPOS_BOTTOMRIGHT) {
    left = cr - wd;
  } else if (mode == WPOS_TOPLEFT || mode == WPOS_BOTTOMLEFT) {
    left = cl + 1;
  } else {
    left = (screen_.cols() - wd) / 2;
  }
  // Windows are never placed past the edges of the board.
  top = std::clamp(top, board_top_, board_bottom_ - h + 1);
  left = std::clamp(left, board_left_, board_right_ - wd + 1);

  // The lowest free slot is taken, so handles of closed windows come back into use. 0 is never
  // given out because it means the desktop.
  int handle = 0;
  for (int i = 1; i < kMaxWindows; ++i)
    if (!table_[static_cast<std::size_t>(i)]) {
      handle = i;
      break;
    }
  // With the table full, the call fails before the current window has been touched.
  if (handle == 0) return -1;

  begin_batch();
  // Must come before the new handle is pushed: it saves the status line of, and dims, whatever
  // window is current at this moment.
  leave_current(e.dim_previous);

  Window w;
  w.top = top;
  w.left = left;
  w.bottom = top + h - 1;
  w.right = left + wd - 1;
  w.color = role_attr(settings_, e.palette, ROLE_TEXT);
  w.status = status_line();
  w.cells.assign(static_cast<std::size_t>(h * wd), Cell{' ', w.color});
  // `over` marks the cells written by the program since the last redisplay; render_decorations
  // leaves those cells alone.
  w.over.assign(w.cells.size(), false);
  w.redisplay = e.redisplay;
  // Slots 0 to 4 belong to the built-in decorations: frame, title, footer, vertical and horizontal
  // scroll bar. Custom ones follow from index 5, so their numbers start at 6.
  w.objs.resize(5);
  for (const WinObj& o : e.objects) w.objs.push_back(o);
  // `e` is moved from here on, so its objects and flags had to be read above.
  w.elem = std::move(e);
  table_[static_cast<std::size_t>(handle)] = std::move(w);
  stack_.push_back(handle);
  zorder_.push_back(handle);

  // The window now lives in the table, and `w` has been moved from; the decorations must be set up
  // on the stored one.
  Window& nw = *win(handle);
  bool any = nw.objs.size() > 5;
  if (nw.elem.frame) {
    nw.objs[0].on = true;
    nw.margins = {1, 1, 1, 1};
    any = true;
  }
  if (!nw.elem.title.empty()) {
    WinObj& t = nw.objs[1];
    t.on = true;
    // On a framed window the title lies between the corners: width 20 leaves 18 characters.
    t.inset = nw.elem.frame ? 1 : 0;
    t.align = nw.elem.title_align;
    t.text = pad_aligned(nw.elem.title, wd - 2 * t.inset, t.align);
    nw.margins.top = std::max(nw.margins.top, 1);
    any = true;
  }
  if (!nw.elem.footer.empty()) {
    WinObj& f = nw.objs[2];
    f.on = true;
    f.align = nw.elem.footer_align;
    // The footer takes the full width and is drawn after the frame, so it replaces the whole
    // bottom line of it, corners included.
    f.text = pad_aligned(nw.elem.footer, wd, f.align);
    nw.margins.bottom = std::max(nw.margins.bottom, 1);
    any = true;
  }
  // The cursor is kept in window coordinates, counted from the window's corner; this is the first
  // cell inside the margins.
  nw.cur_row = nw.margins.top;
  nw.cur_col = nw.margins.left;
  if (any) {
    // Without this flag PWDISPLAY could see an unchanged state and return without running the
    // custom decorations.
    nw.redisplay = true;
    PWDISPLAY();
  }
  changed();
  end_batch();
  return handle;
}

void WindowManager::leave_current(bool dim) {
  Window* w = current();
  if (!w) return;  // the desktop keeps its cursor and colour all the time
  w->status = status_line();
  // PWDISPLAY(true) dims the current window, so this must run while the window being left is still
  // on top of stack_.
  if (dim && !w->elem.always_active && !all_killed_) PWDISPLAY(true);
}

// compose paints zorder_ from front to back, so the last entry lies on top.
void WindowManager::raise(int handle) {
  auto it = std::find(zorder_.begin(), zorder_.end(), handle);
  if (it == zorder_.end()) return;
  zorder_.erase(it);
  zorder_.push_back(handle);
}

// The handle must already be the top of stack_, because PWDISPLAY redraws the current window. For
// the desktop nothing is raised and the status line stays as it is.
void WindowManager::make_current(int handle) {
  Window* w = win(handle);
  if (!w) return;
  raise(handle);
  PWDISPLAY(false);
  screen_.restore(w->status);
}

// Closes the current window and makes the most recently used one that is still open current,
// returning its handle. With the desktop current nothing is closed and the result is 0.
int WindowManager::XPWCLOSE() {
  int cur = PWCURWIN();
  if (cur == 0) return 0;
  begin_batch();
  table_[static_cast<std::size_t>(cur)].reset();
  // A closed handle may be given out again: forget every trace of it.
  std::erase(stack_, cur);
  std::erase(zorder_, cur);
  // Desktop entries on top of others are dropped too, so the desktop becomes current only when no
  // open window is left in the stack. Closing 3 with the stack {0, 2, 0, 3} first leaves {0, 2,
  // 0}, then {0, 2}, and window 2 is current.
  if (stack_.empty()) stack_.push_back(0);
  while (stack_.size() > 1 && (stack_.back() == 0 || !is_open(stack_.back()))) stack_.pop_back();
  make_current(stack_.back());
  changed();
  end_batch();
  return stack_.back();
}

int WindowManager::PWSELECT() { return PWCURWIN(); }

// Returns the handle that was current, so the caller can select it back. A handle that is not open
// changes nothing, while 0 selects the desktop.
int WindowManager::PWSELECT(int handle, bool no_dimming) {
  int prev = PWCURWIN();
  if (handle != 0 && !is_open(handle)) return prev;
  begin_batch();
  // Whether the window being left is dimmed is decided by the window being entered, through its
  // dim_previous.
  bool dim = handle != 0 && !no_dimming && win(handle)->elem.dim_previous;
  leave_current(dim);
  // The handle is pushed even if it is already further down; the stack is a history that XPWCLOSE
  // walks back through.
  stack_.push_back(handle);
  make_current(handle);
  changed();
  end_batch();
  return prev;
}

// ------------------------------------------------------------ decorations

void WindowManager::PWDISPLAY() {
  Window* w = current();
  if (!w) return;
  // An always active window stays active even when all are killed; otherwise the kill flag
  // overrides the window's own state.
  bool state = w->inactive;
  if (w->elem.always_active) state = false;
  else if (all_killed_) state = true;
  if (state == w->inactive && !w->redisplay) return;
  w->inactive = state;
  // Forgetting the written cells lets the frame, title, footer and bars show again wherever output
  // had covered them. The custom decorations drawn next mark their own cells anew.
  std::fill(w->over.begin(), w->over.end(), false);
  draw_custom(*w);
  w->redisplay = false;
  changed();
}

void WindowManager::PWDISPLAY(bool inactive) {
  Window* w = current();
  if (!w) return;
  // Here only the state and the flag are set. PWDISPLAY() then sees no difference in state, and it
  // is the redisplay flag that makes it redraw.
  if (!w->elem.always_active && !all_killed_ && inactive != w->inactive) {
    w->inactive = inactive;
    w->redisplay = true;
  }
  PWDISPLAY();
}

// Custom decorations draw with the ordinary output methods into the window's cells. Protection is
// off meanwhile, so they can reach the margins, and protection, cursor and colour are put back
// afterwards.
void WindowManager::draw_custom(Window& w) {
  if (w.objs.size() <= 5) return;
  begin_batch();
  bool protect = w.protect;
  int row = w.cur_row, col = w.cur_col;
  Attr color = w.color;
  w.protect = false;
  for (std::size_t i = 5; i < w.objs.size(); ++i) {
    WinObj& o = w.objs[i];
    if (!o.on || !o.draw) continue;
    DecorationDraw draw = o.draw;  // the callback may add decorations
    std::array<xbase::Value, 5> p = o.p;
    bool first = o.first_time;
    xbase::Value cargo = o.cargo;
    draw(*this, w.inactive, p, first, cargo);
    // Looked up again by index, since an added decoration may have moved the vector's elements and
    // left `o` dangling.
    WinObj& again = w.objs[i];
    again.p = p;
    again.cargo = cargo;
    again.first_time = false;
  }
  w.protect = protect;
  w.cur_row = row;
  w.cur_col = col;
  w.color = color;
  end_batch();
}

// Returns the kind, which is also the number PWSETOBJECT takes, or 0 if there is no current window
// or the kind is unknown. Margins only grow here, so decorations can share a row or column.
int WindowManager::PWOBJECT(int kind, const std::vector<xbase::Value>& a) {
  Window* w = current();
  if (!w || kind < WOBJ_FRAME || kind > WOBJ_HSCROLL) return 0;
  WinObj& o = w->objs[static_cast<std::size_t>(kind - 1)];
  Margins& m = w->margins;
  int h = w->height(), wd = w->width();
  switch (kind) {
    case WOBJ_FRAME:
      o.on = true;
      m = {std::max(m.top, 1), std::max(m.left, 1), std::max(m.bottom, 1), std::max(m.right, 1)};
      break;
    case WOBJ_TITLE:
    case WOBJ_FOOTER: {
      o.on = true;
      // The inset depends on the frame being on already, so a frame added after the title does not
      // move the title inside the corners.
      o.inset = kind == WOBJ_TITLE && w->objs[0].on ? 1 : 0;
      o.align = align_letter(value_str(a, 1), 'C');
      o.text = pad_aligned(value_str(a, 0).value_or(""), wd - 2 * o.inset, o.align);
      if (kind == WOBJ_TITLE) m.top = std::max(m.top, 1);
      else m.bottom = std::max(m.bottom, 1);
      break;
    }
    case WOBJ_VSCROLL:
    case WOBJ_HSCROLL: {
      int off1 = value_int(a, 0, 0), off2 = value_int(a, 1, 0);
      Scroll& s = o.scroll;
      s.vertical = kind == WOBJ_VSCROLL;
      s.position = value_int(a, 2, 1);
      // The total is never less than the position, which keeps the button within the track.
      s.total = std::max(value_int(a, 3, 1), s.position);
      s.colors = {role_of(*w, ROLE_ARROW), role_of(*w, ROLE_SCROLL), role_of(*w, ROLE_ARROWKILLED),
                  role_of(*w, ROLE_SCROLLKILLED)};
      if (s.vertical) {
        int col = settings_.display_type == DISP_E ? wd - 2 : wd - 1;
        s.top = off1;
        // This comes to h - off2 - 1: with height 10 and both offsets 1 the bar runs from row 1 to
        // row 8. The horizontal bar below uses the same sum for its columns.
        s.bottom = off1 + (h - (off1 + off2)) - 1;
        s.left = s.right = col;
        m.right = std::max(m.right, settings_.display_type == DISP_E ? 2 : 1);
      } else {
        s.top = s.bottom = h - 1;
        s.left = off1;
        s.right = off1 + (wd - (off1 + off2)) - 1;
        m.bottom = std::max(m.bottom, 1);
      }
      o.on = true;
      break;
    }
  }
  w->redisplay = true;
  PWDISPLAY();
  return kind;
}

int WindowManager::PWOBJECT(DecorationDraw draw, std::array<xbase::Value, 5> p) {
  Window* w = current();
  if (!w || !draw) return 0;
  WinObj o;
  o.on = true;
  o.draw = std::move(draw);
  o.p = std::move(p);
  w->objs.push_back(std::move(o));
  // Taken before PWDISPLAY, whose callbacks may add further decorations and change the size.
  int number = static_cast<int>(w->objs.size());
  w->redisplay = true;
  PWDISPLAY();
  return number;
}

// The values depend on the number: text and alignment for title and footer, position and total for
// the bars, and up to five parameters for custom decorations. For the frame nothing is set and the
// window is just redrawn.
void WindowManager::PWSETOBJECT(int number, const std::vector<xbase::Value>& x) {
  Window* w = current();
  if (!w || number < 1 || number > static_cast<int>(w->objs.size())) return;
  WinObj& o = w->objs[static_cast<std::size_t>(number - 1)];
  if (number == WOBJ_TITLE || number == WOBJ_FOOTER) {
    if (auto a = value_str(x, 1); a && !a->empty()) o.align = align_letter(a, o.align);
    // A missing text blanks the title or footer, whereas a missing alignment keeps the old one.
    o.text = pad_aligned(value_str(x, 0).value_or(""), w->width() - 2 * o.inset, o.align);
  } else if (number == WOBJ_VSCROLL || number == WOBJ_HSCROLL) {
    if (x.size() > 1 && x[1].is_number()) o.scroll.total = static_cast<int>(x[1].num());
    if (!x.empty() && x[0].is_number()) o.scroll.position = static_cast<int>(x[0].num());
    o.scroll.total = std::max(o.scroll.total, o.scroll.position);
  } else if (number > WOBJ_HSCROLL) {
    for (std::size_t i = 0; i < 5 && i < x.size(); ++i) o.p[i] = x[i];
    o.first_time = false;
  }
  w->redisplay = true;
  PWDISPLAY();
}

// Sets the margins outright, so they may also shrink, and moves the cursor to the first cell
// inside them. PWSOFTFORMAT keeps the larger of old and new margins but moves the cursor as well.
void WindowManager::PWFORMAT(int top, int left, int bottom, int right) {
  Window* w = current();
  if (!w) return;
  w->margins = {std::max(top, 0), std::max(left, 0), std::max(bottom, 0), std::max(right, 0)};
  w->cur_row = w->margins.top;
  w->cur_col = w->margins.left;
  cursor_moved();
}

void WindowManager::PWSOFTFORMAT(int top, int left, int bottom, int right) {
  Window* w = current();
  if (!w) return;
  Margins m = w->margins;
  PWFORMAT(std::max(m.top, top), std::max(m.left, left), std::max(m.bottom, bottom),
           std::max(m.right, right));
}

void WindowManager::PWPROTECT(bool on) {
  Window* w = current();
  // The early return matters: a second call for "off" would store the unprotected cursor over the
  // saved one.
  if (!w || w->protect == on) return;
  if (on) {
    w->protect = true;
    w->cur_row = w->saved_row;
    w->cur_col = w->saved_col;
  } else {
    // While protection is off the cursor starts at the window's corner; the position inside the
    // margins waits in saved_row and saved_col until protection returns.
    w->protect = false;
    w->saved_row = w->cur_row;
    w->saved_col = w->cur_col;
    w->cur_row = 0;
    w->cur_col = 0;
  }
  cursor_moved();
}

// Gives back a bar in output coordinates of the current window for later PSETSCROLL calls. Length
// counts the arrows: row 2 and length 10 end at row 11.
Scroll WindowManager::PSCROLL(int row, int col, int length, bool vertical, int position, int total,
                              bool draw, int palette) {
  int pal = palette > 0 ? palette : PWGETPALETTE();
  Scroll s;
  s.vertical = vertical;
  s.top = row;
  s.left = col;
  s.bottom = vertical ? row + length - 1 : row;
  s.right = vertical ? col : col + length - 1;
  s.total = std::max(total, position);
  s.position = position;
  s.colors = {role_attr(settings_, pal, ROLE_ARROW), role_attr(settings_, pal, ROLE_SCROLL),
              role_attr(settings_, pal, ROLE_ARROWKILLED), role_attr(settings_, pal, ROLE_SCROLLKILLED)};
  if (draw) PSETSCROLL(s, position);
  return s;
}

void WindowManager::PSETSCROLL(Scroll& bar, int position, std::optional<int> total, bool inactive) {
  // A new total is stored first and then raised if the position lies beyond it.
  if (total) bar.total = *total;
  if (position > bar.total) bar.total = position;
  bar.position = position;
  begin_batch();
  draw_scroll(settings_, bar, inactive,
              [this](int r, int c, unsigned char ch, Attr a) { write_cell(r, c, Cell{ch, a}); });
  end_batch();
}

// ----------------------------------------------------------------- output

WindowManager::Area WindowManager::area(const Window& w) const {
  if (!w.protect) return {0, 0, w.height(), w.width()};
  return {w.margins.top, w.margins.left, std::max(0, w.height() - w.margins.top - w.margins.bottom),
          std::max(0, w.width() - w.margins.left - w.margins.right)};
}

int WindowManager::out_rows() const {
  const Window* w = current();
  return w ? area(*w).rows : screen_.rows();
}
int WindowManager::out_cols() const {
  const Window* w = current();
  return w ? area(*w).cols : screen_.cols();
}

// Stores one cell and clips what lies outside. It does not compose, so callers either run it in a
// batch or call changed() afterwards.
void WindowManager::write_cell(int row, int col, Cell c) {
  if (Window* w = current()) {
    const Area a = area(*w);
    if (row < 0 || col < 0 || row >= a.rows || col >= a.cols) return;
    auto i = static_cast<std::size_t>((a.r0 + row) * w->width() + a.c0 + col);
    w->cells[i] = c;
    w->over[i] = true;
    dirty_ = true;
    return;
  }
  if (row < 0 || col < 0 || row >= screen_.rows() || col >= screen_.cols()) return;
  desktop_[static_cast<std::size_t>(row * screen_.cols() + col)] = c;
  dirty_ = true;
  // compose paints only the board, so desktop cells outside it must go to the screen directly.
  if (row < board_top_ || row > board_bottom_ || col < board_left_ || col > board_right_)
    screen_.put_char(row, col, c.ch, c.attr);
}

void WindowManager::say(int row, int col, std::string_view text) { say(row, col, text, color()); }

void WindowManager::say(int row, int col, std::string_view text, Attr attr) {
  begin_batch();
  for (std::size_t i = 0; i < text.size(); ++i)
    write_cell(row, col + static_cast<int>(i), Cell{static_cast<unsigned char>(text[i]), attr});
  // The text does not wrap, and the cursor goes just past its full length even where the text was
  // clipped.
  set_cursor(row, col + static_cast<int>(text.size()));
  end_batch();
}

void WindowManager::put_char(int row, int col, unsigned char ch, Attr attr) {
  write_cell(row, col, Cell{ch, attr});
  changed();
}

void WindowManager::fill(int top, int left, int bottom, int right, unsigned char ch, Attr attr) {
  begin_batch();
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) write_cell(r, c, Cell{ch, attr});
  end_batch();
}

void WindowManager::set_attr(int top, int left, int bottom, int right, Attr attr) {
  begin_batch();
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) write_cell(r, c, Cell{cell(r, c).ch, attr});
  end_batch();
}

void WindowManager::clear() {
  begin_batch();
  fill(0, 0, out_rows() - 1, out_cols() - 1, ' ', color());
  set_cursor(0, 0);
  end_batch();
}

// Reads the stored cell, not the composed screen: frame, title, footer and bars are not seen here,
// nor are windows lying above.
Cell WindowManager::cell(int row, int col) const {
  if (const Window* w = current()) {
    const Area a = area(*w);
    if (row < 0 || col < 0 || row >= a.rows || col >= a.cols) return Cell{};
    return w->cells[static_cast<std::size_t>((a.r0 + row) * w->width() + a.c0 + col)];
  }
  if (row < 0 || col < 0 || row >= screen_.rows() || col >= screen_.cols()) return Cell{};
  return desktop_[static_cast<std::size_t>(row * screen_.cols() + col)];
}

void WindowManager::set_cursor(int row, int col) {
  if (Window* w = current()) {
    const Area a = area(*w);
    // Stored with the area's origin added; cursor_row and cursor_col take it off again.
    w->cur_row = a.r0 + row;
    w->cur_col = a.c0 + col;
  } else {
    desk_row_ = row;
    desk_col_ = col;
  }
  cursor_moved();
}

int WindowManager::cursor_row() const {
  const Window* w = current();
  return w ? w->cur_row - area(*w).r0 : desk_row_;
}
int WindowManager::cursor_col() const {
  const Window* w = current();
  return w ? w->cur_col - area(*w).c0 : desk_col_;
}

void WindowManager::set_color(Attr attr) {
  if (Window* w = current()) w->color = attr;
  else desk_color_ = attr;
}
Attr WindowManager::color() const {
  const Window* w = current();
  return w ? w->color : desk_color_;
}

// ------------------------------------------------------------ composition

WindowManager::DesktopImage WindowManager::save_desktop() {
  absorb();
  DesktopImage img{desktop_};
  // The bottom row is read from the screen, because status lines are restored there without
  // passing through desktop_.
  int row = screen_.rows() - 1;
  for (int c = 0; c < screen_.cols(); ++c)
    img.cells[static_cast<std::size_t>(row * screen_.cols() + c)] = screen_.cell(row, c);
  return img;
}

void WindowManager::restore_desktop(const DesktopImage& image) {
  if (image.cells.size() != desktop_.size()) return;
  absorb();
  desktop_ = image.cells;
  dirty_ = true;
  int cols = screen_.cols();
  begin_batch();
  // Only cells outside the board are written here; the board itself is painted by compose when the
  // batch ends.
  for (int r = 0; r < screen_.rows(); ++r)
    for (int c = 0; c < cols; ++c)
      if (r < board_top_ || r > board_bottom_ || c < board_left_ || c > board_right_) {
        const Cell& x = desktop_[static_cast<std::size_t>(r * cols + c)];
        screen_.put_char(r, c, x.ch, x.attr);
      }
  end_batch();
}

void WindowManager::begin_batch() {
  ++batch_;
  screen_.begin_batch();
}

void WindowManager::end_batch() {
  // Batches nest, and only the outermost end composes. It does so before the screen's own batch
  // ends, so the painting is still part of that batch.
  if (batch_ > 0 && --batch_ == 0) compose();
  screen_.end_batch();
}

void WindowManager::changed() {
  dirty_ = true;
  if (batch_ == 0) compose();
}

// Leaves dirty_ alone, so if nothing else changed compose just places the cursor.
void WindowManager::cursor_moved() {
  if (batch_ == 0) compose();
}

// A board cell that differs from last_, the image compose painted last, was written to the screen
// by other code. It is taken over as desktop content, so under a window it is covered again at the
// next painting.
void WindowManager::absorb() {
  int cols = screen_.cols();
  for (int r = board_top_; r <= board_bottom_; ++r)
    for (int c = board_left_; c <= board_right_; ++c) {
      auto i = static_cast<std::size_t>(r * cols + c);
      Cell now = screen_.cell(r, c);
      if (!(now == last_[i])) {
        desktop_[i] = now;
        dirty_ = true;
      }
    }
}

void WindowManager::render_decorations(const Window& w, std::vector<Cell>& cells) const {
  int wd = w.width(), h = w.height();
  bool in = w.inactive;
  auto put = [&](int r, int c, unsigned char ch, Attr a) {
    if (r < 0 || c < 0 || r >= h || c >= wd) return;
    auto i = static_cast<std::size_t>(r * wd + c);
    if (!w.over[i]) cells[i] = Cell{ch, a};
  };
  auto put_text = [&](int r, int c, const std::string& t, Attr a) {
    for (std::size_t k = 0; k < t.size(); ++k) put(r, c + static_cast<int>(k), static_cast<unsigned char>(t[k]), a);
  };
  if (w.objs[0].on) {
    const std::string& box = in ? settings_.PCBOXKILLED : settings_.PCBOX;
    // The box string runs clockwise from the top left corner: 0, 2, 4 and 6 are corners, 1 top, 3
    // right, 5 bottom, 7 left. Missing characters become blanks.
    auto b = [&](std::size_t k) { return k < box.size() ? static_cast<unsigned char>(box[k]) : ' '; };
    Attr a = role_of(w, in ? ROLE_FRAMEKILLED : ROLE_FRAME);
    put(0, 0, b(0), a);
    put(0, wd - 1, b(2), a);
    put(h - 1, wd - 1, b(4), a);
    put(h - 1, 0, b(6), a);
    for (int c = 1; c < wd - 1; ++c) {
      put(0, c, b(1), a);
      put(h - 1, c, b(5), a);
    }
    for (int r = 1; r < h - 1; ++r) {
      put(r, wd - 1, b(3), a);
      put(r, 0, b(7), a);
    }
  }
  if (w.objs[1].on) put_text(0, w.objs[1].inset, w.objs[1].text, role_of(w, in ? ROLE_TITLEKILLED : ROLE_TITLE));
  if (w.objs[2].on) put_text(h - 1, 0, w.objs[2].text, role_of(w, in ? ROLE_FOOTERKILLED : ROLE_FOOTER));
  for (std::size_t k : {std::size_t{3}, std::size_t{4}})
    if (w.objs[k].on) draw_scroll(settings_, w.objs[k].scroll, in, put);
}

// Builds the picture in `f` from the desktop and then the windows from the bottom up, and sends
// only the differences to the screen.
void WindowManager::compose() {
  absorb();
  if (!dirty_) {
    place_cursor();
    return;
  }
  dirty_ = false;
  int cols = screen_.cols();
  std::vector<Cell> f = desktop_;
  auto on_board = [&](int r, int c) {
    return r >= board_top_ && r <= board_bottom_ && c >= board_left_ && c <= board_right_;
  };
  for (int handle : zorder_) {
    // Not checked for null: zorder_ must hold open windows only, which opening, closing and
    // XPWINIT maintain.
    const Window& w = *win(handle);
    if (w.elem.shadow) {
      auto shade = [&](int r, int c) {
        if (on_board(r, c)) f[static_cast<std::size_t>(r * cols + c)].attr = kShadowAttr;
      };
      // The shadow changes attributes and leaves the characters readable. A window on rows 5-9 and
      // columns 10-29 shades columns 30-31 on rows 6-10 and columns 12-29 on row 10.
      for (int r = w.top + 1; r <= w.bottom + 1; ++r)
        for (int c = w.right + 1; c <= w.right + 2; ++c) shade(r, c);
      for (int c = w.left + 2; c <= w.right; ++c) shade(w.bottom + 1, c);
    }
    // Decorations go into a copy, so the window's own cells stay as they were written.
    std::vector<Cell> cells = w.cells;
    render_decorations(w, cells);
    for (int r = 0; r < w.height(); ++r)
      for (int c = 0; c < w.width(); ++c)
        if (on_board(w.top + r, w.left + c))
          f[static_cast<std::size_t>((w.top + r) * cols + w.left + c)] =
              cells[static_cast<std::size_t>(r * w.width() + c)];
  }
  screen_.begin_batch();
  for (int r = board_top_; r <= board_bottom_; ++r)
    for (int c = board_left_; c <= board_right_; ++c) {
      auto i = static_cast<std::size_t>(r * cols + c);
      if (!(screen_.cell(r, c) == f[i])) screen_.put_char(r, c, f[i].ch, f[i].attr);
      // Recorded for unchanged cells too, since absorb compares the whole board with it.
      last_[i] = f[i];
    }
  place_cursor();
  screen_.end_batch();
}

void WindowManager::place_cursor() {
  if (const Window* w = current()) screen_.set_cursor(w->top + w->cur_row, w->left + w->cur_col);
  else screen_.set_cursor(desk_row_, desk_col_);
}

}  // namespace lorgis::screen
