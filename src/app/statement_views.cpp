// The VED and PAR browsers of one МО: their scopes, titles, footers and the keys
// that switch place, month and insurer.

#include "app/statement_views.h"

#include <memory>

#include "app/reference_lookups.h"
#include "app/territory_browser.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::app {

using xbase::Value;
namespace sc = screen;

namespace {

// Yields 0 when the area is not open, stands at the end, or the field is unreadable or not
// numeric, so the scope keys and footers built from it need no checks of their own. A fraction is
// cut off, not rounded.
int num(storage::Workspace& ws, std::string_view alias, std::string_view field) {
  storage::WorkArea* a = ws.find(alias);
  if (a == nullptr || a->eof()) return 0;
  auto v = a->get(field);
  return v.ok() && v->is_number() ? static_cast<int>(v->num()) : 0;
}

// Same fallbacks as num(), but the fraction is kept; used for sums, tariffs and counts.
double dnum(storage::Workspace& ws, std::string_view alias, std::string_view field) {
  storage::WorkArea* a = ws.find(alias);
  if (a == nullptr || a->eof()) return 0;
  auto v = a->get(field);
  return v.ok() && v->is_number() ? v->num() : 0;
}

// Returns the field as the area gives it, without trimming: the key for CNDPTAR relies on the
// stored width of RSRCH_ID, and the callers that want bare text apply trim().
std::string txt(storage::Workspace& ws, std::string_view alias, std::string_view field) {
  storage::WorkArea* a = ws.find(alias);
  if (a == nullptr || a->eof()) return {};
  auto v = a->get(field);
  return v.ok() && v->is_string() ? v->str() : std::string();
}

// An empty date stands for every failure, so callers test empty() and need not know whether the
// row or the field was absent.
xbase::Date date(storage::Workspace& ws, std::string_view alias, std::string_view field) {
  storage::WorkArea* a = ws.find(alias);
  if (a == nullptr || a->eof()) return {};
  auto v = a->get(field);
  return v.ok() && v->is_date() ? v->date() : xbase::Date();
}

std::string trim(const std::string& s) { return std::string(xbase::alltrim(s)); }
std::string str_n(double n, int width, int dec = 0) { return xbase::str(n, width, dec); }
int year_of_work(const Road& road) { return std::atoi(road.settings.CFILEYEAR.c_str()); }
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The list in the settings wins; PLAC is searched when the code is not in it, with the code
// right-aligned to 2 places. That seek moves PLAC and does not move it back.
std::string place_name(Road& road) {
  for (const auto& p : road.settings.APLACE)
    if (p.code == road.settings.MYPLACE) return p.name;
  storage::WorkArea* plac = road.ws.find("PLAC");
  if (plac != nullptr && plac->seek_key(str_n(road.settings.MYPLACE, 2)).ok() && plac->found())
    return txt(road.ws, "PLAC", "COMMENT");
  return {};
}

// The key is the place code 10, the one that belongs to the PAR view, followed by the
// two-character purpose: purpose "18" is sought as "1018".
std::string purpose_name(Road& road) {
  storage::WorkArea* purp = road.ws.find("PURP");
  if (purp != nullptr && purp->seek_key("10" + road.settings.MYPURPOSE).ok() && purp->found())
    return txt(road.ws, "PURP", "COMMENT");
  return {};
}

// \x18 and \x19 are the up and down arrows of the screen's code page.
std::string arrows_status(std::string_view lead) {
  return std::string(lead) + " (" + std::string("используй ~"_cp) + "\x18~,~\x19~,~ENTER~)";
}

}  // namespace

// The order here is the order of the menu in key_import(). Each code is sought in SMO as a number
// two places wide, so 3 becomes " 3".
std::vector<int> contractor_insurers() { return {57, 3, 39, 36, 30, 52}; }

// The names are converted to the one-byte screen code page, so callers may cut and pad them by
// letters: ved_footer() takes the first 3 bytes as an abbreviation. A month outside 1 to 12 gives
// an empty text.
std::string month_name(int month) {
  static const char* const kMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                        "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  return month >= 1 && month <= 12 ? text::from_utf8(kMonths[month - 1]) : std::string();
}

// With a four-digit year the text takes 30 + 1 + 9 + 4 + 3 = 47 characters and is then pushed to
// the right edge. The longest month has 8 letters, so padding to 9 keeps a blank before the year.
std::string header_row(Road& road, int width) {
  // A long insurer name loses its end, never its beginning.
  std::string h = xbase::padl(trim(txt(road.ws, "SMO", "NAME")).substr(0, 30), 30) + " " +
                  xbase::padr(month_name(road.settings.NSETMONTH), 9) + road.settings.CFILEYEAR +
                  std::string("г. "_cp);
  return xbase::padl(h, width);
}

