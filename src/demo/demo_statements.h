// The statement rows of the default installation, made the way the fund
// makes them: per-patient files of the region's МО, generated for every
// month of the previous year and of this year up to the last month, each
// taken in and accepted by the unattended import. What a newcomer sees in
// the statement views, the reception journal and the export folder is what
// the import produces.
#pragma once

#include <string>
#include <vector>

#include "app/dictionary_source.h"
#include "generator/file_plan.h"
#include "platform/result.h"

namespace lorgis::demo {

// The patients are insured with the region's working insurers.
const std::vector<generator::Insurer>& demo_insurers();

// The files one month of the demo region gets: the МО and its kind of care.
struct DemoFile {
  int mo;
  generator::CareKind kind;
};
const std::vector<DemoFile>& demo_files();
// The files only the recent months get (see is_recent_month).
const std::vector<DemoFile>& recent_demo_files();
// Whether the month `y`/`m` is a recent one of an installation made in
// `year`/`month`: a month of this year before `month`, or, in January, the
// last month of the previous year.
bool is_recent_month(int year, int month, int y, int m);

// The plans of the demo files for an installation made in `year`/`month`:
// every month of the previous year, this year's months before `month`;
// the recent months also get the recent files.
std::vector<generator::FilePlan> demo_plans(int year, int month);

// Fills the installation's error dictionary (demo_error_texts.h), then
// generates the demo files into `installation` (with the reference rows
// they need) and imports and accepts each of them, as the unattended run
// does, dated the 15th of `year`/`month`. A file that is not accepted is an
// Error quoting the run's lines. Afterwards the import folder holds none of
// them and the temporary folder REPORT/ is empty; the accepted files lie in
// the export folder, as after any acceptance. Last, the archived year is
// written (demo_archive.h).
Status import_demo_statements(const std::string& installation, const std::vector<app::TableDef>& dictionary,
                              int year, int month);

}  // namespace lorgis::demo
