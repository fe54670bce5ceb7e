// Bytes from a terminal are outside input: decoding them must never crash,
// and the streaming decoder must always make progress.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static const lorgis::platform::KeyDecoder decoder;
  (void)decoder.decode_all(bytes);
  for (std::size_t i = 0; i < bytes.size();) {
    auto step = decoder.decode(bytes.substr(i), false);
    i += step.used ? step.used : 1;
  }
  return 0;
}
