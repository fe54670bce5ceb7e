/*
 * Runs single checks of place, qualification, tariffs, drug mode and high-tech care on one built
 * record and compares the errors, fields and correction text they leave. Most tests pass a list of
 * Probe rows to run(), which builds the record, derives the loop state, lets the row's setup
 * replace reference tables or flags, and only then calls the check. The setups fill small tables
 * in memory whose keys are fixed-width strings, so each blank in them counts. Two tests call their
 * routine directly, because they look at the loop state or at a returned text, which a Probe does
 * not compare.
 */
#include <gtest/gtest.h>

#include "import/checks/tariffs/tariff_checks.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using xbase::Value;

using lorgis::text::str;
xbase::Date d(const char* yyyymmdd) { return xbase::stod(yyyymmdd); }

// Fields of the money of a record that the kit's working copy lacks.
const std::vector<storage::FieldSpec> kMoneyFields{
    {"SUM_K", 'N', 10, 2},  {"SUMV", 'N', 10, 2},   {"SUMMA", 'N', 10, 2}, {"TAR1_T", 'N', 2, 0},
    {"TAR1_V", 'N', 10, 2}, {"TAR1_D", 'D', 8, 0},  {"TAR1_S", 'N', 10, 2}, {"TAR2_T", 'N', 2, 0},
    {"TAR2_V", 'N', 10, 2}, {"TAR2_D", 'D', 8, 0},  {"TAR2_S", 'N', 10, 2}};

// One routine on one built record, with what the loop would have derived
// set by `setup`: the errors it gives, the fields it leaves and a piece of
// the correction text.
struct Probe {
  const char* name;
  // Routines with another signature are wrapped in a lambda that fixes their extra arguments, as
  // for PCHTAREX and its position.
  std::function<Status(CheckArgs&)> fn;
  int nvid;
  const char* period;
  // When empty, the record keeps the values that RecordBuilder gives it for this file kind, МО and
  // period.
  std::function<void(RecordBuilder&)> record;
  // Called after the loop state is derived and right before the routine, so what it sets overrides
  // the derived values.
  std::function<void(CheckArgs&)> setup;
  // The errors must come in this order and in this number. An empty list means that the routine
  // must find nothing.
  std::vector<std::pair<int, std::string>> errors;  // a "" detail is not compared
  std::vector<std::pair<std::string, Value>> fields = {};
  // When empty, CERREDIT must be empty too, so a row without this text also proves that no
  // correction was reported.
  std::string edit = {};  // a piece of CERREDIT
  int mo = 55;
  // Called after the working copy is prepared but before the loop state is derived, for tables
  // that must be in place earlier than `setup` can put them.
  std::function<Status(LoopHarness&)> harness = {};
};

// Each probe gets its own harness, so tables and flags changed by one row do not reach the next. A
// failed ASSERT returns from this function, and the rows after it are then not run.
void run(const std::vector<Probe>& probes) {
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    RecordBuilder b(p.nvid, p.mo, p.period);
    if (p.record) p.record(b);
    LoopHarness h(p.nvid, p.mo, p.period);
    ASSERT_TRUE(h.prepare({b}, kMoneyFields).ok());
    if (p.harness) {
      ASSERT_TRUE(p.harness(h).ok());
    }
    ASSERT_TRUE(h.src->go_to(1).ok());
    RecordView rec(*h.src);
    LoopState loop = testkit::probe_state(rec, p.period);
    // The key is the specialty padded to four places, so 27 is sought as "  27".
    loop.doc = h.ref.DOC.find(xbase::str(loop.cod_spec, 4, 0));
    // The record's state is cleared first and its end date set after that, since clearing would
    // wipe the date. Flags such as LEVAC or LKSG are then left to `setup`.
    h.ctx.record = {};
    h.ctx.record.DDATE_END = rec.date("DATE_VIPIS");
    CheckArgs a{h.ctx, rec, h.ref, loop, xbase::stod("20240610")};
    if (p.setup) p.setup(a);
    ASSERT_TRUE(p.fn(a).ok());
    const ErrorList& got = h.ctx.record.AERR;
    // The count is asserted before the loop so that p.errors[i] stays within range. On a mismatch
    // the message shows the first error found.
    ASSERT_EQ(got.size(), p.errors.size()) << (got.empty() ? 0 : got[0].code) << " " << (got.empty() ? std::string() : got[0].detail);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].code, p.errors[i].first);
      if (!p.errors[i].second.empty()) {
        EXPECT_EQ(got[i].detail, p.errors[i].second);
      }
      // Checked even where the probe leaves the detail empty: the code must be listed in the error
      // table, and the detail must begin with the fixed text of its row. A detail shorter than
      // that text fails as well.
      const ErrorCodeRow* row = find_error_code(got[i].code);
      ASSERT_NE(row, nullptr) << got[i].code;
      EXPECT_EQ(got[i].detail.substr(0, row->detail.size()), row->detail) << got[i].code;
    }
    for (const auto& [field, want] : p.fields) {
      // The kind of the wanted value picks the way the field is read. A date or a number is
      // compared as such and text goes through raw(), which is why an empty qualification is
      // expected as " " and not as "".
      if (want.is_date())
        EXPECT_EQ(rec.date(field), want.date()) << field;
      else if (want.is_number())
        EXPECT_EQ(rec.num(field), want.num()) << field;
      else
        EXPECT_EQ(rec.raw(field), want.str()) << field;
    }
    if (p.edit.empty()) {
      EXPECT_EQ(h.ctx.record.CERREDIT, "");
    } else {
      EXPECT_NE(h.ctx.record.CERREDIT.find(p.edit), std::string::npos) << h.ctx.record.CERREDIT;
    }
  }
}

