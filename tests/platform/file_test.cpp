/*
 * Exercises the platform file layer against real files, each test working in a temporary folder.
 * Plain reads, writes and renames come first, then the errors they carry, the lookup of names
 * between code page 866 and UTF-8, and the confinement of writes to one file. Results are checked
 * through the returned status or error and, where it matters, by looking at the folder again.
 * Confinement is state of the whole process, so the test that sets it must also clear it, or later
 * tests would have their writes refused.
 */
#include "platform/file.h"
#include "text/cp866.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/error_codes.h"
#include "platform/fault_file.h"
#include "platform/held_file.h"
#include "common/temp_dir.h"

namespace lorgis::platform {
namespace {

using lorgis::testing::TempDir;

// Goes round the platform layer, so the name reaches the disk byte for byte with no conversion.
// The stream is a temporary, which closes the file before the function returns; the file holds one
// byte.
void touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(File, WritesAndReadsAtOffsets) {
  TempDir dir;
  auto f = create_file(dir.file("a.bin"), CreateMode::kNew);
  ASSERT_TRUE(f.ok()) << f.error().describe();
  // Writing at 10 in an empty file leaves a gap, and the next write fills only bytes 0 to 4. The
  // size is therefore 10 + 5 = 15, not the 10 bytes written.
  ASSERT_TRUE((*f)->write_at(10, "world", 5).ok());
  ASSERT_TRUE((*f)->write_at(0, "hello", 5).ok());
  EXPECT_EQ(*(*f)->size(), 15u);
  char buf[16] = {};
  // Sixteen bytes are asked for where five remain. A plain read takes that as success and returns
  // the count, unlike read_exact.
  auto got = (*f)->read_at(10, buf, 16);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, 5u);
  EXPECT_EQ(std::string(buf, 5), "world");
  ASSERT_TRUE((*f)->read_exact(0, buf, 5).ok());
  EXPECT_EQ(std::string(buf, 5), "hello");
}

TEST(File, ShortReadExactIsAReadError) {
  TempDir dir;
  auto f = create_file(dir.file("a.bin"), CreateMode::kNew);
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE((*f)->write_at(0, "abc", 3).ok());
  char buf[8];
  // From offset 1 only two of the three bytes are left, so a request for eight must fail instead
  // of returning a partial result.
  Status s = (*f)->read_exact(1, buf, 8);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind, ErrorKind::kRead);
  EXPECT_EQ(s.error().file, dir.file("a.bin"));
}

TEST(File, TruncateSyncRenameRemove) {
  TempDir dir;
  {
    // The inner block ends the life of the handle, so the file is closed before it is renamed.
    auto f = create_file(dir.file("a"), CreateMode::kNew);
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE((*f)->write_at(0, "0123456789", 10).ok());
    ASSERT_TRUE((*f)->truncate(4).ok());
    ASSERT_TRUE((*f)->sync().ok());
    EXPECT_EQ(*(*f)->size(), 4u);
  }
  ASSERT_TRUE(rename_file(dir.file("a"), dir.file("b")).ok());
  EXPECT_FALSE(file_exists(dir.file("a")));
  EXPECT_TRUE(file_exists(dir.file("b")));
  ASSERT_TRUE(remove_file(dir.file("b")).ok());
  EXPECT_FALSE(file_exists(dir.file("b")));
  EXPECT_FALSE(remove_file(dir.file("b")).ok());
}

TEST(File, BackgroundSyncTellsItsOutcomeOnEveryWait) {
  TempDir dir;
  touch(dir.file("a"));
  // The second wait must repeat the outcome of the first, not hang or report an error because the
  // work is already over.
  auto b = BackgroundSync::start(dir.file("a"));
  ASSERT_TRUE(b.ok()) << b.error().describe();
  EXPECT_TRUE((*b)->wait().ok());
  EXPECT_TRUE((*b)->wait().ok());
  // A missing file is reported by start itself, so no object is made that would need waiting for.
  auto missing = BackgroundSync::start(dir.file("none"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::kOpen);
  EXPECT_EQ(missing.error().file, dir.file("none"));
}

TEST(File, OpenOfAMissingFileCarriesTheOpenErrorNumbers) {
  TempDir dir;
  auto f = open_file(dir.file("none.dbf"), OpenMode::kReadWrite);
  ASSERT_FALSE(f.ok());
  const Error& e = f.error();
  EXPECT_EQ(e.kind, ErrorKind::kOpen);
  EXPECT_EQ(e.os_error, ENOENT);
  EXPECT_EQ(e.gen_code, kEgOpen);
  EXPECT_EQ(e.sub_code, kSubOpen);
  EXPECT_EQ(e.operation, "open");
  EXPECT_FALSE(e.can_retry);
}

TEST(File, CreateNewRefusesAnExistingFile) {
  TempDir dir;
  touch(dir.file("a"));
  auto f = create_file(dir.file("a"), CreateMode::kNew);
  ASSERT_FALSE(f.ok());
  EXPECT_EQ(f.error().os_error, EEXIST);
  // The same existing file is accepted once the caller asks for truncation, so the refusal above
  // comes from the mode alone.
  EXPECT_TRUE(create_file(dir.file("a"), CreateMode::kTruncate).ok());
}

TEST(File, ReadOnlyFileRefusesWrites) {
  TempDir dir;
  touch(dir.file("a"));
  auto f = open_file(dir.file("a"), OpenMode::kReadOnly);
  ASSERT_TRUE(f.ok());
  Status s = (*f)->write_at(0, "y", 1);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind, ErrorKind::kWrite);
}

