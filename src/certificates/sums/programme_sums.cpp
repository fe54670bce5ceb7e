// The modernisation and single-channel programmes: what a population slot
// adds, their withheld sums and their settlements.
#include "certificates/sums/programme_sums.h"

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "certificates/engine/financing_order.h"
#include "certificates/sums/polyclinic_sums.h"
#include "certificates/engine/table_fields.h"
#include "certificates/sums/withheld_sums.h"
#include "editors/withheld_sums.h"
#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::certificates {

namespace {

// Adds to the financing row and the executor sub-row.
struct Adder {
  // The financing row must be present, while a null subrow means that there is no executor
  // breakdown to fill.
  RouteRows rows;
  void operator()(int slot, Fixed v) const {
    if (v == 0) return;
    rows.row->column(slot) += v;
    if (rows.subrow) rows.subrow->column(slot) += v;
  }
};

bool main_place(int place) { return place == 5 || place == 15 || place == 9; }

// The modernisation programme's polyclinic slots of a speciality: visits,
// federal part, fund part (0: the part is not shown).
struct PmColumns {
  int visits, federal, fund;
};
// Both ends of each range are inclusive. With the default bounds 1403 gives {2, 5, 0}, 1414 gives
// {3, 6, 0} and 1404 falls through to {4, 7, 8}. For the first two groups the caller posts no fund
// part at all.
PmColumns pm_columns(int speciality) {
  const ModernisationSpecialities& s = modernisation_specialities();
  if (speciality >= s.teenagers_from && speciality <= s.teenagers_to) return {2, 5, 0};
  if (speciality >= s.pregnancy_from && speciality <= s.pregnancy_to) return {3, 6, 0};
  return {4, 7, 8};
}

// Adds to whatever row 0 already holds, so a second run over the same column doubles the total.
// Rows between 0 and first are left out, and the side must not be empty.
void sum_into_total(CertSide& side, std::size_t first, int k) {
  for (std::size_t i = first; i < side.size(); ++i) side[0].column(k) += side[i].column(k);
}

// The largest financing row by a sum of slots, a later row winning a tie,
// negative values never.
std::optional<std::size_t> largest_by(const CertSide& side, std::size_t first, std::initializer_list<int> slots) {
  // An empty optional tells "no candidate yet" from a best value of 0, so a first row of zero is
  // accepted. Row sums 0, 50, 50, -10 select the third row; a side with negative sums alone
  // selects none.
  std::optional<std::size_t> best;
  Fixed best_value = 0;
  for (std::size_t i = first; i < side.size(); ++i) {
    Fixed v = 0;
    for (int k : slots) v += side[i].column(k);
    if (v >= 0 && (!best || v >= best_value)) {
      best = i;
      best_value = v;
    }
  }
  return best;
}

// Each net cell is assigned from its source cells, so repeating the call changes nothing. Columns
// 17 and 20 read cells set just before them, and the year decides which of the two is filled.
void pm_polyclinic_net(CertRow& r, int year) {
  r.column(15) = r.column(5) - r.column(9) - r.column(13);
  r.column(16) = r.column(6) - r.column(10) - r.column(14);
  if (year >= 2012) r.column(17) = r.column(15) + r.column(16);
  r.column(18) = r.column(7) - r.column(11);
  r.column(19) = r.column(8) - r.column(12);
  if (year < 2012) r.column(20) = r.column(18) + r.column(19);
}

// The net figures come last because they read columns 5, 7 and 8, which PROUNDCOL settles first.
// Row 0 gets its net figures from its own totals, not by adding up the rows' net cells. Sub-rows
// are worked out on side 2 alone.
void settle_pm_polyclinic(CertSide& side, int side_no, const ModernisationClosing& c, const ReferenceRows& ref) {
  constexpr std::size_t first = 1;
  for (int k : {2, 3, 4, 6, 9, 10, 11, 12, 13, 14, 21, 22, 23}) sum_into_total(side, first, k);
  for (int k : {5, 7, 8}) PROUNDCOL(side, first, k, ref, c.decimals);
  for (std::size_t i = 0; i < side.size(); ++i) {
    pm_polyclinic_net(side[i], c.year);
    if (i >= first && side_no == 2)
      for (CertRow& sub : side[i].subrows) pm_polyclinic_net(sub, c.year);
  }
}

void settle_pm_hospital(CertSide& side, const ModernisationClosing& c, const ReferenceRows& ref) {
  constexpr std::size_t first = 3;
  CertRow& total = side[0];
  for (int k : {2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17}) sum_into_total(side, first, k);
  // Has to run before the loop, where column 9 is the fixed figure that columns 7 and 8 are fitted
  // to.
  PROUNDCOL(side, first, 9, ref, c.decimals);
  for (std::size_t i = first; i < side.size(); ++i) {
    CertRow& r = side[i];
    // Rounding the two parts separately can miss the rounded whole, and column 8 absorbs the
    // difference. With 10.4 and 20.4 against a settled 31, the parts round to 10 and 20, and
    // column 8 becomes 21.
    if (c.decimals == 0) {
      r.column(7) = fround(r.column(7), 0);
      r.column(8) = fround(r.column(8), 0);
      r.column(8) += r.column(9) - (r.column(7) + r.column(8));
    }
    // Totalled here and not in the list above, because the rows' values may just have been
    // adjusted.
    total.column(7) += r.column(7);
    total.column(8) += r.column(8);
    if (c.decimals != 0)
      for (int k = 23; k <= 26; ++k) total.column(k) += r.column(k);
    r.column(18) = r.column(10) + r.column(12) + r.column(14) + r.column(16);
    r.column(19) = r.column(11) + r.column(13) + r.column(15) + r.column(17);
    r.column(20) = r.column(7) - r.column(18);
    r.column(21) = r.column(8) - r.column(19);
    r.column(22) = r.column(20) + r.column(21);
    // Reads the cells derived just above, so it must stay the last step for the row.
    for (int k = 18; k <= 22; ++k) total.column(k) += r.column(k);
  }
}

// The withheld sums of one SUMSMOM record on its financing row.
void pm_withheld(storage::WorkArea& a, int kind, CertRow& r) {
  // Slot numbers mean different things in the two layouts: 10 takes NOPURPCKB in the polyclinic
  // and NOPURPFF in the hospital. The cells are set, not added to, so when two records lead to one
  // row the later one stands.
  static const std::pair<int, const char*> polyclinic[] = {{9, "NOPURP14"}, {10, "NOPURPCKB"}, {11, "NOPURPFF"},
                                                           {12, "NOPURPTF"}, {13, "MEE14"},     {14, "MEECKB"}};
  static const std::pair<int, const char*> hospital[] = {{10, "NOPURPFF"},  {11, "NOPURPTF"},  {12, "MEEFF"},
                                                         {13, "MEETF"},     {14, "NOLICENFF"}, {15, "NOLICENTF"},
                                                         {16, "FSSFF"},     {17, "FSSTF"}};
  if (kind == 1)
    for (auto [slot, field] : polyclinic) r.column(slot) = field_fixed(a, field);
  else
    for (auto [slot, field] : hospital) r.column(slot) = field_fixed(a, field);
}

}  // namespace

