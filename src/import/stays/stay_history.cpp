// The beds of a stay read once and cached per stay, the file's stay orders, and
// the small stay lookups (FSLUCH_VIP, FBED_SLUCH).
#include "app/lookup_guard.h"
#include "import/stays/stay_history.h"

#include <algorithm>
#include <unordered_map>

#include "app/reference_lookups.h"
#include "import/kit/compare_fields.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using xbase::Date;
using xbase::Value;

// Returns the working copy to the record under check when a walk is done.

std::string trimmed(const RecordView& rec, std::string_view f) { return rec.trim(f); }

StayBed read_bed(CheckArgs& a) {
  RecordView& r = a.rec;
  StayBed b;
  b.recno = r.recno();
  b.cod_spec = r.n("COD_SPEC");
  b.doc = a.ref.DOC.find(xbase::str(b.cod_spec, 4, 0));
  b.tags = std::string(xbase::alltrim(b.doc.raw("PARAM_EX")));
  b.service = has_tag(b.tags, "{DETAIL=3}");
  b.purpose = r.raw("PURPOSE");
  b.place = r.n("PLACE");
  b.ksg = r.n("KSG");
  b.kpg = r.n("KPG");
  b.hmp_id = r.n("HMP_ID");
  b.model_id = r.n("MODEL_ID");
  b.podr = r.n("PODR");
  b.p_per = r.n("P_PER");
  b.ishod = r.n("ISHOD");
  b.rslt = r.n("RSLT");
  b.discharge = !b.service && (b.ishod != 0 || b.rslt != 0);
  b.cod_prer = r.n("COD_PRER");
  b.deleted = r.n("DELETED");
  b.id_sluch = r.n("ID_SLUCH");
  b.iddoct = r.text("IDDOCT");
  b.bed_care = r.num("BED_CARE") != 0;
  b.bed_stat = r.num("BED_STAT");
  b.bed_rean = r.num("BED_REAN");
  b.bed_day = r.num("BED_DAY");
  b.tarif = r.num("TARIF");
  b.tarif_dop = r.num("TARIF_DOP");
  b.cod_mkb = r.text("COD_MKB");
  b.cod_mkb1 = trimmed(r, "COD_MKB1");
  b.cod_mkb2 = trimmed(r, "COD_MKB2");
  b.vnov_m = trimmed(r, "VNOV_M");
  b.metod_hmp = trimmed(r, "METOD_HMP");
  b.vid_hmp = trimmed(r, "VID_HMP");
  b.guid1 = r.text("GUID1");
  b.guid3 = r.text("GUID3");
  b.sl_koef = trimmed(r, "SL_KOEF");
  b.medus_id = trimmed(r, "MEDUS_ID");
  if (auto v = r.area().get("METOD_HMP"); v.ok()) b.metod_hmp_v = *v;
  if (auto v = r.area().get("VID_HMP"); v.ok()) b.vid_hmp_v = *v;
  b.date_beg = r.date("DATE_BEG");
  b.date_end = r.date("DATE_END");
  b.date_vipis = r.date("DATE_VIPIS");
  b.date_post = r.date("DATE_POST");
  b.date_rul = r.date("DATE_RUL");
  std::string hmp_tags;
  if (b.hmp_id != 0) hmp_tags = std::string(xbase::alltrim(a.ref.HMP.find(xbase::str(b.hmp_id, 4, 0)).raw("PARAM_EX")));
  b.over_base = static_cast<int>(has_tag(hmp_tags, "OVER_BASE") ? tag_value(hmp_tags, "{OVER_BASE")
                                                                 : tag_value(b.tags, "{OVER_BASE"));
  b.dial = has_tag(b.tags, "{DIAL=1}") ? 1 : has_tag(b.tags, "{DIAL=") ? 2 : 0;
  b.idc = r.n("IDC");
  b.ksg_oplat = r.n("KSG_OPLAT");
  if (b.discharge) b.patient = save_fields(r, stay_patient_fields(a.ctx));
  return b;
}

Status ensure_orders(CheckArgs& a) {
  StayOrders& o = a.ctx.file.stay_orders;
  auto last = a.rec.area().last_rec();
  if (!last) return last.take_error();
  if (o.built() && o.stay_of.size() == *last + 1) return ok_status();
  const ReferenceData& ref = a.ref;
  // A file has a few dozen specialties: each is looked up once.
  std::unordered_map<int, bool> is_service;
  auto built = build_stay_orders(a.rec.area(), [&ref, &is_service](const RecordView& r) {
    const int specialty = r.n("COD_SPEC");
    auto [it, added] = is_service.try_emplace(specialty, false);
    if (added) it->second = has_tag(xbase::alltrim(ref.DOC.find(xbase::str(specialty, 4, 0)).raw("PARAM_EX")), "{DETAIL=3}");
    return it->second;
  });
  if (!built) return built.take_error();
  o = std::move(*built);
  return ok_status();
}

}  // namespace

