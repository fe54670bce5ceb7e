#include <gtest/gtest.h>

#include <string>

#include "import/kit/number_key.h"
#include "xbase/numbers.h"

namespace lorgis::import {
namespace {

// A key is what STR() writes for each of its numbers, one after another.
TEST(NumberKey, WritesWhatStrWrites) {
  for (long long v : {0LL, 1LL, 7LL, 42LL, 99LL, 100LL, 999LL, 1000LL, 1234LL, 9999LL, 10000LL, 123456LL, -1LL, -5LL,
                      -99LL, -100LL, -1000LL})
    for (int width : {1, 2, 3, 4, 5, 6}) {
      NumberKey key;
      key.add(v, width);
      EXPECT_EQ(std::string(key.view()), xbase::str(static_cast<double>(v), width, 0)) << v << " in " << width;
    }
}

TEST(NumberKey, JoinsItsNumbers) {
  NumberKey key;
  key.add(1, 2).add(97, 4).add(12345, 3);
  EXPECT_EQ(std::string(key.view()), xbase::str(1.0, 2, 0) + xbase::str(97.0, 4, 0) + xbase::str(12345.0, 3, 0));
  EXPECT_EQ(key.view(), " 1  97***");
}

}  // namespace
}  // namespace lorgis::import
