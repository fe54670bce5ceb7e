// The territory and district browsers of the МО tree: scoping LPU to a node, the
// name search, entering a node and the captions (SAYCAT, SAYCAT2).

#include "app/territory_browser.h"

#include "app/lookup_fields.h"
#include "app/mo_browser.h"
#include "platform/file.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/palette.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::app {

using xbase::Value;
namespace sc = screen;

namespace {

int year_of_work(const Road& road) { return std::atoi(road.settings.CFILEYEAR.c_str()); }

// The LPU record of a code (index 1, scope lifted); false when missing. The
// order and scope are the caller's to restore.
bool find_code(Road& road, int code) {
  storage::WorkArea* lpu = road.ws.find("LPU");
  scope_lpu(road, -1);
  (void)lpu->set_order(1);
  bool found = lpu->seek_key(str_n(code, 4)).ok() && lpu->found();
  (void)lpu->set_order(2);
  return found;
}

// Whether some LPU row has `code` as its parent.
bool is_parent_code(Road& road, int code) {
  storage::WorkArea* lpu = road.ws.find("LPU");
  scope_lpu(road, -1);
  (void)lpu->set_order(2);
  return lpu->seek_key(str_n(code, 4)).ok() && lpu->found();
}

}  // namespace

std::string territory_key_bar(int year) {
  if (year > 2016) return std::string("3Договор 4Финанс 5СрСт-ть 7ПоискМО 8Свод 9Итоги"_cp);
  if (year >= 2013) return std::string("2КоэфТар 3Договор 4Финанс 5СрСт-ть 7ПоискМО 8Свод 9Итоги"_cp);
  if (year >= 2010) return std::string("2КоэфТар 3Договор 4Финанс 5СрСт-ть 7КоэфТер 8Свод 9Итоги"_cp);
  return std::string("2КоэфТар 3Договор 4ЛПУ 5СрСт-ть 7КоэфТер 8Свод 9Итоги"_cp);
}

std::string district_key_bar(int year) {
  if (year > 2012) return std::string("5СрСт-ть 7ПоискМО 8Свод 9Итоги"_cp);
  if (year >= 2010) return std::string("5СрСт-ть 8Свод 9Итоги"_cp);
  return std::string("3Договор 5СрСт-ть 8Свод 9Итоги"_cp);
}

void scope_lpu(Road& road, int parent) {
  storage::WorkArea* lpu = road.ws.find("LPU");
  if (lpu == nullptr) return;
  road.lpu_scope = parent;
  if (parent < 0) lpu->set_scope(std::nullopt);
  else lpu->set_scope(str_n(parent, 4));
}

bool ISRECURS(Road& road) {
  storage::WorkArea* lpu = road.ws.find("LPU");
  if (lpu == nullptr || lpu->eof()) return true;
  const int scope = road.lpu_scope;
  const int order = lpu->order();
  const std::uint32_t recno = lpu->recno();
  const int code = field_num(*lpu, "NPP");
  scope_lpu(road, -1);
  (void)lpu->set_order(2);
  bool districts = true;
  if (lpu->seek_key(str_n(code, 4)).ok() && lpu->found()) {
    const int child = field_num(*lpu, "NPP");
    districts = lpu->seek_key(str_n(child, 4)).ok() && lpu->found();
  }
  (void)lpu->set_order(order);
  scope_lpu(road, scope);
  (void)lpu->go_to(recno);
  return districts;
}

std::string SAYCAT2(int n) {
  static const char* const kRoman[] = {"I", "II", "III", "IV", "V", "VI"};
  return n >= 1 && n <= 6 ? kRoman[n - 1] : "";
}

std::string SAYCAT(Road& road, std::string_view alias) {
  storage::WorkArea* a = road.ws.find(alias);
  if (a == nullptr || a->eof()) return std::string(" ?? ");
  const int cat = field_num(*a, "CATEGORY");
  switch (cat) {
    case 1: return "  I";
    case 2: return " II";
    case 3: return "III";
    case 4: return " IV";
    default: break;
  }
  if (cat == 5 || cat == 6) {
    storage::WorkArea* lpu = road.ws.find("LPU");
    const bool dept = lpu != nullptr && !lpu->eof() && field_num(*lpu, "VEDOMST") == 3;
    const std::string period = road.settings.CFILEYEAR + xbase::strzero(static_cast<double>(road.settings.NSETMONTH), 2);
    if (dept && period >= road.settings.CBEG15K && xbase::upper(alias) == "VED") return cat == 5 ? "  I" : " II";
  }
  return std::string(" ?? ");
}

