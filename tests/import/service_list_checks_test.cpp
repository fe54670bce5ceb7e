/*
 * Tests the checks on a record's list of services: quantities, catalogue lookup, dental units and
 * the rules tying a list to a specialty, a stay or a dispensary case. A list is text such as
 * "A16.08.001~2_A16.08.002", with "_" between services and "~" before a quantity. Each test puts a
 * small service catalogue, and where needed a specialty with tags, into the reference data, then
 * either runs the import loop or calls one routine with state set by hand. What a service or
 * specialty permits is carried by tags such as {MAX_CNT=2}.
 */
#include <gtest/gtest.h>

#include "import/checks/care/service_list_checks.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {
namespace {

using app::ServItem;
using testkit::LoopHarness;
using testkit::RecordBuilder;
using testkit::run_cases;
using testkit::run_probes;
using xbase::stod;
using xbase::Value;
using S = std::string;

// The catalogue of the cases: code and tags, valid from 2010.
DatedCopy catalogue(std::vector<std::pair<S, S>> services) {
  std::vector<std::vector<Value>> rows;
  std::vector<S> keys;
  // Callers list services in any order, B01 before A16 for instance; sorting the local copy puts
  // rows and keys in ascending code order.
  std::sort(services.begin(), services.end());
  for (const auto& [code, tags] : services) {
    rows.push_back({Value(code), Value(S("Услуга "_cp) + code), Value(tags), Value(stod("20100101")), Value(xbase::Date())});
    // The key is the code padded to 16 characters and then the start date, so A01.02.003 is
    // followed by six spaces and 20100101. The 16 given to DatedCopy below is that same code
    // width, and the two must change together.
    keys.push_back(xbase::padr(code, 16) + "20100101");
  }
  return DatedCopy(TableCopy({"MEDUS_ID", "MEDUS_NAME", "PARAM_EX", "DATE_BEG", "DATE_END"}, rows, keys), 16,
                   app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay});
}

auto setup(std::vector<std::pair<S, S>> services, int specialty_code = 0, S tags = "") {
  return [=](LoopHarness& h) {
    // The catalogue is rebuilt from captured copies on each call, so one setup can serve many
    // cases.
    h.ref.USLUGI = catalogue(services);
    // Without a specialty code the setup ends here and replaces the catalogue alone.
    if (!specialty_code) return;
    testkit::add_specialty(h.ref, specialty_code, tags);
    // The specialty bills 24-hour stays.
    h.ref.KSG_SPC = DatedCopy(TableCopy({"COD_SPEC", "STAC_ID", "DATE_BEG", "DATE_END"},
                                        {{Value(specialty_code), Value(1), Value(stod("20200101")), Value(xbase::Date())}},
                                        {xbase::str(specialty_code, 4, 0) + " 120200101"}),
                              6, app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay});
  };
}

