// lorgis: the statement system of the regional medical-insurance fund.
//
// The shell sets the screen up and runs the main routine; start-up reads
// the settings and opens every table. The login and the year loop follow
// start-up, or, when the first word is "A", the unattended import run,
// which needs no terminal: its screen is a headless one and its lines go
// to standard output and the dated log.
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/help_window.h"
#include "app/named_routines.h"
#include "app/run_console.h"
#include "app/startup.h"
#include "app/unattended_run.h"
#include "app/year_menu.h"
#include "editors/editor_hooks.h"
#include "certificates/form9/form9.h"
#include "certificates/form10/form10.h"
#include "certificates/form11/form11.h"
#include "certificates/form8/form8.h"
#include "forms/average_cost/average_cost_view.h"
#include "forms/month_report/month_report.h"
#include "forms/road/report_entry.h"
#include "expr/memvars.h"
#include "import/routines.h"
#include "platform/terminal_headless.h"
#include "platform/workstation.h"
#include "reports/file_chooser.h"
#include "reports/print_settings_dialog.h"
#include "reports/print_settings_hook.h"
#include "reports/report_progress_window.h"
#include "reports/text_viewer.h"
#include "screen/calculator.h"
#include "screen/error_handler.h"
#include "screen/keys.h"
#include "screen/palette.h"
#include "screen/read_loop.h"
#include "screen/shell.h"
#include "screen/user_dialog.h"
#include "screen/window.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace {

using namespace lorgis;

// The error handler's copy of its log for the standard error stream: kept
// until the terminal is given back, where the user can read it.
std::ostringstream g_error_copy;

// The first word after the switch group selects the unattended run.
bool unattended_words(const std::vector<std::string>& args) {
  std::string line;
  for (const auto& a : args) line += (line.empty() ? "" : " ") + a;
  const std::string rest = screen::find_switch_group(line).rest;
  const std::size_t begin = rest.find_first_not_of(' ');
  if (begin == std::string::npos) return false;
  const std::size_t end = rest.find(' ', begin);
  return app::read_words({rest.substr(begin, end == std::string::npos ? std::string::npos : end - begin)}).auto_run;
}

std::tm local_now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

