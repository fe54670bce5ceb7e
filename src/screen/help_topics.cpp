// Pushing, popping and reading the help topic stack.
#include "screen/help_topics.h"

#include "screen/shell.h"
#include "screen/window.h"
#include "xbase/strings.h"

namespace lorgis::screen {

void HLPPUSH(WindowManager& wm, const xbase::Value& topic) { wm.help_topics.push_back(topic); }

void HLPPOP(WindowManager& wm) {
  // The test is needed because pop_back on an empty vector is undefined.
  if (!wm.help_topics.empty()) wm.help_topics.pop_back();
}

xbase::Value HLPGET(const WindowManager& wm) { return wm.help_topics.empty() ? xbase::Value() : wm.help_topics.back(); }

std::string HLPGETMARK(const WindowManager& wm) {
  const xbase::Value top = HLPGET(wm);
  std::string t;
  // A number goes through long long, so 301 gives "301" and not "301.000000"; a fraction is
  // dropped. Other types, nil included, leave the text empty.
  if (top.is_string()) t = top.str();
  else if (top.is_number()) t = std::to_string(static_cast<long long>(top.num()));
  return std::string(xbase::alltrim(t));
}

bool HLPISEDIT(Shell& shell, std::optional<bool> flag) {
  // Without an argument the flag is only read.
  if (flag) shell.help_editing = *flag;
  return shell.help_editing;
}

}  // namespace lorgis::screen
