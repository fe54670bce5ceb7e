// The row blocks of the certificate views.
#include "certificates/form9/certificate_views.h"

#include <algorithm>

#include "certificates/engine/financing_order.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::certificates {

namespace {

using reports::Row;
using xbase::Value;

// Turns certificate rows into the printed rows of the views. The same templates serve engine rows
// (CertRow) and already summed rows (PrintedRow), reading both through view_cell. unit_block_rows
// prints a unit's parts with their financing rows; mo_view_unit adds one unit at a time to a
// MoView, which mo_view_rows prints at the end; contract_block_rows lists the МО under a contract.
// Figures are placed either as numbers or as text, and that choice is part of each layout. Column
// numbers count from 1 and cell k sits at index k - 1, while PrintedRow::v is indexed by the
// column number itself.
std::string trimmed(const std::string& s) { return std::string(xbase::alltrim(s)); }

// Prints the financing rows from index `first` on and keeps a running sum of them. Before a row
// with an uninsured key it prints "Итого по договорам", the sum of the rows so far. For contracts
// of 100 and 50 followed by an uninsured 20, the subtotal reads 150. This relies on the uninsured
// row coming after the contracts.
template <class R>
void financing_rows(const std::vector<R>& part, std::size_t first, std::vector<Row>& rows, const ViewColumns& c,
                    bool with_subrows) {
  PrintedRow running;
  // One extra element lets v be indexed by column number; elements 0 and 1 stay unused.
  running.v.assign(static_cast<std::size_t>(std::max(c.width, 1) + 1), 0);
  for (std::size_t i = first; i < part.size(); ++i) {
    const R& r = part[i];
    if (uninsured_key(r.key)) {
      if (with_subrows) rows.push_back(empty_view_row(c));
      const std::string label(std::string_view("Итого по договорам"_cp));
      // padl pads on the left, so the label stands at the right edge of the name column.
      rows.push_back(text_view_row(running, c, xbase::padl(label, c.name_width), true));
    }
    if (with_subrows) rows.push_back(empty_view_row(c));
    rows.push_back(text_view_row(r, c, "-" + trimmed(r.financing_text), true));
    // The row is added after the subtotal check, so a subtotal does not include the row it stands
    // above.
    for (int k = 2; k <= c.width; ++k) running.v[static_cast<std::size_t>(k)] += view_cell(r, k);
    if (!with_subrows) continue;
    // Pointers are sorted instead of the sub-rows, because the part is const; equal names keep
    // their order.
    std::vector<const R*> subs;
    for (const R& s : r.subrows) subs.push_back(&s);
    std::stable_sort(subs.begin(), subs.end(),
                     [](const R* a, const R* b) { return xbase::upper(a->name) < xbase::upper(b->name); });
    for (const R* s : subs) {
      rows.push_back(empty_view_row(c));
      rows.push_back(text_view_row(*s, c, " " + s->name, true));
    }
  }
}

}  // namespace

// Rounding comes before the zero test, so 0.3 with no decimals counts as zero: an empty text when
// zero_empty, otherwise "0". With two decimals 1234.5 gives "1234.50".
std::string view_number(Fixed v, int decimals, bool zero_empty) {
  const Fixed r = fround(v, decimals);
  if (r == 0 && zero_empty) return {};
  return std::string(xbase::alltrim(xbase::str(to_double(r), 14, decimals)));
}

// The cells hold empty text, not zeros, so the row prints blank.
Row empty_view_row(const ViewColumns& c) { return Row(static_cast<std::size_t>(c.width), Value(std::string())); }

// The name takes cell 0, so the view must have at least one column.
Row named_view_row(const ViewColumns& c, std::string name) {
  Row r = empty_view_row(c);
  r[0] = Value(std::move(name));
  return r;
}

// Every figure stays a number rounded to its column's decimals, and zeros are kept as 0.
template <class R>
Row number_view_row(const R& r, const ViewColumns& c, std::string name) {
  Row out = named_view_row(c, std::move(name));
  for (int k = 2; k <= c.width; ++k) {
    const int dec = c.decimals_of(k);
    out[static_cast<std::size_t>(k - 1)] = Value::number(to_double(fround(view_cell(r, k), dec)), 14, dec);
  }
  return out;
}

// The same cells as number_view_row but as text; zero_empty decides between a blank cell and a
// printed zero.
template <class R>
Row text_view_row(const R& r, const ViewColumns& c, std::string name, bool zero_empty) {
  Row out = named_view_row(c, std::move(name));
  for (int k = 2; k <= c.width; ++k)
    out[static_cast<std::size_t>(k - 1)] = Value(view_number(view_cell(r, k), c.decimals_of(k), zero_empty));
  return out;
}

