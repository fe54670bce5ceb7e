// Form 7's register: which contracts a period lists, their texts and the
// two row layouts.
#include <gtest/gtest.h>

#include "forms/form7_12/form7.h"
#include "forms_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FormsFixture;
using xbase::Value;

// Both table builders add their table to the workspace, so a test must call insurers() before it
// dereferences ws.find("SMO").
class Form7 : public FormsFixture {
 protected:
  // {МО, financing insurer, insurer, kind, population, begin year, month, end year, month}
  storage::WorkArea& contracts(const std::vector<testing::Row>& rows) {
    // The first index orders a provider's contracts by insurer, kind and population; provider 101,
    // insurer 1, kind 0 and population 0 give the key " 101  100". The second finds them by
    // financing insurer.
    return table("FNS", "FNS",
                 {{"NPPLPU", 'N', 4, 0}, {"SMOFIN", 'N', 2, 0}, {"SMO", 'N', 3, 0}, {"STAC", 'N', 1, 0},
                  {"POP", 'N', 1, 0}, {"YEARBEG", 'N', 4, 0}, {"MONTHBEG", 'N', 2, 0}, {"YEAREND", 'N', 4, 0},
                  {"MONTHEND", 'N', 2, 0}},
                 rows, {"STR(NPPLPU,4) + STR(SMO,3) + STR(STAC,1) + STR(POP,1)", "STR(NPPLPU,4) + STR(SMOFIN,2)"});
  }
  storage::WorkArea& insurers() {
    return table("SMO", "SMO",
                 {{"NPP", 'N', 2, 0}, {"NAME", 'C', 60, 0}, {"DATE_END", 'D', 8, 0}, {"PRIZN_POP", 'N', 2, 0},
                  {"PRIZN_OLD", 'L', 1, 0}, {"SMO_ASSIGN", 'N', 2, 0}, {"END_ASSIGN", 'D', 8, 0}},
                 {{Value(1), Value(text::from_utf8("Альфа"))}, {Value(2), Value(text::from_utf8("Бета"))}},
                 {"STR(NPP,2)"});
  }
  // An end year and month of 0 mean a contract without an end, which is why they are the defaults.
  static testing::Row c(int mo, int fin, int smo, int stac, int pop, int yb, int mb, int ye = 0, int me = 0) {
    return {Value(mo), Value(fin), Value(smo), Value(stac), Value(pop), Value(yb), Value(mb), Value(ye), Value(me)};
  }
  // Trailing blanks are cut and leading ones kept, so expected cells such as " 1" and "  Альфа"
  // still check right alignment and indent.
  static std::vector<std::string> cells(const reports::Row& r) {
    std::vector<std::string> out;
    for (const Value& v : r) out.push_back(text::to_utf8(std::string(xbase::rtrim(v.str()))));
    return out;
  }
};

TEST_F(Form7, ContractsValidInThePeriodListedOnce) {
  storage::WorkArea& fns = contracts({
      c(101, 1, 1, 0, 0, 2007, 1),           // open: valid in every month from its begin
      c(101, 2, 2, 1, 2, 2008, 3, 2008, 4),  // ends in April
      c(101, 0, 3, 0, 0, 2008, 1),           // no financing insurer
      c(101, 2, 5, 2, 1, 2008, 7),           // begins after the period
      c(101, 1, 6, 0, 1, 2006, 1, 2007, 12), // ended before the period
      c(102, 1, 1, 0, 0, 2008, 1),           // another МО
  });
  // Insurer 2 runs from March to April: it is listed for 1-6, gone for 5-6, and picked alone for
  // 1-3 when smofin is 2. In April both contracts are valid, and smofin 1 leaves insurer 1. A
  // smofin of 0 takes any financing insurer, but a contract that has none is still left out.
  struct Case {
    int from, to, smofin;
    std::vector<int> insurers;  // SMO of the contracts listed, in order
  } cases[] = {
      {1, 6, 0, {1, 2}},
      {5, 6, 0, {1}},
      {1, 3, 2, {2}},
      {4, 4, 1, {1}},
  };
  for (const Case& k : cases) {
    const std::uint32_t at = fns.recno();
    std::vector<ContractEntry> out;
    ASSERT_TRUE(gather_contracts(fns, 101, {2008, k.from, k.to, k.smofin}, out).ok());
    std::vector<int> got;
    for (const ContractEntry& e : out) got.push_back(e.smo);
    EXPECT_EQ(got, k.insurers) << k.from << "-" << k.to << " " << k.smofin;
    // The caller's place in the table survives the search, and order 1 is current afterwards.
    EXPECT_EQ(fns.recno(), at);
    EXPECT_EQ(fns.order(), 1);
  }
}

