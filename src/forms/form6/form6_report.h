// Form 6's breakdown tables (PREPORT6): which views a run offers, by the
// rows' mode (per territory, several МО, one МО), the financing and the
// attachment view, their names, files and builders; each view laid out
// as a table of the kind's column set and offered in the menu of views.
#pragma once

#include <string>
#include <vector>

#include "forms/form6/form6.h"
#include "forms/form6/form6_views.h"
#include "forms/road/report_run.h"
#include "platform/result.h"

namespace lorgis::forms {

// What the gathering hands to the views.
struct Form6Gathered {
  Form6Setup setup;
  std::string title;               // the report title
  std::vector<Form6Row> rows;      // sorted per МО (or territory)
  std::vector<Form6Row> ident;     // the identification list (treatment dates)
  // Paraclinic care of a territory chosen by itself: rows per МО gathered
  // by the settlements the territory serves (settlement = the МО's
  // territory).
  std::vector<Form6Row> settlements;
  bool one_mo = false;             // a selection of one МО
};

// 1 rows per territory (LTER), 2 several МО, 3 one МО.
int form6_mode(const Form6Gathered& g);

// The name of view n of a mode and financing, with the attachment views'
// replacements (view 4 only before 2013).
std::string form6_view_name(int mode, int financing, int view, int attachment_view, int year);

// One table of the menu: its file number (SVODn) and name, and its lines.
struct Form6View {
  Form6View(int file_number, std::string view_name, std::vector<ViewLine> view_lines)
      : file(file_number), name(std::move(view_name)), lines(std::move(view_lines)) {}
  // A view of its own file name, its name column captioned by `caption`
  // words when set, titled as the settlement rows are when `settlement`.
  Form6View(std::string file, std::string view_name, std::vector<ViewLine> view_lines, std::string caption_words = {},
            bool settlement = false)
      : name(std::move(view_name)), lines(std::move(view_lines)), file_name(std::move(file)),
        caption(std::move(caption_words)), settlement_rows(settlement) {}
  int file = 0;
  std::string name;
  std::vector<ViewLine> lines;
  std::string file_name;     // when set, the file instead of SVODn (the ".ILL" views)
  std::string caption;       // when set, the name column's caption words instead of the name
  bool settlement_rows = false;  // titled " в разрезе " instead of "( в разрезе "
};
// The views in menu order.
std::vector<Form6View> form6_views(const Form6Gathered& g);

// Lays out the views of a run (each captioned and titled by its name),
// writes them as SVODn and offers the menu with print format 6.
Status write_form6_views(ReportRun& run, const Form6Setup& setup, const std::string& title,
                         const std::vector<Form6View>& views);

// Lays out every view, writes it as SVODn of the run and offers the menu
// with print format 6; the files go when the run ends.
Status PREPORT6(ReportRun& run, const Form6Gathered& g);

}  // namespace lorgis::forms
