// Report forms over a year of statements of a whole region: about a
// million statement rows of 300 МО in 20 territories, written straight
// into the year's statement table and indexed as the program indexes it.
// Ours runs the form for every territory (the whole list selected): form
// 12 and form 1 for the polyclinic, forms 4 and 6, form 10, the
// certificate engine.
//
//   <form>_vs_sqlite     the reference a user would choose: the same rows
//                        in SQLite (loaded and indexed on МО, month, place,
//                        insurer before the clock starts), the form's
//                        filters (the months, the places of the kind) and
//                        its sums as one GROUP BY by territory and the
//                        form's keys
//   <form>_vs_own_scan   for the record: a plain scan of the same rows
//                        through our own storage engine (the same seeks,
//                        the same fields read and summed, no layout)
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>

#include "app/app_settings.h"
#include "app/dictionary_tables.h"
#include "app/lookup_fields.h"
#include "certificates/engine/engine.h"
#include "certificates/form10/form10.h"
#include "certificates/engine/table_sum.h"
#include "forms/road/form_dispatch.h"
#include "forms/form7_12/forms_7_12.h"
#include "forms/road/report_entry.h"
#include "generator/dbf_stream.h"
#include "ratio.h"
#include "sqlite_ref.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/numbers.h"

namespace {

using namespace lorgis;
namespace fs = std::filesystem;

constexpr int kTerritories = 20;
constexpr int kMoPerTerritory = 15;
constexpr int kInsurers = 8;

struct PlaceRows {
  int place;
  std::vector<const char*> purposes;
  int doctors;
};
// Rows per МО and month: about 300.
const std::vector<PlaceRows>& place_rows() {
  static const std::vector<PlaceRows> rows = {
      {1, {"Л ", "П "}, 4}, {2, {"Л ", "П "}, 4}, {3, {"Л "}, 4}, {6, {"Д ", "Н "}, 2}, {7, {"У "}, 4},
      {5, {"К ", "Д "}, 2}, {9, {"К "}, 2},       {15, {"К "}, 2}, {4, {"Д "}, 2}};
  return rows;
}

int mo_code(int territory, int k) { return 100 * (territory + 1) + k + 1; }

std::vector<storage::FieldSpec> specs_of(const app::TableDef& t) {
  std::vector<storage::FieldSpec> out;
  for (const auto& f : t.fields) out.push_back({f.name, f.type, f.len, f.dec});
  return out;
}

const app::TableDef& table_def(const std::vector<app::TableDef>& defs, const std::string& name) {
  for (const auto& d : defs)
    if (d.name == name) return d;
  std::abort();
}

void must(const Status& s) {
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.error().describe().c_str());
    std::abort();
  }
}

