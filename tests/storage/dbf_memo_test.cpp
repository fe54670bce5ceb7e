/*
 * Checks the memo side of a table: the ten-character block number a record holds, and the file of
 * 512-byte blocks it points into. Reading is tested on files built byte by byte, writing on a
 * created file whose header the test then damages.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "common/temp_dir.h"
#include "storage/dbt.h"

namespace lorgis::storage {
namespace {

using lorgis::testing::TempDir;

TEST(DbfMemo, BlockNumbersOfTheField) {
  // Blanks on either side are skipped, and text that gives no usable block reads as 0: 9999999999
  // is above 4294967295, the largest 32-bit number.
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"          ", 0}, {"         1", 1}, {"0000000012", 12}, {"  42      ", 42},
      {"abc", 0},        {"-5", 0},          {"9999999999", 0},  {"", 0},
  };
  for (const auto& [text, block] : cases) EXPECT_EQ(parse_memo_block(text), block) << "'" << text << "'";
  char out[10];
  format_memo_block(0, out, 10);
  EXPECT_EQ(std::string(out, 10), "          ");
  format_memo_block(4321, out, 10);
  EXPECT_EQ(std::string(out, 10), "      4321");
}

TEST(DbfMemo, ReadsWhatOtherWritersLeave) {
  TempDir dir;
  std::string bytes(512, '\0');
  bytes[0] = 4;
  bytes += std::string("single mark\x1A") + std::string(500, 'z');  // block 1: one 0x1A
  bytes += std::string(512, 'q').replace(0, 4, "tail");              // block 2
  bytes += "no mark at all";                                         // block 3, file ends
  std::ofstream(dir.file("m.dbt"), std::ios::binary) << bytes;
  auto m = DbtFile::open(dir.file("m.dbt"), platform::OpenMode::kReadOnly, platform::FileOpener{});
  ASSERT_TRUE(m.ok()) << m.error().describe();
  EXPECT_EQ(*(*m)->read(1), "single mark");
  EXPECT_EQ(*(*m)->read(0), "");
  EXPECT_EQ(*(*m)->read(3), "no mark at all");
  EXPECT_EQ((*m)->read(2)->substr(0, 4), "tail");
  // With no mark in block 2, the text runs on to the end of the file: its 512 bytes and the 14 of
  // block 3.
  EXPECT_EQ((*m)->read(2)->size(), 512u + 14);
  // Block 4 would start at offset 2048, but the file ends at 1550.
  auto past = (*m)->read(4);
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.error().kind, ErrorKind::kCorrupt);
}

TEST(DbfMemo, ShortFileIsRefused) {
  TempDir dir;
  std::ofstream(dir.file("m.dbt"), std::ios::binary) << std::string(100, '\0');
  auto m = DbtFile::open(dir.file("m.dbt"), platform::OpenMode::kReadOnly, platform::FileOpener{});
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error().kind, ErrorKind::kCorrupt);
}

TEST(DbfMemo, DamagedNextFreeNumberNeverOverwritesMemos) {
  TempDir dir;
  auto m = DbtFile::create(dir.file("m.dbt"), platform::FileOpener{});
  ASSERT_TRUE(m.ok());
  auto first = (*m)->write(0, "keep me");
  ASSERT_TRUE(first.ok());
  {
    // The stream closes at the end of this scope, so the damage is in the file before the next
    // write.
    std::fstream f(dir.file("m.dbt"), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(0);
    f.write("\x01\x00\x00\x00", 4);  // points back at the first memo
  }
  auto second = (*m)->write(0, "new one");
  ASSERT_TRUE(second.ok());
  EXPECT_NE(*second, *first);
  EXPECT_EQ(*(*m)->read(*first), "keep me");
  EXPECT_EQ(*(*m)->read(*second), "new one");
}

}  // namespace
}  // namespace lorgis::storage
