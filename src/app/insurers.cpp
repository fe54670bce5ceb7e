#include "app/insurers.h"

#include "app/dated_lookup.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/packed_text.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::app {

namespace {

// A take-over chain longer than this is a loop in the data.
constexpr int kMaxChain = 64;

}  // namespace

InsurerRules default_insurer_rules() {
  InsurerRules r;
  r.pens_rules = {{42, 45, xbase::Date::from_ymd(2011, 4, 1)}, {1, 1, xbase::Date::from_ymd(2011, 12, 1)}};
  return r;
}

Result<std::optional<SmoRow>> read_smo(storage::WorkArea& smo, int code) {
  LORGIS_TRY(smo.set_order(1));
  LORGIS_TRY(smo.seek_key(str_f(smo, "NPP", code)));
  if (!smo.found()) return std::optional<SmoRow>();
  SmoRow r;
  r.code = code;
  auto name = read_text(smo, "NAME");
  if (!name) return name.take_error();
  r.name = std::move(*name);
  auto end = read_date(smo, "DATE_END");
  if (!end) return end.take_error();
  r.date_end = *end;
  auto pop = read_int(smo, "PRIZN_POP");
  if (!pop) return pop.take_error();
  r.prizn_pop = *pop;
  auto old = read_bool(smo, "PRIZN_OLD");
  if (!old) return old.take_error();
  r.prizn_old = *old;
  auto assign = read_int(smo, "SMO_ASSIGN");
  if (!assign) return assign.take_error();
  r.smo_assign = *assign;
  auto end_assign = read_date(smo, "END_ASSIGN");
  if (!end_assign) return end_assign.take_error();
  r.end_assign = *end_assign;
  return std::optional<SmoRow>(std::move(r));
}

Result<std::string> SEEKSMO(InsurerTables& t, int nCode, bool lZeroUninsured) {
  if (nCode == 0 && lZeroUninsured) return std::string("Незастрахованные"_cp);
  PositionGuard guard(t.SMO);
  auto row = read_smo(t.SMO, nCode);
  if (!row) return row.take_error();
  if (!*row) return str_n(nCode, 2);
  return (*row)->name;
}

Result<int> SEEKSMOHIST(InsurerTables& t, const InsurerRules& rules, int nInsurer, xbase::Date dDate, int nDefault,
                        int nRequestedInsurer) {
  int result = nDefault;
  if (t.SMOHIST) {
    storage::WorkArea& h = *t.SMOHIST;
    PositionGuard guard(h, 1);
    LORGIS_TRY(guard.status());
    std::string code = str_f(h, "NPP", nInsurer);
    LORGIS_TRY(h.seek_key(code));
    if (h.found()) {
      auto hit = dated_lookup(h, code, dDate, {"DATE_BEG", "DATE_END", Window::kEndRequired});
      if (!hit) return hit.take_error();
      if (*hit) {
        auto pop = read_int(h, "PRIZN_POP");
        if (!pop) return pop.take_error();
        result = *pop;
      }
      int y = dDate.year();
      if (nRequestedInsurer >= rules.working_from && nRequestedInsurer <= rules.working_to &&
          y >= rules.working_year_from && y <= rules.working_year_to)
        result = 1;
    }
  }
  if (nRequestedInsurer == rules.all_insurer && dDate.year() >= rules.all_year_from) result = 2;
  return result;
}

Result<bool> FPRIZN_OLD(InsurerTables& t, const InsurerRules& rules, int nInsurer, xbase::Date dDate, int nPop,
                        int nRequestedInsurer) {
  std::optional<SmoRow> row;
  {
    PositionGuard guard(t.SMO);
    auto r = read_smo(t.SMO, nInsurer);
    if (!r) return r.take_error();
    row = std::move(*r);
  }
  if (!row || !ended_before(row->date_end, dDate)) return false;
  if (row->prizn_old) return true;
  if (dDate >= xbase::Date::from_ymd(2009, 3, 1)) {
    auto pop = SEEKSMOHIST(t, rules, nInsurer, dDate, row->prizn_pop, nRequestedInsurer);
    if (!pop) return pop.take_error();
    if (*pop != 2 && *pop != -1 && *pop != nPop) return true;
  }
  return false;
}

Result<int> FSMO_ASSIGN(InsurerTables& t, const InsurerRules& rules, int nInsurer, xbase::Date dDate) {
  PositionGuard guard(t.SMO);
  int current = nInsurer;
  for (int step = 0; step < kMaxChain; ++step) {
    auto r = read_smo(t.SMO, current);
    if (!r) return r.take_error();
    const auto& row = *r;
    if (!row || row->smo_assign == 0) break;
    bool merged = current >= rules.chain_from && current <= rules.chain_to;
    if (!(ended_before(row->date_end, dDate) || merged)) break;
    if (!(row->end_assign.empty() || row->end_assign > dDate)) break;
    current = row->smo_assign;
  }
  return current;
}

Result<std::string> SEEKSMOFIN(InsurerTables& t, const AppSettings& settings, std::string_view cKey) {
  std::string_view key = xbase::alltrim(cKey);
  if (key == "-1") return std::string("Неидентифицированные "_cp);
  auto parts = split_exact(key, "_");
  parts.resize(3);
  int fin = static_cast<int>(xbase::val(parts[0]).value);
  int pop = static_cast<int>(xbase::val(parts[1]).value);
  int third = static_cast<int>(xbase::val(parts[2]).value);
  auto name = SEEKSMO(t, fin);
  if (!name) return name.take_error();
  std::string out = std::move(*name);
  bool group = third >= settings.NLASTVIDSMP;
  if (pop == 2 && !group) return out;
  out += " (";
  if (pop == 0) out += "раб"_cp;
  if (pop == 1) out += "нераб"_cp;
  if (group) {
    out += ",СМП "_cp;
    std::size_t slot = static_cast<std::size_t>(101 - third);  // 1-based label number
    if (slot >= 1 && slot <= settings.AVIDSMP.size()) out += settings.AVIDSMP[slot - 1];
  }
  out += ")";
  return out;
}

}  // namespace lorgis::app
