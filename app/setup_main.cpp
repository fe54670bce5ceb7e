// lorgis-setup: creates the default installation the program runs on.
//
//   lorgis-setup [folder] [--dictionary FILE]
//
// folder: the installation folder to create (default $LORGIS_HOME, else
// ./install). FILE: the dictionary source (default the repository's
// data/dictionary.txt). The installation is built beside the folder and
// moved into place whole; a folder that already holds files is completed,
// never overwritten. A new installation gets its statement rows by importing
// and accepting generated per-patient files of its МО for every month up to
// the last one, an archived year of the old payment forms written as the
// import wrote it then, and a generated file of the last month in its
// import folder, with the reference rows it needs.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/dictionary_tables.h"
#include "app/install_place.h"
#include "demo/demo_statements.h"
#include "generator/installed_file.h"
#include "text/cp866.h"

#ifndef LORGIS_DICTIONARY_SOURCE
#define LORGIS_DICTIONARY_SOURCE "data/dictionary.txt"
#endif

namespace {

std::string utf8(const std::string& cp866) { return lorgis::text::to_utf8(cp866); }

int report(const lorgis::app::SetupResult& r, const std::string& folder, const std::string& sample) {
  using lorgis::app::SetupOutcome;
  switch (r.outcome) {
    case SetupOutcome::kCreated:
      std::printf("lorgis-setup: installation created in %s\n", folder.c_str());
      if (!sample.empty()) std::printf("lorgis-setup: sample per-patient file %s\n", utf8(sample).c_str());
      break;
    case SetupOutcome::kCompleted:
      std::printf("lorgis-setup: the installation in %s was incomplete; added or rebuilt:\n", folder.c_str());
      for (const std::string& f : r.added) std::printf("  %s\n", utf8(f).c_str());
      break;
    case SetupOutcome::kWhole:
      std::printf("lorgis-setup: %s already holds a whole installation; nothing changed\n", folder.c_str());
      break;
  }
  for (const std::string& f : r.damaged)
    std::fprintf(stderr,
                 "lorgis-setup: %s/%s holds records but cannot be read; it was left as it is. "
                 "Repair it or move it away, then run lorgis-setup again.\n",
                 folder.c_str(), utf8(f).c_str());
  return r.damaged.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  lorgis::app::InstallOptions o;
  o.dictionary_source = LORGIS_DICTIONARY_SOURCE;
  o.help_source = LORGIS_HELP_SOURCE;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dictionary" && i + 1 < argc) {
      o.dictionary_source = argv[++i];
    } else if (a == "-h" || a == "--help") {
      std::puts("usage: lorgis-setup [folder] [--dictionary FILE]");
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "lorgis-setup: unknown option %s\n", a.c_str());
      return 2;
    } else {
      o.folder = a;
    }
  }
  if (o.folder.empty()) {
    const char* home = std::getenv("LORGIS_HOME");
    o.folder = home != nullptr && *home != '\0' ? home : "install";
  }
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  o.year = tm.tm_year + 1900;
  o.month = tm.tm_mon + 1;
  // The imported months and the sample file are made in the installation
  // while it is built, so that they are in place together with everything
  // else.
  std::string sample;
  o.extra_content = [&](const std::string& built) -> lorgis::Status {
    auto defs = lorgis::app::load_dictionary_source(o.dictionary_source);
    if (!defs.ok()) return defs.take_error();
    LORGIS_TRY(lorgis::demo::import_demo_statements(built, *defs, o.year, o.month));
    auto file = lorgis::generator::generate_into_installation(
        built, *defs, lorgis::generator::sample_plan(o.year, o.month));
    if (!file.ok()) return file.take_error();
    sample = file->native_path.rfind(built, 0) == 0 ? o.folder + file->native_path.substr(built.size())
                                                    : file->native_path;
    return lorgis::ok_status();
  };
  auto r = lorgis::app::set_up_installation(o);
  if (!r.ok()) {
    std::fprintf(stderr, "lorgis-setup: %s\n", utf8(r.error().message).c_str());
    return 1;
  }
  return report(*r, o.folder, sample);
}
