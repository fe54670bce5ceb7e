// register_import_routines: LOADDATA entered in the program's registry of named
// routines.
#include "import/routines.h"

#include <string>

#include "import/driver/driver.h"

namespace lorgis::import {

void register_import_routines(app::NamedRoutines& routines) {
  routines.add_import(std::string(app::kLoadData), [](app::RoutineEnv& env, const app::ImportArgs& args) {
    ImportEnv import_env(env.settings, env.ws, env.dialog, env.settings.program_folder);
    import_env.console = env.console;
    DriverServices services;
    services.dictionary = env.dictionary;
    services.view = env.view;
    return LOADDATA(import_env, services, args);
  });
}

}  // namespace lorgis::import
