// Titles of the report forms, built from the dialog's choices: where (the
// browser row the report was asked on), when (months or a quarter of the
// year of work) and under which conditions (kind of report, financing,
// population, volumes, attachment, tariffs, kind of money).
//
// The place is read from LPU where the browser left it: the highlighted
// row is LPU's current record. LPU comes back to that record and order.
#pragma once

#include <optional>
#include <string>

#include "app/app_settings.h"
#include "app/insurers.h"
#include "forms/road/report_context.h"
#include "platform/result.h"
#include "storage/workarea.h"

namespace lorgis::forms {

// What the titles read besides the choices.
struct TitleSources {
  storage::WorkArea& LPU;              // on the highlighted browser row
  app::InsurerTables* insurers = nullptr;  // names of insurers (SEEKSMO); none: no name
  const app::AppSettings& settings;    // CSETYEAR, ALONG_R
  const ReportContext& report;         // NBEG, NEND, NCODSMO
};

// The conditions of FTITLECOND; a choice left out takes its default:
// report kind 1 before 2014 and 3 from 2014, financing 3, insurer 0,
// population 3, volumes 2, attachment 1, stay in intensive care 0, МО
// financed per capita -1, tariff kind 2, kind of money 0, kind of care 1.
struct TitleConditions {
  std::optional<int> report_kind{}, financing{}, smo{}, population{}, volumes{}, attach{}, reanim_stay{},
      mo_per_capita{}, tariff_kind{}, kind_mp{}, vid{};
};

// nTyp 0: the row's name, with "(" + its top territory + ")" below the
// top; other nTyp: the name of the row's parent, "Все территории" at the
// top.
Result<std::string> FTITLELPU(TitleSources& s, int nTyp);
// Quarter 0: the month of NBEG, or NBEG-NEND, then a blank; quarter n:
// n + "-й квартал "; then the year + " г.".
std::string FTITLEPERIOD(const TitleSources& s, int nQuarter);
// The conditions in brackets, "" when every choice is its default.
Result<std::string> FTITLECOND(TitleSources& s, const TitleConditions& c);

// The three title lines of forms 1, 2 and 4, appended to sheet 1 of the
// report text (made when there is none). With lPensioners the conditions
// line names the insurer of the pensioners' financing instead.
struct TitleChoices {
  int quarter = 0, typ = 0;
  TitleConditions conditions{};  // reanim_stay and vid are not used here
  bool pensioners = false;
};
Status PTITLE(TitleSources& s, std::vector<Sheet>& aText, const TitleChoices& c);
// The title of forms 6 and 12: place, period and conditions.
Result<std::string> FTITLE1(TitleSources& s, int nQuarter, int nTyp, const TitleConditions& c);
// The title of forms 7 to 11: for form 7 the insurer of the report
// (NCODSMO), for the others the conditions of the report kind, volumes,
// attachment, per-capita МО, tariff kind and kind of money.
Result<std::string> FTITLE2(TitleSources& s, int nQuarter, int nTyp, int nForm, const TitleConditions& c);

}  // namespace lorgis::forms
