#include "import/kit/answer_memo.h"

#include <gtest/gtest.h>

#include <string>

namespace lorgis::import {
namespace {

TEST(AnswerMemo, AsksOncePerKeyAndKeepsNoErrors) {
  AnswerMemo<int> memo;
  int asked = 0;
  auto ask = [&](int answer) {
    return [&asked, answer]() -> Result<int> {
      ++asked;
      return answer;
    };
  };
  EXPECT_EQ(*memo.get("A", ask(1)), 1);
  EXPECT_EQ(*memo.get("A", ask(2)), 1);  // kept: not asked again
  EXPECT_EQ(*memo.get("B", ask(3)), 3);
  EXPECT_EQ(asked, 2);

  // A failed lookup is asked again next time.
  auto fails = [&]() -> Result<int> {
    ++asked;
    return make_error(ErrorKind::kRead, "read failed", "KSG.DBF", "seek");
  };
  EXPECT_FALSE(memo.get("C", fails).ok());
  EXPECT_EQ(*memo.get("C", ask(4)), 4);
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(memo.size(), 3u);
}

TEST(AnswerMemo, ForgetsWhenFullAndAnswersTheSameAfter) {
  AnswerMemo<int> memo;
  int asked = 0;
  const auto limit = AnswerMemo<int>::kMaxAnswers;
  for (std::size_t i = 0; i <= limit; ++i)
    ASSERT_EQ(*memo.get(std::to_string(i), [&]() -> Result<int> {
      ++asked;
      return static_cast<int>(i);
    }),
              static_cast<int>(i));
  EXPECT_LE(memo.size(), limit);
  // The first key was forgotten: it is asked again and answered alike.
  EXPECT_EQ(*memo.get("0", [&]() -> Result<int> {
    ++asked;
    return 0;
  }),
            0);
  EXPECT_EQ(asked, static_cast<int>(limit) + 2);
}

}  // namespace
}  // namespace lorgis::import
