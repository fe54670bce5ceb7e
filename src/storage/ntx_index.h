// An NTX index: a B-tree of (key, record number) entries in an .ntx file
// (layout in ntx_format.h). The index knows nothing of tables: keys are
// fixed-length code page 866 byte strings that compare as plain bytes, equal
// keys ordered by record number, and a build asks a callback for the key of
// each record.
//
// Sharing. A file opened shared may be changed by other processes. Every
// change runs under an exclusive lock of the byte at kNtxLockOffset; every
// read operation of a cursor under a shared lock of the same byte. On taking
// either lock the header page is read again: when it differs from the one
// cached (every writer bumps the change counter in it), the page cache and
// the subtree counts are dropped, and cursors find their entry again. A
// lock is tried a number of times (lock_attempts, a short pause apart) and
// then reported as an Error of kind kLock with can_retry set.
//
// Writes are collected in the cache and written when the outermost update
// ends (each insert/remove is one update; begin_update() / end_update()
// make a batch of many): new pages at the end of the file first, then
// changed pages, then the header with the bumped counter, then the lock is
// released. A failure before the header is written (a full disk fails on
// the first new page) drops the cached changes and cuts the file back, so
// the file stays as it was; the caller learns of it from the Error. A
// crash halfway through writing can leave a damaged index, which the
// verifier recognises and a build (reindex) replaces.
//
// Deletes keep the tree balanced: a page left with fewer than half-page keys
// borrows from a sibling or is merged with it; freed pages go to the unused
// list and are taken from there first.
//
// Counts. The number of keys is kept in the header (maintained by every
// change), so it is known on open without a scan. The exact key number of a
// cursor's entry needs the sizes of the subtrees left of its path; these are
// counted on demand, kept per page and dropped only along changed paths. The
// scroll bar position (fraction()) needs no counting at all: it is estimated
// from the slot taken on every level of the path.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/result.h"
#include "storage/ntx_format.h"

namespace lorgis::storage {

struct NtxSpec {
  std::string key_expr;       // expression text stored in the header
  std::uint16_t key_size = 0;  // 1..256
  std::uint16_t key_decimals = 0;
  bool unique = false;
};

// Key of a record, computed by the caller (e.g. a compiled expression over a
// table record). A shorter key is padded with blanks, a longer one cut.
using NtxKeySource = std::function<Result<std::string>(std::uint32_t recno)>;

// (key, record number) pairs for a bulk build: keys laid end to end in one
// buffer, each key_size bytes.
struct NtxEntries {
  std::string keys;
  std::vector<std::uint32_t> recnos;
  std::size_t size() const { return recnos.size(); }
};

struct NtxOpenOptions {
  bool shared = true;    // other processes may change the file
  bool read_only = false;
  int lock_attempts = 200;  // pauses of 10 ms between attempts
  platform::FileOpener opener{};
};

class NtxCursor;

class NtxIndex {
 public:
  ~NtxIndex();
  NtxIndex(const NtxIndex&) = delete;
  NtxIndex& operator=(const NtxIndex&) = delete;

  // Creates (or empties) the file and builds the index over the entries.
  static Result<std::unique_ptr<NtxIndex>> create(const std::string& path, const NtxSpec& desc,
                                                  NtxEntries entries, NtxOpenOptions options = {});
  // Creates (or empties) the file and builds it over records 1..record_count.
  static Result<std::unique_ptr<NtxIndex>> create(const std::string& path, const NtxSpec& desc,
                                                  std::uint32_t record_count,
                                                  const NtxKeySource& key_of,
                                                  NtxOpenOptions options = {});
  static Result<std::unique_ptr<NtxIndex>> open(const std::string& path, NtxOpenOptions options = {});
  // Takes an already open file (tests, fuzzing).
  static Result<std::unique_ptr<NtxIndex>> open(std::unique_ptr<platform::File> file,
                                                NtxOpenOptions options = {});

  // Rebuilds the whole file from sorted entries (the same as a reindex).
  Status build(NtxEntries entries);
  Status build(std::uint32_t record_count, const NtxKeySource& key_of);

  // Adds an entry. In a unique index a key already present is not added
  // again (the first record keeps it); the result tells whether it was added.
  Result<bool> insert(std::string_view key, std::uint32_t recno);
  // Removes an entry; false when it was not there.
  Result<bool> remove(std::string_view key, std::uint32_t recno);
  // Moves a record to a new key (remove the old entry, insert the new one).
  Status replace(std::string_view old_key, std::string_view new_key, std::uint32_t recno);

  // A batch of changes under one lock, written once at the end. Nests.
  Status begin_update();
  Status end_update();

