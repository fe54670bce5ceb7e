// The contract lookups of FNS: the contract covering a period, the financing key
// of a statement row (FINLPU, FINLPU3) and the financing insurer (GETFINANS).

#include "app/financing_key.h"

#include <algorithm>
#include <optional>

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "xbase/dates.h"

namespace lorgis::app {

namespace {

// Finds which insurer contract pays for a patient by walking index ranges of FNS and testing each
// row against the year and month. GETFINANS first follows the patient's insurer through its
// successors, then tries contracts from the most specific population to the general one, and keeps
// the answer in the caller's cache. Numbers are rendered in field width throughout, because seeks,
// range ends and period limits are all compared as texts. The first two constants are POP values
// and also the positions in the returned key pair; the third is the POP value tried after them.
constexpr int kWorking = 0, kNonWorking = 1, kAll = 2;
// The STAC value tried before the one for the kind of care.
constexpr int kScopeWhole = 2;

// The padding to field width must stay: both the period comparison and the finished key depend on
// it.
Result<std::string> field_str(storage::WorkArea& wa, std::string_view field) {
  auto v = read_num(wa, field);
  if (!v) return v.take_error();
  return str_f(wa, field, *v);
}

// Walks the FNS rows of one index-1 key; the key of the last row covering
// the period (or of the first one) is returned.
Result<std::optional<std::string>> contract_key(FinancingContext& ctx, int month, int mo, int code, int scope,
                                                int pop, bool first_only) {
  storage::WorkArea& f = ctx.FNS;
  // Built for index 1, which the caller must have made current. The parts must follow the order of
  // the index expression.
  std::string seek = str_f(f, "NPPLPU", mo) + str_f(f, "SMO", code) + str_f(f, "STAC", scope) + str_f(f, "POP", pop);
  LORGIS_TRY(f.seek_key(seek));
  std::optional<std::string> key;
  while (!f.eof()) {
    auto k = f.current_key();
    if (!k) return k.take_error();
    // Equal keys lie together, so the first different prefix ends the walk.
    if (k->compare(0, seek.size(), seek) != 0) break;
    auto covers = fns_covers(f, ctx.year, month);
    if (!covers) return covers.take_error();
    if (*covers) {
      auto fk = fns_key(f);
      if (!fk) return fk.take_error();
      // Overwritten by later covering rows unless first_only is set, so the last one wins.
      key = std::move(*fk);
      if (first_only) break;
    }
    LORGIS_TRY(f.skip());
  }
  return key;
}

}  // namespace

// Month 3 of 2009 becomes "2009 3", which sorts before "200912" because a blank precedes the
// digits. This matches calendar order while the year fields are four wide and the month fields
// two.
Result<bool> fns_covers(storage::WorkArea& FNS, int year, int month) {
  std::string period = str_n(year, 4) + str_n(month, 2);
  auto yb = field_str(FNS, "YEARBEG");
  if (!yb) return yb.take_error();
  auto mb = field_str(FNS, "MONTHBEG");
  if (!mb) return mb.take_error();
  if (*yb + *mb > period) return false;
  auto ye = read_num(FNS, "YEAREND");
  if (!ye) return ye.take_error();
  auto me = read_num(FNS, "MONTHEND");
  if (!me) return me.take_error();
  // Only two zeros mean an open end. With YEAREND 2009 and MONTHEND 0 the limit is "2009 0", which
  // lies before every month of 2009.
  if (*ye == 0 && *me == 0) return true;
  return period <= str_f(FNS, "YEAREND", *ye) + str_f(FNS, "MONTHEND", *me);
}

// The blanks of the field widths remain in the key: SMO 5 in a field three wide ends it with "_
// 5".
Result<std::string> fns_key(storage::WorkArea& FNS) {
  auto fin = field_str(FNS, "SMOFIN");
  if (!fin) return fin.take_error();
  auto pop = field_str(FNS, "POP");
  if (!pop) return pop.take_error();
  auto smo = field_str(FNS, "SMO");
  if (!smo) return smo.take_error();
  return *fin + "_" + *pop + "_" + *smo;
}

// Seeks on NPPLPU alone, with which both indexes of FNS begin, so no particular index is asked
// for. Rows with SMOFIN 0 do not count as financing.
Result<bool> FINLPU(storage::WorkArea& FNS, int year, int nMO, int nMonth) {
  if (year >= 2010) return true;
  PositionGuard guard(FNS);
  std::string seek = str_f(FNS, "NPPLPU", nMO);
  LORGIS_TRY(FNS.seek_key(seek));
  while (!FNS.eof()) {
    auto mo = read_int(FNS, "NPPLPU");
    if (!mo) return mo.take_error();
    if (*mo != nMO) break;
    auto fin = read_int(FNS, "SMOFIN");
    if (!fin) return fin.take_error();
    if (*fin != 0) {
      auto covers = fns_covers(FNS, year, nMonth);
      if (!covers) return covers.take_error();
      if (*covers) return true;
    }
    LORGIS_TRY(FNS.skip());
  }
  return false;
}

// Index 2 narrows the walk to SMOFIN 3 but does not hold STAC or POP, so these are tested row by
// row. Unlike FINLPU there is no shortcut from 2010.
Result<bool> FINLPU3(storage::WorkArea& FNS, int year, int nMO, int nMonth) {
  PositionGuard guard(FNS, 2);
  LORGIS_TRY(guard.status());
  std::string seek = str_f(FNS, "NPPLPU", nMO) + str_f(FNS, "SMOFIN", 3);
  LORGIS_TRY(FNS.seek_key(seek));
  while (!FNS.eof()) {
    auto k = FNS.current_key();
    if (!k) return k.take_error();
    if (k->compare(0, seek.size(), seek) != 0) break;
    auto stac = read_int(FNS, "STAC");
    if (!stac) return stac.take_error();
    auto pop = read_int(FNS, "POP");
    if (!pop) return pop.take_error();
    if ((*stac == 0 || *stac == 2) && *pop >= 1) {
      auto covers = fns_covers(FNS, year, nMonth);
      if (!covers) return covers.take_error();
      if (*covers) return true;
    }
    LORGIS_TRY(FNS.skip());
  }
  return false;
}

Result<std::array<std::string, 2>> GETFINANS(FinancingContext& ctx, bool lFinanced, int nMO, int nMonth,
                                             int nInsurer, int nKind, std::string_view cPens) {
  std::array<std::string, 2> result{"-1", "-1"};
  if (!lFinanced) return result;
  const xbase::Date month_start = xbase::Date::from_ymd(ctx.year, nMonth, 1);
  // From 2010 contracts are sought under NPPLPU 0 instead of the number of the single МО.
  const int mo = ctx.year >= 2010 ? 0 : nMO;
  // An entry records neither nMO nor nKind, so the cache must be emptied before a call with other
  // values of these. For insurer 0 the month is ignored too, and the first answer is reused.
  auto cached = std::find_if(ctx.AFINANS.begin(), ctx.AFINANS.end(), [&](const AFINANSELEM& e) {
    return e.insurer == nInsurer && (nInsurer == 0 || e.month == nMonth);
  });
  // A cached key reads no table: the import asks once per record.
  std::optional<PositionGuard> fns_guard;
  // A miss needs index 1, for which contract_key builds its seek text.
  if (cached == ctx.AFINANS.end()) {
    fns_guard.emplace(ctx.FNS, 1);
    LORGIS_TRY(fns_guard->status());
  }
  if (cached != ctx.AFINANS.end()) {
    result = cached->keys;
  } else if (nInsurer != 0) {
    AFINANSELEM entry{nInsurer, {"-1", "-1"}, nMonth};
    std::optional<int> attribute;
    int final_code = nInsurer;
    std::optional<SmoRow> final_row;
    {
      PositionGuard smo_guard(ctx.insurers.SMO);
      auto r = read_smo(ctx.insurers.SMO, nInsurer);
      if (!r) return r.take_error();
      final_row = std::move(*r);
      auto merged = [&](int code) { return ctx.rules.in_chain(code); };
      // The successors matter only when the insurer had ended before the month or belongs to a
      // merger chain; otherwise final_code stays nInsurer.
      if (final_row && (ended_before(final_row->date_end, month_start) || merged(nInsurer))) {
        auto a = SEEKSMOHIST(ctx.insurers, ctx.rules, nInsurer, month_start, final_row->prizn_pop, nInsurer);
        if (!a) return a.take_error();
        attribute = *a;
        // The bound stops a circular assignment, such as two insurers naming each other.
        for (int step = 0; step < 64; ++step) {
          const SmoRow& cur = *final_row;
          if (cur.smo_assign == 0) break;
          if (!(ended_before(cur.date_end, month_start) || merged(cur.code))) break;
          // An assignment that ended on or before the first of the month is not followed.
          if (!(cur.end_assign.empty() || cur.end_assign > month_start)) break;
          // Set before the row is read: if the successor has no row, its code is still used for
          // the contract search.
          final_code = cur.smo_assign;
          auto next = read_smo(ctx.insurers.SMO, final_code);
          if (!next) return next.take_error();
          final_row = std::move(*next);
          if (!final_row) break;
        }
      }
    }
    bool former = false;
    bool slot_wanted[2] = {true, true};
    // Slots are narrowed only if the insurer at the end of the chain has ended as well.
    if (final_row && ended_before(final_row->date_end, month_start)) {
      former = final_row->prizn_old;
      if (month_start >= xbase::Date::from_ymd(2009, 3, 1)) {
        // With -1 from the first lookup, the history is asked again under the final code.
        if (attribute && *attribute == -1) {
          auto a = SEEKSMOHIST(ctx.insurers, ctx.rules, final_code, month_start, final_row->prizn_pop, nInsurer);
          if (!a) return a.take_error();
          attribute = *a;
        }
      }
      // A slot not wanted keeps its "-1".
      if (attribute && *attribute == 0) slot_wanted[kWorking] = false;
      if (attribute && *attribute == 1) slot_wanted[kNonWorking] = false;
    }
    const int kind_scope = nKind == 2 ? 1 : 0;
    for (int slot : {kWorking, kNonWorking}) {
      if (!slot_wanted[slot]) continue;
      bool done = false;
      // The first hit wins. For a hospital and the working slot the (STAC, POP) pairs are tried as
      // (2,0), (2,2), (1,0), (1,2).
      for (int scope : {kScopeWhole, kind_scope}) {
        for (int pop : {slot, kAll}) {
          // The contract's insurer or group, each under its condition.
          std::vector<int> codes;
          // The insurer's own code is tried for POP 0 and 2, not for 1, where the group codes
          // stand in. For a former insurer POP 2 yields no code at all.
          if ((pop == kWorking || pop == kAll) && !former) codes.push_back(final_code);
          if (pop == kNonWorking) codes.push_back(99);
          if (pop == kNonWorking) codes.push_back(98);
          if (pop == kWorking && former) codes.push_back(97);
          if (pop == kNonWorking && !former) codes.push_back(96);
          for (int code : codes) {
            auto key = contract_key(ctx, nMonth, mo, code, scope, pop, false);
            if (!key) return key.take_error();
            if (*key) {
              entry.keys[static_cast<std::size_t>(slot)] = **key;
              done = true;
              break;
            }
          }
          if (done) break;
        }
        if (done) break;
      }
    }
    // Stored even when both keys are "-1", so a fruitless search is not repeated.
    ctx.AFINANS.push_back(entry);
    result = entry.keys;
  } else {
    AFINANSELEM entry{0, {"-1", "-1"}, 0};
    // Without an insurer only the group codes 98 and 97 are tried, and the first covering row
    // decides.
    auto non_working = contract_key(ctx, nMonth, mo, 98, kScopeWhole, kNonWorking, true);
    if (!non_working) return non_working.take_error();
    if (*non_working) entry.keys[kNonWorking] = **non_working;
    auto working = contract_key(ctx, nMonth, mo, 97, kScopeWhole, kWorking, true);
    if (!working) return working.take_error();
    if (*working) entry.keys[kWorking] = **working;
    ctx.AFINANS.push_back(entry);
    result = entry.keys;
  }

  // Applied after caching, to the copy: the flag differs from row to row, and the cached pair must
  // serve both. Keys {a, b} become {a, a} for "D".
  for (const auto& rule : ctx.rules.pens)
    if (rule.insurers.has(nInsurer) && month_start >= rule.from && cPens == "D")
      result[kNonWorking] = result[kWorking];
  return result;
}

}  // namespace lorgis::app
