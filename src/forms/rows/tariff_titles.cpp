// Title pieces the statement reports share: the programme prefix (PTITLETAR),
// the no-data title (FMASTITLE) and a total row as text (CHANGEN_C).
#include "forms/rows/tariff_titles.h"

#include <algorithm>

#include "screen/word_wrap.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

// The tariff matters only for programme 2. Pieces 6 and 8 bring their own leading blank and the
// others do not, so callers must join them accordingly; "|" in piece 6 breaks the line.
std::string PTITLETAR(int programme, int tariff) {
  switch (programme) {
    case 2:
      return std::string("по Программе модернизации"_cp) +
             std::string(tariff == 1   ? "(по полному тарифу)"_cp
                         : tariff == 2 ? "(по тарифу ГЛАВФОНД)"_cp
                                       : ""_cp);
    case 3: return std::string("(включая Программу модернизации за счет средств ГЛАВФОНД)"_cp);
    case 4: return std::string("(включая одноканальное финансирование)"_cp);
    case 5:
      return std::string(
          "(общ., включая Программу модернизации за счет средств ГЛАВФОНД, одноканальное финансирование)"_cp);
    case 6: return std::string(" по поэтапному переходу на|преимущественно одноканальное финансирование"_cp);
    case 7: return std::string("(включая доп.финансовое обеспечение ТП ОМС)"_cp);
    case 8: return std::string(" по доп.финансовому обеспечению ТП ОМС"_cp);
    default: return {};
  }
}

// Old line breaks become blanks before the text is wrapped anew at 70. Each line gets a leading
// "|", the first too, so "A|B" becomes "|A B" and can follow another title line.
std::string FMASTITLE(std::string_view title) {
  std::string flat(title);
  std::replace(flat.begin(), flat.end(), '|', ' ');
  std::string out;
  for (const screen::WrappedLine& line : screen::PWRAP(flat, 70)) {
    out += "|" + line.text;
    if (line.hyphen) out += "-";
  }
  return out;
}

// Here `row` counts from 0 but `first` from 1: first 4 starts at cells[3]. Text cells are passed
// over, so a second call changes nothing.
void CHANGEN_C(std::vector<reports::Row>& rows, const std::vector<reports::REPCOL>& cols, std::size_t row,
               int first) {
  if (row >= rows.size()) return;
  reports::Row& cells = rows[row];
  for (int c = std::max(first, 1); c <= static_cast<int>(cols.size()) && c <= static_cast<int>(cells.size()); ++c) {
    xbase::Value& cell = cells[static_cast<std::size_t>(c - 1)];
    if (!cell.is_number()) continue;
    // Any nonzero number of decimals prints as two: 12.5 in a column with one decimal becomes
    // "12.50".
    const int decimals = cols[static_cast<std::size_t>(c - 1)].decimals == 0 ? 0 : 2;
    cell = xbase::Value(std::string(xbase::alltrim(xbase::str(cell.num(), 14, decimals))));
  }
}

}  // namespace lorgis::forms
