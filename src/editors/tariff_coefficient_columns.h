// The tariff-coefficient screen's columns by year of work, as data: which
// coefficient columns the work copy holds, which the browser shows (caption,
// width, the periods in which a cell may be edited, the hidden column an
// edit is copied to), and the work column a KFT row of a copy lands in.
//
// A coefficient column number stands for a (place, purpose, tag, care type)
// through FPLACPURP.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lorgis::editors {

// Periods are "YYYYMM"; the names stand for settings.
struct PeriodBound {
  std::string period;   // a literal period, or empty
  std::string setting;  // "CBEG15K" or "CBEG9K" (the setting's value is the bound), or empty
};

struct KoefColumn {
  int number = 0;        // coefficient column (work-copy field "Koeff" + number)
  std::string caption;   // "|" breaks the caption
  int width = 6;
  PeriodBound editable_from;    // empty: no lower bound
  std::string editable_before;  // empty: no upper bound
  int copied_to = 0;            // after an edit the value also goes to this column
};

struct KoefColumnYears {
  int first_year = 0;  // the set holds from this year of work on
  std::vector<int> filled;          // columns of the work copy filled from KFT
  std::vector<KoefColumn> shown;    // the browser's columns after "Месяц"
};

// The set of the year of work.
const KoefColumnYears& tariff_coefficient_columns(int year);

// Every coefficient column the work copy TKOEFF has (1, 2, 4..7, 9..20, 22, 23).
const std::vector<int>& work_copy_columns();
std::string work_field(int column);  // "Koeff" + number

// Whether the cell of `period` may be edited; CBEG15K and CBEG9K given.
bool koef_cell_editable(const KoefColumn& c, std::string_view period, std::string_view cbeg15k,
                        std::string_view cbeg9k);

// The work column a copied KFT row (of the screen's МО) fills; 0 for none.
int copied_row_column(int place, std::string_view purpose, std::string_view tag, int care_type);

}  // namespace lorgis::editors
