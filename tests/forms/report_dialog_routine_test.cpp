// The report dialog reached by name: the key's form opens the dialog,
// "~Создание" runs the form's builder, its file reaches the viewer with the
// form's print format and is gone afterwards; a form without a builder
// shows nothing.
#include "forms/report_entry.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "forms/form_dispatch.h"
#include "platform/file.h"
#include "screen/keys.h"

namespace lorgis::forms {
namespace {

namespace sk = screen;
using xbase::Value;

class ReportDialogRoutineTest : public testing::DialogFixture {
 protected:
  ReportDialogRoutineTest() {
    wm.set_board(0, 0, 23, 79);
    settings.CPATHTMP = dir + "/";
    saved_choices();
    on(1);
  }
  ~ReportDialogRoutineTest() override { register_form_builder("SVOD11", {}); }

  // Runs the routine of the name for the form, as a list's key does.
  void press(int form) {
    app::Road r = road(dialog);
    r.hooks.VIEWDOC = [&](const std::string& title, const std::string& file, int, int format) {
      viewed.push_back(text::to_utf8(title) + "|" + std::to_string(format));
      file_was_there = platform::file_exists(file);
      shown_file = file;
    };
    app::NamedRoutines routines;
    register_report_dialog(routines, r, &memory);
    const app::ReportRoutine* gettime = routines.report(app::kGetTime);
    ASSERT_NE(gettime, nullptr);
    app::RoutineEnv env(settings, ws, dialog);
    (void)(*gettime)(env, form);
  }

  sk::RecordingDialog dialog;
  DialogMemory memory;
  std::vector<std::string> viewed;
  bool file_was_there = false;
  std::string shown_file;
};

TEST_F(ReportDialogRoutineTest, CreateShowsTheFormsFileAndDeletesIt) {
  std::vector<int> quarters;
  register_form_builder("SVOD11", [&](ReportRun& run, const ReportChoices& c) -> Status {
    quarters.push_back(c.KVART);
    reports::TEXTDOC doc;
    doc.lines = {std::string("Справка"_cp)};
    if (auto st = run.sink.write(0, doc, std::string("Справка"_cp)); !st.ok()) return st;
    run.sink.show(11);
    return ok_status();
  });
  keys({sk::K_SPACE, sk::K_UP, sk::K_ENTER});
  press(11);
  EXPECT_EQ(quarters, std::vector<int>{1});
  ASSERT_EQ(viewed.size(), 1u);
  EXPECT_EQ(viewed[0].substr(viewed[0].find('|')), "|11");
  EXPECT_TRUE(file_was_there);
  EXPECT_FALSE(platform::file_exists(shown_file));
  EXPECT_EQ(stored(0, 11, 2024, "KVART"), 1);
}

TEST_F(ReportDialogRoutineTest, FormWithoutABuilderShowsNothing) {
  keys({sk::K_SPACE, sk::K_UP, sk::K_ENTER});
  press(11);
  EXPECT_TRUE(viewed.empty());
  EXPECT_TRUE(dialog.transcript().empty());
}

}  // namespace
}  // namespace lorgis::forms