// The region: LPU (territories and МО), VED of the year, FNS empty.
struct Region {
  std::string dir;
  std::uint32_t rows = 0;
  Region() {
    std::string tmpl = (fs::temp_directory_path() / "lorgis-bench-forms-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl + "/";
    auto defs = app::load_dictionary_source(LORGIS_SOURCE_DIR "/data/dictionary.txt");
    if (!defs.ok()) std::abort();
    write_lpu(table_def(*defs, "LPU"));
    write_ved(table_def(*defs, "VED"));
    write_empty(table_def(*defs, "FNS"), "FNS");
    write_empty(table_def(*defs, "SMO"), "SMO");
  }

  // The statement rows and the МО in SQLite, for the references; made at
  // the first use.
  bench::SqliteDb& sqlite() {
    if (db) return *db;
    db = std::make_unique<bench::SqliteDb>(dir + "ved.sqlite");
    auto load = [this](const std::string& name) {
      bench::PlainDbfReader dbf(dir + name + ".dbf");
      db->exec("CREATE TABLE " + name + "(" + bench::sqlite_columns(dbf.fields()) + ")");
      std::string insert = "INSERT INTO " + name + " VALUES(";
      for (std::size_t i = 0; i < dbf.fields().size(); ++i) insert += i ? ",?" : "?";
      db->exec("BEGIN");
      sqlite3_stmt* st = db->prepare(insert + ")");
      dbf.scan([&](std::string_view rec) {
        bench::bind_record(st, dbf.fields(), rec);
        if (sqlite3_step(st) != SQLITE_DONE) std::abort();
        sqlite3_reset(st);
      });
      sqlite3_finalize(st);
      db->exec("COMMIT");
      for (const auto& f : dbf.fields()) ved_types[f.name] = f.type;
    };
    load("VED");
    load("LPU");
    db->exec("CREATE INDEX ved1 ON VED(NPPLPU, MONTH, PLACE, NPPSMO)");
    db->exec("CREATE INDEX lpu1 ON LPU(NPP)");
    db->exec("ANALYZE");
    return *db;
  }
  std::unique_ptr<bench::SqliteDb> db;
  std::map<std::string, char> ved_types;
  ~Region() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void write_lpu(const app::TableDef& def) {
    auto w = generator::DbfStreamWriter::create(dir + "LPU.dbf", specs_of(def), xbase::Date::from_ymd(2024, 12, 31));
    if (!w.ok()) std::abort();
    auto& out = **w;
    auto row = [&](int code, int parent, const std::string& name) {
      out.begin_record();
      out.put_int(out.field("NPP"), code);
      out.put_int(out.field("NPPPREV"), parent);
      out.put_text(out.field("NAME"), name);
      must(out.end_record());
    };
    for (int t = 0; t < kTerritories; ++t) {
      row(t + 1, 0, std::string("Территория "_cp) + std::to_string(t + 1));
      for (int k = 0; k < kMoPerTerritory; ++k)
        row(mo_code(t, k), t + 1, std::string("МО "_cp) + std::to_string(mo_code(t, k)));
    }
    must(out.finish());
  }

  void write_ved(const app::TableDef& def) {
    auto w = generator::DbfStreamWriter::create(dir + "VED.dbf", specs_of(def), xbase::Date::from_ymd(2024, 12, 31));
    if (!w.ok()) std::abort();
    auto& out = **w;
    const auto* f_mo = out.field("NPPLPU");
    const auto* f_month = out.field("MONTH");
    const auto* f_place = out.field("PLACE");
    const auto* f_purpose = out.field("PURPOSE");
    const auto* f_smo = out.field("NPPSMO");
    const auto* f_doc = out.field("NPPDOCTOR");
    std::uint32_t n = 0;
    for (int t = 0; t < kTerritories; ++t)
      for (int k = 0; k < kMoPerTerritory; ++k)
        for (int month = 1; month <= 12; ++month)
          for (const PlaceRows& p : place_rows())
            for (const char* purpose : p.purposes)
              for (int smo = 1; smo <= kInsurers; ++smo)
                for (int doc = 1; doc <= p.doctors; ++doc) {
                  ++n;
                  out.begin_record();
                  out.put_int(f_mo, mo_code(t, k));
                  out.put_int(f_month, month);
                  out.put_int(f_place, p.place);
                  out.put_text(f_purpose, text::from_utf8(purpose));
                  out.put_int(f_smo, smo);
                  out.put_int(f_doc, doc);
                  const std::string key = xbase::str(smo % 4 + 1, 2, 0) + "_" + std::to_string(smo % 3) + "_" +
                                          xbase::str(smo, 3, 0);
                  out.put_text(out.field("SMOFIN"), smo == kInsurers ? std::string("-1") : key);
                  out.put_int(out.field("VISIT"), 1 + n % 7);
                  out.put_int(out.field("BED_STAT"), n % 5);
                  out.put_fixed(out.field("SUMMA"), n % 11 == 0 ? 0 : 10000 + n % 9000, 2);
                  out.put_fixed(out.field("SUM_K"), n % 11 == 0 ? 0 : 11000 + n % 9000, 2);
                  out.put_int(out.field("BED_DAY"), n % 4);
                  out.put_fixed(out.field("UET_ALL"), n % 300, 2);
                  out.put_text(out.field("SMOFIN1"), key);
                  out.put_int(out.field("VISIT1"), n % 3);
                  out.put_int(out.field("BED_STAT1"), n % 2);
                  out.put_fixed(out.field("SUMMA1"), n % 13 == 0 ? 0 : 5000 + n % 4000, 2);
                  out.put_fixed(out.field("SUM1_K"), n % 13 == 0 ? 0 : 5500 + n % 4000, 2);
                  must(out.end_record());
                }
    must(out.finish());
    rows = n;
  }

  void write_empty(const app::TableDef& def, const std::string& name) {
    auto w = generator::DbfStreamWriter::create(dir + name + ".dbf", specs_of(def), xbase::Date::from_ymd(2024, 12, 31));
    if (!w.ok()) std::abort();
    must((*w)->finish());
  }

  static Region& get() {
    static Region r;
    return r;
  }
};

// The tables opened as the program opens them, LPU on the first territory.
struct Opened {
  expr::MemvarTable memvars;
  storage::Workspace ws{&memvars};
  app::AppSettings settings = app::make_app_settings();
  storage::WorkArea* lpu = nullptr;
  storage::WorkArea* ved = nullptr;
  storage::WorkArea* fns = nullptr;
  explicit Opened(Region& r) {
    settings.CSETYEAR = "2024";
    settings.CPATHTMP = r.dir + "tmp/";
    settings.APLACE1.assign(4, {});
    for (const PlaceRows& p : place_rows()) {
      app::PlaceOfCare place;
      place.code = p.place;
      for (const char* s : p.purposes) place.purposes.push_back(text::from_utf8(s));
      const bool hospital = p.place == 5 || p.place == 9 || p.place == 15 || p.place == 4;
      settings.APLACE1[hospital ? 1 : 0].push_back(place);
    }
    lpu = open(r, "LPU", {"STR(NPP,4)", "STR(NPPPREV,4) + UPPER(NAME)"});
    ved = open(r, "VED", {"STR(NPPLPU,4) + STR(MONTH,2) + STR(PLACE,2) + STR(NPPSMO,2)"});
    fns = open(r, "FNS", {"STR(NPPLPU,4) + STR(SMO,3) + STR(STAC,1) + STR(POP,1)"});
    open(r, "SMO", {"STR(NPP,2)"});
    must(lpu->set_order(2));
    must(lpu->go_top());
  }
  storage::WorkArea* open(Region& r, const std::string& name, const std::vector<std::string>& keys) {
    auto a = ws.use(r.dir + name + ".dbf", name, storage::ShareMode::kShared);
    if (!a.ok()) std::abort();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::string ntx = r.dir + name + std::to_string(i + 1) + ".ntx";
      must(fs::exists(ntx) ? (*a)->add_index(ntx) : (*a)->create_index(ntx, keys[i]));
    }
    if (!keys.empty()) must((*a)->set_order(1));
    return *a;
  }
};

