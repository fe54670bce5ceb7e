// The read loop over a list of edit fields: the standard reader, key
// handling, WHEN/VALID checks and the ways a read ends.
#include "screen/read_loop.h"

#include "screen/keys.h"
#include "screen/msgbox.h"
#include "screen/window.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace lorgis::screen {
namespace {

// Runs `body` with the running read's state saved and cleared, and puts it
// back afterwards, however `body` ends.
class StateGuard {
 public:
  // The saved copy is made before the state is cleared, and the depth is tested before it is
  // raised, so outermost is true only for a read started while no other one is running.
  explicit StateGuard(ReadSystem& rs) : rs_(rs), saved_(rs.state) {
    rs_.state = ReadState{};
    rs_.state.outermost = rs_.depth == 0;
    ++rs_.depth;
  }
  ~StateGuard() {
    --rs_.depth;
    // Going through RESTOREGETSYSVARS, and not a plain copy, lets the updated flag of the finished
    // read pass on.
    rs_.RESTOREGETSYSVARS(saved_);
  }
  StateGuard(const StateGuard&) = delete;
  StateGuard& operator=(const StateGuard&) = delete;

 private:
  ReadSystem& rs_;
  ReadState saved_;
};

std::string value_text(const xbase::Value& v) {
  switch (v.type()) {
    case xbase::Type::kNumeric: return xbase::str(v.number());
    case xbase::Type::kDate: return xbase::dtoc(v.date());
    case xbase::Type::kCharacter: return v.str();
    case xbase::Type::kLogical: return v.logical() ? ".T." : ".F.";
    default: return {};
  }
}

// a < b for values of one type; values of other types compare as equal.
bool less(const xbase::Value& a, const xbase::Value& b) {
  // RANGECHECK relies on this: a bound of another type than the value, such as NIL, sets no limit
  // on its side.
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case xbase::Type::kNumeric: return a.num() < b.num();
    case xbase::Type::kDate: return a.date() < b.date();
    case xbase::Type::kCharacter: return a.str() < b.str();
    case xbase::Type::kLogical: return !a.logical() && b.logical();
    default: return false;
  }
}

}  // namespace

// ------------------------------------------------------------ READMODAL

void ReadSystem::READMODAL(const std::vector<EditField*>& fields, ReadForm* form,
                           std::string proc_name, int proc_line) {
  // The loop below alternates between settle, which picks the next field or gives 0 to end, and a
  // reader, which edits that field and leaves in exit_state how it ended. The format callback runs
  // before the state is replaced, so it sees the state of the surrounding read, and it runs even
  // for an empty list.
  Screen& screen = wm_.screen();
  const bool cursor_was_visible = screen.cursor_visible();
  if (format) format();
  if (fields.empty()) {
    screen.set_cursor(screen.rows() - 2, 0);
    return;
  }
  bool outermost = false;
  {
    StateGuard guard(*this);
    // Key actions (the calculator) find the field being edited through it.
    struct ActiveRead {
      WindowManager& wm;
      ReadSystem* outer;
      ~ActiveRead() { wm.active_read = outer; }
    } active_read{wm_, wm_.active_read};
    wm_.active_read = this;
    outermost = state.outermost;
    state.form = form;
    state.fields = fields;
    state.proc_name = std::move(proc_name);
    state.proc_line = proc_line;

    int pos = settle(0);
    while (pos != 0) {
      EditField& field = *state.fields[static_cast<std::size_t>(pos - 1)];
      state.pos = pos;
      state.active = &field;
      state.read_var = field.name;
      if (state.form != nullptr) state.form->set_current_field(pos);
      if (field.reader) custom_reader(field);
      else GETREADER(field);
      // A jump to a given field was asked for, so settle starts from the form's current field and
      // ignores how this one ended.
      if (state.restart) {
        state.restart = false;
        pos = settle(0);
      } else {
        pos = settle(pos);
      }
    }
  }
  screen.set_cursor(screen.rows() - 2, 0);
  if (outermost) screen.set_cursor_visible(cursor_was_visible);
}

