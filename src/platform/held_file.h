// A file held whole in memory while one owner works on it: reads and
// writes go to the bytes in memory, and the changes reach the file in one
// write when the owner flushes, syncs, or lets go of it. For a scratch
// table that a run builds up row by row and reads back itself (every
// change of a row would otherwise be a write, every return to a row a
// read). Nobody may read the file by another way before it is flushed.
// Locks are the file's own.
#pragma once

#include <memory>
#include <string>

#include "platform/file.h"

namespace lorgis::platform {

class HeldFile final : public File {
 public:
  // Reads the file whole; the HeldFile owns it from there on.
  static Result<std::unique_ptr<HeldFile>> hold(std::unique_ptr<File> file);
  // Writes what is held; an error is lost here: flush first to learn of it.
  ~HeldFile() override;

  const std::string& path() const override { return file_->path(); }
  Result<std::size_t> read_at(std::uint64_t offset, void* buf, std::size_t n) override;
  Status write_at(std::uint64_t offset, const void* buf, std::size_t n) override;
  Result<std::uint64_t> size() override { return static_cast<std::uint64_t>(bytes_.size()); }
  Status truncate(std::uint64_t size) override;
  Status sync() override;  // flushes, then syncs the file
  Status try_lock(LockRange range, LockKind kind) override { return file_->try_lock(range, kind); }
  Status unlock(LockRange range) override { return file_->unlock(range); }
  Result<LockProbe> probe_lock(LockRange range, LockKind kind) override { return file_->probe_lock(range, kind); }
  const File* system_file() const override { return file_->system_file(); }

  // Writes the changed bytes (and a cut of the end) to the file. What
  // failed stays held and is tried again by the next flush.
  Status flush();

 private:
  explicit HeldFile(std::unique_ptr<File> file) : file_(std::move(file)) {}

  std::unique_ptr<File> file_;
  std::string bytes_;
  std::size_t changed_from_ = 0, changed_to_ = 0;  // changed bytes not yet written
  bool cut_ = false;                                // the end was cut: the file is cut too
};

// An opener whose files are held (the way `base` opens them, then held);
// `held` learns of each one it makes. It stays valid as long as the file.
FileOpener held_opener(std::function<void(HeldFile*)> held, const FileOpener& base = {});

}  // namespace lorgis::platform
