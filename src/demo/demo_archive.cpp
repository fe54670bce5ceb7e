// The archived year of the default installation: its month plans, coefficients
// and statement rows, written straight into the year tables.
#include "demo/demo_archive.h"

#include <array>
#include <cmath>
#include <map>
#include <string_view>

#include "app/dictionary.h"
#include "app/financing_key.h"
#include "app/insurers.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"
#include "app/year_menu.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace lorgis::demo {

namespace {

using generator::CareKind;
using xbase::Date;
using xbase::Value;

// The plans of an МО month of the archive: what its polyclinic, day
// hospital, round-the-clock hospital and dentists were given.
struct MonthPlan {
  int mo;
  int yearly_visits, visits;  // polyclinic: average of the yearly plan, plan-task of the month
  double preventive_share;    // planned share of preventive examinations, %
  int day_stays;              // day hospital, yearly and monthly
  int treated, federal_norm;  // round-the-clock hospital
  double units;               // dental units of labour
};

// The polyclinics of the town and of the north exceed their plans with a
// high share of examinations; the medical centre stays under its plan and
// works more dental units than planned; the district hospital of the north
// treats more patients than the federal norm allows.
const std::vector<MonthPlan>& month_plans() {
  static const std::vector<MonthPlan> plans = {
      {102, 20, 22, 15.0, 0, 0, 0, 0},
      {103, 0, 0, 0, 4, 0, 0, 0},
      {104, 20, 21, 20.0, 0, 7, 5, 24},
      {105, 30, 34, 30.0, 0, 0, 0, 20},
  };
  return plans;
}

// The paraclinic purpose of the archive's examinations, a purpose of those
// years only.
constexpr std::string_view kTomography = "18";

double round2(double v) { return std::round(v * 100.0) / 100.0; }

std::string key_num(int v, int width) { return xbase::str(static_cast<double>(v), width, 0); }

// Appends one record with the fields given (those the table lacks are
// skipped) and lets go of its lock.
Status append_row(storage::WorkArea& a, const std::vector<std::pair<const char*, Value>>& fields) {
  LORGIS_TRY(a.append());
  for (const auto& [name, value] : fields)
    if (a.table().field_slot(name) >= 0) LORGIS_TRY(a.put(name, value));
  LORGIS_TRY(a.commit());
  return a.unlock_all();
}

Result<storage::WorkArea*> area(storage::Workspace& ws, const char* alias) {
  storage::WorkArea* a = ws.find(alias);
  if (a == nullptr) return make_error(ErrorKind::kNotFound, std::string("the installation has no table ") + alias);
  return a;
}

Status write_tomography_purpose(storage::Workspace& ws) {
  auto purp = area(ws, "PURP");
  if (!purp.ok()) return purp.take_error();
  return append_row(**purp, {{"PLACE", Value(10)},
                             {"PURPOSE", Value(std::string(kTomography))},
                             {"COMMENT", Value("Компьютерная и магнитно-резонансная томография"_cp)},
                             {"SOKR", Value("КТМР"_cp)},
                             {"DATEBEG", Value(Date::from_ymd(kArchivedYear, 1, 1))},
                             {"DATEEND", Value(Date::from_ymd(kArchivedYear, 12, 31))}});
}

// The level and the territory of an МО, from LPU.
struct MoFacts {
  int category = 0, territory = 0;
};
Result<MoFacts> mo_facts(storage::WorkArea& lpu, int mo) {
  MoFacts f;
  {
    app::PositionGuard guard(lpu, 1);
    LORGIS_TRY(guard.status());
    LORGIS_TRY(lpu.seek_key(key_num(mo, 4)));
    if (!lpu.found()) return make_error(ErrorKind::kNotFound, "the archived MO is missing: " + std::to_string(mo));
    f.category = app::field_num(lpu, "CATEGORY");
  }
  auto ter = app::SEEKTER(lpu, mo);
  if (!ter.ok()) return ter.take_error();
  f.territory = ter->second;
  return f;
}

// The coefficients of the archived year: the north's polyclinics are paid
// more, the hospitals alike everywhere.
double polyclinic_coefficient(int territory) { return territory == 2 ? 1.05 : 1.0; }
double hospital_coefficient(int) { return 1.0; }

bool stays(CareKind k) { return k == CareKind::kHospital || k == CareKind::kDayStay; }

Status write_statement_row(storage::WorkArea& table, const ArchivedRow& r, const MoFacts& mo,
                           const std::array<std::string, 2>& keys) {
  const Date tariff_date = Date::from_ymd(kArchivedYear, 1, 1);
  const double summa = round2(r.kind == CareKind::kDental ? r.units * r.tariff
                              : stays(r.kind)             ? r.bed_days * r.tariff
                                                          : r.visits * r.tariff);
  const double coefficient = stays(r.kind) ? hospital_coefficient(mo.territory) : polyclinic_coefficient(mo.territory);
  std::vector<std::pair<const char*, Value>> fields = {
      {"NPPLPU", Value(r.mo)},
      {"MONTH", Value(r.month)},
      {"PURPOSE", Value(r.purpose)},
      {"NPPSMO", Value(r.insurer)},
      {"NPPDOCTOR", Value(r.specialty)},
      {"CATEGORY", Value(mo.category)},
      {"OVER_MZ", Value(0)},
      {"PENS", Value(" ")},
      {"DATE_TAR", Value(tariff_date)},
      {"SMOFIN1", Value(keys[0])},
      {"SMOFIN", Value(keys[1])},
      {"VISIT", Value(r.visits)},
      {"SUMMA", Value::number(summa, 14, 2)},
      {"SUM_K", Value::number(round2(summa * coefficient), 14, 2)},
  };
  if (r.kind == CareKind::kParaclinic) return append_row(table, fields);
  fields.insert(fields.end(), {{"PLACE", Value(r.place)}, {"PR", Value(100)}});
  if (stays(r.kind))
    fields.insert(fields.end(), {{"BED_DAY", Value(r.bed_days)},
                                 {"BED_STAT", Value(r.bed_days)},
                                 {"VISIT_STAT", Value(r.visits)}});
  if (r.kind == CareKind::kDental)
    fields.insert(fields.end(), {{"UET_ALL", Value::number(r.units, 12, 2)}, {"PURP7", Value("Л"_cp)}});
  return append_row(table, fields);
}

Status write_plans(storage::Workspace& ws) {
  auto planm = area(ws, "PLANM");
  if (!planm.ok()) return planm.take_error();
  auto plany = area(ws, "PLANY");
  if (!plany.ok()) return plany.take_error();
  for (const MonthPlan& p : month_plans()) {
    LORGIS_TRY(append_row(**plany, {{"YEAR", Value(kArchivedYear)},
                                    {"NPPLPU", Value(p.mo)},
                                    {"VISPOL", Value(p.yearly_visits)},
                                    {"VISSTPOLD", Value(p.day_stays)},
                                    {"NPPOPER", Value(0)},
                                    {"DATEZAP", Value(Date::from_ymd(kArchivedYear, 1, 1))}}));
    for (int m = 1; m <= 12; ++m)
      LORGIS_TRY(append_row(**planm, {{"YEAR", Value(kArchivedYear)},
                                      {"MONTH", Value(m)},
                                      {"NPPLPU", Value(p.mo)},
                                      {"VISPOL", Value(p.visits)},
                                      {"VISSTPOLD", Value(p.day_stays)},
                                      {"UVP", Value::number(p.preventive_share, 5, 1)},
                                      {"UET_ALL", Value::number(p.units, 12, 2)},
                                      {"VISSTACK", Value(p.treated)},
                                      {"FEDNORMSTK", Value(p.federal_norm)},
                                      {"NPPOPER", Value(0)},
                                      {"DATEZAP", Value(Date::from_ymd(kArchivedYear, 1, 1))}}));
  }
  return ok_status();
}

Status write_coefficients(storage::Workspace& ws) {
  auto koeff = area(ws, "KOEFF");
  if (!koeff.ok()) return koeff.take_error();
  for (int ter : {1, 2})
    for (int m = 1; m <= 12; ++m)
      LORGIS_TRY(append_row(**koeff, {{"YEAR", Value(kArchivedYear)},
                                      {"MONTH", Value(m)},
                                      {"COD_TER", Value(ter)},
                                      {"KOEFF", Value::number(polyclinic_coefficient(ter), 6, 3)},
                                      {"KOEFFS", Value::number(hospital_coefficient(ter), 6, 3)},
                                      {"KOEFFR", Value::number(1.0, 6, 3)},
                                      {"NPPOPER", Value(0)},
                                      {"DATEZAP", Value(Date::from_ymd(kArchivedYear, 1, 1))}}));
  return ok_status();
}

}  // namespace

