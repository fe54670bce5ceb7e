// ImportContext: the shared state of one import run.
//
// The driver (LOADDATA) creates one when it starts and drops it when it
// returns; the intake, the record loop, the checks, the stays and the sums
// read and write its members by the system's names. Nothing of it outlives
// the run. Members are grouped by lifetime:
//
//   group    lifetime                 reset by
//   run      the whole run            set once at the driver's set-up and early stages
//   file     per file, from the stage that sets each member
//                                     reset_file_stage() (driver, before the record loop)
//   counts   counters and flags of the run
//                                     reset_counters() (driver, before the record loop)
//   record   the record under check   reset_record() (top of the record loop),
//                                     reset_own_record() (records of the МО)
//
// Types follow the system's letters: C text, N number, L logical, D date,
// A list.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/accepted_periods.h"
#include "app/coefficients.h"
#include "app/financing_key.h"
#include "app/packed_text.h"
#include "app/reference_lookups.h"
#include "import/core/carried.h"
#include "import/error_list.h"
#include "import/stays/stay_orders.h"
#include "import/stays/stay_rows.h"
#include "import/kit/text_block.h"
#include "xbase/value.h"

namespace lorgis::import {

// The first sanction act of a financing insurer (ANUM_ACT1 / ADATE_ACT1).
struct SanctionAct {
  int insurer = 0;            // financing insurer (FSMOFIN)
  std::string num_act;        // ANUM_ACT1: NUM_ACT trimmed
  xbase::Date date_act;       // ADATE_ACT1: DATE_ACT
  std::uint32_t recno = 0;    // record of the working copy
  std::string guid1;          // GUID1 trimmed
  friend bool operator==(const SanctionAct&, const SanctionAct&) = default;
};

// Levels of care of the МО in one accepted period (ACATEGORY).
struct CategoryOfPeriod {
  std::string period;
  std::vector<app::LevelEntry> levels;
};

struct ImportRun {
  // Arguments of LOADDATA.
  std::string file;                        // full path of the incoming file
  std::optional<std::string> import_mode;  // absent: interactive run
  int packet_kind = 1;                     // 1 own records, 2 attached patients of one insurer
  int insurer = 0;                         // insurer of a packet of kind 2
  int mo = 0;                              // МО of the file (LPU->NPP)

  std::string CYEARMONTH;                  // report period YYYYMM
  std::string CREDSTR = "\r\n        ";    // line separator inside a protocol entry
  bool LMTR = false;                       // inter-territorial file
  int NVID = 0;                            // file kind 1..4
  std::string home_region;                 // two-digit code of the home region (settings)
  xbase::Date DFIN_END;                    // end of the МО's financing
  bool LFILE_MO = false;                   // made from an МО-to-fund XML
  bool LFILE_KORR = false;                 // correction file
  std::string CFLD_SANK = "SANK";          // sanction field of the run
  std::string CFLD_S_TIP = "S_TIP";        // sanction-kind field of the run
  std::vector<std::string> AFLDPACIENT;    // patient fields linked records agree on
  xbase::Date first_day, last_day;         // of the report month

  ErrNatDictionary ERR_NAT;                // the error dictionary, read once per run

