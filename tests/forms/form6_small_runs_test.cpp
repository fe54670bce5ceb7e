// Form 6 run over small statement tables, one rule a test: the care a
// patient's new insurer took over in the identification years comes off
// the unidentified row of the previous insurer; paraclinic care of a
// territory chosen by itself is also gathered by the settlements it serves.
// The views as written (code page 866).
#include <gtest/gtest.h>

#include <filesystem>

#include "common/golden_bytes.h"
#include "app/year_menu.h"
#include "forms/form6_run.h"
#include "forms/report_sink.h"
#include "screen/user_dialog.h"
#include "statement_fixture.h"

namespace lorgis::forms {
namespace {

namespace fs = std::filesystem;
using testing::FieldValues;
using xbase::Value;

Value cp(const char* utf8) { return Value(text::from_utf8(utf8)); }
Value day(int y, int m, int d) { return Value(xbase::Date::from_ymd(y, m, d)); }

class Form6SmallRuns : public testing::StatementFixture {
 protected:
  explicit Form6SmallRuns(const std::string& year = "2010") {
    settings.CSETYEAR = settings.CFILEYEAR = year;
    settings.home_region = "25";
    settings.APLACE1.assign(4, {});
    settings.CPATHTMP = dir + "/tmp/";
    fs::create_directories(settings.CPATHTMP);
    dictionary_table("SMO", "SMO",
                     {{{"NPP", Value(1)}, {"NAME", cp("Первая СМО")}},
                      {{"NPP", Value(2)}, {"NAME", cp("Вторая СМО")}},
                      {{"NPP", Value(3)}, {"NAME", cp("Третья СМО")}}});
  }

  // A table of the dictionary's structure and keys with the rows given by
  // the fields they set.
  storage::WorkArea& dictionary_table(const std::string& name, const std::string& alias,
                                      const std::vector<FieldValues>& rows) {
    const auto fields = testing::dictionary_fields(alias);
    std::vector<app::testing::Row> out;
    for (const FieldValues& r : rows) {
      app::testing::Row row(fields.size());
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (auto it = r.find(fields[i].name); it != r.end()) row[i] = it->second;
      out.push_back(std::move(row));
    }
    return table(name, alias, fields, out, testing::dictionary_keys(alias));
  }

  // SVOD6 over the months, every view of the menu shown in turn.
  std::string run(const ReportChoices& c, int nbeg, int nend, bool identification) {
    std::string shown;
    SinkServices services;
    services.folder = settings.CPATHTMP;
    int picks = 0;
    services.menu = [&](const std::vector<std::string>& items) {
      return ++picks <= static_cast<int>(items.size()) ? picks : 0;
    };
    services.view = [&](const std::string& title, const std::string& file, int format) {
      shown += "== " + title + " (" + std::to_string(format) + ")\r\n" + lorgis::testing::file_bytes(file);
    };
    screen::RecordingDialog dialog;
    ReportContext report;
    report.NBEG = nbeg;
    report.NEND = nend;
    report.LIDENT = identification;
    report.APOP.fill({false, true});
    report.LFIN = [](const std::string&) { return true; };
    {
      ReportSink sink(services);
      ReportRun r(settings, ws, dialog, report, sink);
      Status st = SVOD6(r, c);
      EXPECT_TRUE(st.ok()) << st.error().describe();
    }
    for (const auto& l : dialog.transcript()) shown += "-- " + l + "\r\n";
    EXPECT_TRUE(fs::is_empty(settings.CPATHTMP));
    return shown;
  }