TEST(File, FaultyFileFailsTheChosenWrite) {
  TempDir dir;
  auto plan = std::make_shared<FaultPlan>();
  // Counts the writes let through: the first succeeds and the second fails with ENOSPC. The size
  // then stays at 1, which shows that the failed write left nothing in the file.
  plan->writes_before_failure = 1;
  FileOpener opener = faulty_opener(plan);
  auto f = opener.create(dir.file("a"), CreateMode::kNew);
  ASSERT_TRUE(f.ok());
  EXPECT_TRUE((*f)->write_at(0, "a", 1).ok());
  Status s = (*f)->write_at(1, "b", 1);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().os_error, ENOSPC);
  EXPECT_EQ(plan->failed_writes, 1);
  EXPECT_EQ(*(*f)->size(), 1u);
}

// The two names differ in form: on_disk is created with exactly these bytes, while asked is what
// the program would pass, in code page 866.
struct ResolveCase {
  const char* on_disk;
  std::string asked;
  bool found;
};

TEST(File, ResolvesNamesWithoutRegardToCase) {
  const ResolveCase cases[] = {
      {"LPU.DBF", "lpu.dbf", true},
      {"lpu.dbf", "LPU.DBF", true},
      {"Lpu.Dbf", "lPU.dBF", true},
      {"LPU.DBF", "LPU2.DBF", false},
      {"\x8F\x90\x88\x8C\x85\x90.DBF", "\xAF\xE0\xA8\xAC\xA5\xE0.dbf", true},  // cp866 "ПРИМЕР" / "пример"
      {"ПРИМЕР.DBF", "\xAF\xE0\xA8\xAC\xA5\xE0.dbf", true},  // UTF-8 on disk, cp866 asked
      {"ПРИМЕР.DBF", "\xAF\xE0\xA8\xAC\xA5\xE1.dbf", false},
  };
  for (const auto& c : cases) {
    // A new folder for each case, since a name left from an earlier row could match a later one
    // that must not be found.
    TempDir dir;
    touch(dir.file(c.on_disk));
    auto r = resolve_in_folder(dir.path(), c.asked);
    ASSERT_EQ(r.ok(), c.found) << c.asked;
    if (c.found) {
      // The name comes back in the program's form (code page 866).
      EXPECT_EQ(*r, dir.path() + "/" + program_name(c.on_disk)) << c.asked;
    }
  }
}

// Names cross the platform layer converted: a code page 866 name is a
// UTF-8 name on disk and comes back from a listing as it went in.
TEST(File, NamesAreUtf8OnDiskAndCodePage866Inside) {
  TempDir dir;
  const std::string name = text::from_utf8("Отчет.lex");
  auto f = create_file(dir.path() + "/" + name, CreateMode::kNew);
  ASSERT_TRUE(f.ok());
  EXPECT_TRUE(std::filesystem::exists(dir.file("Отчет.lex")));
  EXPECT_TRUE(file_exists(dir.path() + "/" + name));
  // Folding of case has to work for Cyrillic letters too, not just for the Latin extension.
  EXPECT_EQ(*resolve_in_folder(dir.path(), text::from_utf8("ОТЧЕТ.LEX")), dir.path() + "/" + name);
  EXPECT_EQ(os_name(name), "Отчет.lex");
  EXPECT_EQ(program_name("Отчет.lex"), name);
  // The byte 8E cannot begin a UTF-8 character, so the name fails to decode and is passed through
  // unchanged.
  EXPECT_EQ(program_name("\x8e\xe2"), "\x8e\xe2") << "a name that is not UTF-8 stays as it is";
}

TEST(File, ExactNameWinsAndNewNamesKeepTheirCase) {
  TempDir dir;
  // The two names differ only in case, so this test needs a file system that keeps them as
  // separate files.
  touch(dir.file("a.dbf"));
  touch(dir.file("A.DBF"));
  EXPECT_EQ(*resolve_in_folder(dir.path(), "A.DBF"), dir.file("A.DBF"));
  EXPECT_EQ(*resolve_in_folder(dir.path(), "a.dbf"), dir.file("a.dbf"));
  // Nothing of this name exists in the folder; the path is built with the spelling as given.
  EXPECT_EQ(path_in_folder(dir.path(), "New.Dbf"), dir.file("New.Dbf"));
  auto missing = resolve_in_folder(dir.path(), "none.dbf");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::kNotFound);
}

