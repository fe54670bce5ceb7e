// SVOD4: form 4's run. It asks its questions, writes the title, walks the
// statement rows of the selected МО month by month and place by place,
// filters and values each row and population slot, hands it to its
// section and prints the sections, then shows the result.
//
// Built so far: outpatient care, the polyclinic day hospital, dental care
// and dialysis (kind 1); round-the-clock care, reanimation, the day stay
// and its dialysis (kind 2); paraclinic examinations (kind 3); the volumes
// table (kind 13); dispensarisation and medical examinations (kinds 11,
// 12); day hospitals of all types (kind 15); volumes and sums of
// outpatient and dental care (kinds 17, 18); the modernisation programme's
// tables and the high-tech care tables.
#include <algorithm>
#include <map>

#include "app/financing_key.h"
#include "app/insurers.h"
#include "app/lookup_fields.h"
#include "app/reference_lookups.h"
#include "app/year_menu.h"
#include "forms/form4/form4.h"
#include "forms/form4/form4_day_hospital.h"
#include "forms/form4/form4_dispensary.h"
#include "forms/form4/form4_high_tech.h"
#include "forms/form4/form4_hospital.h"
#include "forms/form4/form4_modernisation.h"
#include "forms/form4/form4_outpatient.h"
#include "forms/form4/form4_paraclinic.h"
#include "forms/form4/form4_volsum.h"
#include "forms/form4/form4_volumes.h"
#include "forms/road/form_dispatch.h"
#include "forms/rows/mo_tree_walkers.h"
#include "forms/road/report_titles.h"
#include "forms/rows/row_naming.h"
#include "forms/rows/statement_filters.h"
#include "forms/rows/statement_source.h"
#include "forms/rows/tariff_titles.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

using S = std::string;

// What one run reads and fills.
struct Loop {
  ReportRun& run;
  ReportChoices c;
  Form4Answers a;
  storage::WorkArea& ved;
  app::MoTables mo;  // fund-holder tests (DEFMASTER)
  NamingTables naming;
  SectionRows outpatient, dental, round_the_clock, reanimation;
  HospitalTotals hospital;
  std::int64_t sum1 = 0, sum2 = 0;  // kopecks
  VolumeTable volumes;               // kind 13
  SectionRows polyclinic_day, outpatient_dialysis, day_dialysis;  // places 6 and 1
  SectionRows day_stay, day_stay_dialysis;                       // the hospital's day stay
  SectionRows volume_sums;                                       // kinds 17 and 18
  SectionRows all_day, all_day_dialysis;                         // kind 15
  storage::WorkArea* lpu = nullptr;                              // the МО tree, for territory names
  storage::WorkArea* spimns = nullptr;                           // settlements, for the breakdown by territory
  DispTables dispensary{};                                        // kinds 11 and 12
  int joined = 0;  // the insurer whose volumes count as the chosen one's (kind 13)
  SectionRows programme_visits;                                   // the modernisation programme
  SectionRows standard_round_the_clock, standard_reanimation;     // its hospital rows by standard
  HighTechRows high_tech_round, high_tech_reanimation, high_tech_day;  // VMP by kind of care
  HighTechTables high_tech{};
  // Identification years: whether the current row is added, and whether
  // it is taken off again as counted in its own month already.
  struct {
    bool added = true;
    bool taken_off = false;
  } ident{};
};

