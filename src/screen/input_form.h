// Input forms: labelled fields in the current window (plain edit fields,
// push buttons, drop-down lists, multi-line texts, custom fields, check
// boxes and radio groups), run by the read loop in form mode.
//
// XPNEWGET builds a form from a list of GetField descriptions; XPRUNGET
// draws labels and fields and runs the read. The user moves freely over the
// fields (wrapping at both ends), jumps with Alt+hot letter, presses
// buttons, and leaves only by saving (F10, Ctrl-Down, a button returning
// GC_SAVE), cancelling (GC_CANCEL) or Esc. Forms nest: the running form is
// ScreenSettings::AGETELEM, and an inner form saves and restores it.
//
// Placement: a field whose input column is not given, that has a label and
// a variable, is put in the common input column: one after the largest end
// of such labels (label column + label length without "~"). A check box
// stands where its label was given and moves the label 4 columns right.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "screen/edit_field.h"
#include "screen/read_loop.h"
#include "xbase/value.h"

namespace lorgis::screen {

// Field kinds.
inline constexpr int GK_EDIT = 0;    // plain edit field
inline constexpr int GK_BUTTON = 1;
inline constexpr int GK_MENU = 2;    // drop-down list
inline constexpr int GK_TEXT = 3;    // multi-line text
inline constexpr int GK_UNI = 4;     // drawn and edited by the caller
inline constexpr int GK_SWITCH = 5;  // check box
inline constexpr int GK_RADIO = 6;   // radio group

// A button's action: its numeric result is handled as a key (GC_SAVE ends
// the form); nothing leaves the focus on the button.
using ButtonAction = std::function<std::optional<int>()>;

// aGetMenu: the values of a drop-down list and their captions ("~" allowed).
struct GetMenu {
  int width = 0;
  std::vector<xbase::Value> values;
  std::vector<std::string> captions;
  std::vector<bool> enabled;  // empty: all enabled
};

// aGetText: a multi-line text of `width` x `height` holding at most
// `max_length` characters (0: the length of the value).
struct GetText {
  int width = 0;
  int height = 0;
  int max_length = 0;
};

// aGetUni: a field drawn and edited by the caller.
struct GetUni {
  int width = 0;  // columns the display routine uses (the marker goes after them)
  std::function<void(int row, int col, const xbase::Value& value, EditField& field)> display;
  std::function<xbase::Value(const xbase::Value& value, EditField& field)> edit;
  std::string display_name, edit_name;  // routines found by name instead
};

// aGetRadio: one item of a radio group.
struct GetRadio {
  int row = 0;
  int col = 0;
  std::string caption;
  std::variant<bool, std::function<bool()>> enabled = true;
};

// A reader routine: (row, column, value, picture, cargo, editing, field)
// -> the new value; with editing false it only draws the field.
using KindReader = std::function<xbase::Value(int row, int col, const xbase::Value& value,
                                              const std::string& picture, const xbase::Value& cargo,
                                              bool editing, EditField& field)>;

// A WHEN or VALID given by routine name is called with the field.
using Condition = std::variant<std::monostate, FieldCondition, std::string, bool>;

// aGetField: one field of a form.
struct GetField {
  int label_row = 0;
  int label_col = 0;
  std::string label;               // "~" before the hot letter; a button's caption
  std::optional<int> input_row;    // or an offset from the label row
  bool input_row_offset = false;
  std::optional<int> input_col;    // or an offset after the end of the label
  bool input_col_offset = false;
  GetSetBlock var;                 // the variable; or
  std::string var_name;            // its name, looked up at build time
  std::string picture;
  Condition when;                  // empty: always
  int kind = GK_EDIT;
  std::string reader_name;         // a reader routine by name (kind ignored)
  Condition valid;                 // empty: always valid
  bool refresh = false;            // refresh every field after this one changes or is left
  // Cargo, by kind.
  ButtonAction action;             // GK_BUTTON (or action_name)
  std::string action_name;
  int hot_key = 0;                 // GK_BUTTON: a key that presses it; 27 = the Esc button
  std::variant<GetMenu, std::function<GetMenu()>> menu;  // GK_MENU
  GetText text;                    // GK_TEXT
  GetUni uni;                      // GK_UNI
  std::vector<GetRadio> radio;     // GK_RADIO
  xbase::Value cargo;              // a reader routine's cargo
};

// Key block of a form: called for every key (after the bound key actions);
// returns an action or an empty one.
using KeyBlock = std::function<ReadAction(int key, EditField& field)>;

// Routines and variables that fields name instead of giving callbacks.
struct FormRegistry {
  std::map<std::string, xbase::Value*> variables;
  std::map<std::string, FieldCondition> conditions;
  std::map<std::string, ButtonAction> actions;
  std::map<std::string, KindReader> readers;
  std::map<std::string, std::function<void(int, int, const xbase::Value&, EditField&)>> displays;
  std::map<std::string, std::function<xbase::Value(const xbase::Value&, EditField&)>> editors;
};

// The running form's fields (ScreenSettings::AGETLIST).
struct GetList {
  std::vector<EditField*> fields;
};

// The form record (ScreenSettings::AGETELEM).
struct InputForm : public ReadForm {
  std::vector<std::unique_ptr<EditField>> fields;  // one per description
  int current = 1;          // the start field; afterwards the last field left
  std::string hot_keys;     // PCKEYALTLOW byte of each label's hot letter, 0 none
  KeyBlock key_block_fn;
  int esc_button = 0;       // number of the form's Esc button, 0 none
  int count = 0;
  std::vector<GetField> descriptions;

