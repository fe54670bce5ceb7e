// FSPRAVKA: the passes over an МО's statement rows, what each slot adds,
// and the settlement of the sides that follows.
#include "certificates/engine/engine.h"

#include <cstdlib>
#include <set>

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "certificates/sums/ambulance_sums.h"
#include "certificates/settlement/dental_over_plan.h"
#include "certificates/sums/expertise.h"
#include "certificates/engine/financing_order.h"
#include "certificates/settlement/hospital_settlement.h"
#include "certificates/sums/hospital_sums.h"
#include "certificates/sums/identification.h"
#include "certificates/settlement/methodology.h"
#include "certificates/sums/paraclinic_sums.h"
#include "certificates/sums/per_capita.h"
#include "certificates/settlement/polyclinic_settlement.h"
#include "certificates/sums/polyclinic_sums.h"
#include "certificates/sums/programme_sums.h"
#include "certificates/engine/statement_reader.h"
#include "certificates/engine/table_fields.h"
#include "certificates/engine/table_sum.h"
#include "certificates/sums/withheld_sums.h"
#include "import/sums_lookups.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace lorgis::certificates {

namespace {

// The state of one engine call.
struct Run {
  EngineEnv& env;
  const EngineCall& call;
  CertTable& table;
  CertRow tmpl;  // with the territory and the working slots
  std::string period;
  int year = 0;
  int period_no = 0;
  int decimals = 0;
  std::array<Fixed, 2> collector{};  // the hospital's sums of other patients, per side
  std::optional<CertSide> methodology;  // the МО's own methodology rows, computed once
};

std::string key_part(int v, int width) { return xbase::str(static_cast<double>(v), width, 0); }

// The distinct first letters of a place's purposes, in order.
std::string purpose_letters(const app::PlaceOfCare& place) {
  std::string letters;
  for (const std::string& p : place.purposes)
    if (!p.empty() && letters.find(p[0]) == std::string::npos) letters += p[0];
  return letters;
}

RouteFacts facts_of(const Run& run, const ScanState& s, const StatementValues& r, int slot, int side) {
  RouteFacts f{r, r.pop[static_cast<std::size_t>(slot - 1)], run.call, run.year, run.period_no, side, s.attachment,
               s.nbeg};
  f.reference = s.reference;
  f.population = slot;
  f.dial_tag = r.param_ex.find("DIAL") != std::string::npos;
  f.dialysis = r.detail == 3 || f.dial_tag;
  f.newborn = speciality_listed(r.nppdoctor, run.env.settings.CNOVOROGD);
  f.oncology = !f.newborn && speciality_listed(r.nppdoctor, run.env.settings.CONKOLOG);
  f.day_dialysis = day_dialysis_case(f);
  return f;
}

// The financing row (and the executor sub-row) of a slot.
RouteRows rows_for(Run& run, int side, const std::string& key, int other_mo) {
  CertTable& t = run.table;
  const std::size_t i = FADDVED(run.call.kind, t, side, key, run.tmpl, run.call.mo_name, run.env.financing_text);
  CertSide& rows = t.side(side);
  RouteRows out;
  out.row = &rows[i];
  out.total = &rows[0];
  if (run.call.kind == 2) out.volumes = &rows[1];
  out.collector = &run.collector[static_cast<std::size_t>(side - 1)];
  if (other_mo != 0) {
    const std::string name = run.env.mo_name ? run.env.mo_name(other_mo) : std::string();
    const std::size_t j = find_subrow(*out.row, other_mo, run.tmpl, name);
    CertRow& sub = out.row->subrows[j];
    sub.financing_text = out.row->financing_text;
    sub.key = out.row->key;
    out.subrow = &sub;
  }
  return out;
}

// Care of a patient identified later, treated in an earlier month of the
// period, also goes into AIDENT: the rows it goes to, none for other care.
std::optional<IdentRows> identification_rows(Run& run, const StatementValues& r, int side, int other) {
  const EngineCall& c = run.call;
  if (run.env.aident == nullptr) return std::nullopt;
  const IdentificationScope scope{run.env.lident, c.vidoth, c.pass, c.month, run.env.nbeg, run.env.settings.CSETYEAR};
  if (!identified_later(scope, r.date_lech)) return std::nullopt;
  const std::string other_name = other != 0 && run.env.mo_name ? run.env.mo_name(other) : std::string();
  return FADDIDENT(c.kind, *run.env.aident, side, other, run.tmpl, c.mo_name, other_name, run.env.financing_text);
}

void add_slot(Run& run, const ScanState& s, const StatementValues& r, int slot, bool volume, bool treated) {
  const int side = scan_side(s, r);
  const int sign = scan_sign(s, r);
  RouteFacts f = facts_of(run, s, r, slot, side);
  f.volume = volume;
  f.treated = treated;
  const std::string& key = f.pop.smofin;
  const int other = scan_other_mo(s, r, side);
  if (run.call.programme != Programme::kTp) {
    auto rows = [&] { return rows_for(run, side, key, other); };
    if (run.call.programme == Programme::kPm)
      route_modernisation(f, rows);
    else
      route_single_channel(f, rows);
    return;
  }
  switch (run.call.kind) {
    case 1: {
      auto t = polyclinic_terms(f, sign);
      if (!t || (!volume && !s.reference)) return;
      route_polyclinic(f, *t, rows_for(run, side, key, other));
      if (!volume) return;
      if (auto ident = identification_rows(run, r, side, other))
        add_polyclinic_identification(*ident, (*t)[Term::kM], (*t)[Term::kW], (*t)[Term::kUet], r.place);
      return;
    }
    case 2: {
      const Layout layout = hospital_layout(run.call.filter);
      std::optional<Terms> t = volume || treated ? hospital_terms(f, sign) : std::nullopt;
      std::optional<Terms> ref = hospital_reference_terms(f);
      if (!t && !ref) return;
      RouteRows rows = rows_for(run, side, key, other);
      if (t) route_hospital(layout, f, *t, rows);
      if (ref) route_hospital_reference(layout, *ref, rows);
      if (t && layout == Layout::kHospitalA)
        if (auto ident = identification_rows(run, r, side, other)) add_hospital_identification(*ident, f, *t);
      return;
    }
    case 4:
      if (!ambulance_row_read(r)) return;
      route_ambulance(f, sign, rows_for(run, side, key, other));
      return;
    default: return;
  }
}

Status scan_pass(Run& run, ScanState& s, storage::WorkArea& ved) {
  const EngineCall& c = run.call;
  const bool by_attach = c.vidatt == 2 && (run.year < 2013 || s.attachment == 2);
  app::PositionGuard guard(ved, by_attach ? 4 : 3);
  LORGIS_TRY(guard.status());
  StatementReader reader(ved, run.env.ws.find("DOC"));
  const auto& groups = run.env.settings.APLACE1;
  if (c.kind < 1 || static_cast<std::size_t>(c.kind) > groups.size()) return guard.restore();
  auto attach_holder = [&](int mo) { return run.env.fund_holder && run.env.fund_holder(mo, run.period, c.kind); };
  StatementValues row;
  for (const app::PlaceOfCare& place : groups[static_cast<std::size_t>(c.kind - 1)]) {
    for (char letter : purpose_letters(place)) {
      if (!programme_reads(c.programme, c.kind, place.code, letter)) continue;
      const std::string key = key_part(s.mo, 4) + key_part(c.month, 2) + key_part(place.code, 2) + letter;
      LORGIS_TRY(ved.seek_key(key, true));
      while (!ved.eof()) {
        reader.read(row);
        const int owner = by_attach ? row.attach : row.npplpu;
        if (owner != s.mo || row.month != c.month || row.place != place.code || row.purpose.empty() ||
            row.purpose[0] != letter)
          break;
        bool volume = false, treated = false;
        if (scan_row_used(s, row, attach_holder, volume, treated))
          for (int slot = 1; slot <= 2; ++slot) add_slot(run, s, row, slot, volume, treated);
        LORGIS_TRY(ved.skip(1));
      }
    }
  }
  return guard.restore();
}

// The per-capita payments of the pass's МО (from 2013, data pass 1).
Status per_capita(Run& run, const ScanState& s) {
  const EngineCall& c = run.call;
  if (run.year < 2013 || c.pass != 1 || c.vidmz == 1 || c.vidmz == 3) return ok_status();
  if (!(c.kind == 4 || (s.fund_holder && c.vidatt <= 2 && c.filter != 3))) return ok_status();
  storage::WorkArea* tarpf = run.env.ws.find("TARPF");
  const xbase::Date first_day = xbase::stod(run.period + "01");
  auto tariff = [&](int type) {
    if (!tarpf) return 0.0;
    auto t = import::FSEEKTARPF(*tarpf, type, s.mo, first_day);
    return t.ok() ? *t : 0.0;
  };
  PerCapitaCall p;
  p.kind = c.kind;
  p.period = run.period;
  p.mo = s.mo;
  p.mo_name = c.mo_name;
  p.vidatt = c.vidatt;
  p.vidtar = c.vidtar;
  p.nbeg = run.env.nbeg;
  p.nend = run.env.nend;
  p.extra_financing = c.extra_financing;
  return PFILLPD(run.env.ws.find("PCNT"), tariff, p, run.table, run.tmpl, run.env.financing_text,
                 run.env.per_capita_views);
}

// Q: whether PAR holds a row of the month referred by the МО (the
// combined report with attachment from 201505 until 2019).
bool referring_mo(Run& run, int mo) {
  const EngineCall& c = run.call;
  if (!c.paraclinic || run.period < "201505" || run.year >= 2020 || c.vid != 14 || c.vidatt != 2) return false;
  storage::WorkArea* par = run.env.ws.find("PAR");
  if (!par) return false;
  app::PositionGuard guard(*par, 2);
  if (!guard.status().ok() || !par->seek_key(key_part(mo, 4) + key_part(c.month, 2)).ok()) return false;
  return par->found();
}

// The paraclinic rows of PAR after a scanning attachment pass.
Status paraclinic_rows(Run& run, const ScanState& s) {
  ParaclinicCall p;
  static_cast<ScanState&>(p) = s;
  p.lident = run.env.lident;
  p.programme_mo = run.env.rules.programme_paraclinic(s.mo, run.period);
  auto attach_holder = [&](int m) { return run.env.fund_holder && run.env.fund_holder(m, run.period, run.call.kind); };
  return PSPRAVPAR(run.env.ws, p, run.table, run.tmpl, run.env.financing_text, attach_holder, run.env.mo_name);
}

Status number_pass(Run& run, int mo) {
  const EngineCall& c = run.call;
  ScanState s;
  s.call = &c;
  s.period = run.period;
  s.year = run.year;
  s.mo = mo;
  s.nbeg = run.env.nbeg;
  s.nend = run.env.nend;
  s.reference = (c.kind != 4 || run.year >= 2016) && c.vidmz == 0 &&
                ((c.vidtar == 1 && run.year >= 2014) || c.vidtar == 2 || c.vidtar == 4 || c.vidtar == 7);
  s.fund_holder = run.env.fund_holder && run.env.fund_holder(mo, run.period, c.kind);
  if ((c.vidmo == 1 && !s.fund_holder) || (c.vidmo == 2 && s.fund_holder)) return ok_status();
  LORGIS_TRY(per_capita(run, s));
  const bool financed = run.env.financed && run.env.financed(mo, c.month);
  if (!((financed && c.kind != 4) || (c.kind == 4 && run.year >= 2016))) return ok_status();
  storage::WorkArea* ved = run.env.ws.find("VED");
  const bool two = c.vidatt == 2 && run.year >= 2013;
  const bool referred = referring_mo(run, mo);
  for (int a = 1; a <= (two ? 2 : 1); ++a) {
    s.attachment = a;
    const bool scans = c.vidatt != 2 || s.fund_holder || referred || (run.year >= 2013 && c.vidmo != 2 && a == 1);
    if (!scans) continue;
    // The paraclinic kind takes nothing from the statements, only from PAR.
    if (ved && c.kind != 3) LORGIS_TRY(scan_pass(run, s, *ved));
    LORGIS_TRY(paraclinic_rows(run, s));
  }
  return ok_status();
}

// The record of a table found by its key, read by `read`; none when the
// table is not open or holds no such record. The table keeps its place.
template <typename Read>
auto read_record(Run& run, const char* alias, const std::string& key, Read read)
    -> std::optional<decltype(read(std::declval<storage::WorkArea&>()))> {
  storage::WorkArea* area = run.env.ws.find(alias);
  if (!area) return std::nullopt;
  app::PositionGuard guard(*area, 1);
  if (!guard.status().ok() || !area->seek_key(key).ok() || !area->found()) return std::nullopt;
  return read(*area);
}

std::string month_key(const Run& run) {
  return run.env.settings.CSETYEAR + key_part(run.call.mo, 4) + key_part(run.call.month, 2);
}

std::optional<OtherFinancing> other_financing(Run& run) {
  return read_record(run, "OTHER", month_key(run), [](storage::WorkArea& other) {
    OtherFinancing o;
    o.sum_mun = field_fixed(other, "SUM_MUN");
    o.sum_zdrav = field_fixed(other, "SUM_ZDRAV");
    o.sum_par = field_fixed(other, "SUM_PAR");
    return o;
  });
}

std::optional<MunicipalOrder> municipal_order(Run& run) {
  return read_record(run, "PLANM", month_key(run), [](storage::WorkArea& planm) {
    MunicipalOrder o;
    o.patients = field_fixed(planm, "VISSTACK");
    o.newborn = field_fixed(planm, "VISNOVORK");
    o.oncology = field_fixed(planm, "VISONKOLK");
    o.care_days = field_fixed(planm, "BED_CARE");
    o.reanimation_days = field_fixed(planm, "BED_REAN");
    o.day_hospital_days = field_fixed(planm, "BED_DNSTAC");
    return o;
  });
}

bool lowered_coefficient(Run& run) {
  const std::string key = key_part(run.call.mo, 4) + run.env.settings.CSETYEAR + key_part(run.call.month, 2);
  auto flag = read_record(run, "KOEFF", key, [](storage::WorkArea& koeff) {
    auto v = koeff.get("KOEFLOWS");
    return v.ok() && v->is_logical() && v->logical();
  });
  return flag.value_or(false);
}

// The МO's methodology rows for the surcharge: computed once per call when
// the МО is not a fund-holder (outside the months "200702".."200704" only
// in data pass 1); else none.
Result<const CertSide*> methodology_rows(Run& run, bool fund_holder) {
  if (!run.methodology) {
    run.methodology.emplace();
    const EngineCall& c = run.call;
    if (!fund_holder && (run.period < "200702" || (c.pass == 1 && run.period > "200704"))) {
      MethodologyEnv menv{run.env.ws, run.env.settings, run.env.rules, run.env.financed};
      auto rows = FMETODIKA(menv, 1, c.mo, c.mo_name, 9, c.month);
      if (!rows) return rows.take_error();
      *run.methodology = std::move(*rows);
    }
  }
  return &*run.methodology;
}

SurchargeCall surcharge_call(Run& run, int side_no) {
  const EngineCall& c = run.call;
  SurchargeCall s;
  s.period = run.period;
  s.side = side_no;
  s.vidatt = c.vidatt;
  s.pass = c.pass;
  s.month = c.month;
  s.begin_attach = run.env.settings.CBEGATTACH;
  s.end_attach = run.env.settings.CENDATTACH;
  EngineEnv& env = run.env;
  const std::string period = run.period;
  s.fund_holder = [&env, period](int mo) { return env.fund_holder && env.fund_holder(mo, period, 0); };
  s.methodology = [&env, month = c.month](int mo, std::string_view name) {
    MethodologyEnv menv{env.ws, env.settings, env.rules, env.financed};
    return FMETODIKA(menv, 1, mo, name, 9, month);
  };
  s.progress = env.progress;
  s.cache = &env.methodology_cache;
  return s;
}

// The dental deduction above the quarter's plan (polyclinic, before 2013).
Status dental_over_plan(Run& run, int side_no, bool fund_holder) {
  const EngineCall& c = run.call;
  if (run.year >= 2013 || c.kind != 1 || fund_holder || (c.vidatt != 1 && c.vidatt != 3) || c.pass != 1 ||
      c.vidmz == 1 || c.vidmz == 3)
    return ok_status();
  DentalOverPlanCall d;
  d.month = c.month;
  d.mo = c.mo;
  d.mo_name = c.mo_name;
  d.side = side_no;
  d.decimals = run.decimals;
  d.financed = run.env.financed;
  return SNQTOUET(run.env.ws, run.env.settings, d, run.table, run.tmpl, run.env.financing_text);
}

Status settle_side(Run& run, int side_no, bool fund_holder) {
  const EngineCall& c = run.call;
  LORGIS_TRY(dental_over_plan(run, side_no, fund_holder));
  CertSide& side = run.table.side(side_no);
  if (side.empty()) return ok_status();
  FSORTSMOFIN(side, first_financing_row(c.kind), run.year);
  if (c.kind == 4) {
    PSPRSKPOM(side);
  } else if (c.kind == 3) {
    PSPRPAR(side, run.year, c.filter);
  } else if (c.kind == 1) {
    PolyclinicSettlement in;
    in.period = run.period;
    in.decimals = run.decimals;
    in.pass = c.pass;
    in.vidmz = c.vidmz;
    in.vidatt = c.vidatt;
    in.fund_holder = fund_holder;
    in.side = side_no;
    in.mo = c.mo;
    in.doplnoiden = c.doplnoiden;
    in.other = other_financing(run);
    in.rules = &run.env.rules;
    Status surcharge = ok_status();
    in.surcharge = [&](CertSide& rows, const ReferenceRows& ref) {
      auto own = methodology_rows(run, fund_holder);
      if (!own) {
        surcharge = Status(own.error());
        return;
      }
      surcharge = PMETOD2013(rows, **own, ref.uninsured, surcharge_call(run, side_no));
    };
    settle_polyclinic(side, in);
    LORGIS_TRY(surcharge);
    if (run.env.aident != nullptr && !run.env.aident->side(side_no).empty())
      PFILLIDENT_polyclinic(run.env.aident->side(side_no), side_no, run.year);
  } else if (c.kind == 2) {
    HospitalSettlement in;
    in.period = run.period;
    in.decimals = run.decimals;
    in.filter = c.filter;
    in.pass = c.pass;
    in.vidmz = c.vidmz;
    in.fund_holder = fund_holder;
    in.side = side_no;
    in.order = municipal_order(run);
    in.lowered_coefficient = lowered_coefficient(run);
    in.collector = run.collector[static_cast<std::size_t>(side_no - 1)];
    settle_hospital(side, in);
    if (run.env.aident != nullptr && !run.env.aident->side(side_no).empty())
      PFILLIDENT_hospital(run.env.aident->side(side_no), run.year);
  }
  if (c.join_contracts && (c.kind == 1 || c.kind == 2))
    name_rows_by_insurer(side, first_financing_row(c.kind), run.env.insurer_name);
  return ok_status();
}

// The insurers' withheld sums, advances and debts (data pass 1 only).
Status withheld_sums(Run& run, bool fund_holder) {
  const EngineCall& c = run.call;
  storage::WorkArea* sumsmo = run.env.ws.find("SUMSMO");
  if (!sumsmo || c.pass != 1 || c.vidatt == 4 || c.vidmz == 1 || c.vidmz == 3 || c.vidtar == 8) return ok_status();
  WithheldSumsCall w;
  w.kind = c.kind;
  w.year = run.year;
  w.period = run.period;
  w.mo = c.mo;
  w.month = c.month;
  w.mo_name = c.mo_name;
  w.vidatt = c.vidatt;
  w.fund_holder = fund_holder;
  w.filter = c.filter;
  w.vid = c.vid;
  w.vidstac = c.vidstac;
  w.paraclinic = c.paraclinic;
  w.extra_financing = c.extra_financing;
  w.has_statements =
      read_record(run, "VED", key_part(c.mo, 4) + key_part(c.month, 2), [](storage::WorkArea&) { return true; })
          .has_value();
  return FILLSUMSMO(*sumsmo, w, run.table, run.tmpl, run.env.financing_text);
}

// The expertise register's withheld sums (side 2; data pass 1 inside the
// attachment window).
Status expertise(Run& run) {
  const EngineCall& c = run.call;
  const app::AppSettings& st = run.env.settings;
  if (c.pass != 1 || c.vidatt == 3 || (!st.CBEGATTACH.empty() && run.period < st.CBEGATTACH) ||
      (!st.CENDATTACH.empty() && run.period > st.CENDATTACH))
    return ok_status();
  ExpertiseCall e;
  e.kind = c.kind;
  e.year = run.year;
  e.month = c.month;
  e.mo = c.mo;
  e.mo_name = c.mo_name;
  e.vidatt = c.vidatt;
  e.end_attach = st.CENDATTACH;
  e.coefficients = run.env.expertise_coefficients;
  e.mo_name_of = run.env.mo_name;
  return FILLEXPERTIZ(run.env.ws, e, run.table, run.tmpl, run.env.financing_text);
}

}  // namespace

