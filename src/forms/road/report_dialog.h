// GETTIME: the report parameter dialog every report key of the territory
// and МО lists opens. It loads the operator's last choices of the form and
// year, shows the fields of the form (dialog_fields.h), runs the form
// dispatcher on "~Создание", writes the choices back however the form was
// left, and returns the report text.
#pragma once

#include <functional>

#include "app/login.h"
#include "forms/road/report_choices.h"
#include "forms/road/report_context.h"
#include "forms/average_cost/doctor_picker.h"

namespace lorgis::forms {

// The form dispatcher as the dialog calls it: the run's context (the months
// chosen), the form number and the choices.
using MakeDoc = std::function<void(ReportContext& r, int form, const ReportChoices& c)>;

// What the dialog keeps from one run to the next: the current speciality of
// form 2 and the speciality picker's search.
struct DialogMemory {
  int speciality = 1;
  SpecialtySearch search;
};
DialogMemory& dialog_memory();

struct DialogEnv {
  MakeDoc makedoc;
  std::function<int()> month_now;  // today's month (tests fix it); empty: the clock's
  DialogMemory* memory = nullptr;  // empty: dialog_memory()
};

// GETTIME(nForm): LPU is on the highlighted browser row (order 2).
std::vector<Sheet> GETTIME(app::Road& road, int form, const DialogEnv& env);

}  // namespace lorgis::forms
