// The speciality of form 2: positioned on a kind without the picker, picked
// with the incremental search, Esc puts DOC back, and the dialog's line.
#include "forms/average_cost/doctor_picker.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "screen/keys.h"

namespace lorgis::forms {
namespace {

namespace sk = screen;
using xbase::Value;

class SpecialtyPickerTest : public testing::DialogFixture {
 protected:
  SpecialtyPickerTest() {
    wm.set_board(0, 0, 23, 79);
    doc = &specialities({{Value(1), Value(text::from_utf8("Терапевт")), Value(0), Value(1)},
                         {Value(2), Value(text::from_utf8("Хирург")), Value(0), Value(1)},
                         {Value(3), Value(text::from_utf8("Педиатр")), Value(1), Value(1)},
                         {Value(40), Value(text::from_utf8("Стоматолог")), Value(0), Value(3)}});
  }
  int code_now() { return static_cast<int>(doc->get("NPP")->num()); }

  sk::RecordingDialog dialog;
  SpecialtySearch search;
  storage::WorkArea* doc = nullptr;
};

TEST_F(SpecialtyPickerTest, WithoutThePickerTheFirstOfTheKind) {
  app::Road r = road(dialog);
  EXPECT_EQ(SETDOCT(r, search, 3, true), 40);
  EXPECT_EQ(doc->order(), 1);
  EXPECT_EQ(code_now(), 40);
  // Already on a speciality of the kind: it stays.
  EXPECT_EQ(SETDOCT(r, search, 3, true), 40);
  EXPECT_EQ(SETDOCT(r, search, 1, true), 3);  // the first name of kind 1: "ПЕДИАТР"
  EXPECT_EQ(text::to_utf8(saydoct_text(r)), "Педиатр" + std::string(46, ' ') + "дет");
}

// Typed letters find the names that begin with them; a letter that finds
// none beeps and keeps the text; Enter picks.
TEST_F(SpecialtyPickerTest, IncrementalSearchPicks) {
  app::Road r = road(dialog);
  keys_text("Х"_cp);
  keys_text("Я"_cp);
  keys({sk::K_ENTER});
  EXPECT_EQ(SETDOCT(r, search, 1), 2);
  EXPECT_EQ(code_now(), 2);
}

TEST_F(SpecialtyPickerTest, EscPutsTheSpecialityBack) {
  app::Road r = road(dialog);
  // DOC stands on "Терапевт", a speciality of the kind: it stays.
  ASSERT_EQ(SETDOCT(r, search, 1, true), 1);
  keys({sk::K_DOWN, sk::K_ESC});
  EXPECT_EQ(SETDOCT(r, search, 1), 1);
  EXPECT_EQ(code_now(), 1);
  keys({sk::K_DOWN, sk::K_ENTER});
  EXPECT_EQ(SETDOCT(r, search, 1), 2);
}

}  // namespace
}  // namespace lorgis::forms
