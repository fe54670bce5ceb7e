// Input forms: building them from field descriptions (XPNEWGET), drawing
// labels and fields, and the readers of buttons, lists, check boxes and radios.
#include "screen/input_form.h"

#include <algorithm>
#include <stdexcept>

#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/palette.h"
#include "screen/text_editor.h"
#include "screen/window.h"
#include "text/cp866.h"

namespace lorgis::screen {
namespace {

constexpr unsigned char kArrowRight = 0x10;  // ►
constexpr unsigned char kArrowLeft = 0x11;   // ◄
constexpr unsigned char kCheckSign = 0xFB;   // √

// Types must match first, so the number 1 differs from the text "1". Two nils are equal; arrays
// never are, not even an array and itself, so note_change counts an array as changed.
bool same_value(const xbase::Value& a, const xbase::Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case xbase::Type::kNil: return true;
    case xbase::Type::kCharacter: return a.str() == b.str();
    case xbase::Type::kNumeric: return a.num() == b.num();
    case xbase::Type::kDate: return a.date() == b.date();
    case xbase::Type::kLogical: return a.logical() == b.logical();
    case xbase::Type::kArray: return false;
  }
  return false;
}

template <typename Map>
auto lookup(const FormRegistry* names, Map FormRegistry::*member, const std::string& name) {
  // The member pointer picks the map to search. The entry is returned as a copy, and a missing
  // registry throws just like an unknown name, so a misspelt name shows up when the form is built.
  if (names != nullptr) {
    const auto& map = names->*member;
    auto it = map.find(name);
    if (it != map.end()) return it->second;
  }
  throw std::invalid_argument("input form: no routine or variable named " + name);
}

// Turns the forms a condition may take into one callback. An empty result means no condition; an
// empty name counts as none too, while an unknown name throws in lookup.
FieldCondition resolve(const Condition& c, const FormRegistry* names) {
  if (const auto* f = std::get_if<FieldCondition>(&c)) return *f;
  if (const auto* n = std::get_if<std::string>(&c)) {
    if (n->empty()) return {};
    return lookup(names, &FormRegistry::conditions, *n);
  }
  if (const auto* b = std::get_if<bool>(&c)) {
    // Copied so that the callback does not depend on the description it came from.
    const bool v = *b;
    return [v](EditField&) { return v; };
  }
  return {};
}

// The one-byte codes from blank up; read_uni starts its editor on these.
bool is_character_key(int key) { return key >= 32 && key <= 255; }

void three_tones(Screen& s) {
  s.tone(50, 2);
  s.tone(400, 1);
  s.tone(200, 1);
}

// Keeps the look of a pressed button for a moment (on the virtual clock
// of the headless terminal in tests).
}  // namespace

// ------------------------------------------------------------ building

