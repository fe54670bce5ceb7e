// The МО month report's polyclinic table on a small МО month.
#include <gtest/gtest.h>

#include "app/year_menu.h"
#include "forms/month_report.h"
#include "forms/report_sink.h"
#include "statement_fixture.h"

namespace lorgis::forms::month_report {
namespace {

using testing::FieldValues;
using xbase::Value;

class MonthReportTest : public testing::StatementFixture {
 protected:
  MonthReportTest() {
    EXPECT_TRUE(ws.close("PURP").ok());
    table("PURP", "PURP", {{"PLACE", 'N', 2, 0}, {"PURPOSE", 'C', 2, 0}, {"COMMENT", 'C', 60, 0}},
          {{Value(1), Value(text::from_utf8("Л ")), Value(text::from_utf8("Лечебная цель посещения"))},
           {Value(1), Value(text::from_utf8("П ")), Value(text::from_utf8("Профилактика"))}},
          {"STR(PLACE,2) + PURPOSE"});
    table("PLAC", "PLAC", {{"PLACE", 'N', 2, 0}, {"COMMENT", 'C', 60, 0}},
          {{Value(1), Value(text::from_utf8("Поликлиника"))}}, {"STR(PLACE,2)"});
  }

  std::vector<std::string> build(const std::vector<FieldValues>& rows, MonthChoices c = {}, std::string year = "2024") {
    settings.CSETYEAR = settings.CFILEYEAR = year;
    std::vector<FieldValues> all;
    for (FieldValues f : rows) {
      f["NPPLPU"] = Value(101);
      f["MONTH"] = Value(3);
      f["PLACE"] = Value(1);
      all.push_back(f);
    }
    statement_table("ved" + year, "VED", all);
    app::relate_statement_rows(ws, "VED", std::stoi(year));
    screen::RecordingDialog dialog;
    ReportContext context;
    ReportSink sink(SinkServices{});
    ReportRun run(settings, ws, dialog, context, sink);
    const MonthReport m = month_state(settings, 3, 101, text::from_utf8("Больница"), c);
    auto doc = SVODMONTH(run, m, 1);
    EXPECT_TRUE(doc.ok()) << doc.error().describe();
    std::vector<std::string> lines;
    if (!doc.ok() || !doc->has_value()) return lines;
    reports::TEXTDOC text;
    reports::FAADDTEXT(text, **doc);
    for (const std::string& l : text.lines) lines.push_back(text::to_utf8(l));
    return lines;
  }

  static bool holds(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(MonthReportTest, PolyclinicTableByPurposeWithTotals) {
  const auto lines = build({{{"NPPDOCTOR", Value(10)}, {"PURPOSE", Value(text::from_utf8("Л "))}, {"PR", Value(100)},
                             {"VISIT", Value(2)}, {"SUM_K", Value(100.5)}, {"SMOFIN", Value(" 3_2_ 3")}},
                            {{"NPPDOCTOR", Value(20)}, {"PURPOSE", Value(text::from_utf8("П "))}, {"PR", Value(80)},
                             {"VISIT", Value(1)}, {"SUM_K", Value(50.0)}, {"SMOFIN", Value(" 3_2_ 3")}}});
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(holds(lines, "Поликлиника"));
  EXPECT_TRUE(holds(lines, "Терапевт"));
  EXPECT_TRUE(holds(lines, "Педиатр"));
  EXPECT_TRUE(holds(lines, "Лечебная"));
  EXPECT_TRUE(holds(lines, "Профилакт"));
  EXPECT_TRUE(holds(lines, "Итого")) << "two purposes seen";
  EXPECT_TRUE(holds(lines, "150.50"));
  EXPECT_FALSE(holds(lines, "Работ")) << "outside the population split the split columns are empty and dropped";
}

TEST_F(MonthReportTest, OnePurposeHasNoTotalColumnsAndUninsuredAreLeftOut) {
  const auto lines = build({{{"NPPDOCTOR", Value(10)}, {"PURPOSE", Value(text::from_utf8("Л "))}, {"PR", Value(100)},
                             {"VISIT", Value(2)}, {"SUM_K", Value(10.0)}, {"SMOFIN", Value(" 3_2_ 3")}},
                            {{"NPPDOCTOR", Value(20)}, {"PURPOSE", Value(text::from_utf8("Л "))}, {"PR", Value(100)},
                             {"VISIT", Value(1)}, {"SUM_K", Value(5.0)}, {"SMOFIN", Value("-1")}}});
  ASSERT_FALSE(lines.empty());
  EXPECT_FALSE(holds(lines, "Итого"));
  EXPECT_FALSE(holds(lines, "Педиатр")) << "the uninsured row's key is refused by the insured financing";
}

TEST_F(MonthReportTest, WorkingPopulationSplitBefore202010) {
  const auto lines = build({{{"NPPDOCTOR", Value(10)}, {"PURPOSE", Value(text::from_utf8("Л "))}, {"PR", Value(100)},
                             {"VISIT", Value(2)}, {"VISIT1", Value(3)}, {"SUM_K", Value(10.0)},
                             {"SUM1_K", Value(7.0)}, {"SMOFIN", Value(" 3_2_ 3")}, {"SMOFIN1", Value(" 3_1_ 3")}}},
                           {}, "2019");
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(holds(lines, "Работ"));
  EXPECT_TRUE(holds(lines, "Нераб"));
  EXPECT_TRUE(holds(lines, "17.00"));
}

TEST_F(MonthReportTest, EmptyMonthHasNoTable) { EXPECT_TRUE(build({}).empty()); }

}  // namespace
}  // namespace lorgis::forms::month_report
