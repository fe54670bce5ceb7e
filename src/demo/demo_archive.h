// The archived year of the default installation: a year of the old
// payment forms (forms 8 and 9 end in 2011, form 11 in 2012), whose files
// the import no longer takes. Its statement rows are written the way the
// import's aggregation wrote them then (one row per МО, month, place,
// purpose, insurer and specialty, the financing keys of the year's
// contracts, sums at the year's tariffs with the territory's coefficient),
// together with the plans and coefficients of the year, so that every form
// and certificate of those years can be tried on a new installation.
#pragma once

#include <string>
#include <vector>

#include "app/login.h"
#include "demo/demo_statements.h"
#include "generator/file_plan.h"
#include "platform/result.h"

namespace lorgis::demo {

inline constexpr int kArchivedYear = 2010;

// The МО and kinds of care of the archived year.
const std::vector<DemoFile>& archived_files();

// One plan per archived МО and kind, of January of the archived year: the
// reference rows a file of it needs (the year's tariffs and contracts) are
// those of these plans (generator::install_reference_rows).
std::vector<generator::FilePlan> archived_reference_plans();

// One statement row of the archive, before its financing keys and sums.
struct ArchivedRow {
  int mo = 0, month = 0;
  generator::CareKind kind{};
  int place = 0;
  std::string purpose;  // code page 866, two characters
  int insurer = 0;
  int specialty = 0;
  int visits = 0;     // visits, treated patients, examinations
  int bed_days = 0;   // stays
  double units = 0;   // dental units of labour
  double tariff = 0;  // per visit, bed day, examination or unit
};
// Every row of the archive, month by month.
std::vector<ArchivedRow> archived_rows();

// Writes the archived year into the installation whose tables `road` has
// open (after start-up, the reference rows of archived_reference_plans()
// in place): its year tables, created, with the rows; the month plans and
// the yearly plans; the coefficients of its months. The year tables are
// closed afterwards.
Status write_archived_year(app::Road& road);

}  // namespace lorgis::demo
