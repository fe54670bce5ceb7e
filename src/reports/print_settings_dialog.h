// The dialog "Настройки печати": printer type, paper, orientation and
// margin, and for documents the box scheme, paging and spacing.
//
//   row 1..7  "~Тип принтера        " [EPSON... ]   (labels at column 1,
//             ...                                    inputs right after)
//   row 8     38 x "─"
//   row 9     button "Вы~xод" centred in 34 columns (saves)
#pragma once

#include "reports/print_settings.h"
#include "screen/read_loop.h"
#include "screen/shell.h"

namespace lorgis::reports {

// Runs the dialog on `format` and `printer_type`; false (and both left as
// they were) when the user escaped.
bool print_settings_dialog(screen::ReadSystem& rs, screen::Shell& shell, PrintFormat& format,
                           int& printer_type, bool document);

}  // namespace lorgis::reports
