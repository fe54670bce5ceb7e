// ImportContext: the start of a run and the resets of its members, one per
// lifetime group; and the patient fields of a report period.
#include "import/core/import_context.h"

#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace lorgis::import {

std::vector<std::string> patient_fields(std::string_view cyearmonth) {
  std::vector<std::string> f = {"NUMBER", "SPOLIC", "VPOLIC", "NOVOR", "VNOV_D", "INV",    "MSE",
                                "OKATO_OMS", "SMO_NAM", "FAMILY", "NAME", "FATHER", "SEX", "DATE",
                                "DOST",   "FAM_P",  "IM_P",   "OT_P",   "SEX_P",  "DATE_P", "DOST_P",
                                "TEL",    "MR",     "DOCTYPE", "DOCSER", "DOCNUM", "DOCDATE", "DOCORG",
                                "SNILS",  "COD_SMO", "OS_SLUCH", "ATTACH"};
  // Comparing as text works because YYYYMM has a fixed width: "202412" sorts before "202501".
  if (cyearmonth >= "202501") f.push_back("SOC");
  return f;
}

void ImportContext::start(std::string_view year, int month) {
  // The month is padded to two digits, so 2025 and 3 give "202503". The text comparison in
  // patient_fields and the date built below both depend on this, and so CYEARMONTH must be set
  // first.
  run.CYEARMONTH = std::string(year) + xbase::strzero(month, 2);
  run.CREDSTR = "\r\n        ";
  run.AFLDPACIENT = patient_fields(run.CYEARMONTH);
  run.first_day = xbase::stod(run.CYEARMONTH + "01");
  // Going one month on and one day back finds the month's length: 20240201 becomes 20240301, then
  // 20240229.
  run.last_day = xbase::add_days(xbase::add_months(run.first_day, 1), -1);
}

void ImportContext::reset_accepted_periods() {
  file.APR_NOV0.clear();
  file.APR_NOV2.clear();
  file.APR_NOV3.clear();
}

void ImportContext::reset_period_tables() {
  file.periods.clear();
  file.ACATEGORY.clear();
  file.AKOEFF.clear();
}

void ImportContext::reset_file_stage() {
  file.LMASTER = false;
  file.LPF_SP = false;
  file.lpu_age = 0;
  file.ABED_DOP.clear();
  // The case seek and its kept answers hold record numbers of one working copy. A fresh CaseSeek
  // has built false, so the next file does not get answers from the last one.
  file.by_guid2 = CaseSeek{};
  // This index is keyed on the extra beds of ABED_DOP, so the two must be emptied together.
  file.bed_dop_index.clear();
  file.NID_GOSPIT = 0;
  file.AGRPBED.clear();
  file.stay = StayBeds{};
  file.stay_cache = StayCache{};
  file.licence_findings.clear();
}

void ImportContext::reset_counters() {
  // Assigning a fresh ImportCounters below would wipe this flag as well, so it is saved and put
  // back.
  const bool lerrdeleted = counts.LERRDELETED;  // belongs to the file, reset by the driver
  counts = ImportCounters{};
  counts.LERRDELETED = lerrdeleted;
}

namespace {

// The members of ImportRecord that reset_record() leaves as they are, for
// `f` to visit.
template <typename Record, typename F>
void each_carried(Record& r, F&& f) {
  // The three watch functions below all go through this list. A Carried member added to
  // ImportRecord must be added here too, or a read of its leftover value would go unnoticed.
  f(r.DDATE_END);
  f(r.DDATE_END0);
  f(r.DVISIT_NXT);
  f(r.CYM2);
  f(r.LKSG);
  f(r.LHMP);
  f(r.CKSG_NUM2);
  f(r.LMASTER2);
  f(r.LPREDST);
  f(r.CMEDUS_IDSRC);
  f(r.NRECBEDFIRST);
  f(r.LNOVSTAC);
}

}  // namespace

void ImportRecord::forget_carried() {
  each_carried(*this, [](auto& m) { m.forget(); });
}

bool ImportRecord::read_carried_while_unknown() const {
  bool read = false;
  // A member's read mark stays set even after a later assignment, so asking once after many
  // records is enough.
  each_carried(*this, [&read](const auto& m) { read = read || m.read_while_unknown(); });
  return read;
}

void ImportRecord::clear_carried_watch() {
  each_carried(*this, [](auto& m) { m.clear_watch(); });
}

void ImportContext::reset_record() {
  ImportRecord& r = record;
  // Whatever is not Carried has to be reset in this function, or it would leak into the next
  // record unwatched.
  r.AERR.clear();
  r.CERRVARNING.clear();
  r.CERREDIT.clear();
  r.CONK_USL.clear();
  r.LDS_ONKO = false;
  r.LDS_ONKO2 = false;
  r.CDS1_T.clear();
  r.ATESTREGNUM.clear();
  r.AB_DIAG.clear();
  r.ANAZ_N_R.clear();
  r.AAGEDISP.clear();
  r.AMEDUS_MODE.clear();
  r.ACRIT_MODE.clear();
  r.LMASTER_FROM = false;
  r.CPARAM_EX.clear();
  r.CPARAM_EXHMP.clear();
  r.CPARAM_EXMKB.clear();
  r.LKDC = r.LNEOTLOG = r.LEKO_STEP5 = r.LCOVID19 = r.LREABIL2 = false;
  r.LDN2 = r.LPULMO = r.LOPHTHAL = r.LSCHOOL_DIAB = false;
  r.LREABIL = false;
  r.LTLT = r.LEVAC = false;
  r.LDIAL = r.LDIALKSG = r.LDIALSLUCH = false;
  // Unlike the other flags, this one starts each record as true.
  r.LBED_VIPIS = true;
  r.AVIPISKA = DischargeSummary{};
  r.AHISTORY = StayHistory{};
  r.AUSLDIAL.clear();
}

void ImportContext::reset_own_record() {
  // Assigning also marks these five as known, so later reads in this record do not count as reads
  // of an unknown value. The other carried members keep what an earlier record left.
  record.LPREDST = false;
  record.NRECBEDFIRST = 0;
  record.LKSG = false;
  record.LHMP = false;
  record.CKSG_NUM2 = "0";
}

}  // namespace lorgis::import