  // Run-time state.
  ReadSystem* rs = nullptr;
  std::vector<xbase::Value> undo_values;
  bool updated = false;      // a field of another kind changed a value
  bool skip_write = false;   // PSETREADER: the next reader result is not written back
  GetList list;
  std::vector<int> hot_positions;  // position of the hot letter in each label, -1 none

  // ReadForm
  int current_field() const override { return current; }
  void set_current_field(int number) override { current = number; }
  ReadAction key_block(int key, EditField& field) override;
  int button_for_key(int key) const override;
  int press_button(int number) override;
  int field_for_alt_key(int key) const override;
  void undo_all(EditField* current) override;
  void refresh_all(EditField* current) override;
  void remember() override;
  bool refresh_after(const EditField& field) const override;

  // Draws field `number` (1-based) as it is now.
  void draw_field(int number);
  void draw_field(int number, bool focus);
  void draw_labels();
  bool is_button(int number) const;
  bool when_holds(int number);
  // The reader of the field kinds.
  void run_kind(int number, EditField& e);

 private:
  void draw_button(int number, bool focus, bool pressed);
  void draw_radio(int number, int chosen, int cursor);
  GetMenu menu_of(int number) const;
  bool radio_enabled(int number, int item) const;
  int radio_chosen(int number) const;
  void note_change(const xbase::Value& start, const xbase::Value& now);
  void read_button(int number, EditField& e);
  void read_menu(int number, EditField& e);
  void read_text(int number, EditField& e);
  void read_uni(int number, EditField& e);
  void read_switch(int number, EditField& e);
  void read_radio(int number, EditField& e);
  void to_screen(int& row, int& col) const;
  bool is_open_field(int number) const;

 public:
  std::vector<KindReader> readers;  // reader routines by field (empty: none)
};

// Builds a form. Names in the descriptions are looked up in `names`; an
// unknown name is a programming error (std::invalid_argument).
std::unique_ptr<InputForm> XPNEWGET(ReadSystem& rs, std::vector<GetField> fields, int start = 1,
                                    KeyBlock key_block = {}, const FormRegistry* names = nullptr);
// Draws the labels and the fields and runs the read in form mode.
void XPRUNGET(InputForm& form, bool no_read = false, bool no_labels = false);
// Recolours every field by its WHEN and redisplays all; a plain current
// field reloads its buffer.
void XREFRESH(InputForm& form, EditField* current = nullptr);
// Remembers the values of all fields (the undo point).
void XLOAD2UNDO(InputForm& form);
// Puts the remembered values back into every field that is not a button.
void XUNDO(InputForm& form, EditField* current = nullptr);
// Presses the current field's button; its numeric result, 0 otherwise.
int XPRESSBUTT(InputForm& form);
// The cargo of the active field; replaced when a value is given.
xbase::Value PGCARGO(ReadSystem& rs, std::optional<xbase::Value> value = std::nullopt);
// Keeps the next reader result from being written back.
void PSETREADER(InputForm& form, bool flag);

// The browser's default cell editor: a one-field form without label at
// (row, col) of the current window over the cell's get/set callback, with
// the column's validation and the browser's key block. Returns true when
// the form ended by saving (the value is then in the variable).
bool edit_cell(ReadSystem& rs, int row, int col, GetSetBlock var, std::string picture = {},
               FieldCondition valid = {}, KeyBlock key_block = {});

}  // namespace lorgis::screen
