// The structure check of a received file and of its X-file against the expected
// structure of its period, with the tolerated differences.
#include "import/intake/intake_structure.h"

#include "import/core/file_kinds.h"
#include "text/cp866.h"

namespace lorgis::import {

namespace {

using storage::FieldSpec;

// A row holds until its period is reached: the periods are year and month digits of equal length,
// so comparing them as text orders them as dates, and "before" itself is the first period in which
// the missing field is refused.
struct MissingTolerance {
  std::string_view field;
  std::string_view before;  // tolerated in report periods before this one
};

// REAB is tolerated one month longer when the file is not a correction file.
constexpr MissingTolerance kMissing[] = {
    {"DET", "202408"},      {"REAB", "202406"},    {"K_ZP", "202401"},    {"LEK_PR3", "202204"},
    {"LEK_PR4", "202204"},  {"LEK_PR5", "202204"}, {"LEK_PR6", "202204"}, {"LEK_PR7", "202204"},
    {"ONK_USL1", "202202"}, {"ONK_USL2", "202202"}, {"LEK_PR1", "202202"}, {"LEK_PR2", "202202"},
};

// The REAB row alone stops at 202405, since "202406" < "202406" is false. The first test adds
// 202406 for a file that is not a correction, so it has to stand apart from the table.
bool missing_tolerated(std::string_view name, std::string_view period, bool korr) {
  if (name == "REAB" && period == "202406" && !korr) return true;
  for (const auto& t : kMissing)
    if (t.field == name && period < t.before) return true;
  return false;
}

// Names match whatever their letter case, and the first match wins. The pointer leads into the
// caller's vector and is good only while that vector stays unchanged; nullptr means the field is
// absent.
const FieldSpec* find_field(const std::vector<FieldSpec>& fields, std::string_view name) {
  for (const auto& f : fields)
    if (text::upper(f.name) == text::upper(name)) return &f;
  return nullptr;
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A wanted C field of length 50 passes with 40 in the file, while one of length 49 does not. A
// longer field never passes here.
bool long_text_shorter(const FieldSpec& want, const FieldSpec& got) {
  return got.length < want.length && want.type == 'C' && want.length >= 50;
}

// A type letter as the comparison sees it (F is read as N).
char type_of(char t) { return t == 'F' ? 'N' : t; }

// Walks the expected fields in their order, so that order decides which problem is told first.
// Fields found only in the file are never looked at.
std::optional<std::string> first_problem(const std::vector<FieldSpec>& expected, const std::vector<FieldSpec>& actual,
                                         std::string_view period, bool korr, bool x_file) {
  for (const FieldSpec& want : expected) {
    const FieldSpec* got = find_field(actual, want.name);
    if (!got) {
      // The X-file comes with an empty period, which sorts before every period of the table;
      // without the x_file test its listed fields would all be tolerated as missing.
      if (!x_file && missing_tolerated(want.name, period, korr)) continue;
      return std::string("Отсутствует поле "_cp) + want.name;
    }
    // Tested before the sizes, so that no size tolerance below can excuse a wrong type.
    if (type_of(got->type) != type_of(want.type)) return std::string("Неверный тип поля "_cp) + want.name;
    if (got->length == want.length && got->decimals == want.decimals) continue;
    if (long_text_shorter(want, *got)) continue;
    if (!x_file && got->length < want.length && starts_with(want.name, "SP_DT")) continue;
    // Reached with any difference of length or decimals: 202212 still passes, 202301 falls through
    // to the refusal.
    if (!x_file && starts_with(want.name, "KZ") && period < "202301") continue;
    return std::string("Неверный размер поля "_cp) + want.name;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> structure_problem(const std::vector<FieldSpec>& expected,
                                             const std::vector<FieldSpec>& actual, std::string_view cyearmonth,
                                             bool lfile_korr) {
  return first_problem(expected, actual, cyearmonth, lfile_korr, false);
}

std::optional<std::string> x_structure_problem(const std::vector<FieldSpec>& expected,
                                               const std::vector<FieldSpec>& actual) {
  return first_problem(expected, actual, {}, false, true);
}

std::string intake_refusal(int nvid) {
  return std::string("Прием файла перс.учета "_cp) + std::string(file_kind(nvid).text) +
         std::string(" невозможен..."_cp);
}

// Unattended, the parts "a" and "b" with the separator " " become the line "a b"; otherwise the
// box gets them each after a "|". The result is that of the write to the error file, and true
// where nothing is written.
bool tell_refusal(const ImportEnv& env, const ImportContext& ctx, ProtocolFile* error_file,
                  const std::vector<std::string>& parts, std::string_view unattended_separator) {
  if (ctx.run.unattended()) {
    if (!error_file || !error_file->is_open()) return true;
    std::string line;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i) line += unattended_separator;
      line += parts[i];
    }
    return FWRERRFILE(env, true, *error_file, line);
  }
  std::string box(std::string_view("Сообщение"_cp));
  for (const auto& p : parts) box += "|" + p;
  (void)env.dialog.ask(box);
  return true;
}

bool CHECKSTRUCT(const ImportEnv& env, const ImportContext& ctx, storage::WorkArea& src,
                 const std::vector<FieldSpec>& expected, ProtocolFile* error_file) {
  std::optional<std::string> problem;
  // The count is read only after ok() holds. A count that fails is refused with the same text as a
  // count of zero, and the structure is then not compared.
  auto count = src.last_rec();
  if (!count.ok() || *count == 0)
    problem = std::string("Пустой файл !"_cp);
  else
    problem = structure_problem(expected, src.table().declared_structure(), ctx.run.CYEARMONTH, ctx.run.LFILE_KORR);
  if (!problem) return true;
  env.three_tones();
  (void)tell_refusal(env, ctx, error_file, {*problem, intake_refusal(ctx.run.NVID)}, " ");
  return false;
}

// Unlike CHECKSTRUCT this does not count records, so an X-file without records passes when its
// structure fits. The result is false on a problem even if telling it failed.
bool CHSTRUCTX(const ImportEnv& env, const ImportContext& ctx, const std::string& x_path, storage::WorkArea& xsrc,
               const std::vector<FieldSpec>& expected, ProtocolFile* error_file) {
  std::optional<std::string> problem = x_structure_problem(expected, xsrc.table().declared_structure());
  if (!problem) return true;
  env.three_tones();
  const std::string frame1 = std::string("Нарушена структура файла "_cp) + x_path + std::string(", содержащего"_cp);
  const std::string frame2(std::string_view("сведения об услуге при лечении онкологического заболевания (ONK_USL)."_cp));
  (void)tell_refusal(env, ctx, error_file, {frame1, frame2, *problem, intake_refusal(ctx.run.NVID)}, " ");
  return false;
}

}  // namespace lorgis::import