std::unique_ptr<InputForm> XPNEWGET(ReadSystem& rs, std::vector<GetField> descs, int start,
                                    KeyBlock key_block, const FormRegistry* names) {
  auto form = std::make_unique<InputForm>();
  // The callbacks below keep this raw pointer. Moving the unique_ptr leaves the form where it is,
  // but the fields must not be used after the form is gone.
  InputForm* f = form.get();
  f->rs = &rs;
  f->current = start;
  f->key_block_fn = std::move(key_block);
  f->count = static_cast<int>(descs.size());
  const std::size_t n = descs.size();

  // First pass: fields with a label; the common input column.
  std::vector<std::optional<int>> in_row(n), in_col(n);
  // Rightmost label end among the fields that bring a variable but no input column. Labels of 5
  // and 9 characters at column 2 end at 7 and 11, so the common column becomes 12.
  int max_end = 0;
  for (std::size_t i = 0; i < n; ++i) {
    GetField& d = descs[i];
    // Measured without the tilde, which marks the hot letter and takes no column.
    const int len = static_cast<int>(strip_tilde(d.label).size());
    const bool has_var = static_cast<bool>(d.var) || !d.var_name.empty();
    if (d.label.empty()) {
      in_row[i] = d.input_row_offset ? std::optional<int>(d.label_row + d.input_row.value_or(0)) : d.input_row;
      in_col[i] = d.input_col_offset ? std::optional<int>(d.label_col + d.input_col.value_or(0)) : d.input_col;
      continue;
    }
    // The input row counts from the label's row here with or without the offset flag, and the
    // column is the label's own.
    if (d.kind == GK_SWITCH || d.kind == GK_RADIO) {
      in_row[i] = d.label_row + d.input_row.value_or(0);
      in_col[i] = d.label_col;
      // in_col was taken just before, so only the label moves: with label column 10 the box fills
      // 10 to 12 and the text starts at 14.
      if (d.kind == GK_SWITCH) d.label_col += 4;  // the box stands where the label was
      continue;
    }
    in_row[i] = d.input_row_offset ? std::optional<int>(d.label_row + d.input_row.value_or(0)) : d.input_row;
    // With the offset flag the column counts from the label's end: label column 2, 5 characters
    // and offset 1 give column 8.
    in_col[i] = d.input_col_offset ? std::optional<int>(d.label_col + len + d.input_col.value_or(0)) : d.input_col;
    if (has_var && !in_col[i]) max_end = std::max(max_end, d.label_col + len);
  }
  // One blank stays between the longest of these labels and the input.
  const int common = max_end + 1;

  // Second pass: the edit fields.
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < n; ++i) {
    GetField& d = descs[i];
    // Field numbers start at 1, and the form's parallel vectors are indexed with number - 1.
    const int number = static_cast<int>(i) + 1;
    const int row = in_row[i].value_or(d.label_row);
    // An explicit column wins; otherwise a field without a label stands at the label position and
    // a labelled one in the common column.
    const int col = in_col[i] ? *in_col[i] : (d.label.empty() ? d.label_col : common);

    GetSetBlock block = d.var;
    // A callback in the description wins over the name. The named variable is bound, not copied,
    // so it must outlive the form.
    if (!block && !d.var_name.empty()) block = bind_value(*lookup(names, &FormRegistry::variables, d.var_name));
    if (d.kind == GK_BUTTON) {
      // A button has no value, but without a callback it would be taken for a text-only field
      // below and never get the focus.
      block = [](const xbase::Value*) { return xbase::Value(); };
      if (!d.action && !d.action_name.empty()) d.action = lookup(names, &FormRegistry::actions, d.action_name);
      // draw_button gives this button its own colour. If several buttons carry Esc, the last one
      // counts.
      if (d.hot_key == K_ESC) f->esc_button = number;
    }
    auto field = std::make_unique<EditField>(row, col, block, d.picture, d.var_name);
    field->number = number;
    field->cargo = xbase::Value(number);
    if (block) {
      // A field with a variable always has a callback here, so code that calls when need not test
      // for an empty one.
      field->when = resolve(d.when, names);
      if (!field->when) field->when = [](EditField&) { return true; };
      field->valid = resolve(d.valid, names);
    } else {
      // A text only field never takes the focus.
      field->when = [](EditField&) { return false; };
    }
    if (d.kind == GK_UNI) {
      if (!d.uni.display && !d.uni.display_name.empty())
        d.uni.display = lookup(names, &FormRegistry::displays, d.uni.display_name);
      if (!d.uni.edit && !d.uni.edit_name.empty())
        d.uni.edit = lookup(names, &FormRegistry::editors, d.uni.edit_name);
    }
    KindReader named;
    if (!d.reader_name.empty()) named = lookup(names, &FormRegistry::readers, d.reader_name);
    // Kinds are compared as a range, so the ones from GK_BUTTON to GK_RADIO must stay contiguous.
    // A plain edit field without a reader name keeps the standard reader.
    if (block && (!d.reader_name.empty() || (d.kind >= GK_BUTTON && d.kind <= GK_RADIO))) {
      // Captures the number instead of a reference to d and looks the description up when it runs,
      // by which time descs has moved into the form.
      field->reader = [f, number, named](EditField& e) {
        const GetField& desc = f->descriptions[static_cast<std::size_t>(number - 1)];
        if (named) {
          // true asks the routine to edit; draw_field calls the same routine with false to draw
          // only.
          xbase::Value v = named(e.row, e.col, e.var_get(), desc.picture, desc.cargo, true, e);
          // XUNDO and PSETREADER set skip_write so that a value returned late does not overwrite
          // the variable. The flag holds for one return and is then cleared.
          if (!f->skip_write) e.var_put(v);
          f->skip_write = false;
          return;
        }
        f->run_kind(number, e);
      };
      field->painter = [f, number] { f->draw_field(number); };
    }
    labels.push_back(d.label);
    f->readers.push_back(named);
    f->fields.push_back(std::move(field));
  }
  // Only after the loop, which still works on descs. The shifted label columns and the callbacks
  // found by name move along with it.
  f->descriptions = std::move(descs);

  // Hot letters of the labels.
  const HotKeys hot = make_hot_keys(rs.wm().settings(), labels);
  f->hot_keys = hot.alt;
  for (const std::string& l : labels) f->hot_positions.push_back(hot_letter_index(l));

  // The WHEN conditions run for the first time here, before anything is drawn and while f->list is
  // still empty. Fields that refuse the focus get the dim colour.
  for (int i = 1; i <= f->count; ++i) {
    EditField& e = *f->fields[static_cast<std::size_t>(i - 1)];
    const bool holds = e.block && f->when_holds(i);
    e.color_normal = rs.wm().role(holds ? ROLE_BAR : ROLE_DIM);
    e.color_focus = rs.wm().role(holds ? ROLE_FOCUS : ROLE_DIM);
  }
  // The list only borrows the pointers; f->fields owns the fields.
  for (auto& e : f->fields) f->list.fields.push_back(e.get());
  return form;
}

