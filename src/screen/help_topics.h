// The stack of help topics: every screen pushes its topic while it waits
// for the user; F1 opens the help on the topic on top. A topic is a text
// ("Step1") or a number (301), used as its digits.
#pragma once

#include <optional>
#include <string>

#include "xbase/value.h"

namespace lorgis::screen {

class Shell;
class WindowManager;

// Pushes the topic of the screen that starts waiting.
void HLPPUSH(WindowManager& wm, const xbase::Value& topic);
// Pops the top topic; nothing on an empty stack.
void HLPPOP(WindowManager& wm);
// The top topic, or nil.
xbase::Value HLPGET(const WindowManager& wm);
// The top topic as trimmed text ("" when none).
std::string HLPGETMARK(const WindowManager& wm);
// The help-editing flag (start-up switch "*"); set when given.
bool HLPISEDIT(Shell& shell, std::optional<bool> flag = std::nullopt);

}  // namespace lorgis::screen
