// The МО/contract view of the payment certificates: one unit's block.
#include "certificates/form9/certificate_views.h"
#include "certificates/form9/form9.h"
#include "certificates/engine/table_sum.h"
#include "text/cp866.h"

namespace lorgis::certificates {

namespace {

// Without a fund-holder side 2 is the unit itself and carries its name; with one it is the
// executor's side, worded in the plural for VIDATT 2.
std::string side_caption(int side, bool holder, int vidatt, const std::string& unit) {
  if (side == 1) return std::string("МО-Фондодержатель"_cp);
  if (!holder) return unit;
  return std::string(vidatt == 2 ? "МО-Исполнители для МО-ФД"_cp : "МО-Исполнитель"_cp);
}

// The sides of a fund-holder's table added together (into side 2).
CertTable combined_table(int kind, const CertTable& t, int year) {
  CertTable both;
  CertTable side2_only;
  // PWORK9_M is given each side in turn as side 2, so both land in the same side of `both`. Side 1
  // must not be empty, since its first row serves as the template; the caller checks this.
  side2_only.side(2) = t.side(1);
  PWORK9_M(kind, side2_only, both, t.side(1).front(), t.side(1).front().width(), 1, year);
  side2_only.side(2) = t.side(2);
  if (!side2_only.side(2).empty()) PWORK9_M(kind, side2_only, both, t.side(1).front(), t.side(1).front().width(), 1, year);
  both.side(2).front().name = std::string("Итого по Мед.орг."_cp);
  return both;
}

}  // namespace

ViewColumns certificate_columns(int kind, int width) {
  ViewColumns c;
  c.width = width;
  if (kind == 2) {
    // Indexed directly by slot number, so 23 entries are needed to reach slot 22.
    c.decimals.assign(23, 0);
    c.decimals[22] = 3;  // the lowered coefficient
  }
  return c;
}

void certificate_block_rows(int kind, const CertTable& table, std::vector<reports::Row>& rows, int width, int vidatt,
                            int year) {
  const bool holder = !table.side(1).empty();
  const std::string unit = holder ? table.side(1).front().name : table.side(2).empty() ? "" : table.side(2).front().name;
  UnitBlock<CertRow> block;
  block.first_financing = first_financing_row(kind);
  if (holder) block.heading = unit;
  for (int s = 1; s <= 2; ++s) {
    BlockPart<CertRow> p;
    p.rows = &table.side(s);
    p.caption = side_caption(s, holder, vidatt, unit);
    // A fund-holder's volume rows are left to the combined block below, which sets this flag for
    // the hospital.
    p.volumes = kind == 2 && !holder;
    p.gap = !holder;
    p.subrows = s == 2 && (vidatt == 2 || vidatt == 4);
    block.parts.push_back(std::move(p));
  }
  // Declared outside the `if` because the parts keep pointers to its sides, which must live until
  // unit_block_rows has run.
  CertTable both;
  if (holder) {
    both = combined_table(kind, table, year);
    for (const CertSide& side : both.sides) {
      BlockPart<CertRow> p;
      p.rows = &side;
      p.caption = std::string("Итого по Мед.орг."_cp);
      // The combined block repeats amounts already shown by the two sides; as numbers they would
      // enter the totals line twice.
      p.numbers = false;
      p.volumes = kind == 2;
      block.parts.push_back(std::move(p));
    }
  }
  unit_block_rows(block, certificate_columns(kind, width), rows);
}

}  // namespace lorgis::certificates