std::function<void(RecordBuilder&)> with(std::vector<std::pair<std::string, Value>> fields) {
  return testkit::with(std::move(fields));
}

// --- Place of care ------------------------------------------------------

// Places with their kinds (1 polyclinic, 4 hospital, 5 paraclinic, 6
// ambulance) and specialty 27 of `funicum`, or 28 of the hospital with
// the resuscitation tag.
void places(CheckArgs& a, int funicum = 1) {
  // The keys are the place numbers padded to two characters and stand in the same order as the
  // rows. The third value of a row is the kind that the check compares with the kind of the
  // specialty.
  a.ref.PLAC = KeyedCopy(TableCopy({"PLACE", "COMMENT", "FUNICUM"},
                                   {{Value(1), Value(str("Поликлиника"_cp)), Value(1)},
                                    {Value(5), Value(str("Стационар"_cp)), Value(4)},
                                    {Value(10), Value(str("Параклиника"_cp)), Value(5)},
                                    {Value(14), Value(str("Реанимация"_cp)), Value(4)},
                                    {Value(20), Value(str("Скорая"_cp)), Value(6)}},
                                   {" 1", " 5", "10", "14", "20"}));
  a.loop.doc = a.ref.DOC.find("  27");
  a.ref.DOC = KeyedCopy(TableCopy({"NPP", "NAME", "FUNICUM"}, {{Value(27), Value(str("Терапевт"_cp)), Value(funicum)}}, {"  27"}));
  // Sought again after DOC is replaced, so that the loop holds the row with the kind asked for and
  // not the one found in the former table.
  a.loop.doc = a.ref.DOC.find("  27");
}

