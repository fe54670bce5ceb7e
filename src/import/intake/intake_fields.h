// The working fields of a working copy: fields the checks write, added to
// the received file's own fields (in this order, behind them) or corrected
// in shape when the file has them in another shape.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "storage/dbf_format.h"
#include "storage/workarea.h"

namespace lorgis::import {

// When a working field belongs to the copy.
enum class WorkingWhen {
  kAlways,
  kKind1,          // file kind 1, or the file has the field
  kKinds12,        // file kind 1 or 2, or the file has the field
  kKinds123,       // file kind 1 to 3, or the file has the field
  kNotParaclinic,  // file kind other than 3, or the file has the field
  kOnlyKinds12,    // file kind 1 or 2 (whatever the file has)
  kInterTerritorial,
  kNamedMo,        // file kind 1 of the МО the intake rules name, in one period
};

struct WorkingField {
  storage::FieldSpec field;
  WorkingWhen when = WorkingWhen::kAlways;
  std::string_view before;  // only in report periods before this one; empty: any
};

// The МО of the second first-additional-tariff fields (TAR1_T2, TAR1_S2)
// and the one report period they are made in. Rows of MORULE with RULE
// "TAR1_T2" replace the delivered list.
struct IntakeRules {
  std::vector<int> tar2_mo{133, 183, 203};
  std::string tar2_period = "202412";
};
Result<IntakeRules> load_intake_rules(storage::WorkArea& morule);

// The working-field table of a year (DISP_TYP and OVER_BASE change width
// with the year).
std::vector<WorkingField> working_field_table(std::string_view csetyear);

struct WorkingFieldInput {
  std::string_view csetyear;
  std::string_view cyearmonth;
  int nvid = 1;
  bool lmtr = false;
  int mo = 0;
};

// CHECKFIELD: ensures `name` with this shape in the structure; false when
// it had to be appended or corrected, else `so_far`.
bool CHECKFIELD(bool so_far, std::vector<storage::FieldSpec>& structure, std::string_view name, char type,
                int length, int decimals);

// Runs CHECKFIELD over the working fields that belong to the file; true
// when the structure stayed as it was.
bool ensure_working_fields(std::vector<storage::FieldSpec>& structure, const WorkingFieldInput& in,
                           const IntakeRules& rules);

}  // namespace lorgis::import