// Volume rows fill columns 2..9 as whole numbers with zeros printed, and leave the money columns
// blank. The second bound protects views narrower than nine columns.
template <class R>
Row volume_view_row(const R& r, const ViewColumns& c) {
  Row out = named_view_row(c, r.name);
  for (int k = 2; k <= 9 && k <= c.width; ++k)
    out[static_cast<std::size_t>(k - 1)] = Value(view_number(view_cell(r, k), 0, false));
  return out;
}

// Converts a finished row in place. The name in cell 0 and cells that are already text are left
// alone, so a second call changes nothing.
void numbers_to_text(Row& row, bool zero_empty) {
  for (std::size_t k = 1; k < row.size(); ++k) {
    if (!row[k].is_number()) continue;
    const double x = row[k].num();
    // The number's own decimals are kept, so 12.5 stored with two decimals becomes "12.50";
    // negative decimals are treated as none.
    row[k] = Value(x == 0 && zero_empty
                       ? std::string()
                       : std::string(xbase::alltrim(xbase::str(x, 14, std::max<int>(0, row[k].number().decimals)))));
  }
}

// Copies a block's rows to the contract view, leaving out its first three, and turns the originals
// into text. With `from` 10 the first row copied is 13; a shorter block copies nothing.
void total_block_to_contract_view(std::vector<Row>& mo_contract, std::size_t from, std::vector<Row>& contract) {
  for (std::size_t i = from + 3; i < mo_contract.size(); ++i) {
    // The copy must come before the conversion: the contract view then keeps the numbers while the
    // МО view holds the same figures as text.
    contract.push_back(mo_contract[i]);
    Row& row = mo_contract[i];
    if (row.size() > 1 && row[1].is_number()) numbers_to_text(row, false);
  }
}

// Appends one unit: an optional dashed separator, an optional heading, then its parts. Absent or
// empty parts are passed over without leaving a gap.
template <class R>
void unit_block_rows(const UnitBlock<R>& block, const ViewColumns& c, std::vector<Row>& rows) {
  if (block.separated && !rows.empty()) {
    rows.push_back(empty_view_row(c));
    rows.push_back(named_view_row(c, std::string(static_cast<std::size_t>(c.name_width), '-')));
  }
  if (block.heading) {
    rows.push_back(empty_view_row(c));
    rows.push_back(named_view_row(c, *block.heading));
  }
  for (const BlockPart<R>& p : block.parts) {
    if (!p.rows || p.rows->empty()) continue;
    const std::vector<R>& part = *p.rows;
    // A blank line precedes each part unless it would be the first row of the whole view.
    if (!rows.empty()) rows.push_back(empty_view_row(c));
    rows.push_back(p.numbers ? number_view_row(part.front(), c, p.caption)
                             : text_view_row(part.front(), c, p.caption, false));
    // Rows 1 and 2 of a part are its volume rows; a part that has fewer prints what it has.
    if (p.volumes)
      for (std::size_t v = 1; v <= 2 && v < part.size(); ++v) rows.push_back(volume_view_row(part[v], c));
    if (p.gap) rows.push_back(empty_view_row(c));
    financing_rows(part, block.first_financing, rows, c, p.subrows);
  }
}

namespace {

// Columns first..last of `from` added into `to`, each figure rounded to
// its column's decimals when `round_each`; column `skipped` left out.
template <class R>
void add_figures(PrintedRow& to, const R& from, int first, int last, const ViewColumns& c, bool round_each,
                 int skipped) {
  for (int k = first; k <= last; ++k) {
    if (k == skipped) continue;
    const Fixed x = view_cell(from, k);
    // Rounding each addition can change the sum: 1.4 twice with no decimals gives 2 when each is
    // rounded, but 2.8, printed as 3, when only the result is.
    to.v[static_cast<std::size_t>(k)] += round_each ? fround(x, c.decimals_of(k)) : x;
  }
}

PrintedRow zero_row(const ViewColumns& c, std::string name) {
  PrintedRow r;
  r.name = std::move(name);
  // At least ten elements are kept, because volume rows are summed over columns 2..9 even if the
  // view is narrower.
  r.v.assign(static_cast<std::size_t>(std::max(c.width, 9) + 1), 0);
  return r;
}

}  // namespace