TEST(PlaceOfCare, ByFileKindAndSpecialty) {
  auto place_of = [](int funicum) { return [=](CheckArgs& a) { places(a, funicum); }; };
  auto reanim = [](CheckArgs& a) {
    places(a, 4);
    // The tag is put straight into the record's state, because run() calls the check alone and
    // nothing else in the setup fills it from the specialty.
    a.ctx.record.CPARAM_EX = "{REANIM=1}";
  };
  // Where the file kind is wrong for the place, the specialty is given the same kind as the place,
  // so one error is expected and not two. A polyclinic file at place 5 with a specialty of kind 4
  // gives 54 alone. The last row turns this round: place 1 suits the file, but kinds 1 and 4
  // differ, which gives 1702.
  run({
      {"polyclinic visit at its place", FCHECKPLAC, 1, "202405", {}, place_of(1), {}},
      {"unknown place", FCHECKPLAC, 1, "202405", with({{"PLACE", 3}}), place_of(1), {{53, "(Place=3)"}}},
      {"polyclinic file at a hospital place", FCHECKPLAC, 1, "202405", with({{"PLACE", 5}}), place_of(4),
       {{54, str("(Place=5 'Стационар')"_cp)}}},
      {"hospital file at a polyclinic place", FCHECKPLAC, 2, "202405", with({{"PLACE", 1}}), place_of(1),
       {{55, str("(Place=1 'Поликлиника')"_cp)}}},
      {"resuscitation specialty on an ordinary bed", FCHECKPLAC, 2, "202405", {}, reanim,
       {{57, str("(Place=5 'Стационар', Purpose=К )"_cp)}}},
      {"resuscitation specialty in round-the-clock resuscitation", FCHECKPLAC, 2, "202405", with({{"PLACE", 14}}),
       reanim, {}},
      {"round-the-clock resuscitation without the specialty", FCHECKPLAC, 2, "202405", with({{"PLACE", 14}}),
       place_of(4), {{58, str("(Place=14 'Реанимация', Purpose=К )"_cp)}}},
      {"paraclinic file at a polyclinic place", FCHECKPLAC, 3, "202405", with({{"PLACE", 1}}), place_of(1), {{273, ""}}},
      {"ambulance file at a polyclinic place", FCHECKPLAC, 4, "202405", with({{"PLACE", 1}}), place_of(1), {{274, ""}}},
      {"specialty of another kind than the place", FCHECKPLAC, 1, "202405", {}, place_of(4),
       {{1702, str("(Place=1 'Поликлиника', в Place.dbf поле Funicum=1, в Special.dbf поле Funicum=4)"_cp)}}},
  });
}

TEST(PlaceOfCare, AnErrorMakesThePlaceUnusable) {
  // Built by hand instead of through run(), because the result looked at here is a flag of
  // LoopState, which a Probe cannot name.
  LoopHarness h(1, 55, "202405");
  ASSERT_TRUE(h.prepare({RecordBuilder(1, 55, "202405").set("PLACE", 3)}).ok());
  ASSERT_TRUE(h.src->go_to(1).ok());
  RecordView rec(*h.src);
  LoopState loop;
  // Set by hand to match the record, since probe_state() is not called in this test.
  loop.place = 3;
  CheckArgs a{h.ctx, rec, h.ref, loop, {}};
  ASSERT_TRUE(FCHECKPLAC(a).ok());
  EXPECT_FALSE(loop.place_usable);
}

// --- Qualification --------------------------------------------------------

TEST(Qualification, TeamCodeOfDoctorAndFeldsherTeams) {
  // The text is copied into a string owned by the lambda, because the lambda is called later and
  // must not depend on the life of the view it was made from.
  auto kval = [](std::string_view q) { return [q = std::string(q)](CheckArgs& a) { a.loop.kval = q; }; };
  // In ambulance files a doctor team needs an odd code and a feldsher team an even one: 11 passes
  // and 12 fails for "В", 12 passes and 5 fails for "Ф". A blank qualification skips the parity
  // test, so 12 passes there. The KVAL field is filled from the loop's value, in the polyclinic
  // file too.
  run({
      {"doctor team with an odd code", PCHKVAL, 4, "202405", with({{"SP_BRIG", 11}}), kval("В"_cp), {}, {{"KVAL", Value(str("В"_cp))}}},
      {"doctor team with an even code", PCHKVAL, 4, "202405", with({{"SP_BRIG", 12}}), kval("В"_cp),
       {{1626, "(Sp_Spec=1, Sp_Brig=12)"}}},
      {"feldsher team with an even code", PCHKVAL, 4, "202405", with({{"SP_BRIG", 12}}), kval("Ф"_cp), {}},
      {"feldsher team with an odd code", PCHKVAL, 4, "202405", with({{"SP_BRIG", 5}}), kval("Ф"_cp),
       {{1626, "(Sp_Spec=1, Sp_Brig=5)"}}},
      {"no qualification", PCHKVAL, 4, "202405", with({{"SP_BRIG", 12}}), kval(" "), {}, {{"KVAL", Value(" ")}}},
      {"polyclinic doctor", PCHKVAL, 1, "202405", {}, kval("В"_cp), {}, {{"KVAL", Value(str("В"_cp))}}},
  });
}

// --- Base tariff ------------------------------------------------------------