// ------------------------------------------------------------ the form

bool InputForm::is_button(int number) const {
  // The range test lets callers pass 0 or a stale number; it gives false instead of a read outside
  // the vector.
  return number >= 1 && number <= count && descriptions[static_cast<std::size_t>(number - 1)].kind == GK_BUTTON;
}

bool InputForm::when_holds(int number) {
  EditField& e = *fields[static_cast<std::size_t>(number - 1)];
  return !e.when || e.when(e);
}

ReadAction InputForm::key_block(int key, EditField& field) {
  if (!key_block_fn) return {};
  return key_block_fn(key, field);
}

int InputForm::button_for_key(int key) const {
  // Without this test key 0 would match a button whose hot_key is 0.
  if (key == 0) return 0;
  for (int i = 1; i <= count; ++i) {
    const GetField& d = descriptions[static_cast<std::size_t>(i - 1)];
    if (d.kind == GK_BUTTON && d.hot_key == key) return i;
  }
  return 0;
}

int InputForm::field_for_alt_key(int key) const {
  // Alt keys are 256 plus the letter's code: 321 stands for 65, "A". The result is the 1-based
  // number of the first field with that hot letter, 0 for none.
  if (key < 256 || key > 511) return 0;
  // Compared as unsigned char because char may be signed, and letters above 127 would then not
  // match.
  const auto low = static_cast<unsigned char>(key - 256);
  for (std::size_t i = 0; i < hot_keys.size(); ++i)
    if (hot_keys[i] != 0 && static_cast<unsigned char>(hot_keys[i]) == low) return static_cast<int>(i) + 1;
  return 0;
}

int InputForm::press_button(int number) {
  if (!is_button(number)) return 0;
  WindowManager& wm = rs->wm();
  draw_button(number, false, true);
  wm.screen().pause(0.1);  // the button is seen pressed
  draw_field(number);
  const GetField& d = descriptions[static_cast<std::size_t>(number - 1)];
  // A button without an action only sounds, and returns 0 for no key.
  if (!d.action) {
    Screen& s = wm.screen();
    s.tone(400, 1);
    s.tone(800, 1);
    s.tone(400, 1);
    return 0;
  }
  ButtonAction action = d.action;  // the action may rebuild the form's fields
  // Nothing of the form is touched after this call, as d may be gone. An action without a result
  // gives 0; another number is applied by read_button like a key.
  return action().value_or(0);
}

void InputForm::remember() { XLOAD2UNDO(*this); }

void InputForm::undo_all(EditField* current) { XUNDO(*this, current); }

void InputForm::refresh_all(EditField* current) { XREFRESH(*this, current); }

// A field outside a form has number 0 and never asks for a refresh.
bool InputForm::refresh_after(const EditField& field) const {
  return field.number >= 1 && field.number <= count &&
         descriptions[static_cast<std::size_t>(field.number - 1)].refresh;
}

// ------------------------------------------------------------ drawing

void InputForm::draw_labels() {
  WindowManager& wm = rs->wm();
  for (int i = 1; i <= count; ++i) {
    const GetField& d = descriptions[static_cast<std::size_t>(i - 1)];
    // A button's label is its caption and is drawn by draw_button.
    if (d.label.empty() || d.kind == GK_BUTTON) continue;
    const std::string plain = strip_tilde(d.label);
    wm.say(d.label_row, d.label_col, plain, wm.role(ROLE_TEXT));
    // The position counts in the text without the tilde, so it indexes plain directly; a negative
    // one means no hot letter.
    const int hot = hot_positions[static_cast<std::size_t>(i - 1)];
    if (hot >= 0)
      wm.put_char(d.label_row, d.label_col + hot, static_cast<unsigned char>(plain[static_cast<std::size_t>(hot)]),
                  wm.role(ROLE_HOTKEY));
  }
}

