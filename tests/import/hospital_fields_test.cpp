/*
 * Tests the checks of hospital fields in two ways. Probe rows call one check function directly: a
 * row gives the check, a care setting number, changes to a base record, a function that alters the
 * CheckArgs state, and the expected codes with their details. State such as LHMP, LREABIL or the
 * billing month is written straight into the context or the loop state by these functions. The
 * last test sends similar records through the whole record loop with run_cases, where a case lists
 * only the codes it expects.
 */
#include <gtest/gtest.h>

#include "import/checks/hospital/hospital_fields.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::Probe;
using testkit::run_probes;
using testkit::RecordBuilder;
using testkit::run_cases;
using testkit::with;
using xbase::stod;
using xbase::Value;
using S = std::string;

// Both flags are written, one in the record context and one in the loop state, so a check sees the
// same kind of bed whichever of them it reads. The discharge-bed rows rely on the flags as a probe
// starts them.
void transfer_bed(CheckArgs& a) {
  a.ctx.record.LBED_VIPIS = false;
  a.loop.transfer_bed = true;
}
// Place 14 is what makes the bed an intensive-care one in these rows. With BED_STAT 3, a BED_REAN
// of 2 gives 607 and 3 gives nothing, so here the two counts must be equal.
void intensive_care(CheckArgs& a) { a.loop.place = 14; a.ctx.record.DDATE_END = stod("20240510"); }
// A stay of two billing-group beds, the second a transfer (P_PER 4).
void two_ksg_beds(CheckArgs& a) {
  // The count and the rows are filled together. A stay with beds at 2 but no ksg_rows gets 1503
  // for VB_P 1, while this one passes.
  a.ctx.record.AHISTORY.beds = 2;
  a.ctx.record.AHISTORY.ksg_rows.resize(2);
  a.ctx.record.AHISTORY.ksg_rows[1].p_per = 4;
}

TEST(HospitalFields, IntensiveCareDays) {
  // The limit is tested on both sides: 9 days pass and 10 give 599, in line with a stay of 02.05
  // to 10.05 counted with both end days (10 - 2 + 1 = 9). Code 598 serves two cases, a negative
  // count and a count outside a hospital, and the detail text tells them apart.
  run_probes({
      {"negative", CHBED_REAN, 2, with({{"BED_REAN", Value(-1)}}), {}, {{598, "(Bed_Rean=-1)"}}},
      {"intensive-care bed of BED_STAT 3 with 2", CHBED_REAN, 2, with({{"BED_STAT", Value(3)}, {"BED_REAN", Value(2)}}),
       intensive_care, {{607, S("(общее количество койко-дней   3, Bed_Rean=2)"_cp)}}},
      {"intensive-care bed with all its days", CHBED_REAN, 2, with({{"BED_STAT", Value(3)}, {"BED_REAN", Value(3)}}),
       intensive_care, {}},
      {"rehabilitation", CHBED_REAN, 2, with({{"BED_REAN", Value(1)}}), [](CheckArgs& a) { a.ctx.record.LREABIL = true; },
       {{646, "(Bed_Rean=1)"}}},
      {"voice prosthesis", CHBED_REAN, 2, with({{"BED_REAN", Value(1)}}),
       [](CheckArgs& a) { a.ctx.record.CPARAM_EX = "{VOICE=1}"; }, {{678, ""}}},
      {"dialysis service", CHBED_REAN, 2, with({{"BED_REAN", Value(1)}}), [](CheckArgs& a) { a.loop.detail = 3; },
       {{840, ""}}},
      {"more than the bed days", CHBED_REAN, 2, with({{"BED_REAN", Value(10)}}), {}, {{599, ""}}},
      {"within the bed days", CHBED_REAN, 2, with({{"BED_REAN", Value(9)}}), {}, {}},
      {"polyclinic", CHBED_REAN, 1, with({{"BED_REAN", Value(1)}}), {},
       {{598, S("(поле может заполняться только в КС (Bed_Rean=1))"_cp)}}},
  });
}