const ModernisationSpecialities& modernisation_specialities() {
  static const ModernisationSpecialities s;
  return s;
}

// Other programmes read everything. For this one, place 2 is refused and place 3 accepted in the
// polyclinic, and a kind other than 1 or 2 is refused.
bool programme_reads(Programme programme, int kind, int place, char purpose_letter) {
  if (programme != Programme::kPm) return true;
  if (kind == 1) return place > 2;
  return kind == 2 && purpose_letter == std::string("К"_cp)[0];
}

// The callback is not invoked until the early returns are passed, so a slot that is neither volume
// nor reference never asks for a row. Volume takes precedence when both flags are set.
void route_modernisation(const RouteFacts& f, const std::function<RouteRows()>& rows) {
  const PopulationValues& p = f.pop;
  const StatementValues& r = f.row;
  const Fixed federal = p.summa_ff, fund = p.summa_tf;
  if (f.call.kind == 1) {
    const Fixed visits = r.detail != 3 ? p.visit : 0;
    if (federal + fund == 0 && !(visits != 0 && visits_count_alone(f))) return;
    if (!f.volume && !f.reference) return;
    const Adder add{rows()};
    if (f.volume) {
      const PmColumns cols = pm_columns(r.nppdoctor);
      add(cols.visits, visits);
      add(cols.federal, federal);
      if (cols.fund) add(cols.fund, fund);
    } else {
      add(21, federal);
      add(22, fund);
      // The joint column is filled just when both parts are present: 100 and 0 leave it untouched,
      // 100 and 40 add 140.
      if (federal != 0 && fund != 0) add(23, federal + fund);
    }
    return;
  }
  if (f.call.kind != 2) return;
  // Without a mes_id the patients, stays and days count as zero, but the money is still posted.
  const bool standard = r.mes_id != 0;
  const Fixed patients = standard ? p.visit : 0, stays = standard ? p.bed_stat : 0, days = standard ? p.bed_day : 0;
  if (federal == 0 && fund == 0 && patients == 0 && stays == 0 && days == 0) return;
  if (!f.volume && !f.reference) return;
  const Adder add{rows()};
  if (!f.volume) {
    add(24, federal);
    add(25, fund);
    add(26, federal + fund);
    return;
  }
  if (main_place(r.place)) {
    // Newborn outranks oncology when both flags are set. Column 5 takes the patients in every
    // case, so it stays the sum of columns 2, 3 and 4.
    add(f.newborn ? 3 : f.oncology ? 4 : 2, patients);
    add(5, patients);
  } else {
    // The measure changes with January 2012: period 201112 posts bed_stat and 201201 posts
    // bed_day.
    add(6, f.period < 201201 ? stays : days);
    add(23, fund);
  }
  add(7, federal);
  add(8, fund);
  add(9, federal + fund);
}

