#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ntx_test_util.h"
#include "platform/fault_file.h"
#include "storage/ntx_cursor.h"
#include "storage/ntx_index.h"
#include "storage/ntx_verify.h"

namespace lorgis::storage {
namespace {

using ntxtest::TempFolder;
using ntxtest::test_key;
using ntxtest::test_spec;

NtxKeySource keys_of(std::uint32_t modulo) {
  return [modulo](std::uint32_t r) -> Result<std::string> { return test_key(r % modulo); };
}

std::unique_ptr<NtxIndex> make(const std::string& path, std::uint32_t records, std::uint32_t modulo,
                               NtxSpec desc = test_spec()) {
  auto ix = NtxIndex::create(path, desc, records, keys_of(modulo));
  EXPECT_TRUE(ix.ok()) << (ix.ok() ? "" : ix.error().describe());
  return ix.ok() ? std::move(ix.value()) : nullptr;
}

void expect_sound(const std::string& path, std::uint32_t records, NtxKeySource key_of) {
  NtxVerifyOptions opt;
  opt.record_count = records;
  opt.expected_key = std::move(key_of);
  auto r = verify_ntx_file(path, opt);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->ok()) << r->describe();
}

TEST(NtxIndex, HeaderKeepsExpressionSizesAndFlags) {
  TempFolder dir;
  NtxSpec desc = test_spec(9, true);
  desc.key_expr = "STR(SUMMA,9,2)";
  desc.key_decimals = 2;
  { auto ix = make(dir.file("a.ntx"), 0, 1, desc); ASSERT_TRUE(ix); }
  auto ix = NtxIndex::open(dir.file("a.ntx"));
  ASSERT_TRUE(ix.ok()) << ix.error().describe();
  EXPECT_EQ(ix.value()->key_expr(), "STR(SUMMA,9,2)");
  EXPECT_EQ(ix.value()->key_size(), 9);
  EXPECT_EQ(ix.value()->key_decimals(), 2);
  EXPECT_TRUE(ix.value()->unique());
  EXPECT_EQ(ix.value()->key_count().value(), 0u);
}

TEST(NtxIndex, BuildOrdersByKeyThenRecord) {
  TempFolder dir;
  auto ix = make(dir.file("a.ntx"), 3000, 97);
  ASSERT_TRUE(ix);
  expect_sound(dir.file("a.ntx"), 3000, keys_of(97));
  NtxCursor c(*ix);
  ASSERT_TRUE(c.go_top().ok());
  std::string prev_key;
  std::uint32_t prev_rec = 0, n = 0;
  while (!c.eof()) {
    ASSERT_TRUE(prev_key < c.key() || (prev_key == c.key() && prev_rec < c.recno())) << n;
    prev_key = c.key();
    prev_rec = c.recno();
    ++n;
    ASSERT_TRUE(c.skip(1).ok());
  }
  EXPECT_EQ(n, 3000u);
}

TEST(NtxIndex, EmptyIndexIsEofEverywhere) {
  TempFolder dir;
  auto ix = make(dir.file("a.ntx"), 0, 1);
  ASSERT_TRUE(ix);
  NtxCursor c(*ix);
  ASSERT_TRUE(c.go_top().ok());
  EXPECT_TRUE(c.eof());
  ASSERT_TRUE(c.go_bottom().ok());
  EXPECT_TRUE(c.eof());
  ASSERT_TRUE(c.seek("1", true).ok());
  EXPECT_TRUE(c.eof());
  EXPECT_FALSE(c.found());
  EXPECT_EQ(c.key_no().value(), 0u);
  EXPECT_EQ(c.key_count().value(), 0u);
  expect_sound(dir.file("a.ntx"), 0, keys_of(1));
}

TEST(NtxIndex, SkipPastEndsGivesEofAndBof) {
  TempFolder dir;
  auto ix = make(dir.file("a.ntx"), 10, 1000);
  ASSERT_TRUE(ix);
  NtxCursor c(*ix);
  ASSERT_TRUE(c.go_top().ok());
  ASSERT_TRUE(c.skip(-1).ok());
  EXPECT_TRUE(c.bof());
  EXPECT_EQ(c.recno(), 1u);  // stays on the first entry
  ASSERT_TRUE(c.skip(9).ok());
  EXPECT_EQ(c.recno(), 10u);
  ASSERT_TRUE(c.skip(1).ok());
  EXPECT_TRUE(c.eof());
  ASSERT_TRUE(c.skip(-1).ok());  // back from the end: the last entry
  EXPECT_EQ(c.recno(), 10u);
  ASSERT_TRUE(c.skip(-4).ok());
  EXPECT_EQ(c.recno(), 6u);
}

TEST(NtxIndex, SeekExactSoftPartialAndLast) {
  TempFolder dir;
  // Keys "    10x" for records 10, 1010, 2010, ... (modulo 1000) and others.
  auto ix = make(dir.file("a.ntx"), 5000, 1000);
  ASSERT_TRUE(ix);
  NtxCursor c(*ix);
  struct Case {
    std::string key;
    bool soft, last;
    bool found, eof;
    std::uint32_t recno;
  };
  const Case cases[] = {
      {"    10x", false, false, true, false, 10},
      {"    10x", false, true, true, false, 4010},
      {"    10", false, false, true, false, 10},        // a leading part of the key
      {"   99", false, false, true, false, 990},         // first of "   990x".."   999x"
      {"   99", false, true, true, false, 4999},
      {"    10y", false, false, false, true, 0},         // not there, hard: EOF
      {"    10y", true, false, false, false, 11},        // soft: the next key
      {"   999y", true, false, false, true, 0},         // soft past the end
      {"       ", true, false, false, false, 1000},     // below every key ("     0x")
      {"", false, false, true, false, 1000},           // empty value matches the first
  };
  for (const auto& k : cases) {
    ASSERT_TRUE(c.seek(k.key, k.soft, k.last).ok()) << k.key;
    EXPECT_EQ(c.found(), k.found) << "seek \"" << k.key << "\" soft " << k.soft << " last " << k.last;
    EXPECT_EQ(c.eof(), k.eof) << "seek \"" << k.key << "\"";
    EXPECT_EQ(c.recno(), k.recno) << "seek \"" << k.key << "\"";
  }
}

TEST(NtxIndex, ScopesLimitMovesAndCounts) {
  TempFolder dir;
  auto ix = make(dir.file("a.ntx"), 2000, 1000);  // every key twice
  ASSERT_TRUE(ix);
  NtxCursor c(*ix);
  c.set_scope_top(test_key(100));
  c.set_scope_bottom("   199");  // leading part: all of "   199x"
  ASSERT_TRUE(c.go_top().ok());
  EXPECT_EQ(c.recno(), 100u);
  EXPECT_EQ(c.key_no().value(), 1u);
  EXPECT_EQ(c.key_count().value(), 200u);
  ASSERT_TRUE(c.go_bottom().ok());
  EXPECT_EQ(c.recno(), 1199u);
  EXPECT_EQ(c.key_no().value(), 200u);
  EXPECT_DOUBLE_EQ(c.fraction().value(), 1.0);
  ASSERT_TRUE(c.skip(1).ok());
  EXPECT_TRUE(c.eof());
  ASSERT_TRUE(c.go_top().ok());
  ASSERT_TRUE(c.skip(-1).ok());
  EXPECT_TRUE(c.bof());
  EXPECT_EQ(c.recno(), 100u);
  EXPECT_DOUBLE_EQ(c.fraction().value(), 0.0);
  ASSERT_TRUE(c.seek(test_key(50)).ok());  // before the scope: hard seek fails
  EXPECT_TRUE(c.eof());
  ASSERT_TRUE(c.seek(test_key(50), true).ok());  // soft: first in scope
  EXPECT_EQ(c.recno(), 100u);
  ASSERT_TRUE(c.seek(test_key(300), true).ok());
  EXPECT_TRUE(c.eof());
}

TEST(NtxIndex, KeyNumbersAreExactAndFractionGrows) {
  TempFolder dir;
  auto ix = make(dir.file("a.ntx"), 20000, 100000);
  ASSERT_TRUE(ix);
  NtxCursor c(*ix);
  EXPECT_EQ(c.key_count().value(), 20000u);
  double last = -1;
  for (std::uint32_t r : {1u, 2u, 55u, 1234u, 10000u, 19999u, 20000u}) {
    ASSERT_TRUE(c.seek(test_key(r)).ok());
    ASSERT_TRUE(c.found()) << r;
    EXPECT_EQ(c.key_no().value(), r) << "record " << r;
    const double f = c.fraction().value();
    EXPECT_GT(f, last) << r;
    EXPECT_NEAR(f, (r - 1) / 19999.0, 0.05) << r;
    last = f;
  }
}

TEST(NtxIndex, InsertAndRemoveKeepTheTreeSound) {
  TempFolder dir;
  auto ix = make(dir.file("a.ntx"), 0, 1, test_spec(200));  // 2 items a page: many splits
  ASSERT_TRUE(ix);
  for (std::uint32_t r = 1; r <= 300; ++r) ASSERT_TRUE(ix->insert(test_key((r * 7919) % 300), r).value());
  expect_sound(dir.file("a.ntx"), 300, [](std::uint32_t r) -> Result<std::string> { return test_key((r * 7919) % 300); });
  for (std::uint32_t r = 1; r <= 300; r += 2) ASSERT_TRUE(ix->remove(test_key((r * 7919) % 300), r).value());
  EXPECT_FALSE(ix->remove(test_key(5), 4).value());  // not there
  auto r = verify_ntx_file(dir.file("a.ntx"));
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->ok()) << r->describe();
  EXPECT_EQ(r->keys, 150u);
  EXPECT_EQ(ix->key_count().value(), 150u);
  for (std::uint32_t r2 = 2; r2 <= 300; r2 += 2) ASSERT_TRUE(ix->remove(test_key((r2 * 7919) % 300), r2).value());
  r = verify_ntx_file(dir.file("a.ntx"));
  EXPECT_TRUE(r->ok()) << r->describe();
  EXPECT_EQ(r->keys, 0u);
  EXPECT_EQ(r->depth, 1);
}

