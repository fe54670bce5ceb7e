// The form dispatcher MAKEDOC: the run's state completed from the choices
// and the form handed to its registered builder.
#include "forms/road/form_dispatch.h"

#include <map>

#include "app/lookup_fields.h"
#include "reports/report_tables_guard.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {
namespace {

// The map is built on the first call, so a builder can be registered while other files' globals
// are still being initialised. std::less<> lets form_builder search by string_view without
// building a string.
std::map<std::string, FormBuilder, std::less<>>& builders() {
  static std::map<std::string, FormBuilder, std::less<>> registry;
  return registry;
}

bool from_2010(const ReportRun& run, const ReportChoices&) { return run.year() >= 2010; }
bool before_2010(const ReportRun& run, const ReportChoices& c) { return !from_2010(run, c); }

// The per-capita МО choice means nothing before 2013 and for the kinds
// of care that have no per-capita financing.
void per_capita_mo_of_forms_4_6(const ReportRun& run, ReportChoices& c) {
  if (run.year() < 2013 || c.VID == 2 || c.VID == 3) c.VIDMO = -1;
}
void per_capita_mo_of_form_10(const ReportRun& run, ReportChoices& c) {
  // Unlike forms 4 and 6, which name the kinds that lose the choice, this names the two that keep
  // it: from 2013 on, VID 1 and 4 keep VIDMO and any other VID gets -1.
  if (run.year() < 2013 || (c.VID != 1 && c.VID != 4)) c.VIDMO = -1;
}

// Year and two-digit month have a fixed width, so comparing the strings compares the dates:
// "202009" < "202010".
std::string period_of(const app::AppSettings& s, int month) { return s.CSETYEAR + xbase::strzero(month, 2); }

}  // namespace

const std::vector<FormDispatch>& form_dispatch_table() {
  // MAKEDOC takes the first line whose form and condition match. The two lines of form 6, and the
  // two of form 7, have opposite conditions, so their order does not matter.
  static const std::vector<FormDispatch> table = {
      {1, {}, kAverageCost, {}},
      {2, {}, kAverageCost, {}},
      {4, {}, "SVOD4", per_capita_mo_of_forms_4_6},
      {6, [](const ReportRun&, const ReportChoices& c) { return c.VIDEXT == 0; }, "SVOD6",
       per_capita_mo_of_forms_4_6},
      {6, [](const ReportRun&, const ReportChoices& c) { return c.VIDEXT != 0; }, "SVOD6EXT", {}},
      {7, before_2010, "SVOD7", {}},
      {7, from_2010, "SVOD7_2010", {}},
      {8, {}, "SVOD8", {}},
      {9, {}, "SVOD9", {}},
      {10, {}, "SVOD10", per_capita_mo_of_form_10},
      {11, {}, "SVOD11", {}},
      {12, {}, "SVOD12", {}},
  };
  return table;
}

void register_form_builder(std::string name, FormBuilder builder) {
  builders().insert_or_assign(std::move(name), std::move(builder));
}

const FormBuilder* form_builder(std::string_view name) {
  auto it = builders().find(name);
  // A registered but empty function counts as not registered; calling it would throw.
  return it == builders().end() || !it->second ? nullptr : &it->second;
}

void quarter_months(int quarter, int& first, int& last) {
  if (quarter < 1 || quarter > 4) return;
  first = quarter * 3 - 2;
  last = quarter * 3;
}

void complete_context(ReportContext& r, const app::AppSettings& s, int form, const ReportChoices& c,
                      int highlighted_parent) {
  // The months must be set before the population slots, because the choice of NPOP1 and NPOP2
  // below compares NBEG and NEND.
  quarter_months(c.KVART, r.NBEG, r.NEND);
  r.LTER = highlighted_parent == 0 && c.TYP == 1;
  if (form >= 7) return;
  const std::string kStatusEnd = "202010";
  for (int m = 1; m <= 12; ++m) {
    const std::string p = period_of(s, m);
    auto& slots = r.APOP[static_cast<std::size_t>(m - 1)];
    // The status period includes its first month and excludes its end: in 2020 September can still
    // be inside, October is not. Outside it both slots are on for VIDPOP 3 and off for 1 or 2.
    if (s.CBEGSTATUS <= p && p < kStatusEnd) {
      slots[0] = c.VIDPOP == 1 || c.VIDPOP == 3;
      slots[1] = c.VIDPOP == 2 || c.VIDPOP == 3;
    } else {
      slots[0] = slots[1] = c.VIDPOP == 3;
    }
  }
  if (period_of(s, r.NEND) < s.CBEGSTATUS || period_of(s, r.NBEG) >= kStatusEnd) {
    r.NPOP1 = r.NPOP2 = 2;
  } else if (c.VIDPOP == 3) {
    r.NPOP1 = 1;
    r.NPOP2 = 2;
  } else {
    // VIDPOP 1 or 2 serves directly as the slot number; slot n is APOP[month - 1][n - 1].
    r.NPOP1 = r.NPOP2 = c.VIDPOP;
  }
  const int financing = c.VIDFIN;
  // The financing code is captured by value because the filter is called after this function has
  // returned.
  r.LFIN = [financing](const std::string& smofin) {
    const bool unidentified = xbase::alltrim(smofin) == "-1";
    return financing == 3 || (financing == 1 && !unidentified) || (financing == 2 && unidentified);
  };
}

Status MAKEDOC(ReportRun& run, int nForm, const ReportChoices& choices) {
  reports::ReportTablesGuard guard(run.ws);
  run.list = {guard.scope_top("LPU"), guard.scope_bottom("LPU"), guard.filter("LPU")};
  int parent = 0;
  if (storage::WorkArea* lpu = run.ws.find("LPU"); lpu != nullptr && !lpu->eof())
    parent = app::field_num(*lpu, "NPPPREV");
  ReportContext& r = run.report;
  complete_context(r, run.settings, nForm, choices, parent);
  Status result;
  for (const FormDispatch& d : form_dispatch_table()) {
    if (d.form != nForm || (d.applies && !d.applies(run, choices))) continue;
    const FormBuilder* builder = form_builder(d.builder);
    if (builder == nullptr) break;  // not registered: the form does nothing
    // The adjustment works on a copy, so the caller's choices, which the dialog later saves, keep
    // their VIDMO.
    ReportChoices passed = choices;
    run.form = nForm;
    if (d.adjust) d.adjust(run, passed);
    result = (*builder)(run, passed);
    break;
  }
  // The members of the dispatcher live only while it runs.
  r.APOP = {};
  // The values return to the defaults of ReportContext. LFIN becomes a filter that accepts
  // everything, not an empty function, so it can still be called.
  r.NPOP1 = r.NPOP2 = 2;
  r.NSMOFIN.clear();
  r.LFIN = [](const std::string&) { return true; };
  run.list = {};
  // The tables are restored even when the builder failed; its error then wins over that of the
  // restoring.
  Status restored = guard.restore();
  return result.ok() ? restored : result;
}

}  // namespace lorgis::forms