TEST(ServiceListChecks, QuantityOfAService) {
  struct Case {
    const char* q;
    const char* tags;
    bool ok;
    const char* start;  // beginning of the message
  } cases[] = {
      {"1", "", true, ""},
      {"99", "", true, ""},
      {"07", "", false, "некорректно указана кратность услуги "},
      {"0", "", false, "некорректно указана кратность услуги "},
      {"", "", false, "некорректно указана кратность услуги "},
      {"2a", "", false, "некорректно указана кратность услуги "},
      {"100", "", false, "кратность услуги не должна превышать '99' "},
      {"1234567890123456789012345678901234567890", "", false, "кратность услуги не должна превышать '99' "},
      {"3", "{MAX_CNT=2}", false, "кратность услуги не должна превышать '2' (значение параметра MAX_CNT"},
      {"2", "{MAX_CNT=2}", true, ""},
  };
  // The limits are inclusive: 99 passes and 100 does not, and under MAX_CNT=2 a quantity of 2
  // passes and 3 does not. A leading zero is refused as badly written, not read as 7. The
  // forty-digit quantity must be reported as too large, so its length may not upset the conversion
  // to a number.
  for (const Case& c : cases) {
    LoopHarness h(1, 55, "202405");
    ASSERT_TRUE(h.run({RecordBuilder(1, 55, "202405")}).ok());
    ASSERT_TRUE(h.src->go_to(1).ok());
    // Findings of the loop are dropped here, so the counts below are those of the single call.
    h.ctx.record = {};
    RecordView rec(*h.src);
    LoopState loop;
    CheckArgs a{h.ctx, rec, h.ref, loop, stod("20240601")};
    EXPECT_EQ(FCHCNT_USL(a, c.q, S(c.tags), "D", 1398), c.ok) << c.q;
    if (c.ok) {
      EXPECT_TRUE(h.ctx.record.AERR.empty()) << c.q;
    } else {
      ASSERT_EQ(h.ctx.record.AERR.size(), 1u) << c.q;
      // The caller's code, 1398, is used for the general faults; exceeding a service's own MAX_CNT
      // is reported as 230 instead.
      EXPECT_EQ(h.ctx.record.AERR[0].code, S(c.tags).empty() ? 1398 : 230) << c.q;
      // With a start position of 0, rfind can match at the beginning alone, so this tests for a
      // prefix and leaves the rest of the message free.
      EXPECT_EQ(h.ctx.record.AERR[0].detail.rfind(text::from_utf8(c.start), 0), 0u) << c.q;
    }
  }
}

TEST(ServiceListChecks, ListsCompareWithoutOrderAndQuantities) {
  const std::vector<ServItem> a{{"A", "1"}}, ab{{"A", "1"}, {"B", "2"}}, ba{{"B", "1"}, {"A", "3"}}, none;
  // True means that the lists differ. These two hold the same codes in another order and with
  // other quantities, and count as equal.
  EXPECT_FALSE(FDIFFMEDUS(ab, ba));
  EXPECT_TRUE(FDIFFMEDUS(a, none));
  EXPECT_TRUE(FDIFFMEDUS(none, a));
  EXPECT_FALSE(FDIFFMEDUS(none, none));
  // Both directions are tried, because a comparison that looked only for the first list's codes in
  // the second would call these equal.
  EXPECT_TRUE(FDIFFMEDUS(a, ab));
  EXPECT_TRUE(FDIFFMEDUS(ab, a));
}

TEST(ServiceListChecks, CatalogueLookup) {
  ReferenceData r;
  r.USLUGI = catalogue({{"A01.02.003", "{UET=1}"}});
  // By default the lookup returns the tags, and nullopt when the code is unknown or the date is
  // before its start in 2010. Mode 3 returns the name, and mode 2 gives an unknown code back as it
  // is.
  EXPECT_EQ(FSEEKUSLUGI(r, "A01.02.003", stod("20240101")), std::optional<S>("{UET=1}"));
  EXPECT_EQ(FSEEKUSLUGI(r, "A01.02.004", stod("20240101")), std::nullopt);
  EXPECT_EQ(FSEEKUSLUGI(r, "A01.02.003", stod("20000101")), std::nullopt);
  EXPECT_EQ(FSEEKUSLUGI(r, "A01.02.003", stod("20240101"), 3), S("Услуга A01.02.003"_cp));
  EXPECT_EQ(FSEEKUSLUGI(r, "A01.02.004", stod("20240101"), 2), "A01.02.004");
  EXPECT_EQ(FSEEKUSLUGI(r, "A01.02.004", stod("20240101"), 3), "");
}

