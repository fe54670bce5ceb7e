// The row summers of the average-cost reports: the statement rows of one МО
// over the report months added into the tallies of a report row.
#include "forms/average_cost/average_cost_summers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/financing_key.h"
#include "app/lookup_fields.h"
#include "xbase/numbers.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::forms {

// Adds field by field, so a tally added to the struct must be added here too or it is lost
// whenever rows are summed up.
CostTallies& CostTallies::operator+=(const CostTallies& o) {
  NV1 += o.NV1, NV2 += o.NV2, NV3 += o.NV3, NV4 += o.NV4, NV5 += o.NV5, NV6 += o.NV6;
  NV11 += o.NV11, NV12 += o.NV12, NV13 += o.NV13, NS += o.NS;
  return *this;
}

namespace {

using app::str_n;

// First letters of the purposes.
constexpr char kTreatment = "Л"_cp[0], kPreventive = "П"_cp[0], kDay = "Д"_cp[0], kHome = "Н"_cp[0],
               kDentalVisit = "У"_cp[0], kRound = "К"_cp[0];
// CP866 stores a letter in one byte, so one character of KVAL can be compared with this and
// element 0 of the purpose literals is the whole letter.
constexpr std::string_view kFeldsher = "Ф"_cp;

// The value fields of a population slot: 1 the working population (names
// with "1"), 2 the plain fields.
struct SlotFields {
  const char *smofin, *visit, *bed_day, *bed_stat, *bed_care, *uet_all, *sum_k;
};
// Indexed by slot - 1 and filled by position: the names must follow the member order, since a
// swapped pair would still compile.
constexpr SlotFields kSlots[2] = {
    {"SMOFIN1", "VISIT1", "BED_DAY1", "BED_STAT1", "BED_CARE1", "UET_ALL1", "SUM1_K"},
    {"SMOFIN", "VISIT", "BED_DAY", "BED_STAT", "BED_CARE", "UET_ALL", "SUM_K"},
};

// A value field in hundredths; 0 when missing.
std::int64_t h(storage::WorkArea& ved, const char* field) {
  // A failed read counts as 0 as well and is not reported. 12.34 becomes 1234, and a count of 3
  // becomes 300.
  auto v = ved.get(field);
  return v.ok() && v->is_number() ? xbase::to_kopecks(v->num()) : 0;
}

// Some places serve several summers, and row_taken separates them by purpose: place 5 gives its
// "К" rows to the round-the-clock summer and its "Д" rows to the day stay.
std::vector<int> places_of(CostSummer s) {
  switch (s) {
    case CostSummer::kOutpatient:
    case CostSummer::kOutpatientDoc: return {1, 2, 3};
    case CostSummer::kDayHospital: return {6};
    case CostSummer::kDental: return {7};
    case CostSummer::kRoundTheClock: return {5, 9, 15};
    case CostSummer::kReanimation: return {4, 14};
    case CostSummer::kDayStay: return {4, 5, 15};
  }
  return {};
}

// Whether the row is one the summer takes at all (before the slots).
bool row_taken(storage::WorkArea& ved, CostSummer s, const ReportChoices& c, char purpose) {
  switch (s) {
    case CostSummer::kOutpatient: return true;
    case CostSummer::kOutpatientDoc:
      return c.FELD == 0 || app::field_num(ved, "PR") == 80 ||
             app::field_text(ved, "KVAL").substr(0, 1) == kFeldsher;
    case CostSummer::kDayHospital: return purpose == kDay || purpose == kHome;
    case CostSummer::kDental: return purpose == kDentalVisit;
    // A row with a MES_ID is still let in for its care days. Both slots' fields are tested because
    // no slot has been chosen yet.
    case CostSummer::kRoundTheClock:
      return purpose == kRound &&
             (app::field_num(ved, "MES_ID") == 0 || h(ved, "BED_CARE") != 0 || h(ved, "BED_CARE1") != 0);
    case CostSummer::kReanimation: return purpose == kRound && app::field_num(ved, "MES_ID") == 0;
    case CostSummer::kDayStay: return purpose == kDay && app::field_num(ved, "MES_ID") == 0;
  }
  return false;
}

void add_slot(storage::WorkArea& ved, CostSummer s, int place, char purpose, int slot, CostTallies& t) {
  const SlotFields& f = kSlots[slot - 1];
  const int detail = app::field_num(ved, "DETAIL");
  switch (s) {
    case CostSummer::kOutpatient:
    case CostSummer::kOutpatientDoc: {
      const std::int64_t sum = h(ved, f.sum_k);
      // Without a sum the visits are not counted either, so unpaid visits cannot pull the average
      // cost down.
      if (sum == 0) return;
      const bool services = s == CostSummer::kOutpatientDoc && detail == 3;
      const std::int64_t v = h(ved, services ? f.bed_day : f.visit);
      // Place 3 goes to NV1 whatever the purpose; place 1 fills NV1 or NV2 and place 2 fills NV3
      // or NV4.
      if (place == 3) t.NV1 += v;
      else if (purpose == kTreatment) (place == 1 ? t.NV1 : t.NV3) += v;
      else if (purpose == kPreventive) (place == 1 ? t.NV2 : t.NV4) += v;
      t.NS += sum;
      return;
    }
    case CostSummer::kDayHospital: {
      // row_taken has let through "Д" and "Н" alone, so a row that is not "Д" is "Н".
      const bool day = purpose == kDay;
      (day ? t.NV1 : t.NV3) += h(ved, f.visit);
      (day ? t.NV2 : t.NV4) += h(ved, f.sum_k);
      (day ? t.NV5 : t.NV6) += h(ved, f.bed_day);
      return;
    }
    case CostSummer::kDental:
      t.NV1 += h(ved, f.visit);
      t.NV2 += h(ved, f.uet_all);
      t.NV3 += h(ved, f.sum_k);
      return;
    case CostSummer::kRoundTheClock:
      // Rows with a MES_ID skip this part and add only care. Place 9 goes to NV11 to NV13, places
      // 5 and 15 to NV1 to NV3.
      if (app::field_num(ved, "MES_ID") == 0) {
        const bool reanimation = place == 9;
        (reanimation ? t.NV11 : t.NV1) += h(ved, f.visit);
        (reanimation ? t.NV12 : t.NV2) += h(ved, detail == 0 ? f.bed_stat : f.bed_day);
        (reanimation ? t.NV13 : t.NV3) += h(ved, f.sum_k);
      }
      t.NV4 += h(ved, f.bed_care);
      // The care sum is one field for both slots; taking it with slot 2 alone keeps a run over
      // both from adding it twice.
      if (slot == 2) t.NV5 += h(ved, "SUM_CARE_K");
      return;
    case CostSummer::kReanimation:
    case CostSummer::kDayStay:
      if (detail == 0) {
        t.NV1 += h(ved, f.bed_day);  // the patients treated
        t.NV2 += h(ved, f.visit);    // the days
      } else {
        t.NV2 += h(ved, f.bed_day);  // the services
      }
      t.NV3 += h(ved, f.sum_k);
      return;
  }
}

Status sum_place(SummerSource& s, CostSummer summer, int mo, int month, int place, CostTallies& t) {
  ReportContext& r = s.report;
  // The key is a prefix of МО, month and place, on which both orders agree; the speciality part
  // fits order 2 only.
  std::string key = str_n(mo, 4) + str_n(month, 2) + str_n(place, 2);
  if (summer == CostSummer::kOutpatientDoc) key += str_n(s.speciality, 4);
  storage::WorkArea& ved = s.VED;
  LORGIS_TRY(ved.seek_key(key));
  while (!ved.eof()) {
    auto k = ved.current_key();
    if (!k) return k.take_error();
    // Rows with the same prefix lie together in the order, so the first different key ends the
    // walk.
    if (k->compare(0, key.size(), key) != 0) break;
    auto treated = ved.get("DATE_LECH");
    const bool earlier = treated.ok() && treated->is_date() && !treated->date().empty();
    const std::string purpose_text = app::field_text(ved, "PURPOSE");
    const char purpose = purpose_text.empty() ? ' ' : purpose_text[0];
    if (!earlier && row_taken(ved, summer, s.choices, purpose)) {
      // Clamped to the two entries of kSlots: bounds 0 and 5 visit slots 1 and 2.
      for (int slot = std::max(r.NPOP1, 1); slot <= std::min(r.NPOP2, 2); ++slot) {
        if (!r.APOP[static_cast<std::size_t>(month - 1)][static_cast<std::size_t>(slot - 1)]) continue;
        // Each slot has its own financing key, so a row may count for one slot and not the other.
        // NSMOFIN lives in the shared run context and keeps the last key tested.
        r.NSMOFIN = app::field_text(ved, kSlots[slot - 1].smofin);
        if (r.LFIN(r.NSMOFIN)) add_slot(ved, summer, place, purpose, slot, t);
      }
    }
    // Refused rows must get here too, or the loop would stay on the same record.
    LORGIS_TRY(ved.skip(1));
  }
  return ok_status();
}

}  // namespace

Status sum_rows(SummerSource& s, CostSummer summer, int mo, CostTallies& t) {
  // A starting month of 0 sums nothing, and months past 12 are cut off. The tallies are added to,
  // not cleared, and an error leaves them partly filled.
  for (int month = s.report.NBEG; month >= 1 && month <= s.report.NEND && month <= 12; ++month) {
    if (s.choices.VIDFIN != 3 && s.FNS != nullptr) {
      auto financed = app::FINLPU(*s.FNS, s.year, mo, month);
      if (!financed) return financed.take_error();
      if (s.choices.VIDFIN == 1 && !*financed) continue;
    }
    for (int place : places_of(summer)) LORGIS_TRY(sum_place(s, summer, mo, month, place, t));
  }
  return ok_status();
}

}  // namespace lorgis::forms
