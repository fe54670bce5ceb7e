// A File that forwards to a real one and fails on command: tests use it to
// prove that a failed write loses nothing that was already there.
#pragma once

#include <cerrno>
#include <memory>

#include "platform/file.h"

namespace lorgis::platform {

struct FaultPlan {
  // Writes that still succeed; the one after them fails with write_errno
  // (ENOSPC: a full disk). Negative: never fail.
  int writes_before_failure = -1;
  int write_errno = ENOSPC;
  int failed_writes = 0;  // counted for the test to inspect
  int reads = 0;          // reads that reached the file, counted likewise
  int writes = 0;         // writes that reached the file
};

class FaultyFile final : public File {
 public:
  FaultyFile(std::unique_ptr<File> inner, std::shared_ptr<FaultPlan> plan)
      : inner_(std::move(inner)), plan_(std::move(plan)) {}

  const std::string& path() const override { return inner_->path(); }
  Result<std::size_t> read_at(std::uint64_t offset, void* buf, std::size_t n) override {
    ++plan_->reads;
    return inner_->read_at(offset, buf, n);
  }
  Status write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
    if (plan_->writes_before_failure == 0) {
      ++plan_->failed_writes;
      return os_error(ErrorKind::kWrite, plan_->write_errno, path(), "write");
    }
    if (plan_->writes_before_failure > 0) --plan_->writes_before_failure;
    ++plan_->writes;
    return inner_->write_at(offset, buf, n);
  }
  Result<std::uint64_t> size() override { return inner_->size(); }
  Status truncate(std::uint64_t size) override { return inner_->truncate(size); }
  Status sync() override { return inner_->sync(); }
  void start_writeback() override { inner_->start_writeback(); }
  Status try_lock(LockRange range, LockKind kind) override { return inner_->try_lock(range, kind); }
  Status unlock(LockRange range) override { return inner_->unlock(range); }
  Result<LockProbe> probe_lock(LockRange range, LockKind kind) override {
    return inner_->probe_lock(range, kind);
  }
  const File* system_file() const override { return inner_->system_file(); }

 private:
  std::unique_ptr<File> inner_;
  std::shared_ptr<FaultPlan> plan_;
};

// An opener whose files all follow one plan.
inline FileOpener faulty_opener(std::shared_ptr<FaultPlan> plan) {
  FileOpener o;
  o.open = [plan](const std::string& path, OpenMode mode) -> Result<std::unique_ptr<File>> {
    auto f = open_file(path, mode);
    if (!f.ok()) return f.take_error();
    return std::unique_ptr<File>(std::make_unique<FaultyFile>(std::move(*f), plan));
  };
  o.create = [plan](const std::string& path, CreateMode mode) -> Result<std::unique_ptr<File>> {
    auto f = create_file(path, mode);
    if (!f.ok()) return f.take_error();
    return std::unique_ptr<File>(std::make_unique<FaultyFile>(std::move(*f), plan));
  };
  return o;
}

}  // namespace lorgis::platform