Result<CertTable> FSPRAVKA(EngineEnv& env, CertTable table, const EngineCall& call, const CertRow& tmpl) {
  Run run{env, call, table, tmpl, {}, 0, 0, 0, {}, {}};
  run.period = env.settings.CSETYEAR + key_part(call.month, 2);
  for (char& ch : run.period)
    if (ch == ' ') ch = '0';
  run.year = std::atoi(env.settings.CSETYEAR.c_str());
  run.period_no = run.year * 100 + call.month;
  run.decimals = run.year >= 2012 ? 2 : 0;
  run.tmpl.territory = call.territory;
  const bool working = call.programme == Programme::kTp &&
                       (call.kind == 1 || (call.kind == 2 && hospital_layout(call.filter) == Layout::kHospitalA));
  if (working) run.tmpl.add_working_slots();
  std::vector<int> numbers{call.mo};
  if (const int second = env.rules.second_number(env.rules.engine_numbers, call.mo, run.period)) numbers.push_back(second);
  for (int mo : numbers) LORGIS_TRY(number_pass(run, mo));
  bool fund_holder = env.fund_holder && env.fund_holder(call.mo, run.period, call.kind);
  if (call.programme == Programme::kPm) {
    ModernisationClosing m;
    m.kind = call.kind;
    m.period = run.period;
    m.year = run.year;
    m.mo = call.mo;
    m.month = call.month;
    m.mo_name = call.mo_name;
    m.pass = call.pass;
    m.vidatt = call.vidatt;
    m.vidmz = call.vidmz;
    m.decimals = run.decimals;
    m.fund_holder = fund_holder;
    LORGIS_TRY(PSPRMDR(env.ws.find("SUMSMOM"), m, table, run.tmpl, env.financing_text));
    if (call.join_contracts)
      for (CertSide& side : table.sides)
        if (!side.empty()) name_rows_by_insurer(side, first_financing_row(call.kind), env.insurer_name);
  } else if (call.programme == Programme::kOkf) {
    PSPROKF(table, call.kind);
  } else {
    LORGIS_TRY(withheld_sums(run, fund_holder));
    LORGIS_TRY(expertise(run));
    if (run.year >= 2013 && call.vidatt == 1) fund_holder = false;
    for (int side = 1; side <= 2; ++side) LORGIS_TRY(settle_side(run, side, fund_holder));
  }
  if (!call.join_contracts) return table;
  const int width = call.form == 9 ? tmpl.width() : run.tmpl.width();
  return join_contracts(call.kind, table, tmpl, width, call.vidatt, run.year);
}

}  // namespace lorgis::certificates
