// The МО/contract view of the payment certificates: one unit's block.
#include <algorithm>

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
// Width of the name column in characters, used for the dashed line and for right-aligning the
// subtotal's label.
constexpr int kNameWidth = 25;

// Cells start as empty text and not as zero, so a cell nobody fills prints blank and adds nothing
// to a total.
Row empty_row(int width) { return Row(static_cast<std::size_t>(width), Value(std::string())); }

Row named_row(int width, std::string name) {
  Row r = empty_row(width);
  r[0] = Value(std::move(name));
  return r;
}

int decimals_of(int kind, int k) { return kind == 2 && k == 22 ? 3 : 0; }

// Slots 2..width of a certificate row as numbers or as text.
Row values_row(int kind, const CertRow& c, int width, std::string name, bool as_text, bool zero_empty) {
  // `as_text` decides whether the generator totals the row, since it adds numbers and passes over
  // text. `zero_empty` matters for text alone; a numeric zero stays a number. Slot k goes to cell
  // k - 1.
  Row r = named_row(width, std::move(name));
  for (int k = 2; k <= width; ++k) {
    const Fixed v = c.value_or_zero(k);
    const int dec = decimals_of(kind, k);
    r[static_cast<std::size_t>(k - 1)] = as_text ? Value(view_number(v, dec, zero_empty))
                                                 : Value::number(to_double(fround(v, dec)), 14, dec);
  }
  return r;
}

Row volume_row(const CertRow& c, int width) {
  Row r = named_row(width, c.name);
  // Fills slots 2 to 9 as text with zeros shown and leaves the other cells blank. The row has to
  // be at least nine cells wide.
  for (int k = 2; k <= 9; ++k) r[static_cast<std::size_t>(k - 1)] = Value(view_number(c.value_or_zero(k), 0, false));
  return r;
}

void financing_rows(int kind, const CertSide& side, std::vector<Row>& rows, int width, bool with_subrows) {
  // Gathers the financing rows met so far, for the subtotal. The side must have a first row, whose
  // layout and width are used.
  CertRow running = template_of_width(side.front().layout, side.front().width());
  for (std::size_t i = first_financing_row(kind); i < side.size(); ++i) {
    const CertRow& r = side[i];
    // The subtotal is written just before the uninsured row and holds what came ahead of it: after
    // rows of 100 and 250 it shows 350, whatever the uninsured row contains. This relies on the
    // rows being sorted with the uninsured one behind the contracts; without such a row no
    // subtotal appears.
    if (uninsured_key(r.key)) {
      if (with_subrows) rows.push_back(empty_row(width));
      // The label has 18 one-byte characters, so 7 blanks in front bring it to the width of 25.
      const std::string label(std::string_view("Итого по договорам"_cp));
      rows.push_back(values_row(kind, running, width, std::string(kNameWidth - label.size(), ' ') + label, true, true));
    }
    if (with_subrows) rows.push_back(empty_row(width));
    rows.push_back(values_row(kind, r, width, "-" + std::string(xbase::alltrim(r.financing_text)), true, true));
    // Added after the subtotal check, so that a row never counts in the subtotal printed above it.
    add_slots(running, r, std::min(width, running.width()));
    if (!with_subrows) continue;
    // Sorts pointers instead of the sub-rows, because the table is const and its order belongs to
    // the caller.
    std::vector<const CertRow*> subs;
    for (const CertRow& s : r.subrows) subs.push_back(&s);
    std::stable_sort(subs.begin(), subs.end(),
                     [](const CertRow* a, const CertRow* b) { return xbase::upper(a->name) < xbase::upper(b->name); });
    for (const CertRow* s : subs) {
      rows.push_back(empty_row(width));
      rows.push_back(values_row(kind, *s, width, " " + s->name, true, true));
    }
  }
}

std::string side_caption(int side, bool holder, int vidatt, const std::string& unit, bool combined) {
  if (combined) return std::string("Итого по Мед.орг."_cp);
  if (side == 1) return std::string("МО-Фондодержатель"_cp);
  if (!holder) return unit;
  return std::string(vidatt == 2 ? "МО-Исполнители для МО-ФД"_cp : "МО-Исполнитель"_cp);
}

CertTable combined_table(int kind, const CertTable& t, int year) {
  CertTable both;
  const CertTable& renamed = t;
  CertTable side2_only;
  // Each side is passed through PWORK9_M as side 2, which makes the fund-holder's and the
  // executors' figures add up in one place. Needs a non-empty side 1 for the template row.
  side2_only.side(2) = renamed.side(1);
  PWORK9_M(kind, side2_only, both, t.side(1).front(), t.side(1).front().width(), 1, year);
  side2_only.side(2) = renamed.side(2);
  if (!side2_only.side(2).empty()) PWORK9_M(kind, side2_only, both, t.side(1).front(), t.side(1).front().width(), 1, year);
  both.side(2).front().name = std::string("Итого по Мед.орг."_cp);
  return both;
}

}  // namespace

std::string view_number(Fixed v, int decimals, bool zero_empty) {
  // Rounding comes before the zero test: 0.4 without decimals becomes 0 and prints as empty text
  // if `zero_empty` is set, otherwise as "0".
  const Fixed r = fround(v, decimals);
  if (r == 0 && zero_empty) return {};
  return std::string(xbase::alltrim(xbase::str(to_double(r), 14, decimals)));
}

void certificate_block_rows(int kind, const CertTable& table, std::vector<Row>& rows, int width, int vidatt,
                            int year, bool combined) {
  // The dashed line separates units, so it is left out before the first one and before the
  // combined block, which continues the same unit.
  if (!combined && !rows.empty()) {
    rows.push_back(empty_row(width));
    rows.push_back(named_row(width, std::string(kNameWidth, '-')));
  }
  const bool holder = !table.side(1).empty();
  const std::string unit = holder ? table.side(1).front().name : table.side(2).empty() ? "" : table.side(2).front().name;
  if (holder && !combined) {
    rows.push_back(empty_row(width));
    rows.push_back(named_row(width, unit));
  }
  for (int s = 1; s <= 2; ++s) {
    const CertSide& side = table.side(s);
    if (side.empty()) continue;
    if (!rows.empty()) rows.push_back(empty_row(width));
    // The sides' total rows go out as numbers and are counted by the totals line. In the combined
    // block they are text, as they repeat those sums.
    rows.push_back(values_row(kind, side.front(), width, side_caption(s, holder, vidatt, unit, combined), combined, false));
    // A fund-holder's volumes appear once, in the combined block; the bound on `v` covers a side
    // with fewer head rows.
    if (kind == 2 && (!holder || combined))
      for (std::size_t v = 1; v <= 2 && v < side.size(); ++v) rows.push_back(volume_row(side[v], width));
    if (!holder && !combined) rows.push_back(empty_row(width));
    financing_rows(kind, side, rows, width, s == 2 && (vidatt == 2 || vidatt == 4) && !combined);
  }
  // Calls itself once for the fund-holder's sum. The `combined` flag passed as true ends the
  // recursion and also suppresses separator, heading and sub-rows.
  if (holder && !combined) certificate_block_rows(kind, combined_table(kind, table, year), rows, width, vidatt, year, true);
}

}  // namespace lorgis::certificates
