// Digit, SNILS and name checks of a received record (CHECKPF, CHECKNAME, CHECKFIO)
// and the name exceptions that let real but unusual names through.

#include "app/validators.h"

#include "app/lookup_guard.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

#include <algorithm>
#include <array>

namespace lorgis::app {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

Result<std::string> rtrimmed_text(storage::WorkArea& wa, std::string_view field) {
  auto v = wa.get(field);
  if (!v) return v.take_error();
  if (!v->is_string()) return std::string();
  return std::string(xbase::rtrim(v->str()));
}

}  // namespace

bool DIGNAME(std::string_view cText) {
  if (cText.empty()) return false;
  for (char c : cText)
    if (!is_digit(c)) return false;
  return true;
}

bool FPERS_NUM(std::string_view cText) { return cText.size() == 11 && DIGNAME(cText); }

bool CHECKPF(std::string_view cSnils) {
  if (!FPERS_NUM(cSnils)) return false;
  long first9 = std::stol(std::string(cSnils.substr(0, 9)));
  if (first9 <= 1001998) return true;
  int sum = 0;
  for (int i = 1; i <= 9; ++i) sum += (cSnils[static_cast<std::size_t>(i - 1)] - '0') * (10 - i);
  int check = sum % 101;
  if (check == 100) check = 0;
  int given = (cSnils[9] - '0') * 10 + (cSnils[10] - '0');
  return check == given;
}

std::string_view cyrillic_capitals() { return "ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ"_cp; }

namespace {

using CharSet = std::array<bool, 256>;

// The letters and digits a name may hold, by the three switches (the
// import checks every name of every record).
const CharSet& name_characters(bool cyrillic, bool latin, bool digits) {
  static const std::array<CharSet, 8> sets = [] {
    std::array<CharSet, 8> out{};
    for (int k = 0; k < 8; ++k) {
      CharSet& set = out[static_cast<std::size_t>(k)];
      auto add = [&set](std::string_view chars) {
        for (char c : chars) set[static_cast<unsigned char>(c)] = true;
      };
      if (k & 4) add(cyrillic_capitals());
      if (k & 2) add("QWERTYUIOPASDFGHJKLZXCVBNM");
      if (k & 1) add("0123456789");
    }
    return out;
  }();
  return sets[static_cast<std::size_t>((cyrillic ? 4 : 0) | (latin ? 2 : 0) | (digits ? 1 : 0))];
}

}  // namespace

namespace {

// CHECKNAME of a text upper-cased and right-trimmed already.
std::string name_fault(std::string_view t, bool lCyrillic, bool lLatin, bool lDigits, std::string_view cSeparators,
                       std::string_view cExtra) {
  // The shared set serves as it is unless extra characters widen it.
  const CharSet& shared = name_characters(lCyrillic, lLatin, lDigits);
  CharSet widened;
  if (!cExtra.empty()) {
    widened = shared;
    for (char c : cExtra) widened[static_cast<unsigned char>(c)] = true;
  }
  const CharSet& allowed = cExtra.empty() ? shared : widened;
  auto is_allowed = [&](char c) { return allowed[static_cast<unsigned char>(c)]; };
  auto is_sep = [&](char c) { return cSeparators.find(c) != std::string_view::npos; };
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (is_allowed(c)) continue;
    if (!is_sep(c)) return std::string("недопустимые символы"_cp);
    if (i == 0 || i + 1 == t.size()) return std::string("не может начинаться и заканчиваться символом-разделителем"_cp);
    if (!is_allowed(t[i - 1]) || !is_allowed(t[i + 1])) return std::string("число разделителей между символами > 1"_cp);
  }
  return {};
}

}  // namespace

std::string CHECKNAME(std::string_view cText, bool lCyrillic, bool lLatin, bool lDigits,
                      std::string_view cSeparators, std::string_view cExtra) {
  const std::string t(xbase::rtrim(text::upper(cText)));
  return name_fault(t, lCyrillic, lLatin, lDigits, cSeparators, cExtra);
}

Result<FioExceptions> FioExceptions::load(storage::WorkArea& fio_exc) {
  FioExceptions ex;
  PositionGuard guard(fio_exc);
  LORGIS_TRY(guard.status());
  LORGIS_TRY(fio_exc.go_top());
  while (!fio_exc.eof()) {
    auto f = rtrimmed_text(fio_exc, "FAMILY");
    if (!f) return f.take_error();
    auto n = rtrimmed_text(fio_exc, "NAME");
    if (!n) return n.take_error();
    auto o = rtrimmed_text(fio_exc, "FATHER");
    if (!o) return o.take_error();
    ex.add(*f, *n, *o);
    LORGIS_TRY(fio_exc.skip());
  }
  LORGIS_TRY(guard.restore());
  return ex;
}