// The plain scan: per МО, month and place of the kind, the seek and the
// walk over its rows, the fields a form reads (`fields`) read and summed.
double plain_scan(Opened& o, std::size_t group, const std::vector<const char*>& fields) {
  storage::WorkArea& ved = *o.ved;
  auto slot = [&](const char* name) { return ved.table().field_slot(name); };
  const int f_mo = slot("NPPLPU"), f_month = slot("MONTH"), f_place = slot("PLACE");
  std::vector<int> slots;
  for (const char* f : fields) slots.push_back(slot(f));
  double total = 0;
  std::size_t keys = 0;
  for (int t = 0; t < kTerritories; ++t)
    for (int k = 0; k < kMoPerTerritory; ++k)
      for (int month = 1; month <= 12; ++month)
        for (const app::PlaceOfCare& p : o.settings.APLACE1[group]) {
          const int mo = mo_code(t, k);
          must(ved.seek_key(xbase::str(mo, 4, 0) + xbase::str(month, 2, 0) + xbase::str(p.code, 2, 0)));
          if (!ved.found()) continue;
          for (; !ved.eof(); must(ved.skip(1))) {
            if (ved.get(f_mo)->num() != mo || ved.get(f_month)->num() != month || ved.get(f_place)->num() != p.code)
              break;
            for (int f : slots) {
              auto v = ved.get(f);
              if (v->is_number()) total += v->num();
              else if (v->is_string()) keys += v->str().size();
            }
          }
        }
  return total + static_cast<double>(keys);
}

