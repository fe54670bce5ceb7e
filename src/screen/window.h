// The window manager: a stack of overlapping text windows on the desktop.
//
// It works as a compositor. Every window keeps its own cells (height x
// width, frame included); the desktop is one more layer of cells under
// them. Nothing is saved and restored under a window: after every change
// the screen is composed again from the layers, bottom to top:
//
//   desktop cells
//   for each open window, in z-order (the selected window is raised):
//     its shadow (attribute 8 over what lies beneath, characters kept)
//     its cells
//     its frame, title, footer and scroll bars, drawn for the window's
//     present state (active: PCBOX and the normal roles; inactive:
//     PCBOXKILLED and the *KILLED roles)
//
// so dimming and raising are only state changes. A cell that the program
// wrote over a decoration (output on the whole window, a custom decoration)
// wins over that decoration until the decorations are drawn again.
//
// Windows live inside the board: rows 0 .. PNROWS-2 (the last row is the
// status line, which the compositor never touches). What other code writes
// straight on the Screen counts as desktop output: it is taken into the
// desktop layer at the next composition (and stays under the windows).
// Hence code that wants the screen back as it was around some work while
// windows are open uses save_desktop/restore_desktop, not a saved screen
// image: an image holds windows, and put back it would become desktop.
//
// Coordinates of output calls are relative to the current window's client
// area (its margins applied), or to the whole window while PWPROTECT(false),
// and are clipped to it. On the desktop they are screen coordinates.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/color.h"
#include "screen/palette.h"
#include "screen/screen.h"
#include "screen/settings.h"
#include "xbase/value.h"

namespace lorgis::screen {

class WindowManager;
class ReadSystem;
struct ShellHooks;

// Position modes for an empty top row or left column.
inline constexpr int WPOS_TOPLEFT = 1;
inline constexpr int WPOS_TOPRIGHT = 2;
inline constexpr int WPOS_BOTTOMRIGHT = 3;
inline constexpr int WPOS_BOTTOMLEFT = 4;
inline constexpr int WPOS_CENTER = 5;

// Fixed decoration numbers.
inline constexpr int WOBJ_FRAME = 1;
inline constexpr int WOBJ_TITLE = 2;
inline constexpr int WOBJ_FOOTER = 3;
inline constexpr int WOBJ_VSCROLL = 4;
inline constexpr int WOBJ_HSCROLL = 5;

// aScroll: a scroll bar. Coordinates are window coordinates for the bars a
// window carries as decorations, and output coordinates of the current
// window for bars drawn with PSCROLL.
struct Scroll {
  int top = 0, left = 0, bottom = 0, right = 0;
  std::array<Attr, 4> colors{};  // arrows, track, arrows inactive, track inactive
  int total = 1;
  bool vertical = true;
  int position = 1;
};

// Callback of a custom decoration: (manager, inactive, p1..p5, first time,
// cargo). The cargo belongs to the decoration; the callback may replace it.
using DecorationDraw = std::function<void(WindowManager&, bool inactive,
                                          std::array<xbase::Value, 5>& p, bool first_time,
                                          xbase::Value& cargo)>;

// aWinObj: one decoration.
struct WinObj {
  bool on = false;
  DecorationDraw draw;                 // custom decorations only
  // frame: nothing; title/footer: text (padded) and alignment; scroll bars:
  // the bar; custom: p1..p5, first time, cargo.
  int inset = 0;
  std::string text;
  char align = 'C';
  Scroll scroll;
  std::array<xbase::Value, 5> p;
  bool first_time = true;
  xbase::Value cargo;
};

// aWinElem: what a caller asks for when it opens a window.
struct WinElem {
  int palette = 0;              // 0 = PAL_WINDOW
  int height = 0;               // frame included
  int width = 0;
  bool always_active = false;   // never drawn inactive
  bool dim_previous = false;    // the window left for this one is drawn inactive
  std::string title;            // empty = no title
  char title_align = 'C';       // 'L' pads left, 'R' pads right, 'C' centres
  std::string footer;           // empty = no footer
  char footer_align = 'C';
  std::optional<int> top;       // empty: from the position mode
  std::optional<int> left;
  bool frame = false;
  bool shadow = false;
  int position_mode = 0;        // 0 = the current default (PWDSKTOP)
  bool redisplay = false;
  std::vector<WinObj> objects;  // decorations beyond the fixed ones
};

// Rows and columns of a window outside its client area.
struct Margins {
  int top = 0, left = 0, bottom = 0, right = 0;
};

class WindowManager {
 public:
  static constexpr int kMaxWindows = 256;
  static constexpr Attr kShadowAttr = 0x08;

