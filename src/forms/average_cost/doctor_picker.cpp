// The speciality picker of form 2 over DOC, with its search by name, and the
// line that shows the chosen speciality in the report dialog.
#include "forms/average_cost/doctor_picker.h"

#include "app/lookup_fields.h"
#include "app/operators.h"
#include "screen/keys.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

using xbase::Value;
namespace sc = screen;

namespace {

constexpr std::size_t kSearchMax = 5;

// One character wide, since order 2 begins its key with the kind. Kind 2 gives "2".
std::string kind1(int kind) { return xbase::str(kind, 1, 0); }

// Zero in TYPED gives "взр", any other value "дет". Both are three characters, the width of the
// picker's "Тип" column.
std::string age_text(storage::WorkArea& doc) {
  return std::string(app::field_num(doc, "TYPED") == 0 ? "взр"_cp : "дет"_cp);
}

// Digits, the space and the hyphen lie below 59 and so end a search instead of extending it. 239
// is "я" in CP866, and on the Russian keyboard layout the quote, comma and period keys carry "э",
// "б" and "ю".
bool is_search_key(int key) { return (key >= 59 && key <= 239) || key == '\'' || key == ',' || key == '.'; }

// Seeks the kind's names that begin with the text (DOC on order 2).
bool seek_name(storage::WorkArea& doc, const std::string& text) {
  // For kind 2 and the text "ТЕР" the key is "2  ТЕР"; an empty text seeks the first name of the
  // kind. A miss can move DOC too, so the caller must keep the record number.
  return doc.seek_key(kind1(app::field_num(doc, "FUNICUM")) + "  " + text).ok() && doc.found();
}

// The column and key callbacks hold references to DOC, the road and the search, so all three must
// outlive the browser. The kind is copied.
sc::BrowserSpec picker_spec(app::Road& road, storage::WorkArea& doc, SpecialtySearch& search, int kind) {
  sc::BrowserSpec desc;
  sc::TabCol name, age, code;
  name.get = [&doc] { return Value(xbase::padr(app::field_text(doc, "NAME"), 60)); };
  name.width = 60;
  name.header = std::string("Специальность"_cp);
  age.get = [&doc] { return Value(age_text(doc)); };
  age.width = 3;
  age.header = std::string("Тип"_cp);
  code.get = [&doc] { return Value::number(app::field_num(doc, "NPP"), 4, 0); };
  code.width = 4;
  code.header = std::string("Код"_cp);
  desc.columns = {name, age, code};
  desc.window.height = 20;
  desc.window.title = std::string("Специальности"_cp);
  desc.window.frame = true;
  desc.window.shadow = true;
  desc.window.position_mode = sc::WPOS_CENTER;
  desc.select_window = true;
  desc.alias = "DOC";
  desc.status = "0Выбор"_cp;
  desc.scope_key = [kind] { return Value(kind1(kind)); };
  desc.filter = [&doc, kind] { return app::field_num(doc, "FUNICUM") == kind; };
  desc.keys = [&road, &search](int key, sc::TableBrowser& b) { EDITDOC(road, search, key, b); };
  return desc;
}

}  // namespace

// A search key changes the text and seeks it in DOC, which must be on order 2 as SETDOCT sets it.
// Other keys clear the text and go on to the browser's own handling.
void EDITDOC(app::Road& road, SpecialtySearch& search, int key, sc::TableBrowser& b) {
  storage::WorkArea* doc = road.ws.find("DOC");
  if (doc == nullptr || key == sc::kBrowserStartKey) return;
  // With no rows there is nothing to search or choose, so just Esc and F10 get through.
  if (b.empty) {
    if (key == sc::K_ESC || key == sc::K_F10) sc::PTAPPLYKEY(b, key);
    return;
  }
  const bool search_key = key == sc::K_BS || is_search_key(key);
  // Any other key ends the word: after a cursor key the next letter starts a new one.
  if (!search_key || !search.last_was_search) search.text.clear();
  search.last_was_search = search_key;
  if (!search_key) {
    sc::PTFOOT(b, search.text, 1);
    sc::PTAPPLYKEY(b, key);
    return;
  }
  // The record and text are kept before the seek so that a letter without a match can be undone.
  // If "ТЕ" matches and "ТЕЩ" does not, both the text and the record return to those of "ТЕ".
  const std::uint32_t recno = doc->recno();
  const std::string before = search.text;
  if (key == sc::K_BS) {
    // Backspace on an empty text changes nothing; removing the last letter seeks the kind's first
    // name.
    if (search.text.empty()) return;
    search.text.pop_back();
  } else if (search.text.size() >= kSearchMax) {
    road.double_beep();
    return;
  } else {
    search.text += xbase::upper(app::FLAT2RUS(std::string(1, static_cast<char>(key)), road.wm.settings()));
  }
  if (!seek_name(*doc, search.text)) {
    road.tone(400, 1);
    search.text = before;
    (void)doc->go_to(recno);
  }
  // The seek moved DOC without the browser, so its rows must be matched to the record again.
  sc::PTCOMMAND(b, sc::PTC_RESYNC);
  sc::PTFOOT(b, search.text, 1);
}

int SETDOCT(app::Road& road, SpecialtySearch& search, int kind, bool no_browse) {
  storage::WorkArea* doc = road.ws.find("DOC");
  if (doc == nullptr) return 0;
  const int order = doc->order();
  const int saved_area = road.ws.selected();
  (void)doc->set_order(2);
  const std::uint32_t back = doc->recno();
  // The record to return to was read before this seek. Leaving the picker without a choice
  // therefore goes back to the caller's record even if it is of another kind, and the code
  // returned is then that record's.
  if (doc->eof() || app::field_num(*doc, "FUNICUM") != kind) (void)doc->seek_key(kind1(kind));
  if (!no_browse) {
    sc::WorkAreaCursor cursor(*doc);
    auto b = sc::XPTNEW(road.browser_env, cursor, picker_spec(road, *doc, search, kind));
    sc::XPTRUN(*b, false, true);
    const bool chosen = b->last_command == sc::PTC_SELECT && !doc->eof();
    sc::XPTKILL(*b);
    (void)doc->go_to(chosen ? doc->recno() : back);
    road.ws.select(saved_area);
  }
  // The code and record number are taken before the caller's order comes back, and DOC is then put
  // on that record again. At the end of DOC the code is 0.
  const int code = doc->eof() ? 0 : app::field_num(*doc, "NPP");
  const std::uint32_t at = doc->recno();
  (void)doc->set_order(order);
  (void)doc->go_to(at);
  return code;
}

std::string saydoct_text(app::Road& road) {
  storage::WorkArea* doc = road.ws.find("DOC");
  // 56 blanks are the 53 of the name and the 3 of the type, so an empty choice overwrites a longer
  // line shown before.
  if (doc == nullptr || doc->eof()) return std::string(56, ' ');
  return xbase::padr(xbase::left(app::field_text(*doc, "NAME"), 53), 53) + age_text(*doc);
}

void SAYDOCT(app::Road& road, int row, int col) { road.wm.say(row, col, saydoct_text(road)); }

}  // namespace lorgis::forms
