// Encoding and decoding of the calculator's 600-byte state file, field by
// field (empty, text, number, logical).
#include "screen/calculator_state.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace lorgis::screen {

namespace {

// Turns a CalcState into its fixed-size byte image and back. The encoder gathers the fields in a
// body first, because the leading field holds their total length, and then pads with blanks. The
// decoder makes its reads in the same order through a FieldReader whose failure flag sticks, so
// the reads run unchecked and ok() is asked once at the end. Ranges are tested after that, before
// the doubles are narrowed to int. The call order in the two functions is the format, so a change
// in one needs the same change in the other.
constexpr unsigned char kEmpty = 255;
constexpr std::size_t kTapeText = 33;
constexpr std::size_t kInputText = 31;
constexpr std::size_t kShownText = 40;

// Shifting puts the low byte first whatever the machine's own byte order; with its length byte the
// field takes 9 bytes.
void put_number(std::string& out, double v) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  out += static_cast<char>(8);
  for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// Texts longer than their field ever holds are cut, so the fields always
// fit in the 600 bytes.
void put_text(std::string& out, const std::string& t, std::size_t max) {
  if (t.empty()) {
    out += static_cast<char>(kEmpty);
    return;
  }
  const std::size_t n = std::min(t.size(), max);
  out += static_cast<char>(n);
  out.append(t, 0, n);
}

void put_logical(std::string& out, bool b) {
  out += static_cast<char>(1);
  out += b ? '1' : '0';
}

void put_optional(std::string& out, const std::optional<double>& v) {
  if (v) put_number(out, *v);
  else out += static_cast<char>(kEmpty);
}

// Reads the fields one by one; the first doubt stops it for good.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : b_(bytes) {}
  bool ok() const { return ok_; }
  std::size_t used() const { return at_; }

  // The field's bytes, or nothing for an empty field.
  std::optional<std::string_view> field() {
    // Running out of bytes is a failure, while an empty field also gives nothing but leaves ok_
    // set; callers that must tell the two apart look at ok_.
    if (!ok_ || at_ >= b_.size()) return fail();
    const unsigned char len = static_cast<unsigned char>(b_[at_++]);
    if (len == kEmpty) return std::nullopt;
    // at_ is at most the size here, so the subtraction cannot wrap below zero.
    if (len > b_.size() - at_) return fail();
    std::string_view f = b_.substr(at_, len);
    at_ += len;
    return f;
  }
  std::optional<double> number() {
    auto f = field();
    if (!f) return std::nullopt;
    if (f->size() != 8) return fail_number();
    std::uint64_t bits = 0;
    // The cast to unsigned char keeps bytes of 128 and above from being sign-extended into the
    // higher bits.
    for (int i = 0; i < 8; ++i) bits |= std::uint64_t{static_cast<unsigned char>((*f)[static_cast<std::size_t>(i)])} << (8 * i);
    const double v = std::bit_cast<double>(bits);
    if (!std::isfinite(v)) return fail_number();
    return v;
  }
  // Here an empty field counts as damage too; the 0 returned only lets the caller carry on to its
  // final check.
  double required_number() {
    auto v = number();
    if (!v) ok_ = false;
    return v.value_or(0);
  }
  std::string text() {
    auto f = field();
    return f ? std::string(*f) : std::string();
  }
  bool logical() {
    auto f = field();
    if (!f || f->size() != 1 || ((*f)[0] != '1' && (*f)[0] != '0')) {
      ok_ = false;
      return false;
    }
    return (*f)[0] == '1';
  }

 private:
  std::optional<std::string_view> fail() {
    ok_ = false;
    return std::nullopt;
  }
  std::optional<double> fail_number() {
    ok_ = false;
    return std::nullopt;
  }
  std::string_view b_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

bool whole(double v, double low, double high) { return v == std::floor(v) && v >= low && v <= high; }

}  // namespace

std::string encode_calc_state(const CalcState& s) {
  std::string body;
  // All ten slots are written whatever tape_count says, since a field is known only by its place.
  for (const CalcTapeEntry& e : s.tape) {
    put_text(body, e.text, kTapeText);
    put_number(body, e.value);
  }
  put_text(body, s.input, kInputText);
  put_text(body, s.shown, kShownText);
  put_number(body, s.shown_value);
  put_number(body, s.tape_count);
  put_optional(body, s.accumulator);
  put_number(body, s.memory);
  put_number(body, s.pending);
  put_number(body, s.mode);
  put_logical(body, s.new_number);
  put_logical(body, s.tape_shown);
  put_logical(body, s.input_full);
  put_optional(body, s.row ? std::optional<double>(*s.row) : std::nullopt);
  put_optional(body, s.col ? std::optional<double>(*s.col) : std::nullopt);
  std::string out;
  // The 9 is this field itself: one length byte and eight for the double.
  put_number(out, static_cast<double>(body.size() + 9));
  out += body;
  // With every text at its limit the fields take 590 bytes (9 + 10 * 43 + 32 + 41 + 6 * 9 + 3 * 2
  // + 2 * 9), so this pads and does not cut.
  out.resize(kCalcStateSize, ' ');
  return out;
}

std::optional<CalcState> decode_calc_state(std::string_view bytes) {
  if (bytes.size() != kCalcStateSize) return std::nullopt;
  FieldReader r(bytes);
  CalcState s;
  const double total = r.required_number();
  for (CalcTapeEntry& e : s.tape) {
    e.text = r.text();
    e.value = r.required_number();
  }
  s.input = r.text();
  s.shown = r.text();
  s.shown_value = r.required_number();
  const double count = r.required_number();
  s.accumulator = r.number();
  s.memory = r.required_number();
  const double pending = r.required_number();
  const double mode = r.required_number();
  s.new_number = r.logical();
  s.tape_shown = r.logical();
  s.input_full = r.logical();
  const std::optional<double> row = r.number();
  const std::optional<double> col = r.number();
  if (!r.ok() || total != static_cast<double>(r.used())) return std::nullopt;
  // The range checks come before the casts below, as converting an out-of-range double to int is
  // undefined.
  if (!whole(count, 0, kCalcTapeSize) || !(mode == 0 || mode == 2 || mode == 15)) return std::nullopt;
  if (!(pending == 0 || pending == '+' || pending == '-' || pending == '*' || pending == '/')) return std::nullopt;
  if ((row && !whole(*row, 0, 200)) || (col && !whole(*col, 0, 400))) return std::nullopt;
  // A length byte can announce up to 254 characters, so fitting in the file does not yet mean
  // fitting the field.
  if (s.input.size() > kInputText || s.shown.size() > kShownText) return std::nullopt;
  for (const CalcTapeEntry& e : s.tape)
    if (e.text.size() > kTapeText) return std::nullopt;
  s.tape_count = static_cast<int>(count);
  s.pending = static_cast<int>(pending);
  s.mode = static_cast<int>(mode);
  if (row) s.row = static_cast<int>(*row);
  if (col) s.col = static_cast<int>(*col);
  return s;
}

}  // namespace lorgis::screen
