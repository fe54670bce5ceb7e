// The edit field: the picture, the edit buffer and its moves, and taking
// the buffer back as a value.
#include "screen/edit_field.h"

#include <algorithm>

#include "screen/window.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/transform.h"

namespace lorgis::screen {
namespace {

// Edits a bound variable through a template, which says what each position takes, and a buffer of
// characters laid over it. load() reads the variable and builds both; the moves and edits change
// only the buffer, the cursor and a few flags; untransform() turns the buffer back into a value,
// which assign() stores. clear_ makes the first typed character wipe the field, type_out_ tells
// the reader the cursor wants to leave, and past_end_ marks a cursor standing behind the last
// slot. Moves end in fix_offset() so that a scrolling field keeps its cursor in view.
constexpr std::string_view kEditableSlots = "9#XANL!Y";

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The block holds a reference, so the variable must outlive it. A null argument only reads;
// otherwise the value is stored first, and either way the current value comes back.
GetSetBlock bind_value(xbase::Value& variable) {
  return [&variable](const xbase::Value* assign) {
    if (assign != nullptr) variable = *assign;
    return variable;
  };
}

EditField::EditField(int r, int c, GetSetBlock b, std::string picture, std::string n)
    : row(r), col(c), name(std::move(n)), block(std::move(b)) {
  set_picture(std::move(picture));
}

void EditField::set_picture(std::string picture) {
  picture_ = std::move(picture);
  // Everything from an earlier picture is dropped first, so a new picture does not inherit its
  // functions.
  fn_upper_ = fn_clear_ = fn_literals_ = fn_zero_ = fn_european_ = false;
  scroll_width_ = 0;
  functions_.clear();
  std::string_view pic = picture_;
  // Functions run up to the first blank and the rest is the template: "@R 999-99" gives function R
  // and template "999-99".
  if (!pic.empty() && pic[0] == '@') {
    std::size_t i = 1;
    while (i < pic.size() && pic[i] != ' ') {
      const char f = static_cast<char>(text::upper(static_cast<unsigned char>(pic[i])));
      ++i;
      switch (f) {
        case '!': fn_upper_ = true; functions_ += f; break;
        // K and S steer only the editing here, so they stay out of functions_, which is handed to
        // transform().
        case 'K': fn_clear_ = true; break;
        case 'R': fn_literals_ = true; functions_ += f; break;
        case 'Z': fn_zero_ = true; functions_ += f; break;
        case 'E': fn_european_ = true; functions_ += f; break;
        case 'S': {
          int n = 0;
          while (i < pic.size() && is_digit(static_cast<unsigned char>(pic[i]))) {
            // The cap stops n at 99999 at most, so it cannot overflow; further digits are still
            // consumed, or they would be taken for functions.
            if (n < 10000) n = n * 10 + (pic[i] - '0');
            ++i;
          }
          scroll_width_ = n;
          break;
        }
        default: functions_ += f; break;
      }
    }
    if (i < pic.size()) ++i;
    pic.remove_prefix(i);
  }
  given_template_ = std::string(pic);
  // A focused field is rebuilt from the variable, because its old buffer no longer lines up with
  // the new template; edits not yet assigned are lost.
  if (focus_) reset();
}

xbase::Value EditField::var_get() const { return block ? block(nullptr) : xbase::Value(); }

void EditField::var_put(const xbase::Value& v) {
  if (block) block(&v);
}

// ------------------------------------------------------------ the picture

std::string EditField::template_for(const xbase::Value& v) const {
  switch (v.type()) {
    case xbase::Type::kNumeric: {
      if (!given_template_.empty()) return given_template_;
      std::string t = xbase::str(v.number());
      // Blanks and a minus sign become slots as well, so the field is as wide as the number's own
      // text: "  12.50" gives "9999.99".
      for (char& c : t) c = c == '.' ? '.' : '9';
      return t;
    }
    case xbase::Type::kDate:
      return "99.99.9999";
    case xbase::Type::kLogical:
      if (!given_template_.empty() && text::upper(static_cast<unsigned char>(given_template_[0])) == 'Y')
        return "Y";
      return "L";
    case xbase::Type::kCharacter:
      if (!given_template_.empty()) return given_template_;
      // One slot per character, so an empty string without a picture has nothing to edit.
      return std::string(v.str().size(), fn_upper_ ? '!' : 'X');
    default:
      return {};
  }
}

std::string EditField::put_mask(const xbase::Value& v) const {
  switch (v.type()) {
    case xbase::Type::kNumeric: {
      std::string pic = functions_.empty() ? template_ : "@" + functions_ + " " + template_;
      std::string s = xbase::transform(v, pic);
      // Buffer and template are indexed by the same position, so their lengths must agree.
      s.resize(template_.size(), ' ');
      return s;
    }
    case xbase::Type::kDate:
      return xbase::dtoc(v.date());
    case xbase::Type::kLogical:
      if (template_ == "Y") return v.logical() ? "Y" : "N";
      return v.logical() ? "T" : "F";
    case xbase::Type::kCharacter: {
      const std::string& s = v.str();
      std::string out(template_.size(), ' ');
      std::size_t next = 0;  // next character of the value (@R)
      for (std::size_t i = 0; i < template_.size(); ++i) {
        if (!editable(static_cast<int>(i))) {
          out[i] = template_[i];
          continue;
        }
        // With @R literals use up no character of the value: "12345" under "999-99" shows
        // "123-45". Without it the value's character under a literal is hidden, and the same value
        // shows "123-5 ".
        const std::size_t from = fn_literals_ ? next++ : i;
        unsigned char c = from < s.size() ? static_cast<unsigned char>(s[from]) : ' ';
        if (fn_upper_ || template_[i] == '!') c = text::upper(c);
        out[i] = static_cast<char>(c);
      }
      return out;
    }
    default:
      return {};
  }
}

xbase::Value EditField::untransform() const {
  switch (type_) {
    case xbase::Type::kNumeric: {
      std::string digits;
      bool negative = false;
      for (std::size_t i = 0; i < buffer_.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(buffer_[i]);
        // The mark is found by its place and not by its character, so a European comma counts as
        // the point and group separators drop out: " 1.234,50" under "99,999.99" reads as 1234.50.
        if (static_cast<int>(i) == dec_pos_) digits += '.';
        else if (is_digit(c)) digits += static_cast<char>(c);
        else if (c == '-' || c == '(') negative = true;
      }
      double v = xbase::val(digits).value;
      if (negative) v = -v;
      // Width and decimals come from the value loaded, so editing does not change how the number
      // is laid out later.
      const xbase::Number& o = original_.number();
      return xbase::Value(xbase::Number{v, o.width, o.decimals});
    }
    case xbase::Type::kDate:
      return xbase::Value(xbase::ctod(buffer_));
    case xbase::Type::kLogical: {
      const int i = first_editable();
      const char c = i >= 0 ? buffer_[static_cast<std::size_t>(i)] : 'F';
      return xbase::Value(c == 'T' || c == 'Y');
    }
    case xbase::Type::kCharacter: {
      std::string out;
      // Without @R the literals belong to the value and go back with it.
      if (fn_literals_) {
        for (std::size_t i = 0; i < buffer_.size(); ++i)
          if (editable(static_cast<int>(i))) out += buffer_[i];
      } else {
        out = buffer_;
      }
      // A value longer than the picture keeps its tail.
      const std::string& o = original_.str();
      // The tail starts after the characters the picture had room for: "12345678" under "@R
      // 999-99" has five slots, so "678" is added back.
      if (o.size() > out.size()) out += o.substr(out.size());
      return xbase::Value(std::move(out));
    }
    default:
      return original_;
  }
}

// A date left blank is allowed; only a buffer with something typed in it that ctod() turns into an
// empty date is bad.
bool EditField::bad_date() const {
  if (type_ != xbase::Type::kDate) return false;
  const bool blank = std::all_of(buffer_.begin(), buffer_.end(),
                                 [](char c) { return c == ' ' || c == '.'; });
  return !blank && xbase::ctod(buffer_).empty();
}

// ------------------------------------------------------------ positions

bool EditField::editable(int i) const {
  // Positions outside the template are simply not editable, which lets callers probe i + 1 or
  // start - 1 without checking bounds.
  if (i < 0 || i >= static_cast<int>(template_.size())) return false;
  if (i == dec_pos_) return false;
  const char t = static_cast<char>(text::upper(static_cast<unsigned char>(template_[static_cast<std::size_t>(i)])));
  return kEditableSlots.find(t) != std::string_view::npos;
}

int EditField::first_editable() const { return next_editable(-1); }

int EditField::last_editable() const { return prev_editable(static_cast<int>(template_.size())); }

int EditField::next_editable(int i) const {
  for (int j = i + 1; j < static_cast<int>(template_.size()); ++j)
    if (editable(j)) return j;
  return -1;
}

int EditField::prev_editable(int i) const {
  for (int j = i - 1; j >= 0; --j)
    if (editable(j)) return j;
  return -1;
}

// A literal ends the group, so shifts within it do not carry characters over a separator: in
// "999-99" the group of position 0 ends at 2. The position passed in should itself be editable.
int EditField::group_end(int i) const {
  while (editable(i + 1)) ++i;
  return i;
}

// Gives the character to store, perhaps changed, or nothing when the slot refuses it.
std::optional<unsigned char> EditField::accept(int i, unsigned char c) const {
  const unsigned char t = text::upper(static_cast<unsigned char>(template_[static_cast<std::size_t>(i)]));
  if (type_ == xbase::Type::kDate) {
    if (!is_digit(c)) return std::nullopt;
    return c;
  }
  if (type_ == xbase::Type::kLogical || t == 'L' || t == 'Y') {
    const unsigned char u = text::upper(c);
    const bool yes = u == 'T' || u == 'Y';
    const bool no = u == 'F' || u == 'N';
    if (!yes && !no) return std::nullopt;
    // Either pair of letters is understood but the slot's own is stored: "t" typed in a Y slot
    // becomes "Y".
    if (t == 'Y') return yes ? 'Y' : 'N';
    return yes ? 'T' : 'F';
  }
  switch (t) {
    case '9':
      // A sign may stand in a 9 slot only when the value is a number; in a text it is refused.
      if (is_digit(c) || (type_ == xbase::Type::kNumeric && (c == '-' || c == '+'))) break;
      return std::nullopt;
    case '#':
      if (is_digit(c) || c == ' ' || c == '-' || c == '+') break;
      return std::nullopt;
    case 'A':
      if (text::is_alpha(c)) break;
      return std::nullopt;
    case 'N':
      if (text::is_alpha(c) || is_digit(c)) break;
      return std::nullopt;
    case '!':
      c = text::upper(c);
      break;
    default:
      break;
  }
  if (fn_upper_) c = text::upper(c);
  return c;
}

// ------------------------------------------------------------ focus

void EditField::load(const xbase::Value& v) {
  // The order matters: template_for() gives the template, the decimal position is taken from it,
  // and put_mask() needs both, through editable(), to tell slots from literals.
  original_ = v;
  type_ = v.type();
  template_ = template_for(v);
  // Stays -1 for other types, where a point in the template is an ordinary literal.
  dec_pos_ = -1;
  if (type_ == xbase::Type::kNumeric) {
    const std::size_t p = template_.find('.');
    if (p != std::string::npos) dec_pos_ = static_cast<int>(p);
  }
  buffer_ = put_mask(v);
}

void EditField::set_focus() {
  focus_ = true;
  reset();
  // Set after reset(), because only loading the value tells its type. Numbers start over on the
  // first typed character even without @K.
  clear_ = fn_clear_ || type_ == xbase::Type::kNumeric;
}

// Nothing is stored here, and assign() does nothing once the focus is gone, so an edit to be kept
// must be assigned before.
void EditField::kill_focus() {
  focus_ = false;
  past_end_ = false;
  clear_ = false;
  type_out_ = false;
  offset_ = 0;
}

void EditField::reset() {
  load(var_get());
  changed_ = false;
  type_out_ = false;
  past_end_ = false;
  const int first = first_editable();
  pos_ = first >= 0 ? first : 0;
  // A field with nothing to edit lets the reader move on at once.
  if (first < 0) type_out_ = true;
  offset_ = 0;
  fix_offset();
}

void EditField::undo() {
  update_buffer();
  clear_ = false;
}

// Reloads the variable but keeps the cursor where it was as far as the new buffer allows.
void EditField::update_buffer() {
  const int keep = pos_;
  past_end_ = false;
  load(var_get());
  // The new value may be shorter; the inner max keeps the position at 0 for an empty buffer.
  pos_ = std::min(keep, std::max(0, static_cast<int>(buffer_.size()) - 1));
  if (!editable(pos_)) {
    const int n = next_editable(pos_);
    pos_ = n >= 0 ? n : std::max(0, first_editable());
  }
  changed_ = false;
  fix_offset();
}

void EditField::assign() {
  // Without focus the buffer may be old or never loaded, and storing it would overwrite the
  // variable.
  if (!focus_) return;
  var_put(untransform());
}

// ------------------------------------------------------------ editing

void EditField::blank_all() {
  for (int i = 0; i < static_cast<int>(buffer_.size()); ++i)
    if (editable(i)) buffer_[static_cast<std::size_t>(i)] = ' ';
  // A zero blanked by @Z may have lost its decimal mark, so the mark is put back for the digits to
  // be typed around it.
  if (type_ == xbase::Type::kNumeric && dec_pos_ >= 0)
    buffer_[static_cast<std::size_t>(dec_pos_)] = fn_european_ ? ',' : '.';
}

void EditField::overstrike(unsigned char c) {
  if (past_end_) return;  // the field is full: more typing goes nowhere
  type_out_ = false;
  if (!editable(pos_)) return;
  // Wiping happens only while the cursor is still on the first slot; typing further in edits the
  // value as it stands.
  if (clear_ && pos_ == first_editable()) blank_all();
  clear_ = false;
  const auto ch = accept(pos_, c);
  if (!ch) return;
  buffer_[static_cast<std::size_t>(pos_)] = static_cast<char>(*ch);
  changed_ = true;
  const int n = next_editable(pos_);
  // pos_ stays on the last slot when the field is full; past_end_ alone records that the cursor is
  // behind it and makes further typing do nothing.
  if (n < 0) type_out_ = past_end_ = true;
  else pos_ = n;
  fix_offset();
}

void EditField::insert(unsigned char c) {
  if (past_end_) return;
  type_out_ = false;
  if (!editable(pos_)) return;
  if (clear_ && pos_ == first_editable()) blank_all();
  clear_ = false;
  const auto ch = accept(pos_, c);
  if (!ch) return;
  // Only logicals take a letter in place: one position, nothing to shift.
  const int end = group_end(pos_);
  // Copying runs from the group's end down, so no character is overwritten before it has moved.
  // The last one falls out: 9 inserted at position 1 of "1234" gives "1923".
  for (int i = end; i > pos_; --i) buffer_[static_cast<std::size_t>(i)] = buffer_[static_cast<std::size_t>(i - 1)];
  buffer_[static_cast<std::size_t>(pos_)] = static_cast<char>(*ch);
  changed_ = true;
  const int n = next_editable(pos_);
  if (n < 0) type_out_ = past_end_ = true;
  else pos_ = n;
  fix_offset();
}

void EditField::home() {
  moved();
  type_out_ = false;
  const int f = first_editable();
  if (f >= 0) pos_ = f;
  fix_offset();
}

// Goes to the slot after the last filled one, or stays on that one when no slot follows. Blanks
// inside the text do not stop it, as the search runs from the right; a blank field goes home.
void EditField::end() {
  moved();
  type_out_ = false;
  int last_filled = -1;
  for (int i = static_cast<int>(buffer_.size()) - 1; i >= 0; --i)
    if (editable(i) && buffer_[static_cast<std::size_t>(i)] != ' ') {
      last_filled = i;
      break;
    }
  if (last_filled < 0) {
    home();
    return;
  }
  const int n = next_editable(last_filled);
  pos_ = n >= 0 ? n : last_filled;
  fix_offset();
}

void EditField::right() {
  moved();
  type_out_ = false;
  const int n = next_editable(pos_);
  if (n < 0) type_out_ = true;
  else pos_ = n;
  fix_offset();
}

void EditField::left() {
  moved();
  type_out_ = false;
  const int p = prev_editable(pos_);
  if (p < 0) type_out_ = true;
  else pos_ = p;
  fix_offset();
}

// Leaves the current word, then passes the blanks: in "AB CD" from 0 to 3. Literals are stepped
// over and do not count as word breaks.
void EditField::word_right() {
  moved();
  type_out_ = false;
  int i = pos_;
  auto at = [this](int j) { return buffer_[static_cast<std::size_t>(j)]; };
  while (next_editable(i) >= 0 && at(i) != ' ') i = next_editable(i);
  while (next_editable(i) >= 0 && at(i) == ' ') i = next_editable(i);
  // Neither loop moved, so the cursor was already on the last slot.
  if (i == pos_) type_out_ = true;
  pos_ = i;
  fix_offset();
}

void EditField::word_left() {
  moved();
  type_out_ = false;
  auto at = [this](int j) { return buffer_[static_cast<std::size_t>(j)]; };
  // Starting one slot to the left takes a cursor on a word's first letter to the word before: in
  // "AB CD" from 3 to 0.
  int i = prev_editable(pos_);
  if (i < 0) {
    type_out_ = true;
    return;
  }
  while (prev_editable(i) >= 0 && at(i) == ' ') i = prev_editable(i);
  while (prev_editable(i) >= 0 && at(prev_editable(i)) != ' ') i = prev_editable(i);
  pos_ = i;
  fix_offset();
}

// Reformats the number typed so far and puts the cursor on the first decimal. Under "999.99" a
// buffer of "12 .  " becomes " 12.00" with the cursor at 4.
void EditField::to_dec_pos() {
  moved();
  type_out_ = false;
  if (type_ != xbase::Type::kNumeric || dec_pos_ < 0) return;
  const std::string before = buffer_;
  std::string whole = buffer_.substr(0, static_cast<std::size_t>(dec_pos_));
  whole.erase(std::remove(whole.begin(), whole.end(), ' '), whole.end());
  // A minus with no digit but 0 has the value zero, whose sign formatting would not keep; it is
  // remembered here and written back as "-0", so decimals typed next still make a negative number.
  const bool lone_minus = whole == "-" || whole == "-0";
  // The number typed so far, shown again in full; a zero too (no @Z
  // blanking here: the decimal mark must stay where the cursor goes).
  std::string functions = functions_;
  functions.erase(std::remove(functions.begin(), functions.end(), 'Z'), functions.end());
  const std::string pic = functions.empty() ? template_ : "@" + functions + " " + template_;
  xbase::Value v = untransform();
  if (lone_minus) v = xbase::Value(xbase::Number{0.0, v.number().width, v.number().decimals});
  buffer_ = xbase::transform(v, pic);
  buffer_.resize(template_.size(), ' ');
  if (lone_minus) {
    std::string whole_part = "-0";
    const auto width = static_cast<std::size_t>(dec_pos_);
    // Right-aligned before the mark, as a formatted number is: three places give " -0".
    if (whole_part.size() < width) whole_part.insert(0, width - whole_part.size(), ' ');
    buffer_.replace(0, width, whole_part.substr(whole_part.size() - width));
  }
  if (buffer_ != before) changed_ = true;
  const int n = next_editable(dec_pos_);
  if (n >= 0) pos_ = n;
  fix_offset();
}

// Closes the gap within one group and lets a blank in at its end: position 1 removed from "1234"
// leaves "134 ". Characters behind the next literal stay put.
void EditField::shift_left(int at) {
  const int end = group_end(at);
  for (int i = at; i < end; ++i) buffer_[static_cast<std::size_t>(i)] = buffer_[static_cast<std::size_t>(i + 1)];
  buffer_[static_cast<std::size_t>(end)] = ' ';
  changed_ = true;
}

void EditField::del() {
  moved();
  type_out_ = false;
  if (!editable(pos_)) return;
  shift_left(pos_);
}

void EditField::back_space() {
  if (past_end_) {
    // The cursor stands behind the last position: that one goes.
    moved();
    type_out_ = false;
    // pos_ already is the last slot here, so it is cleared without stepping back first.
    shift_left(pos_);
    return;
  }
  moved();
  type_out_ = false;
  // This may jump over a literal into the group before; then only that group is shifted.
  const int p = prev_editable(pos_);
  if (p < 0) return;
  pos_ = p;
  shift_left(pos_);
  fix_offset();
}

void EditField::del_end() {
  moved();
  type_out_ = false;
  // Runs over all the groups to the right, leaving the literals standing.
  for (int i = pos_; i < static_cast<int>(buffer_.size()); ++i)
    if (editable(i)) buffer_[static_cast<std::size_t>(i)] = ' ';
  changed_ = true;
}

void EditField::del_word_right() {
  moved();
  type_out_ = false;
  if (!editable(pos_)) return;
  const int end = group_end(pos_);
  // Counted before deleting, because each shift feeds a blank in at the end. "AB CD" at 0 counts 3
  // and becomes "CD   ".
  int n = 0;  // characters to delete: the word and the blanks after it
  int i = pos_;
  while (i <= end && buffer_[static_cast<std::size_t>(i)] != ' ') ++i, ++n;
  while (i <= end && buffer_[static_cast<std::size_t>(i)] == ' ') ++i, ++n;
  for (int k = 0; k < n; ++k) shift_left(pos_);
}

void EditField::del_word_left() {
  moved();
  type_out_ = false;
  // Searches back over blanks and then the word, stopping at a literal or the field's start; the
  // deletions then run at the new cursor.
  int start = pos_;
  auto at = [this](int j) { return buffer_[static_cast<std::size_t>(j)]; };
  while (editable(start - 1) && at(start - 1) == ' ') --start;
  while (editable(start - 1) && at(start - 1) != ' ') --start;
  const int n = pos_ - start;
  pos_ = start;
  for (int k = 0; k < n; ++k) shift_left(pos_);
  fix_offset();
}

// ------------------------------------------------------------ display

int EditField::display_width() const {
  const int len = focus_ ? static_cast<int>(buffer_.size()) : static_cast<int>(display_text().size());
  return scroll_width_ > 0 ? scroll_width_ : len;
}

// Keeps offset_ <= pos_ < offset_ + scroll_width_ by the smallest scroll: width 5 and position 7
// give offset 3, so columns 3 to 7 show.
void EditField::fix_offset() {
  if (scroll_width_ <= 0) {
    offset_ = 0;
    return;
  }
  if (pos_ < offset_) offset_ = pos_;
  if (pos_ >= offset_ + scroll_width_) offset_ = pos_ - scroll_width_ + 1;
}

std::string EditField::display_text() const {
  std::string s;
  if (focus_) {
    // substr() throws when its start lies past the end, hence the limit.
    s = buffer_.substr(std::min(buffer_.size(), static_cast<std::size_t>(offset_)));
  } else if (block) {
    // Not focused: the variable as the picture shows it.
    EditField copy = *this;
    // Loading replaces template and buffer, so it is done on a copy and the field itself stays
    // unchanged.
    copy.load(var_get());
    s = copy.buffer_;
  }
  if (scroll_width_ > 0) s.resize(static_cast<std::size_t>(scroll_width_), ' ');
  return s;
}

void EditField::display(WindowManager& wm) const {
  // A painter replaces the whole drawing, the cursor included.
  if (painter) {
    painter();
    return;
  }
  const std::string s = display_text();
  wm.say(row, col, s, focus_ ? color_focus : color_normal);
  // The extra column shows the cursor behind the last character of a full field, though pos_ still
  // points at that character.
  if (focus_) wm.set_cursor(row, col + pos_ - offset_ + (past_end_ ? 1 : 0));
}

}  // namespace lorgis::screen
