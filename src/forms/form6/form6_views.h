// Form 6 breakdown views: the row builders that group the sorted form-6
// rows into sections with total and detail rows, and the section walkers
// that run them per МО (FILLPRNLPU) or per financing key (FILLPRNSMO),
// splitting a fund-holder's section into its own rows, its performer rows
// and the МО's total. One walker serves every builder code; the builder
// is chosen by code, pass and attachment view.
//
// Totals of a table count each value once: rows of the split passes, the
// total rows of sections with detail rows and the grand total become text;
// a section without detail rows keeps its total row in numbers.
#pragma once

#include <string>
#include <vector>

#include "forms/form6/form6.h"
#include "reports/column_set.h"

namespace lorgis::forms {

// A line of a view before it is laid out.
struct ViewLine {
  std::string name;
  std::vector<Cents> cells;  // columns 2.. of the full set
  bool text = false;         // not totalled
  bool blank = false;        // cells left empty
  bool empty = false;        // an empty row
  bool dashes = false;       // a row of dashes as wide as the name column
};

// What the builders need to know of the run.
struct ViewSettings {
  int kind = 1;
  int year = 0;
  int cells = 0;             // the cells of a line (the full set less the name column)
  int attachment_view = 1;   // VIDATT; view 4 from 2013 counts as 3
  bool lter = false;
  bool one_mo = false;
  bool pens = false;         // pensioners' columns
  int name_width = 31;
  bool attachment_split() const { return attachment_view == 2 || attachment_view == 4; }
};

// The walkers: codes 622, 623, 632, 633 by МО; 611, 612, 614 by contract.
// FILLPRNLPU: a section per МО with the detail of the code under it, and
// the whole selection's total section after a line of dashes when asked.
std::vector<ViewLine> FILLPRNLPU(int code, const ViewSettings& s, const std::vector<Form6Row>& rows);
// FILLPRNSMO: the same per financing key, the total section named after
// the territory (or the region).
std::vector<ViewLine> FILLPRNSMO(int code, const ViewSettings& s, const std::vector<Form6Row>& rows);

// Builders that walk all rows.
// FILLPRN625: the insured rows under "-По СМП" and the uninsured under
// their own name, each with a line per МО.
std::vector<ViewLine> FILLPRN625(const ViewSettings& s, const std::vector<Form6Row>& rows);
// FILLPRN626: a line per insurer, several insurers also summed in
// "-По СМП", the pensioners' columns filled.
std::vector<ViewLine> FILLPRN626(const ViewSettings& s, const std::vector<Form6Row>& rows);
// FILLID614: a section per financing key with a line per month of
// treatment under it.
std::vector<ViewLine> FILLID614(const ViewSettings& s, const std::vector<Form6Row>& rows);
// FILLID622: a line per month of treatment.
std::vector<ViewLine> FILLID622(const ViewSettings& s, const std::vector<Form6Row>& rows);

// The views by the patients' settlement group (paraclinic care, and the
// settlement group of the other-territory rows): FILLILL1 a row per
// group; FILLILL2 a row per group with its МО under it ("-" + name);
// FILLPRN632 a row per МО with the groups under it ("-" + group name).
// A row with rows under it is text, so that the table totals count each
// value once; a row without is a number.
std::vector<ViewLine> FILLILL1(const ViewSettings& s, const std::vector<Form6Row>& rows);
std::vector<ViewLine> FILLILL2(const ViewSettings& s, const std::vector<Form6Row>& rows);
std::vector<ViewLine> FILLPRN632(const ViewSettings& s, const std::vector<Form6Row>& rows);

// The views of form 6 for patients of other territories: their own
// builders, by МО, by contract or by the patients' settlement group.
namespace form6_ext {
// FILLPRN622: a line per МО.
std::vector<ViewLine> FILLPRN622(const ViewSettings& s, const std::vector<Form6Row>& rows);
// FILLPRN611: a line per financing key (or per settlement group).
std::vector<ViewLine> FILLPRN611(const ViewSettings& s, const std::vector<Form6Row>& rows, bool by_settlement = false);
// FILLPRN612: a section per financing key (or settlement group) with a
// line per МО under it.
std::vector<ViewLine> FILLPRN612(const ViewSettings& s, const std::vector<Form6Row>& rows, bool by_settlement = false);
// FILLPRN614: a section per financing key with a line per settlement
// group under it.
std::vector<ViewLine> FILLPRN614(const ViewSettings& s, const std::vector<Form6Row>& rows);
}  // namespace form6_ext

// The lines laid into generator rows of the full set: numbers with the
// column's width and decimals, text lines through CHANGEN_C.
std::vector<reports::Row> view_rows(const std::vector<ViewLine>& lines, const reports::ColumnSet& set);

}  // namespace lorgis::forms
