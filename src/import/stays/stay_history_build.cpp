// FHISTORY: the stay history, the additional-payment search and the
// stay-level step (stay number, dialysis fields, case split).
#include <algorithm>

#include "app/reference_lookups.h"
#include "app/lookup_guard.h"
#include "import/stays/case_split.h"
#include "import/stays/stay_history.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using xbase::Date;
using xbase::Value;

// Only the start of the purpose counts: it must open with this letter and a blank, so the letter
// further on does not match.
bool round_the_clock(const StayBed& b) { return b.purpose.rfind("К "_cp, 0) == 0; }

// Null when the stay has no such record. The pointer goes into s.beds, so it is good only while
// that list is not reloaded or resized.
const StayBed* bed_of(const StayBeds& s, std::uint32_t recno) {
  const std::size_t p = s.position(recno);
  return p == s.beds.size() ? nullptr : &s.beds[p];
}

// Whether a bed counts towards the two that FHISTORY wants before it searches for
// additional-payment beds. A bed with an HMP_ID counts only from 202403 on, and then only in group
// 4 or 8. The months compare as text, which orders them rightly as year and month have fixed
// widths: "202402" < "202403".
bool payable(CheckArgs& a, const StayBed& b) {
  if (b.service || has_tag(b.tags, "{KPG=0}")) return false;
  if (b.hmp_id == 0) return true;
  const int g = a.ref.HMP.find(xbase::str(b.hmp_id, 4, 0)).n("HMP_P17_ID");
  return a.ctx.run.CYEARMONTH >= "202403" && (g == 8 || g == 4);
}

// The additional-payment beds of a round-the-clock stay.
Status find_extra_beds(CheckArgs& a, const StayBeds& s) {
  for (std::size_t i = 0; i < s.beds.size(); ++i) {
    // A bed that already has a main bed is not tested again.
    if (s.beds[i].service || bed_dop_main(a.ctx, s.beds[i].recno) != 0) continue;
    // Only a failure matters here: the answer is kept per bed of the stay, and build_history reads
    // the pairs back through bed_dop_main. The search therefore has to come before the build.
    auto found = extra_payment_bed(a, s, i);
    if (!found) return found.take_error();
  }
  return ok_status();
}

BedSummary summary_of(CheckArgs& a, const StayBed& b) {
  const StayOrders::Specialty& specialty = bed_specialty(a, b.cod_spec);
  BedSummary m;
  m.cod_spec = b.cod_spec;
  m.typed = specialty.typed;
  // Without b.doc the name falls back to the digits of the specialty code, and the profile below
  // to -1.
  m.spec_name = b.doc ? specialty.name : std::to_string(b.cod_spec);
  m.recno = b.recno;
  m.cod_mkb = b.cod_mkb;
  m.profile = b.doc ? b.doc.n("COD_PROFIL") : -1;
  m.kpg = b.kpg;
  m.ksg = b.ksg;
  m.hmp_id = b.hmp_id;
  m.tags = b.tags;
  return m;
}

// Fills `r`, a row as default-made, in place in the history's list.
void fill_bed_row(CheckArgs& a, const StayBed& b, int bed_no, BedRow& r) {
  r.recno = b.recno;
  r.hmp_id = b.hmp_id;
  r.cod_spec = b.cod_spec;
  r.cod_mkb = b.cod_mkb;
  r.bed_no = bed_no;
  r.tags = b.tags;
  r.ksg = b.ksg;
  r.guid1 = b.guid1;
  r.guid3 = b.guid3;
  r.over_base = b.over_base;
  r.place = b.place;
  r.podr = b.podr;
  r.typed = bed_specialty(a, b.cod_spec).typed;
  r.date_beg = b.date_beg;
  r.date_end = b.date_end;
  r.kpg = b.kpg;
  r.model_id = b.model_id;
  r.dial = b.dial;
  r.cod_mkb1 = b.cod_mkb1;
  r.vnov_m = b.vnov_m;
  r.metod_hmp = b.metod_hmp;
  r.vid_hmp = b.vid_hmp;
  r.p_per = b.p_per;
}

