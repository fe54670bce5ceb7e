// The refusals and verdicts of the import driver, built in code page 866 for
// the error file, the console and the message boxes.
#include "import/driver_texts.h"

#include "text/cp866.h"

namespace lorgis::import::driver_text {

namespace {
using lorgis::text::str;
}  // namespace

std::string impossible(std::string_view kind_text, bool one_stop) {
  return str("Прием данных "_cp) + str(kind_text) + (one_stop ? str(" невозможен."_cp) : str(" невозможен..."_cp));
}

std::string year_closed() { return str("Прием файлов перс.учета ранее 2022 года закрыт!"_cp); }

std::string financing(const FinancingFacts& f, bool unattended) {
  const std::string sep = unattended ? " " : "|";
  std::string t = str("МО '"_cp) + f.name + "'" +
                  (unattended ? str(", код которой указан в имени файла перс.учета оказанной МП (2-4 символы),"_cp)
                              : str(" (код "_cp) + std::to_string(f.code) + ")") +
                  sep + (f.fomc ? str("больше"_cp) : std::string()) + str(" не финансируется в системе ОМС."_cp);
  if (f.fomc)
    t += sep + str("Дата исключения из справочника "_cp) + xbase::dtoc(f.date_end) + "," +
         str(" дата прекращения финансирования по ОМС "_cp) + xbase::dtoc(f.fin_end) + ".";
  return t;
}

std::string no_ambulance(std::string_view name, int code) {
  return str(name) + str("(код "_cp) + std::to_string(code) + str(") не оказывает скорую мед.помощь в системе ОМС."_cp);
}

std::string owner_lines(std::string_view file, std::string_view name, int code, std::string_view kind_text) {
  return str("Данные файла перс.учета оказанной МП "_cp) + str(file) +
         str(" не соответствуют указанной в названии файла МО (2-4 символы)"_cp) + "\r\n'" + str(name) + str("' (код "_cp) +
         std::to_string(code) + ").\r\n" + impossible(kind_text);
}

std::string owner_box(std::string_view file, std::string_view name, int code, std::string_view kind_text) {
  return str("Сообщение|Данные файла перс.учета оказанной МП "_cp) + str(file) + str("|не соответствуют выбранной МО|'"_cp) +
         str(name) + str("' (код "_cp) + std::to_string(code) + ").|" + impossible(kind_text);
}

std::string kind_lines(std::string_view file, std::string_view kind_text) {
  return str("Данные файла перс.учета оказанной МП "_cp) + str(file) +
         str(" не соответствуют типу файла (1-ый символ в имени файла)."_cp) + "\r\n" + impossible(kind_text);
}

std::string kind_box(std::string_view file, std::string_view kind_text) {
  return str("Сообщение|Данные файла перс.учета оказанной МП "_cp) + str(file) +
         str("|не соответствуют выбранному виду оказания МП"_cp) + ".|" + impossible(kind_text);
}

std::string no_xfile_lines(std::string_view path, std::string_view kind_text) {
  return str("Отсутствует файл "_cp) + str(path) + str(", содержащий "_cp) +
         str("сведения об услуге при лечении онкологического заболевания (ONK_USL)."_cp) + "\r\n" +
         impossible(kind_text);
}

std::string no_xfile_box(std::string_view path, std::string_view kind_text) {
  return str("Сообщение|Отсутствует файл "_cp) + str(path) + str(", содержащий"_cp) +
         str("|сведения об услуге при лечении онкологического заболевания (ONK_USL)."_cp) + ".|" +
         impossible(kind_text);
}

std::string no_structure(std::string_view version, std::string_view kind_text) {
  return str("В словаре данных нет структуры принимаемого файла "_cp) + str(version) + ". " + impossible(kind_text);
}

std::string create_failed(std::string_view code, std::string_view file, bool unattended) {
  if (unattended)
    return str("  Код ошибки "_cp) + str(code) + str(" при создании файла "_cp) + str(file) + str(". Отмена приема"_cp);
  return str("Сообщение|Код ошибки "_cp) + str(code) + str(" при создании файла "_cp) + str(file);
}

std::string inter_territorial(std::string_view mode) {
  return str("Прием файлов перс.учета других территорий (режим '"_cp) + str(mode) +
         str("') в программе не предусмотрен. Отмена приема"_cp);
}

std::string verdict(std::string_view line, std::string_view file) {
  const std::size_t slash = file.find_last_of("/\\");
  return str(line) + ": " + str(slash == std::string_view::npos ? file : file.substr(slash + 1));
}

std::string link_refused(std::string_view path) {
  return str("Файл "_cp) + str(path) + str(" является символической ссылкой. Прием из ссылки невозможен"_cp);
}

std::string damaged(std::string_view path, std::string_view what) {
  return str("Файл "_cp) + str(path) + str(" поврежден: "_cp) + str(what);
}

std::string damage_words(storage::DamageKind kind) {
  switch (kind) {
    case storage::DamageKind::kHeader: return str("неверный заголовок (длина или тип файла)"_cp);
    case storage::DamageKind::kFieldDescriptor: return str("неверное описание полей"_cp);
    case storage::DamageKind::kRecordCount: return str("число записей в заголовке не соответствует размеру файла"_cp);
    case storage::DamageKind::kMemoPointer: return str("неверная ссылка на поле примечаний"_cp);
    case storage::DamageKind::kNone: break;
  }
  return str("нарушен формат файла"_cp);
}

std::string count_lies(std::string_view path, std::uint32_t stated, std::uint64_t held) {
  return damaged(path, str("в заголовке указано записей "_cp) + std::to_string(stated) + str(", в файле записей "_cp) +
                           std::to_string(held));
}

std::string not_opened(std::string_view path, std::string_view why) {
  return str("Файл "_cp) + str(path) + str(" не открыт: "_cp) + str(why);
}

}  // namespace lorgis::import::driver_text
