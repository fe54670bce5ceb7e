// The texts of the import driver's refusals and verdicts, in code page 866.
// Unattended texts go to the error file (and the console where said);
// interactive ones are message boxes ("Сообщение|..." with a last line).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/dbf_format.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import::driver_text {

// "Прием данных " + kind text + " невозможен..." (the financing refusal
// ends with one full stop).
std::string impossible(std::string_view kind_text, bool one_stop = false);

std::string year_closed();

struct FinancingFacts {
  std::string name;      // МО name, trimmed on the right
  int code = 0;
  bool fomc = false;     // financed by the fund
  xbase::Date date_end;  // DATE_END
  xbase::Date fin_end;   // DFIN_END
};
// The financing refusal; `separator` is " " unattended and "|" in the box.
std::string financing(const FinancingFacts& f, bool unattended);

std::string no_ambulance(std::string_view name, int code);

// Owner and kind of the first record, unattended (lines) and interactive (box).
std::string owner_lines(std::string_view file, std::string_view name, int code, std::string_view kind_text);
std::string owner_box(std::string_view file, std::string_view name, int code, std::string_view kind_text);
std::string kind_lines(std::string_view file, std::string_view kind_text);
std::string kind_box(std::string_view file, std::string_view kind_text);
// The missing X-file.
std::string no_xfile_lines(std::string_view path, std::string_view kind_text);
std::string no_xfile_box(std::string_view path, std::string_view kind_text);
// A dictionary without the expected structure of the period.
std::string no_structure(std::string_view version, std::string_view kind_text);
// A file that cannot be opened (the open-error handler tells why).
std::string create_failed(std::string_view code, std::string_view file, bool unattended);

std::string inter_territorial(std::string_view mode);

// A received file (or X-file) that is a symbolic link: never followed.
std::string link_refused(std::string_view path);
// A received file that cannot be read as a table: what is wrong with it.
std::string damaged(std::string_view path, std::string_view what);
// The damage a corruption error names, in words.
std::string damage_words(storage::DamageKind kind);
// A header that counts more records than the file holds.
std::string count_lies(std::string_view path, std::uint32_t stated, std::uint64_t held);
// A received file the system would not let us open, and why.
std::string not_opened(std::string_view path, std::string_view why);

inline constexpr std::string_view kPassed = "  Файл прошел проверку"_cp;
inline constexpr std::string_view kFailed = "  Файл не прошел проверку"_cp;
inline constexpr std::string_view kAccepted = "  Файл принят"_cp;
// A verdict line of the day's log, naming the file it is about (the log is
// shared by every run of the day): the line + ": " + the file's name.
std::string verdict(std::string_view line, std::string_view file);

}  // namespace lorgis::import::driver_text