TEST_F(Form7, TextsWidthsAndTheRegisterByMo) {
  settings.AVIDSMP = {text::from_utf8("Группа А"), text::from_utf8("Группа Б")};
  insurers();
  // The fields run provider, financing insurer, insurer, kind, population, then begin and end.
  // Insurer 100 is no row of the SMO table; its name comes from the first entry of AVIDSMP.
  std::vector<ContractEntry> entries = {{101, 2, 0, 1, 2, 2008, 3, 2008, 4}, {101, 1, 100, 0, 0, 2007, 1},
                                        {201, 1, 1, 2, 1, 2008, 2}};
  ContractNaming naming{*lpu, {*ws.find("SMO")}, settings};
  auto texts = contract_texts(naming, entries);
  ASSERT_TRUE(texts.ok()) << texts.error().describe();
  EXPECT_EQ(text::to_utf8((*texts)[0].smo_name), "Незастрахованные");
  EXPECT_EQ(text::to_utf8((*texts)[1].smo_name), "Группа А");
  // An open contract gets four blanks for its end year, so the column keeps its width.
  EXPECT_EQ((*texts)[1].year_end, "    ");
  EXPECT_EQ(text::to_utf8((*texts)[2].territory), "Район");
  const ContractWidths w = contract_widths(*texts);
  EXPECT_EQ(w.name, 30);
  // Sixteen is the length of "Незастрахованные", the longest insurer text in these entries.
  EXPECT_EQ(w.insurer, 16);
  EXPECT_FALSE(one_mo(*texts));

  // Sorting must come before the layout, which heads a group where the territory or provider
  // changes. It also puts "Альфа" before "Бета" within provider 101, the reverse of their order in
  // `entries`.
  sort_by_mo(*texts);
  std::vector<std::vector<std::string>> rows;
  for (const reports::Row& r : FILLPRN71(*texts, w, true)) rows.push_back(cells(r));
  const std::vector<std::string> empty(8, "");
  // Headings are centred in the name width of 30: 13 signs, five letters, 12 signs. The first
  // territory heading is followed by one empty row and the second by two. Kinds 0, 1, 2 read
  // "пол-ке", "стац-ру", "МО"; populations 0, 1, 2 read "раб.", "нераб.", "все".
  std::vector<std::vector<std::string>> expected = {
      {"=============Город============", "================", "=======", "=========", "====", "===", "====", "==="},
      empty,
      {"Больница", "", "", "", "", "", "", ""},
      empty,
      {"  Альфа", "Группа А", "пол-ке", "раб.", "2007", " 1", "", ""},
      {"  Бета", "Незастрахованные", "стац-ру", "все", "2008", " 3", "2008", " 4"},
      empty,
      {"=============Район============", "================", "=======", "=========", "====", "===", "====", "==="},
      empty,
      empty,
      {"Поликлиника", "", "", "", "", "", "", ""},
      empty,
      {"  Альфа", "Альфа", "МО", "нераб.", "2008", " 2", "", ""},
  };
  EXPECT_EQ(rows, expected);
}

TEST_F(Form7, TheRegisterByInsurerHeadsEachInsurerAndTerritory) {
  insurers();
  // The headings follow the financing insurer, the second field, not the third. "Альфа" therefore
  // heads providers 101 and 201, and "Бета" heads 101 again, although the insurer of that last
  // contract is 1.
  std::vector<ContractEntry> entries = {{201, 1, 1, 0, 0, 2008, 1}, {101, 1, 2, 0, 0, 2008, 1},
                                        {101, 2, 1, 0, 0, 2008, 1}};
  ContractNaming naming{*lpu, {*ws.find("SMO")}, settings};
  auto texts = contract_texts(naming, entries);
  ASSERT_TRUE(texts.ok());
  sort_by_insurer(*texts);
  const ContractWidths w = contract_widths(*texts);
  std::vector<std::string> firsts;
  for (const reports::Row& r : FILLPRN72(*texts, w, true)) firsts.push_back(cells(r)[0]);
  EXPECT_EQ(firsts, (std::vector<std::string>{"-------------Альфа------------", "", "=============Город============",
                                              "", "Больница", "", "=============Район============", "",
                                              "Поликлиника", "", "-------------Бета-------------", "",
                                              "=============Город============", "", "Больница"}));
  // The insurer column is five wide here, the length of "Альфа", so its part of the heading is
  // five dashes.
  std::vector<std::string> first_row = cells(FILLPRN72(*texts, w, false)[0]);
  EXPECT_EQ(first_row[1], "-----") << "the other columns of an insurer heading are filled";
}

}  // namespace
}  // namespace lorgis::forms
