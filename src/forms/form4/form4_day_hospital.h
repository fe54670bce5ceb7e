// The day-care sections of form 4: the polyclinic day hospital (place 6),
// dialysis at outpatient and day-hospital places, and the day stay at the
// round-the-clock hospital. Each is a column set, a routing of a valued
// row to its cells and the printing of the finished rows.
#pragma once

#include <string>

#include "forms/form4/form4_hospital.h"
#include "forms/form4/form4_sections.h"
#include "forms/road/report_context.h"
#include "platform/result.h"
#include "reports/column_set.h"

namespace lorgis::forms {

// The values of a counted day-care row and slot, with the row's sign, in
// hundredths: cases n, days d, statistical days ds, services s and their
// sum v, sums m and k without and with indexation. In the hospital day
// stay d holds the number treated and n the days.
struct DayValues {
  Hundredths n = 0, d = 0, ds = 0, s = 0, v = 0, m = 0, k = 0;
};

// Polyclinic day hospital: purpose "Д" to the day part, "Н" to the home
// part, every row to the totals part; rows above the base programme
// (OVER_BASE 9, 10, 12 with purpose "Д") also to the last block.
void add_polyclinic_day(SectionRow& row, const std::string& purpose, int over_base, const DayValues& v);

// Hospital day stay. With VIDSTAC 3 the services are not added to their
// column and count in the footer in place of the days; above-base rows
// (OVER_BASE 4 outside service rows, 10 or 12) go to the last block when
// extra financing is included.
void add_hospital_day(SectionRow& row, int over_base, int detail, const DayValues& v, bool extra_fin, int vidstac,
                      HospitalTotals& t);

// Where a dialysis row comes from.
enum class DialysisMode { kOutpatient = 1, kPolyclinicDay = 2, kHospitalDay = 3 };
// Cases (the treated count at the hospital), services and their sum.
void add_dialysis(SectionRow& row, DialysisMode mode, const DayValues& v);

// Day hospitals of all types (kind 15), one list for the polyclinic and the
// hospital: the polyclinic's day ("Д") and home ("Н") parts, the hospital's
// day stay, every row in the totals part and its services; rows above the
// base programme also to the last block.
void add_all_day_hospital(SectionRow& row, bool hospital, const std::string& purpose, int over_base, int detail,
                          const DayValues& v);
// Dialysis of kind 15: the polyclinic's to its part, the hospital's to its
// part, both to the totals.
void add_all_day_dialysis(SectionRow& row, bool hospital, const DayValues& v);

const reports::ColumnSet& polyclinic_day_columns();  // POLSTAC
const reports::ColumnSet& hospital_day_columns();    // STACDS
const reports::ColumnSet& dialysis_columns();        // POLDIAL
const reports::ColumnSet& all_day_columns();         // DS_ALL
const reports::ColumnSet& all_day_dialysis_columns();  // DS_ALLDIAL

// POLSTAC: the table " |Стационар в поликлинике"; nothing without rows.
// Returns the larger of `width` and the table's first line.
Result<int> POLSTAC(Sheet& sheet, int width, const SectionRows& rows, const HospitalPrint& p);
// POLDIAL: the table " |Диализ в АПП" or " |Диализ в ДС"; its detail rows
// print as text. Nothing without rows.
Result<int> POLDIAL(Sheet& sheet, int width, const SectionRows& rows, DialysisMode mode, int profil,
                    const std::string& period);
// STACDS: the table " |Стационар дневного пребывания", then the day-stay
// dialysis table when it has rows.
Result<int> STACDS(Sheet& sheet, const SectionRows& rows, const HospitalPrint& p, const SectionRows& dialysis);

// DS_ALL: the table of all day hospitals (no title), then DS_ALLDIAL when
// the dialysis list has rows. Returns the larger of `width` and the
// tables' first lines.
Result<int> DS_ALL(Sheet& sheet, int width, const SectionRows& rows, const HospitalPrint& p,
                   const SectionRows& dialysis);
// DS_ALLDIAL: the table " |Диализ в ДС" of both places; its detail rows
// print as text. Nothing without rows.
Result<int> DS_ALLDIAL(Sheet& sheet, int width, const SectionRows& rows, int profil, const std::string& period);

}  // namespace lorgis::forms
