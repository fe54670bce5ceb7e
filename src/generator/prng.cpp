// The hand-written uniform draws and the seed derivation of the generator's
// random source.
#include "generator/prng.h"

namespace lorgis::generator {

std::uint64_t Prng::below(std::uint64_t n) {
  if (n <= 1) return 0;
  // The largest multiple of n that fits: values at or above it would make
  // the low residues more likely, so they are drawn again.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  std::uint64_t v = engine_();
  while (v >= limit) v = engine_();
  return v % n;
}

std::int64_t Prng::between(std::int64_t lo, std::int64_t hi) {
  if (hi <= lo) return lo;
  return lo + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(hi - lo) + 1));
}

std::uint64_t Prng::derive(std::uint64_t seed, std::string_view label) {
  // FNV-1a over the label, mixed with the seed by the splitmix64 finaliser.
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : label) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  std::uint64_t z = seed ^ h;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace lorgis::generator
