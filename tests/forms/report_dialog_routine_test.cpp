// The report dialog reached by name: the key's form opens the dialog,
// "~Создание" runs the form's builder, its file reaches the viewer with the
// form's print format and is gone afterwards; a form without a builder
// shows nothing.
#include "forms/road/report_entry.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "forms/road/form_dispatch.h"
#include "platform/file.h"
#include "reports/report_generator.h"
#include "screen/color.h"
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

// While a form is built the МО its walkers visit are listed on the screen
// (48 characters of the name); forms 2, 4 and 6 list them in their own
// colour, which is put back afterwards. The generator's window is there for
// the builder to keep open over its tables.
TEST_F(ReportDialogRoutineTest, WalkedMoAreListedFormsTwoFourSixInTheirColour) {
  const std::vector<std::string> names = {std::string(kAverageCost), "SVOD4", "SVOD6", "SVOD12"};
  std::vector<FormBuilder> saved;
  for (const std::string& n : names) saved.push_back(form_builder(n) ? *form_builder(n) : FormBuilder{});
  std::string colour_inside;
  int windows_inside = 0;
  const std::string name = std::string("Городская клиническая больница скорой медицинской помощи"_cp);
  for (const std::string& n : names)
    register_form_builder(n, [&](ReportRun& run, const ReportChoices&) -> Status {
      colour_inside = screen::color_string(wm.color());
      if (run.progress) run.progress(name);
      reports::ProgressScope window(run.table_progress);
      windows_inside = wm.open_count();
      return ok_status();
    });
  struct Case {
    int form;
    const char* colour;
  };
  const screen::Attr before = wm.color();
  const std::string before_text = screen::color_string(before);
  for (const Case& k : {Case{1, nullptr}, Case{2, "W+/B*"}, Case{4, "W+/B*"}, Case{6, "W+/B*"}, Case{12, nullptr}}) {
    SCOPED_TRACE(k.form);
    colour_inside.clear();
    const int windows_before = wm.open_count();
    wm.set_cursor(0, 0);
    app::Road r = road(dialog);
    ReportContext context;
    road_makedoc(r)(context, k.form, ReportChoices{});
    EXPECT_EQ(colour_inside, k.colour ? std::string(k.colour) : before_text);
    EXPECT_EQ(wm.color(), before);
    EXPECT_EQ(windows_inside, windows_before + 1);  // the generator's window
    EXPECT_EQ(wm.open_count(), windows_before);
    EXPECT_EQ(text(1, 0, 49), text::to_utf8(name.substr(0, 48)) + ".");
    EXPECT_EQ(color(1, 0), k.colour ? std::string(k.colour) : before_text);
  }
  for (std::size_t i = 0; i < names.size(); ++i) register_form_builder(names[i], saved[i]);
}

}  // namespace
}  // namespace lorgis::forms
