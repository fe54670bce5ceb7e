// The retry loop with its question to the user, and the appends, locks and opens
// that go through it (ADDREC, MYLOCK, NETUSE).

#include "app/lock_retry.h"

#include <chrono>
#include <thread>

#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::app {

namespace {

// Calls attempt up to ten times, pausing after each failure, the tenth included, so about one
// second passes before the question appears. Only answer 1 starts another round; Esc or the second
// button ends with false. The attempt is run again from scratch, so it must leave nothing half
// done.
bool retry(RetryEnv& env, const std::function<bool()>& attempt, const std::string& question) {
  for (;;) {
    for (int i = 0; i < kRetryTries; ++i) {
      if (attempt()) return true;
      if (env.pause) env.pause(kRetryPause);
      else std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (env.dialog.ask(question, "~Да|~Нет"_cp, 1, 2) != 1) return false;
  }
}

std::string base_alias(const std::string& file) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
  // kept. "data/opr.dbf" becomes "OPR".
  std::string name = file.substr(file.find_last_of("/\\") + 1);
  if (auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return xbase::upper(name);
}

}  // namespace

bool ADDREC(RetryEnv& env, std::string_view alias) {
  storage::WorkArea* area = env.ws.find(alias);
  // An alias that is not open fails at once, without the question, since repeating could not help.
  if (area == nullptr) return false;
  std::string q = std::string("Внимание!|Файл "_cp) + std::string(alias) +
                  std::string(" блокирован другим пользователем.|Повторить попытку добавления ?"_cp);
  return retry(env, [area] { return area->append().ok(); }, q);
}

bool MYLOCK(RetryEnv& env, std::string_view alias, std::string_view mode) {
  const bool file = mode == "f" || mode == "F";
  const bool record = mode == "r" || mode == "R";
  if (!file && !record) return false;
  storage::WorkArea* area = env.ws.find(alias);
  if (area == nullptr) return false;
  std::string q = std::string("Внимание!|Невозможно блокировать "_cp) +
                  std::string(file ? " файл."_cp : "запись."_cp) + std::string("|Повторить попытку блокирования ?"_cp);
  return retry(env,
               [area, file] {
                 if (file) return area->lock_file().ok();
                 // Past the last record there is no record to lock. That counts as a failed try,
                 // so the user gets the question here too.
                 return !area->eof() && area->lock_record(area->recno()).ok();
               },
               q);
}

namespace {

bool open_retried(RetryEnv& env, const std::string& file, storage::ShareMode mode, std::string_view alias) {
  std::string name = alias.empty() ? base_alias(file) : std::string(alias);
  std::string q = std::string("Внимание!|Невозможно открыть файл "_cp) + file + "." +
                  std::string("|Повторить попытку открытия ?"_cp);
  // Only ok() is looked at, so whatever made the open fail leads to the same question.
  return retry(env, [&] { return env.ws.use(file, name, mode).ok(); }, q);
}

}  // namespace

bool NETUSE(RetryEnv& env, const std::string& file, bool exclusive, std::string_view alias) {
  return open_retried(env, file, exclusive ? storage::ShareMode::kExclusive : storage::ShareMode::kShared, alias);
}

bool NETUSE_R(RetryEnv& env, const std::string& file, std::string_view alias) {
  return open_retried(env, file, storage::ShareMode::kReadOnly, alias);
}

}  // namespace lorgis::app
