// The row blocks of the certificate views (forms 9 and 10): one unit's
// block in the МО/contract view, part by part, and the print rows it is
// made of. A unit has N parts (form 9: one per side and, for a
// fund-holder, the sides added together; form 10: its three parts), each a
// total row followed by the financing rows. Rows whose figures stay
// numbers make the generator's totals line; every other row carries its
// figures as text, so nothing is counted twice.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "certificates/engine/amounts.h"
#include "certificates/engine/certificate_row.h"
#include "certificates/form10/form10_debts.h"
#include "reports/report_generator.h"

namespace lorgis::certificates {

// The number format of the views: STR(_FROUND(v, dec), 14, dec) trimmed;
// zero as "" when `zero_empty`.
std::string view_number(Fixed v, int decimals, bool zero_empty);

// The columns of a view: W printed columns (the name first), the decimals
// of column k at index k (missing: 0) and the width of the name column.
struct ViewColumns {
  int width = 0;
  std::vector<int> decimals;
  int name_width = 25;
  int decimals_of(int k) const {
    const auto i = static_cast<std::size_t>(k);
    return i < decimals.size() ? decimals[i] : 0;
  }
};

// Column k of a row of either form (0 when the row lacks it).
inline Fixed view_cell(const CertRow& r, int k) { return r.value_or_zero(k); }
inline Fixed view_cell(const PrintedRow& r, int k) {
  const auto i = static_cast<std::size_t>(k);
  return i < r.v.size() ? r.v[i] : 0;
}

reports::Row empty_view_row(const ViewColumns& c);
reports::Row named_view_row(const ViewColumns& c, std::string name);
// Columns 2..W of a row as numbers (they make the totals line).
template <class R>
reports::Row number_view_row(const R& r, const ViewColumns& c, std::string name);
// Columns 2..W of a row as text in the number format.
template <class R>
reports::Row text_view_row(const R& r, const ViewColumns& c, std::string name, bool zero_empty);

// Columns 2..9 of a hospital volume row as text, zero "0"; the rest empty.
template <class R>
reports::Row volume_view_row(const R& r, const ViewColumns& c);

// The numbers of a laid-out row turned into text in their own decimals
// (zero as "0" or, when `zero_empty`, "").
void numbers_to_text(reports::Row& row, bool zero_empty);

// The entry of a financing row's key in a contract accumulator; a new key
// appends an entry with the row's executor sub-rows, text and key.
template <class Entry, class R>
Entry& contract_entry(std::vector<Entry>& acc, const R& row) {
  for (Entry& e : acc)
    if (e.key == row.key) return e;
  Entry e;
  e.subrows = row.subrows;
  e.text = row.financing_text;
  e.key = row.key;
  acc.push_back(std::move(e));
  return acc.back();
}

// Adds one part of a unit into the same part of the next level (an МО into
// its territory, a territory into the region): the total rows together,
// the rows between the total and `first_financing` (the hospital's volume
// rows) together, and each financing row into the level's row of its key,
// appended when missing; with `subrows` the executor sub-rows are merged
// by their МО too. The forms keep their rows differently, so `level` says
// how: open(from, to) makes the first rows of an empty part, and
// add_total, add_volumes, fresh(row), add_row and add_subrows do the rest.
template <class R, class Level>
void add_unit_part(const std::vector<R>& from, std::vector<R>& to, const Level& level, std::size_t first_financing,
                   bool subrows) {
  if (from.empty()) return;
  if (to.empty()) level.open(from, to);
  level.add_total(to.front(), from.front());
  for (std::size_t r = 1; r < first_financing && r < from.size() && r < to.size(); ++r)
    level.add_volumes(to[r], from[r]);
  for (std::size_t i = first_financing; i < from.size(); ++i) {
    const R& row = from[i];
    const auto start = to.begin() + static_cast<std::ptrdiff_t>(std::min(first_financing, to.size()));
    auto it = std::find_if(start, to.end(), [&row](const R& r) { return r.key == row.key; });
    if (it == to.end()) {
      to.push_back(level.fresh(row));
      it = to.end() - 1;
    }
    level.add_row(*it, row);
    if (subrows) level.add_subrows(*it, row);
  }
}

// One part of a unit's block: its rows ([0] the total, the financing rows
// from the block's first financing row), the caption of the total row and
// how it is laid out.
template <class R>
struct BlockPart {
  const std::vector<R>* rows = nullptr;
  std::string caption;
  bool numbers = true;   // the total row stays numbers (else text, zero "0")
  bool volumes = false;  // the hospital's volume rows (1 and 2) follow as text
  bool gap = false;      // an empty row after the total row
  bool subrows = false;  // the executor sub-rows under each financing row
};

// One unit's block in the МО/contract view. A block after others is parted
// by a line of "-" when `separated`; `heading` (when given) names the
// unit above its parts. Each part: its total row, then the financing rows
// as text with "Итого по договорам" (the contracts' running sum) before
// the uninsured row and, when asked, the sub-rows sorted by name.
template <class R>
struct UnitBlock {
  bool separated = true;
  std::optional<std::string> heading;
  std::size_t first_financing = 1;
  std::vector<BlockPart<R>> parts;
};
template <class R>
void unit_block_rows(const UnitBlock<R>& block, const ViewColumns& c, std::vector<reports::Row>& rows);

// The whole selection's block, added to the МО/contract view from row
// `from`: the contract view takes a copy of it from its total row (after
// the empty row, the line and the empty row that part it from the units),
// and in the МО/contract view its numbers become text, so that view's
// totals line counts the units once.
void total_block_to_contract_view(std::vector<reports::Row>& mo_contract, std::size_t from,
                                  std::vector<reports::Row>& contract);

// Which unit (МО view) or contract (contract view) shows its sides one by
// one: one with a fund-holder side, or one with both sides.
enum class SideRows { kWithFundHolder, kWithBothSides };
// What totals the sides: the sides added, or the last part, given with
// them (both sides).
enum class TotalFrom { kSumOfSides, kLastPart };

// The МО view: head rows summed over the units (the view's total, the
// hospital's volume rows and each side's total), then every unit's rows as
// text: its total, its volume rows and, by the form's rule, each side's
// total. The forms differ only in the choices of the layout.
struct MoViewLayout {
  // The head's sums: the figures as they are, rounded when printed, or
  // each figure rounded to its column's decimals as it is added.
  enum class Rounding { kOnce, kEachAddition };
  Rounding rounding = Rounding::kOnce;
  SideRows side_rows = SideRows::kWithFundHolder;  // without such a unit the head's side rows go
  TotalFrom total = TotalFrom::kSumOfSides;
  std::size_t first_financing = 1;  // rows 1 .. first_financing - 1 are volume rows
  std::array<std::string, 2> side_captions;
  int untotalled = 0;  // a column the sums leave out (0: none)
};

struct MoView {
  std::vector<PrintedRow> head;     // [0] the total, the volume rows, the two sides
  std::vector<reports::Row> units;  // every unit's rows, as text
  bool sides_seen = false;          // a unit showed its sides' totals
};

// Adds one unit to the view: `parts` are its two sides and, with
// TotalFrom::kLastPart, the part that totals them. The head, named `name`, is
// made by the first unit with a total. A unit without one adds nothing.
template <class R>
void mo_view_unit(const MoViewLayout& layout, const ViewColumns& c, const std::string& name,
                  const std::vector<const std::vector<R>*>& parts, MoView& view);

// The finished view: the head's total as numbers (they make the totals
// line), its volume rows and, when a unit showed its sides, its side rows
// as text; then the units.
std::vector<reports::Row> mo_view_rows(const MoViewLayout& layout, const ViewColumns& c, const MoView& view);

// The contract view: per contract (financing key) its name, then the МО
// of each side under the side's caption and, under "Итого по Мед.орг.",
// every МО of the contract; a contract whose sides are not shown one by
// one lists its МО under its name. The rows that make the totals line stay
// numbers: the sides' captions, or "Итого по Мед.орг." and the contract
// rows.
struct ContractViewLayout {
  SideRows side_rows = SideRows::kWithFundHolder;
  // kSumOfSides: "Итого по Мед.орг." adds each МО's rows of both sides,
  // sorted by name; kLastPart: it lists the last part.
  TotalFrom total = TotalFrom::kSumOfSides;
  // The rows between contracts: `before` stands before every contract but
  // the first, `after` after each; ' ' is an empty row, any other
  // character a line of it as wide as the name column.
  std::string before, after;
  // Empty rows before the first side's caption, the second's and "Итого
  // по Мед.орг.", and after each caption.
  std::array<int, 3> gaps_before{};
  int gaps_after = 0;
  std::array<std::string, 2> side_captions;
  // Whether the sides' captions are totalled (then "Итого по Мед.орг." is
  // text, zero "0") or "Итого по Мед.орг." is (the captions text, zero
  // empty).
  bool sides_totalled = true;
  // The МО under their territories, a territory's row summing them when
  // it has several; with `executor_subrows` the executors under each МО of
  // the second side.
  bool by_territory = false;
  bool executor_subrows = false;
  int untotalled = 0;  // a column the sums leave out (0: none)
};

// One contract's block: `text` its financing text, `parts` its two sides
// and, with TotalFrom::kLastPart, the part that totals them.
template <class R>
void contract_block_rows(const ContractViewLayout& layout, const ViewColumns& c, const std::string& text,
                         const std::vector<const std::vector<R>*>& parts, std::vector<reports::Row>& rows);

}  // namespace lorgis::certificates
