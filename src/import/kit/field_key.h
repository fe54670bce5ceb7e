// Field names the checks write as "NAME"_f: each distinct name gets a small
// number when the program starts, the same number wherever the name is
// written, so a record view keeps the name's slot at that number and reads
// a field without hashing or comparing a letter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lorgis::import {

// Sixteen bytes, so that it goes to a call in two registers.
struct FieldKey {
  const char* data;
  std::uint32_t size;
  std::uint32_t id;
  std::string_view name() const { return {data, size}; }
};

namespace field_keys {

// The names numbered so far; a name given twice keeps its first number.
// Called only while the program starts, before any thread.
inline std::uint32_t number_of(std::string_view name) {
  static std::vector<std::string> names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<std::uint32_t>(i);
  names.emplace_back(name);
  return static_cast<std::uint32_t>(names.size() - 1);
}

template <std::size_t N>
struct Letters {
  char text[N];
  consteval Letters(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// Numbered while the program starts, in no set order among other objects
// made then: a "NAME"_f in the making of an object outside any function
// could read its number before it is given. Use it inside functions only.
template <Letters L>
inline const std::uint32_t number = number_of(L.view());

}  // namespace field_keys

template <field_keys::Letters L>
FieldKey operator""_f() {
  return {L.text, static_cast<std::uint32_t>(L.view().size()), field_keys::number<L>};
}

}  // namespace lorgis::import