TEST(NtxIndex, UniqueIndexKeepsTheFirstRecordOfAKey) {
  TempFolder dir;
  auto ix = make(dir.file("a.ntx"), 10, 3, test_spec(7, true));  // keys 1,2,0,1,2,0...
  ASSERT_TRUE(ix);
  EXPECT_EQ(ix->key_count().value(), 3u);
  EXPECT_FALSE(ix->insert(test_key(1), 50).value());
  EXPECT_TRUE(ix->insert(test_key(7), 51).value());
  NtxCursor c(*ix);
  ASSERT_TRUE(c.seek(test_key(1)).ok());
  EXPECT_EQ(c.recno(), 1u);
  ASSERT_TRUE(c.seek(test_key(0)).ok());
  EXPECT_EQ(c.recno(), 3u);
}

TEST(NtxIndex, ReplaceMovesARecordToItsNewKey) {
  TempFolder dir;
  auto ix = make(dir.file("a.ntx"), 100, 100);
  ASSERT_TRUE(ix);
  ASSERT_TRUE(ix->replace(test_key(5), test_key(500), 5).ok());
  NtxCursor c(*ix);
  ASSERT_TRUE(c.go_bottom().ok());
  EXPECT_EQ(c.recno(), 5u);
  expect_sound(dir.file("a.ntx"), 100, [](std::uint32_t r) -> Result<std::string> {
    return test_key(r == 5 ? 500 : r % 100);
  });
}

