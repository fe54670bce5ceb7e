/*
 * Tests how the run fills CONK_USL: in 202412 from the record's own ONK_USL fields, from 202501
 * from the X-file row with the record's GUID. x_file writes, opens and indexes such a file, and it
 * has to be called before h.run so that the run can find the row.
 */
#include <gtest/gtest.h>

#include "import/checks/oncology/onko_services.h"
#include "storage/dbf.h"
#include "test_kit.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using xbase::Value;
using S = std::string;

// The X-file's working copy with the given rows {GUID1, ONK_USL, Onk_Usl1 ...}.
void x_file(LoopHarness& h, const std::vector<std::vector<S>>& rows) {
  std::vector<storage::FieldSpec> fields{{"GUID1", 'C', 32, 0}, {"ONK_USL", 'C', 40, 0}};
  for (int i = 1; i <= 6; ++i) fields.push_back({"ONK_USL" + std::to_string(i), 'C', 40, 0});
  const S path = h.dir.file("XSRC.DBF");
  {
    auto t = storage::DbfTable::create(path, fields);
    ASSERT_TRUE(t.ok());
    for (const auto& row : rows) {
      ASSERT_TRUE((*t)->append().ok());
      // A row may be shorter than the eight columns; the ones left out stay blank, and a blank
      // continuation ends the fragment.
      for (std::size_t i = 0; i < row.size(); ++i) ASSERT_TRUE((*t)->put(static_cast<int>(i), Value(row[i])).ok());
    }
    ASSERT_TRUE((*t)->close().ok());
  }
  auto x = h.ws.use(path, "XSRC", storage::ShareMode::kExclusive);
  ASSERT_TRUE(x.ok());
  ASSERT_TRUE(index_x_rows(**x, h.ref).ok());
}

TEST(OnkoServices, FragmentOfTheRecord) {
  struct Case {
    const char* name;
    const char* period;
    std::vector<std::vector<S>> x_rows;  // none: no X-file
    std::map<S, S> fields;
    S expected;
  } cases[] = {
      {"own fields before 202501", "202412", {}, {{"ONK_USL", "<A>1"}, {"ONK_USL1", "</A> "}, {"ONK_USL2", "<B>"}},
       "<A>1</A><B>"},
      {"an empty continuation ends it", "202412", {}, {{"ONK_USL", "<A>"}, {"ONK_USL2", "<B>"}}, "<A>"},
      {"X-file row from 202501", "202501",
       {{"G0", "no"}, {testkit::guid("G202501-1"), "<A>", "1", "2", "", "4"}},
       {{"ONK_USL", "own"}}, "<A>12"},
      {"all six continuations", "202501", {{testkit::guid("G202501-1"), "0", "1", "2", "3", "4", "5", "6"}}, {}, "0123456"},
      {"no X-file row: empty", "202501", {{"OTHER", "<A>"}}, {{"ONK_USL", "own"}}, ""},
      {"no X-file at all: empty", "202502", {}, {{"ONK_USL", "own"}}, ""},
  };
  // Parts are joined up to the first blank one: continuations 1, 2, blank, 4 add 12, and the 4 is
  // dropped.
  for (const Case& c : cases) {
    LoopHarness h(1, 55, c.period);
    // With no rows no file is made, which is a different input from a file without a matching row.
    // From 202501 both give an empty fragment; the record's own fields do not step in.
    if (!c.x_rows.empty()) x_file(h, c.x_rows);
    RecordBuilder b(1, 55, c.period);
    for (const auto& [f, v] : c.fields) b.set(f, Value(v));
    ASSERT_TRUE(h.run({b}).ok()) << c.name;
    EXPECT_EQ(h.ctx.record.CONK_USL, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace lorgis::import