TEST(ServiceListChecks, DentalUnits) {
  auto dental = [](const char* list, double uet) {
    return [=](RecordBuilder& b) {
      b.set("PLACE", 7).set("MEDUS_ID", list).set("UET", uet);
    };
  };
  auto services = setup({{"B01.065.001", "{UET=1.5}"}, {"B01.065.002", "{UET0=0.33}{UET1=0.5}"},
                         {"A16.07.001", "{MAX_CNT=3}"}, {"A16.07.002.001", "{UET=1}{TYPED=1}"}});
  // Units are the service's value times its quantity: 1.5 x 2 is 3.00, so 3.01 is refused with
  // 858. The adult case takes UET0, 0.33 x 3 = 0.99, where UET1 would give 1.50. A service that
  // cannot be used gives 230, an empty list 846, and in both cases 76 follows.
  run_cases({
      {"units 3.00", 1, "202405", dental("B01.065.001~2", 3.0), {}, services},
      {"units 3.01", 1, "202405", dental("B01.065.001~2", 3.01), {858}, services},
      {"adult units of UET0", 1, "202405", dental("B01.065.002~3", 0.99), {}, services},
      {"section code", 1, "202405", dental("B01~2", 0), {230, 76}, services},
      {"unknown service", 1, "202405", dental("B01.065.009", 0), {230, 76}, services},
      {"service without units", 1, "202405", dental("A16.07.001", 0), {230, 76}, services},
      {"child service for an adult", 1, "202405", dental("A16.07.002.001", 0), {230, 76}, services},
      {"quantity 07", 1, "202405", dental("B01.065.001~07", 0), {230, 76}, services},
      {"empty list", 1, "202405", dental("", 0), {846, 76}, services},
  });
}

TEST(ServiceListChecks, DentalUnitsSumExactly) {
  LoopHarness h(1, 55, "202405");
  setup({{"B01.065.001", "{UET=0.1}"}, {"B01.065.002", "{UET=0.2}"}})(h);
  // In binary floating point 0.1 + 0.2 is not equal to 0.3, so a plain comparison of doubles would
  // raise a code here. Neither service names a quantity, and each counts once.
  ASSERT_TRUE(h.run({RecordBuilder(1, 55, "202405").set("PLACE", 7).set("MEDUS_ID", "B01.065.001_B01.065.002").set("UET", 0.3)}).ok());
  EXPECT_TRUE(h.mek_codes().empty()) << h.list(1);
}

TEST(ServiceListChecks, HospitalLists) {
  // Specialty 310 must match the one passed to setup, or its tags would not reach the record.
  auto list = [](const char* l) { return [=](RecordBuilder& b) { b.set("MEDUS_ID", l).set("COD_SPEC", 310); }; };
  // A service without "~" has quantity 1, which is why the second case passes. Naming one code
  // twice is an error even when the quantities differ.
  run_cases({
      {"voice prosthesis of quantity 2", 2, "202405", list("A16.08.001~2"), {680},
       setup({{"A16.08.001", "{VOICE=1}"}}, 310, "{VOICE=1}")},
      {"voice prosthesis of quantity 1", 2, "202405", list("A16.08.001"), {}, setup({{"A16.08.001", "{VOICE=1}"}}, 310, "{VOICE=1}")},
      {"rehabilitation without its service", 2, "202405", list("A16.08.001"), {802, 681},
       setup({{"A16.08.001", "{VOICE=1}"}}, 310, "{REABIL=1}")},
      {"repeated service", 2, "202405", list("A16.08.001~2_A16.08.001"), {230},
       setup({{"A16.08.001", ""}}, 310, "")},
  });
}

TEST(ServiceListChecks, ThrombolysisTeam) {
  // The second code is the first without its last part: a parent code does not stand for its child
  // and gives 774.
  for (auto [list, codes] : {std::pair{"A11.12.003.002", std::vector<int>{}}, std::pair{"A11.12.003", std::vector<int>{774}}}) {
    LoopHarness h(4, 55, "202405");
    ASSERT_TRUE(h.run({RecordBuilder(4, 55, "202405").set("MEDUS_ID", list)}).ok());
    ASSERT_TRUE(h.src->go_to(1).ok());
    h.ctx.record = {};
    RecordView rec(*h.src);
    LoopState loop;
    // The branch is set by hand because the fresh loop state was not filled by a pass over the
    // record.
    loop.service_branch = LoopState::ServiceBranch::kThrombolysis;
    CheckArgs a{h.ctx, rec, h.ref, loop, stod("20240601")};
    ASSERT_TRUE(PMEDUS_ID4(a).ok());
    std::vector<int> got;
    for (const AERRELEM& e : h.ctx.record.AERR) got.push_back(e.code);
    EXPECT_EQ(got, codes) << list;
  }
}

