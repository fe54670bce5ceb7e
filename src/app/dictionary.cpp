// DataDictionary: opening, creating, converting and indexing the dictionary's
// tables, and re-creating a damaged table for the run-time error handler.

#include "app/dictionary.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/conversion.h"
#include "app/delivered_content.h"
#include "platform/error_codes.h"
#include "platform/file.h"
#include "screen/error_handler.h"
#include "screen/recreate_hook.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::app {

using storage::ShareMode;
using storage::WorkArea;

namespace {

std::string trimmed(std::string_view s) { return std::string(xbase::alltrim(s)); }

std::string str_n(long n, int width) { return xbase::str(static_cast<double>(n), width, 0); }

std::string upper(std::string_view s) { return xbase::upper(s); }

// "file" may carry an extension; a table file gets ".dbf" when it has none.
std::string with_dbf(const std::string& file) {
  std::size_t slash = file.find_last_of("/\\");
  std::size_t dot = file.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return file;
  return file + ".dbf";
}

std::string without_dbf(const std::string& file) {
  if (file.size() > 4 && upper(file.substr(file.size() - 4)) == ".DBF") return file.substr(0, file.size() - 4);
  return file;
}

std::string full_path(const std::string& folder, const std::string& name) {
  return platform::path_in_folder(folder.empty() ? std::string(".") : folder, name);
}

std::string elapsed_text(std::chrono::steady_clock::time_point start) {
  long s = static_cast<long>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
  return buf;
}

}  // namespace

std::vector<storage::FieldSpec> field_specs(const std::vector<StructRecord>& records) {
  std::vector<storage::FieldSpec> out;
  out.reserve(records.size());
  for (const auto& r : records) out.push_back({r.name, r.type, r.length, r.decimals});
  return out;
}

void publish_folders(const AppSettings& s, expr::MemvarTable& m) {
  m.set("CPATHPRJ", s.CPATHPRJ);
  m.set("CPATHDAT", s.CPATHDAT);
  m.set("CPATHECO", s.CPATHECO);
  m.set("CPATHMED", s.CPATHMED);
  m.set("CPATHEXP", s.CPATHEXP);
  m.set("CPATHIMP", s.CPATHIMP);
  m.set("CPATHDOC", s.CPATHDOC);
  m.set("CPATHTMP", s.CPATHTMP);
  m.set("CPATHVED", s.CPATHVED);
}

DataDictionary::DataDictionary(AppSettings& settings, storage::Workspace& workspace, expr::MemvarTable& memvars,
                               screen::UserDialog& dialog, std::string program_folder)
    : settings_(settings), ws_(workspace), memvars_(memvars), dialog_(dialog),
      program_folder_(std::move(program_folder)) {
  if (!program_folder_.empty() && program_folder_.back() != '/') program_folder_ += '/';
}

std::string DataDictionary::program_prj_folder() const {
  std::string p = platform::path_in_folder(program_folder_.empty() ? "." : program_folder_, "PRJ");
  return p + "/";
}

std::optional<std::string> DataDictionary::folder_of(std::string_view path_expression) const {
  std::string name = trimmed(path_expression);
  if (name.empty()) return std::nullopt;
  const xbase::Value* v = memvars_.find(name);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->str();
}

void DataDictionary::beep3() {
  if (!tone) return;
  tone(400, 1);
  tone(800, 1);
  tone(400, 1);
}

void DataDictionary::say(std::string_view line) const {
  if (print) print(line);
  if (print_role) print_role(line, 0);
}

void DataDictionary::say_table(std::string_view line) const {
  if (print) print(line);
  if (print_role) print_role(line, 19);
}

// --- failures ---

bool DataDictionary::run_error(const Error& error) {
  if (open_error) return open_error(error);
  dialog_.tell(screen::error_message(screen::error_record(error)));
  return false;
}

bool DataDictionary::open_or_report(const std::function<Status()>& attempt, const std::string& shown, bool quiet) {
  for (;;) {
    Status s = attempt();
    if (s.ok()) return true;
    if (screen::is_sharing_violation(s.error())) {
      if (!quiet)
        dialog_.tell(std::string("Сообщение|Невозможен коллективный доступ к файлу|"_cp) +
                     (shown.empty() ? s.error().file : shown));
      return false;
    }
    if (!run_error(s.error())) return false;
  }
}

