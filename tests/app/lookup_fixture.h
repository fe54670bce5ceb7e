// Small reference tables for the lookup tests: a temporary folder, tables
// created with the given fields and rows, opened in one workspace with
// their index keys.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/dbf.h"
#include "storage/workspace.h"
#include "xbase/dates.h"
#include "xbase/value.h"

namespace lorgis::app::testing {

inline xbase::Date D(const char* ddmmyyyy) { return xbase::ctod(ddmmyyyy); }

class LookupFixture : public ::testing::Test {
 protected:
  LookupFixture() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lorgis-look-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~LookupFixture() override {
    (void)ws_.close_all();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  using Row = std::vector<xbase::Value>;

  storage::WorkArea& table(const std::string& alias, const std::vector<storage::FieldSpec>& fields,
                           const std::vector<Row>& rows, const std::vector<std::string>& keys = {}) {
    std::string path = dir_ + "/" + alias + ".dbf";
    {
      auto t = storage::DbfTable::create(path, fields);
      EXPECT_TRUE(t.ok()) << t.error().describe();
      for (const auto& row : rows) {
        EXPECT_TRUE((*t)->append().ok());
        for (std::size_t i = 0; i < row.size() && i < fields.size(); ++i)
          if (!row[i].is_nil()) {
            auto st = (*t)->put(static_cast<int>(i), row[i]);
            EXPECT_TRUE(st.ok()) << alias << " field " << fields[i].name << ": " << st.error().describe();
          }
      }
      EXPECT_TRUE((*t)->close().ok());
    }
    auto a = ws_.use(path, alias, storage::ShareMode::kExclusive);
    EXPECT_TRUE(a.ok()) << a.error().describe();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      auto st = (*a)->create_index(dir_ + "/" + alias + std::to_string(i + 1) + ".ntx", keys[i]);
      EXPECT_TRUE(st.ok()) << alias << " index " << keys[i] << ": " << st.error().describe();
    }
    if (!keys.empty()) {
      EXPECT_TRUE((*a)->set_order(1).ok());
    }
    EXPECT_TRUE((*a)->go_top().ok());
    return **a;
  }

  std::string dir_;
  storage::Workspace ws_;
};

}  // namespace lorgis::app::testing
