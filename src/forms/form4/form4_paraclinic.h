// The paraclinic part of form 4: the examinations of the paraclinic
// statement table PAR of an МО and month, filtered as the run asks and
// handed slot by slot to the table that counts them (the paraclinic tables
// of kind 3, the volumes table of kind 13), and the paraclinic tables
// themselves: one table per examination purpose, its rows by speciality
// (or profile), five blocks of count, units and the two sums by where the
// examination was ordered, prices and the part paid over the base
// programme.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "forms/form4/form4_sections.h"
#include "forms/road/report_context.h"
#include "forms/rows/row_naming.h"
#include "platform/result.h"
#include "reports/column_set.h"

namespace lorgis::forms {

struct ReportRun;
class SlotReader;

// The run's choices the paraclinic rows are filtered by.
struct ParaclinicFilter {
  int VID = 3;
  int VIDOTH = 3, VIDSTAC = 0, VIDMZ = 0, VIDFIN = 3;
  int FELD = -1, VIDFMBA = 0, VIDCATEG = 0;
  int smo = 0;                      // insurer filter (0: all)
  int joined = 0;                   // the insurer joined to it in the volumes table (0: none)
  bool resubmitted_default = true;  // no "Да" to the resubmission question
};

// Whether a PAR row passes the filters that do not depend on the slot, and
// its sign (+1, or -1 for a resubmitted row leaving the above-order total).
std::optional<int> paraclinic_row_sign(storage::WorkArea& par, const ParaclinicFilter& f, int month, int NBEG,
                                       int NEND);

// One counted slot of a PAR row, with the row's sign: counts and units in
// hundredths, sums in kopecks.
struct ParaclinicValues {
  std::string purpose;  // two characters, "30" already turned into "90" where it counts so
  int stacionar = 0;    // 0 outpatient, 3 its day hospital, 1 round-the-clock, 2 its day hospital
  int over_base = 0;
  Hundredths n = 0;     // examinations (sessions, exchanges)
  Hundredths u = 0;     // units: exchange days for dialysis, else units of work
  Hundredths m = 0;     // sum without indexation
  Hundredths k = 0;     // sum with indexation
};

// SVOD4PAR: the PAR rows of the МО and month (one seek, one range scan),
// each slot that counts handed to `take` while PAR is on its row.
struct ParaclinicScan {
  ReportRun& run;
  storage::WorkArea& par;
  ParaclinicFilter filter;
  std::function<Status(const ParaclinicValues&)> take;
};
Status SVOD4PAR(ParaclinicScan& scan, int mo, int month);

// The financing key of a slot as form 4 counts it: in the volumes table a
// key of the insurer joined to the chosen one counts as the chosen one's
// (its first two characters replaced).
std::string joined_financing_key(const std::string& key, int vid, int smo, int joined);

// One purpose's table: its text and rows.
struct ParaclinicGroup {
  std::string text;
  SectionRows rows;
  Hundredths count = 0;  // net examinations of all rows
};
using ParaclinicGroups = std::map<std::string, ParaclinicGroup>;  // by purpose code

// Adds a slot's values to the block of its STACIONAR and to "Итого" (and,
// over the base programme, to the last two cells).
void add_paraclinic(SectionRow& row, const ParaclinicValues& v);

// The column set of a purpose's table; its type column drops under the flag
// "untyped".
reports::ColumnSet paraclinic_columns(const std::string& purpose);

// PCLINIC: the purposes' tables sorted by text, those without a net count
// left out, appended to the sheet; the widest first line.
Result<int> PCLINIC(Sheet& sheet, int width, const ParaclinicGroups& groups, const std::string& period,
                    reports::ReportProgress* progress = nullptr);

}  // namespace lorgis::forms