// A table's name from the dictionary becomes a file name in a data folder;
// one that could reach outside it is refused like any file name from data.
bool DataDictionary::plain_table_name(const std::string& name) {
  if (platform::is_plain_file_name(name)) return true;
  beep3();
  dialog_.tell(std::string("Сообщение|Недопустимое имя таблицы в проекте|"_cp) + name);
  return false;
}

// --- the dictionary tables ---

bool DataDictionary::OPENFOP(const std::string& prj_folder) {
  std::string folder = prj_folder.empty() ? program_prj_folder() : prj_folder;
  int previous = ws_.selected();
  struct Part {
    const char* file;
    const char* alias;
    const char* index;
  };
  static constexpr Part kParts[] = {
      {"list.dbf", "LST", "list1.ntx"}, {"Ntx.dbf", "NTX", "Ntx1.ntx"}, {"Struct.dbf", "STR", "Struct1.ntx"}};
  bool ok = true;
  for (const Part& p : kParts) {
    if (ws_.find(p.alias) != nullptr) (void)ws_.close(p.alias);
    auto area = ws_.use(full_path(folder, p.file), p.alias, ShareMode::kExclusive);
    if (!area.ok() || !(*area)->add_index(full_path(folder, p.index)).ok()) {
      ok = false;
      break;
    }
    (void)(*area)->set_order(1);
  }
  if (!ok) {
    for (const Part& p : kParts)
      if (ws_.find(p.alias) != nullptr) (void)ws_.close(p.alias);
    if (tone) {
      tone(1000, 0.5);
      tone(1000, 0.5);
    }
    dialog_.tell(std::string("Сообщение|Ошибка при открытии проекта !|Проверьте целостность проекта|см.каталог '"_cp) +
                 folder + "'");
  }
  ws_.select(previous);
  return ok;
}

void DataDictionary::CLOSEFOP(std::string_view area) {
  for (const char* a : {"LST", "NTX", "STR"})
    if (ws_.find(a) != nullptr) (void)ws_.close(a);
  if (!area.empty()) (void)ws_.select(area);
}

std::string DataDictionary::current_lst_text(std::string_view field) {
  WorkArea* lst = ws_.find("LST");
  if (lst == nullptr) return {};
  auto v = lst->get(field);
  return v.ok() && v->is_string() ? v->str() : std::string();
}

int DataDictionary::current_lst_npp() {
  WorkArea* lst = ws_.find("LST");
  if (lst == nullptr) return 0;
  auto v = lst->get("NPP");
  return v.ok() && v->is_number() ? static_cast<int>(v->num()) : 0;
}

bool DataDictionary::FINDAIP(std::string_view alias) {
  WorkArea* lst = ws_.find("LST");
  if (lst == nullptr) {
    beep3();
    (void)dialog_.ask(std::string("Сообщение|Для поиска 'ALIAS' не открыт проект !"_cp), std::string("ошибка!"_cp));
    return false;
  }
  if (lst->go_top().ok()) {
    while (!lst->eof()) {
      auto v = lst->get("ALIAS");
      if (v.ok() && v->is_string() && v->str().size() >= alias.size() &&
          std::string_view(v->str()).substr(0, alias.size()) == alias && !alias.empty())
        return true;
      if (!lst->skip(1).ok()) break;
    }
  }
  beep3();
  (void)dialog_.ask(std::string("Сообщение|Указанный 'ALIAS'("_cp) + std::string(alias) + ")|" + std::string("ненайден в проекте !|"_cp) +
                        std::string("Файл не может быть создан..."_cp),
                    std::string("ошибка!"_cp));
  return false;
}

std::vector<StructRecord> DataDictionary::GETSFP() {
  std::vector<StructRecord> out;
  WorkArea* st = ws_.find("STR");
  int npp = current_lst_npp();
  if (st != nullptr && npp > 0 && st->seek_key(str_n(npp, 4)).ok()) {
    while (!st->eof()) {
      auto nl = st->get("NPPLIST");
      if (!nl.ok() || !nl->is_number() || static_cast<int>(nl->num()) != npp) break;
      StructRecord r;
      auto name = st->get("NAME");
      auto type = st->get("TYPE");
      auto len = st->get("LENGTH");
      auto dec = st->get("DEC");
      auto txt = st->get("TEXT");
      if (name.ok() && name->is_string()) r.name = upper(trimmed(name->str()));
      if (type.ok() && type->is_string() && !trimmed(type->str()).empty()) r.type = trimmed(type->str())[0];
      if (len.ok() && len->is_number()) r.length = static_cast<int>(len->num());
      if (dec.ok() && dec->is_number()) r.decimals = static_cast<int>(dec->num());
      if (txt.ok() && txt->is_string()) r.text = txt->str();
      out.push_back(std::move(r));
      if (!st->skip(1).ok()) break;
    }
  }
  if (out.empty()) {
    beep3();
    (void)dialog_.ask(std::string("Сообщение|Проект 'ALIAS'-а("_cp) + trimmed(current_lst_text("ALIAS")) + std::string(") пуст..."_cp) +
                          std::string("Файл не может быть создан..."_cp),
                      std::string("ошибка!"_cp));
  }
  return out;
}