void main_routine(screen::Shell& shell, screen::WindowManager& wm, const std::vector<std::string>& words) {
  screen::ScreenSettings& ss = shell.settings();
  // The unattended run never waits for a key: its messages are console
  // lines of the dated log in the run's temporary folder.
  const bool unattended = app::read_words(words).auto_run;
  screen::ScreenDialog screen_dialog(wm);
  app::RunConsole console(
      unattended ? app::dated_log_path(app::FFULLPATH("REPORT", ss.PCEXEPATH), local_now()) : std::string());
  app::ConsoleDialog console_dialog(console);
  screen::UserDialog& dialog = unattended ? static_cast<screen::UserDialog&>(console_dialog)
                                          : static_cast<screen::UserDialog&>(screen_dialog);
  app::AppSettings settings;
  expr::MemvarTable memvars;
  storage::Workspace workspace(&memvars);
  // The shell's start-up hides deleted records for the whole run: the
  // statement rows an acceptance replaced are gone from every view and
  // report.
  workspace.settings().deleted = true;
  app::Startup startup(settings, ss, workspace, memvars, dialog, platform::workstation_settings(ss.PCEXEPATH),
                       ss.PCEXEPATH);
  screen::ErrorHandlerEnv error_env(wm);
  error_env.shell = &shell;
  error_env.err = &g_error_copy;
  error_env.unattended = unattended;
  startup.dictionary().open_error = [&error_env](const Error& e) {
    return screen::TARVOERROR(error_env, screen::error_record(e)) == screen::ErrorAnswer::kRetry;
  };
  // The creation window of the dictionary: the last lines printed, scrolled.
  int creation_window = -1;
  std::vector<std::pair<std::string, int>> creation_lines;
  app::DataDictionary& dd = startup.dictionary();
  dd.window_open = [&] {
    if (unattended) return;
    screen::WinElem e;
    e.height = 18;
    e.width = 72;
    e.title = std::string("Создание файлов по проекту"_cp);
    e.frame = true;
    e.shadow = true;
    creation_window = wm.XPWOPEN(e);
    creation_lines.clear();
    shell.screen().refresh();
  };
  dd.print_role = [&](std::string_view line, int role) {
    if (creation_window < 0) return;
    creation_lines.emplace_back(std::string(line), role);
    int rows = wm.out_rows();
    if (static_cast<int>(creation_lines.size()) > rows) creation_lines.erase(creation_lines.begin());
    wm.clear();
    for (int i = 0; i < static_cast<int>(creation_lines.size()); ++i) {
      const auto& [text, r] = creation_lines[static_cast<std::size_t>(i)];
      if (r > 0)
        wm.say(i, 0, text, wm.role(r));
      else
        wm.say(i, 0, text);
    }
    shell.screen().refresh();
  };
  dd.pause = [&] {
    if (creation_window >= 0) std::this_thread::sleep_for(std::chrono::seconds(1));
  };
  dd.window_close = [&] {
    if (creation_window < 0) return;
    (void)wm.XPWCLOSE();
    creation_window = -1;
    shell.screen().refresh();
  };
  startup.dictionary().tone = [&shell](int frequency, double duration) { shell.SOUND(frequency, duration); };
  // The print-settings callback of every report (BSETPRN).
  app::RetryEnv retry{workspace, dialog, {}};
  screen::ReadSystem print_reads(wm);
  reports::WindowReportProgress print_progress(wm);
  reports::PrintSettingsServices print_services;
  print_services.retry = &retry;
  print_services.unattended = unattended;
  if (!unattended) {
    print_services.progress = &print_progress;
    print_services.edit = [&](reports::PrintFormat& format, int& type, bool document) {
      return reports::print_settings_dialog(print_reads, shell, format, type, document);
    };
  }
  startup.print_settings = reports::make_bsetprn(std::move(print_services));
  // Alt+C ends the program wherever it waits for a key.
  if (!unattended) startup.enable_break_key = [&shell] { shell.enable_break_key(); };
  startup.show_title = [&](const std::string& version) {
    screen::Screen& scr = shell.screen();
    screen::DisplayBatch batch(scr);
    scr.put(0, 0, xbase::padc(std::string("Лоргис"_cp), ss.PNCOLS), screen::role_attr(ss, 2, 1));
    scr.put(0, 2, "v." + version, screen::role_attr(ss, 2, 19));
  };
  if (startup.MAIN_(words) == app::Startup::Outcome::kQuit) {
    (void)workspace.close_all();
    shell.PQUIT();
  }

  app::Road road(settings, wm, workspace, dialog);
  road.dictionary = &startup.dictionary();
  if (settings.LAUTO) {
    app::UnattendedRun run(road, console, startup.words);
    run.startup = &startup;
    (void)app::run_unattended(run);
    (void)workspace.close_all();
    return;
  }
  // The file chooser and the text viewer of the screens: the import of the
  // statement views (F7) chooses its file and shows its protocols and
  // statements with them.
  reports::ChooserContext chooser{wm, shell, settings.platform.drives};
  reports::ViewerContext viewer{wm, shell, print_reads, settings.platform.printers, settings};
  road.hooks.PFILEMAN = [&chooser](const std::string& mask, const std::string& folder) {
    return reports::PFILEMAN(chooser, mask, folder);
  };
  // A report of a form is made by the viewer's create callback through the
  // report dialog; only the file it wrote is deleted afterwards.
  road.hooks.VIEWDOC = [&viewer, &settings, &workspace, &dialog](const std::string& title, const std::string& file,
                                                                 int form, int print_format) {
    const app::ReportRoutine* gettime = app::named_routines().report(app::kGetTime);
    if (form <= 0 || gettime == nullptr) {
      reports::VIEWDOC(viewer, title, file, {}, reports::bsetprn(settings), print_format);
      return;
    }
    forms::AverageCostView v;
    v.folder = settings.CPATHTMP;
    v.make_text = [&](int f) {
      app::RoutineEnv env(settings, workspace, dialog);
      return (*gettime)(env, f);
    };
    v.view = [&](const std::string& t, const std::string& path, reports::CreateDocument create, int format) {
      reports::VIEWDOC(viewer, t, path, std::move(create), reports::bsetprn(settings), format);
    };
    forms::view_average_cost(v, form, title);
  };
  // The report dialog the report keys of the lists open.
  forms::register_report_dialog(app::named_routines(), road);
  // The editors the МО and territory lists open.
  editors::install_editor_hooks(road);
  // F8 of the statement views: the МО month report.
  forms::month_report::install_month_report(road);
  // The login and the year loop.
  road.shell = &shell;
  road.browser_env.shell = &shell;
  road.browser_env.workspace = &workspace;
  app::main_road(road, startup);
  (void)workspace.close_all();
}

}  // namespace

int main(int argc, char** argv) {
  lorgis::import::register_import_routines(lorgis::app::named_routines());
  lorgis::forms::register_report_forms();
  lorgis::certificates::register_form_9();
  lorgis::certificates::register_form_10();
  lorgis::certificates::register_form_8();
  lorgis::certificates::register_form_11();
  lorgis::screen::ScreenSettings settings;
  lorgis::screen::ShellStart start;
  for (int i = 1; i < argc; ++i) start.args.push_back(lorgis::text::from_utf8(argv[i]));
  // The shell makes the window system over its desktop and closes the
  // windows at exit as the stored switches say.
  std::optional<lorgis::screen::WindowManager> windows;
  lorgis::screen::connect_windows(start.hooks, windows);
  // The calculator of every screen, its state kept per user.
  std::unique_ptr<lorgis::screen::Calculator> calculator;
  // F1: the help window on the installation's help file.
  lorgis::screen::Shell* running_shell = nullptr;
  std::optional<lorgis::app::HelpEnv> help;
  start.help = [&] {
    if (!windows) return;
    if (!help) help.emplace(*windows, running_shell, settings.PCEXEPATH);
    help->shell = running_shell;
    lorgis::app::HELP_(*help);
  };
  // The unattended run is started by a scheduler without a terminal.
  lorgis::platform::HeadlessTerminal no_terminal(settings.PNROWS, settings.PNCOLS);
  if (unattended_words(start.args)) start.terminal = &no_terminal;
  else lorgis::screen::connect_calculator(start.hooks, windows, calculator, {});
  int code = lorgis::screen::XPMAIN(
      [&windows, &running_shell](lorgis::screen::Shell& shell, const std::vector<std::string>& words) {
        running_shell = &shell;
        main_routine(shell, *windows, words);
      },
      std::move(start), settings);
  calculator.reset();
  help.reset();
  windows.reset();
  if (!g_error_copy.str().empty()) std::fprintf(stderr, "%s\n", lorgis::text::to_utf8(g_error_copy.str()).c_str());
  return code;
}
