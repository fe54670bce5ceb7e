// The modal read loop: every edit of fields in the system goes through it.
//
// READMODAL moves the focus over a list of edit fields, runs each field's
// reader (the standard one below, or the field's own), applies keys, WHEN
// and VALID callbacks and key actions, and ends on write, escape, or when
// the focus leaves the list. In form mode (input forms, input_form.h) it
// also handles the form command codes, button hot keys and Alt+letter
// jumps, and the focus wraps around both ends of the list.
//
// Key handling (PGAPPLYKEY), in this order; the first step that applies
// ends it:
//   1. a key action bound to the key (Screen::set_key_action), or in form
//      mode an action the form's key block returns for (key, field); in
//      form mode the action's non-empty result goes on as the key
//   2. form mode: a button's hot key presses that button (not Esc while the
//      field has unsaved changes); its result goes on as the key
//   3. form commands: GC_UNDO, GC_CANCEL, GC_SAVE (and F10 in any mode),
//      GC_REFRESH, GC_REMEMBER
//   4. form mode: Alt+hot letter jumps to that field
//   5. Up/Shift-Tab up, Down/Tab down, Enter, Esc (first undoes unsaved
//      changes), PgUp/Ctrl-Home top, PgDn/Ctrl-End bottom
//   6. Ins and the editing keys
// Character keys 32..255 that none of these took are typed into the field.
//
// Reads nest: a key action may run another read; the read state is saved
// when a read starts and restored when it ends.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screen/edit_field.h"
#include "xbase/value.h"

namespace lorgis::screen {

class WindowManager;
class ReadSystem;

// Form command codes: they travel like keys (typed, returned by a button,
// by the key block or by a key action). Ctrl-Down shares 401.
inline constexpr int GC_CANCEL = 400;    // restore the remembered values, leave (escape)
inline constexpr int GC_SAVE = 401;      // leave, keeping the values (write)
inline constexpr int GC_REFRESH = 402;   // re-evaluate every WHEN, redisplay every field
inline constexpr int GC_REMEMBER = 403;  // the current values become the undo point
inline constexpr int GC_UNDO = 500;      // restore the remembered values, stay
inline constexpr int GC_CALC = 511;      // the calculator on a browser cell

// A key action run inside a read; a result is taken as a key in form mode.
using ReadAction = std::function<std::optional<int>(ReadSystem&, EditField&)>;

// What the read loop needs of the form it runs in form mode.
class ReadForm {
 public:
  virtual ~ReadForm() = default;
  // The form's current field (1-based): where a read starts, and the
  // field an Alt+letter jump or a button press names.
  virtual int current_field() const = 0;
  virtual void set_current_field(int number) = 0;
  // The key block's action for (key, field), or an empty action.
  virtual ReadAction key_block(int key, EditField& field) = 0;
  // Number of the button whose hot key this is, 0 when none.
  virtual int button_for_key(int key) const = 0;
  // Presses button `number` (animation and action); its numeric result.
  virtual int press_button(int number) = 0;
  // Number of the field whose hot letter an Alt+letter key names, 0 none.
  virtual int field_for_alt_key(int key) const = 0;
  // GC_UNDO (current: the field being edited, or nullptr).
  virtual void undo_all(EditField* current) = 0;
  virtual void refresh_all(EditField* current) = 0;  // GC_REFRESH
  virtual void remember() = 0;                       // GC_REMEMBER
  // The field asks for a refresh of all fields after it changed or was left.
  virtual bool refresh_after(const EditField& field) const = 0;
};

// The state of one running read.
struct ReadState {
  bool kill = false;
  bool bumped_top = false;
  bool bumped_bottom = false;
  int last_exit = GE_NOEXIT;
  int last_pos = 0;
  EditField* active = nullptr;
  std::string read_var;
  std::string proc_name;  // the routine that started the read
  int proc_line = 0;
  bool updated = false;
  int pos = 0;
  bool outermost = false;
  ReadForm* form = nullptr;  // form mode when set
  std::optional<int> action_result;
  // Read loop bookkeeping.
  std::vector<EditField*> fields;
  bool restart = false;  // settle again from the form's current field
  int refused_run = 0;   // fields that refused the focus in a row
};

// The read settings and the running read: one per program, passed to all
// that edit fields.
class ReadSystem {
 public:
  explicit ReadSystem(WindowManager& wm) : wm_(wm) {}

