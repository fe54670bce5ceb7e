// The help window HELP_: the topic stack, the index list, and in edit mode the
// text and index editors with the export and import of the plain text.

#include "app/help_window.h"

#include <algorithm>

#include "platform/file_replace.h"
#include "screen/help_topics.h"
#include "screen/input_form.h"
#include "screen/keys.h"
#include "screen/list_chooser.h"
#include "screen/memo_view.h"
#include "screen/msgbox.h"
#include "screen/palette.h"
#include "screen/read_loop.h"
#include "screen/shell.h"
#include "screen/window.h"
#include "xbase/strings.h"

namespace lorgis::app {

namespace sc = lorgis::screen;
using xbase::Value;

namespace {

// Runs the help window as a loop: take the current topic, find its row, show the text from there,
// then act on the key that ended the view. Choosing from the index pushes a new topic, while a
// separate stack of rows in the environment lets F9 go back. In edit mode the text carries visible
// anchors while the window is open; they are settled into the index on leaving, and the file is
// written last, only if its bytes changed. Export and import work on the text with its anchors.
std::string alltrim_text(std::string_view t) { return std::string(xbase::alltrim(t)); }

constexpr int kTextWidth = 70;

// The key bar while the window or the list is open; the shell's bar comes
// back when it is closed.
class KeyBar {
 public:
  KeyBar(sc::Shell* shell, std::string_view bar) : shell_(shell) {
    // The image PSTAT returns is what the destructor gives back; without a shell neither does
    // anything.
    if (shell_ != nullptr) saved_ = shell_->PSTAT(bar);
  }
  ~KeyBar() {
    if (shell_ != nullptr) shell_->PRESTSTAT(saved_);
  }
  // A copy would restore the saved bar a second time.
  KeyBar(const KeyBar&) = delete;
  KeyBar& operator=(const KeyBar&) = delete;