const std::vector<DemoFile>& archived_files() {
  // The town's polyclinic, the day hospital of the district, the district
  // hospital of the north with its wards, laboratory and dentists, and the
  // medical centre with its dentists.
  static const std::vector<DemoFile> files = {
      {102, CareKind::kPolyclinic}, {103, CareKind::kDayStay},    {104, CareKind::kPolyclinic},
      {104, CareKind::kHospital},   {104, CareKind::kParaclinic}, {104, CareKind::kDental},
      {105, CareKind::kPolyclinic}, {105, CareKind::kDental},
  };
  return files;
}

std::vector<generator::FilePlan> archived_reference_plans() {
  std::vector<generator::FilePlan> plans;
  for (const DemoFile& f : archived_files()) {
    generator::FilePlan p;
    p.period = std::to_string(kArchivedYear) + "01";
    p.mo = f.mo;
    p.kind = f.kind;
    p.insurers = demo_insurers();
    p.records = 1;
    plans.push_back(std::move(p));
  }
  return plans;
}

std::vector<ArchivedRow> archived_rows() {
  std::vector<ArchivedRow> rows;
  const std::string preventive("П "_cp);
  for (int m = 1; m <= 12; ++m)
    for (const DemoFile& f : archived_files())
      for (int insurer : {1, 2}) {
        const generator::KindProfile& k = generator::kind_profile(f.kind);
        ArchivedRow r;
        r.mo = f.mo;
        r.month = m;
        r.kind = f.kind;
        r.place = k.place;
        r.purpose = std::string(k.purpose);
        r.insurer = insurer;
        r.specialty = k.specialty;
        r.tariff = static_cast<double>(k.tariff_kopecks) / 100.0;
        // A different mix every month, МО and insurer.
        const int mix = (m + f.mo + insurer) % 4;
        switch (f.kind) {
          case CareKind::kPolyclinic:
            r.visits = 8 + mix;
            rows.push_back(r);
            // Preventive examinations by the same doctors.
            r.purpose = preventive;
            r.visits = 3 + (m + insurer) % 3;
            break;
          case CareKind::kHospital:
            r.visits = 3 + mix;
            r.bed_days = r.visits * (7 + m % 3);
            break;
          case CareKind::kDayStay:
            r.visits = 2 + mix % 2;
            r.bed_days = r.visits * 8;
            break;
          case CareKind::kDental:
            r.visits = 5 + mix;
            r.units = r.visits * 2.5;
            break;
          default:
            // Computed and magnetic resonance tomography, which the
            // certificates of those years show in a column of their own.
            r.purpose = kTomography;
            r.visits = 4 + mix;
            break;
        }
        rows.push_back(r);
      }
  return rows;
}

