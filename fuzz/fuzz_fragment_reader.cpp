// Fragments of any bytes through the reader of repeated elements, the tag
// values and the fragment dates: no crash, and every element it gives is a
// non-blank piece of the text between its own tags.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "import/kit/fragment_reader.h"

using namespace lorgis;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the element name, the rest is the fragment.
  static const char* const kTags[] = {"B_DIAG", "B_PROT", "ONK_USL", "LEK_PR", "INJ", "A"};
  const std::string_view tag = kTags[data[0] % 6];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const import::Elements e = import::read_elements(text, tag);
  for (std::string_view item : e.items) {
    if (item.data() < text.data() || item.data() + item.size() > text.data() + text.size()) std::abort();
    if (item.find_first_not_of(" \t\r\n") == std::string_view::npos) std::abort();
    (void)import::fragment_tag(item, "DATE_INJ");
    (void)import::fragment_date(import::fragment_tag(item, "DATE_INJ"));
  }
  if (e.shape != import::Elements::Shape::kFine && !e.items.empty()) std::abort();
  (void)import::fragment_date(text.substr(0, 10));
  return 0;
}
