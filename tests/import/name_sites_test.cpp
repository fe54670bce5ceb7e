#include "import/core/name_sites.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/program_image.h"

namespace lorgis::import {
namespace {

// The lookup the cache stands before: counts its asks, answers by the letters.
struct Counted {
  std::map<std::string, int> slots;
  int asks = 0;
  int operator()(std::string_view name) {
    ++asks;
    auto it = slots.find(std::string(name));
    return it == slots.end() ? -1 : it->second;
  }
};

TEST(NameSites, LiteralsAreAskedOnceAndAnsweredByTheirLetters) {
  Counted c{{{"SUMV", 3}, {"DATE_1", 7}}};
  NameSites sites;
  auto look = [&](std::string_view n) { return sites.slot(n, [&](std::string_view x) { return c(x); }); };
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(look("SUMV"), 3);
    EXPECT_EQ(look("DATE_1"), 7);
    EXPECT_EQ(look("NOSUCH"), -1);
  }
  EXPECT_EQ(c.asks, 3);
}

TEST(NameSites, ANameInAReusedBufferIsNeverTakenForTheOneBefore) {
  Counted c{{{"DS1", 1}, {"DS2", 2}, {"DS3", 3}}};
  NameSites sites;
  char buf[8] = "DS1";
  EXPECT_FALSE(platform::in_program_constants(buf));
  auto look = [&](std::string_view n) { return sites.slot(n, [&](std::string_view x) { return c(x); }); };
  for (char d : {'1', '2', '3', '1'}) {
    buf[2] = d;
    EXPECT_EQ(look(std::string_view(buf, 3)), d - '0');
  }
  // The same address and letters again: answered without an ask.
  const int asks = c.asks;
  EXPECT_EQ(look(std::string_view(buf, 3)), 1);
  EXPECT_EQ(c.asks, asks);
  // A shorter name at the same address is another name.
  EXPECT_EQ(look(std::string_view(buf, 2)), -1);
}

TEST(NameSites, ManyNamesSharingSetsAllKeepTheirSlots) {
  // More names than places: sets fill, names move to the front and push
  // each other out, and every answer stays right.
  std::vector<std::string> names;
  Counted c;
  for (int i = 0; i < 3000; ++i) {
    names.push_back("F" + std::to_string(i));
    c.slots[names.back()] = i;
  }
  NameSites sites;
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 3000; i += (round + 1))
      ASSERT_EQ(sites.slot(names[static_cast<std::size_t>(i)], [&](std::string_view x) { return c(x); }), i);
}

TEST(ProgramImage, LiteralsLieInTheProgramsConstantsAndTheHeapDoesNot) {
  EXPECT_TRUE(platform::in_program_constants("SUMV"));
  const std::string heap(40, 'x');
  EXPECT_FALSE(platform::in_program_constants(heap.data()));
  int local = 0;
  EXPECT_FALSE(platform::in_program_constants(&local));
  EXPECT_FALSE(platform::in_program_constants(nullptr));
}

}  // namespace
}  // namespace lorgis::import
