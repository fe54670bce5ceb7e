// Form 7: the contracts valid in the months of a report, and their texts.
#include <algorithm>

#include "app/financing_key.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"
#include "forms/form7_12/form7.h"
#include "text/cp866.h"

namespace lorgis::forms {

using app::str_n;

namespace {

// Reads the current row through a list of field names and targets; the first field that fails ends
// the reading, and no partly filled entry is returned.
Result<ContractEntry> read_contract(storage::WorkArea& fns) {
  ContractEntry e;
  struct Slot {
    const char* field;
    int* value;
  };
  const Slot slots[] = {{"NPPLPU", &e.mo},          {"SMOFIN", &e.smofin},      {"SMO", &e.smo},
                        {"STAC", &e.stac},          {"POP", &e.pop},            {"YEARBEG", &e.year_beg},
                        {"MONTHBEG", &e.month_beg}, {"YEAREND", &e.year_end},   {"MONTHEND", &e.month_end}};
  for (const Slot& s : slots) {
    auto v = app::read_int(fns, s.field);
    if (!v) return v.take_error();
    *s.value = *v;
  }
  return e;
}

// A contract valid all year is met once for each month of the query, twelve times for a full year,
// and must be listed once. The first copy stays, together with its end date.
void add_once(std::vector<ContractEntry>& out, const ContractEntry& e) {
  for (const ContractEntry& have : out)
    if (have.same_contract(e)) return;
  out.push_back(e);
}

}  // namespace

// The contracts of the МО are walked afresh for each month, and add_once drops the repeats. `out`
// is not cleared, so calls for several МО build one list.
Status gather_contracts(storage::WorkArea& FNS, int mo, const ContractQuery& q, std::vector<ContractEntry>& out) {
  app::PositionGuard guard(FNS, 2);
  LORGIS_TRY(guard.status());
  // The order is МО, then financing insurer, in widths 4 and 2. Without an insurer the key is only
  // the leading part and lands on the first contract of the МО.
  std::string key = str_n(mo, 4);
  if (q.smofin != 0) key += str_n(q.smofin, 2);
  for (int month = q.month_from; month <= q.month_to; ++month) {
    // The walk for the month before has left FNS past the group, so every month seeks anew.
    LORGIS_TRY(FNS.seek_key(key));
    for (bool more = FNS.found(); more && !FNS.eof();) {
      auto e = read_contract(FNS);
      if (!e) return e.take_error();
      // The order keeps the group together, so the first foreign row ends the walk. The insurer is
      // compared only when the query names one.
      if (e->mo != mo || (q.smofin != 0 && e->smofin != q.smofin)) break;
      if (e->smofin != 0) {
        // The check is given the table, not the entry, so it has to run while FNS still stands on
        // the row just read.
        auto covers = app::fns_covers(FNS, q.year, month);
        if (!covers) return covers.take_error();
        if (*covers) add_once(out, *e);
      }
      // Also reached for rows that were not taken, so the walk moves on past them.
      LORGIS_TRY(FNS.skip(1));
    }
  }
  return guard.restore();
}

namespace {

// A code outside 0 to 2 gives an empty label, and the contract is still listed.
std::string kind_label(int stac) {
  switch (stac) {
    case 0: return std::string("пол-ке"_cp);
    case 1: return std::string("стац-ру"_cp);
    case 2: return std::string("МО"_cp);
    default: return {};
  }
}

std::string population_label(int pop) {
  switch (pop) {
    case 0: return std::string("раб."_cp);
    case 1: return std::string("нераб."_cp);
    case 2: return std::string("все"_cp);
    default: return {};
  }
}

// The insurer of a contract: a group label for the group codes.
Result<std::string> insurer_text(ContractNaming& n, int code) {
  if (code >= n.settings.NLASTVIDSMP) {
    // Group codes run downwards from 100: code 100 gives slot 1, the first label, and 99 gives
    // slot 2. Code 101 gives 0, and larger codes wrap to a huge number; the range check refuses
    // both, and the text stays empty.
    const std::size_t slot = static_cast<std::size_t>(101 - code);
    if (slot >= 1 && slot <= n.settings.AVIDSMP.size()) return n.settings.AVIDSMP[slot - 1];
    return std::string();
  }
  return app::SEEKSMO(n.insurers, code, true);
}

}  // namespace

// Gives one text per entry in the same order; sorting is left to the caller. A single failed
// lookup fails the whole list.
Result<std::vector<ContractText>> contract_texts(ContractNaming& n, const std::vector<ContractEntry>& entries) {
  std::vector<ContractText> out;
  out.reserve(entries.size());
  for (const ContractEntry& e : entries) {
    ContractText t;
    // The codes are kept beside the names, because the sorts use the begin and population as
    // numbers and the headings compare МО and insurer by code.
    t.entry = e;
    auto ter = app::SEEKTER(n.LPU, e.mo);
    if (!ter) return ter.take_error();
    t.territory = ter->first;
    auto mo = app::SEEKLPU(n.LPU, e.mo);
    if (!mo) return mo.take_error();
    t.mo_name = std::string(xbase::rtrim(*mo));
    auto fin = app::SEEKSMO(n.insurers, e.smofin);
    if (!fin) return fin.take_error();
    t.smofin_name = std::move(*fin);
    auto smo = insurer_text(n, e.smo);
    if (!smo) return smo.take_error();
    t.smo_name = std::move(*smo);
    t.kind = kind_label(e.stac);
    t.population = population_label(e.pop);
    t.year_beg = str_n(e.year_beg, 4);
    t.month_beg = str_n(e.month_beg, 2);
    // An end counts as open only when year and month are both 0. The blanks have the widths of the
    // numbers they replace, 4 and 2.
    const bool open = e.year_end == 0 && e.month_end == 0;
    t.year_end = open ? xbase::space(4) : str_n(e.year_end, 4);
    t.month_end = open ? xbase::space(2) : str_n(e.month_end, 2);
    out.push_back(std::move(t));
  }
  return out;
}

// Lengths are counted in bytes, which equal printed positions in CP866. A longest name of 41 gives
// a name column of 41; when all names are shorter than 30, it stays at 30. An empty list leaves
// the insurer column at 0.
ContractWidths contract_widths(const std::vector<ContractText>& texts) {
  ContractWidths w;
  for (const ContractText& t : texts) {
    for (const std::string* s : {&t.territory, &t.mo_name, &t.smofin_name})
      w.name = std::max(w.name, static_cast<int>(s->size()));
    w.insurer = std::max(w.insurer, static_cast<int>(t.smo_name.size()));
  }
  return w;
}

// An empty list counts as one МО: all_of then never calls the test, so `front` is not reached.
bool one_mo(const std::vector<ContractText>& texts) {
  return std::all_of(texts.begin(), texts.end(),
                     [&](const ContractText& t) { return t.entry.mo == texts.front().entry.mo; });
}

}  // namespace lorgis::forms
