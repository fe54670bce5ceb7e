// ReplaceInBackground: see replace_in_background.h.
#include "import/intake/replace_in_background.h"

#include <system_error>
#include <utility>

namespace lorgis::import {

void ReplaceInBackground::start(std::string temp, std::string target, std::function<Status()> work) {
  temp_ = std::move(temp);
  target_ = std::move(target);
  started_ = true;
  // The outcome is written by the thread alone until the join. Where no
  // thread can be had, the work is done here and now.
  try {
    thread_ = std::thread([this, work] { outcome_ = work(); });
  } catch (const std::system_error&) {
    outcome_ = work();
  }
}

Status ReplaceInBackground::wait() {
  if (thread_.joinable()) thread_.join();
  waited_ = true;
  return outcome_;
}

}  // namespace lorgis::import
