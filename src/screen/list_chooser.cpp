// The list chooser (LISTCHOOSE): drawing the items, moves, and the key
// callback that chooses or closes.
#include "screen/list_chooser.h"

#include <algorithm>

#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/palette.h"
#include "screen/window.h"
#include "xbase/strings.h"

namespace lorgis::screen {

namespace {

// Index of the last item, or 0 for an empty list, so that it can serve as an upper clamp bound.
int last(const ListChooser& l) { return std::max(0, static_cast<int>(l.items.size()) - 1); }

// Brings the position back into range on every pass, so move() and the callbacks may overshoot.
// The current item is clamped first because the scroll steps rely on it; the last clamp keeps the
// view from running past the end. With 10 items and height 4, PgDn from current 5 and first 4
// gives 9 and 8, and first then becomes 6.
void settle(ListChooser& l) {
  l.current = std::clamp(l.current, 0, last(l));
  if (l.current < l.first) l.first = l.current;
  if (l.current >= l.first + l.height) l.first = l.current - l.height + 1;
  l.first = std::clamp(l.first, 0, std::max(0, static_cast<int>(l.items.size()) - l.height));
}

void draw(WindowManager& wm, const ListChooser& l) {
  DisplayBatch batch(wm.screen());
  const Attr normal = wm.role(l.normal_role > 0 ? l.normal_role : ROLE_TEXT);
  const Attr lit = wm.role(l.current_role > 0 ? l.current_role : ROLE_BAR);
  for (int r = 0; r < l.height; ++r) {
    const int i = l.first + r;
    const std::string t = i < static_cast<int>(l.items.size()) ? l.items[static_cast<std::size_t>(i)] : std::string();
    wm.say(l.top + r, l.left, xbase::padr(t, l.width), i == l.current ? lit : normal);
  }
}

// PgUp and PgDn shift the view together with the current item, so the lit row stays in place until
// settle() meets an end of the list.
bool move(ListChooser& l, int key) {
  switch (key) {
    case K_UP: --l.current; return true;
    case K_DOWN: ++l.current; return true;
    case K_PGUP: l.current -= l.height; l.first -= l.height; return true;
    case K_PGDN: l.current += l.height; l.first += l.height; return true;
    case K_HOME:
    case K_CTRL_PGUP: l.current = 0; return true;
    case K_END:
    case K_CTRL_PGDN: l.current = last(l); return true;
    default: return false;
  }
}

}  // namespace

int LISTCHOOSE(WindowManager& wm, ListChooser& list) {
  for (;;) {
    settle(list);
    draw(wm, list);
    if (list.after) list.after(list);
    const int key = INKEYTRAP(wm, 0);
    ChooserKey said;
    if (list.on_key) said = list.on_key(key, list);
    if (said.kind == ChooserKey::kClose) return 0;
    // settle() has not run since the callback, so a callback that chooses must itself leave
    // current on an existing item.
    if (said.kind == ChooserKey::kChoose) return list.items.empty() ? 0 : list.current + 1;
    if (said.kind == ChooserKey::kTaken) continue;
    if (key == K_ESC) return 0;
    if (key == K_ENTER && !list.items.empty()) return list.current + 1;
    (void)move(list, key);
  }
}

}  // namespace lorgis::screen
