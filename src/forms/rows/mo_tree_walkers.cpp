// The walkers of the МО tree LPU: the row a report was asked on turned into
// its leaf МО, and whether any of them has data of a kind.
#include "forms/rows/mo_tree_walkers.h"

#include <algorithm>

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"

namespace lorgis::forms {

namespace {

using app::str_n;

// A tree deeper than this is a loop in the parent codes.
constexpr int kMaxDepth = 16;

// What a leaf visit answers: true stops the walk.
using LeafVisit = std::function<Result<bool>()>;

// Seeks node as a parent code in order 2, where the children of one parent stand together, and
// recurses with LPU on the child's own row. A node without children is visited on the record that
// was current at entry, so a caller must stand on the node's row for the leaf to be the right one.
Result<bool> walk(storage::WorkArea& lpu, int node, const LeafVisit& leaf, int depth) {
  const std::uint32_t start = lpu.recno();
  bool stop = false;
  LORGIS_TRY(lpu.seek_key(str_n(node, 4)));
  // At the depth limit a node is taken as a leaf even if it has children, so a ring such as 5
  // under 7 and 7 under 5 ends instead of recursing without end.
  if (lpu.found() && depth < kMaxDepth) {
    while (!lpu.eof() && !stop) {
      auto parent = app::read_int(lpu, "NPPPREV");
      if (!parent) return parent.take_error();
      if (*parent != node) break;
      auto child = app::read_int(lpu, "NPP");
      if (!child) return child.take_error();
      const std::uint32_t here = lpu.recno();
      // A row that is its own parent is a leaf, not a loop.
      auto r = *child == node ? leaf() : walk(lpu, *child, leaf, depth + 1);
      if (!r) return r.take_error();
      stop = *r;
      // The recursion or the leaf visit may have moved LPU, and skip has to start from this
      // child's record, or siblings would be missed or repeated.
      LORGIS_TRY(lpu.go_to(here));
      if (!stop) LORGIS_TRY(lpu.skip(1));
    }
  } else {
    LORGIS_TRY(lpu.go_to(start));
    auto r = leaf();
    if (!r) return r.take_error();
    stop = *r;
  }
  // The error returns above skip this step; the guard in walk_from brings LPU back in those cases.
  LORGIS_TRY(lpu.go_to(start));
  return stop;
}

// Runs a walk from node with LPU on order 2, without the browser's scope,
// and puts LPU back as it was found.
Result<bool> walk_from(storage::WorkArea& lpu, int node, const LeafVisit& leaf) {
  // Declared before the guard and so destroyed after it: record and order go back first, the
  // browser's scope last.
  app::ScopeOff unscoped(lpu);
  app::PositionGuard guard(lpu, 2);
  LORGIS_TRY(guard.status());
  auto r = walk(lpu, node, leaf, 0);
  if (!r) return r.take_error();
  // An explicit restore lets a failure to get back reach the caller as an error, which a
  // destructor could not report.
  LORGIS_TRY(guard.restore());
  return *r;
}

// Reads the row LPU stands on, so a visit has to call it before moving LPU. A NAME that is not
// text gives an empty name, not an error.
Result<Leaf> current_leaf(storage::WorkArea& lpu) {
  auto code = app::read_int(lpu, "NPP");
  if (!code) return code.take_error();
  auto name = lpu.get("NAME");
  if (!name) return name.take_error();
  return Leaf{*code, name->is_string() ? name->str() : std::string()};
}

// The view points into leaf.name, so a callback that keeps the text must copy it.
void progress(TreeTables& t, const Leaf& leaf) {
  if (t.progress) t.progress(std::string_view(leaf.name).substr(0, 48));
}

// A row whose key begins with `key` in the table's current order.
Result<bool> has_row(storage::WorkArea& table, const std::string& key) {
  // No order is chosen here: the caller hands over a table whose current order begins with the
  // four-place МО code.
  app::PositionGuard guard(table);
  LORGIS_TRY(table.seek_key(key));
  return table.found();
}

// The same in the table's first order.
Result<bool> has_row_first(storage::WorkArea& table, const std::string& key) {
  app::PositionGuard guard(table, 1);
  LORGIS_TRY(guard.status());
  LORGIS_TRY(table.seek_key(key));
  return table.found();
}

// A tariff of the type for the МО dated in the year.
Result<bool> has_tariff(TreeTables& t, int type, int code) {
  if (!t.TARPF) return false;
  // The key is the type in two places, the МО in four, then the year, so one seek finds a tariff
  // of that year whatever its month and day.
  return has_row_first(*t.TARPF, str_n(type, 2) + str_n(code, 4) + t.year);
}

// The value of a nonzero filter does not matter: 1 and 5 both demand TYPE1 without TYPE2. The
// flags are read from LPU's current row, so this belongs inside a leaf visit.
Result<bool> type_passes(storage::WorkArea& lpu, int filter) {
  if (filter == 0) return true;
  auto type1 = app::read_bool(lpu, "TYPE1");
  if (!type1) return type1.take_error();
  auto type2 = app::read_bool(lpu, "TYPE2");
  if (!type2) return type2.take_error();
  return *type1 && !*type2;
}

// Tries one table after another and stops at the first hit. The test "!r || *r" hands back an
// error and a yes alike, so just a clean no goes on to the next table.
Result<bool> has_data(TreeTables& t, const LeafDataTest& test, int code) {
  // A table named in the test replaces the statements; it is not asked in addition to them.
  storage::WorkArea* table = test.table ? test.table : t.VED;
  const std::string mo = str_n(code, 4);
  if (table) {
    auto r = has_row(*table, mo);
    if (!r || *r) return r;
  }
  if (test.other && t.OTHER) {
    // The key parts are ordered by table: OTHER and SUMSMO start with the year, PAR with the МО.
    auto r = has_row_first(*t.OTHER, t.year + mo);
    if (!r || *r) return r;
  }
  if (test.par && t.PAR) {
    auto r = has_row_first(*t.PAR, mo);
    if (!r || *r) return r;
  }
  if (test.tarpf && test.vid != 2 && test.vid != 3) {
    static constexpr int kPolyclinic[] = {1, 10, 14, 16, 17, 19};
    static constexpr int kAmbulance[] = {4, 10, 14};
    auto among = [&](const auto& list) { return std::find(std::begin(list), std::end(list), test.vid) != std::end(list); };
    // The two lists overlap: vid 10 or 14 asks for a type 2 tariff and then a type 1, vid 16 for
    // type 2 alone, vid 4 for type 1 alone, and vid 5 for neither.
    if (among(kPolyclinic)) {
      auto r = has_tariff(t, 2, code);
      if (!r || *r) return r;
    }
    if (among(kAmbulance)) {
      auto r = has_tariff(t, 1, code);
      if (!r || *r) return r;
    }
  }
  if (test.sumsmo && t.SUMSMO) return has_row_first(*t.SUMSMO, t.year + mo);
  return false;
}

// The rows whose key in the current order begins with `key`, each given
// to `visit` until it answers true.
Result<bool> each_row(storage::WorkArea& wa, const std::string& key,
                      const std::function<Result<bool>(storage::WorkArea&)>& visit) {
  // The visit must leave the area on the row it was given and in the same order, because skip and
  // the key comparison go on from there. The area itself is not put back; callers hold a guard for
  // that.
  LORGIS_TRY(wa.seek_key(key));
  if (!wa.found()) return false;
  while (!wa.eof()) {
    auto k = wa.current_key();
    if (!k) return k.take_error();
    // Comparing just the first key.size() characters lets a short key cover the longer keys below
    // it; the first key that differs ends the run.
    if (k->compare(0, key.size(), key) != 0) break;
    auto r = visit(wa);
    if (!r || *r) return r;
    LORGIS_TRY(wa.skip(1));
  }
  return false;
}

// The statement rows of the МО, month and place (order 1); `fits` is asked
// of each until it answers true.
Result<bool> any_statement_row(storage::WorkArea& ved, int code, int month, int place,
                               const std::function<Result<bool>(storage::WorkArea&)>& fits) {
  app::PositionGuard guard(ved, 1);
  LORGIS_TRY(guard.status());
  // Eight characters of the key are fixed (МО 4, month 2, place 2), so the insurer that follows
  // them is left open.
  return each_row(ved, str_n(code, 4) + str_n(month, 2) + str_n(place, 2), fits);
}

bool one_of(int v, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), v) != list.end(); }

