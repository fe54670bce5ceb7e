// Form 11, "Справка об оплате стоматологии" (working years before 2013):
// per МО or territory the planned and actual dental work in conventional
// units of labour (УЕТ), the statement sum, the deduction for work above
// the quarter's plan and the sum paid. FSPRAVSTOM makes the dental row of
// one МО, month and data pass; SVOD11 adds them up and shows one view.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/app_settings.h"
#include "certificates/engine/amounts.h"
#include "certificates/engine/certificate_rules.h"
#include "forms/road/report_run.h"
#include "reports/column_set.h"
#include "storage/workspace.h"

namespace lorgis::certificates {

// The dental row: slot 1 the name; 2 planned УЕТ, 3 actual УЕТ, 4 УЕТ above
// the quarter's plan, 5 statement sum, 6 deduction, 7 sum paid.
struct DentalRow {
  std::string name;
  std::array<Fixed, 8> slot{};  // 2..7 used
  Fixed& operator[](int k) { return slot[static_cast<std::size_t>(k)]; }
  Fixed operator[](int k) const { return slot[static_cast<std::size_t>(k)]; }
};

// What FSPRAVSTOM reads: VED (order 3; the June 2006 table when open),
// PLANM; DEFMASTER and FINLPU; the МО read under two numbers.
struct DentalEnv {
  storage::Workspace& ws;
  const app::AppSettings& settings;
  const CertificateRules& rules;
  std::function<bool(int mo, int month)> financed;
  std::function<bool(int mo, const std::string& period, int kind)> fund_holder;
};

// FSPRAVSTOM(data pass 1 care of the period, 2 care of earlier periods;
// МО, name, month): the dental row, nothing when the МО has neither a plan
// nor a dental row with a sum. Every table keeps its order and position.
Result<std::optional<DentalRow>> FSPRAVSTOM(const DentalEnv& env, int pass, int mo, const std::string& name,
                                            int month);

// The printed layout (print format 1301); column 1 is captioned by the view.
reports::ColumnSet form11_columns();

struct Form11Choices {
  int quarter = 0, typ = 0, vidoth = 1;
};

// SVOD11: runs form 11 for the report's months and selection and writes
// its view.
Status SVOD11(forms::ReportRun& run, const Form11Choices& c);

// Registers SVOD11 with the form dispatcher.
void register_form_11();

}  // namespace lorgis::certificates
