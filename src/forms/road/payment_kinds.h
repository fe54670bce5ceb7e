// Tariff-payment kinds of the report dialog: the kinds offered for a kind
// of care and year (PVIDPF), the chosen one shown (SAYVIDPF) and picked
// from a pop-up menu (SETVIDPF).
#pragma once

#include <string>

#include "forms/road/report_context.h"
#include "screen/window.h"

namespace lorgis::forms {

// AVIDPF := the kinds of care kind `vid` in `year`; a chosen NVIDPF that is
// not among them becomes the code of the last one.
void PVIDPF(ReportContext& r, int vid, int year);

// The label of NVIDPF padded to 30 (blanks when it is not in the list).
std::string SAYVIDPF(const ReportContext& r);

// The pop-up menu of AVIDPF, starting on NVIDPF; the kind chosen becomes
// NVIDPF, Esc keeps it. Returns NVIDPF.
int SETVIDPF(screen::WindowManager& wm, ReportContext& r);

}  // namespace lorgis::forms