Status write_archived_year(app::Road& road) {
  storage::Workspace& ws = road.ws;
  const std::string year = std::to_string(kArchivedYear);
  // The year tables named as the set-up names the installation's others.
  for (const char* table : {"VED", "PAR", "EXT"})
    if (road.dictionary == nullptr ||
        !road.dictionary->MAKEOFBP(road.settings.CPATHPRJ, table, road.settings.CPATHDAT + table + year, {}, false))
      return make_error(ErrorKind::kWrite, "the year tables of the archived year could not be made",
                        road.settings.CPATHDAT, "demo archive");
  if (!app::open_year_tables(road, year))
    return make_error(ErrorKind::kOpen, "the year tables of the archived year could not be opened",
                      road.settings.CPATHDAT, "demo archive");
  auto lpu = area(ws, "LPU");
  auto fns = area(ws, "FNS");
  auto smo = area(ws, "SMO");
  auto ved = area(ws, "VED");
  auto par = area(ws, "PAR");
  for (auto* a : {&lpu, &fns, &smo, &ved, &par})
    if (!a->ok()) return a->take_error();
  app::InsurerRules rules = app::default_insurer_rules();
  if (storage::WorkArea* smorule = ws.find("SMORULE")) {
    auto loaded = app::load_insurer_rules(*smorule);
    if (!loaded.ok()) return loaded.take_error();
    rules = std::move(*loaded);
  }
  std::map<int, MoFacts> facts;
  Status s = ok_status();
  for (const ArchivedRow& r : archived_rows()) {
    if (facts.count(r.mo) == 0) {
      auto f = mo_facts(**lpu, r.mo);
      if (!f.ok()) return f.take_error();
      facts[r.mo] = *f;
    }
    // The financing keys of the row, as the import found them for a new
    // row: by the contracts in force in the month, for the kind of file.
    std::vector<app::AFINANSELEM> cache;
    app::FinancingContext ctx{app::InsurerTables{**smo, ws.find("SMOHIST")}, **fns, kArchivedYear, rules, cache};
    auto financed = app::FINLPU(**fns, kArchivedYear, r.mo, r.month);
    if (!financed.ok()) return financed.take_error();
    auto keys = app::GETFINANS(ctx, *financed, r.mo, r.month, r.insurer, stays(r.kind) ? 2 : 1, " ");
    if (!keys.ok()) return keys.take_error();
    s = write_statement_row(r.kind == CareKind::kParaclinic ? **par : **ved, r, facts[r.mo], *keys);
    if (!s.ok()) break;
  }
  if (s.ok()) s = write_tomography_purpose(ws);
  if (s.ok()) s = write_plans(ws);
  if (s.ok()) s = write_coefficients(ws);
  app::close_year_tables(ws);
  return s;
}

}  // namespace lorgis::demo
