// Golden files compared byte for byte: the report files as written (code
// page 866). LORGIS_UPDATE_GOLDEN=1 writes the golden file instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "text/cp866.h"

namespace lorgis::testing {

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Compares with tests/<folder>/golden/<name>.
inline void expect_golden_bytes(const std::string& actual, const std::string& folder, const std::string& name) {
  const std::string path = std::string(LORGIS_SOURCE_DIR) + "/tests/" + folder + "/golden/" + name;
  if (std::getenv("LORGIS_UPDATE_GOLDEN") != nullptr) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  const std::string expected = file_bytes(path);
  ASSERT_FALSE(expected.empty()) << "missing golden file " << path;
  EXPECT_EQ(actual, expected) << "differs from " << path << "; actual (UTF-8):\n" << text::to_utf8(actual);
}

}  // namespace lorgis::testing
