// Saving the order, scope, filter and record of every open area before a report
// and restoring them after it.

#include "reports/report_tables_guard.h"

#include "text/cp866.h"

namespace lorgis::reports {

namespace {

// The work areas a run may have open (the runtime's count).
constexpr int kMaxAreas = 250;

// The order a report finds an area in: LPU by parent, the statements by
// МО, month and place; every other area keeps the order it has.
int report_order(const std::string& alias, int current) {
  const std::string a = text::upper(alias);
  if (a == "LPU") return 2;
  if (a == "VED" || a == "PAR") return 1;
  return current;
}

}  // namespace

ReportTablesGuard::ReportTablesGuard(storage::Workspace& ws) : ws_(&ws), selected_(ws.selected()) {
  for (int n = 1; n <= kMaxAreas; ++n) {
    storage::WorkArea* a = ws.area(n);
    if (a == nullptr) continue;
    Saved s{a->alias(), a->order(), a->scope_top(), a->scope_bottom(), a->filter(), a->recno()};
    saved_.push_back(std::move(s));
    a->set_scope(std::nullopt);
    a->set_filter({});
    const int order = report_order(a->alias(), a->order());
    if (order != a->order() && order <= a->index_count()) {
      Status st = a->set_order(order);
      if (!st.ok() && entered_.ok()) entered_ = std::move(st);
    }
  }
}

const ReportTablesGuard::Saved* ReportTablesGuard::saved(std::string_view alias) const {
  const std::string a = text::upper(alias);
  for (const Saved& s : saved_)
    if (text::upper(s.alias) == a) return &s;
  return nullptr;
}

std::optional<std::string> ReportTablesGuard::scope_top(std::string_view alias) const {
  const Saved* s = saved(alias);
  return s != nullptr ? s->top : std::nullopt;
}

std::optional<std::string> ReportTablesGuard::scope_bottom(std::string_view alias) const {
  const Saved* s = saved(alias);
  return s != nullptr ? s->bottom : std::nullopt;
}

std::function<bool(storage::WorkArea&)> ReportTablesGuard::filter(std::string_view alias) const {
  const Saved* s = saved(alias);
  return s != nullptr ? s->filter : nullptr;
}

Status ReportTablesGuard::restore() {
  if (ws_ == nullptr) return ok_status();
  storage::Workspace& ws = *ws_;
  ws_ = nullptr;
  Status first;
  auto keep = [&first](Status s) {
    if (!s.ok() && first.ok()) first = std::move(s);
  };
  for (Saved& s : saved_) {
    storage::WorkArea* a = ws.find(s.alias);
    if (a == nullptr) continue;
    if (s.order <= a->index_count()) keep(a->set_order(s.order));
    a->set_scope_top(std::move(s.top));
    a->set_scope_bottom(std::move(s.bottom));
    a->set_filter(std::move(s.filter));
    keep(a->go_to(s.recno));
  }
  saved_.clear();
  ws.select(selected_);
  return first;
}

}  // namespace lorgis::reports
