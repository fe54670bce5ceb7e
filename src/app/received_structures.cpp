// The table of structure versions of the received files by report period.

#include "app/received_structures.h"

#include <iterator>

namespace lorgis::app {

namespace {

// The report periods from which each version holds, newest first.
struct VersionRow {
  std::string_view from;
  std::string_view entry;
};
constexpr VersionRow kVersions[] = {{"202501", "NATIV15"}, {"202308", "NATIV14"}, {"202307", "NATIV13"}, {"", "NATIV12"}};
constexpr std::string_view kCompanionFrom = "202501";

}  // namespace

std::string_view received_structure_entry(std::string_view period) {
  for (const VersionRow& r : kVersions)
    if (period >= r.from) return r.entry;
  return kVersions[std::size(kVersions) - 1].entry;
}

bool received_file_has_companion(std::string_view period) { return period >= kCompanionFrom; }

}  // namespace lorgis::app
