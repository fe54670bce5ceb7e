// Slots of field names as the checks ask for them. The checks pass
// literals, so one name keeps one address: a cache hashed by where the
// letters lie answers without hashing a letter. The letters are
// still compared, so a name built in a reused buffer is never taken for
// another (a literal's cannot change, so its address alone answers); names
// longer than a place holds, and every miss, go to the caller's own lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/program_image.h"

namespace lorgis::import {

class NameSites {
 public:
  // placed_after: the names asked before the places are made, each
  // answered by the lookup alone. A user that asks for a few names (a view
  // made for one record) is not worth the places' some kilobytes.
  explicit NameSites(std::uint32_t placed_after = 0) : placed_after_(placed_after) {}

  // The hot path, small enough to be inlined at every reading: a literal
  // asked before is answered by its address.
  template <class Lookup>
  int slot(std::string_view name, Lookup&& lookup) const {
    if (!sets_.empty() && name.size() <= kLetters) {
      for (const Site& site : sets_[set_of(name.data())].way)
        if (site.data == name.data() && site.size == name.size() && site.constant) return site.slot;
    }
    return other_slot(name, lookup);
  }

 private:
  static std::size_t set_of(const char* where) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(where) * 0x9E3779B97F4A7C15ULL) >> (64 - kLog2Sets));
  }

  // Everything else: a name in a buffer (its letters compared), a long
  // one, a name asked for the first time.
  template <class Lookup>
  [[gnu::noinline]] int other_slot(std::string_view name, Lookup& lookup) const {
    if (name.size() > kLetters) return lookup(name);
    if (sets_.empty()) {
      if (unplaced_ < placed_after_) {
        ++unplaced_;
        return lookup(name);
      }
      sets_.resize(std::size_t{1} << kLog2Sets);
      letters_.resize(kWays << kLog2Sets);
    }
    const std::size_t set = set_of(name.data());
    Site* const ways = sets_[set].way;
    const std::size_t base = set * kWays;
    for (std::size_t w = 0; w < kWays && ways[w].data != nullptr; ++w)
      if (ways[w].data == name.data() && ways[w].size == name.size() && !ways[w].constant && same_letters(base + w, name))
        return ways[w].slot;
    const int s = lookup(name);
    // A free place of the set (places fill from the front), the place of
    // this address, else one chosen by the address.
    std::size_t w = 0;
    while (w < kWays && ways[w].data != nullptr && ways[w].data != name.data()) ++w;
    if (w == kWays) w = (reinterpret_cast<std::uintptr_t>(name.data()) >> 3) & (kWays - 1);
    Site& site = ways[w];
    site.data = name.data();
    site.size = static_cast<std::uint32_t>(name.size());
    site.constant = platform::in_program_constants(name.data());
    site.slot = s;
    std::memcpy(letters_[base + w].name, name.data(), name.size());
    return s;
  }

  // Names are short: a plain loop beats a call of memcmp here.
  bool same_letters(std::size_t at, std::string_view name) const {
    const char* kept = letters_[at].name;
    for (std::size_t i = 0; i < name.size(); ++i)
      if (kept[i] != name[i]) return false;
    return true;
  }

  static constexpr std::size_t kLetters = 16;
  // The hot part of a place stays small, so the table keeps in the cache;
  // the letters are read only for names outside the program's constants.
  struct Site {
    const char* data = nullptr;
    std::uint32_t size : 31 = 0;
    std::uint32_t constant : 1 = 0;
    int slot = -1;
  };
  struct Letters {
    char name[kLetters] = {};
  };
  // Sets of four places, one cache line each: literals whose addresses
  // hash alike share a set instead of pushing each other out.
  static constexpr std::size_t kWays = 4;
  static constexpr std::size_t kLog2Sets = 8;
  struct alignas(64) Set {
    Site way[kWays];
  };
  std::uint32_t placed_after_;
  mutable std::uint32_t unplaced_ = 0;
  mutable std::vector<Set> sets_;
  mutable std::vector<Letters> letters_;
};

}  // namespace lorgis::import
