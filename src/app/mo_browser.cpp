// The МО list browser with its key handler VEDLPU, its report and certificate
// menus, and the browser of an МО's financing contracts.

#include "app/mo_browser.h"

#include "app/insurers.h"
#include "app/lookup_fields.h"
#include "app/named_routines.h"
#include "app/statement_views.h"
#include "app/told_write.h"
#include "screen/input_form.h"
#include "screen/keys.h"
#include "screen/read_loop.h"
#include "screen/menu.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::app {

using xbase::Value;
namespace sc = screen;

namespace {

bool logical(storage::WorkArea& a, std::string_view field) {
  auto v = a.get(field);
  return v.ok() && v->is_logical() && v->logical();
}

// Empty or non-numeric text gives 0, which the year tests below treat like a year before 2010.
int year_of_work(const Road& road) { return std::atoi(road.settings.CFILEYEAR.c_str()); }

// State of one open list for its key handler. node is the parent code to which the LPU scope is
// set back after a lookup or a view has changed it.
struct MoList {
  LpuLevel level;
  int node = 0;
};

// Declared ahead because the key function in run_mo_list calls it before its definition.
void vedlpu_key(MoList& list, int key, sc::TableBrowser& b);

}  // namespace

// The tests run from the newest year down, so each one only has to give its lower bound: 2012
// fails the first two and gets the 2011 bar. The bar must agree with the year checks in
// vedlpu_key, so a key changed in one has to be changed in the other.
std::string mo_key_bar(int year) {
  if (year > 2016) return std::string("5План 6Справки 7ПоискМО 8Свод 9Итоги"_cp);
  if (year >= 2013) return std::string("2КоэфТар 5План 6Справки 7ПоискМО 8Свод 9Итоги"_cp);
  if (year >= 2011) return std::string("2КоэфТар 4ПланПМ 5План 6Справки 7КоэфТер 8Свод 9Итоги"_cp);
  if (year == 2010) return std::string("2КоэфТар 5План 6Справки 7КоэфТер 8Свод 9Итоги"_cp);
  return std::string("2КоэфТар 3Договор 4Финанс 5План 6Справки 7КоэфТер 8Свод 9Итоги"_cp);
}

// captions, enabled and forms run in parallel: certificates reads them with the same index, so an
// item must be added to or removed from the three together.
CertificateMenu certificate_menu(int year) {
  CertificateMenu m;
  m.captions = {std::string("~1.Расчет по методике по ЛПУ(тер-рии) "_cp),
                std::string("~2.Справка об оплате мед.услуг        "_cp),
                std::string("~3.Сводная справка об оплате мед.услуг"_cp),
                std::string("~4.Справка об оплате стоматологии"_cp)};
  m.enabled = {year < 2012, year < 2012, true, year < 2013};
  m.forms = {8, 9, 10, 11};
  // The start item must be an enabled one. From 2012 the first two are disabled, so the menu
  // starts on the third.
  m.first = year < 2012 ? 1 : 3;
  return m;
}