std::vector<std::pair<int, std::string>> DataDictionary::index_rows(int npp) {
  std::vector<std::pair<int, std::string>> out;
  WorkArea* ntx = ws_.find("NTX");
  if (ntx == nullptr || npp <= 0 || !ntx->seek_key(str_n(npp, 4)).ok()) return out;
  while (!ntx->eof()) {
    auto nl = ntx->get("NPPLIST");
    if (!nl.ok() || !nl->is_number() || static_cast<int>(nl->num()) != npp) break;
    auto n = ntx->get("NPP");
    auto key = ntx->get("INDEXKEY");
    if (n.ok() && n->is_number() && key.ok() && key->is_string())
      out.emplace_back(static_cast<int>(n->num()), trimmed(key->str()));
    if (!ntx->skip(1).ok()) break;
  }
  return out;
}

// --- creation ---

bool DataDictionary::CONVERT(const std::string& file, const std::vector<StructRecord>& structure) {
  say(std::string(" √"_cp));
  ConversionResult r = convert_table(file, field_specs(structure));
  if (r.outcome == ConversionOutcome::kConverted) return true;
  if (r.outcome == ConversionOutcome::kInUse) {
    dialog_.tell(std::string("Сообщение|Невозможно модифицировать файл|"_cp) + file +
                 std::string("|т.к. используется другим пользователем !"_cp));
  } else {
    dialog_.tell(std::string("Сообщение|Невозможно модифицировать файл|"_cp) + file + "|" +
                 screen::error_description(r.error));
  }
  return false;
}

void DataDictionary::skipped_in_use() {
  beep3();
  say(std::string(" пропущен, т.к. уже используется..."_cp));
  (void)dialog_.ask(std::string("НЕВОЗМОЖНА ДАЛЬНЕЙШАЯ  РАБОТА !"_cp));
}

bool DataDictionary::MAKEDBP(const std::string& folder, const std::string& file,
                             const std::vector<StructRecord>& structure, bool keep_open) {
  (void)keep_open;
  if (structure.empty()) return false;
  std::string path = full_path(folder, with_dbf(file));
  if (platform::file_exists(path)) {
    std::optional<bool> done = update_existing(path, structure);
    if (done) return *done;
  }
  for (;;) {
    auto t = storage::DbfTable::create(path, field_specs(structure));
    if (t.ok()) {
      Status content = write_delivered_content(without_dbf(std::filesystem::path(path).filename().string()), **t);
      if (!content.ok()) {
        dialog_.tell(screen::error_message(screen::error_record(content.error())));
        (void)(*t)->close();
        return false;
      }
      return (*t)->close().ok();
    }
    if (!run_error(t.error())) return false;
  }
}

// An existing table: converted when its structure differs from the
// dictionary's, repaired when damaged. Nothing: the file was set aside and
// the table is to be created.
std::optional<bool> DataDictionary::update_existing(const std::string& path,
                                                    const std::vector<StructRecord>& structure) {
  std::unique_ptr<storage::DbfTable> t;
  for (;;) {
    auto opened = storage::DbfTable::open(path, ShareMode::kExclusive);
    if (opened.ok() && !refuse_lying_count(**opened).ok()) {
      // A header counting records that are gone: converted like the
      // opposite damage, which writes the count of the records held.
      (void)(*opened)->close();
      opened->reset();
      return repair_damaged(path, structure);
    }
    if (opened.ok()) {
      t = std::move(*opened);
      break;
    }
    const Error& e = opened.error();
    if (screen::is_sharing_violation(e)) {
      skipped_in_use();
      return false;
    }
    if (e.kind == ErrorKind::kCorrupt) return repair_damaged(path, structure);
    if (!run_error(e)) return false;
  }
  std::vector<storage::FieldSpec> have = t->structure();
  (void)t->close();
  t.reset();
  bool differs = have.size() != structure.size();
  for (std::size_t i = 0; !differs && i < have.size(); ++i) {
    const auto& a = have[i];
    const auto& b = structure[i];
    differs = upper(a.name) != b.name || a.type != b.type || a.length != b.length ||
              (a.type == 'N' ? a.decimals : 0) != (b.type == 'N' ? b.decimals : 0);
  }
  if (!differs) return true;
  return CONVERT(path, structure);
}

