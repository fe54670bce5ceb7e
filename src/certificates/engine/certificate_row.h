// The certificate row and the certificate table of one МО.
//
// A certificate row is positional in the old program: slot 1 the name,
// slots 2..N the data columns of the caller's layout, N+1 the territory
// (or, in an executor sub-row, the other МО's number), N+2 unused, N+3 the
// executor sub-rows, N+4 the readable financing text, N+5 the financing
// key, and from N+6 on the working slots of the programme ТП rows. Here
// the attributes are named members and only the numbers are positional:
// `values[k]` is slot k, reached through the named slots of slots.h, which
// belong to one layout each, so a slot of one layout cannot address a row
// of another.
//
// Row layouts (N data columns; working slots after N+5):
//
// | layout           | N  | working | rows                                  |
// |------------------|----|---------|---------------------------------------|
// | polyclinic ТП    | 24 | 48      | 30..77                                |
// | hospital A       | 34 | 16      | 40..55 (filters 0, 1, 4, 5, 6)        |
// | hospital B       | 15 | 0       | high-tech care (filters 2, 7, 8)      |
// | hospital C       | 22 | 0       | over the base programme (filter 3)    |
// | hospital D       | 8  | 0       | federal transfers (filter 9)          |
// | ambulance        | 13 | 0       |                                       |
// | paraclinic       | 4 / 23 / 14 | 0 | before 2020 / from 2020 / filter 3 |
// | polyclinic ПМ    | 23 | 0       | modernisation programme               |
// | hospital ПМ      | 26 | 0       |                                       |
// | polyclinic ОКФ   | 7  | 0       | single-channel financing              |
// | hospital ОКФ     | 6  | 0       |                                       |
// | methodology      | 18 | 0       | FMETODIKA's rows (slot 18 the group)  |
// | dental           | 7  | 0       | the dental row of one МО and month    |
//
// A side of the certificate table is a list of rows: row 1 the МО total,
// for the hospital rows 2 and 3 the statement volumes and the municipal
// order, then the financing rows, one per financing key.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "certificates/engine/amounts.h"

namespace lorgis::certificates {

enum class Layout : std::uint8_t {
  kPolyclinic,
  kHospitalA,
  kHospitalB,
  kHospitalC,
  kHospitalD,
  kAmbulance,
  kParaclinic4,
  kParaclinic23,
  kParaclinic14,
  kPolyclinicPm,
  kHospitalPm,
  kPolyclinicOkf,
  kHospitalOkf,
  kMethodology,
  kDental,
};

struct LayoutShape {
  int data_columns = 0;   // N
  int working_slots = 0;  // appended after N+5 in programme ТП rows
};

constexpr LayoutShape layout_shape(Layout l) {
  switch (l) {
    case Layout::kPolyclinic: return {24, 48};
    case Layout::kHospitalA: return {34, 16};
    case Layout::kHospitalB: return {15, 0};
    case Layout::kHospitalC: return {22, 0};
    case Layout::kHospitalD: return {8, 0};
    case Layout::kAmbulance: return {13, 0};
    case Layout::kParaclinic4: return {4, 0};
    case Layout::kParaclinic23: return {23, 0};
    case Layout::kParaclinic14: return {14, 0};
    case Layout::kPolyclinicPm: return {23, 0};
    case Layout::kHospitalPm: return {26, 0};
    case Layout::kPolyclinicOkf: return {7, 0};
    case Layout::kHospitalOkf: return {6, 0};
    case Layout::kMethodology: return {18, 0};
    case Layout::kDental: return {7, 0};
  }
  return {};
}

// Whether slot k is a number of the layout: a data column 2..N or a
// working slot N+6 .. N+5+working.
constexpr bool slot_in_layout(Layout l, int k) {
  const LayoutShape s = layout_shape(l);
  return (k >= 2 && k <= s.data_columns) || (k >= s.data_columns + 6 && k <= s.data_columns + 5 + s.working_slots);
}

// A named slot of one layout. Made only by `slot<L>(k)`, which refuses a
// number outside the layout at compile time.
template <Layout L>
struct Slot {
  int k = 0;
};

template <Layout L>
consteval Slot<L> slot(int k) {
  if (!slot_in_layout(L, k)) throw std::logic_error("slot outside its layout");
  return Slot<L>{k};
}

// The old-layout shift: 0 before "200706", 1 from it. Some polyclinic
// columns stood one place further right before the layout gained a column.
int old_layout_shift(std::string_view period);
// The slot k - shift of the same layout (slot 16 - L reads slot 15 from 200706).
template <Layout L>
constexpr Slot<L> shifted_left(Slot<L> s, int shift) {
  return Slot<L>{s.k - shift};
}

struct CertRow;
using CertSide = std::vector<CertRow>;

struct CertRow {
  Layout layout = Layout::kPolyclinic;
  std::string name;                // slot 1
  std::vector<Fixed> values;       // values[k] = slot k; attribute places stay 0
  std::string territory;           // N+1 in МО rows
  int other_mo = 0;                // N+1 in executor sub-rows
  CertSide subrows;                // N+3
  std::string financing_text;      // N+4
  std::string key;                 // N+5; "-1" unidentified or uninsured care