  WindowManager& wm() { return wm_; }

  // --- settings (defaults as the shell leaves them for the whole run) ---
  bool exit_updown = false;  // READEXIT: Up/Down leave past the first/last field
  bool insert = false;       // READINSERT: insert mode, shared with the text editor
  bool escape = true;        // Esc leaves the read
  bool confirm = true;       // a full field waits for Enter (on: the shell switches it on)
  bool bell = false;         // beep when a full field moves on
  bool scoreboard = false;   // insert state and date/range messages (off for the run)
  std::function<void()> format;  // run at the start of every read

  ReadState state;
  int depth = 0;  // reads running

  // --- the read ---
  // Runs a read over `fields`; form mode when `form` is given.
  void READMODAL(const std::vector<EditField*>& fields, ReadForm* form = nullptr,
                 std::string proc_name = {}, int proc_line = 0);

  void GETREADER(EditField& field);     // the standard reader
  void custom_reader(EditField& field); // a field with its own reader
  // Applies one key to the field: PGAPPLYKEY first; otherwise a typed character
  // goes into the buffer (a point or comma in a number jumps to the decimals).
  void GETAPPLYKEY(EditField& field, int key);
  // Applies a key that is not a typed character: key actions, button hot keys,
  // form commands, Alt+hot letters, moves between fields and editing keys;
  // false when the key is none of these.
  bool PGAPPLYKEY(EditField& field, int key);
  // Runs the field's WHEN; false, with the exit state set, when the field may
  // not be entered or the read was killed.
  bool GETPREVALIDATE(EditField& field);
  // On leaving the field: refuses a bad date, assigns a changed buffer to the
  // variable and runs VALID; false keeps the focus in the field.
  bool GETPOSTVALIDATE(EditField& field);
  // Runs a key action on the field, a changed buffer assigned first and the
  // updated flag kept; returns the action's result.
  std::optional<int> GETDOSETKEY(const ReadAction& action, EditField& field);

  // The field that has the focus.
  EditField* GETACTIVE() const { return state.active; }
  // Gives the focus to `field` when not null; returns the field that had it.
  EditField* GETACTIVE(EditField* field);
  // Whether the running read has changed a variable.
  bool UPDATED() const { return state.updated; }
  // Sets the updated flag; returns the old one.
  bool PGSETUPDATED(bool flag);
  // The updated flag, set when `flag` is given; returns the old value.
  bool READUPDATED(std::optional<bool> flag = std::nullopt);
  // The flag that ends the running read, set when given; returns the old value.
  bool READKILL(std::optional<bool> flag = std::nullopt);
  // Ends the running read.
  void KILLREAD() { state.kill = true; }  // __KILLREAD
  // Whether Up and Down leave the read past its first and last field, set when
  // given; returns the old value.
  bool READEXIT(std::optional<bool> flag = std::nullopt);
  // Insert mode, set when given; returns the old value.
  bool READINSERT(std::optional<bool> flag = std::nullopt);
  // The routine run at the start of every read, replaced when given; returns
  // the old one.
  std::function<void()> READFORMAT(std::optional<std::function<void()>> callback = std::nullopt);
  // The state of the running read, to be put back after a nested read.
  ReadState SAVEGETSYSVARS() const { return state; }
  // Puts a saved read state back; when the saved read is not a form, the
  // updated flag stays as the nested read left it.
  void RESTOREGETSYSVARS(const ReadState& saved);
  // True when the field was not changed or its value lies in [low, high].
  bool RANGECHECK(EditField& field, const xbase::Value& low, const xbase::Value& high);

  // Ins: toggles insert mode with three short tones.
  void toggle_insert();
  // Reads one key for the standard reader (no time-out).
  int read_key();

 private:
  int settle(int pos);
  int handle_from_commands(EditField& field, int key);  // steps 3 to 6; -1 not handled
  void move_focus_to(EditField& field, int number);

  WindowManager& wm_;
};

}  // namespace lorgis::screen