// A damaged table is repaired, never dropped: one whose header counts fewer
// records than it holds is converted, which keeps every whole record and
// writes the right count; one that is no table at all keeps its bytes under
// another name, and the table is created anew (nothing is returned then).
std::optional<bool> DataDictionary::repair_damaged(const std::string& path,
                                                   const std::vector<StructRecord>& structure) {
  for (;;) {
    auto readable = storage::DbfTable::open_for_repair(path);
    if (readable.ok()) {
      (void)(*readable)->close();
      readable->reset();
      return CONVERT(path, structure);
    }
    const Error& e = readable.error();
    if (screen::is_sharing_violation(e)) {
      skipped_in_use();
      return false;
    }
    if (e.kind == ErrorKind::kCorrupt) break;
    if (!run_error(e)) return false;
  }
  std::string stem = without_dbf(path);
  std::string kept = stem + ".bad";
  for (int n = 1; platform::file_exists(kept) && n < 100; ++n) kept = stem + "~" + std::to_string(n) + ".bad";
  if (Status s = platform::rename_file(path, kept); !s.ok()) {
    dialog_.tell(screen::error_message(screen::error_record(s.error())));
    return false;
  }
  dialog_.tell(std::string("Сообщение|Поврежденный файл|"_cp) + path + std::string("|сохранен как|"_cp) + kept);
  return std::nullopt;
}

WorkArea* DataDictionary::keep_open_area(const std::string& file) {
  if (keep_alias_.empty()) return nullptr;
  WorkArea* a = ws_.find(keep_alias_);
  if (a == nullptr) return nullptr;
  return upper(without_dbf(a->table().path())) == upper(without_dbf(file)) ? a : nullptr;
}

bool DataDictionary::MAKEIBP(const std::string& file, int n) {
  WorkArea* area = ws_.current();
  auto rows = index_rows(current_lst_npp());
  const std::string* key = nullptr;
  for (const auto& r : rows)
    if (r.first == n) key = &r.second;
  if (key == nullptr) {
    if (tone) {
      tone(1000, 0.5);
      tone(1000, 0.5);
    }
    dialog_.tell(std::string("Сообщение|Отсутствует описание индекса N~"_cp) + str_n(n, 2));
    return false;
  }
  std::string base = file;
  std::size_t slash = base.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
  std::string name = (slash == std::string::npos ? base : base.substr(slash + 1)) + std::to_string(n) + ".ntx";
  std::string path = full_path(folder, name);
  Status s = area == nullptr ? make_error(ErrorKind::kInternal, "no table", file, "index")
                             : area->create_index(path, *key);
  // A file that cannot be written is the run-time error it is, not a bad key.
  while (!s.ok() && s.error().os_error != 0) {
    if (!run_error(s.error())) {
      say(std::string(" Не создан!"_cp));
      return false;
    }
    s = area->create_index(path, *key);
  }
  if (!s.ok()) {
    if (tone) tone(2000, 1);
    (void)dialog_.ask(std::string("Ошибка|Некорректное выpажение |"_cp) + xbase::padc("'" + *key + "'", 40) + "|" +
                          std::string("в индексе |'"_cp) + without_dbf(name.substr(0, name.size() - 4)) + ".ntx.'|",
                      std::string("~Закончить"_cp));
    say(std::string(" Не создан!"_cp));
    (void)platform::remove_file(path);
    return false;
  }
  return true;
}

