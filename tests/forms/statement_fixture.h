// Statement tables laid out as the data dictionary has them: the year's
// table "ved" + year and the other-territory table "ext" + year in CPATHDAT
// with their four indexes, and the speciality, purpose and tariff tables
// the statement rows relate to.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/dictionary_tables.h"
#include "forms_fixture.h"

namespace lorgis::forms::testing {

// The fields of a dictionary table as a table is created with them.
inline std::vector<storage::FieldSpec> dictionary_fields(const std::string& table) {
  static const auto defs = app::load_dictionary_source(std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt");
  std::vector<storage::FieldSpec> out;
  if (!defs.ok()) {
    ADD_FAILURE() << defs.error().describe();
    return out;
  }
  const app::TableDef* t = app::find_table(*defs, table);
  if (t == nullptr) {
    ADD_FAILURE() << "no table " << table;
    return out;
  }
  for (const app::FieldDef& f : t->fields) out.push_back({f.name, f.type, f.len, f.dec});
  return out;
}

inline std::vector<std::string> dictionary_keys(const std::string& table) {
  static const auto defs = app::load_dictionary_source(std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt");
  const app::TableDef* t = defs.ok() ? app::find_table(*defs, table) : nullptr;
  return t == nullptr ? std::vector<std::string>{} : t->index_keys;
}

// A statement row given by the fields it sets; every other field blank.
using FieldValues = std::map<std::string, xbase::Value>;

class StatementFixture : public FormsFixture {
 protected:
  StatementFixture() {
    settings.CFILEYEAR = settings.CSETYEAR;
    table("DOC", "DOC",
          {{"NPP", 'N', 4, 0}, {"NAME", 'C', 60, 0}, {"TYPED", 'N', 1, 0}, {"FUNICUM", 'N', 1, 0},
           {"COD_PROFIL", 'N', 4, 0}, {"PRMP2", 'N', 4, 0}, {"PARAM_EX", 'C', 100, 0}},
          {{Value(10), Value(text::from_utf8("Терапевт")), Value(0), Value(1), Value(0), Value(0), Value("{DIAL=2}")},
           {Value(20), Value(text::from_utf8("Педиатр")), Value(1), Value(1), Value(0), Value(0), Value("")},
           {Value(30), Value(text::from_utf8("Хирургия")), Value(0), Value(2), Value(5), Value(7), Value("")},
           {Value(40), Value(text::from_utf8("Нефрология")), Value(0), Value(2), Value(99), Value(999),
            Value("{KPG=0}")},
           {Value(50), Value(text::from_utf8("Неонатология")), Value(0), Value(2), Value(6), Value(7), Value("")}},
          {"STR(NPP,4)"});
    table("PURP", "PURP", {{"PLACE", 'N', 2, 0}, {"PURPOSE", 'C', 2, 0}, {"COMMENT", 'C', 60, 0}}, {},
          {"STR(PLACE,2) + PURPOSE"});
    table("TAR", "TAR", {{"KEY", 'C', 40, 0}}, {}, {"KEY"});
  }

  // Writes a statement table `name` (ved/ext + year) with the rows, opens it
  // under `alias` with its indexes.
  storage::WorkArea& statement_table(const std::string& name, const std::string& alias,
                                     const std::vector<FieldValues>& rows) {
    const auto fields = dictionary_fields("VED");
    std::vector<Row> out;
    for (const FieldValues& r : rows) {
      Row row(fields.size());
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (auto it = r.find(fields[i].name); it != r.end()) row[i] = it->second;
      out.push_back(std::move(row));
    }
    return table(name, alias, fields, out, dictionary_keys("VED"));
  }

  // The year's table under VED and the other-territory table on disk.
  void year_and_other(const std::vector<FieldValues>& year_rows, const std::vector<FieldValues>& other_rows) {
    statement_table("ext" + settings.CFILEYEAR, "EXTFILL", other_rows);
    ASSERT_TRUE(ws.close("EXTFILL").ok());
    statement_table("ved" + settings.CFILEYEAR, "VED", year_rows);
  }
};

}  // namespace lorgis::forms::testing
