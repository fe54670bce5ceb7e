// The territory table, the contract accumulator and the views of form 9.
#include "certificates/form9_views.h"

#include <algorithm>
#include <cstdlib>

#include "certificates/financing_order.h"
#include "certificates/form9.h"
#include "certificates/table_sum.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::certificates {

namespace {

using reports::Row;
using xbase::Value;
// Used here for the length of the dashed line between contracts.
constexpr int kNameWidth = 25;

std::size_t k0(const ViewSetup& v) { return first_financing_row(v.kind); }

CertRow named_copy(const ViewSetup& v, std::string name) {
  CertRow r = v.tmpl;
  r.name = std::move(name);
  return r;
}

// A row in this form keeps its amounts in `values`, so they can still grow after the row has been
// placed in a view; print_rows turns them into cells at the end.
ViewRow numbers(CertRow r) { return ViewRow{std::move(r), {}, ViewRow::Form::kNumbers}; }
ViewRow blank() { return ViewRow{{}, {}, ViewRow::Form::kBlank}; }

// A laid-out row as the text cells of a view row.
void set_text(ViewRow& r, const Row& text) {
  // Fixes the printed cells but leaves `values` alone. Amounts added to the row afterwards would
  // not show, so a sum must be complete before it is turned into text.
  r.cells.clear();
  for (const Value& cell : text) r.cells.push_back(cell.str());
  r.form = ViewRow::Form::kText;
}

// Slots 2..N of the row written in the number format.
void to_text(const ViewSetup& v, ViewRow& r, bool zero_empty) {
  set_text(r, text_view_row(r.values, certificate_columns(v.kind, v.width), r.values.name, zero_empty));
}

ViewRow text_row(const ViewSetup& v, CertRow values, bool zero_empty) {
  ViewRow r = numbers(std::move(values));
  to_text(v, r, zero_empty);
  return r;
}

void add_totalled(const ViewSetup& v, CertRow& to, const CertRow& from) {
  // Slot 1 is the name and is skipped. The hospital's column 22 is passed over for years before
  // 2009, and a target without slot k is left as it is.
  for (int k = 2; k <= v.width; ++k)
    if (v.totalled(k) && to.holds(k)) to.column(k) += from.value_or_zero(k);
}

void add_volumes(CertRow& to, const CertRow& from) {
  // Covers slots 2 to 9 with no test for existence, so the target row must have them.
  for (int k = 2; k <= 9; ++k) to.column(k) += from.value_or_zero(k);
}

std::string executor_caption(int vidatt) {
  return std::string(vidatt == 2 ? "МО-Исполнители для МО-ФД"_cp : "МО-Исполнитель"_cp);
}

MoViewLayout mo_layout(const ViewSetup& v) {
  MoViewLayout l;
  // One layout serves both the gathering of units in PWORK9_2 and the printing of the МО view;
  // changing it for one changes it for the other.
  l.rounding = MoViewLayout::Rounding::kOnce;
  l.side_rows = MoViewLayout::SideRows::kWithFundHolder;
  l.total = MoViewLayout::Total::kSumOfSides;
  l.first_financing = k0(v);
  l.side_captions = {std::string("МО-Фондодержатель"_cp), executor_caption(v.vidatt)};
  l.untotalled = v.untotalled();
  return l;
}

}  // namespace

void keep_insurer(int kind, CertTable& table, int insurer) {
  // Keys are compared by their first two characters, with a one-digit insurer padded by a blank: 3
  // is looked up as " 3".
  const std::string prefix = xbase::str(insurer, 2, 0);
  const std::size_t first = first_financing_row(kind);
  for (CertSide& side : table.sides) {
    // The search starts behind the head rows, which belong to no insurer, and the min protects
    // sides shorter than that.
    const bool has = std::any_of(side.begin() + static_cast<std::ptrdiff_t>(std::min(first, side.size())), side.end(),
                                 [&](const CertRow& r) { return r.key.compare(0, 2, prefix) == 0; });
    if (!has) {
      // Drops the head rows too, because the views take a side as present when it is not empty.
      side.clear();
      continue;
    }
    side.erase(std::remove_if(side.begin() + static_cast<std::ptrdiff_t>(first), side.end(),
                              [&](const CertRow& r) { return r.key.compare(0, 2, prefix) != 0; }),
               side.end());
  }
}

void clear_hospital_volumes(CertTable& t, const std::string& period) {
  // Periods compare correctly as text because they are of equal length: "200705" clears up to slot
  // 14, "200706" up to 13.
  const int last = period < "200706" ? 14 : 13;
  // Index 3 is the hospital's first financing row; the total and the two volume rows before it
  // must keep their volumes.
  for (CertSide& side : t.sides)
    for (std::size_t i = 3; i < side.size(); ++i) {
      for (int k = 2; k <= last; ++k) side[i].column(k) = 0;
      for (CertRow& sub : side[i].subrows)
        for (int k = 2; k <= last; ++k) sub.column(k) = 0;
    }
}

