// Form 6 run over small statement tables, one rule a test: the care a
// patient's new insurer took over in the identification years comes off
// the unidentified row of the previous insurer; the pensioners' payment of
// 2006; the modernisation programme's sums of 2012; paraclinic care of a
// territory chosen by itself also gathered by the settlements it serves;
// dialysis, CT/MRI and COVID-19 tests by kind; the per-capita financing of
// a fund-holder and the coefficients of its places; the attachment views
// inside their window and refused outside it; the ambulance's calls by
// kind of tariff payment with the station's per-capita sums. The views as
// written (code page 866); no table of the data folder changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/golden_bytes.h"
#include "app/lookup_fields.h"
#include "app/year_menu.h"
#include "forms/form6/form6_run.h"
#include "forms/road/form_dispatch.h"
#include "forms/road/report_sink.h"
#include "screen/user_dialog.h"
#include "statement_fixture.h"
#include "view_capture.h"

namespace lorgis::forms {
namespace {

namespace fs = std::filesystem;
using testing::FieldValues;
using testing::showing_every_view;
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

  // A place of care of the kind group (1 outpatient ... 4 ambulance) with
  // its purposes.
  void place_of_care(int group, int code, const std::vector<std::string>& purposes) {
    app::PlaceOfCare place;
    place.code = code;
    place.purposes = purposes;
    settings.APLACE1[static_cast<std::size_t>(group - 1)].push_back(place);
  }

  // A table of the dictionary's structure and keys (of the table named
  // `definition`, else the alias's) with the rows given by the fields they set.
  storage::WorkArea& dictionary_table(const std::string& name, const std::string& alias,
                                      const std::vector<FieldValues>& rows, const std::string& definition = {}) {
    const std::string& def = definition.empty() ? alias : definition;
    const auto fields = testing::dictionary_fields(def);
    std::vector<app::testing::Row> out;
    for (const FieldValues& r : rows) {
      app::testing::Row row(fields.size());
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (auto it = r.find(fields[i].name); it != r.end()) row[i] = it->second;
      out.push_back(std::move(row));
    }
    return table(name, alias, fields, out, testing::dictionary_keys(def));
  }

