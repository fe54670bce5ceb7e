// The month menu, the notice of refused rows and the year of work shared by the editors.

#include "editors/editor_forms.h"

#include <cstdlib>

#include "app/lookup_fields.h"
#include "app/reference_lookups.h"
#include "app/statement_views.h"
#include "screen/menu.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::editors {

// The setting is text. One that is empty or does not begin with a number gives the year 0.
int year_of_work(const app::Road& road) { return std::atoi(road.settings.CFILEYEAR.c_str()); }

std::string mo_name_of(app::Road& road, int mo) {
  storage::WorkArea* lpu = road.ws.find("LPU");
  if (lpu == nullptr) return std::to_string(mo);
  // The lookup moves the record and may change the order of the shared LPU area, in which a list
  // may be standing. Both are noted here and put back, the order first, before the name is
  // returned.
  const std::uint32_t back = lpu->recno();
  const int order = lpu->order();
  auto name = app::SEEKLPU(*lpu, mo);
  (void)lpu->set_order(order);
  (void)lpu->go_to(back);
  return name.ok() ? std::string(xbase::alltrim(*name)) : std::to_string(mo);
}

screen::GetMenu month_menu() {
  screen::GetMenu m;
  m.width = 9;
  for (int n = 1; n <= 12; ++n) {
    // Values and captions are paired by position, so choosing the third name puts the number 3
    // into the variable bound to the field.
    m.values.push_back(xbase::Value::number(n, 2, 0));
    m.captions.push_back(app::month_name(n));
  }
  return m;
}

void tell_refused(app::Road& road, const std::string& what, const std::vector<std::string>& refused) {
  if (refused.empty()) return;
  std::string list;
  for (const std::string& r : refused) list += (list.empty() ? "" : ", ") + r;
  road.dialog.tell(std::string("Сообщение|Данные захвачены другим пользователем !|"_cp) + what + "|" + list);
}

void tell_refused_months(app::Road& road, const std::vector<int>& months) {
  std::vector<std::string> names;
  for (int m : months) names.push_back(app::month_name(m));
  tell_refused(road, std::string("Не сохранены месяцы:"_cp), names);
}

screen::TabCol month_column(storage::WorkArea& copy, int width) {
  screen::TabCol c;
  // The name is read from whichever row is current when the browser draws. The column keeps a
  // reference to the work area and so must not outlive it.
  c.get = [&copy] { return xbase::Value(app::month_name(app::field_num(copy, "MONTH"))); };
  c.width = width;
  c.header = std::string("Месяц"_cp);
  c.editable = [] { return false; };
  return c;
}

int choose_month(app::Road& road, int first) {
  std::vector<screen::MenuItem> items;
  // Each item carries its month number as its result, so the caller gets 1 to 12 and needs no
  // conversion.
  for (int n = 1; n <= 12; ++n) items.push_back(screen::MenuItem::item(app::month_name(n), n));
  return screen::PMENU(road.wm, std::nullopt, std::nullopt, items, first, screen::PAL_MENU, screen::WPOS_CENTER);
}

}  // namespace lorgis::editors
