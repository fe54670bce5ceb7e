/*
 * Runs the rules on dialysis and IVF procedure counts, on the ties between a dialysis case, its
 * services and its hospital bed, and on the additional tariff. A probe pairs a check function with
 * a builder that fills the record and a setter that gives CheckArgs the state the import loop
 * would derive, then names the expected codes and details. Setters are layered: derived() adds the
 * specialties and looks one up, and the others call it first and then add to its state or
 * overwrite it. Extra records in a probe follow the probed one as its services.
 */
#include <gtest/gtest.h>

#include "import/checks/hospital/dialysis_checks.h"
#include "import/checks/record/driver_checks.h"
#include "import/stays/stay_rows.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {
namespace {

using testkit::guid;
using testkit::Probe;
using testkit::RecordBuilder;
using testkit::run_cases;
using testkit::run_probes;
using testkit::with;
using xbase::stod;
using xbase::Value;
using S = std::string;

// Specialties: 300 haemodialysis case, 301 its service, 302 a service of
// the other dialysis kind, 303 home haemodialysis services, 310 IVF.
void specialties(CheckArgs& a) {
  // These rows join the kit's own reference data, which supplies specialties 27 and 49 to later
  // tests. The DETAIL and DIAL values written by dated() mirror these tags, so a change here needs
  // the same change there.
  testkit::add_specialty(a.ref, 300, "{DIAL=1}");
  testkit::add_specialty(a.ref, 301, "{DIAL=1}{DETAIL=3}");
  testkit::add_specialty(a.ref, 302, "{DIAL=2}{DETAIL=3}");
  testkit::add_specialty(a.ref, 303, "{DIAL=1}{DETAIL=3}{USL=A18.05.011.001}");
  testkit::add_specialty(a.ref, 310, "{EKO=1}");
}

// What the loop derives for a record of the specialty, its case ending on its DATE_END.
auto derived(int specialty) {
  return [specialty](CheckArgs& a) {
    specialties(a);
    // The key is the code right-aligned in four characters, 300 becoming " 300". The rows must
    // have been added first, or there is nothing to find.
    a.loop.doc = a.ref.DOC.find(xbase::str(specialty, 4, 0));
    a.ctx.record.CPARAM_EX = S(xbase::alltrim(a.loop.doc.raw("PARAM_EX")));
    // The tag is matched without its value, so both DIAL=1 and DIAL=2 set LDIAL, while 310, tagged
    // EKO alone, leaves it false. CPARAM_EX has to be filled before this line.
    a.ctx.record.LDIAL = has_tag(a.ctx.record.CPARAM_EX, "{DIAL=");
    a.ctx.record.DDATE_END = a.rec.date("DATE_END");
    a.loop.period_usable = true;
  };
}

// A record of the specialty from `beg` to `end` with `procedures`.
auto dated(int specialty, const char* beg, const char* end, int procedures, int usl_ok, const char* purpose, int place) {
  return [=](RecordBuilder& b) {
    // The lambda keeps the pointers beg, end and purpose, not copies of their text, so callers
    // must pass strings that outlive it, such as the literals used here.
    b.set("COD_SPEC", Value(specialty)).set("USL_OK", Value(usl_ok)).set("PURPOSE", Value(text::from_utf8(purpose))).set("PLACE", Value(place));
    b.set("DATE_BEG", Value(stod(beg))).set("DATE_END", Value(stod(end))).set("BED_DAY", Value(procedures));
    // DETAIL is 0 for 300 and 310 and 3 for the services. DIAL is 2 for 302, 0 for 310 and 1
    // otherwise, so 303 gets DETAIL 3 and DIAL 1.
    b.set("DETAIL", Value(specialty == 300 || specialty == 310 ? 0 : 3)).set("DIAL", Value(specialty == 302 ? 2 : specialty == 310 ? 0 : 1));
  };
}

// A round-the-clock haemodialysis service of 10 days.
auto bed_service(int procedures) { return dated(301, "20240501", "20240510", procedures, 1, "К", 5); }
// An outpatient haemodialysis service (place 1).
auto outpatient(const char* beg, const char* end, int procedures) { return dated(301, beg, end, procedures, 3, "Л", 1); }

// Limits are probed on both sides. A 10-day bed passes with 6 and fails with 7, while an
// outpatient case of the same length passes with 10, one a day, and fails with 11. A 31-day month
// already fails at 15, under another code. For the other dialysis kind the count must equal the
// days with both ends included: 1 to 5 May is 5, so 4 is reported. On a visit -2 is reported just
// as 3 is, so a test for positive counts would not do there.
TEST(Dialysis, ProcedureCounts) {
  run_probes({
      {"24-hour bed of 10 days, 6 procedures", PCHBED_DAY, 2, bed_service(6), derived(301), {}},
      {"24-hour bed of 10 days, 7 procedures", PCHBED_DAY, 2, bed_service(7), derived(301), {{624, "  6 (Bed_Day=7)"}}},
      {"no procedures", PCHBED_DAY, 2, bed_service(0), derived(301), {{29, ""}}},
      {"31-day month, 14 procedures", PCHBED_DAY, 1, outpatient("20240501", "20240531", 14), derived(301), {}},
      {"31-day month, 15 procedures", PCHBED_DAY, 1, outpatient("20240501", "20240531", 15), derived(301),
       {{604, "(Bed_Day=15)"}}},
      {"outpatient case of 10 days, 11 procedures", PCHBED_DAY, 1, outpatient("20240501", "20240510", 11), derived(301),
       {{1083, " 10 (Bed_Day=11)"}}},
      {"outpatient case of 10 days, 10 procedures", PCHBED_DAY, 1, outpatient("20240501", "20240510", 10), derived(301), {}},
      {"other dialysis, count of the stay", PCHBED_DAY, 1, dated(302, "20240501", "20240505", 5, 3, "Л", 1), derived(302), {}},
      {"other dialysis, count beside the stay", PCHBED_DAY, 1, dated(302, "20240501", "20240505", 4, 3, "Л", 1),
       derived(302), {{603, "(Bed_Day=4)"}}},
      {"IVF of one day, two procedures", PCHBED_DAY, 1,
       [](RecordBuilder& b) { dated(310, "20240501", "20240501", 2, 2, "Д", 6)(b); b.set("BED_STAT", Value(1)); },
       derived(310), {{648, "(Bed_Stat =1, Bed_Day=2)"}}},
      {"IVF of three days, two procedures", PCHBED_DAY, 1,
       [](RecordBuilder& b) { dated(310, "20240501", "20240503", 2, 2, "Д", 6)(b); b.set("BED_STAT", Value(3)); },
       derived(310), {}},
      {"IVF without procedures", PCHBED_DAY, 1, dated(310, "20240501", "20240503", 0, 2, "Д", 6), derived(310), {{29, ""}}},
      {"a visit with procedures", PCHBED_DAY, 1, with({{"BED_DAY", Value(3)}}), derived(27), {{809, ": Bed_Day=3"}}},
      {"a negative count on a visit", PCHBED_DAY, 1, with({{"BED_DAY", Value(-2)}}), derived(27), {{809, ": Bed_Day=-2"}}},
      {"a bed of an old payment model", PCHBED_DAY, 2, with({{"BED_DAY", Value(3)}, {"MODEL_ID", Value(5)}}), derived(27), {}},
  });
}

// Twelve procedures in 10 days are twice the limit of 6. The runs differ by one month in period
// and dates, which pins the change of rule between 202410 and 202411.
TEST(Dialysis, HomeDialysisKeepsItsOwnCountFromNovember2024) {
  auto home = [](RecordBuilder& b) { dated(303, "20241101", "20241110", 12, 1, "К", 5)(b); };
  run_probes({{"home haemodialysis", PCHBED_DAY, 2, home, derived(303), {}}}, "202411");
  run_probes({{"home haemodialysis before", PCHBED_DAY, 2,
               [](RecordBuilder& b) { dated(303, "20241001", "20241010", 12, 1, "К", 5)(b); }, derived(303),
               {{624, "  6 (Bed_Day=12)"}}}},
             "202410");
}

// An exemption covers the exact counts it lists and does not raise the limit: 7 procedures pass
// when 7 and 8 are listed, but with 8 alone they still give 624, although 7 is the smaller number.
TEST(Dialysis, ExemptionListOfTheDayLimit) {
  auto listed = [](std::vector<int> counts) {
    // The counts are captured by value because the setter runs after listed() has returned. The
    // row is made for period 202405, МО 55 and specialty 301, those of the probed service.
    return [counts](CheckArgs& a) {
      derived(301)(a);
      a.ref.dial_exempt.push_back({"202405", 55, 301, "1234567", counts});
    };
  };
  run_probes({
      {"listed with its count", PCHBED_DAY, 2, bed_service(7), listed({7, 8}), {}},
      {"listed with other counts", PCHBED_DAY, 2, bed_service(7), listed({8}), {{624, ""}}},
      {"not listed", PCHBED_DAY, 2, bed_service(7), derived(301), {{624, ""}}},
  });
}

// A place-1 haemodialysis case "C" of 10 days, its services following it.
void dialysis_case(RecordBuilder& b) {
  dated(300, "20240501", "20240510", 6, 3, "Л", 1)(b);
  // On the case GUID1 and GUID2 are equal; a service points to it by carrying the same GUID2.
  b.set("GUID1", Value(guid("C"))).set("GUID2", Value(guid("C"))).set("DATE_POST", Value(stod("20240501")));
  b.set("DATE_VIPIS", Value(stod("20240510")));
}
RecordBuilder service(const char* beg, const char* end, int procedures, int specialty = 301) {
  RecordBuilder b(1, 55, "202405");
  outpatient(beg, end, procedures)(b);
  b.set("COD_SPEC", Value(specialty)).set("GUID2", Value(guid("C")));
  // These are the treatment dates of the whole case, not the days of this service, so they have to
  // agree with dialysis_case().
  b.set("DATE_POST", Value(stod("20240501"))).set("DATE_VIPIS", Value(stod("20240510")));
  return b;
}

Status services_and_counts(CheckArgs& a) {
  // Both checks share one CheckArgs, so PCHBED_DAY works on the state PDEFUSLDIAL leaves behind,
  // and a probe's expected codes are those of the pair together.
  LORGIS_TRY(PDEFUSLDIAL(a));
  return PCHBED_DAY(a);
}

TEST(Dialysis, CaseAgainstItsServices) {
  // The baseline is 3 and 3 procedures, adding up to the 6 of the case. The vector is const, but
  // auto drops that, so the variants below are modifiable copies that leave the baseline as it is.
  const std::vector<RecordBuilder> two{service("20240501", "20240505", 3), service("20240506", "20240510", 3)};
  auto other_doctor = two;
  for (RecordBuilder& b : other_doctor) b.set("IDDOCT", Value("s99999999999"));
  auto early = two;
  // One day before the case begins. The probed case is record 1, so this service is named # 2 in
  // the message, and the late one below, at index 1, is named # 3.
  early[0].set("DATE_BEG", Value(stod("20240430")));
  auto late = two;
  late[1].set("DATE_END", Value(stod("20240511")));
  auto other_history = two;
  other_history[1].set("NHISTORY", Value("999/1"));
  auto child = two;
  // Specialty 49 takes this record out of the services, leaving a sum of 3 against 6. That is 881,
  // a wrong sum, and not 880, which is for a case with no services.
  child[0].set("COD_SPEC", Value(49));
  auto treated_0205_0905 = two;
  // The services get the treatment dates of the altered case, so both sides agree and the two
  // codes come from the case's own dates: 02.05 against DATE_BEG 01.05, and 09.05 against DATE_END
  // 10.05.
  for (RecordBuilder& b : treated_0205_0905) b.set("DATE_POST", Value(stod("20240502"))).set("DATE_VIPIS", Value(stod("20240509")));
  run_probes({
      {"two services summing up", services_and_counts, 1, dialysis_case, derived(300), {}, two},
      {"a service more", services_and_counts, 1, dialysis_case, derived(300),
       {{881, S("(на записи по случаю Bed_Day=6, сумма значений полей Bed_Day на записях по услугам диализа - 9)"_cp)}},
       {two[0], two[1], service("20240505", "20240505", 3)}},
      {"no services", services_and_counts, 1, dialysis_case, derived(300), {{880, ""}}},
      {"no service of the case's doctor", services_and_counts, 1, dialysis_case, derived(300), {{1376, ""}}, other_doctor},
      {"a service begun before the case", services_and_counts, 1, dialysis_case, derived(300),
       {{884, S("Дата нач./леч. на записи по услуге диализа  (# 2 "_cp) + guid("G202405-2") + ") 30.04.2024"}}, early},
      {"a service ended after the case", services_and_counts, 1, dialysis_case, derived(300),
       {{885, S("Дата оконч./леч. на записи по услуге диализа  (# 3 "_cp) + guid("G202405-3") + ") 11.05.2024"}}, late},
      {"a service of another history", services_and_counts, 1, dialysis_case, derived(300), {{877, ""}}, other_history},
      {"a record of no dialysis specialty is no service", services_and_counts, 1, dialysis_case, derived(300),
       {{881, ""}}, child},
      {"case dates beside the treatment dates", services_and_counts, 1,
       [](RecordBuilder& b) {
         dialysis_case(b);
         b.set("DATE_POST", Value(stod("20240502"))).set("DATE_VIPIS", Value(stod("20240509")));
       },
       derived(300), {{1169, "(DATE_POST=02.05.2024, DATE_BEG=01.05.2024)"}, {1171, "DATE_VIPIS=09.05.2024, DATE_END=10.05.2024)"}},
       treated_0205_0905},
      {"a case over two months", services_and_counts, 1,
       [](RecordBuilder& b) {
         dialysis_case(b);
         // DATE_POST stays at 1 May, so this start on 30 April brings 1169 for the differing dates
         // besides 622 for the second month.
         b.set("DATE_BEG", Value(stod("20240430")));
       },
       derived(300), {{1169, ""}, {622, ""}}, two},
  });
}

// The visit-date rules of polyclinic records leave place-1 dialysis alone:
// the case record as well as its services span their days without a visit
// date.
TEST(Dialysis, Place1CaseAndServicesStandOutsideTheVisitDateRules) {
  // An empty Date means no visit date. Both builders below apply it last, so nothing set earlier
  // can override it.
  auto undated = [](RecordBuilder& b) { b.set("VISIT_DATE", Value(xbase::Date())); };
  auto dated_visit = [](RecordBuilder& b) {
    b.set("DATE_POST", Value(stod("20240501"))).set("VISIT_DATE", Value(stod("20240502")));
    b.set("DATE_VIPIS", Value(stod("20240502")));
  };
  auto case_record = [undated](RecordBuilder& b) { dialysis_case(b), undated(b); };
  auto service_record = [undated](RecordBuilder& b) { outpatient("20240501", "20240505", 3)(b), undated(b); };
  // The records keep their May 2024 dates in both passes; the period handed to run_probes is what
  // varies.
  for (const char* period : {"202306", "202405"}) {
    SCOPED_TRACE(period);
    run_probes({{"the case", check_visit_dates, 1, case_record, derived(300), {}},
                {"a service", check_visit_dates, 1, service_record, derived(301), {}}},
               period);
  }
  // This is the counterpart of the silent probes: an ordinary visit admitted on 1 May with a visit
  // date of 2 May does get 1527, so the rules are active in 202306.
  run_probes({{"a visit admitted before its visit date", check_visit_dates, 1, dated_visit, derived(27), {{1527, ""}}}},
             "202306");
}

// A hospital dialysis bed of 10 days (the probe's record, GUID1 of the kit)
// and the services the stay history gathered for it.
TEST(Dialysis, BedAgainstTheServicesOfItsStay) {
  const S bed = guid("G202405-1");
  auto gathered = [bed](std::vector<std::pair<double, const char*>> services) {
    return [=](CheckArgs& a) {
      derived(300)(a);
      for (auto [count, doctor] : services) {
        DialysisRow d;
        d.case_guid = bed;
        d.bed_day = count;
        d.iddoct = doctor;
        a.ctx.record.AUSLDIAL.push_back(d);
      }
    };
  };
  auto dialysis_bed = dated(300, "20240501", "20240510", 5, 1, "К", 5);
  // The bed states 5 procedures: 2 and 3 pass, 2 alone gives 833. One service by the bed's doctor
  // is enough, as the passing probe has a second row by "s1". When "s1" did all 5, the sum fits
  // and 1397 remains.
  run_probes({
      {"services summing up", PCHBED_DAY, 2, dialysis_bed, gathered({{2, "s11223344595"}, {3, "s1"}}), {}},
      {"no services", PCHBED_DAY, 2, dialysis_bed, gathered({}), {{844, ""}}},
      {"services of another sum", PCHBED_DAY, 2, dialysis_bed, gathered({{2, "s11223344595"}}),
       {{833, S("(на койке Bed_Day=5, сумма значений полей Bed_Day на записях по услугам диализа - 2)"_cp)}}},
      {"no service of the bed's doctor", PCHBED_DAY, 2, dialysis_bed, gathered({{5, "s1"}}), {{1397, ""}}},
  });
}

// A hospital haemodialysis service of 1 to 10 May done on the bed named
// "BED" of its stay, whose dates and age group the stay history gives.
auto on_bed(const char* bed_beg, const char* bed_end, int bed_typed) {
  return [=](CheckArgs& a) {
    derived(301)(a);
    BedRow bed;
    bed.guid1 = guid("BED");
    // The value is 0 for an adult bed, 1 for a child bed and -1 when the bed's specialty is
    // unknown.
    bed.typed = bed_typed;
    bed.date_beg = stod(bed_beg);
    bed.date_end = stod(bed_end);
    a.ctx.record.AHISTORY.bed_rows.push_back(bed);
  };
}
auto service_of_bed(const char* beg, const char* end) {
  return [=](RecordBuilder& b) {
    dated(301, beg, end, 3, 1, "К", 5)(b);
    // GUID3 ties the service to the bed row whose guid1 is the same. The treatment dates repeat
    // the service's own, so the bed is the one thing the dates can disagree with.
    b.set("GUID3", Value(guid("BED"))).set("DATE_POST", Value(stod(beg))).set("DATE_VIPIS", Value(stod(end)));
  };
}

TEST(Dialysis, ServiceWithinTheDatesOfItsBed) {
  const S starts = S("(дата нач.леч. на койке, на которой проводился диализ, "_cp);
  const S ends = S("(дата оконч.леч. на койке, на которой проводился диализ, "_cp);
  auto service = service_of_bed("20240501", "20240510");
  // Equal dates count as inside the bed. The two ends are tested separately, so a bed of 3 to 8
  // May yields both codes. If no bed row matches GUID3, there is nothing to compare and no code is
  // raised.
  run_probes({
      {"inside the bed", check_case_dates, 2, service, on_bed("20240501", "20240510", 0), {}},
      {"begun before the bed", check_case_dates, 2, service, on_bed("20240502", "20240510", 0),
       {{835, starts + "02.05.2024)"}}},
      {"ended after the bed", check_case_dates, 2, service, on_bed("20240501", "20240509", 0),
       {{836, ends + "09.05.2024)"}}},
      {"both", check_case_dates, 2, service, on_bed("20240503", "20240508", 0),
       {{835, starts + "03.05.2024)"}, {836, ends + "08.05.2024)"}}},
      {"no bed of its GUID3 in the stay", check_case_dates, 2,
       [&](RecordBuilder& b) { service(b); b.set("GUID3", Value(guid("OTHER"))); },
       on_bed("20240503", "20240508", 0), {}},
  });
}

TEST(Dialysis, ServiceBefore202308OfTheAgeGroupOfItsBed) {
  const S detail = S("(на записи по услуге диализа - 'взр', на койке, на которой она выполнялась - 'дет')"_cp);
  auto service = service_of_bed("20230701", "20230710");
  // An unknown age group is not taken for a mismatch. The second run repeats the adult service on
  // a child bed in 202308 and expects silence, which fixes the month where the rule ends.
  run_probes({{"an adult service on a child bed", check_dialysis_bed_age, 2, service,
               on_bed("20230701", "20230710", 1), {{1185, detail}}},
              {"an adult service on an adult bed", check_dialysis_bed_age, 2, service,
               on_bed("20230701", "20230710", 0), {}},
              {"a bed whose specialty is unknown", check_dialysis_bed_age, 2, service,
               on_bed("20230701", "20230710", -1), {}}},
             "202307");
  run_probes({{"from August 2023", check_dialysis_bed_age, 2, service_of_bed("20230801", "20230810"),
               on_bed("20230801", "20230810", 1), {}}},
             "202308");
}

// A patient of 17 when the bed began and of 18 on the service's own first
// day: a child specialty's service is aged at its bed's start.
TEST(Dialysis, HospitalServiceIsAgedAtTheStartOfItsBed) {
  auto child_service = [](const char* bed_beg) {
    return [bed_beg](CheckArgs& a) {
      // This call comes first because it runs derived(301), which would put the adult specialty
      // back. The lines after it swap in row 49 and its tags, while LDIAL stays as 301 set it.
      on_bed(bed_beg, "20240510", 1)(a);
      a.loop.doc = a.ref.DOC.find(xbase::str(49, 4, 0));
      a.ctx.record.CPARAM_EX = S(xbase::alltrim(a.loop.doc.raw("PARAM_EX")));
    };
  };
  auto service = [](RecordBuilder& b) {
    service_of_bed("20240501", "20240510")(b);
    b.set("DATE", Value(stod("20060415")));
  };
  // Born on 15.04.2006, the patient turns 18 on 15.04.2024: 17 on a bed begun on 1 April, 18 on
  // one begun on 20 April. The service starts on 1 May in both, so the bed's start decides.
  run_probes({{"bed begun at 17", check_ages, 2, service, child_service("20240401"), {}},
              {"bed begun at 18", check_ages, 2, service, child_service("20240420"), {{2016, ""}}}});
}

TEST(Dialysis, ServicesBeforeAugust2023ShareTheCaseAgeGroup) {
  // The case's specialty row is the kit's child specialty 49; its services are adult ones.
  auto child_case = [](CheckArgs& a) {
    derived(300)(a);
    // Replaced after derived(), so the tags and LDIAL stay those of 300: still a dialysis case,
    // but with a specialty row of the child group.
    a.loop.doc = a.ref.DOC.find(xbase::str(49, 4, 0));
  };
  auto july = [](const char* period) {
    return [period](RecordBuilder& b) {
      dated(300, "20230701", "20230710", 3, 3, "Л", 1)(b);
      b.set("GUID1", Value(guid("C"))).set("GUID2", Value(guid("C")));
      b.set("DATE_POST", Value(stod("20230701"))).set("DATE_VIPIS", Value(stod("20230710")));
      (void)period;
    };
  };
  auto adult_service = [](const char* period) {
    // The period shows up in the GUID the message quotes, G202307-2. The dates stay in July in
    // both runs, so the period alone switches the rule off.
    RecordBuilder b(1, 55, period);
    outpatient("20230701", "20230710", 3)(b);
    b.set("GUID2", Value(guid("C"))).set("DATE_POST", Value(stod("20230701"))).set("DATE_VIPIS", Value(stod("20230710")));
    return b;
  };
  run_probes({{"an adult service of a child case", PDEFUSLDIAL, 1, july("202307"), child_case,
               {{883, S("на записи по услуге диализа  (# 2 "_cp) + guid("G202307-2") + S(") - 'взр'"_cp)}},
               {adult_service("202307")}}},
             "202307");
  run_probes({{"from August 2023", PDEFUSLDIAL, 1, july("202308"), child_case, {}, {adult_service("202308")}}}, "202308");
}

// The additional tariff: DTAR gives МО 55 and specialty 301 20.00 from
// 01.01.2024 and 25.00 from 15.06.2024.
void tariffs(CheckArgs& a) {
  derived(301)(a);
  const std::vector<std::string> fields{"COD_LPU", "COD_SPEC", "TARIF", "DATE_TAR", "DATE_END"};
  std::vector<std::vector<Value>> rows{{Value(55), Value(301), Value(20.0), Value(stod("20240101")), Value(stod("20240614"))},
                                       {Value(55), Value(301), Value(25.0), Value(stod("20240615")), Value(xbase::Date())}};
  // A key is МО in four characters, specialty in four and the start date, listed in the order of
  // the rows; 8 is the width in front of the date. The empty end date leaves the second row open,
  // so a case of 10.07.2024 finds 25.00.
  a.ref.DTAR = DatedCopy(TableCopy(fields, rows, {"  55 30120240101", "  55 30120240615"}), 8,
                         app::DatedSpec{"DATE_TAR", "DATE_END", app::Window::kDay});
}

TEST(Dialysis, AdditionalTariff) {
  auto stated = [](const char* end, double tarif_dop) {
    return [=](RecordBuilder& b) {
      outpatient(end, end, 1)(b);
      // Zero leaves the field untouched, which is how the probes without a stated tariff are made.
      if (tarif_dop != 0) b.set("TARIF_DOP", Value(tarif_dop));
    };
  };
  // A missing tariff is an error just when a row applies: 1648 in May, nothing on 10 June. LMTR
  // gives 1424 even though the stated 20.00 matches the table.
  run_probes({
      {"the tariff of the month", PDOPTARIF, 1, stated("20240510", 20), tariffs, {}},
      {"another tariff", PDOPTARIF, 1, stated("20240510", 21.5), tariffs, {{652, S("(TARIF_DOP=21.50, д.б. 20.00)"_cp)}}},
      {"no tariff stated", PDOPTARIF, 1, stated("20240510", 0), tariffs, {{1648, ""}}},
      // The row of the 15th hides the row before it for the whole month.
      {"a row from the 15th, the case ending on the 10th", PDOPTARIF, 1, stated("20240610", 20), tariffs,
       {{1649, "(TARIF_DOP=20.00)"}}},
      {"no row, no tariff stated", PDOPTARIF, 1, stated("20240610", 0), tariffs, {}},
      {"the later row", PDOPTARIF, 1, stated("20240710", 25), tariffs, {}},
      {"a service of another МО's file", PDOPTARIF, 1, stated("20240510", 20),
       [](CheckArgs& a) { tariffs(a); a.ctx.run.LMTR = true; }, {{1424, ""}}},
      {"a tariff on a visit", PDOPTARIF, 1, with({{"TARIF_DOP", Value(20.0)}}), derived(27), {{1424, "(TARIF_DOP=20.00)"}}},
  });
}

TEST(Dialysis, CountsInTheLoop) {
  // These go through run_cases with no setter, so the codes must come out of state the run derives
  // for itself.
  run_cases({
      {"a visit with procedures", 1, "202405", with({{"BED_DAY", Value(2)}}), {809}},
      {"a bed with procedures", 2, "202405", with({{"BED_DAY", Value(2)}}), {809}},
      {"a visit with an additional tariff", 1, "202405", with({{"TARIF_DOP", Value(12.5)}}), {1424}},
  });
}

}  // namespace
}  // namespace lorgis::import