void InputForm::draw_button(int number, bool focus, bool pressed) {
  WindowManager& wm = rs->wm();
  const GetField& d = descriptions[static_cast<std::size_t>(number - 1)];
  const EditField& e = *fields[static_cast<std::size_t>(number - 1)];
  const std::string caption = strip_tilde(d.label);
  // The caption plus one column on each side, for the blanks or the focus arrows. Five characters
  // at column 10 give 7: the face fills 10 to 16 and the shadow falls on column 17 and on 11 to 17
  // below.
  const int len = static_cast<int>(caption.size()) + 2;
  const Attr shadow = wm.role(ROLE_BUTTONSHADOW);
  // The pressed face moves one column right onto its shadow; the column it leaves and the row
  // below are blanked first.
  if (pressed) {
    wm.say(e.row, e.col, std::string(1, ' '), shadow);
    wm.say(e.row + 1, e.col + 1, std::string(static_cast<std::size_t>(len), ' '), shadow);
    wm.say(e.row, e.col + 1, " " + caption + " ", wm.role(ROLE_BUTTON));
    return;
  }
  if (focus) {
    std::string face;
    face += static_cast<char>(kArrowRight);
    face += caption;
    face += static_cast<char>(kArrowLeft);
    wm.say(e.row, e.col, face, wm.role(ROLE_FOCUS));
  } else {
    wm.say(e.row, e.col, " " + caption + " ", wm.role(number == esc_button ? ROLE_BUTTONESC : ROLE_BUTTON));
    const int hot = hot_positions[static_cast<std::size_t>(number - 1)];
    if (hot >= 0)
      wm.put_char(e.row, e.col + 1 + hot, static_cast<unsigned char>(caption[static_cast<std::size_t>(hot)]),
                  wm.role(ROLE_BUTTONHOTKEY));
  }
  wm.put_char(e.row, e.col + len, 0xDC, shadow);                         // ▄
  wm.fill(e.row + 1, e.col + 1, e.row + 1, e.col + len, 0xDF, shadow);  // ▀
}

// A menu given as a function is called afresh each time, so its entries may follow other fields;
// an empty function gives a menu without entries.
GetMenu InputForm::menu_of(int number) const {
  const GetField& d = descriptions[static_cast<std::size_t>(number - 1)];
  if (const auto* m = std::get_if<GetMenu>(&d.menu)) return *m;
  const auto& fn = std::get<std::function<GetMenu()>>(d.menu);
  return fn ? fn() : GetMenu{};
}

void InputForm::draw_field(int number) { draw_field(number, false); }

void InputForm::draw_field(int number, bool focus) {
  WindowManager& wm = rs->wm();
  EditField& e = *fields[static_cast<std::size_t>(number - 1)];
  const GetField& d = descriptions[static_cast<std::size_t>(number - 1)];
  // Text-only fields have nothing but their label, which draw_labels has drawn.
  if (!e.block) return;
  const Attr attr = focus ? e.color_focus : e.color_normal;
  // A named reader overrides the kind: -1 matches no case and leads to default, where the routine
  // draws itself.
  switch (d.reader_name.empty() ? d.kind : -1) {
    case GK_EDIT:
      e.display(wm);
      return;
    case GK_BUTTON:
      draw_button(number, focus, false);
      return;
    case GK_MENU: {
      const GetMenu m = menu_of(number);
      const xbase::Value v = e.var_get();
      std::string caption;
      for (std::size_t i = 0; i < m.values.size(); ++i)
        if (same_value(m.values[i], v)) {
          caption = i < m.captions.size() ? m.captions[i] : std::string();
          break;
        }
      // The first caption stands in only when the value matches no entry; a matching entry without
      // a caption stays blank.
      if (caption.empty() && !m.captions.empty() &&
          std::none_of(m.values.begin(), m.values.end(), [&](const xbase::Value& x) { return same_value(x, v); }))
        caption = m.captions[0];
      caption = strip_tilde(caption);
      // Pads or cuts to the width, so a shorter caption wipes out a longer one; a negative width
      // counts as 0.
      caption.resize(static_cast<std::size_t>(std::max(0, m.width)), ' ');
      wm.say(e.row, e.col, caption, attr);
      wm.put_char(e.row, e.col + m.width, kArrowRight, wm.role(ROLE_HOTKEY));
      return;
    }
    case GK_TEXT: {
      const xbase::Value v = e.var_get();
      std::string t = v.is_string() ? v.str() : std::string();
      // false only draws the text; read_text makes the same call with true. A maximum length of 0
      // or less is passed as -1.
      PEDITOR(*rs, e.row, e.col, d.text.width, d.text.height, t, d.text.max_length > 0 ? d.text.max_length : -1,
              false, &e);
      return;
    }
    case GK_UNI:
      if (d.uni.display) d.uni.display(e.row, e.col, e.var_get(), e);
      if (d.uni.width > 0) wm.put_char(e.row, e.col + d.uni.width, kArrowRight, wm.role(ROLE_HOTKEY));
      return;
    case GK_SWITCH: {
      const xbase::Value v = e.var_get();
      // A value that is not logical, such as nil, shows as off.
      const bool on = v.is_logical() && v.logical();
      wm.put_char(e.row, e.col, '[', wm.role(ROLE_DIM));
      wm.put_char(e.row, e.col + 1, on ? kCheckSign : ' ', wm.role(ROLE_TEXT));
      wm.put_char(e.row, e.col + 2, ']', wm.role(ROLE_DIM));
      if (focus) wm.set_cursor(e.row, e.col + 1);
      return;
    }
    case GK_RADIO:
      draw_radio(number, radio_chosen(number), -1);
      return;
    default: {
      // A reader routine draws the field itself.
      const KindReader& named = readers[static_cast<std::size_t>(number - 1)];
      if (named) named(e.row, e.col, e.var_get(), d.picture, d.cargo, false, e);
      return;
    }
  }
}

