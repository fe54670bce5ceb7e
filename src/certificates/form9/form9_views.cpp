// The territory table, the contract accumulator and the views of form 9.
#include "certificates/form9/form9_views.h"

#include <algorithm>
#include <cstdlib>

#include "certificates/engine/financing_order.h"
#include "certificates/form9/form9.h"
#include "certificates/engine/table_sum.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::certificates {

namespace {

using reports::Row;

std::size_t k0(const ViewSetup& v) { return first_financing_row(v.kind); }

CertRow named_copy(const ViewSetup& v, std::string name) {
  CertRow r = v.tmpl;
  r.name = std::move(name);
  return r;
}

void add_totalled(const ViewSetup& v, CertRow& to, const CertRow& from) {
  // Starts at 2 because slot 1 is the name. `holds` guards a target narrower than the view, and a
  // slot missing in the source counts as zero.
  for (int k = 2; k <= v.width; ++k)
    if (v.totalled(k) && to.holds(k)) to.column(k) += from.value_or_zero(k);
}

void add_volumes(CertRow& to, const CertRow& from) {
  for (int k = 2; k <= 9; ++k) to.column(k) += from.value_or_zero(k);
}

std::string executor_caption(int vidatt) {
  return std::string(vidatt == 2 ? "МО-Исполнители для МО-ФД"_cp : "МО-Исполнитель"_cp);
}

MoViewLayout mo_layout(const ViewSetup& v) {
  // Both PWORK9_2, which gathers the units, and print_rows, which lays them out, take their layout
  // from here, so the two steps agree on sides, captions and the column left out.
  MoViewLayout l;
  l.rounding = MoViewLayout::Rounding::kOnce;
  l.side_rows = SideRows::kWithFundHolder;
  l.total = TotalFrom::kSumOfSides;
  l.first_financing = k0(v);
  l.side_captions = {std::string("МО-Фондодержатель"_cp), executor_caption(v.vidatt)};
  l.untotalled = v.untotalled();
  return l;
}

}  // namespace

void keep_insurer(int kind, CertTable& table, int insurer) {
  // The number is padded on the left to two characters, so insurer 7 is sought as " 7" and keys
  // have to be written the same way.
  const std::string prefix = xbase::str(insurer, 2, 0);
  const std::size_t first = first_financing_row(kind);
  for (CertSide& side : table.sides) {
    // The min keeps the start iterator inside a side that is shorter than its head rows. Once a
    // match is found the side must be longer than `first`, so the erase below can do without it.
    const bool has = std::any_of(side.begin() + static_cast<std::ptrdiff_t>(std::min(first, side.size())), side.end(),
                                 [&](const CertRow& r) { return r.key.compare(0, 2, prefix) == 0; });
    if (!has) {
      // The total rows go as well, because an empty side is how the views recognise that it does
      // not exist: clearing side 1 makes the unit lose its fund-holder form.
      side.clear();
      continue;
    }
    side.erase(std::remove_if(side.begin() + static_cast<std::ptrdiff_t>(first), side.end(),
                              [&](const CertRow& r) { return r.key.compare(0, 2, prefix) != 0; }),
               side.end());
  }
}

void clear_hospital_volumes(CertTable& t, const std::string& period) {
  const int last = period < "200706" ? 14 : 13;
  // Rows 0 to 2 are the hospital's total and two volume rows and keep their figures; the first
  // financing row has index 3.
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
    // Makes the head rows of a side with the template's figures. The hospital gets three, so that
    // its financing rows start at index 3; the volume rows take their names from the МО's side, or
    // default names when that side is too short.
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
    // Copies just the identity of the financing row, its text and key; the amounts come in through
    // add_row.
    CertRow fresh(const CertRow& row) const {
      CertRow r = named_copy(v, name);
      r.territory = name;
      r.financing_text = row.financing_text;
      r.key = row.key;
      return r;
    }
    // Unlike add_total, this has no check for the untotalled column: the exclusion concerns the
    // total row alone.
    void add_row(CertRow& to, const CertRow& from) const { add_slots(to, from, v.width); }
    void add_subrows(CertRow& to, const CertRow& from) const {
      FILLISP(to.subrows, from.subrows, v.tmpl, v.tmpl.width());
    }
  };
  // Holds references to `v` and `name`, so it must not outlive this call.
  const Level level{v, name};
  for (int s = 1; s <= 2; ++s)
    add_unit_part(mo.side(s), territory.side(s), level, k0(v), s == 2 && (v.vidatt == 2 || v.vidatt == 4));
}

void PWORK9_21(int kind, const CertTable& table, ContractAccumulator& acc) {
  const std::size_t first = first_financing_row(kind);
  for (int s = 1; s <= 2; ++s) {
    const CertSide& side = table.side(s);
    // Starting at `first` keeps total and volume rows out of the accumulator. Sides are numbered
    // from 1 in the table but from 0 in the entry's array, hence s - 1.
    for (std::size_t i = first; i < side.size(); ++i)
      contract_entry(acc, side[i]).sides[static_cast<std::size_t>(s - 1)].push_back(side[i]);
  }
}

void PWORK9_2(const ViewSetup& v, const std::string& name, const CertTable& table, ContractAccumulator& acc,
              MoView& mo_view) {
  PWORK9_21(v.kind, table, acc);
  mo_view_unit<CertRow>(mo_layout(v), certificate_columns(v.kind, v.width), name, {&table.side(1), &table.side(2)},
                        mo_view);
}

void PWORK9_31(const ViewSetup& v, ContractAccumulator& acc, std::vector<Row>& rows) {
  // Reorders the caller's accumulator itself. The sort is stable, so entries with equal sort text
  // stay in the order in which the units brought them in.
  std::stable_sort(acc.begin(), acc.end(), [&](const ContractEntry& a, const ContractEntry& b) {
    return financing_sort_text(a.key, a.text, v.year) < financing_sort_text(b.key, b.text, v.year);
  });
  ContractViewLayout l;
  l.side_rows = SideRows::kWithFundHolder;
  l.total = TotalFrom::kSumOfSides;
  l.before = "- ";
  l.after = " ";
  l.gaps_before = {0, 1, 1};
  l.gaps_after = 0;
  l.side_captions = {std::string("МО-Фондодержатель"_cp), executor_caption(v.vidatt)};
  l.sides_totalled = true;
  l.untotalled = v.untotalled();
  const ViewColumns columns = certificate_columns(v.kind, v.width);
  for (const ContractEntry& e : acc) contract_block_rows<CertRow>(l, columns, e.text, {&e.sides[0], &e.sides[1]}, rows);
}

void PWORK9_3(const ViewSetup& v, CertTable& territory, ContractAccumulator& acc, Form9Views& views) {
  const std::size_t first = k0(v);
  // Sorting has to come before the block is laid out, which takes the rows in table order. An
  // empty side has no head rows to skip and is passed over.
  for (CertSide& side : territory.sides)
    if (!side.empty()) FSORTSMOFIN(side, first, v.year);
  // Remembers where the territory's block begins, so that the last step can find it behind the
  // blocks of the units. It must be taken before the block is appended.
  const std::size_t f = views.mo_contract.size();
  certificate_block_rows(v.kind, territory, views.mo_contract, v.width, v.vidatt, v.year);
  PWORK9_31(v, acc, views.contract_mo);
  total_block_to_contract_view(views.mo_contract, f, views.contract);
}

std::vector<Row> print_rows(const ViewSetup& v, const MoView& mo) {
  return mo_view_rows(mo_layout(v), certificate_columns(v.kind, v.width), mo);
}

}  // namespace lorgis::certificates