// Scopes LPU to the node, puts it in order 2 and positions it before the browser is built, so that
// the list opens on the right row. It returns when the user leaves the list, and LPU keeps the
// scope and order of that moment.
void run_mo_list(LpuLevel& outer, int node, const std::string& node_name, const std::string& position_name,
                 int top) {
  Road& road = outer.road;
  MoList list{LpuLevel{road, outer.search, node, false}, node};
  storage::WorkArea* lpu = road.ws.find("LPU");
  scope_lpu(road, node);
  (void)lpu->set_order(2);
  (void)lpu->go_top();
  if (!position_name.empty()) {
    std::uint32_t recno = lpu->recno();
    // Keys of order 2 begin with the parent code in four places, followed by the name: node 12 and
    // name "X" are sought as "  12X". A miss goes back to the first row of the node.
    if (!(lpu->seek_key(xbase::str(static_cast<double>(node), 4) + std::string(xbase::rtrim(position_name))).ok() &&
          lpu->found()))
      (void)lpu->go_to(recno);
  }
  sc::WorkAreaCursor cursor(*lpu);
  sc::BrowserSpec desc;
  sc::TabCol name, code, level, fomc;
  name.get = [lpu] { return Value(field_text(*lpu, "NAME")); };
  name.width = 50;
  name.header = std::string("          Наименование"_cp);
  code.get = [lpu] { return Value::number(field_num(*lpu, "NPP"), 4, 0); };
  code.width = 4;
  code.header = std::string("Код"_cp);
  level.get = [&road] { return Value(SAYCAT(road)); };
  level.width = 4;
  level.header = std::string("Ур."_cp);
  fomc.get = [lpu] { return Value(logical(*lpu, "FOMC") ? std::string("ОМС"_cp) : std::string()); };
  fomc.width = 4;
  fomc.header = std::string("ОМС"_cp);
  desc.columns = {name, code, level, fomc};
  desc.window.height = 20;
  desc.window.top = top;
  // Centres a list 65 cells wide on a screen of 80 columns, which gives column 7.
  desc.window.left = (80 - 65) / 2;
  desc.window.title = node_name;
  desc.window.frame = true;
  desc.window.shadow = true;
  desc.window.dim_previous = true;
  // The bar is fixed when the list opens, whereas vedlpu_key reads the year again at each key.
  desc.status = mo_key_bar(year_of_work(road));
  desc.alias = "LPU";
  // list is held by reference; it is a local of this function and stays alive until XPTRUN has
  // returned.
  desc.keys = [&list](int key, sc::TableBrowser& b) { vedlpu_key(list, key, b); };
  // MYEVSELLPU: the rest of a long name in the footer.
  desc.event = [lpu](int event, sc::TableBrowser& b) {
    if (event == sc::PTE_STABLE && !b.empty) {
      std::string n = field_text(*lpu, "NAME");
      // The name column shows 50 characters, so a name of 60 leaves 10 for the footer. Padding to
      // 50 overwrites what a longer name left there before.
      sc::PTFOOT(b, xbase::padr(n.size() > 50 ? n.substr(50) : std::string(), 50), 1);
      return;
    }
    // Other events, and an empty list, keep the browser's standard handling.
    sc::PTEVENT(event, b);
  };
  auto b = sc::XPTNEW(road.browser_env, cursor, std::move(desc));
  sc::XPTRUN(*b, false, true);
  sc::XPTKILL(*b);
}

// Lets the user pick the level of the current МО from a small menu at the given cell and stores
// it. The result is true only when a changed level was written and committed; an unchanged level,
// a busy record or a failed write gives false.
bool EDITCAT(Road& road, int row, int col) {
  storage::WorkArea* lpu = road.ws.find("LPU");
  if (lpu == nullptr || lpu->eof()) return false;
  const std::uint32_t recno = lpu->recno();
  // A lock the caller already holds is used and left in place; only a lock taken here is released
  // at the end.
  const bool held = lpu->table().is_locked(recno);
  if (!held && !lpu->lock_record(recno).ok()) {
    road.dialog.tell(std::string("Сообщение|Данные захвачены другим пользователем !"_cp));
    return false;
  }
  const int before = field_num(*lpu, "CATEGORY");
  Value level = Value::number(before, 1, 0);
  sc::GetField f;
  f.input_row = row;
  f.input_col = col;
  // The field edits the local variable level, which must therefore outlive the form; the outcome
  // is read from it after XPRUNGET.
  f.var = sc::bind_value(level);
  f.kind = sc::GK_MENU;
  sc::GetMenu m;
  m.width = 4;
  // The menu offers the levels 1 to 4. A category of 0, not set yet, can thus be left as it is but
  // not chosen.
  for (int n = 1; n <= 4; ++n) {
    m.values.push_back(Value::number(n, 1, 0));
    m.captions.push_back(xbase::padl(SAYCAT2(n), 3));
  }
  f.menu = std::move(m);
  sc::ReadSystem rs(road.wm);
  std::vector<sc::GetField> fields;
  fields.push_back(std::move(f));
  auto form = sc::XPNEWGET(rs, std::move(fields));
  sc::XPRUNGET(*form, false, true);
  bool written = false;
  const int after = level.is_number() ? static_cast<int>(level.num()) : before;
  // Esc puts the level read back into the field, so a change is a choice.
  if (after != before && after >= 1 && after <= 4) {
    written = lpu->put("CATEGORY", Value::number(after, 1, 0)).ok() && lpu->commit().ok();
  }
  if (!held) (void)lpu->unlock_record(recno);
  return written;
}

