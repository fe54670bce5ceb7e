// SVOD6: form 6's run. It asks its questions, writes the title, walks the
// statement rows of the selected МО month by month, kind group by kind
// group and place by place, filters and values each row and population
// slot, places the values in the row of the slot's group and key, adds the
// per-capita financing and the pensioners' payment, and hands the rows to
// the breakdown views.
//
// Paraclinic care (kind 3) is gathered from its own table, PAR, for the
// dialog's purpose, each row also keyed by the patients' settlement group.
#include "forms/form6/form6_run.h"

#include <algorithm>
#include <map>
#include <optional>

#include "app/coefficients.h"
#include "app/financing_key.h"
#include "app/insurers.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/year_menu.h"
#include "app/reference_lookups.h"
#include "forms/form6/form6_coefficients.h"
#include "forms/form4/form4_paraclinic.h"
#include "forms/form6/form6_columns.h"
#include "forms/form6/form6_paraclinic.h"
#include "forms/form6/form6_per_capita.h"
#include "forms/form6/form6_placement.h"
#include "forms/form6/form6_questions.h"
#include "forms/form6/form6_report.h"
#include "forms/form6/form6_rows.h"
#include "forms/road/form_dispatch.h"
#include "forms/rows/mo_tree_walkers.h"
#include "forms/road/report_titles.h"
#include "forms/rows/statement_filters.h"
#include "forms/rows/statement_slots.h"
#include "forms/rows/statement_source.h"
#include "forms/rows/tariff_titles.h"
#include "import/sums_lookups.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

using S = std::string;

