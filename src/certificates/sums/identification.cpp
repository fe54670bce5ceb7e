// The identification table AIDENT: its rows (FADDIDENT), the figures the
// polyclinic and hospital add to them and their settlement.
#include "certificates/sums/identification.h"

#include "certificates/settlement/hospital_settlement.h"
#include "certificates/sums/hospital_sums.h"
#include "certificates/engine/slots.h"
#include "xbase/numbers.h"

namespace lorgis::certificates {

namespace {

// Builds, fills and settles the table AIDENT, whose sides hold a total row, two volume rows for
// the hospital, and then the identification row with its sub-rows per other МО. FADDIDENT creates
// the rows on first use and hands out pointers, through which the two add functions enter figures.
// The PFILLIDENT functions then round and total a side, and PWORK9_IDENT turns the signs. All of
// them find the identification row through ident_index, so the order in which FADDIDENT pushes
// rows must agree with first_financing_row.
std::size_t ident_index(int kind) { return first_financing_row(kind); }

CertRow named(const CertRow& tmpl, std::string name) {
  CertRow r = tmpl;
  r.name = std::move(name);
  // The template may carry sub-rows of its own; they must not pass into the new row.
  r.subrows.clear();
  return r;
}

void negate(CertRow& r, int from, int to, int width) {
  const int n = r.data_columns();
  for (int k = from; k <= to && k <= width; ++k) {
    // The five columns right after the data columns keep their sign: with 30 data columns, 31 to
    // 35 are passed over and 36 is turned again.
    if (k > n && k <= n + 5) continue;
    if (r.holds(k)) r.column(k) = -r.column(k);
  }
}

Fixed sum_of(const CertRow& r, int from, int to) {
  Fixed s = 0;
  // A column the row lacks counts as 0, so one range serves rows of different widths.
  for (int k = from; k <= to; ++k) s += r.value_or_zero(k);
  return s;
}

using F = const RouteFacts&;
bool main_case(F f) { return hospital_main_case(f.row); }
bool reanimation(F f) { return hospital_reanimation(f.row); }
bool day(F f) { return !main_case(f) && !reanimation(f); }
bool others(F f) { return !f.newborn && !f.oncology; }

// The identification figures of the hospital. "Row" is the identification
// row, "total" row 1 and "volumes" row 2 of AIDENT; the executor sub-row
// takes whatever the identification row takes.
namespace A = hospA;
constexpr unsigned kRowSub = kToRow | kToSubRow;
constexpr unsigned kVolRowSub = kToVolumes | kRowSub;
constexpr unsigned kTotalRowSub = kToTotal | kRowSub;
// Ordinary main cases reach kPatientSums of the row and sub-row, but in the total only newborn and
// oncology sums go there. The last two entries have no condition, so kS14 gathers kM and kCs of
// every kind of row; extra tariffs are not entered at all. PFILLIDENT_hospital later copies the
// volume counts to the total row, which is why the count entries leave it out.
const Route<Layout::kHospitalA> kHospitalRoutes[] = {
    {[](F f) { return main_case(f) && f.newborn; }, A::kNewborn, Term::kW, +1, kVolRowSub},
    {[](F f) { return main_case(f) && f.oncology; }, A::kOncology, Term::kW, +1, kVolRowSub},
    {[](F f) { return main_case(f) && others(f); }, A::kPatients, Term::kW, +1, kVolRowSub},
    {[](F f) { return main_case(f) && !others(f); }, A::kPatientSums, Term::kM, +1, kToTotal},
    {[](F f) { return main_case(f) && others(f) && f.year < 2010; }, A::kS15, Term::kM, +1, kTotalRowSub},
    {main_case, A::kCareDays, Term::kC, +1, kVolRowSub},
    {main_case, A::kCareSums, Term::kCs, +1, kTotalRowSub},
    {main_case, A::kPatientSums, Term::kM, +1, kRowSub},
    {reanimation, A::kReanimation, Term::kBs, +1, kVolRowSub},
    {reanimation, A::kS12, Term::kM, +1, kTotalRowSub},
    {[](F f) { return day(f) && f.period < 201107; }, A::kDayPatients, Term::kW, +1, kVolRowSub},
    {[](F f) { return day(f) && f.period >= 201107; }, A::kDayBedDays, Term::kBd, +1, kVolRowSub},
    {day, A::kS13, Term::kM, +1, kTotalRowSub},
    // The statement total of the identification row: the sum and the care sum.
    {nullptr, A::kS14, Term::kM, +1, kRowSub},
    {nullptr, A::kS14, Term::kCs, +1, kRowSub},
};

}  // namespace

bool identified_later(const IdentificationScope& s, xbase::Date date_lech) {
  // In month 1 there is no earlier month in the year, so nothing can have been identified later.
  if (!s.lident || s.vidoth != 3 || s.pass != 2 || s.month == 1) return false;
  const std::string d = xbase::dtos(date_lech);
  // An empty date comes as an empty or blank string and must not reach the comparison.
  if (d.empty() || d[0] == ' ') return false;
  const std::string from = s.year + xbase::strzero(s.nbeg, 2, 0) + "01";
  // Up to the end of the month before (the first day of this month
  // excluded): care treated on any day of an earlier month counts.
  const std::string to = s.year + xbase::strzero(s.month, 2, 0) + "01";
  // With year 2012, nbeg 1 and month 4 the dates 20120101 to 20120331 pass and 20120401 does not.
  // YYYYMMDD strings sort as dates, so no month length is needed.
  return d >= from && d < to;
}

IdentRows FADDIDENT(int kind, CertTable& aident, int side, int other_mo, const CertRow& tmpl,
                    std::string_view mo_name, std::string_view other_name, const FinancingNames& names) {
  CertSide& rows = aident.side(side);
  // Rows are created once per side; later calls find them and leave their figures as they are.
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
  // Pointers are taken after the last push, since growth may move the rows. For the same reason
  // the sub-row pointer should be used before the next call, which may add another sub-row.
  out.total = &rows[0];
  if (kind == 2) out.volumes = &rows[1];
  out.row = &rows[ident_index(kind)];
  // An other_mo of 0 means there is no second МО, and the sub-row pointer stays null.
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
    r->column(2) += sum;
    // Places 1 and 2 go to columns 30 and 33, 6 to 31 and 34, 7 to 32 and 35, the last with uet in
    // place of visits. Any other place enters column 2 alone, and its sum shows up as a difference
    // in the settlement.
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

void PFILLIDENT_polyclinic(CertSide& side, int side_no, int year) {
  if (side.size() <= ident_index(1)) return;
  CertRow& total = side[0];
  CertRow& ident = side[ident_index(1)];
  // The identification row is the side's one financing row, so the total takes its rounded values
  // directly and the two cannot differ by a rouble.
  for (int k : {2, 6, 7, 8, 9, 10}) {
    ident.column(k) = fround(ident.column(k), 0);
    total.column(k) = ident.column(k);
  }
  for (CertRow* r : {&total, &ident}) r->column(11) = sum_of(*r, 2, 10);
  total.column(19) = total.column(11) + total.column(12) + total.column(13) - sum_of(total, 14, 18);
  ident.column(19) = ident.column(11) + ident.column(12) + ident.column(13) - sum_of(ident, 15, 18);
  if (side_no == 2)
    for (CertRow& sub : ident.subrows) {
      sub.column(11) = sub.column(2) + sum_of(sub, 6, 10);
      sub.column(19) = sub.column(11) + sub.column(12) - sub.column(18);
    }
  if (year < 2010) {
    ident.column(23) = ident.column(19);
    total.column(23) += ident.column(23);
  }
  // Rows too narrow for the split by place are finished at this point.
  if (!ident.holds(38)) return;
  for (int k = 33; k <= 38; ++k) total.column(k) += ident.column(k);
  Fixed rounded = 0;
  for (int k = 30; k <= 32; ++k) {
    ident.column(k) = fround(ident.column(k), 0);
    rounded += ident.column(k);
  }
  // The parts must add up to column 2. Three parts of 33.40 round to 33 each, 99 in all, while
  // column 2 rounds 100.20 to 100; the missing 1 goes to column 30, making it 34. If column 30 is
  // empty, 32 takes it, and 31 comes last.
  if (const Fixed diff = ident.column(2) - rounded; diff != 0) {
    const int to = ident.column(30) != 0 ? 30 : ident.column(32) != 0 ? 32 : 31;
    ident.column(to) += diff;
  }
  // Adding to the total must follow the correction, or the total would miss the difference.
  for (int k = 30; k <= 32; ++k) total.column(k) += ident.column(k);
}

std::span<const Route<Layout::kHospitalA>> hospital_identification_routes() { return kHospitalRoutes; }

void add_hospital_identification(IdentRows rows, const RouteFacts& f, const Terms& t) {
  // The slots are those of layout A, so rows of any other layout are left untouched.
  if (rows.row == nullptr || rows.row->layout != Layout::kHospitalA) return;
  apply_routes(hospital_identification_routes(), f, t,
               RouteRows{.row = rows.row, .subrow = rows.subrow, .total = rows.total, .volumes = rows.volumes});
}

void PFILLIDENT_hospital(CertSide& side, int year) {
  using namespace hospA;
  if (side.size() <= ident_index(2) || side[0].layout != Layout::kHospitalA) return;
  CertRow& total = side[0];
  const CertRow& volumes = side[1];
  CertRow& ident = side[ident_index(2)];
  ident[kS14] = fround(ident[kS14], 0);
  total[kS14] = ident[kS14];
  for (CertRow* r : {&total, &ident}) (*r)[kS15] = fround((*r)[kS15], 0);
  // Counts were gathered in the first volume row and are copied to the total before the patient
  // totals are summed from them.
  for (auto s : {kPatients, kNewborn, kOncology, kDayPatients, kDayBedDays, kCareDays, kReanimation})
    total[s] = volumes[s];
  for (std::size_t r = 0; r < 3; ++r) side[r][kPatientsTotal] = side[r][kPatients] + side[r][kNewborn] + side[r][kOncology];
  auto payable = [](CertRow& r) {
    r[kWithParaclinic] = r[kS14];
    // This adds to what kTotal already holds, so the settlement may run only once per side.
    r[kTotal] += r[kWithParaclinic] - sum_of(r, 23, 27) + r[kExtraFinancing];
    if (r.holds(kToPay.k)) r[kToPay] = r[kTotal] - r[kAdvance] - r[kExtraFinancing2];
  };
  payable(total);
  payable(ident);
  for (CertRow& sub : ident.subrows) {
    sub[kPatientsTotal] = sub[kPatients] + sub[kNewborn] + sub[kOncology];
    // Unlike the main rows, a sub-row has its statement total built again from columns 10 to 13.
    sub[kS14] = sum_of(sub, 10, 13);
    sub[kWithParaclinic] = sub[kS14];
    sub[kTotal] = sub[kWithParaclinic] - sub[kExpertControl];
  }
  if (year < 2010) settle_debt(ident);
  for (int k = 2; k <= 9; ++k) total.column(k) = volumes.column(k);
  // The routes have already added unrounded sums to the total. They are cleared and taken again
  // from the identification row after its rounding, so the order of these last steps matters.
  for (int k = 10; k <= 13; ++k) total.column(k) = 0;
  ident[kPatientsTotal] += ident[kPatients] + ident[kNewborn] + ident[kOncology];
  round_hospital_sums(ident, false);
  for (int k = 10; k <= 13; ++k) total.column(k) += ident.column(k);
}

void PWORK9_IDENT(int kind, CertTable& aident, int width, int vidatt) {
  for (int s = 1; s <= 2; ++s) {
    CertSide& side = aident.side(s);
    if (side.empty()) continue;
    // The volume row turns only its count columns 2 to 9, while the total and identification rows
    // turn over their full width.
    if (kind == 2 && side.size() > 1) negate(side[1], 2, 9, width);
    negate(side[0], 2, side[0].width(), width);
    if (side.size() <= ident_index(kind)) continue;
    CertRow& ident = side[ident_index(kind)];
    negate(ident, 2, ident.width(), width);
    // Sub-rows are turned on side 2 alone, and only for vidatt 2 or 4; otherwise they keep their
    // sign while their parent row changes.
    if (s == 2 && (vidatt == 2 || vidatt == 4))
      for (CertRow& sub : ident.subrows) negate(sub, 2, sub.width(), width);
  }
}

}  // namespace lorgis::certificates