bool InputForm::radio_enabled(int number, int item) const {
  const GetField& d = descriptions[static_cast<std::size_t>(number - 1)];
  // radio_chosen passes the variable's raw value, so a number outside the list must answer false
  // here.
  if (item < 1 || item > static_cast<int>(d.radio.size())) return false;
  const auto& en = d.radio[static_cast<std::size_t>(item - 1)].enabled;
  if (const bool* b = std::get_if<bool>(&en)) return *b;
  const auto& fn = std::get<std::function<bool()>>(en);
  return !fn || fn();
}

int InputForm::radio_chosen(int number) const {
  const GetField& d = descriptions[static_cast<std::size_t>(number - 1)];
  const xbase::Value v = fields[static_cast<std::size_t>(number - 1)]->var_get();
  int chosen = v.is_number() ? static_cast<int>(v.num()) : 0;
  // A stored item that is missing or disabled gives way to the first enabled one, 0 if there is
  // none: with items 1 and 2 disabled, a stored 2 yields 3. The variable itself is not changed.
  if (!radio_enabled(number, chosen)) {
    chosen = 0;
    for (int i = 1; i <= static_cast<int>(d.radio.size()); ++i)
      if (radio_enabled(number, i)) {
        chosen = i;
        break;
      }
  }
  return chosen;
}

void InputForm::draw_radio(int number, int chosen, int cursor) {
  WindowManager& wm = rs->wm();
  const GetField& d = descriptions[static_cast<std::size_t>(number - 1)];
  for (int i = 1; i <= static_cast<int>(d.radio.size()); ++i) {
    const GetRadio& r = d.radio[static_cast<std::size_t>(i - 1)];
    const bool en = radio_enabled(number, i);
    // A disabled item is drawn in one dead colour, brackets, sign and caption alike.
    const Attr bracket = wm.role(en ? ROLE_DIM : ROLE_FRAMEKILLED);
    const Attr sign = wm.role(en ? ROLE_TEXT : ROLE_FRAMEKILLED);
    wm.put_char(r.row, r.col, '(', bracket);
    wm.put_char(r.row, r.col + 1, i == chosen ? '*' : ' ', sign);
    wm.put_char(r.row, r.col + 2, ')', bracket);
    wm.say(r.row, r.col + 4, r.caption, sign);
  }
  // Callers without the focus pass -1, which leaves the cursor where it is.
  if (cursor >= 1 && cursor <= static_cast<int>(d.radio.size())) {
    const GetRadio& r = d.radio[static_cast<std::size_t>(cursor - 1)];
    wm.set_cursor(r.row, r.col + 1);
  }
}

// ------------------------------------------------------------ readers

void InputForm::note_change(const xbase::Value& start, const xbase::Value& now) {
  // Both flags, the form's and the read's, are only raised here; XUNDO lowers them.
  if (!same_value(start, now)) {
    updated = true;
    rs->state.updated = true;
  }
}

void InputForm::run_kind(int number, EditField& e) {
  switch (descriptions[static_cast<std::size_t>(number - 1)].kind) {
    case GK_BUTTON: read_button(number, e); break;
    case GK_MENU: read_menu(number, e); break;
    case GK_TEXT: read_text(number, e); break;
    case GK_UNI: read_uni(number, e); break;
    case GK_SWITCH: read_switch(number, e); break;
    case GK_RADIO: read_radio(number, e); break;
    // A kind without a reader here passes the focus on, so the read does not get stuck on it.
    default: e.exit_state = GE_DOWN; break;
  }
}

void InputForm::read_button(int number, EditField& e) {
  WindowManager& wm = rs->wm();
  draw_field(number, true);
  // Handles one key per call; if exit_state is still GE_NOEXIT afterwards, the field has not been
  // left.
  int key = INKEYTRAP(wm, 0);
  if (key == K_ENTER) {
    const int result = press_button(number);
    if (result != 0) rs->PGAPPLYKEY(e, result);
  } else {
    // Left and Right move between buttons just as Up and Down do.
    if (key == K_LEFT) key = K_UP;
    if (key == K_RIGHT) key = K_DOWN;
    rs->PGAPPLYKEY(e, key);
  }
  // The number is tested again because the action may have changed the fields, and draw_field does
  // not check its index.
  if (e.exit_state != GE_NOEXIT && is_open_field(number)) draw_field(number, false);
}