void FioExceptions::add(std::string_view family, std::string_view name, std::string_view father) {
  surnames_.emplace(xbase::rtrim(family));
  names_.emplace(std::string(xbase::rtrim(family)), std::string(xbase::rtrim(name)),
                 std::string(xbase::rtrim(father)));
}

bool FioExceptions::has_surname(std::string_view family) const {
  return surnames_.find(family) != surnames_.end();
}

bool FioExceptions::has_name(std::string_view family, std::string_view name, std::string_view father) const {
  return names_.count({std::string(xbase::rtrim(family)), std::string(xbase::rtrim(name)),
                       std::string(xbase::rtrim(father))}) > 0;
}

bool SEEKFIO_EXC(const FioExceptions& exceptions, std::string_view cSurname) {
  return exceptions.has_surname(cSurname);
}

Result<bool> CHECKFIO(const FioCheckContext& ctx, std::string_view cNamePart) {
  if (ctx.LMTR && ctx.SRC.table().field_slot("UIP") >= 0) {
    auto uip = ctx.SRC.get("UIP");
    if (!uip) return uip.take_error();
    if (!xbase::empty(*uip)) return true;
  }
  // Upper-cased and trimmed once: CHECKNAME would do it again.
  std::string part(xbase::rtrim(text::upper(cNamePart)));
  bool valid = part.size() != 1 && name_fault(part, true, false, false, " -", {}).empty();
  if (valid) return true;
  const char* fields[3] = {"FAMILY", "NAME", "FATHER"};
  const char* rep_fields[3] = {"FAM_P", "IM_P", "OT_P"};
  std::string whole[3];
  for (int i = 0; i < 3; ++i) {
    auto v = rtrimmed_text(ctx.SRC, ctx.LPREDST ? rep_fields[i] : fields[i]);
    if (!v) return v.take_error();
    whole[i] = std::move(*v);
  }
  return ctx.FIO_EXC.has_name(whole[0], whole[1], whole[2]);
}

std::vector<std::string> FAFIO(std::string_view cFullName) {
  std::vector<std::string> out(3);
  std::string_view s = xbase::alltrim(cFullName);
  for (int i = 0; i < 2; ++i) {
    std::size_t sp = s.find(' ');
    out[static_cast<std::size_t>(i)] = std::string(s.substr(0, sp));
    s = sp == std::string_view::npos ? std::string_view() : xbase::ltrim(s.substr(sp));
  }
  out[2] = std::string(s);
  return out;
}

std::string FDOP9(std::string_view cDigits) {
  std::string out(cDigits);
  for (char& c : out)
    if (c >= '0' && c <= '9') c = static_cast<char>('9' - (c - '0'));
  return out;
}

std::string FUIPCALCKR(std::string_view cNumber) {
  const std::string_view first = cNumber.substr(0, 15);
  if (first.size() != 15 || !std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return " ";
  // The digits of the even places, then those of twice the number the odd
  // places make read from the right: only their digit sum counts.
  int sum = 0;
  long long odd = 0;
  for (int pos = 15; pos >= 1; --pos) {
    const int digit = first[static_cast<std::size_t>(pos - 1)] - '0';
    if (pos % 2)
      odd = odd * 10 + digit;
    else
      sum += digit;
  }
  for (long long twice = odd * 2; twice > 0; twice /= 10) sum += static_cast<int>(twice % 10);
  const int r = sum % 10;
  return std::string(1, r == 0 ? '0' : static_cast<char>('0' + 10 - r));
}

UipBirthDigits uip_birth_digits(xbase::Date birth, int sex) {
  const int year = birth.empty() ? 0 : xbase::year(birth);
  const int month = birth.empty() ? 0 : xbase::month(birth);
  const int day = birth.empty() ? 0 : xbase::day(birth);
  const int coded_month = month + (year <= 1950 ? 20 : year <= 2000 ? 40 : 0);
  const int coded_day = day + (sex == 1 ? 50 : 0);
  // Each digit d is written 9 - d; the year's four digits from the right.
  const auto nines = [](int digit) { return static_cast<char>('9' - digit); };
  const char year_digits[4] = {nines(year % 10), nines(year / 10 % 10), nines(year / 100 % 10), nines(year / 1000 % 10)};
  const char month_digits[2] = {nines(coded_month / 10 % 10), nines(coded_month % 10)};
  const char day_digits[2] = {nines(coded_day / 10 % 10), nines(coded_day % 10)};
  return {std::string(month_digits, 2), std::string(year_digits, 4), std::string(day_digits, 2)};
}

}  // namespace lorgis::app