TEST(HospitalFields, DischargeType) {
  // Type 1 needs a discharge bed and intensive-care days: with BED_REAN 0 it gives 596, with 2 it
  // passes. On a discharge bed that is itself intensive care the rule turns round, and type 0
  // gives 702. Type 1 outside hospital beds shares code 597 with values above 1.
  run_probes({
      {"above 1", CHTYP_VIPIS, 2, with({{"TYP_VIPIS", Value(2)}}), {}, {{597, "(Typ_Vipis=2)"}}},
      {"1 on a transfer bed", CHTYP_VIPIS, 2, with({{"TYP_VIPIS", Value(1)}}), transfer_bed, {{596, "(Rslt=1)"}}},
      {"1 on a discharge bed without intensive care", CHTYP_VIPIS, 2, with({{"TYP_VIPIS", Value(1)}}), {},
       {{596, "(Rslt=1, Bed_Rean=0)"}}},
      {"1 after intensive care", CHTYP_VIPIS, 2, with({{"TYP_VIPIS", Value(1)}, {"BED_REAN", Value(2)}}), {}, {}},
      {"0 on an intensive-care discharge bed", CHTYP_VIPIS, 2, {}, intensive_care, {{702, "(Typ_Vipis=0)"}}},
      {"outside hospital beds", CHTYP_VIPIS, 1, with({{"TYP_VIPIS", Value(1)}}), {}, {{597, ""}}},
  });
}

TEST(HospitalFields, TransferInsideTheMo) {
  // Sets the billing month and then applies an optional further change, so a month limit can be
  // combined with a helper such as two_ksg_beds.
  auto in = [](const char* period, std::function<void(CheckArgs&)> more = {}) {
    // Captured by copy because the returned function runs after this call has ended. For period
    // only the pointer is copied, which is enough for string literals.
    return [period, more](CheckArgs& a) {
      a.loop.period = period;
      // Calling an empty std::function throws std::bad_function_call, so the default value of more
      // has to be skipped.
      if (more) more(a);
    };
  };
  // VB_P 1 passes when the second billing-group row has P_PER 4 or, with one such row in 202304,
  // when the record's own P_PER is 4; the rows lacking both give 1503. The reverse is tested too:
  // two_ksg_beds without VB_P gives 1502, but nothing in 202203. The transfer-bed row carries 2,
  // the value that gives 1220 on a discharge bed, so its empty result shows that the value is not
  // judged there.
  run_probes({
      {"outside hospitals", PCHVB_P, 1, with({{"VB_P", Value(1)}}), {}, {{1219, "(Vb_P=1)"}}},
      {"2 on the discharge bed", PCHVB_P, 2, with({{"VB_P", Value(2)}}), two_ksg_beds, {{1220, "(Vb_P=2)"}}},
      {"1 with a transfer", PCHVB_P, 2, with({{"VB_P", Value(1)}}), two_ksg_beds, {}},
      {"1 on a transfer bed is not tested", PCHVB_P, 2, with({{"VB_P", Value(2)}}), transfer_bed, {}},
      {"1 on a single-bed stay without P_PER 4 in 202304", PCHVB_P, 2, with({{"VB_P", Value(1)}}),
       in("202304", [](CheckArgs& a) { a.ctx.record.AHISTORY.beds = 1; a.ctx.record.AHISTORY.ksg_rows.resize(1); }),
       {{1503, ""}}},
      {"1 with P_PER 4 in 202304", PCHVB_P, 2, with({{"VB_P", Value(1)}, {"P_PER", Value(4)}}),
       in("202304", [](CheckArgs& a) { a.ctx.record.AHISTORY.ksg_rows.resize(1); }), {}},
      {"1 without billing-group beds", PCHVB_P, 2, with({{"VB_P", Value(1)}}),
       [](CheckArgs& a) { a.ctx.record.AHISTORY.beds = 2; }, {{1503, ""}}},
      {"missing on a transferred stay", PCHVB_P, 2, {}, two_ksg_beds, {{1502, "(Vb_P=0)"}}},
      {"missing before 202204 is not tested", PCHVB_P, 2, {}, in("202203", two_ksg_beds), {}},
  });
}

