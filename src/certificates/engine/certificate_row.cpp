// The slots of a certificate row, the opening of a side, executor
// sub-rows and FILLISP.
#include "certificates/engine/certificate_row.h"

#include <algorithm>

#include "text/cp866.h"

namespace lorgis::certificates {

int old_layout_shift(std::string_view period) { return period < std::string_view("200706") ? 0 : 1; }

bool CertRow::holds(int k) const {
  const int n = data_columns();
  if (k >= 2 && k <= n) return k <= width();
  return k >= n + 6 && k <= width();
}

Fixed& CertRow::column(int k) {
  if (!holds(k)) throw std::out_of_range("certificate slot outside the row");
  return values[static_cast<std::size_t>(k)];
}

Fixed CertRow::column(int k) const {
  if (!holds(k)) throw std::out_of_range("certificate slot outside the row");
  return values[static_cast<std::size_t>(k)];
}

void CertRow::add_working_slots() {
  const LayoutShape s = layout_shape(layout);
  values.resize(static_cast<std::size_t>(s.data_columns + 6 + s.working_slots), 0);
}

std::string volume_row_name(int row) {
  return std::string(row == 2 ? "  Объемы по расч/вед."_cp : "  Муниципальный заказ"_cp);
}

CertRow FMASNULL(Layout layout) { return template_of_width(layout, layout_shape(layout).data_columns + 5); }

CertRow template_of_width(Layout layout, int width) {
  CertRow r;
  r.layout = layout;
  const int n = layout_shape(layout).data_columns;
  r.values.assign(static_cast<std::size_t>(std::max(width, n + 5) + 1), 0);
  return r;
}

namespace {

CertRow clone_named(const CertRow& tmpl, std::string name) {
  CertRow r = tmpl;
  r.name = std::move(name);
  r.subrows.clear();
  return r;
}

void open_side(int kind, CertSide& side, const CertRow& tmpl, std::string_view mo_name) {
  side.push_back(clone_named(tmpl, std::string(mo_name)));
  if (kind == 2) {
    side.push_back(clone_named(tmpl, volume_row_name(2)));
    side.push_back(clone_named(tmpl, volume_row_name(3)));
  }
}

}  // namespace

std::size_t FADDVED(int kind, CertTable& table, int side_no, std::string_view key, const CertRow& tmpl,
                    std::string_view mo_name, const FinancingNames& names) {
  CertSide& side = table.side(side_no);
  for (std::size_t i = first_financing_row(kind); i < side.size(); ++i)
    if (side[i].key == key) return i;
  if (side.empty()) open_side(kind, side, tmpl, mo_name);
  CertRow row = clone_named(tmpl, std::string(mo_name));
  row.financing_text = names ? names(key) : std::string(key);
  row.key = std::string(key);
  side.push_back(std::move(row));
  return side.size() - 1;
}

std::size_t find_subrow(CertRow& row, int other_mo, const CertRow& tmpl, std::string_view name) {
  for (std::size_t i = 0; i < row.subrows.size(); ++i)
    if (row.subrows[i].other_mo == other_mo) return i;
  CertRow sub = clone_named(tmpl, std::string(name));
  sub.other_mo = other_mo;
  sub.territory.clear();
  row.subrows.push_back(std::move(sub));
  return row.subrows.size() - 1;
}

void add_slots(CertRow& to, const CertRow& from, int width) {
  const int n = to.data_columns();
  for (int k = 2; k <= width; ++k) {
    if (k > n && k <= n + 5) continue;
    if (to.holds(k)) to.values[static_cast<std::size_t>(k)] += from.value_or_zero(k);
  }
}

void FILLISP(CertSide& to, const CertSide& from, const CertRow& tmpl, int width) {
  for (const CertRow& sub : from) {
    CertRow* target = nullptr;
    for (CertRow& t : to)
      if (t.other_mo == sub.other_mo) target = &t;
    if (!target) {
      CertRow fresh = template_of_width(tmpl.layout, width);
      fresh.name = sub.name;
      fresh.other_mo = sub.other_mo;
      to.push_back(std::move(fresh));
      target = &to.back();
    }
    add_slots(*target, sub, width);
  }
}

}  // namespace lorgis::certificates
