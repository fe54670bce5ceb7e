// Adds to an installation's reference tables the rows a generated file's clean
// records need, each table's rows in a routine of its own.
#include "generator/reference_rows.h"

#include <initializer_list>
#include <utility>

#include "app/classifier_sets.h"
#include "app/dictionary.h"
#include "app/financing_key.h"
#include "app/lookup_fields.h"
#include "app/install.h"
#include "expr/memvars.h"
#include "platform/file.h"
#include "generator/cases.h"
#include "generator/dental.h"
#include "generator/dialysis_case.h"
#include "generator/dispensary.h"
#include "generator/extra_bed.h"
#include "generator/faults.h"
#include "generator/oncology_case.h"
#include "generator/people.h"
#include "generator/tagged_services.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::generator {

namespace {

using storage::WorkArea;
using xbase::Date;
using xbase::Value;
using Field = std::pair<const char*, Value>;

using xbase::dtos;
using xbase::padr;

std::string num(int v, int width) { return xbase::padl(std::to_string(v), width); }

Status put_fields(WorkArea& a, std::initializer_list<Field> fields) {
  for (const Field& f : fields)
    if (a.table().field_slot(f.first) >= 0) LORGIS_TRY(a.put(f.first, f.second));
  return a.commit();
}

// Appends the row unless order 1 already has the key.
Status ensure(WorkArea& a, const std::string& key, std::initializer_list<Field> fields, int order = 1) {
  LORGIS_TRY(a.set_order(order));
  LORGIS_TRY(a.seek_key(key));
  if (a.found()) return ok_status();
  LORGIS_TRY(a.append());
  LORGIS_TRY(put_fields(a, fields));
  return a.unlock_all();
}

Result<WorkArea*> area(storage::Workspace& ws, const char* alias) {
  WorkArea* a = ws.find(alias);
  if (a == nullptr) return make_error(ErrorKind::kNotFound, std::string("the installation has no table ") + alias);
  return a;
}

const Date kSince = Date::from_ymd(2010, 1, 1);
const Date kOpenEnd = Date::from_ymd(2099, 12, 31);

Status mo_row(storage::Workspace& ws, const FilePlan& plan) {
  auto a = area(ws, "LPU");
  if (!a.ok()) return a.take_error();
  WorkArea& lpu = **a;
  LORGIS_TRY(ensure(lpu, num(plan.mo, 4),
                    {{"NPP", plan.mo},
                     {"NPPPREV", 11},
                     {"NAME", Value(std::string("ГБУЗ \"Больница N "_cp) + std::to_string(plan.mo) + "\"")},
                     {"CATEGORY", 2},
                     {"DATE_BEG", kSince},
                     {"TYPE1", true},
                     {"TYPE2", true},
                     {"OKFS", Value("13")}}));
  // The МО must be financed in the period, and give ambulance care for an
  // ambulance file.
  LORGIS_TRY(lpu.seek_key(num(plan.mo, 4)));
  LORGIS_TRY(lpu.lock_record(lpu.recno()));
  Status s = put_fields(lpu, {{"FOMC", true}, {"DATE_END", Date()}, {"FIN_END", Date()}});
  if (s.ok() && plan.kind == CareKind::kAmbulance) s = put_fields(lpu, {{"SKOR_MP", 2}});
  Status u = lpu.unlock_all();
  return s.ok() ? u : s;
}

Status places(storage::Workspace& ws, const KindProfile& kind) {
  struct Place {
    int place, funicum;
    std::string_view name, short_name, purpose_name;
  };
  static const Place kPlaces[] = {
      {1, 1, "Поликлиника"_cp, "Поликл."_cp, "Лечебно-диагностическое посещение"_cp},
      {5, 4, "Стационар"_cp, "Стац."_cp, "Круглосуточный стационар"_cp},
      {6, 2, "Дневной стационар при поликлинике"_cp, "Дн.стац."_cp, "Дневной стационар"_cp},
      {10, 5, "Параклиника"_cp, "Паракл."_cp, "Лабораторные исследования"_cp},
      {20, 6, "Скорая медицинская помощь"_cp, "СМП"_cp, "Вызов скорой помощи"_cp},
      {7, 3, "Стоматология"_cp, "Стом."_cp, "Стоматология по УЕТ"_cp}};
  auto plac = area(ws, "PLAC");
  if (!plac.ok()) return plac.take_error();
  auto purp = area(ws, "PURP");
  if (!purp.ok()) return purp.take_error();
  for (const Place& p : kPlaces) {
    LORGIS_TRY(ensure(**plac, num(p.place, 2),
                      {{"PLACE", p.place}, {"COMMENT", Value(p.name)}, {"FUNICUM", p.funicum},
                       {"SOKR", Value(p.short_name)}, {"DATEBEG", kSince}}));
    if (p.place != kind.place) continue;
    LORGIS_TRY(ensure(**purp, num(p.place, 2) + std::string(kind.purpose),
                      {{"PLACE", p.place}, {"PURPOSE", Value(kind.purpose)}, {"COMMENT", Value(p.purpose_name)},
                       {"SOKR", Value(p.short_name.substr(0, 4))}, {"DATEBEG", kSince}}));
  }
  return ok_status();
}

// One tariff-size combination of the general rows of a hospital kind: a
// key holds a row per result, so the key alone does not tell.
Status size_combination(WorkArea& a, int stac, int rslt) {
  const std::string key = num(0, 2) + num(stac, 2) + num(0, 3);
  LORGIS_TRY(a.set_order(1));
  LORGIS_TRY(a.seek_key(key));
  for (; a.found() && !a.eof(); ) {
    auto k = a.get("STAC_ID");
    auto r = a.get("RSLT");
    auto g = a.get("KSG_ID");
    if (!k.ok() || !r.ok() || !g.ok() || k->num() != stac || g->num() != 0) break;
    if (r->num() == rslt) return ok_status();
    LORGIS_TRY(a.skip());
  }
  LORGIS_TRY(a.append());
  LORGIS_TRY(put_fields(a, {{"OVER_BASE", 0}, {"STAC_ID", stac}, {"KSG_ID", 0}, {"RSLT", rslt}, {"COD_PRER", 0},
                            {"SIZETAR_ID", 1}, {"DATE_BEG", kSince}}));
  return a.unlock_all();
}

// A diagnosis of ICD-10, used in the territory's programme.
Status diagnosis_row(WorkArea& mkb, std::string_view code, int idc) {
  return ensure(mkb, padr(code, 7) + dtos(kSince),
                {{"KMKB", Value(code)},
                 {"DB", kSince},
                 {"IDC", idc},
                 {"NAME", Value(std::string("Диагноз "_cp) + std::string(code))},
                 {"TERR_USE", Value("1")},
                 {"BASE_USE", Value("1")}});
}

// The billing group of the stays, the base rate of their hospital kind (the
// kind's tariff) and a full tariff size for a finished and a transfer bed.
Status billing_group_rows(storage::Workspace& ws, const KindProfile& kind, int stac) {
  auto ksg = area(ws, "KSG");
  if (!ksg.ok()) return ksg.take_error();
  auto map = area(ws, "KSG_MAP");
  if (!map.ok()) return map.take_error();
  const int usl_ok = kind.purpose.substr(0, 1) == "К"_cp.substr(0, 1) ? 1 : 2;
  // The grouper finds the group by each diagnosis a generated stay's beds
  // carry (a day stay's transfer beds take hospital diagnoses); the
  // additional-payment beds of round-the-clock stays have a group and a
  // diagnosis of their own.
  std::vector<std::string_view> codes = diagnoses_of(CareKind::kHospital);
  for (std::string_view code : diagnoses_of(CareKind::kDayStay)) codes.push_back(code);
  struct Group {
    int ksg;
    std::string_view number, name;
    std::vector<std::string_view> diagnoses;
  };
  // A stay's dialysis bed is of chronic kidney disease.
  if (usl_ok == 1) codes.push_back(kDialysisDiagnosis);
  std::vector<Group> groups = {{kStayKsg, "st29.901", "Группа генератора"_cp, codes}};
  if (usl_ok == 1)
    groups.push_back({kExtraBedKsg, kExtraBedGroupNumber, "Антимикробная терапия (генератор)"_cp, {kExtraBedDiagnosis}});
  for (const Group& g : groups) {
    LORGIS_TRY(ensure(**ksg, num(usl_ok, 1) + num(kStayKpg, 3) + num(g.ksg, 3) + dtos(kSince),
                      {{"USL_OK", usl_ok}, {"KPG_ID", kStayKpg}, {"KSG_ID", g.ksg}, {"KSG_NUM", Value(g.number)},
                       {"KSG_NUM2", Value(g.number)}, {"NAME", Value(g.name)}, {"MODEL", 12}, {"KZ", Value::number(1, 6, 3)},
                       {"KOEF_UP", Value::number(1, 6, 3)}, {"KOEF_UP2", Value::number(1, 6, 3)}, {"DATE_BEG", kSince}}));
    for (std::string_view code : g.diagnoses)
      LORGIS_TRY(ensure(**map,
                        num(kind.usl_ok, 1) + padr("", 16) + padr(code, 7) + padr("", 7 + 7 + 3 + 10 + 7) + dtos(kSince),
                        {{"USL_OK", kind.usl_ok}, {"COD_MKB", Value(code)}, {"KSG_ID", g.ksg},
                         {"KSG_NUM2", Value(g.number)}, {"DATE_BEG", kSince}}));
  }
  if (usl_ok == 1) {
    auto mkb = area(ws, "MKB");
    if (!mkb.ok()) return mkb.take_error();
    LORGIS_TRY(diagnosis_row(**mkb, kExtraBedDiagnosis, 900210));
  }
  auto bs = area(ws, "KSG_BS");
  if (!bs.ok()) return bs.take_error();
  LORGIS_TRY(ensure(**bs, num(stac, 2) + num(0, 4) + dtos(kSince),
                    {{"STAC_ID", stac}, {"COD_SPEC", 0}, {"DATE_BEG", kSince},
                     {"BS", Value::number(static_cast<double>(kind.tariff_kopecks) / 100.0, 12, 2)}}));
  auto sizecmb = area(ws, "SIZECMB");
  if (!sizecmb.ok()) return sizecmb.take_error();
  for (int rslt : {kind.rslt, 0}) LORGIS_TRY(size_combination(**sizecmb, stac, rslt));
  auto sztar = area(ws, "SZTAR");
  if (!sztar.ok()) return sztar.take_error();
  return ensure(**sztar, num(1, 2) + dtos(kSince),
                {{"ID", 1}, {"PR", 100}, {"DAY1", 0}, {"DAY2", 0}, {"DATE_BEG", kSince}});
}

// Polyclinic files care for newborns too, and dental visits for children,
// each by a children's specialty.
int child_specialty(CareKind kind) {
  return kind == CareKind::kPolyclinic ? kNewbornSpecialty : kind == CareKind::kDental ? kDentalChildSpecialty : 0;
}

// The specialty's tariff of the kind in the year.
Status tariff_row(WorkArea& tar, int specialty, const KindProfile& kind, int year) {
  const Date from = Date::from_ymd(year, 1, 1);
  return ensure(tar, num(specialty, 4) + dtos(from),
                {{"COD_SPEC", specialty},
                 // Dispensary tariffs before 2023 were mutual settlements of fund holding.
                 {"MUT_FD", kind.kind == CareKind::kDispensary && year < 2023 ? 2 : 0},
                 {"PLACE", kind.place},
                 {"PURPOSE", Value(kind.purpose)},
                 {"DATE_TAR", from},
                 {"DATE_END", Date::from_ymd(year, 12, 31)},
                 {"TARIF", Value::number(static_cast<double>(kind.tariff_kopecks) / 100.0, 12, 2)}});
}

// The tagged specialties of round-the-clock stays, billing as the kind's
// own specialty does.
Status tagged_stay_specialties(storage::Workspace& ws, const KindProfile& kind, int stac, int year) {
  auto doc = area(ws, "DOC");
  if (!doc.ok()) return doc.take_error();
  auto ksg = area(ws, "KSG_SPC");
  if (!ksg.ok()) return ksg.take_error();
  auto tar = area(ws, "TAR");
  if (!tar.ok()) return tar.take_error();
  for (const TaggedSpecialty& t : tagged_specialties()) {
    const int code = std::stoi(std::string(t.code));
    LORGIS_TRY(ensure(**doc, num(code, 4),
                      {{"NPP", code}, {"NAME", Value(t.name)}, {"TYPED", 0}, {"FUNICUM", 4}, {"SEX", 2}, {"PRMP2", 97},
                       {"PURPOSE", Value(kind.purpose)}, {"PARAM_EX", Value(t.tags)}}));
    LORGIS_TRY(ensure(**ksg, num(code, 4) + num(stac, 2) + dtos(kSince),
                      {{"COD_SPEC", code}, {"STAC_ID", stac}, {"DATE_BEG", kSince}}));
    LORGIS_TRY(tariff_row(**tar, code, kind, year));
  }
  return ok_status();
}

Status specialty_and_tariff(storage::Workspace& ws, const KindProfile& kind, int year) {
  struct Specialty {
    int npp, funicum, profile;
    std::string_view name;
  };
  static const Specialty kSpecialties[] = {{1127, 1, 97, "Терапевт участковый"_cp},
                                           {kNewbornSpecialty, 1, 68, "Педиатр участковый"_cp},
                                           {1201, 4, 97, "Терапия (круглосуточный стационар)"_cp},
                                           {1202, 2, 97, "Терапия (дневной стационар)"_cp},
                                           {1401, 5, 34, "Клиническая лабораторная диагностика"_cp},
                                           {1501, 6, 84, "Скорая медицинская помощь (фельдшерская бригада)"_cp},
                                           {1701, 3, 86, "Стоматология терапевтическая"_cp},
                                           {kDentalChildSpecialty, 3, 86, "Стоматология детская"_cp}};
  auto doc = area(ws, "DOC");
  if (!doc.ok()) return doc.take_error();
  auto tar = area(ws, "TAR");
  if (!tar.ok()) return tar.take_error();
  const int child = child_specialty(kind.kind);
  for (const Specialty& s : kSpecialties) {
    if (s.npp != kind.specialty && s.npp != child) continue;
    LORGIS_TRY(ensure(**doc, num(s.npp, 4),
                      {{"NPP", s.npp}, {"NAME", Value(s.name)}, {"TYPED", s.npp == child ? 1 : 0}, {"FUNICUM", s.funicum},
                       {"SEX", 2}, {"PRMP2", s.profile}, {"PURPOSE", Value(kind.purpose)}}));
  }
  const Date from = Date::from_ymd(year, 1, 1);
  if (kind.usl_ok == 1 || kind.usl_ok == 2) {
    // Stays: the specialty may bill its billing groups in its kind of
    // hospital (round-the-clock 1, day stay at a polyclinic 3), and a
    // finished stay has the interruption reason 0.
    auto ksg = area(ws, "KSG_SPC");
    if (!ksg.ok()) return ksg.take_error();
    const int stac = kind.place == 6 ? 3 : kind.usl_ok;
    LORGIS_TRY(ensure(**ksg, num(kind.specialty, 4) + num(stac, 2) + dtos(kSince),
                      {{"COD_SPEC", kind.specialty}, {"STAC_ID", stac}, {"DATE_BEG", kSince}}));
    LORGIS_TRY(billing_group_rows(ws, kind, stac));
    if (kind.kind == CareKind::kHospital) LORGIS_TRY(tagged_stay_specialties(ws, kind, stac, year));
    auto prer = area(ws, "PRER");
    if (!prer.ok()) return prer.take_error();
    LORGIS_TRY(ensure(**prer, num(0, 2), {{"CODE", 0}, {"NAME", Value("Лечение завершено"_cp)}}));
  }
  for (int specialty : {kind.specialty, child}) {
    if (specialty == 0) continue;
    LORGIS_TRY(tariff_row(**tar, specialty, kind, year));
    // Visits and calls stated as appeals are paid by the appeal tariff of
    // the same size (the tariff table's second order holds OBR_VIS).
    if (kind.kind != CareKind::kPolyclinic && kind.kind != CareKind::kAmbulance) continue;
    const int mut_fd = 0;
    LORGIS_TRY(ensure(**tar,
                      num(specialty, 4) + num(mut_fd, 1) + num(0, 2) + num(0, 1) + num(0, 1) + num(kind.place, 2) +
                          xbase::padr(kind.purpose, 2) + num(1, 1) + num(0, 2) + dtos(from),
                      {{"COD_SPEC", specialty},
                       {"MUT_FD", mut_fd},
                       {"PLACE", kind.place},
                       {"PURPOSE", Value(kind.purpose)},
                       {"OBR_VIS", 1},
                       {"DATE_TAR", from},
                       {"DATE_END", Date::from_ymd(year, 12, 31)},
                       {"TARIF", Value::number(static_cast<double>(kind.tariff_kopecks) / 100.0, 12, 2)}},
                      2));
  }
  return ok_status();
}

// The МО's licence permits the kind's tariff code: polyclinic and
// paraclinic and dental codes for any purpose, stays for the purpose of their records.
Status licence_row(storage::Workspace& ws, const FilePlan& plan, const KindProfile& kind) {
  if (plan.kind == CareKind::kAmbulance) return ok_status();
  auto lic = area(ws, "LIC");
  if (!lic.ok()) return lic.take_error();
  const std::string purpose =
      padr(kind.place == 1 || kind.place == 7 || kind.place == 10 ? std::string_view() : kind.purpose, 2);
  std::vector<int> specialties{kind.specialty, child_specialty(plan.kind)};
  if (plan.kind == CareKind::kHospital)
    for (const TaggedSpecialty& t : tagged_specialties()) specialties.push_back(std::stoi(std::string(t.code)));
  for (int specialty : specialties)
    if (specialty != 0)
      LORGIS_TRY(ensure(**lic, num(plan.mo, 4) + num(specialty, 4) + purpose + dtos(kSince),
                        {{"NPPLPU", plan.mo}, {"NPPDOCTOR", specialty}, {"PURPOSE", Value(purpose)}, {"DTBEGIN", kSince}}));
  return ok_status();
}

// The contracts for all МО (the ones the financing key reads from 2010)
// covering the plan's month. An installation keeps its contracts; a
// contract (insurer or group, scope and population) none of whose rows
// covers the month gets one more row like its latest, from January of the
// plan's year to the month before the earliest row that begins later.
Status contracts_for_month(WorkArea& fns, int year, int month) {
  struct Contract {
    std::string key;
    int smofin = 0, smo = 0, stac = 0, pop = 0;
    bool covered = false;
    int next_begin = 0;  // YYYYMM of the earliest row beginning after the month, 0 none
  };
  std::vector<Contract> contracts;
  const int wanted = year * 100 + month;
  const std::string all_mo = app::str_f(fns, "NPPLPU", 0);
  LORGIS_TRY(fns.set_order(1));
  LORGIS_TRY(fns.seek_key(all_mo));
  while (!fns.eof()) {
    auto k = fns.current_key();
    if (!k) return k.take_error();
    if (k->compare(0, all_mo.size(), all_mo) != 0) break;
    if (contracts.empty() || contracts.back().key != *k) contracts.push_back({*k});
    Contract& c = contracts.back();
    auto n = [&fns](const char* f) -> Result<int> {
      auto v = fns.get(f);
      if (!v) return v.take_error();
      return static_cast<int>(v->num());
    };
    auto smofin = n("SMOFIN"), smo = n("SMO"), stac = n("STAC"), pop = n("POP"), yb = n("YEARBEG"), mb = n("MONTHBEG");
    for (auto* r : {&smofin, &smo, &stac, &pop, &yb, &mb})
      if (!*r) return r->take_error();
    c.smofin = *smofin, c.smo = *smo, c.stac = *stac, c.pop = *pop;
    auto covers = app::fns_covers(fns, year, month);
    if (!covers) return covers.take_error();
    c.covered = c.covered || *covers;
    const int begin = *yb * 100 + *mb;
    if (begin > wanted && (c.next_begin == 0 || begin < c.next_begin)) c.next_begin = begin;
    LORGIS_TRY(fns.skip());
  }
  for (const Contract& c : contracts) {
    if (c.covered) continue;
    LORGIS_TRY(fns.append());
    LORGIS_TRY(put_fields(fns, {{"NPPLPU", 0}, {"SMOFIN", c.smofin}, {"SMO", c.smo}, {"STAC", c.stac}, {"POP", c.pop},
                                {"YEARBEG", year}, {"MONTHBEG", 1}}));
    if (c.next_begin != 0) {
      const bool january = c.next_begin % 100 == 1;
      LORGIS_TRY(put_fields(fns, {{"YEAREND", january ? c.next_begin / 100 - 1 : c.next_begin / 100},
                                  {"MONTHEND", january ? 12 : c.next_begin % 100 - 1}}));
    }
    LORGIS_TRY(fns.unlock_all());
  }
  return ok_status();
}

Status insurer_rows(storage::Workspace& ws, const FilePlan& plan, int year) {
  auto smo = area(ws, "SMO");
  if (!smo.ok()) return smo.take_error();
  auto hist = area(ws, "SMOHIST");
  if (!hist.ok()) return hist.take_error();
  auto fns = area(ws, "FNS");
  if (!fns.ok()) return fns.take_error();
  const Date since = Date::from_ymd(2011, 1, 1);
  std::vector<Insurer> named(std::begin(insurers()), std::end(insurers()));
  for (const Insurer& i : plan.insurers.empty() ? named : plan.insurers) {
    LORGIS_TRY(ensure(**smo, num(i.code, 2), {{"NPP", i.code}, {"NAME", Value(i.name)}, {"PRIZN_POP", 2}}));
    LORGIS_TRY(ensure(**hist, num(i.code, 2) + dtos(since),
                      {{"NPP", i.code}, {"DATE_BEG", since}, {"DATE_END", kOpenEnd}, {"PRIZN_POP", 2}}));
    // Each insurer finances its own insured at the МО.
    LORGIS_TRY(ensure(**fns, num(plan.mo, 4) + num(i.code, 3) + num(2, 1) + num(2, 1),
                      {{"NPPLPU", plan.mo}, {"SMOFIN", i.code}, {"SMO", i.code}, {"STAC", 2}, {"POP", 2},
                       {"YEARBEG", year - 1}, {"MONTHBEG", 1}}));
  }
  return contracts_for_month(**fns, year, std::stoi(plan.period.substr(4, 2)));
}

// The passport the generated patients show.
Status document_type(storage::Workspace& ws) {
  auto doc = area(ws, "DOCTYPE");
  if (!doc.ok()) return doc.take_error();
  return ensure(**doc, num(14, 2),
                {{"CODE", 14}, {"NAME", Value("Паспорт гражданина Российской Федерации"_cp)}, {"SDOCTMPL", Value("99 99")},
                 {"NDOCTMPL", Value("9999990")}});
}

// The ambulance teams of their own specialty with their tariffs, the
// thrombolysis team's diagnoses (the kind's) and service, and the results
// of calls the faults name.
Status team_rows(storage::Workspace& ws, int year) {
  struct Team {
    std::string_view code, name, tags;
  };
  const Team teams[] = {
      {kThrombolysisTeam, "Бригада тромболизиса"_cp, "{TLT=1}"},
      {kTherapeuticTeam, "Терапевтическая бригада"_cp, "{TERAP=1}"},
  };
  auto doc = area(ws, "DOC");
  if (!doc.ok()) return doc.take_error();
  auto tar = area(ws, "TAR");
  if (!tar.ok()) return tar.take_error();
  const KindProfile& kind = kind_profile(CareKind::kAmbulance);
  for (const Team& t : teams) {
    const int code = std::stoi(std::string(t.code));
    LORGIS_TRY(ensure(**doc, num(code, 4),
                      {{"NPP", code}, {"NAME", Value(t.name)}, {"TYPED", 0}, {"FUNICUM", 6}, {"SEX", 2}, {"PRMP2", 84},
                       {"PURPOSE", Value(kind.purpose)}, {"PARAM_EX", Value(t.tags)}}));
    LORGIS_TRY(tariff_row(**tar, code, kind, year));
  }
  auto pairs = area(ws, "SPECMKB");
  if (!pairs.ok()) return pairs.take_error();
  const int tlt = std::stoi(std::string(kThrombolysisTeam));
  for (std::string_view d : diagnoses_of(CareKind::kAmbulance))
    LORGIS_TRY(ensure(**pairs, num(tlt, 4) + padr(d, 7) + dtos(kSince),
                      {{"COD_SPEC", tlt}, {"COD_MKB", Value(d)}, {"DATE_BEG", kSince}}));
  auto uslugi = area(ws, "USLUGI");
  if (!uslugi.ok()) return uslugi.take_error();
  LORGIS_TRY(ensure(**uslugi, padr(kThrombolysisService, 16) + dtos(kSince),
                    {{"MEDUS_ID", Value(kThrombolysisService)}, {"MEDUS_NAME", Value("Тромболитическая терапия"_cp)},
                     {"DATE_BEG", kSince}}));
  auto v009 = area(ws, "V009");
  if (!v009.ok()) return v009.take_error();
  for (std::string_view r : {kCallResultDead, kCallResultOther}) {
    const int rslt = std::stoi(std::string(r));
    LORGIS_TRY(ensure(**v009, num(kind.usl_ok, 2) + num(rslt, 3),
                      {{"USL_OK", kind.usl_ok}, {"RSLT", rslt},
                       {"RMPNAME", Value(rslt == 16 ? "Смерть в присутствии бригады"_cp : "Оказана помощь на месте"_cp)},
                       {"DATEBEG", kSince}}));
  }
  return ok_status();
}

Status crew_outcomes_and_diagnoses(storage::Workspace& ws, const FilePlan& plan) {
  if (plan.kind == CareKind::kAmbulance) {
    auto crew = area(ws, "SP_SPEC");
    if (!crew.ok()) return crew.take_error();
    LORGIS_TRY(ensure(**crew, num(1, 3) + dtos(kSince),
                      {{"CODE", 1}, {"NAME", Value("Общепрофильная фельдшерская бригада"_cp)}, {"DATE_BEG", kSince}}));
    LORGIS_TRY(team_rows(ws, std::stoi(plan.period.substr(0, 4))));
    // The call's reason, kind and origin, and the МО's ambulance care
    // financed per capita.
    for (auto [alias, code] : {std::pair{"SP_REAS", 2}, std::pair{"SP_VID", 1}, std::pair{"SP_FROM", 1}}) {
      auto codes = area(ws, alias);
      if (!codes.ok()) return codes.take_error();
      LORGIS_TRY(ensure(**codes, num(code, 2), {{"CODE", code}, {"NAME", Value("Прочее"_cp)}}));
    }
    auto tarpf = area(ws, "TARPF");
    if (!tarpf.ok()) return tarpf.take_error();
    LORGIS_TRY(ensure(**tarpf, num(1, 2) + num(plan.mo, 4) + dtos(kSince),
                      {{"TYP", 1}, {"COD_LPU", plan.mo}, {"DATE_TAR", kSince}, {"TARIF", 100.0}}));
  }
  // The outcome and result of the kind's finished cases.
  const KindProfile& kind = kind_profile(plan.kind);
  auto v012 = area(ws, "V012");
  if (!v012.ok()) return v012.take_error();
  LORGIS_TRY(ensure(**v012, num(kind.usl_ok, 2) + num(kind.ishod, 3),
                    {{"USL_OK", kind.usl_ok}, {"ISHOD", kind.ishod}, {"IZNAME", Value("Выздоровление"_cp)},
                     {"DATEBEG", kSince}}));
  auto v009 = area(ws, "V009");
  if (!v009.ok()) return v009.take_error();
  LORGIS_TRY(ensure(**v009, num(kind.usl_ok, 2) + num(kind.rslt, 3),
                    {{"USL_OK", kind.usl_ok}, {"RSLT", kind.rslt}, {"RMPNAME", Value("Выздоровление"_cp)},
                     {"DATEBEG", kSince}}));
  // A result of visits that their allowed results leave out, for a fault.
  if (kind.kind == CareKind::kPolyclinic) {
    const int outside = std::stoi(std::string(kResultOutsideRules));
    LORGIS_TRY(ensure(**v009, num(kind.usl_ok, 2) + num(outside, 3),
                      {{"USL_OK", kind.usl_ok}, {"RSLT", outside}, {"RMPNAME", Value("Направлен на обследование"_cp)},
                       {"DATEBEG", kSince}}));
  }
  // The character of disease the cases carry (1: acute).
  auto v027 = area(ws, "V027");
  if (!v027.ok()) return v027.take_error();
  LORGIS_TRY(ensure(**v027, num(1, 1), {{"IDCZ", 1}, {"N_CZ", Value("Острое"_cp)}, {"DATEBEG", kSince}}));
  auto mkb = area(ws, "MKB");
  if (!mkb.ok()) return mkb.take_error();
  int idc = 900000;
  for (std::string_view code : diagnoses_of(plan.kind)) LORGIS_TRY(diagnosis_row(**mkb, code, ++idc));
  return ok_status();
}

// The cancer case's diagnosis and the oncology classifiers' rows its
// fragments name (oncology_case.h), opened as the import opens them.
Status oncology_rows(storage::Workspace& ws, const app::AppSettings& settings) {
  auto mkb = area(ws, "MKB");
  if (!mkb.ok()) return mkb.take_error();
  LORGIS_TRY(diagnosis_row(**mkb, kOncologyDiagnosis, 900100));
  screen::RecordingDialog dialog;
  LORGIS_TRY(app::POPEN_N(ws, settings, dialog));
  const OncologyCodes& c = kOncologyCodes;
  const std::string ds = padr(kOncologyHeading, 5);
  struct Coded {
    const char* alias;
    const char* field;
    int code, width;
    const char* name_field;
    std::string_view name;
  };
  const Coded coded[] = {
      {"N018", "ID_REAS", c.reason, 2, "REAS_NAME", "Первичное лечение"_cp},
      {"N019", "ID_CONS", c.board, 2, "CONS_NAME", "Отсутствует необходимость проведения консилиума"_cp},
  };
  Status s;
  for (const Coded& k : coded) {
    if (!s.ok()) break;
    s = ensure(*ws.find(k.alias), num(k.code, k.width) + dtos(kSince),
               {{k.field, k.code}, {k.name_field, Value(k.name)}, {"DATEBEG", kSince}});
  }
  struct Bound {
    const char* alias;
    const char* field;
    const char* ds_field;
    const char* kod_field;
    int code, width;
    const char* kod;
  };
  const Bound bound[] = {
      {"N002", "ID_ST", "DS_ST", "KOD_ST", c.stage, 3, "II"},
      {"N003", "ID_T", "DS_T", "KOD_T", c.tumour, 4, "T2"},
      {"N004", "ID_N", "DS_N", "KOD_N", c.nodus, 4, "N0"},
      {"N005", "ID_M", "DS_M", "KOD_M", c.metastasis, 4, "M0"},
  };
  for (const Bound& b : bound) {
    if (!s.ok()) break;
    s = ensure(*ws.find(b.alias), ds + num(b.code, b.width) + dtos(kSince),
               {{b.field, b.code}, {b.ds_field, Value(ds)}, {b.kod_field, Value(b.kod)}, {"DATEBEG", kSince}});
  }
  Status closed = app::PCLOSE_N(ws);
  return s.ok() ? closed : s;
}

// The federal service of paraclinic examinations in the nomenclature,
// which the import opens from CPATHECO for its run.
Status federal_service(storage::Workspace& ws, const app::AppSettings& settings, const KindProfile& kind) {
  if (kind.kind != CareKind::kParaclinic) return ok_status();
  auto table = platform::resolve_in_folder(settings.CPATHECO, "V001.dbf");
  if (!table) return table.take_error();
  auto v001 = ws.use(*table, "V001", storage::ShareMode::kExclusive);
  if (!v001) return v001.take_error();
  auto index = platform::resolve_in_folder(settings.CPATHECO, "V0011.ntx");
  if (!index) return index.take_error();
  LORGIS_TRY((*v001)->add_index(*index));
  LORGIS_TRY(ensure(**v001, "1" + padr(kParaclinicService, 16),
                    {{"KIND", Value("1")}, {"IDRB", Value(kParaclinicService)}, {"REL", 1}, {"DATEBEG", kSince}}));
  return ws.close("V001");
}

// A plain service of the regional catalogue, for faults of its quantity
// in the service list of a stay, and the services of a tag for faults of
// the tags.
Status plain_service(storage::Workspace& ws) {
  auto uslugi = area(ws, "USLUGI");
  if (!uslugi.ok()) return uslugi.take_error();
  LORGIS_TRY(ensure(**uslugi, padr(kPlainService, 16) + dtos(kSince),
                    {{"MEDUS_ID", Value(kPlainService)}, {"MEDUS_NAME", Value("Услуга без особенностей"_cp)},
                     {"DATE_BEG", kSince}}));
  for (const TaggedService& t : tagged_services())
    LORGIS_TRY(ensure(**uslugi, padr(t.code, 16) + dtos(kSince),
                      {{"MEDUS_ID", Value(t.code)}, {"MEDUS_NAME", Value(t.name)}, {"PARAM_EX", Value(t.tags)},
                       {"DATE_BEG", kSince}}));
  return ok_status();
}

// The dental services of the regional catalogue with their unit values.
Status dental_service_rows(storage::Workspace& ws, const KindProfile& kind) {
  if (kind.kind != CareKind::kDental) return ok_status();
  auto uslugi = area(ws, "USLUGI");
  if (!uslugi.ok()) return uslugi.take_error();
  for (const DentalService& d : dental_services())
    LORGIS_TRY(ensure(**uslugi, padr(d.code, 16) + dtos(kSince),
                      {{"MEDUS_ID", Value(d.code)}, {"MEDUS_NAME", Value(d.name)}, {"PARAM_EX", Value(d.tags)},
                       {"DATE_BEG", kSince}}));
  return ok_status();
}

// The sanction reason the removed records of the faults name (F014).
Status sanction_reason(storage::Workspace& ws) {
  auto f014 = area(ws, "F014");
  if (!f014.ok()) return f014.take_error();
  const int code = std::stoi(std::string(kValidSanction));
  return ensure(**f014, num(code, 3) + dtos(kSince),
                {{"KOD", code}, {"NAME", Value("Нарушение условий оказания помощи"_cp)}, {"DATEBEG", kSince}});
}

// The referring МО of planned stays and examinations in both federal
// registers, and the department of 24-hour beds with the bed profile of
// the kind's specialty for adults and children.
Status referral_and_department(storage::Workspace& ws, const FilePlan& plan, const KindProfile& kind) {
  for (const char* reg : {"F032", "F003"}) {
    if (!referred(kind)) break;
    auto t = area(ws, reg);
    if (!t.ok()) return t.take_error();
    LORGIS_TRY(ensure(**t, federal_mo_code(plan) + dtos(kSince),
                      {{"MCOD", Value(federal_mo_code(plan))}, {"NAME", Value("Больница генератора"_cp)}, {"D_BEGIN", kSince}}));
  }
  if (kind.usl_ok != 1) return ok_status();
  const int dept = stay_department(plan.mo);
  auto otd = area(ws, "OTD");
  if (!otd.ok()) return otd.take_error();
  LORGIS_TRY(ensure(**otd, num(plan.mo, 4) + num(dept, 10) + dtos(kSince),
                    {{"LPU", plan.mo}, {"IDOTD", dept}, {"NAME", Value("Терапевтическое отделение"_cp)}, {"DATEBEG", kSince}}));
  auto protd = area(ws, "PROTD");
  if (!protd.ok()) return protd.take_error();
  auto doc = area(ws, "DOC");
  if (!doc.ok()) return doc.take_error();
  LORGIS_TRY((*doc)->set_order(1));
  LORGIS_TRY((*doc)->seek_key(num(kind.specialty, 4)));
  auto profile = (*doc)->get("IDK_PR");
  const int idk_pr = profile.ok() && (*doc)->found() ? static_cast<int>(profile->num()) : 0;
  for (int typed : {0, 1})
    LORGIS_TRY(ensure(**protd, num(dept, 10) + num(idk_pr, 3) + num(typed, 1) + dtos(kSince),
                      {{"IDOTD", dept}, {"IDK_PR", idk_pr}, {"TYPED", typed}, {"DATEBEG", kSince}}));
  return ok_status();
}

// The home region the installation's setup names.
Result<std::string> installed_region(storage::Workspace& ws, const app::AppSettings& settings) {
  auto table = platform::resolve_in_folder(settings.CPATHDAT, "SETUP.DBF");
  if (!table) return table.take_error();
  auto setup = ws.use(*table, "GENSETUP", storage::ShareMode::kShared);
  if (!setup) return setup.take_error();
  LORGIS_TRY((*setup)->go_to(1));
  auto region = (*setup)->get("REGION");
  std::string code = region.ok() && region->is_string() ? std::string(xbase::alltrim(region->str())) : std::string();
  LORGIS_TRY(ws.close("GENSETUP"));
  return code;
}

// The results a polyclinic visit of every rule kind may have: the kind's
// result at least.
Status allowed_results(storage::Workspace& ws, const KindProfile& kind) {
  if (kind.kind != CareKind::kPolyclinic) return ok_status();
  auto rules = area(ws, "RSLTVLD");
  if (!rules.ok()) return rules.take_error();
  for (int typ = 1; typ <= 4; ++typ)
    LORGIS_TRY(ensure(**rules, num(typ, 2),
                      {{"TYP", typ}, {"RSLT", Value(std::to_string(kind.rslt) + ",2,3,4,5")}, {"DATE_BEG", kSince}}));
  return ok_status();
}

// The dispensary examination: its specialties with their tags, its plan,
// the services they list,
// the outcome and results of the final record, and the classifier rows the
// referrals of group 3 name.
// A row of the examination plan of a type for a specialty.
Status plan_row(WorkArea& plan, int type, const ExamSpecialty& e, int code) {
  return ensure(plan, num(type, 2) + num(code, 4) + dtos(kSince),
                {{"TYP", type}, {"SPECIAL_ID", code}, {"MUST", e.must}, {"TERAP", e.terap}, {"DETAIL", e.detail},
                 {"PERIOD", 0}, {"LEVEL_DISP", 0}, {"SEX", 0}, {"AGE_BEGIN", 0}, {"AGE_END", 99}, {"AGE_1", 0},
                 {"AGE_2", Value::number(99.99, 5, 2)}, {"VOL", e.vol}, {"DATE_BEG", kSince}});
}

// A head of an examination outside the type 1 plan: its specialty and the
// tariff of the type 1 head for the year.
Status other_head_rows(storage::Workspace& ws, const FilePlan& fp, const KindProfile& kind, int code,
                       std::string_view name, std::string_view tags) {
  auto doc = area(ws, "DOC");
  if (!doc.ok()) return doc.take_error();
  LORGIS_TRY(ensure(**doc, num(code, 4),
                    {{"NPP", code}, {"NAME", Value(name)}, {"TYPED", 0}, {"FUNICUM", 1}, {"SEX", 2}, {"PRMP2", 97},
                     {"PURPOSE", Value(kind.purpose)}, {"PARAM_EX", Value(tags)}}));
  auto lic = area(ws, "LIC");
  if (!lic.ok()) return lic.take_error();
  LORGIS_TRY(ensure(**lic, num(fp.mo, 4) + num(code, 4) + padr("", 2) + dtos(kSince),
                    {{"NPPLPU", fp.mo}, {"NPPDOCTOR", code}, {"PURPOSE", Value("  ")}, {"DTBEGIN", kSince}}));
  auto tar = area(ws, "TAR");
  if (!tar.ok()) return tar.take_error();
  const int year = std::stoi(fp.period.substr(0, 4));
  const Date from = Date::from_ymd(year, 1, 1);
  return ensure(**tar, num(code, 4) + dtos(from),
                {{"COD_SPEC", code}, {"MUT_FD", year < 2023 ? 2 : 0}, {"PLACE", kind.place},
                 {"PURPOSE", Value(kind.purpose)}, {"DATE_TAR", from}, {"DATE_END", Date::from_ymd(year, 12, 31)},
                 {"TARIF", Value::number(static_cast<double>(kind.tariff_kopecks) / 100.0, 12, 2)}});
}

// The dispensary examination: its specialties with their tags, its plan,
// the services they list,
// the outcome and results of the final record, and the classifier rows the
// referrals of group 3 name.
Status examination_rows(storage::Workspace& ws, const FilePlan& fp, const KindProfile& kind) {
  if (kind.kind != CareKind::kDispensary) return ok_status();
  auto lic = area(ws, "LIC");
  if (!lic.ok()) return lic.take_error();
  auto doc = area(ws, "DOC");
  if (!doc.ok()) return doc.take_error();
  auto plan = area(ws, "DISPSPC");
  if (!plan.ok()) return plan.take_error();
  for (const ExamSpecialty& e : exam_specialties()) {
    LORGIS_TRY(ensure(**doc, num(e.code, 4),
                      {{"NPP", e.code}, {"NAME", Value(e.name)}, {"TYPED", 0}, {"FUNICUM", 1}, {"SEX", 2},
                       {"PRMP2", 97}, {"PURPOSE", Value(kind.purpose)}, {"PARAM_EX", Value(e.tags)}}));
    LORGIS_TRY(plan_row(**plan, kDispensaryType, e, e.code));
    // The МО's licence covers the examination's specialties.
    LORGIS_TRY(ensure(**lic, num(fp.mo, 4) + num(e.code, 4) + padr("", 2) + dtos(kSince),
                      {{"NPPLPU", fp.mo}, {"NPPDOCTOR", e.code}, {"PURPOSE", Value("  ")}, {"DTBEGIN", kSince}}));
  }
  auto uslugi = area(ws, "USLUGI");
  if (!uslugi.ok()) return uslugi.take_error();
  for (const ExamService& e : exam_services())
    LORGIS_TRY(ensure(**uslugi, padr(e.code, 16) + dtos(kSince),
                      {{"MEDUS_ID", Value(e.code)}, {"MEDUS_NAME", Value(e.name)}, {"DATE_BEG", kSince}}));
  // A specialty of the examination its plan leaves out, with the tariff
  // of the final record, for the fault of an unplanned examination.
  const ExamSpecialty& head = exam_specialties().front();
  LORGIS_TRY(other_head_rows(ws, fp, kind, kDispensaryUnplanned, "Диспансеризация (вне плана)"_cp, head.tags));
  // Heads of other types and levels, their type planning the same
  // components.
  for (const OtherExamHead& h : other_exam_heads()) {
    LORGIS_TRY(other_head_rows(ws, fp, kind, h.code, h.name, h.tags));
    for (const ExamSpecialty& e : exam_specialties())
      LORGIS_TRY(plan_row(**plan, h.type, e, e.detail == 0 ? h.code : e.code));
  }
  // A second level pays each examination at its own tariff: none.
  auto tar = area(ws, "TAR");
  if (!tar.ok()) return tar.take_error();
  const int year = std::stoi(fp.period.substr(0, 4));
  const Date from = Date::from_ymd(year, 1, 1);
  for (const ExamSpecialty& e : exam_specialties())
    if (e.detail != 0)
      LORGIS_TRY(ensure(**tar, num(e.code, 4) + dtos(from),
                        {{"COD_SPEC", e.code}, {"MUT_FD", year < 2023 ? 2 : 0}, {"PLACE", kind.place},
                         {"PURPOSE", Value(kind.purpose)}, {"DATE_TAR", from}, {"DATE_END", Date::from_ymd(year, 12, 31)},
                         {"TARIF", Value::number(0, 12, 2)}}));
  auto v009 = area(ws, "V009");
  if (!v009.ok()) return v009.take_error();
  for (const HealthResult& h : health_results())
    LORGIS_TRY(ensure(**v009, num(kind.usl_ok, 2) + num(h.rslt, 3),
                      {{"USL_OK", kind.usl_ok}, {"RSLT", h.rslt}, {"RMPNAME", Value(h.name)}, {"DATEBEG", kSince}}));
  // Results of other types and levels the faults state.
  const std::pair<std::string_view, std::string_view> others[] = {
      {kOtherExamResult, "Присвоена I группа здоровья (дети-сироты)"_cp},
      {kFirstLevelResult, "Направлен на II этап, предварительно присвоена II группа здоровья"_cp},
      {kType10FirstLevelResult, "Присвоена II группа репродуктивного здоровья"_cp}};
  for (const auto& [code, name] : others) {
    const int rslt = std::stoi(std::string(code));
    LORGIS_TRY(ensure(**v009, num(kind.usl_ok, 2) + num(rslt, 3),
                      {{"USL_OK", kind.usl_ok}, {"RSLT", rslt}, {"RMPNAME", Value(name)}, {"DATEBEG", kSince}}));
  }
  auto v021 = area(ws, "V021");
  if (!v021.ok()) return v021.take_error();
  LORGIS_TRY(ensure(**v021, num(kReferralWorker, 4) + dtos(kSince),
                    {{"IDSPEC", kReferralWorker}, {"SPECNAME", Value("Терапия"_cp)}, {"DATEBEG", kSince}}));
  auto v002 = area(ws, "V002");
  if (!v002.ok()) return v002.take_error();
  return ensure(**v002, num(kReferralProfile, 3) + dtos(kSince),
                {{"IDPR", kReferralProfile}, {"PRNAME", Value("терапии"_cp)}, {"DATEBEG", kSince}});
}

// The dialysis case and service specialties of a polyclinic file with their
// tags, the service's tariff of a procedure and its additional tariff
// (DTAR) at the МО for the year, the МО's licence and the diagnosis.
Status dialysis_rows(storage::Workspace& ws, const FilePlan& plan, const KindProfile& kind) {
  if (kind.kind != CareKind::kPolyclinic && kind.kind != CareKind::kHospital) return ok_status();
  const bool stay = kind.kind == CareKind::kHospital;
  auto doc = area(ws, "DOC");
  if (!doc.ok()) return doc.take_error();
  auto lic = area(ws, "LIC");
  if (!lic.ok()) return lic.take_error();
  struct Specialty {
    int npp;
    std::string_view name, tags;
  };
  const std::string service_tags = "{DIAL=1}{DETAIL=3}{MEDUS=" + std::string(kDialysisService) + "}";
  // A stay's bed of dialysis is a round-the-clock specialty of its own
  // (tagged_services.h); its services are licensed for the stay's purpose.
  std::vector<Specialty> specialties = {{kDialysisBedServiceSpecialty, "Гемодиализ (процедуры в стационаре)"_cp, service_tags}};
  if (!stay)
    specialties = {{kDialysisCaseSpecialty, "Гемодиализ (случай лечения)"_cp, "{DIAL=1}"},
                   {kDialysisServiceSpecialty, "Гемодиализ (процедуры)"_cp, service_tags}};
  const std::string purpose = stay ? std::string(kind.purpose) : "  ";
  for (const Specialty& s : specialties) {
    LORGIS_TRY(ensure(**doc, num(s.npp, 4),
                      {{"NPP", s.npp}, {"NAME", Value(s.name)}, {"TYPED", 0}, {"FUNICUM", stay ? 4 : 1}, {"SEX", 2},
                       {"PRMP2", 97}, {"PURPOSE", Value(kind.purpose)}, {"PARAM_EX", Value(s.tags)}}));
    LORGIS_TRY(ensure(**lic, num(plan.mo, 4) + num(s.npp, 4) + purpose + dtos(kSince),
                      {{"NPPLPU", plan.mo}, {"NPPDOCTOR", s.npp}, {"PURPOSE", Value(purpose)}, {"DTBEGIN", kSince}}));
  }
  const int year = std::stoi(plan.period.substr(0, 4));
  const Date from = Date::from_ymd(year, 1, 1), to = Date::from_ymd(year, 12, 31);
  auto tar = area(ws, "TAR");
  if (!tar.ok()) return tar.take_error();
  const int service_specialty = stay ? kDialysisBedServiceSpecialty : kDialysisServiceSpecialty;
  LORGIS_TRY(ensure(**tar, num(service_specialty, 4) + dtos(from),
                    {{"COD_SPEC", service_specialty}, {"MUT_FD", 0}, {"PLACE", kind.place},
                     {"PURPOSE", Value(kind.purpose)}, {"DATE_TAR", from}, {"DATE_END", to},
                     {"TARIF", Value::number(static_cast<double>(kDialysisTariff) / 100.0, 12, 2)}}));
  // Round-the-clock dialysis has no additional tariff.
  if (!stay) {
    auto dtar = area(ws, "DTAR");
    if (!dtar.ok()) return dtar.take_error();
    LORGIS_TRY(ensure(**dtar, num(plan.mo, 4) + num(kDialysisServiceSpecialty, 4) + dtos(from),
                      {{"COD_LPU", plan.mo}, {"COD_SPEC", kDialysisServiceSpecialty}, {"DATE_TAR", from},
                       {"DATE_END", to}, {"TARIF", Value::number(static_cast<double>(kDialysisExtraTariff) / 100.0, 12, 2)}}));
  }
  auto uslugi = area(ws, "USLUGI");
  if (!uslugi.ok()) return uslugi.take_error();
  LORGIS_TRY(ensure(**uslugi, padr(kDialysisService, 16) + dtos(kSince),
                    {{"MEDUS_ID", Value(kDialysisService)}, {"MEDUS_NAME", Value("Гемодиализ"_cp)},
                     {"PARAM_EX", Value("{DIAL=1}")}, {"DATE_BEG", kSince}}));
  auto mkb = area(ws, "MKB");
  if (!mkb.ok()) return mkb.take_error();
  return diagnosis_row(**mkb, kDialysisDiagnosis, 900200);
}

}  // namespace

