// The statement work area VED of a report: the year's statement table, or
// for reports on patients of other territories the other-territory table
// of the same year (same layout, opened under the same alias). Both live in
// CPATHDAT and are named after CFILEYEAR, the year of the opened tables.
//
// A report that switches the area must switch it back on every way out;
// StatementSource does that in its destructor, so a builder only asks for
// the other table and reads VED.
#pragma once

#include <string_view>

#include "app/app_settings.h"
#include "platform/result.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"

namespace lorgis::forms {

// POPENVED: closes VED and opens the year's statement table ("ved" + year)
// under VED, shared and writable, with its four indexes (order 1
// controlling) and the relations of the year (DOC, PURP, TAR). A table
// another station holds exclusively: the message naming the file, and the
// error; VED is then closed.
Status POPENVED(storage::Workspace& ws, const app::AppSettings& settings, screen::UserDialog& dialog);

// POPENEXT: opens the other-territory table ("ext" + year) under `alias`
// the same way; under VED the year's table is closed first and the
// relations are set. The selected work area stays selected.
Status POPENEXT(storage::Workspace& ws, const app::AppSettings& settings, screen::UserDialog& dialog,
                std::string_view alias = "VED");

class StatementSource {
 public:
  StatementSource(storage::Workspace& ws, const app::AppSettings& settings, screen::UserDialog& dialog)
      : ws_(ws), settings_(settings), dialog_(dialog) {}
  ~StatementSource() { (void)restore(); }
  StatementSource(const StatementSource&) = delete;
  StatementSource& operator=(const StatementSource&) = delete;

  // Switches VED to the other-territory table. On failure (message shown)
  // the report must end without reading VED; the year's table comes back
  // when the source is restored or destroyed.
  Status use_other_territories();
  bool switched() const { return switched_; }
  // The statement area, null when none is open.
  storage::WorkArea* rows() const { return ws_.find("VED"); }

  // Puts the year's table back when it was switched (done once).
  Status restore();

 private:
  storage::Workspace& ws_;
  const app::AppSettings& settings_;
  screen::UserDialog& dialog_;
  bool switched_ = false;
};

}  // namespace lorgis::forms
