// Another process holds a row lock while the editors save: the row's key
// stays whole, the refusal is reported, nothing is half done. Run by the
// ctest entry editors.RowLocksOfAnotherProcess (label slow).
#include <gtest/gtest.h>

#include "editors/licence_rows.h"
#include "editors/licences.h"
#include "editors/plan_tables.h"
#include "editors/tariff_coefficients.h"
#include "editors/withheld_editor.h"
#include "editors_fixture.h"
#include "held_row.h"
#include "text/cp866.h"

namespace lorgis::editors {
namespace {

using testing::HeldRow;

using lorgis::text::str;

class EditorsProcessTest : public testing::EditorsFixture {
 protected:
  void SetUp() override { editor_operator(); }
};

// The DISABLED_ prefix keeps a test out of a normal run; GoogleTest runs it only when disabled
// tests are asked for.
TEST_F(EditorsProcessTest, DISABLED_LicencesOfAKeyHeldElsewhereStayWhole) {
  const xbase::Value open;
  dict_table("Special", {{1001, str("Терапевт"_cp), 0, 1, ""}, {1002, str("Педиатр"_cp), 1, 1, ""}});
  dict_table("LICENZ", {{101, 1001, "  ", xbase::ctod("01.01.2024"), xbase::ctod("31.12.2024")}});
  ASSERT_TRUE(load_licence_view(ws, settings.CPATHTMP, 0, 101, 2024, 3).ok());
  storage::WorkArea& view = *ws.find(kLicenceView);
  ASSERT_TRUE(view.go_top().ok());
  while (!view.eof()) {  // March off for the therapist (a split), on for the paediatrician
    ASSERT_TRUE(view.put("PRIZN", xbase::Value(!app::field_bool(view, "PRIZN"))).ok());
    ASSERT_TRUE(view.commit().ok());
    ASSERT_TRUE(view.skip(1).ok());
  }
  // The lock comes after the view is loaded and changed, so it meets the save alone. Record 1 is
  // the therapist's only row, and it stays locked until the test ends.
  HeldRow held(dir + "/LICENZ.dbf", 1);
  ASSERT_TRUE(held.locked());
  auto refused = SVLICENZ(ws, 0, 101, 2024, 3);
  ASSERT_TRUE(refused.ok());
  EXPECT_EQ(*refused, std::vector<std::string>{"1001"});
  auto therapist = key_rows(*ws.find("LIC"), lic_key(101, 1001, "  "));
  // Switching March off would end this row on 29.02.2024 and add another from 01.04.2024. One row
  // still ending on 31.12.2024 shows that neither step was taken.
  ASSERT_EQ(therapist->size(), 1u) << "no half-applied split";
  EXPECT_EQ(xbase::dtoc((*therapist)[0].interval.end), "31.12.2024");
  // The refusal holds for one key only: the paediatrician's new row is written although the
  // therapist's was refused.
  EXPECT_EQ(key_rows(*ws.find("LIC"), lic_key(101, 1002, "  "))->size(), 1u);
}

TEST_F(EditorsProcessTest, DISABLED_ACopyOntoAMonthHeldElsewhereChangesNothing) {
  const std::string K = str("К"_cp);
  dict_table("KFT", {{2016, 1, 0, 5, K, "", 0, 1.05}, {2016, 2, 0, 5, K, "", 0, 0.8}, {2016, 2, 7, 5, K, "", 0, 0.7}});
  // Record 3 is the February row of МО 7. Record 2, also of February, is free and could be
  // deleted, so the copy must not start on it before every row is known to be available.
  HeldRow held(dir + "/KFT.dbf", 3);
  ASSERT_TRUE(held.locked());
  auto copied = copy_tariff_month(ws, 2016, 1, 2016, 2);
  ASSERT_TRUE(copied.ok());
  EXPECT_TRUE(copied->refused);
  storage::WorkArea& t = *ws.find("KFT");
  int february = 0;
  ASSERT_TRUE(t.go_top().ok());
  while (!t.eof()) {
    if (!t.deleted() && app::field_num(t, "MONTH") == 2) ++february;
    ASSERT_TRUE(t.skip(1).ok());
  }
  // January has a single row, so a finished copy would leave one February row, not two.
  EXPECT_EQ(february, 2);
}

TEST_F(EditorsProcessTest, DISABLED_APlanMonthHeldElsewhereIsReported) {
  dict_table("PLANM", {{2011, 3, 101, 100}});
  ASSERT_TRUE(open_month_copy(ws, settings.CPATHTMP, plan_month_table(), 2011, 101).ok());
  storage::WorkArea& c = *ws.find("TPLANM");
  // Record 3 of the work copy is March, and the refusal below names the same month number.
  ASSERT_TRUE(c.go_to(3).ok());
  ASSERT_TRUE(c.put("VISPOL", xbase::Value(0)).ok());
  ASSERT_TRUE(c.commit().ok());
  HeldRow held(dir + "/PLANM.dbf", 1);
  ASSERT_TRUE(held.locked());
  auto refused = save_month_copy(ws, plan_month_table(), 2011, 101);
  ASSERT_TRUE(refused.ok());
  EXPECT_EQ(*refused, std::vector<int>{3});
  storage::WorkArea& t = *ws.find("PLANM");
  ASSERT_TRUE(t.go_to(1).ok());
  EXPECT_FALSE(t.deleted());
  EXPECT_EQ(app::field_num(t, "VISPOL"), 100);
}

// The month of insurer 3 is closed for all МО at once: while another
// process holds the row of МО 14 no row is closed and the МО is named;
// once it lets go every row is closed.
TEST_F(EditorsProcessTest, DISABLED_AMonthWithARowHeldElsewhereStaysOpen) {
  auto row = [](int mo, int smofin) -> testing::Row { return {2024, mo, 3, 9, 0, 2, smofin, smofin, 0, 0, 0, 0, 0, 0, 0, 10}; };
  dict_table("SMO", {{3, str("СК Медицина"_cp)}});
  // Records 1 to 3 are the rows of insurer 3 for МО 12, 14 and 15. Record 4 belongs to insurer 5
  // and checks that closing does not reach other insurers.
  storage::WorkArea& sums = dict_table("SUMSMO", {row(12, 3), row(14, 3), row(15, 3), row(12, 5)});
  auto closed_rows = [&sums] {
    // Rows are read by record number, so the index order in force does not matter, but the area is
    // left on record 4.
    std::vector<int> out;
    for (std::uint32_t r = 1; r <= 4; ++r) {
      EXPECT_TRUE(sums.go_to(r).ok());
      if (app::field_num(sums, "PR_FINISH") == 1) out.push_back(static_cast<int>(r));
    }
    return out;
  };
  auto close = [&](screen::RecordingDialog& d) {
    app::Road r = road(d);
    WithheldView v{r};
    v.mo = 12;
    v.year = 2024;
    v.month = 3;
    v.scope = 9;
    v.may_edit = true;
    EXPECT_TRUE(sums.set_order(1).ok());
    // closed_rows moves the area, so each attempt starts again from record 1, a row of insurer 3.
    EXPECT_TRUE(sums.go_to(1).ok());
    return close_month(v);
  };
  {
    // The lock lives as long as this block: the destructor lets the child go and waits for it to
    // end, so the second attempt below finds record 2 free.
    HeldRow held(dir + "/SUMSMO.dbf", 2);
    ASSERT_TRUE(held.locked());
    screen::RecordingDialog d({1});  // "Да"
    EXPECT_FALSE(close(d));
    EXPECT_TRUE(closed_rows().empty()) << "nothing half closed";
    const auto said = lines(d);
    // The first message is the question answered with 1, the second the refusal naming МО 14.
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find("Подтверждаете, что ввод справок по| СМО 'СК Медицина'"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("Данные захвачены другим пользователем !|Ввод справок не завершен, записи МО:|14"),
              std::string::npos)
        << said[1];
  }
  screen::RecordingDialog d({1});
  EXPECT_TRUE(close(d));
  EXPECT_EQ(closed_rows(), (std::vector<int>{1, 2, 3})) << "insurer 5's row stays open";
}

}  // namespace
}  // namespace lorgis::editors
