// Opens arbitrary bytes as an NTX index and walks, seeks, counts and changes
// it. Damaged files must give errors, never crashes, endless loops or reads
// outside the data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "storage/ntx_cursor.h"
#include "storage/ntx_index.h"
#include "storage/ntx_verify.h"

namespace {

using lorgis::Result;
using lorgis::Status;
namespace platform = lorgis::platform;

// A file held in memory; locks always succeed.
class MemoryFile final : public platform::File {
 public:
  explicit MemoryFile(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
  const std::string& path() const override { return path_; }
  Result<std::size_t> read_at(std::uint64_t offset, void* buf, std::size_t n) override {
    if (offset >= data_.size()) return std::size_t{0};
    const std::size_t got = std::min<std::size_t>(n, data_.size() - offset);
    std::memcpy(buf, data_.data() + offset, got);
    return got;
  }
  Status write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
    if (offset + n > (64u << 20)) return lorgis::make_error(lorgis::ErrorKind::kWrite, "too big");
    if (data_.size() < offset + n) data_.resize(offset + n);
    std::memcpy(data_.data() + offset, buf, n);
    return lorgis::ok_status();
  }
  Result<std::uint64_t> size() override { return std::uint64_t{data_.size()}; }
  Status truncate(std::uint64_t size) override {
    data_.resize(size);
    return lorgis::ok_status();
  }
  Status sync() override { return lorgis::ok_status(); }
  Status try_lock(platform::LockRange, platform::LockKind) override { return lorgis::ok_status(); }
  Status unlock(platform::LockRange) override { return lorgis::ok_status(); }
  Result<platform::LockProbe> probe_lock(platform::LockRange, platform::LockKind) override {
    return platform::LockProbe::kFree;
  }

 private:
  std::string path_ = "fuzz.ntx";
  std::vector<std::uint8_t> data_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lorgis::storage;
  if (size > (256u << 10)) return 0;
  (void)verify_ntx_bytes(std::string_view(reinterpret_cast<const char*>(data), size));

  NtxOpenOptions opt;
  opt.shared = false;
  auto ix = NtxIndex::open(std::make_unique<MemoryFile>(std::vector<std::uint8_t>(data, data + size)), opt);
  if (!ix) return 0;
  NtxIndex& index = *ix.value();
  NtxCursor c(index);
  // Bounded walks: a damaged tree may share subtrees and so look huge.
  if (c.go_top().ok())
    for (int i = 0; i < 2000 && !c.eof(); ++i)
      if (!c.skip(1).ok()) break;
  if (c.go_bottom().ok())
    for (int i = 0; i < 2000 && !c.eof() && !c.bof(); ++i)
      if (!c.skip(-1).ok()) break;
  // Seek values taken from the tail of the input.
  const std::size_t ks = index.key_size();
  for (int i = 0; i < 4; ++i) {
    const std::size_t len = size > 0 ? (data[size - 1 - i % size] % (ks + 1)) : 0;
    std::string key(len, 'A');
    for (std::size_t j = 0; j < len && j < size; ++j) key[j] = static_cast<char>(data[(j * 31 + i) % size]);
    if (c.seek(key, i % 2 == 0, i == 3).ok() && !c.eof()) {
      (void)c.key_no();
      (void)c.fraction();
      (void)c.skip(i - 2);
    }
  }
  (void)c.key_count();
  c.set_scope_top(std::string(1, static_cast<char>(size)));
  c.set_scope_bottom(std::string(1, 'z'));
  if (c.go_top().ok()) (void)c.key_count();
  // Changes on a damaged tree must fail cleanly or keep it walkable.
  for (std::uint32_t r = 1; r <= 40; ++r) {
    const std::string key(ks, static_cast<char>('0' + r % 10));
    if (!index.insert(key, r).ok()) break;
  }
  for (std::uint32_t r = 1; r <= 40; r += 3) {
    const std::string key(ks, static_cast<char>('0' + r % 10));
    if (!index.remove(key, r).ok()) break;
  }
  if (c.go_top().ok())
    for (int i = 0; i < 200 && !c.eof(); ++i)
      if (!c.skip(1).ok()) break;
  return 0;
}
