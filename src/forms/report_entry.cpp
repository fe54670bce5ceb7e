/*
 * Connects the report code to the program. The report routine registered here runs the choice
 * dialog and hands it a document maker; for each report that maker builds a new sink and run, then
 * passes them to MAKEDOC. A failed status ends as a message in the dialog. The stored lambdas keep
 * the Road by reference and the memory by pointer, so both must outlive the registration.
 */
#include "forms/report_entry.h"

#include "forms/average_cost.h"
#include "forms/form_dispatch.h"
#include "forms/forms_7_12.h"
#include "screen/menu.h"
#include "text/cp866.h"

namespace lorgis::forms {

MakeDoc road_makedoc(app::Road& road) {
  return [&road](ReportContext& r, int form, const ReportChoices& c) {
    SinkServices services;
    services.folder = road.settings.CPATHTMP;
    services.menu = [&road](const std::vector<std::string>& titles) {
      std::vector<screen::MenuItem> items;
      int n = 0;
      // Items are numbered from 1 in the order of the titles.
      for (const std::string& t : titles) items.push_back(screen::MenuItem::item(t, ++n));
      return screen::PMENU(road.wm, std::nullopt, std::nullopt, items);
    };
    services.view = [&road](const std::string& title, const std::string& file, int print_format) {
      if (road.hooks.VIEWDOC) road.hooks.VIEWDOC(title, file, 0, print_format);
    };
    ReportSink sink(std::move(services));
    ReportRun run(road.settings, road.ws, road.dialog, r, sink);
    Status s = MAKEDOC(run, form, c);
    if (!s.ok()) road.dialog.tell(std::string("Сообщение|"_cp) + s.error().describe());
  };
}

void register_report_dialog(app::NamedRoutines& routines, app::Road& road, DialogMemory* memory) {
  routines.add_report(std::string(app::kGetTime), [&road, memory](app::RoutineEnv&, int form) {
    DialogEnv env;
    env.makedoc = road_makedoc(road);
    env.memory = memory;
    return GETTIME(road, form, env);
  });
}

void register_report_forms() {
  register_average_cost();
  register_forms_7_and_12();
}

}  // namespace lorgis::forms