// Works out which field gets the focus next, as a position from 1, or 0 when the read ends. It
// moves according to the exit code, then deals with running past either end of the list, and
// finally hands the direction to the new field.
int ReadSystem::settle(int pos) {
  const int n = static_cast<int>(state.fields.size());
  int exit = GE_NOEXIT;
  if (pos == 0) {
    exit = GE_DOWN;
    if (state.form != nullptr) {
      const int current = state.form->current_field();
      // One less than the wanted field, because GE_DOWN adds 1 below: a current field of 3 gives 2
      // and then 3.
      pos = (current >= 1 && current <= n ? current : 1) - 1;
    }
  } else {
    exit = state.fields[static_cast<std::size_t>(pos - 1)]->exit_state;
  }
  if (exit == GE_WRITE || exit == GE_ESCAPE) return 0;
  if (exit != GE_WHEN) {
    // This is a start or a move from a field that did not refuse the focus, so its position is the
    // one to come back to, and the marks of the search are cleared.
    state.last_pos = pos;
    state.bumped_top = state.bumped_bottom = false;
    state.refused_run = 0;
  } else {
    // A refused field is passed in the direction of the search: going down with field 2 refusing,
    // field 3 is tried.
    exit = state.last_exit;
    // Every field refused the focus in turn: nothing can be edited.
    if (++state.refused_run >= n && state.form != nullptr) return 0;
  }
  switch (exit) {
    case GE_UP: --pos; break;
    case GE_DOWN: ++pos; break;
    case GE_TOP:
      pos = 1;
      state.bumped_top = true;
      exit = GE_DOWN;
      break;
    case GE_BOTTOM:
      pos = n;
      state.bumped_bottom = true;
      exit = GE_UP;
      break;
    case GE_ENTER: ++pos; break;
    default: break;
  }
  if (pos <= 0) {
    // Running off the top after having met the bottom means that no field took the focus, so the
    // read ends. Otherwise, unless exit_updown ends it, a form wraps to its last field, while a
    // plain list goes back to last_pos and turns the search round.
    if (exit_updown || state.bumped_bottom) return 0;
    if (state.form != nullptr) {
      pos = n;
      exit = GE_UP;
    } else {
      state.bumped_top = true;
      pos = state.last_pos;
      exit = GE_DOWN;
    }
  } else if (pos > n) {
    // Enter past the last field ends a plain list, but a form wraps to its first field unless
    // exit_updown is set or the search has already met the top.
    if (exit_updown || (exit == GE_ENTER && state.form == nullptr) || state.bumped_top) return 0;
    if (state.form != nullptr) {
      pos = 1;
      exit = GE_DOWN;
    } else {
      state.bumped_bottom = true;
      pos = state.last_pos;
      exit = GE_UP;
    }
  }
  // last_pos is 0 when the read began at the first field and nothing has been edited yet, so a
  // search that goes back to it ends here.
  if (pos <= 0 || pos > n) return 0;
  state.last_exit = exit;
  state.fields[static_cast<std::size_t>(pos - 1)]->exit_state = exit;
  return pos;
}

// ------------------------------------------------------------ readers

int ReadSystem::read_key() { return wm_.screen().read_key(platform::kWaitForever); }

// Edits one field: keys are applied until one sets exit_state, then GETPOSTVALIDATE may refuse and
// send the loop back for more keys. When GETPREVALIDATE refuses, it has already set the exit_state
// that settle reads next.
void ReadSystem::GETREADER(EditField& field) {
  if (GETPREVALIDATE(field)) {
    Screen& screen = wm_.screen();
    field.set_focus();
    field.display(wm_);
    // Nothing to edit: the focus moves on in the same direction, as past a
    // field whose WHEN refused it (so that a form of such fields ends
    // instead of cycling).
    if (!field.has_editable()) field.exit_state = GE_WHEN;
    while (field.exit_state == GE_NOEXIT) {
      screen.set_cursor_visible(true);
      while (field.exit_state == GE_NOEXIT) {
        field.display(wm_);
        GETAPPLYKEY(field, read_key());
      }
      screen.set_cursor_visible(false);
      if (!GETPOSTVALIDATE(field)) {
        field.exit_state = GE_NOEXIT;
        // A jump asked for by move_focus_to is dropped with the refusal, or it would take effect
        // at the next ordinary exit.
        state.restart = false;
      }
    }
    field.kill_focus();
    field.display(wm_);
    if (state.form != nullptr && state.form->refresh_after(field)) state.form->refresh_all(nullptr);
  }
}

