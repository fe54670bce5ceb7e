// The МО month report's polyclinic and 24-hour stay tables of one МО whose
// month holds about 100,000 statement rows of each kind (visits of the place's two purposes by many
// specialities and insurers), and its paraclinic table over a year for the
// МО of all territories (about 100,000 paraclinic rows), against a plain
// scan of the same rows through the storage engine: the same seeks and
// walks, the fields the table reads summed, no row matching, no layout.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/app_settings.h"
#include "app/dictionary_tables.h"
#include "forms/month_report/month_report.h"
#include "generator/dbf_stream.h"
#include "ratio.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/numbers.h"

namespace {

using namespace lorgis;
namespace fs = std::filesystem;

constexpr int kMo = 101, kMonth = 3, kRows = 100000, kDoctors = 60, kInsurers = 8;
constexpr int kFirstParaclinicMo = 201, kParaclinicMo = 40;

void must(const Status& s) {
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.error().describe().c_str());
    std::abort();
  }
}

std::vector<storage::FieldSpec> specs(const std::string& table) {
  auto defs = app::load_dictionary_source(LORGIS_SOURCE_DIR "/data/dictionary.txt");
  if (!defs.ok()) std::abort();
  for (const auto& d : *defs)
    if (d.name == table) {
      std::vector<storage::FieldSpec> out;
      for (const auto& f : d.fields) out.push_back({f.name, f.type, f.len, f.dec});
      return out;
    }
  std::abort();
}

