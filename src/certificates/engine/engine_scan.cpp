// The scan rules of the certificate engine: which statement rows are used,
// their sign, side and other МО.
#include "certificates/engine/engine.h"
#include "certificates/engine/statement_values.h"
#include "import/statement_rows.h"

namespace lorgis::certificates {

namespace {

// Decides for one statement row whether a scan takes it, and with what sign, side and other МО.
// scan_row_used applies the pass, attachment and care-source exclusions first, then the volume
// rule, and asks resubmitted_row_used last about rows with pr_nov 2. Sign, side and other МО do
// not repeat these tests, so they have meaning only for a row already accepted. Nothing is kept
// between calls.
bool over_base_row(const StatementValues& r) { return r.over_base != 0 && r.detail != 3; }
bool high_tech_row(const StatementValues& r) { return r.hmp_id != 0 && r.detail == 0; }

bool care_source_keeps(int filter, const StatementValues& r) {
  switch (filter) {
    case 1: return !high_tech_row(r) && !over_base_row(r) && r.fin_src == 0;
    case 2: return high_tech_row(r);
    case 3: return over_base_row(r) || r.date_tar_d;
    case 4: return !over_base_row(r);
    case 5: return r.hmp_id == 0 && r.over_base == 0;
    case 6: return r.fin_src == 1;
    case 7: return r.hmp_id != 0 && r.fin_src != 2;
    case 8: return r.hmp_id != 0 && r.fin_src == 2;
    case 9: return r.fin_src == 2;
    default: return true;
  }
}

// Before 2015 vidtar is ignored and the programme's number serves instead: kTp gives 1 and kPm 2,
// but kOkf gives 6, not its own 3.
int tariff_kind(const ScanState& s) {
  const EngineCall& c = *s.call;
  if (s.year >= 2015) return c.vidtar;
  return c.programme == Programme::kOkf ? 6 : static_cast<int>(c.programme);
}

}  // namespace

bool resubmitted_row_used(const ScanState& s, const StatementValues& r) {
  const EngineCall& c = *s.call;
  if (s.attachment == 2 && s.year < 2021) return true;
  // With vidmz 1 and the rule off, in a report starting at month 4, a row of month 3 passes and
  // scan_sign makes it -1; a row of month 4 is dropped.
  if (r.over_mz == 0 && (c.vidmz == 0 || (c.vidmz == 2 && c.resubmitted_rule) ||
                         (c.vidmz == 1 && !c.resubmitted_rule && r.month != s.nbeg)))
    return true;
  return r.over_mz == 1 && s.nbeg == s.nend && c.resubmitted_rule;
}

bool scan_row_used(const ScanState& s, const StatementValues& r, const std::function<bool(int mo)>& attach_holder,
                   bool& volume, bool& treated) {
  const EngineCall& c = *s.call;
  volume = treated = false;
  if (s.attachment == 2 && r.over_mz == 1 && s.year >= 2017 && s.year <= 2020) return false;
  if ((c.pass == 1) != r.date_lech.empty()) return false;
  if (c.vidatt == 3 && attach_holder(r.attach)) return false;
  if (c.vidatt == 4 && (!attach_holder(r.attach) || r.attach == s.mo)) return false;
  if ((c.kind == 1 || c.kind == 2) && c.filter != 0 && !care_source_keeps(c.filter, r)) return false;
  // Passing care_source_keeps is not enough: filter 3 lets over-base rows through, yet they still
  // need extra financing and a vidstac other than 1 and 4.
  if ((r.fin_src == 3 || over_base_row(r)) && !(c.extra_financing && c.vidstac != 1 && c.vidstac != 4)) return false;
  // With the rule on (the default) re-submitted volumes are not counted
  // over the plan; the user's "Да" to counting them turns it off.
  const import::VolumeCount vt =
      import::FCOUNT_VOL(c.kind, tariff_kind(s), static_cast<import::VolumeChoice>(c.vidmz), r.over_mz, r.place,
                         r.purpose, r.pr_nov, c.resubmitted_rule);
  volume = vt.volume;
  treated = vt.treated;
  // A reference scan also accepts rows that count as neither volume nor treated, so a true result
  // can come with both flags false.
  if (!volume && !treated && !(s.reference && r.over_mz != 3)) return false;
  return r.pr_nov != 2 || resubmitted_row_used(s, r);
}

int scan_sign(const ScanState& s, const StatementValues& r) {
  const EngineCall& c = *s.call;
  return c.vidmz == 1 && r.pr_nov == 2 && !c.resubmitted_rule && r.month != s.nbeg ? -1 : 1;
}

int scan_side(const ScanState& s, const StatementValues& r) {
  const EngineCall& c = *s.call;
  // Before 2013 the side depends on the row's own МО numbers; later it is the same for the whole
  // attachment pass.
  if (s.year < 2013)
    return s.fund_holder && ((c.vidatt == 1 && r.attach == s.mo) || (c.vidatt == 2 && r.npplpu == s.mo)) ? 1 : 2;
  return c.vidatt == 2 && s.attachment == 1 ? 1 : 2;
}

int scan_other_mo(const ScanState& s, const StatementValues& r, int side) {
  const EngineCall& c = *s.call;
  if (!c.subrows || side != 2) return 0;
  if (c.vidatt == 2) return r.npplpu;
  if (c.vidatt == 4) return r.attach;
  return 0;
}

}  // namespace lorgis::certificates