void InputForm::read_menu(int number, EditField& e) {
  WindowManager& wm = rs->wm();
  const bool refresh = descriptions[static_cast<std::size_t>(number - 1)].refresh;
  const xbase::Value start = e.var_get();
  xbase::Value cur = start;
  // With refresh the new value is stored at once, so that the other fields are redrawn from it.
  // Without refresh the write at the top of the loop does it.
  auto put = [&](const xbase::Value& v) {
    cur = v;
    if (refresh) {
      e.var_put(cur);
      XREFRESH(*this);
    }
  };
  for (;;) {
    if (!refresh) e.var_put(cur);
    draw_field(number, true);
    const int key = INKEYTRAP(wm, 0);
    const GetMenu m = menu_of(number);
    const int n = static_cast<int>(m.values.size());
    // An entry beyond the end of the enabled list counts as enabled.
    auto enabled = [&](int i) { return i >= static_cast<int>(m.enabled.size()) || m.enabled[static_cast<std::size_t>(i)]; };
    int index = 0;
    for (int i = 0; i < n; ++i)
      if (same_value(m.values[static_cast<std::size_t>(i)], cur)) {
        index = i;
        break;
      }
    if (key == K_SPACE && n > 0) {
      // Wraps around: with three entries and index 2, step 1 gives 0. The last step comes back to
      // the current entry, so the search ends even when the others are disabled.
      for (int step = 1; step <= n; ++step) {
        const int i = (index + step) % n;
        if (enabled(i)) {
          put(m.values[static_cast<std::size_t>(i)]);
          break;
        }
      }
      continue;
    }
    // Any other character opens the menu. Its items are numbered from 1, so a choice outside 1 to
    // n means nothing was picked.
    if (key > K_SPACE && key <= 255 && n > 0) {
      std::vector<MenuItem> items;
      for (int i = 0; i < n; ++i)
        items.push_back(MenuItem::item(i < static_cast<int>(m.captions.size()) ? m.captions[static_cast<std::size_t>(i)] : std::string(),
                                       i + 1, enabled(i)));
      int top = e.row + 1, left = e.col - 1;
      // The menu opens one row below the field and one column to its left; PMENU gets these as
      // screen coordinates.
      to_screen(top, left);
      const int choice = PMENU(wm, top, left, items, index + 1, PAL_MENU);
      if (choice >= 1 && choice <= n) put(m.values[static_cast<std::size_t>(choice - 1)]);
      continue;
    }
    // The first Esc only brings back the value the field had on entry; once that is restored, Esc
    // goes to PGAPPLYKEY like other keys.
    if (key == K_ESC && !same_value(cur, start)) {
      put(start);
      continue;
    }
    e.var_put(cur);
    if (rs->PGAPPLYKEY(e, key)) {
      // Compares what the variable holds now rather than cur, because applying the key may have
      // changed it.
      note_change(start, e.var_get());
      break;
    }
  }
  draw_field(number, false);
}

void InputForm::read_text(int number, EditField& e) {
  const GetField& d = descriptions[static_cast<std::size_t>(number - 1)];
  const xbase::Value v = e.var_get();
  std::string t = v.is_string() ? v.str() : std::string();
  PEDITOR(*rs, e.row, e.col, d.text.width, d.text.height, t, d.text.max_length > 0 ? d.text.max_length : -1, true,
          &e);
}

void InputForm::read_uni(int number, EditField& e) {
  WindowManager& wm = rs->wm();
  const GetField& d = descriptions[static_cast<std::size_t>(number - 1)];
  const bool refresh = d.refresh;
  const xbase::Value start = e.var_get();
  xbase::Value cur = start;
  auto edit = [&] {
    if (!d.uni.edit) return;
    // The editor gets the current value and returns the new one, which is stored before the other
    // fields are redrawn.
    cur = d.uni.edit(cur, e);
    e.var_put(cur);
    if (refresh) XREFRESH(*this);
  };
  for (;;) {
    draw_field(number, true);
    const int key = INKEYTRAP(wm, 0);
    if (key == K_ENTER) {
      edit();
      continue;
    }
    if (key == K_ESC && !same_value(cur, start)) {
      cur = start;
      e.var_put(cur);
      if (refresh) XREFRESH(*this);
      continue;
    }
    e.var_put(cur);
    if (rs->PGAPPLYKEY(e, key)) {
      note_change(start, e.var_get());
      break;
    }
    // A character starts the editor only after PGAPPLYKEY did not leave the field on it. Enter has
    // been handled above and never gets this far.
    if (is_character_key(key)) edit();
  }
  draw_field(number, false);
}