TEST(NtxIndex, CursorFindsItsEntryAfterChanges) {
  TempFolder dir;
  auto ix = make(dir.file("a.ntx"), 100, 1000);
  ASSERT_TRUE(ix);
  NtxCursor c(*ix);
  ASSERT_TRUE(c.seek(test_key(50)).ok());
  for (std::uint32_t r = 101; r <= 400; ++r) ASSERT_TRUE(ix->insert(test_key(r % 50), r).ok());
  ASSERT_TRUE(c.skip(1).ok());
  EXPECT_EQ(c.recno(), 51u);
  ASSERT_TRUE(ix->remove(test_key(51), 51).ok());  // the cursor's own entry goes
  ASSERT_TRUE(c.skip(0).ok());
  EXPECT_EQ(c.recno(), 52u);
}

TEST(NtxIndex, ReindexRebuildsAfterDamage) {
  TempFolder dir;
  const std::string path = dir.file("a.ntx");
  { auto ix = make(path, 500, 500); ASSERT_TRUE(ix); }
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(1024 + 40);
    f.write("\xff\xff\xff\xff", 4);
  }
  auto bad = verify_ntx_file(path);
  ASSERT_TRUE(bad.ok());
  EXPECT_FALSE(bad->ok());
  auto ix = NtxIndex::open(path);
  ASSERT_TRUE(ix.ok());
  ASSERT_TRUE(ix.value()->build(500, keys_of(500)).ok());
  expect_sound(path, 500, keys_of(500));
}

