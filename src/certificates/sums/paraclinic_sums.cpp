// PSPRAVPAR and PSPRPAR: the paraclinic rows read from PAR after each
// attachment pass, and the settlement of the paraclinic certificate.
#include "certificates/sums/paraclinic_sums.h"

#include <algorithm>

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "certificates/engine/engine.h"
#include "certificates/engine/statement_reader.h"
#include "xbase/numbers.h"

namespace lorgis::certificates {

namespace {

bool listed(const std::vector<int>& codes, int code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Which МО field of PAR the walk follows, and the order keyed by it.
enum class Owner { kProvider, kReferring, kAttached };
// The attachment 2 test comes first, so the year matters only for the other passes: VIDATT 2 with
// attachment 1 follows the attached МО in 2012 and the provider in 2013.
Owner owner_of(const ParaclinicCall& p) {
  const int vidatt = p.call->vidatt;
  if (vidatt == 2 && p.attachment == 2) return Owner::kReferring;
  if (vidatt == 2 && p.year < 2013) return Owner::kAttached;
  return Owner::kProvider;
}
// The order number and owner_value must name the same field: PSPRAVPAR seeks in this order and
// stops at the first record whose owner value differs from the МО.
int order_of(Owner o) { return o == Owner::kReferring ? 2 : o == Owner::kAttached ? 4 : 1; }
int owner_value(Owner o, const ParaclinicValues& v) {
  return o == Owner::kReferring ? v.lpu_from : o == Owner::kAttached ? v.row.attach : v.row.npplpu;
}

bool purpose_is(const std::string& purpose, const char* code) { return purpose == code; }
bool referral(const std::string& purpose) { return purpose_is(purpose, "20") || purpose_is(purpose, "21"); }

// Kind and place of care of a row.
bool kind_takes(const ParaclinicCall& p, const ParaclinicValues& v) {
  const EngineCall& c = *p.call;
  const std::string& purpose = v.row.purpose;
  if (p.year >= 2020) {
    if (c.kind == 3) return true;
    if (c.kind == 1) return v.stacionar == 0;
    return c.kind == 2 && v.stacionar == 1;
  }
  // Before 2020 kind 3 takes the mut_fd rows alone, as the tests further down ask for kind 1 or 2.
  // Those rows in turn stay off kinds 1 and 2, except kind 1 with VID 14 and VIDATT 2.
  if (v.mut_fd == 1) return c.kind == 3 || (c.kind == 1 && c.vid == 14 && c.vidatt == 2);
  const bool referred = referral(purpose);
  // A referral counts for the polyclinic wherever it was done, and the hospital test excludes it
  // so that it isn't taken twice: purpose "20" with stacionar 1 goes to kind 1 and not to kind 2.
  if (p.year >= 2011) {
    if (c.kind == 1) return referred || v.stacionar == 0 || v.stacionar == 3;
    return c.kind == 2 && !referred && (v.stacionar == 1 || v.stacionar == 2);
  }
  if (c.kind == 1) return !purpose_is(purpose, "19");
  return c.kind == 2 && purpose_is(purpose, "19");
}

// Adds to a financing row and, for the slots the executors show, to its
// executor sub-row.
struct Target {
  CertRow* row = nullptr;
  CertRow* sub = nullptr;
  CertRow* total = nullptr;
  void add(int slot, Fixed v, bool to_sub) const {
    row->column(slot) += v;
    if (to_sub && sub) sub->column(slot) += v;
  }
};

// Kind 3 from 2020: the category slots within and over the base programme.
void route_kind3_2020(const ParaclinicCall& p, const ParaclinicValues& v, bool volume, Fixed sm, const Target& t) {
  const EngineCall& c = *p.call;
  const ParaclinicSpecialities& sp = paraclinic_specialities();
  const std::string& purpose = v.row.purpose;
  const int doctor = v.row.nppdoctor;
  const bool from_2021 = p.year >= 2021;
  if (!volume) {
    if (p.reference && c.filter != 3) t.add(23, sm, false);
    return;
  }
  // Slot 12 takes every row of this branch, with or without a category. Purpose "30" with
  // stacionar 0 and doctor 3300 adds to 8 and 12; the same purpose with an unlisted doctor adds to
  // 12 only.
  if (c.filter == 3) {
    int slot = 0;
    if (v.stacionar == 0) {
      if (purpose == "25") slot = 2;
      else if (purpose == "26") slot = listed(sp.histology_ihc, doctor) ? 3 : 4;
      else if (purpose == "27") slot = 5;
      else if (purpose == "23") slot = 6;
      else if (purpose == "30") {
        if (listed(sp.glycated, doctor)) slot = 7;
        else if (listed(sp.occult_blood, doctor)) slot = 8;
        else if (listed(sp.cervical_1, doctor)) slot = 9;
        else if (listed(sp.cervical_2, doctor)) slot = 10;
      }
    } else {
      slot = 11;
    }
    if (slot) t.add(slot, sm, false);
    t.add(12, sm, false);
    return;
  }
  // Slot 9 sums the categories 2 to 8, slot 10 holds what has none, and 11 is both together.
  // Purpose "23" with doctor 2777 goes to 5, 9 and 11 in 2020, but to 10 and 11 in 2021, when the
  // exclusion applies.
  if (v.row.over_base == 0) {
    int slot = 0;
    if (purpose == "26") slot = 2;
    else if (purpose == "27") slot = 3;
    else if (purpose == "22" && !(from_2021 && doctor >= sp.excluded_22_from && doctor <= sp.excluded_22_to)) slot = 4;
    else if (purpose == "23" && !(from_2021 && listed(sp.excluded_23, doctor))) slot = 5;
    else if (purpose == "24") slot = 6;
    else if (purpose == "25") slot = 7;
    else if (purpose == "30" && from_2021 && v.row.param_ex.find("{CV19PCR=1}") != std::string::npos) slot = 8;
    if (slot) {
      t.add(slot, sm, false);
      t.add(9, sm, false);
    } else {
      t.add(10, sm, false);
    }
    t.add(11, sm, false);
  } else {
    int slot = 0;
    if (v.stacionar == 0) {
      if (purpose == "25") slot = 12;
      else if (purpose == "26") slot = listed(sp.histology_ihc, doctor) ? 13 : 14;
      else if (purpose == "27") slot = 15;
      else if (purpose == "23") slot = 16;
      else if (purpose == "30") slot = 17;
    } else {
      slot = 18;
    }
    if (slot) t.add(slot, sm, false);
    t.add(19, sm, false);
  }
  t.add(20, sm, false);
  if (p.reference && v.row.pr_nov == 2 && v.row.month != p.nbeg) t.add(23, -sm, false);
}

// Kinds 1 and 2 by purpose: "18", "7 ", "17", "19", "6 " in order.
int purpose_index(const std::string& purpose) {
  // The position is part of the slot number: from 2011 route_paraclinic adds it to 6 or 16, so
  // "17" at index 2 lands in 8 or 18. Reordering the codes would move sums to other columns. The
  // blanks in "7 " and "6 " count, as the strings are compared whole.
  static const char* const codes[] = {"18", "7 ", "17", "19", "6 "};
  for (int i = 0; i < 5; ++i)
    if (purpose == codes[i]) return i;
  return -1;
}

}  // namespace

const ParaclinicSpecialities& paraclinic_specialities() {
  static const ParaclinicSpecialities s;
  return s;
}

bool paraclinic_read(const ParaclinicCall& p) {
  const EngineCall& c = *p.call;
  // The years are tested from the latest down, so each branch covers one span. Kind 2 is thus read
  // in 2015 but not from 2016 to 2019, and again from 2020 with VID 14 or 2.
  bool by_year = false;
  if (p.year >= 2020)
    by_year = c.kind == 3 || (c.kind == 1 && (c.vid == 14 || c.vid == 1)) || (c.kind == 2 && (c.vid == 14 || c.vid == 2));
  else if (p.year >= 2016)
    by_year = c.kind == 3 || (c.kind == 1 && c.vid == 14 && c.vidatt == 2);
  else if (p.year == 2015)
    by_year = c.kind >= 1 && c.kind <= 3;
  else
    by_year = c.kind == 1 || c.kind == 2;
  if (!by_year || !c.paraclinic) return false;
  // From 2020 this keeps the referring-МО walk of owner_of from being used, and with it the sign
  // reversal in route_paraclinic.
  if (p.year >= 2020 && c.vidatt == 2 && p.attachment == 2) return false;
  if (c.filter == 2 || c.filter > 5) return false;
  if (p.lident && c.pass != 1) return false;
  return (c.programme == Programme::kTp && c.vidtar != 8) || (p.year < 2013 && p.programme_mo) ||
         (p.year >= 2013 && c.programme == Programme::kOkf);
}

bool paraclinic_row_used(const ParaclinicCall& p, const ParaclinicValues& v,
                         const std::function<bool(int mo)>& attach_holder, bool& volume) {
  const EngineCall& c = *p.call;
  const StatementValues& r = v.row;
  volume = false;
  if (!kind_takes(p, v)) return false;
  // The programme certificates take the referral rows of the polyclinic
  // only: the other purposes' slots are those of the ТП rows.
  if (c.programme != Programme::kTp && !(c.kind == 1 && referral(v.row.purpose))) return false;
  // Pass 1 takes rows without a treatment date and any other pass takes those with one, so a row
  // isn't used in both.
  if ((c.pass == 1) != r.date_lech.empty()) return false;
  if (c.vidatt == 3 && attach_holder(r.attach)) return false;
  if (c.vidatt == 4 && (!attach_holder(r.attach) || r.attach == p.mo)) return false;
  switch (c.filter) {
    case 0: break;
    case 1: if (r.over_base != 0) return false; break;
    case 3: if (r.over_base == 0) return false; break;
    default: return false;
  }
  if (r.over_base != 0 && (c.kind == 1 || c.kind == 2) &&
      !((c.vidstac == 0 || c.vidstac == 3) && c.extra_financing))
    return false;
  // vidmz 2 accepts each over_mz but 3, other values need an exact match, and vidmz 1 also takes
  // pr_nov 2 rows when resubmitted_rule is off. With vidmz 1, over_mz 2 and pr_nov 1 the row isn't
  // volume, and the next test keeps it only for the reference figures.
  volume = (c.vidmz == 2 && r.over_mz != 3) || c.vidmz == r.over_mz ||
           (c.vidmz == 1 && r.pr_nov == 2 && !c.resubmitted_rule);
  if (!volume && !(p.reference && r.over_mz != 3)) return false;
  return r.pr_nov != 2 || resubmitted_row_used(p, r);
}

void route_paraclinic(const ParaclinicCall& p, const ParaclinicValues& v, int slot, bool volume, CertTable& table,
                      const CertRow& tmpl, const FinancingNames& names,
                      const std::function<std::string(int mo)>& mo_name) {
  const EngineCall& c = *p.call;
  const PopulationValues& pop = v.row.pop[static_cast<std::size_t>(slot - 1)];
  // Leaving before FADDVED keeps a slot without a sum from opening a financing row or sub-row.
  if (pop.summa == 0) return;
  const ScanState& s = p;
  const int side = scan_side(s, v.row);
  const int sign = scan_sign(s, v.row);
  const int other = scan_other_mo(s, v.row, side);
  const std::size_t i = FADDVED(c.kind, table, side, pop.smofin, tmpl, c.mo_name, names);
  CertSide& rows = table.side(side);
  Target t;
  t.row = &rows[i];
  t.total = &rows[0];
  if (other != 0) {
    const std::size_t j = find_subrow(*t.row, other, tmpl, mo_name ? mo_name(other) : std::string());
    t.sub = &t.row->subrows[j];
    // Polyclinic sub-rows carry their row's financing, as the statement rows' do.
    if (c.kind == 1) {
      t.sub->financing_text = t.row->financing_text;
      t.sub->key = t.row->key;
    }
  }
  Fixed sm = pop.sum_k;
  // Takes effect from 2015 to 2019 only, as paraclinic_read refuses this pass from 2020: a sum of
  // 500 is entered as -500. Later years use `sign` instead.
  if (p.year >= 2015 && c.vidatt == 2 && side == 2 && p.attachment == 2) sm = -sm;
  const std::string& purpose = v.row.purpose;
  if (c.kind == 3) {
    if (p.year < 2020)
      t.add(2, sm, false);
    else
      route_kind3_2020(p, v, volume, sm * sign, t);
    return;
  }
  const bool kind1 = c.kind == 1;
  if (p.year < 2011) {
    const int at = purpose_index(purpose);
    // Index 0 to 2 selects a pair of sum slot and count slot: purpose "7 " with sum 300 and 12
    // units adds 300 to 7 and 12 to 37. Only "18" counts visits.
    if (kind1 && at >= 0 && at <= 2) {
      const int slots[3][2] = {{6, 36}, {7, 37}, {8, 38}};
      const Fixed count = at == 0 ? pop.visit : pop.uet_all;
      t.add(slots[at][0], sm, true);
      t.add(slots[at][1], count, true);
    } else if (!kind1 && purpose == "19") {
      t.add(19, sm, true);
    }
    if (kind1 && t.sub) t.sub->column(11) += sm;
    return;
  }
  const bool executors = p.year >= 2015;
  if (p.year < 2020) {
    if (p.year >= 2013 && c.vidtar == 4) sm += pop.sum_sngl;
    if (kind1 && referral(purpose)) {
      // Narrower than `volume`: a pr_nov 2 row let in under vidmz 1 despite another over_mz isn't
      // counted here and goes to the reference slots if p.reference is set.
      const bool counted = c.vidmz == 2 || c.vidmz == v.row.over_mz;
      if (c.programme == Programme::kTp) {
        if (counted)
          t.add(5, sm, executors);
        else if (p.reference)
          t.add(39, sm, executors);
      } else if (c.programme == Programme::kPm) {
        const Fixed f = pop.summa_ff, tf = pop.summa_tf;
        if (counted) {
          t.add(7, f, false);
          t.add(8, tf, false);
        } else if (p.reference) {
          t.add(21, f, false);
          t.add(22, tf, false);
          if (f != 0 && tf != 0) t.add(23, f + tf, false);
        }
      } else {
        const Fixed single = pop.sum_sngl;
        if (counted) {
          t.add(3, single, false);
          t.add(6, single, false);
        } else if (p.reference) {
          t.add(7, single, false);
        }
      }
    } else if (volume) {
      const int at = purpose_index(purpose);
      if (at >= 0) t.add((kind1 ? 6 : 16) + at, sm, executors);
    }
  } else {
    sm *= sign;
    const Fixed visits = pop.visit * sign;
    const bool resubmitted_later = p.reference && v.row.pr_nov == 2 && v.row.month != p.nbeg;
    if (kind1) {
      if (volume) {
        t.add(5, sm, true);
        t.add(36, visits, false);
        // The over-base sum stays in 5 and is shown again in 6, while slot 2 is reduced: 400 gives
        // +400 in 5, 6 and 55 and -400 in 2.
        if (v.row.over_base != 0 && c.vidstac == 0) {
          t.add(6, sm, true);
          t.add(2, -sm, false);
          t.add(56, visits, false);
          t.add(55, sm, false);
        }
        if (resubmitted_later) t.add(39, -sm, true);
      } else if (p.reference) {
        t.add(39, sm, true);
      }
    } else {
      const bool over = c.filter == 3;
      if (volume) {
        if (!over) {
          t.add(19, sm, true);
          t.add(44, visits, false);
          t.add(43, sm, false);
        } else {
          // t.add doesn't write the side's total row, so these two slots are put there by hand;
          // summing them into row 1 again later would double them.
          for (CertRow* r : {t.row, t.total}) {
            r->column(17) += visits;
            r->column(18) += sm;
          }
          if (t.sub) {
            t.sub->column(17) += visits;
            t.sub->column(18) += sm;
          }
        }
        if (resubmitted_later) t.add(over ? 21 : 41, -sm, !over);
      } else if (p.reference) {
        t.add(over ? 21 : 41, sm, !over);
      }
    }
  }
  // Splits the sum by place of care, whatever the purpose: a row whose purpose found no slot above
  // still adds here. `sm` already carries the sign changes and, for VIDTAR 4 from 2013 to 2019,
  // the single sum.
  if (executors && c.filter != 3) {
    if (kind1)
      t.add(v.stacionar == 0 ? 51 : v.stacionar == 1 ? 52 : 53, sm, true);
    else
      t.add(v.stacionar == 1 ? 46 : 47, sm, true);
  }
}

Status PSPRAVPAR(storage::Workspace& ws, const ParaclinicCall& p, CertTable& table, const CertRow& tmpl,
                 const FinancingNames& names, const std::function<bool(int mo)>& attach_holder,
                 const std::function<std::string(int mo)>& mo_name) {
  if (!paraclinic_read(p)) return ok_status();
  storage::WorkArea* par = ws.find("PAR");
  if (!par) return ok_status();
  const Owner owner = owner_of(p);
  app::PositionGuard guard(*par, order_of(owner));
  LORGIS_TRY(guard.status());
  StatementReader reader(*par, ws.find("DOC"));
  const int lpu_from = par->table().field_slot("LPU_FROM");
  const int stacionar = par->table().field_slot("STACIONAR");
  const int mut_fd = par->table().field_slot("MUT_FD");
  auto int_at = [&](int pos) {
    if (pos < 0) return 0;
    auto v = par->get(pos);
    return v.ok() && v->is_number() ? static_cast<int>(v->num()) : 0;
  };
  // The key is the МО in 4 places and the month in 2, right-aligned: МО 57 in March is "  57 3".
  // The loop checks each record itself, so landing on another МО or month ends the walk at once.
  LORGIS_TRY(par->seek_key(xbase::str(p.mo, 4, 0) + xbase::str(p.call->month, 2, 0), true));
  ParaclinicValues v;
  while (!par->eof()) {
    // Read before the end test, because owner_value compares it when the walk follows the
    // referring МО.
    v.lpu_from = int_at(lpu_from);
    reader.read(v.row);
    if (owner_value(owner, v) != p.mo || v.row.month != p.call->month) break;
    v.stacionar = int_at(stacionar);
    v.mut_fd = int_at(mut_fd);
    bool volume = false;
    if (paraclinic_row_used(p, v, attach_holder, volume))
      for (int slot = 1; slot <= 2; ++slot) route_paraclinic(p, v, slot, volume, table, tmpl, names, mo_name);
    LORGIS_TRY(par->skip(1));
  }
  return guard.restore();
}

void PSPRPAR(CertSide& side, int year, int filter) {
  if (side.empty()) return;
  const int n = side[0].data_columns();
  for (std::size_t i = 1; i < side.size(); ++i) {
    CertRow& r = side[i];
    // The difference is taken before the row is added to the total, so the total's own column sums
    // up too: 1000 in 2 and 150 in 3 give 850 in 4.
    if (year < 2020)
      r.column(4) = r.column(2) - r.column(3);
    else if (filter == 3)
      r.column(14) = r.column(12) - r.column(13);
    else
      r.column(22) = r.column(20) - r.column(21);
    // Adds onto what row 0 already holds, so a second run on the same side would double the
    // totals. Column 1 is left out.
    for (int k = 2; k <= n; ++k) side[0].column(k) += r.column(k);
  }
}

}  // namespace lorgis::certificates