bool is_search_key(int key) { return (key >= 59 && key <= 239) || key == '\'' || key == ',' || key == '.'; }

namespace {

void show_search(LpuLevel& level, sc::TableBrowser& b) {
  sc::PTFOOT(b, level.search.text, 1);
  (void)level;
}

bool seek_name(LpuLevel& level, const std::string& text) {
  storage::WorkArea* lpu = level.road.ws.find("LPU");
  return lpu->seek_key(str_n(level.parent, 4) + text).ok() && lpu->found();
}

}  // namespace

bool lpu_search_key(LpuLevel& level, int key, sc::TableBrowser& b) {
  storage::WorkArea* lpu = level.road.ws.find("LPU");
  if (lpu == nullptr) return false;
  LpuSearch& s = level.search;
  if (key == sc::K_BS) {
    s.keep = true;
    if (!s.text.empty()) {
      s.text.pop_back();
      const std::uint32_t recno = lpu->recno();
      if (!seek_name(level, s.text)) (void)lpu->go_to(recno);
      sc::PTCOMMAND(b, sc::PTC_RESYNC);
    }
    show_search(level, b);
    return true;
  }
  if (!is_search_key(key)) return false;
  s.keep = true;
  if (s.text.size() <= 4) {
    std::string ch = xbase::upper(std::string(1, static_cast<char>(key)));
    const sc::ScreenSettings& ss = level.road.wm.settings();
    if (auto at = ss.PCKEYLAT.find(ch[0]); at != std::string::npos && at < ss.PCKEYRUS.size())
      ch = std::string(1, ss.PCKEYRUS[at]);
    const std::string before = s.text;
    const std::uint32_t recno = lpu->recno();
    s.text += ch;
    if (!seek_name(level, s.text)) {
      level.road.tone(400, 1);
      s.text = before;
      (void)lpu->go_to(recno);
    }
    sc::PTCOMMAND(b, sc::PTC_RESYNC);
  } else {
    level.road.double_beep();
  }
  show_search(level, b);
  return true;
}

void lpu_search_done(LpuLevel& level, int key, sc::TableBrowser& b) {
  if (key == sc::kBrowserStartKey) return;
  level.search.keep = false;
  level.search.text.clear();
  show_search(level, b);
}

int ask_mo_code(Road& road) {
  sc::WinElem e;
  e.height = 7;
  e.width = 30;
  e.title = std::string("Поиск МО по коду"_cp);
  e.frame = true;
  e.shadow = true;
  e.dim_previous = true;
  e.position_mode = sc::WPOS_CENTER;
  const int handle = road.wm.XPWOPEN(e);
  road.wm.say(0, 0, std::string(" Введите код МО "_cp));
  road.wm.say(2, 0, xbase::replicate(std::string("─"_cp), 28));
  road.wm.say(3, 8, std::string("Продолжить"_cp), road.wm.role(sc::ROLE_FOCUS));
  std::string code;
  int result = 0;
  for (;;) {
    road.wm.say(0, 16, xbase::padr(code, 3), road.wm.role(sc::ROLE_FOCUS));
    road.wm.set_cursor(0, 16 + static_cast<int>(code.size()));
    const int key = sc::INKEYTRAP(road.wm, 0);
    if (key == sc::K_ESC) break;
    if (key == sc::K_ENTER || key == sc::K_F10) {
      result = code.empty() ? 0 : std::atoi(code.c_str());
      break;
    }
    if (key == sc::K_BS) {
      if (!code.empty()) code.pop_back();
    } else if (key >= '0' && key <= '9' && code.size() < 3) {
      code.push_back(static_cast<char>(key));
    }
  }
  if (road.wm.is_open(handle) && road.wm.PWCURWIN() == handle) road.wm.XPWCLOSE();
  return result;
}