void ReadSystem::custom_reader(EditField& field) {
  // Without WHEN the reader is on its own: VALID is not called, and settle takes whatever
  // exit_state the reader leaves.
  if (!field.when) {
    field.reader(field);
    return;
  }
  if (field.when(field)) {
    field.exit_state = GE_NOEXIT;
    for (;;) {
      while (field.exit_state == GE_NOEXIT) field.reader(field);
      const bool ok = field.valid ? field.valid(field) : true;
      if (ok) break;
      state.restart = false;  // the focus stays: no jump to a named field
      field.exit_state = state.kill ? GE_ESCAPE : GE_NOEXIT;
      if (field.exit_state == GE_ESCAPE) break;
    }
    if (state.form != nullptr && state.form->refresh_after(field)) state.form->refresh_all(nullptr);
    else field.display(wm_);
  } else {
    field.exit_state = state.kill ? GE_ESCAPE : GE_WHEN;
  }
}

bool ReadSystem::GETPREVALIDATE(EditField& field) {
  bool when = true;
  if (field.when) {
    // Whatever WHEN does to the updated flag is undone, so the check itself does not count as an
    // edit.
    const bool updated = state.updated;
    when = field.when(field);
    state.updated = updated;
  }
  field.display(wm_);
  if (state.kill) {
    field.exit_state = GE_ESCAPE;
    return false;
  }
  if (!when) {
    field.exit_state = GE_WHEN;
    return false;
  }
  field.exit_state = GE_NOEXIT;
  return true;
}

bool ReadSystem::GETPOSTVALIDATE(EditField& field) {
  if (field.exit_state == GE_ESCAPE) return true;
  if (field.bad_date()) {
    field.home();
    if (scoreboard) PMSG(wm_, "Ошибка; Невеpная Дата"_cp);
    return false;
  }
  if (field.changed()) {
    field.assign();
    state.updated = true;
  }
  // VALID sees the buffer reloaded from the variable, and still whether it
  // was changed (RANGECHECK asks).
  const bool changed = field.changed();
  field.reset();
  field.set_changed(changed);
  const bool valid = field.valid ? field.valid(field) : true;
  field.update_buffer();
  field.display(wm_);
  // A READKILL called within VALID outranks its answer: returning true lets the key loop end.
  if (state.kill) {
    field.exit_state = GE_ESCAPE;
    return true;
  }
  if (!valid) wm_.screen().double_beep();
  return valid;
}

std::optional<int> ReadSystem::GETDOSETKEY(const ReadAction& action, EditField& field) {
  // Pending edits are stored first, so that the action finds them in the variable. They count as
  // an update; the flag is saved after this step and put back later, so what the action does to it
  // does not count.
  if (field.changed()) {
    field.assign();
    state.updated = true;
  }
  const bool updated = state.updated;
  std::optional<int> result = action(*this, field);
  state.action_result = result;
  if (field.has_focus()) field.update_buffer();
  field.display(wm_);
  state.updated = updated;
  if (state.kill) field.exit_state = GE_ESCAPE;
  return result;
}

// ------------------------------------------------------------ keys

void ReadSystem::GETAPPLYKEY(EditField& field, int key) {
  if (PGAPPLYKEY(field, key)) return;
  if (key < 32 || key > 255) return;
  const auto c = static_cast<unsigned char>(key);
  if (field.type() == xbase::Type::kNumeric && (c == '.' || c == ',')) {
    field.to_dec_pos();
  } else {
    if (insert) field.insert(c);
    else field.overstrike(c);
    if (field.type_out() && !confirm) {
      if (bell) wm_.screen().double_beep();
      field.exit_state = GE_ENTER;
    }
  }
  field.display(wm_);
}