  // The tables of the data folder, byte for byte.
  std::map<std::string, std::string> tables_on_disk() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".dbf") out[e.path().filename()] = lorgis::testing::file_bytes(e.path().string());
    return out;
  }

  // SVOD6 over the months, every view of the menu shown in turn. No table
  // of the data folder changes.
  // The status SVOD6 ends with goes to `status` when given, else it must
  // be ok.
  std::string run(const ReportChoices& c, int nbeg, int nend, bool identification, Status* status = nullptr) {
    const auto before = tables_on_disk();
    std::string shown;
    SinkServices services = showing_every_view(settings.CPATHTMP, shown);
    screen::RecordingDialog dialog;
    ReportContext report;
    report.NBEG = nbeg;
    report.NEND = nend;
    report.LIDENT = identification;
    report.APOP.fill({false, true});
    {
      // The financing filter and the by-territory mode as the dispatcher
      // makes them from the choices and the browse row.
      ReportContext dispatched;
      complete_context(dispatched, settings, 6, c, lpu->eof() ? 0 : app::field_num(*lpu, "NPPPREV"));
      report.LFIN = dispatched.LFIN;
      report.LTER = dispatched.LTER;
    }
    {
      ReportSink sink(services);
      ReportRun r(settings, ws, dialog, report, sink);
      Status st = SVOD6(r, c);
      if (status != nullptr)
        *status = st;
      else
        EXPECT_TRUE(st.ok()) << st.error().describe();
    }
    for (const auto& l : dialog.transcript()) shown += "-- " + l + "\r\n";
    EXPECT_TRUE(fs::is_empty(settings.CPATHTMP));
    EXPECT_TRUE(tables_on_disk() == before) << "a table of the data folder changed";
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

// Polyclinic visits of МО 201, the patients of insurer 1 earlier insured
// by `previous` (SMO_PREV).
FieldValues visit(int month, int visits, double sum, Value treated = Value(), int previous = 0) {
  return {{"NPPLPU", Value(201)},     {"MONTH", Value(month)},     {"PLACE", Value(1)},
          {"PURPOSE", cp("Л ")},      {"NPPDOCTOR", Value(20)},    {"NPPSMO", Value(1)},
          {"SMOFIN", Value(" 1_1_  1")}, {"VISIT", Value(visits)}, {"SUMMA", Value(sum)},
          {"SUM_K", Value(sum)},      {"DATE_LECH", treated},      {"SMO_PREV", Value(previous)}};
}

class Form6IdentificationYears : public Form6SmallRuns {
 protected:
  Form6IdentificationYears() {
    place_of_care(1, 1, {text::from_utf8("Л ")});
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

// Care of earlier periods in 2010, identified in March: the list by
// treatment date of МО 201 and 202 (visits of January and February) gives
// the views by contract and date and by date.
TEST_F(Form6IdentificationYears, TheListByTreatmentDateOfSeveralMo) {
  ASSERT_TRUE(ws.close("VED").ok());
  // The month of treatment is stored as its first day.
  FieldValues other = visit(3, 5, 500, day(2010, 2, 1));
  other["NPPLPU"] = Value(202);
  other["NPPSMO"] = Value(2);
  other["SMOFIN"] = Value(" 2_1_  2");
  statement_table("ved2010", "VED",
                  {visit(3, 2, 250, day(2010, 1, 1)), visit(3, 4, 400, day(2010, 2, 1)), other,
                   // Care of the month itself is not of an earlier period.
                   visit(3, 8, 800)});
  app::relate_statement_rows(ws, "VED", 2010);
  on(2);
  ReportChoices c = choices(1, 1);
  c.VIDOTH = 2;
  lorgis::testing::expect_golden_bytes(run(c, 1, 3, true), "forms", "form6_identification_list.txt");
}

// Polyclinic visits of 2006 in the pensioners' months (from May): a
// quarter of the indexed sum of the pensioners' visits of insured patients
// is paid to the fund's own financing row (key " 3_1").
class Form6Pensioners : public Form6SmallRuns {
 protected:
  Form6Pensioners() : Form6SmallRuns("2006") {
    place_of_care(1, 1, {text::from_utf8("Л ")});
    auto pensioner = [](FieldValues v, const char* pens, int insurer, const char* key) {
      v["PENS"] = Value(pens);
      v["NPPSMO"] = Value(insurer);
      v["SMOFIN"] = Value(key);
      return v;
    };
    statement_table("ved2006", "VED",
                    {pensioner(visit(5, 3, 1000), "P", 1, " 1_1_  1"),
                     pensioner(visit(6, 2, 600), "P", 1, " 1_1_  1"),
                     // An uninsured pensioner, and a working patient: no payment.
                     pensioner(visit(6, 1, 400), "P", 0, "-1"), pensioner(visit(6, 1, 300), " ", 1, " 1_1_  1"),
                     // April is before the pensioners' months.
                     pensioner(visit(4, 1, 2000), "P", 1, " 1_1_  1"),
                     pensioner(visit(6, 1, 100), " ", 3, " 3_1_  3")});
    app::relate_statement_rows(ws, "VED", 2006);
    // The МО's contract for the pensioners: polyclinic, non-working, from May.
    dictionary_table("FNS", "FNS",
                     {{{"NPPLPU", Value(201)}, {"SMOFIN", Value(3)}, {"SMO", Value(3)}, {"STAC", Value(0)},
                       {"POP", Value(1)}, {"YEARBEG", Value(2006)}, {"MONTHBEG", Value(5)}}});
    on(201);
  }
};

TEST_F(Form6Pensioners, AQuarterOfThePensionersSumsGoesToTheFundsOwnRow) {
  // 25 % of 1000.00 + 600.00: 400.00 in the pensioners' column.
  ReportChoices c = choices(1, 3);
  c.KVART = 2;
  lorgis::testing::expect_golden_bytes(run(c, 4, 6, false), "forms", "form6_pensioners_2006.txt");
}

// Visits of 2012 paid by the modernisation programme: the federal and the
// fund's sums in their own columns, the hospital places left out.
class Form6Modernisation : public Form6SmallRuns {
 protected:
  Form6Modernisation() : Form6SmallRuns("2012") {
    for (int code : {1, 7}) place_of_care(1, code, {text::from_utf8("Л ")});
    auto programme = [](FieldValues v, int place, double federal, double fund) {
      v["PLACE"] = Value(place);
      v["SUMMA_FF"] = Value(federal);
      v["SUMMA_TF"] = Value(fund);
      return v;
    };
    statement_table("ved2012", "VED",
                    {programme(visit(1, 3, 300), 1, 120, 30), programme(visit(2, 2, 200), 1, 80, 20),
                     // Dental care is not in the programme's places.
                     programme(visit(2, 5, 500), 7, 200, 50),
                     // Not paid by the programme.
                     programme(visit(2, 4, 400), 1, 0, 0)});
    app::relate_statement_rows(ws, "VED", 2012);
    on(201);
  }
};

TEST_F(Form6Modernisation, TheProgrammesSumsOfThePolyclinicPlaces) {
  ReportChoices c = choices(1, 3);
  c.VIDTAR = 2;
  c.TARMES = 3;
  lorgis::testing::expect_golden_bytes(run(c, 1, 2, false), "forms", "form6_modernisation_2012.txt");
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
    place_of_care(3, 3, {"18", "19", "22"});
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

TEST_F(Form6SettlementRows, HighTechCareHasNoParaclinicRows) {
  on(101);
  ReportChoices c = choices(3, 3);
  c.VIDPAR = 22;
  c.VIDLPU = 2;
  c.VIDSTAC = 2;
  const std::string shown = run(c, 1, 1, false);
  EXPECT_EQ(shown.find("== "), std::string::npos) << text::to_utf8(shown);
  EXPECT_NE(shown.find(text::from_utf8("Сообщение|Нет данных по выбранным критериям :")), std::string::npos);
}

// COVID-19 RNA tests are the purpose-"30" examinations of a speciality
// tagged "{CV19PCR=1}": choice 90 takes them, choice 30 the others.
TEST_F(Form6SettlementRows, CovidTestsAreTheTaggedSpecialitysExaminations) {
  ASSERT_TRUE(ws.close("DOC").ok());
  dictionary_table("DOC", "DOC",
                   {{{"NPP", Value(30)}, {"NAME", cp("Лаборатория")}},
                    {{"NPP", Value(60)}, {"NAME", cp("ПЦР-лаборатория")}, {"PARAM_EX", Value("{CV19PCR=1}")}}},
                   "Special");
  ASSERT_TRUE(ws.close("PAR").ok());
  FieldValues tests = examination(101, "25010000", 0, 5, 1500, "30", "01.30.001");
  tests["NPPDOCTOR"] = Value(60);
  dictionary_table("par2024", "PAR", {tests, examination(101, "25010000", 1, 2, 400, "30", "01.30.002")});
  settings.APLACE1[2].front().purposes.push_back("30");
  on(101);
  std::string all;
  for (int purpose : {90, 30}) {
    ReportChoices c = choices(3, 3);
    c.VIDPAR = purpose;
    c.VIDLPU = 2;
    all += "==== VIDPAR " + std::to_string(purpose) + "\r\n" + run(c, 1, 1, false);
  }
  lorgis::testing::expect_golden_bytes(all, "forms", "form6_paraclinic_covid_tests.txt");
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


// The small МО tree with the fund-holders marked: МО 102 "Аптека" and
// 201 "Поликлиника" hold the funds of their attached persons, 101 and 202
// do not.
class Form6FundHolders : public Form6SmallRuns {
 protected:
  // The attachment rules' window and the year's polyclinic visits (places
  // 1 and 2, each with the purpose "Л ").
  Form6FundHolders(const std::string& year, const char* window_begin, const char* window_end,
                   const std::vector<FieldValues>& visits)
      : Form6SmallRuns(year) {
    settings.CBEGATTACH = window_begin;
    settings.CENDATTACH = window_end;
    for (int code : {1, 2}) place_of_care(1, code, {text::from_utf8("Л ")});
    statement_table("ved" + year, "VED", visits);
    app::relate_statement_rows(ws, "VED", std::stoi(year));
    EXPECT_TRUE(ws.close("LPU").ok());
    auto mo = [](int code, int parent, const char* name, int nor_pay) {
      return FieldValues{{"NPP", Value(code)},  {"NPPPREV", Value(parent)}, {"NAME", cp(name)},
                         {"FOMC", Value(true)}, {"NOR_PAY", Value(nor_pay)}, {"TYPE1", Value(code > 100)}};
    };
    lpu = &dictionary_table("LPU", "LPU",
                            {mo(1, 0, "Город", 0), mo(2, 0, "Район", 0), mo(101, 1, "Больница", 0),
                             mo(102, 1, "Аптека", 2), mo(20, 2, "Округ", 0), mo(201, 20, "Поликлиника", 2),
                             mo(202, 2, "Амбулатория", 0)});
    EXPECT_TRUE(lpu->set_order(2).ok());
  }
};

// Visits of МО 201 at a place, of a person attached to `attach`, paid by
// mutual settlement (`mut_fd` 1) or by the tariff (0); the sum as indexed
// on import is `indexed`.
FieldValues attached_visit(int month, int place, int attach, int mut_fd, int visits, double sum, double indexed,
                           int insurer = 1) {
  FieldValues v = visit(month, visits, sum);
  v["PLACE"] = Value(place);
  v["ATTACH"] = Value(attach);
  v["MUT_FD"] = Value(mut_fd);
  v["SUM_K"] = Value(indexed);
  v["NPPSMO"] = Value(insurer);
  v["SMOFIN"] = Value(xbase::str(insurer, 2, 0) + "_1_  " + std::to_string(insurer));
  return v;
}

// A row of another МО.
FieldValues of_mo(int mo, FieldValues v) {
  v["NPPLPU"] = Value(mo);
  return v;
}

// 2023: МО 201 is paid per capita for the persons attached to it. Its
// tariffs (main 150.25, additional A 10.50 and C 2.50 a person) and the
// counts of its attached persons by insurer (one decimal from 2023) give
// the per-capita rows; the visits paid by the tariff are indexed by the
// coefficient of their place (1.1 at place 1, 1.25 at place 2).
class Form6PerCapitaRuns : public Form6FundHolders {
 protected:
  Form6PerCapitaRuns()
      : Form6FundHolders("2023", "201301", "209912",
                         {// Own attached persons, within the per-capita payment.
                          attached_visit(1, 1, 201, 1, 5, 500, 500), attached_visit(2, 1, 201, 1, 3, 300, 300, 2),
                          // Persons attached to МО 202, paid by the tariff.
                          attached_visit(1, 1, 202, 0, 2, 200, 200), attached_visit(2, 2, 202, 0, 4, 400, 400)}) {
    auto d = [](int m, int day = 1) { return Value(xbase::Date::from_ymd(2023, m, day)); };
    dictionary_table("TARPF", "TARPF",
                     {{{"TYP", Value(2)}, {"COD_LPU", Value(201)}, {"DATE_TAR", d(1)}, {"TARIF", Value(150.25)}},
                      {{"TYP", Value(7)}, {"COD_LPU", Value(201)}, {"DATE_TAR", d(1)}, {"TARIF", Value(10.5)}},
                      {{"TYP", Value(8)}, {"COD_LPU", Value(201)}, {"DATE_TAR", d(1)}, {"TARIF", Value(2.5)}},
                      // Another МО's tariff is not read.
                      {{"TYP", Value(2)}, {"COD_LPU", Value(202)}, {"DATE_TAR", d(1)}, {"TARIF", Value(99)}}});
    auto count = [&](int month, int insurer, double persons) {
      return FieldValues{{"TYP", Value(2)},          {"DAT", d(month)},          {"COD_LPU", Value(201)},
                         {"COD_SMO", Value(insurer)}, {"CNT", Value(persons * 2)}, {"CNT_PF", Value(persons)}};
    };
    dictionary_table("PCNT", "PCNT",
                     {count(1, 1, 1000.5), count(1, 2, 200), count(2, 1, 1001), count(2, 2, 199.5),
                      // The ambulance's count is of another kind.
                      FieldValues{{"TYP", Value(1)}, {"DAT", d(1)}, {"COD_LPU", Value(201)}, {"COD_SMO", Value(1)},
                                  {"CNT_PF", Value(7000)}}});
    dictionary_table("KOEFF", "KOEFF", {});
    auto coefficient = [](int month, int place, double k) {
      return FieldValues{{"YEAR", Value(2023)}, {"MONTH", Value(month)}, {"NPPLPU", Value(201)},
                         {"PLACE", Value(place)}, {"PURPOSE", Value(" ")}, {"KOEFF", Value(k)}};
    };
    dictionary_table("KFT", "KFT",
                     {coefficient(1, 1, 1.1), coefficient(1, 2, 1.25), coefficient(2, 1, 1.1),
                      coefficient(2, 2, 1.25)});
    on(201);
  }

  static ReportChoices per_capita_choices(int financing) {
    ReportChoices c = choices(1, financing);
    c.VIDKOEF = 2;  // the tariff coefficient of the place
    return c;
  }
};

TEST_F(Form6PerCapitaRuns, OneMonthShowsThePopulationAndTheTariffs) {
  // January: insurer 1 pays 150.25 x 1000.5 = 150325.13 (rounded before it
  // is added) + 10.50 x 1000.5 + 2.50 x 1000.5; insurer 2 for 200 persons.
  ReportChoices c = per_capita_choices(3);
  c.KVART = 0;
  lorgis::testing::expect_golden_bytes(run(c, 1, 1, false), "forms", "form6_per_capita_month.txt");
}

TEST_F(Form6PerCapitaRuns, SeveralMonthsAddTheSumsWithoutTariffs) {
  lorgis::testing::expect_golden_bytes(run(per_capita_choices(1), 1, 2, false), "forms",
                                       "form6_per_capita_quarter.txt");
}

TEST_F(Form6PerCapitaRuns, NoPerCapitaRowsWhereTheRunLeavesThemOut) {
  // The uninsured, the care of earlier periods and the over-plan volumes
  // take no per-capita financing; nor does an МО that holds no funds.
  for (auto change : std::vector<void (*)(ReportChoices&)>{
           [](ReportChoices& c) { c.VIDFIN = 2; }, [](ReportChoices& c) { c.VIDOTH = 2; },
           [](ReportChoices& c) { c.VIDMZ = 1; }, [](ReportChoices& c) { c.VIDPF = 4; }}) {
    ReportChoices c = per_capita_choices(3);
    change(c);
    const std::string shown = run(c, 1, 1, false);
    EXPECT_EQ(shown.find("150.25"), std::string::npos) << text::to_utf8(shown);
    EXPECT_EQ(shown.find("163331.63"), std::string::npos) << text::to_utf8(shown);
  }
}

TEST_F(Form6PerCapitaRuns, AMissingTableIsNamedAndEndsTheRun) {
  // The tables go one by one, each before the run reaches the ones gone
  // earlier: the run names the file as the system names a table it cannot
  // open, shows nothing and returns no error of its own.
  const struct {
    const char* alias;
    std::string file;
  } cases[] = {{"KFT", "KFT"},
               {"KOEFF", "KOEFF"},
               {"PCNT", "PCNT"},
               {"TARPF", "TARPF"},
               {"VED", settings.CPATHDAT + "ved2023"}};
  for (const auto& gone : cases) {
    ASSERT_TRUE(ws.close(gone.alias).ok());
    Status st;
    const std::string shown = run(per_capita_choices(3), 1, 1, false, &st);
    EXPECT_TRUE(st.ok()) << gone.alias << ": " << st.error().describe();
    EXPECT_NE(shown.find(text::from_utf8("Сообщение|Невозможен коллективный доступ к файлу|") + gone.file + " -> "),
              std::string::npos)
        << text::to_utf8(shown);
    EXPECT_EQ(shown.find("== "), std::string::npos) << "no view of a run that ended";
  }
}

// 2010, inside the window of the attachment rules (December 2009 to
// December 2010): МО 201 treats its own attached persons, those of the
// fund-holder 102 and those of 202, which holds no funds.
class Form6AttachmentViews : public Form6FundHolders {
 protected:
  explicit Form6AttachmentViews(const std::string& year = "2010")
      : Form6FundHolders(year, "200912", "201012",
                         {attached_visit(1, 1, 201, 1, 1, 100, 100), attached_visit(1, 1, 102, 0, 2, 200, 200),
                          attached_visit(2, 1, 202, 0, 4, 400, 400), attached_visit(2, 2, 102, 0, 8, 800, 800, 2),
                          // МО 202 treats a person attached to МО 201.
                          of_mo(202, attached_visit(2, 1, 201, 0, 16, 1600, 1600, 2))}) {
    on(201);
  }

  std::string view(int attachment, int nbeg, int nend) {
    ReportChoices c = choices(1, 3);
    c.VIDATT = attachment;
    return run(c, nbeg, nend, false);
  }
};

TEST_F(Form6AttachmentViews, CareOfAllMoForTheFundHoldersAttachedPersons) {
  // View 2: the persons attached to МО 201, treated by itself (1, 100.00)
  // and by МО 202 (16, 1600.00), each row named by the treating МО.
  lorgis::testing::expect_golden_bytes(view(2, 1, 2), "forms", "form6_attachment_view_2.txt");
}

TEST_F(Form6AttachmentViews, PersonsAttachedToMoThatHoldNoFunds) {
  // View 3: only the visits of the persons attached to МО 202 (4, 400.00),
  // neither the МО's own attached persons nor those of МО 102.
  lorgis::testing::expect_golden_bytes(view(3, 1, 2), "forms", "form6_attachment_view_3.txt");
}

TEST_F(Form6AttachmentViews, PersonsAttachedToAnotherFundHolder) {
  // View 4: the visits of the persons attached to МО 102 (10, 1000.00),
  // each row named by the МО the persons are attached to.
  lorgis::testing::expect_golden_bytes(view(4, 1, 2), "forms", "form6_attachment_view_4.txt");
}

// The same visits in 2013, after the window.
class Form6AttachmentViewsFrom2013 : public Form6AttachmentViews {
 protected:
  Form6AttachmentViewsFrom2013() : Form6AttachmentViews("2013") {}
};

TEST_F(Form6AttachmentViewsFrom2013, PersonsAttachedToAnotherFundHolderReadAsView3) {
  // From 2013 view 4 is not refused after the window and still takes the
  // visits of the persons attached to МО 102 (10, 1000.00), but its rows
  // are named by insurer and its views as those of view 3.
  const std::string shown = view(4, 1, 2);
  const std::string utf8 = text::to_utf8(shown);
  EXPECT_NE(utf8.find("│-Вторая СМО (нераб)            │    0│    8│    8│ 800.00│"), std::string::npos) << utf8;
  EXPECT_EQ(utf8.find("МО-ФД ("), std::string::npos) << "no view named as view 4 before 2013\n" << utf8;
  EXPECT_EQ(utf8.find("Аптека"), std::string::npos) << "no row named by the МО of attachment\n" << utf8;
  lorgis::testing::expect_golden_bytes(shown, "forms", "form6_attachment_view_4_from_2013.txt");
}

// 2015: visits of three МО in both territories, insured and not; МО 201
// holds the funds of its attached persons.
class Form6Modes : public Form6FundHolders {
 protected:
  static FieldValues uninsured(int mo, int visits, double sum) {
    FieldValues v = of_mo(mo, attached_visit(2, 1, 0, 0, visits, sum, sum, 0));
    v["SMOFIN"] = Value("-1");
    return v;
  }
  Form6Modes()
      : Form6FundHolders("2015", "201301", "209912",
                         {of_mo(201, attached_visit(1, 1, 201, 1, 2, 200, 200)), uninsured(201, 1, 50),
                          of_mo(202, attached_visit(1, 1, 202, 0, 3, 300, 300, 2)),
                          of_mo(101, attached_visit(2, 1, 0, 0, 4, 400, 400, 3)),
                          of_mo(101, attached_visit(3, 1, 0, 0, 1, 100, 100)), uninsured(101, 2, 80)}) {
    dictionary_table("TARPF", "TARPF", {});  // no per-capita tariff
  }
};

TEST_F(Form6Modes, TheViewsOfEachModeAndFinancing) {
  struct Mode {
    const char* name;
    int code, typ;
  } modes[] = {{"one МО", 201, 0}, {"the МО of a territory", 2, 0}, {"by territory", 1, 1}};
  std::string all;
  for (const Mode& m : modes)
    for (int financing : {1, 2, 3}) {
      on(m.code);
      ReportChoices c = choices(1, financing);
      c.TYP = m.typ;
      all += "==== " + text::from_utf8(m.name) + ", VIDFIN " + std::to_string(financing) + "\r\n" +
             run(c, 1, 3, false);
    }
  lorgis::testing::expect_golden_bytes(all, "forms", "form6_views_by_mode_and_financing.txt");
}

TEST_F(Form6AttachmentViews, OwnAttachedPersonsOfAFundHolderInAnyPeriod) {
  // 2011 is after the window, yet МО 201 holds the funds of its outpatient
  // care: its own attached person's visit is the fund-holder's row.
  settings.CSETYEAR = settings.CFILEYEAR = "2011";
  const std::string all = text::to_utf8(view(1, 1, 2));
  const std::size_t at = all.find("│ -МО-Фондодержатель");
  ASSERT_NE(at, std::string::npos) << all;
  EXPECT_EQ(all.substr(at, all.find('\n', at) - at),
            "│ -МО-Фондодержатель            │    1│    0│    1│ 100.00│ 100.00│ 100.00│\r");
}

TEST_F(Form6AttachmentViews, OutsideTheWindowTheViewsAreRefused) {
  struct Case {
    int view;
    std::string year;
    int month;
  } cases[] = {{3, "2011", 1}, {4, "2011", 3}, {2, "2009", 11}, {3, "2009", 11}};
  for (const Case& c : cases) {
    settings.CSETYEAR = settings.CFILEYEAR = c.year;
    const std::string shown = view(c.view, c.month, c.month);
    EXPECT_EQ(shown.find("== "), std::string::npos) << text::to_utf8(shown);
    EXPECT_NE(shown.find(text::from_utf8("|можно посмотреть только с декабря 2009г. по декабрь 2010г.")),
              std::string::npos)
        << text::to_utf8(shown);
  }
  // The first month of the window is inside it.
  settings.CSETYEAR = settings.CFILEYEAR = "2009";
  EXPECT_EQ(view(3, 12, 12).find(text::from_utf8("Извините")), std::string::npos);
}

// Calls of the ambulance station МО 202 in March 2024: a call with
// thrombolysis and one with medical evacuation, each paid by the call
// (DATE_TAR), and calls of a paramedics' and of a reanimation team paid
// per capita. The station's per-capita tariff (45.50 a person) with the counts
// of its served persons by insurer.
class Form6Ambulance : public Form6SmallRuns {
 protected:
  Form6Ambulance() : Form6SmallRuns("2024") {
    place_of_care(4, 20, {text::from_utf8("С ")});
    EXPECT_TRUE(ws.close("DOC").ok());
    auto speciality = [](int code, const char* name, const char* tags) {
      return FieldValues{{"NPP", Value(code)}, {"NAME", cp(name)}, {"TYPED", Value(0)}, {"PARAM_EX", Value(tags)}};
    };
    dictionary_table("DOC", "DOC",
                     {speciality(2053, "Тромболизис", "{TLT=1}"), speciality(3000, "Эвакуация", "{EVAC=1}"),
                      speciality(3001, "Выездная бригада", "")},
                     "Special");
    const Value paid_by_call(xbase::Date::from_ymd(2024, 1, 1));
    auto call = [](int speciality, int team, const char* qualification, int calls, double sum, Value by_call) {
      return FieldValues{{"NPPLPU", Value(202)},   {"MONTH", Value(3)},          {"PLACE", Value(20)},
                         {"PURPOSE", cp("С ")},    {"NPPDOCTOR", Value(speciality)}, {"SP_SPEC", Value(team)},
                         {"KVAL", cp(qualification)}, {"NPPSMO", Value(1)},      {"SMOFIN", Value(" 1_1_  1")},
                         {"VISIT", Value(calls)},  {"SUMMA", Value(sum)},        {"SUM_K", Value(sum)},
                         {"DATE_TAR", by_call}};
    };
    statement_table("ved2024", "VED",
                    {call(2053, 1, "В", 1, 5000, paid_by_call), call(3000, 7, "В", 2, 8000, paid_by_call),
                     call(3001, 2, "Ф", 10, 0, Value()), call(3001, 6, "В", 3, 0, Value())});
    app::relate_statement_rows(ws, "VED", 2024);
    dictionary_table("TARPF", "TARPF",
                     {{{"TYP", Value(1)}, {"COD_LPU", Value(202)}, {"DATE_TAR", Value(xbase::Date::from_ymd(2024, 1, 1))},
                       {"TARIF", Value(45.5)}}});
    auto served = [](int insurer, double persons) {
      return FieldValues{{"TYP", Value(1)},
                         {"DAT", Value(xbase::Date::from_ymd(2024, 3, 1))},
                         {"COD_LPU", Value(202)},
                         {"COD_SMO", Value(insurer)},
                         {"CNT_PF", Value(persons)}};
    };
    dictionary_table("PCNT", "PCNT", {served(1, 3000.5), served(2, 1200)});
    on(202);
  }
};

TEST_F(Form6Ambulance, CallsByTariffPaymentKind) {
  // 8: the thrombolysis call in its speciality's column; 9: the
  // evacuation of an adult by a specialised team; 3: the per-capita sums
  // (45.50 x 3000.5 and x 1200) with the calls paid per capita; 2: all.
  std::string all;
  for (int payment : {8, 9, 3, 2}) {
    ReportChoices c = choices(4, 1);
    c.KVART = 0;
    c.VIDPF = payment;
    all += "==== VIDPF " + std::to_string(payment) + "\r\n" + run(c, 3, 3, false);
  }
  lorgis::testing::expect_golden_bytes(all, "forms", "form6_ambulance_payment_kinds.txt");
}

}  // namespace
}  // namespace lorgis::forms
