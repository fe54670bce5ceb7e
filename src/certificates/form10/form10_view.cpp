// The views of form 10: the tables of the units laid out as rows of the
// generator. Rows whose numbers stay numbers make the totals line; every
// other row carries its figures as text, so nothing is counted twice.
#include <algorithm>

#include "certificates/engine/financing_order.h"
#include "certificates/form10/form10.h"
#include "certificates/form9/form9.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::certificates {

namespace {

using reports::Row;
using xbase::Value;

// Sums start at index 2, so indexes 0 and 1 of `to` keep what they had. A narrower `to` is first
// widened with zeros; a narrower `from` leaves the tail of `to` as it was.
void add_values(PrintedRow& to, const PrintedRow& from) {
  if (to.v.size() < from.v.size()) to.v.resize(from.v.size(), 0);
  for (std::size_t k = 2; k < from.v.size(); ++k) to.v[k] += from.v[k];
}

// Only the name and the width are taken over: the key, `other_mo` and the subrows stay at their
// defaults.
PrintedRow blank_like(const PrintedRow& r, std::string name) {
  PrintedRow b;
  b.name = std::move(name);
  b.v.assign(r.v.size(), 0);
  return b;
}

// Row 0 of a part is its total, so the search starts at 1 and a total is never matched by key. The
// pointer aims into the vector and goes stale once a row is appended.
PrintedRow* find_key(PrintedPart& part, const std::string& key) {
  for (std::size_t i = 1; i < part.size(); ++i)
    if (part[i].key == key) return &part[i];
  return nullptr;
}

// Rows before `first` stay in place, which keeps a part's total on top. The size test also guards
// the iterator: with `first` 1 an empty part would otherwise be sorted from past its end, and a
// total with one row under it has nothing to sort.
void sort_rows(std::vector<PrintedRow>& rows, std::size_t first, int year) {
  if (rows.size() <= first + 1) return;
  std::stable_sort(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end(),
                   [year](const PrintedRow& a, const PrintedRow& b) {
                     // The order comes from the text built of key, financing text and year, not
                     // from the bare key; rows with equal texts keep the order in which they were
                     // added.
                     return financing_sort_text(a.key, a.financing_text, year) <
                            financing_sort_text(b.key, b.financing_text, year);
                   });
}

void sort_contracts(Form10Contracts& contracts, int year) {
  std::stable_sort(contracts.begin(), contracts.end(), [year](const Form10Contract& a, const Form10Contract& b) {
    return financing_sort_text(a.key, a.text, year) < financing_sort_text(b.key, b.text, year);
  });
}

std::string part_caption(int p, const Form10View& v) {
  if (p == 0) return v.fund_holder;
  if (p == 1) return v.executor;
  return std::string("Итого по Мед.орг."_cp);
}

}  // namespace

void sort_part(PrintedPart& part, int year) { sort_rows(part, 1, year); }

// The part must already hold its total at index 0. In an empty part the new row would land there,
// where find_key does not look, and the next call with the same key would append it again.
// `appended` is only ever raised, so the caller clears it and can gather several calls in one
// flag. The reference holds until the part grows.
PrintedRow& row_of_key(PrintedPart& part, const PrintedRow& like, std::size_t size, bool& appended) {
  if (PrintedRow* t = find_key(part, like.key)) return *t;
  PrintedRow fresh = heading_of(like);
  fresh.v.assign(size, 0);
  part.push_back(std::move(fresh));
  appended = true;
  return part.back();
}

// Subrows are told apart by `other_mo` alone and, unlike the rows of a part, have no total in
// front, so the search begins at the first one.
PrintedRow& subrow_of(PrintedRow& row, const PrintedRow& like, std::size_t size) {
  auto it = std::find_if(row.subrows.begin(), row.subrows.end(),
                         [&like](const PrintedRow& x) { return x.other_mo == like.other_mo; });
  if (it != row.subrows.end()) return *it;
  PrintedRow fresh = heading_of(like);
  fresh.v.assign(size, 0);
  row.subrows.push_back(std::move(fresh));
  return row.subrows.back();
}

