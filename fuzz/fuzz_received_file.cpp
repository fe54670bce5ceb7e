// The intake of a received per-patient file and its X-file from arbitrary
// bytes: each opened as the import opens it, its stated and held record
// counts compared, its declared structure checked against the expected
// one, what is wrong with it put in words, and its records read.
//
// Input: two bytes (little-endian) giving the length of the main file,
// the main file's bytes, then the X-file's bytes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "import/driver_texts.h"
#include "import/intake/intake_structure.h"
#include "storage/workspace.h"

namespace {

struct Folder {
  std::string path;
  Folder() {
    char tmpl[] = "/tmp/fuzz-received-XXXXXX";
    if (mkdtemp(tmpl)) path = tmpl;
  }
  ~Folder() {
    std::remove((path + "/N1012501.DBF").c_str());
    std::remove((path + "/XN1012501.DBF").c_str());
    rmdir(path.c_str());
  }
};

void put(const std::string& file, const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

using lorgis::storage::FieldSpec;

const std::vector<FieldSpec> kExpected = {
    {"COD_LPU", 'N', 4, 0}, {"PLACE", 'N', 2, 0}, {"SUMMA", 'N', 11, 2}, {"DATE_VIPIS", 'D', 8, 0},
    {"GUID1", 'C', 36, 0},  {"ONK_SL", 'C', 254, 0}, {"SP_DTA", 'C', 20, 0},
};
const std::vector<FieldSpec> kExpectedX = {{"GUID1", 'C', 32, 0}, {"ONK_USL", 'C', 254, 0}};

// One file as the driver takes it; false when it would be refused.
bool take(lorgis::storage::Workspace& ws, const std::string& path, const char* alias, bool x) {
  using namespace lorgis;
  auto a = ws.use(path, alias, storage::ShareMode::kExclusive);
  if (!a.ok()) {
    (void)import::driver_text::damaged(path, import::driver_text::damage_words(storage::damage_kind(a.error())));
    return false;
  }
  storage::WorkArea& area = **a;
  auto counts = area.table().stated_count();
  if (!counts.ok()) return false;
  if (counts->stated > counts->held) {
    (void)import::driver_text::count_lies(path, counts->stated, counts->held);
    return false;
  }
  const auto declared = area.table().declared_structure();
  const auto problem = x ? import::x_structure_problem(kExpectedX, declared)
                         : import::structure_problem(kExpected, declared, "202501", false);
  auto n = area.last_rec();
  if (!n.ok()) return false;
  const std::uint32_t limit = *n < 2000 ? *n : 2000;
  for (std::uint32_t r = 1; r <= limit; ++r) {
    if (!area.go_to(r).ok()) break;
    (void)area.deleted();
    for (int i = 0; i < area.table().field_count(); ++i) (void)area.table().get(i);
  }
  return !problem;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t main_size = static_cast<std::size_t>(data[0] | (data[1] << 8));
  data += 2;
  size -= 2;
  if (main_size > size) main_size = size;
  Folder dir;
  if (dir.path.empty()) return 0;
  const std::string main_path = dir.path + "/N1012501.DBF", x_path = dir.path + "/XN1012501.DBF";
  put(main_path, data, main_size);
  put(x_path, data + main_size, size - main_size);
  lorgis::expr::MemvarTable memvars;
  lorgis::storage::Workspace ws(&memvars);
  if (take(ws, main_path, "SRC", false)) (void)take(ws, x_path, "XSRC", true);
  (void)ws.close_all();
  return 0;
}