// Builds "name/level/place". When the view has no row to stand on, the level is asked for LPU
// instead, so an empty scope still gets a title.
std::string view_title(Road& road, bool par_view, int room) {
  const char* alias = par_view ? "PAR" : "VED";
  storage::WorkArea* a = road.ws.find(alias);
  const bool rows = a != nullptr && !a->eof();
  std::string level = SAYCAT(road, rows ? alias : "LPU");
  // The place keeps its first letters; the МО name gives way so that the
  // whole title fits the frame.
  std::string place = trim(par_view ? purpose_name(road) : place_name(road)).substr(0, 32);
  // Padding fixes the place at 32 characters, so the room left for the name varies with the level
  // alone.
  place = xbase::padl(place, 32);
  // The 2 is for the two slashes. With a room of 76 and a level of 4 characters the name gets 76 -
  // 2 - 36 = 38; the clamp keeps a narrow room from giving a negative length, and a wide one from
  // giving more than 43.
  const int name_room = std::clamp(room - 2 - static_cast<int>(level.size() + place.size()), 0, 43);
  std::string name = txt(road.ws, "LPU", "NAME").substr(0, static_cast<std::size_t>(name_room));
  return name + "/" + level + "/" + place;
}

// Works in three steps: collect the non-blank values, push them right so that none overlap, then
// pull them back from the right edge. Values without a column are ignored, which lets the PAR view
// with its 7 columns pass the same array of 8.
std::string footer_line(const std::array<std::string, 8>& values, const std::vector<int>& column_x, int width) {
  // Each value starts under its column; one wider than its column runs on
  // to the right, and what follows moves along behind it (one blank
  // between). Should the line then pass the right edge, the values are
  // drawn back to the left as far as the slack before them allows.
  struct Item {
    int at;
    std::string text;
  };
  std::vector<Item> items;
  for (std::size_t i = 0; i < values.size() && i < column_x.size(); ++i) {
    // Leading blanks of a right-aligned number are room, not text.
    const std::size_t lead = values[i].find_first_not_of(' ');
    // A blank value makes no item, so a long neighbour may run across its column.
    if (lead == std::string::npos) continue;
    std::string t(xbase::rtrim(std::string_view(values[i]).substr(lead)));
    // The skipped blanks are added to the column position: "   12" under column 10 starts at 13.
    items.push_back({column_x[i] + static_cast<int>(lead), std::move(t)});
  }
  int end = 0;  // first free position
  for (Item& it : items) {
    // The text is never empty here, so an end of 0 means that nothing is placed yet. Example: 12
    // letters at 0 end at 12, so a value meant for column 10 moves to 13.
    it.at = std::max(it.at, end == 0 ? 0 : end + 1);
    end = it.at + static_cast<int>(it.text.size());
  }
  int limit = width;
  // Goes from the last value to the first. With width 20, a 6-letter value at 16 would end at 22,
  // so it moves to 14 and the limit for the one before it becomes 13.
  for (std::size_t k = items.size(); k-- > 0;) {
    Item& it = items[k];
    const int len = static_cast<int>(it.text.size());
    // Once a value fits unmoved, those to its left were already placed clear of it by the first
    // pass, so the loop can stop.
    if (it.at + len <= limit) break;
    // Stops at 0 when the slack is used up; values may then touch or overlap.
    it.at = std::max(0, limit - len);
    limit = it.at - 1;
  }
  std::string line(static_cast<std::size_t>(width), ' ');
  // Drawn left to right, so where values overlap the later one stays visible; what passes the
  // right edge is dropped.
  for (const Item& it : items)
    for (std::size_t j = 0; j < it.text.size() && it.at + static_cast<int>(j) < width; ++j)
      line[static_cast<std::size_t>(it.at) + j] = it.text[j];
  return line;
}

// Four right-aligned numbers of 4, 2, 2 and 2 places that must match the key of VED's order 1,
// which rescope() sets. LPU 12, month 3, place 1, insurer 57 give "  12 3 157".
std::string ved_scope(Road& road) {
  const AppSettings& s = road.settings;
  return str_n(num(road.ws, "LPU", "NPP"), 4) + str_n(s.NSETMONTH, 2) + str_n(s.MYPLACE, 2) +
         str_n(num(road.ws, "SMO", "NPP"), 2);
}

// Like ved_scope(), but the third part is the purpose as left-aligned text: LPU 12, month 3,
// purpose "18", insurer 57 give "  12 31857".
std::string par_scope(Road& road) {
  const AppSettings& s = road.settings;
  return str_n(num(road.ws, "LPU", "NPP"), 4) + str_n(s.NSETMONTH, 2) + xbase::padr(s.MYPURPOSE, 2) +
         str_n(num(road.ws, "SMO", "NPP"), 2);
}