TEST(HospitalFields, AdmissionKind) {
  // NRECBEDFIRST 7 makes the record count as a later bed of the stay: P_PER 2 then gives 1506,
  // while 4 passes.
  auto later_bed = [](CheckArgs& a) { a.ctx.record.NRECBEDFIRST = 7; };
  // An empty P_PER changes its code with the month, 1012 in 202405 and 2128 in 202406, so the rows
  // stand on both sides of the change. P_PER 2 is refused under two codes, 1505 on the first bed
  // with USL_OK 2 and 1506 on a later bed.
  run_probes({
      {"empty before 202406", PCHP_PER, 2, with({{"P_PER", Value(0)}}),
       [](CheckArgs& a) { a.loop.period = "202405"; }, {{1012, "(P_Per=0)"}}},
      {"empty from 202406", PCHP_PER, 2, with({{"P_PER", Value(0)}}),
       [](CheckArgs& a) { a.loop.period = "202406"; }, {{2128, ""}}},
      {"empty on a dialysis service from 202406", PCHP_PER, 2, with({{"P_PER", Value(0)}}),
       [](CheckArgs& a) { a.loop.period = "202406"; a.loop.detail = 3; }, {{2128, ""}}},
      {"outside 1 to 4", PCHP_PER, 2, with({{"P_PER", Value(5)}}), {}, {{1014, ""}}},
      {"2 on the first bed of a day hospital", PCHP_PER, 2, with({{"P_PER", Value(2)}, {"USL_OK", Value(2)}}), {},
       {{1505, ""}}},
      {"2 on a later bed", PCHP_PER, 2, with({{"P_PER", Value(2)}}), later_bed, {{1506, ""}}},
      {"4 on a later bed", PCHP_PER, 2, with({{"P_PER", Value(4)}}), later_bed, {}},
      {"on a high-tech record", PCHP_PER, 2, {}, [](CheckArgs& a) { a.ctx.record.LHMP = true; }, {{1013, ""}}},
      {"on a polyclinic record from 202406", PCHP_PER, 1, with({{"P_PER", Value(1)}}),
       [](CheckArgs& a) { a.loop.period = "202406"; }, {{2129, ""}}},
  });
}

