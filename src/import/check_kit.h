// The toolkit of the record checks: one signature for every check, one
// call for every finding, and the values the record loop derived for the
// record (LoopState), so that each check reads the same things the same way.
//
//   Status check(CheckArgs& a)
//     a.ctx    the import's shared state (ImportContext), findings included
//     a.rec    the record under check (RecordView over the working copy)
//     a.ref    the import's reference data (in-memory copies and rules)
//     a.loop   what the loop derived for this record (LoopState)
//     a.today  the day of the import (the injectable clock of the run)
//
// A check returns a failure only when the run cannot go on (a table that
// cannot be read); bad data in the record is a finding, never a failure.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <string>
#include <string_view>

#include "app/packed_text.h"
#include "import/core/import_context.h"
#include "import/kit/record_view.h"
#include "import/kit/reference_data.h"
#include "import/kit/table_copy.h"
#include "platform/result.h"
#include "xbase/value.h"

namespace lorgis::import {

// What the first part of a record's header is made of, taken as the
// record stood before its checks (they may write fields and move the area):
// the header is shown only with a finding, so its text is made only then.
// One object serves the whole run, its buffer kept from record to record.
struct HeadParts {
  // GUID1, NUMBER, SPOLIC, FAMILY, NAME, FATHER as stored, one after the other.
  enum Part { kGuid, kNumber, kSeries, kFamily, kName, kFather, kParts };
  std::uint32_t recno = 0;
  std::string bytes;
  std::array<std::uint32_t, kParts> ends{};
  int vpolic = 0;
  xbase::Date birth;
  double sex = 0;

  std::string_view part(Part p) const {
    const std::uint32_t from = p == 0 ? 0 : ends[static_cast<std::size_t>(p) - 1];
    return std::string_view(bytes).substr(from, ends[static_cast<std::size_t>(p)] - from);
  }
};

// Values of the record that live only inside the loop.
struct LoopState {
  std::uint32_t recno = 0;
  // Fields read once per record.
  int place = 0, usl_ok = 0, disp_typ = 0, detail = 0, obr_vis = 0, cod_spec = 0;
  // Specialty tags of the polyclinic places 1-2 and paraclinic files.
  bool health_centre = false, mobile_team = false, onco_centre = false, tele = false;
  RowRef doc;                   // the specialty's row of DOC, null when missing
  std::string kval = " ";       // qualification "Ф", "В" or a blank
  std::string crew_name;        // ambulance crew of the header, when known
  bool own = true;              // the record belongs to the МО of the file
  // Treatment period and the rules it opens.
  std::string period;           // YYYYMM after the accepted-period resolution
  int period_kind = 0;          // 0 current or late, 1 correction, 2 and 3 resubmissions
  bool period_usable = false;
  const app::AcceptedPeriod* period_row = nullptr;
  std::string purpose = "##";   // effective purpose
  bool place_usable = true;
  int stac_id = 0;              // hospital kind
  int onco_drug = 0;            // oncology-drug code of the billing group
  int disp_role = 0;            // 0 none, 1 component, 2 final record
  int disp_kind = 1;            // 2 preventive examinations
  int exam_class = 1;
  int fin_insurer = 0;          // financing insurer code (FCHCOD_SMO)
  bool fin_insurer_set = false;
  char repr_sign = ' ';         // "D" with a representative
  int interrupt_reason = 0, result = 0;  // for the tariff size
  // Which branch of the service list the record took (derive_record_kind)
  // and the mode of PCHVID_VME.
  enum class ServiceBranch { kNone, kHospital, kThrombolysis, kPlace7, kEvacuation, kDispensary, kOther };
  ServiceBranch service_branch = ServiceBranch::kNone;
  int vid_vme_mode = 0;
  bool transfer_bed = false;    // hospital-type record with ISHOD and RSLT empty
  bool specialty_missing = false;  // DOC lacks COD_SPEC (check_specialty)
  HeadParts* head = nullptr;    // the parts of the first part of the record's header
};

struct CheckArgs {
  ImportContext& ctx;
  RecordView& rec;
  ReferenceData& ref;
  LoopState& loop;
  xbase::Date today;

  // Convenience for the conditions the checks share.
  bool hospital_type() const {
    return (ctx.run.NVID == 1 || ctx.run.NVID == 2) && (loop.usl_ok == 1 || loop.usl_ok == 2);
  }
  const std::string& report_period() const { return ctx.run.CYEARMONTH; }
};

using CheckFn = Status (*)(CheckArgs&);

// One finding of the current record: an error (code and detail, into
// AERR), a warning line (CERRVARNING) or a correction line (CERREDIT).
// Warning and correction texts are given without CREDSTR; it is added here.
struct Finding {
  enum class Kind { kError, kWarning, kCorrection };
  Kind kind = Kind::kError;
  int code = 0;
  std::string text;   // error detail, or the line
  std::string field;  // errors: the field it concerns ("DELETED", sanction fields)

  static Finding error(int code, std::string detail = {}, std::string field = {}) {
    return {Kind::kError, code, std::move(detail), std::move(field)};
  }
  static Finding warning(std::string line) { return {Kind::kWarning, 0, std::move(line), {}}; }
  static Finding correction(std::string line) { return {Kind::kCorrection, 0, std::move(line), {}}; }
};

// The one way a finding reaches the record.
void report(ImportContext& ctx, Finding f);
inline void report(CheckArgs& a, Finding f) { report(a.ctx, std::move(f)); }

// Fields written back together with the correction line that tells it, in
// one call, so that no field changes without its note (CREDSTR is added).
Status correct_fields(CheckArgs& a, std::initializer_list<std::pair<std::string_view, xbase::Value>> fields,
                      std::string line);
// A field cleared (blank, 0 or the empty date) with the standard line
// "Очищено поле F (было F=value)"; nothing when it is empty already.
Status clear_field_noted(CheckArgs& a, FieldRef field);

// The record under check as the list readers of the lookups see it
// (FSTR2MAS, FSTR2MAS3: corrections and errors of the record).
app::RecordCorrection record_correction(CheckArgs& a);

// Texts the details share.
std::string dmy(xbase::Date d);                  // dd.mm.yyyy, blanks for the empty date
std::string num_text(double n, int width, int decimals = 0);  // STR(n, width, decimals)
std::string num_trim(double n);                  // LTRIM(STR(n))
std::string money_trim(double n);                // ALLTRIM(STR(n, 12, 2))
// A field as a detail shows it when its numbers are trimmed: a number with
// the field's decimals and no leading blanks, a date dd.mm.yyyy, text as
// stored.
std::string shown_trimmed(const RecordView& rec, FieldRef field);
// A tag test on specialty and other parameter texts ("{KDC=1}" ...).
inline bool has_tag(std::string_view tags, std::string_view tag) { return tags.find(tag) != std::string_view::npos; }
// The numeric value of a tag ("{OVER_BASE" in "{OVER_BASE=10}" gives 10); 0 without it.
double tag_value(std::string_view tags, std::string_view opening);

}  // namespace lorgis::import