DialysisRow dialysis_row(CheckArgs& a, const StayBed& b, int no) {
  DialysisRow d;
  d.no = no;
  d.recno = b.recno;
  d.guid1 = b.guid1;
  d.case_guid = b.guid3;
  d.bed_day = b.bed_day;
  // The same choice as the DIAL value settle_stay writes to the service's record; the two must
  // change together.
  d.kind = has_tag(b.tags, "{DIAL=1}") ? 1 : 2;
  d.medus_id = b.medus_id;
  d.date_beg = b.date_beg;
  d.date_end = b.date_end;
  d.spec_name = bed_specialty(a, b.cod_spec).name;
  d.cod_spec = b.cod_spec;
  d.id_sluch = b.id_sluch;
  d.tarif = b.tarif;
  d.tarif_dop = b.tarif_dop;
  d.iddoct = b.iddoct;
  return d;
}

// The billing-group row of a bed; the group's values on the case end date
// (the previous bed's when that date is empty), the bed's diagnosis id
// written into the working copy. Fills `k`, a row as default-made, in
// place in the history's list.
Status fill_ksg_row(CheckArgs& a, const StayBed& b, int bed_no, const KsgBedRow* previous, KsgBedRow& k) {
  const StayOrders::Specialty& specialty = bed_specialty(a, b.cod_spec);
  k.bed_no = bed_no;
  k.recno = b.recno;
  k.cod_spec = b.cod_spec;
  k.tags = b.tags;
  k.ksg = b.ksg;
  k.id_sluch = b.id_sluch;
  k.spec_name = specialty.name;
  k.guid1 = b.guid1;
  k.guid3 = b.guid3;
  k.typed = specialty.typed;
  k.cod_mkb = b.cod_mkb;
  k.kpg = b.kpg;
  k.vnov_m = b.vnov_m;
  k.date_beg = b.date_beg;
  k.date_end = b.date_end;
  k.model_id = b.model_id;
  k.p_per = b.p_per;
  k.bed_stat = b.bed_stat;
  k.rslt = b.rslt;
  k.cod_prer = b.cod_prer;
  const Date d = a.ctx.record.DDATE_END;
  // Without a case end date there is no day to look the group up on, so its values come from the
  // previous billing-group row. The first row has none and keeps its defaults, and the diagnosis
  // id stays the one the bed was read with.
  if (d.empty()) {
    if (previous) {
      k.kz = previous->kz;
      k.ksg_tags = previous->ksg_tags;
      k.ksg_num2 = previous->ksg_num2;
    }
    k.idc = b.idc;
    k.ksg_oplat = b.ksg_oplat;
    return ok_status();
  }
  if (a.ref.KSG) {
    const RowRef lpu = a.ref.mo_row();
    auto g = a.ref.ksg_answer(b.purpose, b.ksg, d, 0, lpu.n("ZATO"), a.ref.mo);
    if (!g) return g.take_error();
    // Anything but an array of five or more leaves the defaults in the row. Of the array only the
    // first, fourth and fifth elements are used, and one of another type gives 0 or an empty text.
    if (const Value& row = **g; row.is_array() && row.array().size() >= 5) {
      const auto& v = row.array();
      k.kz = v[0].is_number() ? v[0].num() : 0;
      k.ksg_tags = v[3].is_string() ? v[3].str() : std::string();
      k.ksg_num2 = v[4].is_string() ? v[4].str() : std::string();
    }
  }
  if (a.ref.MKB) {
    auto idc = a.ref.mkb_id(b.cod_mkb, d);
    if (!idc) return idc.take_error();
    k.idc = *idc;
  }
  k.ksg_oplat = b.ksg_oplat;
  return ok_status();
}