// NPL on a hospital record with a result: 1 exactly with the patient's
// refusal (COD_PRER 1); 3 on a death, a transfer or another interruption.
TEST(HospitalFields, IncompleteVolumeReading) {
  // Two expected details share this start, and each row adds its own numbers after "Cod_Prer=".
  // The added part is plain ASCII, which has the same bytes in CP866, so it needs no _cp.
  const S refusal = S("на выписной койке поле может принимать значение \"1\" тогда и только тогда, когда указан код прерывания \"отказ больного\" (COD_PRER=1) (Cod_Prer="_cp);
  // The base record has result 1 and COD_PRER 0, so NPL 2 passes on it and NPL 1 fails. Changing
  // only RSLT to 2, or only COD_PRER to 4, makes the same NPL 2 fail, because either one calls for
  // 3. A high-tech record, a paraclinic file and a dialysis case get 1363 for NPL 3.
  run_probes({
      {"3 with result 5 passes", PCHNPL, 2, with({{"NPL", Value(3)}, {"RSLT", Value(5)}}), {}, {}},
      {"1 without COD_PRER 1", PCHNPL, 2, with({{"NPL", Value(1)}}), {}, {{1016, refusal + "0, Npl=1)"}}},
      {"1 with COD_PRER 1", PCHNPL, 2, with({{"NPL", Value(1)}, {"COD_PRER", Value(1)}}), {}, {}},
      {"2 with COD_PRER 1", PCHNPL, 2, with({{"NPL", Value(2)}, {"COD_PRER", Value(1)}}), {}, {{1016, refusal + "1, Npl=2)"}}},
      {"2 with result 2", PCHNPL, 2, with({{"NPL", Value(2)}, {"RSLT", Value(2)}}), {},
       {{1016, S("если результат госпитализации  \"Умер\"(Rslt=5), \"Перевод в другое ЛПУ\"(Rslt=2), \"Перевод из КС в ДС, или из ДС в КС\"(Rslt=3), или указан код прерывания, кроме 1 или 2 (COD_PRER<>{0,1,2}),то в поле NPL должно быть указано значение \"3\" (Rslt=2, Cod_Prer=0, Npl=2)"_cp)}}},
      {"2 with interruption 4", PCHNPL, 2, with({{"NPL", Value(2)}, {"COD_PRER", Value(4)}}), {}, {{1016, ""}}},
      {"2 with result 1 passes", PCHNPL, 2, with({{"NPL", Value(2)}}), {}, {}},
      {"outside 0 to 4", PCHNPL, 2, with({{"NPL", Value(7)}}), {},
       {{1016, S("поле может принимать значения 0, 1, 2, 3, 4 Npl=7)"_cp)}}},
      {"on a high-tech record", PCHNPL, 2, with({{"NPL", Value(3)}}), [](CheckArgs& a) { a.ctx.record.LHMP = true; },
       {{1363, "(Npl=3)"}}},
      {"on a paraclinic file", PCHNPL, 3, with({{"NPL", Value(3)}}), {}, {{1363, ""}}},
      {"on a dialysis case", PCHNPL, 2, with({{"NPL", Value(3)}}), [](CheckArgs& a) { a.ctx.record.LDIALSLUCH = true; },
       {{1363, ""}}},
  });
}

// This one flag turns the ticket from forbidden into required. Without it a filled TAL_D, TAL_P or
// TAL_NUM gives 1018, 1021 or 1215; with it an empty one gives 1017, 1020 or 1214.
void high_tech(CheckArgs& a) { a.ctx.record.LHMP = true; }

