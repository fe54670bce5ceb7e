#include "app/dated_lookup.h"

#include <gtest/gtest.h>

#include "lookup_fixture.h"
#include "xbase/dates.h"

namespace lorgis::app {
namespace {

using testing::D;
using xbase::Value;

class DatedLookup : public testing::LookupFixture {
 protected:
  void SetUp() override {
    wa = &table("DATED", {{"CODE", 'C', 3, 0}, {"DATEBEG", 'D', 8, 0}, {"DATEEND", 'D', 8, 0}, {"VAL", 'N', 4, 0}},
                {
                    {Value("A"), Value(D("01.01.2020")), Value(D("31.12.2020")), Value(1)},
                    {Value("A"), Value(D("01.01.2021")), Value(xbase::Date()), Value(2)},
                    {Value("B"), Value(D("01.03.2024")), Value(D("31.03.2024")), Value(3)},
                    {Value("C"), Value(D("15.05.2024")), Value(D("14.06.2024")), Value(4)},
                    {Value("C"), Value(D("20.06.2024")), Value(D("30.06.2024")), Value(5)},
                },
                {"CODE + DTOS(DATEBEG)"});
  }
  // VAL of the row found, 0 when none.
  int lookup(const char* code, const char* date, Window w) {
    std::string key = std::string(code) + std::string(3 - std::string(code).size(), ' ');
    auto r = dated_lookup(*wa, key, D(date), {"DATEBEG", "DATEEND", w});
    EXPECT_TRUE(r.ok());
    if (!r.ok() || !*r) return 0;
    return static_cast<int>(wa->get("VAL")->num());
  }
  int memo_lookup(const DatedMemo& memo, const char* code, const char* date) {
    std::string key = std::string(code) + std::string(3 - std::string(code).size(), ' ');
    auto row = memo.find(key, D(date));
    if (!row) return 0;
    EXPECT_TRUE(wa->go_to(memo.recno(*row)).ok());
    return static_cast<int>(wa->get("VAL")->num());
  }
  storage::WorkArea* wa = nullptr;
};

struct Case {
  const char* code;
  const char* date;
  Window window;
  int expected;
};

const Case kCases[] = {
    {"A", "31.12.2019", Window::kDay, 0},  // before the first row of the code, at the table's beginning
    {"A", "01.01.2020", Window::kDay, 1},  // begin date found by the exact hit
    {"A", "31.12.2020", Window::kDay, 1},  // end inclusive
    {"A", "01.01.2021", Window::kDay, 2},
    {"A", "01.01.2030", Window::kDay, 2},  // empty end: open
    {"B", "29.02.2024", Window::kDay, 0},  // step back lands on another code
    {"B", "31.03.2024", Window::kDay, 3},
    {"B", "01.04.2024", Window::kDay, 0},
    {"C", "16.06.2024", Window::kDay, 0},  // between two windows of the code
    {"Z", "01.01.2024", Window::kDay, 0},  // past the last key
    {"B", "30.03.2024", Window::kEndExclusive, 3},
    {"B", "31.03.2024", Window::kEndExclusive, 0},  // end exclusive
    {"A", "01.01.2022", Window::kEndExclusive, 0},  // end required
    {"B", "31.03.2024", Window::kEndRequired, 3},
    {"A", "01.01.2022", Window::kEndRequired, 0},
    {"C", "01.05.2024", Window::kMonth, 4},  // the begin month counts whole
    {"C", "30.06.2024", Window::kMonth, 5},  // a later row begins in the month: found by the seek
    {"C", "01.07.2024", Window::kMonth, 0},
    {"C", "30.04.2024", Window::kMonth, 0},
    {"B", "15.03.2024", Window::kMonth, 3},
};

TEST_F(DatedLookup, EdgesOfTheValidityWindow) {
  for (const auto& c : kCases)
    EXPECT_EQ(lookup(c.code, c.date, c.window), c.expected) << c.code << " " << c.date << " window " << int(c.window);
}

TEST_F(DatedLookup, InMemoryCopyAnswersAsTheTable) {
  for (Window w : {Window::kDay, Window::kMonth, Window::kEndExclusive, Window::kEndRequired}) {
    auto memo = DatedMemo::build(*wa, 3, {"DATEBEG", "DATEEND", w});
    ASSERT_TRUE(memo.ok());
    for (const auto& c : kCases)
      if (c.window == w) {
        EXPECT_EQ(memo_lookup(*memo, c.code, c.date), c.expected) << c.code << " " << c.date;
      }
    // Every day of the years around the rows, for every code.
    for (const char* code : {"A", "B", "C", "D"})
      for (xbase::Date d = D("01.12.2019"); d <= D("31.12.2024"); d = xbase::add_days(d, 1)) {
        std::string date = xbase::dtoc(d);
        ASSERT_EQ(memo_lookup(*memo, code, date.c_str()), lookup(code, date.c_str(), w)) << code << " " << date;
      }
  }
}

// Codes of more than eight bytes are searched byte by byte, those up to
// eight as numbers: both answer alike.
TEST_F(DatedLookup, LongAndShortCodesAnswerAlike) {
  DatedMemo shorter(3), longer(10);
  const char* const codes[] = {"A", "B", "B", "C"};
  const char* const begins[] = {"01.01.2020", "01.03.2024", "01.05.2024", "15.05.2024"};
  const char* const ends[] = {"31.12.2020", "31.03.2024", "", "14.06.2024"};
  for (std::uint32_t i = 0; i < 4; ++i) {
    const xbase::Date end = *ends[i] ? D(ends[i]) : xbase::Date();
    shorter.add(codes[i], D(begins[i]), end, i + 1);
    longer.add(codes[i], D(begins[i]), end, i + 1);
  }
  for (const char* code : {"A", "B", "C", "D", "@"})
    for (xbase::Date d = D("01.12.2019"); d <= D("31.12.2024"); d = xbase::add_days(d, 1)) {
      const std::string c(code);
      auto a = shorter.find(c + std::string(2, ' '), d);
      auto b = longer.find(c + std::string(9, ' '), d);
      ASSERT_EQ(a, b) << code << " " << xbase::dtoc(d);
    }
  EXPECT_EQ(shorter.find("B  ", D("01.04.2025")), std::optional<std::size_t>(2));
}

TEST_F(DatedLookup, MonthKeyedLookupTakesAPeriod) {
  auto r = dated_lookup_month(*wa, "C  ", "202406", {"DATEBEG", "DATEEND", Window::kMonth});
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(*r);
  EXPECT_EQ(wa->get("VAL")->num(), 5);
}

TEST_F(DatedLookup, ForwardScanTakesTheFirstValidRowThatIsAccepted) {
  DatedSpec desc{"DATEBEG", "DATEEND", Window::kDay};
  auto r = dated_scan(*wa, "C  ", D("25.06.2024"), desc);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(*r);
  EXPECT_EQ(wa->get("VAL")->num(), 5);
  auto none = dated_scan(*wa, "A  ", D("01.06.2024"), desc,
                         [](storage::WorkArea& a) -> Result<bool> { return a.get("VAL")->num() == 1; });
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(*none);
}

TEST_F(DatedLookup, SpecificRowsBeforeGeneralRows) {
  DatedSpec desc{"DATEBEG", "DATEEND", Window::kDay};
  auto own = dated_lookup_specific(*wa, "B  ", "A  ", D("15.03.2024"), desc);
  ASSERT_TRUE(own.ok() && *own);
  EXPECT_EQ(wa->get("VAL")->num(), 3);
  auto general = dated_lookup_specific(*wa, "B  ", "A  ", D("15.04.2024"), desc);
  ASSERT_TRUE(general.ok() && *general);
  EXPECT_EQ(wa->get("VAL")->num(), 2);
}

}  // namespace
}  // namespace lorgis::app
