// The licence screen VIEWLICENZ: its columns and footer, the keys of EDITTDOC and the
// tick switch EDITST with its cell SAYST.

#include "editors/licence_screen.h"

#include "app/column_editor.h"
#include "app/lookup_fields.h"
#include "app/operators.h"
#include "app/statement_views.h"
#include "editors/editor_forms.h"
#include "editors/licence_intervals.h"
#include "editors/licences.h"
#include "reports/report_files.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/table_browser.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::editors {

namespace sc = lorgis::screen;
using xbase::Value;

namespace {

// Shows the permitted tariff codes of one month in a column browser, where ticks can be switched,
// codes searched and registers printed. VIEWLICENZ loads the view and keeps the session in a
// LicenceView, to which the column, key and event callbacks hold references, so it must outlive
// the browser run. A switched tick changes only the view and sets a flag; SVLICENZ carries the
// difference to LIC when the screen closes, or earlier when a general register is asked for. The
// view is closed only after that.
xbase::Date date_or_empty(storage::WorkArea& v, std::string_view field) {
  auto d = app::read_date(v, field);
  return d.ok() ? *d : xbase::Date();
}

constexpr int kNameWidth = 49;
// These four tables are indexed by tick column minus one and must stay parallel: column 2 uses
// PRIZN2, PRIZN20, DTBEGIN2 and DTEND2.
const char* const kTick[] = {"PRIZN", "PRIZN2"};
const char* const kWas[] = {"PRIZN0", "PRIZN20"};
const char* const kBegin[] = {"DTBEGIN", "DTBEGIN2"};
const char* const kEnd[] = {"DTEND", "DTEND2"};

struct LicenceView {
  app::Road& road;
  storage::WorkArea& view;
  int kind = 0;
  int mo = 0;
  std::string mo_name;
  int year = 0;
  int month = 0;
  bool may_edit = false;
  // Set once a tick differs from its loaded value and not cleared when it is switched back;
  // SVLICENZ compares each tick itself, so a needless save changes no interval.
  bool changed = false;
  std::string search;
};

// An open end is filled with ten blanks, so that the dates of the second column stay in place
// behind it.
std::string dates(storage::WorkArea& v, int column) {
  const auto c = static_cast<std::size_t>(column - 1);
  const xbase::Date b = date_or_empty(v, kBegin[c]);
  const xbase::Date e = date_or_empty(v, kEnd[c]);
  if (b.empty() && e.empty()) return {};
  return xbase::dtoc(b) + "-" + (e.empty() ? std::string(10, ' ') : xbase::dtoc(e));
}

// Shows what the columns have no room for: the search text, the rest of a long name and the
// interval dates. A name of 60 characters has its last 11 here.
void footer(LicenceView& lv, sc::TableBrowser& b) {
  std::string text;
  if (lv.view.order() == 1 && !lv.search.empty()) text = std::string(1, '\x10') + lv.search + " ";
  const std::string name(xbase::rtrim(app::field_text(lv.view, "NAME")));
  if (name.size() > kNameWidth) text += name.substr(kNameWidth);
  const std::string d1 = dates(lv.view, 1), d2 = lv.kind == 2 ? std::string() : dates(lv.view, 2);
  if (!d1.empty() || !d2.empty()) {
    // Padding also cuts, so the dates start at a fixed place however long the search text and name
    // are.
    if (lv.kind == 2) text = xbase::padr(text, 57) + " " + d1;
    else text = xbase::padr(text, 35) + " " + d1 + "/" + d2;
  }
  sc::PTFOOT(b, text);
}

// The licence columns of a kind, as data for the column browser: name,
// type and code, the two ticks (switched with EDITST where the rights and
// the interval allow) and the special-tariff sign.
std::vector<app::ColumnSpec> licence_columns(LicenceView& lv) {
  auto shown = [](std::string caption, int width, std::function<std::string(storage::WorkArea&)> text) {
    app::ColumnSpec c;
    c.caption = std::move(caption);
    c.width = width;
    c.display = std::move(text);
    return c;
  };
  std::vector<app::ColumnSpec> out;
  out.push_back(shown(licence_name_caption(lv.kind), kNameWidth,
                      [](storage::WorkArea& v) { return xbase::padr(app::field_text(v, "NAME"), kNameWidth); }));
  out.push_back(shown(std::string("Тип"_cp), 3, [](storage::WorkArea& v) {
    return app::field_num(v, "TYPED") == 0 ? std::string("взр"_cp) : std::string("дет"_cp);
  }));
  out.push_back(shown(std::string("Код"_cp), 4, [](storage::WorkArea& v) { return xbase::str(app::field_num(v, "NPP"), 4); }));
  for (int column = 1; column <= 2; ++column) {
    const auto c = static_cast<std::size_t>(column - 1);
    // The index is captured by value, since the callbacks run after this loop has ended.
    app::ColumnSpec tick = shown(licence_tick_caption(lv.kind, column), 6, [c](storage::WorkArea& v) {
      return app::field_bool(v, kTick[c]) ? std::string("  √"_cp) : std::string();
    });
    // Asked against the view's current row, so one column can be open on one row and closed on the
    // next.
    tick.row_editable = [&lv, column](storage::WorkArea&) {
      return licence_tick_switchable(lv.road, lv.view, lv.kind, column, lv.year, lv.month);
    };
    tick.toggle = [&lv, c](storage::WorkArea& v) {
      // EDITST returns false when the record is busy or the write fails, and then nothing is
      // marked for saving.
      if (EDITST(lv.road, v, kTick[c]) && app::field_bool(v, kTick[c]) != app::field_bool(v, kWas[c]))
        lv.changed = true;
    };
    out.push_back(std::move(tick));
  }
  out.push_back(shown(std::string("Спец.|тар.?"_cp), 5, [](storage::WorkArea& v) {
    return app::field_bool(v, "SPEC_TAR") ? std::string(" да"_cp) : std::string();
  }));
  return out;
}

void show_register(LicenceView& lv) {
  std::vector<sc::MenuItem> items = {sc::MenuItem::item(std::string(" За месяц "_cp), 1),
                                     sc::MenuItem::item(std::string(" Общий    "_cp), 2)};
  const int choice = sc::PMENU(lv.road.wm, std::nullopt, std::nullopt, items, 1, sc::PAL_MENU, sc::WPOS_CENTER);
  if (choice == 0) return;
  const bool general = choice == 2;
  // The general register reads LIC, so pending ticks are saved first. The month register takes
  // them straight from the view and needs no save.
  if (general && lv.changed) {
    auto refused = SVLICENZ(lv.road.ws, lv.kind, lv.mo, lv.year, lv.month);
    if (refused) tell_refused(lv.road, std::string("Не сохранены коды тарифов:"_cp), *refused);
    lv.changed = false;
  }
  lv.road.dialog.notice_open(std::string("Формирование отчета"_cp));
  const std::string path = lv.road.settings.CPATHTMP + "SVOD.TXT";
  auto made = write_licence_register(lv.road.ws, lv.kind, lv.mo, lv.mo_name, lv.year, lv.month, general, path);
  lv.road.dialog.notice_close();
  // A false result means the register had no rows, so there is no document to show.
  if (made && *made && lv.road.hooks.VIEWDOC) lv.road.hooks.VIEWDOC(std::string("Отчет"_cp), path, 0, 14);
  (void)reports::PDELFILEOUT(lv.road.settings.CPATHTMP);
}

// Searches inside the FUNICUM group of the current row by building a key in the form of the active
// index. At most five characters are kept, and further ones are ignored while the seek is
// repeated.
void search_key(LicenceView& lv, int key, sc::TableBrowser& b) {
  if (key == sc::K_BS) {
    if (!lv.search.empty()) lv.search.pop_back();
  } else if (lv.search.size() < 5) {
    // Upper case matches the name index, which is built over UPPER(LEFT(NAME,9)).
    lv.search += text::upper(std::string(1, static_cast<char>(key)));
  }
  const std::string group = xbase::str(app::field_num(lv.view, "FUNICUM"));
  // If the seek runs off the end, the pointer returns to this row and does not stay at end of
  // file; the typed text is kept.
  const std::uint32_t at = lv.view.recno();
  const std::string key_text =
      lv.view.order() == 1 ? group + lv.search : group + xbase::padl(lv.search, 10);
  (void)lv.view.seek_key(key_text, true);
  if (lv.view.eof()) (void)lv.view.go_to(at);
  sc::PTCOMMAND(b, sc::PTC_RESYNC);
}

// The range takes in digits, Latin letters and the CP866 Cyrillic letters, which lie at 128–175
// and 224–239.
bool is_search(int key) { return (key >= 48 && key <= 239) || key == '\'' || key == ',' || key == '.'; }

void EDITTDOC(LicenceView& lv, int key, sc::TableBrowser& b) {
  // With no rows there is no record to search, switch or print, so only the keys for leaving go
  // through.
  if (b.empty && key != sc::K_ESC && key != sc::K_F10) return;
  if (key == sc::K_BS || is_search(key)) {
    search_key(lv, key, b);
    return;
  }
  // Another key ends the search, so the next typed character starts a new one. The browser's start
  // key is exempt and keeps the text.
  if (key != sc::kBrowserStartKey) lv.search.clear();
  switch (key) {
    case sc::K_F5:
      (void)lv.view.set_order(lv.view.order() == 1 ? 2 : 1);
      sc::PTCOMMAND(b, sc::PTC_RESYNC);
      return;
    case sc::K_F9: show_register(lv); return;
    default: sc::PTAPPLYKEY(b, key); return;
  }
}

}  // namespace

