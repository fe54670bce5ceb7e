// PWORK9_M: one certificate table added into an accumulating one.
#include "certificates/engine/table_sum.h"

#include <cstdlib>

#include "certificates/engine/financing_order.h"

namespace lorgis::certificates {

namespace {

// Only the layout is taken from `tmpl`, not its figures.
CertRow fresh_row(const CertRow& tmpl, int width, const std::string& name) {
  CertRow r = template_of_width(tmpl.layout, width);
  r.name = name;
  return r;
}

// Needs a non-empty `from`. Kind 2 gets two volume rows after the total, at indexes 1 and 2;
// volume_row_name counts rows from 1, hence 2 and 3.
void open_target_side(int kind, const CertSide& from, CertSide& to, const CertRow& tmpl, int width) {
  CertRow total = fresh_row(tmpl, width, from.front().name);
  total.territory = from.front().territory;
  to.push_back(std::move(total));
  if (kind == 2) {
    to.push_back(fresh_row(tmpl, width, from.size() > 1 ? from[1].name : volume_row_name(2)));
    to.push_back(fresh_row(tmpl, width, from.size() > 2 ? from[2].name : volume_row_name(3)));
  }
}

// Keys must match exactly, blanks included. The pointer holds only until the side grows or is
// sorted.
CertRow* find_key(CertSide& side, std::size_t first, const std::string& key) {
  for (std::size_t i = first; i < side.size(); ++i)
    if (side[i].key == key) return &side[i];
  return nullptr;
}

}  // namespace

void PWORK9_M(int kind, const CertTable& source, CertTable& target, const CertRow& tmpl, int width, int vidatt,
              int year) {
  const std::size_t first = first_financing_row(kind);
  for (int s = 1; s <= 2; ++s) {
    const CertSide& from = source.side(s);
    // Also protects the front() calls below.
    if (from.empty()) continue;
    CertSide& to = target.side(s);
    if (to.empty()) open_target_side(kind, from, to, tmpl, width);
    add_slots(to.front(), from.front(), width);
    // Other hospital layouts get the volume rows but no figures in them from here.
    if (kind == 2 && tmpl.layout == Layout::kHospitalA)
      for (std::size_t r = 1; r <= 2 && r < from.size(); ++r)
        for (int k = 2; k <= 9; ++k) to[r].column(k) += from[r].value_or_zero(k);
    bool appended = false;
    for (std::size_t i = first; i < from.size(); ++i) {
      const CertRow& row = from[i];
      CertRow* t = find_key(to, first, row.key);
      if (!t) {
        CertRow fresh = fresh_row(tmpl, width, row.name);
        fresh.financing_text = row.financing_text;
        fresh.key = row.key;
        to.push_back(std::move(fresh));
        // Taken after push_back, which may move the rows.
        t = &to.back();
        appended = true;
      }
      add_slots(*t, row, width);
      if (s == 2 && (vidatt == 2 || vidatt == 4)) FILLISP(t->subrows, row.subrows, tmpl, width);
    }
    // Sorted once after the loop, as sorting moves rows that `t` points to.
    if (appended) FSORTSMOFIN(to, first, year);
  }
}

std::string insurer_of_key(std::string_view key) { return std::string(key.substr(0, 2)); }

// Afterwards several rows may share a key until join_contracts merges them.
void name_rows_by_insurer(CertSide& side, std::size_t first, const std::function<std::string(int code)>& insurer_name) {
  for (std::size_t i = first; i < side.size(); ++i) {
    CertRow& row = side[i];
    if (uninsured_key(row.key)) continue;
    row.key = insurer_of_key(row.key);
    // atoi skips the leading blank, so " 3" gives 3.
    if (insurer_name) row.financing_text = insurer_name(std::atoi(row.key.c_str()));
  }
}

// Starting from an empty table merges equal keys: two " 3" rows of 100 and 50 become one of 150,
// with the first row's name and text.
CertTable join_contracts(int kind, const CertTable& renamed, const CertRow& tmpl, int width, int vidatt, int year) {
  CertTable joined;
  PWORK9_M(kind, renamed, joined, tmpl, width, vidatt, year);
  return joined;
}

}  // namespace lorgis::certificates
