// The row filters and values the statement reports apply to a statement
// row, written once for all of them.
#include "forms/rows/statement_filters.h"

#include "app/lookup_fields.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

using app::field_num;
using app::field_text;

// The DETAIL code of a service row, whose BED_DAY field holds services and not bed-days.
constexpr int kServiceRow = 3;

// A field that cannot be read, holds no date or holds an empty one gives false, so the filters
// treat all three alike as not filled.
bool has_date(storage::WorkArea& row, std::string_view field) {
  auto v = row.get(field);
  return v.ok() && v->is_date() && !v->date().empty();
}

}  // namespace

bool speciality_left_out(int speciality, int year) {
  return year >= 2014 && (speciality == kSpecialityLeftOut1 || speciality == kSpecialityLeftOut2);
}

import::VolumeCount volume_flags(storage::WorkArea& row, int kind, int tariff_kind, int VIDMZ,
                                 bool without_resubmissions, bool with_pr_nov) {
  // Stays empty, not 0, when the caller leaves PR_NOV out, so the volume rule can tell "not asked"
  // from a stored 0.
  std::optional<int> pr_nov;
  if (with_pr_nov) pr_nov = field_num(row, "PR_NOV");
  // VIDMZ is cast unchecked, so its codes must stay equal to the VolumeChoice values.
  return import::FCOUNT_VOL(kind, tariff_kind, static_cast<import::VolumeChoice>(VIDMZ), field_num(row, "OVER_MZ"),
                            field_num(row, "PLACE"), field_text(row, "PURPOSE"), pr_nov, without_resubmissions);
}

// An empty result drops the row; otherwise the caller multiplies by the sign. With OVER_MZ 0,
// VIDMZ 1, the flag cleared and NBEG 3, a PR_NOV 2 row gives -1 in month 4 and is dropped in month
// 3.
std::optional<int> resubmission_sign(storage::WorkArea& row, int VIDMZ, bool resubmitted_default, int month,
                                     int NBEG, int NEND) {
  if (field_num(row, "PR_NOV") != 2) return 1;
  const int over_mz = field_num(row, "OVER_MZ");
  const bool later_month = month != NBEG;
  if (over_mz == 0) {
    if (VIDMZ == 0) return 1;
    if (VIDMZ == 2 && resubmitted_default) return 1;
    if (VIDMZ == 1 && !resubmitted_default && later_month) return -1;
    return std::nullopt;
  }
  // Over a range of months these rows drop out even with the flag set; they count only in a
  // one-month report.
  if (over_mz == 1) {
    if (NBEG == NEND && resubmitted_default) return 1;
    return std::nullopt;
  }
  return 1;
}

// Codes other than 1 and 2 admit the row, whereas the payment and care filters below refuse a code
// they do not know.
bool report_kind_admits(storage::WorkArea& row, int VIDOTH) {
  if (VIDOTH == 1) return !has_date(row, "DATE_LECH");
  if (VIDOTH == 2) return has_date(row, "DATE_LECH");
  return true;
}

// For ambulance rows kinds 8 and 9 are subsets of kind 0 and need DOC positioned on the row's
// speciality; with no DOC they admit nothing. Kinds 1 and 4 have no ambulance meaning and refuse
// the row.
bool payment_kind_admits(storage::WorkArea& row, storage::WorkArea* doc, int VIDPF, bool ambulance) {
  if (VIDPF == 2) return true;
  if (ambulance) {
    const bool per_call = has_date(row, "DATE_TAR");
    if (VIDPF == 3) return !per_call;
    if (VIDPF == 0) return per_call;
    if (VIDPF == 8) return per_call && speciality_has_tag(doc, "TLT");
    if (VIDPF == 9) return per_call && speciality_has_tag(doc, "EVAC");
    return false;
  }
  const int mut = field_num(row, "MUT_FD");
  // Splits kind 1 in two: a row with MUT_FD 1 passes exactly one of kinds 3 and 4.
  const bool own = field_num(row, "ATTACH") == field_num(row, "NPPLPU");
  switch (VIDPF) {
    case 0: return mut == 0 || mut == 3;
    case 1: return mut == 1;
    case 3: return mut == 1 && own;
    case 4: return mut == 1 && !own;
    default: return false;
  }
}

bool high_tech_row(storage::WorkArea& row) { return field_num(row, "HMP_ID") != 0 && field_num(row, "DETAIL") == 0; }
bool over_base_row(storage::WorkArea& row) {
  return field_num(row, "OVER_BASE") != 0 && field_num(row, "DETAIL") != kServiceRow;
}