namespace {

// Adding a part into the next level: the level's rows carry its name (or,
// without one, the name and territory of the row added) and zeros as wide
// as the row added.
struct Level {
  // Borrowed, not owned: the string must outlive the Level. Null lets the rows keep their own
  // names.
  const std::string* name = nullptr;
  void open(const PrintedPart& from, PrintedPart& to) const {
    PrintedRow total = blank_like(from.front(), name ? *name : from.front().name);
    total.territory = name ? *name : from.front().territory;
    to.push_back(std::move(total));
  }
  void add_total(PrintedRow& to, const PrintedRow& from) const { add_values(to, from); }
  void add_volumes(PrintedRow& to, const PrintedRow& from) const { add_values(to, from); }
  PrintedRow fresh(const PrintedRow& row) const {
    PrintedRow r = heading_of(row);
    if (name) r.name = r.territory = *name;
    r.v.assign(row.v.size(), 0);
    return r;
  }
  void add_row(PrintedRow& to, const PrintedRow& from) const { add_values(to, from); }
  // Each subrow goes to the one with the same `other_mo`, opened on first meeting with the width
  // of the subrow added.
  void add_subrows(PrintedRow& to, const PrintedRow& from) const {
    for (const PrintedRow& s : from.subrows) add_values(subrow_of(to, s, s.v.size()), s);
  }
};

}  // namespace

void add_part(PrintedPart& to, const PrintedPart& from, bool subrows, int year) {
  if (from.empty()) return;
  // Counting an empty `to` as 1 allows for the total row it is about to gain. Three rows added to
  // an empty part give 4 > 1 and a sort; adding rows whose keys are all there already leaves the
  // size alone, and the order still holds.
  const std::size_t before = std::max<std::size_t>(to.size(), 1);
  add_unit_part(from, to, Level{}, 1, subrows);
  if (to.size() > before) sort_part(to, year);
}

void PWORK10_1(const Form10Parts& unit, Form10Parts& into, const std::string& name, int vidatt, int year) {
  // Every row opened at this level takes `name` as both name and territory, so rows of different
  // units merge under one heading.
  const Level level{&name};
  for (std::size_t p = 0; p < 3; ++p) {
    // Before 2013 the executors under each contract are kept together.
    const bool subrows = year < 2013 && p == 1 && (vidatt == 2 || vidatt == 4);
    add_unit_part(unit[p], into[p], level, 1, subrows);
  }
}

// Sorts the unit's parts in place and appends copies of their rows to the contracts. Totals at
// index 0 are left out, so a contract's parts hold plain rows from index 0 on, unlike the unit's
// parts. Calling it twice for one unit would append its rows twice.
void PWORK10_21(Form10Parts& unit, Form10Contracts& contracts, int year) {
  for (std::size_t p = 0; p < 3; ++p) {
    PrintedPart& part = unit[p];
    if (part.empty()) continue;
    sort_part(part, year);
    for (std::size_t i = 1; i < part.size(); ++i) {
      const PrintedRow& r = part[i];
      contract_entry(contracts, r).parts[p].push_back(r);
    }
  }
}

namespace {

// Shared by PWORK10_2, which gathers the units, and PWORK10_3, which turns them into rows, so both
// steps work with the same rounding, side rows and captions.
MoViewLayout mo_layout(const Form10View& v) {
  MoViewLayout l;
  l.rounding = MoViewLayout::Rounding::kEachAddition;
  l.side_rows = SideRows::kWithBothSides;
  l.total = TotalFrom::kLastPart;
  l.side_captions = {v.fund_holder, v.executor};
  return l;
}

}  // namespace

void PWORK10_2(const std::string& head, Form10Parts& unit, Form10Contracts& contracts, MoView& view,
               const Form10View& v) {
  // This sorts the unit's parts as well as filling the contracts, so it runs first and the МО view
  // receives the rows already in financing order.
  PWORK10_21(unit, contracts, v.year);
  mo_view_unit<PrintedRow>(mo_layout(v), v, head, {&unit[0], &unit[1], &unit[2]}, view);
}

// With both sides present the block shows all three parts under the unit's name; otherwise it
// shows only part 2, captioned with that part's own name.
void PWORK10_4(const Form10Parts& unit, std::vector<Row>& rows, const Form10View& v) {
  const bool two = both_sides(unit);
  UnitBlock<PrintedRow> block;
  if (two) block.heading = unit[0].front().name;
  for (std::size_t p = two ? 0 : 2; p < 3; ++p) {
    const PrintedPart& part = unit[p];
    if (part.empty()) continue;
    BlockPart<PrintedRow> b;
    // The block points into `unit` and copies nothing, so `unit` must stay unchanged until
    // unit_block_rows has run.
    b.rows = &part;
    b.caption = p < 2 || two ? part_caption(static_cast<int>(p), v) : part.front().name;
    // Only part 2 feeds the totals line: three parts of 100 each add 100 to it, not 300.
    b.numbers = p == 2;
    b.gap = !two;
    b.subrows = p == 1 && (v.vidatt == 2 || v.vidatt == 4);
    block.parts.push_back(std::move(b));
  }
  unit_block_rows(block, v, rows);
}

