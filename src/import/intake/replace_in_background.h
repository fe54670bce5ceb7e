// The end of a working copy's rebuild (its sync, and its rename over the
// working name) carried out on a thread of its own, while the import goes on
// with the copy under its temporary name.
//
// The sync waits for the disk to take the whole copy, which for a month file
// of a large МО is about as long as the copy itself took. The checks after
// the copy only read and write the copy through its open file: they need
// neither the sync nor the name. Whoever holds the replacement waits for it
// before the working name is used, and at the latest when it goes.
//
// A kill meanwhile leaves the states of a rebuild drawn in intake.h: the
// working name holds what it held before until the rename, and the next
// run removes the temporary copy, changed or not.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "platform/result.h"

namespace lorgis::import {

class ReplaceInBackground {
 public:
  ReplaceInBackground() = default;
  ReplaceInBackground(const ReplaceInBackground&) = delete;
  ReplaceInBackground& operator=(const ReplaceInBackground&) = delete;
  ~ReplaceInBackground() { (void)wait(); }

  // Starts `work` (the sync and the rename of `temp` over `target`) on its
  // own thread; where no thread can be had, does it at once. Once only.
  void start(std::string temp, std::string target, std::function<Status()> work);
  // Whether it was started and not waited for yet.
  bool running() const { return started_ && !waited_; }
  const std::string& temp() const { return temp_; }
  const std::string& target() const { return target_; }
  // Waits for the work; its outcome (ok when nothing was started). Later
  // calls return the same outcome.
  Status wait();

 private:
  std::thread thread_;
  bool started_ = false, waited_ = false;
  Status outcome_;
  std::string temp_, target_;
};

}  // namespace lorgis::import
