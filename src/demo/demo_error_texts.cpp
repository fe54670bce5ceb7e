// Fills the installation's error dictionary with a row for every import error
// code it still lacks.
#include "demo/demo_error_texts.h"

#include <set>

#include "app/dictionary.h"
#include "app/install.h"
#include "expr/memvars.h"
#include "import/error_list.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::demo {

namespace {

// The codes the table already has a row for.
Result<std::set<int>> present_codes(storage::WorkArea& err) {
  std::set<int> present;
  LORGIS_TRY(err.go_top());
  while (!err.eof()) {
    auto npp = err.get("NPP");
    if (!npp.ok()) return npp.take_error();
    present.insert(static_cast<int>(npp->num()));
    LORGIS_TRY(err.skip());
  }
  return present;
}

// The new record's lock outlives the commit and is let go by unlock_all in add_missing_rows, after
// the last row. A failed step returns at once, leaving the fields after it unset.
Status add_row(storage::WorkArea& err, int code) {
  LORGIS_TRY(err.append());
  LORGIS_TRY(err.put("NPP", xbase::Value(code)));
  LORGIS_TRY(err.put("NAME", xbase::Value(demo_error_text(code))));
  LORGIS_TRY(err.put("MEK_ID", xbase::Value(kDemoSanction)));
  // The first day of kArchivedYear, so the months of the archived year are covered as well.
  LORGIS_TRY(err.put("DATE_BEG", xbase::Value(xbase::Date::from_ymd(2010, 1, 1))));
  return err.commit();
}

Status add_missing_rows(storage::Workspace& ws, const std::string& installation) {
  storage::WorkArea* err = ws.find("ERR_NAT");
  if (err == nullptr) return make_error(ErrorKind::kNotFound, "the installation has no table ERR_NAT", installation);
  auto present = present_codes(*err);
  if (!present.ok()) return present.take_error();
  for (const import::ErrorCodeRow& row : import::error_codes())
    if (present->insert(row.code).second) LORGIS_TRY(add_row(*err, row.code));
  return err->unlock_all();
}

}  // namespace

// A code that is not in the import's table, or has no description there, keeps the bare text
// without the colon.
std::string demo_error_text(int code) {
  std::string text = import::unknown_code_text(code);
  const import::ErrorCodeRow* row = import::find_error_code(code);
  if (row != nullptr && !row->what.empty()) text += ": " + std::string(row->what);
  return text;
}

Status write_demo_error_texts(const std::string& installation) {
  std::string root = installation;
  // An empty path stays empty; adding the slash would turn it into the root folder.
  if (!root.empty() && root.back() != '/') root += '/';
  app::AppSettings settings = app::installation_settings(root);
  expr::MemvarTable memvars;
  app::publish_folders(settings, memvars);
  storage::Workspace ws(&memvars);
  screen::RecordingDialog dialog;
  app::DataDictionary dictionary(settings, ws, memvars, dialog, root);
  if (!dictionary.OPENFILES())
    return make_error(ErrorKind::kOpen, "the tables of the installation could not be opened", installation,
                      "error texts");
  Status s = add_missing_rows(ws, installation);
  // The tables are closed even when adding rows failed; that first error is returned, and a
  // closing error only if the rows went in.
  Status c = ws.close_all();
  return s.ok() ? c : s;
}

}  // namespace lorgis::demo
