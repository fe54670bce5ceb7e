// Arbitrary bytes as a memo file: a fixed table points into it at several
// blocks; every memo is read and rewritten.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "storage/dbf.h"

namespace {

// Each input gets its own directory, and path stays empty when mkdtemp fails. The destructor
// deletes just these two names, and rmdir removes only an empty directory, so another file created
// here would leave it behind.
struct Folder {
  std::string path;
  Folder() {
    char tmpl[] = "/tmp/fuzz-dbt-XXXXXX";
    if (mkdtemp(tmpl)) path = tmpl;
  }
  ~Folder() {
    std::remove((path + "/t.dbf").c_str());
    std::remove((path + "/t.dbt").c_str());
    rmdir(path.c_str());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lorgis::storage;
  using lorgis::xbase::Value;
  Folder dir;
  if (dir.path.empty()) return 0;
  const std::string dbf = dir.path + "/t.dbf";
  {
    auto t = DbfTable::create(dbf, {{"M", 'M', 10, 0}});
    if (!t.ok()) return 0;
    // Besides plain block numbers: the largest 32-bit value, a negative, one with blanks on both
    // sides and an all-blank field.
    const char* pointers[] = {"         1", "         2", "         5", "4294967295", "        -3", "  12  ",
                              "          "};
    for (const char* p : pointers) {
      if (!(*t)->append().ok() || !(*t)->put_raw(0, p).ok()) return 0;
    }
    if (!(*t)->close().ok()) return 0;
  }
  // Written after the table is closed, since "wb" replaces whatever memo file is there.
  FILE* f = std::fopen((dir.path + "/t.dbt").c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  auto t = DbfTable::open(dbf, ShareMode::kExclusive);
  if (!t.ok()) return 0;
  DbfTable& table = **t;
  // Must match the number of pointers above.
  for (std::uint32_t r = 1; r <= 7; ++r) {
    if (!table.go_to(r).ok()) break;
    auto v = table.get(0);
    // A 4095-byte memo is rewritten with 4096 bytes; a longer one is only read.
    if (v.ok() && v->str().size() < 4096) (void)table.put(0, Value(v->str() + "x"));
  }
  return 0;
}