// The slots follow the order of ved_columns(): each value appears under the column with the same
// index. Reads the current rows, so it must be called while VED stands on the row being shown.
std::array<std::string, 8> ved_footer(Road& road) {
  storage::Workspace& ws = road.ws;
  const AppSettings& s = road.settings;
  std::array<std::string, 8> f;
  std::string c1;
  std::string doc = txt(ws, "DOC", "NAME");
  // The first column shows 26 characters of the name; the footer carries on from there. The two
  // numbers must change together.
  if (doc.size() > 26) c1 = trim(doc.substr(26));
  const int type_r = num(ws, "VED", "TYPE_R");
  if (type_r == 1) c1 += std::string(",д/реан"_cp);
  else if (type_r > 1) c1 += std::string(",в+д/реан"_cp);
  const int long_r = num(ws, "VED", "LONG_R");
  // LONG_R counts from 1; 0 or a number beyond the list adds nothing.
  if (long_r > 0 && long_r <= static_cast<int>(s.ALONG_R.size()))
    c1 += "," + s.ALONG_R[static_cast<std::size_t>(long_r - 1)];
  const xbase::Date lech = date(ws, "VED", "DATE_LECH");
  if (!lech.empty()) {
    if (!c1.empty()) c1 += ",";
    // March 2023 gives "Леч:Мар.2023".
    c1 += std::string("Леч:"_cp) + month_name(lech.month()).substr(0, 3) + "." + std::to_string(lech.year());
  }
  f[0] = xbase::padr(c1, 28);
  f[5] = xbase::dtoc(date(ws, "VED", "DATE_TAR"));
  const double sums = dnum(ws, "VED", "SUMMA") + dnum(ws, "VED", "SUMMA1");
  const double stat = dnum(ws, "VED", "BED_STAT") + dnum(ws, "VED", "BED_STAT1");
  // A row without money but with BED_STAT figures gets a footer of its own: the label and the two
  // counts take the places of the visits and the tariff date, and the care and second-visit parts
  // below are skipped.
  if (sums == 0 && stat != 0) {
    f[1] = " ";
    f[2] = blanks(3);
    f[3] = std::string("К/д стат"_cp);
    f[4] = str_n(dnum(ws, "VED", "BED_STAT"), 5);
    f[5] = str_n(dnum(ws, "VED", "BED_STAT1"), 10);
    f[6] = blanks(10);
    return f;
  }
  f[3] = blanks(4);
  const double care = dnum(ws, "VED", "BED_CARE");
  if (care != 0) {
    f[1] = std::string("У"_cp);
    f[2] = str_n(care, 3);
    // Eight places under a column of four: footer_line() lets the amount run on to the right and
    // shifts what follows.
    f[3] = str_n(dnum(ws, "VED", "SUMMA_CARE"), 8, 2);
  } else {
    f[1] = xbase::padr(txt(ws, "VED", "PENS"), 1);
    f[2] = blanks(3);
    f[3] = blanks(4);
  }
  const double visit1 = dnum(ws, "VED", "VISIT1");
  // VISIT1 decides for the whole group: when it is 0, SUMMA1 and UET_ALL1 are not shown whatever
  // they hold. par_footer() decides by SUMMA1 instead.
  if (visit1 != 0) {
    f[4] = str_n(visit1, 5);
    f[6] = str_n(dnum(ws, "VED", "SUMMA1"), 10, 2);
    const double uet1 = dnum(ws, "VED", "UET_ALL1");
    f[7] = uet1 != 0 ? str_n(uet1, 10, 2) : blanks(10);
  } else {
    f[4] = blanks(5);
    f[6] = blanks(10);
    f[7] = blanks(10);
  }
  return f;
}

// Gives the full name; the first column of the PAR view shows its first 33 characters and
// par_footer() the rest, so both must call this one function.
std::string examination_name(Road& road) {
  storage::Workspace& ws = road.ws;
  if (year_of_work(road) >= 2020) return trim(txt(ws, "DOC", "NAME"));
  const std::string purpose = txt(ws, "PAR", "PURPOSE");
  // Year and two-digit month form a text of fixed width, so comparing texts compares dates:
  // "201002" is before "201003", and March 2010 itself no longer takes the branch below.
  const std::string period = road.settings.CFILEYEAR + xbase::strzero(road.settings.NSETMONTH, 2);
  if (purpose == "18" && period < "201003") {
    const std::string typed = num(ws, "DOC", "TYPED") == 1 ? std::string("д"_cp) : std::string("в"_cp);
    return trim(txt(ws, "RSRCH", "NAME")) + "/ " + txt(ws, "DOC", "NAME").substr(0, 31) + "(" + typed + ")";
  }
  std::string name = trim(txt(ws, "RSRCH", "NAME"));
  const int cond = num(ws, "PAR", "COND_ID");
  storage::WorkArea* cnd = ws.find("CNDPTAR");
  // The key joins RSRCH_ID untrimmed with the condition in 3 places, so condition 7 adds "  7".
  // When nothing is found the name stays without brackets.
  if (cond != 0 && cnd != nullptr &&
      cnd->seek_key(txt(ws, "PAR", "RSRCH_ID") + str_n(cond, 3)).ok() && cnd->found())
    name += "(" + trim(txt(ws, "CNDPTAR", "SHORTNAME")) + ")";
  return name;
}

