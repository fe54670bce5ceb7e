// Generates a file into an installation after its reference rows, and the
// sample plan of a month.
#include "generator/installed_file.h"

#include "app/install.h"
#include "generator/reference_rows.h"
#include "text/cp866.h"

namespace lorgis::generator {

// The structures are looked up before the reference rows are installed, so a period without them
// fails with the installation untouched.
Result<GeneratedFile> generate_into_installation(const std::string& installation,
                                                 const std::vector<app::TableDef>& dictionary, const FilePlan& plan,
                                                 const std::string& folder) {
  auto structures = structures_from_dictionary(dictionary, plan.period);
  if (!structures.ok()) return structures.take_error();
  // The plan is copied because installing the rows fills in the fund holder mark and home region,
  // which the writer reads from the copy.
  FilePlan placed = plan;
  LORGIS_TRY(install_reference_rows(installation, plan, &placed.fund_holder, &placed.home_region));
  const std::string target = folder.empty() ? app::installation_settings(installation).CPATHIMP : folder;
  return write_patient_file(placed, *structures, target);
}

// Steps back to the month before the one given: 2025 and 1 give 202412, 2025 and 10 give 202509.
FilePlan sample_plan(int year, int month) {
  if (--month == 0) {
    month = 12;
    --year;
  }
  FilePlan s;
  s.period = std::to_string(year) + (month < 10 ? "0" : "") + std::to_string(month);
  s.mo = 101;
  s.kind = CareKind::kPolyclinic;
  s.records = 200;
  s.seed = 1;
  return s;
}

}  // namespace lorgis::generator