// TAR: specialty 27 at place 1, purpose "Л ", single visits 500.00 and
// appeals 600.00 from 2024; the ambulance call 0.00; specialty 49 only from
// 20.05.2024; an evacuation of МО 55 from МО 99.
void tariffs(CheckArgs& a) {
  const std::vector<std::string> fields{"COD_SPEC", "DATE_TAR", "DATE_END", "TARIF"};
  // The end date is left empty, so each tariff made here stays in force from its start onwards.
  auto row = [](int specialty, const char* begin, double tariff) {
    return std::vector<Value>{Value(specialty), Value(d(begin)), Value(xbase::Date()), Value::number(tariff, 12, 2)};
  };
  a.ref.tariffs_loaded = true;
  // The first 16 characters of a key pick the tariff and the last 8 are its start date. In "  270
  // 000 1Л 0 020240101" the specialty takes four characters, place " 1" and purpose "Л " follow
  // the zeros, and the 0 after the purpose becomes 1 in the row for appeals. The keys go through
  // str(), so a Cyrillic letter takes one byte and the widths hold.
  a.ref.TAR = DatedCopy(TableCopy(fields,
                                  {row(27, "20240101", 500), row(27, "20240101", 600), row(27, "20240101", 250),
                                   row(27, "20240101", 0), row(49, "20240520", 500)},
                                  {str("  270 000 1Л 0 020240101"_cp), str("  270 000 1Л 1 020240101"_cp),
                                   str("  270 000 5К 0 020240101"_cp), str("  270 00020С 0 020240101"_cp),
                                   str("  490 000 1Л 0 020240520"_cp)}),
                        16, app::DatedSpec{"DATE_TAR", "DATE_END", app::Window::kDay});
  // Here 20 characters precede the date: specialty "  27", place "20", purpose "С ", then "  55"
  // and "  99" for the two МО, and "   0".
  a.ref.TAR_EVAC = DatedCopy(TableCopy(fields, {row(27, "20240101", 3000)}, {str("  2720С   55  99   020240101"_cp)}), 20,
                             app::DatedSpec{"DATE_TAR", "DATE_END", app::Window::kDay});
}

TEST(BaseTariff, FoundFilledClearedOrWrong) {
  // The flag is set after the tables are in place. It makes PTARIF compare with the 3000.00 of
  // TAR_EVAC, whereas an ambulance call without it must carry no tariff at all.
  auto evacuation = [](CheckArgs& a) {
    tariffs(a);
    a.ctx.record.LEVAC = true;
  };
  auto dialysis = [](CheckArgs& a) {
    tariffs(a);
    a.ctx.record.LDIALSLUCH = true;
  };
  // The common end of the details for specialty 27 at place 1. Codes 128 and 1640 both close with
  // it and differ in the tariff found in the record.
  const std::string key = str(", COD_SPEC=27, PLACE=1, PURPOSE=Л , CATEGORY=0, MUT_FD=0, OBR_VIS=0, CNT_VIS= 0)"_cp);
  // With MUT_FD=1 the patient's attachment decides. ATTACH=99 is not МО 55, so the empty tariff
  // becomes 500.00 and, at PR=100, the sums become 500.00 too; for an attached patient 437.25 is
  // cleared to 0. Without fund holding nothing is corrected: 400.00 gives 128 and an empty tariff
  // gives 1640. An hospital bed keeps its PR of 50, while the polyclinic visit gets 100.
  run({
      {"non-attached patient, empty tariff: filled", PTARIF, 1, "202405",
       with({{"MUT_FD", 1}, {"ATTACH", 99}, {"TARIF", 0.0}}), tariffs, {},
       {{"TARIF", Value(500.0)}, {"PR", Value(100)}, {"SUM_K", Value(500.0)}, {"SUMV", Value(500.0)},
        {"SUMMA", Value(500.0)}, {"DATE_TAR", Value(d("20240101"))}},
       str("Не заполнено поле TARIF, при оказании мед.помощи неприкрепленному пациенту (стало Tarif=500.00)"_cp)},
      {"attached patient of a fund holder: cleared", PTARIF, 1, "202405", with({{"MUT_FD", 1}, {"TARIF", 437.25}}),
       tariffs, {}, {{"TARIF", Value(0.0)}, {"SUMV", Value(0.0)}},
       str("Очищено поле TARIF при оказании мед.помощи прикрепленному пациенту (было Tarif=437.25)"_cp)},
      {"attached patient of a fund holder without tariff", PTARIF, 1, "202405", with({{"MUT_FD", 1}}), tariffs, {}},
      {"tariff as the table's", PTARIF, 1, "202405", with({{"TARIF", 500.0}}), tariffs, {},
       {{"PR", Value(100)}, {"DATE_TAR", Value(d("20240101"))}}},
      {"tariff other than the table's", PTARIF, 1, "202405", with({{"TARIF", 400.0}}), tariffs,
       {{128, str("(TARIF=400.00, д.б. 500.00"_cp) + key}}},
      {"empty tariff outside fund holding", PTARIF, 1, "202405", {}, tariffs,
       {{1640, str("(TARIF=0.00, д.б. 500.00"_cp) + key}}},
      {"no row of the specialty", PTARIF, 1, "202405", with({{"COD_SPEC", 100}, {"TARIF", 500.0}}), tariffs,
       {{247, str("(TARIF=500.00, COD_SPEC=100, PLACE=1, PURPOSE=Л , CATEGORY=0, MUT_FD=0, OBR_VIS=0, CNT_VIS= 0)"_cp)}}},
      {"row beginning after the case", PTARIF, 1, "202405", with({{"COD_SPEC", 49}, {"TARIF", 500.0}}), tariffs,
       {{247, ""}}},
      {"visit of an appeal with a tariff", PTARIF, 1, "202405", with({{"OBR_VIS", 2}, {"TARIF", 600.0}}), tariffs,
       {{1644, "(TARIF=600.00)"}}},
      {"local ambulance call with a tariff", PTARIF, 4, "202405", with({{"TARIF", 100.0}}), tariffs,
       {{1641, "(TARIF=100.00)"}}},
      {"evacuation at the table's tariff", PTARIF, 4, "202405", with({{"TARIF", 3000.0}, {"LPU_FROM", 99}}), evacuation,
       {}},
      {"evacuation at another tariff", PTARIF, 4, "202405", with({{"TARIF", 2000.0}, {"LPU_FROM", 99}}), evacuation,
       {{128, str("(TARIF=2000.00, д.б. 3000.00, COD_SPEC=27, PLACE=20, PURPOSE=С , LPU_FROM=99)"_cp)}}},
      {"dialysis case with a tariff", PTARIF, 1, "202405", with({{"TARIF", 100.0}}), dialysis,
       {{1642, "(TARIF=100.00)"}}},
      {"dialysis bed with a tariff", PTARIF, 2, "202405", {}, dialysis, {{1643, "(TARIF=25000.00)"}}},
      {"hospital bed keeps its tariff size", PTARIF, 2, "202405", with({{"TARIF", 250.0}, {"PR", 50}}), tariffs, {},
       {{"PR", Value(50)}}},
  });
}