bool ReadSystem::PGAPPLYKEY(EditField& field, int key) {
  // 1. Key actions.
  ReadAction action;
  if (const Screen::KeyAction* bound = wm_.screen().key_action(key); bound != nullptr && *bound) {
    Screen::KeyAction run = *bound;  // the action may rebind its own key
    action = [run](ReadSystem&, EditField&) -> std::optional<int> {
      run();
      return std::nullopt;
    };
  } else if (state.form != nullptr) {
    action = state.form->key_block(key, field);
  }
  if (action) {
    const std::optional<int> result = GETDOSETKEY(action, field);
    wm_.compose();
    if (state.form == nullptr) return true;
    if (!result || *result == 0) {
      state.form->refresh_all(&field);
      return true;
    }
    // A nonzero result takes the place of the key: an action that returns GC_SAVE ends the field
    // with GE_WRITE through the steps below, unless a button claims that code.
    key = *result;
  }

  // 2. Button hot keys.
  if (state.form != nullptr) {
    const int button = state.form->button_for_key(key);
    // Esc on a changed field is kept from the buttons, because it has to undo the edit first.
    if (button > 0 && !(key == K_ESC && field.changed())) {
      if (field.changed()) {
        field.assign();
        state.updated = true;
      }
      field.kill_focus();
      field.display(wm_);
      state.form->set_current_field(button);
      const int result = state.form->press_button(button);
      if (result != 0) handle_from_commands(field, result);
      if (field.exit_state == GE_NOEXIT) move_focus_to(field, button);
      return true;
    }
  }
  return handle_from_commands(field, key) >= 0;
}

void ReadSystem::move_focus_to(EditField& field, int number) {
  if (state.form == nullptr) return;
  state.form->set_current_field(number);
  // restart makes READMODAL begin again from the field number set above. GE_UP serves to end the
  // key loop, and since it is no escape, GETPOSTVALIDATE can still refuse the move.
  state.restart = true;
  field.exit_state = GE_UP;
}

// Gives 1 for a key it has used and -1 otherwise, in which case GETAPPLYKEY may take the key as a
// character. The results of buttons come through here too.
int ReadSystem::handle_from_commands(EditField& field, int key) {
  // 3. Form commands.
  if (state.form != nullptr) {
    switch (key) {
      case GC_UNDO:
        state.form->undo_all(&field);
        return 1;
      case GC_CANCEL:
        state.form->undo_all(&field);
        field.exit_state = GE_ESCAPE;
        return 1;
      case GC_SAVE:
        field.exit_state = GE_WRITE;
        return 1;
      case GC_REFRESH:
        state.form->refresh_all(&field);
        return 1;
      case GC_REMEMBER:
        state.form->remember();
        return 1;
      default: break;
    }
  }
  if (key == K_F10) {
    field.exit_state = GE_WRITE;
    return 1;
  }
  // 4. Alt+hot letter.
  if (state.form != nullptr && key >= 256 && key <= 511) {
    const int target = state.form->field_for_alt_key(key);
    if (target > 0) {
      move_focus_to(field, target);
      return 1;
    }
  }
  // 5. Moves between fields.
  switch (key) {
    case K_UP:
    case K_SH_TAB:
      field.exit_state = GE_UP;
      return 1;
    case K_DOWN:
    case K_TAB:
      field.exit_state = GE_DOWN;
      return 1;
    case K_ENTER:
      field.exit_state = GE_ENTER;
      return 1;
    case K_ESC:
      // The first Esc undoes the edit and the next one leaves the field, if escape allows it. The
      // key is used up in either case.
      if (field.has_focus() && field.changed()) {
        field.undo();
        field.display(wm_);
      } else if (escape) {
        field.exit_state = GE_ESCAPE;
      }
      return 1;
    case K_PGUP:
    case K_CTRL_HOME:
      field.exit_state = GE_TOP;
      return 1;
    case K_PGDN:
    case K_CTRL_END:
      field.exit_state = GE_BOTTOM;
      return 1;
    default: break;
  }
  // 6. Editing keys.
  if (!field.has_focus()) return key == K_INS ? (toggle_insert(), 1) : -1;
  switch (key) {
    case K_INS: toggle_insert(); return 1;
    case K_HOME: field.home(); break;
    case K_END: field.end(); break;
    case K_RIGHT: field.right(); break;
    case K_LEFT: field.left(); break;
    case K_CTRL_RIGHT: field.word_right(); break;
    case K_CTRL_LEFT: field.word_left(); break;
    case K_BS: field.back_space(); break;
    case K_DEL: field.del(); break;
    case K_CTRL_T: field.del_word_right(); break;
    case K_CTRL_Y: field.del_end(); break;
    case K_CTRL_BS: field.del_word_left(); break;
    default: return -1;
  }
  field.display(wm_);
  return 1;
}