  int data_columns() const { return layout_shape(layout).data_columns; }
  // The highest slot the row holds (N+5 without working slots).
  int width() const { return static_cast<int>(values.size()) - 1; }
  bool has_working_slots() const { return width() > data_columns() + 5; }
  // Whether slot k is a number this row holds.
  bool holds(int k) const;

  template <Layout L>
  Fixed& operator[](Slot<L> s) {
    check_layout(L);
    return column(s.k);
  }
  template <Layout L>
  Fixed operator[](Slot<L> s) const {
    check_layout(L);
    return column(s.k);
  }
  // Slot k by number, for the loops over "slots 2 to W"; checked.
  Fixed& column(int k);
  Fixed column(int k) const;
  // Slot k, or 0 when the row does not hold it.
  Fixed value_or_zero(int k) const { return holds(k) ? values[static_cast<std::size_t>(k)] : 0; }

  // Appends the working slots of the layout (programme ТП rows).
  void add_working_slots();

 private:
  void check_layout(Layout l) const {
    if (l != layout) throw std::logic_error("a slot of another layout");
  }
};

// The certificate table of one МО: side 1 what the МО is paid as a
// fund-holder, side 2 everything else.
struct CertTable {
  std::array<CertSide, 2> sides;
  CertSide& side(int n) { return sides[static_cast<std::size_t>(n - 1)]; }
  const CertSide& side(int n) const { return sides[static_cast<std::size_t>(n - 1)]; }
  bool empty() const { return sides[0].empty() && sides[1].empty(); }
};

// Index (0-based) of the first financing row of a kind's side: after the
// total row, for the hospital after the two volume rows too.
constexpr std::size_t first_financing_row(int kind) { return kind == 2 ? 3 : 1; }

// The names of the hospital volume rows (two blanks in front).
std::string volume_row_name(int row);  // row 2 or 3

// FMASNULL: the template row of a layout: all numbers zero, the texts
// empty, no sub-rows, no working slots.
CertRow FMASNULL(Layout layout);
// A template with `width` slots (at least N+5), as the accumulators of the
// forms make them.
CertRow template_of_width(Layout layout, int width);

// The readable text of a financing key (SEEKSMOFIN), given by the caller;
// none: the key itself.
using FinancingNames = std::function<std::string(std::string_view key)>;

// FADDVED: the financing row of `key` on a side, searched from the first
// financing row; when missing, appended (the total row, and for the
// hospital the two volume rows, first when the side is empty) as a clone of
// the template named after the МО, with the key's text. Returns its index.
std::size_t FADDVED(int kind, CertTable& table, int side, std::string_view key, const CertRow& tmpl,
                    std::string_view mo_name, const FinancingNames& names);

// The executor sub-row of another МО under a financing row: found by the
// МО number, else appended as a clone of the template named `name`
// (SEEKTERLPU of the МО). Returns its index.
std::size_t find_subrow(CertRow& row, int other_mo, const CertRow& tmpl, std::string_view name);

// Adds slots 2..W of `from` into `to`, leaving N+1..N+5 alone; slots one
// of them lacks count as 0 / are not written.
void add_slots(CertRow& to, const CertRow& from, int width);

// FILLISP: merges executor sub-rows into a list: the same other МО adds
// slots 2..W, a missing one is appended with its name and number.
void FILLISP(CertSide& to, const CertSide& from, const CertRow& tmpl, int width);

}  // namespace lorgis::certificates
