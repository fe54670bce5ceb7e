/*
 * Runs ambulance records, and a few records of other file kinds, through the kit's record loop and
 * compares the reported error codes. A case starts from the kit's valid call and changes one or a
 * few fields, so its codes can be traced to that change. The times form one chain, from call begin
 * through the stages to the arrival, and moving one of them can break two rules at once. Codes of
 * other checks appear in the expected lists as well, because the whole loop runs.
 */
#include <gtest/gtest.h>

#include "import/checks/care/ambulance_call.h"
#include "test_kit.h"

namespace lorgis::import {
namespace {

using testkit::RecordBuilder;
using testkit::run_cases;

// The clean ambulance record of the kit: a call on 10.05.2024 from 10:00 to
// 10:40, result 1, stages at 10:00, 10:02 and 10:15, no arrival.
std::function<void(RecordBuilder&)> set(std::string f, xbase::Value v) {
  // Field and value are copied into the function, which runs only when the case builds its record.
  return [f, v](RecordBuilder& b) { b.set(f, v); };
}
std::function<void(RecordBuilder&)> sets(std::vector<std::pair<std::string, xbase::Value>> fv) {
  return [fv](RecordBuilder& b) {
    for (auto& [f, v] : fv) b.set(f, v);
  };
}
// An arrival on the call's day with a result; results 2, 3 and 6 get the
// fourth stage at 10:30.
std::function<void(RecordBuilder&)> arrived(int rslt, std::string time = "10:15",
                                            std::function<void(RecordBuilder&)> more = {}) {
  // Builds a record that satisfies the arrival rules for the given result, so that a case can then
  // break a single one.
  return [=](RecordBuilder& b) {
    b.set("RSLT", rslt).set("SP_DATE", xbase::stod("20240510")).set("SP_TIME", time);
    if (rslt == 2 || rslt == 3 || rslt == 6) b.set("SP_DT4", "2024-05-10T10:30");
    if (rslt == 2 || rslt == 3) b.set("LPU_TO", 99);  // a transfer names the receiving МО
    // Runs last so that it can undo a default above: clearing SP_DT4 on result 2 gives 940. The
    // test is needed because calling an empty std::function throws.
    if (more) more(b);
  };
}

// A begin of 11:00 breaks two rules: it is later than the call's end at 10:40 (333), and stage 1
// at 10:00 now precedes the call (946).
TEST(AmbulanceCall, CallTimes) {
  run_cases({
      {"clean call", 4, "202405", {}, {}},
      {"23:59 is a time", 4, "202405", set("TIME_END", "23:59"), {}},
      {"no call begin", 4, "202405", set("TIME_BEG", ""), {329}},
      {"no call end", 4, "202405", set("TIME_END", ""), {330}},
      {"24:00 is no time", 4, "202405", set("TIME_BEG", "24:00"), {331}},
      {"9:5 is no time", 4, "202405", set("TIME_BEG", "9:5"), {331}},
      {"letters are no time", 4, "202405", set("TIME_END", "ab:cd"), {332}},
      {"begin after end", 4, "202405", set("TIME_BEG", "11:00"), {333, 946}},
  });
}

TEST(AmbulanceCall, PerCapitaFinancing) {
  // The flag belongs to the file and not to the record, so the harness is changed instead of the
  // builder.
  run_cases({
      {"not per capita", 4, "202405", {}, {865}, [](testkit::LoopHarness& h) { h.ctx.file.LPF_SP = false; }},
  });
}

// Result 11 is not a result of the kit's ambulance care (1881 of the result check).
TEST(AmbulanceCall, Arrival) {
  run_cases({
      {"date without time", 4, "202405", set("SP_DATE", xbase::stod("20240510")), {336}},
      {"time without date", 4, "202405", set("SP_TIME", "10:15"), {336}},
      {"arrival on result 1", 4, "202405", sets({{"SP_DATE", xbase::stod("20240510")}, {"SP_TIME", "10:15"}}), {338}},
      {"no arrival on result 4", 4, "202405", set("RSLT", 4), {337}},
      {"arrival inside the call, result 4", 4, "202405", arrived(4), {}},
      {"arrival after the call, result 4", 4, "202405", arrived(4, "10:50"), {339}},
      {"arrival after the call, result 11", 4, "202405", arrived(11, "10:50"), {340, 1881}},
      {"result 4 arrival before stage 3", 4, "202405", arrived(4, "10:10"), {951}},
      {"result 11 arrival before stage 3", 4, "202405", arrived(11, "10:10"), {952, 1881}},
      {"result 2 arrival before stage 4", 4, "202405", arrived(2, "10:20"), {950}},
      {"result 2 arrival after stage 4", 4, "202405", arrived(2, "10:35"), {}},
  });
}

// The team is read as a sum of powers of two: 5 is 4 + 1 and passes, while 6 is 4 + 2 and gives
// 352. Reason 1 and an injury require each other: an injury alone gives 930 and the reason alone
// 935.
TEST(AmbulanceCall, Codes) {
  run_cases({
      {"negative distance", 4, "202405", set("SP_KM", -1.0), {345}},
      {"no reason", 4, "202405", set("SP_REAS", 0), {346}},
      {"unknown reason", 4, "202405", set("SP_REAS", 7), {350}},
      {"unknown kind", 4, "202405", set("SP_VID", 9), {351}},
      {"no team", 4, "202405", set("SP_BRIG", 0), {348}},
      {"team 32", 4, "202405", set("SP_BRIG", 32), {352}},
      {"team 6 holds 4 and 2", 4, "202405", set("SP_BRIG", 6), {352}},
      {"team 5 passes", 4, "202405", set("SP_BRIG", 5), {}},
      {"team 8", 4, "202405", set("SP_BRIG", 8), {352}},
      {"team 16", 4, "202405", set("SP_BRIG", 16), {352}},
      {"unknown origin", 4, "202405", set("SP_FROM", 3), {353}},
      {"injury without reason 1", 4, "202405", set("SP_TRAG", 1), {930}},
      {"reason 1 without injury", 4, "202405", set("SP_REAS", 1), {935}},
      {"reason 1, unknown injury", 4, "202405", sets({{"SP_REAS", 1}, {"SP_TRAG", 4}}), {936}},
      {"reason 1 with injury", 4, "202405", sets({{"SP_REAS", 1}, {"SP_TRAG", 1}}), {}},
  });
}

// A missing stamp and a malformed one have different codes: an empty stage 3 gives 939, a wrongly
// shaped one 944. Order is tested between neighbours, so stage 2 at 09:59 gives only 947. The
// call's end is no upper bound for a stage: stage 3 at 10:45 passes although the call ends at
// 10:40.
TEST(AmbulanceCall, StageStamps) {
  run_cases({
      {"no stage 1", 4, "202405", set("SP_DT1", ""), {937}},
      {"no stage 3", 4, "202405", set("SP_DT3", ""), {939}},
      {"no stage 4 on result 2", 4, "202405", arrived(2, "10:35", set("SP_DT4", "")), {940}},
      {"stage 4 on result 1", 4, "202405", set("SP_DT4", "2024-05-10T10:30"), {941}},
      {"30 February", 4, "202405", set("SP_DT1", "2024-02-30T10:00"), {942}},
      {"letters in the date", 4, "202405", set("SP_DT2", "2024-0a-10T10:02"), {943}},
      {"wrong shape", 4, "202405", set("SP_DT3", "2024/05/10 10:15"), {944}},
      {"24:00 in a stamp", 4, "202405", set("SP_DT3", "2024-05-10T24:00"), {944}},
      {"stage 1 before the call", 4, "202405", set("SP_DT1", "2024-05-10T09:50"), {946}},
      {"stage 2 before stage 1", 4, "202405", set("SP_DT2", "2024-05-10T09:59"), {947}},
      {"stage 3 before stage 2", 4, "202405", set("SP_DT3", "2024-05-10T10:01"), {948}},
      {"stage 4 before stage 3", 4, "202405", arrived(2, "10:35", set("SP_DT4", "2024-05-10T10:10")), {949}},
      {"call end before stage 3", 4, "202405", set("SP_DT3", "2024-05-10T10:45"), {}},
  });
}

// Outside ambulance files the fields themselves are refused, each with its own code, so two filled
// call times give both 358 and 359.
TEST(AmbulanceCall, RefusedInOtherFiles) {
  run_cases({
      {"polyclinic with distance", 1, "202405", set("SP_KM", 2.0), {366}},
      {"polyclinic with call times", 1, "202405", sets({{"TIME_BEG", "10:00"}, {"TIME_END", "10:40"}}), {358, 359}},
      {"hospital with a team", 2, "202405", set("SP_BRIG", 5), {362}},
      {"paraclinic with stamps", 3, "202405",
       sets({{"SP_DT1", "2024-05-10T10:00"}, {"SP_DT4", "2024-05-10T10:00"}}), {931, 934}},
      {"hospital with an injury", 2, "202405", set("SP_TRAG", 1), {930}},
  });
}

TEST(AmbulanceCall, TimeText) {
  // Trailing blanks are accepted, as in a padded field, but a leading blank is not: the hour needs
  // two digits.
  EXPECT_TRUE(FCHECKTIME("23:59"));
  EXPECT_TRUE(FCHECKTIME("00:00  "));
  EXPECT_FALSE(FCHECKTIME("24:00"));
  EXPECT_FALSE(FCHECKTIME("12:60"));
  EXPECT_FALSE(FCHECKTIME(" 9:05"));
  // Dropping the separators leaves twelve digits from year to minute, so comparing two such texts
  // as strings also puts them in time order.
  EXPECT_EQ(FDEFSP_DT("2024-05-10T10:15"), "202405101015");
}

}  // namespace
}  // namespace lorgis::import