// The reference: the rows of the year of the places of the kind, summed
// by territory and the text fields the form reads (its keys), the numbers
// it reads summed.
double sqlite_sums(Opened& o, std::size_t group, const std::vector<const char*>& fields) {
  Region& r = Region::get();
  bench::SqliteDb& db = r.sqlite();
  std::string places, keys, sums;
  for (const app::PlaceOfCare& p : o.settings.APLACE1[group]) places += (places.empty() ? "" : ",") + std::to_string(p.code);
  // Numbers that sort rows into the form's lines rather than add up.
  static const std::set<std::string> kNumericKeys = {"DETAIL", "OBR_VIS", "DISP_TYP", "OVER_BASE",
                                                     "PR_NOV", "ATTACH",  "NPPSMO",   "MUT_FD"};
  for (const char* f : fields) {
    const bool sum = r.ved_types[f] == 'N' && !kNumericKeys.count(f);
    std::string& into = sum ? sums : keys;
    into += std::string(into.empty() ? "" : ", ") + (sum ? "SUM(v." + std::string(f) + ")" : "v." + std::string(f));
  }
  const std::string sql = "SELECT l.NPPPREV, " + keys + ", " + sums +
                          " FROM VED v JOIN LPU l ON l.NPP = v.NPPLPU WHERE v.MONTH BETWEEN 1 AND 12 AND v.PLACE IN (" +
                          places + ") GROUP BY l.NPPPREV, " + keys;
  sqlite3_stmt* q = db.prepare(sql);
  double total = 0;
  while (sqlite3_step(q) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(q); ++c) total += sqlite3_column_double(q, c);
  sqlite3_finalize(q);
  return total;
}

void sqlite_reference(benchmark::State& state, std::size_t group, const std::vector<const char*>& fields) {
  Region& r = Region::get();
  Opened o(r);
  (void)r.sqlite();
  for (auto _ : state) benchmark::DoNotOptimize(sqlite_sums(o, group, fields));
}

// The fields form 12 reads of a row: its purpose, and per population slot
// the financing key, the volume, the sum and the statistical bed-days.
const std::vector<const char*> kForm12Fields = {"PURPOSE", "SMOFIN1", "VISIT1", "SUMMA1", "BED_STAT1",
                                                "SMOFIN",  "VISIT",   "SUMMA",  "BED_STAT"};
// The fields form 1 reads: the treatment month and purpose, and per slot
// the financing key, visits, sum, bed-days and units.
const std::vector<const char*> kForm1Fields = {"DATE_LECH", "PURPOSE", "SMOFIN1", "VISIT1", "SUM1_K", "BED_DAY1",
                                               "UET_ALL1",  "SMOFIN",  "VISIT",   "SUM_K",  "BED_DAY", "UET_ALL"};

// Form 12 (polyclinic) for every territory of the region over the year:
// the leaves under the list, their volumes by key, the keys named, both
// views laid out and written, the files deleted.
void BM_Form12(benchmark::State& state) {
  Region& r = Region::get();
  Opened o(r);
  fs::create_directories(o.settings.CPATHTMP);
  forms::SinkServices services;
  services.folder = o.settings.CPATHTMP;
  services.menu = [](const std::vector<std::string>&) { return 0; };
  services.view = [](const std::string&, const std::string&, int) {};
  screen::RecordingDialog dialog;
  for (auto _ : state) {
    forms::ReportContext report;
    report.NBEG = 1;
    report.NEND = 12;
    report.LTER = true;
    forms::ReportSink sink(services);
    forms::ReportRun run(o.settings, o.ws, dialog, report, sink);
    must(forms::SVOD12(run, 0, 1, 1));
  }
  state.counters["rows"] = r.rows;
}
BENCHMARK(BM_Form12)->Unit(benchmark::kMillisecond);

void BM_PlainScanPolyclinic(benchmark::State& state) {
  Region& r = Region::get();
  Opened o(r);
  for (auto _ : state) benchmark::DoNotOptimize(plain_scan(o, 0, kForm12Fields));
}
BENCHMARK(BM_PlainScanPolyclinic)->Unit(benchmark::kMillisecond);
void BM_SqliteForm12(benchmark::State& state) { sqlite_reference(state, 0, kForm12Fields); }
BENCHMARK(BM_SqliteForm12)->Unit(benchmark::kMillisecond);

// Form 1 (polyclinic: visits, day hospital, dental) for every territory
// over the year, through the dispatcher as the dialog starts it.
void BM_Form1(benchmark::State& state) {
  Region& r = Region::get();
  Opened o(r);
  fs::create_directories(o.settings.CPATHTMP);
  forms::register_report_forms();
  forms::SinkServices services;
  services.folder = o.settings.CPATHTMP;
  services.menu = [](const std::vector<std::string>&) { return 0; };
  services.view = [](const std::string&, const std::string&, int) {};
  screen::RecordingDialog dialog;
  forms::ReportChoices c;
  c.TYP = 1;
  c.VID = 1;
  c.VIDFIN = 3;
  c.VIDPOP = 3;
  for (auto _ : state) {
    forms::ReportContext report;
    report.NBEG = 1;
    report.NEND = 12;
    forms::ReportSink sink(services);
    forms::ReportRun run(o.settings, o.ws, dialog, report, sink);
    must(forms::MAKEDOC(run, 1, c));
    benchmark::DoNotOptimize(report.ATEXT.size());
  }
}
BENCHMARK(BM_Form1)->Unit(benchmark::kMillisecond);

