// A small installation for the dictionary and start-up tests: a temporary
// program folder with PRJ/ (the dictionary generated from a source text)
// and DAT/, settings pointing there, one workspace and a recording dialog.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_settings.h"
#include "app/dictionary.h"
#include "app/dictionary_tables.h"
#include "expr/memvars.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"

namespace lorgis::app::testing {

// Test dictionary: the three dictionary tables, a reference table with two
// indexes, a table without indexes, a year table and a received-file
// structure (both without PATH).
inline const char* kTestDictionary = R"(
TABLE list text="Список"
  FIELD NPP N 4 0 "n"
  FIELD ALIAS C 8 0 "a"
  FIELD PATH C 10 0 "p"
  FIELD TEXT C 60 0 "t"
  FIELD MYALIAS C 10 0 "m"
  INDEX STR(NPP,4)
  INDEX STR(NPP,4)
  INDEX UPPER(ALIAS)
  INDEX UPPER(MYALIAS)
END
TABLE Ntx text="Индексы"
  FIELD NPPLIST N 4 0 "n"
  FIELD NPP N 2 0 "n"
  FIELD INDEXKEY C 250 0 "k"
  INDEX STR(NPPLIST,4) + STR(NPP,2)
END
TABLE Struct text="Поля"
  FIELD NPPLIST N 4 0 "n"
  FIELD NPP N 4 0 "n"
  FIELD NAME C 10 0 "n"
  FIELD TYPE C 1 0 "t"
  FIELD LENGTH N 3 0 "l"
  FIELD DEC N 2 0 "d"
  FIELD TEXT C 60 0 "t"
  INDEX STR(NPPLIST,4) + STR(NPP,4)
END
TABLE LPU path=CPATHDAT alias=LPU text="МО"
  FIELD NPP N 4 0 "код"
  FIELD NPPPREV N 4 0 "родитель"
  FIELD NAME C 20 0 "имя"
  INDEX STR(NPP,4)
  INDEX STR(NPPPREV,4) + UPPER(NAME)
END
TABLE LPUHIST path=CPATHDAT alias=LPUHIST text="История"
  FIELD NPP N 4 0 "код"
  FIELD DATEBEG D 8 0 "с"
  INDEX STR(NPP,4) + DTOS(DATEBEG)
END
TABLE NOTE path=CPATHDAT alias=NOTE text="Без индексов"
  FIELD CODE N 2 0 "код"
END
TABLE VED alias=VED text="Ведомость года"
  FIELD NPPLPU N 4 0 "МО"
  FIELD MONTH N 2 0 "месяц"
  INDEX STR(NPPLPU,4) + STR(MONTH,2)
END
TABLE NATIV15 text="Принимаемый файл"
  FIELD GUID1 C 36 0 "id"
END
)";

class DictionaryFixture : public ::testing::Test {
 protected:
  DictionaryFixture() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lorgis-dict-XXXXXX").string();
    root_ = mkdtemp(tmpl.data()) ? tmpl + "/" : std::string();
    std::filesystem::create_directories(root_ + "PRJ");
    std::filesystem::create_directories(root_ + "DAT");
    settings_ = make_app_settings();
    settings_.CPATHPRJ = root_ + "PRJ/";
    settings_.CPATHDAT = root_ + "DAT/";
    settings_.CPATHTMP = root_ + "TMP/";
    publish_folders(settings_, memvars_);
  }
  ~DictionaryFixture() override {
    (void)ws_.close_all();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }

  void write_dictionary(const char* source = kTestDictionary) {
    auto defs = parse_dictionary_source(source);
    ASSERT_TRUE(defs.ok()) << defs.error().describe();
    auto s = write_dictionary_tables(*defs, root_ + "PRJ/");
    ASSERT_TRUE(s.ok()) << s.error().describe();
  }

  DataDictionary dictionary() { return DataDictionary(settings_, ws_, memvars_, dialog_, root_); }

  std::string dat(const std::string& name) const { return root_ + "DAT/" + name; }
  bool exists(const std::string& path) const { return std::filesystem::exists(path); }

  std::string root_;
  AppSettings settings_;
  expr::MemvarTable memvars_;
  storage::Workspace ws_{&memvars_};
  screen::RecordingDialog dialog_;
};

}  // namespace lorgis::app::testing
