// The on-disk layout of DBF tables (dBase III / Clipper) and its parser.
//
// File header, 32 bytes, little-endian:
//
//   offset size meaning
//   ------ ---- ----------------------------------------------------------
//      0     1  version: 0x03 plain, 0x83 with a .DBT memo file; other
//               writers put 0x30/0x31/0x32 (Visual FoxPro), 0xF5 (FoxPro
//               with memo), 0xFB (FoxBase) here, and we accept them; 0x8B
//               (dBase IV with memo) is refused: its memos are framed
//               differently
//      1     3  date of last update: year - 1900, month, day
//      4     4  number of records
//      8     2  header length: 32 + 32 * fields + 1 (+ 263 for the backlink
//               area Visual FoxPro writes after the terminator)
//     10     2  record length, the deletion flag byte included
//     12    17  reserved (transaction/encryption flags, multi-user area)
//     29     1  language driver id (0 when unknown)
//     30     2  reserved
//
// Field descriptors follow from offset 32, one per field, 32 bytes each,
// ended by the byte 0x0D:
//
//   offset size meaning
//   ------ ---- ----------------------------------------------------------
//      0    11  name, ASCII, NUL-padded (bytes after the first NUL may hold
//               garbage from other writers and are ignored)
//     11     1  type: C text, N number, F float (read as N), D date
//               "YYYYMMDD", L logical, M memo block number (10 digits)
//     12     4  reserved (FoxPro: offset of the field in the record)
//     16     1  length in bytes
//     17     1  decimals for N; for C the high byte of the length (texts
//               longer than 255 bytes, the Clipper way)
//     18    14  reserved
//
// Records follow the header (at "header length"), each "record length"
// bytes: one flag byte (' ' live, '*' deleted) and the fields in descriptor
// order, all as text. After the last record stands the end-of-file mark
// 0x1A (some writers omit it; we always write it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace lorgis::storage {

inline constexpr std::size_t kDbfHeaderSize = 32;
inline constexpr std::size_t kDbfFieldSize = 32;
inline constexpr unsigned char kDbfHeaderEnd = 0x0D;
inline constexpr unsigned char kDbfEofMark = 0x1A;
inline constexpr unsigned char kDbfVersionPlain = 0x03;
inline constexpr unsigned char kDbfVersionMemo = 0x83;
inline constexpr int kDbfMaxNameLength = 10;

// A field as the caller describes it when creating a table.
struct FieldSpec {
  std::string name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
};

// A field as a table holds it, with its place in the record.
struct DbfField {
  std::string name;     // upper case as stored, trimmed at the first NUL
  char type = 'C';      // C N D L M (F reads as N; other letters as raw text)
  int length = 0;
  int decimals = 0;
  int offset = 0;       // from the record start, the flag byte is offset 0
  // The decimals as the header declares them; a numeric field declaring
  // as many as its length or more is read with none.
  int declared_decimals = 0;
};

struct DbfHeader {
  unsigned char version = kDbfVersionPlain;
  int update_year = 0, update_month = 0, update_day = 0;
  std::uint32_t record_count = 0;  // as the header says; the reader clamps it
  std::uint32_t header_length = 0;
  std::uint32_t record_length = 0;
  std::vector<DbfField> fields;

  bool has_memo() const;
};

// Parses the header bytes of `file` (the first min(file size, 64K) bytes).
// Refuses anything that does not hang together with an Error of kind
// kCorrupt naming the file.
Result<DbfHeader> parse_dbf_header(std::string_view bytes, std::uint64_t file_size,
                                   const std::string& file);

// Checks a structure for creating a table; fills names in upper case.
Result<std::vector<DbfField>> layout_fields(const std::vector<FieldSpec>& specs,
                                           const std::string& file);

// Header bytes (32 + 32 * fields + 1) for a table of these fields.
std::string build_dbf_header(const DbfHeader& h);

// The 8 bytes at offset 0 that change with every append: version, date and
// record count (bytes 0..7).
void encode_header_counts(const DbfHeader& h, unsigned char out[8]);

Error corrupt_error(std::string message, const std::string& file, std::string operation);

// What a corruption error of a table found wrong, for the user's message.
enum class DamageKind {
  kNone,             // not a damage of the table's bytes
  kHeader,           // the header: too short, its length, an unknown version
  kFieldDescriptor,  // a field description, or fields and record length disagree
  kRecordCount,      // the header's record count and the file's size disagree
  kMemoPointer,      // a memo pointer or the memo file
};
DamageKind damage_kind(const Error& e);

}  // namespace lorgis::storage
