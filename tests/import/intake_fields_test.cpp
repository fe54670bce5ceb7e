/*
 * Checks how the intake settles the structure and the names of a working copy, and how it turns
 * insurer codes and hospital places into numbers. The structure tests need no table on disk: a
 * start structure goes through CHECKFIELD or ensure_working_fields and the changed vector is
 * inspected. The naming tests take the period from an IntakeWorld and vary only its run values.
 * Where one rule has many inputs, a table of cases feeds a loop, and the case name or the input is
 * printed on failure.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "import/intake/financing_insurer.h"
#include "import/intake/hospital_kind.h"
#include "import/intake/intake_fields.h"
#include "import/intake/intake_names.h"
#include "intake_fixture.h"

namespace lorgis::import {
namespace {

using storage::FieldSpec;
using namespace testing_intake;

// The calls share one vector, so each builds on the one before: GZ shrinks from 5 to 2 in place at
// index 1, then KVAL, which is missing, is appended as the third field. The result is true only if
// the flag passed in was true and the field already fitted, which lets a caller chain calls and
// learn at the end whether anything changed.
TEST(CheckField, AppendsCorrectsOrKeeps) {
  std::vector<FieldSpec> s = {{"PR", 'N', 3, 0}, {"GZ", 'C', 5, 0}};
  EXPECT_TRUE(CHECKFIELD(true, s, "PR", 'N', 3, 0));
  EXPECT_FALSE(CHECKFIELD(false, s, "PR", 'N', 3, 0));  // the result so far stays
  EXPECT_FALSE(CHECKFIELD(true, s, "GZ", 'C', 2, 0));
  EXPECT_EQ(s[1].length, 2);
  EXPECT_FALSE(CHECKFIELD(true, s, "KVAL", 'C', 1, 0));
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[2].name, "KVAL");
}

// Works on a copy, so the start structure of a case stays as written. The returned flag is dropped
// here because UnchangedStructureIsReported checks it.
std::vector<FieldSpec> worked(const std::vector<FieldSpec>& start, WorkingFieldInput in, IntakeRules rules = {}) {
  auto s = start;
  (void)ensure_working_fields(s, in, rules);
  return s;
}

// Points into the vector passed in, so the result holds only while that vector lives and is not
// resized. A null result means the field is absent, which the `absent` lists rely on.
const FieldSpec* field(const std::vector<FieldSpec>& s, std::string_view name) {
  auto it = std::find_if(s.begin(), s.end(), [&](const FieldSpec& f) { return f.name == name; });
  return it == s.end() ? nullptr : &*it;
}

TEST(WorkingFields, ByKindPeriodAndYear) {
  const std::vector<FieldSpec> own = {{"GUID1", 'C', 32, 0}};
  // SUMZAK starts at 8 here. An ambulance file without the field does not gain it, but one that
  // brings its own has it widened to 10.
  const std::vector<FieldSpec> with_sumzak = {{"GUID1", 'C', 32, 0}, {"SUMZAK", 'N', 8, 2}};
  const struct {
    const char* name;
    std::vector<FieldSpec> start;
    // In order: year, period, NVID (1 to 4 in these cases), the inter-territorial flag and the МО
    // code.
    WorkingFieldInput in;
    std::vector<std::pair<const char*, int>> present;  // field and its length
    std::vector<const char*> absent;
  } cases[] = {
      {"polyclinic 2024", own, {"2024", "202405", 1, false, 12},
       {{"DISP_TYP", 2}, {"OVER_BASE", 2}, {"GZ", 2}, {"SUMZAK", 10}, {"LVL", 3}, {"DIAL", 1}, {"SPEC1_T", 1},
        {"SPEC1_V", 4}},
       {"DISPPERIOD", "BED_PATHOL", "CATEG2", "N_REG", "KOEF_PRI", "SPEC1_FLD", "TAR1_T2"}},
      {"hospital 2022", own, {"2022", "202212", 2, false, 12},
       {{"DISP_TYP", 1}, {"OVER_BASE", 1}, {"BED_PATHOL", 5}, {"CATEG2", 1}, {"KOEF_PRI", 4}, {"SPEC1_T", 1},
        {"SPEC1_V", 4}, {"SPEC1_FLD", 50}},
       {"GZ", "DISPPERIOD"}},
      {"paraclinic 2023", own, {"2023", "202310", 3, false, 12},
       {{"SPEC1_T", 1}, {"SPEC1_FLD", 50}, {"OVER_BASE", 2}},
       {"DIAL", "LVL", "SUMZAK", "GZ"}},
      {"ambulance", own, {"2024", "202405", 4, false, 12}, {{"DIAL", 1}, {"KOEFF", 6}, {"SPEC1_T", 1}},
       {"OVER_BASE", "SUMZAK", "LVL", "SPEC1_FLD"}},
      {"ambulance with SUMZAK of its own", with_sumzak, {"2024", "202405", 4, false, 12}, {{"SUMZAK", 10}}, {}},
      {"inter-territorial", own, {"2024", "202405", 1, true, 12}, {{"N_REG", 2}}, {}},
      {"named МО in 202412", own, {"2024", "202412", 1, false, 133}, {{"TAR1_T2", 1}, {"TAR1_S2", 10}}, {}},
      {"named МО in 202501", own, {"2025", "202501", 1, false, 133}, {}, {"TAR1_T2"}},
      {"other МО in 202412", own, {"2024", "202412", 1, false, 134}, {}, {"TAR1_T2"}},
  };
  for (const auto& c : cases) {
    auto s = worked(c.start, c.in);
    EXPECT_EQ(s.front().name, "GUID1") << c.name;  // own fields stay first
    for (const auto& [name, len] : c.present) {
      const FieldSpec* f = field(s, name);
      // Stops the whole test at a missing field, since the next line reads through the pointer.
      ASSERT_NE(f, nullptr) << c.name << " " << name;
      EXPECT_EQ(f->length, len) << c.name << " " << name;
    }
    for (const char* name : c.absent) EXPECT_EQ(field(s, name), nullptr) << c.name << " " << name;
  }
}

// The first pass has already added every field, so a second pass with the same input finds nothing
// to do and returns true. Switching on the inter-territorial flag calls for N_REG, and the result
// turns false.
TEST(WorkingFields, UnchangedStructureIsReported) {
  auto s = worked({{"GUID1", 'C', 32, 0}}, {"2024", "202405", 1, false, 12});
  EXPECT_TRUE(ensure_working_fields(s, {"2024", "202405", 1, false, 12}, {}));
  EXPECT_FALSE(ensure_working_fields(s, {"2024", "202405", 1, true, 12}, {}));  // N_REG now
}

// Packet kind 1 gives a letter by NVID, the МО in three digits, then year and month: N, 012, 2405.
// Kind 2 gives I, 012, the month 05 and the insurer 57. The kept copy differs from the working
// name only in its letter.
TEST(WorkingNames, BothPacketKindsAndFolders) {
  IntakeWorld w;
  const struct {
    const char* name;
    int packet, nvid, mo, insurer;
    const char* mode;  // null: interactive
    bool lmtr;
    const char* working;
    const char* kept;
    std::string folder;
  } cases[] = {
      {"polyclinic, unattended", 1, 1, 12, 0, "0", false, "N0122405.DBF", "A0122405.DBF", w.imp("")},
      {"hospital, interactive", 1, 2, 7, 0, nullptr, false, "S0072405.DBF", "T0072405.DBF", w.prog("")},
      {"paraclinic", 1, 3, 345, 0, "1", false, "C3452405.DBF", "L3452405.DBF", w.imp("")},
      {"ambulance", 1, 4, 5, 0, "5", false, "F0052405.DBF", "K0052405.DBF", w.imp("")},
      {"attached patients", 2, 1, 12, 57, "0", false, "I0120557.DBF", "J0120557.DBF", w.imp("")},
      {"inter-territorial", 1, 1, 12, 0, "6", true, "N0122405.DBF", "A0122405.DBF", w.in("")},
  };
  // One world serves all cases, so each case sets every run value it depends on; a value left out
  // would carry over from the case before.
  for (const auto& c : cases) {
    w.ctx.run.packet_kind = c.packet;
    w.ctx.run.NVID = c.nvid;
    w.ctx.run.mo = c.mo;
    w.ctx.run.insurer = c.insurer;
    w.ctx.run.LMTR = c.lmtr;
    w.ctx.run.import_mode = c.mode ? std::optional<std::string>(c.mode) : std::nullopt;
    auto n = working_names(w.env, w.ctx, w.in("n0122405.dbf"));
    ASSERT_TRUE(n.ok()) << c.name;
    EXPECT_EQ(n->working, c.working) << c.name;
    EXPECT_EQ(n->kept, c.kept) << c.name;
    EXPECT_EQ(n->x_working, std::string("X") + c.working) << c.name;
    EXPECT_EQ(n->folder, c.folder) << c.name;
  }
}

// The МО has three digits in a name and the insurer two, so 1000, 100 and -1 cannot be written
// without shifting the rest of the name. The МО goes back to 12 before the insurer checks, so that
// only the insurer can cause those refusals.
TEST(WorkingNames, CodesThatDoNotFitAreRefused) {
  IntakeWorld w;
  w.ctx.run.mo = 1000;
  EXPECT_FALSE(working_names(w.env, w.ctx, "x").ok());
  w.ctx.run.mo = 12;
  w.ctx.run.packet_kind = 2;
  w.ctx.run.insurer = 100;
  EXPECT_FALSE(working_names(w.env, w.ctx, "x").ok());
  w.ctx.run.insurer = -1;
  EXPECT_FALSE(working_names(w.env, w.ctx, "x").ok());
}

// The period matters as well as the code: 42 gives 3 up to 202203 and 58 from 202204. Trailing
// blanks do not count, so "1 " and "1" both give 36. An unknown or blank code gives 0, and so does
// 58 before 202204.
TEST(FinancingInsurer, ByCodeAndPeriod) {
  const struct {
    const char* code;
    const char* period;
    int insurer;
  } cases[] = {
      {"57", "202401", 57}, {"30", "202401", 30}, {"36", "202401", 36}, {"1 ", "202401", 36}, {"1", "202401", 36},
      {"42", "202203", 3},  {"42", "202204", 58}, {"3 ", "202203", 3},  {"45", "202301", 58}, {"58", "202203", 0},
      {"58", "202204", 58}, {"39", "202001", 39}, {"31", "202001", 39}, {"38", "202501", 39}, {"99", "202401", 0},
      {"  ", "202401", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FSMOFIN(c.code, c.period), c.insurer) << c.code << " " << c.period;
}

// Neither value decides alone: purpose Д gives 2 at place 5 but 3 at place 6. К1 counts like К,
// and a pair that does not fit, such as place 6 with К, gives 0.
TEST(HospitalKind, ByPlaceAndPurpose) {
  using S = std::string;
  const struct {
    int place;
    S purpose;
    int kind;
  } cases[] = {
      {5, S("К"_cp), 1}, {14, S("К1"_cp), 1}, {5, S("Д"_cp), 2}, {14, S("Д"_cp), 2}, {6, S("Д"_cp), 3},
      {6, S("Н"_cp), 4}, {6, S("К"_cp), 0},  {5, S("Н"_cp), 0}, {1, S("Д"_cp), 0},  {5, "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FSTAC_ID(c.place, c.purpose), c.kind) << c.place;
}

}  // namespace
}  // namespace lorgis::import
