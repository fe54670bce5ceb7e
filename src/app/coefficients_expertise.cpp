// The coefficient table of an МО month used by the expertise part of the
// payment certificates: 23 slots, one per tariff-coefficient column.
#include "app/coefficients.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "text/cp866.h"

namespace lorgis::app {

namespace {

// Column n fills slot n - 1, so this must not be less than the highest column number in
// columns_of.
constexpr std::size_t kSlots = 23;

// Which columns a kind uses in a year. The order within a list has no effect on the result,
// because each column writes its own slot. A new column needs a number from 1 to 23, plus an entry
// in FPLACPURP unless it stands for the place of its number.
std::vector<int> columns_of(int kind, int year) {
  switch (kind) {
    case 1:
      return year <= 2014 ? std::vector<int>{1, 2, 6, 7} : std::vector<int>{6, 16, 17, 18};
    case 2:
      if (year < 2012) return {4, 5, 15, 9};
      if (year <= 2013) return {5, 15, 9, 14, 11, 12};
      if (year == 2014) return {5, 11};
      return {5, 19, 20, 11, 22, 23};
    case 3:
      if (year < 2014) return {10};
      if (year == 2014) return {10, 13};
      // With no columns the caller still gets all 23 slots, each with value 1 and empty texts.
      return {};
    default:
      return {};
  }
}

// An unknown place gives an empty name, so a label built by appending then consists of its suffix
// alone.
Result<std::string> place_name(storage::WorkArea& PLAC, int place) {
  PositionGuard guard(PLAC);
  LORGIS_TRY(PLAC.seek_key(str_f(PLAC, "PLACE", place)));
  if (!PLAC.found()) return std::string();
  auto v = read_text(PLAC, "COMMENT");
  if (!v) return v.take_error();
  return std::string(xbase::alltrim(*v));
}

std::string say(double v) { return FSAYKOEFF(xbase::Number{v, 20, 5}); }

// Label of a column: the place name with what tells the column apart.
std::string label_of(int column, const PlacePurpose& pp, std::string name, int kind, int year,
                     std::string_view period) {
  const std::string day_stay("Д"_cp), round_clock("К"_cp);
  if (year < 2015) {
    if (column == 13) return name.append(", Диализ"_cp);
    // The limit is textual: "201403" keeps the bare place name, "201404" gets the addition.
    if (column == 10 && period >= "201404") return name.append(" (кроме диализа)"_cp);
    // Day stay and round-the-clock are told apart for hospital columns only.
    if (kind == 2) return name.append(pp.purpose == day_stay ? ", ДС"_cp : ", КС"_cp);
    return name;
  }
  // From 2015 on the hospital columns 5, 19, 20, 11, 22 and 23 all map to place 5, so its name
  // could not tell them apart and fixed texts replace it.
  switch (column) {
    case 6: return name.append(" (кроме диализа,ЭКО)"_cp);
    case 16: return name.append(", гемодиализ"_cp);
    case 17: return name.append(", перит.диализ"_cp);
    case 18: return name.append(", ЭКО"_cp);
    case 5: return std::string("КС без к/кур."_cp);
    case 19: return std::string("КС с к/кур. по уходу "_cp);
    case 20: return std::string("КС с к/кур. по родоразрешению"_cp);
    case 11: return std::string("ДС при КС (кроме диализа)"_cp);
    case 22: return std::string("ДС при КС,гемодиализ"_cp);
    case 23: return std::string("ДС при КС,перит.диализ"_cp);
    default: return name;
  }
}

}  // namespace

// Kind 4 or a period that is not six characters long gives an empty vector, not 23 default slots,
// so callers must check the size before indexing.
Result<std::vector<ExpertiseKoef>> DEFKOEFF(CoefficientTables& t, storage::WorkArea& PLAC, const AppSettings& settings,
                                            int nMO, int nVid, std::string_view cYYYYMM) {
  if (nVid == 4 || cYYYYMM.size() != 6) return std::vector<ExpertiseKoef>();
  const int year = static_cast<int>(xbase::val(cYYYYMM.substr(0, 4)).value);
  const int month = static_cast<int>(xbase::val(cYYYYMM.substr(4, 2)).value);
  std::vector<ExpertiseKoef> slots(kSlots);
  // One label width for the whole table of a kind; it is applied only from 2015 on.
  const int pad = field_width(PLAC, "COMMENT") + (nVid == 2 ? 4 : nVid == 1 ? 8 : 0);
  for (int column : columns_of(nVid, year)) {
    PlacePurpose pp = FPLACPURP(column, cYYYYMM);
    auto parts = GETKOEF_PARTS(t, settings, year, nMO, month, pp.place, pp.purpose, pp.tag, pp.care_type);
    if (!parts) return parts.take_error();
    // Columns count from 1, slots from 0.
    ExpertiseKoef& slot = slots[static_cast<std::size_t>(column - 1)];
    std::vector<double> shown;
    // Only parts other than 1 are shown. Parts 1.1, 1 and 1.2 give the value 1.32 and the text
    // "1.1 * 1.2 = 1.32"; a single part is shown without a result, and with none the text stays
    // empty.
    for (double p : {parts->territorial, parts->tariff, parts->reanimation})
      if (p != 1) shown.push_back(p);
    for (double p : shown) slot.value *= p;
    for (std::size_t i = 0; i < shown.size(); ++i) slot.factors += (i ? " * " : "") + say(shown[i]);
    if (shown.size() > 1) slot.factors += " = " + say(slot.value);
    auto name = place_name(PLAC, pp.place);
    if (!name) return name.take_error();
    slot.label = label_of(column, pp, std::move(*name), nVid, year, cYYYYMM);
    // PADR also cuts, so a label longer than the common width loses its end.
    if (year >= 2015) slot.label = xbase::padr(slot.label, pad);
  }
  return slots;
}

}  // namespace lorgis::app