// The slots follow par_columns(). Slot 2 and slot 7 stay empty: the first leaves room for its
// neighbours, the second has no column.
std::array<std::string, 8> par_footer(Road& road) {
  storage::Workspace& ws = road.ws;
  std::array<std::string, 8> f;
  std::string name = examination_name(road);
  // 33 is the width of the first column in par_columns(); a different width there would repeat or
  // lose letters here.
  std::string c1 = name.size() > 33 ? name.substr(33) : std::string();
  if (!c1.empty()) c1 += ";";
  storage::WorkArea* spimns = ws.find("SPIMNS");
  storage::WorkArea* lpu = ws.find("LPU");
  const std::string city = txt(ws, "PAR", "CODCITY");
  if (spimns != nullptr && lpu != nullptr && !xbase::alltrim(city).empty()) {
    // A failed lookup just leaves the group out of the line.
    auto group = SEEKCITY1(*spimns, *lpu, road.settings, city);
    if (group.ok()) c1 += trim(group->first);
  }
  f[0] = c1;
  f[1] = xbase::padr(txt(ws, "PAR", "PENS"), 1);
  f[4] = xbase::dtoc(date(ws, "PAR", "DATE_TAR"));
  if (dnum(ws, "PAR", "SUMMA1") != 0) {
    f[3] = str_n(dnum(ws, "PAR", "VISIT1"), 5);
    f[5] = str_n(dnum(ws, "PAR", "SUMMA1"), 10, 2);
    const double uet1 = dnum(ws, "PAR", "UET_ALL1");
    f[6] = uet1 != 0 ? str_n(uet1, 10, 2) : blanks(10);
  } else {
    f[3] = blanks(5);
    f[5] = blanks(10);
    f[6] = blanks(10);
  }
  return f;
}

// Changes the settings directly and tells whether place or purpose ended up different. Leaving a
// menu without a choice keeps the old value. The caller has to re-scope the views.
bool CHOICEPLACE(Road& road) {
  AppSettings& s = road.settings;
  const int old_place = s.MYPLACE;
  const std::string old_purpose = s.MYPURPOSE;
  std::vector<sc::MenuItem> items;
  for (const auto& p : s.APLACE) items.push_back(sc::MenuItem::item(p.name, p.code));
  if (!items.empty()) {
    const int place = sc::PMENU(road.wm, std::nullopt, std::nullopt, items, 1);
    if (place > 0) s.MYPLACE = place;
  }
  // Place 10 asks for a purpose even when it was the place before, which is how the purpose is
  // switched inside the PAR view.
  if (s.MYPLACE == 10 && !road.par_purposes.empty()) {
    std::vector<sc::MenuItem> purposes;
    int first = 1;
    for (std::size_t i = 0; i < road.par_purposes.size(); ++i) {
      const PurposeItem& p = road.par_purposes[i];
      // Code 90 is shown but cannot be chosen here.
      purposes.push_back(sc::MenuItem::item(p.text, p.code == 0 ? 1000 : p.code, p.code != 90));
      // Looks for the current purpose to start the menu on it; the menu counts its items from 1.
      if (xbase::padr(std::to_string(p.code), 2) == s.MYPURPOSE) first = static_cast<int>(i) + 1;
    }
    const int code = sc::PMENU(road.wm, std::nullopt, std::nullopt, purposes, first);
    // PMENU results of 0 or less are read as no choice, so purpose 0 travels through the menu as
    // 1000 and is turned back here. Padding to 2 keeps the width that par_scope() needs.
    if (code > 0) s.MYPURPOSE = xbase::padr(std::to_string(code == 1000 ? 0 : code), 2);
  }
  return s.MYPLACE != old_place || s.MYPURPOSE != old_purpose;
}

namespace {

// The views count from 1, so the arrays cursors_ and exited_ are indexed with which - 1.
constexpr int kVedView = 1;
constexpr int kParView = 2;

// Holds both browsers for one visit. The view that fits the chosen place runs first; the other may
// run nested inside it, never deeper, because key_place() leaves the nested view instead of
// opening another. Month, place and purpose live in the settings and the insurer is the current
// row of SMO; every change there needs refresh().
class Views {
 public:
  explicit Views(Road& road) : road_(road) {}

  void run() {
    AppSettings& s = road_.settings;
    storage::WorkArea* smo = road_.ws.find("SMO");
    // The scopes and the header read the insurer from the current row of SMO, so it must stand on
    // one.
    if (smo != nullptr && smo->eof()) (void)smo->go_top();
    sc::WinElem h;
    h.height = 1;
    h.width = road_.wm.settings().PNCOLS;
    h.top = 0;
    h.left = 0;
    header_ = road_.wm.XPWOPEN(h);
    show_header();
    road_.push_help("Step4");
    {
      // Held for the menu only: the block ends before the views are built.
      auto st = road_.status_text(arrows_status("выбери место посещений"_cp));
      (void)CHOICEPLACE(road_);
    }
    // Both views are built up front, after the place is known, so that a switch only has to
    // refresh and run the other one.
    ved_ = make_view(kVedView);
    par_ = make_view(kParView);
    first_ = s.MYPLACE == 10 ? kParView : kVedView;
    run_view(first_);
    sc::XPTKILL(*par_);
    sc::XPTKILL(*ved_);
    // Without this, later users of the two tables would see just the rows of the last scope.
    restore_scope("VED");
    restore_scope("PAR");
    road_.pop_help();
    // XPWCLOSE takes no window, so the header has to be the current one first.
    road_.wm.PWSELECT(header_);
    road_.wm.XPWCLOSE();
  }