namespace {

std::string code_text(int code) { return std::to_string(code); }

// The district list of the node on which LPU stands.
void run_districts(LpuLevel& outer, int node, const std::string& title, int top);

sc::BrowserSpec lpu_spec(LpuLevel& level, std::string header, int height, std::optional<int> top,
                         std::string title, std::string bar) {
  storage::WorkArea* lpu = level.road.ws.find("LPU");
  sc::BrowserSpec desc;
  sc::TabCol name;
  name.get = [lpu] { return Value(field_text(*lpu, "NAME")); };
  name.width = 35;
  name.header = std::move(header);
  desc.columns = {name};
  desc.window.height = height;
  desc.window.width = 37;
  desc.window.top = top;
  desc.window.left = (80 - 37) / 2;
  desc.window.title = std::move(title);
  desc.window.frame = true;
  desc.window.shadow = true;
  desc.window.dim_previous = true;
  desc.status = std::move(bar);
  desc.alias = "LPU";
  return desc;
}

void sellpu_key(LpuLevel& level, int key, sc::TableBrowser& b);

}  // namespace

void open_lpu_node(LpuLevel& level, bool by_code, sc::TableBrowser& b) {
  Road& road = level.road;
  AppSettings& s = road.settings;
  storage::WorkArea* lpu = road.ws.find("LPU");
  const int saved_region = s.NREGION;
  std::uint32_t back_to = lpu->recno();
  std::string position_name;
  int node = field_num(*lpu, "NPP");
  if (by_code) {
    const int code = ask_mo_code(road);
    bool ok = code != 0;
    if (ok && is_parent_code(road, code)) {
      std::string name = find_code(road, code) ? std::string(xbase::alltrim(field_text(*lpu, "NAME"))) : std::string();
      road.dialog.tell(std::string("Сообщение|'"_cp) + code_text(code) + std::string("' является кодом территории '"_cp) +
                       name + "'");
      ok = false;
    } else if (ok && find_code(road, code)) {
      position_name = xbase::upper(field_text(*lpu, "NAME"));
      node = field_num(*lpu, "NPPPREV");
      find_code(road, node);
      const int grand = field_num(*lpu, "NPPPREV");
      if (level.territory && grand != 0) {
        // A district: the list returns to the territory above it.
        int top = grand;
        while (find_code(road, top) && field_num(*lpu, "NPPPREV") != 0) top = field_num(*lpu, "NPPPREV");
        if (find_code(road, top)) back_to = lpu->recno();
      } else if (!level.territory && grand == 0) {
        std::string name(xbase::alltrim(field_text(*lpu, "NAME")));
        road.dialog.tell(std::string("Сообщение|МО с кодом '"_cp) + code_text(code) +
                         std::string("'  принадлежит территории '"_cp) + name + "'");
        ok = false;
      }
    } else if (ok) {
      road.dialog.tell(std::string("Сообщение|Код '"_cp) + code_text(code) +
                       std::string("' не найден в справочнике Lpu.dbf"_cp));
      ok = false;
    }
    if (!ok) {
      scope_lpu(road, level.parent);
      (void)lpu->go_to(back_to);
      sc::PTCOMMAND(b, sc::PTC_RESYNC);
      return;
    }
  }
  if (!find_code(road, node)) {
    scope_lpu(road, level.parent);
    (void)lpu->go_to(back_to);
    sc::PTCOMMAND(b, sc::PTC_RESYNC);
    return;
  }
  const int node_parent = field_num(*lpu, "NPPPREV");
  const std::string node_name(xbase::alltrim(field_text(*lpu, "NAME")));
  if (node_parent == 0) {
    s.NREGION = node;
    s.LEXTMAIN = s.CFILEYEAR < "2021" && node == 27;
    s.LRAION = false;
  }
  auto rect = road.wm.window_rect(road.wm.PWCURWIN());
  const int top = rect ? rect->top + 1 : 2;
  if (ISRECURS(road)) {
    s.LRAION = true;
    run_districts(level, node, node_name, top);
  } else {
    run_mo_list(level, node, node_name, position_name, top);
  }
  s.NREGION = saved_region;
  scope_lpu(road, level.parent);
  (void)lpu->set_order(2);
  (void)lpu->go_to(back_to);
  sc::PTCOMMAND(b, sc::PTC_RESYNC);
}

