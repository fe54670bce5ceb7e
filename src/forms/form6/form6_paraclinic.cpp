// Form 6 of paraclinic care: the values of a PAR slot, its own filters and
// the settlements a territory serves.
#include "forms/form6/form6_paraclinic.h"

#include <algorithm>
#include <map>

#include "app/financing_key.h"
#include "app/insurers.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"
#include "forms/form6/form6_rows.h"
#include "forms/rows/statement_slots.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

using S = std::string;

// Counts and units are held in hundredths like money, so 1.5 units become 150.
Cents hundredths(double v) { return xbase::to_kopecks(v); }

// The settlement code as PAR is searched by it: the home region's own
// special code whole, every other code by its first eight characters.
S settlement_key(const S& code, const S& home_region) {
  // Keys are padded to 11 characters, the width at which PPARTERLPU compares them with CODCITY.
  // "12345678901" becomes "12345678" and three blanks.
  const S whole = xbase::padr(code, 11);
  if (!home_region.empty() && xbase::rtrim(whole) == home_region + "000000002") return whole;
  return xbase::padr(xbase::left(code, 8), 11);
}

}  // namespace

// Purposes are compared as numbers, but the text is returned as the settings spell it, because
// PPARTERLPU compares it with PURPOSE as text. An empty result means the number does not fit two
// digits, for instance 100, and the gathering then returns no rows.
std::string paraclinic_purpose_code(const app::AppSettings& settings, int vidpar, bool mapped) {
  const int wanted = mapped && vidpar == 90 ? 30 : vidpar;
  if (settings.APLACE1.size() >= 3)
    for (const app::PlaceOfCare& place : settings.APLACE1[2])
      for (const S& purpose : place.purposes)
        if (static_cast<int>(xbase::val(purpose).value) == wanted) return purpose;
  // Not a purpose of the year's places: as the table stores a code.
  if (wanted < 0 || wanted > 99) return {};
  return wanted < 10 ? std::to_string(wanted) + " " : std::to_string(wanted);
}

bool paraclinic_directed_from(int vidlpu, int stacionar) {
  switch (vidlpu) {
    case 0: return stacionar == 0 || stacionar == 3;
    case 1: return stacionar == 1 || stacionar == 2;
    // Choices other than 0 and 1 take the row whatever STACIONAR holds; a value outside 0 to 3
    // passes only here.
    default: return true;
  }
}

// With choice 1, a row with OVER_MZ 0 passes if it is resubmitted and no_resubmission is false;
// with no_resubmission true, OVER_MZ itself must be 1.
bool paraclinic_volume_admits(int vidmz, int over_mz, bool resubmitted, bool no_resubmission) {
  if (vidmz == 2) return over_mz != 3;
  return over_mz == vidmz || (vidmz == 1 && resubmitted && !no_resubmission);
}

std::optional<ParaclinicSlot> paraclinic_slot(const SlotReader& r, int slot, int vidtar,
                                              std::optional<double> coefficient, int sign) {
  ParaclinicSlot p;
  p.count = hundredths(r.num(SlotValue::kVisit, slot)) * sign;
  // The count decides first: a slot with money but no count gives nothing, and its sums are not
  // read.
  if (p.count == 0) return std::nullopt;
  p.units = hundredths(r.num(SlotValue::kUetAll, slot)) * sign;
  if (vidtar == 2) {
    p.federal = r.kopecks(SlotValue::kSummaFf, slot);
    p.fund = r.kopecks(SlotValue::kSummaTf, slot);
  } else if (vidtar == 6) {
    // Programme 6 fills the indexed sum only; the plain sum stays 0.
    p.indexed = r.kopecks(SlotValue::kSumSngl, slot);
  } else {
    p.sum = r.kopecks(SlotValue::kSumma, slot);
    // The coefficient applies to the base sum alone; the additions below go unmultiplied to both
    // sums. A base of 10000 kopecks with 1.1 gives 11000 indexed; adding 500 makes the plain sum
    // 10500 and the indexed one 11500.
    p.indexed = coefficient ? xbase::to_kopecks(xbase::fround(xbase::from_kopecks(p.sum) * *coefficient, 2))
                            : r.kopecks(SlotValue::kSumK, slot);
    Cents more = 0;
    if (vidtar == 3 || vidtar == 5) more += r.kopecks(SlotValue::kSummaTf, slot);
    if (vidtar == 4 || vidtar == 5) more += r.kopecks(SlotValue::kSumSngl, slot);
    p.sum += more;
    p.indexed += more;
  }
  // Each sum is tested by itself, so amounts of opposite sign do not cancel into an empty slot.
  if (p.sum == 0 && p.indexed == 0 && p.federal == 0 && p.fund == 0) return std::nullopt;
  p.sum *= sign;
  p.indexed *= sign;
  p.federal *= sign;
  p.fund *= sign;
  return p;
}

