// The structure check of a received per-patient file and of its X-file.
//
// The file must hold every field of its period's expected structure with
// the same type and size; extra fields are allowed. Only the first problem
// is reported. Tolerated differences of the main file:
//
//   missing field          tolerated
//   DET                    report period before 202408
//   REAB                   up to 202405; in 202406 unless a correction file
//   K_ZP                   before 202401
//   LEK_PR3 .. LEK_PR7     before 202204
//   ONK_USL1, ONK_USL2,
//   LEK_PR1, LEK_PR2       before 202202
//
//   other size             tolerated
//   shorter in the file    for character fields of expected length 50 or
//                          more, and for fields named SP_DT...
//   any                    for fields named KZ... before 202301
//
// The X-file has no period tolerances, and only the first size rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/core/import_context.h"
#include "import/core/import_env.h"
#include "import/core/protocol_file.h"
#include "storage/dbf_format.h"
#include "storage/workarea.h"

namespace lorgis::import {

// The first problem of a structure ("Отсутствует поле X", "Неверный тип
// поля X", "Неверный размер поля X"), or nothing.
std::optional<std::string> structure_problem(const std::vector<storage::FieldSpec>& expected,
                                             const std::vector<storage::FieldSpec>& actual,
                                             std::string_view cyearmonth, bool lfile_korr);
std::optional<std::string> x_structure_problem(const std::vector<storage::FieldSpec>& expected,
                                               const std::vector<storage::FieldSpec>& actual);

// "Прием файла перс.учета <kind text> невозможен..."
std::string intake_refusal(int nvid);

// CHECKSTRUCT: checks the incoming file open as `src`; an empty file is
// refused with "Пустой файл !". On failure three tones and the message:
// unattended one line into the error file, interactively a message box.
bool CHECKSTRUCT(const ImportEnv& env, const ImportContext& ctx, storage::WorkArea& src,
                 const std::vector<storage::FieldSpec>& expected, ProtocolFile* error_file);

// CHSTRUCTX: the same for the X-file open as `xsrc`, the message framed
// by the X-file's path.
bool CHSTRUCTX(const ImportEnv& env, const ImportContext& ctx, const std::string& x_path, storage::WorkArea& xsrc,
               const std::vector<storage::FieldSpec>& expected, ProtocolFile* error_file);

// Tells a refusal of the intake: unattended the line goes to the error file
// (when there is one), interactively "Сообщение|" + the parts joined by "|".
bool tell_refusal(const ImportEnv& env, const ImportContext& ctx, ProtocolFile* error_file,
                  const std::vector<std::string>& parts, std::string_view unattended_separator);

}  // namespace lorgis::import