void InputForm::read_switch(int number, EditField& e) {
  WindowManager& wm = rs->wm();
  const xbase::Value start = e.var_get();
  bool on = start.is_logical() && start.logical();
  for (;;) {
    draw_field(number, true);
    wm.screen().set_cursor_visible(true);
    int key = INKEYTRAP(wm, 0);
    if (key == K_SPACE) {
      on = !on;
      three_tones(wm.screen());
      // Stored at once, so that conditions of other fields see the new state during the refresh.
      e.var_put(xbase::Value(on));
      if (refresh_after(e)) XREFRESH(*this);
      continue;
    }
    // Unlike in the menu, this one Esc both restores the value and is passed on below.
    if (key == K_ESC) e.var_put(start);
    if (key == K_ENTER || key == K_RIGHT) key = K_DOWN;
    if (key == K_LEFT) key = K_UP;
    if (rs->PGAPPLYKEY(e, key)) {
      note_change(start, e.var_get());
      break;
    }
    // Read back because applying the key may have changed the variable, for instance through an
    // undo.
    const xbase::Value now = e.var_get();
    on = now.is_logical() && now.logical();
  }
  wm.screen().set_cursor_visible(false);
  draw_field(number, false);
}

void InputForm::read_radio(int number, EditField& e) {
  WindowManager& wm = rs->wm();
  const GetField& d = descriptions[static_cast<std::size_t>(number - 1)];
  const int n = static_cast<int>(d.radio.size());
  // May be the fallback of radio_chosen and not the stored number, so what counts as a change is
  // measured from the item shown.
  const int start = radio_chosen(number);
  int chosen = start;
  int cursor = chosen > 0 ? chosen : 1;
  auto choose = [&](int item) {
    chosen = item;
    three_tones(wm.screen());
    e.var_put(xbase::Value(chosen));
    if (refresh_after(e)) XREFRESH(*this);
  };
  for (;;) {
    draw_radio(number, chosen, cursor);
    wm.screen().set_cursor_visible(true);
    const int key = INKEYTRAP(wm, 0);
    // Enter on an item not yet chosen chooses it; on the chosen one it falls through and leaves
    // downwards.
    if (key == K_SPACE || (key == K_ENTER && cursor != chosen)) {
      if (radio_enabled(number, cursor)) choose(cursor);
      continue;
    }
    if (key == K_RIGHT || key == K_DOWN || key == K_TAB) {
      for (int step = 1; step <= n; ++step) {
        // Items count from 1, hence the shift: with three items and the cursor on 3, step 1 gives
        // 2 + 1 = 3, 3 % 3 + 1 = 1. Moving forward thus wraps and does not leave the field.
        const int i = (cursor - 1 + step) % n + 1;
        if (radio_enabled(number, i)) {
          cursor = i;
          break;
        }
      }
      continue;
    }
    if (key == K_LEFT || key == K_UP || key == K_SH_TAB) {
      int prev = 0;
      for (int i = cursor - 1; i >= 1; --i)
        if (radio_enabled(number, i)) {
          prev = i;
          break;
        }
      // Moving back does not wrap: with no enabled item before the cursor the focus goes to the
      // field above.
      if (prev == 0) {
        e.exit_state = GE_UP;
        break;
      }
      cursor = prev;
      continue;
    }
    if (key == K_ENTER) {
      e.exit_state = GE_DOWN;
      break;
    }
    // As in the menu, the first Esc restores and stays; the next one is passed on.
    if (key == K_ESC && chosen != start) {
      chosen = start;
      e.var_put(xbase::Value(chosen));
      continue;
    }
    if (rs->PGAPPLYKEY(e, key)) break;
  }
  note_change(xbase::Value(start), xbase::Value(chosen));
  wm.screen().set_cursor_visible(false);
  // Drawn from the variable once more, without a cursor.
  draw_radio(number, radio_chosen(number), -1);
}

void InputForm::to_screen(int& row, int& col) const {
  WindowManager& wm = rs->wm();
  // Adds the window's corner and margins: a window at row 5 with top margin 1 turns row 2 into 8.
  // Without a current window the coordinates stay as they are.
  if (auto r = wm.window_rect(wm.PWCURWIN())) {
    const Margins m = wm.margins();
    row += r->top + m.top;
    col += r->left + m.left;
  }
}

bool InputForm::is_open_field(int number) const { return number >= 1 && number <= count; }

// ------------------------------------------------------------ running

void XPRUNGET(InputForm& form, bool no_read, bool no_labels) {
  ScreenSettings& s = form.rs->wm().settings();
  // Saved and put back at the end, so that a form run from inside another, say by a button's
  // action, gives the outer one its place back.
  InputForm* saved_elem = s.AGETELEM;
  GetList* saved_list = s.AGETLIST;
  const bool saved_skip = form.skip_write;
  s.AGETELEM = &form;
  s.AGETLIST = &form.list;
  // Taken before the user can change anything; these are the values XUNDO returns to.
  XLOAD2UNDO(form);
  if (!no_labels) form.draw_labels();
  for (int i = 1; i <= form.count; ++i) form.draw_field(i);
  if (!no_read) form.rs->READMODAL(form.list.fields, &form, "tarvo.lib");
  form.skip_write = saved_skip;
  s.AGETELEM = saved_elem;
  s.AGETLIST = saved_list;
}

