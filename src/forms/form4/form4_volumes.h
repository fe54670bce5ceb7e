// The volumes table of form 4 ("Объемы МП"): the volumes of care of every
// kind in natural units (visits, treated patients, examinations, calls) in
// thirteen fixed rows, the last repeating the paraclinic rows.
#pragma once

#include <array>
#include <string>

#include "forms/form4/form4_sections.h"
#include "forms/road/report_context.h"
#include "platform/result.h"
#include "reports/column_set.h"

namespace lorgis::forms {

inline constexpr int kVolumeRows = 13;
inline constexpr int kVolumeColumns = 17;  // column 1 the name, 17 the row's total

// The rows with their cells (hundredths), by row and column number (from 1).
struct VolumeTable {
  std::array<std::array<Hundredths, kVolumeColumns + 1>, kVolumeRows + 1> cells{};
  void add(int row, int col, Hundredths v);
};

// PFILLVED13: the names of the fixed rows, in order.
const std::array<std::string, kVolumeRows>& PFILLVED13();

// The paraclinic cell of a purpose and the ordering department (STACIONAR)
// in the year; {0, 0} when it has none (such examinations stay out).
struct VolumeCell {
  int row = 0, col = 0;
};
VolumeCell paraclinic_volume_cell(const std::string& purpose, int stacionar, int year);
// Adds a paraclinic count to its cell and to the same column of row 13.
void add_paraclinic_volume(VolumeTable& t, const std::string& purpose, int stacionar, int year, Hundredths n);

// The cell of a counted outpatient row; {0, 0} for none. Episode records
// never count.
struct OutpatientVolumeFacts {
  int place = 0;
  std::string purpose;  // one character
  int obr_vis = 0, disp_typ = 0, detail = 0;
};
VolumeCell outpatient_volume_cell(const OutpatientVolumeFacts& f);
// The cell of a counted in-patient row and whether it counts patients
// (the bed-days field) rather than the count.
struct InpatientVolumeCell {
  VolumeCell cell;
  bool patients = false;
};
InpatientVolumeCell inpatient_volume_cell(int place, const std::string& purpose);
// Ambulance calls.
inline constexpr VolumeCell kAmbulanceVolumeCell{12, 16};

// The column set of the year.
const reports::ColumnSet& volume_columns(int year);

// VOLUMES: the table (nothing unless some row has a total), appended to
// the sheet; the widest first line.
Result<int> VOLUMES(Sheet& sheet, int width, const VolumeTable& t, int year,
                    reports::ReportProgress* progress = nullptr);

}  // namespace lorgis::forms
