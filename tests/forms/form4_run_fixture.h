// Whole runs of form 4 over small statement tables: the run on МО 201
// with the choices given, returning what the viewer showed (title, print
// format and the file's bytes; the hospital sheets each in turn) followed
// by the questions asked.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/golden_bytes.h"
#include "forms/form4/form4.h"
#include "forms/road/report_choices.h"
#include "forms/road/report_run.h"
#include "forms/road/report_sink.h"
#include "screen/user_dialog.h"
#include "statement_fixture.h"
#include "view_capture.h"

namespace lorgis::forms::testing {

// A place of care with its purposes, given in UTF-8.
inline app::PlaceOfCare place_of_care(int code, std::initializer_list<const char*> purposes) {
  app::PlaceOfCare p;
  p.code = code;
  for (const char* purpose : purposes) p.purposes.push_back(text::from_utf8(purpose));
  return p;
}

class Form4RunFixture : public StatementFixture {
 protected:
  Form4RunFixture() {
    settings.CPATHTMP = dir + "/tmp/";
    std::filesystem::create_directories(settings.CPATHTMP);
  }

  // The choices of a run of the kind over the highlighted МО: all
  // financing, both data passes, all volumes, either network.
  static ReportChoices choices(int vid) {
    ReportChoices c;
    c.TYP = 0;
    c.VID = vid;
    c.VIDFIN = 3;
    c.VIDOTH = 3;
    c.VIDPOP = 3;
    c.VIDMZ = 0;
    c.FELD = 2;
    return c;
  }

  std::string run_form4(const ReportChoices& c, int first_month, int last_month) {
    on(201);
    // The statement tables as they were, to compare after the run.
    std::vector<std::pair<std::string, std::string>> statements;
    for (const char* alias : {"VED", "PAR"})
      if (storage::WorkArea* area = ws.find(alias)) {
        statements.emplace_back(area->table().path(), lorgis::testing::file_bytes(area->table().path()));
        EXPECT_FALSE(statements.back().second.empty()) << statements.back().first;
      }
    std::string shown;
    // The menu of the hospital sheets: each sheet in turn, then Esc.
    SinkServices services = showing_every_view(settings.CPATHTMP, shown);
    screen::RecordingDialog dialog(answers);
    ReportContext report;
    report.NBEG = first_month;
    report.NEND = last_month;
    report.APOP.fill({false, true});
    report.LFIN = [](const std::string&) { return true; };
    report.LIDENT = identification_years;
    {
      ReportSink sink(services);
      ReportRun r(settings, ws, dialog, report, sink);
      if (pick_insurer) r.pick_insurer = pick_insurer;
      Status st = SVOD4(r, c);
      EXPECT_TRUE(st.ok()) << st.error().describe();
    }
    for (const auto& l : dialog.transcript()) shown += "-- " + l + "\r\n";
    EXPECT_TRUE(std::filesystem::is_empty(settings.CPATHTMP)) << "no report file left";
    for (const auto& [path, bytes] : statements)
      EXPECT_EQ(lorgis::testing::file_bytes(path), bytes) << path << " unchanged by the run";
    return shown;
  }

  // The reference tables of high-tech care: the kinds {HMP_ID, group,
  // model, type code, method, kind of treatment}, the groups of the federal
  // list {id, name, from, to}, and the one patient model 101.
  void high_tech_tables(const std::vector<Row>& kinds, const std::vector<Row>& groups) {
    table("HMP", "HMP",
          {{"HMP_ID", 'N', 4, 0}, {"HMP_P17_ID", 'N', 2, 0}, {"MODEL_HMP", 'N', 5, 0}, {"VID_HMP", 'C', 12, 0},
           {"METOD_HMP", 'N', 4, 0}, {"VID_LECH", 'N', 1, 0}},
          kinds, {"STR(HMP_ID,4)"});
    table("HMP_P17", "HMP_P17",
          {{"HMP_P17_ID", 'N', 2, 0}, {"NAME", 'C', 254, 0}, {"DATEBEG", 'D', 8, 0}, {"DATEEND", 'D', 8, 0}},
          groups, {"STR(HMP_P17_ID,2) + DTOS(DATEBEG)"});
    table("HMP_MOD", "HMP_MOD", {{"MODEL", 'N', 5, 0}, {"NAME", 'C', 254, 0}},
          {{xbase::Value(101), xbase::Value(text::from_utf8("Язва желудка"))}}, {"STR(MODEL,5)"});
    table("V022", "V022", {{"IDMPAC", 'N', 5, 0}, {"MPACNAME", 'C', 254, 0}}, {}, {"STR(IDMPAC,5)"});
  }

  bool identification_years = false;  // LIDENT of the run
  std::vector<int> answers;            // the questions' buttons, in turn (then the defaults)
  std::function<std::optional<int>()> pick_insurer;  // the insurer picker (none: Esc)
};

}  // namespace lorgis::forms::testing
