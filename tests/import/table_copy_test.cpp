// A reference copy holds the whole table, whatever scope or filter a
// browser left on the area (the МО list scoped to a district), and leaves
// them as they were.
#include "import/kit/table_copy.h"

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "storage/workspace.h"

namespace lorgis::import {
namespace {

TEST(TableCopy, CopiesTheWholeTableThroughAScopeAndAFilter) {
  lorgis::testing::TempDir dir;
  storage::Workspace ws;
  {
    auto t = storage::DbfTable::create(dir.file("LPU.dbf"), {{"NPP", 'N', 4, 0}, {"PARENT", 'N', 4, 0}});
    ASSERT_TRUE(t.ok());
    for (auto [npp, parent] : {std::pair{101, 2}, {102, 2}, {201, 3}}) {
      ASSERT_TRUE((*t)->append().ok());
      ASSERT_TRUE((*t)->put("NPP", xbase::Value(npp)).ok());
      ASSERT_TRUE((*t)->put("PARENT", xbase::Value(parent)).ok());
    }
    ASSERT_TRUE((*t)->close().ok());
  }
  auto a = ws.use(dir.file("LPU.dbf"), "LPU", storage::ShareMode::kExclusive);
  ASSERT_TRUE(a.ok());
  storage::WorkArea& lpu = **a;
  ASSERT_TRUE(lpu.create_index(dir.file("LPU1.ntx"), "STR(PARENT,4)").ok());
  lpu.set_scope("   2");
  lpu.set_filter([](storage::WorkArea& w) { return w.get("NPP")->num() != 102; });
  ASSERT_TRUE(lpu.go_top().ok());
  const std::uint32_t at = lpu.recno();
  auto copy = TableCopy::build(lpu);
  ASSERT_TRUE(copy.ok());
  EXPECT_EQ(copy->size(), 3u);
  EXPECT_EQ(lpu.scope_top(), std::optional<std::string>("   2"));
  EXPECT_TRUE(static_cast<bool>(lpu.filter()));
  EXPECT_EQ(lpu.recno(), at);
}

}  // namespace
}  // namespace lorgis::import
