// Laying out and running the message box (PMSG) and the notice box (PSOOB).
#include "screen/msgbox.h"

#include <algorithm>

namespace lorgis::screen {

std::vector<std::string> split_parts(std::string_view text, std::string_view separators) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : text) {
    if (separators.find(c) != std::string_view::npos) {
      if (!cur.empty()) parts.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

MsgLayout msg_layout(std::string_view text, std::string_view buttons, bool with_buttons,
                     int board_rows, int board_cols) {
  MsgLayout l;
  std::vector<std::string> parts = split_parts(text);
  if (parts.size() > static_cast<std::size_t>(kMsgMaxParts)) parts.resize(kMsgMaxParts);

  int width = 40;
  for (const std::string& p : parts) width = std::max(width, static_cast<int>(p.size()) + 2);
  bool default_ok = false;
  int btotal = 0;
  if (with_buttons) {
    l.buttons = split_parts(buttons);
    if (l.buttons.empty()) {
      l.buttons.push_back(" ~Ok ");
      default_ok = true;
    }
    for (const std::string& b : l.buttons) btotal += static_cast<int>(b.size()) + 4;
    width = std::max(width, btotal + 2);
  }
  width = std::min(width, board_cols);

  bool title = !parts.empty();
  if (title) l.title = strip_tilde(parts[0]);
  for (std::size_t i = 1; i < parts.size(); ++i) l.lines.push_back(parts[i]);
  int nparts = static_cast<int>(parts.size());
  int height = 0;
  if (with_buttons) {
    height = 4 + (title ? 1 : 0) + (l.lines.empty() ? 0 : nparts);
  } else {
    height = 2 + (title ? 1 : 0) + (nparts > 1 ? nparts - 1 : 0);
  }
  // More lines than the board holds: keep the buttons inside the window and
  // mark the cut with a last line "...".
  if (height > board_rows && !l.lines.empty()) {
    int keep = static_cast<int>(l.lines.size()) - (height - board_rows);
    if (keep < 1) keep = 1;
    l.lines.resize(static_cast<std::size_t>(keep));
    l.lines.back() = "~...";
    height = board_rows;
  }
  l.height = height;
  l.width = width;

  for (std::size_t j = 0; j < l.lines.size(); ++j) {
    int len = static_cast<int>(strip_tilde(l.lines[j]).size());
    l.line_rows.push_back(static_cast<int>(j) + (title ? 1 : 0));
    l.line_cols.push_back(std::max(0, (width - 2 - len) / 2));
  }
  if (with_buttons) {
    l.button_row = height - 4;
    if (default_ok) {
      l.button_cols.push_back(std::max(0, (width - 8) / 2));
    } else {
      int col = std::max(0, (width - btotal) / 2);
      for (const std::string& b : l.buttons) {
        l.button_cols.push_back(col);
        col += static_cast<int>(b.size()) + 4;
      }
    }
  }
  return l;
}

namespace {

int open_box(WindowManager& wm, const MsgLayout& l, int palette) {
  int handle = wm.XPWOPEN(centred_box(l.height, l.width, l.title, palette > 0 ? palette : PAL_MSG));
  if (handle < 0) return handle;
  wm.begin_batch();
  Attr text = wm.role(ROLE_TEXT), dim = wm.role(ROLE_DIM);
  for (std::size_t j = 0; j < l.lines.size(); ++j) {
    const std::string& line = l.lines[j];
    bool dimmed = false;
    int col = l.line_cols[j];
    for (char c : line) {
      if (c == '~') {
        dimmed = !dimmed;
        continue;
      }
      wm.put_char(l.line_rows[j], col++, static_cast<unsigned char>(c), dimmed ? dim : text);
    }
  }
  wm.end_batch();
  return handle;
}

}  // namespace

int PMSG(WindowManager& wm, std::string_view text, std::string_view buttons, int default_button,
         int cancel_button, int palette) {
  MsgLayout l = msg_layout(text, buttons, true, wm.board_rows(), wm.board_cols());
  int n = static_cast<int>(l.buttons.size());
  int cancel = (cancel_button >= 1 && cancel_button <= n) ? cancel_button : n;
  int handle = open_box(wm, l, palette);
  if (handle < 0) return cancel;
  std::vector<MenuBut> row;
  for (int i = 0; i < n; ++i)
    row.push_back(MenuBut{l.button_row, l.button_cols[static_cast<std::size_t>(i)],
                          l.buttons[static_cast<std::size_t>(i)]});
  int answer = PMENUBUT(wm, std::move(row), default_button, cancel);
  if (wm.PWCURWIN() != handle) wm.PWSELECT(handle, true);
  wm.XPWCLOSE();
  return answer;
}

int PSOOB(WindowManager& wm, std::string_view text, int palette) {
  MsgLayout l = msg_layout(text, {}, false, wm.board_rows(), wm.board_cols());
  return open_box(wm, l, palette);
}

}  // namespace lorgis::screen
