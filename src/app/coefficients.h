// Payment coefficients: the territorial and tariff coefficient of an МО,
// month and place (GETKOEF), the mapping of a tariff-coefficient column to
// place, purpose, tag and care type, the indexation coefficients valid for
// an МО, kind and period that the import applies and prints, and the
// coefficient table of an МО month of the expertise certificates.
//
// Tables: KOEFF (STR(COD_TER,4) + STR(YEAR,4) + STR(MONTH,2)), KFT (year +
// STR(MONTH,2) + STR(NPPLPU,4) + STR(PLACE,2) + PADR(PURPOSE,2) +
// PADR(PARAM_EX,15) + STR(TYP_CARE,1); МО 0 = every МО), KOEF (index 1
// STR(TYP,2) + STR(TYP2,2) + STR(USL_OK,1) + STR(COD_LPU,4) + LVL [+ begin],
// index 2 STR(ID,4)), LPU (the МО tree), PLAC (place names).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/app_settings.h"
#include "app/reference_lookups.h"
#include "platform/result.h"
#include "storage/workarea.h"

namespace lorgis::app {

struct CoefficientTables {
  storage::WorkArea& LPU;
  storage::WorkArea& KOEFF;
  storage::WorkArea& KFT;
};

// The three parts of a payment coefficient.
struct KoefParts {
  double territorial = 1, tariff = 1, reanimation = 1;
  friend bool operator==(const KoefParts&, const KoefParts&) = default;
};

// The three parts of the coefficient of GETKOEF, which is their product.
Result<KoefParts> GETKOEF_PARTS(CoefficientTables& t, const AppSettings& settings, int year, int nMO, int nMonth,
                                int nPlace = 1, std::string_view cPurpose = " ", std::string_view cParamTag = "",
                                int nCareType = 0);
// The coefficient: territorial x tariff (x reanimation for place 5 inside
// the window CBEGSUMKOEF..CBEG9K).
Result<double> GETKOEF(CoefficientTables& t, const AppSettings& settings, int year, int nMO, int nMonth,
                       int nPlace = 1, std::string_view cPurpose = " ", std::string_view cParamTag = "",
                       int nCareType = 0);

struct PlacePurpose {
  int place = 0;
  std::string purpose = " ";
  std::string tag = " ";
  int care_type = 0;
  friend bool operator==(const PlacePurpose&, const PlacePurpose&) = default;
};
// The place, purpose, tag and care type a tariff-coefficient column stands for
// in a period (columns without an entry stand for the place of their number).
PlacePurpose FPLACPURP(int nColumn, std::string_view cYYYYMM);

// A coefficient as text: its decimals without trailing zeros (and point).
std::string FSAYKOEFF(const xbase::Number& n);

// One indexation coefficient applied by the import.
struct KoefEntry {
  int id = 0;
  int typ = 0, typ2 = 0, usl_ok = 0, cod_lpu = 0;
  std::string lvl;  // level of the entry ("   " for the general ones)
  double value = 1;
  std::string factor_text;  // "a*b" for level coefficients with two factors
  std::string comment;
  std::string param_ex;
  int hmp = 0, podr = 0;
  xbase::Date date_beg, date_end;
  bool used = false;  // a record applied it
};
// AKOEFF element: the entries of one accepted period.
struct KoefPeriod {
  std::string period;
  std::vector<KoefEntry> entries;
};

// Indexation coefficients of an МО, kind of file (1 polyclinic, 2 hospital)
// and period; aLevels from DEFCATEGORY.
Result<KoefPeriod> DEFKOEF16(storage::WorkArea& KOEF, int nMO, int nVid, std::string_view cYYYYMM,
                             const std::vector<LevelEntry>& aLevels);
// Appends the used coefficients of every period to the protocol lines.
void PPRINTKOEF(std::vector<std::string>& aLines, const std::vector<KoefPeriod>& AKOEFF);
// Sum of a record's coefficients (id~value items) of one group; KOEF is
// left on index 1.
Result<double> FDEFZ_SL(storage::WorkArea& KOEF, std::string_view cSlKoef, int nTyp2);
// The groups (TYP2) of every coefficient by its id, read from KOEF once:
// FDEFZ_SL for every record of an import without a seek of the shared
// table each. The import reads KOEF and does not write it, so the rows as
// they stood when it began serve the whole run.
class KoefGroups {
 public:
  static Result<KoefGroups> build(storage::WorkArea& KOEF);
  // What FDEFZ_SL answers on the table as it was read.
  double sum(std::string_view cSlKoef, int nTyp2) const;

 private:
  std::unordered_map<std::string, int> typ2_;  // STR(ID,4) of the first row in index 2 -> TYP2
};

// One slot of the expertise coefficient table.
struct ExpertiseKoef {
  double value = 1;
  std::string factors;
  std::string label;
};
// 23 slots, or none for kind 4 (the system's _DEFKOEFF).
Result<std::vector<ExpertiseKoef>> DEFKOEFF(CoefficientTables& t, storage::WorkArea& PLAC, const AppSettings& settings,
                                            int nMO, int nVid, std::string_view cYYYYMM);

}  // namespace lorgis::app
