// Opens arbitrary bytes as a table (with a fixed memo file beside it) and
// reads every record, field and memo.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "storage/dbf.h"

namespace {

struct Folder {
  std::string path;
  Folder() {
    char tmpl[] = "/tmp/fuzz-dbf-XXXXXX";
    if (mkdtemp(tmpl)) path = tmpl;
  }
  ~Folder() {
    std::remove((path + "/t.dbf").c_str());
    std::remove((path + "/t.dbt").c_str());
    rmdir(path.c_str());
  }
};

void put(const std::string& file, const void* data, std::size_t size) {
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lorgis::storage;
  Folder dir;
  if (dir.path.empty()) return 0;
  put(dir.path + "/t.dbf", data, size);
  // A small valid memo file, so that memo fields are followed.
  std::string dbt(1024, '\0');
  dbt[0] = 2;
  dbt.replace(512, 6, "memo\x1A\x1A");
  put(dir.path + "/t.dbt", dbt.data(), dbt.size());

  auto t = DbfTable::open(dir.path + "/t.dbf", ShareMode::kReadOnly);
  if (!t.ok()) return 0;
  DbfTable& table = **t;
  auto count = table.record_count();
  if (!count.ok()) return 0;
  std::uint32_t limit = *count < 10000 ? *count : 10000;
  for (std::uint32_t r = 1; r <= limit; ++r) {
    if (!table.go_to(r).ok()) break;
    (void)table.deleted();
    for (int i = 0; i < table.field_count(); ++i) {
      (void)table.field_raw(i);
      auto v = table.get(i);
      (void)v;
    }
  }
  return 0;
}
