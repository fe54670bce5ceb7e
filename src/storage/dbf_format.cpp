// Parsing and building the DBF file header and its field descriptors, with
// the kinds of damage a header may show.
#include "storage/dbf_format.h"

#include <cstring>

#include "platform/error_codes.h"

namespace lorgis::storage {

namespace {

// Converts between raw header bytes and DbfHeader, and checks a requested structure before a table
// is created. Parsing and layout both place fields one after another from offset 1, because byte 0
// of a record is the deletion flag. Building does no checks of its own and relies on lengths and
// fields already being consistent. Parse failures go through corrupt_error, and damage_kind later
// sorts them by the wording of their message, so those texts matter to the logic.
std::uint32_t le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const unsigned char* p) {
  // The top byte is widened to unsigned first, since shifting it as an int could run into the sign
  // bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void put16(unsigned char* p, std::uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}
void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}

bool known_version(unsigned char v) {
  switch (v) {
    case 0x03: case 0x83: case 0x30: case 0x31: case 0x32: case 0xF5: case 0xFB:
      return true;
    default:
      return false;
  }
}

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Decided by the field types, not by the version byte.
bool DbfHeader::has_memo() const {
  for (const auto& f : fields)
    if (f.type == 'M') return true;
  return false;
}

Error corrupt_error(std::string message, const std::string& file, std::string operation) {
  Error e = make_error(ErrorKind::kCorrupt, std::move(message), file, std::move(operation));
  e.gen_code = platform::kEgCorruption;
  e.sub_code = platform::kSubCorruption;
  return e;
}

// Classifies by substrings, and the order of the tests decides. "record length too small" and "no
// fields" both give kFieldDescriptor, while "header length too small" matches nothing and falls
// through to kHeader. Rewording a message can change its class.
DamageKind damage_kind(const Error& e) {
  if (e.kind != ErrorKind::kCorrupt) return DamageKind::kNone;
  const std::string& m = e.message;
  auto has = [&m](std::string_view part) { return m.find(part) != std::string::npos; };
  if (has("memo")) return DamageKind::kMemoPointer;
  if (has("record(s)") || has("records but")) return DamageKind::kRecordCount;
  if (has("field") || has("record length")) return DamageKind::kFieldDescriptor;
  return DamageKind::kHeader;
}

Result<DbfHeader> parse_dbf_header(std::string_view bytes, std::uint64_t file_size,
                                   const std::string& file) {
  auto bad = [&](std::string what) { return corrupt_error("not a DBF table: " + what, file, "open"); };
  if (bytes.size() < kDbfHeaderSize) return bad("file shorter than a header");
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  DbfHeader h;
  h.version = b[0];
  if (h.version == 0x8B) {
    // dBase IV memo files frame each memo differently; reading them as ours
    // would hand out garbage, so such tables are refused outright.
    Error e = make_error(ErrorKind::kUnsupported, "dBase IV table with memo fields", file, "open");
    e.gen_code = platform::kEgUnsupported;
    return e;
  }
  if (!known_version(h.version)) return bad("unknown version byte");
  h.update_year = 1900 + b[1];
  h.update_month = b[2];
  h.update_day = b[3];
  h.record_count = le32(b + 4);
  h.header_length = le16(b + 8);
  h.record_length = le16(b + 10);
  // The least possible is 65 bytes: the fixed part, one descriptor and the terminator.
  if (h.header_length < kDbfHeaderSize + kDbfFieldSize + 1) return bad("header length too small");
  if (h.header_length > file_size) return bad("header runs past the end of the file");
  // Separate from the file size check: this one keeps the descriptor loop inside the buffer
  // actually passed in.
  if (h.header_length > bytes.size()) return bad("header runs past the bytes read");
  if (h.record_length < 2) return bad("record length too small");

  // Starts at 1 for the deletion flag. It is both the next field's offset and, after the loop, the
  // record length the fields imply.
  std::uint32_t sum = 1;
  std::size_t pos = kDbfHeaderSize;
  while (pos < h.header_length && b[pos] != kDbfHeaderEnd) {
    if (pos + kDbfFieldSize > h.header_length) {
      // A terminator at an odd place or none at all: what is left is too
      // short for a descriptor, so the list ends here.
      break;
    }
    const unsigned char* d = b + pos;
    DbfField f;
    // A name filling all 11 bytes without a NUL is accepted here, though layout_fields allows only
    // 10.
    std::size_t n = 0;
    while (n < 11 && d[n] != 0) ++n;
    f.name.assign(reinterpret_cast<const char*>(d), n);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    for (char& c : f.name) c = upper_ascii(c);
    if (f.name.empty()) return bad("field without a name");
    f.type = upper_ascii(static_cast<char>(d[11]));
    f.length = d[16];
    f.decimals = d[17];
    if (f.type == 'C') {
      // Length bytes 44 and 1 give 44 + 1 * 256 = 300.
      f.length += f.decimals * 256;
      f.decimals = 0;
    } else if (f.type == 'F') {
      // Retyped before the decimals check below, so F fields follow the same rule as N.
      f.type = 'N';
    }
    if (f.length == 0) return bad("field " + f.name + " of length 0");
    f.declared_decimals = f.decimals;
    // A width of 5 with 5 decimals is read with 0 decimals; declared_decimals keeps the 5.
    if (f.type == 'N' && f.decimals >= f.length) f.decimals = 0;
    f.offset = static_cast<int>(sum);
    sum += static_cast<std::uint32_t>(f.length);
    h.fields.push_back(std::move(f));
    pos += kDbfFieldSize;
  }
  if (h.fields.empty()) return bad("no fields");
  // A C field of 10 and a D field of 8 need a record length of 1 + 10 + 8 = 19.
  if (sum != h.record_length) return bad("record length does not match the fields");
  return h;
}

Result<std::vector<DbfField>> layout_fields(const std::vector<FieldSpec>& specs,
                                           const std::string& file) {
  auto bad = [&](const std::string& what) {
    Error e = make_error(ErrorKind::kArgument, what, file, "create");
    e.gen_code = platform::kEgCreate;
    e.sub_code = platform::kSubCreate;
    return e;
  };
  if (specs.empty()) return bad("a table needs at least one field");
  std::vector<DbfField> out;
  int offset = 1;
  for (const auto& s : specs) {
    DbfField f;
    for (char c : s.name) f.name += upper_ascii(c);
    f.type = upper_ascii(s.type);
    f.length = s.length;
    f.decimals = s.decimals;
    if (f.name.empty() || f.name.size() > kDbfMaxNameLength) return bad("bad field name '" + s.name + "'");
    for (char c : f.name)
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
        return bad("bad field name '" + s.name + "'");
    // Compared after upper-casing, so "Name" and "NAME" count as duplicates.
    for (const auto& o : out)
      if (o.name == f.name) return bad("field " + f.name + " given twice");
    switch (f.type) {
      case 'C':
        if (f.length < 1 || f.length > 65535) return bad("bad length of field " + f.name);
        f.decimals = 0;
        break;
      case 'N':
        // Decimals need room for the point and one digit before it: width 5 allows 3 decimals but
        // not 4. Without decimals, width 1 is enough.
        if (f.length < 1 || f.length > 19 || f.decimals < 0 ||
            (f.decimals > 0 && f.decimals > f.length - 2))
          return bad("bad length or decimals of field " + f.name);
        break;
      // D, L and M have fixed widths, so whatever length the caller gave is replaced.
      case 'D': f.length = 8; f.decimals = 0; break;
      case 'L': f.length = 1; f.decimals = 0; break;
      case 'M': f.length = 10; f.decimals = 0; break;
      default: return bad("bad type of field " + f.name);
    }
    f.offset = offset;
    offset += f.length;
    // The running offset already counts the flag byte, so it equals the record length so far,
    // which must fit the header's 16-bit field.
    if (offset > 65535) return bad("record longer than 65535 bytes");
    out.push_back(std::move(f));
  }
  // The header length is 16 bits too, which allows at most 2046 fields: 32 + 32 * 2046 + 1 =
  // 65505.
  if (kDbfHeaderSize + kDbfFieldSize * out.size() + 1 > 65535) return bad("too many fields");
  return out;
}

void encode_header_counts(const DbfHeader& h, unsigned char out[8]) {
  out[0] = h.version;
  // One byte holds the years 1900 to 2155; 2024 is stored as 124.
  out[1] = static_cast<unsigned char>(h.update_year - 1900);
  out[2] = static_cast<unsigned char>(h.update_month);
  out[3] = static_cast<unsigned char>(h.update_day);
  put32(out + 4, h.record_count);
}

std::string build_dbf_header(const DbfHeader& h) {
  // header_length must cover all descriptors and the terminator, because they are written by
  // position into this buffer. The zero fill supplies the name padding and reserved bytes.
  std::string s(h.header_length, '\0');
  auto* b = reinterpret_cast<unsigned char*>(s.data());
  encode_header_counts(h, b);
  put16(b + 8, h.header_length);
  put16(b + 10, h.record_length);
  std::size_t pos = kDbfHeaderSize;
  for (const auto& f : h.fields) {
    unsigned char* d = b + pos;
    // The name must not exceed 11 bytes, or it would run into the type byte.
    std::memcpy(d, f.name.data(), f.name.size());
    d[11] = static_cast<unsigned char>(f.type);
    if (f.type == 'C') {
      // The reverse of the parser's split: 300 is stored as 44 and 1.
      d[16] = f.length & 0xFF;
      d[17] = (f.length >> 8) & 0xFF;
    } else {
      d[16] = static_cast<unsigned char>(f.length);
      d[17] = static_cast<unsigned char>(f.decimals);
    }
    pos += kDbfFieldSize;
  }
  b[pos] = kDbfHeaderEnd;
  return s;
}

}  // namespace lorgis::storage