// Goes month by month and place by place with a seek for each pair. An empty list of places, or
// month_from above month_to, asks nothing and answers false.
Result<bool> statement_rows_show(TreeTables& t, const DataQuestion& q, int code) {
  if (!t.VED) return false;
  for (int month = q.month_from; month <= q.month_to; ++month)
    for (int place : q.places) {
      auto r = any_statement_row(*t.VED, code, month, place, [&](storage::WorkArea& ved) -> Result<bool> {
        auto over = app::read_int(ved, "OVER_BASE");
        if (!over) return over.take_error();
        auto tar1 = app::read_num(ved, "TAR1_T");
        if (!tar1) return tar1.take_error();
        // For kind 1 the first tariff must be above zero, or OVER_BASE be 8 to 12 with vid_stac 0
        // or 3. OVER_BASE 9 without a tariff therefore counts for vid_stac 3 but not for 2.
        if (q.kind == 1) return *tar1 > 0 || (one_of(*over, {8, 9, 10, 11, 12}) && one_of(q.vid_stac, {0, 3}));
        auto tar2 = app::read_num(ved, "TAR2_T");
        if (!tar2) return tar2.take_error();
        // For kind 2 each group of OVER_BASE values has its own vid_stac list. With vid_stac 2
        // just OVER_BASE 4 counts; with 1 or 4 just a nonzero tariff does, and here a negative one
        // is enough.
        return (*over == 4 && one_of(q.vid_stac, {0, 2, 3})) ||
               (one_of(*over, {2, 3, 5, 6, 10, 12}) && one_of(q.vid_stac, {0, 3})) ||
               ((*tar1 != 0 || *tar2 != 0) && one_of(q.vid_stac, {0, 1, 4}));
      });
      if (!r || *r) return r;
    }
  return false;
}