// The kinds overlap, so their totals must not be added up. A row with HMP_ID 5, DETAIL 1, FIN_SRC
// 0 and OVER_BASE 0 is not high-tech, so it passes 1, 4 and 7 but neither 2 nor 5, which differ in
// testing DETAIL or HMP_ID alone.
bool care_source_admits(storage::WorkArea& row, int VIDSTAC) {
  const int fin = field_num(row, "FIN_SRC"), hmp = field_num(row, "HMP_ID");
  switch (VIDSTAC) {
    case 0: return true;
    case 1: return !high_tech_row(row) && !over_base_row(row) && fin == 0;
    case 2: return high_tech_row(row);
    case 3: return over_base_row(row) || has_date(row, "DATE_TAR_D");
    case 4: return !over_base_row(row);
    case 5: return hmp == 0 && field_num(row, "OVER_BASE") == 0;
    case 6: return fin == 1;
    case 7: return hmp != 0 && fin != 2;
    case 8: return hmp != 0 && fin == 2;
    case 9: return fin == 2;
    default: return false;
  }
}

// Narrower than over_base_row: OVER_BASE 1 is over-base there but needs no extra financing here.
bool needs_extra_financing(storage::WorkArea& row) {
  return field_num(row, "FIN_SRC") == 3 ||
         (field_num(row, "OVER_BASE") >= 2 && field_num(row, "DETAIL") != kServiceRow);
}

bool stay_length_admits(storage::WorkArea& row, int VIDLONG_R) {
  const int long_r = field_num(row, "LONG_R");
  if (VIDLONG_R == 0 || VIDLONG_R == 12) return true;
  if (VIDLONG_R == 10 || VIDLONG_R == 13) return long_r > 0;
  if (VIDLONG_R == 11) return long_r == 0;
  return long_r == VIDLONG_R;
}

bool modernisation_admits(storage::WorkArea& row, bool hospital) {
  if (hospital) return field_text(row, "PURPOSE").substr(0, 1) == "К"_cp;
  return field_num(row, "PLACE") <= 2;
}

// CODCITY is trimmed only for the second test, where trailing blanks would hide the match. For
// region "12", "12345678" passes and "12000000" does not.
bool home_region_admits(storage::WorkArea& row, std::string_view home_region) {
  const std::string city = field_text(row, "CODCITY");
  return city.compare(0, home_region.size(), home_region) == 0 &&
         xbase::rtrim(city) != std::string(home_region) + "000000";
}

// The counts are filled before the programme is looked at, so the early returns for VIDTAR 2, 6
// and 8 carry them too; only the choice of sum differs.
OutpatientValues outpatient_values(const SlotReader& r, int slot, int VIDTAR, bool episodes_by_case) {
  storage::WorkArea& row = r.area();
  OutpatientValues v;
  const std::int64_t visits = static_cast<std::int64_t>(r.num(SlotValue::kVisit, slot));
  if (field_num(row, "DETAIL") == kServiceRow)
    v.services = static_cast<std::int64_t>(r.num(SlotValue::kBedDay, slot));
  else
    v.count = visits;
  if (VIDTAR == 2) {
    v.sum = r.kopecks(SlotValue::kSummaFf, slot) + r.kopecks(SlotValue::kSummaTf, slot);
    return v;
  }
  // The comma expression stores the sum and then returns the whole of v.
  if (VIDTAR == 6) return v.sum = r.kopecks(SlotValue::kSumSngl, slot), v;
  if (VIDTAR == 8) return v.sum = r.kopecks(SlotValue::kSumB, slot), v;
  const int disp = field_num(row, "DISP_TYP"), oplat = field_num(row, "DISP_OPLAT"),
            detail = field_num(row, "DETAIL"), obr = field_num(row, "OBR_VIS");
  const bool episode = episodes_by_case ? obr != 0 : obr == 2;
  // The branch order matters: whole-case sums first, then the kind that is paid nothing, then the
  // ordinary SUMMA. A row matching none, an OBR_VIS 1 record without episodes_by_case, keeps sum
  // 0.
  if ((disp != 0 && oplat == 0 && detail == 1) || (episode && !has_date(row, "DATE_TAR"))) {
    v.sum = r.kopecks(SlotValue::kSumv2, slot);
    // Tariff 1 comes off for any episode, even one that entered by the dispensary test: SUMV2
    // 1500.00 less TAR1_S 200.00 gives 130000 kopecks.
    if (episode) v.sum -= r.kopecks(SlotValue::kTar1S, slot);
  } else if (disp == 9 && field_num(row, "DISP_LEVEL") == 1 && oplat == 0 && detail == 0) {
    v.sum = 0;
  } else if (episodes_by_case || obr != 1) {
    v.sum = r.kopecks(SlotValue::kSumma, slot);
  }
  return v;
}