void BM_PlainScanForm1(benchmark::State& state) {
  Region& r = Region::get();
  Opened o(r);
  for (auto _ : state) benchmark::DoNotOptimize(plain_scan(o, 0, kForm1Fields));
}
BENCHMARK(BM_PlainScanForm1)->Unit(benchmark::kMillisecond);
void BM_SqliteForm1(benchmark::State& state) { sqlite_reference(state, 0, kForm1Fields); }
BENCHMARK(BM_SqliteForm1)->Unit(benchmark::kMillisecond);

// The fields form 4 reads of a row besides its naming: the kind of row and
// per slot the financing key, the counts and the sums.
const std::vector<const char*> kForm4Fields = {"PURPOSE", "DETAIL", "OBR_VIS", "DISP_TYP", "OVER_BASE", "PR_NOV",
                                               "SMOFIN1", "VISIT1", "BED_DAY1", "SUMMA1", "SUM1_K",
                                               "SMOFIN",  "VISIT",  "BED_DAY",  "SUMMA",  "SUM_K"};

// Form `form` (4 or 6) of kind `vid` for every territory over the year,
// through the dispatcher, its questions answered by default.
void run_form(benchmark::State& state, int form, int vid) {
  Region& r = Region::get();
  Opened o(r);
  fs::create_directories(o.settings.CPATHTMP);
  forms::register_report_forms();
  forms::SinkServices services;
  services.folder = o.settings.CPATHTMP;
  services.menu = [](const std::vector<std::string>&) { return 0; };
  services.view = [](const std::string&, const std::string&, int) {};
  screen::RecordingDialog dialog;
  forms::ReportChoices c;
  c.TYP = 1;
  c.VID = vid;
  c.VIDFIN = 3;
  c.VIDOTH = 3;
  c.FELD = 2;
  for (auto _ : state) {
    forms::ReportContext report;
    forms::ReportSink sink(services);
    forms::ReportRun run(o.settings, o.ws, dialog, report, sink);
    report.NBEG = 1;
    report.NEND = 12;
    must(forms::MAKEDOC(run, form, c));
  }
}
void BM_Form4Polyclinic(benchmark::State& state) { run_form(state, 4, 1); }
BENCHMARK(BM_Form4Polyclinic)->Unit(benchmark::kMillisecond);
void BM_Form4Hospital(benchmark::State& state) { run_form(state, 4, 2); }
BENCHMARK(BM_Form4Hospital)->Unit(benchmark::kMillisecond);

void scan(benchmark::State& state, std::size_t group, const std::vector<const char*>& fields) {
  Region& r = Region::get();
  Opened o(r);
  for (auto _ : state) benchmark::DoNotOptimize(plain_scan(o, group, fields));
}
void BM_PlainScanForm4Polyclinic(benchmark::State& state) { scan(state, 0, kForm4Fields); }
BENCHMARK(BM_PlainScanForm4Polyclinic)->Unit(benchmark::kMillisecond);
void BM_PlainScanForm4Hospital(benchmark::State& state) { scan(state, 1, kForm4Fields); }
BENCHMARK(BM_PlainScanForm4Hospital)->Unit(benchmark::kMillisecond);
void BM_SqliteForm4Polyclinic(benchmark::State& state) { sqlite_reference(state, 0, kForm4Fields); }
BENCHMARK(BM_SqliteForm4Polyclinic)->Unit(benchmark::kMillisecond);
void BM_SqliteForm4Hospital(benchmark::State& state) { sqlite_reference(state, 1, kForm4Fields); }
BENCHMARK(BM_SqliteForm4Hospital)->Unit(benchmark::kMillisecond);