void XREFRESH(InputForm& form, EditField* current) {
  WindowManager& wm = form.rs->wm();
  // Conditions and colours of the whole form come first, the drawing after, so each field is drawn
  // in its new colour.
  for (int i = 1; i <= form.count; ++i) {
    EditField& e = *form.fields[static_cast<std::size_t>(i - 1)];
    if (!e.block) continue;
    const bool holds = form.when_holds(i);
    e.color_normal = wm.role(holds ? ROLE_BAR : ROLE_DIM);
    e.color_focus = wm.role(holds ? ROLE_FOCUS : ROLE_DIM);
  }
  // Drawing a switch or an edit field may move the cursor, so it is put back at the end.
  const int cur_row = wm.cursor_row(), cur_col = wm.cursor_col();
  for (int i = 1; i <= form.count; ++i) {
    EditField& e = *form.fields[static_cast<std::size_t>(i - 1)];
    // An edit field in focus shows its buffer, not the variable, so the buffer is reloaded first;
    // update_buffer keeps the cursor position.
    if (&e == current && form.descriptions[static_cast<std::size_t>(i - 1)].kind == GK_EDIT && e.has_focus()) {
      e.update_buffer();
      e.display(wm);
    } else {
      form.draw_field(i, &e == current && e.has_focus());
    }
  }
  wm.set_cursor(cur_row, cur_col);
}

void XLOAD2UNDO(InputForm& form) {
  // One slot for each field, so that the numbers match; buttons and text-only fields keep nil and
  // XUNDO skips them.
  form.undo_values.assign(static_cast<std::size_t>(form.count), xbase::Value());
  for (int i = 1; i <= form.count; ++i) {
    EditField& e = *form.fields[static_cast<std::size_t>(i - 1)];
    if (e.block && !form.is_button(i)) form.undo_values[static_cast<std::size_t>(i - 1)] = e.var_get();
  }
}

void XUNDO(InputForm& form, EditField* current) {
  // Values remembered for a different number of fields no longer fit these, so nothing is undone.
  if (form.undo_values.size() != static_cast<std::size_t>(form.count)) return;
  for (int i = 1; i <= form.count; ++i) {
    EditField& e = *form.fields[static_cast<std::size_t>(i - 1)];
    if (!e.block || form.is_button(i)) continue;
    e.var_put(form.undo_values[static_cast<std::size_t>(i - 1)]);
  }
  // The focused field's buffer still holds the old typing and has to follow the variable.
  if (current != nullptr && current->has_focus()) current->undo();
  // The field's reader is still running and would write its own value on return, over the one just
  // restored.
  if (current != nullptr && current->reader) form.skip_write = true;
  form.updated = false;
  form.rs->state.updated = false;
  // nullptr draws all fields as not focused; the line after puts the current one back in its
  // focused look.
  XREFRESH(form, nullptr);
  if (current != nullptr && current->has_focus()) current->display(form.rs->wm());
}

int XPRESSBUTT(InputForm& form) {
  if (!form.is_button(form.current)) return 0;
  return form.press_button(form.current);
}

xbase::Value PGCARGO(ReadSystem& rs, std::optional<xbase::Value> value) {
  EditField* e = rs.GETACTIVE();
  if (e == nullptr) return {};
  // The old cargo is copied before the new one replaces it; without an active field the result is
  // nil and the value is dropped.
  xbase::Value old = e->cargo;
  if (value) e->cargo = std::move(*value);
  return old;
}

// true keeps the next value a named reader returns from being stored; the flag clears itself after
// that.
void PSETREADER(InputForm& form, bool flag) { form.skip_write = flag; }

bool edit_cell(ReadSystem& rs, int row, int col, GetSetBlock var, std::string picture, FieldCondition valid,
               KeyBlock key_block) {
  GetField d;
  d.label_row = row;
  d.label_col = col;
  d.input_row = row;
  d.input_col = col;
  d.var = std::move(var);
  d.picture = std::move(picture);
  // Assigned only when set, so an empty callback does not replace the description's default.
  if (valid) d.valid = std::move(valid);
  auto form = XPNEWGET(rs, {std::move(d)}, 1, std::move(key_block));
  XPRUNGET(*form, false, true);
  // True only when the read ended with GE_WRITE. Other ways out, Esc among them, give false.
  return form->fields[0]->exit_state == GE_WRITE;
}

}  // namespace lorgis::screen