 private:
  static void restore_scope(const char* alias, Road& road) {
    if (storage::WorkArea* a = road.ws.find(alias)) a->set_scope(std::nullopt);
  }
  void restore_scope(const char* alias) { restore_scope(alias, road_); }

  sc::TableBrowser& view(int which) { return which == kVedView ? *ved_ : *par_; }
  const char* alias(int which) const { return which == kVedView ? "VED" : "PAR"; }

  // Called after each change of month or insurer; draws in the header window and then returns to
  // the window that was current.
  void show_header() {
    const int cur = road_.wm.PWCURWIN();
    road_.wm.PWSELECT(header_, true);
    road_.wm.say(0, 0, header_row(road_, road_.wm.settings().PNCOLS));
    if (cur != header_) road_.wm.PWSELECT(cur, true);
  }

  // The order is set before the scope because the scope text is laid out for order 1. The area
  // ends on the first row of the scope, or at its end when there is none, which view_title()
  // checks.
  void rescope(int which) {
    storage::WorkArea* a = road_.ws.find(alias(which));
    if (a == nullptr) return;
    (void)a->set_order(1);
    a->set_scope(which == kVedView ? ved_scope(road_) : par_scope(road_));
    (void)a->go_top();
  }

  void retitle(int which) {
    sc::TableBrowser& b = view(which);
    const int cur = road_.wm.PWCURWIN();
    road_.wm.PWSELECT(b.window, true);
    road_.wm.PWOBJECT(sc::WOBJ_TITLE, {Value(view_title(road_, which == kParView, kViewTitleRoom))});
    if (cur != b.window) road_.wm.PWSELECT(cur, true);
  }

  void clear_footer(sc::TableBrowser& b) { sc::PTFOOT(b, blanks(78), 1, false); }

  // The footer values in the widths they are given, under their columns.
  void show_footer(sc::TableBrowser& b, const std::array<std::string, 8>& f) {
    // Column positions are turned into offsets from the first column: columns at 2 and 29, the
    // last 10 wide, give offsets 0 and 27 and a width of 37.
    if (b.columns.empty()) return;
    const int first = b.columns[0].x;
    std::vector<int> xs;
    for (const auto& c : b.columns) xs.push_back(c.x - first);
    const int width = b.columns.back().x + b.columns.back().width - first;
    sc::PTFOOT(b, footer_line(f, xs, width), 1, false);
  }

  // Re-scope, first row, refresh, footer cleared.
  void refresh(int which) {
    // Comes first, since the title depends on whether the new scope has a row.
    rescope(which);
    retitle(which);
    sc::TableBrowser& b = view(which);
    sc::PTCOMMAND(b, sc::PTC_RESYNC);
    // The scope starts again at its first row, so the highlight must go to the top line too.
    b.grid.row_pos = 1;
    // An empty scope draws no footer of its own, so the values of the former row would otherwise
    // stay on screen.
    clear_footer(b);
  }

  // Needs the area to be open; run_statement_views() has checked that. The scope is set first so
  // that title and browser start from the right rows.
  std::unique_ptr<sc::TableBrowser> make_view(int which) {
    rescope(which);
    storage::WorkArea* area = road_.ws.find(alias(which));
    // The browser points to this cursor without owning it, so the cursor is kept in the object for
    // as long as the browser lives.
    cursors_[which - 1] = std::make_unique<sc::WorkAreaCursor>(*area);
    sc::BrowserSpec desc;
    desc.columns = which == kVedView ? ved_columns() : par_columns();
    desc.window.height = 22;
    desc.window.top = 1;
    desc.window.position_mode = sc::WPOS_CENTER;
    desc.window.title = view_title(road_, which == kParView, kViewTitleRoom);
    desc.window.frame = true;
    desc.window.shadow = true;
    desc.status = std::string("4Место 5Месяц 6СМО 7Прием 8Отчет"_cp);
    desc.alias = alias(which);
    desc.select_window = true;
    if (which == kVedView) desc.bold = [this] { return !date(road_.ws, "VED", "DATE_LECH").empty(); };
    // These callbacks hold `this`; the browsers are members and go away with the object.
    desc.keys = [this, which](int key, sc::TableBrowser& b) { keys(which, key, b); };
    desc.event = [this, which](int event, sc::TableBrowser& b) {
      // Title and footer are drawn when the display has settled on a row, and again for each row
      // reached. Other events, and an empty table, go to the default handling.
      if (event == sc::PTE_STABLE && !b.empty) {
        retitle(which);
        show_footer(b, which == kVedView ? ved_footer(road_) : par_footer(road_));
        return;
      }
      sc::PTEVENT(event, b);
    };
    return sc::XPTNEW(road_.browser_env, *cursors_[which - 1], std::move(desc));
  }