  // Holds the read lock over many cursor operations (a screenful of a
  // browser, a report pass), which then take no lock of their own. Nests.
  // No change may begin inside it (that is an Error of kind kInternal).
  Status begin_read() { return lock(platform::LockKind::kShared); }
  Status end_read() { return unlock(); }

  // Writes pending changes (outside a batch there are none).
  Status flush();

  const std::string& key_expr() const { return key_expr_; }
  std::uint16_t key_size() const { return key_size_; }
  std::uint16_t key_decimals() const { return key_decimals_; }
  bool unique() const { return unique_; }
  const std::string& path() const { return file_->path(); }

  // Number of entries in the whole index.
  Result<std::uint64_t> key_count();

  // Pads or cuts a key to the key size.
  std::string normalize_key(std::string_view key) const;

  struct Page;  // a cached page (ntx_page.h, internal)

 private:
  friend class NtxCursor;
  struct Frame {
    std::uint32_t page;
    int slot;
  };

  NtxIndex(std::unique_ptr<platform::File> file, NtxOpenOptions options);

  enum class Bound { kLowerFull, kLowerPrefix, kUpperPrefix };

  // Walks shared by cursors and the writer. A path runs from the root; its
  // last frame is on an entry (slot < key count) after a walk that found one.
  Status descend(std::string_view key, std::uint32_t recno, Bound bound, std::vector<Frame>& path);
  Result<bool> settle(std::vector<Frame>& path);  // to the next entry if past a page's end
  Result<bool> leftmost(std::vector<Frame>& path, std::uint32_t page);
  Result<bool> rightmost(std::vector<Frame>& path, std::uint32_t page);
  Result<bool> ascend_forward(std::vector<Frame>& path);
  Result<bool> ascend_back(std::vector<Frame>& path);
  Result<bool> next(std::vector<Frame>& path);
  Result<bool> prev(std::vector<Frame>& path);
  Status push_child(std::vector<Frame>& path, std::uint32_t child, int slot);
  // Key and record number of the entry the path ends on.
  Result<std::pair<std::string_view, std::uint32_t>> entry_at(const std::vector<Frame>& path);
  int compare_entry(const std::uint8_t* item, std::string_view key, std::uint32_t recno,
                    Bound bound) const;
  Status abandon(Error error);

  Status read_header();
  Status init_header(const NtxSpec& desc);
  Status lock(platform::LockKind kind);
  Status unlock();
  Status check_external_change();
  void drop_caches();
  Result<Page*> page(std::uint32_t offset);
  bool valid_page(const Page& p) const;
  Result<Page*> new_page();
  void free_page(std::uint32_t offset);
  void mark_dirty(Page* p);
  Status write_dirty();

  // Tree operations (the write lock is held).
  Status find_path(std::string_view key, std::uint32_t recno, bool for_insert,
                   std::vector<Frame>& path, bool& found);
  Status insert_at(std::vector<Frame>& path, std::string_view key, std::uint32_t recno);
  Status remove_at(std::vector<Frame>& path);
  Status rebalance(std::vector<Frame>& path);
  Status bulk_write(const std::vector<std::uint32_t>& order, const NtxEntries& entries);

  Result<std::uint32_t> subtree_count(std::uint32_t page, int depth);
  void forget_count(std::uint32_t page);

  std::unique_ptr<platform::File> file_;
  NtxOpenOptions options_;
  std::string key_expr_;
  std::uint16_t key_size_ = 0;
  std::uint16_t key_decimals_ = 0;
  std::uint16_t item_size_ = 0;
  std::uint16_t max_items_ = 0;
  std::uint16_t half_ = 0;
  bool unique_ = false;

  std::uint8_t header_[kNtxPageSize] = {};
  std::uint32_t root_ = 0;
  std::uint32_t free_list_ = 0;
  std::uint32_t change_counter_ = 0;
  std::uint64_t key_count_ = 0;
  bool key_count_known_ = false;
  std::uint64_t file_end_ = 0;        // where the next new page goes
  std::uint64_t committed_end_ = 0;   // file size as of the last header written
  bool header_dirty_ = false;

  std::vector<std::unique_ptr<Page>> pages_;  // by page number
  std::uint32_t pages_read_ = 0;  // pages missed since the cache was dropped
  std::string read_ahead_;        // buffer of a read of many pages
  std::vector<std::uint32_t> dirty_;
  std::vector<std::uint32_t> counts_;  // subtree counts by page number
  std::uint64_t generation_ = 1;       // bumped when cached paths go stale

  // Paths of the last insert or remove, kept to reuse their memory.
  std::vector<Frame> change_path_, change_probe_;

  int lock_depth_ = 0;
  bool write_locked_ = false;
};

}  // namespace lorgis::storage
