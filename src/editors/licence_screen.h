// The permitted tariff codes of the current МO for one month and kind of
// care: VIEWLICENZ, its keys EDITTDOC (order, registers, search) and the
// tick switch EDITST / SAYST.
#pragma once

#include <string>
#include <vector>

#include "app/login.h"

namespace lorgis::editors {

// SAYST: label 1 when the logical field is true, else label 2 (missing
// labels: "Да" and "Нет").
std::string SAYST(storage::WorkArea& area, std::string_view field, const std::vector<std::string>& labels = {});
// EDITST: switches the logical field under a record lock; false (with the
// message) when the lock fails.
bool EDITST(app::Road& road, storage::WorkArea& area, std::string_view field);

// Whether the tick of column 1 or 2 of the current TDOC row may be switched
// in the month (rights level, special tariffs, interval dates).
bool licence_tick_switchable(app::Road& road, storage::WorkArea& view, int kind, int column, int year, int month);

// VIEWLICENZ for the МО the LPU area stands on.
void VIEWLICENZ(app::Road& road, int nKind, int nMonth);

}  // namespace lorgis::editors