// Adds one unit to the view: its figures go into the head's sums, and its own rows are appended to
// view.units. `parts` needs at least two entries, the two sides first; the last entry is the part
// the totals are taken from unless the layout sums the sides.
template <class R>
void mo_view_unit(const MoViewLayout& layout, const ViewColumns& c, const std::string& name,
                  const std::vector<const std::vector<R>*>& parts, MoView& view) {
  const std::vector<R>* sides[] = {parts[0], parts[1]};
  const bool by_sides = layout.total == TotalFrom::kSumOfSides;
  // The parts that make the unit's total and volume rows.
  std::vector<const std::vector<R>*> makers{parts.back()};
  if (by_sides) makers = {sides[0], sides[1]};
  // When the sides are summed and the first is empty, the second supplies the row names. If that
  // is empty too, the unit leaves no trace in the view.
  const std::vector<R>& named = by_sides && sides[0]->empty() ? *sides[1] : *makers.front();
  if (named.empty()) return;
  // With kWithFundHolder a non-empty first side is enough to show the side rows; otherwise both
  // sides must have rows.
  const bool show_sides = layout.side_rows == SideRows::kWithFundHolder
                              ? !sides[0]->empty()
                              : !sides[0]->empty() && !sides[1]->empty();
  // The flag is never reset here: one unit with shown sides is enough for the head to print its
  // side rows.
  if (show_sides) view.sides_seen = true;
  const bool round_each = layout.rounding == MoViewLayout::Rounding::kEachAddition;
  const int skipped = layout.untotalled;
  // With first_financing 3 there are two volume rows, at indexes 1 and 2.
  const std::size_t volumes = layout.first_financing - 1;
  auto volume_name = [&named](std::size_t r) {
    // A unit without that row gets the standard name; r counts from 0 and volume_row_name from 1,
    // hence the shift.
    return r < named.size() ? named[r].name : volume_row_name(static_cast<int>(r) + 1);
  };
  // The head is laid out by the first unit that has data: total, volume rows, then side captions.
  // With first_financing 3 the sides land at 3 and 4, where the additions below expect them.
  if (view.head.empty()) {
    view.head.push_back(zero_row(c, name));
    for (std::size_t r = 1; r <= volumes; ++r) view.head.push_back(zero_row(c, volume_name(r)));
    for (const std::string& caption : layout.side_captions) view.head.push_back(zero_row(c, " " + caption));
  }
  // The unit's own rows hold its figures as they are; only the head's
  // sums follow the rounding rule.
  std::vector<PrintedRow> own{zero_row(c, named.front().name)};
  for (std::size_t r = 1; r <= volumes; ++r) own.push_back(zero_row(c, volume_name(r)));
  for (const std::vector<R>* m : makers) {
    if (m->empty()) continue;
    add_figures(own[0], m->front(), 2, c.width, c, false, skipped);
    add_figures(view.head[0], m->front(), 2, c.width, c, round_each, skipped);
    // The row bound allows for a part that holds fewer volume rows than the layout provides.
    for (std::size_t r = 1; r <= volumes && r < m->size(); ++r) {
      add_figures(own[r], (*m)[r], 2, 9, c, false, skipped);
      add_figures(view.head[r], (*m)[r], 2, 9, c, round_each, skipped);
    }
  }
  for (std::size_t s = 0; s < 2; ++s) {
    if (sides[s]->empty()) continue;
    const R& side_total = sides[s]->front();
    // The head's side sums grow even when this unit hides its sides, because a later unit may
    // cause them to be printed.
    add_figures(view.head[layout.first_financing + s], side_total, 2, c.width, c, round_each, skipped);
    if (!show_sides) continue;
    own.push_back(zero_row(c, " " + layout.side_captions[s]));
    add_figures(own.back(), side_total, 2, c.width, c, false, skipped);
  }
  view.units.push_back(empty_view_row(c));
  for (const PrintedRow& r : own) view.units.push_back(text_view_row(r, c, r.name, false));
}

// Puts the head above the units collected so far. Its first row is the only one with numbers; all
// other rows are text. A view that received no data gives no rows.
std::vector<Row> mo_view_rows(const MoViewLayout& layout, const ViewColumns& c, const MoView& view) {
  std::vector<Row> rows;
  if (view.head.empty()) return rows;
  rows.push_back(number_view_row(view.head[0], c, view.head[0].name));
  for (std::size_t r = 1; r < layout.first_financing; ++r) rows.push_back(volume_view_row(view.head[r], c));
  if (view.sides_seen)
    for (std::size_t s = 0; s < 2; ++s) {
      const PrintedRow& h = view.head[layout.first_financing + s];
      rows.push_back(text_view_row(h, c, h.name, false));
    }
  rows.insert(rows.end(), view.units.begin(), view.units.end());
  return rows;
}