bool one_of(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// DEFMASTER of an МО in a month of the year of work; false when unknown.
bool fund_holder(Loop& l, int mo, int month) {
  auto held = app::DEFMASTER(l.mo, l.run.settings, mo, l.run.settings.CSETYEAR + xbase::strzero(month, 2, 0));
  return held.ok() && *held;
}

// Steps of the row filter that do not depend on the slot; the sign of the
// row, or nothing when it is skipped.
std::optional<int> row_sign(Loop& l, int group, const app::PlaceOfCare& place, int month,
                            import::VolumeCount& flags) {
  storage::WorkArea& ved = l.ved;
  const ReportChoices& c = l.c;
  if (c.VID == 17 && speciality_has_tag(l.naming.DOC, "DIAL")) return std::nullopt;
  if (c.VID == 15 && place.code != 6 && xbase::rtrim(app::field_text(ved, "PURPOSE")) != "Д"_cp) return std::nullopt;
  if (c.VID != 11 && c.VID != 12 && one_of(app::field_num(ved, "DETAIL"), {2, 4})) return std::nullopt;
  flags = volume_flags(ved, group, c.VIDTAR, c.VIDMZ, l.a.resubmitted_default);
  if (!payment_kind_admits(ved, l.naming.DOC, c.VIDPF, group == 4)) return std::nullopt;
  if (!report_kind_admits(ved, c.VIDOTH)) return std::nullopt;
  // The modernisation programme has rows only in the polyclinic and the
  // round-the-clock hospital.
  if (c.VIDTAR == 2 && (!one_of(c.VID, {1, 2}) || !modernisation_admits(ved, group == 2))) return std::nullopt;
  if ((c.VIDATT == 3 || c.VIDATT == 4) &&
      fund_holder(l, app::field_num(ved, "ATTACH"), month) != (c.VIDATT == 4))
    return std::nullopt;
  if (!care_source_admits(ved, c.VIDSTAC)) return std::nullopt;
  if (needs_extra_financing(ved) && !l.a.extra_fin) return std::nullopt;
  if (!flags.volume && !flags.treated) return std::nullopt;
  const std::optional<int> sign =
      resubmission_sign(ved, c.VIDMZ, l.a.resubmitted_default, month, l.run.report.NBEG, l.run.report.NEND);
  if (!sign) return std::nullopt;
  const S purpose = app::field_text(ved, "PURPOSE");
  if (std::find(place.purposes.begin(), place.purposes.end(), purpose) == place.purposes.end()) return std::nullopt;
  if ((c.FELD == 0 || c.FELD == 1) && l.naming.DOC != nullptr && app::field_num(*l.naming.DOC, "TYPED") != c.FELD)
    return std::nullopt;
  const int category = app::field_num(ved, "CATEGORY");
  if ((c.VIDFMBA == 1 && category >= 5) || (c.VIDFMBA == 2 && category < 5)) return std::nullopt;
  if (c.VIDCATEG != 0 && category != c.VIDCATEG && category != c.VIDCATEG + 4) return std::nullopt;
  if (c.VIDREG == 1 && !home_region_admits(ved, l.run.settings.home_region)) return std::nullopt;
  return sign;
}

// Whether a slot of the row counts for the insurer filter.
bool slot_counts(Loop& l, const SlotReader& reader, int slot) {
  ReportContext& r = l.run.report;
  r.NSMOFIN = joined_financing_key(reader.smofin(slot), l.c.VID, l.a.smo, l.joined);
  const int financing_insurer = std::atoi(r.NSMOFIN.substr(0, 2).c_str());
  if (r.LFIN(r.NSMOFIN) && (l.a.smo == 0 || (l.c.VIDFIN == 1 && financing_insurer == l.a.smo))) return true;
  return r.LIDENT && l.c.VIDOTH == 3 && l.c.VIDFIN == 2 && !xbase::empty(*l.ved.get("DATE_LECH"));
}

// The row's key; `dialysis` names it with the dialysis option or without
// it whatever the run's answer.
Result<SectionKey> row_key(Loop& l, bool inpatient, std::optional<bool> dialysis = std::nullopt,
                           std::optional<int> profil = std::nullopt) {
  NameOptions o;
  o.profil = profil.value_or(l.c.PROFIL);
  o.dialysis = dialysis.value_or(l.a.dialysis);
  o.long_r = inpatient && l.c.VIDLONG_R != 12 && l.c.VIDLONG_R != 13;
  auto name = FDOCNAME(l.naming, l.ved, o);
  if (!name) return name.take_error();
  const xbase::Value type = FTYPED(l.naming, l.ved, o);
  SectionKey key{*name, type.is_string() ? type.str() : S(), payment_percent(l.naming, l.ved, o.profil, inpatient),
                 {}};
  return key;
}

// With PROFIL 5 a row named by its billing group (КПГ and КСГ) also feeds
// the row of its КПГ alone, named as PROFIL 4 names it: printed, that row
// is the group's total above its КСГ rows, which stand as text. `fill`
// runs on the row of the key, then (told so) on its group row.
Status with_group(Loop& l, SectionRows& rows, const SectionKey& key, bool inpatient,
                  const std::function<Status(SectionRow&, bool group)>& fill) {
  LORGIS_TRY(fill(rows.at(key), false));
  if (l.c.PROFIL != 5 || effective_profil(l.naming, l.ved, 5, l.a.dialysis) != 5) return ok_status();
  auto group = row_key(l, inpatient, std::nullopt, 4);
  if (!group) return group.take_error();
  group->extra = key.extra;
  if (*group == key) return ok_status();  // a row without a КСГ is its group's row
  return fill(rows.at(*group), true);
}

// How many times the current row's sums go into the footer's totals: once
// when it is added, less once when it is taken off again.
int ident_times(const Loop& l) { return (l.ident.added ? 1 : 0) - (l.ident.taken_off ? 1 : 0); }

// Fills a row of a table that takes identified rows off again (the
// outpatient, dental and polyclinic day-hospital tables, and every hospital
// table): in identification years a row identified after its month of care
// is added unless the report is of the uninsured, and when its care lies in
// an earlier month of the period the cells `taken_off` (counts, days and
// sums) come off again, with the footer's counts and sums.
void identified(Loop& l, SectionRow& row, HospitalTotals& totals, std::initializer_list<ColumnRange> taken_off,
                const std::function<void(SectionRow&, HospitalTotals&)>& fill) {
  if (l.ident.added) fill(row, totals);
  if (!l.ident.taken_off) return;
  SectionRow once;
  HospitalTotals t;
  fill(once, t);
  for (const ColumnRange& r : taken_off)
    for (int c = r.first; c <= r.last; ++c) row.add(c, -once.cell(c));
  totals.treated -= t.treated;
  totals.other -= t.other;
  totals.sum1 -= t.sum1;
  totals.sum2 -= t.sum2;
}

StatementFacts outpatient_facts(Loop& l) {
  storage::WorkArea& ved = l.ved;
  StatementFacts f;
  f.place = app::field_num(ved, "PLACE");
  f.purpose = S(xbase::rtrim(app::field_text(ved, "PURPOSE")));
  f.obr_vis = app::field_num(ved, "OBR_VIS");
  f.detail = app::field_num(ved, "DETAIL");
  f.disp_typ = app::field_num(ved, "DISP_TYP");
  f.kval = S(xbase::rtrim(app::field_text(ved, "KVAL")));
  f.over_base = app::field_num(ved, "OVER_BASE");
  f.ksg_sluch = app::field_num(ved, "KSG_SLUCH");
  f.hmp_id = app::field_num(ved, "HMP_ID");
  f.reabil2 = speciality_has_tag(l.naming.DOC, "REABIL=2");
  f.covid = speciality_has_tag(l.naming.DOC, "DS1_ITOG=U07.1");
  f.dn2 = speciality_has_tag(l.naming.DOC, "DN=2");
  f.school_diab = speciality_has_tag(l.naming.DOC, "SCHOOL_DIAB=1");
  return f;
}

// The sums of an outpatient row: m without and k with indexation.
void outpatient_sums(Loop& l, const SlotReader& r, int slot, const StatementFacts& f, std::int64_t case_sum,
                     RowValues& v) {
  const ReportChoices& c = l.c;
  v.m = case_sum;
  if (c.VIDTAR == 2) {
    v.k = case_sum;
    return;
  }
  const bool by_case = (f.disp_typ != 0 && app::field_num(l.ved, "DISP_OPLAT") == 0 && f.detail == 1) ||
                       (f.obr_vis != 0 && xbase::empty(*l.ved.get("DATE_TAR")));
  v.x = l.a.extra_fin ? r.kopecks(SlotValue::kTar1S, slot) : 0;
  const bool dop = c.VIDSTAC == 0 && !xbase::empty(*l.ved.get("DATE_TAR_D"));
  auto indexed = [&] {
    std::int64_t k = by_case ? case_sum : r.kopecks(SlotValue::kSumK, slot);
    if (c.VIDTAR == 3 || c.VIDTAR == 5) k += r.kopecks(SlotValue::kSummaTf, slot);
    if (c.VIDTAR == 4 || c.VIDTAR == 5) k += r.kopecks(SlotValue::kSumSngl, slot);
    const std::int64_t extra = (c.VIDTAR == 7 ? r.kopecks(SlotValue::kSumB, slot) : 0) + v.x +
                               (dop ? r.kopecks(SlotValue::kSumDop, slot) : 0);
    v.m += extra;
    return k + extra;
  };
  if (c.VIDSTAC != 3 || f.over_base == 8 || f.over_base == 11) {
    v.k = indexed();
  } else if (one_of(f.over_base, {9, 10, 12})) {
    v.m = r.kopecks(SlotValue::kSumma, slot);
    v.k = r.kopecks(SlotValue::kSumK, slot);
  } else {
    v.m = v.k = r.kopecks(SlotValue::kSumDop, slot);
  }
}

// The additional dialysis tariff a dialysis row adds to its services sum.
std::int64_t dialysis_extra(Loop& l, const SlotReader& r, int slot) {
  if ((l.c.VIDSTAC == 0 || l.c.VIDSTAC == 3) && !xbase::empty(*l.ved.get("DATE_TAR_D")))
    return r.kopecks(SlotValue::kSumDop, slot);
  return 0;
}

// A dialysis row of its table. A service row of a dialysis kind counts
// twice: under the name of its case with the dialysis option, and as a
// detail row under its own plain name. Kind 15 puts the polyclinic's and
// the hospital's dialysis in their own parts of one table. The hospital's
// tables (the day stay's, and that of all day hospitals) take identified
// rows off again; the polyclinic's own dialysis table does not.
Status add_dialysis_row(Loop& l, SectionRows& rows, DialysisMode mode, bool inpatient, bool twice,
                        const DayValues& v) {
  const bool takes_off = l.c.VID == 15 || mode == DialysisMode::kHospitalDay;
  if (!l.ident.added && !takes_off) return ok_status();
  auto put = [&](SectionRow& row) {
    auto fill = [&](SectionRow& into, HospitalTotals&) {
      if (l.c.VID == 15)
        add_all_day_dialysis(into, mode == DialysisMode::kHospitalDay, v);
      else
        add_dialysis(into, mode, v);
    };
    HospitalTotals none;
    if (takes_off)
      identified(l, row, none, {{4, 12}}, fill);
    else
      fill(row, none);
  };
  auto key = row_key(l, inpatient, twice ? std::optional<bool>(true) : std::nullopt);
  if (!key) return key.take_error();
  put(rows.at(*key));
  if (!twice) return ok_status();
  auto plain = row_key(l, inpatient, false);
  if (!plain) return plain.take_error();
  plain->extra = "detail";
  SectionRow& detail = rows.at(*plain);
  detail.detail = true;
  put(detail);
  return ok_status();
}

// Place 6: the polyclinic day hospital, or its dialysis for dialysis
// specialities outside billing groups.
Status polyclinic_day_slot(Loop& l, const SlotReader& r, int slot, const StatementFacts& f, const RowValues& rv,
                           int sign) {
  DayValues v;
  v.n = rv.n;
  v.s = rv.s;
  v.d = f.detail == 3 ? 0 : to_hundredths(r.num(SlotValue::kBedDay, slot)) * sign;
  v.v = f.detail == 3 ? r.kopecks(SlotValue::kSumK, slot) : 0;
  v.m = rv.m;
  v.k = rv.k;
  if (f.ksg_sluch == 0 && speciality_has_tag(l.naming.DOC, "DIAL")) {
    v.v += dialysis_extra(l, r, slot);
    const bool twice = f.detail == 3 && speciality_has_tag(l.naming.DOC, "DIAL=1");
    if (l.c.VID == 15) return add_dialysis_row(l, l.all_day_dialysis, DialysisMode::kPolyclinicDay, false, twice, v);
    return add_dialysis_row(l, l.day_dialysis, DialysisMode::kPolyclinicDay, false, twice, v);
  }
  auto key = row_key(l, false);
  if (!key) return key.take_error();
  return with_group(l, l.c.VID == 15 ? l.all_day : l.polyclinic_day, *key, false, [&](SectionRow& row, bool) {
    HospitalTotals none;
    if (l.c.VID == 15)
      identified(l, row, none, {{4, 19}}, [&](SectionRow& into, HospitalTotals&) {
        add_all_day_hospital(into, false, f.purpose, f.over_base, f.detail, v);
      });
    else
      identified(l, row, none, {{4, 7}, {10, 13}, {16, 19}},
                 [&](SectionRow& into, HospitalTotals&) { add_polyclinic_day(into, f.purpose, f.over_base, v); });
    return ok_status();
  });
}

// Kinds 11 and 12: the dispensarisation tables, with the specialist's row
// when the run shows them.
Status dispensary_slot(Loop& l, const SlotReader& r, int slot, int sign) {
  const DispChoices choices{l.c.VID, l.a.specialists, l.a.studies};
  const DispFacts f = dispensary_facts(r, slot, sign, l.c.VID, l.c.VIDTAR);
  if (!dispensary_kind_of(l.c.VID, f.disp_typ)) return ok_status();
  std::optional<SectionKey> key;
  if (dispensary_specialist_wanted(choices, f)) {
    auto named = row_key(l, false);
    if (!named) return named.take_error();
    key = *named;
    key->percent = dispensary_percent(l.naming, l.ved, l.c.PROFIL);
  }
  ITOGIDISP(l.dispensary, choices, f, key ? &*key : nullptr);
  return ok_status();
}

// A polyclinic visit of the modernisation programme, in the row of its
// speciality.
Status programme_visit(Loop& l, const SlotReader& r, int slot, const RowValues& v) {
  ModernisationVisit visit;
  visit.speciality = app::field_num(l.ved, "NPPDOCTOR");
  if (l.naming.DOC != nullptr) {
    visit.name = S(xbase::alltrim(app::field_text(*l.naming.DOC, "NAME")));
    visit.typed = app::field_num(*l.naming.DOC, "TYPED");
  }
  visit.by_speciality = l.c.VIEWSPEC;
  visit.n = v.n;
  visit.federal = r.kopecks(SlotValue::kSummaFf, slot);
  visit.fund = r.kopecks(SlotValue::kSummaTf, slot);
  add_modernisation_visit(l.programme_visits, visit);
  return ok_status();
}

Status polyclinic_high_tech_slot(Loop& l, const StatementFacts& f, const RowValues& rv, const SlotReader& r,
                                 int slot, int sign);

Status outpatient_slot(Loop& l, const SlotReader& r, int slot, int sign) {
  // Only the tables of kinds 1, 2 and 15 take identified rows off again.
  if (!l.ident.added && l.c.VID != 1 && l.c.VID != 15) return ok_status();
  if (l.c.VID == 11 || l.c.VID == 12) return dispensary_slot(l, r, slot, sign);
  const OutpatientValues ov = outpatient_values(r, slot, l.c.VIDTAR, true);
  if (!outpatient_counts(l.ved, ov, l.run.year(), l.c.VIDTAR)) return ok_status();
  const StatementFacts f = outpatient_facts(l);
  if (l.c.VID == 13) {
    const VolumeCell cell = outpatient_volume_cell({f.place, f.purpose, f.obr_vis, f.disp_typ, f.detail});
    l.volumes.add(cell.row, cell.col, ov.count * 100 * sign);
    return ok_status();
  }
  if (!one_of(f.place, {1, 2, 6, 7})) return ok_status();
  if (l.c.VID == 15 && f.place != 6) return ok_status();  // only the day hospital's table is printed
  RowValues v;
  v.n = ov.count * 100 * sign;
  v.s = ov.services * 100;
  v.u = f.place == 7 ? to_hundredths(r.num(SlotValue::kUetAll, slot)) : 0;
  outpatient_sums(l, r, slot, f, ov.sum, v);
  if (l.c.VID == 17 || l.c.VID == 18) {
    auto key = row_key(l, false);
    if (!key) return key.take_error();
    key->percent = 0;  // rows by name and type only
    VolumeSumFacts vf{f, speciality_has_tag(l.naming.DOC, "NEOTLOG"),
                      S(xbase::rtrim(app::field_text(l.ved, "PURP7"))) == "Л"_cp};
    add_volume_sum(l.volume_sums.at(*key), vf, v);
    return ok_status();
  }
  if (l.c.VID == 15 && one_of(l.c.VIDSTAC, {2, 7, 8})) return polyclinic_high_tech_slot(l, f, v, r, slot, sign);
  if (!f.episode()) {
    l.sum1 += ident_times(l) * v.m;
    l.sum2 += ident_times(l) * v.k;
  }
  if (f.place == 6) return polyclinic_day_slot(l, r, slot, f, v, sign);
  if (!l.ident.added) {
    const bool own_table = f.place == 7 || ((f.place == 1 || f.place == 2) && l.c.VIDTAR != 2 &&
                                            !(f.place == 1 && speciality_has_tag(l.naming.DOC, "DIAL")));
    if (!own_table) return ok_status();
  }
  if (l.c.VIDTAR == 2) return programme_visit(l, r, slot, v);
  if (f.place == 1 && speciality_has_tag(l.naming.DOC, "DIAL")) {
    DayValues d;
    d.n = v.n;
    d.s = v.s;
    d.v = (f.detail == 3 ? r.kopecks(SlotValue::kSumK, slot) : 0) + dialysis_extra(l, r, slot);
    return add_dialysis_row(l, l.outpatient_dialysis, DialysisMode::kOutpatient, false, f.detail == 3, d);
  }
  auto key = row_key(l, false);
  if (!key) return key.take_error();
  HospitalTotals none;
  if (f.place == 7) {
    identified(l, l.dental.at(*key), none, {{4, 4}, {7, 7}, {10, 10}},
               [&](SectionRow& row, HospitalTotals&) { add_dental(row, f, v); });
  } else {
    key->extra = feldsher_key(f);
    identified(l, l.outpatient.at(*key), none, {{4, 7}, {14, 19}},
               [&](SectionRow& row, HospitalTotals&) { add_outpatient_care(row, f, v); });
  }
  return ok_status();
}

// With the breakdown by the patient's territory of residence (kind 2) a
// hospital row also feeds the sub-row of the row's territory, which takes
// exactly the cells of its row: `fill` is run on the row, then on the
// sub-row with totals of its own, so the footer counts the row once.
Status with_territory(Loop& l, SectionRow& row, HospitalTotals& totals,
                      const std::function<void(SectionRow&, HospitalTotals&)>& fill) {
  fill(row, totals);
  if (l.c.VIDRAZR != 2 || l.c.VID != 2 || l.spimns == nullptr || l.lpu == nullptr) return ok_status();
  auto city = app::SEEKCITY1(*l.spimns, *l.lpu, l.run.settings, app::field_text(l.ved, "CODCITY"));
  if (!city) return city.take_error();
  SectionRow& sub = row.subrows[xbase::str(city->second, 4, 0)];
  if (sub.label.empty()) sub.label = xbase::left("-" + city->first, 20);
  HospitalTotals ignored;
  fill(sub, ignored);
  return ok_status();
}

// The hospital's day stay, or its dialysis for dialysis specialities
// outside billing groups and high-tech care.
Status day_stay_slot(Loop& l, const SlotReader& r, int slot, const HospitalFacts& f, const HospitalValues& hv) {
  DayValues v{hv.n, hv.d, hv.ds, hv.s, hv.v, hv.m, hv.k};
  if (app::field_num(l.ved, "KSG_SLUCH") == 0 && app::field_num(l.ved, "HMP_ID") == 0 &&
      speciality_has_tag(l.naming.DOC, "DIAL")) {
    v.v += dialysis_extra(l, r, slot);
    l.hospital.sum1 += ident_times(l) * v.v;
    l.hospital.sum2 += ident_times(l) * v.v;
    const bool twice = f.detail == 3 && speciality_has_tag(l.naming.DOC, "DIAL=1");
    if (l.c.VID == 15) return add_dialysis_row(l, l.all_day_dialysis, DialysisMode::kHospitalDay, true, twice, v);
    return add_dialysis_row(l, l.day_stay_dialysis, DialysisMode::kHospitalDay, true, twice, v);
  }
  auto key = row_key(l, true);
  if (!key) return key.take_error();
  if (l.c.VID == 15)
    return with_group(l, l.all_day, *key, true, [&](SectionRow& row, bool) {
      HospitalTotals none;
      identified(l, row, none, {{4, 19}}, [&](SectionRow& into, HospitalTotals&) {
        add_all_day_hospital(into, true, S("Д"_cp), f.over_base, f.detail, v);
      });
      return ok_status();
    });
  HospitalTotals group_totals;  // a group row repeats its rows: the footer counts them once
  return with_group(l, l.day_stay, *key, true, [&](SectionRow& row, bool group) {
    return with_territory(l, row, group ? group_totals : l.hospital, [&](SectionRow& into, HospitalTotals& t) {
      identified(l, into, t, {{4, 7}}, [&](SectionRow& x, HospitalTotals& tx) {
        add_hospital_day(x, f.over_base, f.detail, v, l.a.extra_fin, l.c.VIDSTAC, tx);
      });
    });
  });
}

// A round-the-clock or reanimation slot of the modernisation programme, in
// the row of its standard of care (and speciality, when every speciality is
// shown). TARMES 1 takes only slots with a federal sum, 2 only those
// without.
Status standard_of_care_slot(Loop& l, const SlotReader& r, int slot, int sign, const InpatientValues& iv, int place,
                             const std::string& purpose) {
  const bool round_the_clock = one_of(place, {5, 15, 9});
  if (purpose != "К"_cp || (!round_the_clock && !one_of(place, {4, 14}))) return ok_status();
  StandardOfCareValues v;
  v.federal = r.kopecks(SlotValue::kSummaFf, slot);
  v.fund = r.kopecks(SlotValue::kSummaTf, slot);
  if ((l.c.TARMES == 1 && v.federal == 0) || (l.c.TARMES == 2 && v.federal != 0)) return ok_status();
  v.n = iv.count * 100 * sign;
  v.d = iv.bed_days * 100 * sign;
  v.ns = iv.stat_count * 100;
  v.ds = iv.stat_days * 100;
  S speciality, type;
  if (l.c.VIEWSPEC && l.naming.DOC != nullptr) {
    speciality = S(xbase::ltrim(app::field_text(*l.naming.DOC, "NAME")));
    type = S(app::field_num(*l.naming.DOC, "TYPED") == 1 ? "дет"_cp : "взр"_cp);
  }
  const int mes = app::field_num(l.ved, "MES_ID");
  const int model = l.a.expand_mes ? app::field_num(l.ved, "MODEL_ID") : 0;
  S name;
  if (storage::WorkArea* table = l.run.ws.find("MES")) {
    auto found = app::SEEKMES(*table, l.run.ws.find("MES_MOD"), mes, model);
    if (!found) return found.take_error();
    name = *found;
  }
  SectionRows& rows = round_the_clock ? l.standard_round_the_clock : l.standard_reanimation;
  HospitalTotals unused;
  return with_territory(l, rows.at(standard_of_care_key(speciality, type, mes, model, name)), unused,
                        [&](SectionRow& row, HospitalTotals& t) {
                          if (round_the_clock)
                            identified(l, row, t, {{4, 8}}, [&](SectionRow& into, HospitalTotals&) {
                              add_standard_round_the_clock(into, v);
                            });
                          else
                            identified(l, row, t, {{4, 8}, {11, 12}}, [&](SectionRow& into, HospitalTotals&) {
                              add_standard_reanimation(into, v);
                            });
                        });
}

// A slot of high-tech care, in the row of its kind in the table of its
// place: round-the-clock care counts the treated, reanimation and the day
// stay the statistical count. The polyclinic's day hospital (place 6, kind
// 15) goes to the day-stay table.
Status high_tech_slot(Loop& l, const HospitalFacts& f, const HospitalValues& v, const std::string& purpose) {
  HighTechRows* rows = nullptr;
  if (purpose == "Д"_cp || f.place == 6)
    rows = &l.high_tech_day;
  else if (l.c.VID == 2 && one_of(f.place, {5, 15, 9}))
    rows = &l.high_tech_round;
  else if (l.c.VID == 2 && one_of(f.place, {4, 14}))
    rows = &l.high_tech_reanimation;
  if (rows == nullptr) return ok_status();
  const int id = app::field_num(l.ved, "HMP_ID");
  auto it = rows->find(id);
  if (it == rows->end()) {
    const int month = app::field_num(l.ved, "MONTH");
    const std::string period = l.run.settings.CSETYEAR + xbase::strzero(month, 2, 0);
    const xbase::Value treated = *l.ved.get("DATE_LECH");
    const xbase::Date date = !xbase::empty(treated) && treated.is_date() ? treated.date() : xbase::stod(period + "01");
    auto described = PFILLHMP(l.high_tech, id, period, date);
    if (!described) return described.take_error();
    it = rows->emplace(id, HighTechRow{*described, {}}).first;
  }
  HighTechValues h;
  h.count = rows == &l.high_tech_round ? v.n : v.ns;
  h.days = v.ds;
  h.sum_k = v.k;
  h.care_days = v.cd;
  h.extra = v.x1;
  h.above_base = f.above_base();
  l.hospital.sum1 += ident_times(l) * v.m;
  l.hospital.sum2 += ident_times(l) * v.k;
  HospitalTotals unused;
  return with_territory(l, it->second.cells, unused, [&](SectionRow& row, HospitalTotals& t) {
    identified(l, row, t, {{6, 8}}, [&](SectionRow& into, HospitalTotals&) { FILLMASHMP(into, h, l.a.extra_fin); });
  });
}

// High-tech care of the polyclinic's day hospital (kind 15): its cases and
// days, as the table of all day hospitals counts them there, in the
// day-stay table of high-tech care.
Status polyclinic_high_tech_slot(Loop& l, const StatementFacts& f, const RowValues& rv, const SlotReader& r,
                                 int slot, int sign) {
  HospitalFacts hf{f.place, app::field_num(l.ved, "FIN_SRC"), f.over_base, f.detail,
                   app::field_num(l.ved, "PRIZN_ZS")};
  HospitalValues v;
  v.n = v.ns = rv.n;
  v.d = v.ds = f.detail == 3 ? 0 : to_hundredths(r.num(SlotValue::kBedDay, slot)) * sign;
  v.m = rv.m;
  v.k = rv.k;
  v.x1 = rv.x;
  return high_tech_slot(l, hf, v, f.purpose);
}

Status inpatient_slot(Loop& l, const SlotReader& r, int slot, int sign, const import::VolumeCount& flags) {
  const ReportChoices& c = l.c;
  // Only the tables of kinds 1, 2 and 15 take identified rows off again.
  if (!l.ident.added && c.VID != 2 && c.VID != 15) return ok_status();
  if (!stay_length_admits(l.ved, c.VIDLONG_R)) return ok_status();
  const InpatientValues iv = inpatient_values(r, slot, c.VIDTAR, flags, l.run.year());
  if (!inpatient_counts(iv, c.VIDTAR)) return ok_status();
  const int place = app::field_num(l.ved, "PLACE");
  const S purpose = S(xbase::rtrim(app::field_text(l.ved, "PURPOSE")));
  if (c.VID == 13) {
    const InpatientVolumeCell cell = inpatient_volume_cell(place, purpose);
    l.volumes.add(cell.cell.row, cell.cell.col, (cell.patients ? iv.bed_days : iv.count) * 100 * sign);
    return ok_status();
  }
  if (c.VIDTAR == 2) return standard_of_care_slot(l, r, slot, sign, iv, place, purpose);
  if (purpose != "К"_cp && purpose != "Д"_cp) return ok_status();
  HospitalFacts f{place, app::field_num(l.ved, "FIN_SRC"), app::field_num(l.ved, "OVER_BASE"),
                  app::field_num(l.ved, "DETAIL"), app::field_num(l.ved, "PRIZN_ZS")};
  HospitalValues v;
  v.n = iv.count * 100 * sign;
  v.d = iv.bed_days * 100 * sign;
  v.ns = iv.stat_count * 100;
  v.ds = iv.stat_days * 100;
  v.cd = iv.care_days * 100;
  v.cs = iv.care_sum;
  v.ck = flags.treated && slot == kPlainSlot ? r.kopecks(SlotValue::kSumCareK, slot) : 0;
  v.s = iv.services * 100;
  v.v = f.detail == 3 ? r.kopecks(SlotValue::kSumK, slot) : 0;
  v.x1 = l.a.extra_fin ? r.kopecks(SlotValue::kTar1S, slot) : 0;
  v.x2 = l.a.extra_fin ? r.kopecks(SlotValue::kTar2S, slot) : 0;
  v.m = iv.sum;
  if (c.VIDSTAC != 3 || f.above_base()) {
    v.k = (flags.volume ? r.kopecks(SlotValue::kSumK, slot) : 0) + iv.indexed_sum;
    if (c.VIDTAR == 3 || c.VIDTAR == 5) v.k += r.kopecks(SlotValue::kSummaTf, slot);
    if (c.VIDTAR == 5) v.k += r.kopecks(SlotValue::kSumSngl, slot);
    const std::int64_t dop =
        c.VIDSTAC == 0 && !xbase::empty(*l.ved.get("DATE_TAR_D")) ? r.kopecks(SlotValue::kSumDop, slot) : 0;
    v.k += dop + v.x1 + v.x2;
    v.m += dop + v.x1 + v.x2;
  } else {
    v.m = v.k = r.kopecks(SlotValue::kSumDop, slot);
  }
  if (one_of(c.VIDSTAC, {2, 7, 8})) return high_tech_slot(l, f, v, purpose);
  if (purpose == "Д"_cp) return day_stay_slot(l, r, slot, f, v);
  auto key = row_key(l, true);
  if (!key) return key.take_error();
  // A group row repeats its rows: the footer and the totals count them once.
  HospitalTotals group_totals;
  if (one_of(place, {5, 15, 9})) {
    key->extra = short_stay_key(f);
    return with_group(l, l.round_the_clock, *key, true, [&](SectionRow& row, bool group) {
      return with_territory(l, row, group ? group_totals : l.hospital, [&](SectionRow& into, HospitalTotals& t) {
        identified(l, into, t, {{4, 7}, {15, 18}, {23, 26}, {36, 37}}, [&](SectionRow& x, HospitalTotals& tx) {
          add_round_the_clock(x, f, v, l.a.extra_fin, tx);
        });
      });
    });
  } else if (one_of(place, {4, 14})) {
    return with_group(l, l.reanimation, *key, true, [&](SectionRow& row, bool group) {
      return with_territory(l, row, group ? group_totals : l.hospital, [&](SectionRow& into, HospitalTotals& t) {
        identified(l, into, t, {{4, 7}, {15, 16}}, [&](SectionRow& x, HospitalTotals& tx) {
          add_reanimation(x, f, v, l.a.extra_fin, tx);
        });
      });
    });
  }
  return ok_status();
}

// Whether care given on `treated` lies in a month of the period before
// `month`: from the 1st of the first month to the end of the month before.
// (Read as written, "to the 1st of the previous month", a case of any later
// day of that month would be counted twice; the certificates read it so too.)
bool treated_earlier_in_period(const std::string& year, int first_month, int month, xbase::Date treated) {
  if (month <= first_month) return false;
  const std::string date = xbase::dtos(treated);
  return date >= year + xbase::strzero(first_month, 2, 0) + "01" && date <= year + xbase::strzero(month - 1, 2, 0) + "31";
}

// One statement row of the place: its filters, then each slot that counts.
Status row_slots(Loop& l, const SlotReader& reader, int month, int group, const app::PlaceOfCare& place) {
  import::VolumeCount flags;
  const std::optional<int> sign = row_sign(l, group, place, month, flags);
  if (!sign) return ok_status();
  const ReportContext& r = l.run.report;
  l.ident = {};
  if (r.LIDENT && l.c.VIDOTH == 3 && (l.c.VIDFIN == 2 || l.c.VIDFIN == 3)) {
    const xbase::Value treated = *l.ved.get("DATE_LECH");
    if (!xbase::empty(treated) && treated.is_date()) {
      l.ident.added = l.c.VIDFIN != 2;
      l.ident.taken_off = treated_earlier_in_period(l.run.settings.CSETYEAR, r.NBEG, month, treated.date());
    }
  }
  if (!l.ident.added && !l.ident.taken_off) return ok_status();
  for (int slot = std::max(r.NPOP1, 1); slot <= std::min(r.NPOP2, 2); ++slot) {
    if (!r.APOP[static_cast<std::size_t>(month - 1)][static_cast<std::size_t>(slot - 1)]) continue;
    if (!slot_counts(l, reader, slot)) continue;
    if (group == 4) {
      l.volumes.add(kAmbulanceVolumeCell.row, kAmbulanceVolumeCell.col,
                    to_hundredths(reader.num(SlotValue::kVisit, slot)) * *sign);
      continue;
    }
    LORGIS_TRY(group == 1 ? outpatient_slot(l, reader, slot, *sign) : inpatient_slot(l, reader, slot, *sign, flags));
  }
  return ok_status();
}

// The rows of the МО, month and place: one seek, then the key's range.
Status place_rows(Loop& l, int mo, int month, int group, const app::PlaceOfCare& place) {
  storage::WorkArea& ved = l.ved;
  LORGIS_TRY(ved.seek_key(app::str_n(mo, 4) + app::str_n(month, 2) + app::str_n(place.code, 2)));
  if (!ved.found()) return ok_status();
  const SlotReader reader(ved);
  while (!ved.eof() && app::field_num(ved, "NPPLPU") == mo && app::field_num(ved, "MONTH") == month &&
         app::field_num(ved, "PLACE") == place.code) {
    LORGIS_TRY(row_slots(l, reader, month, group, place));
    LORGIS_TRY(ved.skip(1));
  }
  return ok_status();
}

// Each leaf and month of the period that the financing and fund-holder
// choices let through.
Status leaf_months(Loop& l, const std::vector<Leaf>& leaves, const std::function<Status(int mo, int month)>& visit) {
  storage::WorkArea* fns = l.run.ws.find("FNS");
  for (const Leaf& leaf : leaves) {
    if (l.run.progress) l.run.progress(xbase::left(leaf.name, 48));
    for (int month = l.run.report.NBEG; month <= l.run.report.NEND; ++month) {
      if (l.c.VIDFIN == 1 && fns != nullptr) {
        auto financed = app::FINLPU(*fns, l.run.year(), leaf.code, month);
        if (!financed) return financed.take_error();
        if (!*financed) continue;
      }
      if ((l.c.VIDMO == 1 || l.c.VIDMO == 2) && fund_holder(l, leaf.code, month) != (l.c.VIDMO == 1)) continue;
      LORGIS_TRY(visit(leaf.code, month));
    }
  }
  return ok_status();
}

// Whether a place of the group is walked for the kind: outpatient volumes
// (kind 17) take places up to 2, dental volumes (kind 18) place 7.
bool place_walked(int vid, const app::PlaceOfCare& place) {
  if (vid == 17) return place.code <= 2;
  if (vid == 18) return place.code == 7;
  if (vid == 15)
    return place.code == 6 || std::any_of(place.purposes.begin(), place.purposes.end(),
                                          [](const S& p) { return xbase::rtrim(p) == "Д"_cp; });
  return true;
}

Status walk(Loop& l, const std::vector<Leaf>& leaves, ParaclinicScan* par) {
  if (!one_of(l.c.VID, {1, 2, 11, 12, 13, 15, 17, 18})) return ok_status();
  // Dispensarisation, examinations and the volumes are outpatient care.
  const int first = one_of(l.c.VID, {11, 12, 13, 15, 17, 18}) ? 1 : l.c.VID;
  const int last = l.c.VID == 13 ? 4 : l.c.VID == 15 ? 2 : first;
  const auto& groups = l.run.settings.APLACE1;
  LORGIS_TRY(l.ved.set_order(1));
  if (par != nullptr) LORGIS_TRY(par->par.set_order(1));
  return leaf_months(l, leaves, [&](int mo, int month) -> Status {
    for (int group = first; group <= last && static_cast<std::size_t>(group) <= groups.size(); ++group) {
      const auto& places = groups[static_cast<std::size_t>(group - 1)];
      if (group == 3) {
        if (par != nullptr && !places.empty()) LORGIS_TRY(SVOD4PAR(*par, mo, month));
        continue;
      }
      for (const app::PlaceOfCare& place : places)
        if (place_walked(l.c.VID, place)) LORGIS_TRY(place_rows(l, mo, month, group, place));
    }
    return ok_status();
  });
}

// The run's choices the paraclinic rows are filtered by.
ParaclinicFilter paraclinic_filter(const Loop& l) {
  ParaclinicFilter f;
  f.VID = l.c.VID;
  f.VIDOTH = l.c.VIDOTH;
  f.VIDSTAC = l.c.VIDSTAC;
  f.VIDMZ = l.c.VIDMZ;
  f.VIDFIN = l.c.VIDFIN;
  f.FELD = l.c.FELD;
  f.VIDFMBA = l.c.VIDFMBA;
  f.VIDCATEG = l.c.VIDCATEG;
  f.smo = l.a.smo;
  f.joined = l.joined;
  f.resubmitted_default = l.a.resubmitted_default;
  return f;
}

// The paraclinic examinations of the leaves (kind 3): each МО and month
// of the period is one seek into PAR and one scan of its range.
Status paraclinic_walk(Loop& l, const std::vector<Leaf>& leaves, storage::WorkArea& par, ParaclinicGroups& groups) {
  std::map<int, std::string> texts;  // purpose texts by code
  {
    app::AppSettings year = l.run.settings;
    for (const app::PurposeItem& p : app::year_places(year, l.run.ws, l.run.year())) texts[p.code] = p.text;
  }
  int month = 0;
  ParaclinicScan scan{l.run, par, paraclinic_filter(l), [&](const ParaclinicValues& v) -> Status {
                        NameOptions o;
                        o.profil = l.c.PROFIL;
                        o.paraclinic = true;
                        o.period = l.run.settings.CSETYEAR + xbase::strzero(month, 2, 0);
                        auto name = FDOCNAME(l.naming, par, o);
                        if (!name) return name.take_error();
                        const xbase::Value type = FTYPED(l.naming, par, o);
                        ParaclinicGroup& g = groups[v.purpose];
                        if (g.text.empty()) {
                          auto t = texts.find(static_cast<int>(xbase::val(v.purpose).value));
                          g.text = t != texts.end() ? t->second : S(xbase::alltrim(v.purpose));
                        }
                        add_paraclinic(g.rows.at(SectionKey{*name, type.is_string() ? type.str() : S(), 0, {}}), v);
                        g.count += v.n;
                        l.sum1 += v.m;
                        l.sum2 += v.k;
                        return ok_status();
                      }};
  LORGIS_TRY(par.set_order(1));
  return leaf_months(l, leaves, [&](int mo, int m) {
    month = m;
    return SVOD4PAR(scan, mo, m);
  });
}

std::string money(std::int64_t kopecks) { return xbase::str(xbase::from_kopecks(kopecks), 15, 2); }

}  // namespace

