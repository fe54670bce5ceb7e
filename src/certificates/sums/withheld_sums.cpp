// FILLSUMSMO: the insurers' withheld sums, advances and debts placed on the
// financing rows of their keys.
#include "certificates/sums/withheld_sums.h"

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "certificates/engine/slots.h"
#include "certificates/engine/table_fields.h"
#include "editors/withheld_sums.h"
#include "xbase/numbers.h"

namespace lorgis::certificates {

namespace {

Fixed num(storage::WorkArea& a, const char* field) { return field_fixed(a, field); }

void polyclinic_record(storage::WorkArea& a, const WithheldSumsCall& c, int side, CertRow& r, bool counted) {
  const int shift = old_layout_shift(c.period);
  // From 2013 the deductions are written even when counted is false, which matches the wider
  // admission of records in FILLSUMSMO.
  if (c.year >= 2013 || counted) {
    r.column(16 - shift) = num(a, "NOPURP");
    r.column(18) = num(a, "MEE");
    // Periods are compared as text; with the year first and fixed widths, text order is date
    // order.
    if (c.period >= "200706") {
      r.column(13) = num(a, "FONDODER");
      r.column(16) = num(a, "FSS");
      r.column(17) = num(a, "NOLICEN");
      if (c.period < "201201") r.column(21) = num(a, "FONDODER");
    }
  }
  if (side == 1 && c.fund_holder) {
    const Fixed debt = num(a, "DOLGPREVFD");
    // A debt of -20 is stored as it is for 2012, while from 2013 a zero or negative debt leaves
    // the cell alone.
    if (c.year < 2013 || debt > 0) r.column(22) = debt;
  } else if (side == 2) {
    r.column(22) = num(a, "DOLGPREV");
    r.column(20) = num(a, "AVANS");
  }
}

void hospital_record(storage::WorkArea& a, const WithheldSumsCall& c, int side, CertRow& r, bool counted) {
  // Filters 2 and 3 take the MEE sum and nothing else, so no debts or advances reach the row under
  // them.
  if (c.filter == 2) {
    r.column(7) = num(a, "MEE");
    return;
  }
  if (c.filter == 3) {
    r.column(15) = num(a, "MEE");
    return;
  }
  const bool new_layout = c.period >= "200706";
  if (counted) {
    r.column(24) = num(a, "NOPURP");
    // This sum accumulates over records that share a row, while the cells around it are set and
    // keep the last record's value.
    r.column(26) += num(a, "MEE");
    if (new_layout) {
      r.column(25) = num(a, "FSS");
      r.column(27) = num(a, "NOLICEN");
      r.column(28) = num(a, "DOPFIN");
      r.column(31) = num(a, "DOPFIN");
    }
    // Slot 44 is not present in every row layout, so it is tested before it is written.
    if (c.filter == 0 && app::field_num(a, "TYP_STAC") == 2 && r.holds(44)) r.column(44) = num(a, "MEE");
  }
  if (side == 1 && c.fund_holder) {
    r.column(32) = num(a, "DOLGPREVFD");
  } else if (side == 2) {
    // From 200706 columns 25 and 27 hold FSS and NOLICEN, so the advance and the debt move to 30
    // and 32. The two layouts must change together.
    r.column(new_layout ? 30 : 25) = num(a, "AVANS");
    r.column(new_layout ? 32 : 27) = num(a, "DOLGPREV");
  }
}

// Filters 1, 2 and 3 stand for types 0, 1 and 2, one lower than the filter itself. Filter 4 takes
// everything but type 2, and an unknown filter keeps nothing.
bool hospital_type_kept(int filter, int typ_stac) {
  switch (filter) {
    case 0: return true;
    case 4: return typ_stac != 2;
    case 1: case 2: case 3: return typ_stac == filter - 1;
    default: return false;
  }
}

// The records of STAC `stac` of the МО month, in key order; `visit`
// returns false to stop.
template <typename Visit>
Status walk_month(storage::WorkArea& a, const WithheldSumsCall& c, int stac, Visit visit) {
  // The key uses fixed widths: year 2016, mo 7, month 11 and stac 9 give "2016   7119".
  const std::string key = xbase::str(c.year, 4, 0) + xbase::str(c.mo, 4, 0) + xbase::str(c.month, 2, 0) +
                          xbase::str(stac, 1, 0);
  LORGIS_TRY(a.seek_key(key, true));
  while (!a.eof()) {
    if (app::field_num(a, "YEAR") != c.year || app::field_num(a, "NPPLPU") != c.mo ||
        app::field_num(a, "MONTH") != c.month || app::field_num(a, "STAC") != stac)
      break;
    // The visitor's result is not read: a return inside it passes over one record and the walk
    // goes on. A visitor must leave the work area on its record, since the skip continues from
    // there.
    visit();
    LORGIS_TRY(a.skip(1));
  }
  return ok_status();
}

// VIDSTAC's choice of the care source of a record (TYP_STAC).
bool vidstac_kept(int vidstac, int typ_stac) {
  // Vidstac 1 and 4 share type 0. A value not listed, such as 2, keeps no record.
  switch (vidstac) {
    case 0: return true;
    case 3: return typ_stac == 2;
    case 1: case 4: return typ_stac == 0;
    default: return false;
  }
}

// The polyclinic from 2015.
Status polyclinic_from_2015(storage::WorkArea& a, const WithheldSumsCall& c, int first, int last, CertTable& table,
                            const CertRow& tmpl, const FinancingNames& names) {
  using namespace poly;
  // Call this after the record has passed its tests, because FADDVED finds or makes the row for
  // the key, and an early call could leave a row with nothing on it.
  auto row = [&](int side) -> CertRow& {
    return table.side(side)[FADDVED(1, table, side, withheld_key(a), tmpl, c.mo_name, names)];
  };
  const bool from_2020 = c.year >= 2020;
  for (int side = first; side <= last; ++side) {
    const bool attached_side = (c.vidatt == 1 && side == 2) || (c.vidatt == 2 && side == 1);
    const bool holder_side = side == 1 && c.fund_holder;
    // Before 2020 these records are read unconditionally. From 2020 a call that is not paraclinic
    // needs statements; the paraclinic certificate reads the same STAC 9 records when there are
    // none.
    if (!from_2020 || c.paraclinic || c.has_statements) {
      LORGIS_TRY(walk_month(a, c, 9, [&] {
        const int typ = app::field_num(a, "TYP_STAC");
        if (!vidstac_kept(c.vidstac, typ)) return;
        const Fixed mee = num(a, "MEE"), debt = num(a, "DOLGPREVFD"), deleted = num(a, "DELDOLGFD");
        // Two separate reasons admit a record: a deduction on the attached side, or a debt on the
        // holder's side. With vid 1 only the second can apply, and the deduction is then left out
        // below as well.
        if (!((c.vid != 1 && attached_side && mee != 0) || (holder_side && (debt != 0 || deleted != 0)))) return;
        CertRow& r = row(side);
        if (c.vid != 1) {
          r[kExpertControl] += mee;
          if (c.vidstac == 0 && typ == 2) r[kOverBaseDeductions] += mee;
        }
        if (holder_side) {
          // A debt of -5 still admits the record but leaves kPreviousDebt as it was, while
          // kReimbursed is set whatever its value.
          if (debt > 0) r[kPreviousDebt] = debt;
          r[kReimbursed] = deleted;
        }
      }));
    }
    const bool paraclinic_rows = c.paraclinic && c.vid == 14 && attached_side;
    if (from_2020 && paraclinic_rows && c.extra_financing && (c.vidstac == 0 || c.vidstac == 3)) {
      LORGIS_TRY(walk_month(a, c, 2, [&] {
        const Fixed mee = num(a, "MEE");
        if (mee == 0) return;
        CertRow& r = row(side);
        r[kExpertControl] += mee;
        // With vidstac 0 the certificate covers all care sources, so the deduction is also shown
        // in the over-base column; with vidstac 3 it is not.
        if (c.vidstac == 0) r[kOverBaseDeductions] += mee;
      }));
    }
    // Vidatt 2 together with attached_side means side 1, so this older paraclinic reading never
    // touches side 2.
    if (!from_2020 && paraclinic_rows && c.vidatt == 2 && (c.vidstac == 0 || c.vidstac == 4)) {
      LORGIS_TRY(walk_month(a, c, 2, [&] {
        const Fixed mee = num(a, "MEE"), debt = num(a, "DOLGPREPAR");
        if (debt <= 0 && mee == 0) return;
        CertRow& r = row(side);
        r[kExpertControl] += mee;
        if (debt > 0) r[kParaclinicDebt] = debt;
      }));
    }
  }
  return ok_status();
}

// The paraclinic certificate from 2015: deductions only.
Status paraclinic_from_2015(storage::WorkArea& a, const WithheldSumsCall& c, int first, int last, CertTable& table,
                            const CertRow& tmpl, const FinancingNames& names) {
  auto row = [&](int side) -> CertRow& {
    return table.side(side)[FADDVED(3, table, side, withheld_key(a), tmpl, c.mo_name, names)];
  };
  // A slot the paraclinic layout of the call does not hold takes nothing.
  auto add = [](CertRow& r, int k, Fixed v) {
    if (r.holds(k)) r.column(k) += v;
  };
  for (int side = first; side <= last; ++side) {
    if (c.year >= 2020) {
      if ((c.vidstac == 0 || c.vidstac == 1) && !c.has_statements) {
        LORGIS_TRY(walk_month(a, c, 9, [&] {
          const Fixed mee = num(a, "MEE");
          if (mee != 0 && app::field_num(a, "TYP_STAC") == 0) add(row(side), 21, mee);
        }));
      }
      if (c.vidstac == 0 || c.vidstac == 3) {
        LORGIS_TRY(walk_month(a, c, 2, [&] {
          const Fixed mee = num(a, "MEE");
          // With vidstac 0 these records join the STAC 9 deductions in slot 21, and the slot adds
          // up both; vidstac 3 uses slot 13.
          if (mee != 0) add(row(side), c.vidstac == 3 ? 13 : 21, mee);
        }));
      }
      continue;
    }
    const bool attached_side = (c.vidatt == 1 && side == 2) || (c.vidatt == 2 && side == 1);
    const bool holder_side = side == 1 && c.fund_holder;
    LORGIS_TRY(walk_month(a, c, 2, [&] {
      if (!vidstac_kept(c.vidstac, app::field_num(a, "TYP_STAC"))) return;
      const Fixed mee = num(a, "MEE");
      const bool debts = num(a, "DOLGPREVFD") != 0 || num(a, "DELDOLGFD") != 0;
      // Debts can admit a record, yet MEE is the one figure posted, so such a record may get its
      // row while adding zero.
      if (!((c.vid != 1 && attached_side && mee != 0) || (holder_side && debts))) return;
      add(row(side), 3, mee);
    }));
  }
  return ok_status();
}

}  // namespace

std::string withheld_key(storage::WorkArea& a) {
  // STR of each field in its own width, as the financing keys are made.
  auto part = [&](const char* f) {
    // A field that cannot be read or is not a number gives an empty part, but both underscores
    // stay, so the remaining parts keep their places in the key.
    auto v = a.get(f);
    return v.ok() && v->is_number() ? xbase::str(v->number()) : std::string();
  };
  return part("SMOFIN") + "_" + part("POP") + "_" + part("SMO");
}

Status FILLSUMSMO(storage::WorkArea& a, const WithheldSumsCall& c, CertTable& table, const CertRow& tmpl,
                  const FinancingNames& names) {
  if (c.kind < 1 || c.kind > 4) return ok_status();
  // Paraclinic certificates exist from 2015; the hospital and the ambulance
  // take nothing from 2015.
  if (c.kind == 3 ? c.year < 2015 : (c.year >= 2015 && c.kind != 1)) return ok_status();
  // The bounds may describe an empty range. Vidatt 1 gives sides 1 to 2, vidatt 3 gives side 2,
  // and vidatt 2 gives side 1 before 2013 and both sides from then on. Vidatt 4 gives 2 to 1, so
  // no side is walked, except for kind 4, which always uses side 2.
  int first = c.kind == 4 ? 2 : (c.vidatt <= 2 ? 1 : 2);
  int last = c.kind == 4 ? 2 : ((c.vidatt == 1 || c.vidatt == 3 || (c.vidatt == 2 && c.year >= 2013)) ? 2 : 1);
  if (c.kind == 3 && c.year >= 2020) first = last = 2;
  app::PositionGuard guard(a, 1);
  LORGIS_TRY(guard.status());
  // Has to precede the year test below, which a paraclinic call from 2015 would also satisfy.
  if (c.kind == 3) {
    LORGIS_TRY(paraclinic_from_2015(a, c, first, last, table, tmpl, names));
    return guard.restore();
  }
  if (c.year >= 2015) {
    LORGIS_TRY(polyclinic_from_2015(a, c, first, last, table, tmpl, names));
    return guard.restore();
  }
  const std::string key = xbase::str(c.year, 4, 0) + xbase::str(c.mo, 4, 0) + xbase::str(c.month, 2, 0) +
                          xbase::str(c.kind - 1, 1, 0);
  for (int side = first; side <= last; ++side) {
    const bool side_condition = (side == 1 && c.fund_holder) || (side == 2 && !c.fund_holder);
    // Each side needs its own seek, because the walk for the side before it ends beyond the
    // month's records.
    LORGIS_TRY(a.seek_key(key, true));
    for (bool first_row = true; !a.eof(); first_row = false) {
      // The step forward stands at the top so that every continue below still advances; first_row
      // keeps the sought record itself from being skipped.
      if (!first_row) LORGIS_TRY(a.skip(1));
      if (a.eof()) break;
      if (app::field_num(a, "YEAR") != c.year || app::field_num(a, "NPPLPU") != c.mo ||
          app::field_num(a, "MONTH") != c.month || app::field_num(a, "STAC") != c.kind - 1)
        break;
      // Deductions belong to side 1 for a fund holder and to side 2 otherwise. Debts are judged
      // apart, so a record may be placed for its debt while counted is false.
      const bool counted = side_condition && editors::FSUMSMO(a);
      const bool debts = (side == 1 && c.fund_holder && num(a, "DOLGPREVFD") != 0) ||
                         (side == 2 && (num(a, "AVANS") != 0 || num(a, "DOLGPREV") != 0));
      if (c.kind == 4) {
        if (num(a, "NOPURP") == 0 && num(a, "FSS") == 0 && num(a, "MEE") == 0) continue;
      } else if (c.kind == 2) {
        if (!hospital_type_kept(c.filter, static_cast<int>(app::field_num(a, "TYP_STAC")))) continue;
        if (!counted && !debts) continue;
      } else {
        // Kind 3 has returned earlier, so this branch serves the polyclinic alone. For these pairs
        // of vidatt and side a record is placed from 2013 even with neither deductions nor debts.
        const bool from_2013 = c.year >= 2013 && ((c.vidatt == 1 && side == 2) || (c.vidatt == 2 && side == 1));
        if (!from_2013 && !counted && !debts) continue;
      }
      const std::size_t i = FADDVED(c.kind, table, side, withheld_key(a), tmpl, c.mo_name, names);
      CertRow& r = table.side(side)[i];
      if (c.kind == 1) {
        polyclinic_record(a, c, side, r, counted);
      } else if (c.kind == 2) {
        hospital_record(a, c, side, r, counted);
      } else {
        r.column(6) = num(a, "NOPURP");
        r.column(7) = num(a, "FSS");
        r.column(8) = num(a, "MEE");
      }
    }
  }
  return guard.restore();
}

}  // namespace lorgis::certificates
