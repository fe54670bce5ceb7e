// The money of a record (PCALSUMSRC): the sums pass computes, for every
// record that is not rejected, its amount at tariff, its amount with
// coefficients, its additional sums (dialysis services of its case,
// additional tariffs) and the amounts presented and accepted.
//
// Every product is rounded to the kopeck (_FROUND, half away from zero)
// before it is stored or added; the amounts are whole kopecks from there
// on, so that a total is the exact sum of its parts on every run.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "app/coefficients.h"
#include "import/kit/slot_reads.h"
#include "platform/result.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::import {

class RecordView;

// What the sums read of a record.
struct MoneyInputs {
  int nvid = 0;                 // file kind
  std::string report_month;     // CYEARMONTH
  int place = 0, usl_ok = 0, detail = 0, disp_typ = 0, over_base = 0, model_id = 0, ksg = 0;
  int spec1_v = 0, deleted = 0;
  bool dialysis_record = false; // the specialty's tags hold "{DIAL"
  bool has_tarif = false;       // TARIF not empty
  double tarif = 0, koeff = 0, koefd = 0, kz = 0, koef_up = 0, koef_u = 0, dzp = 0, it_sl = 0, pr = 0;
  double uet = 0, bed_day = 0, tarif_dop = 0, tar1_v = 0, tar2_v = 0;
  double drug_therapy = 0;      // the items of SL_KOEF paid separately (kind 25, from 2024-11 else 27)
  bool date_tar_d = false, tar1_d = false, tar2_d = false;  // the dates are set
  xbase::Date date_vipis;
};

// The money fields, in kopecks (types as counts).
struct RecordMoney {
  std::int64_t SUMMA = 0, SUM_K = 0;
  int SUMD1_T = 0, SUMD2_T = 0;
  std::int64_t SUMD1_V = 0, SUMD1_P = 0, SUMD2_V = 0, SUMD2_P = 0;
  std::int64_t TAR1_S = 0, TAR2_S = 0, SUMV = 0, SUMP = 0;
  friend bool operator==(const RecordMoney&, const RecordMoney&) = default;
};

// The dialysis services of one case: first sum (tariff x days) and second
// (additional tariff x days), each service's product rounded on its own.
struct DialysisSums {
  std::int64_t first = 0, second = 0;
};

// The cost of a case paid by billing group from model 10, unrounded: base
// rate or tariff, cost coefficient KZ, K1 (up-coefficient x level), KD
// (differentiation), salary share DZP, complexity S not paid separately,
// SP paid separately, percent of the tariff size.
double billing_group_cost(double base, double kz, double k1, double kd, double dzp, double s, double sp, double pr);

// The tariff of a dialysis service: in round-the-clock or day hospital care
// discharged 2022-07..2022-12 it carries the group's cost and salary share.
double dialysis_tariff(const MoneyInputs& in);
// The two products of one dialysis service.
DialysisSums dialysis_service_sums(const MoneyInputs& in);

// PCALSUMSRC on the inputs; `case_dialysis` is what PSUMUSLDIAL finds for
// the record's case (null: no services).
RecordMoney PCALSUMSRC(const MoneyInputs& in, const DialysisSums* case_dialysis);

// The dialysis services of the cases of a working copy, collected once per
// file: a case is ID_GOSPIT + ID_SLUCH when ID_GOSPIT is set, else
// ID_GOSPIT + ID_SLUCH + GUID2 when GUID2 is set.
class CaseDialysis {
 public:
  using Key = std::tuple<long, long, std::string>;
  static std::optional<Key> key_of(long id_gospit, long id_sluch, std::string_view guid2);
  void add(const Key& k, const DialysisSums& s);
  // PSUMUSLDIAL's sums for a case; null when it has no services.
  const DialysisSums* find(const Key& k) const;
  // No case of the file has dialysis services.
  bool empty() const { return sums_.empty(); }

 private:
  std::map<Key, DialysisSums> sums_;
};

// What the sums pass reads besides the record: the specialties whose tags
// hold "{DIAL", the coefficient table for the separately paid items.
struct SumsPassTables {
  std::unordered_set<int> dialysis_specialties;
  std::optional<app::KoefGroups> KOEF;  // the groups of the coefficients, when the installation has KOEF
};

// The inputs of the current record of the working copy.
Result<MoneyInputs> money_inputs(storage::WorkArea& src, const SumsPassTables& t, int nvid,
                                 std::string_view report_month);
// Writes the money fields of the current record (fields the copy lacks are
// skipped).
Status write_money(storage::WorkArea& src, const RecordMoney& m);

// The specialties of DOC whose tags hold "{DIAL".
Result<std::unordered_set<int>> dialysis_specialties(storage::WorkArea& doc);

// The sums pass of one file: the dialysis services of its cases collected
// once, then PCALSUMSRC record by record.
//
// The pass may also collect the services in the same walk that computes
// the money (start, then note and PCALSUMSRC record by record, finish at
// the end): a record whose money may take its case's services, met before
// the last of them, is computed again once the walk has seen them all. A
// file without dialysis services is read once instead of twice.
class SumsPass {
 public:
  static Result<SumsPass> build(storage::WorkArea& src, SumsPassTables t, int nvid, std::string report_month);
  // A pass whose services are noted as the walk meets them; its tables are
  // given before the first record's money (set_tables).
  static SumsPass start(int nvid, std::string report_month);
  bool has_tables() const { return has_tables_; }
  void set_tables(SumsPassTables t);
  // Takes the dialysis service of the current record of `src`, if it is
  // one, into its case: every record the walk sees, its money computed or
  // not.
  Status note(storage::WorkArea& src);
  // Computes and writes the money of the current record of `src`.
  Status PCALSUMSRC(storage::WorkArea& src);
  // Writes again the money of the records whose case got services after
  // them; the position of `src` is kept.
  Status finish(storage::WorkArea& src);
  // The records whose money finish wrote again, in the order it did.
  const std::vector<std::uint32_t>& recomputed() const { return recomputed_; }
  // The slots of the money fields of a table, -1 for a field it lacks:
  // found once per pass, not by name at every record.
  using MoneySlots = std::array<int, 12>;
  static MoneySlots money_slots(const storage::DbfTable& t);

 private:
  SumsPass();
  RecordView& view_of(storage::WorkArea& src);
  Status compute(storage::WorkArea& src, bool at_end);

  SumsPassTables tables_;
  bool has_tables_ = true;
  bool walking_ = false;            // the services are noted during the walk (start)
  int nvid_ = 0;
  std::string report_month_;
  CaseDialysis dialysis_;
  std::vector<std::uint32_t> again_;  // records that may take services noted after them
  std::vector<std::uint32_t> recomputed_;  // by finish
  std::shared_ptr<RecordView> view_;  // over the working copy, made at the first record
  SlotReads reads_;                   // the fields the sums read, bound to its table
  MoneySlots money_slots_{};          // of the table under view_
};

}  // namespace lorgis::import