void PWORK9_1(const ViewSetup& v, const CertTable& mo, CertTable& territory, const std::string& name) {
  // The level's rows are clones of the template named after it; the total
  // row leaves out what is not totalled, sub-rows are merged by FILLISP.
  struct Level {
    const ViewSetup& v;
    const std::string& name;
    // Opens a side of the territory with its head rows. For the hospital two volume rows follow
    // the total, so the financing rows begin at the index that k0 gives; their names come from the
    // first МО, with default names if its side is too short.
    void open(const CertSide& from, CertSide& to) const {
      CertRow total = named_copy(v, name);
      total.territory = name;
      to.push_back(std::move(total));
      if (v.kind != 2) return;
      to.push_back(named_copy(v, from.size() > 1 ? from[1].name : volume_row_name(2)));
      to.push_back(named_copy(v, from.size() > 2 ? from[2].name : volume_row_name(3)));
    }
    void add_total(CertRow& to, const CertRow& from) const { add_totalled(v, to, from); }
    void add_volumes(CertRow& to, const CertRow& from) const { certificates::add_volumes(to, from); }
    // A new financing row takes over text and key, by which later units are matched, and starts
    // from the template's figures.
    CertRow fresh(const CertRow& row) const {
      CertRow r = named_copy(v, name);
      r.territory = name;
      r.financing_text = row.financing_text;
      r.key = row.key;
      return r;
    }
    void add_row(CertRow& to, const CertRow& from) const { add_slots(to, from, v.width); }
    // The width is that of the template, not the view's N, as FILLISP works with rows made from
    // that template.
    void add_subrows(CertRow& to, const CertRow& from) const {
      FILLISP(to.subrows, from.subrows, v.tmpl, v.tmpl.width());
    }
  };
  const Level level{v, name};
  for (int s = 1; s <= 2; ++s)
    add_unit_part(mo.side(s), territory.side(s), level, k0(v), s == 2 && (v.vidatt == 2 || v.vidatt == 4));
}

// Spreads a table by contract: each financing row is copied into the entry that contract_entry
// returns, on the side it came from, so the table may change afterwards without affecting the
// accumulator.
void PWORK9_21(int kind, const CertTable& table, ContractAccumulator& acc) {
  const std::size_t first = first_financing_row(kind);
  for (int s = 1; s <= 2; ++s) {
    const CertSide& side = table.side(s);
    for (std::size_t i = first; i < side.size(); ++i)
      contract_entry(acc, side[i]).sides[static_cast<std::size_t>(s - 1)].push_back(side[i]);
  }
}

void PWORK9_2(const ViewSetup& v, const std::string& name, const CertTable& table, ContractAccumulator& acc,
              MoView& mo_view) {
  // The accumulator is fed here and not at the end, because by then the single unit's table has
  // been merged into the territory and its rows could no longer be told apart.
  PWORK9_21(v.kind, table, acc);
  mo_view_unit<CertRow>(mo_layout(v), certificate_columns(v.kind, v.width), name, {&table.side(1), &table.side(2)},
                        mo_view);
}