// Form 6 for the polyclinic and the hospital, as form 4 is run; the
// reference reads the fields form 6 reads.
const std::vector<const char*> kForm6Fields = {
    "PURPOSE", "DETAIL", "OBR_VIS", "DISP_TYP", "OVER_BASE", "PR_NOV", "ATTACH", "NPPSMO", "MUT_FD",
    "SMOFIN1", "VISIT1",  "BED_DAY1", "SUMMA1", "SUM1_K",   "SMOFIN",  "VISIT",  "BED_DAY", "SUMMA", "SUM_K"};

void BM_Form6Polyclinic(benchmark::State& state) { run_form(state, 6, 1); }
BENCHMARK(BM_Form6Polyclinic)->Unit(benchmark::kMillisecond);
void BM_Form6Hospital(benchmark::State& state) { run_form(state, 6, 2); }
BENCHMARK(BM_Form6Hospital)->Unit(benchmark::kMillisecond);

void BM_PlainScanForm6Polyclinic(benchmark::State& state) { scan(state, 0, kForm6Fields); }
BENCHMARK(BM_PlainScanForm6Polyclinic)->Unit(benchmark::kMillisecond);
void BM_PlainScanForm6Hospital(benchmark::State& state) { scan(state, 1, kForm6Fields); }
BENCHMARK(BM_PlainScanForm6Hospital)->Unit(benchmark::kMillisecond);
void BM_SqliteForm6Polyclinic(benchmark::State& state) { sqlite_reference(state, 0, kForm6Fields); }
BENCHMARK(BM_SqliteForm6Polyclinic)->Unit(benchmark::kMillisecond);
void BM_SqliteForm6Hospital(benchmark::State& state) { sqlite_reference(state, 1, kForm6Fields); }
BENCHMARK(BM_SqliteForm6Hospital)->Unit(benchmark::kMillisecond);

// The payment-certificate engine over the year for every МО of the region,
// polyclinic and hospital, each month's certificate added into the МО's
// (the statements in the engine's order: МО, month, place, purpose).
void add_engine_orders(Opened& o, Region& r) {
  if (o.ved->index_count() >= 3) return;
  const char* keys[] = {"STR(NPPLPU,4) + STR(MONTH,2) + STR(PLACE,2) + STR(NPPDOCTOR,4)",
                        "STR(NPPLPU,4) + STR(MONTH,2) + STR(PLACE,2) + PURPOSE"};
  for (int i = 0; i < 2; ++i) {
    const std::string ntx = r.dir + "VED" + std::to_string(i + 2) + ".ntx";
    must(fs::exists(ntx) ? o.ved->add_index(ntx) : o.ved->create_index(ntx, keys[i]));
  }
  must(o.ved->set_order(1));
}

