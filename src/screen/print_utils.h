// Small utilities of the screen library: free sequence numbers, amounts in
// words, the nested-array file, running a program and the disk and file
// routines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"
#include "platform/file.h"
#include "platform/result.h"
#include "screen/user_dialog.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::screen {

// --- free sequence number ---

// The next free number of the numeric `field` in the table of `area`, by
// its index `order`: the field's value in the last entry + 1; when that
// reaches 10^digits, the first number from 1 up whose key (the number as
// text of `digits` columns) is not in the index; 0 and the message
// "Сообщение|Добавление невозможно - Нет свободного места!" when every
// number is taken. The filter plays no part; order and record stay.
Result<long> PGETFREENPP(UserDialog& dialog, storage::WorkArea& area, std::string_view field,
                         int digits, int order = 1);

// --- amounts in words ---

// "Одна тысяча один рубль 00 коп.": roubles and kopecks in words.
std::string PRUB2TXT(const xbase::Number& amount);
// The same in US dollars and cents.
std::string PBAK2TXT(const xbase::Number& amount);

// --- the nested-array file ---
//
//   2 bytes    element count, little-endian signed
//   per element one line ended by CR LF:
//     "C" text    "N" number (trimmed)   "D" date (dd.mm.yyyy)
//     "L" "T"/"F" "A" then the nested array's count and lines
//     "NIL"       empty                  "B" callback, read back as empty
//   Lines are read in pieces of 255 bytes until CR LF.

// The array of the file; an empty array when the file cannot be opened or
// breaks the format.
xbase::Array PLOADARRAY(const std::string& path);
// Writes the array; false when the file cannot be created or written (or
// an array has more elements than the count can hold).
bool PSAVEARRAY(const xbase::Array& array, const std::string& path);
// Reads one line from `offset` (moved past it) into `line` without its
// CR LF; false at the end of the file without CR LF (`line` then holds
// what was left).
bool PFREADLINE(std::string& line, platform::File& file, std::uint64_t& offset);

// --- external program ---

// Runs `program` (an absolute path from the settings) with its arguments,
// waits and returns its exit code; its output is dropped.
Result<int> PRUN(const std::string& program, const std::vector<std::string>& args);

// --- disks and files ---
//
// A drive is given as "C" or "C:" (an empty text: the current drive); the
// drives are the folders of the platform settings.

// Whether the drive is ready; with `make_current`, whether it can be made the
// current drive (the current drive is put back).
bool DISKREADY(platform::DriveTable& drives, std::string_view drive, bool make_current = false);
// Whether the drive is ready and, with `test`, whether a file can be written
// in its current folder.
bool DISKREADYW(platform::DriveTable& drives, std::string_view drive, bool test = true);
// Free bytes on the drive, 0 when it is not ready.
std::uint64_t DISKFREE(const platform::DriveTable& drives, std::string_view drive);
// Size of the drive in bytes, 0 when it is not ready.
std::uint64_t DISKTOTAL(const platform::DriveTable& drives, std::string_view drive);
// Bytes in use on the drive, 0 when it is not ready.
std::uint64_t DISKUSED(const platform::DriveTable& drives, std::string_view drive);

// Whether `name` is a valid short file name.
bool FILEVALID(std::string_view name, int name_length = 8, int extension_length = 3,
               bool extension_allowed = true, bool blank_allowed = false);

// Moves or renames a file without replacing an existing one: 0 on success,
// -2 no such file, -3 no such folder, -5 access denied (also when the
// target exists or the file is busy), -17 another device, -1 otherwise.
int RENAMEFILE(const std::string& from, const std::string& to);

// Creates a new empty file with a unique name in `folder` (empty: the
// current folder) and returns the name without the folder ("" on failure).
std::string TEMPFILE(const std::string& folder = {}, std::string_view extension = {});

}  // namespace lorgis::screen