// The report dialog is found by name at run time. Without a routine table, or without this entry
// in it, the call does nothing.
void report_dialog(Road& road, int form) {
  const ReportRoutine* gettime = road.routines != nullptr ? road.routines->report(kGetTime) : nullptr;
  if (gettime == nullptr) return;
  RoutineEnv env(road.settings, road.ws, road.dialog);
  env.dictionary = road.dictionary;
  (void)(*gettime)(env, form);
}

namespace {

// The report may move LPU, so the record the list stood on is made current again afterwards.
void report(Road& road, int form, storage::WorkArea* lpu, std::uint32_t recno) {
  report_dialog(road, form);
  (void)lpu->go_to(recno);
}

void certificates(Road& road) {
  CertificateMenu m = certificate_menu(year_of_work(road));
  std::vector<sc::MenuItem> items;
  for (std::size_t i = 0; i < m.captions.size(); ++i)
    items.push_back(sc::MenuItem::item(m.captions[i], m.forms[i], m.enabled[i]));
  // The result is the form number carried by the chosen item, 8 to 11, not its position in the
  // menu; m.first is a position. Zero or less means that nothing was chosen.
  const int form = sc::PMENU(road.wm, std::nullopt, std::nullopt, items, m.first);
  if (form > 0) report_dialog(road, form);
}

// F7 from 2013: the МО of this list by its code.
void find_in_list(MoList& list, sc::TableBrowser& b) {
  Road& road = list.level.road;
  storage::WorkArea* lpu = road.ws.find("LPU");
  // The place to return to is taken before the code is asked for and the scope is lifted.
  const std::uint32_t back = lpu->recno();
  const int code = ask_mo_code(road);
  if (code == 0) return;
  // Brings back the list's scope, order and record. The refusals below call it before their
  // message, so a name they need must be copied first, as it comes from the record current until
  // then.
  auto restore = [&] {
    scope_lpu(road, list.node);
    (void)lpu->set_order(2);
    (void)lpu->go_to(back);
  };
  // -1 lifts the scope, so that an МО of another territory is found too and can be reported with
  // its owner.
  scope_lpu(road, -1);
  const std::string code4 = xbase::str(static_cast<double>(code), 4);
  // Sought before the switch to order 1: a hit means that there are rows with this code as their
  // parent, so it denotes a territory. The code is written in four places, 57 as "  57".
  const bool parent = lpu->seek_key(code4).ok() && lpu->found();
  (void)lpu->set_order(1);
  const bool found = lpu->seek_key(code4).ok() && lpu->found();
  const std::string shown = std::to_string(code);
  // Tested before a missing row, because a territory may have a row of its own or none. With a row
  // the message carries its name, without one the name stays empty.
  if (parent) {
    std::string name = found ? std::string(xbase::alltrim(field_text(*lpu, "NAME"))) : std::string();
    restore();
    road.dialog.tell(std::string("Сообщение|'"_cp) + shown + std::string("' является кодом территории '"_cp) + name + "'");
    return;
  }
  if (!found) {
    restore();
    road.dialog.tell(std::string("Сообщение|Код '"_cp) + shown + std::string("' не найден в справочнике Lpu.dbf"_cp));
    return;
  }
  const int owner = field_num(*lpu, "NPPPREV");
  if (owner != list.node) {
    std::string name;
    // Still in order 1 and without a scope, so the owner's own row is found by its code. This
    // moves off the МО found before, which is no longer needed on this path.
    if (lpu->seek_key(xbase::str(static_cast<double>(owner), 4)).ok() && lpu->found())
      name = std::string(xbase::alltrim(field_text(*lpu, "NAME")));
    restore();
    road.dialog.tell(std::string("Сообщение|МО с кодом '"_cp) + shown + std::string("' принадлежит территории '"_cp) +
                     name + "'");
    return;
  }
  // The record number is kept because scope and order change next; the browser is resynchronised
  // only once LPU stands on the target.
  const std::uint32_t target = lpu->recno();
  scope_lpu(road, list.node);
  (void)lpu->set_order(2);
  (void)lpu->go_to(target);
  sc::PTCOMMAND(b, sc::PTC_RESYNC);
}

void fomc_or_contracts(Road& road, storage::WorkArea* lpu, sc::TableBrowser& b) {
  // On an МО without the FOMC mark this key only offers to set it; the contracts appear at the
  // next press. The record is locked just for the write and unlocked straight after it.
  if (!logical(*lpu, "FOMC")) {
    if (road.dialog.ask(std::string("|Запрос|ЛПУ финансируется ФОМС ?"_cp), "~Да|~Нет"_cp, 1, 2) != 1) return;
    if (!lpu->lock_record(lpu->recno()).ok()) {
      road.dialog.tell(sc::kRecordBusyMsg);
      return;
    }
    (void)written_or_told(road.dialog, *lpu, lpu->put("FOMC", Value(true)));
    (void)commit_or_tell(road.dialog, *lpu);
    (void)lpu->unlock_record(lpu->recno());
    sc::PTCOMMAND(b, sc::PTC_REFRESHROW);
    return;
  }
  show_contracts(road, field_num(*lpu, "NPP"),
                 std::string("Финансирование "_cp) + std::string(xbase::alltrim(field_text(*lpu, "NAME"))));
}

// Search keys are dealt with first and return. Any other key goes through lpu_search_done before
// it is acted on. Keys without a case of their own end in the browser's default handling.
void vedlpu_key(MoList& list, int key, sc::TableBrowser& b) {
  Road& road = list.level.road;
  storage::WorkArea* lpu = road.ws.find("LPU");
  const int year = year_of_work(road);
  if (key == sc::K_BS || is_search_key(key)) {
    lpu_search_key(list.level, key, b);
    return;
  }
  lpu_search_done(list.level, key, b);
  // An empty list has no МО for the cases below to work on, so its keys go straight to the
  // browser.
  if (b.empty && key != sc::K_ESC && key != sc::K_F10 && key != sc::kBrowserStartKey) {
    sc::PTAPPLYKEY(b, key);
    return;
  }
  // Taken before any action, since reports and statement views can leave LPU on another record.
  const std::uint32_t recno = lpu->recno();
  const int code = field_num(*lpu, "NPP");
  const std::string name(xbase::alltrim(field_text(*lpu, "NAME")));
  switch (key) {
    case sc::K_F2:
      // An empty hook makes the key do nothing; the other hook calls here are guarded in the same
      // way.
      if (year <= 2016 && road.hooks.VIEWKOEFTAR) road.hooks.VIEWKOEFTAR(code, name);
      return;
    case sc::K_F3:
      if (year < 2010) report(road, 7, lpu, recno);
      return;
    case sc::K_F4:
      // Before 2010 the key concerns the contracts, in 2011 and 2012 the modernisation sums; in
      // 2010 and from 2013 it does nothing.
      if (year < 2010) fomc_or_contracts(road, lpu, b);
      else if ((year == 2011 || year == 2012) && road.hooks.modernisation) road.hooks.modernisation();
      return;
    case sc::K_F5:
      if (road.hooks.plan_menu) road.hooks.plan_menu();
      return;
    case sc::K_F6: certificates(road); return;
    case sc::K_F7:
      if (year >= 2013) find_in_list(list, b);
      else if (road.hooks.VIEWKOEF) road.hooks.VIEWKOEF(code, year, name, 1);
      return;
    case sc::K_F8: report(road, 6, lpu, recno); return;
    case sc::K_CTRL_F8: report(road, 12, lpu, recno); return;
    case sc::K_F9: report(road, 4, lpu, recno); return;
    case sc::K_ENTER:
      // The statement views are not opened while the category is 0: two tones and a message ask
      // for it to be set first.
      if (field_num(*lpu, "CATEGORY") == 0) {
        road.tone(200, 1);
        road.tone(200, 1);
        road.dialog.tell(std::string("Сообщение|Установите категорию ЛПУ !"_cp));
        return;
      }
      run_statement_views(road);
      // The views may change the scope and order of LPU as well as its record, so all three are
      // set back before the browser is resynchronised. The order of the steps matters: the record
      // is restored last, once the scope and order are in place.
      scope_lpu(road, list.node);
      (void)lpu->set_order(2);
      (void)lpu->go_to(recno);
      sc::PTCOMMAND(b, sc::PTC_RESYNC);
      return;
    default: sc::PTAPPLYKEY(b, key); return;
  }
}

std::string name_of_insurer(Road& road, int code, bool zero_uninsured) {
  storage::WorkArea* smo = road.ws.find("SMO");
  // Without the insurer table the code itself is shown, in two places. A failed lookup gives an
  // empty name instead, so one bad row does not stop the list.
  if (smo == nullptr) return xbase::str(static_cast<double>(code), 2);
  InsurerTables t{*smo, road.ws.find("SMOHIST")};
  auto n = SEEKSMO(t, code, zero_uninsured);
  return n.ok() ? *n : std::string();
}

}  // namespace

