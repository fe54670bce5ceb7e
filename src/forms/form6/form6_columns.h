// The column sets of form 6, one per kind of care (and per programme or
// tariff-payment choice where the table changes shape), with the titles
// that go above them. A set is built for one run: captions that changed
// over the years are kept by period and resolved by the run's period,
// widths and decimals that changed are chosen by the run's year, and the
// drop rules (which empty columns go, which stay) are evaluated per run.
// Column ids are the column numbers as text ("2", "3", ...), the numbers
// the placement rules work in.
#pragma once

#include <string>

#include "forms/form6/form6.h"
#include "reports/column_set.h"

namespace lorgis::forms {

// "Сумма|с/инд", or "Сумма" for the programmes 6 and 8.
std::string form6_sum_caption(int vidtar);
// "Наименование " + "СМО" (insured), "филиала" (LTER) or "МО".
std::string form6_name_caption(const Form6Setup& s);

// The set of the run's kind; column 1 is the name column.
reports::ColumnSet form6_columns(const Form6Setup& s);
// The number of value columns a row carries (N - 1): every column of the
// set but the name, and for kinds 1 and 16 not the pensioners' two.
int form6_value_columns(const Form6Setup& s);
// The conditions the set is resolved with: the period of the first month,
// "pens" when the pensioners' columns are shown.
reports::ColumnConditions form6_conditions(const Form6Setup& s);

// The title above the table: the kind's words + the report title (+ the
// extra-financing words).
std::string form6_title(const Form6Setup& s, const std::string& report_title);

// The sets by family (form6_columns picks among them).
reports::ColumnSet form6_outpatient_columns(const Form6Setup& s);   // kinds 1, 16 (FTITLE61)
reports::ColumnSet form6_modernisation_columns(const Form6Setup& s);  // kinds 1, 16 with programme 2
reports::ColumnSet form6_volume_sum_columns(const Form6Setup& s);  // kinds 17, 18, 19
reports::ColumnSet form6_polyclinic_volume_columns(const Form6Setup& s);  // kind 5 (FTITLE65)
reports::ColumnSet form6_dispensary_columns(const Form6Setup& s);  // kind 11
reports::ColumnSet form6_examination_columns(const Form6Setup& s);  // kind 12
reports::ColumnSet form6_hospital_columns(const Form6Setup& s);  // kind 2 (FTITLE62)
reports::ColumnSet form6_day_stay_columns(const Form6Setup& s);  // kind 15 (FTITLE615)
reports::ColumnSet form6_ambulance_columns(const Form6Setup& s);  // kind 4
reports::ColumnSet form6_paraclinic_columns(const Form6Setup& s);  // kind 3

namespace form6_detail {

// Builds a set column by column: ids are the column numbers; a new column
// shows zeros, is totalled and is dropped when empty.
class SetBuilder {
 public:
  explicit SetBuilder(std::string name_caption, int name_width = 31);
  SetBuilder& col(reports::VariantText caption, int width, int decimals = 0);
  SetBuilder& col(std::string caption, int width, int decimals = 0) {
    return col(reports::always(std::move(caption)), width, decimals);
  }
  // Modifiers of the last column added.
  SetBuilder& no_total();
  SetBuilder& no_zero();
  SetBuilder& fixed();
  SetBuilder& kept_when(std::string flag);
  SetBuilder& present_when(std::string flag);
  SetBuilder& top(reports::VariantText caption, int first, int last);
  SetBuilder& top(std::string caption, int first, int last) { return top(reports::always(std::move(caption)), first, last); }
  SetBuilder& second(std::string caption, int first, int last);
  // Columns 'first'..'last' become fixed (never dropped).
  SetBuilder& fix_range(int first, int last);
  int count() const { return static_cast<int>(set_.columns.size()); }
  reports::ColumnSet take() { return std::move(set_); }

 private:
  reports::ColumnSet set_;
};

// A caption that changed in a year: `before` until then, `after` from it.
reports::VariantText since(std::string before, std::string from, std::string after);

}  // namespace form6_detail

}  // namespace lorgis::forms
