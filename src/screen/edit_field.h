// The edit field: one value on the screen, edited through a buffer shaped
// by a picture. Every field of every input form, and the cell editor of the
// browsers, is one of these; the read loop (read_loop.h) moves the focus
// over a list of them and turns keys into the editing moves below.
//
// Picture: an optional function part, "@" and letters up to a blank, then a
// template.
//
//   function  effect
//   !         every letter typed is upper-cased
//   K         the first character typed on the first position clears the
//             field (numbers always behave so)
//   R         the template's literals are shown but are not part of the value
//   S<n>      only n columns are shown; the buffer scrolls under them
//   Z         a zero number shows as blanks
//   E         numbers with "," as the decimal mark and "." between thousands
//
//   template  accepts
//   9         digits (numbers: also the signs)
//   #         digits, blanks and signs
//   X         anything
//   !         anything, upper-cased
//   A         letters
//   N         letters and digits
//   L         a logical: T/Y shown as "T", F/N as "F"
//   Y         a logical: T/Y shown as "Y", F/N as "N"
//   other     a literal, never edited (the "." of a number is its decimal point)
//
// Without a template a text edits every character of its value, a number
// the digits of its STR() form, a date "99.99.9999" ("dd.mm.yyyy"), a
// logical one letter.
//
// The value is read and written through a get/set callback; the buffer is
// read back with the value's own type (untransform).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "screen/color.h"
#include "xbase/value.h"

namespace lorgis::screen {

class WindowManager;

// Exit states of a field: where the focus goes after it.
inline constexpr int GE_NOEXIT = 0;  // stay in the field
inline constexpr int GE_UP = 1;
inline constexpr int GE_DOWN = 2;
inline constexpr int GE_TOP = 3;
inline constexpr int GE_BOTTOM = 4;
inline constexpr int GE_ENTER = 5;   // next field; after the last one it ends a plain read
inline constexpr int GE_WRITE = 6;   // end the read, values kept
inline constexpr int GE_ESCAPE = 7;  // end the read
inline constexpr int GE_WHEN = 8;    // WHEN refused the focus: go on in the same direction

class EditField;

// Get/set callback: called with nullptr it returns the value; with a value
// it stores it (and returns it).
using GetSetBlock = std::function<xbase::Value(const xbase::Value* assign)>;
// WHEN and VALID callbacks.
using FieldCondition = std::function<bool(EditField&)>;
// A reader that replaces the standard one (form fields of other kinds).
using FieldReader = std::function<void(EditField&)>;

// A get/set callback over a variable of the caller.
GetSetBlock bind_value(xbase::Value& variable);

class EditField {
 public:
  EditField() = default;
  EditField(int row, int col, GetSetBlock block, std::string picture = {}, std::string name = {});

  // --- what the caller sets ---
  int row = 0, col = 0;      // window coordinates of the first column
  std::string name;          // name of the variable (for key actions)
  GetSetBlock block;         // empty: a text-only field
  FieldCondition when;       // WHEN; empty = always
  FieldCondition valid;      // VALID; empty = always
  FieldReader reader;        // empty = the standard reader
  std::function<void()> painter;  // draws a field of another kind in place of display()
  xbase::Value cargo;
  int number = 0;            // the field's number in its form (0 outside forms)
  Attr color_normal = kDefaultAttr;
  Attr color_focus = 0x70;
  int exit_state = GE_NOEXIT;

  const std::string& picture() const { return picture_; }
  void set_picture(std::string picture);

  // --- the variable ---
  xbase::Value var_get() const;
  void var_put(const xbase::Value& v);
  xbase::Type type() const { return type_; }

  // --- focus and buffer ---
  // Takes the focus: loads the buffer from the variable, cursor on the first
  // editable position.
  void set_focus();
  // Gives the focus up (the buffer is dropped).
  void kill_focus();
  bool has_focus() const { return focus_; }
  // Reloads the buffer from the variable; the cursor goes to the first
  // editable position; the changed flag is cleared.
  void reset();
  // The buffer back to the variable's value; the cursor stays.
  void undo();
  // Reloads the buffer from the variable without moving the cursor.
  void update_buffer();
  // Writes the buffer's value to the variable.
  void assign();
  // The value the buffer shows, with the variable's type.
  xbase::Value untransform() const;

  const std::string& buffer() const { return buffer_; }
  int pos() const { return pos_; }  // 0-based position in the buffer
  bool changed() const { return changed_; }
  void set_changed(bool on) { changed_ = on; }
  bool clear_pending() const { return clear_; }
  // The cursor could not move on (past either end, or no editable position).
  bool type_out() const { return type_out_; }
  // A date buffer that is neither blank nor a real date.
  bool bad_date() const;
  bool has_editable() const { return first_editable() >= 0; }

  // --- editing moves (each clears the pending @K clear) ---
  void insert(unsigned char c);
  void overstrike(unsigned char c);
  void home();
  void end();
  void left();
  void right();
  void word_left();
  void word_right();
  void to_dec_pos();
  void back_space();
  void del();
  void del_end();         // Ctrl-Y: blanks from the cursor to the end
  void del_word_right();  // Ctrl-T
  void del_word_left();   // Ctrl-Backspace

  // --- display ---
  // The text shown: the buffer while focused, else the variable through the
  // picture; cut to the @S width.
  std::string display_text() const;
  // Draws the field in the current window and, while focused, puts the
  // cursor on it.
  void display(WindowManager& wm) const;
  // Columns the field takes on the screen.
  int display_width() const;

 private:
  bool editable(int i) const;
  int first_editable() const;
  int last_editable() const;
  int next_editable(int i) const;  // -1 when none
  int prev_editable(int i) const;
  int group_end(int i) const;      // last editable position of i's run
  std::optional<unsigned char> accept(int i, unsigned char c) const;
  std::string put_mask(const xbase::Value& v) const;
  std::string template_for(const xbase::Value& v) const;
  void load(const xbase::Value& v);
  void blank_all();
  void shift_left(int at);
  void fix_offset();
  void moved() {
    clear_ = false;
    past_end_ = false;
  }

  std::string picture_;
  // Parsed picture.
  bool fn_upper_ = false, fn_clear_ = false, fn_literals_ = false, fn_zero_ = false,
       fn_european_ = false;
  int scroll_width_ = 0;
  std::string functions_;  // the function letters kept for display (no K, no S)
  std::string given_template_;

  xbase::Type type_ = xbase::Type::kNil;
  xbase::Value original_;   // the variable's value when the buffer was loaded
  std::string template_;    // one template character per buffer position
  std::string buffer_;
  int dec_pos_ = -1;        // numbers: the position of the decimal mark
  int pos_ = 0;
  int offset_ = 0;          // first shown buffer position (@S)
  bool focus_ = false;
  bool changed_ = false;
  bool clear_ = false;
  bool type_out_ = false;
  bool past_end_ = false;   // the last position was typed: the cursor stands behind it
};

}  // namespace lorgis::screen