namespace {

// Each character makes one row: a space a blank line, any other character a line of itself across
// the name column. " -" gives a blank line and then a dashed one.
void pattern_rows(const std::string& pattern, const ViewColumns& c, std::vector<Row>& rows) {
  for (char ch : pattern)
    rows.push_back(ch == ' ' ? empty_view_row(c)
                             : named_view_row(c, std::string(static_cast<std::size_t>(c.name_width), ch)));
}

void gap_rows(int n, const ViewColumns& c, std::vector<Row>& rows) {
  for (int i = 0; i < n; ++i) rows.push_back(empty_view_row(c));
}

// The МО rows of a contract's part, each added to `sum`: one by one, or
// under their territories (in the order they came) with, when asked, the
// executors' sub-rows.
template <class R>
void listed_rows(const ContractViewLayout& l, const ViewColumns& c, const std::vector<R>& part, bool subrows,
                 PrintedRow& sum, std::vector<Row>& rows) {
  if (!l.by_territory) {
    // In this plain mode the sub-rows are not printed, whatever `subrows` says.
    for (const R& u : part) {
      rows.push_back(text_view_row(u, c, trimmed(u.name), true));
      add_figures(sum, u, 2, c.width, c, false, l.untotalled);
    }
    return;
  }
  std::size_t i = 0;
  // A group is a run of neighbouring rows with equal territory. Rows in the order A, A, B, A would
  // give three groups, so a territory's rows must come together.
  while (i < part.size()) {
    std::size_t end = i;
    while (end < part.size() && part[end].territory == part[i].territory) ++end;
    // A territory with a single МО gets no sums, and its caption row prints with blank figures.
    const bool several = end - i > 1;
    PrintedRow territory = zero_row(c, xbase::padc(trimmed(part[i].territory), c.name_width, '-'));
    // The place is remembered as an index because later push_backs may move the rows in memory.
    // The first blank row is replaced by the territory's caption once its sum is known; the second
    // stays as a gap.
    const std::size_t territory_row = rows.size();
    rows.push_back(empty_view_row(c));
    rows.push_back(empty_view_row(c));
    for (std::size_t k = i; k < end; ++k) {
      const R& u = part[k];
      rows.push_back(text_view_row(u, c, trimmed(u.name), true));
      add_figures(sum, u, 2, c.width, c, false, l.untotalled);
      if (several) add_figures(territory, u, 2, c.width, c, false, l.untotalled);
      if (!subrows) continue;
      // Sub-rows are printed but not added, as they detail the МО row above them.
      for (const R& s : u.subrows) rows.push_back(text_view_row(s, c, "  " + trimmed(s.name), true));
    }
    rows[territory_row] = text_view_row(territory, c, territory.name, true);
    i = end;
    if (i < part.size()) rows.push_back(empty_view_row(c));
  }
}

// Each МО's rows of both sides added under its name, sorted by name.
template <class R>
std::vector<PrintedRow> merged_units(const ContractViewLayout& l, const ViewColumns& c,
                                     const std::vector<const std::vector<R>*>& sides) {
  std::vector<PrintedRow> units;
  for (const std::vector<R>* side : sides)
    for (const R& u : *side) {
      // Units are matched by exact name, so the same МО must be spelled alike on both sides to
      // merge.
      auto it = std::find_if(units.begin(), units.end(), [&u](const PrintedRow& m) { return m.name == u.name; });
      if (it == units.end()) {
        units.push_back(zero_row(c, u.name));
        // The iterator is taken afresh, since push_back may have invalidated the old one.
        it = units.end() - 1;
      }
      add_figures(*it, u, 2, c.width, c, false, l.untotalled);
    }
  std::stable_sort(units.begin(), units.end(), [](const PrintedRow& a, const PrintedRow& b) {
    return xbase::upper(a.name) < xbase::upper(b.name);
  });
  return units;
}

}  // namespace