// The history of the stay.
Result<StayHistory> build_history(CheckArgs& a, StayBeds& s) {
  StayHistory h;
  // These three belong to one build. The history is built again when the case end date changes,
  // and without the reset the dialysis rows would be there twice and the old diagnosis ids written
  // again.
  s.dialysis.clear();
  s.idc_writes.clear();
  s.dial_spec = 0;
  int bed_no = 0;
  const bool k_stay = !s.beds.empty() && round_the_clock(s.beds.front());
  const StayBed* last_outside = nullptr;
  // The rows are gathered in vectors of their final size and handed to the
  // shared rows once, instead of growing them bed by bed; each row is
  // filled where it stands.
  std::vector<BedRow> bed_rows;
  std::vector<KsgBedRow> ksg_rows;
  bed_rows.reserve(s.beds.size());
  ksg_rows.reserve(s.beds.size());
  for (const StayBed& b : s.beds) {
    // Services take no bed number and add nothing to the days. For bed, service, bed the beds are
    // numbered 1 and 2 and the service is dialysis row 1.
    if (b.service) {
      s.dialysis.push_back(dialysis_row(a, b, static_cast<int>(s.dialysis.size()) + 1));
      continue;
    }
    ++bed_no;
    if (bed_no == 1) {
      a.ctx.record.NRECBEDFIRST = b.recno;
      // The stay starts with its first bed, but if that is an additional-payment bed with a main
      // bed in this stay, the main bed's start counts. FHISTORY checks DATE_POST against this
      // date.
      h.start = b.date_beg;
      if (k_stay)
        if (const StayBed* main = bed_of(s, bed_dop_main(a.ctx, b.recno))) h.start = main->date_beg;
      if (k_stay && has_tag(b.tags, "{NOVOR=1}")) a.ctx.record.LNOVSTAC = true;
    }
    h.bed_stat += b.bed_stat;
    h.bed_rean += b.bed_rean;
    fill_bed_row(a, b, bed_no, bed_rows.emplace_back());
    // Not every bed gets a billing-group row, so ksg_rows can be shorter than bed_rows; bed_no,
    // not the index, links the two.
    if (!has_tag(b.tags, "{KPG=0}") && b.hmp_id == 0) {
      KsgBedRow& k = ksg_rows.emplace_back();
      const std::size_t n = ksg_rows.size();
      // The previous row is the last billing-group row, not always the bed before: if bed 2 has an
      // HMP_ID, bed 3 is given the row of bed 1.
      LORGIS_TRY(fill_ksg_row(a, b, bed_no, n > 1 ? &ksg_rows[n - 2] : nullptr, k));
      // The ids are only queued, so that the build never moves the table; write_idc or settle_stay
      // stores them.
      if (!a.ctx.record.DDATE_END->empty()) s.idc_writes.emplace_back(b.recno, k.idc);
    } else if (b.dial > 0) {
      // With several such beds the last one's specialty stays.
      s.dial_spec = b.cod_spec;
    }
    if (b.place == 14)
      ++h.intensive;
    else
      last_outside = &b;
    // Only the first bed that fits is kept.
    if (k_stay && !h.newborn && !b.vnov_m.empty() && (has_tag(b.tags, "{BEREM=1") || b.cod_spec == 1149))
      h.newborn = NewbornBed{b.recno, b.cod_mkb, b.vnov_m, b.tags};
  }
  h.beds = bed_no;
  h.bed_rows = std::move(bed_rows);
  h.ksg_rows = std::move(ksg_rows);
  // The summary is the last bed's outside intensive care: made once.
  if (last_outside) h.summary = summary_of(a, *last_outside);
  if (h.summary)
    for (const BedRow& r : h.bed_rows) {
      // A bed lands in one list at most, and the HMP test comes first. An HMP bed with place 14
      // fails it and can still be listed by its over_base.
      if (r.hmp_id != 0 && r.place != 14)
        h.summary->hmp_beds.push_back(r.recno);
      else if (r.over_base == 3)
        h.summary->over_base3.push_back(r.recno);
      else if (r.over_base == 5)
        h.summary->over_base5.push_back(r.recno);
    }
  return h;
}

// The diagnosis ids of the billing-group beds into the working copy.
Status write_idc(CheckArgs& a, const StayBeds& s) {
  app::PositionGuard back(a.rec.area());
  for (const auto& [recno, idc] : s.idc_writes) {
    LORGIS_TRY(a.rec.area().go_to(recno));
    LORGIS_TRY(a.rec.put("IDC"_f, Value(idc)));
  }
  return ok_status();
}

