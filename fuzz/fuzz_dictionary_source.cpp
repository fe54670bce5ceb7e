// Feeds arbitrary bytes to the dictionary source parser: it must either
// return tables that obey the field limits or an error naming a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/dictionary_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = lorgis::app::parse_dictionary_source(text, "f");
  if (!r.ok()) {
    if (r.error().message.rfind("f:", 0) != 0) std::abort();
    return 0;
  }
  for (const auto& t : *r) {
    if (t.fields.empty() || t.index_keys.size() > lorgis::app::kMaxIndexes) std::abort();
    for (const auto& f : t.fields) {
      if (f.name.empty() || f.name.size() > lorgis::app::kMaxFieldNameLength) std::abort();
      if (f.type == 'N' ? f.len > 19 : f.dec != 0) std::abort();
    }
  }
  return 0;
}
