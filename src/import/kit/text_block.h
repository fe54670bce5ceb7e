// Short texts of many rows side by side in one block: a row keeps where its
// texts start and the size of each, so that a million rows cost their bytes
// and a few bytes each instead of a string (and often a heap block) per text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lorgis::import {

// Where the N texts of one row lie in a TextBlock. A text of a record is a
// field's value, at most 65535 bytes.
template <std::size_t N>
struct TextSpan {
  std::uint64_t at = 0;
  std::array<std::uint16_t, N> size{};
};

class TextBlock {
 public:
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }
  std::size_t bytes() const { return bytes_.size(); }

  template <std::size_t N>
  TextSpan<N> add(const std::array<std::string_view, N>& texts) {
    TextSpan<N> span;
    span.at = bytes_.size();
    for (std::size_t k = 0; k < N; ++k) {
      span.size[k] = static_cast<std::uint16_t>(texts[k].size());
      bytes_.append(texts[k]);
    }
    return span;
  }

  // Text k of the row (valid until the next add).
  template <std::size_t N>
  std::string_view get(const TextSpan<N>& span, std::size_t k) const {
    std::size_t at = static_cast<std::size_t>(span.at);
    for (std::size_t j = 0; j < k; ++j) at += span.size[j];
    return std::string_view(bytes_).substr(at, span.size[k]);
  }

 private:
  std::string bytes_;
};

}  // namespace lorgis::import
