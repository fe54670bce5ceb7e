// Small dialogs the editors share: a month and year form, the notice of
// rows left unchanged because another user held them, and the year of work.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/login.h"
#include "screen/input_form.h"
#include "screen/table_browser.h"

namespace lorgis::editors {

int year_of_work(const app::Road& road);

// The trimmed name of an МО (its code when it is not in LPU); the LPU
// record and order are kept.
std::string mo_name_of(app::Road& road, int mo);

// A month and year chosen in a form.
struct MonthYear {
  int month = 1;
  int year = 0;
  friend bool operator==(const MonthYear&, const MonthYear&) = default;
  bool operator<(const MonthYear& o) const { return year != o.year ? year < o.year : month < o.month; }
};

// The month drop-down of the twelve month names.
screen::GetMenu month_menu();

// Tells the user which rows stayed as they were ("what" + the list), when
// the list is not empty.
void tell_refused(app::Road& road, const std::string& what, const std::vector<std::string>& refused);

// The same for months that could not be saved.
void tell_refused_months(app::Road& road, const std::vector<int>& months);

// The column "Месяц" of a work copy of twelve months: the month name of
// its field MONTH, not editable.
screen::TabCol month_column(storage::WorkArea& copy, int width);

// A menu of the twelve month names at the centre, preselected on `first`;
// 0 when escaped.
int choose_month(app::Road& road, int first);

}  // namespace lorgis::editors
