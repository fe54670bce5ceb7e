// Record identifiers and the links between records. Every record has its
// GUID1; GUID2 names the main record of its case (appeal summary,
// dispensary head, the bed that closes a stay, a dialysis case), GUID3 the
// hospital bed a dialysis service or an additional-payment bed belongs to.
//
//   PCHGUID1    the form of GUID1 (738, 734)
//   PCHGUID2    the case link (1444, 875, 879, 889, 924, 892, 878, 887,
//               886, 1205, 873, 874, 876, 1206)
//   PCHGUID3    the bed link, read against the stay history's bed rows,
//               the stay's dialysis services and the bed groups of the
//               stay split (1235, 1188, 1236, 1189 ... 2130, 1204, 1193 ...)
//   PDEFSPEC1   the specialty of a case's summary record copied to the
//               records of the case (SPEC1_V, SPEC1_T)
//
// A link is followed by a seek on the GUID1 order of the working copy, the
// records of a case through the in-memory case order (stay_orders.h);
// both put the working copy back on the record under check.
#pragma once

#include <optional>

#include "import/check_kit.h"

namespace lorgis::import {

// The form of GUID1.
Status PCHGUID1(CheckArgs& a);
// The case link GUID2 against the record it names.
Status PCHGUID2(CheckArgs& a);
// The bed link GUID3 against the beds and dialysis services of the stay.
Status PCHGUID3(CheckArgs& a);
// The specialty of a case's summary record copied to the records of the case.
Status PDEFSPEC1(CheckArgs& a);
// The loop step: PDEFSPEC1 for a place 1 dialysis case and, before the report
// period 202211, for the summary record of an appeal.
Status case_specialty(CheckArgs& a);

// The error codes of a bed group of the stay split: for the bed that
// carries GUID3 and for the bed it names. Groups 4 and 9 and unknown
// groups have none.
struct BedGroupCodes {
  int own = 0, referenced = 0;
};
std::optional<BedGroupCodes> bed_group_codes(int group, const std::string& report_period);

// The record with this GUID1 (as stored) on the GUID1 order: its record
// number, 0 when the file has none. The working copy is put back.
Result<std::uint32_t> record_of_guid1(RecordView& rec, const std::string& guid1);

}  // namespace lorgis::import
