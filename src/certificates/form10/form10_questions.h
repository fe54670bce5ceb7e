// The questions of form 10 before its run, and what they decide: whether
// executor sub-rows are shown, whether paraclinic care and the additional
// financing are included, whether volumes submitted again are counted;
// with the texts they add to the title, the side captions and the refusal
// of an attachment report outside its months.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "screen/user_dialog.h"

namespace lorgis::certificates {

// The dialog choices form 10 asks about.
struct Form10Ask {
  int year = 0, nbeg = 1, nend = 1;
  int typ = 0, vid = 1, vidatt = 1, vidtar = 1, vidmz = 0, vidstac = 0;
};

// Whether the installation holds data of a kind in months of the report
// for the places given (the report form number first); the run answers it
// from its statement lists.
using Form10DataProbe = std::function<bool(int form, int kind, int first, int last, const std::vector<int>& places)>;

struct Form10Flags {
  bool subrows = false;
  bool paraclinic = true;
  bool additional = false;
  bool resubmitted_rule = true;
  std::string resubmitted_title;  // the title's text on volumes submitted again
};

// Whether the additional financing is offered (one rule per year).
bool additional_financing_offered(const Form10Ask& a, bool paraclinic, const Form10DataProbe& data);

// The questions in order; Esc counts as the default answer of each.
Form10Flags ask_form10(screen::UserDialog& dialog, const Form10Ask& a, const Form10DataProbe& data);

// The message refusing an attachment report (`VIDATT` above 1) whose first
// month is before `first_attach` or, before 2013, after `last_attach`
// (periods YYYYMM); empty when the report may run.
std::string attachment_refusal(const Form10Ask& a, const std::string& first_attach, const std::string& last_attach);

// The captions of the two sides.
struct SideCaptions {
  std::string fund_holder, executor;
};
SideCaptions side_captions(const Form10Ask& a);

}  // namespace lorgis::certificates
