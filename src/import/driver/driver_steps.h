// The driver's steps, in the order LOADDATA runs them (see driver.h). Each
// returns false when the run ends there; the caller then leaves through
// the clean-up.
#pragma once

#include "import/driver/driver.h"

namespace lorgis::import::driver_steps {

bool open_error_file(DriverRun& run);              // 1
bool refuse_inter_territorial(DriverRun& run);     // 1, 2
void choose_kind(DriverRun& run);                  // 3
bool refusals(DriverRun& run);                     // 4
bool read_structures(DriverRun& run);              // 5 (and the X-file's of 11)
bool open_file(DriverRun& run);                    // 6
// Opens a received file (or X-file) exclusively under the alias; false
// after telling why it cannot be taken (a link, damage, a lying count).
bool open_received(DriverRun& run, const std::string& path, std::string_view alias);
void origin_flags(DriverRun& run);                 // 7
bool check_file(DriverRun& run, const DriverStages& stages);   // 8, 9
bool working_copies(DriverRun& run, const DriverStages& stages);  // 10, 11
bool create_lists(DriverRun& run);                 // 12
bool per_file_tables(DriverRun& run, const DriverStages& stages);  // 13
bool reference_sets(DriverRun& run, const DriverStages& stages);   // 14
bool checks(DriverRun& run, const DriverStages& stages);           // 15, 16
bool sums_pass(DriverRun& run, const DriverStages& stages);        // 17, 18
bool saving_pass(DriverRun& run, const DriverStages& stages);      // 19
void statements(DriverRun& run, const DriverStages& stages);       // 20
void offer_lists(DriverRun& run);                  // 21
void verdict(DriverRun& run);                      // 22
void acceptance(DriverRun& run, const DriverStages& stages);       // 23

// The file passed: records were accepted and, when some were rejected,
// the mode is not "1", every rejected record is a DELETED-5 record and no
// error named DELETED or a sanction field.
bool file_passed(const ImportCounters& counts, bool mode_one);

}  // namespace lorgis::import::driver_steps