TEST(HospitalFields, HighTechTicket) {
  // The record's stay runs 02.05.2024 to 10.05.2024.
  auto ticket = [](const char* d, const char* p, const char* num) {
    return [=](RecordBuilder& b) {
      // An empty text leaves the date as the base record has it; the detail expected with 1017
      // shows that this is a blank date.
      if (*d) b.set("TAL_D", Value(stod(d)));
      if (*p) b.set("TAL_P", Value(stod(p)));
      // The number is written even when empty. The date rows pass an empty one and still expect no
      // 1214, because PCHTAL_D and PCHTAL_P do not report on the number.
      b.set("TAL_NUM", Value(num));
    };
  };
  auto month = [](const char* period) {
    // A probe takes a single state function, so the high-tech flag and the month have to be set
    // together here.
    return [period](CheckArgs& a) { high_tech(a); a.loop.period = period; };
  };
  // With the base FOR_POM of 3, a ticket of 03.05 is later than the admission on 02.05 and gives
  // 1588; with FOR_POM 1, a ticket of 11.05 is later than the end on 10.05 and gives 1600. A
  // number has digit groups of 2, 4, 5 and 3 with dots between them. All zeros pass in 202404 and
  // give 1571 in 202405, where the detail shows the 14 digits without dots.
  run_probes({
      {"complete", PCHTAL_D, 2, ticket("20240420", "20240501", "01.0001.00001.001"), high_tech, {}},
      {"no date", PCHTAL_D, 2, ticket("", "", ""), high_tech, {{1017, "(Tal_D=  .  .    , Date_Beg=02.05.2024)"}}},
      {"date after a planned admission", PCHTAL_D, 2, ticket("20240503", "", ""), high_tech, {{1588, ""}}},
      {"date after the end", PCHTAL_D, 2, ticket("20240511", "", ""),
       [](CheckArgs& a) { high_tech(a); (void)a.rec.put("FOR_POM", Value(1)); }, {{1600, ""}}},
      {"date before birth", PCHTAL_D, 2, ticket("19500101", "", ""), high_tech, {{1570, ""}}},
      {"date without high-tech care", PCHTAL_D, 2, ticket("20240420", "", ""), {}, {{1018, "(Tal_D=20.04.2024)"}}},
      {"no planned admission", PCHTAL_P, 2, ticket("20240420", "", ""), high_tech, {{1020, ""}}},
      {"planned before the ticket", PCHTAL_P, 2, ticket("20240420", "20240419", ""), high_tech,
       {{1022, "(Tal_P=19.04.2024, Tal_D=20.04.2024)"}}},
      {"planned admission without high-tech care", PCHTAL_P, 2, ticket("", "20240419", ""), {}, {{1021, ""}}},
      {"no number", PCHTAL_NUM, 2, ticket("", "", ""), high_tech, {{1214, ""}}},
      {"number of the wrong shape", PCHTAL_NUM, 2, ticket("", "", "01.0001.0000A.001"), high_tech,
       {{1571, "(Tal_Num=01.0001.0000A.001)"}}},
      {"number without dots", PCHTAL_NUM, 2, ticket("", "", "01000100001001"), high_tech, {{1571, ""}}},
      {"zero number in 202404", PCHTAL_NUM, 2, ticket("", "", "00.0000.00000.000"), month("202404"), {}},
      {"zero number in 202405", PCHTAL_NUM, 2, ticket("", "", "00.0000.00000.000"), month("202405"),
       {{1571, "(Tal_Num=00000000000000)"}}},
      {"number without high-tech care", PCHTAL_NUM, 2, ticket("", "", "01.0001.00001.001"), {}, {{1215, ""}}},
  });
}

void rehabilitation(CheckArgs& a) { a.ctx.record.LREABIL = true; }

TEST(HospitalFields, Rehabilitation) {
  // The base record has FOR_POM 3, so the flag alone makes a planned rehabilitation, and a missing
  // REAB then gives 2145. The other faulty rows each depart from the passing last row in one
  // thing: the value, the flag, FOR_POM or NOVOR.
  run_probes({
      {"2", PCHREAB, 2, with({{"REAB", Value(2)}}), rehabilitation, {{2143, "(Reab=2, For_Pom=3, Novor=0)"}}},
      {"not a rehabilitation specialty", PCHREAB, 2, with({{"REAB", Value(1)}}), {}, {{2144, ""}}},
      {"urgent", PCHREAB, 2, with({{"REAB", Value(1)}, {"FOR_POM", Value(2)}}), rehabilitation, {{2141, ""}}},
      {"newborn", PCHREAB, 2, with({{"REAB", Value(1)}, {"NOVOR", Value("101012401")}}), rehabilitation, {{2142, ""}}},
      {"missing on a planned rehabilitation", PCHREAB, 2, {}, rehabilitation, {{2145, ""}}},
      {"planned rehabilitation", PCHREAB, 2, with({{"REAB", Value(1)}}), rehabilitation, {}},
  });
}