bool one_of(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

Cents hundredths(double v) { return xbase::to_kopecks(v); }

// A sum times a coefficient, brought to kopecks as the fund rounds money.
Cents times(Cents kopecks, double coefficient) {
  // The product is rounded to two decimals before it becomes whole kopecks: 10001 kopecks times
  // 1.05 is 105.0105, which gives 10501.
  return xbase::to_kopecks(xbase::fround(xbase::from_kopecks(kopecks) * coefficient, 2));
}

// The МО (or territory) whose rows are being gathered.
struct Unit {
  int code = 0;       // МО code, or with LTER the territory's
  S name;             // МО name, or the territory's
  S territory;        // territory name of the МО
  // Rows are appended while the unit is open, so pointers into this vector do not outlive the next
  // row added.
  std::vector<Form6Row> rows;
  // Collected in statement_row and turned into a payment once, in finish_unit.
  Cents pensioners = 0;  // indexed sums of the pensioners' slots
};

// What one run reads and fills.
struct Gather {
  // SVOD6 fills these members by position in one brace list. A member added, removed or moved here
  // needs the same change there.
  ReportRun& run;
  // This is the run's own copy. finish_unit sets its pens flag and SVOD6 its purpose name, so
  // after the walk the views must be given this copy and not the setup it was made from.
  Form6Setup s;
  Form6Answers a;
  int insurer = 0;  // the chosen insurer; 0 every insurer
  storage::WorkArea& ved;
  storage::WorkArea& lpu;
  // The tables held by pointer are null when not open. What is missing matters just where a branch
  // needs it: TARPF and PCNT stop the run when per-capita sums are due, while a missing FNS counts
  // every month as financed.
  storage::WorkArea* doc = nullptr;
  storage::WorkArea* smo = nullptr;
  storage::WorkArea* tarpf = nullptr;
  storage::WorkArea* pcnt = nullptr;
  storage::WorkArea* fns = nullptr;
  storage::WorkArea* par = nullptr;     // paraclinic statements
  storage::WorkArea* spimns = nullptr;  // settlements
  std::string par_purpose;              // the PAR purpose code read (90 reads 30)
  std::map<int, bool> covid_test;       // by speciality: the COVID-19 RNA test tag
  app::MoTables mo;
  std::optional<app::InsurerTables> insurers;
  // Filled when both KOEFF and KFT are open; month_of asks for it once a coefficient is chosen.
  std::optional<app::CoefficientTables> coefficient_tables;
  Form6Coefficients coefficients;
  // Must be set before the first row is made, because row_of sizes new rows by it.
  int value_columns = 0;
  Unit unit;
  std::vector<Form6Row> rows;   // every unit's, in unit order
  std::vector<Form6Row> ident;  // the identification list
  // Set by month_of for each group. per_capita and slot_row read it, so it must be current before
  // either runs.
  bool fund_holder = false;     // the МО in the month and group
  bool pensioner_month = false;
  // The position of the walk. month_of sets all three before reading rows, and the filters, the
  // seek key and the row choice rely on them.
  int month = 0, group = 0, mo_code = 0;
  // Names by code, read once a run: the tables do not change while it runs
  // and every slot of every row names its insurer (or МО).
  std::map<int, S> insurer_names, mo_names;
  // Tells SVOD6 that the failure has already been shown to the user, so the run ends quietly
  // instead of returning an error.
  bool table_missing = false;  // a table found missing has been named to the user
};

// The year followed by a two-digit month, as in "201303" for March 2013. The fixed width lets
// periods be compared as text.
S period_of(const Gather& g, int month) { return g.run.settings.CSETYEAR + xbase::strzero(month, 2, 0); }

bool defmaster(Gather& g, int mo, int month, int group) {
  // The outpatient group is fund-held in any period, the others only
  // inside the attachment window.
  auto held = app::DEFMASTER(g.mo, g.run.settings, mo, period_of(g, month), group == 1 ? 1 : 0);
  // A failed lookup counts as "holds no funds" and does not stop the run.
  return held.ok() && *held;
}

// Attachment views 3 and 4: care given as a performer to persons attached
// to an МО that holds no funds (3), or to another fund-holder (4).
bool attachment_admits(Gather& g, int attach) {
  // Views other than 3 and 4 admit every row here. In view 4 a person attached to the МО being
  // gathered is refused, although that МО may hold funds, because the view wants another holder.
  const int view = g.s.c.VIDATT;
  if (view != 3 && view != 4) return true;
  const bool held = defmaster(g, attach, g.month, g.group);
  return view == 3 ? !held : held && attach != g.mo_code;
}

// The kind groups of the kind: the place group of the year each reads.
std::vector<int> kind_groups(int kind) {
  // The numbers are positions in the year's place list, counted from 1. Day stays read two groups,
  // and their group 2 rows are valued as hospital slots while those of group 1 are valued as
  // outpatient ones.
  switch (kind) {
    case kF6Hospital: return {2};
    case kF6Paraclinic: return {3};
    case kF6Ambulance: return {4};
    case kF6DayStays: return {1, 2};
    default: return {1};
  }
}

// Which places of a group the kind reads.
bool place_read(int kind, int group, const app::PlaceOfCare& p) {
  // For day stays a place qualifies when one of its purposes contains "Д" anywhere. That only
  // chooses the places to read; row_sign then requires the row's own purpose to begin with the
  // letter.
  const int c = p.code;
  switch (kind) {
    case kF6DayStays: {
      if (c == 6) return true;
      const S day = S("Д"_cp);
      return std::any_of(p.purposes.begin(), p.purposes.end(),
                         [&](const S& purpose) { return purpose.find(day) != S::npos; });
    }
    case kF6OutpatientDental:
    case kF6OutpatientDentalSums: return c <= 2 || c == 7;
    case kF6OutpatientSums: return c <= 2;
    case kF6DentalSums: return c == 7;
    default: (void)group; return true;
  }
}

Result<S> insurer_name(Gather& g, int code) {
  // Without the insurer table the name is empty and the run goes on.
  if (!g.insurers) return S();
  if (auto it = g.insurer_names.find(code); it != g.insurer_names.end()) return it->second;
  auto name = app::SEEKSMO(*g.insurers, code, true);
  // Just a successful lookup is kept, so an error is passed up and not remembered as a name.
  if (name) g.insurer_names.emplace(code, *name);
  return name;
}

// Used where a row is named after an МО instead of an insurer; it caches in the same way as
// insurer_name.
Result<S> mo_name(Gather& g, int code) {
  if (auto it = g.mo_names.find(code); it != g.mo_names.end()) return it->second;
  auto name = app::SEEKTERLPU(g.lpu, code);
  if (name) g.mo_names.emplace(code, *name);
  return name;
}

Result<S> financing_name(Gather& g, const S& key) {
  // Without the insurer table the trimmed key itself serves as the financing name.
  if (!g.insurers) return S(xbase::alltrim(key));
  return app::SEEKSMOFIN(*g.insurers, g.run.settings, key);
}

// The row of the unit with the group and key; made with its hidden
// members when there is none.
struct Settlement {
  // Both stay empty when the settlement table is not open, and all the paraclinic rows then fall
  // under one blank settlement.
  S name, code;
};

// `insurer` gives the name of the row's insurer (or МО); it is asked only
// when the row is new.
template <typename NameOf>
Result<Form6Row*> row_of(Gather& g, const Form6Group& group, int insurer_code, const S& key, NameOf insurer,
                         const Settlement* settlement = nullptr) {
  // With financing 2 slots of different financing keys share one row, which keeps the key and the
  // financing name of the slot that created it.
  const bool any_key = g.s.c.VIDFIN == 2;
  if (settlement == nullptr) {
    if (Form6Row* r = find_row(g.unit.rows, group.code, insurer_code, key, any_key)) return r;
  } else {
    // The settlement code is one more part of the key here, so the same insurer can have one row
    // for each group of settlements.
    for (Form6Row& r : g.unit.rows)
      if (r.group_code == group.code && r.insurer_code == insurer_code && (any_key || r.financing_key == key) &&
          r.settlement_code == settlement->code)
        return &r;
  }
  Form6Row row(g.value_columns);
  if (settlement != nullptr) row.settlement = settlement->name, row.settlement_code = settlement->code;
  row.name = g.unit.name;
  row.territory = g.unit.territory;
  // Both names are looked up before the row is added, so a failed lookup leaves the unit's rows
  // unchanged.
  auto name = insurer();
  if (!name) return name.take_error();
  row.insurer = std::move(*name);
  row.insurer_code = insurer_code;
  auto fin = financing_name(g, key);
  if (!fin) return fin.take_error();
  row.financing_name = *fin;
  row.financing_key = key;
  row.mo_code = g.unit.code;
  row.group_label = group.label;
  row.group_code = group.code;
  // Adding a row may move the vector: pointers returned by earlier calls must not be used after
  // this one.
  g.unit.rows.push_back(std::move(row));
  return &g.unit.rows.back();
}

// The gathering stops at a table it needs that is not open; the user has
// been told its file.
Error table_not_open(Gather& g, const S& file) {
  // The message is shown first, then the flag is set, and the error makes every caller up to walk
  // return.
  tell_table_not_open(g.run, file);
  g.table_missing = true;
  return make_error(ErrorKind::kNotFound, "table not open", file);
}

// ---- per-capita financing ------------------------------------------------

Status per_capita(Gather& g, int mo, int month) {
  // Nothing is read, and no table is demanded, when the setup and the МО's fund-holding rule the
  // per-capita sums out.
  if (!per_capita_included(g.s, g.fund_holder)) return ok_status();
  if (g.tarpf == nullptr) return table_not_open(g, "TARPF");
  const PerCapitaTypes types = per_capita_types(g.s, month);
  auto tariffs = read_per_capita_tariffs(*g.tarpf, types, mo, g.s.year, month);
  if (!tariffs) return tariffs.take_error();
  // An МО without tariffs for the month ends here, before PCNT is asked for, so a closed PCNT
  // matters only when there is something to multiply.
  if (!tariffs->any()) return ok_status();
  if (g.pcnt == nullptr) return table_not_open(g, "PCNT");
  const bool ambulance = g.s.c.VID == kF6Ambulance;
  auto counts = import::per_capita_rows(*g.pcnt, ambulance ? 1 : 2, period_of(g, month), mo);
  if (!counts) return counts.take_error();
  for (const import::PerCapitaRow& count : *counts) {
    if (g.insurer != 0 && count.insurer != g.insurer) continue;
    // The sums go to the fund-holder group under the insurer's per-capita key, so they join an
    // existing row with that group, insurer and key if there is one.
    auto row = row_of(g, form6_group(true, g.s.c.VIDATT), count.insurer, per_capita_key(count.insurer),
                      [&] { return insurer_name(g, count.insurer); });
    if (!row) return row.take_error();
    const PerCapitaShare share = per_capita_share(g.s, month, *tariffs, count);
    forms::apply(**row, place_per_capita(g.s, share.amounts));
    // The sums of several months add up, but a tariff is simply assigned. Over several months the
    // last one would overwrite the others, so tariffs are filled for a single month.
    if (g.s.single_month()) {
      (*row)->tariff = share.tariff;
      (*row)->tariff_a = share.tariff_a;
      (*row)->tariff_c = share.tariff_c;
      (*row)->tariff_d = share.tariff_d;
    }
  }
  return ok_status();
}

// ---- the statement rows --------------------------------------------------

SlotFacts facts_of(Gather& g) {
  // Reads the current row once for all its slots. VED must stay on that row until the slots are
  // done.
  storage::WorkArea& v = g.ved;
  SlotFacts f;
  f.place = app::field_num(v, "PLACE");
  f.purpose = app::field_text(v, "PURPOSE");
  f.purp7 = app::field_text(v, "PURP7");
  f.obr_vis = app::field_num(v, "OBR_VIS");
  f.kval = app::field_text(v, "KVAL");
  // DOC is read at its current position. If it is closed or past its end, param_ex and typed keep
  // their defaults.
  if (g.doc != nullptr && !g.doc->eof()) {
    f.param_ex = app::field_text(*g.doc, "PARAM_EX");
    f.typed = app::field_num(*g.doc, "TYPED");
  }
  f.speciality = app::field_num(v, "NPPDOCTOR");
  f.detail = app::field_num(v, "DETAIL");
  f.disp_typ = app::field_num(v, "DISP_TYP");
  f.disp_level = app::field_num(v, "DISP_LEVEL");
  f.pens = app::field_text(v, "PENS");
  f.ksg_sluch = app::field_num(v, "KSG_SLUCH");
  f.hmp_id = app::field_num(v, "HMP_ID");
  f.over_base = app::field_num(v, "OVER_BASE");
  f.fin_src = app::field_num(v, "FIN_SRC");
  // For the two tariff dates it matters only whether they are filled; the dates themselves are not
  // kept.
  f.date_tar = !xbase::empty(*v.get("DATE_TAR"));
  f.date_tar_d = !xbase::empty(*v.get("DATE_TAR_D"));
  f.sp_spec = app::field_num(v, "SP_SPEC");
  return f;
}

// Filters 1 to 11 of a statement row; the row's sign, or nothing when it
// is skipped.
std::optional<int> row_sign(Gather& g, const app::PlaceOfCare& place, import::VolumeCount& flags) {
  // The checks run in order and the first refusal ends them. `flags` is filled on the way and is
  // meaningful to the caller only when a sign is returned.
  storage::WorkArea& ved = g.ved;
  const ReportChoices& c = g.s.c;
  const int kind = c.VID;
  const int detail = app::field_num(ved, "DETAIL");
  if (kind >= 16 && kind <= 19 && speciality_has_tag(g.doc, "DIAL")) return std::nullopt;
  // Rows of detail 2 and 4 belong to the dispensary and examination kinds alone; in the other
  // kinds they are skipped.
  if (kind != kF6Dispensarisation && kind != kF6Examinations && (detail == 2 || detail == 4)) return std::nullopt;
  const S purpose = app::field_text(ved, "PURPOSE");
  if (kind == kF6DayStays && place.code != 6 && purpose.rfind(S("Д"_cp), 0) != 0) return std::nullopt;
  // Has to come before the test for volume or treated below, and hospital_slot uses the same flags
  // again to decide which sums it takes.
  flags = volume_flags(ved, g.group, c.VIDTAR, c.VIDMZ, g.a.no_resubmission);
  if (!payment_kind_admits(ved, g.doc, c.VIDPF, g.group == 4)) return std::nullopt;
  if (!report_kind_admits(ved, c.VIDOTH)) return std::nullopt;
  if (c.VIDTAR == 2 && !modernisation_admits(ved, g.group == 2)) return std::nullopt;
  if (!attachment_admits(g, app::field_num(ved, "ATTACH"))) return std::nullopt;
  if (g.group == 2 && !stay_length_admits(ved, c.VIDLONG_R)) return std::nullopt;
  if (!care_source_admits(ved, c.VIDSTAC)) return std::nullopt;
  // Rows that depend on the extra financing are left out entirely unless the user agreed to it;
  // the rest pass this test in either case.
  if (needs_extra_financing(ved) && !g.a.extra) return std::nullopt;
  if (!flags.volume && !flags.treated) return std::nullopt;
  // The sign is later multiplied into the row's values, so one set of sums serves both for adding
  // and for taking off.
  const std::optional<int> sign =
      resubmission_sign(ved, c.VIDMZ, g.a.no_resubmission, g.month, g.s.nbeg, g.s.nend);
  if (!sign) return std::nullopt;
  // The place was chosen by its code alone, so the row's own purpose must still be one of those
  // listed for that place.
  if (std::find(place.purposes.begin(), place.purposes.end(), purpose) == place.purposes.end()) return std::nullopt;
  return sign;
}

bool slot_admitted(Gather& g, const SlotReader& reader, int slot) {
  ReportContext& r = g.run.report;
  // The financing key is left in the shared report context. Callers take it from there after this
  // returns, so another slot must not be tested in between.
  r.NSMOFIN = reader.smofin(slot);
  // The first two characters hold the insurer: " 3_1" gives 3, which passes when every insurer is
  // wanted or when 3 was chosen.
  const int key_insurer = std::atoi(r.NSMOFIN.substr(0, 2).c_str());
  if (r.LFIN(r.NSMOFIN) && (g.insurer == 0 || key_insurer == g.insurer)) return true;
  // In an identification year the uninsured run with report kind 3 also takes slots that the
  // financing test refused, provided the row has a treatment date.
  return r.LIDENT && g.s.c.VIDOTH == 3 && g.s.c.VIDFIN == 2 && !xbase::empty(*reader.area().get("DATE_LECH"));
}

// The additions of the programme and the extra financing to an indexed sum.
Cents additions(Gather& g, const SlotReader& r, int slot, const SlotFacts& f, bool hospital) {
  const ReportChoices& c = g.s.c;
  Cents k = 0;
  // Value 5 satisfies this test and the next, so it adds both sums, while 3 and 4 add one each.
  if (c.VIDTAR == 3 || c.VIDTAR == 5) k += r.kopecks(SlotValue::kSummaTf, slot);
  if (c.VIDTAR == 4 || c.VIDTAR == 5) k += r.kopecks(SlotValue::kSumSngl, slot);
  if (c.VIDTAR == 7) k += r.kopecks(SlotValue::kSumB, slot);
  if (g.a.extra) {
    if (hospital)
      k += r.kopecks(SlotValue::kTar1S, slot) + r.kopecks(SlotValue::kTar2S, slot);
    else if (f.obr_vis != 1)
      k += r.kopecks(SlotValue::kTar1S, slot);
  }
  // Added when all sources of care are taken together and the row has the second tariff date. The
  // result carries no sign; the caller applies it.
  if (c.VIDSTAC == 0 && f.date_tar_d) k += r.kopecks(SlotValue::kSumDop, slot);
  return k;
}

// The values of an outpatient (or ambulance, dispensary) slot; nothing
// when the slot has nothing to add.
std::optional<SlotValues> outpatient_slot(Gather& g, const SlotReader& r, int slot, const SlotFacts& f, int sign) {
  const ReportChoices& c = g.s.c;
  const int kind = c.VID;
  SlotValues v;
  if (kind == kF6Examinations || kind == kF6Dispensarisation) {
    // Types 3 to 6 are examinations. Types 1, 2 and from 7 up are dispensary care if the row is
    // also tagged, and type 0 fits neither, so such a slot is dropped.
    const bool examination = f.disp_typ >= 3 && f.disp_typ <= 6;
    const bool dispensary = (f.disp_typ == 1 || f.disp_typ == 2 || f.disp_typ >= 7) && f.tagged("DISP_TYP");
    if (kind == kF6Examinations ? !examination : !dispensary) return std::nullopt;
    v.count = hundredths(r.num(SlotValue::kVisit, slot)) * sign;
    v.sum = r.kopecks(c.VIDTAR == 6 ? SlotValue::kSumSngl : SlotValue::kSumma, slot) * sign;
    // These two kinds use no coefficient, so the indexed sum repeats the plain one.
    v.indexed = v.sum;
    if (v.count == 0 && v.sum == 0) return std::nullopt;
    return v;
  }
  const OutpatientValues ov = outpatient_values(r, slot, c.VIDTAR, false);
  if (!outpatient_counts(g.ved, ov, g.s.year, c.VIDTAR)) return std::nullopt;
  // The count is whole, so it is multiplied by 100 to reach the hundredths used by the other
  // values.
  v.count = ov.count * 100 * sign;
  v.sum = ov.sum * sign;
  v.units = hundredths(r.num(SlotValue::kUetAll, slot)) * sign;
  // Detail 3 fills the dialysis days and sum from the services; otherwise place 6 fills the bed
  // days. A row takes at most one of the two.
  if (f.detail == 3) {
    v.dial_days = ov.services * 100 * sign;
    v.dial_sum = r.kopecks(SlotValue::kSumma, slot) * sign;
  } else if (f.place == 6) {
    v.days = hundredths(r.num(SlotValue::kBedDay, slot)) * sign;
  }
  v.sum_dop = r.kopecks(SlotValue::kSumDop, slot) * sign;
  v.tar1_s = r.kopecks(SlotValue::kTar1S, slot) * sign;
  v.federal = r.kopecks(SlotValue::kSummaFf, slot) * sign;
  v.fund = r.kopecks(SlotValue::kSummaTf, slot) * sign;
  // The indexed sum.
  if (c.VIDTAR == 6 || c.VIDTAR == 8) {
    // The sum is moved to the indexed value and then cleared, so the order of these two lines
    // matters.
    v.indexed = v.sum;
    v.sum = 0;
  } else if (c.VIDTAR == 2) {
    v.indexed = v.sum;
  } else if (c.VIDSTAC == 3 && !(f.over_base == 8 || f.over_base == 11)) {
    // With care source 3, values 9, 10 and 12 keep the full sum and its indexed form, and the
    // others are reduced to the additional sum. Values 8 and 11 go to the general branch below.
    if (one_of(f.over_base, {9, 10, 12})) {
      v.sum = r.kopecks(SlotValue::kSumma, slot) * sign;
      v.indexed = r.kopecks(SlotValue::kSumK, slot) * sign;
    } else {
      v.sum = v.indexed = r.kopecks(SlotValue::kSumDop, slot) * sign;
    }
  } else {
    // For care paid by the case the plain sum stands in for the stored indexed sum when no
    // coefficient is applied.
    const bool by_case = (f.disp_typ != 0 && app::field_num(g.ved, "DISP_OPLAT") == 0 && f.detail == 1) ||
                         (f.obr_vis == 2 && !f.date_tar);
    const int mut_fd = app::field_num(g.ved, "MUT_FD");
    Cents k;
    // The coefficient is applied to the plain sum and replaces the stored indexed one. Polyclinic
    // volumes are excluded because month_of loads no coefficients for that kind.
    if (c.VIDKOEF != 0 && mut_fd == 0 && kind != kF6PolyclinicVolumes)
      k = times(ov.sum, g.coefficients.of(f.place, f.purpose));
    else
      k = by_case ? ov.sum : r.kopecks(SlotValue::kSumK, slot);
    // The additions are put on after indexing, so no coefficient touches them. The sign comes
    // last: 10000 at 1.1 plus 500 with sign -1 gives -11500.
    v.indexed = (k + additions(g, r, slot, f, false)) * sign;
  }
  if (f.dialysis() && f.detail != 3) v.dial_sum = v.indexed;
  return v;
}

// The values of a hospital slot (kind 2, and day stays of group 2).
std::optional<SlotValues> hospital_slot(Gather& g, const SlotReader& r, int slot, const SlotFacts& f, int sign,
                                        const import::VolumeCount& flags) {
  const ReportChoices& c = g.s.c;
  // The same values are computed again inside hospital_slot_values, which returns them signed. The
  // unsigned ones are needed here because the coefficient is applied before the sign.
  const InpatientValues iv = inpatient_values(r, slot, c.VIDTAR, flags, g.s.year);
  std::optional<SlotValues> base = hospital_slot_values(r, slot, c, flags, g.s.year, g.a.extra, sign);
  if (!base) return base;
  SlotValues& v = *base;
  const bool not_over_base = f.over_base == 0 || f.detail == 3;
  // With care source 3 the additional sum, already signed, replaces both sums. The early return
  // also skips the care and dialysis values below.
  if (c.VIDSTAC == 3 && not_over_base) {
    v.sum = v.indexed = v.sum_dop;
    return v;
  }
  const double koef = g.coefficients.of(f.place, f.purpose);
  if (c.VIDTAR == 6 || c.VIDTAR == 8) {
    v.indexed = v.sum;  // the programme's own sum, never indexed
  } else if (flags.volume) {
    // The base is the plain sum times the coefficient, or the stored indexed sum when no
    // coefficient is chosen. The additions that follow are left unindexed.
    Cents k = c.VIDKOEF != 0 ? times(iv.sum, koef) : r.kopecks(SlotValue::kSumK, slot);
    k += iv.indexed_sum;
    if (c.VIDTAR == 3 || c.VIDTAR == 5) k += r.kopecks(SlotValue::kSummaTf, slot);
    if (c.VIDTAR == 5) k += r.kopecks(SlotValue::kSumSngl, slot);
    if (c.VIDSTAC == 0 && f.date_tar_d) k += r.kopecks(SlotValue::kSumDop, slot);
    // tar1_s and tar2_s already carry the sign, so they stay outside the product. With k 10000,
    // sign -1 and tar1_s -300 the result is -10300. Without the extra financing both are zero.
    v.indexed = k * sign + v.tar1_s + v.tar2_s;
  }
  // Care sums are indexed for the plain slot at places 5, 15 and 9, and just for rows counted as
  // treated.
  if (flags.treated && slot == kPlainSlot && one_of(f.place, {5, 15, 9})) {
    // Coefficient choice 3 leaves care sums as they are. care_sum is already signed, unlike
    // iv.care_sum in the next branch, which still needs the sign.
    if (c.VIDKOEF == 3)
      v.care_indexed = v.care_sum;
    else if (c.VIDKOEF != 0)
      v.care_indexed = times(iv.care_sum, koef) * sign;
    else
      v.care_indexed = r.kopecks(SlotValue::kSumCareK, slot) * sign;
  }
  if (f.detail == 3) v.dial_sum = r.kopecks(SlotValue::kSumma, slot) * sign;
  return v;
}

// Translates a slot's values into additions to the cells of its row, by kind. Paraclinic care does
// not pass through here: paraclinic_row builds its own placement.
Placement placement(Gather& g, const SlotFacts& f, const SlotValues& v) {
  const Form6Setup& s = g.s;
  switch (s.c.VID) {
    case kF6Polyclinic:
    case kF6OutpatientDental:
      return s.c.VIDTAR == 2 ? place_outpatient_modernisation(f, v) : place_outpatient(s, f, v);
    case kF6OutpatientSums:
    case kF6DentalSums:
    case kF6OutpatientDentalSums: return place_volume_sums(s, f, v);
    case kF6PolyclinicVolumes: return place_polyclinic_volumes(f, v);
    case kF6Dispensarisation: return place_dispensary(f, v);
    case kF6Examinations: return place_examinations(f, v);
    case kF6Hospital: return place_hospital(s, f, v);
    case kF6DayStays: return place_day_stay(s, g.group, f, v);
    case kF6Ambulance: return place_ambulance(s, f, v);
    // A kind without a case gives an empty placement, and applying that changes no cell.
    default: return {};
  }
}

// The row a slot's values go to (the row of a paraclinic slot also by its
// patients' settlement group).
Result<Form6Row*> slot_row(Gather& g, storage::WorkArea& ved, const S& key, const Settlement* settlement = nullptr) {
  const ReportChoices& c = g.s.c;
  const int attach = app::field_num(ved, "ATTACH");
  int code = app::field_num(ved, "NPPSMO");
  bool own, named_mo = true;
  // In view 2 the rows are read by the МО to which the patient is attached, so the МО that gave
  // the care names the row. It is the holder's own care when the two are the same.
  if (c.VIDATT == 2) {
    code = app::field_num(ved, "NPPLPU");
    own = code == g.mo_code;
  } else if (c.VIDATT == 4 && g.s.year < 2013) {
    // Before 2013 view 4 names the row after the МО to which the patient is attached, and the
    // row's insurer code then holds an МО code.
    code = attach;
    own = g.fund_holder && attach == g.mo_code;
  } else {
    // Group 4 counts as own care whoever the patient is attached to. In the other groups the МО
    // must hold funds and the patient must be attached to it.
    own = g.group == 4 || (g.fund_holder && attach == g.mo_code);
    named_mo = false;
  }
  return row_of(
      g, form6_group(own, c.VIDATT), code, key,
      [&] { return named_mo ? mo_name(g, code) : insurer_name(g, code); }, settlement);
}

// Identification years: care of all kinds of report for the uninsured or
// everyone, given in a month after January to a person treated in an
// earlier month of the period, is also taken off the uninsured row of the
// person's previous insurer (SMO_PREV), where that earlier month counted it.
Status off_previous_insurer(Gather& g, const Form6Row& taken, const S& key, const Placement& p) {
  const ReportChoices& c = g.s.c;
  // January is excluded because no earlier month of the same year exists from which care could
  // have been counted.
  if (!g.run.report.LIDENT || c.VID == kF6Ambulance || c.VIDOTH != 3 || c.VIDFIN < 2 || c.VIDTAR == 2 ||
      c.VIDTAR == 6 || g.month == 1)
    return ok_status();
  const xbase::Value treated = *g.ved.get("DATE_LECH");
  if (xbase::empty(treated)) return ok_status();
  // As year-month-day text, dates compare in calendar order. For March of a run from January, days
  // from 0101 up to the end of February pass and 0301 does not.
  const S date = xbase::dtos(treated.date());
  const S year = g.run.settings.CSETYEAR;
  // Treated on any day of an earlier month of the period (up to the end of
  // the month before, as the identification certificates count it).
  if (date < year + xbase::strzero(g.s.nbeg, 2, 0) + "01" || date >= year + xbase::strzero(g.month, 2, 0) + "01")
    return ok_status();
  const int previous = app::field_num(g.ved, "SMO_PREV");
  // The group is copied out of `taken` before row_of runs. Adding a row may move the vector it
  // lies in, so `taken` must not be read after this call.
  auto row = row_of(g, Form6Group{taken.group_code, taken.group_label}, previous, xbase::padr("-1", key.size()),
                    [&] { return insurer_name(g, previous); });
  if (!row) return row.take_error();
  Placement negated = p;
  // Each value is turned round, so what the slot added to its own row is subtracted here, cell by
  // cell. A row that was itself negative adds instead.
  for (Put& put : negated) put.value = -put.value;
  forms::apply(**row, negated);
  return ok_status();
}

Status statement_row(Gather& g, const SlotReader& reader, const app::PlaceOfCare& place) {
  import::VolumeCount flags;
  const std::optional<int> sign = row_sign(g, place, flags);
  if (!sign) return ok_status();
  // Read once, because the facts belong to the row and are the same for both population slots.
  const SlotFacts f = facts_of(g);
  const ReportContext& r = g.run.report;
  const bool hospital = g.group == 2;
  // The population limits are cut to the two slots that exist, so limits wider than 1 to 2 do no
  // harm.
  for (int slot = std::max(r.NPOP1, 1); slot <= std::min(r.NPOP2, 2); ++slot) {
    // APOP tells for each month whether a slot is wanted, with both indexes counted from 0.
    if (!r.APOP[static_cast<std::size_t>(g.month - 1)][static_cast<std::size_t>(slot - 1)]) continue;
    if (!slot_admitted(g, reader, slot)) continue;
    if (hospital && speciality_left_out(f.speciality, g.s.year)) continue;
    const std::optional<SlotValues> v =
        hospital ? hospital_slot(g, reader, slot, f, *sign, flags) : outpatient_slot(g, reader, slot, f, *sign);
    if (!v) continue;
    // A copy, because the next slot's test overwrites the key in the report context.
    const S key = r.NSMOFIN;
    // The slot's values are already known to exist at this point, so a slot with nothing to add
    // creates no row.
    auto row = slot_row(g, g.ved, key);
    if (!row) return row.take_error();
    const Placement p = placement(g, f, *v);
    forms::apply(**row, p);
    // The payment base takes the plain slot of rows marked "P" that name an insurer, outside place
    // 6. Signed sums are added, so rows taken off reduce it.
    if (g.pensioner_month && slot == kPlainSlot && f.pens == "P" && app::field_num(g.ved, "NPPSMO") != 0 &&
        f.place != 6)
      g.unit.pensioners += v->indexed;
    // Identification years: care of earlier periods also goes to the list
    // by treatment date.
    if (r.LIDENT && g.s.c.VID != kF6Ambulance && g.s.c.VIDOTH == 2 && g.s.c.VIDTAR == 1 && g.s.c.VIDFIN != 2) {
      const S date = xbase::dtos(g.ved.get("DATE_LECH")->date());
      const int code = (*row)->insurer_code;
      // The list keeps one row for each unit, insurer, financing key and treatment date; further
      // slots with the same four are added to it.
      Form6Row* id = nullptr;
      for (Form6Row& x : g.ident)
        if (x.mo_code == g.unit.code && x.insurer_code == code && x.financing_key == key && x.date_lech == date)
          id = &x;
      if (id == nullptr) {
        Form6Row copy = **row;
        // The copy is made for its names and codes. Its cells already hold the row's running
        // totals, which would be counted again if they were not cleared.
        std::fill(copy.cells.begin(), copy.cells.end(), 0);
        copy.date_lech = date;
        g.ident.push_back(std::move(copy));
        id = &g.ident.back();
      }
      forms::apply(*id, p);
    }
    // Last: it may add a row to the unit, which moves the rows.
    LORGIS_TRY(off_previous_insurer(g, **row, key, p));
  }
  return ok_status();
}

// The rows of the МО (or, for attachment view 2, of its attached persons),
// month and place: one seek, then the key's range.
// The rows of the МО (or of its attached persons) and month from a seek of
// the key on, while `same` holds, each handed to `each`.
template <typename Same, typename Each>
Status month_range(Gather& g, storage::WorkArea& area, const S& rest_of_key, Same same, Each each) {
  // The owner field must match the index order set in walk: order 4 goes with ATTACH and order 1
  // with NPPLPU. With the wrong pair the range would end too early or miss its rows.
  const char* owner = g.s.c.VIDATT == 2 ? "ATTACH" : "NPPLPU";
  // The key is the МО in width 4, the month in width 2 and the caller's last part. The widths must
  // agree with the index.
  LORGIS_TRY(area.seek_key(app::str_n(g.mo_code, 4) + app::str_n(g.month, 2) + rest_of_key));
  if (!area.found()) return ok_status();
  const SlotReader reader(area);
  // The range ends at the first row that differs in owner, month or the caller's last part. `each`
  // must leave the area on its row and in its order, because the skip goes on from there.
  while (!area.eof() && app::field_num(area, owner) == g.mo_code && app::field_num(area, "MONTH") == g.month &&
         same()) {
    LORGIS_TRY(each(reader));
    LORGIS_TRY(area.skip(1));
  }
  return ok_status();
}

Status place_rows(Gather& g, const app::PlaceOfCare& place) {
  // The place closes the key, so rows of the next place end the range.
  return month_range(
      g, g.ved, app::str_n(place.code, 2), [&] { return app::field_num(g.ved, "PLACE") == place.code; },
      [&](const SlotReader& reader) { return statement_row(g, reader, place); });
}

// ---- paraclinic care (PSVODPAR) --------------------------------------------

// Whether the speciality of the PAR row carries the COVID-19 RNA test tag.
Result<bool> covid_test(Gather& g, int speciality) {
  // The answer is kept by speciality for the whole run, so DOC is searched once for each of them.
  // Without DOC a speciality counts as untagged.
  auto it = g.covid_test.find(speciality);
  if (it != g.covid_test.end()) return it->second;
  bool tagged = false;
  if (storage::WorkArea* doc = g.run.ws.find("DOC")) {
    // The seek below moves DOC, hence the guard over its position.
    app::PositionGuard guard(*doc);
    LORGIS_TRY(doc->seek_key(app::str_n(speciality, 4)));
    tagged = doc->found() && speciality_has_tag(doc, "{CV19PCR=1}");
  }
  g.covid_test.emplace(speciality, tagged);
  return tagged;
}

Result<Settlement> settlement_of(Gather& g, storage::WorkArea& par) {
  Settlement out;
  if (g.spimns == nullptr) return out;
  auto city = app::SEEKCITY1(*g.spimns, g.lpu, g.run.settings, app::field_text(par, "CODCITY"));
  if (!city) return city.take_error();
  out.name = city->first;
  // Four characters wide, because rows are matched by this text and not by the number.
  out.code = xbase::str(city->second, 4, 0);
  return out;
}

Status paraclinic_row(Gather& g, const SlotReader& reader, const app::PlaceOfCare& place) {
  storage::WorkArea& par = *g.par;
  const ReportChoices& c = g.s.c;
  if (c.VIDPAR == 30 || c.VIDPAR == 90) {
    auto tagged = covid_test(g, app::field_num(par, "NPPDOCTOR"));
    if (!tagged) return tagged.take_error();
    // Purposes 30 and 90 are read under the same code and parted here: 90 keeps the tagged
    // specialities and 30 the rest, so no row is counted in both.
    if (*tagged != (c.VIDPAR == 90)) return ok_status();
  }
  const int stacionar = app::field_num(par, "STACIONAR");
  if (!paraclinic_directed_from(c.VIDLPU, stacionar)) return ok_status();
  ParaclinicFilter filter;
  filter.VIDOTH = c.VIDOTH;
  filter.VIDSTAC = c.VIDSTAC;
  filter.VIDMZ = c.VIDMZ;
  filter.VIDFIN = c.VIDFIN;
  filter.resubmitted_default = g.a.no_resubmission;
  const std::optional<int> sign = paraclinic_row_sign(par, filter, g.month, g.s.nbeg, g.s.nend);
  if (!sign) return ok_status();
  if (!attachment_admits(g, app::field_num(par, "ATTACH"))) return ok_status();
  const ReportContext& r = g.run.report;
  std::optional<double> coefficient;
  // Stays empty when no coefficient is chosen, which is not the same as a coefficient of 1 or 0.
  if (c.VIDKOEF != 0) coefficient = g.coefficients.of(place.code, app::field_text(par, "PURPOSE"));
  // Looked up at the first slot that has values and reused for the second, so rows that add
  // nothing cost no settlement search.
  std::optional<Settlement> settlement;
  for (int slot = std::max(r.NPOP1, kWorkingSlot); slot <= std::min(r.NPOP2, kPlainSlot); ++slot) {
    if (!r.APOP[static_cast<std::size_t>(g.month - 1)][static_cast<std::size_t>(slot - 1)]) continue;
    if (!slot_admitted(g, reader, slot)) continue;
    std::optional<ParaclinicSlot> v = paraclinic_slot(reader, slot, c.VIDTAR, coefficient, *sign);
    if (!v) continue;
    v->stacionar = stacionar;
    v->rsrch_id = xbase::rtrim(app::field_text(par, "RSRCH_ID"));
    if (!settlement) {
      auto found = settlement_of(g, par);
      if (!found) return found.take_error();
      settlement = std::move(*found);
    }
    // The key is the one slot_admitted has just left in the report context for this slot.
    auto row = slot_row(g, par, r.NSMOFIN, &*settlement);
    if (!row) return row.take_error();
    // No off_previous_insurer step follows here: paraclinic slots are added to their own row and
    // to nothing else.
    forms::apply(**row, GETMASPAR(c.VIDPAR, c.VIDTAR, *v));
  }
  return ok_status();
}

// The PAR rows of the МО (or of its attached persons), month and purpose.
// PAR has no place of care: its rows are read once, under the paraclinic
// place whose purposes hold the purpose (else the group's first), whose
// coefficient they take.
Status paraclinic_rows(Gather& g, const std::vector<app::PlaceOfCare>& places) {
  if (g.par == nullptr || places.empty()) return ok_status();
  // The first place stands in when no place lists the purpose, so the rows are still read and only
  // their coefficient depends on the choice.
  const app::PlaceOfCare* chosen = &places.front();
  for (const app::PlaceOfCare& p : places)
    if (std::find(p.purposes.begin(), p.purposes.end(), g.par_purpose) != p.purposes.end()) {
      chosen = &p;
      break;
    }
  const app::PlaceOfCare& place = *chosen;
  storage::WorkArea& par = *g.par;
  // Read once for the whole group. Repeating this for each place would count the same rows several
  // times.
  return month_range(
      g, par, g.par_purpose, [&] { return app::field_text(par, "PURPOSE") == g.par_purpose; },
      [&](const SlotReader& reader) { return paraclinic_row(g, reader, place); });
}

Status month_of(Gather& g, int mo, int month) {
  const ReportChoices& c = g.s.c;
  const auto& places = g.run.settings.APLACE1;
  // The month and the МО must be set before anything below, since the attachment tests and the
  // seek key take them from here.
  g.month = month;
  g.mo_code = mo;
  for (int group : kind_groups(c.VID)) {
    // A year whose place list has fewer groups simply has no rows for this one.
    if (static_cast<std::size_t>(group) > places.size()) continue;
    g.group = group;
    // Found anew for each group, because an МО can hold funds for outpatient care and not for the
    // others in the same month.
    g.fund_holder = defmaster(g, mo, month, group);
    // Choice 1 keeps fund-holders and choice 2 the rest. The per-capita sums of a refused МО are
    // skipped as well.
    if ((c.VIDMO == 1 && !g.fund_holder) || (c.VIDMO == 2 && g.fund_holder)) continue;
    // Comes before the two tests below, so per-capita sums are added even in a month whose
    // statement rows are then left out.
    LORGIS_TRY(per_capita(g, mo, month));
    auto financed = month_financed(g.fns, c, g.s.year, mo, month);
    if (!financed) return financed.take_error();
    if (!*financed) continue;
    // View 2 shows a fund-holder and the МО that treat its attached patients, so an МО without
    // funds has nothing to show in it.
    if (c.VIDATT == 2 && !g.fund_holder) continue;
    const auto& group_places = places[static_cast<std::size_t>(group - 1)];
    if (c.VID != kF6PolyclinicVolumes && c.VIDKOEF != 0) {
      // The message names KOEFF when that table is missing and KFT otherwise, as both are needed.
      if (!g.coefficient_tables) return table_not_open(g, g.run.ws.find("KOEFF") == nullptr ? "KOEFF" : "KFT");
      // Loaded for this МО, month and group before any row is read; the slot functions look their
      // coefficient up in what is loaded here.
      LORGIS_TRY(g.coefficients.load(*g.coefficient_tables, g.run.settings, g.s.year, mo, month, group_places,
                                     c.VIDKOEF));
    }
    // Cleared for every group, so a month outside the pension period cannot inherit the answer of
    // the one before.
    g.pensioner_month = false;
    if (c.VID == kF6Polyclinic && g.fns != nullptr) {
      const S p = period_of(g, month);
      // Both ends of the period belong to it; the texts compare correctly because year and month
      // have fixed widths.
      if (g.run.settings.CBEGPENS <= p && p <= g.run.settings.CENDPENS) {
        auto pens = app::FINLPU3(*g.fns, g.s.year, mo, month);
        if (!pens) return pens.take_error();
        g.pensioner_month = *pens;
      }
    }
    if (c.VID == kF6Paraclinic) {
      LORGIS_TRY(paraclinic_rows(g, group_places));
      continue;
    }
    for (const app::PlaceOfCare& place : group_places)
      if (place_read(c.VID, group, place)) LORGIS_TRY(place_rows(g, place));
  }
  return ok_status();
}

// The pensioners' payment of the unit and its rows sorted, then kept.
void finish_unit(Gather& g) {
  Unit& u = g.unit;
  if (u.pensioners != 0) {
    // A quarter of the indexed sums, rounded to kopecks: 12345 kopecks give 30.8625, which becomes
    // 3086.
    const Cents payment = xbase::to_kopecks(xbase::fround(xbase::from_kopecks(u.pensioners) * 0.25, 2));
    // The payment goes to the first row whose key begins " 3_1", and the loop stops so that it is
    // paid once. If the unit has no such row it is not added and the pens flag stays as it was.
    for (Form6Row& r : u.rows)
      if (r.financing_key.rfind(" 3_1", 0) == 0) {
        r.pens_payment += payment;
        g.s.pens = true;
        break;
      }
  }
  // Sorted after the payment is placed, so "first row" above means the first one gathered.
  sort_mo_rows(u.rows, g.s.c.VIDFIN);
  for (Form6Row& r : u.rows) g.rows.push_back(std::move(r));
  // A fresh unit also clears the pensioners' sum, so nothing carries over into the next МО or
  // territory.
  u = Unit{};
}

Status walk(Gather& g, std::vector<Leaf> leaves) {
  // Order 4 runs by the МО to which patients are attached and order 1 by the МО that gave the
  // care, matching the owner field in month_range.
  LORGIS_TRY(g.ved.set_order(g.s.c.VIDATT == 2 ? 4 : 1));
  if (g.par != nullptr) LORGIS_TRY(g.par->set_order(g.s.c.VIDATT == 2 ? 4 : 1));
  // Per territory the leaves keep their tree order, because a unit is closed when the territory
  // code changes. Sorting by МО name would scatter a territory over several units.
  if (!g.s.lter) sort_by_name(leaves);
  bool open = false;
  for (const Leaf& leaf : leaves) {
    if (g.run.progress) g.run.progress(xbase::left(leaf.name, 48));
    auto ter = app::SEEKTER(g.lpu, leaf.code);
    if (!ter) return ter.take_error();
    if (g.s.lter) {
      // Leaves of territories 5, 5, 7 close unit 5 at the third leaf and open unit 7, which is
      // closed after the loop.
      if (open && g.unit.code != ter->second) finish_unit(g), open = false;
      if (!open) g.unit.code = ter->second, g.unit.name = ter->first;
    } else {
      g.unit.code = leaf.code;
      g.unit.name = S(xbase::rtrim(leaf.name));
    }
    open = true;
    // In both modes this is the name of the territory to which the leaf belongs; per territory it
    // equals the unit's name.
    g.unit.territory = ter->first;
    for (int month = g.s.nbeg; month <= g.s.nend; ++month) LORGIS_TRY(month_of(g, leaf.code, month));
    // Without LTER each МО is a unit of its own and is closed at once.
    if (!g.s.lter) finish_unit(g), open = false;
  }
  if (open) finish_unit(g);
  return ok_status();
}

// ---- title -----------------------------------------------------------------

Result<S> title_of(Gather& g) {
  const ReportChoices& c = g.s.c;
  TitleSources titles{g.lpu, g.insurers ? &*g.insurers : nullptr, g.run.settings, g.run.report};
  // Starts from the conditions shared through form6_title_conditions and adds those of this run.
  TitleConditions t = form6_title_conditions(c, g.insurer);
  t.report_kind = c.VIDOTH;
  t.attach = c.VIDATT;
  t.mo_per_capita = c.VIDMO;
  t.tariff_kind = c.VIDPF;
  t.vid = c.VID;
  auto title = FTITLE1(titles, c.KVART, c.TYP, t);
  if (!title) return title;
  S out = *title;
  if (g.a.asked_resubmission) out += resubmission_title(c.VIDMZ, g.a.no_resubmission);
  // Choices 1 to 3 index the list below from 0; any other value adds no words on coefficients.
  if (c.VIDKOEF >= 1 && c.VIDKOEF <= 3) {
    static const std::string_view kParts[] = {"терр."_cp, "на тариф"_cp, "на реан."_cp};
    out += S(", (коэфф.инд. "_cp) + S(kParts[c.VIDKOEF - 1]) + ")";
  }
  const S programme = PTITLETAR(c.VIDTAR, c.TARMES);
  // The programme goes in front, parted by a bar, so it forms a piece of its own before the rest
  // of the title.
  if (!programme.empty()) out = programme + "|" + out;
  return out;
}


}  // namespace

