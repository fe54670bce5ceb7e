// The tariff-payment kinds offered by kind of care and year, and a chosen
// kind that the new list lacks.
#include "forms/road/payment_kinds.h"

#include <gtest/gtest.h>

#include "screen/keys.h"
#include "screen/wm_fixture.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

struct KindsCase {
  int vid, year;
  std::vector<int> codes;
  std::vector<int> disabled;
};

std::vector<int> codes_of(const ReportContext& r, bool enabled) {
  std::vector<int> out;
  for (const PaymentKind& k : r.AVIDPF)
    if (k.enabled == enabled) out.push_back(k.code);
  return out;
}

TEST(PaymentKinds, ListsByKindOfCareAndYear) {
  const KindsCase cases[] = {
      {1, 2012, {0}, {}},
      {1, 2013, {0, 3, 4, 1, 2}, {}},
      {19, 2020, {0, 3, 4, 1, 2}, {}},
      {18, 2020, {0}, {}},
      {12, 2014, {0, 3, 4, 1, 2}, {}},
      {12, 2015, {0}, {}},
      {11, 2020, {0}, {}},
      {11, 2021, {0, 3, 4, 1, 2}, {}},
      {3, 2015, {4}, {}},
      {3, 2020, {0}, {}},
      {13, 2013, {2}, {}},
      {4, 2015, {3}, {}},
      {4, 2016, {3, 8, 2}, {0, 9}},
      {4, 2017, {3, 0, 8, 9, 2}, {}},
      {2, 2024, {0}, {}},
  };
  for (const KindsCase& k : cases) {
    ReportContext r;
    PVIDPF(r, k.vid, k.year);
    EXPECT_EQ(codes_of(r, true), k.codes) << k.vid << " " << k.year;
    EXPECT_EQ(codes_of(r, false), k.disabled) << k.vid << " " << k.year;
  }
}

// A kind the new list lacks becomes the last one offered; one it has stays.
TEST(PaymentKinds, ChosenKindNotOfferedBecomesTheLast) {
  ReportContext r;
  r.NVIDPF = 4;
  PVIDPF(r, 1, 2024);
  EXPECT_EQ(r.NVIDPF, 4);
  PVIDPF(r, 13, 2024);
  EXPECT_EQ(r.NVIDPF, 2);
  PVIDPF(r, 4, 2024);
  EXPECT_EQ(r.NVIDPF, 2);
  r.NVIDPF = 3;
  PVIDPF(r, 2, 2024);
  EXPECT_EQ(r.NVIDPF, 0);
  EXPECT_EQ(text::to_utf8(SAYVIDPF(r)), "прямому" + std::string(23, ' '));
}

class PaymentMenu : public screen::testing::WmTest {};

// The code 0 can be chosen from the menu, and Esc keeps the kind.
TEST_F(PaymentMenu, ZeroIsChosenAndEscKeeps) {
  ReportContext r;
  r.NVIDPF = 3;
  PVIDPF(r, 1, 2024);
  keys({screen::K_UP, screen::K_ENTER});
  EXPECT_EQ(SETVIDPF(wm, r), 0);
  keys({screen::K_DOWN, screen::K_ESC});
  EXPECT_EQ(SETVIDPF(wm, r), 0);
  keys({screen::K_DOWN, screen::K_DOWN, screen::K_ENTER});
  EXPECT_EQ(SETVIDPF(wm, r), 4);
}

}  // namespace
}  // namespace lorgis::forms
