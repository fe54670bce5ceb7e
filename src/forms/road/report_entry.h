// The report engine over the program's road: the form dispatcher as the
// report dialog calls it, with a sink in the temporary folder whose views
// are chosen from a menu and shown in the program's text viewer, and the
// registration of the form builders this layer holds.
#pragma once

#include "app/login.h"
#include "app/named_routines.h"
#include "forms/road/report_dialog.h"
#include "forms/road/report_sink.h"

namespace lorgis::forms {

// The sink of a report run over the road: files in CPATHTMP, the views
// chosen from a centred menu and shown in the program's text viewer.
SinkServices road_sink_services(app::Road& road);

// MAKEDOC over the road's settings, tables and dialog. A form that fails
// tells the user why (the file it could not read is named).
MakeDoc road_makedoc(app::Road& road);

// Registers the report dialog GETTIME (app::kGetTime) over the road, with
// road_makedoc behind its "~Создание": the report keys of the lists reach
// it by name.
void register_report_dialog(app::NamedRoutines& routines, app::Road& road, DialogMemory* memory = nullptr);

// Registers the builders of the forms built so far (forms 1 and 2, and
// whatever the other form files register here).
void register_report_forms();

}  // namespace lorgis::forms
