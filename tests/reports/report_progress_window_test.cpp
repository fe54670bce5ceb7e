#include "reports/report_progress_window.h"

#include "report_fixture.h"
#include "screen/wm_fixture.h"

namespace lorgis::reports {
namespace {

class ReportProgressWindow : public screen::testing::WmTest {
 public:
  std::string shown(int row, int col, int n) const { return text(row, col, n); }
};

TEST_F(ReportProgressWindow, ShowsTheTimeWhileATableIsLaidOut) {
  const int windows_before = wm.open_count();
  int calls = 0;
  WindowReportProgress progress(wm, [&] {
    ++calls;
    return std::string("12:34:56");
  });
  GeneratorOptions o;
  o.progress = &progress;
  struct Watch : ReportProgress {
    ReportProgress& inner;
    ReportProgressWindow& test;
    bool seen = false;
    Watch(ReportProgress& p, ReportProgressWindow& t) : inner(p), test(t) {}
    void open() override { inner.open(); }
    void tick() override {
      inner.tick();
      // Centred 25 x 4 window on 80 x 25: top 10, left 27; client from (11, 28).
      seen = seen || test.shown(12, 35, 8) == "12:34:56";
    }
    void close() override { inner.close(); }
  } watch(progress, *this);
  o.progress = &watch;
  auto doc = MYGENER1("T", {}, {}, {testing::col("A", 3)}, {{1.0}}, o);
  ASSERT_TRUE(doc.ok());
  EXPECT_TRUE(watch.seen);
  EXPECT_EQ(calls, 1 + 3);  // on opening, then a column, a header row and a row
  EXPECT_EQ(wm.open_count(), windows_before);
}

// A report keeps the window over all its tables: the tables' own opens
// and closes nest inside and leave it standing; a close too many does
// nothing.
TEST_F(ReportProgressWindow, TitledFramedWindowStaysUntilTheOutermostClose) {
  const int windows_before = wm.open_count();
  WindowReportProgress progress(wm, [] { return std::string("09:00:00"); });
  progress.open();
  progress.open();
  EXPECT_EQ(wm.open_count(), windows_before + 1);
  EXPECT_NE(shown(10, 27, 25).find("Формирование отчета"), std::string::npos) << shown(10, 27, 25);
  EXPECT_EQ(shown(12, 35, 8), "09:00:00");
  progress.close();
  EXPECT_EQ(wm.open_count(), windows_before + 1);
  progress.close();
  EXPECT_EQ(wm.open_count(), windows_before);
  progress.close();
  EXPECT_EQ(wm.open_count(), windows_before);
  progress.open();
  EXPECT_EQ(wm.open_count(), windows_before + 1);
}

}  // namespace
}  // namespace lorgis::reports