// Builds the eight cells of the current FNS record in the order of the headings in show_contracts.
// Past the last record, or without the table, the row is empty, and callers must check its size.
std::vector<std::string> contract_row(Road& road) {
  storage::WorkArea* fns = road.ws.find("FNS");
  std::vector<std::string> row;
  if (fns == nullptr || fns->eof()) return row;
  const AppSettings& s = road.settings;
  row.push_back(name_of_insurer(road, field_num(*fns, "SMOFIN"), false));
  const int smo = field_num(*fns, "SMO");
  if (smo < s.NLASTVIDSMP) {
    row.push_back(name_of_insurer(road, smo, true));
  } else {
    // Codes from NLASTVIDSMP up are not insurers but entries of AVIDSMP counted down from 100: 100
    // gives i = 1 and the first entry, 98 gives the third. A code outside the list gives a blank
    // cell.
    const int i = 101 - smo;
    row.push_back(i >= 1 && i <= static_cast<int>(s.AVIDSMP.size()) ? s.AVIDSMP[static_cast<std::size_t>(i - 1)]
                                                                     : std::string());
  }
  static const char* const kStac[] = {"пол-ке", "стац.", "ЛПУ"};
  static const char* const kPop[] = {"работ", "нераб", "всего"};
  const int stac = field_num(*fns, "STAC"), pop = field_num(*fns, "POP");
  // The range check keeps an unexpected value from reading past the array; such a cell stays
  // blank. The literals are UTF-8 and are converted for the screen.
  row.push_back(stac >= 0 && stac <= 2 ? text::from_utf8(kStac[stac]) : std::string());
  row.push_back(pop >= 0 && pop <= 2 ? text::from_utf8(kPop[pop]) : std::string());
  for (const char* f : {"YEARBEG", "MONTHBEG", "YEAREND", "MONTHEND"})
    row.push_back(xbase::str(static_cast<double>(field_num(*fns, f)), 4));
  return row;
}

