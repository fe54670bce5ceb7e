// Form 6: the questions asked before gathering, in their order: the
// attachment view outside its window is refused, the extra financing
// (asked when the year's condition holds), the resubmitted volumes, and
// whether every insurer's financing is shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "forms/form6/form6.h"
#include "screen/user_dialog.h"

namespace lorgis::forms {

// Attachment views 2-4 exist only inside the attachment window (before
// 2013 also not after its end).
bool attachment_view_refused(const Form6Setup& s, const app::AppSettings& settings);
std::string attachment_refusal_message(int attachment_view);

// Whether the extra-financing question is asked, by the year's rule.
// `all_territories`: the highlighted row is a top territory and every row
// is selected; `data_test`(data kind, first month, last month, places)
// tells whether the selection has such rows (FVIEWDLO17).
using ExtraDataTest = std::function<bool(int kind, int first, int last, const std::vector<int>& places)>;
bool form6_extra_financing_asked(const Form6Setup& s, bool all_territories, const ExtraDataTest& data_test);

std::string extra_financing_question(int year, int nend);
// "Да" switches the extra financing on; "Нет" is the default and Esc.
bool ask_extra_financing(screen::UserDialog& d, int year, int nend);

// Whether the resubmission question is asked.
bool resubmission_asked(const Form6Setup& s);
// Returns the no-resubmission flag: set unless the user answers "Да".
bool ask_resubmission(screen::UserDialog& d, int vidmz);
// The title's words on resubmitted volumes (empty when not asked).
std::string resubmission_title(int vidmz, bool no_resubmission);

// "Да" (the default and Esc): every insurer.
bool ask_all_insurers(screen::UserDialog& d);

struct Form6Answers {
  bool refused = false;
  bool extra = false;
  bool asked_resubmission = false;
  bool no_resubmission = true;
  bool all_insurers = true;
};
// Asks in order; `extra_condition` is the year's condition of the extra
// financing for the run. A refused run asks nothing more.
Form6Answers ask_form6_questions(screen::UserDialog& d, const Form6Setup& s, const app::AppSettings& settings,
                                 bool extra_condition);

}  // namespace lorgis::forms
