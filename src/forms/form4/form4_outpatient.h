// The outpatient sections of form 4: outpatient care (places 1 and 2),
// dental care (place 7), dialysis and the modernisation programme. Each
// section is a column set (captions varying by period and by the run's
// conditions as rules of the one set), a routing of a valued statement row
// to the cells of its row, and the printing of the finished rows.
#pragma once

#include <string>
#include <vector>

#include "forms/form4/form4_columns.h"
#include "forms/form4/form4_sections.h"
#include "forms/road/report_context.h"
#include "platform/result.h"
#include "reports/column_set.h"

namespace lorgis::forms {

// What the routing reads of a statement row and its speciality.
struct StatementFacts {
  int place = 0;
  std::string purpose;  // one character: "Л", "П", "Д", "Н", "К"
  int obr_vis = 0;      // 1: an episode record
  int detail = 0;
  int disp_typ = 0;
  std::string kval;
  int over_base = 0;
  int ksg_sluch = 0;
  int hmp_id = 0;
  // Tags of the speciality's PARAM_EX, as the driver found them.
  bool reabil2 = false;      // "REABIL=2"
  bool covid = false;        // "DS1_ITOG=U07.1"
  bool dn2 = false;          // "DN=2"
  bool school_diab = false;  // "SCHOOL_DIAB=1"
  bool episode() const { return obr_vis == 1; }
  bool dispensary_case() const { return disp_typ != 0 && detail == 0; }
};

// The values of a counted row and slot, already with the row's sign, in
// hundredths: count, services, units of work, sum without and with
// indexation, extra financing, services sum.
struct RowValues {
  Hundredths n = 0, s = 0, u = 0, m = 0, k = 0, x = 0, v = 0;
};

const reports::ColumnSet& outpatient_care_columns();  // POLAPMP
const reports::ColumnSet& dental_columns();           // POLSTOM

// The feldsher flag of the outpatient care key: places 1-2 with KVAL "Ф".
std::string feldsher_key(const StatementFacts& f);

// Adds the row's values to the cells of its outpatient-care row.
void add_outpatient_care(SectionRow& row, const StatementFacts& f, const RowValues& v);
// Adds the row's values to the cells of its dental row.
void add_dental(SectionRow& row, const StatementFacts& f, const RowValues& v);

// The keys of the rows in print order: upper-case name padded to 50, the
// type (unless with_type is off) and STR(percent, 2).
std::vector<SectionKey> print_order(const SectionRows& rows, bool with_type);

// The generator rows of the section in print order.
std::vector<reports::Row> section_rows(const reports::ColumnSet& set, const SectionRows& rows, bool with_type);

// POLAPMP: the tables " |Общий" (all rows) and " |Фельдшера" (feldsher
// rows), each merged by name, type and percent; appended to the sheet,
// returning the widest first line. No rows: nothing.
Result<int> POLAPMP(Sheet& sheet, int width, const SectionRows& rows, int profil, const std::string& period,
                    reports::ReportProgress* progress = nullptr);
// POLSTOM: the table " |Стоматология по УЕТ".
Result<int> POLSTOM(Sheet& sheet, int width, const SectionRows& rows, int profil, const std::string& period,
                    reports::ReportProgress* progress = nullptr);

}  // namespace lorgis::forms