std::string form4_heading(int vid, bool other_territories, bool other_regions) {
  S heading;
  switch (vid) {
    case 1: heading = S("П О Л И К Л И Н И К А"_cp); break;
    case 2: heading = S("С Т А Ц И О Н А Р"_cp); break;
    case 3: heading = S("П А Р А К Л И Н И К А"_cp); break;
    case 11: heading = S("Диспансеризация"_cp); break;
    case 12: heading = S("Медицинские осмотры"_cp); break;
    case 13: heading = S("Объемы МП"_cp); break;
    case 15: heading = S("Дневные стационары всех типов"_cp); break;
    default: return {};
  }
  if (vid == 2 && other_territories)
    heading += S(" (иногородни"_cp) + "e" + S(other_regions ? ",б/з др.регионов и безадресных"_cp : "") + ")";
  return heading;
}

namespace {

const std::string_view kNoData = "Нет данных за выбранный период"_cp;

Form4Setting setting_of(ReportRun& run, const ReportChoices& c, int parent) {
  Form4Setting s;
  s.year = run.year();
  s.NBEG = run.report.NBEG;
  s.NEND = run.report.NEND;
  s.VID = c.VID;
  s.VIDSTAC = c.VIDSTAC;
  s.PROFIL = c.PROFIL;
  s.VIDMZ = c.VIDMZ;
  s.VIDFIN = c.VIDFIN;
  s.VIDTAR = c.VIDTAR;
  s.VIEWSPEC = c.VIEWSPEC;
  s.TYP = c.TYP;
  s.highlighted_parent = parent;
  if (storage::WorkArea* lpu = run.ws.find("LPU"); lpu != nullptr) {
    s.has_kind = [&run, lpu, c](int kind, int first, int last, const std::vector<int>& places) {
      TreeTables t(*lpu);
      t.VED = run.ws.find("VED");
      t.year = run.settings.CSETYEAR;
      t.NBEG = run.report.NBEG;
      auto has = FVIEWDLO17(t, c.TYP, DataQuestion{4, kind, first, last, places, c.VIDSTAC});
      return has.ok() && *has;
    };
  }
  if (run.pick_insurer) s.pick_insurer = run.pick_insurer;
  return s;
}

// The insurer whose volumes the volumes table counts as the chosen one's:
// a row of SMORULE (the delivered rows when the table is not open).
Result<int> joined_insurer(ReportRun& run, int vid, int smo) {
  if (vid != 13 || smo == 0) return 0;
  app::InsurerRules rules = app::default_insurer_rules();
  if (storage::WorkArea* smorule = run.ws.find("SMORULE")) {
    auto loaded = app::load_insurer_rules(*smorule);
    if (!loaded) return loaded.take_error();
    rules = std::move(*loaded);
  }
  return rules.joined_with(smo);
}

Status write_title(ReportRun& run, storage::WorkArea& lpu, const ReportChoices& c, const Form4Answers& a, int joined) {
  ReportContext& r = run.report;
  r.ATEXT.clear();  // the text of this run only
  new_sheet(r);
  // The title names the chosen insurer as the insurer table names it.
  storage::WorkArea* smo = run.ws.find("SMO");
  std::optional<app::InsurerTables> insurers;
  if (smo != nullptr) insurers.emplace(app::InsurerTables{*smo, run.ws.find("SMOHIST")});
  TitleSources titles{lpu, insurers ? &*insurers : nullptr, run.settings, r};
  TitleChoices tc;
  tc.quarter = c.KVART;
  tc.typ = c.TYP;
  tc.conditions.report_kind = c.VIDOTH;
  tc.conditions.financing = c.VIDFIN;
  tc.conditions.population = c.VIDPOP;
  tc.conditions.smo = a.smo;
  tc.conditions.volumes = c.VIDMZ;
  tc.conditions.mo_per_capita = c.VIDMO;
  tc.conditions.tariff_kind = c.VIDPF;
  tc.conditions.attach = c.VIDATT;
  tc.conditions.kind_mp = c.VIDSTAC;
  LORGIS_TRY(PTITLE(titles, r.ATEXT, tc));
  Form4TitleChoices t;
  t.VID = c.VID;
  t.VIDSTAC = c.VIDSTAC;
  t.FELD = c.FELD;
  t.VIDFMBA = c.VIDFMBA;
  t.VIDCATEG = c.VIDCATEG;
  t.VIDLONG_R = c.VIDLONG_R;
  t.PROFIL = c.PROFIL;
  t.NEND = r.NEND;
  t.year = run.year();
  t.period_end = run.settings.CSETYEAR + xbase::strzero(r.NEND, 2, 0);
  t.smo = a.smo;
  t.ALONG_R = &run.settings.ALONG_R;
  // The title names the joined insurer likewise.
  if (joined != 0 && c.VID == 13 && run.year() == 2014 && insurers) {
    auto name = app::SEEKSMO(*insurers, joined);
    if (!name) return name.take_error();
    t.joined_insurer_name = *name;
  }
  PTITLE1(r.ATEXT, t, a);
  return ok_status();
}

// The footer of the hospital sheets.
Sheet hospital_footer(const Loop& l, int year) {
  Sheet f = {"  ", S("-------------ВСЕГО по стационару------------"_cp)};
  if (year < 2011)
    f.push_back(S("Кол-во пролеченных(койко-дней) - "_cp) + S(xbase::alltrim(xbase::str(l.hospital.treated / 100, 12))) +
                " ( " + S(xbase::alltrim(xbase::str(l.hospital.other / 100, 12))) + " )");
  f.push_back(S("Сумма б/инд                 - "_cp) + money(l.hospital.sum1));
  f.push_back(S("Сумма с/инд                 - "_cp) + money(l.hospital.sum2));
  return f;
}

// The high-tech care tables of round-the-clock care, reanimation and the
// day stay, into the main text.
Result<int> high_tech_output(Loop& l, Sheet& sheet, const std::string& period) {
  auto w = STACHMP(sheet, 0, l.high_tech_round, l.c.VIDRAZR, HighTechMode::kRoundTheClock, period);
  if (!w) return w;
  w = STACHMP(sheet, *w, l.high_tech_reanimation, l.c.VIDRAZR, HighTechMode::kReanimation, period);
  if (!w) return w;
  return STACHMP(sheet, *w, l.high_tech_day, l.c.VIDRAZR, HighTechMode::kDayStay, period);
}

// The polyclinic's footer, when anything was printed.
int polyclinic_footer(const Loop& l, Sheet& sheet, int width) {
  if (width > 0) {
    sheet.push_back("  ");
    sheet.push_back(S("-------------ВСЕГО по поликлинике------------"_cp));
    sheet.push_back(S("Сумма б/инд       -"_cp) + money(l.sum1));
    sheet.push_back(S("Сумма с/инд       -"_cp) + money(l.sum2));
  }
  return width;
}

Result<int> polyclinic_output(Loop& l, Sheet& sheet, const HospitalPrint& p) {
  const std::string& period = p.period;
  if (l.c.VIDTAR == 2) {
    auto w = POLPM(sheet, 0, l.programme_visits, period, l.run.table_progress);
    if (!w) return w;
    return polyclinic_footer(l, sheet, *w);
  }
  auto w = POLAPMP(sheet, 0, l.outpatient, l.c.PROFIL, period, l.run.table_progress);
  if (!w) return w;
  w = POLSTAC(sheet, *w, l.polyclinic_day, p);
  if (!w) return w;
  w = POLSTOM(sheet, *w, l.dental, l.c.PROFIL, period, l.run.table_progress);
  if (!w) return w;
  w = POLDIAL(sheet, *w, l.outpatient_dialysis, DialysisMode::kOutpatient, l.c.PROFIL, period);
  if (!w) return w;
  auto d = POLDIAL(sheet, *w, l.day_dialysis, DialysisMode::kPolyclinicDay, l.c.PROFIL, period);
  if (!d) return d;
  return polyclinic_footer(l, sheet, *d);
}

void pad_first_line(Sheet& sheet, int width) {
  if (!sheet.empty()) sheet.front() = xbase::padr(sheet.front(), width);
}

Status show(ReportRun& run, Form4Run& state, bool sheets) {
  reports::TEXTDOC text;
  if (!sheets) {
    text.lines = run.report.ATEXT.front();
    LORGIS_TRY(run.sink.write(0, text, S("Итоги за период"_cp)));
  } else {
    const std::pair<Sheet*, std::string_view> views[] = {
        {&state.ATEXT11, "Круглосуточный стационар (Общий)"_cp},
        {&state.ATEXT12, "КС по незакончившим курс лечения"_cp},
        {&state.ATEXT13, "КС по краткосрочной госпитализации"_cp},
        {&state.ATEXT2, "Реанимация"_cp},
        {&state.ATEXT3, "Дневной стационар при КС"_cp}};
    int n = 0;
    for (const auto& [sheet, title] : views) {
      text.lines = *sheet;
      LORGIS_TRY(run.sink.write(++n, text, S(title)));
    }
  }
  run.sink.show(4);
  return run.sink.delete_written();
}

// Form 4 is offered for these kinds of care only.
bool form4_kind(int vid) { return one_of(vid, {1, 2, 3, 11, 12, 13, 15, 17, 18}); }

// Whether the МО tree and the statement table (and PAR for the paraclinic
// kind) are open; the user is told of the first that is not.
bool tables_open(ReportRun& run, int vid, storage::WorkArea* lpu, storage::WorkArea* ved, storage::WorkArea* par) {
  if (lpu == nullptr || ved == nullptr) {
    tell_table_not_open(run, lpu == nullptr ? std::string("LPU") : statements_file(run));
    return false;
  }
  if (vid == 3 && par == nullptr) {
    tell_table_not_open(run, paraclinic_file(run));
    return false;
  }
  return true;
}

// The run's state over the statement rows, every section empty.
Loop new_loop(ReportRun& run, const ReportChoices& c, const Form4Answers& answers, storage::WorkArea& rows,
              storage::WorkArea& lpu, int joined) {
  Loop l{run,
         c,
         answers,
         rows,
         app::MoTables{lpu, run.ws.find("LPUHIST"), run.ws.find("LVL")},
         NamingTables::of(run.ws, run.settings),
         {},
         {},
         {},
         {},
         {},
         0,
         0,
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         &lpu,
         run.ws.find("SPIMNS"),
         {},
         joined,
         {},
         {},
         {},
         {},
         {},
         {},
         HighTechTables::of(run.ws),
         {}};
  if (c.VID == 11 || c.VID == 12) l.dispensary.fixed = dispensary_fixed_rows(c.VID);
  return l;
}

// Walks the leaf МО of the selection into the sections: the PAR rows for
// the paraclinic kind, the statement rows otherwise (the volumes kind also
// counts the paraclinic examinations in its cells).
Status gather(Loop& l, storage::WorkArea& lpu, storage::WorkArea& rows, storage::WorkArea* par,
              ParaclinicGroups& paraclinic) {
  ReportRun& run = l.run;
  const ReportChoices& c = l.c;
  TreeTables tree(lpu);
  tree.VED = &rows;
  tree.year = run.settings.CSETYEAR;
  tree.NBEG = run.report.NBEG;
  LeafDataTest test;
  test.table = c.VID == 3 ? par : &rows;
  test.par = c.VID == 13;
  std::vector<Leaf> leaves;
  LORGIS_TRY(selection_leaves(tree, c.TYP, leaves, test));
  ParaclinicScan volume_examinations{run, par != nullptr ? *par : rows, paraclinic_filter(l),
                                     [&](const ParaclinicValues& v) {
                                       add_paraclinic_volume(l.volumes, v.purpose, v.stacionar, run.year(), v.n);
                                       return ok_status();
                                     }};
  return c.VID == 3 ? paraclinic_walk(l, leaves, *par, paraclinic)
                    : walk(l, leaves, c.VID == 13 && par != nullptr ? &volume_examinations : nullptr);
}

// How the hospital tables are printed for the run's choices.
HospitalPrint hospital_print(const ReportChoices& c, const Form4Answers& answers, const std::string& period) {
  HospitalPrint p;
  p.profil = c.PROFIL;
  p.vidrazr = c.VIDRAZR;
  p.caption = S(c.PROFIL == 4 ? "KПГ"_cp : c.PROFIL == 5 ? "KПГ/КСГ"_cp : "Профиль коек"_cp);
  p.no_index = answers.no_index;
  p.period = period;
  return p;
}

// Prints the tables of the kind onto the first sheet (the round-the-clock
// hospital onto its own sheets) and answers the width of the widest, 0
// when nothing was printed.
Result<int> print_tables(Loop& l, Form4Run& state, Sheet& sheet, const ParaclinicGroups& paraclinic,
                         const std::string& period) {
  ReportRun& run = l.run;
  const ReportChoices& c = l.c;
  HospitalPrint p = hospital_print(c, l.a, period);
  if (c.VID == 2 && c.VIDTAR == 2)
    return STACMDR(sheet, 0, l.standard_round_the_clock, l.standard_reanimation, c.VIEWSPEC, c.VIDRAZR, period);
  if (c.VID == 1) return polyclinic_output(l, sheet, p);
  if ((c.VID == 2 || c.VID == 15) && one_of(c.VIDSTAC, {2, 7, 8})) {
    auto w = high_tech_output(l, sheet, period);
    if (!w) return w.take_error();
    if (*w > 0 && c.VID == 2) {
      state.AFOOT = hospital_footer(l, run.year());
      sheet.insert(sheet.end(), state.AFOOT.begin(), state.AFOOT.end());
    }
    return *w;
  }
  if (c.VID == 2) {
    p.footer = state.AFOOT = hospital_footer(l, run.year());
    Sheet day_stay;
    auto d = STACDS(day_stay, l.day_stay, p, l.day_stay_dialysis);
    if (!d) return d.take_error();
    auto w = PSTACALL(state, sheet, l.round_the_clock, l.reanimation, l.hospital, p, day_stay);
    if (!w) return w.take_error();
    return std::max(*w, *d);
  }
  if (c.VID == 11 || c.VID == 12)
    return PRINTDISP(sheet, 0, l.dispensary, c.VID, l.a.specialists, run.table_progress);
  if (c.VID == 13) return VOLUMES(sheet, 0, l.volumes, run.year(), run.table_progress);
  if (c.VID == 15) return DS_ALL(sheet, 0, l.all_day, p, l.all_day_dialysis);
  if (c.VID == 17 || c.VID == 18) return VOLSUM(sheet, 0, c.VID, l.volume_sums, c.PROFIL, period, run.table_progress);
  if (c.VID == 3) {
    auto w = PCLINIC(sheet, 0, paraclinic, period, run.table_progress);
    if (!w) return w.take_error();
    if (*w > 0) {
      sheet.push_back("  ");
      sheet.push_back(S("----ВСЕГО по параклинике-----"_cp));
      sheet.push_back(S("Сумма б/инд - "_cp) + money(l.sum1));
      sheet.push_back(S("Сумма с/инд - "_cp) + money(l.sum2));
    }
    return *w;
  }
  return 0;
}

// Closes the run's text: the money totals, the no-data line when nothing
// was printed, and every sheet's first line as wide as the widest table.
void finish_sheets(const Loop& l, Form4Run& state, Sheet& sheet, bool sheets) {
  state.NSUM1 = l.sum1 + l.hospital.sum1;
  state.NSUM2 = l.sum2 + l.hospital.sum2;
  if (state.NLENLINE == 0 && !sheets) sheet.push_back("  "), sheet.push_back(S(kNoData));
  state.NLENLINE = std::max(state.NLENLINE, 80);
  for (Sheet* s : {&sheet, &state.ATEXT11, &state.ATEXT12, &state.ATEXT13, &state.ATEXT2, &state.ATEXT3})
    pad_first_line(*s, state.NLENLINE);
}

}  // namespace

