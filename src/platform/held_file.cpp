// Holding a file in memory: reads and writes on the bytes, and the one write
// back on flush or release.
#include "platform/held_file.h"

#include <algorithm>
#include <cstring>

namespace lorgis::platform {

Result<std::unique_ptr<HeldFile>> HeldFile::hold(std::unique_ptr<File> file) {
  auto size = file->size();
  if (!size.ok()) return size.take_error();
  std::unique_ptr<HeldFile> held(new HeldFile(std::move(file)));
  held->bytes_.resize(static_cast<std::size_t>(*size));
  if (!held->bytes_.empty()) LORGIS_TRY(held->file_->read_exact(0, held->bytes_.data(), held->bytes_.size()));
  return held;
}

HeldFile::~HeldFile() { (void)flush(); }

Result<std::size_t> HeldFile::read_at(std::uint64_t offset, void* buf, std::size_t n) {
  if (offset >= bytes_.size()) return std::size_t{0};
  const std::size_t at = static_cast<std::size_t>(offset);
  const std::size_t got = std::min(n, bytes_.size() - at);
  std::memcpy(buf, bytes_.data() + at, got);
  return got;
}

Status HeldFile::write_at(std::uint64_t offset, const void* buf, std::size_t n) {
  if (n == 0) return ok_status();
  // Refused at once, not at a flush that may come only when it is let go.
  LORGIS_TRY(check_write(*this, "write"));
  const std::size_t at = static_cast<std::size_t>(offset);
  if (at + n > bytes_.size()) bytes_.resize(at + n, '\0');  // a gap reads as zeros, as in a file
  std::memcpy(bytes_.data() + at, buf, n);
  if (changed_from_ == changed_to_) {
    changed_from_ = at;
    changed_to_ = at + n;
  } else {
    changed_from_ = std::min(changed_from_, at);
    changed_to_ = std::max(changed_to_, at + n);
  }
  return ok_status();
}

Status HeldFile::truncate(std::uint64_t size) {
  LORGIS_TRY(check_write(*this, "truncate"));
  const std::size_t n = static_cast<std::size_t>(size);
  if (n < bytes_.size()) {
    cut_ = true;
    changed_to_ = std::min(changed_to_, n);
    changed_from_ = std::min(changed_from_, changed_to_);
    bytes_.resize(n);
    return ok_status();
  }
  if (n > bytes_.size()) {
    const std::size_t from = bytes_.size();
    bytes_.resize(n, '\0');
    return write_at(from, bytes_.data() + from, n - from);
  }
  return ok_status();
}

Status HeldFile::flush() {
  if (cut_) {
    LORGIS_TRY(file_->truncate(static_cast<std::uint64_t>(bytes_.size())));
    cut_ = false;
  }
  if (changed_from_ == changed_to_) return ok_status();
  LORGIS_TRY(file_->write_at(changed_from_, bytes_.data() + changed_from_, changed_to_ - changed_from_));
  changed_from_ = changed_to_ = 0;
  return ok_status();
}

Status HeldFile::sync() {
  LORGIS_TRY(flush());
  return file_->sync();
}

FileOpener held_opener(std::function<void(HeldFile*)> held, const FileOpener& base) {
  FileOpener o;
  auto keep = [held](Result<std::unique_ptr<File>> f) -> Result<std::unique_ptr<File>> {
    if (!f.ok()) return f.take_error();
    auto h = HeldFile::hold(std::move(*f));
    if (!h.ok()) return h.take_error();
    if (held) held(h->get());
    return std::unique_ptr<File>(std::move(*h));
  };
  o.open = [keep, open = base.open](const std::string& path, OpenMode mode) { return keep(open(path, mode)); };
  o.create = [keep, create = base.create](const std::string& path, CreateMode mode) {
    return keep(create(path, mode));
  };
  return o;
}

}  // namespace lorgis::platform