TEST(NtxIndex, OpenRefusesBrokenHeaders) {
  TempFolder dir;
  const std::string path = dir.file("a.ntx");
  struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
    ErrorKind kind;
  };
  const Case cases[] = {
      {"signature", 0, std::string("\x09\x00", 2), ErrorKind::kCorrupt},
      {"key size", 14, std::string("\x00\x02", 2), ErrorKind::kCorrupt},
      {"root", 4, std::string("\x00\x00\x10\x00", 4), ErrorKind::kCorrupt},
      {"descending", 280, std::string("\x01", 1), ErrorKind::kUnsupported},
  };
  for (const auto& c : cases) {
    { auto ix = make(path, 50, 50); ASSERT_TRUE(ix); }
    {
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(c.offset));
      f.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    }
    auto ix = NtxIndex::open(path);
    ASSERT_FALSE(ix.ok()) << c.what;
    EXPECT_EQ(ix.error().kind, c.kind) << c.what;
  }
  auto missing = NtxIndex::open(dir.file("none.ntx"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::kOpen);
}

TEST(NtxIndex, CreateRefusesBadSpecs) {
  TempFolder dir;
  EXPECT_EQ(NtxIndex::create(dir.file("a.ntx"), test_spec(0), NtxEntries{}).error().kind, ErrorKind::kArgument);
  EXPECT_EQ(NtxIndex::create(dir.file("a.ntx"), test_spec(257), NtxEntries{}).error().kind, ErrorKind::kArgument);
  NtxSpec long_expr = test_spec();
  long_expr.key_expr.assign(300, 'A');
  EXPECT_EQ(NtxIndex::create(dir.file("a.ntx"), long_expr, NtxEntries{}).error().kind, ErrorKind::kArgument);
}

TEST(NtxIndex, ReadOnlyIndexRefusesChanges) {
  TempFolder dir;
  { auto ix = make(dir.file("a.ntx"), 5, 5); ASSERT_TRUE(ix); }
  NtxOpenOptions ro;
  ro.read_only = true;
  auto ix = NtxIndex::open(dir.file("a.ntx"), ro);
  ASSERT_TRUE(ix.ok());
  EXPECT_FALSE(ix.value()->insert(test_key(9), 9).ok());
  NtxCursor c(*ix.value());
  ASSERT_TRUE(c.go_top().ok());
  EXPECT_EQ(c.recno(), 5u);  // key "     0x"
}

}  // namespace
}  // namespace lorgis::storage

namespace lorgis::storage {
namespace {

std::string file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(NtxIndex, FailedWriteLeavesTheFileAsItWas) {
  TempFolder dir;
  const std::string path = dir.file("a.ntx");
  auto plan = std::make_shared<platform::FaultPlan>();
  NtxOpenOptions opt;
  opt.opener = platform::faulty_opener(plan);
  auto ix = NtxIndex::create(path, test_spec(), 200, keys_of(1000), opt);
  ASSERT_TRUE(ix.ok());
  const std::string before = file_bytes(path);

  plan->writes_before_failure = 0;  // the disk is full from now on
  ASSERT_TRUE(ix.value()->begin_update().ok());
  for (std::uint32_t r = 201; r <= 600; ++r) ASSERT_TRUE(ix.value()->insert(test_key(r), r).ok());
  Status st = ix.value()->end_update();  // needs new pages: fails
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().kind, ErrorKind::kWrite);
  EXPECT_EQ(file_bytes(path), before);
  EXPECT_FALSE(ix.value()->insert(test_key(7), 777).ok());  // fits a page: fails too
  EXPECT_EQ(file_bytes(path), before);

  plan->writes_before_failure = -1;
  EXPECT_EQ(ix.value()->key_count().value(), 200u);
  ASSERT_TRUE(ix.value()->insert(test_key(201), 201).value());
  expect_sound(path, 201, keys_of(1000));
}

}  // namespace
}  // namespace lorgis::storage