// Numbers the stay, writes its dialysis fields and splits it
// into cases.
Status settle_stay(CheckArgs& a, StayBeds& s, int stac_id) {
  ImportContext& ctx = a.ctx;
  const std::string& ym = ctx.run.CYEARMONTH;
  // Each call uses up a number, so this must run once per stay; FHISTORY sees to that through
  // orders.settled. All records of the stay, services included, get the same number.
  const long id = ++ctx.file.NID_GOSPIT;
  {
    // The guard's block ends before DATE_RUL is read below, so that field comes from the caller's
    // record and not from the last bed walked.
    app::PositionGuard back(a.rec.area());
    RecordView& r = a.rec;
    for (const StayBed& b : s.beds) {
      LORGIS_TRY(r.area().go_to(b.recno));
      LORGIS_TRY(r.put("ID_GOSPIT"_f, Value(static_cast<double>(id))));
      for (const auto& [recno, idc] : s.idc_writes)
        if (recno == b.recno) LORGIS_TRY(r.put("IDC"_f, Value(idc)));
      if (!b.service) {
        LORGIS_TRY(r.put("DIAL"_f, Value(b.dial)));
        const bool pointed = b.hmp_id != 0 && std::any_of(s.dialysis.begin(), s.dialysis.end(),
                                                          [&](const DialysisRow& d) { return d.case_guid == b.guid1; });
        // The stay's dialysis specialty goes before the bed's own. With dial_spec 55 every bed
        // gets 55; with 0, an HMP bed of specialty 30 that a dialysis row points at gets 30, and
        // other beds keep their SPEC1 fields as stored.
        const int specialty_code = s.dial_spec != 0 ? s.dial_spec : pointed ? b.cod_spec : 0;
        if (specialty_code != 0) {
          LORGIS_TRY(r.put("SPEC1_T"_f, Value(1)));
          LORGIS_TRY(r.put("SPEC1_V"_f, Value(specialty_code)));
        }
        continue;
      }
      LORGIS_TRY(r.put("DETAIL"_f, Value(3)));
      LORGIS_TRY(r.put("DIAL"_f, Value(has_tag(b.tags, "{DIAL=1}") ? 1 : 2)));
      if (s.dial_spec != 0) {
        LORGIS_TRY(r.put("SPEC1_T"_f, Value(1)));
        LORGIS_TRY(r.put("SPEC1_V"_f, Value(s.dial_spec)));
        if (ym < "202211") LORGIS_TRY(r.put("SPEC1_FLD"_f, Value(std::string("{PR=0}"))));
      }
      const StayBed* bed = nullptr;
      // A service names its bed by GUID3, which equals the bed's GUID1. When no bed matches, the
      // service keeps just the fields written so far.
      for (const StayBed& o : s.beds)
        if (!o.service && o.guid1 == b.guid3) {
          bed = &o;
          break;
        }
      if (!bed) continue;
      // Comes after the dial_spec step on purpose of order: for a service of an HMP bed these
      // values replace those, so dial_spec 55 and a bed of specialty 30 leave 30 in SPEC1_V.
      if (bed->hmp_id != 0) {
        LORGIS_TRY(r.put("SPEC1_T"_f, Value(1)));
        LORGIS_TRY(r.put("SPEC1_V"_f, Value(bed->cod_spec)));
        if (ym < "202211") LORGIS_TRY(r.put("SPEC1_FLD"_f, Value(std::string("{PR=100}"))));
      }
      // Together with DETAIL 3, a nonzero HMP_ID makes case_group_order sort the service by GUID3,
      // that is, under its bed.
      LORGIS_TRY(r.put("HMP_ID"_f, Value(bed->hmp_id)));
      if (!bed->metod_hmp_v.is_nil()) LORGIS_TRY(r.put("METOD_HMP"_f, bed->metod_hmp_v));
      if (!bed->vid_hmp_v.is_nil()) LORGIS_TRY(r.put("VID_HMP"_f, bed->vid_hmp_v));
      // Services discharged from 1 July to 31 December 2022 keep their own group fields; on 30
      // June 2022 or 1 January 2023 they take the bed's.
      if (b.date_vipis < Date::from_ymd(2022, 7, 1) || b.date_vipis >= Date::from_ymd(2023, 1, 1)) {
        LORGIS_TRY(r.put("KPG"_f, Value(bed->kpg)));
        LORGIS_TRY(r.put("KSG"_f, Value(bed->ksg)));
        LORGIS_TRY(r.put("MODEL_ID"_f, Value(bed->model_id)));
      }
    }
  }
  Date end;
  // The last bed that is not a service gives the end date, unless the current record has a
  // DATE_RUL.
  for (const StayBed& b : s.beds)
    if (!b.service) end = b.date_vipis;
  if (!a.rec.empty("DATE_RUL"_f)) end = a.rec.date("DATE_RUL"_f);
  // Without billing-group rows or an end date there is no split, but the number and dialysis
  // fields are already stored.
  if (s.history.ksg_rows.empty() || end.empty()) return ok_status();
  ctx.file.AGRPBED.clear();
  ++ctx.file.stay_splits;
  LORGIS_TRY(PKSG_SLUCH(a, s.history.ksg_rows.own(), end, stac_id));
  // The beds keep the case fields the split wrote, so that a history
  // built again for another record of the stay reads them as stored.
  for (const KsgBedRow& r : s.history.ksg_rows) {
    const std::size_t p = s.position(r.recno);
    if (p == s.beds.size()) continue;
    s.beds[p].id_sluch = r.id_sluch;
    s.beds[p].ksg_oplat = r.ksg_oplat;
  }
  for (const DialysisRow& d : s.dialysis) {
    const std::size_t p = s.position(d.recno);
    if (p != s.beds.size()) s.beds[p].id_sluch = d.id_sluch;
  }
  return ok_status();
}

}  // namespace