 private:
  // Not owned, and may be null.
  sc::Shell* shell_;
  sc::ScreenImage saved_;
};

// The chr(0) is appended as a single character, because inside a literal it would end the string
// there.
std::string help_key_bar(bool editing) {
  std::string bar = std::string("1 2Индекс 9Пpедыд."_cp);
  // The blank inside these labels is chr(0): a blank separates tokens.
  if (editing) bar += std::string(" 3В"_cp) + '\0' + std::string("файл 4Из"_cp) + '\0' + std::string("файла 5Метка"_cp);
  return bar;
}

// Callers take a negative handle to mean that no window was opened.
int open_window(sc::WindowManager& wm, int height, int width, std::string title) {
  sc::WinElem e = sc::centred_box(height, width, std::move(title), sc::PAL_HELP);
  e.frame = true;
  e.shadow = true;
  return wm.XPWOPEN(e);
}

// The row where a topic begins: the anchor's line while editing, else the
// row of its index entry.
std::optional<int> topic_row(const HelpFile& help, const std::string& topic, bool editing) {
  if (topic.empty()) return std::nullopt;
  // Outside editing the text holds no placed anchors, so the stored row is used.
  if (!editing) {
    const HelpEntry* e = find_help_entry(help, topic);
    return e != nullptr ? std::optional<int>(e->row) : std::nullopt;
  }
  // settle_anchors blanks what it finds, so it works on a copy of the text with a one-entry index.
  HelpFile probe;
  probe.text = help.text;
  probe.index.push_back({{}, topic, 1, 0});
  const std::size_t at = help.text.find(kHelpAnchor + topic);
  if (at == std::string::npos) return std::nullopt;
  settle_anchors(probe);
  return probe.index[0].row;
}

void report(sc::WindowManager& wm, const Error& e) {
  (void)sc::PMSG(wm, std::string("Помощь|Файл не записан: "_cp) + e.file, std::string("~Ok"));
}

// The help file written when it is missing or its content changed.
void write_help(HelpEnv& env, const HelpFile& help, const std::optional<std::string>& original) {
  const std::string bytes = help_file_bytes(help);
  // Without an original, as when the file could not be read, the help is written even if nothing
  // was edited.
  if (original && *original == bytes) return;
  const std::string path = platform::path_in_folder(env.folder, kHelpFileName);
  Status s = platform::replace_whole_file(path, bytes, env.opener);
  // A failed write is shown only in edit mode; a reader is not told.
  if (!s.ok() && env.editing) report(env.wm, s.error());
}

// The entry form "Pедактоp": title and label of an index entry.
void edit_entry(HelpEnv& env, HelpEntry& entry) {
  sc::WindowManager& wm = env.wm;
  const int handle = open_window(wm, 8, 70, std::string("Pедактоp"_cp));
  if (handle < 0) return;
  // Padded to full width so that the form has room to type; the blanks are trimmed off again
  // afterwards.
  Value title(xbase::padr(entry.title, 61));
  Value label(xbase::padr(entry.label, static_cast<std::int64_t>(kHelpLabelWidth)));
  // Takes the Value by reference, so title and label hold the typed text once the form ends.
  auto field = [](int row, std::string caption, Value& v) {
    sc::GetField f;
    f.label_row = row;
    f.label_col = 1;
    f.label = std::move(caption);
    f.var = sc::bind_value(v);
    return f;
  };
  sc::GetField ok;
  ok.label_row = ok.input_row.emplace(4);
  ok.label_col = ok.input_col.emplace(25);
  ok.label = "     ~Ok     ";
  ok.kind = sc::GK_BUTTON;
  // Esc is the hot key of the Ok button and so leads to saving. The form has no way to discard:
  // both values are copied back whatever ended it.
  ok.hot_key = sc::K_ESC;
  ok.action = [] { return std::optional<int>(sc::GC_SAVE); };
  sc::ReadSystem rs(wm);
  auto form = sc::XPNEWGET(rs, {field(1, std::string("~Пункт"_cp), title), field(2, std::string("~Метка"_cp), label), ok});
  sc::XPRUNGET(*form);
  // XPWCLOSE takes no handle, so the form's own window is made current before closing.
  if (wm.PWCURWIN() != handle) wm.PWSELECT(handle, true);
  (void)wm.XPWCLOSE();
  entry.title = alltrim_text(title.str());
  // A label is one word: the index line separates its parts by blanks.
  std::string l = alltrim_text(label.str());
  // "MAIN MENU" is cut to "MAIN"; without a blank find gives npos and the label stays whole.
  entry.label = l.substr(0, l.find(' '));
}

std::vector<std::string> titles(const HelpFile& help) {
  // Same order as the index, so a list position is also an index position.
  std::vector<std::string> t;
  for (const HelpEntry& e : help.index) t.push_back(e.title);
  return t;
}

// Changes the index directly and rebuilds the titles after each key it takes. Other keys go back
// to the chooser with nothing altered.
sc::ChooserKey index_edit_key(HelpEnv& env, HelpFile& help, sc::ListChooser& list, int key) {
  auto& index = help.index;
  const std::size_t at = static_cast<std::size_t>(list.current);
  switch (key) {
    case sc::K_F2:
      index.push_back({std::string("добавлен"_cp), {}, 1, 0});
      // The bar moves to the new entry at the end; after an insert it already stands on the new
      // one.
      list.current = static_cast<int>(index.size()) - 1;
      break;
    case sc::K_INS:
      index.insert(index.begin() + static_cast<long>(at), {std::string("вставлен"_cp), {}, 1, 0});
      break;
    case sc::K_F3:
      // The only entry is reset instead of erased: a file with 0 entries would be refused when
      // read.
      if (index.size() == 1) {
        index[0] = {std::string("Неопpеделен"_cp), {}, 1, 0};
        env.wm.screen().double_beep();
      } else if (sc::PMSG(env.wm, "Внимание !|Удалить запись ?"_cp, "~Да;~Нет"_cp, 1, 2) == 1) {
        index.erase(index.begin() + static_cast<long>(at));
      }
      break;
    case sc::K_F4:
    case sc::K_SPACE: edit_entry(env, index[at]); break;
    default: return {};
  }
  list.items = titles(help);
  return {sc::ChooserKey::kTaken};
}

}  // namespace

// Rows on this stack count from 1, one for each topic shown.
void ROWPUSH(HelpEnv& env, int row) { env.rows.push_back(row); }

int ROWGET(HelpEnv& env) {
  if (env.rows.empty()) {
    env.wm.screen().double_beep();
    return 1;
  }
  // Only looks at the top; ROWPOP removes it. An empty stack gives a beep and the first row.
  return env.rows.back();
}

void ROWPOP(HelpEnv& env) {
  if (!env.rows.empty()) env.rows.pop_back();
}

// Returns true only if an entry was chosen, whose label then lies on the topic stack for the next
// turn of HELP_. In edit mode changes to help remain even when false is returned.
bool GETINDEX(HelpEnv& env, HelpFile& help) {
  sc::WindowManager& wm = env.wm;
  const int handle = open_window(wm, 20, 66, std::string("Индекс"_cp));
  if (handle < 0) return false;
  KeyBar bar(env.shell, std::string("1 "_cp) + (env.editing ? std::string("2Добавить 3Удалить 4Pедакт"_cp) : ""));
  wm.PWOBJECT(sc::WOBJ_VSCROLL, {Value(1), Value(1), Value(1), Value(1)});
  sc::ListChooser list;
  list.items = titles(help);
  list.top = 1;
  list.left = 1;
  list.height = 18;
  list.width = 61;
  // Starts on the entry where the list was last left.
  list.current = env.last_index;
  list.on_key = [&](int key, sc::ListChooser& l) -> sc::ChooserKey {
    if (key == sc::K_F10) return {sc::ChooserKey::kClose};
    if (env.editing) return index_edit_key(env, help, l, key);
    return {};
  };
  list.after = [&](sc::ListChooser& l) {
    // current counts from 0, the scroll bar from 1.
    wm.PWSETOBJECT(sc::WOBJ_VSCROLL, {Value(l.current + 1), Value(static_cast<int>(l.items.size()))});
    if (env.editing && !help.index.empty())
      wm.PWSETOBJECT(sc::WOBJ_FOOTER, {Value(std::string("  Индекс : `"_cp) + help.index[static_cast<std::size_t>(l.current)].label + "'"),
                                       Value("L")});
  };
  const int chosen = sc::LISTCHOOSE(wm, list);
  // Remembered even when nothing was chosen.
  env.last_index = list.current;
  if (wm.PWCURWIN() != handle) wm.PWSELECT(handle, true);
  (void)wm.XPWCLOSE();
  // Choices count from 1, and 0 means the list was left without one.
  if (chosen == 0) return false;
  sc::HLPPUSH(wm, Value(help.index[static_cast<std::size_t>(chosen - 1)].label));
  return true;
}

Status SAVE2TXT(HelpEnv& env, const HelpFile& help, const std::string& file) {
  const int notice = sc::PSOOB(env.wm, std::string("Минуточку|Спасается в текстовый файл "_cp) + file);
  // Positions are written as 0 because the anchors in the text mark the places; help must
  // therefore still carry them.
  Status s = platform::replace_whole_file(file, format_help_plain(help, false), env.opener);
  // Closed before any error message, and only if the notice did open.
  if (notice >= 0) (void)env.wm.XPWCLOSE();
  if (!s.ok()) report(env.wm, s.error());
  return s;
}

// Replaces only the help in memory; HELP_ writes the help file when it ends. False means help is
// unchanged.
bool LOADTXT(HelpEnv& env, HelpFile& help) {
  sc::WindowManager& wm = env.wm;
  const int handle = open_window(wm, 5, 28, std::string("Имя файла ?"_cp));
  if (handle < 0) return false;
  Value name(std::string(40, ' '));
  // One field read alone: Enter ends it, Esc leaves the name empty.
  sc::EditField field(1, 2, sc::bind_value(name), "@S22");
  field.color_normal = wm.role(sc::ROLE_BAR);
  field.color_focus = wm.role(sc::ROLE_FOCUS);
  field.valid = [](sc::EditField& e) {
    // Refuses the name of a file that does not exist, but lets an empty one through so that the
    // field can be left.
    const std::string n = alltrim_text(e.untransform().str());
    return n.empty() || platform::file_exists(n);
  };
  sc::ReadSystem rs(wm);
  rs.READMODAL({&field});
  if (wm.PWCURWIN() != handle) wm.PWSELECT(handle, true);
  (void)wm.XPWCLOSE();
  const std::string file = alltrim_text(name.str());
  if (file.empty()) return false;
  // Any answer but the first button leaves the help alone.
  if (sc::PMSG(wm, std::string("Сообщение|Записать данные `Помощь' из|текстового файла "_cp) + file, "~Да|~Нет"_cp) != 1)
    return false;
  const int notice = sc::PSOOB(wm, std::string("Минуточку|Пеpезаписывается `Помощь'...|~создан "_cp) + env.folder +
                                       std::string(kHelpBackupName));
  // The backup takes the present help, anchors included, before anything is replaced.
  Status saved = platform::replace_whole_file(platform::path_in_folder(env.folder, kHelpBackupName),
                                              format_help_plain(help, false), env.opener);
  auto bytes = platform::read_whole_file(file, env.opener);
  if (notice >= 0) (void)wm.XPWCLOSE();
  // Without its backup, or from a file that is not a help export, the help
  // stays as it is.
  std::optional<HelpFile> loaded = bytes.ok() ? parse_help_plain(*bytes) : std::nullopt;
  // Both the backup and a well-formed import are required. A failed backup gets a message, a bad
  // source only a beep.
  if (!saved.ok() || !loaded) {
    if (!saved.ok()) report(wm, saved.error());
    else wm.screen().double_beep();
    return false;
  }
  help = std::move(*loaded);
  // The remembered position belonged to the old index and could lie past the end of the new one.
  env.last_index = 0;
  return true;
}

void HELP_(HelpEnv& env) {
  sc::WindowManager& wm = env.wm;
  // The shell decides the mode; without one env.editing stays as the caller set it.
  if (env.shell != nullptr) env.editing = sc::HLPISEDIT(*env.shell);
  const std::string path = platform::path_in_folder(env.folder, kHelpFileName);
  // Stays empty if the file cannot be read, which makes write_help write it at the end.
  std::optional<std::string> original;
  HelpFile help = empty_help();
  if (auto bytes = platform::read_whole_file(path, env.opener); bytes.ok()) {
    original = *bytes;
    help = read_help_bytes(*bytes);
  }
  // Must come before the first topic_row, which in edit mode looks for anchors in the text.
  if (env.editing) place_anchors(help);
  const int handle = open_window(wm, 22, 72, std::string("Помощь"_cp));
  if (handle < 0) return;
  const bool cursor_was = wm.screen().cursor_visible();
  // Topics the index pushes belong to this window only.
  const std::size_t topics = wm.help_topics.size();
  // Optional so that the old key bar can be brought back before the window closes.
  std::optional<KeyBar> bar;
  bar.emplace(env.shell, help_key_bar(env.editing));
  env.rows.clear();
  enum class Outcome { kLeave, kTopic, kBack, kExport, kImport };
  bool back = false;
  int current = 1;
  for (;;) {
    const std::string topic = sc::HLPGETMARK(wm);
    // A topic without a known row keeps the line the reader was on. After F9 nothing is pushed, as
    // the row to return to is already on top.
    if (!back) ROWPUSH(env, topic_row(help, topic, env.editing).value_or(current));
    back = false;
    wm.clear();
    wm.screen().set_cursor_visible(env.editing);
    if (env.editing) wm.say(0, 0, kHelpAnchor + xbase::padr(topic, 30), wm.role(sc::ROLE_HOTKEY));
    sc::MemoView view;
    view.lines = help_lines(help.text);
    view.top = 1;
    view.height = wm.out_rows() - 1;
    view.width = kTextWidth;
    view.editing = env.editing;
    // Rows count from 1, view lines from 0.
    sc::memo_goto_line(view, ROWGET(env) - 1);
    Outcome outcome = Outcome::kLeave;
    view.on_key = [&](int key, sc::MemoView&) -> sc::MemoKey {
      if (!env.editing && (key == sc::K_RIGHT || key == sc::K_END)) return sc::MemoKey::remap(sc::K_CTRL_HOME);
      // While editing, Ins is left to the text editor and only F2 opens the index.
      if (key == sc::K_F2 || (!env.editing && key == sc::K_INS)) {
        // Leaving the index without a choice returns to the same text.
        if (!GETINDEX(env, help)) return sc::MemoKey::taken();
        outcome = Outcome::kTopic;
        return sc::MemoKey::end();
      }
      if (key == sc::K_F9) outcome = Outcome::kBack;
      // These three keys all end the view; only F9 changes the outcome from leaving to going back.
      if (key == sc::K_F9 || key == sc::K_ESC || key == sc::K_F10) return sc::MemoKey::end();
      if (!env.editing) return sc::MemoKey::use_default();
      if (key == sc::K_F3 || key == sc::K_F4) {
        outcome = key == sc::K_F3 ? Outcome::kExport : Outcome::kImport;
        return sc::MemoKey::end();
      }
      // F5 types the anchor character. The cast keeps its code at 240 where char is signed and
      // would give a negative key.
      if (key == sc::K_F5) return sc::MemoKey::remap(static_cast<unsigned char>(kHelpAnchor));
      return sc::MemoKey::use_default();
    };
    (void)sc::MEMOVIEW(wm, view);
    current = view.row + 1;
    // Taken over before the outcome is looked at, because the next turn builds a new view from
    // help.text.
    if (view.changed) help.text = join_help_lines(view.lines);
    if (outcome == Outcome::kTopic) continue;
    if (outcome == Outcome::kBack) {
      // Drops the row of the topic being left. From {1, 40} this leaves {1}; from a single row it
      // leaves none, and ROWGET beeps and shows the start.
      ROWPOP(env);
      back = true;
      continue;
    }
    if (outcome == Outcome::kExport || outcome == Outcome::kImport) {
      const bool again = outcome == Outcome::kExport
                             ? SAVE2TXT(env, help, platform::path_in_folder(env.folder, kHelpTextName)).ok()
                             : LOADTXT(env, help);
      // A failed export or a declined import goes on with the window open.
      if (!again) continue;
      // On success F1 is queued and the loop left, so anchors are settled and the file is written
      // before this function returns.
      wm.screen().push_keys({sc::K_F1});
    }
    break;
  }
  // Needed before write_help, or the anchors would be stored in the text and the positions would
  // be out of date.
  if (env.editing) settle_anchors(help);
  bar.reset();
  // Drops the topics pushed since opening; min keeps resize from adding any if the stack is
  // already shorter.
  wm.help_topics.resize(std::min(topics, wm.help_topics.size()));
  if (wm.PWCURWIN() != handle) wm.PWSELECT(handle, true);
  (void)wm.XPWCLOSE();
  wm.screen().set_cursor_visible(cursor_was);
  write_help(env, help, original);
}

}  // namespace lorgis::app