Result<bool> month_financed(storage::WorkArea* fns, const ReportChoices& c, int year, int mo, int month) {
  // The check applies to financing 1. For the other kinds, or without the table, every month
  // counts as financed.
  if (c.VIDFIN != 1 || fns == nullptr) return true;
  return app::FINLPU(*fns, year, mo, month);
}

TitleConditions form6_title_conditions(const ReportChoices& c, int insurer) {
  TitleConditions t;
  t.financing = c.VIDFIN;
  t.population = c.VIDPOP;
  t.smo = insurer;
  t.reanim_stay = c.VIDLONG_R;
  t.volumes = c.VIDMZ;
  t.kind_mp = c.VIDSTAC;
  return t;
}

void sort_by_name(std::vector<Leaf>& leaves) {
  // Names are compared in upper case, and МО with equal names stay in the order of the tree.
  std::stable_sort(leaves.begin(), leaves.end(),
                   [](const Leaf& a, const Leaf& b) { return text::upper(a.name) < text::upper(b.name); });
}

std::optional<SlotValues> hospital_slot_values(const SlotReader& r, int slot, const ReportChoices& c,
                                               const import::VolumeCount& flags, int year, bool extra, int sign) {
  const InpatientValues iv = inpatient_values(r, slot, c.VIDTAR, flags, year);
  // Returning nothing makes the caller skip the slot, so no empty row is created for it.
  if (!inpatient_counts(iv, c.VIDTAR)) return std::nullopt;
  SlotValues v;
  // Counts and days are scaled to hundredths while sums are already in kopecks; everything gets
  // the sign here, so callers must not apply it a second time.
  v.cases = v.count = iv.count * 100 * sign;
  v.bed_days = v.days = iv.bed_days * 100 * sign;
  v.dial_days = iv.services * 100 * sign;
  v.stat_cases = iv.stat_count * 100 * sign;
  v.stat_bed_days = iv.stat_days * 100 * sign;
  v.care_days = iv.care_days * 100 * sign;
  v.care_sum = iv.care_sum * sign;
  v.sum = iv.sum * sign;
  v.federal = r.kopecks(SlotValue::kSummaFf, slot) * sign;
  v.fund = r.kopecks(SlotValue::kSummaTf, slot) * sign;
  // Zero without the extra financing, which lets hospital_slot add both sums without asking again.
  v.tar1_s = extra ? r.kopecks(SlotValue::kTar1S, slot) * sign : 0;
  v.tar2_s = extra ? r.kopecks(SlotValue::kTar2S, slot) * sign : 0;
  v.sum_dop = r.kopecks(SlotValue::kSumDop, slot) * sign;
  return v;
}