Result<const StayHistory*> FHISTORY(CheckArgs& a, int stac_id) {
  ImportContext& ctx = a.ctx;
  const std::uint32_t cur = a.rec.recno();
  auto got = stay_beds(a, cur);
  if (!got) return got.take_error();
  // The call above is checked for failure only; the stay is taken from the context because the
  // steps below change it.
  StayBeds& s = ctx.file.stay;
  StayOrders& orders = ctx.file.stay_orders;
  // The marks are held per file, so coming back to a stay after another one is no first visit. A
  // record outside every stay never is one, and so is neither numbered nor split.
  const bool first_visit = s.stay != StayOrders::kNone && s.stay < orders.settled.size() && !orders.settled[s.stay];
  if (first_visit) {
    int count = 0;
    for (const StayBed& b : s.beds) count += payable(a, b) ? 1 : 0;
    const std::string last_guid(s.beds.empty() ? std::string_view() : xbase::alltrim(s.beds.back().guid1));
    if (!s.beds.empty() && round_the_clock(s.beds.front()) && count > 1 && !a.ref.stay_exempt.contains(last_guid))
      LORGIS_TRY(find_extra_beds(a, s));
  }
  // A first visit always builds, as the search may just have paired the first bed and settle_stay
  // needs the queued diagnosis ids.
  if (!s.has_history || s.history_date != ctx.record.DDATE_END || first_visit) {
    auto h = build_history(a, s);
    if (!h) return h.take_error();
    s.history = std::move(*h);
    s.has_history = true;
    s.history_date = ctx.record.DDATE_END;
    // The stay-level step writes the diagnosis ids with its other fields.
    if (!first_visit) LORGIS_TRY(write_idc(a, s));
  } else {
    // NRECBEDFIRST belongs to the current record, so a history taken from the cache has to set it
    // again.
    for (const StayBed& b : s.beds)
      if (!b.service) {
        ctx.record.NRECBEDFIRST = b.recno;
        break;
      }
  }
  if (const StayBed* me = bed_of(s, cur); me && me->discharge && a.rec.date("DATE_POST"_f) != s.history.start)
    report(a, Finding::error(1175, "(Date_Post='" + dmy(a.rec.date("DATE_POST"_f)) + std::string("', д.б. '"_cp) +
                                       dmy(s.history.start) + "')"));
  if (first_visit) {
    // Marked before the step runs, so that a failure in it cannot lead to a second number for the
    // stay.
    orders.settled[s.stay] = 1;
    LORGIS_TRY(settle_stay(a, s, stac_id));
  }
  // After the split, which gives the services their case.
  ctx.record.AUSLDIAL = s.dialysis;
  return &s.history;
}

Status stay_history(CheckArgs& a) {
  // Other records leave AHISTORY as it stands.
  if (!a.hospital_type()) return ok_status();
  auto h = FHISTORY(a, a.loop.stac_id);
  if (!h) return h.take_error();
  // Copied once, straight from the stay's.
  a.ctx.record.AHISTORY = **h;
  return ok_status();
}

}  // namespace lorgis::import
