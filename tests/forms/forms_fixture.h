// A small МО tree and statement tables for the report forms' tests:
//
//   0
//   ├── 1 "Город"            territory: МО 101 "Больница", 102 "Аптека" (no in-patient care)
//   └── 2 "Район"            territory: district 20 "Округ" with МО 201 "Поликлиника",
//                                       and МО 202 "Амбулатория" directly under it
//
// LPU is open on its second order (parent + name), on the row a test puts
// it on.
#pragma once

#include <string>
#include <vector>

#include "app/road_fixture.h"
#include "forms/rows/mo_tree_walkers.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms::testing {

using app::testing::Row;
using xbase::Value;

class FormsFixture : public app::testing::RoadFixture {
 protected:
  FormsFixture() {
    settings.CSETYEAR = "2024";
    lpu = &table("LPU", "LPU",
                 {{"NPP", 'N', 4, 0}, {"NPPPREV", 'N', 4, 0}, {"NAME", 'C', 100, 0}, {"TYPE1", 'L', 1, 0},
                  {"TYPE2", 'L', 1, 0}},
                 {mo(1, 0, "Город"), mo(2, 0, "Район"), mo(101, 1, "Больница", true, true),
                  mo(102, 1, "Аптека", true, false), mo(20, 2, "Округ"), mo(201, 20, "Поликлиника", true, false),
                  mo(202, 2, "Амбулатория", true, false)},
                 {"STR(NPP,4)", "STR(NPPPREV,4) + UPPER(NAME)"});
    EXPECT_TRUE(lpu->set_order(2).ok());
  }

  static Row mo(int code, int parent, const char* name, bool type1 = false, bool type2 = false) {
    return {Value(code), Value(parent), Value(text::from_utf8(name)), Value(type1), Value(type2)};
  }

  // Puts LPU on the row of the code, on order 2.
  void on(int code) {
    ASSERT_TRUE(lpu->set_order(1).ok());
    ASSERT_TRUE(lpu->seek_key(xbase::str(code, 4, 0)).ok());
    ASSERT_TRUE(lpu->found()) << code;
    ASSERT_TRUE(lpu->set_order(2).ok());
  }

  // Statement rows {МО, month, place, OVER_BASE, TAR1_T, TAR2_T, CATEGORY}.
  storage::WorkArea& statements(const std::vector<Row>& rows) {
    return table("VED2024", "VED",
                 {{"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"PLACE", 'N', 2, 0}, {"NPPSMO", 'N', 2, 0},
                  {"OVER_BASE", 'N', 2, 0}, {"TAR1_T", 'N', 2, 0}, {"TAR2_T", 'N', 2, 0}, {"CATEGORY", 'N', 1, 0}},
                 [&] {
                   std::vector<Row> out;
                   for (const Row& r : rows) out.push_back({r[0], r[1], r[2], Value(1), r[3], r[4], r[5], r[6]});
                   return out;
                 }(),
                 {"STR(NPPLPU,4) + STR(MONTH,2) + STR(PLACE,2) + STR(NPPSMO,2)"});
  }

  // Special tariffs {type, МО, date}.
  storage::WorkArea& tariffs(const std::vector<Row>& rows) {
    return table("TARPF", "TARPF", {{"TYP", 'N', 2, 0}, {"COD_LPU", 'N', 4, 0}, {"DATE_TAR", 'D', 8, 0}}, rows,
                 {"STR(TYP,2) + STR(COD_LPU,4) + DTOS(DATE_TAR)"});
  }

  TreeTables tree() {
    TreeTables t(*lpu);
    t.year = settings.CSETYEAR;
    t.NBEG = 1;
    t.progress = [this](std::string_view line) { visited.push_back(text::to_utf8(std::string(xbase::rtrim(line)))); };
    return t;
  }

  std::vector<std::string> codes_of(const std::vector<Leaf>& leaves) {
    std::vector<std::string> out;
    for (const Leaf& l : leaves) out.push_back(std::to_string(l.code));
    return out;
  }

  storage::WorkArea* lpu = nullptr;
  std::vector<std::string> visited;  // progress lines (UTF-8, trimmed)
};

}  // namespace lorgis::forms::testing
