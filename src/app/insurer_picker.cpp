// The insurer browser with incremental search (EDITSMO, GETSMO, GETSMOF) and the
// line that shows the chosen insurer (SAY_SMO).

#include "app/insurer_picker.h"

#include "app/insurers.h"
#include "app/lookup_fields.h"
#include "app/operators.h"
#include "screen/color.h"
#include "screen/keys.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::app {

using xbase::Value;
namespace sc = screen;

namespace {

std::string code2(int code) { return xbase::str(static_cast<double>(code), 2); }

// Name order key of a search text: current insurers first ("0").
bool seek_name(storage::WorkArea& smo, const std::string& text) {
  return smo.seek_key("0" + text).ok() && smo.found();
}

sc::BrowserSpec picker_spec(Road& road, storage::WorkArea& smo, InsurerSearch& search) {
  sc::BrowserSpec desc;
  sc::TabCol name, code;
  name.get = [&smo] { return Value(xbase::padr(field_text(smo, "NAME"), 25)); };
  name.width = 25;
  name.header = std::string("Наименование"_cp);
  code.get = [&smo] { return Value::number(field_num(smo, "NPP"), 4, 0); };
  code.width = 4;
  code.header = std::string("Код"_cp);
  desc.columns = {name, code};
  desc.window.height = 17;
  desc.window.title = std::string("Реестр CMO"_cp);
  desc.window.frame = true;
  desc.window.shadow = true;
  desc.window.position_mode = sc::WPOS_CENTER;
  desc.select_window = true;
  desc.alias = "SMO";
  desc.keys = [&road, &search](int key, sc::TableBrowser& b) { EDITSMO(road, search, key, b); };
  return desc;
}

}  // namespace

void EDITSMO(Road& road, InsurerSearch& search, int key, sc::TableBrowser& b) {
  storage::WorkArea* smo = road.ws.find("SMO");
  if (smo == nullptr || key == sc::kBrowserStartKey) return;
  if (key == sc::K_BS) {
    if (!search.text.empty()) {
      search.text.pop_back();
      const std::uint32_t recno = smo->recno();
      if (!seek_name(*smo, search.text)) (void)smo->go_to(recno);
      sc::PTCOMMAND(b, sc::PTC_RESYNC);
    }
    sc::PTFOOT(b, search.text, 1);
    return;
  }
  if (key >= 32 && key <= 254) {
    if (search.text.size() < kInsurerSearchMax) {
      const std::string ch = xbase::upper(FLAT2RUS(std::string(1, static_cast<char>(key)), road.wm.settings()));
      const std::string before = search.text;
      const std::uint32_t recno = smo->recno();
      search.text += ch;
      if (!seek_name(*smo, search.text)) {
        road.tone(400, 1);
        search.text = before;
        (void)smo->go_to(recno);
      }
      sc::PTCOMMAND(b, sc::PTC_RESYNC);
    }
    sc::PTFOOT(b, search.text, 1);
    return;
  }
  if (!search.text.empty()) {
    search.text.clear();
    sc::PTFOOT(b, search.text, 1);
  }
  sc::PTAPPLYKEY(b, key);
}

std::optional<int> pick_insurer(Road& road, int current) {
  storage::WorkArea* smo = road.ws.find("SMO");
  if (smo == nullptr) return std::nullopt;
  const std::uint32_t back = smo->recno();
  const int saved_area = road.ws.selected();
  (void)smo->set_order(1);
  if (current == 0 || !(smo->seek_key(code2(current)).ok() && smo->found())) {
    (void)smo->set_order(2);
    (void)smo->go_top();
  } else {
    (void)smo->set_order(2);
  }
  InsurerSearch search;
  sc::WorkAreaCursor cursor(*smo);
  auto b = sc::XPTNEW(road.browser_env, cursor, picker_spec(road, *smo, search));
  sc::XPTRUN(*b, false, true);
  const bool chosen = b->last_command == sc::PTC_SELECT && !smo->eof();
  const int code = field_num(*smo, "NPP");
  sc::XPTKILL(*b);
  (void)smo->set_order(1);
  (void)smo->go_to(back);
  road.ws.select(saved_area);
  if (!chosen) return std::nullopt;
  return code;
}

int GETSMO(Road& road, int current, bool allow_all) {
  auto code = pick_insurer(road, current);
  if (!code) return 0;
  return allow_all && *code == 0 ? -1 : *code;
}

int GETSMO(Road& road, std::string_view alias) {
  storage::WorkArea* area = road.ws.find(alias);
  if (area == nullptr) return 0;
  const int old = field_num(*area, "SMOFIN");
  const bool contracts = xbase::upper(alias) == "FNS";
  for (;;) {
    auto code = pick_insurer(road, old);
    if (!code) return old;
    if (contracts && *code == 0) {
      road.dialog.tell(std::string("Сообщение|Договор на финансирование ч/з Филиал не заводится"_cp));
      continue;
    }
    return *code;
  }
}

int GETSMOF(Road& road, std::string_view alias) {
  storage::WorkArea* area = road.ws.find(alias);
  if (area == nullptr) return kFormRefreshCode;
  const int code = GETSMO(road, alias);
  (void)area->put("SMOFIN", Value::number(code, 2, 0));
  if (xbase::upper(alias) == "FNS") {
    const int smo = field_num(*area, "SMO");
    if (smo != 0 && smo < road.settings.NLASTVIDSMP) (void)area->put("SMO", Value::number(code, 3, 0));
  }
  return kFormRefreshCode;
}

std::string say_smo_text(Road& road, int code, bool all_for_missing) {
  storage::WorkArea* smo = road.ws.find("SMO");
  std::optional<SmoRow> row;
  if (smo != nullptr && code != 0) {
    const std::uint32_t back = smo->recno();
    const int order = smo->order();
    auto r = read_smo(*smo, code);
    if (r.ok()) row = *r;
    (void)smo->set_order(order);
    (void)smo->go_to(back);
  }
  if (row) return xbase::padr(row->name, 40);
  return all_for_missing ? xbase::padr(std::string("Все СМО"_cp), 40) : std::string(40, ' ');
}

bool SAY_SMO(Road& road, int code, int row, int col, bool all_for_missing) {
  road.wm.say(row, col, say_smo_text(road, code, all_for_missing), sc::parse_color("GR+/*B"));
  return true;
}

}  // namespace lorgis::app