// --- Additional tariffs -----------------------------------------------------

// TAR_TYP: types 6 and 3 of position 1. TAREX: type 6 for МО 55 at any
// place and purpose 150.00 and at place 5 "К " 200.00 (rows `rows`), type 3
// for МО 468, specialty 27, place 5, "К " 300.00 from 2022; a row with
// every key part blank.
void additional(CheckArgs& a, bool exact_place) {
  a.ref.rules = app::default_check_rules();
  // The key is the type in two characters and the position in one, so " 61" is type 6 at position
  // 1. Type 9 has no row, which is what the probe for code 729 relies on.
  a.ref.TAR_TYP = KeyedCopy(TableCopy({"TAR_TYP", "POS", "NAMESHORT"},
                                      {{Value(6), Value(1), Value(str("Пилот"_cp))}, {Value(3), Value(1), Value(str("Реабилит."_cp))}},
                                      {" 61", " 31"}));
  // Parts are aligned to the left here, "55  " and not "  55" as in the tables above. A part left
  // blank stands for any value, as in the row for any place and purpose.
  auto key = [](const char* type, const char* mo, const char* specialty, const char* place, const char* purpose) {
    return std::string(type) + "10 " + mo + specialty + place + purpose + "0 " + "   " + "    " + "0 " + " ";
  };
  std::vector<std::vector<Value>> rows;
  std::vector<std::string> keys;
  // Adds one row and one key at a time, so both lists stay parallel, and closes the key with the
  // start date.
  auto add = [&](const std::string& k, const char* begin, double tariff) {
    rows.push_back({Value(d(begin)), Value(xbase::Date()), Value::number(tariff, 12, 2)});
    keys.push_back(k + begin);
  };
  // A blank key with a tariff of 1.00, which no probe expects. A search that slipped through to
  // this row would show itself by that value.
  add(std::string(AdditionalTariffs::kKeyLen, ' '), "20200101", 1);
  add(key(" 3", "468 ", "27  ", "5 ", str("К "_cp).c_str()), "20220101", 300);
  add(key(" 6", "55  ", "    ", "  ", "  "), "20241201", 150);
  // Added on request, so that the same bed can be checked with the general row alone and with both
  // rows present.
  if (exact_place) add(key(" 6", "55  ", "    ", "5 ", str("К "_cp).c_str()), "20241201", 200);
  a.ref.TAREX = AdditionalTariffs(TableCopy({"DATE_TAR", "DATE_END", "TARIF"}, rows, keys));
}

