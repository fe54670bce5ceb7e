// The state of one report run: made by the report dialog, completed by the
// form dispatcher, read by every form builder. Forms with members of their
// own (form 4's sheets and totals, form 6's coefficients by place, forms 9
// and 10's identification) keep them in structs of their own beside it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace lorgis::forms {

// A tariff-payment kind offered by the dialog: its label, code, and whether
// it can be chosen in the year of work.
struct PaymentKind {
  std::string label;
  int code = 0;
  bool enabled = true;
};

// One sheet of the report text: its lines, line 1 of sheet 1 the title.
using Sheet = std::vector<std::string>;

struct ReportContext {
  // The report text: the sheets forms 1, 2 and 4 append.
  std::vector<Sheet> ATEXT;
  // First and last month (1-12).
  int NBEG = 0, NEND = 0;
  // Financing insurer of form 7; 0 all.
  int NCODSMO = 0;
  // Identification reports are offered (2009-2011, forms 4, 6, 9, 10, 11).
  bool LIDENT = false;
  // Tariff-payment kind chosen and the menu of the kinds offered.
  int NVIDPF = 0;
  std::vector<PaymentKind> AVIDPF;
  // Population slots per month: [month - 1][0] the working-population
  // fields (names with "1"), [1] the plain ones; the slots visited run from
  // NPOP1 to NPOP2.
  std::array<std::array<bool, 2>, 12> APOP{};
  int NPOP1 = 2, NPOP2 = 2;
  // Financing key of the statement row and slot being summed, and the
  // financing filter over it.
  std::string NSMOFIN;
  std::function<bool(const std::string& smofin)> LFIN = [](const std::string&) { return true; };
  // The selection is the whole list of top-level territories.
  bool LTER = false;
};

// A new sheet at the end of the report text; returns it.
Sheet& new_sheet(ReportContext& r);

}  // namespace lorgis::forms
