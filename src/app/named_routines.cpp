// Registering and finding the named import and report routines.

#include "app/named_routines.h"

#include <utility>

namespace lorgis::app {

void NamedRoutines::add_import(std::string name, ImportRoutine routine) {
  imports_.insert_or_assign(std::move(name), std::move(routine));
}

const ImportRoutine* NamedRoutines::import(std::string_view name) const {
  auto it = imports_.find(name);
  return it == imports_.end() || !it->second ? nullptr : &it->second;
}

void NamedRoutines::add_report(std::string name, ReportRoutine routine) {
  reports_.insert_or_assign(std::move(name), std::move(routine));
}

const ReportRoutine* NamedRoutines::report(std::string_view name) const {
  auto it = reports_.find(name);
  return it == reports_.end() || !it->second ? nullptr : &it->second;
}

NamedRoutines& named_routines() {
  static NamedRoutines registry;
  return registry;
}

}  // namespace lorgis::app