Status SVOD4(ReportRun& run, const ReportChoices& choices) {
  // Any other kind does nothing, as a form without a builder does, rather
  // than claim there is no data.
  if (!form4_kind(choices.VID)) return ok_status();
  ReportChoices c = choices;
  storage::WorkArea* lpu = run.ws.find("LPU");
  storage::WorkArea* ved = run.ws.find("VED");
  storage::WorkArea* par = run.ws.find("PAR");
  if (!tables_open(run, c.VID, lpu, ved, par)) return ok_status();
  const int parent = lpu->eof() ? 0 : app::field_num(*lpu, "NPPPREV");
  if (c.TYP == 0 && parent != 0 && parent != 27) c.VIDFMBA = c.VIDCATEG = 0;
  StatementSource source(run.ws, run.settings, run.dialog);
  // An other-territory table that cannot be opened has been named to the
  // user; the report ends there, on the year's table again.
  if (c.VIDEXT == 1 && !source.use_other_territories().ok()) return source.restore();
  const Form4Answers answers = form4_questions(setting_of(run, c, parent), run.dialog);
  if (answers.abandoned) return source.restore();
  if (!(run.year() >= 2013 && c.VID == 1 && c.VIDPF == 4)) c.VIDATT = 1;
  auto joined = joined_insurer(run, c.VID, answers.smo);
  if (!joined) return joined.take_error();
  LORGIS_TRY(write_title(run, *lpu, c, answers, *joined));

  storage::WorkArea* rows = source.rows();
  if (rows == nullptr) {
    tell_table_not_open(run, source.switched() ? run.settings.CPATHDAT + "ext" + run.settings.CFILEYEAR
                                               : statements_file(run));
    return source.restore();
  }
  Loop l = new_loop(run, c, answers, *rows, *lpu, *joined);
  ParaclinicGroups paraclinic;
  LORGIS_TRY(gather(l, *lpu, *rows, par, paraclinic));

  Sheet& sheet = run.report.ATEXT.front();
  if (c.VIDTAR != 1) sheet.push_back(PTITLETAR(c.VIDTAR, c.TARMES));
  const std::string heading = form4_heading(c.VID, c.VIDEXT == 1, c.VIDREG == 1);
  if (!heading.empty()) sheet.push_back("  "), sheet.push_back(heading);
  const std::string period = run.settings.CSETYEAR + xbase::strzero(std::max(run.report.NBEG, 1), 2, 0);
  Form4Run state;
  auto width = print_tables(l, state, sheet, paraclinic, period);
  if (!width) return width.take_error();
  state.NLENLINE = *width;
  // Only the round-the-clock hospital fills sheets of its own.
  const bool sheets = !state.ATEXT11.empty();
  finish_sheets(l, state, sheet, sheets);
  LORGIS_TRY(show(run, state, sheets));
  return source.restore();
}

void register_form4() {
  register_form_builder("SVOD4", [](ReportRun& run, const ReportChoices& c) { return SVOD4(run, c); });
}

}  // namespace lorgis::forms
