// Carried<T>: a member of the record under check that keeps its value from
// one record to the next.
//
// The record loop resets most of ImportRecord at the top of every record;
// a few members it does not, so a record may read what an earlier record
// left there. A check of part of a file that starts in the middle cannot
// know those values. It marks them unknown (forget()), runs, and asks
// afterwards whether any of them was read before its record assigned it
// (read_while_unknown()): then its results may differ from a run over the
// whole file and must not be used.
//
// Reads go through get(), the conversion to const T& or operator->;
// assignments, set() and mutable_ref() make the value known. A read that
// modifies (+=, an append) must read with get() first. Copying a Carried
// into another is a read of the source and an assignment of the target.
// When nothing is unknown a read costs one well-predicted branch.
#pragma once

#include <compare>
#include <concepts>
#include <type_traits>
#include <utility>

namespace lorgis::import {

template <typename T>
class Carried;

template <typename U>
inline constexpr bool is_carried_v = false;
template <typename T>
inline constexpr bool is_carried_v<Carried<T>> = true;

template <typename T>
class Carried {
 public:
  Carried() = default;
  template <typename U>
    requires(!is_carried_v<std::remove_cvref_t<U>> && std::constructible_from<T, U &&>)
  explicit Carried(U&& v) : value_(std::forward<U>(v)) {}
  Carried(const Carried&) = default;
  Carried(Carried&&) = default;
  ~Carried() = default;

  // Another Carried's value: read there, assigned here.
  Carried& operator=(const Carried& other) {
    value_ = other.get();
    unknown_ = false;
    return *this;
  }
  Carried& operator=(Carried&& other) { return *this = static_cast<const Carried&>(other); }

  template <typename U>
    requires(!is_carried_v<std::remove_cvref_t<U>> && std::assignable_from<T&, U &&>)
  Carried& operator=(U&& v) {
    value_ = std::forward<U>(v);
    unknown_ = false;
    return *this;
  }
  template <typename U>
    requires(!is_carried_v<std::remove_cvref_t<U>> && std::assignable_from<T&, U &&>)
  void set(U&& v) {
    *this = std::forward<U>(v);
  }
  // For a change in place that overwrites the value: the value is known
  // from here on, so a change that also reads it must call get() first.
  T& mutable_ref() {
    unknown_ = false;
    return value_;
  }

  const T& get() const {
    if (unknown_) [[unlikely]]
      read_unknown_ = true;
    return value_;
  }
  operator const T&() const { return get(); }
  const T* operator->() const { return &get(); }

  // The value is no longer known (it is kept, and still returned).
  void forget() { unknown_ = true; }
  // Whether the value was assigned since forget(), and the value itself
  // without counting as a read: for handing the state on.
  bool known() const { return !unknown_; }
  const T& peek() const { return value_; }
  // Some read found the value unknown since the watch was last cleared.
  bool read_while_unknown() const { return read_unknown_; }
  void clear_watch() {
    read_unknown_ = false;
    unknown_ = false;
  }

  template <typename U>
    requires(!is_carried_v<U> && requires(const T& t, const U& u) { t == u; })
  friend bool operator==(const Carried& a, const U& b) {
    return a.get() == b;
  }
  template <typename U>
    requires(!is_carried_v<U> && requires(const T& t, const U& u) { t <=> u; })
  friend auto operator<=>(const Carried& a, const U& b) {
    return a.get() <=> b;
  }

 private:
  T value_{};
  bool unknown_ = false;
  mutable bool read_unknown_ = false;
};

}  // namespace lorgis::import