  bool unattended() const { return import_mode.has_value(); }
};

// A tariff code the МО's licence did not permit (CHLICENZ): the key that
// keeps it once in the list, the text the header prints after "- ", and
// the group the header sorts on first.
struct LicenceFinding {
  std::string key, text, group;
};

// An answer kept for the last GUID2 asked: the records of one case come
// one after another and ask the same questions about it.
template <typename T>
struct LastAnswer {
  std::string guid2;
  T value{};
  bool kept = false;
  const T* find(std::string_view key) const { return kept && guid2 == key ? &value : nullptr; }
  const T& keep(std::string_view key, T answer) {
    guid2.assign(key);
    value = std::move(answer);
    kept = true;
    return value;
  }
};

// The records of the file by GUID2: each record's GUID2 as stored (in one
// block of texts) and its number, sorted by the two.
struct CaseSeek {
  struct Entry {
    TextSpan<1> guid2;
    std::uint32_t recno = 0;
  };
  TextBlock texts;
  std::vector<Entry> entries;
  // Each record's position in entries, by record number: a case asked for
  // by the record under check starts at or a few places before its own.
  std::vector<std::uint32_t> place;
  bool built = false;
  // The records of the last case asked for. The list does not change once
  // built, so neither does the answer.
  LastAnswer<std::vector<std::uint32_t>> records;
  // What the record a GUID2 names holds for the links (found or not): the
  // loop writes none of the fields the answer reads (GUID1, PLACE,
  // OBR_VIS, COD_SPEC) nor deletes records.
  struct LinkTarget {
    bool found = false;
    int place = 0, obr_vis = 0;
    std::string tags;
  };
  LastAnswer<LinkTarget> target;
  // The records of the case counted (those marked deleted left out) and
  // whether some of them are high-tech care and some are not.
  struct Makeup {
    int records = 0;
    bool high_tech = false, other = false;
  };
  LastAnswer<Makeup> makeup;
  // The records of the case, each with whether it states a suspicion of
  // cancer or a cancer diagnosis (neither field is written by the loop).
  LastAnswer<std::vector<std::pair<std::uint32_t, bool>>> cancer;
};

// A hash of GUID2 with the record number, of a record that names a case.
struct CaseKey {
  std::uint64_t guid2_hash = 0;
  std::uint32_t recno = 0;
};
// Adds the key of a record whose GUID2 (the field's bytes as stored) names
// a case; a blank GUID2 names none.
inline void add_case_key(std::vector<CaseKey>& keys, std::string_view guid2, std::uint32_t recno) {
  if (guid2.find_first_not_of(' ') != std::string_view::npos)
    keys.push_back({std::hash<std::string_view>{}(guid2), recno});
}
// Those of every such record of a working copy of `records` records.
struct CaseKeys {
  std::uint32_t records = 0;
  std::vector<CaseKey> keys;
};

// Accepted periods and МО attributes of the file.
struct ImportFileStage {
  std::vector<std::string> APR_NOV0;  // late submissions of inter-territorial files, fixed periods
  std::vector<std::string> APR_NOV2;  // re-sent records, DEL_PREV 0
  std::vector<std::string> APR_NOV3;  // re-sent records, DEL_PREV 9
  std::vector<app::AcceptedPeriod> periods;  // the accepted-period table (FPERIOD2)
  std::vector<CategoryOfPeriod> ACATEGORY;
  std::vector<app::KoefPeriod> AKOEFF;
  bool LMASTER = false;                      // the МО is a fund holder
  int lpu_age = 0;                           // the МО's age profile (DEFLPU_AGE)
  bool LPF_SP = false;                       // ambulance file with per-capita financing
  std::vector<app::AFINANSELEM> AFINANS;     // financing keys cache
  std::vector<SanctionAct> ANUM_ACT1;        // first act number per financing insurer
  std::vector<SanctionAct> ADATE_ACT1;       // first act date per financing insurer
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ABED_DOP;  // {extra bed, main bed}
  std::unordered_map<std::uint32_t, std::uint32_t> bed_dop_index;  // ABED_DOP by extra bed
  long NID_GOSPIT = 0;                       // running number of hospital stays
  std::vector<std::pair<std::uint32_t, int>> AGRPBED;  // {bed, bed-group code} of the last stay split
  std::uint32_t stay_splits = 0;             // how many times AGRPBED was filled anew
  // The records a worker process checks (0 and 0: the whole file). The
  // beds' lists above hold only what its own records added, and its case
  // seek (by_guid2) lists its own records, so a question about a record
  // outside them is noted (`crossed`): the worker's answer could differ
  // from the one the loop of one process gives.
  struct SliceBounds {
    std::uint32_t first = 0, last = 0;
    mutable bool crossed = false;
    void note(std::uint32_t recno) const {
      if (first != 0 && recno != 0 && (recno < first || recno > last)) crossed = true;
    }
  } slice;
  StayBeds stay;                             // the beds of the stay last read, with its history
  StayCache stay_cache;                      // the stays read before it
  // The orders of the working copy (stay_orders.h): set by the indexing
  // stage (or the record loop when it finds none for the file); kept by
  // reset_file_stage, since the indexing stage comes before it.
  StayOrders stay_orders;
  // How many times the record loop sorted the orders itself: a worker
  // checking a slice cannot (the sort reads every record), and its parent
  // learns from this that the slices need them.
  std::uint32_t stay_order_sorts = 0;
  // {GUID2, record number} of every record, sorted: the case seek of the
  // referral rule (FSEEKNAZ), built on its first use in the file.
  CaseSeek by_guid2;
  // Taken as a rebuilt working copy was written, when every record was
  // prepared there: the record loop of an unattended check cuts the file
  // between cases by them without reading GUID2 again, and lets them go.
  std::optional<CaseKeys> case_keys;
  // The licence findings list: unpermitted codes of the file, in the order met.
  std::vector<LicenceFinding> licence_findings;
};

// Counters and flags of the run.
struct ImportCounters {
  long NOK = 0;                          // accepted records
  long NBRAK = 0;                        // rejected records
  long NOBR = 0;                         // accepted appeal summaries (OBR_VIS 1)
  std::array<long, 3> ADELETED{};        // accepted: DELETED 3, DELETED 5, resubmitted DELETED 3
  std::array<long, 3> ABRAKDELETED{};    // rejected, same slots
  std::array<long, 4> AFIX_NAT{};        // accepted of earlier periods by kind
  std::array<long, 4> ABRAKFIX_NAT{};    // rejected, same slots
  long NKOLEDIT = 0;                     // records with corrections
  bool LERRDELETED = false;              // an error named DELETED or a sanction field
  bool LTAR1_S = false, LTAR2_S = false, LSUM_DOP = false;
  // Counts of the whole-file passes, for the statement header: FCHECKDISP,
  // FDUBLSTAC, the dispensary duplicate passes, FDUBLGUID1.
  long disp_errors = 0, dubl_stac = 0, dubl_disp = 0, dubl_guid1 = 0;
};

// One molecular test rule of a cancer case (a row of ATESTREGNUM): the
// rule (an index into molecular_test_rules()) and what the case showed.
struct MolecularTest {
  std::size_t rule = 0;
  bool flag_a = false;   // from 202406: drug and test reported; before: test result reported
  bool flag_b = false;   // from 202406: result matches; before: drug given
  std::string detail;    // before 202406: the B_DIAG detail that matched
};

// A valid diagnostic test of the case (an entry of AB_DIAG).
struct DiagnosticResult {
  int code = 0, type = 0, result = 0;
};

// One referral item of NAZ that passed its number and kind tests.
struct ReferralItem {
  int number = 0, kind = 0;
};

// A drug administration mode of NAT_ADD accepted for the billing group:
// the service (AMEDUS_MODE) or criterion (ACRIT_MODE), its mode and the
// number of its item.
struct DrugMode {
  std::string code;
  int mode = 0;
  int item = 0;
  friend bool operator==(const DrugMode&, const DrugMode&) = default;
};

// The record under check. The members of type Carried are not reset per
// record (some only for records of the МО): a record may read what an
// earlier one left in them. A check that starts in the middle of a file
// forgets them and asks afterwards whether a record read one of them before
// assigning it.
struct ImportRecord {
  // Findings.
  ErrorList AERR;
  std::string CERRVARNING;
  std::string CERREDIT;

