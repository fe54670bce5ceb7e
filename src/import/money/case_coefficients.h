// Payment coefficients of a billing-group case (FCALKOEF): the level of
// care coefficient, the complexity coefficients (КСЛП) the case meets, the
// differentiation coefficient and, for old periods, the over-long stay,
// taken from the coefficient rows of the period (AKOEFF) and the condition
// table KOEFCND (diagnoses, service pairs, criterion exclusions).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/coefficients.h"
#include "app/packed_text.h"
#include "platform/result.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::import {

struct KoefCondition {
  int typ = 0, typ2 = 0;
  std::string fld_name, fld_val;  // trimmed
  int n_comb = 0;
  xbase::Date date_beg, date_end;
  std::string param_ex;
};

class KoefConditions {
 public:
  KoefConditions() = default;
  explicit KoefConditions(std::vector<KoefCondition> rows) : rows_(std::move(rows)) {}
  // Null: no conditions.
  static Result<KoefConditions> build(storage::WorkArea* koefcnd);
  // The complexity rows (TYP 2) of a kind and field valid on the date.
  std::vector<const KoefCondition*> valid(int typ2, std::string_view fld_name, xbase::Date date) const;

 private:
  std::vector<KoefCondition> rows_;
};

// The inputs of a case (FCOD_MKB12 / FCODMKB12).
struct CaseInputs {
  std::vector<std::pair<std::string, std::string>> diagnoses;  // {code, "COD_MKB1" or "COD_MKB2"}
  std::vector<std::vector<app::ServItem>> services;            // service lists, quantities expanded
  int bed_days = 0;
  int rean_days = 0;        // BED_REAN of the intensive-care beds
  int rean_bed_days = 0;    // BED_STAT of those beds
  std::vector<std::string> criteria;
};

struct CoefficientQuery {
  int mode = 1;             // 0 the product, 1 flags the rows applied, 2 does not
  xbase::Date date;
  int usl_ok = 0;
  int kpg = 0, ksg = 0, bed_care = 0, cod_spec = 0, mo = 0, podr = 0, hmp = 0;
  xbase::Date birth, admission;
  CaseInputs inputs;
  double up = 1;            // up-coefficient
  std::string cod_mkb1;
  std::string lvl;          // level text, ".0" shown as two blanks
  std::string sl_koef;      // stated items id~value joined by "_"
  bool ksg_record = false;  // paid by billing group
  bool dialysis_service = false;
  std::string group_tags;   // PARAM_EX of the group
  double group_dzp = 0;     // salary share of the group
  bool closed_territory = false;  // LPU->ZATO of the МО
  bool level_exempt_mo = false;   // the МО keeps its level coefficient as a closed territory would this month
};

struct CoefficientItem {
  std::string id;
  double value = 0;
  bool matched = false;
  bool separate = false;    // paid separately (drug therapy)
};

struct CoefficientResult {
  double up_level = 1;      // slot 1
  double differentiation = 1;  // slot 2
  std::string ids;          // slot 3 (KOEF_IDS)
  double level = 1;         // slot 4
  double total = 0;         // slot 5, the complexity total
  std::vector<CoefficientItem> items;  // slot 6
  double separate_sum = 0;  // slot 7
  std::vector<double> separate_values;  // slot 8
  // Mode 0: slot 1 x slot 2.
  double product() const { return up_level * differentiation; }
};

// The coefficients of a billing-group case from the rows of its period; mode 1
// also marks the rows it applied.
CoefficientResult FCALKOEF(std::vector<app::KoefPeriod>& AKOEFF, const KoefConditions& cnd, const CoefficientQuery& q);

// Whether a diagnosis of the case meets a condition row of kind 6 (code prefix
// of its field, within the row's ages).
bool FKSLP6(const KoefConditions& cnd, const std::vector<std::pair<std::string, std::string>>& diagnoses,
            xbase::Date date, int age);
// How many pairs of different A16 services of one list share a combination of
// kind 7, each service in one pair at most.
int FKSLP7(const KoefConditions& cnd, const std::vector<std::vector<app::ServItem>>& lists, xbase::Date date);
// How many services of kind 8 are listed twice in one list.
int FKSLP8(const KoefConditions& cnd, const std::vector<std::vector<app::ServItem>>& lists, xbase::Date date);
// How many pairs of services of one list share a combination of `kind`
// (18 to 22); from February 2022 a code pairs once.
int FKSLP18(const KoefConditions& cnd, int kind, const std::vector<std::vector<app::ServItem>>& lists,
            xbase::Date date);
// Whether a criterion of the case is one the condition rows of `kind` exclude
// (CRIT_EX).
bool FKSLP25(const KoefConditions& cnd, const std::vector<std::string>& criteria, xbase::Date date, int kind);
// Over-long stay: 1 + 0.25 x (B - N) / N rounded to 2 decimals when the
// group's tags hold "{NKD=" N and the bed days B exceed it, else 1.
double FDEFKSLP_SD(std::string_view group_tags, int bed_days);

// The number of stated items (id~value) with the id.
int stated_count(std::string_view sl_koef, std::string_view id);

}  // namespace lorgis::import