TEST(ServiceListChecks, DispensaryLists) {
  auto final_record = [](const char* list) {
    return [=](RecordBuilder& b) {
      b.set("DISP_TYP", 10).set("DISP_SPEC", 330).set("COD_SPEC", 330).set("ISHOD", 6).set("DISP_LEVEL", 1).set("PR_D_N", 3).set("C_ZAB", 0);
      b.set("GUID2", std::string(testkit::kOwnGuid));
      b.set("RSLT", 75).set("P_CEL", "").set("IDSP", 25).set("VIDPOM", 13).set("MEDUS_ID", list);
    };
  };
  const std::vector<std::pair<S, S>> services{{"B04.026.001", ""}, {"B04.026.002", ""}, {"B04.026.003", ""}};
  auto kind1 = [&](LoopHarness& h) {
    // MEDUS asks for exactly one of the listed services: two give 2052 and none gives 2072.
    setup(services, 330, "{MEDUS=B04.026.001,B04.026.002}")(h);
    h.ctx.file.LMASTER = true;
  };
  auto kind2 = [&](LoopHarness& h) {
    // MEDUS2 asks for the whole list and nothing else, so a missing service and an extra one both
    // give 2053.
    setup(services, 330, "{MEDUS2=B04.026.001,B04.026.002}")(h);
    h.ctx.file.LMASTER = true;
  };
  run_cases({
      {"kind 1, one listed service", 1, "202405", final_record("B04.026.001"), {}, kind1},
      {"kind 1, two listed services", 1, "202405", final_record("B04.026.001_B04.026.002"), {2052}, kind1},
      {"kind 1, no service", 1, "202405", final_record(""), {2072}, kind1},
      {"kind 2, both services", 1, "202405", final_record("B04.026.001_B04.026.002"), {}, kind2},
      {"kind 2, one missing", 1, "202405", final_record("B04.026.001"), {2053}, kind2},
      {"kind 2, an unlisted service", 1, "202405", final_record("B04.026.001_B04.026.002_B04.026.003"), {2053}, kind2},
  });
}

