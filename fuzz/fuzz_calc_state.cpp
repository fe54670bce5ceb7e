// The calculator's state file is read back at every start: whatever it
// holds, reading it must never crash, and what it accepts must be written
// back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "screen/calculator_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto state = lorgis::screen::decode_calc_state(bytes);
  if (state) {
    auto again = lorgis::screen::decode_calc_state(lorgis::screen::encode_calc_state(*state));
    if (!again || again->input != state->input || again->tape_count != state->tape_count) std::abort();
  }
  return 0;
}
