/*
 * Checks how error codes become texts and register rows. The lookup tests build a small dated
 * dictionary and ask it for a code in a period; the loader test fills the same dictionary from a
 * DBF table. The MekTest fixture then writes findings for a two-record source table through FMEK
 * and reads the register back, so the position of the source table and the period, dictionary and
 * case end held in the context decide what a row contains.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "common/temp_dir.h"
#include "import/error_list.h"
#include "import/core/import_context.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::import {
namespace {

using xbase::Date;
using xbase::stod;
using S = std::string;

// Rows give code, text, MEK_ID, first day and last day; an empty Date as last day leaves the row
// open. The two rows of 410 leave a gap from 1 to 14 July 2024, which the July case relies on.
ErrNatDictionary sample_dictionary() {
  return ErrNatDictionary({
      {203, S("Запись другой МО"_cp), 53, stod("20220101"), Date()},
      {410, S("Старый текст 410"_cp), 51, stod("20220101"), stod("20240630")},
      {410, S("Новый текст 410"_cp), 52, stod("20240715"), Date()},
      {500, S("Код с середины месяца"_cp), 60, stod("20240315"), Date()},
      {501, S("Текст 501"_cp), 61, stod("20230101"), stod("20240229")},
  });
}

struct LookupCase {
  const char* name;
  int code;
  const char* cyearmonth;
  int pr_nov;
  const char* ddate_end;
  int mek_id;
  std::string text;
};

TEST(ErrNat, LookupByPeriodAndCaseEnd) {
  const ErrNatDictionary d = sample_dictionary();
  // When no row serves, the result is MEK_ID 207 and a text made from the code itself. Row 501
  // ended on 29.02.2024, so period 202405 misses it. With pr_nov 1 the case end 10.02.2024 is
  // tried as well and yields 61, while with pr_nov 0 the same date is ignored and 207 comes back.
  const LookupCase cases[] = {
      {"open row", 203, "202405", 0, "", 53, S("Запись другой МО"_cp)},
      {"closed row still valid", 410, "202406", 0, "", 51, S("Старый текст 410"_cp)},
      // The newer row begins on the 15th of the month: it is the one tested
      // for that month and does not serve; the older row is not tried.
      {"row beginning mid-month", 410, "202407", 0, "", 207, S("Код ошибки  410"_cp)},
      {"next month takes the newer row", 410, "202408", 0, "", 52, S("Новый текст 410"_cp)},
      {"no row at all", 999, "202405", 0, "", 207, S("Код ошибки  999"_cp)},
      {"no row of the code before the first", 100, "202405", 0, "", 207, S("Код ошибки  100"_cp)},
      {"earlier period: valid on the case end", 501, "202405", 1, "20240210", 61, S("Текст 501"_cp)},
      {"current period: case end not tried", 501, "202405", 0, "20240210", 207, S("Код ошибки  501"_cp)},
      {"mid-month row valid on the case end", 500, "202403", 1, "20240320", 60, S("Код с середины месяца"_cp)},
  };
  for (const auto& c : cases) {
    ErrorText t = d.text_of(c.code, c.cyearmonth, c.pr_nov, stod(c.ddate_end));
    EXPECT_EQ(t.mek_id, c.mek_id) << c.name;
    EXPECT_EQ(t.text, c.text) << c.name;
  }
}

TEST(ErrNat, LoadedOnceFromTheOpenDictionary) {
  testing::TempDir dir;
  const std::string path = dir.file("ERR_NAT.DBF");
  {
    // The inner block closes the table before the workspace opens the same file below.
    auto t = storage::DbfTable::create(path, {{"NPP", 'N', 4, 0}, {"NAME", 'C', 254, 0}, {"MEK_ID", 'N', 3, 0},
                                              {"DATE_BEG", 'D', 8, 0}, {"DATE_END", 'D', 8, 0}});
    ASSERT_TRUE(t.ok());
    const struct {
      int npp;
      const char* beg;
      bool deleted;
    } rows[] = {{410, "20240715", false}, {203, "20220101", false}, {410, "20220101", true}};
    // The rows are appended out of code order. DATE_END is not filled, so the rows have no last
    // day, and the deleted row of 410 would cover May 2024 if it were loaded.
    for (const auto& r : rows) {
      ASSERT_TRUE((*t)->append().ok());
      ASSERT_TRUE((*t)->put("NPP", xbase::Value(r.npp)).ok());
      ASSERT_TRUE((*t)->put("NAME", xbase::Value("T" + std::to_string(r.npp) + "   ")).ok());
      ASSERT_TRUE((*t)->put("MEK_ID", xbase::Value(50)).ok());
      ASSERT_TRUE((*t)->put("DATE_BEG", xbase::Value(stod(r.beg))).ok());
      if (r.deleted) {
        ASSERT_TRUE((*t)->remove().ok());
      }
      ASSERT_TRUE((*t)->commit().ok());
    }
    ASSERT_TRUE((*t)->close().ok());
  }
  storage::Workspace ws;
  ImportContext ctx;
  ASSERT_TRUE(load_error_dictionary(ctx, ws).ok());  // no dictionary open: empty
  EXPECT_EQ(ctx.run.ERR_NAT.size(), 0u);
  ASSERT_TRUE(ws.use(path, "ERR_NAT", storage::ShareMode::kShared).ok());
  // The earlier call with nothing open succeeded with an empty dictionary, and that must not stop
  // this call from filling it.
  ASSERT_TRUE(load_error_dictionary(ctx, ws).ok());
  EXPECT_EQ(ctx.run.ERR_NAT.size(), 2u);  // the deleted row is left out
  // NAME was stored with trailing blanks, and the text comes back without them.
  EXPECT_EQ(ctx.run.ERR_NAT.text_of(203, "202405", 0, xbase::Date()).text, "T203");
  // 207 shows that the deleted row was not used: the remaining row of 410 begins on 15.07.2024,
  // after this period.
  EXPECT_EQ(ctx.run.ERR_NAT.text_of(410, "202405", 0, xbase::Date()).mek_id, 207);
  EXPECT_EQ(ctx.run.ERR_NAT.text_of(410, "202408", 0, xbase::Date()).text, "T410");
}

TEST(ErrorCodes, TableIsOrderedWithoutDuplicates) {
  auto rows = error_codes();
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                             [](const ErrorCodeRow& a, const ErrorCodeRow& b) { return a.code <= b.code; }));
  // Comparing neighbours is enough to find duplicates, because the order checked above puts equal
  // codes side by side.
  EXPECT_TRUE(std::adjacent_find(rows.begin(), rows.end(), [](const ErrorCodeRow& a, const ErrorCodeRow& b) {
                return a.code == b.code;
              }) == rows.end());
  // This has to be an ASSERT, since the next line dereferences the result.
  ASSERT_NE(find_error_code(kErrOtherMo), nullptr);
  EXPECT_EQ(find_error_code(kErrOtherMo)->detail, S("(Cod_Lpu="_cp));
  EXPECT_EQ(find_error_code(4242), nullptr);
}

TEST(Findings, StandardLines) {
  // The two line builders put the separator they are given in front of the text; field_detail
  // takes none and returns just the bracketed part.
  const std::string cr = "\r\n        ";
  EXPECT_EQ(correction_line(cr, "DOCSER", "ab", "AB"), cr + S("Корректировка поля DOCSER ('ab' -> 'AB')"_cp));
  EXPECT_EQ(cleared_line(cr, "NAZ_SP", "12"), cr + S("Очищено поле NAZ_SP (было NAZ_SP=12)"_cp));
  EXPECT_EQ(field_detail("Usl_Ok", "3"), "(Usl_Ok=3)");
}

// A working copy of two records and a fresh register.
class MekTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string src_path = dir.file("SRC.DBF");
    {
      auto t = storage::DbfTable::create(src_path, {{"GUID1", 'C', 32, 0}, {"PR_NOV", 'N', 1, 0}});
      ASSERT_TRUE(t.ok());
      // Record 1 gets PR_NOV 0 and record 2 gets PR_NOV 1, so a test chooses the current or the
      // earlier period by go_to.
      for (int pr : {0, 1}) {
        ASSERT_TRUE((*t)->append().ok());
        ASSERT_TRUE((*t)->put("GUID1", xbase::Value("G" + std::to_string(pr))).ok());
        ASSERT_TRUE((*t)->put("PR_NOV", xbase::Value(pr)).ok());
      }
      ASSERT_TRUE((*t)->close().ok());
    }
    auto s = ws.use(src_path, "SRC", storage::ShareMode::kExclusive);
    ASSERT_TRUE(s.ok());
    src = *s;
    auto m = PCREATEMEK(ws, dir.path() + "/");
    ASSERT_TRUE(m.ok()) << m.error().describe();
    mek = *m;
    ctx.start("2024", 5);
    // The dictionary is put straight into the run, so these tests need no ERR_NAT table.
    ctx.run.ERR_NAT = sample_dictionary();
  }

  // Renders each register row as "N_REC MEK_ID NPP_ERR PRIZN COMMENT". An empty comment leaves a
  // trailing blank, as in "2 61 501 2 ". The checks are EXPECT because ASSERT macros need a
  // function returning void.
  std::vector<std::string> mek_rows() {
    std::vector<std::string> out;
    EXPECT_TRUE(mek->go_top().ok());
    while (!mek->eof()) {
      std::string row;
      for (const char* f : {"N_REC", "MEK_ID", "NPP_ERR", "PRIZN"})
        row += std::to_string(static_cast<int>(mek->get(f)->num())) + " ";
      row += std::string(xbase::rtrim(mek->get("COMMENT")->str()));
      out.push_back(row);
      EXPECT_TRUE(mek->skip().ok());
    }
    return out;
  }

  // Members are destroyed in reverse order, so the workspace goes before the directory holding its
  // files. The two area pointers come from the workspace and are not owned here.
  testing::TempDir dir;
  storage::Workspace ws;
  storage::WorkArea* src = nullptr;
  storage::WorkArea* mek = nullptr;
  ImportContext ctx;
};

TEST_F(MekTest, RegisterIsClosedToOthers) {
  for (const char* name : {"MEK.DBF", "MEK1.NTX"}) {
    struct stat st;
    ASSERT_EQ(::stat(dir.file(name).c_str(), &st), 0) << name;
    // 0660 means read and write for owner and group, and nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0660u) << name;
  }
}

TEST_F(MekTest, OneRowAndLinePerEntry) {
  ASSERT_TRUE(src->go_to(1).ok());
  // Two entries with the same code stay separate, in both the lines and the rows. Code 999 has no
  // dictionary row, so it is stored under MEK_ID 207 but keeps 999 in NPP_ERR.
  ErrorList errs = {{203, "(Cod_Lpu=12)", ""}, {203, "(Cod_Lpu=13)", ""}, {999, "(X=1)", ""}};
  auto lines = FMEK(ctx, *src, *mek, errs);
  ASSERT_TRUE(lines.ok());
  const std::string cr = ctx.run.CREDSTR;
  EXPECT_EQ(*lines, cr + S("Запись другой МО (Cod_Lpu=12)"_cp) + cr + S("Запись другой МО (Cod_Lpu=13)"_cp) + cr +
                        S("Код ошибки  999 (X=1)"_cp));
  EXPECT_EQ(mek_rows(), (std::vector<std::string>{"1 53 203 0 (Cod_Lpu=12)", "1 53 203 0 (Cod_Lpu=13)",
                                                  "1 207 999 0 (X=1)"}));
  EXPECT_FALSE(ctx.counts.LERRDELETED);
}

TEST_F(MekTest, EarlierPeriodRecordUsesCaseEnd) {
  ASSERT_TRUE(src->go_to(2).ok());  // PR_NOV 1
  ctx.record.DDATE_END = stod("20240210");
  // Row 501 is closed for May 2024 and is found through DDATE_END, because the current record has
  // PR_NOV 1. The last argument goes to PRIZN. The blank between text and detail remains even when
  // the detail is empty.
  auto lines = FMEK(ctx, *src, *mek, {{501, "", ""}}, 2);
  ASSERT_TRUE(lines.ok());
  EXPECT_EQ(*lines, ctx.run.CREDSTR + S("Текст 501 "_cp));
  EXPECT_EQ(mek_rows(), (std::vector<std::string>{"2 61 501 2 "}));
}

TEST_F(MekTest, LongDetailIsCut) {
  ASSERT_TRUE(src->go_to(1).ok());
  const std::string longer(600, 'x');
  auto lines = FMEK(ctx, *src, *mek, {{203, longer, ""}});
  ASSERT_TRUE(lines.ok());
  // Of the 600 characters of detail 500 are kept; the separator and the text before it do not
  // count towards that limit.
  EXPECT_EQ(lines->size(), ctx.run.CREDSTR.size() + std::string(S("Запись другой МО "_cp)).size() + 500);
}

TEST_F(MekTest, DirectRowIsStoredUnchanged) {
  ASSERT_TRUE(src->go_to(2).ok());
  // This overload takes MEK_ID, NPP_ERR, comment and PRIZN as they are, without a context or
  // dictionary, and returns an empty string instead of lines.
  auto r = FMEK(*src, *mek, 222, 17, "pair 17", 3);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, "");
  EXPECT_EQ(mek_rows(), (std::vector<std::string>{"2 222 17 3 pair 17"}));
}

TEST_F(MekTest, IndexFindsRowsByRecordAndKind) {
  ASSERT_TRUE(src->go_to(2).ok());
  ASSERT_TRUE(FMEK(*src, *mek, 212, 0, "", 4).ok());
  ASSERT_TRUE(src->go_to(1).ok());
  ASSERT_TRUE(FMEK(ctx, *src, *mek, {{203, "", ""}}).ok());
  // The key starts with the record number right-aligned to six characters, followed by PRIZN. A
  // shorter key matches by its beginning, so "     2" finds record 2 of whatever kind, and "
  // 10" means record 1 with kind 0, not record 10.
  ASSERT_TRUE(mek->seek(xbase::Value("     2")).ok());
  EXPECT_TRUE(mek->found());
  EXPECT_EQ(static_cast<int>(mek->get("PRIZN")->num()), 4);
  ASSERT_TRUE(mek->seek(xbase::Value("     10")).ok());
  EXPECT_TRUE(mek->found());
  ASSERT_TRUE(mek->seek(xbase::Value("     3")).ok());
  EXPECT_FALSE(mek->found());
}

TEST_F(MekTest, RemovalFieldsSetTheFlag) {
  ctx.run.CFLD_SANK = "SANK2";
  ctx.run.CFLD_S_TIP = "S_TIP2";
  // The decision rests on the entry's field name, not its detail. DELETED counts as it stands,
  // while the other two names come from the run, so SANK does not match once CFLD_SANK is SANK2.
  const struct {
    ErrorList errs;
    bool named;
  } cases[] = {
      {{{203, "(Deleted=5)", ""}}, false},  // a detail that mentions it does not count
      {{{203, "", "DELETED"}}, true},
      {{{203, "", "SANK2"}}, true},
      {{{203, "", "S_TIP2"}}, true},
      {{{203, "", "SANK"}}, false},  // not the sanction field of this run
  };
  for (const auto& c : cases) EXPECT_EQ(FERRDELETED(ctx, c.errs), c.named) << c.errs[0].field;
  ASSERT_TRUE(src->go_to(1).ok());
  // FMEK raises the flag in the context itself, so a caller need not call FERRDELETED separately.
  ASSERT_TRUE(FMEK(ctx, *src, *mek, {{203, "", "S_TIP2"}}).ok());
  EXPECT_TRUE(ctx.counts.LERRDELETED);
}

}  // namespace
}  // namespace lorgis::import
