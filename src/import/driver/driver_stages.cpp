// built_stages(): the driver's stage table of the program, each stage wired to
// the part of the import that provides it.
#include "import/driver/driver_stages.h"

#include <map>
#include <memory>

#include "app/dictionary.h"
#include "app/financing_key.h"
#include "app/insurers.h"
#include "app/lookup_fields.h"
#include "app/reference_lookups.h"
#include "import/acceptance/acceptance.h"
#include "import/driver/driver.h"
#include "import/intake/intake.h"
#include "import/checks/care/licences.h"
#include "import/intake/intake_structure.h"
#include "import/kit/reference_data.h"
#include "import/money/case_totals.h"
#include "import/money/record_sums.h"
#include "import/checks/patient/removal_codes.h"
#include "import/driver/driver_names.h"
#include "import/statements/statement_aggregate.h"
#include "import/statements/statement_header.h"
#include "import/statements/statements.h"
#include "import/sums_lookups.h"
#include "platform/file.h"
#include "import/checks/care/visits.h"
#include "import/checks/dispensary/dispensary_cases.h"
#include "import/passes/whole_file.h"
#include "import/passes/whole_file_rows.h"
#include "platform/file.h"
#include "text/cp866.h"

namespace lorgis::import {

namespace {

ProtocolFile* error_file_of(DriverRun& run) { return run.error_file.is_open() ? &run.error_file : nullptr; }

std::vector<storage::FieldSpec> specs(const std::vector<app::StructRecord>& records) {
  return app::field_specs(records);
}

IntakeOptions intake_options(DriverRun& run) {
  IntakeOptions o;
  if (!run.replace) run.replace = std::make_shared<ReplaceInBackground>();
  o.replace = run.replace.get();
  if (!run.guid1_keys) run.guid1_keys = std::make_shared<storage::IndexKeys>();
  o.guid1_keys = run.guid1_keys.get();
  if (storage::WorkArea* morule = run.env.ws.find("MORULE"))
    if (auto rules = load_intake_rules(*morule); rules.ok()) o.rules = std::move(*rules);
  return o;
}

void tell(DriverRun& run, const std::string& text) {
  if (run.unattended())
    run.env.say("  " + text);
  else
    run.env.dialog.tell(std::string("Сообщение|"_cp) + text);
}

// The lookups of the record checks that seek shared tables: the ambulance
// attribute of an МО (LPU and its history) and the financing keys of the
// МО of the file (FNS, SMO, SMORULE; the run's cache AFINANS).
Status supply_lookups(DriverRun& run, ReferenceData& ref) {
  storage::Workspace& ws = run.env.ws;
  ref.ambulance_kind = [&ws](int mo, std::string_view yyyymm) -> Result<int> {
    storage::WorkArea* lpu = ws.find("LPU");
    if (!lpu) return make_error(ErrorKind::kNotFound, "reference table not open: LPU", "LPU", "open");
    app::MoTables t{*lpu, ws.find("LPUHIST"), ws.find("LVL")};
    return app::DEFSKOR_MP(t, mo, yyyymm);
  };
  ref.inclusion_window = [&ws](int mo, xbase::Date d) -> Result<std::pair<xbase::Date, xbase::Date>> {
    storage::WorkArea* lpu = ws.find("LPU");
    if (!lpu) return make_error(ErrorKind::kNotFound, "reference table not open: LPU", "LPU", "open");
    app::MoTables t{*lpu, ws.find("LPUHIST"), ws.find("LVL")};
    return app::DEFLPU_BE(t, mo, d);
  };
  ref.lpu_age = [&ws](int mo, std::string_view yyyymm) -> Result<int> {
    storage::WorkArea* lpu = ws.find("LPU");
    if (!lpu) return make_error(ErrorKind::kNotFound, "reference table not open: LPU", "LPU", "open");
    app::MoTables t{*lpu, ws.find("LPUHIST"), ws.find("LVL")};
    return app::DEFLPU_AGE(t, mo, yyyymm);
  };
  storage::WorkArea* fns = ws.find("FNS");
  storage::WorkArea* smo = ws.find("SMO");
  if (!fns || !smo) return ok_status();
  auto rules = std::make_shared<app::InsurerRules>(app::default_insurer_rules());
  if (storage::WorkArea* smorule = ws.find("SMORULE")) {
    auto loaded = app::load_insurer_rules(*smorule);
    if (!loaded) return loaded.take_error();
    *rules = std::move(*loaded);
  }
  // The keys depend only on the insurer and the population sign within one
  // import (the month, the МО and the contracts stay): each is found once.
  auto known = std::make_shared<std::map<std::pair<int, char>, std::array<std::string, 2>>>();
  ref.financing_keys = [&run, fns, smo, rules, known](int insurer, char pop) -> Result<std::array<std::string, 2>> {
    if (auto it = known->find({insurer, pop}); it != known->end()) return it->second;
    const std::string& ym = run.ctx.run.CYEARMONTH;
    const int year = std::stoi(ym.substr(0, 4)), month = std::stoi(ym.substr(4, 2));
    app::FinancingContext f{app::InsurerTables{*smo, run.env.ws.find("SMOHIST")}, *fns, year, *rules,
                            run.ctx.file.AFINANS};
    auto financed = app::FINLPU(*fns, year, run.ctx.run.mo, month);
    if (!financed) return financed.take_error();
    auto keys = app::GETFINANS(f, *financed, run.ctx.run.mo, month, insurer, 1, std::string(1, pop));
    if (keys) known->emplace(std::make_pair(insurer, pop), *keys);
    return keys;
  };
  return ok_status();
}

// The МО's permitted tariff codes, copied once before the loop.
bool copy_licences(DriverRun& run) {
  auto copy = PCRTLIC(run.env, *run.env.ws.find("LIC"), run.ctx.run.mo);
  if (!copy) {
    tell(run, copy.error().describe());
    return false;
  }
  run.licences = std::move(*copy);
  return true;
}

LoopEnd record_loop(DriverRun& run) {
  storage::Workspace& ws = run.env.ws;
  auto ref = load_reference_data(workspace_tables(ws), run.ctx.run.mo);
  if (ref.ok()) {
    ref->classifiers = &ws;
    ref->TLIC = run.licences;
    if (Status st = supply_lookups(run, *ref); !st.ok()) ref = st.error();
  }
  if (!ref.ok()) {
    tell(run, ref.error().message);
    return LoopEnd::kWriteFailed;
  }
  storage::WorkArea& src = *ws.find("SRC");
  RecordLoopFiles files{src, *ws.find("MEK"), run.lists[0], run.lists[1], run.lists[2]};
  // The loop reads every record: it takes the whole-file passes' rows as
  // it goes, which spares them a scan of the copy.
  const bool mode_one = run.ctx.run.import_mode && *run.ctx.run.import_mode == "1";
  RowsInLoop rows(src.table(), mode_one);
  files.passed = [&rows](RecordView& r) { rows.take(r); };
  auto done = run_record_loop(run.ctx, run.env, files, *ref);
  if (!done.ok()) {
    tell(run, done.error().describe());
    return LoopEnd::kWriteFailed;
  }
  if (done->end == LoopEnd::kDone) {
    auto last = src.table().record_count();
    if (last.ok()) run.loop_rows = rows.finish(*last);
  }
  run.dispensary_records = done->dispensary;
  run.other_mo_records = done->other_mo;
  return done->end;
}

// The whole-file passes over the working copy; the specialties they name
// are read once from DOC.
long whole_file_passes(DriverRun& run) {
  storage::Workspace& ws = run.env.ws;
  KeyedCopy doc;
  if (storage::WorkArea* d = ws.find("DOC")) {
    auto copy = KeyedCopy::build(*d, {"NPP", "NAME", "TYPED", "PARAM_EX"});
    if (!copy.ok()) {
      tell(run, copy.error().describe());
      return -1;
    }
    doc = std::move(*copy);
  }
  auto disp = load_dispensary_tables(ws);
  if (!disp.ok()) {
    tell(run, disp.error().describe());
    return -1;
  }
  PassArgs a{run.ctx, run.env, *ws.find("SRC"), *ws.find("MEK"), run.lists, doc};
  if (run.loop_rows) {
    a.give_rows(std::make_unique<WorkingRows>(std::move(*run.loop_rows)));
    run.loop_rows.reset();
  }
  return run_whole_file_passes(a, run.dispensary_records, *disp);
}

// The temporary index of a working copy on GUID1 (in CPATHTMP), the order
// every link between records seeks; the stays sort their own orders in
// memory (stay_orders.h). The copy is left in natural order. Keys gathered
// as the copy was written spare a walk over it.
bool index_on_guid1(DriverRun& run, std::string_view alias, std::string_view index, std::string title,
                    storage::IndexKeys* gathered = nullptr) {
  storage::WorkArea* wa = run.env.ws.find(alias);
  if (!wa) return false;
  auto last = wa->last_rec();
  run.env.dialog.progress_start(title, last.ok() ? static_cast<long>(*last) : 0);
  Status st = wa->clear_indexes();
  if (st.ok())
    st = wa->create_index(platform::path_in_folder(run.env.settings.CPATHTMP, index), "GUID1", false, gathered);
  if (st.ok()) st = wa->set_order(0);
  run.env.dialog.progress_end();
  if (!st.ok()) tell(run, st.error().describe());
  return st.ok();
}

std::string base_name(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// body(view) on the current record of SRC: through the view of the pass
// that walks SRC, else through one made for the call.
template <class Body>
auto on_src_record(DriverRun& run, Body body) {
  if (run.pass_view) return body(*run.pass_view);
  RecordView rec(*run.env.ws.find("SRC"));
  return body(rec);
}

// SRC: the pass's own work area while a pass walks it (found once for the
// pass, not per record).
storage::WorkArea* src_area(DriverRun& run) {
  return run.pass_view ? &run.pass_view->area() : run.env.ws.find("SRC");
}

std::optional<xbase::Date> next_visit(DriverRun& run) {
  return on_src_record(run, [&run](RecordView& rec) -> std::optional<xbase::Date> {
    // The GUID1 order of the working copy comes with its indexes; without
    // them only a record's own next visit is known.
    auto day = FVISIT_NXT(rec, run.ctx.run.NVID, rec.area().index_count() > 0 ? 1 : 0);
    if (!day.ok() || day->empty()) return std::nullopt;
    return *day;
  });
}

// FPRIEMDATA, which also moves the working file to the export folder
// (PWRHDR) as the replacement's last step. False (nothing changed,
// the user was told) when the month could not be replaced.
bool accept(DriverRun& run) {
  AcceptRequest request;
  request.working_file = run.working_file;
  request.accepted = run.ctx.counts.NOK;
  return FPRIEMDATA(run.env, run.ctx, request).ok();
}

int resubmission_kind(DriverRun& run, std::string_view treatment_month) {
  return on_src_record(run, [&](RecordView& rec) {
    return FPR_NOV(rec.n("PR_NOV"_f), rec.n("DEL_PREV"_f), treatment_month, run.ctx.run.CYEARMONTH);
  });
}

// The year table's fields, in their order: the open table's, else the
// dictionary entry's.
std::vector<storage::FieldSpec> year_table_fields(DriverRun& run, const char* alias) {
  if (storage::WorkArea* open = run.env.ws.find(alias)) return open->table().structure();
  return specs(run.year_structure);
}

std::shared_ptr<AggregateLookups> aggregate_lookups(DriverRun& run) {
  auto l = std::make_shared<AggregateLookups>();
  storage::Workspace& ws = run.env.ws;
  l->specialty = [&ws](int code) {
    SpecialtyInfo info;
    storage::WorkArea* doc = ws.find("DOC");
    if (doc == nullptr || !doc->set_order(1).ok() || !doc->seek_key(app::str_n(code, 4)).ok() || !doc->found())
      return info;
    info.found = true;
    info.tags = app::field_text(*doc, "PARAM_EX");
    info.typed = app::field_num(*doc, "TYPED");
    return info;
  };
  storage::WorkArea* smo = ws.find("SMO");
  l->insurer_name = [&ws, smo](int insurer) {
    if (smo == nullptr) return std::to_string(insurer);
    app::InsurerTables t{*smo, ws.find("SMOHIST")};
    auto name = app::SEEKSMO(t, insurer, true);
    return name.ok() ? *name : std::to_string(insurer);
  };
  storage::WorkArea* fns = ws.find("FNS");
  if (fns != nullptr && smo != nullptr) {
    auto rules = std::make_shared<app::InsurerRules>(app::default_insurer_rules());
    if (storage::WorkArea* smorule = ws.find("SMORULE"))
      if (auto loaded = app::load_insurer_rules(*smorule); loaded.ok()) *rules = std::move(*loaded);
    l->financing_keys = [&run, fns, smo, rules](int insurer, int kind, const std::string& pens) {
      const int year = std::atoi(run.env.settings.CSETYEAR.c_str()), month = run.env.settings.NSETMONTH;
      app::FinancingContext f{app::InsurerTables{*smo, run.env.ws.find("SMOHIST")}, *fns, year, *rules,
                              run.ctx.file.AFINANS};
      auto financed = app::FINLPU(*fns, year, run.ctx.run.mo, month);
      auto keys = financed.ok() ? app::GETFINANS(f, *financed, run.ctx.run.mo, month, insurer, kind, pens)
                                : Result<std::array<std::string, 2>>(financed.error());
      return keys.ok() ? *keys : std::array<std::string, 2>{"-1", "-1"};
    };
  }
  l->next_visit = [&run] { return next_visit(run); };
  l->resubmission_kind = [&run](std::string_view month) { return resubmission_kind(run, month); };
  return l;
}

bool create_aggregate(DriverRun& run) {
  const bool paraclinic = run.ctx.run.NVID == 3;
  auto fields = year_table_fields(run, paraclinic ? "PAR" : "VED");
  auto made = fields.empty() ? Result<std::unique_ptr<StatementAggregate>>(make_error(
                                   ErrorKind::kNotFound, "no structure of the year table", "LDAT", "create"))
                             : StatementAggregate::PCRLDAT(run.env.ws, run.env.settings.CPATHTMP, run.ctx.run.NVID,
                                                           std::move(fields));
  if (!made.ok()) {
    tell(run, made.error().describe());
    return false;
  }
  run.opened.emplace_back("LDAT");
  run.aggregate = std::move(*made);
  run.aggregate_lookups = aggregate_lookups(run);
  return true;
}

bool save_record(DriverRun& run) {
  if (!run.aggregate) return true;
  Status st = run.aggregate->PWRLDAT(*src_area(run), run.ctx, run.env.settings.NSETMONTH,
                                     *run.aggregate_lookups);
  if (!st.ok()) tell(run, st.error().describe());
  return st.ok();
}

// The sums pass of the file, made at the first record the pass sees.
SumsPass& sums_of(DriverRun& run) {
  if (!run.sums) run.sums = std::make_shared<SumsPass>(SumsPass::start(run.ctx.run.NVID, run.ctx.run.CYEARMONTH));
  return *run.sums;
}

// What the current record gives the sums of others (its dialysis service).
bool note_for_sums(DriverRun& run) {
  Status st = sums_of(run).note(*src_area(run));
  if (!st.ok()) tell(run, st.error().describe());
  return st.ok();
}

// The sums of the current record; the tables of the pass are read at its
// first record with sums.
bool record_sums(DriverRun& run) {
  storage::WorkArea* src = src_area(run);
  SumsPass& pass = sums_of(run);
  if (!pass.has_tables()) {
    SumsPassTables t;
    if (storage::WorkArea* doc = run.env.ws.find("DOC")) {
      auto dial = dialysis_specialties(*doc);
      if (!dial) {
        tell(run, dial.error().describe());
        return false;
      }
      t.dialysis_specialties = std::move(*dial);
    }
    if (storage::WorkArea* koef = run.env.ws.find("KOEF")) {
      auto groups = app::KoefGroups::build(*koef);
      if (!groups) {
        tell(run, groups.error().describe());
        return false;
      }
      t.KOEF = std::move(*groups);
    }
    pass.set_tables(std::move(t));
  }
  Status st = pass.PCALSUMSRC(*src);
  if (!st.ok()) tell(run, st.error().describe());
  return st.ok();
}

// The sums that wait for the whole walk.
bool finish_sums(DriverRun& run) {
  if (!run.sums) return true;
  Status st = run.sums->finish(*src_area(run));
  if (!st.ok()) tell(run, st.error().describe());
  return st.ok();
}

// The case totals leave out records removed by expert control in mode "1".
bool totals_drop_expert_removed(DriverRun& run) { return run.unattended() && run.mode() == "1"; }

void take_for_totals(DriverRun& run) {
  if (!run.totals_walk)
    run.totals_walk =
        std::make_shared<CaseTotalsWalk>(*src_area(run), run.ctx.run.NVID, totals_drop_expert_removed(run));
  on_src_record(run, [&](const RecordView& rec) { run.totals_walk->take(rec); });
}

Result<CaseTotals> work_out_totals(DriverRun& run) {
  if (!run.totals_walk)
    return CaseTotals::work_out(*run.env.ws.find("SRC"), run.ctx.run.NVID, totals_drop_expert_removed(run),
                                run.env.dialog);
  CaseTotalsWalk walk = std::move(*run.totals_walk);
  run.totals_walk.reset();
  // The records whose money the end of the pass wrote again.
  if (run.sums) LORGIS_TRY(walk.retake(run.sums->recomputed()));
  return CaseTotals::work_out(std::move(walk), run.env.dialog);
}

void totals_of_cases(DriverRun& run) {
  auto totals = work_out_totals(run);
  if (!totals) {
    tell(run, totals.error().describe());
    return;
  }
  run.totals = std::make_shared<CaseTotals>(std::move(*totals));
}

bool write_totals(DriverRun& run) {
  if (!run.totals) return true;
  Status st = run.totals->write_to_current(*src_area(run));
  if (!st.ok()) tell(run, st.error().describe());
  return st.ok();
}

bool write_rest_of_totals(DriverRun& run) {
  if (!run.totals) return true;
  Status st = run.totals->write_rest(*src_area(run));
  run.totals.reset();
  if (!st.ok()) tell(run, st.error().describe());
  return st.ok();
}

// Whether the МО has a per-capita ambulance tariff on the first day of the
// report month or the same day a month earlier. Without TARPF it has none.
bool per_capita_tariff(DriverRun& run) {
  storage::WorkArea* tarpf = run.env.ws.find("TARPF");
  if (!tarpf) return false;
  const xbase::Date first = run.ctx.run.first_day;
  for (xbase::Date day : {first, xbase::add_months(first, -1)}) {
    auto tariff = FSEEKTARPF(*tarpf, kTarpfAmbulance, run.ctx.run.mo, day);
    if (tariff.ok() && *tariff != 0) return true;
  }
  return false;
}

StatementNames statement_names(DriverRun& run) {
  StatementNames n;
  storage::Workspace& ws = run.env.ws;
  n.financing_name = [&run, &ws](const std::string& key) {
    storage::WorkArea* smo = ws.find("SMO");
    if (smo == nullptr) return key;
    app::InsurerTables t{*smo, ws.find("SMOHIST")};
    auto name = app::SEEKSMOFIN(t, run.env.settings, key);
    return name.ok() ? *name : key;
  };
  n.specialty_tags = [&ws](int code) -> std::optional<std::string> {
    storage::WorkArea* doc = ws.find("DOC");
    if (doc == nullptr || !doc->set_order(1).ok() || !doc->seek_key(app::str_n(code, 4)).ok() || !doc->found())
      return std::nullopt;
    return app::field_text(*doc, "PARAM_EX");
  };
  n.purpose_comment = [&ws](int place, const std::string& purpose) {
    storage::WorkArea* purp = ws.find("PURP");
    std::string p = purpose;
    p.resize(2, ' ');
    if (purp == nullptr || !purp->set_order(1).ok() || !purp->seek_key(app::str_n(place, 2) + p).ok() ||
        !purp->found())
      return std::string();
    return app::field_text(*purp, "COMMENT");
  };
  return n;
}

// The per-capita counts of the МО (PCNT of a type: 1 ambulance, 2
// fund-holder polyclinic) in the report month, by insurer.
std::vector<PerCapitaCount> per_capita_counts(DriverRun& run, storage::Workspace& ws, int type) {
  std::vector<PerCapitaCount> out;
  storage::WorkArea* pcnt = ws.find("PCNT");
  if (pcnt == nullptr) return out;
  const std::string& period = run.ctx.run.CYEARMONTH;
  auto rows = per_capita_rows(*pcnt, type, period, run.ctx.run.mo);
  if (!rows) return out;
  storage::WorkArea* smo = ws.find("SMO");
  for (const PerCapitaRow& r : *rows) {
    PerCapitaCount c;
    c.insurer = r.insurer;
    c.count = r.population(period);
    c.name = std::to_string(c.insurer);
    if (smo != nullptr) {
      app::InsurerTables t{*smo, ws.find("SMOHIST")};
      if (auto name = app::SEEKSMO(t, c.insurer); name.ok()) c.name = *name;
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<std::string> header_lines(DriverRun& run, int cls) {
  StatementHeaderInput h;
  h.LMTR = run.ctx.run.LMTR;
  h.LFILE_KORR = run.ctx.run.LFILE_KORR;
  h.kind_text = std::string(run.kind->text);
  if (storage::WorkArea* lpu = run.env.ws.find("LPU")) {
    h.mo_name = std::string(xbase::alltrim(app::field_text(*lpu, "NAME")));
    if (auto ter = app::SEEKTER(*lpu, run.ctx.run.mo); ter.ok()) h.territory = std::string(xbase::alltrim(ter->first));
  }
  h.month = run.env.settings.NSETMONTH;
  h.year = run.env.settings.CSETYEAR;
  if (storage::WorkArea* src = run.env.ws.find("SRC"))
    if (auto n = src->last_rec(); n.ok()) h.records = static_cast<long>(*n);
  h.other_mo = run.other_mo_records;
  h.counts = &run.ctx.counts;
  h.packet_kind = run.ctx.run.packet_kind;
  h.periods = run.ctx.file.periods;
  h.licence_texts = licence_finding_texts(run.ctx.file.licence_findings);
  for (std::size_t i = 0; i < 3; ++i) {
    h.lists[i].written = run.lists[i].written;
    const std::string& name = run.lists[i].name;
    const std::string& tmp = run.env.settings.CPATHTMP;
    const bool in_tmp = run.unattended() && !tmp.empty() && name.compare(0, tmp.size(), tmp) == 0;
    h.lists[i].name = in_tmp ? name.substr(tmp.size()) : name;
  }
  std::vector<std::string> lines = statement_header_lines(h, cls);
  if (run.ctx.run.NVID <= 2) app::PPRINTKOEF(lines, run.ctx.file.AKOEFF);
  return lines;
}

bool statement(DriverRun& run, int cls) {
  if (!run.aggregate) return run.ctx.counts.NOK > 0;
  if (Status written = run.aggregate->write_out(); !written.ok()) {
    tell(run, written.error().describe());
    return false;
  }
  auto file = statement_file_name(run.env.settings.CPATHTMP, *run.kind, run.ctx.run.mo, cls);
  if (!file.ok()) {
    tell(run, file.error().describe());
    return false;
  }
  StatementInput in;
  in.file = *file;
  in.header = header_lines(run, cls);
  in.statement_class = cls;
  in.nvid = run.ctx.run.NVID;
  in.period = run.ctx.run.CYEARMONTH;
  in.LTAR1_S = run.ctx.counts.LTAR1_S;
  in.LTAR2_S = run.ctx.counts.LTAR2_S;
  in.LSUM_DOP = run.ctx.counts.LSUM_DOP;
  in.names = statement_names(run);
  in.LMASTER = run.ctx.file.LMASTER;
  in.packet_kind = run.ctx.run.packet_kind;
  storage::Workspace& ws = run.env.ws;
  in.per_capita_tariff = [&run, &ws](int type) {
    storage::WorkArea* tarpf = ws.find("TARPF");
    if (tarpf == nullptr) return 0.0;
    auto tariff = FSEEKTARPF(*tarpf, type, run.ctx.run.mo, run.ctx.run.first_day);
    return tariff.ok() ? *tariff : 0.0;
  };
  in.per_capita_counts = [&run, &ws](int type) { return per_capita_counts(run, ws, type); };
  storage::WorkArea& ldat = run.aggregate->LDAT();
  Result<bool> built = in.nvid == 3 ? IMPPCLINIC(ldat, in) : in.nvid == 4 ? IMPSP(ldat, in) : IMPPOLSTAC(ldat, in);
  run.env.ws.select("SRC");
  if (!built.ok()) {
    tell(run, built.error().describe());
    return false;
  }
  if (!run.unattended() && run.view) {
    // What was typed while the statement was built is not for the viewer.
    run.env.dialog.discard_typed_keys();
    run.view(std::string("Протокол приема данных "_cp) + in.file, in.file, 2, "");
  }
  return *built;
}

}  // namespace

DriverStages built_stages() {
  DriverStages s;
  s.check_structure = [](DriverRun& run) {
    return CHECKSTRUCT(run.env, run.ctx, *run.env.ws.find("SRC"), specs(run.structure), error_file_of(run));
  };
  s.make_working_copy = [](DriverRun& run) {
    return FCRNATIVE(run.env, run.ctx, run.file, error_file_of(run), intake_options(run));
  };
  s.check_structure_x = [](DriverRun& run) {
    return CHSTRUCTX(run.env, run.ctx, run.xfile, *run.env.ws.find("XSRC"), specs(run.x_structure),
                     error_file_of(run));
  };
  s.make_working_copy_x = [](DriverRun& run) { return FCRNATX(run.env, run.ctx, run.xfile, error_file_of(run)); };
  s.index_x = [](DriverRun& run) {
    return index_on_guid1(run, "XSRC", "XSRC1.NTX", std::string("Индексирование файла "_cp) + base_name(run.xfile));
  };
  s.index_working_copy = [](DriverRun& run) {
    return index_on_guid1(run, "SRC", "SRC1.NTX", std::string("Индексирование файла"_cp), run.guid1_keys.get());
  };
  s.create_aggregate = create_aggregate;
  s.copy_licences = copy_licences;
  s.per_capita_tariff = per_capita_tariff;
  s.record_loop = record_loop;
  s.whole_file_passes = whole_file_passes;
  s.next_visit = next_visit;
  s.resubmission_kind = resubmission_kind;
  s.note_for_sums = note_for_sums;
  s.record_sums = record_sums;
  s.finish_sums = finish_sums;
  s.case_totals = totals_of_cases;
  s.take_for_totals = take_for_totals;
  s.write_totals = write_totals;
  s.write_rest_of_totals = write_rest_of_totals;
  s.save_record = save_record;
  s.statement = statement;
  s.accept = accept;
  return s;
}

}  // namespace lorgis::import