Status install_reference_rows(const std::string& installation, const FilePlan& plan, bool* fund_holder,
                              std::string* home_region) {
  LORGIS_TRY(check_plan(plan));
  app::AppSettings settings = app::installation_settings(installation);
  expr::MemvarTable memvars;
  app::publish_folders(settings, memvars);
  storage::Workspace ws(&memvars);
  screen::RecordingDialog dialog;
  std::string root = installation;
  if (root.empty() || root.back() != '/') root += '/';
  app::DataDictionary dictionary(settings, ws, memvars, dialog, root);
  if (!dictionary.OPENFILES())
    return make_error(ErrorKind::kOpen, "the tables of the installation could not be opened", installation,
                      "reference rows");
  const int year = std::stoi(plan.period.substr(0, 4));
  const KindProfile& kind = kind_profile(plan.kind);
  Status s = mo_row(ws, plan);
  if (s.ok()) s = places(ws, kind);
  if (s.ok()) s = specialty_and_tariff(ws, kind, year);
  if (s.ok()) s = licence_row(ws, plan, kind);
  if (s.ok()) s = insurer_rows(ws, plan, year);
  if (s.ok()) s = crew_outcomes_and_diagnoses(ws, plan);
  if (s.ok()) s = document_type(ws);
  if (s.ok()) s = allowed_results(ws, kind);
  if (s.ok()) s = federal_service(ws, settings, kind);
  if (s.ok()) s = sanction_reason(ws);
  if (s.ok()) s = plain_service(ws);
  if (s.ok()) s = dental_service_rows(ws, kind);
  if (s.ok()) s = oncology_rows(ws, settings);
  if (s.ok()) s = examination_rows(ws, plan, kind);
  if (s.ok()) s = dialysis_rows(ws, plan, kind);
  if (s.ok()) s = referral_and_department(ws, plan, kind);
  if (s.ok() && home_region) {
    auto region = installed_region(ws, settings);
    if (region.ok()) *home_region = *region;
    else s = region.take_error();
  }
  if (s.ok() && fund_holder) {
    WorkArea* lpu = ws.find("LPU");
    s = lpu->set_order(1);
    if (s.ok()) s = lpu->seek_key(num(plan.mo, 4));
    auto master = lpu->get("MASTER");
    *fund_holder = s.ok() && lpu->found() && master.ok() && master->is_logical() && master->logical();
  }
  Status c = ws.close_all();
  return s.ok() ? c : s;
}

}  // namespace lorgis::generator