bool form6_extra_condition(ReportRun& run, const Form6Setup& s) {
  storage::WorkArea* lpu = run.ws.find("LPU");
  if (lpu == nullptr) return false;
  // Reads the row highlighted in LPU, so this has to run before the walk moves that table. A table
  // past its end counts as standing on a top row.
  const int parent = lpu->eof() ? 0 : app::field_num(*lpu, "NPPPREV");
  const bool all_territories = parent == 0 && s.c.TYP == 1;
  auto test = [&](int kind, int first, int last, const std::vector<int>& places) {
    TreeTables t(*lpu);
    t.VED = run.ws.find("VED");
    t.year = run.settings.CSETYEAR;
    t.NBEG = run.report.NBEG;
    auto has = FVIEWDLO17(t, s.c.TYP, DataQuestion{6, kind, first, last, places, s.c.VIDSTAC});
    // A failed search counts as "no such rows", so it cannot stop the run; the question may just
    // not be asked.
    return has.ok() && *has;
  };
  return form6_extra_financing_asked(s, all_territories, test);
}

namespace {

// The paraclinic purpose's name in the title: its PURP comment at a
// paraclinic place, or the text the purpose menu gives it.
Result<S> purpose_name(ReportRun& run, int vidpar) {
  const S code = paraclinic_purpose_code(run.settings, vidpar, false);
  S comment;
  storage::WorkArea* purp = run.ws.find("PURP");
  // Index 2 below is the paraclinic group, so the place list must have at least three groups.
  if (purp != nullptr && !code.empty() && run.settings.APLACE1.size() >= 3) {
    app::PositionGuard guard(*purp);
    for (const app::PlaceOfCare& place : run.settings.APLACE1[2]) {
      // The places are tried in order and the first record found gives the comment, even if a
      // later place has one too.
      LORGIS_TRY(purp->seek_key(app::str_n(place.code, 2) + code));
      if (purp->found()) {
        comment = app::field_text(*purp, "COMMENT");
        break;
      }
    }
  }
  // When the purpose has no code, its number in width 2 is used in its place.
  return S(xbase::alltrim(app::paraclinic_purpose_text(code.empty() ? app::str_n(vidpar, 2) : code, comment)));
}

}  // namespace

