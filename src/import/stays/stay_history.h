// A hospital stay as a whole: the beds of one patient's stay read once,
// its discharge bed, its additional-payment beds, the stay history the
// whole-stay checks, the grouper and the tariff size read, and the stay's
// numbering and case split that run once per stay.
//
//   FHISTORY     the stay history of the current record (cached per stay)
//   FVIPISKA     the discharge summary of the current record, with the
//                bed-to-bed checks (212, 612, 1584, 522, 1922, 1953)
//   FIMMUN, FAMT, FIMPLANT   additional-payment beds (stay_extra_beds.cpp)
//   FSLUCH_VIP   the case of the discharge bed
//   FBED_SLUCH   bed days and intensive-care days of a case
//
// The beds are walked in the stay order of the working copy
// (stay_orders.h), never by moving its cursor; a walk stops after the
// first discharge bed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/check_kit.h"
#include "import/stays/stay_rows.h"
#include "xbase/dates.h"

namespace lorgis::import {

Result<const StayBeds*> stay_beds(CheckArgs& a, std::uint32_t recno);
// What the beds take from the row of specialty `cod_spec`, looked up once
// per file.
const StayOrders::Specialty& bed_specialty(CheckArgs& a, int cod_spec);
// The orders of the working copy (stay and case order), sorted once per
// file; the case order is the in-memory copy of the order on GUID2 that
// every walk over a case's records uses.
Result<const StayOrders*> file_orders(CheckArgs& a);

// The pair {additional-payment bed, main bed}: the main bed of `recno`, 0
// when it is none.
std::uint32_t bed_dop_main(const ImportContext& ctx, std::uint32_t recno);
void add_bed_dop(ImportContext& ctx, std::uint32_t extra, std::uint32_t main);

// The routines. Each works on the current record of a.rec and leaves it
// there.
// The discharge summary of the current record's stay, with the bed-to-bed
// checks.
Result<DischargeSummary> FVIPISKA(CheckArgs& a);
// The stay history of the current record, cached per stay: the stay's
// own, good until the next call.
Result<const StayHistory*> FHISTORY(CheckArgs& a, int stac_id);
// The case (ID_SLUCH) of the discharge bed among `rows`.
int FSLUCH_VIP(const ImportContext& ctx, const std::vector<KsgBedRow>& rows);
// The bed days and intensive-care days of case `id_sluch`.
Result<std::pair<double, double>> FBED_SLUCH(CheckArgs& a, int id_sluch);

// The additional-payment tests of the bed at `pos` of the stay.
// An immunisation bed.
Result<bool> FIMMUN(CheckArgs& a, const StayBeds& s, std::size_t pos);
// An antimicrobial-therapy bed.
Result<bool> FAMT(CheckArgs& a, const StayBeds& s, std::size_t pos);
// A bed of an implant.
Result<bool> FIMPLANT(CheckArgs& a, const StayBeds& s, std::size_t pos);
// FIMMUN, else FAMT, else FIMPLANT; worked out once per bed of the stay
// (StayBeds::extra_bed).
Result<bool> extra_payment_bed(CheckArgs& a, const StayBeds& s, std::size_t pos);

// Record steps of the loop: the discharge summary of a transfer bed (with
// the check that it found one, 1178) and the stay history of a hospital
// record.
Status stay_discharge(CheckArgs& a);
Status stay_history(CheckArgs& a);

// The fields the records of a stay must agree on with its discharge bed.
std::vector<std::string> stay_patient_fields(const ImportContext& ctx);

// The group number text of a group on a date (FSEEKKSG2 mode 7), "" when
// the group or the table is missing.
Result<std::string> ksg_number(CheckArgs& a, std::string_view purpose, int ksg, xbase::Date d);

}  // namespace lorgis::import
