/*
 * Checks a file whose changes stay in memory until they are flushed or the file is let go. One
 * test applies the same steps to a held file and a plain one and compares their contents after
 * each; the other makes the write beneath fail and then lets it through. Both read the disk
 * through a separate stream, because reading through the held file would show its unflushed bytes
 * as well.
 */
#include "platform/held_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/temp_dir.h"
#include "platform/fault_file.h"

namespace lorgis::platform {
namespace {

using lorgis::testing::TempDir;

// Sees only what has really reached the file. A file that cannot be opened reads as an empty
// string.
std::string on_disk(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads as many bytes as the file claims to have, so a wrong size shows as a count that does not
// match. The filler makes bytes that were never read visible.
std::string read_all(File& f) {
  std::string out(static_cast<std::size_t>(*f.size()), '?');
  EXPECT_EQ(*f.read_at(0, out.data(), out.size()), out.size());
  return out;
}

// The same writes, cuts and extensions through a held file and a plain
// one give the same bytes: in memory at once, on the disk after a flush,
// and not before.
TEST(HeldFile, EndsWithTheBytesOfAPlainFileOnlyAfterItIsFlushed) {
  TempDir dir;
  auto plain = create_file(dir.file("plain"), CreateMode::kNew);
  auto made = create_file(dir.file("held"), CreateMode::kNew);
  ASSERT_TRUE(plain.ok() && made.ok());
  // Written before the file is held, so these four bytes are on the disk from the start and must
  // remain the only ones there until the flush.
  ASSERT_TRUE((*made)->write_at(0, "head", 4).ok());
  ASSERT_TRUE((*plain)->write_at(0, "head", 4).ok());
  auto held = HeldFile::hold(std::move(*made));
  ASSERT_TRUE(held.ok()) << held.error().describe();
  HeldFile& h = **held;
  File& p = **plain;
  struct Step {
    enum { kWrite, kTruncate } what;
    std::uint64_t at;
    std::string bytes;
  };
  // The size goes from 4 to 20, with a gap at 4 to 9, stays at 20, then goes to 15, 18, 30, 3 and
  // 7. The cut to 3 leaves "heA", and the last write makes "heAtail".
  const Step steps[] = {
      {Step::kWrite, 10, "gap before"},  {Step::kWrite, 2, "AD"},      {Step::kTruncate, 15, ""},
      {Step::kWrite, 12, "xyzxyz"},      {Step::kTruncate, 30, ""},   {Step::kTruncate, 3, ""},
      {Step::kWrite, 3, "tail"},
  };
  for (const Step& s : steps) {
    if (s.what == Step::kWrite) {
      ASSERT_TRUE(h.write_at(s.at, s.bytes.data(), s.bytes.size()).ok());
      ASSERT_TRUE(p.write_at(s.at, s.bytes.data(), s.bytes.size()).ok());
    } else {
      ASSERT_TRUE(h.truncate(s.at).ok());
      ASSERT_TRUE(p.truncate(s.at).ok());
    }
    EXPECT_EQ(read_all(h), read_all(p));
    EXPECT_EQ(on_disk(dir.file("held")), "head") << "written before a flush";
  }
  char tail[8] = {};
  // The content is seven bytes long, so a read from offset 5 finds two.
  EXPECT_EQ(*h.read_at(5, tail, sizeof tail), 2u) << "a read past the end gives what there is";
  ASSERT_TRUE(h.flush().ok());
  EXPECT_EQ(on_disk(dir.file("held")), read_all(p));
  EXPECT_EQ(on_disk(dir.file("held")), "heAtail");
}

// A flush that fails keeps what it could not write; the next one writes it.
// Letting go of the file writes what is still held.
TEST(HeldFile, AFailedFlushKeepsItsBytesAndClosingWritesThem) {
  TempDir dir;
  auto plan = std::make_shared<FaultPlan>();
  plan->writes_before_failure = 0;
  std::vector<HeldFile*> seen;
  // The opener hands back a plain File, which has no flush in its interface here, so the callback
  // collects the held file's pointer. That pointer is good only while the opened file lives.
  const FileOpener opener = held_opener([&](HeldFile* f) { seen.push_back(f); }, faulty_opener(plan));
  {
    auto f = opener.create(dir.file("t"), CreateMode::kNew);
    ASSERT_TRUE(f.ok()) << f.error().describe();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], f->get());
    ASSERT_TRUE((*f)->write_at(0, "first", 5).ok()) << "the write stays in memory";
    // Only now does the planned fault strike, since the write before it never reached the file
    // beneath.
    EXPECT_FALSE(seen[0]->flush().ok());
    EXPECT_EQ(on_disk(dir.file("t")), "");
    // Turns the fault off, so the next flush can write the bytes kept from the failed one.
    plan->writes_before_failure = -1;
    ASSERT_TRUE(seen[0]->flush().ok());
    EXPECT_EQ(on_disk(dir.file("t")), "first");
    // Not flushed on purpose: the end of the block lets go of the file, and that alone must bring
    // these bytes to the disk.
    ASSERT_TRUE((*f)->write_at(5, " second", 7).ok());
    EXPECT_EQ(on_disk(dir.file("t")), "first");
  }
  EXPECT_EQ(on_disk(dir.file("t")), "first second");
  auto again = opener.open(dir.file("t"), OpenMode::kReadWrite);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(read_all(**again), "first second") << "a held file starts from the bytes on the disk";
}

}  // namespace
}  // namespace lorgis::platform