// First collects the settlement keys from SPIMNS, then reads PAR by each key and month, adding the
// slots to one row per МО. A missing table gives an empty result, not an error.
Result<std::vector<Form6Row>> PPARTERLPU(SettlementGathering& g) {
  std::vector<Form6Row> rows;
  storage::WorkArea* par = g.run.ws.find("PAR");
  storage::WorkArea* spimns = g.run.ws.find("SPIMNS");
  storage::WorkArea* lpu = g.run.ws.find("LPU");
  if (par == nullptr || spimns == nullptr || lpu == nullptr) return rows;
  const ReportChoices& c = g.setup.c;
  const S purpose = paraclinic_purpose_code(g.run.settings, c.VIDPAR, false);
  if (purpose.empty()) return rows;

  // The settlements the territory serves, each searched once.
  std::vector<S> keys;
  {
    // The inner block ends this guard before PAR is read, so SPIMNS is released as soon as the
    // keys are known.
    app::PositionGuard guard(*spimns);
    LORGIS_TRY(spimns->set_order(2));
    LORGIS_TRY(spimns->seek_key(app::str_n(g.territory, 4)));
    // The seek's found flag goes with the first skip: the territory's
    // settlements are the rows from there while the code holds.
    const bool any = spimns->found();
    while (any && !spimns->eof() && app::field_num(*spimns, "NPPLPU") == g.territory) {
      const S key = settlement_key(app::field_text(*spimns, "KOD_KL"), g.run.settings.home_region);
      // Different settlement codes can shorten to the same key. Without this test the same PAR
      // rows would be read again and their sums doubled.
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
      LORGIS_TRY(spimns->skip(1));
    }
  }

  std::optional<app::InsurerTables> insurers;
  if (storage::WorkArea* smo = g.run.ws.find("SMO")) insurers.emplace(app::InsurerTables{*smo, g.run.ws.find("SMOHIST")});
  storage::WorkArea* fns = g.run.ws.find("FNS");
  // Keeps the answer of FINLPU, since many PAR rows share an МО and month and each would otherwise
  // repeat the lookup. It is filled only when VIDFIN is 1 and FNS is open.
  std::map<std::pair<int, int>, bool> financed;  // by МО and month
  ReportContext& r = g.run.report;
  S shown;

  // Taken before the order is changed, so that the order in use until now is the one put back at
  // the end.
  app::PositionGuard guard(*par);
  LORGIS_TRY(par->set_order(3));
  const SlotReader reader(*par);
  // Handles the row PAR stands on and must leave PAR there, because the loop below does the
  // skipping. A filtered row returns an ok status, so the scan goes on; only a failed lookup stops
  // it.
  auto take_row = [&](int month) -> Status {
    if (app::field_text(*par, "PURPOSE") != purpose) return ok_status();
    const int stacionar = app::field_num(*par, "STACIONAR");
    if (c.VIDLPU != 2 && stacionar != c.VIDLPU) return ok_status();
    if (!paraclinic_volume_admits(c.VIDMZ, app::field_num(*par, "OVER_MZ"), app::field_num(*par, "PR_NOV") == 2,
                                  g.no_resubmission))
      return ok_status();
    const int mo = app::field_num(*par, "NPPLPU");
    if (c.VIDFIN == 1 && fns != nullptr) {
      auto it = financed.find({mo, month});
      if (it == financed.end()) {
        auto f = app::FINLPU(*fns, g.setup.year, mo, month);
        if (!f) return f.take_error();
        it = financed.emplace(std::pair{mo, month}, *f).first;
      }
      if (!it->second) return ok_status();
    }
    auto ter = app::SEEKTER(*lpu, mo);
    if (!ter) return ter.take_error();
    // Progress is shown when the territory differs from that of the row before, not for each row.
    if (ter->first != shown && g.run.progress) g.run.progress(ter->first);
    shown = ter->first;
    for (int slot = std::max(r.NPOP1, kWorkingSlot); slot <= std::min(r.NPOP2, kPlainSlot); ++slot) {
      if (!r.APOP[static_cast<std::size_t>(month - 1)][static_cast<std::size_t>(slot - 1)]) continue;
      r.NSMOFIN = reader.smofin(slot);
      const int key_insurer = std::atoi(r.NSMOFIN.substr(0, 2).c_str());
      if (!r.LFIN(r.NSMOFIN) || (g.insurer != 0 && key_insurer != g.insurer)) continue;
      // No coefficient is passed, so the indexed sum starts from the stored SUM_K, and the sign is
      // 1.
      std::optional<ParaclinicSlot> v = paraclinic_slot(reader, slot, c.VIDTAR, std::nullopt, 1);
      if (!v) continue;
      v->stacionar = stacionar;
      v->rsrch_id = xbase::rtrim(app::field_text(*par, "RSRCH_ID"));
      // The МО alone identifies a row, so care given by one МО to several of the settlements adds
      // up in one line.
      auto row = std::find_if(rows.begin(), rows.end(), [&](const Form6Row& x) { return x.mo_code == mo; });
      if (row == rows.end()) {
        Form6Row made(g.value_columns);
        auto name = app::SEEKLPU(*lpu, mo);
        if (!name) return name.take_error();
        made.name = *name;
        made.territory = made.settlement = ter->first;
        made.settlement_code = xbase::str(ter->second, 4, 0);
        // Not split by insurer: the first slot's insurer and key stay.
        made.insurer_code = app::field_num(*par, "NPPSMO");
        if (insurers) {
          auto ins = app::SEEKSMO(*insurers, made.insurer_code, true);
          if (!ins) return ins.take_error();
          made.insurer = *ins;
        }
        made.financing_key = r.NSMOFIN;
        made.mo_code = mo;
        const Form6Group group = form6_group(false, c.VIDATT);
        made.group_code = group.code;
        made.group_label = group.label;
        rows.push_back(std::move(made));
        // push_back may reallocate the vector, so the iterator is taken anew from its end.
        row = rows.end() - 1;
      }
      forms::apply(*row, GETMASPAR(c.VIDPAR, c.VIDTAR, *v));
    }
    return ok_status();
  };
  for (const S& key : keys)
    for (int month = g.setup.nbeg; month <= g.setup.nend; ++month) {
      // The key is the 11-character settlement followed by the month in 2, and it needs PAR in
      // order 3. The inner loop compares the same two parts and stops at the first row outside
      // them.
      LORGIS_TRY(par->seek_key(key + app::str_n(month, 2)));
      if (!par->found()) continue;
      while (!par->eof() && app::field_text(*par, "CODCITY") == key && app::field_num(*par, "MONTH") == month) {
        LORGIS_TRY(take_row(month));
        LORGIS_TRY(par->skip(1));
      }
    }
  return rows;
}

}  // namespace lorgis::forms