void BM_CertificateEngine(benchmark::State& state) {
  Region& r = Region::get();
  Opened o(r);
  add_engine_orders(o, r);
  certificates::EngineEnv env(o.ws, o.settings);
  env.nbeg = 1;
  env.nend = 12;
  env.financed = [](int, int) { return true; };
  for (auto _ : state) {
    std::size_t rows = 0;
    for (int kind = 1; kind <= 2; ++kind) {
      const certificates::CertRow tmpl =
          certificates::FMASNULL(kind == 1 ? certificates::Layout::kPolyclinic : certificates::Layout::kHospitalA);
      for (int t = 0; t < kTerritories; ++t)
        for (int k = 0; k < kMoPerTerritory; ++k) {
          certificates::CertTable mo;
          for (int month = 1; month <= 12; ++month) {
            certificates::EngineCall call;
            call.kind = kind;
            call.mo = mo_code(t, k);
            call.month = month;
            auto table = certificates::FSPRAVKA(env, {}, call, tmpl);
            if (!table.ok()) std::abort();
            certificates::PWORK9_M(kind, *table, mo, tmpl, tmpl.width(), 1, 2024);
          }
          rows += mo.side(2).size();
        }
    }
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = r.rows;
}
BENCHMARK(BM_CertificateEngine)->Unit(benchmark::kMillisecond);

// The fields the engine reads of a row: its attributes and both
// population slots' keys and figures.
const std::vector<const char*> kEngineFields = {
    "NPPLPU",  "ATTACH",  "MONTH",    "PLACE",     "PURPOSE", "DATE_LECH", "DATE_TAR", "DATE_TAR_D", "DETAIL",
    "HMP_ID",  "OVER_BASE", "FIN_SRC", "OVER_MZ",  "PR_NOV",  "OBR_VIS",   "DISP_TYP", "KSG_SLUCH",  "MES_ID",
    "NPPDOCTOR", "SMOFIN1", "VISIT1", "BED_DAY1", "BED_STAT1", "BED_CARE1", "UET_ALL1", "SUMMA1",   "SUM1_K",
    "SUMMA1_FF", "SUMMA1_TF", "SUM_SNGL1", "SUM_B1", "SUM1_DOP", "TAR1_S1", "TAR2_S1", "SMOFIN", "VISIT",
    "BED_DAY", "BED_STAT", "BED_CARE", "UET_ALL", "SUMMA", "SUM_K", "SUMMA_FF", "SUMMA_TF", "SUM_SNGL", "SUM_B",
    "SUM_DOP", "TAR1_S", "TAR2_S", "SUM_CARE_K"};

void BM_PlainScanEngine(benchmark::State& state) {
  Region& r = Region::get();
  Opened o(r);
  for (auto _ : state) {
    double total = plain_scan(o, 0, kEngineFields);
    total += plain_scan(o, 1, kEngineFields);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_PlainScanEngine)->Unit(benchmark::kMillisecond);

// Form 10 of all kinds of care together (kind 14) for all territories
// over the year, every insurer: the certificate engine for every МО, month,
// kind and care source filter, the mapping into the combined layout, the
// accumulators and the four views written. The reference is the engine's:
// the same polyclinic and hospital rows read once with the engine's fields
// (the form reads the hospital rows once for each of its three care source
// filters).
void BM_Form10Kind14(benchmark::State& state) {
  Region& r = Region::get();
  Opened o(r);
  add_engine_orders(o, r);
  fs::create_directories(o.settings.CPATHTMP);
  forms::SinkServices services;
  services.folder = o.settings.CPATHTMP;
  services.menu = [](const std::vector<std::string>&) { return 0; };
  services.view = [](const std::string&, const std::string&, int) {};
  screen::RecordingDialog dialog;  // every question taken with its default
  certificates::Form10Choices c;
  c.typ = 2;
  c.vid = 14;
  for (auto _ : state) {
    forms::ReportContext report;
    report.NBEG = 1;
    report.NEND = 12;
    forms::ReportSink sink(services);
    forms::ReportRun run(o.settings, o.ws, dialog, report, sink);
    must(certificates::SVOD10(run, c));
  }
  state.counters["rows"] = r.rows;
}
BENCHMARK(BM_Form10Kind14)->Unit(benchmark::kMillisecond);


}  // namespace

LORGIS_BENCH_MAIN({{"form12_polyclinic_region_year_vs_sqlite", "BM_Form12", "BM_SqliteForm12"},
                   {"form1_polyclinic_region_year_vs_sqlite", "BM_Form1", "BM_SqliteForm1"},
                   {"form4_polyclinic_region_year_vs_sqlite", "BM_Form4Polyclinic", "BM_SqliteForm4Polyclinic"},
                   {"form4_hospital_region_year_vs_sqlite", "BM_Form4Hospital", "BM_SqliteForm4Hospital"},
                   {"form6_polyclinic_region_year_vs_sqlite", "BM_Form6Polyclinic", "BM_SqliteForm6Polyclinic"},
                   {"form6_hospital_region_year_vs_sqlite", "BM_Form6Hospital", "BM_SqliteForm6Hospital"},
                   {"form10_kind14_region_year_vs_own_scan", "BM_Form10Kind14", "BM_PlainScanEngine"},
                   {"form12_polyclinic_region_year_vs_own_scan", "BM_Form12", "BM_PlainScanPolyclinic"},
                   {"form1_polyclinic_region_year_vs_own_scan", "BM_Form1", "BM_PlainScanForm1"},
                   {"form4_polyclinic_region_year_vs_own_scan", "BM_Form4Polyclinic", "BM_PlainScanForm4Polyclinic"},
                   {"form4_hospital_region_year_vs_own_scan", "BM_Form4Hospital", "BM_PlainScanForm4Hospital"},
                   {"form6_polyclinic_region_year_vs_own_scan", "BM_Form6Polyclinic", "BM_PlainScanForm6Polyclinic"},
                   {"form6_hospital_region_year_vs_own_scan", "BM_Form6Hospital", "BM_PlainScanForm6Hospital"},
                   {"certificate_engine_region_year_vs_own_scan", "BM_CertificateEngine", "BM_PlainScanEngine"}});