// A volume slot posts its sum twice, to a detail column and to the total. In the polyclinic, 500
// at place 7 goes to columns 5 and 6; a place with no column of its own shows in column 6 alone.
void route_single_channel(const RouteFacts& f, const std::function<RouteRows()>& rows) {
  const Fixed m = f.pop.sum_sngl;
  if (m == 0 || (!f.volume && !f.reference)) return;
  const Adder add{rows()};
  const StatementValues& r = f.row;
  if (f.call.kind == 1) {
    if (!f.volume) return add(7, m);
    if (r.place <= 2) add(2, m);
    else if (r.place == 6) add(4, m);
    else if (r.place == 7) add(5, m);
    add(6, m);
    return;
  }
  if (f.call.kind != 2) return;
  if (!f.volume) return add(6, m);
  // An empty purpose is tested before its first letter is read and lands in column 3 with the
  // other letters.
  add(!r.purpose.empty() && r.purpose[0] == std::string("К"_cp)[0] ? 2 : 3, m);
  add(4, m);
}

Status PSPRMDR(storage::WorkArea* sumsmom, const ModernisationClosing& c, CertTable& table, const CertRow& tmpl,
               const FinancingNames& names) {
  if (c.kind != 1 && c.kind != 2) return ok_status();
  // A null work area or a later pass skips the reading of withheld sums, but the sort and
  // settlement below still run.
  if (sumsmom && c.pass == 1 && c.vidatt != 4 && c.vidmz != 1 && c.vidmz != 3) {
    app::PositionGuard guard(*sumsmom, 1);
    LORGIS_TRY(guard.status());
    // Fixed widths make the text match the index key: year 2012, mo 15, month 3 and kind 2 give
    // "2012  15 31".
    const std::string key =
        xbase::str(c.year, 4, 0) + xbase::str(c.mo, 4, 0) + xbase::str(c.month, 2, 0) + xbase::str(c.kind - 1, 1, 0);
    for (int side = 1; side <= 2; ++side) {
      if ((side == 1 && c.vidatt > 2) || (side == 2 && c.vidatt != 1 && c.vidatt != 3)) continue;
      // Leaves at most one side to read: side 1 for a fund holder, side 2 otherwise. With vidatt 2
      // and no fund holder, neither side is read.
      if ((side == 1) != c.fund_holder) continue;
      LORGIS_TRY(sumsmom->seek_key(key, true));
      while (!sumsmom->eof()) {
        if (app::field_num(*sumsmom, "YEAR") != c.year || app::field_num(*sumsmom, "NPPLPU") != c.mo ||
            app::field_num(*sumsmom, "MONTH") != c.month || app::field_num(*sumsmom, "STAC") != c.kind - 1)
          break;
        if (editors::FSUMSMOM(*sumsmom)) {
          const std::size_t i = FADDVED(c.kind, table, side, withheld_key(*sumsmom), tmpl, c.mo_name, names);
          pm_withheld(*sumsmom, c.kind, table.side(side)[i]);
        }
        LORGIS_TRY(sumsmom->skip(1));
      }
    }
    LORGIS_TRY(guard.restore());
  }
  const std::size_t first = first_financing_row(c.kind);
  for (int side_no = 1; side_no <= 2; ++side_no) {
    CertSide& side = table.side(side_no);
    if (side.empty()) continue;
    // Sorting must come first, because the reference rows and the largest row are kept as
    // positions, and a later sort would leave them pointing at other rows.
    FSORTSMOFIN(side, first, c.year);
    ReferenceRows ref = reference_rows(side, first, c.period, 2);
    ref.largest = c.kind == 1 ? largest_by(side, first, {4, 5, 6}) : largest_by(side, first, {9});
    if (c.kind == 1)
      settle_pm_polyclinic(side, side_no, c, ref);
    else
      settle_pm_hospital(side, c, ref);
  }
  return ok_status();
}

// The last column follows the layout filled by route_single_channel: up to 7 in the polyclinic and
// 6 in the hospital. Totals are added, so it should run once for a table.
void PSPROKF(CertTable& table, int kind) {
  const std::size_t first = first_financing_row(kind);
  const int last = kind == 2 ? 6 : 7;
  for (CertSide& side : table.sides)
    if (!side.empty())
      for (int k = 2; k <= last; ++k) sum_into_total(side, first, k);
}

}  // namespace lorgis::certificates
