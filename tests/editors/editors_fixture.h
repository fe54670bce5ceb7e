// Tables of the editors' tests: the road's temporary folder and workspace,
// tables made with the structure and index keys the data dictionary gives
// them, and golden files compared byte for byte.
#pragma once

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dictionary_source.h"
#include "app/lookup_fields.h"
#include "app/road_fixture.h"

namespace lorgis::editors::testing {

using app::testing::Row;

inline const std::vector<app::TableDef>& dictionary_tables() {
  static const std::vector<app::TableDef> tables = [] {
    std::ifstream in(std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto parsed = app::parse_dictionary_source(ss.str());
    return parsed.ok() ? *parsed : std::vector<app::TableDef>{};
  }();
  return tables;
}

class EditorsFixture : public app::testing::RoadFixture {
 protected:
  EditorsFixture() {
    settings.CPATHTMP = dir + "/tmp/";
    std::filesystem::create_directories(settings.CPATHTMP);
    settings.CFILEYEAR = "2024";
  }

  // The dictionary's table `name`, opened shared under its alias, rows in
  // the order of its fields (cells may be left out at the end).
  storage::WorkArea& dict_table(const std::string& name, const std::vector<Row>& rows) {
    const app::TableDef* def = app::find_table(dictionary_tables(), name);
    EXPECT_NE(def, nullptr) << name;
    std::vector<storage::FieldSpec> fields;
    for (const auto& f : def->fields)
      fields.push_back({f.name, f.type, f.len, f.dec});
    return table(def->name, def->alias, fields, rows, def->index_keys);
  }

  // The operator: code 1 with rights level 1 (every table), current.
  void editor_operator(int level = 1) {
    storage::WorkArea& opr = operators({{1, std::string("Оператор"_cp), "", level}});
    EXPECT_TRUE(opr.go_top().ok());
  }

  static std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// Compares the bytes of a written file with tests/editors/golden/<name>
// (code page 866, as written); LORGIS_UPDATE_GOLDEN=1 writes the golden
// file instead.
inline void expect_golden(const std::string& actual, const std::string& name) {
  const std::string path = std::string(LORGIS_SOURCE_DIR) + "/tests/editors/golden/" + name;
  if (std::getenv("LORGIS_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden file " << path;
  const std::string expected(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(actual, expected) << "differs from " << path << "; actual (UTF-8):\n" << text::to_utf8(actual);
}

}  // namespace lorgis::editors::testing