void ReadSystem::toggle_insert() {
  insert = !insert;
  Screen& s = wm_.screen();
  if (scoreboard) s.put(0, 60, insert ? "Ins" : "   ", kDefaultAttr);
  s.tone(50, 2);
  s.tone(400, 1);
  s.tone(200, 1);
}

// ------------------------------------------------------------ settings

EditField* ReadSystem::GETACTIVE(EditField* field) {
  EditField* old = state.active;
  if (field != nullptr) state.active = field;
  return old;
}

bool ReadSystem::PGSETUPDATED(bool flag) {
  const bool old = state.updated;
  state.updated = flag;
  return old;
}

bool ReadSystem::READUPDATED(std::optional<bool> flag) {
  const bool old = state.updated;
  if (flag) state.updated = *flag;
  return old;
}

bool ReadSystem::READKILL(std::optional<bool> flag) {
  const bool old = state.kill;
  // GETPREVALIDATE, GETPOSTVALIDATE and GETDOSETKEY look at this flag after their callbacks and
  // turn it into GE_ESCAPE.
  if (flag) state.kill = *flag;
  return old;
}

bool ReadSystem::READEXIT(std::optional<bool> flag) {
  const bool old = exit_updown;
  if (flag) exit_updown = *flag;
  return old;
}

bool ReadSystem::READINSERT(std::optional<bool> flag) {
  const bool old = insert;
  if (flag) insert = *flag;
  return old;
}

std::function<void()> ReadSystem::READFORMAT(std::optional<std::function<void()>> callback) {
  std::function<void()> old = format;
  // An empty function passed in removes the callback, while nullopt leaves it in place.
  if (callback) format = std::move(*callback);
  return old;
}

void ReadSystem::RESTOREGETSYSVARS(const ReadState& saved) {
  const bool updated = state.updated;
  state = saved;
  // When the state returned to has no form, the flag of the finished read is kept, so READUPDATED
  // can still tell after READMODAL whether something changed. A read with a form gets its own flag
  // back.
  if (saved.form == nullptr) state.updated = updated;
}

bool ReadSystem::RANGECHECK(EditField& field, const xbase::Value& low, const xbase::Value& high) {
  // An unchanged field passes at once, which is why GETPOSTVALIDATE sets the changed mark again
  // before it calls VALID.
  if (!field.changed()) return true;
  const xbase::Value v = field.untransform();
  // Both bounds are allowed values: with 1 and 10, a field holding 1 or 10 passes and 11 is
  // refused.
  if (!less(v, low) && !less(high, v)) return true;
  // scoreboard governs the message alone; the value is refused either way.
  if (scoreboard) {
    PMSG(wm_, std::string("Ошибка|"_cp) + std::string("Диапазон: "_cp) + value_text(low) + " - " +
                  value_text(high));
  }
  return false;
}

}  // namespace lorgis::screen
