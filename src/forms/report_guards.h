// Puts the tables a report reads back where the browsers expect them,
// however the report ends (done, no data, an error): LPU on the row the
// user had, in order 2 (the browser's order), the statements VED and PAR
// in order 1.
#pragma once

#include <cstdint>

#include "platform/result.h"
#include "storage/workspace.h"

namespace lorgis::forms {

class ReportTablesGuard {
 public:
  explicit ReportTablesGuard(storage::Workspace& ws);
  ~ReportTablesGuard() { (void)restore(); }
  ReportTablesGuard(const ReportTablesGuard&) = delete;
  ReportTablesGuard& operator=(const ReportTablesGuard&) = delete;

  // Restores now (the first failure is returned); the destructor then
  // does nothing.
  Status restore();

 private:
  storage::Workspace* ws_;
  std::uint32_t lpu_record_ = 0;
  bool had_lpu_ = false;
};

}  // namespace lorgis::forms