TEST(HospitalFields, NewbornWeight) {
  auto newborn = [](int grams) {
    // A birth on 20.04.2024 makes the patient 12 days old on admission at 02.05.2024. Without this
    // date the base patient counts as an adult, and a weight gives 518.
    return with({{"DATE", Value(stod("20240420"))}, {"VNOV_D", Value(grams)}});
  };
  auto method = [](const char* tags) { return [tags](CheckArgs& a) { a.ctx.record.CPARAM_EXHMP = tags; }; };
  // The outer limits are themselves refused: 200 grams gives 1623 and 2500 gives 1624. A method
  // narrows the range, so 1600 fails against 500-1500 with 1682, while a bare WEIGHT tag has no
  // numbers to compare with and lets the same 1600 pass.
  run_probes({
      {"missing with a weight method", PCHVNOV_D, 2, newborn(0), method("{WEIGHT=500-1500}"), {{520, "(VNOV_D=0)"}}},
      {"missing without one", PCHVNOV_D, 2, newborn(0), {}, {}},
      {"200 grams", PCHVNOV_D, 2, newborn(200), {}, {{1623, ""}}},
      {"above the method's range", PCHVNOV_D, 2, newborn(1600), method("{WEIGHT=500-1500}"), {{1682, ""}}},
      {"method without a range", PCHVNOV_D, 2, newborn(1600), method("{WEIGHT}"), {}},
      {"2500 grams", PCHVNOV_D, 2, newborn(2500), {}, {{1624, ""}}},
      {"an adult", PCHVNOV_D, 2, with({{"VNOV_D", Value(3000)}}), {}, {{518, "(VNOV_D=3000)"}}},
  });
}

TEST(HospitalFields, WeightsOfADelivery) {
  auto delivery = [](CheckArgs& a) { a.ctx.record.CPARAM_EX = "{BEREM=1}"; };
  auto weights = [](const char* v) { return with({{"VNOV_M", Value(v)}}); };
  const S less = S(": значение должен быть менее 2500 грамм "_cp);
  // Weights are joined by an underscore and tested one by one: in 2100_AB the detail names AB
  // alone, and 150_150 gives 531 twice, since equal weights are not merged. The limit of 2500 does
  // not reach the last rows: 3100 passes when AHISTORY holds a newborn bed, and without one it
  // gives 1619, not 531.
  run_probes({
      {"one weight", PCHVNOV_M, 2, weights("2100"), delivery, {}},
      {"twins", PCHVNOV_M, 2, weights("2100_2100"), delivery, {}},
      {"2500 grams", PCHVNOV_M, 2, weights("2500"), delivery, {{531, less + " VNOV_M='2500'"}}},
      {"twins, one of letters", PCHVNOV_M, 2, weights("2100_AB"), delivery, {{531, " 'AB' VNOV_M='2100_AB'"}}},
      {"twins of one weight", PCHVNOV_M, 2, weights("150_150"), delivery,
       {{531, S(": значение должен быть более 200 грамм  '150' VNOV_M='150_150'"_cp)}, {531, ""}}},
      {"specialty 1149", PCHVNOV_M, 2, weights("2100"), [](CheckArgs& a) { a.loop.cod_spec = 1149; }, {}},
      {"outside a hospital bed", PCHVNOV_M, 1, weights("3100"), {}, {{528, "(VNOV_M=3100)"}}},
      {"no delivery bed in the stay", PCHVNOV_M, 2, weights("3100"), {}, {{1619, "(VNOV_M=3100)"}}},
      {"delivery bed in the stay", PCHVNOV_M, 2, weights("3100"),
       [](CheckArgs& a) { a.ctx.record.AHISTORY.newborn = NewbornBed{}; }, {}},
  });
}

