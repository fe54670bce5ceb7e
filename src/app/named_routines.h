// The registry of named routines: how the program's screens and the
// unattended run reach the layers above the main program (the import and
// the report forms) without an include that points up. The program
// registers the routines at start (app/main.cpp); a caller finds a routine
// by its name and calls it with the environment of the run. A name that was
// never registered finds nothing, and the caller skips the call.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_settings.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"

namespace lorgis::app {

class DataDictionary;

// What a routine reached by name works with: the run's settings, tables and
// dialog. The caller positions the tables as the routine expects (for the
// import: LPU on the МО, the year and month of work in the settings).
struct RoutineEnv {
  RoutineEnv(AppSettings& s, storage::Workspace& w, screen::UserDialog& d) : settings(s), ws(w), dialog(d) {}
  AppSettings& settings;
  storage::Workspace& ws;
  screen::UserDialog& dialog;
  DataDictionary* dictionary = nullptr;  // the project dictionary; none in some tests
  // A console line of the unattended run (code page 866); it also goes to
  // the dated log. Empty in the interactive run.
  std::function<void(std::string_view line)> console;
  // The text viewer: title, file, print format number, help topic.
  std::function<void(const std::string& title, const std::string& file, int print_format,
                     const std::string& help_topic)>
      view;
};

// The arguments of an import of one per-patient file.
struct ImportArgs {
  std::string file;                 // full path of the incoming file
  std::optional<std::string> mode;  // import mode; none in the interactive run
  int packet_kind = 1;              // 1 the МО's own records, 2 attached patients of other МО
  int insurer = 0;                  // insurer of a packet of kind 2
};

using ImportRoutine = std::function<bool(RoutineEnv& env, const ImportArgs& args)>;

// A report reached by name, for a report form number. It returns the
// report text (sheets of lines, line 1 of sheet 1 the title) when the
// caller shows it (forms 1 and 2); the other forms show their own output
// and return nothing.
using ReportText = std::vector<std::vector<std::string>>;
using ReportRoutine = std::function<ReportText(RoutineEnv& env, int form)>;

class NamedRoutines {
 public:
  // Registers (or replaces) the import routine of the name.
  void add_import(std::string name, ImportRoutine routine);
  // The routine of the name, or null when none is registered.
  const ImportRoutine* import(std::string_view name) const;
  // Registers (or replaces) the report routine of the name.
  void add_report(std::string name, ReportRoutine routine);
  const ReportRoutine* report(std::string_view name) const;
  void clear() {
    imports_.clear();
    reports_.clear();
  }

 private:
  std::map<std::string, ImportRoutine, std::less<>> imports_;
  std::map<std::string, ReportRoutine, std::less<>> reports_;
};

// The program's registry, filled once at start.
NamedRoutines& named_routines();

// The import driver's registered name.
inline constexpr std::string_view kLoadData = "LOADDATA";
// The report dialog's registered name (the report keys of the lists).
inline constexpr std::string_view kGetTime = "GETTIME";

}  // namespace lorgis::app