Result<const StayOrders*> file_orders(CheckArgs& a) {
  LORGIS_TRY(ensure_orders(a));
  return &a.ctx.file.stay_orders;
}

// The fields the records of a stay must agree on.
std::vector<std::string> stay_patient_fields(const ImportContext& ctx) {
  return {"VNOV_D",   "INV",      "MSE",      "SMO_NAM",  "SEX",       "DOST",    "SEX_P",    "DOST_P",
          "TEL",      "MR",       "DOCTYPE",  "DOCSER",   "DOCNUM",    "SNILS",   "COD_SMO",  "OS_SLUCH",
          "ATTACH",   "DELETED",  "FOR_POM",  ctx.run.CFLD_S_TIP, "NPR_MO", "NPR_DATE", "DATE_POST", "DATE_VIPIS",
          "GUID2",    "VB_P",     "DATE_ACT", "NUM_ACT",  "DOCDATE",   "DOCORG",  "VNOV_M",   "DEL_PREV"};
}

std::size_t StayBeds::position(std::uint32_t recno) const {
  for (std::size_t i = 0; i < beds.size(); ++i)
    if (beds[i].recno == recno) return i;
  return beds.size();
}

std::uint32_t bed_dop_main(const ImportContext& ctx, std::uint32_t recno) {
  auto it = ctx.file.bed_dop_index.find(recno);
  return it == ctx.file.bed_dop_index.end() ? 0 : it->second;
}

void add_bed_dop(ImportContext& ctx, std::uint32_t extra, std::uint32_t main) {
  if (ctx.file.bed_dop_index.emplace(extra, main).second) ctx.file.ABED_DOP.emplace_back(extra, main);
}

namespace {

// Keeps the stay the loop leaves for its records still to come (`next` is
// the record the loop is on, of another stay).
void park(StayCache& cache, StayBeds&& s, std::uint32_t next) {
  if (s.stay == StayOrders::kNone || s.beds.empty()) return;
  if (cache.drop_passed && s.last_recno < next) return;
  cache.stays[s.stay] = std::move(s);
}

}  // namespace

Result<const StayBeds*> stay_beds(CheckArgs& a, std::uint32_t recno) {
  LORGIS_TRY(ensure_orders(a));
  const StayOrders& o = a.ctx.file.stay_orders;
  const std::uint32_t stay = o.stay(recno);
  StayBeds& s = a.ctx.file.stay;
  StayCache& cache = a.ctx.file.stay_cache;
  if (stay == StayOrders::kNone) {
    // A deleted record is a stay of its own that no walk reaches.
    park(cache, std::move(s), recno);
    s = StayBeds{};
    app::PositionGuard back(a.rec.area());
    LORGIS_TRY(a.rec.area().go_to(recno));
    s.beds.push_back(read_bed(a));
    return &s;
  }
  if (s.stay == stay) return &s;
  park(cache, std::move(s), recno);
  if (auto it = cache.stays.find(stay); it != cache.stays.end()) {
    s = std::move(it->second);
    cache.stays.erase(it);
    return &s;
  }
  s = StayBeds{};
  s.stay = stay;
  app::PositionGuard back(a.rec.area());
  const StayOrders::Span span = o.stays[stay];
  for (std::uint32_t p = span.begin; p < span.end; ++p) {
    LORGIS_TRY(a.rec.area().go_to(o.by_stay[p]));
    s.beds.push_back(read_bed(a));
    s.last_recno = std::max(s.last_recno, o.by_stay[p]);
  }
  return &s;
}

Result<std::string> ksg_number(CheckArgs& a, std::string_view purpose, int ksg, Date d) {
  if (!a.ref.KSG) return std::string();
  auto v = a.ref.ksg_row(purpose, ksg, d, 7);
  if (!v) return v.take_error();
  return v->is_string() ? v->str() : std::string();
}

int FSLUCH_VIP(const ImportContext& ctx, const std::vector<KsgBedRow>& rows) {
  if (ctx.record.DDATE_END.empty()) return 0;
  for (const KsgBedRow& r : rows)
    if (r.recno == ctx.record.AVIPISKA.recno) return r.id_sluch;
  return 0;
}

Result<std::pair<double, double>> FBED_SLUCH(CheckArgs& a, int id_sluch) {
  double stat = 0, rean = 0;
  app::PositionGuard back(a.rec.area());
  for (const KsgBedRow& r : a.ctx.record.AHISTORY.ksg_rows) {
    if (r.id_sluch != id_sluch) continue;
    LORGIS_TRY(a.rec.area().go_to(r.recno));
    stat += a.rec.num("BED_STAT");
    rean += a.rec.num("BED_REAN");
  }
  return std::pair{stat, rean};
}

}  // namespace lorgis::import
