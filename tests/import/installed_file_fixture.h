// A default installation of January 2025 with one generated file of
// December 2024 in it: the ground of the tests that check whole files
// through the unattended import.
#pragma once

#include <cstdint>
#include <string>

#include "app/dictionary_tables.h"
#include "app/install.h"
#include "generator/installed_file.h"

namespace lorgis::import::fixtures {

// The plan's period and МО: December 2024, МО 101.
inline generator::FilePlan december_plan(generator::CareKind kind, std::uint32_t records, std::uint64_t seed) {
  generator::FilePlan plan;
  plan.period = "202412";
  plan.mo = 101;
  plan.kind = kind;
  plan.records = records;
  plan.seed = seed;
  return plan;
}

// Installs into `folder` and generates the planned file there.
inline Result<generator::GeneratedFile> install_with_file(const std::string& folder, const generator::FilePlan& plan) {
  app::InstallOptions o;
  o.folder = folder;
  o.dictionary_source = std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt";
  o.year = 2025;
  o.month = 1;
  LORGIS_TRY(app::create_default_installation(o));
  auto defs = app::load_dictionary_source(o.dictionary_source);
  if (!defs.ok()) return defs.take_error();
  return generator::generate_into_installation(folder, *defs, plan);
}

}  // namespace lorgis::import::fixtures
