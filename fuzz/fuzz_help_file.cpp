// The help file is shared by every workstation and may be damaged or
// foreign: reading it (inverted or as a plain export) must never crash,
// and what it accepts must survive being written and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lorgis::app;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  HelpFile h = read_help_bytes(bytes);
  place_anchors(h);
  settle_anchors(h);
  if (read_help_bytes(help_file_bytes(h)) != h) std::abort();
  if (auto plain = parse_help_plain(bytes)) (void)format_help_plain(*plain, false);
  (void)help_from_source(bytes);
  return 0;
}
