// The certificates of the modernisation programme and of single-channel
// financing: an МО month of each kind through the engine, dumped against
// golden files, and the modernisation programme's withheld sums.
#include <gtest/gtest.h>

#include "certificates/sums/programme_sums.h"
#include "common/golden_bytes.h"
#include "engine_fixture.h"

namespace lorgis::certificates {
namespace {

using testing::EngineFixture;
using testing::Value;

// Each test sets the year first, then declares the places with their purposes, loads the statement
// rows, runs the engine and compares the dump of the resulting table with a golden file.
class ProgrammeEngine : public EngineFixture {
 protected:
  // The fields of a statement row that these tests vary. A row that names no key falls under
  // "12_2_12"; the numbers in a key are padded to two places, as in " 3_2_ 3", and the blanks are
  // part of it.
  struct Row {
    int place = 1;
    const char* purpose = "Л ";
    int doctor = 1, mes_id = 0;
    const char* key = "12_2_12";
    double visit = 0, summa = 0, ff = 0, tf = 0, sngl = 0, bed_day = 0, bed_stat = 0;
    int over_mz = 0;
  };
  // Copies each short row into the fixture's own row type and loads them in one go. The МО and the
  // month are not set here and stay at the defaults of testing::Ved.
  void rows(const std::vector<Row>& list) {
    std::vector<testing::Ved> out;
    for (const Row& r : list)
      out.push_back({.place = r.place, .purpose = r.purpose, .nppdoctor = r.doctor, .key = r.key, .visit = r.visit,
                     .sum = r.summa, .bed_day = r.bed_day, .mes_id = r.mes_id, .over_mz = r.over_mz, .ff = r.ff,
                     .tf = r.tf, .sngl = r.sngl, .bed_stat = r.bed_stat});
    statements(out);
  }
  // The kind must fit the template given to run(): 1 goes with the polyclinic layouts and 2 with
  // the hospital ones. The number 101 and month 3 are repeated in the SUMSMOM rows below, which
  // have to match them.
  EngineCall call(int kind, Programme programme) {
    EngineCall c;
    c.kind = kind;
    c.mo = 101;
    c.mo_name = "MO 101";
    c.territory = "TER";
    c.month = 3;
    c.form = 10;
    c.programme = programme;
    return c;
  }
  // The whole table is dumped and compared byte by byte, so a change in any dumped column shows
  // up, not only in those a test is about.
  void golden(const CertTable& t, const std::string& name) {
    lorgis::testing::expect_golden_bytes(testing::dump(t), "certificates", name);
  }
};

// Of the five rows, the one of place 1 falls away by its place and the last one because both its
// funds are zero. In the row of 500 the two funds, 400.5 and 99.5, add up to the sum; in the row
// of 300 the fund is 300.4, so the two figures can be told apart in the dump.
TEST_F(ProgrammeEngine, ModernisationPolyclinic2011) {
  settings.CSETYEAR = "2011";
  places(1, {{1, {"Л "}}, {3, {"Л "}}, {4, {"Л "}}});
  rows({{.place = 1, .visit = 9, .summa = 900, .ff = 900},  // places up to 2 are not the programme's
        {.place = 3, .doctor = 1401, .visit = 2, .summa = 300, .ff = 300.4},
        {.place = 3, .doctor = 1414, .visit = 1, .summa = 200, .ff = 200},
        {.place = 4, .doctor = 2000, .key = " 3_2_ 3", .visit = 3, .summa = 500, .ff = 400.5, .tf = 99.5},
        {.place = 4, .doctor = 2000, .visit = 1, .summa = 10, .ff = 0, .tf = 0}});  // nothing of the programme
  // The last argument is the index expression. Its parts have fixed widths, so the first row is
  // keyed "2011 101 3021212", blanks included. That row withholds 10 and 5.25 from insurer 12,
  // whose key is "12_2_12". Insurer 15 has no statement rows, so a row for it could only come from
  // the all-zero record.
  table("SUMSMOM", "SUMSMOM",
        {{"YEAR", 'N', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"STAC", 'N', 1, 0}, {"POP", 'N', 1, 0},
         {"SMOFIN", 'N', 2, 0}, {"SMO", 'N', 2, 0}, {"NOPURP14", 'N', 14, 2}, {"NOPURPCKB", 'N', 14, 2},
         {"NOPURPFF", 'N', 14, 2}, {"NOPURPTF", 'N', 14, 2}, {"MEE14", 'N', 14, 2}, {"MEECKB", 'N', 14, 2}},
        {{Value(2011), Value(101), Value(3), Value(0), Value(2), Value(12), Value(12), Value(10.0), Value(0.0),
          Value(0.0), Value(0.0), Value(5.25), Value(0.0)},
         {Value(2011), Value(101), Value(3), Value(0), Value(2), Value(15), Value(15), Value(0.0), Value(0.0),
          Value(0.0), Value(0.0), Value(0.0), Value(0.0)}},  // no value: no row
        {"STR(YEAR,4) + STR(NPPLPU,4) + STR(MONTH,2) + STR(STAC,1) + STR(POP,1) + STR(SMOFIN,2) + STR(SMO,2)"});
  auto t = run(call(1, Programme::kPm), FMASNULL(Layout::kPolyclinicPm));
  // The result may be read only after this check; on failure the engine's own description of the
  // error is printed.
  ASSERT_TRUE(t.ok()) << t.error().describe();
  golden(*t, "engine_modernisation_polyclinic_2011.txt");
}

TEST_F(ProgrammeEngine, ModernisationHospital2011) {
  settings.CSETYEAR = "2011";
  // The first row below has doctor 1500, the only one here that matches this setting.
  settings.CNOVOROGD = "1500";
  places(2, {{5, {"К ", "Д "}}, {14, {"К "}}});
  // The funds add up to the sum in the first row, 60 + 40 = 100, but not in the second, where
  // 200.4 + 99.3 gives 299.7 against 300. The third row has neither mes_id nor funds, though it
  // has visits and a sum.
  rows({{.place = 5, .purpose = "К ", .doctor = 1500, .mes_id = 7, .visit = 1, .summa = 100, .ff = 60, .tf = 40},
        {.place = 5, .purpose = "К ", .doctor = 2000, .mes_id = 7, .visit = 2, .summa = 300, .ff = 200.4, .tf = 99.3},
        {.place = 5, .purpose = "К ", .doctor = 2000, .mes_id = 0, .visit = 5, .summa = 50, .ff = 0, .tf = 0},
        {.place = 5, .purpose = "Д ", .mes_id = 7, .visit = 1, .summa = 70, .ff = 70},  // not the programme's purpose
        {.place = 14, .purpose = "К ", .mes_id = 7, .key = " 3_2_ 3", .summa = 80, .ff = 50, .tf = 30, .bed_day = 4,
         .bed_stat = 1}});
  auto t = run(call(2, Programme::kPm), FMASNULL(Layout::kHospitalPm));
  ASSERT_TRUE(t.ok()) << t.error().describe();
  golden(*t, "engine_modernisation_hospital_2011.txt");
}

// One set of statements serves two runs. The rows of places 1, 6 and 7 belong to the polyclinic
// certificate and those of place 5 to the hospital one, where both purposes count, unlike in the
// modernisation programme. The first row has 100.25 in sngl against a sum of 100, which shows
// which figure is taken.
TEST_F(ProgrammeEngine, SingleChannel2012) {
  settings.CSETYEAR = "2012";
  places(1, {{1, {"Л "}}, {6, {"Д "}}, {7, {"У "}}});
  places(2, {{5, {"К ", "Д "}}});
  rows({{.place = 1, .visit = 1, .summa = 100, .sngl = 100.25},
        {.place = 6, .purpose = "Д ", .visit = 1, .summa = 200, .sngl = 200},
        {.place = 7, .purpose = "У ", .key = " 3_2_ 3", .visit = 1, .summa = 50, .sngl = 50},
        {.place = 1, .visit = 1, .summa = 30, .sngl = 0},  // no single-channel sum: no row
        {.place = 5, .purpose = "К ", .visit = 1, .summa = 900, .sngl = 900},
        {.place = 5, .purpose = "Д ", .visit = 1, .summa = 90, .sngl = 90}});
  auto poly = run(call(1, Programme::kOkf), FMASNULL(Layout::kPolyclinicOkf));
  ASSERT_TRUE(poly.ok()) << poly.error().describe();
  // Runs on the statements already loaded, so the polyclinic run before it must leave them usable.
  auto hosp = run(call(2, Programme::kOkf), FMASNULL(Layout::kHospitalOkf));
  ASSERT_TRUE(hosp.ok()) << hosp.error().describe();
  golden(*poly, "engine_single_channel_polyclinic_2012.txt");
  golden(*hosp, "engine_single_channel_hospital_2012.txt");
}

// For kPm the polyclinic kind is limited by place, 2 being refused and 3 read, and the hospital
// kind by purpose. The last two lines show that the other programmes read what kPm refuses.
TEST(Programmes, WhatTheModernisationProgrammeReads) {
  // The purpose is compared as a single byte, so the letters must be in the one-byte code page. In
  // UTF-8 both begin with the same lead byte, and k and d would be equal.
  const char k = std::string("К"_cp)[0], d = std::string("Д"_cp)[0];
  EXPECT_FALSE(programme_reads(Programme::kPm, 1, 2, k));
  EXPECT_TRUE(programme_reads(Programme::kPm, 1, 3, k));
  EXPECT_TRUE(programme_reads(Programme::kPm, 2, 5, k));
  EXPECT_FALSE(programme_reads(Programme::kPm, 2, 5, d));
  EXPECT_TRUE(programme_reads(Programme::kTp, 1, 1, d));
  EXPECT_TRUE(programme_reads(Programme::kOkf, 2, 5, d));
}

}  // namespace
}  // namespace lorgis::certificates
