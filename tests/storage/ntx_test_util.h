// Helpers of the NTX tests: a temporary folder and small index builders.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "storage/ntx_index.h"

namespace lorgis::ntxtest {

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lorgis-ntx-XXXXXX").string();
    path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Key of record r in the tests' usual index: STR(r % modulo, 6) + "x".
inline std::string test_key(std::uint32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%6u", value % 1000000u);
  return std::string(buf) + "x";
}

inline storage::NtxSpec test_spec(std::uint16_t key_size = 7, bool unique = false) {
  storage::NtxSpec s;
  s.key_expr = "STR(NUM,6)+\"x\"";
  s.key_size = key_size;
  s.unique = unique;
  return s;
}

}  // namespace lorgis::ntxtest