  WindowManager(Screen& screen, ScreenSettings& settings);

  Screen& screen() { return screen_; }
  ScreenSettings& settings() { return settings_; }
  const ScreenSettings& settings() const { return settings_; }

  // The rectangle windows must stay in (the shell keeps the last row free).
  void set_board(int top, int left, int bottom, int right);
  int board_rows() const { return board_bottom_ - board_top_ + 1; }
  int board_cols() const { return board_right_ - board_left_ + 1; }

  // --- the windows ---
  // Opens a window and makes it current; its handle, -1 when it cannot open.
  int XPWOPEN(const WinElem& elem);
  // Closes the current window; returns the handle current afterwards (0: the
  // desktop).
  int XPWCLOSE();
  int PWSELECT();  // only the current handle
  // Makes an open window (or the desktop, 0) current; returns the handle that
  // was current. Other handles are ignored.
  int PWSELECT(int handle, bool no_dimming = false);
  // The current handle, 0 for the desktop.
  int PWCURWIN() const { return stack_.back(); }
  // Sets the default position mode of new windows when `mode` is 1 to 5;
  // returns the old mode.
  int PWDSKTOP(int mode = 0);
  // The palette of the current window, PAL_WINDOW on the desktop.
  int PWGETPALETTE() const;
  // PGETCOLOR of the current window's palette.
  std::string PWGETCOLOR(const std::vector<int>& roles) const;
  // PGETONECOLOR of the current window's palette.
  std::string PWGETONECOLOR(int role) const;
  // attribute of a role of the current window's palette
  Attr role(int role) const;
  // Forgets every window and makes the desktop current (the shell's start).
  void XPWINIT();
  // Closes every open window, innermost first (the shell's exit).
  void close_all();
  // While set, every window is drawn inactive; returns the old flag.
  bool PWALLKILLE(bool flag);

  // --- decorations ---
  // Fixed kinds: 1 frame; 2 title {text, alignment}; 3 footer {text,
  // alignment}; 4 vertical scroll bar {top offset, bottom offset, position,
  // total}; 5 horizontal scroll bar {left offset, right offset, position,
  // total}. Returns the decoration number, 0 when nothing was added.
  int PWOBJECT(int kind, const std::vector<xbase::Value>& args = {});
  // Adds a custom decoration drawn by `draw` with parameters `p`; its number,
  // 0 when nothing was added.
  int PWOBJECT(DecorationDraw draw, std::array<xbase::Value, 5> p = {});
  // Changes a decoration of the current window (the title or footer text and
  // alignment, a scroll bar's position and total, a custom one's parameters)
  // and redraws the window.
  void PWSETOBJECT(int number, const std::vector<xbase::Value>& x);
  // Redraws the decorations of the current window when its state changed.
  void PWDISPLAY();
  // The same, drawn active or inactive.
  void PWDISPLAY(bool inactive);
  // Sets the client margins of the current window and moves the cursor to the
  // client area's first cell.
  void PWFORMAT(int top, int left, int bottom, int right);
  // Raises each client margin to at least the value given, likewise.
  void PWSOFTFORMAT(int top, int left, int bottom, int right);
  // Output into the client area (on, the cursor back where it was) or the
  // whole window (off).
  void PWPROTECT(bool on);

  // A scroll bar of `length` cells from (row, col) along a row or column, drawn
  // unless `draw` is false.
  Scroll PSCROLL(int row, int col, int length, bool vertical, int position, int total = 1,
                 bool draw = true, int palette = 0);
  // Sets a scroll bar's position (and total) and draws it again.
  void PSETSCROLL(Scroll& bar, int position, std::optional<int> total = std::nullopt,
                  bool inactive = false);

  // --- output into the current window (or the desktop) ---
  int out_rows() const;  // size of the output area
  int out_cols() const;
  void say(int row, int col, std::string_view text);
  void say(int row, int col, std::string_view text, Attr attr);
  void put_char(int row, int col, unsigned char ch, Attr attr);
  void fill(int top, int left, int bottom, int right, unsigned char ch, Attr attr);
  void set_attr(int top, int left, int bottom, int right, Attr attr);
  void clear();  // the output area, blanks in the current colour
  Cell cell(int row, int col) const;
  void set_cursor(int row, int col);
  int cursor_row() const;
  int cursor_col() const;
  void set_color(Attr attr);
  Attr color() const;

