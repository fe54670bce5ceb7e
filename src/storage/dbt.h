// Memo texts of a table in a .DBT file, dBase III layout.
//
// The file is a sequence of 512-byte blocks. Block 0 is the header:
//
//   offset size meaning
//   ------ ---- ----------------------------------------------------------
//      0     4  next free block number, little-endian (where the next memo
//               goes; we keep it up to date for other programs but place
//               new memos at the end of the file, which is the same in a
//               sound file and safe in a damaged one)
//      4    12  reserved
//     16     1  version 0x03 (dBase III)
//     17   495  reserved
//
// A memo occupies whole blocks from its first block on: the text, then the
// end mark 0x1A 0x1A, the rest of the last block unused. The table's M field
// holds the first block number as 10 right-aligned digits; blanks (or 0) mean
// no memo. Reading stops at the first 0x1A (older writers put only one) or
// at the end of the file. A changed memo is written in place when it still
// fits in its blocks, otherwise in new blocks at the end; old blocks are not
// reused (as the classic engines did), so pack the memo file by copying.
//
// Allocation of new blocks takes an exclusive lock on byte 1,000,000,000 of
// the .DBT file for the time it reads and writes the next-free number, so
// writers in several processes never get the same blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace lorgis::storage {

inline constexpr std::uint32_t kDbtBlockSize = 512;
// A memo larger than this is taken for damage (no real memo comes near).
inline constexpr std::uint32_t kDbtMaxMemo = 16u << 20;

class DbtFile {
 public:
  static Result<std::unique_ptr<DbtFile>> create(const std::string& path, const platform::FileOpener& opener);
  static Result<std::unique_ptr<DbtFile>> open(const std::string& path, platform::OpenMode mode,
                                               const platform::FileOpener& opener);

  const std::string& path() const { return file_->path(); }

  // The text of the memo starting at `block`; block 0 gives "".
  Result<std::string> read(std::uint32_t block);
  // Stores `text` and returns its first block: `old_block` again when the
  // text fits there, a new block otherwise; "" gives 0 (no memo).
  Result<std::uint32_t> write(std::uint32_t old_block, std::string_view text);
  // Empties the file to its header (ZAP).
  Status clear();

 private:
  explicit DbtFile(std::unique_ptr<platform::File> f) : file_(std::move(f)) {}
  Result<std::uint32_t> blocks_of(std::uint32_t block);  // blocks a stored memo spans
  Result<std::uint32_t> allocate(std::uint32_t blocks);

  std::unique_ptr<platform::File> file_;
};

// The text of an M field as a block number: blanks or garbage give 0.
std::uint32_t parse_memo_block(std::string_view field);
// A block number as the 10 right-aligned digits of an M field (blanks for 0).
void format_memo_block(std::uint32_t block, char* out, int length);

}  // namespace lorgis::storage
