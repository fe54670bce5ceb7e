/*
 * Keeps, on each side of a certificate table, a row under key "-1" apart from the ordinary
 * financing rows. FADDIDENT opens the row and the ones before it, add_polyclinic_identification
 * collects sums there, PFILLIDENT_polyclinic rounds them and carries them to the total row, and
 * PWORK9_IDENT turns the signs. All of them find the row by its fixed position, so the order in
 * which rows are pushed must not change.
 */
#include "certificates/identification.h"

#include "certificates/slots.h"
#include "xbase/numbers.h"

namespace lorgis::certificates {

namespace {

// The pushes in FADDIDENT must land on this index: one row comes before it, or three for kind 2.
std::size_t ident_index(int kind) { return first_financing_row(kind); }

CertRow named(const CertRow& tmpl, std::string name) {
  CertRow r = tmpl;
  r.name = std::move(name);
  r.subrows.clear();
  return r;
}

// The five columns right after the data columns keep their sign: with 40 data columns, 41 to 45
// are passed over.
void negate(CertRow& r, int from, int to, int width) {
  const int n = r.data_columns();
  for (int k = from; k <= to && k <= width; ++k) {
    if (k > n && k <= n + 5) continue;
    if (r.holds(k)) r.column(k) = -r.column(k);
  }
}

Fixed sum_of(const CertRow& r, int from, int to) {
  Fixed s = 0;
  for (int k = from; k <= to; ++k) s += r.value_or_zero(k);
  return s;
}

}  // namespace

// With year "2010", nbeg 1 and month 4, "20100331" passes and "20100401" does not. Both sides are
// fixed-width digits, so comparing text compares dates.
bool identified_later(const IdentificationScope& s, xbase::Date date_lech) {
  if (!s.lident || s.vidoth != 3 || s.pass != 2 || s.month == 1) return false;
  const std::string d = xbase::dtos(date_lech);
  if (d.empty() || d[0] == ' ') return false;
  const std::string from = s.year + xbase::strzero(s.nbeg, 2, 0) + "01";
  // Up to the end of the month before (the first day of this month
  // excluded): care treated on any day of an earlier month counts.
  const std::string to = s.year + xbase::strzero(s.month, 2, 0) + "01";
  return d >= from && d < to;
}

IdentRows FADDIDENT(int kind, CertTable& aident, int side, int other_mo, const CertRow& tmpl,
                    std::string_view mo_name, std::string_view other_name, const FinancingNames& names) {
  CertSide& rows = aident.side(side);
  if (rows.empty()) {
    rows.push_back(named(tmpl, std::string(mo_name)));
    if (kind == 2) {
      rows.push_back(named(tmpl, volume_row_name(2)));
      rows.push_back(named(tmpl, volume_row_name(3)));
    }
    CertRow ident = named(tmpl, std::string(mo_name));
    ident.key = "-1";
    ident.financing_text = names ? names("-1") : std::string("-1");
    rows.push_back(std::move(ident));
  }
  IdentRows out;
  out.total = &rows[0];
  if (kind == 2) out.volumes = &rows[1];
  // A side that already has rows is not rebuilt, so it must have been opened here with the same
  // kind.
  out.row = &rows[ident_index(kind)];
  if (other_mo != 0) {
    const std::size_t j = find_subrow(*out.row, other_mo, tmpl, other_name);
    out.subrow = &out.row->subrows[j];
    out.subrow->key = out.row->key;
    out.subrow->financing_text = out.row->financing_text;
  }
  return out;
}

void add_polyclinic_identification(IdentRows rows, Fixed sum, Fixed visits, Fixed uet, int place) {
  for (CertRow* r : {rows.row, rows.subrow}) {
    if (r == nullptr) continue;
    // Column 2 takes the sum for every place, while places outside the three branches get no share
    // in 30 to 32.
    r->column(2) += sum;
    if (place <= 2) {
      r->column(30) += sum;
      r->column(33) += visits;
    } else if (place == 6) {
      r->column(31) += sum;
      r->column(34) += visits;
    } else if (place == 7) {
      r->column(32) += sum;
      r->column(35) += uet;
    }
  }
}

// Run it once per side after collecting: columns 23 and 30 to 38 of the total are added to, so a
// second run would count them twice.
void PFILLIDENT_polyclinic(CertSide& side, int side_no, int year) {
  if (side.size() <= ident_index(1)) return;
  CertRow& total = side[0];
  CertRow& ident = side[ident_index(1)];
  for (int k : {2, 6, 7, 8, 9, 10}) {
    ident.column(k) = fround(ident.column(k), 0);
    total.column(k) = ident.column(k);
  }
  for (CertRow* r : {&total, &ident}) r->column(11) = sum_of(*r, 2, 10);
  total.column(19) = total.column(11) + total.column(12) + total.column(13) - sum_of(total, 14, 18);
  ident.column(19) = ident.column(11) + ident.column(12) + ident.column(13) - sum_of(ident, 15, 18);
  // Executor rows are not rounded, and their columns 3 to 5 stay out of column 11.
  if (side_no == 2)
    for (CertRow& sub : ident.subrows) {
      sub.column(11) = sub.column(2) + sum_of(sub, 6, 10);
      sub.column(19) = sub.column(11) + sub.column(12) - sub.column(18);
    }
  if (year < 2010) {
    ident.column(23) = ident.column(19);
    total.column(23) += ident.column(23);
  }
  if (!ident.holds(38)) return;
  for (int k = 33; k <= 38; ++k) total.column(k) += ident.column(k);
  Fixed rounded = 0;
  for (int k = 30; k <= 32; ++k) {
    ident.column(k) = fround(ident.column(k), 0);
    rounded += ident.column(k);
  }
  // Sums of 10.4 in each of 30 to 32 round to 30 together, but column 2 rounds 31.2 to 31; the
  // missing 1 goes to column 30.
  if (const Fixed diff = ident.column(2) - rounded; diff != 0) {
    const int to = ident.column(30) != 0 ? 30 : ident.column(32) != 0 ? 32 : 31;
    ident.column(to) += diff;
  }
  for (int k = 30; k <= 32; ++k) total.column(k) += ident.column(k);
}

// A second call restores the signs. Of the two volume rows, the first is turned and the second is
// left as it is.
void PWORK9_IDENT(int kind, CertTable& aident, int width, int vidatt) {
  for (int s = 1; s <= 2; ++s) {
    CertSide& side = aident.side(s);
    if (side.empty()) continue;
    if (kind == 2 && side.size() > 1) negate(side[1], 2, 9, width);
    negate(side[0], 2, side[0].width(), width);
    if (side.size() <= ident_index(kind)) continue;
    CertRow& ident = side[ident_index(kind)];
    negate(ident, 2, ident.width(), width);
    if (s == 2 && (vidatt == 2 || vidatt == 4))
      for (CertRow& sub : ident.subrows) negate(sub, 2, sub.width(), width);
  }
}

}  // namespace lorgis::certificates
