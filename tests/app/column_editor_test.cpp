// The column tables of the year-dependent editors: which columns a view
// shows, kopeck totals, the browser over a small table with its totals and
// the edit hook, the form values and the positional data fields.
#include <gtest/gtest.h>

#include "app/column_editor.h"
#include "road_fixture.h"
#include "screen/keys.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::app {
namespace {

using testing::RoadFixture;
using xbase::Value;

std::vector<ColumnSpec> sample_table() {
  std::vector<ColumnSpec> t(4);
  t[0].caption = "A";
  t[0].field = "A";
  t[0].width = 10;
  t[0].decimals = 2;
  t[0].totalled = true;
  t[0].shown = {{0, 2009, {}, {}}, {2012, 2012, {}, {}}};
  t[1].caption = "B";
  t[1].field = "B";
  t[1].width = 10;
  t[1].decimals = 2;
  t[1].shown = {{2009, 2009, {}, {}}, {2013, 2014, {0}, {}}, {2015, 9999, {9}, {0}}};
  t[2].caption = "C";
  t[2].field = "C";
  t[2].width = 7;
  t[2].edit_when = {{0, 9999, {}, {0}}};
  t[3].caption = "D";
  t[3].display = [](storage::WorkArea&) { return std::string("label"); };
  t[3].width = 5;
  return t;
}

std::string names(const std::vector<const ColumnSpec*>& v) {
  std::string s;
  for (const auto* c : v) s += c->caption;
  return s;
}

TEST(ColumnTable, ColumnsShownByYearScopeAndType) {
  const auto t = sample_table();
  struct Case {
    ColumnScope scope;
    const char* shown;
  } cases[] = {
      {{2008, 0, 0}, "ACD"}, {{2009, 1, 0}, "ABCD"}, {{2012, 0, 0}, "ACD"}, {{2013, 0, 0}, "BCD"},
      {{2013, 1, 0}, "CD"},  {{2016, 9, 0}, "BCD"},  {{2016, 9, 2}, "CD"},  {{2016, 2, 0}, "CD"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(names(visible_columns(t, c.scope)), c.shown) << c.scope.year << " " << c.scope.scope;
  EXPECT_TRUE(column_editable(t[2], {2016, 1, 0}, true));
  EXPECT_FALSE(column_editable(t[2], {2016, 1, 1}, true));
  EXPECT_FALSE(column_editable(t[0], {2016, 1, 0}, false));
  EXPECT_FALSE(column_editable(t[3], {2016, 1, 0}, true));
}

TEST(ColumnTable, TotalsInKopecks) {
  // Ten times 0.1 and 0.2 of a double do not add to an exact 3.00.
  std::int64_t total = 0;
  for (int i = 0; i < 10; ++i) total += to_minor(0.1, 2) + to_minor(0.2, 2);
  EXPECT_EQ(total, 300);
  struct Case {
    std::int64_t minor;
    int width, dec;
    const char* text;
  } cases[] = {{300, 10, 2, "      3.00"}, {5, 6, 2, "  0.05"}, {-1234, 8, 2, "  -12.34"},
               {42, 5, 0, "   42"},      {123456, 4, 2, "****"}, {0, 4, 1, " 0.0"}};
  for (const auto& c : cases) EXPECT_EQ(minor_text(c.minor, c.width, c.dec), c.text);
  EXPECT_EQ(to_minor(1234567.895, 2), 123456790);
  EXPECT_EQ(number_picture(11, 2), "99999999.99");
  EXPECT_EQ(number_picture(7, 0), "9999999");
}

class ColumnBrowserTest : public RoadFixture {
 protected:
  storage::WorkArea& sums() {
    return table("SUMS", "SUMS",
                 {{"K", 'N', 2, 0}, {"A", 'N', 14, 2}, {"B", 'N', 14, 2}, {"C", 'N', 7, 0},
                  {"NPPOPER", 'N', 3, 0}, {"DATEZAP", 'D', 8, 0}, {"TIMEZAP", 'C', 8, 0}},
                 {{1, 0.1, 1.0, 3}, {1, 0.2, 0.0, 4}, {2, 7.0, 0.0, 0}}, {"STR(K,2)"});
  }
};

TEST_F(ColumnBrowserTest, TotalsUnderTheColumnsAndTheEditHook) {
  storage::WorkArea& a = sums();
  a.set_scope(" 1");
  ASSERT_TRUE(a.go_top().ok());
  screen::RecordingDialog d;
  Road r = road(d);
  r.browser_env.workspace = &ws;
  const auto t = sample_table();
  ColumnView view{a, {2008, 0, 0}, true, {}};
  std::vector<std::string> edits;
  view.after_edit = [&](const ColumnSpec& c, const Value& before, screen::TableBrowser&) {
    edits.push_back(c.field + ":" + std::string(xbase::alltrim(xbase::str(before.num(), 10, 2))));
  };
  ColumnBrowser setup;
  setup.title = "T";
  setup.specs = visible_columns(t, view.scope);
  std::string footer;
  setup.event = [&](int event, screen::TableBrowser& b) {
    if (event == screen::PTE_STABLE) footer = b.footer;
    return false;
  };
  // Enter edits column A of the first row: 0.1 becomes 5 and the total of
  // the view (the rows of key 1) follows.
  keys({screen::K_ENTER});
  keys_text("5");
  keys({screen::K_ENTER, screen::K_ESC});
  run_column_browser(r, view, setup);
  EXPECT_EQ(edits, (std::vector<std::string>{"A:0.10"}));
  EXPECT_NE(footer.find("5.20"), std::string::npos) << footer;
  a.set_scope(std::nullopt);
  ASSERT_TRUE(a.go_to(1).ok());
  EXPECT_DOUBLE_EQ(a.get("A")->num(), 5.0);
}

TEST_F(ColumnBrowserTest, FormValuesWriteOnlyWhatChanged) {
  storage::WorkArea& a = sums();
  ASSERT_TRUE(a.go_to(1).ok());
  const auto t = sample_table();
  auto specs = visible_columns(t, {2009, 0, 0});
  auto values = read_form_values(a, specs);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_FALSE(write_form_values(a, values));
  values[1].value = Value::number(2.5, 10, 2);
  ASSERT_TRUE(a.lock_record(1).ok());
  EXPECT_TRUE(write_form_values(a, values));
  EXPECT_DOUBLE_EQ(a.get("B")->num(), 2.5);
  EXPECT_EQ(data_fields_from(a, 2), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_FALSE(fields_empty(a, {"A", "B"}));
  ASSERT_TRUE(a.go_to(3).ok());
  EXPECT_TRUE(fields_empty(a, {"B", "C"}));
}

}  // namespace
}  // namespace lorgis::app