// Each test of a stay's, a high-tech stay's and a dispensary record's list
// with the code it gives, one routine on one record of the hospital file.
TEST(ServiceListChecks, EveryListTestHasItsCode) {
  using Branch = LoopState::ServiceBranch;
  // A stay of the specialty tags and the list, over the catalogue.
  auto stay = [](S specialty_tags, S list, std::vector<std::pair<S, S>> services, int detail = 0) {
    // The specialty tags and the list go straight into the record state, so no specialty has to be
    // in the reference data and the MEDUS_ID field is not touched. The end date must lie within
    // the catalogue's validity, which starts in 2010.
    return [=](CheckArgs& a) {
      a.ref.USLUGI = catalogue(services);
      a.loop.service_branch = Branch::kHospital;
      a.loop.detail = detail;
      a.ctx.record.CPARAM_EX = specialty_tags;
      a.ctx.record.CMEDUS_IDSRC = list;
      a.ctx.record.CYM2 = "202405";
      a.ctx.record.DDATE_END = stod("20240510");
    };
  };
  // A service without tags, so the code expected of a stay using it comes from the specialty, the
  // record or the detail.
  const std::pair<S, S> plain{"A16.30.099", ""};
  auto over_base = [](int v) { return [v](RecordBuilder& b) { b.set("OVER_BASE", v); }; };
  auto model = [](int v) { return [v](RecordBuilder& b) { b.set("MODEL_ID", v); }; };
  // Several rows are mirror images. A service tagged DIAL outside dialysis gives 803, while a
  // record of detail 3 whose service lacks the tag gives 801. The last two IVF rows differ in
  // MEDUS2 alone: with that list the code is 1659, without it 1957.
  run_probes({
      {"IVF transfer service", PMEDUS_ID1, 2, {}, stay("", "A16.30.101", {{"A16.30.101", "{EKO=1}"}}), {{609, ""}}},
      {"IVF service", PMEDUS_ID1, 2, {}, stay("", "A16.30.102", {{"A16.30.102", "{IVF=1}"}}), {{1661, ""}}},
      {"dialysis service outside dialysis", PMEDUS_ID1, 2, {}, stay("", "A16.30.104", {{"A16.30.104", "{DIAL=1}"}}),
       {{803, ""}}},
      {"rehabilitation service", PMEDUS_ID1, 2, {}, stay("", "A16.30.105", {{"A16.30.105", "{REABIL=1}"}}), {{804, ""}}},
      {"port system twice", PMEDUS_ID1, 2, {}, stay("", "A16.30.106~2", {{"A16.30.106", "{PORT=1}"}}), {{1403, ""}}},
      {"reanimation service outside reanimation", PMEDUS_ID1, 2, {}, stay("", "A16.30.107", {{"A16.30.107", "{REAN2=1}"}}),
       {{1550, ""}}},
      {"drug administration the attributes do not name", PMEDUS_ID1, 2, {},
       stay("", "A16.30.108", {{"A16.30.108", "{DRUG_MODE=1}"}}), {{2098, ""}}},
      {"operation on a specialty without them", PMEDUS_ID1, 2, {}, stay("{A16=0}", "A16.30.099", {plain}), {{623, ""}}},
      {"dialysis record of a service without the tag", PMEDUS_ID1, 2, {}, stay("", "A16.30.099", {plain}, 3), {{801, ""}}},
      {"over-base angiography without its service", PMEDUS_ID1, 2, over_base(3), stay("", "A16.30.099", {plain}),
       {{1616, ""}}},
      {"over-base kind 9 of another service", PMEDUS_ID1, 2, over_base(9), stay("", "A16.30.099", {plain}), {{1877, ""}}},
      {"IVF stay outside its list", PMEDUS_ID1, 2, model(12),
       stay("{EKO=1}{IVF=1}{MEDUS2=A11.20.017}", "A16.30.099", {plain}), {{1659, ""}}},
      {"IVF stay of another service", PMEDUS_ID1, 2, model(12), stay("{EKO=1}{IVF=1}", "A16.30.099", {plain}),
       {{1957, ""}}},
      {"high-tech stay of a method V019 lacks", PMEDUS_ID7, 2, [](RecordBuilder& b) { b.set("MEDUS_ID", "9999"); },
       [](CheckArgs& a) {
         a.loop.service_branch = Branch::kHospital;
         a.ctx.record.LHMP = true;
       },
       {{1681, "(Medus_Id='9999')"}}},
      {"high-tech cancer stay without a method", PMEDUS_ID7, 2, {},
       [](CheckArgs& a) {
         a.loop.service_branch = Branch::kHospital;
         a.ctx.record.LHMP = true;
         a.ctx.record.LDS_ONKO = true;
         a.ctx.record.CONK_USL = "<ONK_USL><USL_TIP>1</USL_TIP></ONK_USL>";
       },
       {{1689, ""}}},
      {"dispensary record of no list with a service", PMEDUS_ID6, 1, {},
       [](CheckArgs& a) {
         // The service is put into the catalogue so that the finding is about having a service at
         // all, not about an unknown code.
         a.ref.USLUGI = catalogue({{"B04.026.001", ""}});
         a.loop.service_branch = Branch::kDispensary;
         a.loop.disp_typ = 1;
         a.ctx.record.CMEDUS_IDSRC = "B04.026.001";
         a.ctx.record.CYM2 = "202405";
         a.ctx.record.DDATE_END = stod("20240510");
       },
       {{2051, ""}}},
  });
}

}  // namespace
}  // namespace lorgis::import
