// Dispensary and preventive examination cases checked as a whole after the
// record loop (FCHECKDISP): a case (one GUID2) is a head record (COD_SPEC
// = DISP_SPEC) and its component records, one per examination or test.
// The case is checked against its examination plan DISPSPC (stages,
// mandatory examinations by age and sex, the share of the volume done),
// its dates, concluding doctor and tariffs, and its sum is split over the
// components (PCALSUMV2). Errors of a record go to list 1 and the register
// MEK with kind 2, corrections to list 3.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/error_list.h"
#include "import/kit/table_copy.h"
#include "import/passes/whole_file.h"
#include "xbase/value.h"

namespace lorgis::import {

// The reference tables of the dispensary check, copied once per import.
struct DispensaryTables {
  TableCopy DISPSPC;  // the examination plan, in its order 2 (DETAIL, TYP, PERIOD, MUST)
  DatedCopy TAR;      // tariffs, month-keyed on the key of their order 2
};

// Copies DISPSPC and TAR of the workspace (empty copies when not open).
Result<DispensaryTables> load_dispensary_tables(storage::Workspace& ws);

// One entry of the examination plan of a case.
struct PlanEntry {
  int special_id = 0;
  std::vector<int> codes;  // SPECIAL_ID and its alternatives OR_SPEC
  int must = 0;            // 1 mandatory
  bool concluding = false; // TERAP, or DETAIL 1 for type 10
  int found = 0;           // records of the case counted for it
  int stage = 0;
  double vol = 0;
  std::string kval;
};

// What PLIST_SPEC selects the entries by.
struct PlanQuery {
  int typ = 0, stage = 0, sex = 0;
  double age = 0;
  xbase::Date day;           // the head's DATE_VIPIS
  bool gastroscopy = true;   // tests by gastroscopy allowed
};

// PLIST_SPEC: appends the plan entries of the case's type for the stage:
// DETAIL 1, 2, 4 and within each first the mandatory rows, rows of PERIOD
// 0 fitting stage, sex and age and valid on the day, a specialty listed
// once for the stage.
void PLIST_SPEC(const TableCopy& plan, const KeyedCopy& DOC, const PlanQuery& q, std::vector<PlanEntry>& entries);

// FSEEKTARIF: the dispensary tariff row of the current record of SRC for
// the date (month-keyed on the specialty, MUT_FD, place and purpose);
// error 247 when there is none.
RowRef FSEEKTARIF(PassArgs& a, const DispensaryTables& t, ErrorList& errors, xbase::Date day);
// PDISPTARIF: the stated tariff of the current record against the row.
void PDISPTARIF(PassArgs& a, const DispensaryTables& t, ErrorList& errors, xbase::Date day,
                const std::string& extra = {});

// FERR0: the title of the current record of SRC in the dispensary section.
std::string FERR0(PassArgs& a);
// FERRDISP: the record's errors under its title (the section's heading
// before the first) and their MEK rows of kind 2 -> count + 1, the count
// unchanged when nothing was written, or -1 on a failed write.
long FERRDISP(PassArgs& a, const ErrorList& errors, long count);

// One record of a case as PCALSUMV2 splits the sum.
struct CaseSumRow {
  bool head = false;
  int p_otk = 0, disp_out = 0, detail = 0, deleted = 0;
  std::int64_t tarif = 0;  // kopecks
  double koeff = 0;
  // Written: SUMZAK, DISP_OPLAT, and for split components SUMV2, SUMP2.
  std::int64_t sumzak = 0, sumv2 = 0, sump2 = 0;
  int disp_oplat = 0;
  bool gets_sum = false, gets_share = false;
};
// PCALSUMV2: the case sum and its split over the components done.
void PCALSUMV2(std::vector<CaseSumRow>& rows, int typ, int stage);

// FCHECKDISP: every dispensary case of the file -> number of records with
// errors written, or -1 when a protocol write failed.
long FCHECKDISP(PassArgs& a, const DispensaryTables& t, long records);

}  // namespace lorgis::import
