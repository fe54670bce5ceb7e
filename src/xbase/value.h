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
  struct Ymd {
    int year = 0, month = 0, day = 0;
    friend constexpr bool operator==(const Ymd&, const Ymd&) = default;
  };

  constexpr Date() = default;
  static constexpr Date from_julian(std::int32_t jdn) { Date d; d.jdn_ = jdn; return d; }
  // Day, month and year; an impossible date yields the empty date.
  static constexpr Date from_ymd(int year, int month, int day);

  constexpr bool empty() const { return jdn_ == 0; }
  constexpr std::int32_t julian() const { return jdn_; }
  // Year, month and day at once (zeros for the empty date): a reader of
  // more than one of them converts the day number once.
  constexpr Ymd ymd() const;
  constexpr int year() const { return ymd().year; }    // 0 for the empty date
  constexpr int month() const { return ymd().month; }  // 0 for the empty date
  constexpr int day() const { return ymd().day; }      // 0 for the empty date

  friend constexpr bool operator==(Date a, Date b) { return a.jdn_ == b.jdn_; }
  friend constexpr auto operator<=>(Date a, Date b) { return a.jdn_ <=> b.jdn_; }

  // Day numbers of 01.01.0001 and 31.12.9999, the dates from_ymd makes.
  static constexpr std::int32_t kFirst = 1721426;
  static constexpr std::int32_t kLast = 5373484;

 private:
  // Day number of 01.03.0000: the conversions count years from March, so
  // that a leap day is the last day of its year.
  static constexpr std::int32_t kMarchZero = 1721120;
  // Any other day number, as the classic formula of Fliegel and Van
  // Flandern gives it (day arithmetic stays within the years above; this
  // keeps whatever else comes along answered as it always was).
  static Ymd ymd_far(std::int32_t jdn);

  std::int32_t jdn_ = 0;
};

// The conversions are the day counts of years and months that start on the
// first of March, worked out with multiplications and shifts only (the
// divisions by constants the compiler makes into them): the checks read the
// parts of a few dates many times for every record.
constexpr Date Date::from_ymd(int year, int month, int day) {
  if (static_cast<unsigned>(year - 1) > 9998u || static_cast<unsigned>(month - 1) > 11u || day < 1) return {};
  if (day > 28) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return {};
  }
  // January and February count as the 13th and 14th months of the year before.
  const bool early = month <= 2;
  const auto y = static_cast<std::uint32_t>(year - (early ? 1 : 0));
  const auto m = static_cast<std::uint32_t>(month + (early ? 12 : 0));
  const std::uint32_t c = y / 100;
  const std::uint32_t year_days = 1461 * y / 4 - c + c / 4;
  const std::uint32_t month_days = (979 * m - 2919) / 32;
  return from_julian(kMarchZero + static_cast<std::int32_t>(year_days + month_days) + (day - 1));
}

constexpr Date::Ymd Date::ymd() const {
  if (static_cast<std::uint32_t>(jdn_) - std::uint32_t{kFirst} > std::uint32_t{kLast - kFirst}) [[unlikely]]
    return empty() ? Ymd{} : ymd_far(jdn_);
  // Days since 01.03.0000, then the centuries and the day within one.
  const std::uint32_t n = 4 * static_cast<std::uint32_t>(jdn_ - kMarchZero) + 3;
  const std::uint32_t century = n / 146097;
  const std::uint32_t in_century = n % 146097 / 4;
  // The year within the century and the day within the year (0 = 1 March).
  const std::uint64_t p = std::uint64_t{2939745} * (4 * in_century + 3);
  const auto year_of_century = static_cast<std::uint32_t>(p >> 32);
  const std::uint32_t day_of_year = static_cast<std::uint32_t>(p) / 2939745 / 4;
  // Month (3..14) and day of month from the day within the year.
  const std::uint32_t q = 2141 * day_of_year + 197913;
  const std::uint32_t m = q >> 16;
  const std::uint32_t d = (q & 0xFFFF) / 2141;
  const bool next = day_of_year >= 306;  // January or February of the next year
  return {static_cast<int>(100 * century + year_of_century + (next ? 1 : 0)), static_cast<int>(next ? m - 12 : m),
          static_cast<int>(d + 1)};
}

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
