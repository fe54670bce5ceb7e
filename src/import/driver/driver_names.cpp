// The names of the files of an import run (protocol lists, statement files,
// error, flag and X-files), built so that none can point outside its folder.
#include "import/driver/driver_names.h"

#include <cstdio>

#include "app/unattended_run.h"
#include "platform/file.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Keeps the trailing slash, so the folder and a base name join without a separator: "in/ab.dbf"
// gives "in/". A bare name gives an empty folder.
std::string folder_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string base_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

Result<std::string> mo_code3(int mo) {
  // The range is tested before formatting because %03d sets only a minimum width: 7 becomes "007",
  // but 1000 would come out with four digits and -5 as "-05".
  if (mo < 0 || mo > 999)
    return make_error(ErrorKind::kArgument,
                      std::string("Код МО "_cp) + std::to_string(mo) + std::string(" не умещается в три цифры"_cp));
  char b[8];
  std::snprintf(b, sizeof b, "%03d", mo);
  return std::string(b);
}

Result<std::string> protocol_list_name(const std::string& folder, const FileKind& kind, int mo, int n) {
  auto code = mo_code3(mo);
  if (!code.ok()) return code.take_error();
  return folder + kind.working_prefix + *code + std::to_string(n) + ".txt";
}

Result<std::string> statement_file_name(const std::string& folder, const FileKind& kind, int mo,
                                        int statement_class) {
  auto code = mo_code3(mo);
  if (!code.ok()) return code.take_error();
  std::string name = folder + kind.working_prefix + *code;
  // The underscore keeps the statement files apart from the protocol lists, which share prefix and
  // folder: for МО 7 class 1 ends in "007_1.txt", list 1 in "0071.txt".
  if (statement_class != 2) name += "_" + std::to_string(statement_class);
  return name + ".txt";
}

Result<std::string> error_file_name(const std::string& folder, std::string_view file_path) {
  // A base name shorter than four characters is no error for substr. With "ab.dbf" the dot falls
  // among the four, and the word test below decides.
  const std::string four = base_of(file_path).substr(0, 4);
  if (!app::safe_file_word(four))
    return make_error(ErrorKind::kArgument,
                      std::string("Имя файла "_cp) + std::string(file_path) +
                          std::string(" должно начинаться с четырех латинских букв или цифр"_cp));
  return folder + four + ".TXT";
}

std::string flag_file_name(const std::string& folder) { return platform::path_in_folder(folder, "OK"); }

std::string xfile_path(std::string_view file_path) {
  // The extension is upper-cased with the name: "in/ab.dbf" leads to "XAB.DBF" in "in/".
  return platform::path_in_folder(folder_of(file_path), "X" + xbase::upper(base_of(file_path)));
}

}  // namespace lorgis::import
