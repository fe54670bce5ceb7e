// The xBase value: text, number, date, logical, nil and arrays.
//
// Text is code page 866 bytes. Numbers are doubles that remember the width
// and decimals they were read with (a numeric field, a literal), because STR()
// without a length and index keys depend on them, as in the classic runtime.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lorgis::xbase {

// A calendar date held as a Julian day number; 0 is the empty date, a value
// of its own that sorts before every real date.
class Date {
 public:
  constexpr Date() = default;
  static constexpr Date from_julian(std::int32_t jdn) { Date d; d.jdn_ = jdn; return d; }
  // Day, month and year; an impossible date yields the empty date.
  static Date from_ymd(int year, int month, int day);

  constexpr bool empty() const { return jdn_ == 0; }
  constexpr std::int32_t julian() const { return jdn_; }
  int year() const;   // 0 for the empty date
  int month() const;  // 0 for the empty date
  int day() const;    // 0 for the empty date

  friend constexpr bool operator==(Date a, Date b) { return a.jdn_ == b.jdn_; }
  friend constexpr auto operator<=>(Date a, Date b) { return a.jdn_ <=> b.jdn_; }

 private:
  std::int32_t jdn_ = 0;
};

struct Number {
  double value = 0.0;
  // Display width and decimals as the runtime keeps them; -1 when unknown
  // (the result of arithmetic), in which case STR() uses its defaults.
  std::int16_t width = -1;
  std::int16_t decimals = -1;
};

class Value;
using Array = std::vector<Value>;

enum class Type : std::uint8_t { kNil, kCharacter, kNumeric, kDate, kLogical, kArray };

// One-letter type as VALTYPE() gives it: U, C, N, D, L, A.
char type_letter(Type t);

class Value {
 public:
  Value() = default;
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Number n) : v_(n) {}
  Value(double d) : v_(Number{d}) {}
  Value(int i) : v_(Number{static_cast<double>(i)}) {}
  Value(long i) : v_(Number{static_cast<double>(i)}) {}
  Value(long long i) : v_(Number{static_cast<double>(i)}) {}
  Value(Date d) : v_(d) {}
  Value(bool b) : v_(b) {}
  Value(Array a) : v_(std::make_shared<Array>(std::move(a))) {}

  static Value number(double v, int width, int decimals) {
    return Value(Number{v, static_cast<std::int16_t>(width), static_cast<std::int16_t>(decimals)});
  }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool is_nil() const { return type() == Type::kNil; }
  bool is_string() const { return type() == Type::kCharacter; }
  bool is_number() const { return type() == Type::kNumeric; }
  bool is_date() const { return type() == Type::kDate; }
  bool is_logical() const { return type() == Type::kLogical; }
  bool is_array() const { return type() == Type::kArray; }

  // Accessors assume the type; check it first.
  const std::string& str() const { return std::get<std::string>(v_); }
  std::string& str() { return std::get<std::string>(v_); }
  double num() const { return std::get<Number>(v_).value; }
  const Number& number() const { return std::get<Number>(v_); }
  Date date() const { return std::get<Date>(v_); }
  bool logical() const { return std::get<bool>(v_); }
  const Array& array() const { return *std::get<std::shared_ptr<Array>>(v_); }
  Array& array() { return *std::get<std::shared_ptr<Array>>(v_); }

 private:
  std::variant<std::monostate, std::string, Number, Date, bool, std::shared_ptr<Array>> v_;
};

}  // namespace lorgis::xbase
