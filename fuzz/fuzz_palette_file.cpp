// A palette file and a command line are outside input: reading them must
// never crash, whatever they hold.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)lorgis::screen::read_palette_bytes(bytes);
  (void)lorgis::screen::parse_key_bar(bytes);
  (void)lorgis::screen::apply_switch_group("03AP69", lorgis::screen::find_switch_group(bytes).group);
  return 0;
}