namespace {

// The contract views of the accumulator: every contract (`chosen` 1) or
// the one of menu item `chosen`, each with its parts. `by_territory`: the
// contract/territory/МО view of one insurer, its units under their
// territories and its contracts parted by "=" (else by "-").
void contract_view(Form10Contracts& contracts, std::vector<Row>& rows, const Form10View& v, int chosen,
                   const std::vector<std::string>& menu, bool by_territory) {
  sort_contracts(contracts, v.year);
  // `chosen` counts from 1 and item 1 means every contract, so 3 picks menu[2]. The caller's menu
  // therefore needs an entry for "all" ahead of the contracts. A number beyond the menu leaves
  // `wanted` empty instead of reading past the end.
  const std::string wanted =
      chosen > 1 && static_cast<std::size_t>(chosen) <= menu.size() ? menu[static_cast<std::size_t>(chosen - 1)] : "";
  ContractViewLayout l;
  l.side_rows = SideRows::kWithBothSides;
  l.total = TotalFrom::kLastPart;
  l.before = by_territory ? " = " : "  - ";
  l.gaps_before = by_territory ? std::array<int, 3>{2, 2, 1} : std::array<int, 3>{0, 1, 1};
  l.gaps_after = by_territory ? 2 : 1;
  l.side_captions = {v.fund_holder, v.executor};
  l.sides_totalled = false;
  l.by_territory = by_territory;
  l.executor_subrows = v.vidatt == 2 || v.vidatt == 4;
  for (const Form10Contract& e : contracts) {
    // Matching goes by the printed text, as the menu holds no keys; contracts sharing a text are
    // shown together.
    if (chosen > 1 && e.text != wanted) continue;
    if (e.parts[0].empty() && e.parts[1].empty() && e.parts[2].empty()) continue;
    contract_block_rows<PrintedRow>(l, v, e.text, {&e.parts[0], &e.parts[1], &e.parts[2]}, rows);
  }
}

}  // namespace

void PWORK10_31(Form10Contracts& contracts, std::vector<Row>& rows, const Form10View& v, int chosen,
                const std::vector<std::string>& menu) {
  contract_view(contracts, rows, v, chosen, menu, false);
}

void PWORK10_32(Form10Contracts& contracts, std::vector<Row>& rows, const Form10View& v, int chosen,
                const std::vector<std::string>& menu) {
  contract_view(contracts, rows, v, chosen, menu, true);
}

// Appends to the menu and keeps what is already in it. The sort reorders the caller's contracts
// too.
void PDOGOVOR(Form10Contracts& contracts, std::vector<std::string>& menu, int year) {
  sort_contracts(contracts, year);
  std::string last;
  bool first = true;
  for (const Form10Contract& e : contracts) {
    // Only neighbours are compared, so of keys A, A, B the menu gets the text of the first A and
    // of B. The `first` flag keeps a leading contract with an empty key from being taken for a
    // repeat of the initial `last`.
    if (!first && e.key == last) continue;
    first = false;
    last = e.key;
    menu.push_back(e.text);
  }
}

void PWORK10_3(Form10Parts& total, Form10Contracts& contracts, Form10Views& views, const Form10View& v) {
  // PWORK10_4 prints rows in their stored order and does not sort, so the grand total is sorted
  // here.
  for (PrintedPart& part : total) sort_part(part, v.year);
  // Taken before PWORK10_4 adds its rows, so `f` marks where the block of the grand total begins
  // in the unit/contract view.
  const std::size_t f = views.unit_contract.size();
  PWORK10_4(total, views.unit_contract, v);
  PWORK10_31(contracts, views.contract_unit, v);
  total_block_to_contract_view(views.unit_contract, f, views.contract);
  // `views.mo` is read here and not filled, so the units must have been gathered into it
  // beforehand.
  views.unit = mo_view_rows(mo_layout(v), v, views.mo);
}

}  // namespace lorgis::certificates
