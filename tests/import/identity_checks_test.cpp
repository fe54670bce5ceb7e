/*
 * Tests patient identity by sending records through the record loop and comparing the error codes
 * with an expected list. A case starts from a faultless record of a man and changes a few fields;
 * helpers turn it into a woman or into a newborn with a representative. Because the whole loop
 * runs, one change can raise codes from several checks, and a case may set a second field just to
 * keep another check quiet. Detail texts are read from AERR after a run of one record, and one
 * test calls check functions directly on a context it prepares.
 */
#include <gtest/gtest.h>

#include "import/checks/patient/identity_checks.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::import {
namespace {

using testkit::GroupCase;
using testkit::LoopHarness;
using testkit::RecordBuilder;
using testkit::run_cases;
using xbase::stod;
using xbase::Value;
using S = std::string;

Value cp(std::string_view v) { return Value(S(v)); }

// A woman's names.
void woman(RecordBuilder& b) {
  // The names change together with SEX, because endings are compared with it: a man's patronymic
  // left on this record would give 39.
  b.set("SEX", 0).set("FAMILY", cp("ИВАНОВА"_cp)).set("NAME", cp("АННА"_cp)).set("FATHER", cp("ИВАНОВНА"_cp));
}

// A boy born 01.04.2024 treated in May 2024 with his mother as representative.
void newborn(RecordBuilder& b) {
  // The empty names raise no code here because a representative is given. On a record without one,
  // an empty surname gives 509 and an empty patronymic 254. SEX is not touched, as the base record
  // is already male.
  b.set("FAMILY", "").set("NAME", "").set("FATHER", "").set("DATE", stod("20240401"));
  b.set("FAM_P", cp("ПЕТРОВА"_cp)).set("IM_P", cp("АННА"_cp)).set("OT_P", cp("СЕРГЕЕВНА"_cp));
  // NOVOR 10104241 reads as 1 for a boy, 010424 for the birth date 01.04.2024 and 1 for the
  // child's number, so it must be kept in step with SEX and DATE.
  b.set("SEX_P", 0).set("DATE_P", stod("19950612")).set("NOVOR", "10104241").set("COD_SPEC", 49);
}

TEST(IdentityChecks, NameCodesOfPatientAndRepresentative) {
  const NameCodes& p = name_codes(false);
  const NameCodes& r = name_codes(true);
  // One flag picks the set of six codes, false for the patient and true for the representative.
  // The cases below meet the same numbers: a surname in Latin letters gives 35 for the patient and
  // 205 for the representative.
  EXPECT_EQ((std::vector<int>{p.surname, p.surname_sex, p.no_name, p.name, p.patronymic, p.patronymic_sex}),
            (std::vector<int>{35, 1465, 36, 37, 38, 39}));
  EXPECT_EQ((std::vector<int>{r.surname, r.surname_sex, r.no_name, r.name, r.patronymic, r.patronymic_sex}),
            (std::vector<int>{205, 1466, 206, 207, 208, 260}));
}

TEST(IdentityChecks, PatientNames) {
  // The sex rule for surnames looks at two fields: ИВАНОВСКАЯ on a man's record gives 1465
  // together with a woman's patronymic, but passes with a man's. A FIO_EXC entry must match
  // surname, name and patronymic at once, so the entry with ПЕТР leaves О'НИЛ at 35; a full match
  // silences 39 as well. An empty surname also brings 509 from the reliability check, and the row
  // without a name sets DOST 3 to account for the gap.
  run_cases({
      {"clean", 1, "202405", {}, {}},
      {"a woman", 1, "202405", woman, {}},
      {"Latin surname", 1, "202405", [](RecordBuilder& b) { b.set("FAMILY", "IVANOV"); }, {35}},
      {"surname of one letter", 1, "202405", [](RecordBuilder& b) { b.set("FAMILY", cp("И"_cp)); }, {35}},
      {"double surname", 1, "202405", [](RecordBuilder& b) { b.set("FAMILY", cp("ИВАНОВ-ПЕТРОВ"_cp)); }, {}},
      {"two dashes", 1, "202405", [](RecordBuilder& b) { b.set("FAMILY", cp("ИВАНОВ--ПЕТРОВ"_cp)); }, {35}},
      {"lower case and Ё", 1, "202405", [](RecordBuilder& b) { b.set("NAME", cp("Пётр"_cp)); }, {}},
      {"unusual surname exempt", 1, "202405", [](RecordBuilder& b) { b.set("FAMILY", cp("О'НИЛ"_cp)); }, {},
       [](LoopHarness& h) { h.ref.fio_exc.add("О'НИЛ"_cp, "ИВАН"_cp, "ИВАНОВИЧ"_cp); }},
      {"surname exempt only with the whole name", 1, "202405", [](RecordBuilder& b) { b.set("FAMILY", cp("О'НИЛ"_cp)); },
       {35}, [](LoopHarness& h) { h.ref.fio_exc.add("О'НИЛ"_cp, "ПЕТР"_cp, "ИВАНОВИЧ"_cp); }},
      {"woman's surname of a man", 1, "202405",
       [](RecordBuilder& b) { b.set("FAMILY", cp("ИВАНОВСКАЯ"_cp)).set("FATHER", cp("ИВАНОВНА"_cp)); }, {1465, 39}},
      {"woman's surname, man's patronymic", 1, "202405", [](RecordBuilder& b) { b.set("FAMILY", cp("ИВАНОВСКАЯ"_cp)); }, {}},
      {"woman's surname in FIO_EXC", 1, "202405",
       [](RecordBuilder& b) { b.set("FAMILY", cp("ИВАНОВСКАЯ"_cp)).set("FATHER", cp("ИВАНОВНА"_cp)); }, {},
       [](LoopHarness& h) { h.ref.fio_exc.add("ИВАНОВСКАЯ"_cp, "ИВАН"_cp, "ИВАНОВНА"_cp); }},
      {"no name and no surname", 1, "202405", [](RecordBuilder& b) { b.set("FAMILY", "").set("NAME", ""); }, {36, 509}},
      {"surname without name", 1, "202405", [](RecordBuilder& b) { b.set("NAME", "").set("DOST", "3"); }, {}},
      {"name with a digit", 1, "202405", [](RecordBuilder& b) { b.set("NAME", cp("ИВАН2"_cp)); }, {37}},
      {"patronymic НЕТ", 1, "202405", [](RecordBuilder& b) { b.set("FATHER", cp("нет"_cp)); }, {38}},
      {"man's patronymic of a woman", 1, "202405", [](RecordBuilder& b) { woman(b); b.set("FATHER", cp("ИВАНОВИЧ"_cp)); }, {39}},
      {"woman's patronymic of a man", 1, "202405", [](RecordBuilder& b) { b.set("FATHER", cp("ИВАНОВНА"_cp)); }, {39}},
  });
}

TEST(IdentityChecks, RepresentativeNamesSexAndNewbornCode) {
  auto with = [](std::function<void(RecordBuilder&)> change) {
    return [change](RecordBuilder& b) {
      // The newborn comes first, so the change can override what the helper has set.
      newborn(b);
      change(b);
    };
  };
  // The wrapper calls its argument without testing it, and an empty std::function would throw, so
  // the unchanged record needs a function that does nothing.
  auto none = [](RecordBuilder&) {};
  // The NOVOR rows alter one part of 10104241 at a time: 2 in front is a girl's digit (250),
  // 020424 is another date (251), 0 at the end is no child number (252). In 30204240 all three are
  // wrong and all three codes come, so one fault does not hide the next. A code of 7 characters
  // gives 249 alone. Empty names also bring 1468, because no DOST_P code accounts for them.
  run_cases({
      {"clean", 1, "202405", with(none), {}},
      {"Latin surname", 1, "202405", with([](RecordBuilder& b) { b.set("FAM_P", "PETROVA"); }), {205}},
      {"no names", 1, "202405", with([](RecordBuilder& b) { b.set("FAM_P", "").set("IM_P", ""); }), {206, 1468}},
      {"name with a digit", 1, "202405", with([](RecordBuilder& b) { b.set("IM_P", cp("АННА1"_cp)); }), {207}},
      {"patronymic НЕТ", 1, "202405", with([](RecordBuilder& b) { b.set("OT_P", cp("НЕТ"_cp)); }), {208}},
      {"man's patronymic of a woman", 1, "202405", with([](RecordBuilder& b) { b.set("OT_P", cp("СЕРГЕЕВИЧ"_cp)); }),
       {260}},
      {"woman's surname of a man", 1, "202405",
       with([](RecordBuilder& b) { b.set("SEX_P", 1).set("FAM_P", cp("ПЕТРОВСКАЯ"_cp)).set("OT_P", cp("СЕРГЕЕВНА"_cp)); }),
       {1466, 260}},
      {"representative's sex", 1, "202405", with([](RecordBuilder& b) { b.set("SEX_P", 7); }), {241}},
      {"no newborn code", 1, "202405", with([](RecordBuilder& b) { b.set("NOVOR", ""); }), {243}},
      {"newborn code of 7", 1, "202405", with([](RecordBuilder& b) { b.set("NOVOR", "1010424"); }), {249}},
      {"girl's digit for a boy", 1, "202405", with([](RecordBuilder& b) { b.set("NOVOR", "20104241"); }), {250}},
      {"other birth date", 1, "202405", with([](RecordBuilder& b) { b.set("NOVOR", "10204241"); }), {251}},
      {"child number 0", 1, "202405", with([](RecordBuilder& b) { b.set("NOVOR", "10104240"); }), {252}},
      {"every part wrong", 1, "202405", with([](RecordBuilder& b) { b.set("NOVOR", "30204240"); }), {250, 251, 252}},
  });
}

TEST(IdentityChecks, SpecialCases) {
  // Codes are joined by an underscore in rising order, so 2_1 fails although 1 and 2 are both
  // known. Code 2 and a patronymic exclude each other, and one of them must be present: neither
  // gives 254, both give 256. For a newborn the representative's patronymic counts, since the
  // patient's is empty in that row and 256 still comes. A NOVOR ending in 2, the second twin,
  // needs code 1.
  run_cases({
      {"2 before 1", 1, "202405", [](RecordBuilder& b) { b.set("OS_SLUCH", "2_1"); }, {255}},
      {"code 3", 1, "202405", [](RecordBuilder& b) { b.set("OS_SLUCH", "3"); }, {255}},
      {"1 without newborn", 1, "202405", [](RecordBuilder& b) { b.set("OS_SLUCH", "1"); }, {367}},
      {"no patronymic without 2", 1, "202405", [](RecordBuilder& b) { b.set("FATHER", ""); }, {254}},
      {"no patronymic with 2", 1, "202405", [](RecordBuilder& b) { b.set("FATHER", "").set("OS_SLUCH", "2"); }, {}},
      {"patronymic with 2", 1, "202405", [](RecordBuilder& b) { b.set("OS_SLUCH", "2"); }, {256}},
      {"second twin without 1", 1, "202405",
       [](RecordBuilder& b) { newborn(b); b.set("NOVOR", "10104242"); }, {253}},
      {"second twin with 1", 1, "202405",
       [](RecordBuilder& b) { newborn(b); b.set("NOVOR", "10104242").set("OS_SLUCH", "1"); }, {}},
      {"representative's patronymic with 2", 1, "202405",
       [](RecordBuilder& b) { newborn(b); b.set("OS_SLUCH", "2"); }, {256}},
  });
}

TEST(IdentityChecks, RepeatedSpecialCaseIsRewrittenWithANote) {
  LoopHarness h(1, 55, "202405");
  RecordBuilder b(1, 55, "202405");
  newborn(b);
  // The child number 2 makes code 1 a required one, so the repetition is the only thing wrong with
  // this record.
  b.set("NOVOR", "10104242").set("OS_SLUCH", "1_1");
  auto r = h.run({b});
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(h.mek_codes().empty()) << h.list(1);
  // The test does not rely on where the run leaves the source, so it goes back to record 1 before
  // reading the field.
  ASSERT_TRUE(h.src->go_to(1).ok());
  // Character fields are padded with blanks to their width, so the stored text is trimmed before
  // it is compared.
  EXPECT_EQ(xbase::rtrim(h.src->get("OS_SLUCH")->str()), "1");
  // The note must quote the old value, because the source itself no longer holds it.
  EXPECT_NE(h.list(3).find(S("Корректировка поля OS_SLUCH ('1_1' -> '1')"_cp)), S::npos) << h.list(3);
}

TEST(IdentityChecks, ReliabilityCodes) {
  // A DOST code must agree with the record: 1 with an empty patronymic, 2 with an empty surname, 4
  // with day 1 and 5 with January. So 4_5 passes for 01.01.1951, while 4 fails on the 7th and 5
  // fails in March. The row with code 1 also sets OS_SLUCH 2, or the missing patronymic would give
  // 254. DOST_P without a representative gives 553, and DOST beside a representative gives 554.
  run_cases({
      {"code 7", 1, "202405", [](RecordBuilder& b) { b.set("DOST", "7"); }, {508}},
      {"descending", 1, "202405", [](RecordBuilder& b) { b.set("DOST", "3_2"); }, {508}},
      {"code 1 with a patronymic", 1, "202405", [](RecordBuilder& b) { b.set("DOST", "1"); }, {509}},
      {"code 1 without a patronymic", 1, "202405",
       [](RecordBuilder& b) { b.set("DOST", "1").set("FATHER", "").set("OS_SLUCH", "2"); }, {}},
      {"code 2 with a surname", 1, "202405", [](RecordBuilder& b) { b.set("DOST", "2"); }, {509}},
      {"no surname without 2", 1, "202405", [](RecordBuilder& b) { b.set("FAMILY", ""); }, {509}},
      {"no surname with 2", 1, "202405", [](RecordBuilder& b) { b.set("FAMILY", "").set("DOST", "2"); }, {}},
      {"4 and 5 on the 1st of January", 1, "202405",
       [](RecordBuilder& b) { b.set("DOST", "4_5").set("DATE", stod("19510101")); }, {}},
      {"4 on the 7th", 1, "202405", [](RecordBuilder& b) { b.set("DOST", "4"); }, {510}},
      {"5 on the 1st of March", 1, "202405", [](RecordBuilder& b) { b.set("DOST", "5").set("DATE", stod("19510301")); },
       {510}},
      {"6 alone", 1, "202405", [](RecordBuilder& b) { b.set("DOST", "6"); }, {510}},
      {"representative's codes of the patient", 1, "202405", [](RecordBuilder& b) { b.set("DOST_P", "4"); }, {553}},
      {"patient's codes with a representative", 1, "202405", [](RecordBuilder& b) { newborn(b); b.set("DOST", "4"); },
       {554}},
      {"representative's code 8", 1, "202405", [](RecordBuilder& b) { newborn(b); b.set("DOST_P", "8"); }, {1467}},
      {"representative's code 3 with a name", 1, "202405", [](RecordBuilder& b) { newborn(b); b.set("DOST_P", "3"); },
       {1468}},
      {"representative's code 4 on the 12th", 1, "202405", [](RecordBuilder& b) { newborn(b); b.set("DOST_P", "4"); },
       {1469}},
  });
}

TEST(IdentityChecks, ReliabilityDetailsNameTheRepresentative) {
  LoopHarness h(1, 55, "202405");
  RecordBuilder b(1, 55, "202405");
  newborn(b);
  // The representative is born on 12.06.1995, and code 4 fits a date on the 1st, so 1469 is the
  // single error of the run.
  b.set("DOST_P", "4");
  ASSERT_TRUE(h.run({b}).ok());
  // ASSERT stops the test here if the list is empty, as reading its first element would then be
  // undefined.
  ASSERT_EQ(h.ctx.record.AERR.size(), 1u);
  EXPECT_EQ(h.ctx.record.AERR[0].detail,
            S("(DOST_P='4', данные представителя: ПЕТРОВА АННА СЕРГЕЕВНА, 12.06.1995, жен)"_cp));
}

TEST(IdentityChecks, DocumentTypeAndHolderAge) {
  auto passport = [](RecordBuilder& b) { b.set("DOCTYPE", "14").set("DOCSER", "45 06").set("DOCNUM", "123456"); };
  // The passport function is captured by copy, so child can call it whenever the case runs. A
  // birth on 01.01.2011 means 13 years in May 2024, one short of the age for this document.
  auto child = [passport](RecordBuilder& b) {
    passport(b);
    b.set("DATE", stod("20110101")).set("COD_SPEC", 49).set("FAMILY", cp("ИВАНОВ"_cp));
  };
  auto no_document = [](RecordBuilder& b) {
    // All five fields are cleared, because in 202304 a single one left over gives a code of its
    // own. The date takes an empty xbase::Date instead of an empty text.
    b.set("DOCTYPE", "").set("DOCSER", "").set("DOCNUM", "").set("DOCDATE", xbase::Date()).set("DOCORG", "");
  };
  // The rows without a type run in 202304, when a wholly empty document passes. Each clears one
  // more field than the row before, and the first field still filled decides the code: 262 series,
  // 263 number, 1461 date, 1462 issuer. In 202405 an empty document gives 1969 unless the policy
  // is a unified one (VPOLIC 3). The patient born on 10.05.2010 turns 14 within the billed month
  // and passes.
  run_cases({
      {"passport", 1, "202405", passport, {}},
      {"no document", 1, "202405", no_document, {1969}},
      {"no document before 202305", 1, "202304", no_document, {}},
      {"no document with a unified policy", 1, "202405",
       [no_document](RecordBuilder& b) { no_document(b); b.set("VPOLIC", 3).set("NUMBER", "5056840842123458"); }, {}},
      {"series without a type", 1, "202304", [](RecordBuilder& b) { b.set("DOCTYPE", ""); }, {262}},
      {"number without a type", 1, "202304", [](RecordBuilder& b) { b.set("DOCTYPE", "").set("DOCSER", ""); }, {263}},
      {"date without a type", 1, "202304", [](RecordBuilder& b) { b.set("DOCTYPE", "").set("DOCSER", "").set("DOCNUM", ""); },
       {1461}},
      {"issuer without a type", 1, "202304",
       [](RecordBuilder& b) { b.set("DOCTYPE", "").set("DOCSER", "").set("DOCNUM", "").set("DOCDATE", xbase::Date()); },
       {1462}},
      {"type aligned right", 1, "202405", [](RecordBuilder& b) { b.set("DOCTYPE", " 3"); }, {264}},
      {"type unknown", 1, "202405", [](RecordBuilder& b) { b.set("DOCTYPE", "77"); }, {264}},
      {"type of letters", 1, "202405", [](RecordBuilder& b) { b.set("DOCTYPE", "AB"); }, {264}},
      {"passport at 13", 1, "202405", child, {1970}},
      {"passport at 13 before 202305", 1, "202304", child, {}},
      {"passport at 14", 1, "202405", [passport](RecordBuilder& b) { passport(b); b.set("DATE", stod("20100510")).set("COD_SPEC", 49); }, {}},
      {"no date of issue", 1, "202405", [](RecordBuilder& b) { b.set("DOCDATE", xbase::Date()); }, {1971}},
      {"no issuer", 1, "202405", [](RecordBuilder& b) { b.set("DOCORG", ""); }, {1972}},
  });
}

TEST(IdentityChecks, DocumentTypeAlertTexts) {
  LoopHarness h(1, 55, "202405");
  RecordBuilder b(1, 55, "202405");
  // The leading blank is the fault: type 3 without it is accepted in the series test below. The
  // detail must show the blank, or a reader could not see what is wrong.
  b.set("DOCTYPE", " 3");
  ASSERT_TRUE(h.run({b}).ok());
  ASSERT_EQ(h.ctx.record.AERR.size(), 1u);
  EXPECT_EQ(h.ctx.record.AERR[0].detail, S(": значение в символьном поле д.б. прижато слева (DocType=' 3')"_cp));
}

TEST(IdentityChecks, SeriesAgainstTheTemplate) {
  auto doc = [](const char* type, std::string_view series, const char* number = "123456") {
    // The number has to suit the type, or a code for the number could join the list. That is why
    // rows for type 9 pass seven digits and rows for types 22 and 23 pass 1.
    return [=](RecordBuilder& b) { b.set("DOCTYPE", type).set("DOCSER", S(series)).set("DOCNUM", number); };
  };
  // A series that is too long has its own code: 45 06 7 has 7 characters against the 5 of the
  // template 99 99 and gives 265, while a wrong shape gives 267. Type 3 wants a Roman numeral, a
  // dash and two capitals, so XIA fails by its A and -АБ by the missing numeral. Type 9 takes two
  // digits or two capitals, but not one of each. Type 22 accepts Cyrillic after a Roman part, as
  // in XII-АБ; AB is no numeral, so AB-ВГ fails.
  run_cases({
      {"passport", 1, "202405", doc("14", "45 06"), {}},
      {"passport without the blank", 1, "202405", doc("14", "4506"), {267}},
      {"passport with a letter", 1, "202405", doc("14", "45 0Б"_cp), {267}},
      {"longer than the template", 1, "202405", doc("14", "45 06 7"), {265}},
      {"Roman, dash, two capitals", 1, "202405", doc("3", "XIV-АБ"_cp), {}},
      {"Roman with a wrong letter", 1, "202405", doc("3", "XIA-АБ"_cp), {267}},
      {"no Roman part", 1, "202405", doc("3", "-АБ"_cp), {267}},
      {"digits for capitals", 1, "202405", doc("3", "XIV-12"), {267}},
      {"too short from the right", 1, "202405", doc("3", "Б"_cp), {267}},
      {"two capitals", 1, "202405", doc("9 ", "АБ"_cp, "1234567"), {}},
      {"two digits", 1, "202405", doc("9 ", "12", "1234567"), {}},
      {"capital and digit", 1, "202405", doc("9 ", "А2"_cp, "1234567"), {267}},
      {"free Cyrillic", 1, "202405", doc("23", "АБ 12"_cp, "1"), {}},
      {"free Cyrillic only", 1, "202405", doc("23", "AB", "1"), {267}},
      {"free Latin", 1, "202405", doc("22", "XII-AB", "1"), {}},
      {"free with a Roman part and Cyrillic", 1, "202405", doc("22", "XII-АБ"_cp, "1"), {}},
      {"free mixed", 1, "202405", doc("22", "AB-ВГ"_cp, "1"), {267}},
      {"free double dash", 1, "202405", doc("22", "AB--CD", "1"), {267}},
  });
}

TEST(IdentityChecks, SeriesFaultTexts) {
  struct Case {
    const char* type;
    std::string_view series;
    std::string_view detail;
  } cases[] = {
      {"23", "AB",
       ": cерия может состоять из цифр, пробелов, тире, букв русского алфавита (DocType='23', DocSer='AB', "
       "шаблон серии='S')"_cp},
      {"14", "4506", " (DocType='14', DocSer='4506', шаблон серии='99 99')"_cp},
      {"9 ", "1Б"_cp,
       ": серия должна состоять из двух цифр или двух русских заглавных букв (DocType='9', DocSer='1Б', шаблон "
       "серии='ЦЦ')"_cp},
  };
  for (const Case& c : cases) {
    // A new harness for each case means an empty AERR at the start, so the single element found
    // below belongs to this case.
    LoopHarness h(1, 55, "202405");
    RecordBuilder b(1, 55, "202405");
    // Seven digits suit all three types, which keeps the series fault alone in the list.
    b.set("DOCTYPE", c.type).set("DOCSER", S(c.series)).set("DOCNUM", "1234567");
    ASSERT_TRUE(h.run({b}).ok());
    ASSERT_EQ(h.ctx.record.AERR.size(), 1u) << c.type;
    // The type is stored with a trailing blank as "9 " but has to appear as '9' in the text. The
    // template is quoted each time, and types 23 and 9 also get a sentence that explains it in
    // words.
    EXPECT_EQ(h.ctx.record.AERR[0].detail, S(c.detail)) << c.type;
  }
}

TEST(IdentityChecks, NumberAgainstTheTemplate) {
  // The default series fits type 14. Rows for type 9 pass 12 instead, so that no series code mixes
  // with the number codes.
  auto num = [](const char* type, std::string_view number, std::string_view series = "45 06") {
    return [=](RecordBuilder& b) { b.set("DOCTYPE", type).set("DOCSER", S(series)).set("DOCNUM", S(number)); };
  };
  // Type 14 takes six or seven digits: five give 270 and eight give 268. A blank has a code of its
  // own, so 123 45, six characters long, gives 269 and not 270. The same Latin number for type 9
  // passes in 202405 and gives 270 in 202302.
  run_cases({
      {"six digits", 1, "202405", num("14", "123456"), {}},
      {"seven digits", 1, "202405", num("14", "1234567"), {}},
      {"five digits", 1, "202405", num("14", "12345"), {270}},
      {"eight digits", 1, "202405", num("14", "12345678"), {268}},
      {"a blank", 1, "202405", num("14", "123 45"), {269}},
      {"a letter", 1, "202405", num("14", "12345A"), {270}},
      {"empty", 1, "202405", num("14", ""), {270}},
      {"Latin number", 1, "202405", num("9 ", "AB12345", "12"), {}},
      {"Cyrillic in a Latin number", 1, "202405", num("9 ", "АБ12345"_cp, "12"), {270}},
      {"Latin number before 202303", 1, "202302", num("9 ", "AB12345", "12"), {270}},
  });
}

TEST(IdentityChecks, InterTerritorialDateAndIssuer) {
  LoopHarness h(1, 55, "202405");
  // The run puts a record into h.src for the view below to read; the codes it may leave are not
  // examined.
  ASSERT_TRUE(h.run({RecordBuilder(1, 55, "202405")}).ok());
  ASSERT_TRUE(h.src->go_to(1).ok());
  // Clears what the run left behind, so AERR collects only the codes of the direct calls. This
  // also empties CYM2, which therefore has to be set afterwards.
  h.ctx.record = {};
  RecordView rec(*h.src);
  LoopState loop;
  // The arguments refer to h.ctx itself, so the later changes to LMTR and CYM2 reach the checks
  // through the same object.
  CheckArgs a{h.ctx, rec, h.ref, loop, stod("20240601")};
  h.ctx.record.CYM2 = "202405";
  // Local files: from 202305 an empty date or issuer is an error unless the
  // policy is a unified one.
  _CHDOCDATE(a, "123456", xbase::Date());
  _CHDOCORG(a, "123456", "");
  // Inter-territorial files: only with a number.
  h.ctx.run.LMTR = true;
  _CHDOCDATE(a, "123456", xbase::Date());
  _CHDOCORG(a, "123456", "");
  // With an empty number the same two calls must add nothing, which the list of codes below
  // confirms by going straight from 1464 to 401.
  _CHDOCDATE(a, "", xbase::Date());
  _CHDOCORG(a, "", "");
  // The document is required in inter-territorial files before 202305 too.
  h.ctx.record.CYM2 = "202301";
  _CHECKCDOC(a, "", "", "");
  std::vector<int> codes;
  for (const AERRELEM& e : h.ctx.record.AERR) codes.push_back(e.code);
  // The order is that of the calls: the local pair, the inter-territorial pair with a number, then
  // the missing document. Element 2, read next, is therefore the 1463 for the date.
  EXPECT_EQ(codes, (std::vector<int>{1971, 1972, 1463, 1464, 401}));
  EXPECT_EQ(h.ctx.record.AERR[2].detail, "(DOCNUM=123456)");
}

TEST(IdentityChecks, SocialCategory) {
  // SOC is compared as a text of three digits, so 35 gives 2209 where 035 passes. A known code can
  // still clash with the age: a birth on 01.06.2007 means 17 years in January 2025, and 035 then
  // gives 2215. In 202412 even 099 passes, because the check applies from 202501.
  run_cases({
      {"000", 1, "202501", [](RecordBuilder& b) { b.set("SOC", "000"); }, {}},
      {"035 adult", 1, "202501", [](RecordBuilder& b) { b.set("SOC", "035"); }, {}},
      {"065", 1, "202501", [](RecordBuilder& b) { b.set("SOC", "065"); }, {}},
      {"099", 1, "202501", [](RecordBuilder& b) { b.set("SOC", "099"); }, {2209}},
      {"35", 1, "202501", [](RecordBuilder& b) { b.set("SOC", "35"); }, {2209}},
      {"035 at 17", 1, "202501",
       [](RecordBuilder& b) { b.set("SOC", "035").set("DATE", stod("20070601")).set("COD_SPEC", 49).set("DET", 1); }, {2215}},
      {"before 202501", 1, "202412", [](RecordBuilder& b) { b.set("SOC", "099"); }, {}},
  });
}

}  // namespace
}  // namespace lorgis::import