// From 2013 a slot is judged by its counts, so one with visits and a zero sum is still added. From
// 2013 to 2017 the visits of OBR_VIS 1 records do not qualify it, though services do.
bool outpatient_counts(storage::WorkArea& row, const OutpatientValues& v, int year, int VIDTAR) {
  if (VIDTAR == 6 || VIDTAR == 8) return v.sum != 0;
  if (year >= 2013) return (v.count != 0 && (year >= 2018 || field_num(row, "OBR_VIS") != 1)) || v.services != 0;
  if (year == 2012) return v.sum != 0;
  return v.sum != 0 || (VIDTAR == 3 && v.count != 0);
}

InpatientValues inpatient_values(const SlotReader& r, int slot, int VIDTAR, const import::VolumeCount& flags,
                                 int year) {
  storage::WorkArea& row = r.area();
  InpatientValues v;
  if (speciality_left_out(field_num(row, "NPPDOCTOR"), year)) return v;
  const bool mes = field_num(row, "MES_ID") != 0;
  // Both slots are tested whichever one is asked for, so the two slots of a row pass or fail the
  // VIDTAR 1 test together.
  const bool care_days = r.num(SlotValue::kBedCare, 1) != 0 || r.num(SlotValue::kBedCare, 2) != 0;
  auto counts = [&] {
    const bool service = field_num(row, "DETAIL") == kServiceRow;
    const std::int64_t days = static_cast<std::int64_t>(r.num(SlotValue::kBedDay, slot));
    v.count = service ? 0 : static_cast<std::int64_t>(r.num(SlotValue::kVisit, slot));
    (service ? v.services : v.bed_days) = days;
    v.stat_count = static_cast<std::int64_t>(r.num(SlotValue::kVisitStat, slot));
    v.stat_days = static_cast<std::int64_t>(r.num(SlotValue::kBedStat, slot));
  };
  // Care depends on the treated flag alone, so a row outside the volume can still bring care
  // values. In slot 1 care_sum is 0, as SUMMA_CARE has no field there.
  auto care = [&] {
    if (!flags.treated) return;
    v.care_days = static_cast<std::int64_t>(r.num(SlotValue::kBedCare, slot));
    v.care_sum = r.kopecks(SlotValue::kSummaCare, slot);
  };
  switch (VIDTAR) {
    case 1:
      // A row with MES_ID passes only for its care days, and then gives care values without counts
      // or sum.
      if (mes && !care_days) return v;
      if (!mes && flags.volume) counts(), v.sum = r.kopecks(SlotValue::kSumma, slot);
      care();
      break;
    case 2:
      if (!mes) return v;
      counts();
      break;
    case 3:
    case 5:
    case 7:
      // The comma keeps counts and sum under one condition; splitting the line without braces
      // would add the sum outside the volume too.
      if (flags.volume) counts(), v.sum = r.kopecks(SlotValue::kSumma, slot);
      if (VIDTAR == 7) v.indexed_sum = r.kopecks(SlotValue::kSumB, slot);
      care();
      break;
    case 4:
      // Both sums are taken whatever the MES_ID and the volume flag; only the counts are held
      // back.
      v.sum = r.kopecks(SlotValue::kSumma, slot);
      v.indexed_sum = r.kopecks(SlotValue::kSumSngl, slot);
      if (!mes && flags.volume) counts();
      care();
      break;
    case 6: v.sum = r.kopecks(SlotValue::kSumSngl, slot); break;
    case 8: v.sum = r.kopecks(SlotValue::kSumB, slot); break;
    default: break;
  }
  return v;
}

// A sum, count or bed-days alone do not qualify a slot outside VIDTAR 6 and 8: with VIDTAR 3, a
// sum but no statistical days, care days or services gives false.
bool inpatient_counts(const InpatientValues& v, int VIDTAR) {
  if (VIDTAR == 6 || VIDTAR == 8) return v.sum != 0;
  return v.stat_days != 0 || v.care_days != 0 || v.services != 0 ||
         ((VIDTAR == 4 || VIDTAR == 7) && v.indexed_sum != 0);
}

}  // namespace lorgis::forms