  // Each getter reads whatever row its area stands on at the time of drawing. The order and the
  // width of the first column are tied to ved_footer().
  std::vector<sc::TabCol> ved_columns() {
    storage::Workspace& ws = road_.ws;
    auto col = [](std::string header, int width, std::function<Value()> get) {
      sc::TabCol c;
      c.header = std::move(header);
      c.width = width;
      c.get = std::move(get);
      return c;
    };
    return {
        col(std::string("Профиль врача"_cp), 26, [&ws] { return Value(txt(ws, "DOC", "NAME")); }),
        col(std::string("Т"_cp), 1,
            [&ws] { return Value(num(ws, "DOC", "TYPED") == 1 ? std::string("д"_cp) : std::string("в"_cp)); }),
        col(" %", 3, [&ws] { return Value::number(dnum(ws, "VED", "PR"), 3, 0); }),
        col(std::string("Цель"_cp), 4, [&ws] { return Value(txt(ws, "PURP", "SOKR")); }),
        col(std::string("Посещений"_cp), 5, [&ws] { return Value::number(dnum(ws, "VED", "VISIT"), 5, 0); }),
        col(std::string("Тариф"_cp), 10, [&ws] { return Value::number(dnum(ws, "TAR", "TARIF"), 10, 2); }),
        col(std::string("Сумма"_cp), 12, [&ws] { return Value::number(dnum(ws, "VED", "SUMMA"), 12, 2); }),
        col(std::string("УЕТ"_cp), 10, [&ws] { return Value::number(dnum(ws, "VED", "UET_ALL"), 10, 2); }),
    };
  }

  std::vector<sc::TabCol> par_columns() {
    storage::Workspace& ws = road_.ws;
    Road& road = road_;
    // Fixed when the view is built. It chooses the tariff table, TAR from 2020 and PTAR before,
    // and whether PAR's own TYPED counts.
    const bool y2020 = year_of_work(road_) >= 2020;
    auto col = [](std::string header, int width, std::function<Value()> get) {
      sc::TabCol c;
      c.header = std::move(header);
      c.width = width;
      c.get = std::move(get);
      return c;
    };
    return {
        col(std::string("Вид обследования"_cp), 33, [&road] { return Value(examination_name(road).substr(0, 33)); }),
        col(std::string("Т"_cp), 1,
            [&ws, y2020] {
              const bool d = num(ws, "DOC", "TYPED") == 1 || (!y2020 && num(ws, "PAR", "TYPED") == 1);
              return Value(d ? std::string("д"_cp) : std::string("в"_cp));
            }),
        // "CЗ" begins with a Latin C, as the screen always had it.
        col(std::string("CЗ"_cp), 2,
            [&ws] {
              const int st = num(ws, "PAR", "STACIONAR");
              // The first mark stands for values 1 and 2, the second for anything above 1: 1 gives
              // "√ ", 2 gives "√√", 3 gives " √", 0 two blanks.
              std::string tick("√"_cp);
              return Value(std::string(st == 1 || st == 2 ? tick : " ") + (st > 1 ? tick : " "));
            }),
        col(std::string("Кол-во"_cp), 6, [&ws] { return Value::number(dnum(ws, "PAR", "VISIT"), 6, 0); }),
        col(std::string("Тариф"_cp), 10,
            [&ws, y2020] { return Value::number(dnum(ws, y2020 ? "TAR" : "PTAR", "TARIF"), 10, 2); }),
        col(std::string("Сумма"_cp), 10, [&ws] { return Value::number(dnum(ws, "PAR", "SUMMA"), 10, 2); }),
        col(std::string("УЕТ"_cp), 10, [&ws] { return Value::number(dnum(ws, "PAR", "UET_ALL"), 10, 2); }),
    };
  }

  // Runs a view (first, or inside the other); returns true when it ended
  // with Esc or F10.
  bool run_view(int which) {
    sc::TableBrowser& b = view(which);
    // Cleared on each run, so a former Esc cannot end the view again. A view left by the place
    // switch returns false.
    exited_[which - 1] = false;
    road_.ws.select(alias(which));
    retitle(which);
    if (road_.shell != nullptr) (void)road_.shell->PSTAT(std::string("4Место 5Месяц 6СМО 7Прием 8Отчет"_cp));
    sc::XPTRUN(b, false, true);
    return exited_[which - 1];
  }

  void keys(int which, int key, sc::TableBrowser& b) {
    if (key == sc::K_ESC || key == sc::K_F10) {
      // Noted before the key is applied, so that run_view() can tell this end from the one caused
      // by key_place().
      exited_[which - 1] = true;
      sc::PTAPPLYKEY(b, key);
      return;
    }
    switch (key) {
      case sc::K_F4: key_place(which, b); return;
      case sc::K_F5: key_month(which); return;
      case sc::K_F6: key_insurer(which); return;
      case sc::K_F7: key_import(which); return;
      case sc::K_F8: key_report(which, b); return;
      default:
        // On an empty table the movement keys do nothing, while F4 to F8 above still work, so the
        // user can switch away from a scope without rows.
        if (!b.empty) sc::PTAPPLYKEY(b, key);
        return;
    }
  }