Result<bool> paraclinic_over_base(TreeTables& t, const DataQuestion& q, int code) {
  if (!t.PAR) return false;
  storage::WorkArea& par = *t.PAR;
  app::PositionGuard guard(par, 1);
  LORGIS_TRY(guard.status());
  for (int month = q.month_from; month <= q.month_to; ++month) {
    auto r = each_row(par, str_n(code, 4) + str_n(month, 2), [](storage::WorkArea& row) -> Result<bool> {
      auto over = app::read_int(row, "OVER_BASE");
      if (!over) return over.take_error();
      return *over == 7;
    });
    if (!r || *r) return r;
  }
  return false;
}

Result<bool> leaf_has_kind(TreeTables& t, const DataQuestion& q, int code) {
  switch (q.kind) {
    case 1:
      if (q.form != 4) {
        // The tariff type changes with the year: 6 up to 2022, 9 from 2023. Comparing text gives
        // the order of the years as long as the year has four digits.
        auto r = has_tariff(t, t.year >= "2023" ? 9 : 6, code);
        if (!r || *r) return r;
      }
      // Without a first report month the statements are not asked, so for kind 1 the tariff above
      // decides alone.
      if (t.NBEG == 0) return false;
      return statement_rows_show(t, q, code);
    case 2:
      return statement_rows_show(t, q, code);
    case 3:
      return paraclinic_over_base(t, q, code);
    case 4:
      if (q.form == 4) return false;
      return has_tariff(t, 10, code);
    default:
      return false;
  }
}