std::string SAYST(storage::WorkArea& area, std::string_view field, const std::vector<std::string>& labels) {
  const std::string yes = labels.size() > 0 ? labels[0] : std::string("Да"_cp);
  const std::string no = labels.size() > 1 ? labels[1] : std::string("Нет"_cp);
  return app::field_bool(area, field) ? yes : no;
}

// Writes the opposite of the stored value. A lock the caller already holds is used and left in
// place; only a lock taken here is released.
bool EDITST(app::Road& road, storage::WorkArea& area, std::string_view field) {
  const std::uint32_t recno = area.recno();
  const bool held = area.table().is_locked(recno);
  if (!held && !area.lock_record(recno).ok()) {
    road.dialog.tell(sc::kRecordBusyMsg);
    return false;
  }
  // The commit runs only after a successful put; a failure of either gives false without a
  // message.
  const bool ok = area.put(field, Value(!app::field_bool(area, field))).ok() && area.commit().ok();
  if (!held) (void)area.unlock_record(recno);
  return ok;
}

bool licence_tick_switchable(app::Road& road, storage::WorkArea& view, int kind, int column, int year, int month) {
  if (!app::FEDIT(road.ws, "LIC")) return false;
  const int funicum = app::field_num(view, "FUNICUM");
  // Without a purpose there is no LIC key to save the tick under, as in the second column of kind
  // 2.
  if (licence_purpose(kind, funicum, column).empty()) return false;
  // FUNICUM 3 would get a purpose for column 2, but its tick stays closed all the same.
  if (column == 2 && (funicum == 3 || funicum == 5)) return false;
  const int level = app::FEDIT2(road.ws, "LIC");
  const bool special = app::field_bool(view, "SPEC_TAR");
  // Level 3 may switch only special tariffs and level 4 only the others; the remaining levels are
  // not limited by this sign.
  if (level == 3 && !special) return false;
  if (level == 4 && special) return false;
  const auto c = static_cast<std::size_t>(column - 1);
  // A code without intervals has empty dates here, which forbid nothing, so its first tick can be
  // set.
  const LicenceInterval current{date_or_empty(view, kBegin[c]),
                                date_or_empty(view, kEnd[c])};
  return licence_month_switchable(current, year, month);
}

