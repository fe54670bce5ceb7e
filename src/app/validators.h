// Validators of digit strings, personal insurance numbers (SNILS) and the
// name parts of a received record, and the name exceptions that let
// unusual but real names through.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/result.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::app {

// FUIPCALCKR: the check digit of a 16-digit unified policy number: the odd
// positions 15, 13, ..., 1 form A, the even ones 14, ..., 2 form B; the
// digits of B followed by A x 2 are summed, and the check digit is 10 minus
// the last digit of the sum ("0" when that is 0). A blank when the first
// 15 characters are not all digits.
std::string FUIPCALCKR(std::string_view cNumber);
// FDOP9: every digit d replaced by 9 - d.
std::string FDOP9(std::string_view cDigits);
// The birth data a unified number codes, as stored (FDOP9 form): positions
// 3-4 the month (+20 for years up to 1950, +40 for 1951 to 2000), 5-8 the
// year's digits reversed, 9-10 the day (+50 for a man).
struct UipBirthDigits {
  std::string month, year, day;
};
UipBirthDigits uip_birth_digits(xbase::Date birth, int sex);

// Not empty and digits only (blanks fail).
bool DIGNAME(std::string_view cText);
// Exactly 11 digits: the form of a SNILS (the system's _FPERS_NUM).
bool FPERS_NUM(std::string_view cText);
// The check number of a SNILS (the system's _CHECKPF): numbers up to
// 001-001-998 always pass; otherwise sum of digit i * (10 - i) over the first
// nine, modulo 101 with 100 read as 0, equals the last two digits.
bool CHECKPF(std::string_view cSnils);
// The Cyrillic capitals of the runtime's code page table, "Ё" included.
std::string_view cyrillic_capitals();
// Fault text of a name, or empty text (the system's _CHECKNAME).
std::string CHECKNAME(std::string_view cText, bool lCyrillic = false, bool lLatin = false, bool lDigits = false,
                      std::string_view cSeparators = {}, std::string_view cExtra = {});

// The name exceptions table FIO_EXC, read once per import into memory.
class FioExceptions {
 public:
  // Reads every row of the table (its position and order are kept).
  static Result<FioExceptions> load(storage::WorkArea& fio_exc);
  void add(std::string_view family, std::string_view name, std::string_view father);
  // Some row has exactly this surname (right-trimmed).
  bool has_surname(std::string_view family) const;
  // The whole name equals a row in all three fields (right-trimmed).
  bool has_name(std::string_view family, std::string_view name, std::string_view father) const;

 private:
  std::set<std::string, std::less<>> surnames_;
  std::set<std::tuple<std::string, std::string, std::string>> names_;
};

// Whether the surname is one of the exceptions (FioExceptions::has_surname).
bool SEEKFIO_EXC(const FioExceptions& exceptions, std::string_view cSurname);

// What the name check reads of the import.
struct FioCheckContext {
  storage::WorkArea& SRC;
  const FioExceptions& FIO_EXC;
  bool LMTR = false;     // inter-territorial file
  bool LPREDST = false;  // the record's names are those of the legal representative
};
// A surname, first name or patronymic of the received record (the
// system's _CHECKFIO).
Result<bool> CHECKFIO(const FioCheckContext& ctx, std::string_view cNamePart);

// {first word, second word, the rest} of a blank-separated full name.
std::vector<std::string> FAFIO(std::string_view cFullName);

}  // namespace lorgis::app