Result<int> current_code(storage::WorkArea& lpu) { return app::read_int(lpu, "NPP"); }

// The codes of the rows under a parent, in LPU's current order.
Result<std::vector<int>> rows_of(storage::WorkArea& lpu, int parent) {
  // The codes are collected before anything is walked, because a walk moves LPU and would disturb
  // a loop over its rows. A parent without rows gives an empty list. LPU ends past the last match,
  // so callers wrap this in a guard.
  std::vector<int> rows;
  auto listed = each_row(lpu, str_n(parent, 4), [&](storage::WorkArea& row) -> Result<bool> {
    auto c = current_code(row);
    if (!c) return c.take_error();
    rows.push_back(*c);
    return false;
  });
  if (!listed) return listed.take_error();
  return rows;
}

}  // namespace

// The visit answers false, so the walk goes on through the leaves until action fails, and that
// error is returned. The action may move LPU, since walk goes back by record number, but must
// leave it on order 2 for the next skip.
Status GODOWN1(TreeTables& t, int node, const std::function<Status()>& action) {
  auto r = walk_from(t.LPU, node, [&]() -> Result<bool> {
    auto leaf = current_leaf(t.LPU);
    if (!leaf) return leaf.take_error();
    progress(t, *leaf);
    LORGIS_TRY(action());
    return false;
  });
  return r ? ok_status() : Status(r.error());
}

Status GODOWN3(TreeTables& t, int node, std::vector<Leaf>& out, const LeafDataTest& test) {
  auto r = walk_from(t.LPU, node, [&]() -> Result<bool> {
    // The filter reads the current row, so it comes first and spares a rejected leaf the seeks in
    // has_data.
    auto passes = type_passes(t.LPU, test.type_filter);
    if (!passes) return passes.take_error();
    if (!*passes) return false;
    auto leaf = current_leaf(t.LPU);
    if (!leaf) return leaf.take_error();
    auto data = has_data(t, test, leaf->code);
    if (!data) return data.take_error();
    // Leaves are appended: what out held before stays, and after an error it keeps those found so
    // far.
    if (*data) out.push_back(std::move(*leaf));
    return false;
  });
  return r ? ok_status() : Status(r.error());
}

Status GODOWN4(TreeTables& t, int node, std::vector<Leaf>& out, storage::WorkArea& table, int category) {
  auto r = walk_from(t.LPU, node, [&]() -> Result<bool> {
    auto leaf = current_leaf(t.LPU);
    if (!leaf) return leaf.take_error();
    progress(t, *leaf);
    app::PositionGuard guard(table);
    LORGIS_TRY(table.seek_key(str_n(leaf->code, 4)));
    if (!table.found()) return false;
    if (category != 0) {
      auto c = app::read_int(table, "CATEGORY");
      if (!c) return c.take_error();
      // Category 2, for example, accepts rows marked 2 or 6. The МО's later rows are not looked
      // at.
      if (*c != category && *c != category + 4) return false;
    }
    out.push_back(std::move(*leaf));
    return false;
  });
  return r ? ok_status() : Status(r.error());
}

// The visit's answer is passed straight to walk, so the first leaf with data ends the walk at all
// levels.
Result<bool> GODOWN5(TreeTables& t, int node, const DataQuestion& q) {
  return walk_from(t.LPU, node, [&]() -> Result<bool> {
    auto leaf = current_leaf(t.LPU);
    if (!leaf) return leaf.take_error();
    progress(t, *leaf);
    return leaf_has_kind(t, q, leaf->code);
  });
}

