// Texts of many rows in one block: each row gets back exactly its own texts,
// whatever their sizes, after the block has grown many times over.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "import/kit/text_block.h"

namespace lorgis::import {
namespace {

TEST(TextBlock, EveryRowGetsItsOwnTextsBack) {
  const std::string wide(300, '\xA0');  // longer than any short-string buffer, bytes above 0x7F
  const std::vector<std::array<std::string, 3>> kinds = {
      {"", "", ""},
      {"12345", "", "1"},
      {"", wide, ""},
      {"0123456789ABCDEF0123456789ABCDEF", "\x8B", "  "},
  };
  TextBlock block;
  std::vector<TextSpan<3>> spans;
  std::vector<std::array<std::string, 3>> expected;
  std::size_t bytes = 0;
  for (int n = 0; n < 1000; ++n) {
    std::array<std::string, 3> row = kinds[static_cast<std::size_t>(n) % kinds.size()];
    row[0] += std::to_string(n);  // every row differs from the others
    spans.push_back(block.add(std::array<std::string_view, 3>{row[0], row[1], row[2]}));
    for (const std::string& t : row) bytes += t.size();
    expected.push_back(row);
  }
  EXPECT_EQ(block.bytes(), bytes);
  for (std::size_t i = 0; i < spans.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(block.get(spans[i], k), expected[i][k]) << i << " " << k;
}

}  // namespace
}  // namespace lorgis::import
