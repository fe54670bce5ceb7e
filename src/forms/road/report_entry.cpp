// The report engine over the program's road: the dispatcher as the dialog
// calls it, its sink and viewer, and the registration of the builders.
#include "forms/road/report_entry.h"

#include "app/insurer_picker.h"
#include "forms/average_cost/average_cost.h"
#include "forms/form4/form4.h"
#include "forms/form6/form6_run.h"
#include "forms/road/form_dispatch.h"
#include "forms/form7_12/forms_7_12.h"
#include "reports/report_progress_window.h"
#include "screen/color.h"
#include "screen/console_out.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

// Forms 2, 4 and 6 list the МО they walk in their own colour; the colour
// of before comes back however the form ends.
class FormColour {
 public:
  // The members are initialised in the order they are declared, so old_ holds the colour of before
  // by the time the body may change it.
  FormColour(screen::WindowManager& wm, int form) : wm_(wm), old_(wm.color()), set_(form == 2 || form == 4 || form == 6) {
    if (set_) wm_.set_color(screen::parse_color("*W/B+"));
  }
  // The destructor runs on a normal end and on an exception alike. For forms that set no colour it
  // restores nothing either, so a colour changed meanwhile stays.
  ~FormColour() {
    if (set_) wm_.set_color(old_);
  }
  FormColour(const FormColour&) = delete;
  FormColour& operator=(const FormColour&) = delete;

 private:
  screen::WindowManager& wm_;
  screen::Attr old_;
  bool set_;
};

}  // namespace

// The closures keep a reference to the road, so the road must outlive the sink that takes these
// services.
SinkServices road_sink_services(app::Road& road) {
  SinkServices services;
  services.folder = road.settings.CPATHTMP;
  services.menu = [&road](const std::vector<std::string>& titles) {
    std::vector<screen::MenuItem> items;
    // Items are numbered from 1, the numbering ReportSink::show expects: it takes 3 as the third
    // view and 0 as leaving the menu.
    int n = 0;
    for (const std::string& t : titles) items.push_back(screen::MenuItem::item(t, ++n));
    return screen::PMENU(road.wm, std::nullopt, std::nullopt, items);
  };
  services.view = [&road](const std::string& title, const std::string& file, int print_format) {
    // Without a VIEWDOC hook nothing is shown and the run goes on as if the view had been closed.
    if (road.hooks.VIEWDOC) road.hooks.VIEWDOC(title, file, 0, print_format);
  };
  return services;
}

MakeDoc road_makedoc(app::Road& road) {
  return [&road](ReportContext& r, int form, const ReportChoices& c) {
    // The sink is declared first and so destroyed last. Its files stay on disk while the builder
    // shows them and are deleted when this call ends, after a possible error message.
    ReportSink sink(road_sink_services(road));
    ReportRun run(road.settings, road.ws, road.dialog, r, sink);
    run.progress = [&road](std::string_view line) { screen::QOUT(road.wm, xbase::left(line, 48)); };
    reports::WindowReportProgress window(road.wm);
    // The run holds a plain pointer to the window, which therefore has to stay in scope until
    // MAKEDOC has returned.
    run.table_progress = &window;
    run.pick_insurer = [&road] { return app::pick_insurer(road, 0); };
    // A waiting key other than Esc gives false, and the work goes on.
    run.escape_pressed = [&road] { return road.wm.screen().read_key(0) == screen::K_ESC; };
    run.double_beep = [&road] { road.wm.screen().double_beep(); };
    // The inner lambda closes the scope of the colour before the status is looked at, so an error
    // of form 2, 4 or 6 is told in the former colour.
    Status s = [&] {
      FormColour colour(road.wm, form);
      return MAKEDOC(run, form, c);
    }();
    if (!s.ok()) road.dialog.tell(std::string("Сообщение|"_cp) + s.error().describe());
  };
}

void register_report_dialog(app::NamedRoutines& routines, app::Road& road, DialogMemory* memory) {
  // The registered routine keeps a reference to the road and the bare memory pointer, so both must
  // live as long as the routine can be called.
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
  register_form4();
  register_form6();
}

}  // namespace lorgis::forms
