// The statement work area of a report: the year's statement table (POPENVED)
// or the other-territory table of the year (POPENEXT), and the switch back.
#include "forms/rows/statement_source.h"

#include <string>

#include "app/year_menu.h"
#include "text/cp866.h"

namespace lorgis::forms {

namespace {

Status open_statement_table(storage::Workspace& ws, const app::AppSettings& settings, screen::UserDialog& dialog,
                            std::string_view alias, const std::string& name) {
  // Remembered before the opening, which may change the selection, and put back on both the failed
  // and the normal way out.
  const int selected = ws.selected();
  auto area = app::open_shared_table(ws, alias, settings.CPATHDAT, name);
  if (!area.ok()) {
    ws.select(selected);
    dialog.tell(std::string("Сообщение|Невозможен коллективный доступ к файлу|"_cp) + settings.CPATHDAT + name);
    return area.take_error();
  }
  Status s = app::attach_year_indexes(**area, settings.CPATHDAT, name);
  // Relations are set only under the alias VED and only once the indexes are attached; a table
  // under another alias gets its indexes alone. CFILEYEAR must begin with digits for stoi.
  if (s.ok() && alias == "VED") app::relate_statement_rows(ws, alias, std::stoi(settings.CFILEYEAR));
  ws.select(selected);
  return s;
}

}  // namespace

Status POPENVED(storage::Workspace& ws, const app::AppSettings& settings, screen::UserDialog& dialog) {
  return open_statement_table(ws, settings, dialog, "VED", "ved" + settings.CFILEYEAR);
}

Status POPENEXT(storage::Workspace& ws, const app::AppSettings& settings, screen::UserDialog& dialog,
                std::string_view alias) {
  return open_statement_table(ws, settings, dialog, alias, "ext" + settings.CFILEYEAR);
}

Status StatementSource::use_other_territories() {
  // Set before the opening, since a failed one can leave VED closed and restore() must still bring
  // the year's table back.
  switched_ = true;
  return POPENEXT(ws_, settings_, dialog_);
}

Status StatementSource::restore() {
  if (!switched_) return ok_status();
  // Cleared first, so after a failed reopening the destructor does not try again and repeat the
  // message.
  switched_ = false;
  return POPENVED(ws_, settings_, dialog_);
}

}  // namespace lorgis::forms