struct Month {
  std::string dir;
  Month() {
    std::string tmpl = (fs::temp_directory_path() / "lorgis-bench-month-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl + "/";
    fs::create_directories(dir + "tmp");
    auto w = generator::DbfStreamWriter::create(dir + "VED.dbf", specs("VED"), xbase::Date::from_ymd(2024, 12, 31));
    if (!w.ok()) std::abort();
    auto& out = **w;
    // Visits at place 1, then as many 24-hour stays at place 5.
    for (int n = 0; n < 2 * kRows; ++n) {
      const int smo = 1 + n % kInsurers;
      const bool stay = n >= kRows;
      out.begin_record();
      out.put_int(out.field("NPPLPU"), kMo);
      out.put_int(out.field("MONTH"), kMonth);
      out.put_int(out.field("PLACE"), stay ? 5 : 1);
      out.put_text(out.field("PURPOSE"), text::from_utf8(stay ? "К " : n % 3 == 0 ? "П " : "Л "));
      if (stay) out.put_int(out.field("BED_DAY"), 1 + n % 9);
      out.put_int(out.field("NPPSMO"), smo);
      out.put_int(out.field("NPPDOCTOR"), 1 + n % kDoctors);
      out.put_int(out.field("PR"), n % 5 == 0 ? 80 : 100);
      out.put_text(out.field("SMOFIN"), xbase::str(smo, 2, 0) + "_2_" + xbase::str(smo, 3, 0));
      out.put_int(out.field("VISIT"), 1 + n % 3);
      out.put_fixed(out.field("SUM_K"), 10000 + n % 9000, 2);
      must(out.end_record());
    }
    must(out.finish());
    auto p = generator::DbfStreamWriter::create(dir + "PURP.dbf", specs("PURP"), xbase::Date::from_ymd(2024, 12, 31));
    if (!p.ok()) std::abort();
    for (const char* code : {"Л ", "П "}) {
      (*p)->begin_record();
      (*p)->put_int((*p)->field("PLACE"), 1);
      (*p)->put_text((*p)->field("PURPOSE"), text::from_utf8(code));
      (*p)->put_text((*p)->field("COMMENT"), text::from_utf8(std::string(code) == "Л " ? "Лечебная" : "Профилактика"));
      must((*p)->end_record());
    }
    must((*p)->finish());
    write_paraclinic();
  }

  // The paraclinic rows of the year: every МО under two territories, every
  // month, examinations by many specialities and insurers; the tree of LPU.
  void write_paraclinic() {
    auto w = generator::DbfStreamWriter::create(dir + "PAR.dbf", specs("PAR"), xbase::Date::from_ymd(2024, 12, 31));
    if (!w.ok()) std::abort();
    auto& out = **w;
    const int per_key = kRows / (kParaclinicMo * 12);
    for (int mo = 0; mo < kParaclinicMo; ++mo)
      for (int month = 1; month <= 12; ++month)
        for (int n = 0; n < per_key; ++n) {
          const int smo = 1 + n % kInsurers;
          out.begin_record();
          out.put_int(out.field("NPPLPU"), kFirstParaclinicMo + mo);
          out.put_int(out.field("MONTH"), month);
          out.put_text(out.field("PURPOSE"), "20");
          out.put_int(out.field("NPPSMO"), smo);
          out.put_int(out.field("NPPDOCTOR"), 1 + n % kDoctors);
          out.put_text(out.field("SMOFIN"), xbase::str(smo, 2, 0) + "_2_" + xbase::str(smo, 3, 0));
          out.put_int(out.field("VISIT"), 1 + n % 3);
          out.put_fixed(out.field("UET_ALL"), 100 + n % 50, 2);
          out.put_fixed(out.field("SUM_K"), 10000 + n % 9000, 2);
          must(out.end_record());
        }
    must(out.finish());
    auto l = generator::DbfStreamWriter::create(dir + "LPU.dbf", specs("LPU"), xbase::Date::from_ymd(2024, 12, 31));
    if (!l.ok()) std::abort();
    auto node = [&](int code, int parent, const std::string& name) {
      (*l)->begin_record();
      (*l)->put_int((*l)->field("NPP"), code);
      (*l)->put_int((*l)->field("NPPPREV"), parent);
      (*l)->put_text((*l)->field("NAME"), name);
      must((*l)->end_record());
    };
    node(1, 0, "TER1");
    node(2, 0, "TER2");
    for (int mo = 0; mo < kParaclinicMo; ++mo) node(kFirstParaclinicMo + mo, 1 + mo % 2, "MO" + std::to_string(mo));
    must((*l)->finish());
  }

  ~Month() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static Month& get() {
    static Month m;
    return m;
  }
};

struct Opened {
  expr::MemvarTable memvars;
  storage::Workspace ws{&memvars};
  app::AppSettings settings = app::make_app_settings();
  storage::WorkArea* ved = nullptr;
  explicit Opened(Month& m) {
    settings.CSETYEAR = settings.CFILEYEAR = "2024";
    settings.CPATHTMP = m.dir + "tmp/";
    ved = open(m, "VED", "STR(NPPLPU,4) + STR(MONTH,2) + STR(PLACE,2) + STR(NPPSMO,2)");
    open(m, "PURP", "STR(PLACE,2) + PURPOSE");
    par = open(m, "PAR", "STR(NPPLPU,4) + STR(MONTH,2) + PURPOSE + STR(NPPSMO,2)");
    storage::WorkArea* lpu = open(m, "LPU", "STR(NPP,4)");
    const std::string ntx = m.dir + "LPU2.ntx";
    must(fs::exists(ntx) ? lpu->add_index(ntx) : lpu->create_index(ntx, "STR(NPPPREV,4) + UPPER(NAME)"));
    must(lpu->set_order(1));
  }
  storage::WorkArea* par = nullptr;
  storage::WorkArea* open(Month& m, const std::string& name, const std::string& key) {
    auto a = ws.use(m.dir + name + ".dbf", name, storage::ShareMode::kShared);
    if (!a.ok()) std::abort();
    const std::string ntx = m.dir + name + "1.ntx";
    must(fs::exists(ntx) ? (*a)->add_index(ntx) : (*a)->create_index(ntx, key));
    must((*a)->set_order(1));
    return *a;
  }
};

using Table = Result<std::optional<reports::REPDOC>>;
using MakeTable = std::function<Table(forms::ReportRun&, const forms::month_report::MonthReport&)>;

// Makes one table of the report per iteration, for the МО `mo`.
void month_table(benchmark::State& state, forms::month_report::MonthChoices c, int mo, const std::string& purpose,
                 const MakeTable& make) {
  Opened o(Month::get());
  o.settings.MYPURPOSE = purpose;
  screen::RecordingDialog dialog;
  c.VIDFIN = 3;
  for (auto _ : state) {
    forms::ReportContext context;
    forms::ReportSink sink(forms::SinkServices{});
    forms::ReportRun run(o.settings, o.ws, dialog, context, sink);
    const auto m = forms::month_report::month_state(o.settings, kMonth, mo, "MO", c);
    auto doc = make(run, m);
    if (!doc.ok() || !doc->has_value()) std::abort();
    benchmark::DoNotOptimize(doc->value().body.records.size());
  }
  state.counters["rows"] = kRows;
}

void BM_MonthReportPolyclinic(benchmark::State& state) {
  forms::month_report::MonthChoices c;
  c.VIDOTH = 3;
  month_table(state, c, kMo, "", [](forms::ReportRun& run, const forms::month_report::MonthReport& m) {
    return forms::month_report::SVODMONTH(run, m, 1);
  });
}
BENCHMARK(BM_MonthReportPolyclinic)->Unit(benchmark::kMillisecond);

void BM_MonthReportHospital(benchmark::State& state) {
  forms::month_report::MonthChoices c;
  c.VIDOTH = 3;
  month_table(state, c, kMo, "", [](forms::ReportRun& run, const forms::month_report::MonthReport& m) {
    return forms::month_report::SVODMONTHS(run, m, forms::month_report::hospital_tables().front());
  });
}
BENCHMARK(BM_MonthReportHospital)->Unit(benchmark::kMillisecond);

// The paraclinic table of the year for all territories, by examination.
void BM_MonthReportParaclinicYear(benchmark::State& state) {
  forms::month_report::MonthChoices c;
  c.TYP = 2;
  c.BEG = 1;
  c.END = 12;
  month_table(state, c, kFirstParaclinicMo, "20", [](forms::ReportRun& run, const forms::month_report::MonthReport& m) {
    return forms::month_report::SVODMONTHP(run, m, 1);
  });
}
BENCHMARK(BM_MonthReportParaclinicYear)->Unit(benchmark::kMillisecond);

// The plain scan of the paraclinic rows: a seek per МО and month.
void BM_PlainScanParaclinicYear(benchmark::State& state) {
  Opened o(Month::get());
  storage::WorkArea& par = *o.par;
  auto slot = [&](const char* name) { return par.table().field_slot(name); };
  const int f_mo = slot("NPPLPU"), f_month = slot("MONTH");
  std::vector<int> fields;
  for (const char* name : {"PURPOSE", "SMOFIN", "VISIT", "UET_ALL", "BED_DAY", "SUM_K", "NPPDOCTOR", "OVER_MZ"})
    fields.push_back(slot(name));
  for (auto _ : state) {
    double total = 0;
    for (int mo = kFirstParaclinicMo; mo < kFirstParaclinicMo + kParaclinicMo; ++mo)
      for (int month = 1; month <= 12; ++month) {
        must(par.seek_key(xbase::str(mo, 4, 0) + xbase::str(month, 2, 0) + "20"));
        for (; !par.eof() && par.get(f_mo)->num() == mo && par.get(f_month)->num() == month; must(par.skip(1)))
          for (int f : fields) {
            auto v = par.get(f);
            total += v->is_number() ? v->num() : static_cast<double>(v->str().size());
          }
      }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_PlainScanParaclinicYear)->Unit(benchmark::kMillisecond);

// The plain scan of the rows of a place.
void plain_scan(benchmark::State& state, int place, const std::vector<const char*>& names) {
  Opened o(Month::get());
  storage::WorkArea& ved = *o.ved;
  auto slot = [&](const char* name) { return ved.table().field_slot(name); };
  const int f_mo = slot("NPPLPU");
  const int f_place = slot("PLACE");
  std::vector<int> fields;
  for (const char* name : names) fields.push_back(slot(name));
  for (auto _ : state) {
    double total = 0;
    must(ved.seek_key(xbase::str(kMo, 4, 0) + xbase::str(kMonth, 2, 0) + xbase::str(place, 2, 0)));
    for (; !ved.eof() && ved.get(f_mo)->num() == kMo && ved.get(f_place)->num() == place; must(ved.skip(1)))
      for (int f : fields) {
        auto v = ved.get(f);
        total += v->is_number() ? v->num() : static_cast<double>(v->str().size());
      }
    benchmark::DoNotOptimize(total);
  }
}

void BM_PlainScanMonth(benchmark::State& state) {
  plain_scan(state, 1, {"PURPOSE", "SMOFIN", "VISIT", "SUM_K", "PR", "NPPDOCTOR"});
}
BENCHMARK(BM_PlainScanMonth)->Unit(benchmark::kMillisecond);

void BM_PlainScanStays(benchmark::State& state) {
  plain_scan(state, 5, {"PURPOSE", "SMOFIN", "VISIT", "BED_DAY", "SUM_K", "PR", "NPPDOCTOR", "MES_ID"});
}
BENCHMARK(BM_PlainScanStays)->Unit(benchmark::kMillisecond);

}  // namespace

LORGIS_BENCH_MAIN({{"month_report_polyclinic_100k_vs_own_scan", "BM_MonthReportPolyclinic", "BM_PlainScanMonth"},
                   {"month_report_hospital_100k_vs_own_scan", "BM_MonthReportHospital", "BM_PlainScanStays"},
                   {"month_report_paraclinic_year_vs_own_scan", "BM_MonthReportParaclinicYear", "BM_PlainScanParaclinicYear"}});