  void key_place(int which, sc::TableBrowser& b) {
    bool changed;
    {
      auto st = road_.status_text(arrows_status("выбери место посещений"_cp));
      changed = CHOICEPLACE(road_);
    }
    if (!changed) return;
    // A place of the other view: the first view opens the other one over
    // itself; the other one, opened from the first, goes back to it.
    const bool to_par = road_.settings.MYPLACE == 10;
    // Example: VED runs first and place 10 is chosen, so PAR opens inside it. Choosing place 1
    // there ends PAR, and control comes back below in VED, which re-scopes itself to place 1.
    if ((which == kParView) != to_par) {
      if (first_ != which) {
        // exited_ stays false here, which tells the outer view to go on.
        sc::PTCOMMAND(b, sc::PTC_ESCAPE);
        return;
      }
      const int other = which == kVedView ? kParView : kVedView;
      refresh(other);
      // Esc or F10 in the inner view closes the outer one as well.
      if (run_view(other)) {
        exited_[which - 1] = true;
        sc::PTCOMMAND(b, sc::PTC_ESCAPE);
        return;
      }
      road_.ws.select(alias(which));
    }
    // The menu or the inner view may have left another window current, and the inner view has
    // moved the selected area.
    road_.wm.PWSELECT(b.window);
    refresh(which);
    if (road_.shell != nullptr) (void)road_.shell->PSTAT(std::string("4Место 5Месяц 6СМО 7Прием 8Отчет"_cp));
  }

  void key_month(int which) {
    AppSettings& s = road_.settings;
    std::vector<sc::MenuItem> items;
    for (int m = 1; m <= 12; ++m) items.push_back(sc::MenuItem::item("~" + month_name(m), m, true, Value("Month")));
    const int m = sc::PMENU(road_.wm, std::nullopt, std::nullopt, items, s.NSETMONTH);
    // No choice, or the month already shown, leaves rows and position as they are.
    if (m <= 0 || m == s.NSETMONTH) return;
    s.NSETMONTH = m;
    show_header();
    refresh(which);
  }

  void key_insurer(int which) {
    storage::WorkArea* smo = road_.ws.find("SMO");
    if (smo == nullptr) return;
    road_.push_help("Month");
    // The list moves through SMO itself, and its current row is the chosen insurer. Record and
    // order are saved so that leaving without a choice changes nothing.
    const std::uint32_t back = smo->recno();
    const int order = smo->order();
    // Declared before the browser, so it outlives it.
    sc::WorkAreaCursor cursor(*smo);
    sc::BrowserSpec desc;
    sc::TabCol name;
    name.header = std::string("    Наименование"_cp);
    name.width = 30;
    name.get = [smo] {
      auto v = smo->get("NAME");
      return v.ok() ? *v : Value(std::string());
    };
    desc.columns = {name};
    desc.window.height = 18;
    desc.window.title = std::string("Справочник СМО"_cp);
    desc.window.frame = true;
    desc.window.shadow = true;
    desc.window.dim_previous = true;
    desc.window.position_mode = sc::WPOS_CENTER;
    desc.status = arrows_status("выбери СМО"_cp);
    desc.status_align = 0;
    desc.alias = "SMO";
    (void)smo->go_top();
    auto b = sc::XPTNEW(road_.browser_env, cursor, std::move(desc));
    sc::XPTRUN(*b, false, true);
    // Read before XPTKILL takes the browser down. Any other way of ending counts as no choice.
    const bool chosen = b->last_command == sc::PTC_SELECT;
    sc::XPTKILL(*b);
    (void)smo->set_order(order);
    road_.pop_help();
    road_.ws.select(alias(which));
    if (!chosen) {
      (void)smo->go_to(back);
      return;
    }
    // SMO is left on the row picked; the header and the new scope read the insurer from there.
    show_header();
    refresh(which);
  }

  // The import of the chosen file through the registered driver (nothing
  // when the import is not part of this program).
  void import_file(const std::string& file, int packet_kind, int insurer) {
    const ImportRoutine* load = road_.routines != nullptr ? road_.routines->import(kLoadData) : nullptr;
    if (load == nullptr) return;
    RoutineEnv env(road_.settings, road_.ws, road_.dialog);
    env.dictionary = road_.dictionary;
    // Without a viewer hook env.view is not set here.
    if (road_.hooks.VIEWDOC)
      env.view = [this](const std::string& title, const std::string& path, int print_format,
                        const std::string& help_topic) {
        road_.push_help(help_topic);
        road_.hooks.VIEWDOC(title, path, 0, print_format);
        road_.pop_help();
      };
    ImportArgs args;
    args.file = file;
    args.packet_kind = packet_kind;
    args.insurer = insurer;
    (void)(*load)(env, args);
  }

