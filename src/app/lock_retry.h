// Retried appends, locks and opens. Each operation is tried up to 10
// times with a pause of 0.1 second (or until a key) between the tries;
// after the tenth failure the user is asked whether to go on ("~Да|~Нет",
// start on "Да", Esc answers "Нет"). "Да" starts another 10 tries. A lock
// attempt itself never waits, so nothing waits without the user knowing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "screen/user_dialog.h"
#include "storage/workspace.h"

namespace lorgis::app {

inline constexpr int kRetryTries = 10;
inline constexpr double kRetryPause = 0.1;

struct RetryEnv {
  storage::Workspace& ws;
  screen::UserDialog& dialog;
  // The pause between tries (a key ends it early); empty: sleep 0.1 s.
  std::function<void(double seconds)> pause;
};

// ADDREC: appends a blank record to the alias (it becomes current, locked).
bool ADDREC(RetryEnv& env, std::string_view alias);
// MYLOCK: mode "f" file lock, "r" lock of the current record; any other
// mode gives false at once.
bool MYLOCK(RetryEnv& env, std::string_view alias, std::string_view mode);
// NETUSE: opens the file in a new work area (exclusive or shared) under
// the alias (empty: the file's base name). NETUSE_R: shared, read-only.
bool NETUSE(RetryEnv& env, const std::string& file, bool exclusive, std::string_view alias = {});
bool NETUSE_R(RetryEnv& env, const std::string& file, std::string_view alias = {});

}  // namespace lorgis::app
