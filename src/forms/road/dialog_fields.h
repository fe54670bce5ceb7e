// The fields of the report dialog as one table: for each field its label,
// the choice it edits, the forms and years it appears in, its values (each
// with the years it can be chosen in), when it can be edited, and what
// leaving it does to the other choices. The dialog builds its form from
// this table; no field is written as code of its own form.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/login.h"
#include "forms/road/report_choices.h"
#include "forms/road/report_context.h"
#include "forms/average_cost/doctor_picker.h"

namespace lorgis::forms {

// What the fields read and change while the dialog runs.
struct DialogState {
  DialogState(app::Road& rd, ReportContext& rc, SavedChoices& ch) : road(rd), r(rc), c(ch) {}
  app::Road& road;
  ReportContext& r;
  SavedChoices& c;
  int form = 0;
  int year = 0;
  int row_parent = 0;     // NPPPREV of the highlighted browser row
  std::string row_name;   // its NAME, trimmed
  SpecialtySearch* search = nullptr;
  int* speciality = nullptr;  // the current speciality of form 2, kept from run to run
};

// A value of a drop-down list; outside its years it is shown greyed, and
// it belongs to the forms of its mask (0: every form of the field).
struct ValueSpec {
  int code = 0;
  std::string_view caption{};
  int from = 0, to = 9999;
  std::uint32_t forms = 0;
};

// The bit of each form number.
constexpr std::uint32_t forms_of(std::initializer_list<int> numbers) {
  std::uint32_t mask = 0;
  for (int n : numbers) mask |= 1u << n;
  return mask;
}

// A value as the list shows it.
struct ShownValue {
  int code = 0;
  std::string caption;
  bool enabled = true;
};

enum class FieldKind {
  kList,        // a drop-down list of a numeric choice
  kYesNo,       // a drop-down list of a logical choice
  kTwoRowList,  // a text line, and the list unlabelled on the next row
  kPayment,     // the tariff-payment kind (PVIDPF, SAYVIDPF, SETVIDPF)
  kSpeciality,  // the speciality of form 2 (SAYDOCT, SETDOCT)
  kInsurer,     // the button of the financing insurer of form 7
};

using Member = std::variant<std::monostate, int ReportChoices::*, bool ReportChoices::*>;
using StateTest = std::function<bool(const DialogState&)>;

struct FieldSpec {
  std::string_view label{};
  Member member{};
  std::uint32_t forms = 0;
  int from = 0, to = 9999;         // years the field appears in
  StateTest present{};              // a further condition of its appearing; empty: none
  FieldKind kind = FieldKind::kList;
  int list_width = 30;
  std::vector<ValueSpec> values{};
  std::function<std::vector<ShownValue>(const DialogState&)> values_of{};  // lists made at run time
  bool values_outside_years_absent = false;  // their years name other captions, not greyed ones
  StateTest editable{};             // empty: always
  // Leaving the field: the consequences on the other choices; false keeps
  // the focus on it (the value is refused).
  std::function<bool(DialogState&)> on_leave{};
  int forced = -1;                 // the value it takes each time the dialog opens, -1 none
  int absent_value = -1;           // the value the choice takes when the field is absent, -1 none
  int label_width = 18;            // the label is padded to this many characters, "~" counted
};

// The table of the fields after the period, in the order they stand.
const std::vector<FieldSpec>& dialog_fields();

// Whether the field appears for the form and year of the state.
bool field_present(const FieldSpec& f, const DialogState& s);

// The values of the field for the state: those of its form, each with
// whether it can be chosen in the year.
std::vector<ShownValue> shown_values(const FieldSpec& f, const DialogState& s);

// The label padded as the form shows it (to its width, "~" counted).
std::string padded_label(const FieldSpec& f);

// The window title of the form number.
std::string dialog_title(int form);

}  // namespace lorgis::forms