TEST(AdditionalTariffs, InAndOutsideThePilots) {
  auto any_place = [](CheckArgs& a) { additional(a, false); };
  auto both = [](CheckArgs& a) { additional(a, true); };
  auto rehab = [](CheckArgs& a) {
    additional(a, false);
    // Both the group flag and the tag are set by hand, and they stay the same for the two МО
    // compared in the last probes.
    a.ctx.record.LKSG = true;
    a.ctx.record.CPARAM_EX = "{REABIL=1}";
  };
  auto pos1 = [](CheckArgs& a) { return PCHTAREX(a, 1); };
  auto pos2 = [](CheckArgs& a) { return PCHTAREX(a, 2); };
  // The common start of the pilot's messages. It reads TAR1_T=6 even in the probe whose record
  // gives a value and no type.
  const std::string pilot = str("№1 \"Пилот\" (тип доп.тарифа TAR1_T=6, значение доп.тарифа TAR1_V="_cp);
  // With the general row alone 150.00 is right; once the row of place 5 exists, the same 150.00
  // must give 726 against 200.00. Outside a pilot the period matters: in 202412 the value is
  // refused with 2186, in 202305 the fields are cleared and the correction is reported. The
  // rehabilitation probe passes МО 468 as its last value and is filled with 300.00 without a
  // correction text, while МО 55 with the same setup stays at 0.
  run({
      {"pilot bed at the tariff of any place", pos1, 2, "202412", with({{"TAR1_T", 6}, {"TAR1_V", 150.0}}), any_place, {},
       {{"TAR1_D", Value(d("20241201"))}}},
      {"the exact place is sought first", pos1, 2, "202412", with({{"TAR1_T", 6}, {"TAR1_V", 150.0}}), both,
       {{726, pilot + str("150.00, д.б. 200.00)"_cp)}}},
      {"value without type", pos1, 2, "202412", with({{"TAR1_V", 150.0}}), any_place, {{723, pilot + "150.00)"}}},
      {"pilot bed with a value and no row", pos1, 2, "202412", with({{"TAR1_T", 6}, {"TAR1_V", 150.0}}),
       [](CheckArgs& a) {
         // The types and rules are still needed, so everything is filled first and only then the
         // tariffs are emptied. The type is thus known and just its row is missing.
         additional(a, false);
         a.ref.TAREX = AdditionalTariffs();
       },
       {{1650, pilot + "150.00)"}}},
      {"type not of the position", pos1, 2, "202412", with({{"TAR1_T", 9}, {"TAR1_V", 150.0}}), any_place,
       {{729, "(TAR1_T=9)"}}},
      {"type without value, sum outside the pilot's rule", pos1, 2, "202412", with({{"TAR1_T", 6}, {"TAR1_S", 10.0}}),
       any_place, {{723, ""}, {2187, ""}}},
      {"no base tariff", pos1, 2, "202412", with({{"TAR1_T", 6}, {"TAR1_V", 150.0}, {"TARIF", 0.0}}), any_place,
       {{728, str("Доп.тариф "_cp) + pilot + "150.00)"}}},
      {"outside the pilot in its period: refused", pos1, 1, "202412", with({{"TAR1_V", 150.0}}), any_place,
       {{2186, str("(тип доп.тарифа TAR1_T=0, значение доп.тарифа TAR1_V=150.00, сумма по доп.тарифу TAR1_S=0.00)"_cp)}}},
      {"outside the pilots in another period: cleared", pos1, 2, "202305",
       with({{"TAR1_T", 6}, {"TAR1_V", 150.0}, {"TAR1_S", 150.0}}), any_place, {},
       {{"TAR1_T", Value(0)}, {"TAR1_V", Value(0.0)}, {"TAR1_S", Value(0.0)}},
       str("Очищено поле TAR1_V (было TAR1_V=150.00)"_cp)},
      {"position 2 never applies", pos2, 2, "202412", with({{"TAR2_T", 6}}), any_place, {{2185, ""}}},
      {"rehabilitation pilot: filled silently", pos1, 2, "202212", {}, rehab, {},
       {{"TAR1_T", Value(3)}, {"TAR1_V", Value(300.0)}, {"TAR1_D", Value(d("20220101"))}}, {}, 468},
      {"rehabilitation pilot of another МО", pos1, 2, "202212", {}, rehab, {}, {{"TAR1_V", Value(0.0)}}},
  });
}

