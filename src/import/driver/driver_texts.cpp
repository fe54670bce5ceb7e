#include "import/driver_texts.h"

#include "text/cp866.h"

namespace lorgis::import::driver_text {

namespace {
std::string s(std::string_view v) { return std::string(v); }
}  // namespace

std::string impossible(std::string_view kind_text, bool one_stop) {
  return s("Прием данных "_cp) + s(kind_text) + (one_stop ? s(" невозможен."_cp) : s(" невозможен..."_cp));
}

std::string year_closed() { return s("Прием файлов перс.учета ранее 2022 года закрыт!"_cp); }

std::string financing(const FinancingFacts& f, bool unattended) {
  const std::string sep = unattended ? " " : "|";
  std::string t = s("МО '"_cp) + f.name + "'" +
                  (unattended ? s(", код которой указан в имени файла перс.учета оказанной МП (2-4 символы),"_cp)
                              : s(" (код "_cp) + std::to_string(f.code) + ")") +
                  sep + (f.fomc ? s("больше"_cp) : std::string()) + s(" не финансируется в системе ОМС."_cp);
  if (f.fomc)
    t += sep + s("Дата исключения из справочника "_cp) + xbase::dtoc(f.date_end) + "," +
         s(" дата прекращения финансирования по ОМС "_cp) + xbase::dtoc(f.fin_end) + ".";
  return t;
}

std::string no_ambulance(std::string_view name, int code) {
  return s(name) + s("(код "_cp) + std::to_string(code) + s(") не оказывает скорую мед.помощь в системе ОМС."_cp);
}

std::string owner_lines(std::string_view file, std::string_view name, int code, std::string_view kind_text) {
  return s("Данные файла перс.учета оказанной МП "_cp) + s(file) +
         s(" не соответствуют указанной в названии файла МО (2-4 символы)"_cp) + "\r\n'" + s(name) + s("' (код "_cp) +
         std::to_string(code) + ").\r\n" + impossible(kind_text);
}

std::string owner_box(std::string_view file, std::string_view name, int code, std::string_view kind_text) {
  return s("Сообщение|Данные файла перс.учета оказанной МП "_cp) + s(file) + s("|не соответствуют выбранной МО|'"_cp) +
         s(name) + s("' (код "_cp) + std::to_string(code) + ").|" + impossible(kind_text);
}

std::string kind_lines(std::string_view file, std::string_view kind_text) {
  return s("Данные файла перс.учета оказанной МП "_cp) + s(file) +
         s(" не соответствуют типу файла (1-ый символ в имени файла)."_cp) + "\r\n" + impossible(kind_text);
}

std::string kind_box(std::string_view file, std::string_view kind_text) {
  return s("Сообщение|Данные файла перс.учета оказанной МП "_cp) + s(file) +
         s("|не соответствуют выбранному виду оказания МП"_cp) + ".|" + impossible(kind_text);
}

std::string no_xfile_lines(std::string_view path, std::string_view kind_text) {
  return s("Отсутствует файл "_cp) + s(path) + s(", содержащий "_cp) +
         s("сведения об услуге при лечении онкологического заболевания (ONK_USL)."_cp) + "\r\n" +
         impossible(kind_text);
}

std::string no_xfile_box(std::string_view path, std::string_view kind_text) {
  return s("Сообщение|Отсутствует файл "_cp) + s(path) + s(", содержащий"_cp) +
         s("|сведения об услуге при лечении онкологического заболевания (ONK_USL)."_cp) + ".|" +
         impossible(kind_text);
}

std::string no_structure(std::string_view version, std::string_view kind_text) {
  return s("В словаре данных нет структуры принимаемого файла "_cp) + s(version) + ". " + impossible(kind_text);
}

std::string create_failed(std::string_view code, std::string_view file, bool unattended) {
  if (unattended)
    return s("  Код ошибки "_cp) + s(code) + s(" при создании файла "_cp) + s(file) + s(". Отмена приема"_cp);
  return s("Сообщение|Код ошибки "_cp) + s(code) + s(" при создании файла "_cp) + s(file);
}

std::string inter_territorial(std::string_view mode) {
  return s("Прием файлов перс.учета других территорий (режим '"_cp) + s(mode) +
         s("') в программе не предусмотрен. Отмена приема"_cp);
}

std::string verdict(std::string_view line, std::string_view file) {
  const std::size_t slash = file.find_last_of("/\\");
  return s(line) + ": " + s(slash == std::string_view::npos ? file : file.substr(slash + 1));
}

std::string link_refused(std::string_view path) {
  return s("Файл "_cp) + s(path) + s(" является символической ссылкой. Прием из ссылки невозможен"_cp);
}

std::string damaged(std::string_view path, std::string_view what) {
  return s("Файл "_cp) + s(path) + s(" поврежден: "_cp) + s(what);
}

std::string damage_words(storage::DamageKind kind) {
  switch (kind) {
    case storage::DamageKind::kHeader: return s("неверный заголовок (длина или тип файла)"_cp);
    case storage::DamageKind::kFieldDescriptor: return s("неверное описание полей"_cp);
    case storage::DamageKind::kRecordCount: return s("число записей в заголовке не соответствует размеру файла"_cp);
    case storage::DamageKind::kMemoPointer: return s("неверная ссылка на поле примечаний"_cp);
    case storage::DamageKind::kNone: break;
  }
  return s("нарушен формат файла"_cp);
}

std::string count_lies(std::string_view path, std::uint32_t stated, std::uint64_t held) {
  return damaged(path, s("в заголовке указано записей "_cp) + std::to_string(stated) + s(", в файле записей "_cp) +
                           std::to_string(held));
}

std::string not_opened(std::string_view path, std::string_view why) {
  return s("Файл "_cp) + s(path) + s(" не открыт: "_cp) + s(why);
}

}  // namespace lorgis::import::driver_text