namespace lorgis::storage {
namespace {

// A large index is read many pages at a time once a walk has missed many:
// every key is found where it was, a reader's cache of pages read along
// gives way to a writer's changes, and a damaged page read along is told
// only when the walk needs it.
TEST(NtxIndex, PagesReadAlongServeWalksOfALargeIndex) {
  TempFolder dir;
  const std::string path = dir.file("a.ntx");
  constexpr std::uint32_t kRecords = 30000;  // some six hundred pages
  auto writer = make(path, kRecords, 1000000);
  ASSERT_TRUE(writer);
  auto reader = NtxIndex::open(path);
  ASSERT_TRUE(reader.ok());
  NtxCursor c(*reader.value());
  for (std::uint32_t r = 1; r <= kRecords; r += 7) {
    ASSERT_TRUE(c.seek(test_key(r)).ok());
    ASSERT_TRUE(c.found()) << r;
    ASSERT_EQ(c.recno(), r);
  }
  ASSERT_TRUE(writer->remove(test_key(kRecords - 3), kRecords - 3).value());
  ASSERT_TRUE(writer->insert(test_key(kRecords - 3), kRecords + 1).value());
  ASSERT_TRUE(c.seek(test_key(kRecords - 3)).ok());
  EXPECT_EQ(c.recno(), kRecords + 1);
  std::uint32_t walked = 0;
  Status moved = c.go_top();
  for (; moved.ok() && !c.eof(); moved = c.skip(1)) ++walked;
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(walked, kRecords);
  writer.reset();

  // A leaf near the end with an item offset out of its page.
  const std::uint64_t leaf = (std::filesystem::file_size(path) / 1024 - 3) * 1024;
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(leaf + 2));
    f.write("\xff\xff", 2);
  }
  auto damaged = NtxIndex::open(path);
  ASSERT_TRUE(damaged.ok());
  NtxCursor d(*damaged.value());
  Status st;
  std::uint32_t before_damage = 0;
  for (st = d.go_top(); st.ok() && !d.eof(); st = d.skip(1)) ++before_damage;
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().kind, ErrorKind::kCorrupt);
  EXPECT_GT(before_damage, kRecords / 2);
}

TEST(NtxIndex, SecondOpenFileSeesChangesOfTheFirst) {
  TempFolder dir;
  const std::string path = dir.file("a.ntx");
  auto writer = make(path, 100, 1000);
  ASSERT_TRUE(writer);
  auto reader = NtxIndex::open(path);
  ASSERT_TRUE(reader.ok());
  NtxCursor c(*reader.value());
  ASSERT_TRUE(c.seek(test_key(40)).ok());
  ASSERT_TRUE(writer->remove(test_key(40), 40).value());
  ASSERT_TRUE(writer->insert(test_key(40), 500).value());
  ASSERT_TRUE(c.skip(0).ok());  // its entry is gone: the next one
  EXPECT_EQ(c.recno(), 500u);
  EXPECT_EQ(c.key_count().value(), 100u);
  ASSERT_TRUE(writer->build(300, keys_of(1000)).ok());  // a reindex under the reader
  EXPECT_EQ(c.key_count().value(), 300u);
  ASSERT_TRUE(c.go_bottom().ok());
  EXPECT_EQ(c.recno(), 300u);
}

TEST(NtxIndex, KeyCountOfAnotherWriterIsCountedAgain) {
  TempFolder dir;
  const std::string path = dir.file("a.ntx");
  { auto ix = make(path, 700, 1000); ASSERT_TRUE(ix); }
  {
    // A writer that knows only the classic fields: bumps the version word,
    // leaves our stored count (now wrong) alone.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(2);
    f.write("\x55\x55", 2);
    f.seekp(kNtxHdrKeyCount);
    f.write("\x01\x00\x00\x00", 4);
  }
  auto ix = NtxIndex::open(path);
  ASSERT_TRUE(ix.ok());
  EXPECT_EQ(ix.value()->key_count().value(), 700u);
  ASSERT_TRUE(ix.value()->insert(test_key(1), 701).value());
  auto again = NtxIndex::open(path);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value()->key_count().value(), 701u);
  expect_sound(path, 701, [](std::uint32_t r) -> Result<std::string> { return test_key(r == 701 ? 1 : r); });
}

}  // namespace
}  // namespace lorgis::storage
