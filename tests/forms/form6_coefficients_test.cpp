// Form 6's coefficients per place: the part the run chose, and places 5
// and 15 keeping one coefficient per purpose from July 2011.
#include <gtest/gtest.h>

#include "forms/form6/form6_coefficients.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

TEST(Form6Coefficients, ChosenPartAndPlacesByPurpose) {
  const app::KoefParts parts{1.1, 1.2, 1.3};
  EXPECT_DOUBLE_EQ(chosen_part(parts, 1), 1.1);
  EXPECT_DOUBLE_EQ(chosen_part(parts, 2), 1.2);
  EXPECT_DOUBLE_EQ(chosen_part(parts, 3), 1.3);
  EXPECT_DOUBLE_EQ(chosen_part(parts, 0), 1);
  EXPECT_TRUE(Form6Coefficients::by_purpose(5, "201107"));
  EXPECT_FALSE(Form6Coefficients::by_purpose(5, "201106"));
  EXPECT_FALSE(Form6Coefficients::by_purpose(4, "201501"));
  EXPECT_TRUE(Form6Coefficients::by_purpose(15, "202001"));
}

TEST(Form6Coefficients, LookedUpByPlaceAndPurpose) {
  Form6Coefficients k;
  EXPECT_DOUBLE_EQ(k.of(1, "Л "), 1.0);  // nothing loaded: sums as stored
  k.set(1, ' ', 1.5);
  EXPECT_DOUBLE_EQ(k.of(1, std::string("Л "_cp)), 1.5);
  EXPECT_DOUBLE_EQ(k.of(2, std::string("Л "_cp)), 1.0);
}

}  // namespace
}  // namespace lorgis::forms
