// The insurer rules and their rows, and the insurer lookups: names, population
// attribute by date, take-over chains and the financing insurer's text.

#include "app/insurers.h"

#include <algorithm>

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

bool InsurerRules::in_chain(int code) const {
  return std::any_of(chain.begin(), chain.end(), [&](const Range& r) { return r.has(code); });
}

int InsurerRules::joined_with(int code) const {
  for (const Range& r : joined)
    if (r.from_code == code) return r.to_code;
  return 0;
}

InsurerRules default_insurer_rules() {
  InsurerRules r;
  r.chain = {{46, 51}};
  r.working = {{{42, 45}, 2011, 2017}};
  r.all_pop = {{{1, 1}, 2019, 9999}};
  r.pens = {{{42, 45}, xbase::Date::from_ymd(2011, 4, 1)}, {{1, 1}, xbase::Date::from_ymd(2011, 12, 1)}};
  r.joined = {{53, 57}, {57, 53}};
  return r;
}

std::vector<storage::FieldSpec> insurer_rule_fields() {
  return {{"RULE", 'C', 10, 0},    {"SMO_FROM", 'N', 3, 0}, {"SMO_TO", 'N', 3, 0},
          {"YEAR_FROM", 'N', 4, 0}, {"YEAR_TO", 'N', 4, 0},  {"DATE_FROM", 'D', 8, 0}};
}

Status write_insurer_rules(storage::DbfTable& t, const InsurerRules& rules) {
  auto row = [&](std::string_view rule, InsurerRules::Range r, int year_from, int year_to, xbase::Date from) -> Status {
    LORGIS_TRY(t.append());
    LORGIS_TRY(t.put("RULE", xbase::Value(rule)));
    LORGIS_TRY(t.put("SMO_FROM", xbase::Value(r.from_code)));
    LORGIS_TRY(t.put("SMO_TO", xbase::Value(r.to_code)));
    LORGIS_TRY(t.put("YEAR_FROM", xbase::Value(year_from)));
    LORGIS_TRY(t.put("YEAR_TO", xbase::Value(year_to)));
    LORGIS_TRY(t.put("DATE_FROM", xbase::Value(from)));
    return t.commit();
  };
  for (const auto& r : rules.chain) LORGIS_TRY(row("CHAIN", r, 0, 0, {}));
  for (const auto& r : rules.working) LORGIS_TRY(row("WORKING", r.insurers, r.year_from, r.year_to, {}));
  for (const auto& r : rules.all_pop) LORGIS_TRY(row("ALL_POP", r.insurers, r.year_from, r.year_to, {}));
  for (const auto& r : rules.pens) LORGIS_TRY(row("PENS", r.insurers, 0, 0, r.from));
  for (const auto& r : rules.joined) LORGIS_TRY(row("JOINED", r, 0, 0, {}));
  return ok_status();
}

Result<InsurerRules> load_insurer_rules(storage::WorkArea& smorule) {
  InsurerRules rules;
  PositionGuard guard(smorule);
  LORGIS_TRY(smorule.go_top());
  while (!smorule.eof()) {
    auto rule = read_text(smorule, "RULE");
    if (!rule) return rule.take_error();
    InsurerRules::Range r;
    auto from = read_int(smorule, "SMO_FROM");
    if (!from) return from.take_error();
    auto to = read_int(smorule, "SMO_TO");
    if (!to) return to.take_error();
    r = {*from, *to};
    auto year_from = read_int(smorule, "YEAR_FROM");
    if (!year_from) return year_from.take_error();
    auto year_to = read_int(smorule, "YEAR_TO");
    if (!year_to) return year_to.take_error();
    auto date_from = read_date(smorule, "DATE_FROM");
    if (!date_from) return date_from.take_error();
    std::string name = xbase::upper(xbase::alltrim(*rule));
    // An empty last year leaves the rule open.
    int last = *year_to == 0 ? 9999 : *year_to;
    if (name == "CHAIN") rules.chain.push_back(r);
    if (name == "WORKING") rules.working.push_back({r, *year_from, last});
    if (name == "ALL_POP") rules.all_pop.push_back({r, *year_from, last});
    if (name == "PENS") rules.pens.push_back({r, *date_from});
    if (name == "JOINED") rules.joined.push_back(r);
    LORGIS_TRY(smorule.skip());
  }
  LORGIS_TRY(guard.restore());
  return rules;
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
      for (const auto& r : rules.working)
        if (r.insurers.has(nRequestedInsurer) && y >= r.year_from && y <= r.year_to) result = 1;
    }
  }
  for (const auto& r : rules.all_pop)
    if (r.insurers.has(nRequestedInsurer) && dDate.year() >= r.year_from && dDate.year() <= r.year_to) result = 2;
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
    bool merged = rules.in_chain(current);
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
