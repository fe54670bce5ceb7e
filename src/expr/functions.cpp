// The functions an expression may call, with their argument types, and
// their implementations over the xBase runtime.
#include "expr/functions.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "text/cp866.h"
#include "xbase/convert.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"
#include "xbase/transform.h"

namespace lorgis::expr::detail {

namespace {

using xbase::Date;
using xbase::Number;

// Holds the table of callable functions and the code behind its rows. find_function() looks a row
// up by name; the infer hooks then work on nodes, before there are values, while the
// implementations work on the argument values of one Call. An implementation writes its result to
// out and returns true, or records an error through Call::fail() and returns false. An inferred
// width has to agree with the text the implementation really produces, because an index key takes
// its length from it.
constexpr unsigned kPadSource = kC | kN | kD | kL;

// ------------------------------------------------------------ argument helpers

long long count_arg(const Call& c, int i) { return to_count(c.arg(i).num()); }

// Callers ask before they build the text, where the length is known beforehand. A length of
// exactly kMaxText passes, and so does a negative one, which is left to the caller.
bool text_too_long(Call& c, long long n) {
  if (n > static_cast<long long>(kMaxText)) {
    c.fail(ErrorKind::kArgument, kGenStringOverflow, "String overflow");
    return true;
  }
  return false;
}

// A constant numeric argument of a call as an integer, or nullopt.
std::optional<long long> const_count(const Node* n) {
  // A null node, a node that is not constant and a constant of another type all give nullopt, so
  // the infer hooks need a single test.
  const Value* v = n ? n->constant() : nullptr;
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return to_count(v->num());
}

// The -1 stands for no fixed width: a computed number does not inherit the width of the field it
// came from.
void number_out(Value& out, double v, int decimals) { set_number(out, v, -1, decimals); }

// ------------------------------------------------------------ numbers to text

// Length and decimals of STR()/STRZERO() as the runtime takes them.
bool str_format(Call& c, std::optional<int>& len, std::optional<int>& dec) {
  // Arguments that were not given are passed as null, which str_layout() tells apart from a given
  // zero.
  if (!str_layout(c.has(1) ? &c.arg(1) : nullptr, c.has(2) ? &c.arg(2) : nullptr, len, dec)) {
    c.fail(ErrorKind::kArgument, kGenStringOverflow, "String overflow");
    return false;
  }
  return true;
}

// Only adds to out and never clears it, so that a concatenated key can collect several calls in
// one buffer. The layout is checked first, so a failing call leaves out untouched.
bool append_str(Call& c, std::string& out) {
  std::optional<int> len, dec;
  if (!str_format(c, len, dec)) return false;
  append_str_text(c.arg(0).number(), len, dec, out);
  return true;
}

bool fn_str(Call& c, Value& out) {
  std::string& s = text_slot(out);
  // The slot may still hold the text of the previous evaluation, and append_str() would add to it.
  s.clear();
  return append_str(c, s);
}

bool fn_strzero(Call& c, Value& out) {
  std::optional<int> len, dec;
  if (!str_format(c, len, dec)) return false;
  set_text(out, xbase::strzero(c.arg(0).number(), len, dec));
  return true;
}

// Width of STR(): the length when it is a constant, else the stored width of
// a field. A computed number has no fixed width: STR() widens for it.
void infer_str(const Node* const* a, int n, Node& self) {
  if (n >= 2) {
    const Value* len = a[1]->constant();
    // A length known only at run time leaves the width open. Falling back to the width of the
    // field would be wrong, since STR() will follow the length.
    if (len == nullptr || !len->is_number()) return;
    const long long l = to_count(len->num());
    // A constant length of 0 or less counts as not given and drops to the field width below:
    // STR(NPP,0) on a field of width 4 gets width 4. A length above kMaxText sets no width, as the
    // call itself will fail.
    if (l > 0) {
      if (l <= static_cast<long long>(kMaxText)) self.width = static_cast<int>(l);
      return;
    }
  }
  if (a[0]->width > 0) self.width = a[0]->width;
}

// VAL() of a text of known width has that width (see xbase::val), so STR()
// of it has a fixed width too.
void infer_val(const Node* const* a, int, Node& self) {
  if (a[0]->width >= 0) self.width = xbase::val_width(static_cast<std::size_t>(a[0]->width));
}

bool fn_val(Call& c, Value& out) {
  out = Value(xbase::val(c.arg(0).str()));
  return true;
}

bool fn_transform(Call& c, Value& out) {
  set_text(out, xbase::transform(c.arg(0), c.arg(1).str()));
  // The length depends on both the value and the picture, so it is checked on the finished text.
  // out is already overwritten when this fails; only the return value tells whether it counts.
  if (out.str().size() > kMaxText) return c.fail(ErrorKind::kArgument, kGenStringOverflow, "String overflow");
  return true;
}

// ------------------------------------------------------------ dates

bool append_dtos(Call& c, std::string& out) {
  char buf[8];
  xbase::dtos_to(c.arg(0).date(), buf);
  // The size is given explicitly because the eight bytes fill buf and leave no room for a
  // terminating zero. It is also the width that the table row promises through width8.
  out.append(buf, sizeof buf);
  return true;
}

bool fn_dtos(Call& c, Value& out) {
  std::string& s = text_slot(out);
  s.clear();
  return append_dtos(c, s);
}
bool fn_dtoc(Call& c, Value& out) {
  set_text(out, xbase::dtoc(c.arg(0).date()));
  return true;
}
bool fn_ctod(Call& c, Value& out) {
  out = Value(xbase::ctod(c.arg(0).str()));
  return true;
}
bool fn_stod(Call& c, Value& out) {
  out = Value(xbase::stod(c.arg(0).str()));
  return true;
}
bool fn_year(Call& c, Value& out) {
  number_out(out, xbase::year(c.arg(0).date()), 0);
  return true;
}
bool fn_month(Call& c, Value& out) {
  number_out(out, xbase::month(c.arg(0).date()), 0);
  return true;
}
bool fn_day(Call& c, Value& out) {
  number_out(out, xbase::day(c.arg(0).date()), 0);
  return true;
}
bool fn_dow(Call& c, Value& out) {
  number_out(out, xbase::dow(c.arg(0).date()), 0);
  return true;
}

Date system_today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // If the local time cannot be determined, the result is a default-constructed Date instead of an
  // error.
  if (localtime_r(&now, &tm) == nullptr) return {};
  // The C library counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 mean
  // January 2000.
  return Date::from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

bool fn_date(Call& c, Value& out) {
  // A today function supplied by the environment takes precedence, which lets the caller fix the
  // date; the system clock is the fallback.
  out = Value(c.ctx.env.today ? c.ctx.env.today() : system_today());
  return true;
}

// ------------------------------------------------------------ text

bool fn_substr(Call& c, Value& out) {
  std::optional<std::int64_t> count;
  // Without a third argument count stays nullopt, which is not the same as a count of 0.
  if (c.has(2)) count = count_arg(c, 2);
  set_text(out, xbase::substr(c.arg(0).str(), count_arg(c, 1), count));
  return true;
}
void infer_substr(const Node* const* a, int n, Node& self) {
  auto start = const_count(a[1]);
  if (a[0]->width < 0 || !start) return;
  std::optional<std::int64_t> count;
  if (n > 2) {
    const Value* c = a[2]->constant();
    // A count that is given but not constant must leave the width open; going on would treat it as
    // omitted and infer a width that is too large.
    if (c == nullptr || !c->is_number()) return;
    count = to_count(c->num());
  }
  // Runs the real substr() on blanks of the source width, so its rules for start and count are not
  // repeated here and cannot drift apart. A source of width 10 with start 3 and count 4 gives 4.
  std::string blank(static_cast<std::size_t>(a[0]->width), ' ');
  self.width = static_cast<int>(xbase::substr(blank, *start, count).size());
}

bool fn_left(Call& c, Value& out) {
  set_text(out, xbase::left(c.arg(0).str(), count_arg(c, 1)));
  return true;
}
bool fn_right(Call& c, Value& out) {
  set_text(out, xbase::right(c.arg(0).str(), count_arg(c, 1)));
  return true;
}
void infer_left_right(const Node* const* a, int, Node& self) {
  auto n = const_count(a[1]);
  if (a[0]->width < 0 || !n) return;
  // Neither function returns more than its source or less than nothing: for a source of width 6, a
  // count of 10 gives 6 and a count of -2 gives 0.
  self.width = static_cast<int>(std::clamp<long long>(*n, 0, a[0]->width));
}

// Just the first byte of the third argument is used; a missing or empty one means a space.
char fill_char(const Call& c) {
  if (!c.has(2) || c.arg(2).str().empty()) return ' ';
  return c.arg(2).str()[0];
}

// The padding routine is a template argument, so PADC, PADL and PADR share this body while each
// table row still gets a plain function pointer.
template <std::string (*Pad)(std::string_view, std::int64_t, char)>
bool fn_pad(Call& c, Value& out) {
  long long n = count_arg(c, 1);
  if (text_too_long(c, n)) return false;
  const Value& v = c.arg(0);
  // Text is padded as it stands; a number, date or logical is first turned into text by
  // pad_source().
  if (v.is_string()) {
    set_text(out, Pad(v.str(), n, fill_char(c)));
  } else {
    set_text(out, Pad(xbase::pad_source(v), n, fill_char(c)));
  }
  return true;
}
void infer_pad(const Node* const* a, int, Node& self) {
  auto n = const_count(a[1]);
  // A negative length counts as 0. Above kMaxText the width stays open, because fn_pad() refuses
  // such a call.
  if (n && *n <= static_cast<long long>(kMaxText)) self.width = static_cast<int>(std::max<long long>(*n, 0));
}

bool fn_rtrim(Call& c, Value& out) {
  set_text(out, xbase::rtrim(c.arg(0).str()));
  return true;
}
bool fn_ltrim(Call& c, Value& out) {
  set_text(out, xbase::ltrim(c.arg(0).str()));
  return true;
}
bool fn_alltrim(Call& c, Value& out) {
  set_text(out, xbase::alltrim(c.arg(0).str()));
  return true;
}

bool fn_upper(Call& c, Value& out) {
  std::string& s = text_slot(out);
  s.assign(c.arg(0).str());
  // Bytes are replaced one for one, so the length cannot change; infer_same_width() depends on
  // that. The cast to unsigned char keeps bytes from 0x80 up from turning negative.
  for (char& ch : s) ch = static_cast<char>(text::upper(static_cast<unsigned char>(ch)));
  return true;
}
bool fn_lower(Call& c, Value& out) {
  std::string& s = text_slot(out);
  s.assign(c.arg(0).str());
  for (char& ch : s) ch = static_cast<char>(text::lower(static_cast<unsigned char>(ch)));
  return true;
}
void infer_same_width(const Node* const* a, int, Node& self) { self.width = a[0]->width; }

bool fn_at(Call& c, Value& out) {
  number_out(out, static_cast<double>(xbase::at(c.arg(0).str(), c.arg(1).str())), 0);
  return true;
}
bool fn_rat(Call& c, Value& out) {
  number_out(out, static_cast<double>(xbase::rat(c.arg(0).str(), c.arg(1).str())), 0);
  return true;
}

bool fn_strtran(Call& c, Value& out) {
  std::string_view s = c.arg(0).str();
  std::string_view search = c.arg(1).str();
  // Both branches are views, so no temporary string is created that repl would outlive. An omitted
  // replacement is empty, which removes the matches.
  std::string_view repl = c.has(2) ? std::string_view(c.arg(2).str()) : std::string_view();
  long long start = c.has(3) ? count_arg(c, 3) : 1;
  std::optional<std::int64_t> count;
  if (c.has(4)) count = count_arg(c, 4);
  // Bound the result before building it: a long replacement could make it huge.
  if (!search.empty() && repl.size() > search.size()) {
    long long found = 0;
    // Moves on by the whole search text, so overlapping matches are not counted twice: "AA" is
    // found two times in "AAAA". Matches before start are counted as well, which makes the sum an
    // upper bound.
    for (std::size_t p = s.find(search); p != std::string_view::npos; p = s.find(search, p + search.size()))
      ++found;
    if (count) found = std::min<long long>(found, std::max<long long>(*count, 0));
    // Each replacement adds the difference of the two lengths: 3 matches of 1 byte replaced by 4
    // bytes grow the text by 9, so 10 bytes become 19.
    long long grow = found * static_cast<long long>(repl.size() - search.size());
    if (text_too_long(c, static_cast<long long>(s.size()) + grow)) return false;
  }
  set_text(out, xbase::strtran(s, search, repl, start, count));
  return true;
}

bool fn_stuff(Call& c, Value& out) {
  // The result can be no longer than the source and the inserted text together, so it is built
  // first and measured afterwards.
  std::string r = xbase::stuff(c.arg(0).str(), count_arg(c, 1), count_arg(c, 2), c.arg(3).str());
  if (text_too_long(c, static_cast<long long>(r.size()))) return false;
  set_text(out, r);
  return true;
}

bool fn_replicate(Call& c, Value& out) {
  const std::string& s = c.arg(0).str();
  long long n = count_arg(c, 1);
  // Divides the limit instead of multiplying the lengths, so a huge n cannot overflow. With a
  // limit of 65535 and a text of 10 bytes, 6553 repeats pass and 6554 fail. The test for an empty
  // text also prevents a division by zero.
  if (n > 0 && !s.empty() && n > static_cast<long long>(kMaxText / s.size())) {
    c.fail(ErrorKind::kArgument, kGenStringOverflow, "String overflow");
    return false;
  }
  set_text(out, xbase::replicate(s, n));
  return true;
}
void infer_replicate(const Node* const* a, int, Node& self) {
  auto n = const_count(a[1]);
  if (n && a[0]->width >= 0) {
    long long w = std::max<long long>(*n, 0) * a[0]->width;
    if (w <= static_cast<long long>(kMaxText)) self.width = static_cast<int>(w);
  }
}

bool fn_space(Call& c, Value& out) {
  long long n = count_arg(c, 0);
  if (text_too_long(c, n)) return false;
  std::string& s = text_slot(out);
  // A negative count has to become 0 before the cast, which would otherwise turn it into an
  // enormous size.
  s.assign(static_cast<std::size_t>(std::max<long long>(n, 0)), ' ');
  return true;
}
void infer_space(const Node* const* a, int, Node& self) {
  auto n = const_count(a[0]);
  if (n && *n <= static_cast<long long>(kMaxText)) self.width = static_cast<int>(std::max<long long>(*n, 0));
}

bool fn_len(Call& c, Value& out) {
  number_out(out, static_cast<double>(c.arg(0).str().size()), 0);
  return true;
}
bool fn_empty(Call& c, Value& out) {
  out = Value(xbase::empty(c.arg(0)));
  return true;
}
bool fn_chr(Call& c, Value& out) {
  set_text(out, xbase::chr(count_arg(c, 0)));
  return true;
}
bool fn_asc(Call& c, Value& out) {
  number_out(out, xbase::asc(c.arg(0).str()), 0);
  return true;
}
bool fn_valtype(Call& c, Value& out) {
  const char t = xbase::valtype(c.arg(0));
  // t is a single character without a terminating zero, so the view states its length.
  set_text(out, std::string_view(&t, 1));
  return true;
}
bool fn_isdigit(Call& c, Value& out) {
  out = Value(xbase::isdigit_first(c.arg(0).str()));
  return true;
}
bool fn_isalpha(Call& c, Value& out) {
  out = Value(xbase::isalpha_first(c.arg(0).str()));
  return true;
}
bool fn_isupper(Call& c, Value& out) {
  out = Value(xbase::isupper_first(c.arg(0).str()));
  return true;
}
bool fn_islower(Call& c, Value& out) {
  out = Value(xbase::islower_first(c.arg(0).str()));
  return true;
}

// ------------------------------------------------------------ numbers

int decimals_arg(const Call& c, int i) {
  // Negative decimals are allowed and round to the left of the point; the limits also make the
  // narrowing to int lossless.
  return static_cast<int>(std::clamp<long long>(count_arg(c, i), -20, 20));
}

bool fn_round(Call& c, Value& out) {
  const int dec = decimals_arg(c, 1);
  // The rounding may use negative decimals but the result cannot show them: ROUND(1234,-2) gives
  // 1200 with 0 decimals.
  number_out(out, xbase::round_dec(c.arg(0).num(), dec), std::max(dec, 0));
  return true;
}
bool fn_int(Call& c, Value& out) {
  number_out(out, xbase::int_part(c.arg(0).num()), 0);
  return true;
}
bool fn_abs(Call& c, Value& out) {
  const Number& n = c.arg(0).number();
  // Keeps the stored width and decimals of the argument, where number_out() would drop the width.
  set_number(out, xbase::abs_value(n.value), n.width, n.decimals);
  return true;
}
bool fn_mod(Call& c, Value& out) {
  number_out(out, xbase::mod_value(c.arg(0).num(), c.arg(1).num()), -1);
  return true;
}

// The table checks each argument on its own, so a number beside a date gets through it; the two
// are compared here, before max_value() or min_value() sees them.
bool same_types(Call& c, const char* name) {
  if (c.arg(0).type() == c.arg(1).type()) return true;
  return c.fail(ErrorKind::kType, kGenArgument,
                std::string("Argument error: ") + name + "() of " + type_name(c.arg(0).type()) + " and " +
                    type_name(c.arg(1).type()));
}
bool fn_max(Call& c, Value& out) {
  if (!same_types(c, "MAX")) return false;
  out = xbase::max_value(c.arg(0), c.arg(1));
  return true;
}
bool fn_min(Call& c, Value& out) {
  if (!same_types(c, "MIN")) return false;
  out = xbase::min_value(c.arg(0), c.arg(1));
  return true;
}
void infer_max_min(const Node* const* a, int, Node& self) {
  // The table leaves the result type open, and it is settled only when both arguments agree. If
  // one type is unknown until evaluation, same_types() decides then.
  if (a[0]->type == a[1]->type) {
    self.type = a[0]->type;
    // Either argument may turn out to be the result, so widths of 5 and 8 leave the width open.
    if (a[0]->width == a[1]->width) self.width = a[0]->width;
  }
}

// DESCEND(): a value whose order is the reverse of the argument's, for
// descending index keys. Dates become numbers, as in the runtime.
constexpr double kDescendDateBase = 5231808.0;
bool fn_descend(Call& c, Value& out) {
  const Value& v = c.arg(0);
  switch (v.type()) {
    case Type::kCharacter: {
      std::string& s = text_slot(out);
      s.assign(v.str());
      // Each byte is replaced by its distance from 256, which reverses the order: 'A' (65) becomes
      // 191 and 'B' (66) becomes 190. A zero byte gives 256, which the mask brings back to 0. The
      // length stays the same, as infer_descend() assumes.
      for (char& ch : s) ch = static_cast<char>((256 - static_cast<unsigned char>(ch)) & 0xFF);
      return true;
    }
    case Type::kNumeric: {
      // Works on a copy of the whole Number, so that width and decimals survive the change of
      // sign.
      Number n = v.number();
      n.value = -n.value;
      out = Value(n);
      return true;
    }
    case Type::kDate:
      // A later day gives a smaller number: day 2460000 becomes 2771808 and day 2460001 becomes
      // 2771807.
      number_out(out, kDescendDateBase - v.date().julian(), 0);
      return true;
    // The argument mask kPadSource admits four types, so what remains here is a logical.
    default:
      out = Value(!v.logical());
      return true;
  }
}
void infer_descend(const Node* const* a, int, Node& self) {
  switch (a[0]->type) {
    case Type::kCharacter:
      self.type = Type::kCharacter;
      self.width = a[0]->width;
      break;
    case Type::kNumeric:
    case Type::kDate: self.type = Type::kNumeric; break;
    case Type::kLogical: self.type = Type::kLogical; break;
    // A type known only at evaluation leaves the result at the kNil of the table row.
    default: break;
  }
}

// These three serve rows whose width does not depend on the arguments: 8 for date results and
// DTOS(), 10 for DTOC(), 1 for logicals, CHR() and VALTYPE().
void width8(const Node* const*, int, Node& self) { self.width = 8; }
void width10(const Node* const*, int, Node& self) { self.width = 10; }
void width1(const Node* const*, int, Node& self) { self.width = 1; }

// The table, sorted by name for the binary search below.
constexpr FunctionDef kFunctions[] = {
    {"ABS", 1, 1, {kN}, Type::kNumeric, fn_abs},
    {"ALLTRIM", 1, 1, {kC}, Type::kCharacter, fn_alltrim},
    {"ASC", 1, 1, {kC}, Type::kNumeric, fn_asc},
    {"AT", 2, 2, {kC, kC}, Type::kNumeric, fn_at},
    {"CHR", 1, 1, {kN}, Type::kCharacter, fn_chr, width1},
    {"CTOD", 1, 1, {kC}, Type::kDate, fn_ctod, width8},
    {"DATE", 0, 0, {}, Type::kDate, fn_date, width8, true},
    {"DAY", 1, 1, {kD}, Type::kNumeric, fn_day},
    {"DESCEND", 1, 1, {kPadSource}, Type::kNil, fn_descend, infer_descend},
    {"DOW", 1, 1, {kD}, Type::kNumeric, fn_dow},
    {"DTOC", 1, 1, {kD}, Type::kCharacter, fn_dtoc, width10},
    {"DTOS", 1, 1, {kD}, Type::kCharacter, fn_dtos, width8, false, append_dtos},
    {"EMPTY", 1, 1, {kAny}, Type::kLogical, fn_empty, width1},
    {"INT", 1, 1, {kN}, Type::kNumeric, fn_int},
    {"ISALPHA", 1, 1, {kC}, Type::kLogical, fn_isalpha, width1},
    {"ISDIGIT", 1, 1, {kC}, Type::kLogical, fn_isdigit, width1},
    {"ISLOWER", 1, 1, {kC}, Type::kLogical, fn_islower, width1},
    {"ISUPPER", 1, 1, {kC}, Type::kLogical, fn_isupper, width1},
    {"LEFT", 2, 2, {kC, kN}, Type::kCharacter, fn_left, infer_left_right},
    {"LEN", 1, 1, {kC}, Type::kNumeric, fn_len},
    {"LOWER", 1, 1, {kC}, Type::kCharacter, fn_lower, infer_same_width},
    {"LTRIM", 1, 1, {kC}, Type::kCharacter, fn_ltrim},
    {"MAX", 2, 2, {kPadSource, kPadSource}, Type::kNil, fn_max, infer_max_min},
    {"MIN", 2, 2, {kPadSource, kPadSource}, Type::kNil, fn_min, infer_max_min},
    {"MOD", 2, 2, {kN, kN}, Type::kNumeric, fn_mod},
    {"MONTH", 1, 1, {kD}, Type::kNumeric, fn_month},
    {"PADC", 2, 3, {kPadSource, kN, kC}, Type::kCharacter, fn_pad<xbase::padc>, infer_pad},
    {"PADL", 2, 3, {kPadSource, kN, kC}, Type::kCharacter, fn_pad<xbase::padl>, infer_pad},
    {"PADR", 2, 3, {kPadSource, kN, kC}, Type::kCharacter, fn_pad<xbase::padr>, infer_pad},
    {"RAT", 2, 2, {kC, kC}, Type::kNumeric, fn_rat},
    {"REPLICATE", 2, 2, {kC, kN}, Type::kCharacter, fn_replicate, infer_replicate},
    {"RIGHT", 2, 2, {kC, kN}, Type::kCharacter, fn_right, infer_left_right},
    {"ROUND", 2, 2, {kN, kN}, Type::kNumeric, fn_round},
    {"RTRIM", 1, 1, {kC}, Type::kCharacter, fn_rtrim},
    {"SPACE", 1, 1, {kN}, Type::kCharacter, fn_space, infer_space},
    {"STOD", 1, 1, {kC}, Type::kDate, fn_stod, width8},
    {"STR", 1, 3, {kN, kN, kN}, Type::kCharacter, fn_str, infer_str, false, append_str},
    {"STRTRAN", 2, 5, {kC, kC, kC, kN, kN}, Type::kCharacter, fn_strtran},
    {"STRZERO", 1, 3, {kN, kN, kN}, Type::kCharacter, fn_strzero, infer_str},
    {"STUFF", 4, 4, {kC, kN, kN, kC}, Type::kCharacter, fn_stuff},
    {"SUBSTR", 2, 3, {kC, kN, kN}, Type::kCharacter, fn_substr, infer_substr},
    {"TRANSFORM", 2, 2, {kPadSource, kC}, Type::kCharacter, fn_transform},
    {"TRIM", 1, 1, {kC}, Type::kCharacter, fn_rtrim},
    {"UPPER", 1, 1, {kC}, Type::kCharacter, fn_upper, infer_same_width},
    {"VAL", 1, 1, {kC}, Type::kNumeric, fn_val, infer_val},
    {"VALTYPE", 1, 1, {kAny}, Type::kCharacter, fn_valtype, width1},
    {"YEAR", 1, 1, {kD}, Type::kNumeric, fn_year},
};

// Evaluated at compile time by the static_assert below, so a misplaced row stops the build instead
// of making a function unfindable. The strict comparison rejects duplicate names too.
constexpr bool sorted_by_name() {
  for (std::size_t i = 1; i < std::size(kFunctions); ++i)
    if (!(kFunctions[i - 1].name < kFunctions[i].name)) return false;
  return true;
}
static_assert(sorted_by_name(), "the function table must stay sorted by name");

}  // namespace

bool str_layout(const Value* len_arg, const Value* dec_arg, std::optional<int>& len, std::optional<int>& dec) {
  if (len_arg != nullptr) {
    const long long l = to_count(len_arg->num());
    if (l > static_cast<long long>(kMaxText)) return false;
    // A length of 0 or less leaves len empty, and with it the decimals, whatever the third
    // argument says.
    if (l > 0) len = static_cast<int>(l);
  }
  // Decimals are held between 0 and the length, so a length of 5 with 9 decimals gives 5. len is
  // at least 1 here, which keeps the bounds of clamp in order.
  if (dec_arg != nullptr && len) dec = static_cast<int>(std::clamp<long long>(to_count(dec_arg->num()), 0, *len));
  return true;
}

void append_str_text(const xbase::Number& n, std::optional<int> len, std::optional<int> dec, std::string& out) {
  char buf[128];
  const int size = xbase::str_to(n, len, dec, buf, static_cast<int>(sizeof buf));
  // The stack buffer avoids a temporary string for each key. A negative size leads to
  // xbase::str(), which returns a string of its own and is not tied to the 128 bytes.
  if (size >= 0) {
    out.append(buf, static_cast<std::size_t>(size));
  } else {
    out += xbase::str(n, len, dec);
  }
}

// Compares names exactly, so the caller must have upper-cased the name.
const FunctionDef* find_function(std::string_view upper_name) {
  auto it = std::lower_bound(std::begin(kFunctions), std::end(kFunctions), upper_name,
                             [](const FunctionDef& f, std::string_view n) { return f.name < n; });
  // lower_bound() returns the first name that is not smaller, which need not be a match: "SUBST"
  // lands on SUBSTR and is refused here. Names cannot be abbreviated.
  if (it == std::end(kFunctions) || it->name != upper_name) return nullptr;
  return &*it;
}

}  // namespace lorgis::expr::detail