bool DataDictionary::MAKEAIBP(const std::string& folder, const std::string& file, std::vector<int> index_numbers,
                              bool keep_open) {
  int previous = ws_.selected();
  std::string base = without_dbf(file);
  std::string table_path = full_path(folder, with_dbf(base));
  // Index files follow the table file's name as it is on disk.
  if (platform::file_exists(table_path)) {
    std::string on_disk = table_path.substr(table_path.find_last_of('/') + 1);
    std::size_t dot = on_disk.rfind('.');
    if (dot != std::string::npos) base = on_disk.substr(0, dot);
  }
  std::string base_path = folder.empty() ? base : folder + base;
  WorkArea* area = keep_open ? keep_open_area(table_path) : nullptr;
  bool owned = false;
  if (area == nullptr) {
    std::string alias = keep_open ? keep_alias_ : std::string("_TMP_");
    if (ws_.find(alias) != nullptr) (void)ws_.close(alias);
    auto opened = ws_.use(table_path, alias, ShareMode::kExclusive);
    if (!opened.ok()) {
      say(std::string("  пропущен, т.к. уже используется...2"_cp));
      ws_.select(previous);
      return false;
    }
    area = *opened;
    owned = true;
  }
  ws_.select(ws_.area_number(area->alias()));
  auto rows = index_rows(current_lst_npp());
  if (rows.empty()) {
    say(std::string("Индексов нет ..."_cp));
    if (owned && !keep_open) {
      (void)ws_.close(area->alias());
      ws_.select(previous);
    }
    return true;
  }
  if (index_numbers.empty())
    for (const auto& r : rows) index_numbers.push_back(r.first);
  bool all = true;
  for (int n : index_numbers) {
    (void)area->clear_indexes();
    say(std::string("        (ntx) #"_cp) + str_n(n, 2) + std::string(" √"_cp));
    all = MAKEIBP(base_path, n) && all;
  }
  (void)area->clear_indexes();
  if (keep_open) {
    std::string dir = folder.empty() ? std::string(".") : folder;
    for (const auto& r : rows) {
      std::string p = full_path(dir, base + std::to_string(r.first) + ".ntx");
      if (platform::file_exists(p)) (void)area->add_index(p);
    }
    if (area->index_count() > 0) (void)area->set_order(1);
  } else {
    (void)ws_.close(area->alias());
    ws_.select(previous);
  }
  return all;
}

bool DataDictionary::MAKEOFBP(const std::string& prj_folder, std::string_view alias, const std::string& file_path,
                              const std::vector<int>& index_numbers, bool keep_open) {
  bool was_creating = creating_;
  creating_ = true;
  int previous = ws_.selected();
  auto start = std::chrono::steady_clock::now();
  if (window_open) window_open();
  if (!OPENFOP(prj_folder)) {
    if (window_close) window_close();
    creating_ = was_creating;
    return false;
  }
  bool done = false;
  if (FINDAIP(alias)) {
    std::string table = trimmed(current_lst_text("ALIAS"));
    std::string folder, base;
    std::size_t slash = file_path.find_last_of("/\\");
    if (file_path.empty()) {
      base = table;
    } else if (slash == std::string::npos) {
      base = file_path;
    } else {
      folder = file_path.substr(0, slash) + "/";
      base = file_path.substr(slash + 1);
    }
    base = without_dbf(base);
    if (!plain_table_name(table)) {
      CLOSEFOP();
      if (window_close) window_close();
      ws_.select(previous);
      creating_ = was_creating;
      return false;
    }
    std::string my = trimmed(current_lst_text("MYALIAS"));
    keep_alias_ = my.empty() ? table : my;
    say_table(std::string(" "_cp) + table + " " + trimmed(current_lst_text("TEXT")));
    say(std::string("        "_cp) + upper(folder));
    say(std::string("        (dbf)    "_cp));
    bool ok = true;
    if (index_numbers.empty()) {
      std::vector<StructRecord> s = GETSFP();
      if (!s.empty()) ok = MAKEDBP(folder, base, s, false);
    }
    if (ok && platform::file_exists(full_path(folder, with_dbf(base))))
      ok = MAKEAIBP(folder, base, index_numbers, keep_open);
    done = ok;
    say(std::string("Потребовалось времени "_cp) + elapsed_text(start));
    if (pause) pause();
  }
  CLOSEFOP();
  if (window_close) window_close();
  if (keep_open && done)
    (void)ws_.select(keep_alias_);
  else
    ws_.select(previous);
  keep_alias_.clear();
  creating_ = was_creating;
  return done;
}