// --- Drug administration mode -------------------------------------------------

std::function<Status(LoopHarness&)> group(const char* tags) {
  // Installed through the harness step, so the group is there before run() derives the loop state.
  // Its numbers 7 and 77 must agree with the KPG and KSG that the bed below carries.
  return [=](LoopHarness& h) { return testkit::install_groups(h, {{1, 7, 77, "st99.001", 1, 1, 0, tags}}); };
}

TEST(DrugMode, AgainstTheGroupTags) {
  auto bed = [](int mode, const char* crit = "") {
    return with({{"KSG", 77}, {"KPG", 7}, {"DRUG_MODE", mode}, {"CRIT_EX", crit}});
  };
  const auto none = [](CheckArgs&) {};
  auto check = [&](const char* name, const char* period, std::function<void(RecordBuilder&)> rec, const char* tags,
                   std::vector<std::pair<int, std::string>> errors) {
    // The fields of Probe are given by position, so the default МО 55 has to be written out to
    // reach the harness member after it.
    return Probe{name, PDRUG_MODE, 2, period, std::move(rec), none, std::move(errors), {}, {}, 55, group(tags)};
  };
  // From April 2024 a mode is an error even if the group has the tag. Before that, a group with
  // {DRUG_MODE} needs a mode and a group without it allows none. Mode 3 also needs its own tag,
  // which does not open mode 4, and scheme sh9003 takes mode 1 alone. These breaches share code
  // 1412, so only the details written out here tell one rule from another.
  run({
      check("a mode from April 2024", "202404", bed(1), "{DRUG_MODE}",
            {{1412, str("поле может заполняться на койках КС или ДС только для мед. услуг, оказанных до апреля 2024 года (DATE_Z_2<01.04.2024  (DATE_VIPIS в файле формата DBF)) (Drug_Mode=1)"_cp)}}),
      check("no mode from April 2024", "202404", bed(0), "{DRUG_MODE}", {}),
      check("a group that needs the mode, none given", "202403", bed(0), "{DRUG_MODE}", {{1412, ""}}),
      check("a mode on a group without it", "202403", bed(1), "", {{1412, ""}}),
      check("mode 3 without its tag", "202403", bed(3), "{DRUG_MODE}",
            {{1412, str("поле может принимать значения 1, 2 , т.к. на койке определена КСГ, для которой в поле PARAM_EX спр.KSG.DBF есть параметр {DRUG_MODE} и отсутсутствует параметр {DRUG_MODE=3} (Drug_Mode=3)"_cp)}}),
      check("mode 3 with its tag", "202403", bed(3), "{DRUG_MODE}{DRUG_MODE=3}", {}),
      check("mode 4 with the tag of 3", "202403", bed(4), "{DRUG_MODE}{DRUG_MODE=3}", {{1412, ""}}),
      check("scheme sh9003 with mode 2", "202403", bed(2, "sh9003"), "{DRUG_MODE}",
            {{1412, str("при указании в CRIT_EX схемы \"sh9003\" в поле д.б. указано значения 1 (Drug_Mode=2)"_cp)}}),
      check("scheme sh9003 with mode 1", "202403", bed(1, "sh9003"), "{DRUG_MODE}", {}),
  });
}

// --- High-tech care ---------------------------------------------------------

