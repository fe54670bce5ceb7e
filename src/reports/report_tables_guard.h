// A report reads whole tables, whatever the browser that started it
// shows. On the way in every open work area loses the scope and filter a
// browser left on it (the МО list scoped to its district, the statement
// view scoped to one МО, month, place and insurer), LPU takes order 2 (the
// МО tree by parent, on the user's row) and the statements VED and PAR
// order 1. On the way out, however the report ends (done, no data, an
// error), every area gets back exactly what it had: order, scope, filter
// and record; the area selected before is selected again. Areas are found
// again by alias, so one the report closed and opened anew (the statements
// of other territories) gets the browser's state back as well.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "storage/workspace.h"

namespace lorgis::reports {

class ReportTablesGuard {
 public:
  explicit ReportTablesGuard(storage::Workspace& ws);
  ~ReportTablesGuard() { (void)restore(); }
  ReportTablesGuard(const ReportTablesGuard&) = delete;
  ReportTablesGuard& operator=(const ReportTablesGuard&) = delete;

  // The first failure of the way in (an order that could not be set).
  const Status& status() const { return entered_; }

  // What the browser had set on an area: scope and filter (none when the
  // area was not open or had none).
  std::optional<std::string> scope_top(std::string_view alias) const;
  std::optional<std::string> scope_bottom(std::string_view alias) const;
  std::function<bool(storage::WorkArea&)> filter(std::string_view alias) const;

  // Restores now (the first failure is returned); the destructor then
  // does nothing.
  Status restore();

 private:
  struct Saved;
  const Saved* saved(std::string_view alias) const;
  struct Saved {
    std::string alias;
    int order = 0;
    std::optional<std::string> top, bottom;
    std::function<bool(storage::WorkArea&)> filter;
    std::uint32_t recno = 0;
  };
  storage::Workspace* ws_;
  int selected_ = 0;
  std::vector<Saved> saved_;
  Status entered_;
};

}  // namespace lorgis::reports
