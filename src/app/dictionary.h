// The data dictionary at run time: opening every table at start-up,
// creating a missing table, converting a table whose structure differs
// from the dictionary (keeping its data), building index files, and the
// re-create routine the run-time error handler calls.
//
// The dictionary is three tables in a project folder: list.dbf (alias LST:
// one row per table, NPP, ALIAS = file base name, PATH = the name of a
// folder setting, TEXT, MYALIAS = work-area alias), Ntx (alias NTX: index
// keys by NPPLIST and NPP) and Struct (alias STR: fields by NPPLIST).
// A table's file is folder + ALIAS + ".dbf"; its index n is folder + ALIAS
// + n + ".ntx". Rows without PATH (year tables, expected structures of
// received files) are created only on a caller's explicit request.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_settings.h"
#include "expr/memvars.h"
#include "platform/result.h"
#include "screen/user_dialog.h"
#include "storage/dbf.h"
#include "storage/workspace.h"

namespace lorgis::app {

// One field of a table as the dictionary gives it (the table-creation form).
struct StructRecord {
  std::string name;  // upper-cased, trimmed
  char type = 'C';
  int length = 0;
  int decimals = 0;
  std::string text;
};

std::vector<storage::FieldSpec> field_specs(const std::vector<StructRecord>& records);

// The folder settings of AppSettings as memory variables (CPATHDAT, ...),
// the names the dictionary's PATH column holds.
void publish_folders(const AppSettings& settings, expr::MemvarTable& memvars);

class DataDictionary {
 public:
  // program_folder: the installation folder (PCEXEPATH), with a trailing "/".
  DataDictionary(AppSettings& settings, storage::Workspace& workspace, expr::MemvarTable& memvars,
                 screen::UserDialog& dialog, std::string program_folder);

  // The creation window ("Создание файлов по проекту", 18 x 72) opened and
  // closed around a creation, the lines printed into it (role 19 marks a
  // table's line), the one-second pause before it closes, and tones; all
  // optional.
  std::function<void()> window_open;
  std::function<void()> window_close;
  std::function<void(std::string_view line, int role)> print_role;
  std::function<void()> pause;
  std::function<void(std::string_view line)> print;
  std::function<void(int frequency, double duration)> tone;
  // The run-time error handler, for every failed open or creation of a
  // table or index other than a sharing violation (it may offer to create
  // the file again). True: try the operation again. Unset: the error's
  // message is shown and the operation fails.
  std::function<bool(const Error& error)> open_error;

  // An open that may fail: `attempt` is tried until it succeeds. A sharing
  // violation (another station holds the file) shows "Невозможен
  // коллективный доступ к файлу" with `shown` (else the failed file) unless
  // quiet; every other failure goes to the run-time error handler, which
  // may have it tried again. False when the file is not open.
  bool open_or_report(const std::function<Status()>& attempt, const std::string& shown = {}, bool quiet = false);
  // The run-time error route alone: true when the handler asks for a retry.
  bool run_error(const Error& error);

  // OPENFILES: opens every dictionary table with PATH and MYALIAS shared
  // under its alias, creating a missing table that has indexes first.
  // False when a table cannot be opened shared (the message was shown; the
  // caller quits).
  bool OPENFILES();

  // MAKEAFBP: creates or converts every table with PATH and rebuilds all
  // its indexes. False when the dictionary could not be opened.
  bool MAKEAFBP(const std::string& prj_folder);

  // MAKEOFBP: one table by its dictionary name. file_path: folder and base
  // name of the file ("" = ALIAS in the current folder). index_numbers
  // empty: create or convert the table and build all indexes; else rebuild
  // only those. keep_open: the table stays open (under its MYALIAS, else
  // ALIAS) with its indexes attached and selected.
  bool MAKEOFBP(const std::string& prj_folder, std::string_view alias, const std::string& file_path,
                const std::vector<int>& index_numbers, bool keep_open = false);

  // True while tables are being created or converted, so the error handler
  // does not start a re-create of its own inside one.
  bool ISCREATINPROCESS() const { return creating_; }

  // Opens the three dictionary tables exclusively as LST, NTX and STR, each on
  // its first index; tells the user and opens none when one fails.
  bool OPENFOP(const std::string& prj_folder = {});
  // Closes the three dictionary tables and selects the named area, if given.
  void CLOSEFOP(std::string_view area = {});
  // Moves LST to the row whose ALIAS begins with the name; tells the user when
  // the dictionary is not open or has no such row.
  bool FINDAIP(std::string_view alias);
  // The fields of the current LST row's table, in the order of STR.
  std::vector<StructRecord> GETSFP();

  // Creates the table with its delivered content, or converts or repairs an
  // existing file whose structure or header differs.
  bool MAKEDBP(const std::string& folder, const std::string& file, const std::vector<StructRecord>& structure,
               bool keep_open);
  // Builds the listed indexes of the current LST row's table (all of them when
  // none are listed), optionally leaving the table open with them attached.
  bool MAKEAIBP(const std::string& folder, const std::string& file, std::vector<int> index_numbers,
                bool keep_open);
  // Builds index n of the current LST row on the selected table as file + n + ".ntx".
  bool MAKEIBP(const std::string& file, int n);
  // Converts the table to the structure, keeping its data; tells the user why not.
  bool CONVERT(const std::string& file, const std::vector<StructRecord>& structure);

  // The error handler's re-create routine: for an index file named as a
  // table name and one digit (LPU2.NTX, ved20241.ntx) only that index is
  // rebuilt and the table stays open; for a table file the table is
  // created. A year table (VED2024.DBF) is found under its dictionary
  // name without the year; names compare without regard to case.
  bool recreate_file(const std::string& file_path);
  // Registers recreate_file and ISCREATINPROCESS with the screen library.
  void register_recreate_hook();

  // The folder a PATH expression gives, or nothing when it does not give text.
  std::optional<std::string> folder_of(std::string_view path_expression) const;
  std::string program_prj_folder() const;

 private:
  static Status refuse_lying_count(storage::DbfTable& table);
  void beep3();
  void say(std::string_view line) const;
  void say_table(std::string_view line) const;
  std::string current_lst_text(std::string_view field);
  int current_lst_npp();
  std::vector<std::pair<int, std::string>> index_rows(int npp);
  storage::WorkArea* keep_open_area(const std::string& file);
  bool plain_table_name(const std::string& name);
  Status open_dictionary_pair(const std::string& prj);
  bool attach_indexes(storage::WorkArea& area, const std::string& folder, const std::string& base,
                      const std::vector<std::pair<int, std::string>>& indexes);
  std::optional<bool> update_existing(const std::string& path, const std::vector<StructRecord>& structure);
  std::optional<bool> repair_damaged(const std::string& path, const std::vector<StructRecord>& structure);
  void skipped_in_use();

  AppSettings& settings_;
  storage::Workspace& ws_;
  expr::MemvarTable& memvars_;
  screen::UserDialog& dialog_;
  std::string program_folder_;
  bool creating_ = false;
  std::string keep_alias_;  // alias a keep-open creation uses
};

}  // namespace lorgis::app
