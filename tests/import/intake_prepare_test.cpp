/*
 * Runs prepare_working_copy on small tables and checks both what it writes into the records and
 * what it collects in the file context. Each test builds a Prepared, whose constructor creates the
 * table, opens it as SRC and runs the preparation, so a test only reads results. Record values
 * come back through `text` and `num`, while the lists of earlier periods and sanction acts are
 * read from `w.ctx.file`. Records are numbered from 1 in the order of the rows given.
 */
#include <gtest/gtest.h>

#include "import/intake/intake.h"
#include "intake_fixture.h"
#include "xbase/strings.h"

namespace lorgis::import {
namespace {

using namespace testing_intake;
using S = std::string;
using xbase::Value;

// The period is fixed at 202405 and the inter-territorial flag is on whatever the test's own month
// and flag are, so N_REG is present too. Only NVID changes the structure.
std::vector<storage::FieldSpec> prepared_fields(int nvid) {
  auto s = base_fields();
  s.push_back({"SANK2", 'N', 3, 0});
  s.push_back({"S_TIP2", 'N', 2, 0});
  (void)ensure_working_fields(s, {"2024", "202405", nvid, true, 12}, {});
  return s;
}

// `src` belongs to the workspace inside `w`, so it is good only while this object lives and SRC
// stays open.
struct Prepared {
  IntakeWorld w;
  storage::WorkArea* src = nullptr;
  Prepared(const char* year, int month, int nvid, const std::vector<Row>& rows, std::vector<bool> deleted = {},
           bool lmtr = false, IntakeOptions options = {})
      : w(year, month) {
    // NVID and LMTR must be in place before prepare_working_copy runs, and NVID has to match the
    // structure the table is made with.
    w.ctx.run.NVID = nvid;
    w.ctx.run.LMTR = lmtr;
    make_table(w.in("w.dbf"), prepared_fields(nvid), rows, deleted);
    EXPECT_TRUE(w.open_src(w.in("w.dbf")));
    src = w.ws.find("SRC");
    Status s = prepare_working_copy(w.env, w.ctx, *src, options);
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().describe());
  }
  // Moves the table to `rec` and leaves it there. Only trailing padding is cut, so a leading blank
  // would still show up in a comparison.
  S text(std::uint32_t rec, const char* f) {
    EXPECT_TRUE(src->go_to(rec).ok());
    return S(xbase::rtrim(src->get(f)->str()));
  }
  double num(std::uint32_t rec, const char* f) {
    EXPECT_TRUE(src->go_to(rec).ok());
    return src->get(f)->num();
  }
};

// The first record starts with values that differ from the expected ones, so each check proves a
// write: PR goes from 5 to 0 and KOEFF from 2.5 to 1. The second record is flagged deleted and
// must keep its lower case and blank NOVOR.
TEST(Preparation, NormalisesAndResetsFields) {
  Prepared p("2024", 5, 1,
             {{{"DOCSER", Value(" ab ")}, {"NHISTORY", Value("ist1")}, {"COD_MKB", Value("A01.")},
               {"PR", Value(5)}, {"KOEFF", Value(2.5)}, {"GZ", Value("77")}, {"DATE_TAR", Value(d("20240101"))}},
              {{"DOCSER", Value("zz")}, {"NOVOR", Value("")}}},
             {false, true});
  EXPECT_EQ(p.text(1, "DOCSER"), "AB");
  EXPECT_EQ(p.text(1, "NHISTORY"), "IST1");
  EXPECT_EQ(p.text(1, "NOVOR"), "0");
  EXPECT_EQ(p.text(1, "COD_MKB"), "A01.");  // the dot stays from 202210
  EXPECT_EQ(p.num(1, "PR"), 0);
  EXPECT_EQ(p.num(1, "KOEFF"), 1);
  EXPECT_EQ(p.num(1, "AGE_DISP"), -1);
  EXPECT_EQ(p.text(1, "GZ"), "");
  // Reads the current record, which is still 1 after the `text` call above.
  EXPECT_TRUE(p.src->get("DATE_TAR")->date().empty());
  // A record flagged deleted is never prepared.
  EXPECT_EQ(p.text(2, "DOCSER"), "zz");
  EXPECT_EQ(p.text(2, "NOVOR"), "");
  EXPECT_EQ(p.w.dialog.transcript().front(), S("progress Подготовка файла 2"_cp));
}

// September 2022 is the last month under the older rule. Only a dot at the end goes: "A01."
// becomes "A01", while "A01.1" keeps its inner dot.
TEST(Preparation, DiagnosisDotBefore202210) {
  Prepared p("2022", 9, 1, {{{"COD_MKB", Value("A01.")}}, {{"COD_MKB", Value("A01.1")}}});
  EXPECT_EQ(p.text(1, "COD_MKB"), "A01");
  EXPECT_EQ(p.text(2, "COD_MKB"), "A01.1");
}

// A day stay counts both ends, so 1 to 10 May gives 10. A round-the-clock stay counts the nights,
// 9, but at least 1 when it starts and ends on the same day. Reversed dates, a blank end or a
// place that is no hospital give 0.
TEST(Preparation, BedDaysByHospitalKind) {
  const S day(S("Д"_cp)), round(S("К"_cp));
  const struct {
    const char* name;
    int nvid, place;
    S purpose;
    const char *beg, *end;
    int days;
  } cases[] = {
      {"day hospital at the polyclinic", 1, 6, day, "20240501", "20240510", 10},
      {"round-the-clock", 2, 5, round, "20240501", "20240510", 9},
      {"round-the-clock, one day", 2, 14, round, "20240501", "20240501", 1},
      {"day stay in the hospital", 2, 5, day, "20240501", "20240501", 1},
      {"polyclinic place 1", 1, 1, day, "20240501", "20240510", 0},
      {"dates reversed", 2, 5, round, "20240510", "20240501", 0},
      {"no end", 2, 5, round, "20240510", "", 0},
  };
  for (const auto& c : cases) {
    // BED_STAT starts at 77, so an expected 0 shows that the field was really overwritten.
    Prepared p("2024", 5, c.nvid,
               {{{"PLACE", Value(c.place)}, {"PURPOSE", Value(c.purpose)}, {"DATE_BEG", Value(d(c.beg))},
                 {"DATE_END", Value(d(c.end))}, {"BED_STAT", Value(77)}}});
    EXPECT_EQ(p.num(1, "BED_STAT"), c.days) << c.name;
  }
}

Row resent(int pr_nov, int del_prev, const char* vipis, int usl_ok = 1, int obr = 0, const char* nxt = "") {
  return {{"PR_NOV", Value(pr_nov)}, {"DEL_PREV", Value(del_prev)}, {"RSLT", Value(1)},
          {"DATE_VIPIS", Value(d(vipis))}, {"USL_OK", Value(usl_ok)}, {"OBR_VIS", Value(obr)},
          {"VISIT_NXT", Value(d(nxt))}};
}

// Periods are listed once, in the order first met. Records 1 and 2 share 202402; record 4 gives
// 202401 from VISIT_NXT, not its DATE_VIPIS in May. Records 3 and 7, with a non-zero DEL_PREV,
// leave the single 202403 in APR_NOV3. Record 5 has no PR_NOV, record 6 lies in the current month
// and record 8 is deleted, so they add nothing.
TEST(Preparation, EarlierPeriodsOfResentRecords) {
  Prepared p("2024", 5, 1,
             {resent(1, 0, "20240210"), resent(1, 0, "20240220"), resent(1, 9, "20240301"),
              resent(1, 0, "20240502", 3, 1, "20240115"), resent(0, 0, "20240301"), resent(1, 0, "20240510"),
              resent(1, 5, "20240301"), resent(1, 0, "20231201")},
             {false, false, false, false, false, false, false, true});
  EXPECT_EQ(p.w.ctx.file.APR_NOV2, (std::vector<std::string>{"202402", "202401"}));
  EXPECT_EQ(p.w.ctx.file.APR_NOV3, (std::vector<std::string>{"202403"}));
  EXPECT_TRUE(p.w.ctx.file.APR_NOV0.empty());
}

// Both files hold a record from an earlier month with PR_NOV set, so only the month or the
// inter-territorial flag can keep the list empty.
TEST(Preparation, NoEarlierPeriodsInJanuaryOrForInterTerritorialFiles) {
  Prepared jan("2024", 1, 1, {resent(1, 0, "20231210")});
  EXPECT_TRUE(jan.w.ctx.file.APR_NOV2.empty());
  Prepared mtr("2024", 5, 1, {resent(1, 0, "20240210")}, {}, true);
  EXPECT_TRUE(mtr.w.ctx.file.APR_NOV2.empty());
}

TEST(Preparation, LateSubmissionsOfInterTerritorialFiles) {
  auto late = [](const char* vipis, const char* policy) {
    Row r = resent(0, 0, vipis);
    r["NUMBER"] = Value(policy);
    return r;
  };
  IntakeOptions o;
  // Names the МО, the period being imported, the earlier period and the policy number; P2 in the
  // third record matches it.
  o.late_exemptions.push_back({12, "202405", "202401", "P2"});
  Prepared may("2024", 5, 1, {late("20240305", "P1"), late("20240110", "P1"), late("20240115", "P2"),
                              late("20240201", "P3"), late("20240501", "P4")},
               {}, true, o);
  // From May the window starts three months back (202402).
  EXPECT_EQ(may.w.ctx.file.APR_NOV0, (std::vector<std::string>{"202403", "202401", "202402"}));
  // In April 202401 is still accepted with no exemption.
  Prepared apr("2024", 4, 1, {late("20240110", "P1")}, {}, true);
  EXPECT_EQ(apr.w.ctx.file.APR_NOV0, (std::vector<std::string>{"202401"}));
  // The first record of the May file again, but without the inter-territorial flag, so nothing is
  // listed.
  Prepared own("2024", 5, 1, {late("20240305", "P1")});
  EXPECT_TRUE(own.w.ctx.file.APR_NOV0.empty());
  // In January the rule holds only for an МО an exemption names.
  Prepared jan("2024", 1, 1, {late("20231205", "P1")}, {}, true);
  EXPECT_TRUE(jan.w.ctx.file.APR_NOV0.empty());
  IntakeOptions j;
  j.late_exemptions.push_back({12, "202401", "202311", "P9"});
  // P9 brings in the 202311 its exemption names, while the December record of P1 still adds
  // nothing.
  Prepared jan2("2024", 1, 1, {late("20231205", "P1"), late("20231105", "P9")}, {}, true, j);
  EXPECT_EQ(jan2.w.ctx.file.APR_NOV0, (std::vector<std::string>{"202311"}));
}

// Each sanction pair is filled from the other when only one is given, in both directions. Acts are
// kept once per financing insurer: code 42 becomes 58 and its act A-1 is listed, A-2 of code 43 is
// not, and 57 gets its own entry.
TEST(Preparation, SanctionFieldsAndFirstActs) {
  auto act = [](const char* smo, const char* num, const char* guid) {
    return Row{{"SANK", Value(10)}, {"S_TIP", Value(1)}, {"NUM_ACT", Value(num)}, {"DATE_ACT", Value(d("20240401"))},
               {"COD_SMO", Value(smo)}, {"GUID1", Value(guid)}};
  };
  Prepared p("2024", 5, 1,
             {{{"SANK2", Value(5)}, {"S_TIP2", Value(2)}},
              {{"SANK", Value(7)}, {"S_TIP", Value(3)}},
              act("42", " A-1 ", "G3"), act("43", "A-2", "G4"), act("57", "B-1", "G5")});
  EXPECT_EQ(p.num(1, "SANK"), 5);
  EXPECT_EQ(p.num(1, "S_TIP"), 2);
  EXPECT_EQ(p.num(2, "SANK2"), 7);
  EXPECT_EQ(p.num(2, "S_TIP2"), 3);
  const auto& n = p.w.ctx.file.ANUM_ACT1;
  ASSERT_EQ(n.size(), 2u);
  // The number is trimmed, and 3 is the record it came from. The date stays empty here, as
  // ADATE_ACT1 holds dates in entries with an empty number.
  EXPECT_EQ(n[0], (SanctionAct{58, "A-1", {}, 3, "G3"}));
  EXPECT_EQ(n[1], (SanctionAct{57, "B-1", {}, 5, "G5"}));
  const auto& a = p.w.ctx.file.ADATE_ACT1;
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0], (SanctionAct{58, "", d("20240401"), 3, "G3"}));
}

}  // namespace
}  // namespace lorgis::import
