// The walkers of the МО tree LPU (code NPP, parent NPPPREV, 0 at the top):
// they turn the row a report was asked on into its leaf МО, and answer
// whether any of them has data of a kind, so that a form asks an extra
// question only when it matters.
//
// LPU is expected on its second order (parent code in four places first),
// on the highlighted browser row. Every walker leaves it on that record, in
// that order and with the browser's scope, however it ends. A node that
// has no children is a leaf МО; a node code that is not in LPU is the
// current record itself. Leaf tests are index seeks.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"
#include "storage/workarea.h"

namespace lorgis::forms {

struct Leaf {
  int code = 0;
  std::string name;  // NAME as stored
  friend bool operator==(const Leaf&, const Leaf&) = default;
};

// The tables the walkers read; a test whose table is missing is off.
struct TreeTables {
  explicit TreeTables(storage::WorkArea& lpu) : LPU(lpu) {}
  // The walk of a report run: the year of work, the report's first month
  // and the year's statements.
  TreeTables(storage::WorkArea& lpu, std::string year_of_work, int first_month, storage::WorkArea* statements)
      : LPU(lpu), VED(statements), year(std::move(year_of_work)), NBEG(first_month) {}
  storage::WorkArea& LPU;
  storage::WorkArea* VED = nullptr;     // the year's statements, order 1 (МО, month, place, insurer)
  storage::WorkArea* PAR = nullptr;     // paraclinic statements, order 1 (МО, month, purpose, insurer)
  storage::WorkArea* OTHER = nullptr;   // other financing, year + МО
  storage::WorkArea* TARPF = nullptr;   // special tariffs, type + МО + date
  storage::WorkArea* SUMSMO = nullptr;  // withheld sums, year + МО
  std::string year;                     // CSETYEAR
  int NBEG = 0;                         // first month of the report
  // One line per leaf visited: its name cut to 48, so the user sees the
  // work proceed.
  std::function<void(std::string_view)> progress;
};

// Every leaf under node (node itself when it is a leaf), LPU on it.
Status GODOWN1(TreeTables& t, int node, const std::function<Status()>& action);

// GODOWN3: the leaves that pass the type filter (TYPE1 and not TYPE2) and
// have data in one of the tables asked for, tried in this order: `table`
// (a row of the МО in its current order), OTHER, PAR, TARPF (a per-capita
// tariff of the year for kinds of care that have one), SUMSMO.
struct LeafDataTest {
  storage::WorkArea* table = nullptr;  // default: the statements
  bool other = false, par = false, tarpf = false, sumsmo = false;
  int type_filter = 0;
  int vid = 0;  // kind of care of the per-capita tariff test
};
Status GODOWN3(TreeTables& t, int node, std::vector<Leaf>& out, const LeafDataTest& test);

// GODOWN4: the leaves with a row in `table` whose CATEGORY (of the МО's
// first row) is category or category + 4; 0 any.
Status GODOWN4(TreeTables& t, int node, std::vector<Leaf>& out, storage::WorkArea& table, int category = 0);

// The question of GODOWN5 and FVIEWDLO17: has some leaf data of the kind
// (1 per-capita and extra-tariff data, 2 over-base statement rows, 3
// paraclinic over base, 4 a type-10 tariff) in the months and places.
struct DataQuestion {
  int form = 0, kind = 0;
  int month_from = 1, month_to = 12;
  std::vector<int> places;
  int vid_stac = 0;
};
// The browser rows a report covers: the highlighted row (nTyp 0) or every
// row of the browser's list, the rows of the highlighted row's parent from
// the first (other nTyp).
Result<std::vector<int>> selection_rows(TreeTables& t, int nTyp);
// GODOWN3 over each row of the selection.
Status selection_leaves(TreeTables& t, int nTyp, std::vector<Leaf>& out, const LeafDataTest& test);
// The rows directly under `parent` (0: the territories), in the second
// order (by name); LPU keeps its place, order and scope.
Result<std::vector<int>> child_rows(storage::WorkArea& lpu, int parent);
// GODOWN3 over every row directly under the territory.
Status territory_leaves(TreeTables& t, int territory, std::vector<Leaf>& out, const LeafDataTest& test);

// Depth first, stopping at the first leaf that has such data.
Result<bool> GODOWN5(TreeTables& t, int node, const DataQuestion& q);
// The same question over the whole selection of the browser row: form 10
// asks the row's subtree (nTyp 0) or the territories under the row's top
// territory; other forms ask every row of the browser's list (the rows of
// the highlighted row's parent; nTyp 1) or the highlighted row (nTyp 0).
Result<bool> FVIEWDLO17(TreeTables& t, int nTyp, const DataQuestion& q);

}  // namespace lorgis::forms