  void key_import(int which) {
    AppSettings& s = road_.settings;
    road_.push_help("Shell");
    // These defaults go to the driver when no menu is shown.
    int kind = 1, insurer = 0;
    const std::string period = s.CFILEYEAR + xbase::strzero(s.NSETMONTH, 2);
    const int p = s.MYPLACE;
    bool cancelled = false;
    // The question about the kind of file is asked in the VED view for years from 2013 up to the
    // period "202308"; from "202309" on, or for other places, the import goes straight to the file
    // choice.
    if (which == kVedView && year_of_work(road_) >= 2013 && period < "202309" && (p <= 2 || p == 6 || p == 7)) {
      std::vector<sc::MenuItem> kinds = {
          sc::MenuItem::item(std::string("~1.Прием файла перс.учета МО"_cp), 1),
          sc::MenuItem::item(std::string("~2.Прием файла перс.учета МО-Исполнителей"_cp), 2)};
      kind = sc::PMENU(road_.wm, std::nullopt, std::nullopt, kinds);
      if (kind == 2) {
        std::vector<sc::MenuItem> smos;
        storage::WorkArea* smo = road_.ws.find("SMO");
        const std::uint32_t back = smo != nullptr ? smo->recno() : 0;
        // The names are looked up by moving SMO under order 1; the order is put back after each
        // seek and the record after the loop. A code without a row is still offered, with an empty
        // name.
        for (int code : contractor_insurers()) {
          std::string name;
          if (smo != nullptr) {
            const int order = smo->order();
            (void)smo->set_order(1);
            if (smo->seek_key(str_n(code, 2)).ok() && smo->found()) name = trim(txt(road_.ws, "SMO", "NAME"));
            (void)smo->set_order(order);
          }
          smos.push_back(sc::MenuItem::item("~" + name, code));
        }
        if (smo != nullptr && back != 0) (void)smo->go_to(back);
        insurer = sc::PMENU(road_.wm, std::nullopt, std::nullopt, smos);
        cancelled = insurer <= 0;
      } else {
        cancelled = kind <= 0;
      }
    }
    if (!cancelled && road_.hooks.PFILEMAN) {
      std::string folder = s.CPATHIMP;
      // CPATHIMP is kept with a trailing separator, which is dropped for the file chooser.
      if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
      const std::string file = road_.hooks.PFILEMAN("*.dbf", folder);
      if (!file.empty()) {
        storage::WorkArea* smo = road_.ws.find("SMO");
        // Saved because the import works on the same workspace and the next scope depends on the
        // row of SMO.
        const std::uint32_t back = smo != nullptr ? smo->recno() : 0;
        const std::string purpose = s.MYPURPOSE;
        import_file(file, which == kVedView ? kind : 1, which == kVedView ? insurer : 0);
        // Keeps the folder with its separator: "/in/a.dbf" gives "/in/". For a name without one,
        // npos + 1 wraps to 0 and the result is empty.
        s.CPATHIMP = file.substr(0, file.find_last_of("/\\") + 1);
        if (which == kVedView && smo != nullptr && back != 0) (void)smo->go_to(back);
        if (which == kParView) s.MYPURPOSE = purpose;
        road_.ws.select(alias(which));
        refresh(which);
      }
    }
    road_.pop_help();
  }

  // Place, purpose (in the PAR view) and row are put back after the report, so the user returns to
  // the same line; refresh() would jump to the first row.
  void key_report(int which, sc::TableBrowser& b) {
    AppSettings& s = road_.settings;
    const int place = s.MYPLACE;
    const std::string purpose = s.MYPURPOSE;
    storage::WorkArea* a = road_.ws.find(alias(which));
    const std::uint32_t recno = a != nullptr ? a->recno() : 0;
    if (road_.hooks.SVODLPU) road_.hooks.SVODLPU();
    // Must come before anything draws or reads through the cursors.
    reattach();
    s.MYPLACE = place;
    if (which == kParView) s.MYPURPOSE = purpose;
    road_.ws.select(alias(which));
    // Looked up anew, since the pointer taken before the report may belong to a closed area.
    a = road_.ws.find(alias(which));
    if (a != nullptr && recno != 0) (void)a->go_to(recno);
    retitle(which);
    sc::PTCOMMAND(b, sc::PTC_RESYNC);
  }

  // A report may close the statement table and open it anew (the rows of
  // other territories are read under the same alias): the views read the
  // areas open now, never the ones closed.
  void reattach() {
    for (int which : {kVedView, kParView}) {
      storage::WorkArea* area = road_.ws.find(alias(which));
      if (area == nullptr) continue;
      // The assignment destroys the old cursor, so the browser's pointer has to be changed at
      // once.
      cursors_[which - 1] = std::make_unique<sc::WorkAreaCursor>(*area);
      view(which).cursor = cursors_[which - 1].get();
    }
  }

  Road& road_;
  int header_ = 0;
  // The outer view of the pair; key_place() compares with it to decide between opening the other
  // view and going back.
  int first_ = kVedView;
  // Declared before the browsers, so it is destroyed after them; they hold plain pointers to these
  // cursors.
  std::unique_ptr<sc::WorkAreaCursor> cursors_[2];
  std::unique_ptr<sc::TableBrowser> ved_, par_;
  bool exited_[2] = {false, false};
};

}  // namespace

// Does nothing unless both tables are open, because both views are built even if one is used. The
// area selected by the caller is selected again at the end.
void run_statement_views(Road& road) {
  if (road.ws.find("VED") == nullptr || road.ws.find("PAR") == nullptr) return;
  const int area = road.ws.selected();
  Views views(road);
  views.run();
  road.ws.select(area);
}

}  // namespace lorgis::app
