// Lookup keys made of whole numbers the way STR(n, width) writes them
// (right-aligned in their width, all "*" when they do not fit), laid out on
// the stack: the billing-group lookups make several for every record and
// use each once, so a text of their own on the heap costs more than the
// lookup.
#pragma once

#include <array>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <string_view>

namespace lorgis::import {

class NumberKey {
 public:
  // STR(v, width) after what the key holds; width 1..20.
  NumberKey& add(long long v, int width) {
    assert(width > 0 && width <= 20 && size_ + static_cast<std::size_t>(width) <= room_.size());
    char digits[24];
    const std::size_t n = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits);
    const std::size_t w = static_cast<std::size_t>(width);
    char* out = room_.data() + size_;
    if (n > w) {
      for (std::size_t i = 0; i < w; ++i) out[i] = '*';
    } else {
      for (std::size_t i = 0; i < w - n; ++i) out[i] = ' ';
      for (std::size_t i = 0; i < n; ++i) out[w - n + i] = digits[i];
    }
    size_ += w;
    return *this;
  }
  std::string_view view() const { return {room_.data(), size_}; }

 private:
  std::array<char, 40> room_;
  std::size_t size_ = 0;
};

}  // namespace lorgis::import