// Shows the contracts of one МО read-only in a window, then puts back what the browser used: scope
// and order of FNS, the SMO record and the help topics.
void show_contracts(Road& road, int mo_code, const std::string& title,
                    std::function<void(int key, sc::TableBrowser& b)> keys) {
  storage::WorkArea* fns = road.ws.find("FNS");
  if (fns == nullptr) return;
  storage::WorkArea* smo = road.ws.find("SMO");
  // 0 stands for no SMO table, and the restore at the end is then skipped.
  const std::uint32_t smo_recno = smo != nullptr ? smo->recno() : 0;
  const auto saved_topics = road.wm.help_topics;
  (void)fns->set_order(2);
  // The scope is the МО code in the four places with which the keys of order 2 begin.
  fns->set_scope(xbase::str(static_cast<double>(mo_code), 4));
  (void)fns->go_top();
  sc::WorkAreaCursor cursor(*fns);
  sc::BrowserSpec desc;
  static const char* const kHeads[] = {"Финанс.СМО",   "СМП(незастрах.)", "Договор по",   "Население",
                                       "Нач.фин.Год ", "Нач.фин.Мес.",    "Оконфин.Год ", "Оконфин.Мес."};
  static const int kWidths[] = {21, 21, 6, 5, 4, 4, 4, 4};
  for (int i = 0; i < 8; ++i) {
    sc::TabCol c;
    // Each cell builds the whole row from the record current at that moment. i is captured by
    // value because the loop variable is gone when the browser calls this.
    c.get = [&road, i] {
      auto row = contract_row(road);
      std::string cell = i < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(i)] : std::string();
      // The two names are cut to their column width. The text is in code page 866 with one byte a
      // letter, so the cut cannot split one.
      return Value(i < 2 ? cell.substr(0, 21) : cell);
    };
    c.width = kWidths[i];
    c.header = text::from_utf8(kHeads[i]);
    desc.columns.push_back(c);
  }
  desc.read_only = [] { return true; };
  desc.keys = std::move(keys);
  desc.window.height = 15;
  desc.window.title = title;
  desc.window.frame = true;
  desc.window.shadow = true;
  desc.window.dim_previous = true;
  desc.window.position_mode = sc::WPOS_CENTER;
  desc.alias = "FNS";
  // MYEVFNS: the rest of the two names beyond 21 characters.
  desc.event = [&road](int event, sc::TableBrowser& b) {
    if (event == sc::PTE_STABLE && !b.empty) {
      auto row = contract_row(road);
      for (int i = 0; i < 2 && i < static_cast<int>(row.size()); ++i) {
        const std::string& n = row[static_cast<std::size_t>(i)];
        // A name of 30 characters leaves 9 for its footer. A short name passes an empty string, so
        // that nothing of the previous row's name remains.
        sc::PTFOOT(b, n.size() > 21 ? n.substr(21) : std::string(), i + 1);
      }
      return;
    }
    sc::PTEVENT(event, b);
  };
  const int saved_area = road.ws.selected();
  auto b = sc::XPTNEW(road.browser_env, cursor, std::move(desc));
  sc::XPTRUN(*b, false, true);
  sc::XPTKILL(*b);
  (void)commit_or_tell(road.dialog, *fns);
  // Lifted only after the browser is gone, because its cursor relies on the scope to stay within
  // this МО.
  fns->set_scope(std::nullopt);
  (void)fns->set_order(1);
  if (smo != nullptr && smo_recno != 0) (void)smo->go_to(smo_recno);
  road.ws.select(saved_area);
  road.ws.select("LPU");
  road.wm.help_topics = saved_topics;
}

}  // namespace lorgis::app