  // Dates and periods.
  Carried<xbase::Date> DDATE_END;
  Carried<xbase::Date> DDATE_END0;
  Carried<xbase::Date> DVISIT_NXT;
  Carried<std::string> CYM2;

  // Specialty tags and record kind.
  std::string CPARAM_EX, CPARAM_EXHMP, CPARAM_EXMKB;
  bool LKDC = false, LNEOTLOG = false, LEKO_STEP5 = false, LCOVID19 = false, LREABIL2 = false;
  bool LDN2 = false, LPULMO = false, LOPHTHAL = false, LSCHOOL_DIAB = false;
  bool LREABIL = false;
  bool LTLT = false, LEVAC = false;
  bool LDIAL = false, LDIALSLUCH = false, LDIALKSG = false;
  Carried<bool> LKSG, LHMP;
  Carried<std::string> CKSG_NUM2{"0"};
  Carried<bool> LMASTER2;
  bool LMASTER_FROM = false;
  Carried<bool> LPREDST;

  // Service lists, fragments and stay.
  Carried<std::string> CMEDUS_IDSRC;
  std::string CONK_USL;
  bool LDS_ONKO = false;
  // The case involves suspected or confirmed cancer (the referral check).
  bool LDS_ONKO2 = false;
  std::string CDS1_T;
  std::vector<MolecularTest> ATESTREGNUM;
  std::vector<DiagnosticResult> AB_DIAG;
  bool LBED_VIPIS = true;
  Carried<std::uint32_t> NRECBEDFIRST;
  Carried<bool> LNOVSTAC;                // a newborn stay (nothing reads it)
  DischargeSummary AVIPISKA;             // of a transfer bed
  StayHistory AHISTORY;                  // of a hospital record
  std::vector<DialysisRow> AUSLDIAL;     // dialysis services of its stay
  std::vector<ReferralItem> ANAZ_N_R;    // referrals after an examination: number, kind
  std::vector<app::RangeItem> AAGEDISP;  // age periods of the examination (specialty {AGE=})
  // Drug modes of NAT_ADD that the billing-group functions read.
  std::vector<DrugMode> AMEDUS_MODE;     // {service, mode, item}
  std::vector<DrugMode> ACRIT_MODE;      // {criterion, mode, item}

  // Every Carried member marked unknown, as at the first record of a part
  // of the file checked on its own.
  void forget_carried();
  // Some record read a Carried member while it was unknown.
  bool read_carried_while_unknown() const;
  // The watch of every Carried member cleared, their values known.
  void clear_carried_watch();
};

struct ImportContext {
  ImportRun run;
  ImportFileStage file;
  ImportCounters counts;
  ImportRecord record;

  // The report period and the values set at once at creation: CYEARMONTH
  // from the year of work and the month, CREDSTR, AFLDPACIENT (with "SOC"
  // from 202501), the first and last day of the report month.
  void start(std::string_view year, int month);

  // The file stage is emptied in three steps, as its members are built:
  // the periods the working copy collects (APR_NOV0, APR_NOV2, APR_NOV3),
  // the per-period tables (accepted periods, ACATEGORY, AKOEFF), and the
  // members of the record loop's file (LMASTER, LPF_SP, the age profile,
  // ABED_DOP, NID_GOSPIT) just before the loop.
  void reset_accepted_periods();
  void reset_period_tables();
  void reset_file_stage();
  void reset_counters();
  // Top of the record loop: findings, tags, fragments and stay members.
  void reset_record();
  // Records of the МО: representative flag, first bed, billing-group flags.
  void reset_own_record();
};

// The patient fields linked records must agree on, for a report period.
std::vector<std::string> patient_fields(std::string_view cyearmonth);

}  // namespace lorgis::import
