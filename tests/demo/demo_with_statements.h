// The default installation as the set-up makes it, its statement rows
// imported from generated files, for the tests that read them.
#pragma once

#include <string>

#include "app/dictionary_tables.h"
#include "app/install.h"
#include "app/install_place.h"
#include "demo/demo_statements.h"

namespace lorgis::demo::testing {

inline Status make_demo_with_statements(const std::string& folder, int year = 2025, int month = 3) {
  app::InstallOptions o;
  o.folder = folder;
  o.dictionary_source = std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt";
  o.year = year;
  o.month = month;
  o.extra_content = [&o](const std::string& built) -> Status {
    auto defs = app::load_dictionary_source(o.dictionary_source);
    if (!defs.ok()) return defs.take_error();
    return import_demo_statements(built, *defs, o.year, o.month);
  };
  auto r = app::set_up_installation(o);
  if (!r.ok()) return r.take_error();
  return ok_status();
}

}  // namespace lorgis::demo::testing
