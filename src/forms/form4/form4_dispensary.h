// The dispensarisation tables of form 4: dispensarisation (kind 11) and
// medical examinations (kind 12), in fixed rows by kind of examination and
// stage, optionally with the specialists' rows of each kind and stage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forms/form4/form4_sections.h"
#include "forms/road/report_context.h"
#include "platform/result.h"
#include "reports/column_set.h"

namespace lorgis::forms {

class SlotReader;

// A row of the tables: a fixed row or a specialist row.
struct DispRow {
  std::string name;
  std::string type;      // "взр", "дет" or ""
  int percent = 0;       // payment percent (0: none)
  Hundredths cases = 0;  // case records
  Hundredths visits = 0; // components, studies
  std::int64_t sum = 0;  // kopecks
  bool detail = false;   // printed as text, left out of the totals line
  int kind = 0;          // DISP_TYP (0: all kinds of the children's examinations)
  int stage = 0;         // DISP_LEVEL (0: every stage)
  bool students = false; // full-time students only
  int column = 0;        // 0 fixed rows, 1 specialists counted as cases, 2 as visits
  bool children = false;
  bool paid_apart = false;
  bool fixed = false;
};

// The rows of one run: the fixed rows first filled by PFILLVED11 or
// PFILLVED12, the specialist rows as they come.
struct DispTables {
  std::vector<DispRow> fixed;
  std::vector<DispRow> specialists;
};

// PFILLVED11: the fixed rows of dispensarisation, each kind's total row
// first.
std::vector<DispRow> PFILLVED11();
// PFILLVED12: the fixed rows of the medical examinations, the same way.
std::vector<DispRow> PFILLVED12();
// The fixed rows of the kind: medical examinations (12) or dispensarisation.
std::vector<DispRow> dispensary_fixed_rows(int vid);

// Whether a kind of examination (DISP_TYP) belongs to the table of the
// report kind (11 or 12).
bool dispensary_kind_of(int vid, int disp_typ);

// What a counted statement row and population slot brings: counts and
// sums carry the row's sign.
struct DispFacts {
  int disp_typ = 0, stage = 0, oplat = 0, detail = 0;
  bool students = false;        // PENS "S"
  Hundredths count = 0;         // the slot's VISIT
  std::int64_t sum = 0;         // SUM_K (kind 12 under VIDTAR 4 with SUM_SNGL), kopecks
  std::int64_t case_sum = 0;    // SUMV2, the whole case
};
// Reads them from the reader's current row.
DispFacts dispensary_facts(const SlotReader& r, int slot, int sign, int vid, int vidtar);

// The run's choices the tables depend on.
struct DispChoices {
  int vid = 11;
  bool specialists = false;  // specialist examinations shown
  bool studies = false;      // studies shown too
};

// Whether the row gets a specialist row (and so needs its key).
bool dispensary_specialist_wanted(const DispChoices& c, const DispFacts& f);

// ITOGIDISP: adds a row to its fixed rows and, when wanted, to its
// specialist rows under `specialist` (the row's name, type and percent).
void ITOGIDISP(DispTables& t, const DispChoices& c, const DispFacts& f, const SectionKey* specialist);

// FSORTDISP: the print order of the rows of a kind (stable).
void FSORTDISP(int vid, std::vector<DispRow>& rows);

// The column set of both kinds (the name column is captioned by the run).
const reports::ColumnSet& dispensary_columns();

// PRINTDISP: the table (nothing when no fixed row has cases and no
// specialist row is shown), appended to the sheet; the widest first line.
Result<int> PRINTDISP(Sheet& sheet, int width, const DispTables& t, int vid, bool specialists,
                      reports::ReportProgress* progress = nullptr);

}  // namespace lorgis::forms
