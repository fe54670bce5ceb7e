// The items of the plan menu by year and the menu that opens their editors.

#include "app/audit_stamp.h"
#include "editors/editor_forms.h"
#include "editors/licence_screen.h"
#include "editors/plan_screens.h"
#include "screen/menu.h"
#include "text/cp866.h"

namespace lorgis::editors {

namespace {

using lorgis::text::str;

// The order number of the withheld sums in the captions of 2015-2019 and later.
std::string order_number(int year) { return year < 2019 ? "230" : "36"; }

}  // namespace

// Builds the menu for the year of work once, then loops: each pass shows the menu, takes a choice
// and runs the matching editor, until PMENU returns 0. The item numbers join the two halves, since
// the number given to an item here is the one run_plan_menu switches on. The year decides captions
// and enabled flags only, so a number keeps its meaning in every year.
std::vector<PlanMenuItem> plan_menu_items(int year) {
  const std::string licence = str(" Разрешенные коды тарифов для оплаты МП в соотв. с ТС и лицензией"_cp);
  const std::string sums = str(" Мес.суммы по СМО и филиалу(аванс,долг,ВККМП,нецел.исп.ср-в,ФСС...)"_cp);
  // No item is left out for a year, only switched off by its third value. With 2014, items 3, 6
  // and 8 are on while 16 and 17 are off; with 2018, 16 and 17 are on and 3, 6 and 8 are off.
  std::vector<PlanMenuItem> items = {
      {1, str("Пол-ка. Плановые ср/месячные показатели"_cp), year <= 2009},
      {2, str("Пол-ка. Мес.план-задания,норматив по УЕТ и удел.вес проф.осмотров"_cp), year <= 2012},
      {3, str("Пол-ка."_cp) + sums, year < 2015},
      {4, "", true},
      {5, str("Стац-р. Мес.план-задания и федер.норматив по пролеч.больным"_cp), year <= 2011},
      {6, str("Стац-р."_cp) + sums, year < 2015},
      {7, "", true},
      {8, str("СкорПом. Мес.суммы по СМО и филиалу(ВККМП,нецел.исп.ср-в,ФСС...)"_cp), year >= 2013 && year <= 2014},
      {9, "", true},
      {10, str("Др.финансирование(снятие):ДШО,мун.здравпункты,параклиника,реэкспертиза"_cp), year <= 2012},
      {11, "", true},
      {12, str("Пол-ка."_cp) + licence, true},
      {13, str("Стац-р."_cp) + licence, true},
      {14, str("Пар-ка."_cp) + licence, true},
      {15, "", true},
      {16,
       year < 2020 ? str("МП(кроме паракл.) с 2015г. Снятие по пр.№"_cp) + order_number(year) +
                         str(" по СМО и долг пред.периода ФД"_cp)
                   : str("МП(c паракл.) с 2020г. Снятие по пр.№36 по СМО и долг пред.периода ФД"_cp),
       year >= 2015},
      {17, str("Параклиника с 2015г.       Снятие по пр.№"_cp) + order_number(year) + str(" по СМО"_cp),
       year >= 2015 && year <= 2019},
  };
  return items;
}

void run_plan_menu(app::Road& road) {
  const int year = year_of_work(road);
  std::vector<screen::MenuItem> menu;
  for (const PlanMenuItem& i : plan_menu_items(year))
    menu.push_back(i.caption.empty() ? screen::MenuItem::line()
                                     : screen::MenuItem::item(i.caption, i.number, i.enabled));
  // Holds the number of the last choice, which PMENU gets on the next pass; the first pass starts
  // from item 1.
  int last = 1;
  for (;;) {
    const int choice = screen::PMENU(road.wm, std::nullopt, std::nullopt, menu, last, screen::PAL_MENU,
                                     screen::WPOS_CENTER);
    if (choice == 0) return;
    last = choice;
    switch (choice) {
      case 1: VIEWPLANY(road); break;
      case 2: VIEWPLANM(road, 0); break;
      case 5: VIEWPLANM(road, 1); break;
      case 10: VIEWOTHER(road); break;
      case 12:
      case 13:
      case 14: {
        // The month offered first is the one before the current month: March gives 2, January
        // wraps to 12. A 0 from choose_month opens nothing and leads back to the menu.
        const int now = app::stamp_now().date.month();
        const int month = choose_month(road, now == 1 ? 12 : now - 1);
        // Items 12, 13 and 14 become the licence kinds 0, 1 and 2, so these three numbers must
        // stay consecutive and in this order.
        if (month != 0) VIEWLICENZ(road, choice - 12, month);
        break;
      }
      default:
        // Items 3, 6, 8, 16 and 17 have no case of their own and end here; without a hook set, the
        // choice does nothing.
        if (road.hooks.withheld_sums) road.hooks.withheld_sums(choice);
        break;
    }
  }
}

}  // namespace lorgis::editors