// What the system refused reaches the user in Russian, with the file named
// and no English text of the system beside it.
TEST(FileErrors, SystemRefusalsAreToldInRussianNamingTheFile) {
  const std::pair<int, const char*> cases[] = {
      {ENOSPC, "Нет места на диске"}, {EDQUOT, "Нет места на диске"}, {EACCES, "Нет доступа"},
      {EPERM, "Нет доступа"},         {EROFS, "Диск защищен от записи"}, {ENOENT, "Файл не найден"},
  };
  for (const auto& [err, words] : cases) {
    const Error e = os_error(ErrorKind::kWrite, err, "/d/N1012502.DBF", "write");
    const std::string said = text::to_utf8(e.describe());
    EXPECT_NE(said.find(words), std::string::npos) << said;
    EXPECT_NE(said.find("/d/N1012502.DBF"), std::string::npos) << said;
    // The system's own wording must not leak into the message, whatever language strerror answers
    // in.
    EXPECT_EQ(said.find(std::strerror(err)), std::string::npos) << said;
    // The short text is only the words, without the file name that describe adds.
    EXPECT_EQ(text::to_utf8(os_error_text(e)), words);
  }
  // A real refusal: a file below something that is not a folder.
  TempDir dir;
  touch(dir.file("plain"));
  auto f = create_file(dir.file("plain") + "/x.dbf", CreateMode::kNew);
  ASSERT_FALSE(f.ok());
  EXPECT_NE(text::to_utf8(f.error().describe()).find("Маршрут не найден"), std::string::npos);
}

// Writes confined to one file: that file is written, through a File that
// forwards to it too; any other write and every change of names is refused
// and marks the process; reads go on. Ending the confinement clears the
// mark and frees the writes.
TEST(File, WritesConfinedToOneFileRefuseEveryOther) {
  TempDir dir;
  auto only = create_file(dir.file("only.bin"), CreateMode::kNew);
  auto other = create_file(dir.file("other.bin"), CreateMode::kNew);
  ASSERT_TRUE(only.ok() && other.ok());
  ASSERT_TRUE((*other)->write_at(0, "abc", 3).ok());
  // The wrapper takes over the real file, so a write allowed for the wrapper must also be allowed
  // for the file beneath it, which does the work.
  FaultyFile forwarding(std::move(*only), std::make_shared<FaultPlan>());
  // A failed ASSERT leaves the test early, and this destructor still lifts the confinement. It is
  // declared after the wrapper and so destroyed before it, which means the confinement never
  // outlives the file it points to.
  struct Ended {
    ~Ended() { confine_writes_to(nullptr); }
  } ended;
  confine_writes_to(&forwarding);
  EXPECT_FALSE(writes_refused());
  ASSERT_TRUE(forwarding.write_at(0, "mine", 4).ok());
  ASSERT_TRUE(forwarding.truncate(2).ok());
  ASSERT_TRUE(forwarding.sync().ok());
  EXPECT_FALSE(writes_refused());
  Status refused = (*other)->write_at(0, "x", 1);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ErrorKind::kWrite);
  EXPECT_TRUE(writes_refused());
  EXPECT_FALSE((*other)->truncate(0).ok());
  // Opening for writing is still allowed under confinement; only the write itself is refused.
  auto reopened = open_file(dir.file("other.bin"), OpenMode::kReadWrite);
  ASSERT_TRUE(reopened.ok());
  auto held = HeldFile::hold(std::move(*reopened));
  ASSERT_TRUE(held.ok());
  EXPECT_FALSE((*held)->write_at(0, "x", 1).ok());  // refused at once, not at its flush
  char got[3] = {};
  // The bytes are unchanged, so the refused write and the refused truncation had no effect before
  // they reported failure.
  ASSERT_TRUE((*other)->read_exact(0, got, 3).ok());
  EXPECT_EQ(std::string(got, 3), "abc");
  EXPECT_FALSE(create_file(dir.file("new.bin"), CreateMode::kNew).ok());
  EXPECT_FALSE(create_private_file(dir.file("new.bin"), CreateMode::kNew).ok());
  EXPECT_FALSE(append_to_file(dir.file("new.log"), "line\n").ok());
  EXPECT_FALSE(remove_file(dir.file("other.bin")).ok());
  EXPECT_FALSE(rename_file(dir.file("other.bin"), dir.file("moved.bin")).ok());
  EXPECT_FALSE(link_file(dir.file("other.bin"), dir.file("second.bin")).ok());
  EXPECT_FALSE(restrict_to_group(dir.file("other.bin")).ok());
  // This call gives no result to check, so the test waits for the background work first. Without
  // the wait the file might still be there only because its removal had not run yet.
  remove_file_in_background(dir.file("other.bin"));
  wait_for_background_removals();
  EXPECT_TRUE(file_exists(dir.file("other.bin")));
  EXPECT_FALSE(file_exists(dir.file("new.bin")) || file_exists(dir.file("new.log")) ||
               file_exists(dir.file("moved.bin")) || file_exists(dir.file("second.bin")));
  // Lifted here and not left to the guard, because the lines below check that the same open handle
  // can write again and names can change.
  confine_writes_to(nullptr);
  EXPECT_FALSE(writes_refused());
  ASSERT_TRUE((*other)->write_at(0, "x", 1).ok());
  ASSERT_TRUE(rename_file(dir.file("other.bin"), dir.file("moved.bin")).ok());
}
}  // namespace
}  // namespace lorgis::platform