namespace {

void run_districts(LpuLevel& outer, int node, const std::string& title, int top) {
  Road& road = outer.road;
  LpuLevel level{road, outer.search, node, false};
  storage::WorkArea* lpu = road.ws.find("LPU");
  scope_lpu(road, node);
  (void)lpu->go_top();
  sc::WorkAreaCursor cursor(*lpu);
  sc::BrowserSpec desc = lpu_spec(level, std::string("          Наименование"_cp), 20, top, title,
                                  district_key_bar(year_of_work(road)));
  desc.keys = [&level](int key, sc::TableBrowser& b) { sellpu_key(level, key, b); };
  auto b = sc::XPTNEW(road.browser_env, cursor, std::move(desc));
  sc::XPTRUN(*b, false, true);
  sc::XPTKILL(*b);
}

void f5_average_cost(Road& road) {
  std::vector<sc::MenuItem> items = {
      sc::MenuItem::item(std::string("~1.Средняя стоимость 1-го посещения по территориям"_cp), 1, true, Value(301)),
      sc::MenuItem::item(std::string("~2.Средняя стоимость 1-го посещения по выбранной врач.специальности"_cp), 2,
                         true, Value(302))};
  const int chosen = sc::PMENU(road.wm, std::nullopt, std::nullopt, items);
  if (chosen < 1) return;
  const std::string title = sc::strip_tilde(items[static_cast<std::size_t>(chosen - 1)].caption).substr(2);
  // The viewer's owner deletes the report file it wrote, and only that:
  // the folder may hold another run's reports.
  if (road.hooks.VIEWDOC) road.hooks.VIEWDOC(title, road.settings.CPATHTMP + "SVOD.TXT", chosen, chosen);
}

void report(Road& road, int form, storage::WorkArea* lpu, std::uint32_t recno) {
  report_dialog(road, form);
  if (lpu != nullptr) (void)lpu->go_to(recno);
}

void sellpu_key(LpuLevel& level, int key, sc::TableBrowser& b) {
  Road& road = level.road;
  storage::WorkArea* lpu = road.ws.find("LPU");
  const int year = year_of_work(road);
  const bool has_row = !b.empty && !lpu->eof();
  const int code = has_row ? field_num(*lpu, "NPP") : 0;
  const std::uint32_t recno = lpu->recno();
  if (b.empty) {
    if (key == sc::K_ESC || key == sc::K_F10) sc::PTAPPLYKEY(b, key);
    else show_search(level, b);
    return;
  }
  if (key == sc::K_BS || is_search_key(key)) {
    lpu_search_key(level, key, b);
    return;
  }
  lpu_search_done(level, key, b);
  switch (key) {
    case sc::K_F2:
      if (road.hooks.VIEWKOEFTAR) road.hooks.VIEWKOEFTAR(0, std::string("Все ЛПУ (кроме исключений)"_cp));
      return;
    case sc::K_ENTER: open_lpu_node(level, false, b); return;
    case sc::K_F3:
      if (level.territory || year < 2010) report(road, 7, lpu, recno);
      return;
    case sc::K_F4:
      if (year >= 2010 && level.territory)
        show_contracts(road, 0, std::string("Финансирование в "_cp) + road.settings.CFILEYEAR + std::string("г."_cp));
      return;
    case sc::K_F5: f5_average_cost(road); return;
    case sc::K_F7:
      if (year >= 2013) {
        open_lpu_node(level, true, b);
      } else if (road.hooks.VIEWKOEF) {
        road.hooks.VIEWKOEF(code, year, std::string(xbase::alltrim(field_text(*lpu, "NAME"))), 0);
      }
      return;
    case sc::K_F8: report(road, 6, lpu, recno); return;
    case sc::K_CTRL_F8: report(road, 12, lpu, recno); return;
    case sc::K_F9: report(road, 4, lpu, recno); return;
    default: sc::PTAPPLYKEY(b, key); return;
  }
}

}  // namespace

void run_territories(Road& road) {
  storage::WorkArea* lpu = road.ws.find("LPU");
  if (lpu == nullptr) return;
  LpuSearch search;
  LpuLevel level{road, search, 0, true};
  road.browser_env.workspace = &road.ws;
  road.browser_env.shell = road.shell;
  (void)lpu->set_order(2);
  scope_lpu(road, 0);
  (void)lpu->go_top();
  sc::WorkAreaCursor cursor(*lpu);
  sc::BrowserSpec desc = lpu_spec(level, std::string("Наименование"_cp), 22, 1,
                                  std::string("Города и районы области - "_cp) + road.settings.CFILEYEAR +
                                      std::string("год"_cp),
                                  territory_key_bar(year_of_work(road)));
  desc.keys = [&level](int key, sc::TableBrowser& b) { sellpu_key(level, key, b); };
  auto b = sc::XPTNEW(road.browser_env, cursor, std::move(desc));
  sc::XPTRUN(*b, false, true);
  sc::XPTKILL(*b);
  scope_lpu(road, -1);
}

}  // namespace lorgis::app
