// Form 4, "Итоги за период": the statement rows of the selected МО over the
// chosen months for one kind of care, broken down by tariff, speciality,
// bed profile or billing group, with the money without indexation (the
// tariff sum) and with it (the paid sum).
//
// This header holds what one run of the form keeps (its hospital sheets,
// footer and running totals), the questions it asks before anything is
// read and its own title lines.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/road/report_context.h"
#include "screen/user_dialog.h"

namespace lorgis::forms {

// The state of one run: created at the start, discarded at the end.
struct Form4Run {
  int NLENLINE = 0;   // width of the widest table printed so far (0: nothing printed)
  Sheet ATEXT11;      // "Круглосуточный стационар (Общий)"
  Sheet ATEXT12;      // "КС по незакончившим курс лечения"
  Sheet ATEXT13;      // "КС по краткосрочной госпитализации"
  Sheet ATEXT2;       // "Реанимация"
  Sheet ATEXT3;       // "Дневной стационар при КС"
  Sheet AFOOT;        // footer lines of the hospital sheets
  std::int64_t NSUM1 = 0;  // running total without indexation, kopecks
  std::int64_t NSUM2 = 0;  // running total with indexation, kopecks
};

// What the questions depend on: the dialog's choices as the form got them
// and the period.
struct Form4Setting {
  int year = 0;              // CSETYEAR as a number
  int NBEG = 1, NEND = 1;    // first and last month
  int VID = 1;               // report kind of care
  int VIDSTAC = 0, PROFIL = 0, VIDMZ = 0, VIDFIN = 3, VIDTAR = 1;
  bool VIEWSPEC = false;
  int TYP = 1;
  int highlighted_parent = 0;  // NPPPREV of the highlighted browser row
  // FVIEWDLO17(4, TYP, kind, first month, last month, places, VIDSTAC):
  // whether the selection has rows of the kind in the months at the places.
  std::function<bool(int kind, int first, int last, const std::vector<int>& places)> has_kind =
      [](int, int, int, const std::vector<int>&) { return false; };
  // GETSMO: the insurer picked, nothing on Esc.
  std::function<std::optional<int>()> pick_insurer = [] { return std::optional<int>(); };

  std::string period_end() const;  // year + two-digit NEND
  bool top() const { return highlighted_parent == 0 && TYP == 1; }
};

// The answers, each as the form uses it.
struct Form4Answers {
  bool abandoned = false;       // Esc in the insurer picker
  int smo = 0;                  // insurer filter (0: all)
  bool no_index = false;        // sums without indexation shown in hospitals
  bool dialysis = false;        // dialysis included in the bed payment
  bool extra_fin = false;       // extra financing included
  bool resubmitted_default = true;  // resubmitted volumes handled by default
  std::string resubmitted_text;     // the title's text ("" when not asked)
  bool expand_mes = true;       // models of standard treatment expanded
  bool specialists = false;     // specialist examinations shown
  bool studies = false;         // studies shown
};

// Whether the extra financing question is asked, by the year's rule.
bool extra_financing_asked(const Form4Setting& s);
// Asks the questions in their order, through the dialog.
Form4Answers form4_questions(const Form4Setting& s, screen::UserDialog& dialog);

// The middle part of the questions and the title about specialist
// examinations: ", учитываемые в отчетах по АПМП," where it applies.
std::string specialists_middle(int vid, int year, const std::string& period_end);
// The same part of the studies question and title.
std::string studies_middle(int vid, int year, const std::string& period_end);

// What PTITLE1 reads besides the answers.
struct Form4TitleChoices {
  int VID = 1, VIDSTAC = 0, FELD = -1, VIDFMBA = 0, VIDCATEG = 0, VIDLONG_R = 0, PROFIL = 0, NEND = 1;
  int year = 0;
  std::string period_end;
  int smo = 0;
  std::optional<std::string> joined_insurer_name;  // VID 13 in 2014 with a joined insurer chosen
  const std::vector<std::string>* ALONG_R = nullptr;
};
// The form's own title lines, appended to sheet 1 of aText.
void PTITLE1(std::vector<Sheet>& aText, const Form4TitleChoices& c, const Form4Answers& a);

// The heading of the kind of care below the title ("" for kinds without).
std::string form4_heading(int vid, bool other_territories, bool other_regions);

}  // namespace lorgis::forms

namespace lorgis::forms {
struct ReportRun;
struct ReportChoices;
}  // namespace lorgis::forms

#include "platform/result.h"

namespace lorgis::forms {

// SVOD4: the run of form 4 on the dialog's choices.
Status SVOD4(ReportRun& run, const ReportChoices& choices);
// Registers SVOD4 with the form dispatcher.
void register_form4();

}  // namespace lorgis::forms
