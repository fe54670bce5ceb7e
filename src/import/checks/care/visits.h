// Visits and appeals of polyclinic files: the planned next visit, the
// appeal against its visits, the appeal kind and the visit dates.
//
//   FVISIT_NXT    the planned next visit of a record (visits.cpp)
//   PDEFVISOBR    an appeal's summary record against its visits, read once
//                 through the case order; writes CNT_VISIT (appeal_visits.cpp)
//   PCHOBR_VIS, PCHVISIT_NXT, CHVISIT_DATE   one record's fields
//                 (visit_checks.cpp)
#pragma once

#include "import/check_kit.h"
#include "import/kit/record_view.h"
#include "platform/result.h"
#include "xbase/value.h"

namespace lorgis::import {

// FVISIT_NXT: the planned next visit of a polyclinic outpatient record
// (file kind 1, USL_OK 3): its own VISIT_NXT for a single visit or an
// appeal summary (OBR_VIS 0 or 1), for a visit within an appeal (OBR_VIS 2)
// the VISIT_NXT of the summary record its GUID2 names, found on the order
// `guid_order` of the working copy (on GUID1); else the empty date. The
// record position and order are restored.
Result<xbase::Date> FVISIT_NXT(RecordView& rec, int nvid, int guid_order);

// The current record is an appeal's summary record (OBR_VIS 1).
Status PDEFVISOBR(CheckArgs& a);
// OBR_VIS, the record's part in an appeal: 0 to 2, an appeal only on an
// outpatient record whose place and purpose allow one.
Status PCHOBR_VIS(CheckArgs& a);
// Reads the effective purpose and the telemedicine flag of the loop.
Status PCHVISIT_NXT(CheckArgs& a);
// Reads the dispensary class and role of the loop.
Status CHVISIT_DATE(CheckArgs& a);

// Loop steps: PDEFVISOBR on the summary records of polyclinic outpatient
// appeals; CHVISIT_DATE for report periods before 202308.
Status appeal_visits(CheckArgs& a);
Status check_visit_date(CheckArgs& a);

}  // namespace lorgis::import
