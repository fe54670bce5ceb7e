/*
 * Checks how a fragment of tagged text is read: repeated elements of one name, the value of a
 * tag's first pair, and dates in two spellings. The element cases tie a shape to its items: text
 * without the name is kNone, a well paired run is kFine with the inner texts in order, and a
 * faulty run is kBroken with no items. The last test repeats this on text close to kMaxFragment.
 */
#include "import/kit/fragment_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using Shape = Elements::Shape;
using S = std::string;
using V = std::vector<std::string_view>;

TEST(FragmentReader, RepeatedElements) {
  struct Case {
    const char* name;
    // One well-formed element here takes 8 + 1 + 9 = 18 characters. Padding it with kMaxFragment -
    // 18 spaces gives exactly kMaxFragment, which is accepted; padding with kMaxFragment spaces is
    // 18 too many.
    S text;
    Shape shape;
    // Left empty in the kBroken rows too: in "blank element" the good "a" before the blank one is
    // not returned.
    V items;
  } cases[] = {
      {"none", "<ONK_SL><STAD>1</STAD></ONK_SL>", Shape::kNone, {}},
      {"empty text", "", Shape::kNone, {}},
      {"one", "<B_DIAG><DIAG_TIP>1</DIAG_TIP></B_DIAG>", Shape::kFine, {"<DIAG_TIP>1</DIAG_TIP>"}},
      {"two with text around", "<ONK_SL><B_DIAG>a</B_DIAG> <B_DIAG>b</B_DIAG></ONK_SL>", Shape::kFine, {"a", "b"}},
      {"a longer name is another element", "<B_DIAGX>z</B_DIAGX><B_DIAG>a</B_DIAG>", Shape::kFine, {"a"}},
      {"only a longer name", "<B_DIAGX>z</B_DIAGX>", Shape::kNone, {}},
      {"more openings", "<B_DIAG>a</B_DIAG><B_DIAG>b", Shape::kBroken, {}},
      {"more closings", "<B_DIAG>a</B_DIAG></B_DIAG>", Shape::kBroken, {}},
      {"closing first", "</B_DIAG>a<B_DIAG>", Shape::kBroken, {}},
      {"counts equal, order wrong", "</B_DIAG><B_DIAG>a</B_DIAG><B_DIAG>", Shape::kBroken, {}},
      {"nested", "<B_DIAG><B_DIAG>x</B_DIAG></B_DIAG>", Shape::kBroken, {}},
      {"empty element", "<B_DIAG></B_DIAG>", Shape::kBroken, {}},
      {"blank element", "<B_DIAG>a</B_DIAG><B_DIAG>  </B_DIAG>", Shape::kBroken, {}},
      {"partial opening", "<B_DIAG a</B_DIAG>", Shape::kBroken, {}},
      {"partial closing at the end", "<B_DIAG>a</B_DIAG", Shape::kBroken, {}},
      {"self-closing", "<B_DIAG/>", Shape::kBroken, {}},
      {"truncated opening", "<B_DIA", Shape::kNone, {}},
      {"truncated after the name", "<B_DIAG", Shape::kBroken, {}},
      {"oversized", "<B_DIAG>a</B_DIAG>" + S(kMaxFragment, ' '), Shape::kBroken, {}},
      {"largest accepted", "<B_DIAG>a</B_DIAG>" + S(kMaxFragment - 18, ' '), Shape::kFine, {"a"}},
  };
  for (const Case& c : cases) {
    const Elements e = read_elements(c.text, "B_DIAG");
    EXPECT_EQ(e.shape, c.shape) << c.name;
    EXPECT_EQ(e.items, c.items) << c.name;
  }
}

// An empty value, a reversed pair and a missing closing tag all give "", so the result alone does
// not tell a blank value from a malformed one.
TEST(FragmentReader, TagValuesAreTheFirstPair) {
  EXPECT_EQ(fragment_tag("<ONK_SL><STAD>12</STAD><STAD>9</STAD></ONK_SL>", "STAD"), "12");
  EXPECT_EQ(fragment_tag("<STAD></STAD>", "STAD"), "");
  EXPECT_EQ(fragment_tag("</STAD><STAD>", "STAD"), "");
  EXPECT_EQ(fragment_tag("<SOD>1.5", "SOD"), "");
  EXPECT_TRUE(has_tag_open("<A><BSA>1</BSA>", "BSA"));
  EXPECT_FALSE(has_tag_open("<A><BSA1>1</BSA1>", "BSA"));
}

TEST(FragmentReader, Dates) {
  struct Case {
    const char* text;
    const char* expected;  // DTOS, or null when not a date
  } cases[] = {
      {"2024-02-29", "20240229"}, {"2024-02-30", nullptr}, {"20240230", nullptr}, {"20240229", "20240229"},
      {"2024-2-29", nullptr},     {"", nullptr},           {"abcd-ef-gh", nullptr}, {"2024-02-29 ", nullptr},
      {"1999-12-31", "19991231"},
  };
  for (const Case& c : cases) {
    const auto d = fragment_date(c.text);
    if (c.expected == nullptr) {
      EXPECT_FALSE(d.has_value()) << c.text;
    } else {
      ASSERT_TRUE(d.has_value()) << c.text;
      EXPECT_EQ(xbase::dtos(*d), c.expected);
    }
  }
}

// Elements are read in one walk: a long fragment of many elements and a
// long run of openings take about as long per character as a short one.
TEST(FragmentReader, ManyElementsInOneWalk) {
  // Each element adds 18 characters while at least 21 remain, so the text stays below kMaxFragment
  // and size / 18 is the exact element count.
  S many;
  while (many.size() + 20 < kMaxFragment) many += "<B_PROT>x</B_PROT>";
  const Elements e = read_elements(many, "B_PROT");
  ASSERT_TRUE(e.fine());
  EXPECT_EQ(e.items.size(), many.size() / 18);
  S openings;
  while (openings.size() + 10 < kMaxFragment) openings += "<B_PROT>";
  // The text is below the size limit, so the unpaired openings are what make it kBroken.
  EXPECT_EQ(read_elements(openings, "B_PROT").shape, Shape::kBroken);
}

}  // namespace
}  // namespace lorgis::import