// Leaves the extra financing, the pens flag and the purpose name unset. SVOD6 and finish_unit fill
// them in later.
Form6Setup form6_setup(const ReportRun& run, const ReportChoices& c) {
  Form6Setup s;
  s.c = c;
  s.year = run.year();
  s.nbeg = run.report.NBEG;
  s.nend = run.report.NEND;
  s.lter = run.report.LTER;
  return s;
}

Status SVOD6(ReportRun& run, const ReportChoices& choices) {
  storage::WorkArea* lpu = run.ws.find("LPU");
  storage::WorkArea* ved = run.ws.find("VED");
  if (lpu == nullptr || ved == nullptr) {
    // The user has been told, so the run ends as done and not as failed. LPU is named first when
    // both tables are missing.
    tell_table_not_open(run, lpu == nullptr ? S("LPU") : statements_file(run));
    return ok_status();
  }
  Form6Setup s = form6_setup(run, choices);
  // The stay length applies to the hospital kind alone. Clearing it here keeps a leftover choice
  // out of both the row filter and the title.
  if (s.c.VID != kF6Hospital) s.c.VIDLONG_R = 0;
  // The condition is worked out first, while LPU still stands on the highlighted row.
  const Form6Answers answers = ask_form6_questions(run.dialog, s, run.settings, form6_extra_condition(run, s));
  if (answers.refused) return ok_status();
  // Must be set before the setup is copied into Gather, or the columns and titles built from the
  // copy would not know the answer.
  s.extra = answers.extra;
  int insurer = 0;
  if (s.c.VIDFIN == 1 && !answers.all_insurers) {
    const std::optional<int> chosen = run.pick_insurer ? run.pick_insurer() : std::nullopt;
    if (!chosen || *chosen == 0) return ok_status();  // none chosen: the report ends silently
    insurer = *chosen;
  }

  Gather g{run, s, answers, insurer, *ved, *lpu, run.ws.find("DOC"), run.ws.find("SMO"), run.ws.find("TARPF"),
           run.ws.find("PCNT"), run.ws.find("FNS"), nullptr, nullptr, {}, {}, app::MoTables{*lpu, run.ws.find("LPUHIST"), run.ws.find("LVL")},
           {}, {}, {}, 0, {}, {}, {}, false, false, 0, 0, 0, {}, {}, false};
  if (g.smo != nullptr) g.insurers.emplace(app::InsurerTables{*g.smo, run.ws.find("SMOHIST")});
  storage::WorkArea* koeff = run.ws.find("KOEFF");
  storage::WorkArea* kft = run.ws.find("KFT");
  // Missing tables raise no message here: month_of reports them if a coefficient is in use.
  if (koeff != nullptr && kft != nullptr) g.coefficient_tables.emplace(app::CoefficientTables{*lpu, *koeff, *kft});
  if (s.c.VID == kF6Paraclinic) {
    g.par = run.ws.find("PAR");
    if (g.par == nullptr) {
      tell_table_not_open(run, paraclinic_file(run));
      return ok_status();
    }
    g.spimns = run.ws.find("SPIMNS");
    g.par_purpose = paraclinic_purpose_code(run.settings, s.c.VIDPAR, true);
    auto name = purpose_name(run, s.c.VIDPAR);
    if (!name) return name.take_error();
    // Written to g.s because the setup was copied above; a change to the local `s` would not reach
    // the title or the views.
    g.s.purpose_name = *name;
  }
  g.value_columns = form6_value_columns(g.s);
  // A top territory chosen by itself: paraclinic care is also gathered by
  // the settlements it serves.
  int territory_alone = 0;
  // Taken before the walk moves LPU. It stays 0 unless one top row was chosen by itself, and 0
  // switches off the settlement gathering below.
  if (s.c.VID == kF6Paraclinic && s.c.TYP == 0 && !lpu->eof() && app::field_num(*lpu, "NPPPREV") == 0)
    territory_alone = app::field_num(*lpu, "NPP");

  auto title = title_of(g);
  if (!title) return title.take_error();

  TreeTables tree(*lpu);
  tree.VED = ved;
  tree.TARPF = g.tarpf;
  tree.year = run.settings.CSETYEAR;
  tree.NBEG = run.report.NBEG;
  LeafDataTest test;
  // Paraclinic care has its own table, so the leaves must be tested against PAR; with VED the
  // wrong МО would be kept or dropped.
  test.table = g.par != nullptr ? g.par : ved;
  test.tarpf = g.tarpf != nullptr;
  test.vid = s.c.VID;
  LORGIS_TRY(ved->set_order(1));
  if (g.par != nullptr) LORGIS_TRY(g.par->set_order(1));
  std::vector<Leaf> leaves;
  LORGIS_TRY(selection_leaves(tree, s.c.TYP, leaves, test));
  // walk sorts its own copy of the leaves, so the list is intact when their number is used below.
  if (Status walked = walk(g, leaves); !walked.ok()) {
    // A missing table has been shown to the user and ends the run quietly; any other error goes to
    // the caller. The tables get their first order back before the quiet return.
    if (!g.table_missing) return walked;
    LORGIS_TRY(ved->set_order(1));
    if (g.par != nullptr) LORGIS_TRY(g.par->set_order(1));
    return ok_status();
  }
  std::vector<Form6Row> settlements;
  if (territory_alone != 0) {
    // A second pass over the same choices, by the settlements of the one territory. Its rows stay
    // apart from the unit rows and feed just the last paraclinic table.
    SettlementGathering sg{run, g.s, answers.no_resubmission, insurer, g.value_columns, territory_alone};
    auto got = PPARTERLPU(sg);
    if (!got) return got.take_error();
    settlements = std::move(*got);
  }

  Form6Gathered gathered;
  // Taken after the walk, because finish_unit may have set the pens flag in it.
  gathered.setup = g.s;
  gathered.title = form6_title(g.s, *title);
  // Counts the selected МО and not the rows, so one МО with several insurers is still one.
  gathered.one_mo = leaves.size() == 1;
  gathered.rows = std::move(g.rows);
  gathered.ident = std::move(g.ident);
  gathered.settlements = std::move(settlements);
  LORGIS_TRY(ved->set_order(1));
  if (g.par != nullptr) LORGIS_TRY(g.par->set_order(1));
  // The views are built if either list has rows. Settlement rows alone are enough for paraclinic
  // care.
  if (gathered.rows.empty() && gathered.settlements.empty()) {
    run.dialog.tell(S("Сообщение|Нет данных по выбранным критериям :"_cp) + FMASTITLE(*title));
    return ok_status();
  }
  LORGIS_TRY(PREPORT6(run, gathered));
  // Runs after PREPORT6 has offered the menu, so the files exist as long as the user can open them
  // from it.
  return run.sink.delete_written();
}

void register_form6() {
  register_form_builder("SVOD6", [](ReportRun& run, const ReportChoices& c) { return SVOD6(run, c); });
  register_form6_ext();
}

}  // namespace lorgis::forms
