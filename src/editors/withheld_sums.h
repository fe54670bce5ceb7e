// Withheld sums of the insurers per МО and month (SUMSMO) and the
// modernisation-programme sums of 2011-2012 (SUMSMOM): their columns by
// year, scope and type as data, the labels of their key fields, the menu
// items and type choices that open them, and the tests the certificates
// use on a row.
#pragma once

#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/column_editor.h"
#include "storage/workarea.h"

namespace lorgis::editors {

// The sum columns of SUMSMO in browser order (caption, form label, field,
// width, decimals, when shown, when editable, totalled).
const std::vector<app::ColumnSpec>& sumsmo_columns();
// The sum columns of SUMSMOM of a scope (0 polyclinic, 1 hospital).
const std::vector<app::ColumnSpec>& sumsmom_columns(int scope);

// FNAMEMP: the kind text of a scope and type.
std::string FNAMEMP(int stac, int typ_stac);
// The kind in the closing question and the protocol: "параклиника" for
// scope 2, else the type's name.
std::string kind_text(int stac, int typ_stac);

// Population: the short browser label and the form label (0..2).
std::string population_short(int pop);
std::string population_label(int pop);

// Group of the form's drop-down: 1 the financing insurer itself, 2..5 the
// groups 99..96, 6 not covered by contracts; its label and whether it is
// offered in the year.
struct InsurerGroup {
  int number = 0;
  std::string label;
  int year_from = 0, year_to = 9999;
};
const std::vector<InsurerGroup>& insurer_groups();
// The group a row's SMO code shows as: 6 for 0, 101 - code for the group
// codes 96..99, else 1 (the financing insurer itself).
int group_of(int smo);
// The SMO code of a group for a financing insurer.
int smo_of_group(int group, int smofin);

// Financial flows: label of a flow (1..14); the flows of a scope (2:
// paraclinic 8..14, else 1..7).
std::string flow_label(int flow);
std::vector<int> flows_of_scope(int scope);

// FSUMSMO / FSUMSMOM: whether the current row holds a sum the
// certificates count (FSUMSMO leaves out the advance and the debts of
// earlier periods).
bool FSUMSMO(storage::WorkArea& sumsmo);
bool FSUMSMOM(storage::WorkArea& sumsmom);

// The sum fields of a row, by name (those the table has); a row whose sums
// are all empty is deleted by the editor, whether its month is closed or
// reconciled or not.
std::vector<std::string> row_sum_fields(storage::WorkArea& area, bool modernisation);

// A choice of the type menu: caption, type and scope.
struct TypeChoice {
  std::string caption;
  int type = 0;
  int scope = 0;
};
// The type menu of an item in a year; one choice means no menu is shown.
std::vector<TypeChoice> type_choices(int item, int year);

// Modernisation menu (F4 of the МО list in 2011-2012): captions by scope.
std::string modernisation_caption(int scope);

// The title prefix of the browser by scope ("пол-ка, ", "стац., " ...).
std::string scope_title(int scope);

}  // namespace lorgis::editors