  static ReportChoices choices(int kind, int financing) {
    ReportChoices c;
    c.KVART = 1;
    c.TYP = 0;
    c.VID = kind;
    c.VIDFIN = financing;
    c.VIDOTH = 3;
    c.VIDPOP = 3;
    c.VIDMZ = 2;
    c.VIDPF = 2;
    c.VIDATT = 1;
    c.VIDTAR = 1;
    return c;
  }
};

// Polyclinic visits of МО 201 in 2010, the patients of insurer 1 earlier
// insured by `previous` (SMO_PREV).
FieldValues visit(int month, int visits, double sum, Value treated = Value(), int previous = 0) {
  return {{"NPPLPU", Value(201)},     {"MONTH", Value(month)},     {"PLACE", Value(1)},
          {"PURPOSE", cp("Л ")},      {"NPPDOCTOR", Value(20)},    {"NPPSMO", Value(1)},
          {"SMOFIN", Value(" 1_1_  1")}, {"VISIT", Value(visits)}, {"SUMMA", Value(sum)},
          {"SUM_K", Value(sum)},      {"DATE_LECH", treated},      {"SMO_PREV", Value(previous)}};
}

class Form6IdentificationYears : public Form6SmallRuns {
 protected:
  Form6IdentificationYears() {
    app::PlaceOfCare place;
    place.code = 1;
    place.purposes = {text::from_utf8("Л ")};
    settings.APLACE1[0].push_back(place);
    statement_table("ved2010", "VED",
                    {visit(1, 1, 100),
                     // Identified in March, treated in January and February:
                     // the previous insurers counted them as unidentified.
                     visit(3, 2, 250, day(2010, 1, 20), 2), visit(3, 4, 400, day(2010, 2, 27), 3),
                     // Treated in the month itself: nobody counted it before.
                     visit(3, 8, 800, day(2010, 3, 2), 2),
                     // Treated before the period: not counted in it.
                     visit(2, 16, 1600, day(2009, 12, 30), 2)});
    app::relate_statement_rows(ws, "VED", 2010);
    on(201);
  }
};

TEST_F(Form6IdentificationYears, CareOfEarlierMonthsComesOffThePreviousInsurer) {
  const std::string all = run(choices(1, 3), 1, 3, true);
  lorgis::testing::expect_golden_bytes(all, "forms", "form6_identification_previous_insurer.txt");
  // Insurer 2 loses the January visits (2, 250.00), insurer 3 the February
  // ones (4, 400.00), each on its unidentified row.
  EXPECT_NE(all.find(text::from_utf8("Неидентифицированные")), std::string::npos) << text::to_utf8(all);
}

TEST_F(Form6IdentificationYears, NoSubtractionOutsideItsConditions) {
  // Outside the identification years, for the insured only, or for one
  // month: the care stays with the insurer that paid it, no other row.
  const std::string plain = run(choices(1, 3), 1, 3, false);
  EXPECT_EQ(plain.find(text::from_utf8("Неидентифицированные")), std::string::npos) << text::to_utf8(plain);
  const std::string insured = run(choices(1, 1), 1, 3, true);
  EXPECT_EQ(insured.find(text::from_utf8("Неидентифицированные")), std::string::npos) << text::to_utf8(insured);
  const std::string march = run(choices(1, 3), 3, 3, true);
  EXPECT_EQ(march.find(text::from_utf8("Неидентифицированные")), std::string::npos) << text::to_utf8(march);
}

// Paraclinic examinations (purpose "22") of January 2024: each PAR row is
// of the performing МО, its patient's settlement and directing unit.
FieldValues examination(int mo, const char* settlement, int stacionar, int count, double sum,
                        const char* purpose = "22", const char* code = "01.22.001") {
  return {{"NPPLPU", Value(mo)},       {"MONTH", Value(1)},          {"PURPOSE", Value(purpose)},
          {"NPPSMO", Value(1)},        {"NPPDOCTOR", Value(30)},     {"SMOFIN", Value(" 1_1_  1")},
          {"VISIT", Value(count)},     {"UET_ALL", Value(count)},    {"SUMMA", Value(sum)},
          {"SUM_K", Value(sum)},       {"STACIONAR", Value(stacionar)}, {"CODCITY", Value(settlement)},
          {"RSRCH_ID", Value(code)}};
}

class Form6SettlementRows : public Form6SmallRuns {
 protected:
  Form6SettlementRows() : Form6SmallRuns("2024") {
    app::PlaceOfCare place;
    place.code = 3;
    place.purposes = {"18", "19", "22"};
    settings.APLACE1[2].push_back(place);
    statement_table("ved2024", "VED", {});
    // Territory 1 serves two settlement groups, territory 2 a third.
    dictionary_table("SPIMNS", "SPIMNS",
                     {{{"KOD_KL", Value("25010000001")}, {"NAME", cp("Город")}, {"NPPLPU", Value(1)},
                       {"GRP_ID", Value(1)}},
                      {{"KOD_KL", Value("25010000002")}, {"NAME", cp("Пригород")}, {"NPPLPU", Value(1)},
                       {"GRP_ID", Value(1)}},
                      {{"KOD_KL", Value("25020000001")}, {"NAME", cp("Посёлок")}, {"NPPLPU", Value(1)},
                       {"GRP_ID", Value(1)}},
                      {{"KOD_KL", Value("25030000001")}, {"NAME", cp("Район")}, {"NPPLPU", Value(2)},
                       {"GRP_ID", Value(2)}}});
    dictionary_table("par2024", "PAR",
                     {examination(101, "25010000", 0, 3, 300),
                      // The territory's own МО for the settlement of another.
                      examination(101, "25030000", 0, 5, 500),
                      // Another territory's МО for the territory's settlements,
                      // directed from its polyclinic and from its hospital.
                      examination(201, "25020000", 0, 7, 700), examination(201, "25010000", 1, 11, 1100),
                      // Dialysis: haemodialysis at the polyclinic's day
                      // hospital, peritoneal dialysis at the polyclinic.
                      examination(101, "25010000", 3, 4, 4000, "19", "01.63.001"),
                      examination(101, "25010000", 0, 6, 600, "19", "01.63.002"),
                      // CT and MRI, from each directing unit; a CT code of
                      // the "01.62.1" family.
                      examination(101, "25010000", 1, 2, 2000, "18", "01.62.001"),
                      examination(101, "25010000", 2, 1, 3000, "18", "01.62.002"),
                      examination(101, "25010000", 0, 1, 1500, "18", "01.62.105")});
  }
};

TEST_F(Form6SettlementRows, ATerritoryAloneIsAlsoGatheredByTheSettlementsItServes) {
  on(1);
  ReportChoices c = choices(3, 3);
  c.VIDPAR = 22;
  c.VIDLPU = 2;
  const std::string all = run(c, 1, 1, false);
  lorgis::testing::expect_golden_bytes(all, "forms", "form6_paraclinic_settlements.txt");
}

TEST_F(Form6SettlementRows, TheDirectingUnitChoiceHoldsForTheSettlementRows) {
  on(1);
  ReportChoices c = choices(3, 3);
  c.VIDPAR = 22;
  c.VIDLPU = 1;  // hospital: the 11 examinations of МО 201 only
  const std::string hospital = run(c, 1, 1, false);
  lorgis::testing::expect_golden_bytes(hospital, "forms", "form6_paraclinic_settlements_hospital.txt");
}

// Dialysis and CT/MRI of one МО: the kinds of procedure and of examination
// in their column pairs, each in the block of its directing unit and in
// "Итого".
TEST_F(Form6SettlementRows, DialysisAndComputedTomographyByKindAndBlock) {
  on(101);
  for (int purpose : {19, 18}) {
    ReportChoices c = choices(3, 3);
    c.VIDPAR = purpose;
    c.VIDLPU = 2;
    lorgis::testing::expect_golden_bytes(run(c, 1, 1, false), "forms",
                                         "form6_paraclinic_purpose_" + std::to_string(purpose) + ".txt");
  }
}

}  // namespace
}  // namespace lorgis::forms
