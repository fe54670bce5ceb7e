// ReplaceInBackground: see replace_in_background.h.
#include "import/intake/replace_in_background.h"

#include <utility>

namespace lorgis::import {

void ReplaceInBackground::start(std::string temp, std::string target, Finish finish) {
  temp_ = std::move(temp);
  target_ = std::move(target);
  finish_ = std::move(finish);
  started_ = true;
  // Uses temp_, since the parameter has been moved from by now.
  auto s = platform::BackgroundSync::start(temp_);
  if (s.ok())
    sync_ = std::move(*s);
  else
    not_started_ = Status(s.take_error());
}

Status ReplaceInBackground::wait() {
  if (!started_ || waited_) return outcome_;
  waited_ = true;
  // A sync that could not start hands its error to finish_ the same way as one that failed, so
  // finish_ runs in both cases and must look at the status it gets.
  Status synced = sync_ ? sync_->wait() : not_started_;
  sync_.reset();
  outcome_ = finish_(std::move(synced));
  return outcome_;
}

}  // namespace lorgis::import