Result<bool> FVIEWDLO17(TreeTables& t, int nTyp, const DataQuestion& q) {
  storage::WorkArea& lpu = t.LPU;
  app::ScopeOff unscoped(lpu);
  app::PositionGuard guard(lpu, 2);
  LORGIS_TRY(guard.status());
  auto code = current_code(lpu);
  if (!code) return code.take_error();
  auto parent = app::read_int(lpu, "NPPPREV");
  if (!parent) return parent.take_error();
  if (q.form == 10 && nTyp == 0) return GODOWN5(t, *code, q);
  // The rows to ask: the children of the top territory (form 10), or the
  // browser's list, the rows of the highlighted row's parent.
  int list = *parent;
  if (q.form == 10) {
    auto ter = app::SEEKTER(lpu, *code);
    if (!ter) return ter.take_error();
    // The top territory's code becomes the parent whose rows are asked, instead of the highlighted
    // row's own parent.
    list = ter->second;
  } else if (nTyp == 0) {
    return GODOWN5(t, *code, q);
  }
  auto rows = rows_of(lpu, list);
  if (!rows) return rows.take_error();
  for (int row : *rows) {
    // Each row's subtree from the row itself, as the browser shows it.
    app::PositionGuard at(lpu, 1);
    LORGIS_TRY(at.status());
    // Order 1 finds the row by its code. Standing on it matters when it has no children, because
    // walk then takes the current record as the leaf; order 2 follows for the search by parent.
    LORGIS_TRY(lpu.seek_key(str_n(row, 4)));
    LORGIS_TRY(lpu.set_order(2));
    auto r = GODOWN5(t, row, q);
    if (!r || *r) return r;
  }
  return false;
}

Result<std::vector<int>> selection_rows(TreeTables& t, int nTyp) {
  storage::WorkArea& lpu = t.LPU;
  app::ScopeOff unscoped(lpu);
  app::PositionGuard guard(lpu, 2);
  LORGIS_TRY(guard.status());
  auto code = current_code(lpu);
  if (!code) return code.take_error();
  // One code is enough here, since GODOWN3 walks down from it; the other choice also returns the
  // highlighted row, among its siblings.
  if (nTyp == 0) return std::vector<int>{*code};
  auto parent = app::read_int(lpu, "NPPPREV");
  if (!parent) return parent.take_error();
  return rows_of(lpu, *parent);
}

namespace {

// The leaves come out in the order of rows, and the guard inside the loop puts LPU back before the
// next row is sought.
Status leaves_of_rows(TreeTables& t, const std::vector<int>& rows, std::vector<Leaf>& out, const LeafDataTest& test) {
  for (int row : rows) {
    // Each row's subtree from the row itself, as the browser shows it.
    app::PositionGuard at(t.LPU, 1);
    LORGIS_TRY(at.status());
    LORGIS_TRY(t.LPU.seek_key(str_n(row, 4)));
    LORGIS_TRY(t.LPU.set_order(2));
    LORGIS_TRY(GODOWN3(t, row, out, test));
  }
  return ok_status();
}

}  // namespace

// selection_rows has returned LPU to the browser row by the time the walks begin, so the two steps
// do not disturb each other.
Status selection_leaves(TreeTables& t, int nTyp, std::vector<Leaf>& out, const LeafDataTest& test) {
  auto rows = selection_rows(t, nTyp);
  if (!rows) return rows.take_error();
  return leaves_of_rows(t, *rows, out, test);
}

Result<std::vector<int>> child_rows(storage::WorkArea& lpu, int parent) {
  app::ScopeOff unscoped(lpu);
  app::PositionGuard guard(lpu, 2);
  LORGIS_TRY(guard.status());
  return rows_of(lpu, parent);
}

Status territory_leaves(TreeTables& t, int territory, std::vector<Leaf>& out, const LeafDataTest& test) {
  // A territory with nothing under it adds no leaf, whereas GODOWN3 on the territory itself would
  // take its own row as one.
  auto rows = child_rows(t.LPU, territory);
  if (!rows) return rows.take_error();
  return leaves_of_rows(t, *rows, out, test);
}

}  // namespace lorgis::forms