// Appends one contract. Without side rows the contract line itself carries the total over a plain
// list of МО. With them the contract line is a bare caption, and the sums stand on the captions of
// each side and of "Итого по Мед.орг.".
template <class R>
void contract_block_rows(const ContractViewLayout& l, const ViewColumns& c, const std::string& text,
                         const std::vector<const std::vector<R>*>& parts, std::vector<Row>& rows) {
  const std::vector<const std::vector<R>*> sides{parts[0], parts[1]};
  const bool by_sides = l.total == TotalFrom::kSumOfSides;
  const bool show_sides = l.side_rows == SideRows::kWithFundHolder ? !sides[0]->empty()
                                                                     : !sides[0]->empty() && !sides[1]->empty();
  // The leading pattern is left out at the very top of the view.
  if (!rows.empty()) pattern_rows(l.before, c, rows);
  const std::string name = "-" + trimmed(text);
  // Only the index is kept, because the total is not known until the МО below have been listed.
  const std::size_t contract_row = rows.size();
  rows.push_back(named_view_row(c, name));
  rows.push_back(empty_view_row(c));
  if (!show_sides) {
    PrintedRow total = zero_row(c, name);
    if (by_sides) {
      for (const std::vector<R>* side : sides) listed_rows(l, c, *side, false, total, rows);
    } else {
      listed_rows(l, c, *parts.back(), false, total, rows);
    }
    rows[contract_row] = number_view_row(total, c, name);
    pattern_rows(l.after, c, rows);
    return;
  }
  // A caption whose sum is known once its rows are listed.
  auto captioned = [&](std::size_t n, const std::string& caption, bool totalled, auto&& list) {
    // gaps_before needs three entries: 0 and 1 for the sides, 2 for the overall list.
    gap_rows(l.gaps_before[n], c, rows);
    const std::size_t at = rows.size();
    rows.push_back(empty_view_row(c));
    gap_rows(l.gaps_after, c, rows);
    PrintedRow sum = zero_row(c, caption);
    list(sum);
    // sides_totalled makes numbers of either the side captions or the overall one, not both, so
    // the same sums do not stand twice as numbers. As text, zeros are blank for the sides and
    // printed for the overall caption.
    rows[at] = totalled ? number_view_row(sum, c, caption) : text_view_row(sum, c, caption, n < 2);
  };
  for (std::size_t s = 0; s < 2; ++s) {
    if (sides[s]->empty()) continue;
    captioned(s, l.side_captions[s], l.sides_totalled, [&](PrintedRow& sum) {
      // Executors' sub-rows can appear under the second side only, and only if the layout asks for
      // them.
      listed_rows(l, c, *sides[s], s == 1 && l.executor_subrows, sum, rows);
    });
  }
  const std::string all(std::string_view("Итого по Мед.орг."_cp));
  captioned(2, all, !l.sides_totalled, [&](PrintedRow& sum) {
    if (!by_sides) return listed_rows(l, c, *parts.back(), false, sum, rows);
    // An МО present on both sides appears once here: 30 on one side and 20 on the other give a
    // single row with 50.
    for (const PrintedRow& u : merged_units(l, c, sides)) {
      rows.push_back(text_view_row(u, c, trimmed(u.name), true));
      add_figures(sum, u, 2, c.width, c, false, l.untotalled);
    }
  });
  pattern_rows(l.after, c, rows);
}

// The template bodies live in this file, so callers elsewhere can link only to the row types
// instantiated here; a new row type needs its own lines.
template Row number_view_row(const CertRow&, const ViewColumns&, std::string);
template Row number_view_row(const PrintedRow&, const ViewColumns&, std::string);
template Row text_view_row(const CertRow&, const ViewColumns&, std::string, bool);
template Row text_view_row(const PrintedRow&, const ViewColumns&, std::string, bool);
template Row volume_view_row(const CertRow&, const ViewColumns&);
template void mo_view_unit(const MoViewLayout&, const ViewColumns&, const std::string&,
                           const std::vector<const std::vector<CertRow>*>&, MoView&);
template void contract_block_rows(const ContractViewLayout&, const ViewColumns&, const std::string&,
                                  const std::vector<const std::vector<CertRow>*>&, std::vector<Row>&);
template void contract_block_rows(const ContractViewLayout&, const ViewColumns&, const std::string&,
                                  const std::vector<const std::vector<PrintedRow>*>&, std::vector<Row>&);
template void mo_view_unit(const MoViewLayout&, const ViewColumns&, const std::string&,
                           const std::vector<const std::vector<PrintedRow>*>&, MoView&);
template void unit_block_rows(const UnitBlock<CertRow>&, const ViewColumns&, std::vector<Row>&);
template void unit_block_rows(const UnitBlock<PrintedRow>&, const ViewColumns&, std::vector<Row>&);

}  // namespace lorgis::certificates
