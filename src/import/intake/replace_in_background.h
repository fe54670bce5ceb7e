// The end of a working copy's rebuild (its sync, and its rename over the
// working name) left to run beside the import, which goes on with the copy
// under its temporary name.
//
// The sync waits for the disk to take the whole copy, which for a month file
// of a large МО is about as long as the copy itself took. The checks after
// the copy only read and write the copy through its open file: they need
// neither the sync nor the name. So the sync runs on a thread of its own
// (platform::BackgroundSync), and the rest (the rename and what follows it)
// is done by whoever waits, before the working name is used, and at the
// latest when the replacement goes. The thread makes the sync's one system
// call and nothing else: the record loop forks workers meanwhile, and a
// fork copies whatever lock another thread holds at that moment.
//
// A kill meanwhile leaves the states of a rebuild drawn in intake.h: the
// working name holds what it held before until the rename, and the next
// run removes the temporary copy, changed or not.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/file.h"
#include "platform/result.h"

namespace lorgis::import {

class ReplaceInBackground {
 public:
  // What follows the sync, given the sync's outcome.
  using Finish = std::function<Status(Status synced)>;

  ReplaceInBackground() = default;
  ReplaceInBackground(const ReplaceInBackground&) = delete;
  ReplaceInBackground& operator=(const ReplaceInBackground&) = delete;
  ~ReplaceInBackground() { (void)wait(); }

  // Starts the sync of `temp`; `finish` (the rename over `target`) is
  // left to wait. Once only.
  void start(std::string temp, std::string target, Finish finish);
  // Whether it was started and not waited for yet.
  bool running() const { return started_ && !waited_; }
  const std::string& temp() const { return temp_; }
  const std::string& target() const { return target_; }
  // Waits for the sync and finishes; the outcome (ok when nothing was
  // started). Later calls return the same outcome.
  Status wait();

 private:
  std::unique_ptr<platform::BackgroundSync> sync_;
  Status not_started_;  // why the sync could not start
  Finish finish_;
  bool started_ = false, waited_ = false;
  Status outcome_;
  std::string temp_, target_;
};

}  // namespace lorgis::import
