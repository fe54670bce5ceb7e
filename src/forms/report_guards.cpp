/*
 * Saves the LPU record number on construction, then puts table orders and position back once,
 * going on past failures.
 */
#include "forms/report_guards.h"

namespace lorgis::forms {

ReportTablesGuard::ReportTablesGuard(storage::Workspace& ws) : ws_(&ws) {
  if (storage::WorkArea* lpu = ws.find("LPU")) {
    had_lpu_ = true;
    lpu_record_ = lpu->recno();
  }
}

Status ReportTablesGuard::restore() {
  if (ws_ == nullptr) return ok_status();
  storage::Workspace& ws = *ws_;
  // Cleared before the work, so a second call, such as the destructor's, returns ok at once.
  ws_ = nullptr;
  Status first;
  auto keep = [&first](Status s) {
    if (!s.ok() && first.ok()) first = std::move(s);
  };
  for (const char* alias : {"VED", "PAR"})
    if (storage::WorkArea* wa = ws.find(alias)) keep(wa->set_order(1));
  if (storage::WorkArea* lpu = ws.find("LPU"); lpu != nullptr && had_lpu_) {
    keep(lpu->set_order(2));
    keep(lpu->go_to(lpu_record_));
    ws.select("LPU");
  }
  return first;
}

}  // namespace lorgis::forms
