// The nested-array file (format in print_utils.h).
#include <memory>

#include "screen/print_utils.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::screen {

namespace {

// Stores nested arrays in a file as counted groups of text lines and reads them back. Saving
// builds the whole image in memory by recursion and only then creates the file, while loading
// walks the file with one offset that all nesting levels share. Both directions refuse an array
// nested more than 64 levels below the outer one. A failure at a deeper level fails the whole
// operation, so a caller of the load gets an empty array and not a partial one.
constexpr std::size_t kPiece = 255;
constexpr int kMaxDepth = 64;
constexpr int kMaxCount = 32767;

class ArrayReader {
 public:
  explicit ArrayReader(platform::File& file) : file_(file) {}

  bool array(xbase::Array& out, int depth) {
    if (depth > kMaxDepth) return false;
    unsigned char count_bytes[2];
    auto got = file_.read_at(offset_, count_bytes, 2);
    if (!got.ok() || *got != 2) return false;
    offset_ += 2;
    auto count = static_cast<std::int16_t>(count_bytes[0] | (count_bytes[1] << 8));
    if (count < 0) return false;
    for (int i = 0; i < count; ++i) {
      std::string line;
      if (!PFREADLINE(line, file_, offset_)) return false;
      xbase::Value v;
      char kind = line.empty() ? '\0' : line[0];
      std::string rest = line.size() > 1 ? line.substr(1) : std::string();
      // NIL is tested before the first letter, or it would be taken for a number with the text IL.
      if (line == "NIL") {
      } else if (kind == 'C') {
        v = xbase::Value(rest);
      } else if (kind == 'N') {
        v = xbase::Value(xbase::val(rest));
      } else if (kind == 'D') {
        v = xbase::Value(xbase::ctod(rest));
      } else if (kind == 'L') {
        v = xbase::Value(rest == "T");
      } else if (kind == 'A') {
        xbase::Array nested;
        if (!array(nested, depth + 1)) return false;
        v = xbase::Value(std::move(nested));
      } else {
        // "B" (a callback) and unknown kinds come back empty.
      }
      out.push_back(std::move(v));
    }
    return true;
  }

 private:
  platform::File& file_;
  std::uint64_t offset_ = 0;
};

bool write_array(std::string& out, const xbase::Array& array, int depth) {
  // The limit of 32767 keeps the high bit of the count clear, since the reader takes the two bytes
  // as a signed number and refuses a negative one. A count of 300 goes out as 44 and then 1.
  if (depth > kMaxDepth || array.size() > static_cast<std::size_t>(kMaxCount)) return false;
  auto count = static_cast<std::uint16_t>(array.size());
  out += static_cast<char>(count & 0xFF);
  out += static_cast<char>(count >> 8);
  for (const xbase::Value& v : array) {
    switch (v.type()) {
      case xbase::Type::kNil:
        out += "NIL\r\n";
        break;
      case xbase::Type::kCharacter:
        out += "C" + v.str() + "\r\n";
        break;
      case xbase::Type::kNumeric:
        out += 'N';
        out += xbase::alltrim(xbase::str(v.number()));
        out += "\r\n";
        break;
      case xbase::Type::kDate:
        out += "D" + xbase::dtoc(v.date()) + "\r\n";
        break;
      case xbase::Type::kLogical:
        out += v.logical() ? "LT\r\n" : "LF\r\n";
        break;
      case xbase::Type::kArray:
        out += "A\r\n";
        if (!write_array(out, v.array(), depth + 1)) return false;
        break;
    }
  }
  return true;
}

}  // namespace

bool PFREADLINE(std::string& line, platform::File& file, std::uint64_t& offset) {
  line.clear();
  char piece[kPiece];
  for (;;) {
    auto got = file.read_at(offset, piece, kPiece);
    if (!got.ok() || *got == 0) return false;
    std::size_t start = line.size();
    line.append(piece, *got);
    // A CR at the end of the last piece may meet the LF of this one.
    std::size_t end = line.find("\r\n", start > 0 ? start - 1 : 0);
    if (end != std::string::npos) {
      // The offset already stands past the earlier pieces, so just the part of this piece up to
      // the LF is added. With a CR as the last of 255 bytes and the LF opening the next piece,
      // start is 255 and end is 254, and the offset moves by 1.
      offset += end + 2 - start;
      line.resize(end);
      return true;
    }
    offset += *got;
  }
}

xbase::Array PLOADARRAY(const std::string& path) {
  auto file = platform::open_file(path, platform::OpenMode::kReadOnly);
  if (!file.ok()) return {};
  xbase::Array out;
  ArrayReader reader(**file);
  if (!reader.array(out, 0)) return {};
  return out;
}

bool PSAVEARRAY(const xbase::Array& array, const std::string& path) {
  std::string bytes;
  // The bytes are complete before the file is truncated, so an array that is refused here leaves
  // an existing file as it was.
  if (!write_array(bytes, array, 0)) return false;
  auto file = platform::create_file(path, platform::CreateMode::kTruncate);
  if (!file.ok()) return false;
  return (*file)->write_at(0, bytes.data(), bytes.size()).ok();
}

}  // namespace lorgis::screen
