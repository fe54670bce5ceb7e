// The certificate engine FSPRAVKA: scans the statement rows of one МО and
// month (one data pass) and returns the МО's certificate table, settled.
//
// Order of the work: the МО-number passes (an МО whose rows are also
// stored under a later number is read under both), per pass the fund-holder
// flag, the МО filter and the attachment passes, each scanning the places
// and purposes of the kind of care; then per side the sort of the financing
// rows and the settlement of the kind; finally, when asked, the contracts
// of one insurer are joined. The tables the engine reads keep their order
// and position: every order it changes is put back on every way out. It
// writes no table and shows nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/app_settings.h"
#include "certificates/engine/certificate_row.h"
#include "certificates/engine/certificate_rules.h"
#include "certificates/engine/engine_call.h"
#include "certificates/sums/per_capita.h"
#include "certificates/settlement/surcharge.h"
#include "platform/result.h"
#include "storage/workspace.h"
#include "xbase/strings.h"

namespace lorgis::certificates {

// What the engine reads besides the statements: the workspace with VED
// (and DOC by its relation), PAR, OTHER, PLANM, KOEFF, SUMSMO, PCNT, TARPF; the settings; the
// report's months; and the lookups of other subsystems, given as functions
// so that the forms pass the real ones (make_engine_env) and tests their
// own.
struct EngineEnv {
  EngineEnv(storage::Workspace& w, const app::AppSettings& s) : ws(w), settings(s) {}
  storage::Workspace& ws;
  const app::AppSettings& settings;
  // The named МО (MORULE; make_engine_env reads them, tests may set their own).
  CertificateRules rules = delivered_certificate_rules();
  int nbeg = 1, nend = 1;  // NBEG, NEND
  bool lident = false;     // LIDENT
  // DEFMASTER(МО, period, kind).
  std::function<bool(int mo, const std::string& period, int kind)> fund_holder;
  // FINLPU(МО, month).
  std::function<bool(int mo, int month)> financed;
  // SEEKSMOFIN(key), SEEKSMO(code), SEEKTERLPU(МО).
  FinancingNames financing_text;
  std::function<std::string(int code)> insurer_name;
  std::function<std::string(int mo)> mo_name;
  // AIDENT of the form: identification figures go there (none: not kept).
  CertTable* aident = nullptr;
  // Set by the calls when the per-capita tariffs 8, 9, 10 are used.
  PerCapitaViews per_capita_views;
  // The executors' methodology rows, kept over the whole report.
  MethodologyCache methodology_cache;
  // A progress line (an executor's methodology being computed); may be empty.
  std::function<void(std::string_view)> progress;
  // The expertise coefficient table of an МО month by place (element 0
  // place 1); none given: 1 everywhere.
  std::function<Result<std::vector<double>>(int mo, int kind, const std::string& period)> expertise_coefficients;
};

// Keeps the engine's identification figures (AIDENT) in `table` while it
// lives; the environment forgets the table when it ends, however the run
// of the unit ends.
class AidentScope {
 public:
  AidentScope(EngineEnv& env, CertTable& table) : env_(env) { env_.aident = &table; }
  ~AidentScope() { env_.aident = nullptr; }
  AidentScope(const AidentScope&) = delete;
  AidentScope& operator=(const AidentScope&) = delete;

 private:
  EngineEnv& env_;
};

// The engine call of one МО, month and data pass of a form (9 or 10) with
// the dialog's choices both forms share (VIDOTH, VIDATT, DOPLNOIDEN,
// ALLDOGSMO); the МО's name is trimmed.
template <class Choices>
EngineCall unit_call(const Choices& c, int form, int kind, int pass, int mo, std::string_view mo_name,
                     const std::string& territory, int month) {
  EngineCall call;
  call.kind = kind;
  call.vidoth = c.vidoth;
  call.pass = pass;
  call.mo = mo;
  call.mo_name = std::string(xbase::alltrim(mo_name));
  call.territory = territory;
  call.month = month;
  call.vidatt = c.vidatt;
  call.doplnoiden = c.doplnoiden;
  call.join_contracts = c.join_contracts;
  call.form = form;
  return call;
}

// FSPRAVKA for the programme ТП and kinds 1, 2 and 4. `table` is the
// table to fill ({} normally); `tmpl` the caller's template row (FMASNULL of
// the layout). An МО or month with nothing to pay gives both sides empty.
Result<CertTable> FSPRAVKA(EngineEnv& env, CertTable table, const EngineCall& call, const CertRow& tmpl);

// The walk of one attachment pass, exposed for the tests of its rules.
struct ScanState {
  const EngineCall* call = nullptr;
  std::string period;  // P
  int year = 0;
  int mo = 0;          // the number of this МО-number pass
  int attachment = 1;  // A
  bool fund_holder = false;  // F
  bool reference = false;    // X
  int nbeg = 1, nend = 1;
};

struct StatementValues;
// Whether a statement row passes the scan's rules (in their "first
// applicable" order); `attach_holder` answers DEFMASTER for the row's
// attachment МО. Sets V and T of the volume rule.
bool scan_row_used(const ScanState& s, const StatementValues& r, const std::function<bool(int mo)>& attach_holder,
                   bool& volume, bool& treated);
// The rule for re-submitted rows (PR_NOV 2).
bool resubmitted_row_used(const ScanState& s, const StatementValues& r);
// Sign S, side and the other МО of the executor sub-row (0 none).
int scan_sign(const ScanState& s, const StatementValues& r);
int scan_side(const ScanState& s, const StatementValues& r);
int scan_other_mo(const ScanState& s, const StatementValues& r, int side);

}  // namespace lorgis::certificates
