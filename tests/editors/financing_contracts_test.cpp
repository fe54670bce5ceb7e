#include "editors/financing_contracts.h"

#include <gtest/gtest.h>

#include "editors_fixture.h"

namespace lorgis::editors {
namespace {

std::string cp(std::string_view s) { return std::string(s); }

TEST(FinancingContractsTest, AContractMayNotBeginInsideAnother) {
  // МО 101, financing insurer 3, insurer 3: whole МО, all population, 2005/01 open;
  // polyclinic, working, 2003/01 - 2004/06.
  const std::vector<Contract> others = {{1, 101, 3, 3, 2, 2, 2005, 1, 0, 0}, {2, 101, 3, 3, 0, 0, 2003, 1, 2004, 6}};
  struct Case {
    Contract c;
    std::uint32_t expected;  // 0: none
  };
  const Case cases[] = {
      {{0, 101, 3, 3, 0, 0, 2006, 3, 0, 0}, 1},  // inside the open, all-covering one
      {{0, 101, 3, 3, 1, 1, 2004, 6, 0, 0}, 0},  // hospital: the 2003 one is polyclinic only
      {{0, 101, 3, 3, 0, 1, 2004, 6, 0, 0}, 0},  // non-working: the 2003 one is for the working
      {{0, 101, 3, 3, 0, 0, 2004, 6, 0, 0}, 2},  // its last month
      {{0, 101, 3, 3, 0, 0, 2004, 7, 0, 0}, 0},  // after it, before the open one
      {{0, 101, 3, 4, 0, 0, 2006, 3, 0, 0}, 0},  // another insurer
      {{1, 101, 3, 3, 2, 2, 2006, 3, 0, 0}, 0},  // the contract itself, edited
  };
  for (const Case& c : cases) {
    const auto found = covering_contract(others, c.c);
    EXPECT_EQ(found ? found->recno : 0u, c.expected) << c.c.year_beg << "/" << c.c.month_beg << " scope " << c.c.stac;
  }
}

class PostbegTest : public testing::EditorsFixture {};

TEST_F(PostbegTest, TheMessageNamesTheContractThatCoversTheBegin) {
  dict_table("SMO", {{3, cp("Капитал-полис"_cp)}});
  dict_table("FNS", {{101, 3, 3, 2, 2, 2005, 1, 2007, 12}});
  screen::RecordingDialog d;
  app::Road r = road(d);
  auto text = POSTBEG(r, {0, 101, 3, 3, 0, 0, 2006, 3, 0, 0});
  ASSERT_TRUE(text.ok()) << text.error().describe();
  EXPECT_EQ(text::to_utf8(*text),
            "Сообщение|С СМО Капитал-полис|уже заключен договор на финансирование|по ЛПУ,население  всего,СМП "
            "Капитал-полис|начало финансирования : год 2005 месяц 1|оконч. финансирования : год 2007 месяц 12");
  auto none = POSTBEG(r, {0, 101, 3, 3, 0, 0, 2008, 1, 0, 0});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace lorgis::editors
