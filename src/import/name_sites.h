// Slots of field names as the checks ask for them. The checks pass
// literals, so one name keeps one address: a direct-mapped cache hashed by
// where the letters lie answers without hashing a letter. The letters are
// still compared, so a name built in a reused buffer is never taken for
// another; names longer than a place holds, and every miss, go to the
// caller's own lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace lorgis::import {

class NameSites {
 public:
  template <class Lookup>
  int slot(std::string_view name, Lookup&& lookup) const {
    if (name.size() > sizeof(Site::name)) return lookup(name);
    if (sites_.empty()) sites_.resize(std::size_t{1} << kLog2);
    const auto where = reinterpret_cast<std::uintptr_t>(name.data());
    Site& site = sites_[static_cast<std::size_t>((where * 0x9E3779B97F4A7C15ULL) >> (64 - kLog2))];
    if (site.data == name.data() && site.size == name.size()) {
      // Names are short: a plain loop beats a call of memcmp here.
      bool same = true;
      for (std::size_t i = 0; i < name.size() && same; ++i) same = site.name[i] == name[i];
      if (same) return site.slot;
    }
    const int s = lookup(name);
    site.data = name.data();
    site.size = static_cast<std::uint32_t>(name.size());
    site.slot = s;
    std::memcpy(site.name, name.data(), name.size());
    return s;
  }

 private:
  struct Site {
    const char* data = nullptr;
    std::uint32_t size = 0;
    int slot = -1;
    char name[16] = {};
  };
  static constexpr std::size_t kLog2 = 10;
  mutable std::vector<Site> sites_;
};

}  // namespace lorgis::import