  // --- display batches: composition waits for the outermost end ---
  void begin_batch();
  void end_batch();

  // Screen rectangle of an open window (nullopt for others).
  struct Rect {
    int top, left, bottom, right;
  };
  std::optional<Rect> window_rect(int handle) const;
  bool is_open(int handle) const;
  bool is_inactive(int handle) const;
  Margins margins() const;  // of the current window
  const WinElem* elem(int handle) const;
  int open_count() const { return static_cast<int>(zorder_.size()); }

  // Composes the screen now (done by itself after every change).
  void compose();

  // The desktop layer with the status line: what a menu action may change
  // under the windows and what is put back after it.
  struct DesktopImage {
    std::vector<Cell> cells;
  };
  DesktopImage save_desktop();
  void restore_desktop(const DesktopImage& image);

  // Routines that menus and key hooks find by name.
  std::map<std::string, std::function<void()>> routines;
  // Key hooks run after every key the key wait reads (empty name = none).
  std::string trap_input;
  std::string trap_shift;
  int trap_shift_mask = 0;
  // Depth of menu actions being run (only the outermost restores the screen).
  int menu_action_depth = 0;

  // Help topics of the items being waited on (menus push and pop).
  std::vector<xbase::Value> help_topics;
  // The read running now (the innermost), for what a key action does to
  // its active field; null outside reads.
  ReadSystem* active_read = nullptr;

 private:
  struct Window {
    WinElem elem;
    int top = 0, left = 0, bottom = 0, right = 0;
    std::vector<Cell> cells;
    std::vector<bool> over;   // written over the decorations
    int cur_row = 0, cur_col = 0;  // window coordinates
    int saved_row = 0, saved_col = 0;  // client cursor while output is on the whole window
    Attr color = kDefaultAttr;
    ScreenImage status;
    Margins margins;
    bool inactive = false;
    bool redisplay = false;
    bool protect = true;
    std::vector<WinObj> objs;  // [0] frame .. [4] hscroll, then custom
    int height() const { return bottom - top + 1; }
    int width() const { return right - left + 1; }
  };

  Window* current();
  const Window* current() const;
  Window* win(int handle);
  const Window* win(int handle) const;
  void leave_current(bool dim);
  void make_current(int handle);
  void raise(int handle);
  void changed();       // something to show: compose unless inside a batch
  void cursor_moved();  // only the cursor moved
  void place_cursor();
  void absorb();
  void render_decorations(const Window& w, std::vector<Cell>& cells) const;
  void draw_custom(Window& w);
  Attr role_of(const Window& w, int role) const;
  // Output area origin and size in window coordinates.
  struct Area {
    int r0, c0, rows, cols;
  };
  Area area(const Window& w) const;
  void write_cell(int row, int col, Cell c);  // output coordinates
  ScreenImage status_line() const;

  Screen& screen_;
  ScreenSettings& settings_;
  int board_top_ = 0, board_left_ = 0, board_bottom_, board_right_;
  std::vector<std::optional<Window>> table_;
  std::vector<int> stack_;   // focus history, bottom = desktop
  std::vector<int> zorder_;  // open windows, bottom to top
  std::vector<Cell> desktop_;
  std::vector<Cell> last_;   // what the last composition put on the screen
  int desk_row_ = 0, desk_col_ = 0;
  Attr desk_color_ = kDefaultAttr;
  int default_mode_ = WPOS_TOPLEFT;
  bool all_killed_ = false;
  int batch_ = 0;
  bool dirty_ = true;
};

// The usual look of a box on top of the others (message boxes, notices,
// progress windows): framed, shadowed, centred on the current window,
// dimming the window it leaves and drawn again when selected.
WinElem centred_box(int height, int width, std::string title = {}, int palette = 0);

// Puts the window system of a run behind the shell's hooks: `windows` is
// made over the finished desktop when the shell starts, and every window
// is closed when the run ends unless the exit switch leaves them. The
// caller keeps `windows` and drops it once the shell has returned.
void connect_windows(ShellHooks& hooks, std::optional<WindowManager>& windows);

// Pads or cuts `text` to `width`: 'L' pads on the left, 'R' on the right,
// 'C' centres (extra blank on the right).
std::string pad_aligned(std::string_view text, int width, char align);

// Draws a scroll bar through `put` (row, col, ch, attr).
void draw_scroll(const ScreenSettings& s, const Scroll& bar, bool inactive,
                 const std::function<void(int, int, unsigned char, Attr)>& put);

}  // namespace lorgis::screen
