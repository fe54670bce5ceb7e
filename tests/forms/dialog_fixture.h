// The tables of the report dialog over the forms' МО tree: saved choices
// REPORT, the operator, specialities DOC and insurers SMO.
#pragma once

#include <string>
#include <vector>

#include "forms_fixture.h"

namespace lorgis::forms::testing {

inline const std::vector<storage::FieldSpec>& report_fields() {
  static const std::vector<storage::FieldSpec> f = {
      {"OPER_ID", 'N', 3, 0},   {"MODE", 'N', 2, 0},      {"YEAR", 'N', 4, 0},       {"BEG", 'N', 2, 0},
      {"END", 'N', 2, 0},       {"KVART", 'N', 1, 0},     {"TYP", 'N', 1, 0},        {"VID", 'N', 2, 0},
      {"VIDOTH", 'N', 1, 0},    {"VIDFIN", 'N', 1, 0},    {"VIDPOP", 'N', 1, 0},     {"FELD", 'N', 1, 0},
      {"VIDVED", 'N', 1, 0},    {"VIDEXT", 'N', 1, 0},    {"VIDRAZR", 'N', 1, 0},    {"VIDREG", 'N', 1, 0},
      {"VIDKOEF", 'N', 1, 0},   {"VIDLPU", 'N', 1, 0},    {"VIDPAR", 'N', 2, 0},     {"VIDATT", 'N', 1, 0},
      {"VIDFMBA", 'N', 1, 0},   {"VIDCATEG", 'N', 1, 0},  {"VIDLONG_R", 'N', 2, 0},  {"PROFIL", 'N', 1, 0},
      {"DOPLNOIDEN", 'L', 1, 0}, {"ALLDOGSMO", 'L', 1, 0}, {"VIDTAR", 'N', 1, 0},    {"TARMES", 'N', 1, 0},
      {"VIEWSPEC", 'L', 1, 0},  {"VIDMZ", 'N', 1, 0},     {"VIDMO", 'N', 2, 0},      {"VIDPF", 'N', 1, 0},
      {"VIDSTAC", 'N', 1, 0},   {"VIDSMP", 'N', 1, 0},    {"VIDDOG", 'N', 1, 0}};
  return f;
}

class DialogFixture : public FormsFixture {
 protected:
  // REPORT with the records {operator, form, year, then fields by name}.
  storage::WorkArea& saved_choices(const std::vector<Row>& rows = {}) {
    report = &table("REPORT", "REPORT", report_fields(), rows, {"STR(OPER_ID,3) + STR(MODE,2) + STR(YEAR,4)"});
    return *report;
  }
  // The number of REPORT records.
  std::uint32_t record_count() {
    auto n = report->last_rec();
    return n.ok() ? *n : 0;
  }
  // A numeric field of the record of the key, -1 when there is none.
  int stored(int oper, int form, int year, const char* field) {
    EXPECT_TRUE(report->set_order(1).ok());
    if (!report->seek_key(xbase::str(oper, 3, 0) + xbase::str(form, 2, 0) + xbase::str(year, 4, 0)).ok() ||
        !report->found())
      return -1;
    auto v = report->get(field);
    if (!v.ok()) return -1;
    if (v->is_logical()) return v->logical() ? 1 : 0;
    return static_cast<int>(v->num());
  }

  // Specialities {code, name, children, kind}.
  storage::WorkArea& specialities(const std::vector<Row>& rows) {
    return table("SPECIAL", "DOC",
                 {{"NPP", 'N', 4, 0}, {"NAME", 'C', 100, 0}, {"TYPED", 'N', 1, 0}, {"FUNICUM", 'N', 1, 0},
                  {"PARAM_EX", 'C', 254, 0}},
                 rows, {"STR(NPP,4)", "STR(FUNICUM,1) + \"  \" + UPPER(NAME)"});
  }
  // Insurers {code, name}: order 1 by code, 2 by name (current ones first).
  storage::WorkArea& insurers(const std::vector<Row>& rows) {
    return table("SMO", "SMO", {{"NPP", 'N', 2, 0}, {"NAME", 'C', 60, 0}, {"DATE_END", 'D', 8, 0}, {"PRIZN_POP", 'N', 2, 0},
                  {"PRIZN_OLD", 'L', 1, 0}, {"SMO_ASSIGN", 'N', 2, 0}, {"END_ASSIGN", 'D', 8, 0}},
                 rows,
                 {"STR(NPP,2)", "\"0\" + UPPER(NAME)"});
  }

  storage::WorkArea* report = nullptr;
};

}  // namespace lorgis::forms::testing