void PWORK9_31(const ViewSetup& v, ContractAccumulator& acc, ViewRows& rows) {
  // Sorts the accumulator in place by financing text for the year; equal entries keep the order in
  // which they were added.
  std::stable_sort(acc.begin(), acc.end(), [&](const ContractEntry& a, const ContractEntry& b) {
    return financing_sort_text(a.key, a.text, v.year) < financing_sort_text(b.key, b.text, v.year);
  });
  for (const ContractEntry& e : acc) {
    if (!rows.empty()) {
      rows.push_back(text_row(v, named_copy(v, std::string(kNameWidth, '-')), true));
      rows.push_back(blank());
    }
    const bool holder = !e.sides[0].empty();
    const std::string contract_name = "-" + std::string(xbase::alltrim(e.text));
    // Kept as an index because adding rows may move the earlier ones in memory.
    std::size_t contract = rows.size();
    // With a fund-holder the contract's own row is a text caption, since the amounts stand on the
    // rows of the sides below. Without one the contract row is itself the sum row and starts as a
    // numbers row.
    if (holder) {
      ViewRow r = blank();
      r.values.name = contract_name;
      r.cells.assign(static_cast<std::size_t>(v.width), std::string());
      r.cells[0] = contract_name;
      r.form = ViewRow::Form::kText;
      rows.push_back(std::move(r));
    } else {
      rows.push_back(numbers(named_copy(v, contract_name)));
    }
    rows.push_back(blank());
    CertSide units;
    for (int s = 1; s <= 2; ++s) {
      const CertSide& side = e.sides[static_cast<std::size_t>(s - 1)];
      if (side.empty()) continue;
      // The row that collects this side's units: the contract row by default, replaced by a side
      // row of its own when there is a fund-holder.
      std::size_t sum_row = contract;
      if (holder) {
        if (s == 2) rows.push_back(blank());
        sum_row = rows.size();
        rows.push_back(numbers(
            named_copy(v, s == 1 ? std::string("МО-Фондодержатель"_cp) : executor_caption(v.vidatt))));
      }
      for (const CertRow& unit_row : side) {
        CertRow shown = unit_row;
        shown.name = std::string(xbase::alltrim(unit_row.name));
        // Units are written as text and their sum as numbers, so that the totals line counts each
        // amount once: units of 100 and 250 print as text under a numeric 350.
        rows.push_back(text_row(v, shown, true));
        add_totalled(v, rows[sum_row].values, unit_row);
        if (!holder) continue;
        // A unit may appear on both sides of a contract; its amounts are brought together by name.
        // The name is compared as stored, blanks included, and trimmed just for display.
        auto it = std::find_if(units.begin(), units.end(), [&](const CertRow& u) { return u.name == unit_row.name; });
        if (it == units.end()) {
          units.push_back(named_copy(v, unit_row.name));
          // push_back may invalidate the iterator, so it is set anew to the row just added.
          it = units.end() - 1;
        }
        add_totalled(v, *it, unit_row);
      }
    }
    if (holder) {
      // The combined list mixes units of both sides in order of arrival, so it is put into name
      // order regardless of case.
      std::stable_sort(units.begin(), units.end(),
                       [](const CertRow& a, const CertRow& b) { return xbase::upper(a.name) < xbase::upper(b.name); });
      rows.push_back(blank());
      const std::size_t all = rows.size();
      rows.push_back(numbers(named_copy(v, std::string("Итого по Мед.орг."_cp))));
      for (const CertRow& u : units) {
        CertRow shown = u;
        shown.name = std::string(xbase::alltrim(u.name));
        rows.push_back(text_row(v, shown, true));
        add_totalled(v, rows[all].values, u);
      }
      // Done after the loop, when the sum is complete. As text it stays out of the totals line,
      // which already has these amounts from the side rows; zeros are shown.
      to_text(v, rows[all], false);
    }
    rows.push_back(blank());
  }
}

void PWORK9_3(const ViewSetup& v, CertTable& territory, ContractAccumulator& acc, Form9Views& views) {
  const std::size_t first = k0(v);
  // The block below prints rows in table order and puts its subtotal before the uninsured row, so
  // the sides must be sorted first.
  for (CertSide& side : territory.sides)
    if (!side.empty()) FSORTSMOFIN(side, first, v.year);
  const std::size_t f = views.mo_contract.size();
  certificate_block_rows(v.kind, territory, views.mo_contract, v.width, v.vidatt, v.year);
  PWORK9_31(v, acc, views.contract_mo);
  // Starts three rows into the block: behind the blocks of units these are a blank row, the dashes
  // and another blank row, which the contract view does not need.
  for (std::size_t i = f + 3; i < views.mo_contract.size(); ++i) {
    // The copy has to come before the conversion. The contract view keeps the numbers and gets its
    // totals from them, while in the МО/contract view the units have already supplied theirs, so
    // the territory's rows become text there. Cell 1, the first amount, tells whether a row is
    // numeric.
    views.contract.push_back(views.mo_contract[i]);
    if (views.mo_contract[i].size() > 1 && views.mo_contract[i][1].is_number())
      numbers_to_text(views.mo_contract[i], false);
  }
}

std::vector<Row> print_rows(const ViewSetup& v, const ViewRows& rows) {
  const ViewColumns columns = certificate_columns(v.kind, v.width);
  std::vector<Row> out;
  out.reserve(rows.size());
  for (const ViewRow& r : rows) {
    // Each row starts as N blank text cells, which is already the finished form of a blank row.
    Row p(static_cast<std::size_t>(v.width), Value(std::string()));
    switch (r.form) {
      case ViewRow::Form::kBlank: break;
      case ViewRow::Form::kText:
        // Bounded by both lengths, so a text row with fewer cells than N leaves the rest blank.
        for (std::size_t i = 0; i < p.size() && i < r.cells.size(); ++i) p[i] = Value(r.cells[i]);
        break;
      case ViewRow::Form::kNumbers: p = number_view_row(r.values, columns, r.values.name); break;
    }
    out.push_back(std::move(p));
  }
  return out;
}

// The МО view has a structure of its own instead of view rows; it is laid out here with the layout
// it was gathered with.
std::vector<Row> print_rows(const ViewSetup& v, const MoView& mo) {
  return mo_view_rows(mo_layout(v), certificate_columns(v.kind, v.width), mo);
}

}  // namespace lorgis::certificates