TEST(HospitalFields, DisabilityAndExamination) {
  auto aged = [](const char* born, const char* inv) {
    return with({{"DATE", Value(stod(born))}, {"INV", Value(inv)}});
  };
  // Group 4 belongs to children: in May 2024 a birth on 01.12.2006 means 17 years, so 4 passes and
  // 3 gives 1535, while an adult gets 1534 for 4. For a disabled patient a referral depends on the
  // visits: a single visit gives 1056, an appeal of 3 visits passes. That last row sets obr_vis in
  // the loop state as well as OBR_VIS in the record, so that the two agree.
  run_probes({
      {"group 4 at 17", PCHINV, 1, aged("20061201", "4"), {}, {}},
      {"group 3 at 17", PCHINV, 1, aged("20061201", "3"), {}, {{1535, "(Inv=3)"}}},
      {"group 4 of an adult", PCHINV, 1, aged("19800101", "4"), {}, {{1534, ""}}},
      {"group 5", PCHINV, 1, aged("19800101", "5"), {}, {{1008, ""}}},
      {"group of letters", PCHINV, 1, aged("19800101", "A"), {}, {{1008, ""}}},
      {"group in a hospital", PCHINV, 2, aged("19800101", "2"), {}, {{1009, ""}}},
      {"no group in a hospital", PCHINV, 2, aged("19800101", "0"), {}, {}},
      {"group on an urgent visit", PCHINV, 1, aged("19800101", "2"), [](CheckArgs& a) { a.ctx.record.LNEOTLOG = true; },
       {{1009, ""}}},
      {"referral in a hospital", PCHMSE, 2, with({{"MSE", Value(1)}}), {}, {}},
      {"referral on an ambulance call", PCHMSE, 4, with({{"MSE", Value(1)}}), {}, {{1054, "(Mse=1)"}}},
      {"referral on a dialysis visit", PCHMSE, 1, with({{"MSE", Value(1)}}), [](CheckArgs& a) { a.ctx.record.LDIAL = true; },
       {{1053, ""}}},
      {"referral 2", PCHMSE, 1, with({{"MSE", Value(2)}}), {}, {{1055, ""}}},
      {"disabled patient, single visit", PCHMSE, 1, with({{"MSE", Value(1)}, {"INV", Value("2")}}), {},
       {{1056, "(Inv=2) (Cnt_Visit=0) (Mse=1)"}}},
      {"disabled patient, appeal of 3 visits", PCHMSE, 1,
       with({{"MSE", Value(1)}, {"INV", Value("2")}, {"OBR_VIS", Value(1)}, {"CNT_VISIT", Value(3)}}),
       [](CheckArgs& a) { a.loop.obr_vis = 1; }, {}},
  });
}

// The checks at their steps of the record loop, with the register rows they
// leave and the detail each code's table row begins with.
TEST(HospitalFields, AtTheirSteps) {
  auto hmp = [](const char* num) {
    return [num](RecordBuilder& b) {
      // TAL_NUM is set after high_tech_ticket(), so the number under test is the one that stays in
      // the record.
      b.set("HMP_ID", 501).set("VIDPOM", 32).set("IDSP", 32).set("TARIF", 150000.0).high_tech_ticket().set("TAL_NUM", num);
    };
  };
  // Both ticket rows list 537, so that code comes from the high-tech setup they share and not from
  // the month; moving to 202405 adds only 1571. The REAB rows also differ only in the month. An
  // empty list is an expectation too: the record must leave no code.
  run_cases({
      {"ticket number 00.0000.00000.000 in 202404", 2, "202404", hmp("00.0000.00000.000"), {537}},
      {"ticket number 00.0000.00000.000 in 202405", 2, "202405", hmp("00.0000.00000.000"), {537, 1571}},
      {"intensive-care days on a visit", 1, "202405", with({{"BED_REAN", Value(2)}}), {598}},
      {"discharge type 2", 2, "202405", with({{"TYP_VIPIS", Value(2)}}), {597}},
      {"newborn weight of an adult", 2, "202405", with({{"VNOV_D", Value(3000)}}), {518}},
      {"transfer on a visit", 1, "202405", with({{"VB_P", Value(1)}}), {1219}},
      {"disability group 4 of an adult", 1, "202405", with({{"INV", Value("4")}}), {1534}},
      {"incomplete volume 1 without refusal", 2, "202405", with({{"NPL", Value(1)}}), {1016}},
      {"rehabilitation 2 in 202407", 2, "202407", with({{"REAB", Value(2)}}), {2143}},
      {"rehabilitation 2 in 202405 is not checked", 2, "202405", with({{"REAB", Value(2)}}), {}},
  });
}

}  // namespace
}  // namespace lorgis::import