bool DataDictionary::MAKEAFBP(const std::string& prj_folder) {
  creating_ = true;
  int previous = ws_.selected();
  auto start = std::chrono::steady_clock::now();
  if (window_open) window_open();
  if (!OPENFOP(prj_folder)) {
    if (window_close) window_close();
    creating_ = false;
    return false;
  }
  WorkArea* lst = ws_.find("LST");
  auto total = lst->last_rec();
  dialog_.progress_start(std::string("Создание файлов по проекту"_cp), total.ok() ? static_cast<long>(*total) : 0);
  long position = 0;
  for (Status s = lst->go_top(); s.ok() && !lst->eof(); s = lst->skip(1)) {
    ++position;
    std::string table = trimmed(current_lst_text("ALIAS"));
    std::string path = trimmed(current_lst_text("PATH"));
    std::optional<std::string> folder = folder_of(path);
    if (!table.empty() && !path.empty() && folder && plain_table_name(table)) {
      say_table(std::string(" "_cp) + table + " " + trimmed(current_lst_text("TEXT")));
      say(std::string("        "_cp) + upper(*folder));
      say(std::string("        (dbf)    "_cp));
      std::vector<StructRecord> s = GETSFP();
      if (!s.empty()) (void)MAKEDBP(*folder, table, s, false);
      if (platform::file_exists(full_path(*folder, with_dbf(table)))) (void)MAKEAIBP(*folder, table, {}, false);
    }
    dialog_.progress_step(position);
  }
  dialog_.progress_end();
  say(std::string("Потребовалось времени "_cp) + elapsed_text(start));
  if (pause) pause();
  CLOSEFOP();
  if (window_close) window_close();
  ws_.select(previous);
  creating_ = false;
  return true;
}

// --- start-up opening ---

// list.dbf with its indexes LIST2 and LIST4, Ntx with Ntx1, shared. On a
// failure nothing stays open, so that a re-creation may have the files.
Status DataDictionary::open_dictionary_pair(const std::string& prj) {
  CLOSEFOP();
  Status s = [&]() -> Status {
    auto lst = ws_.use(full_path(prj, "list.dbf"), "LST", ShareMode::kShared);
    if (!lst.ok()) return lst.take_error();
    LORGIS_TRY((*lst)->add_index(full_path(prj, "LIST2.ntx")));
    LORGIS_TRY((*lst)->add_index(full_path(prj, "LIST4.ntx")));
    LORGIS_TRY((*lst)->set_order(1));
    auto ntx = ws_.use(full_path(prj, "Ntx.dbf"), "NTX", ShareMode::kShared);
    if (!ntx.ok()) return ntx.take_error();
    LORGIS_TRY((*ntx)->add_index(full_path(prj, "Ntx1.ntx")));
    return (*ntx)->set_order(1);
  }();
  if (!s.ok()) CLOSEFOP();
  return s;
}

// The index files of a table in dictionary order, the first controlling.
// After a retry the list is attached again from the start: a re-created
// index came back with all of the table's indexes attached.
bool DataDictionary::attach_indexes(WorkArea& area, const std::string& folder, const std::string& base,
                                    const std::vector<std::pair<int, std::string>>& indexes) {
  return open_or_report([&]() -> Status {
    LORGIS_TRY(area.clear_indexes());
    for (const auto& ix : indexes)
      LORGIS_TRY(area.add_index(full_path(folder, base + std::to_string(ix.first) + ".NTX")));
    if (area.index_count() > 0) return area.set_order(1);
    return ok_status();
  });
}

bool DataDictionary::OPENFILES() {
  struct Noted {
    std::string table, file, alias, text;
    std::vector<std::pair<int, std::string>> indexes;
  };
  std::vector<Noted> noted;
  {
    const std::string prj = settings_.CPATHPRJ;
    if (!open_or_report([&] { return open_dictionary_pair(prj); })) return false;
    WorkArea* l = ws_.find("LST");
    for (Status s = l->go_top(); s.ok() && !l->eof(); s = l->skip(1)) {
      std::string path = trimmed(current_lst_text("PATH"));
      std::string my = trimmed(current_lst_text("MYALIAS"));
      if (path.empty() || my.empty()) continue;
      std::optional<std::string> folder = folder_of(path);
      if (!folder) continue;
      Noted n;
      n.table = trimmed(current_lst_text("ALIAS"));
      if (!plain_table_name(n.table)) continue;
      n.file = *folder + n.table;
      n.alias = my;
      n.text = xbase::padr(current_lst_text("TEXT"), 35);
      n.indexes = index_rows(current_lst_npp());
      noted.push_back(std::move(n));
    }
    CLOSEFOP();
  }
  for (const Noted& n : noted) {
    std::size_t slash = n.file.rfind('/');
    std::string folder = n.file.substr(0, slash + 1);
    std::string base = n.file.substr(slash + 1);
    if (!n.indexes.empty() && !platform::file_exists(full_path(folder, base + "1.ntx")))
      (void)MAKEOFBP("", n.table, n.file, {});
    WorkArea* area = nullptr;
    bool opened = open_or_report([&]() -> Status {
      if (ws_.find(n.alias) != nullptr) (void)ws_.close(n.alias);
      auto a = ws_.use(full_path(folder, base + ".dbf"), n.alias, ShareMode::kShared);
      if (!a.ok()) return a.take_error();
      Status counted = refuse_lying_count((*a)->table());
      if (!counted.ok()) {
        (void)ws_.close(n.alias);
        return counted;
      }
      area = *a;
      return ok_status();
    });
    if (!opened || !attach_indexes(*area, folder, base, n.indexes)) return false;
  }
  return true;
}