// HMP_MKB: model 0 (the kit's method 501 names none) allows J06.9 from
// 2020 and I10 until April 2024; HMP_SPC: method 501 for specialty 27 in
// hospital kind 1.
void high_tech(CheckArgs& a) {
  const app::DatedSpec window{"DATE_BEG", "DATE_END", app::Window::kDay};
  // Twelve characters precede the date: the model in five and the diagnosis in seven, as in "
  // 0J06.9  ". The row of I10 closes on 30 April 2024, so a case of May finds the diagnosis but
  // outside its dates.
  a.ref.HMP_MKB = DatedCopy(TableCopy({"DATE_BEG", "DATE_END"},
                                      {{Value(d("20200101")), Value(d("20240430"))}, {Value(d("20200101")), Value(xbase::Date())}},
                                      {"    0I10    20200101", "    0J06.9  20200101"}),
                            12, window);
  // Ten characters precede the date: method " 501", specialty "  27" and hospital kind " 1". Any
  // other kind has no row.
  a.ref.HMP_SPC = DatedCopy(TableCopy({"DATE_BEG", "DATE_END"}, {{Value(d("20200101")), Value(xbase::Date())}},
                                      {" 501  27 120200101"}),
                            10, window);
}

TEST(HighTechLookups, DiagnosisAndSpecialty) {
  // The wrapper reports success in each case, so the probe is judged by the errors that the lookup
  // adds to the record.
  auto mkb = [](CheckArgs& a) {
    SEEKHMP_MKB(a, a.loop.period);
    return ok_status();
  };
  auto spc = [](int stac) {
    return [=](CheckArgs& a) {
      SEEKHMP_SPC(a, a.loop.period, stac);
      return ok_status();
    };
  };
  auto method = with({{"HMP_ID", 501}});
  // A closed row and a missing row both give 548, but for I10 the detail names the dates of the
  // closed row. Kind 2 has no row for method 501, which gives 2033 in 2024 and 549 in 2023. The
  // last probe asks for the same kind 2 at place 14 and must stay without errors, which shows that
  // the search is skipped there.
  run({
      {"diagnosis of the model", mkb, 2, "202405", method, high_tech, {}},
      {"diagnosis no longer of the model", mkb, 2, "202405", with({{"HMP_ID", 501}, {"COD_MKB", "I10"}}), high_tech,
       {{548, str("(д/нач.действия 01.01.2020, д/оконч.действия 30.04.2024)"_cp)}}},
      {"diagnosis never of the model", mkb, 2, "202405", with({{"HMP_ID", 501}, {"COD_MKB", "A01"}}), high_tech,
       {{548, ""}}},
      {"method of the specialty and kind", spc(1), 2, "202405", method, high_tech, {}},
      {"method not of the kind", spc(2), 2, "202405", method, high_tech, {{2033, ""}}},
      {"method not of the kind before 2024", spc(2), 2, "202312", method, high_tech, {{549, ""}}},
      {"resuscitation place is not sought", spc(2), 2, "202405", with({{"HMP_ID", 501}, {"PLACE", 14}}), high_tech, {}},
  });
}

TEST(HighTechLookups, HeaderLines) {
  LoopHarness h(2, 55, "202405");
  ASSERT_TRUE(h.prepare({RecordBuilder(2, 55, "202405").set("HMP_ID", 501).set("VID_HMP", "01.00.001").set("METOD_HMP", 12)}).ok());
  ASSERT_TRUE(h.src->go_to(1).ok());
  // The key holds the method in four characters, the kind of care padded to twelve and the start
  // date. It has to agree with METOD_HMP and VID_HMP of the record above.
  h.ref.V019 = TableCopy({"IDHM", "HVID", "HMNAME", "DATEBEG", "DATEEND"},
                         {{Value(12), Value("01.00.001"), Value(str("Метод двенадцать"_cp)), Value(d("20200101")),
                           Value(xbase::Date())}},
                         {"  1201.00.001   20200101"});
  RecordView rec(*h.src);
  LoopState loop;
  // Set by hand, as run() is not used here. The day lies after the start of the V019 row, whose
  // end is open.
  h.ctx.record.DDATE_END = d("20240510");
  CheckArgs a{h.ctx, rec, h.ref, loop, {}};
  const std::string& cr = h.ctx.run.CREDSTR;
  // CREDSTR stands before each line and not after it, so the text can be added to a header that is
  // already begun. The method's name comes from the V019 row.
  EXPECT_EQ(FERRHMP(a), cr + str("Код тарифа по оплате ВМП 501"_cp) + cr + str("Метод  ВМП    12 Метод двенадцать"_cp));
}

}  // namespace
}  // namespace lorgis::import