void VIEWLICENZ(app::Road& road, int nKind, int nMonth) {
  storage::WorkArea* lpu = road.ws.find("LPU");
  if (lpu == nullptr) return;
  const int mo = app::field_num(*lpu, "NPP");
  const std::string mo_name(xbase::alltrim(app::field_text(*lpu, "NAME")));
  const int year = year_of_work(road);
  road.dialog.notice_open(std::string("Подождите... | Идет загрузка данных"_cp));
  auto loaded = load_licence_view(road.ws, road.settings.CPATHTMP, nKind, mo, year, nMonth);
  road.dialog.notice_close();
  if (!loaded) return;
  LicenceView lv{road, **loaded, nKind, mo, mo_name, year, nMonth, app::FEDIT(road.ws, "LIC"), false, {}};
  storage::WorkArea& v = lv.view;
  // The browser setup takes pointers to these elements, so the vector must stay alive and
  // unchanged until the browser returns.
  const std::vector<app::ColumnSpec> columns = licence_columns(lv);
  app::ColumnView view{v, {year, nKind, 0}, lv.may_edit, {}, nullptr};
  app::ColumnBrowser setup;
  for (const app::ColumnSpec& c : columns) setup.specs.push_back(&c);
  setup.height = 18;
  setup.title = app::month_name(nMonth) + "," + std::to_string(year) + "," + mo_name;
  setup.key_bar = std::string("5Порядок 9Отчет"_cp);
  setup.bold = [&v] { return app::field_bool(v, "PRIZN") || app::field_bool(v, "PRIZN2"); };
  setup.keys = [&lv](int key, sc::TableBrowser& b) { EDITTDOC(lv, key, b); };
  setup.event = [&lv](int event, sc::TableBrowser& b) {
    // The footer is drawn only when the browser has settled on a row, since it reads the current
    // record of the view.
    if (event == sc::PTE_STABLE && !b.empty) footer(lv, b);
    return false;
  };
  const int saved_area = road.ws.selected();
  (void)app::run_column_browser(road, view, std::move(setup));
  // Must come before the close below, because SVLICENZ finds the view by its alias and reads the
  // ticks from it.
  if (lv.may_edit && lv.changed) {
    road.dialog.notice_open(std::string("Ждите... |Идет сохранение данных"_cp));
    auto refused = SVLICENZ(road.ws, nKind, mo, year, nMonth);
    road.dialog.notice_close();
    if (refused) tell_refused(road, std::string("Не сохранены коды тарифов:"_cp), *refused);
  }
  (void)road.ws.close(kLicenceView);
  road.ws.select(saved_area);
}

}  // namespace lorgis::editors