// A table whose header counts more records than its file holds lost its
// tail (or its count lies): refused as damaged, like a table holding
// records its header does not count, so that nobody works on with
// records that are gone. Read twice: a replacement that cuts the table
// back writes the smaller count before it shortens the file.
Status DataDictionary::refuse_lying_count(storage::DbfTable& table) {
  for (int look = 0; look < 2; ++look) {
    auto c = table.stated_count();
    if (!c.ok()) return c.take_error();
    if (c->stated <= c->held) return ok_status();
    if (look == 1)
      return storage::corrupt_error("table holds " + std::to_string(c->held) + " records but its header counts " +
                                        std::to_string(c->stated),
                                    table.path(), "open");
  }
  return ok_status();
}

// --- the error handler's re-create routine ---

bool DataDictionary::recreate_file(const std::string& file_path) {
  std::size_t slash = file_path.find_last_of("/\\");
  std::string folder = slash == std::string::npos ? std::string() : file_path.substr(0, slash) + "/";
  std::string name = slash == std::string::npos ? file_path : file_path.substr(slash + 1);
  std::string up = upper(name);
  int index_no = 0;
  std::string base;
  if (up.size() > 5 && up.substr(up.size() - 4) == ".NTX" && xbase::isdigit_first(up.substr(up.size() - 5, 1))) {
    index_no = up[up.size() - 5] - '0';
    base = name.substr(0, name.size() - 5);
  } else {
    std::size_t dot = name.rfind('.');
    base = dot == std::string::npos ? name : name.substr(0, dot);
  }
  // The dictionary name: the base itself, or the base without a year.
  std::string dict_name;
  if (!OPENFOP("")) return false;
  auto candidates = std::vector<std::string>{upper(base)};
  if (base.size() > 4) {
    bool year = true;
    for (std::size_t i = base.size() - 4; i < base.size(); ++i) year = year && base[i] >= '0' && base[i] <= '9';
    if (year) candidates.push_back(upper(base.substr(0, base.size() - 4)));
  }
  WorkArea* lst = ws_.find("LST");
  for (const std::string& c : candidates) {
    for (Status s = lst->go_top(); s.ok() && !lst->eof(); s = lst->skip(1)) {
      if (upper(trimmed(current_lst_text("ALIAS"))) == c) {
        dict_name = trimmed(current_lst_text("ALIAS"));
        break;
      }
    }
    if (!dict_name.empty()) break;
  }
  CLOSEFOP();
  if (!dict_name.empty() && !plain_table_name(dict_name)) return false;
  if (dict_name.empty()) {
    beep3();
    (void)dialog_.ask(std::string("Сообщение|Указанный 'ALIAS'("_cp) + base + ")|" + std::string("ненайден в проекте !|"_cp) +
                          std::string("Файл не может быть создан..."_cp),
                      std::string("ошибка!"_cp));
    return false;
  }
  if (index_no > 0) return MAKEOFBP("", dict_name, folder + base, {index_no}, true);
  return MAKEOFBP("", dict_name, folder + base, {});
}

void DataDictionary::register_recreate_hook() {
  screen::RecreateHook& h = screen::recreate_hook();
  h.recreate = [this](const std::string& path) { return recreate_file(path); };
  h.in_process = [this] { return ISCREATINPROCESS(); };
}

}  // namespace lorgis::app
