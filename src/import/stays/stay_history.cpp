// The beds of a stay read once and cached per stay, the file's stay orders, and
// the small stay lookups (FSLUCH_VIP, FBED_SLUCH).
#include "app/lookup_guard.h"
#include "import/stays/stay_history.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "app/reference_lookups.h"
#include "import/kit/compare_fields.h"
#include "storage/dbf_value.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using xbase::Date;
using xbase::Value;

// The fields a bed is read from, in the order of their slots in
// StayOrders::bed_slots.
enum BedField : std::size_t {
  kCodSpec, kPurpose, kPlace, kKsg, kKpg, kHmpId, kModelId, kPodr, kPPer, kIshod, kRslt, kCodPrer, kDeleted,
  kIdSluch, kIddoct, kBedCare, kBedStat, kBedRean, kBedDay, kTarif, kTarifDop, kCodMkb, kCodMkb1, kCodMkb2,
  kVnovM, kMetodHmp, kVidHmp, kGuid1, kGuid3, kSlKoef, kMedusId, kDateBeg, kDateEnd, kDateVipis, kDatePost,
  kDateRul, kIdc, kKsgOplat, kBedFields
};
constexpr std::array<std::string_view, kBedFields> kBedFieldNames = {
    "COD_SPEC",  "PURPOSE",  "PLACE",    "KSG",        "KPG",       "HMP_ID",   "MODEL_ID", "PODR",
    "P_PER",     "ISHOD",    "RSLT",     "COD_PRER",   "DELETED",   "ID_SLUCH", "IDDOCT",   "BED_CARE",
    "BED_STAT",  "BED_REAN", "BED_DAY",  "TARIF",      "TARIF_DOP", "COD_MKB",  "COD_MKB1", "COD_MKB2",
    "VNOV_M",    "METOD_HMP", "VID_HMP", "GUID1",      "GUID3",     "SL_KOEF",  "MEDUS_ID", "DATE_BEG",
    "DATE_END",  "DATE_VIPIS", "DATE_POST", "DATE_RUL", "IDC",      "KSG_OPLAT"};

std::vector<int> bed_slots(const storage::DbfTable& t) {
  std::vector<int> slots(kBedFields);
  for (std::size_t f = 0; f < kBedFields; ++f) slots[f] = t.field_slot(kBedFieldNames[f]);
  return slots;
}

// A bed's fields read from the table's current record through slots looked
// up once per file; each read answers as the record view's read of the same
// name (a field the structure lacks reads blank, 0 or the empty date; a
// memo or another field that is not its own text is left to the view).
class BedFields {
 public:
  BedFields(const RecordView& r, const storage::DbfTable& t, const std::vector<int>& slots)
      : rec_(r), table_(t), slots_(slots) {}

  double num(BedField f) const {
    const int s = slots_[f];
    if (s < 0 || field(s).type != 'N') return 0.0;
    const double v = storage::parse_numeric(table_.field_raw(s));
    return std::isfinite(v) ? v : 0.0;
  }
  int n(BedField f) const {
    const double d = num(f);
    if (d > 2e9 || d < -2e9) return 0;
    return static_cast<int>(d);
  }
  std::string raw(BedField f) const {
    const int s = slots_[f];
    if (s < 0) return {};
    if (plain_text(s)) return std::string(table_.field_raw(s));
    return rec_.raw(kBedFieldNames[f]);
  }
  std::string text(BedField f) const {
    const int s = slots_[f];
    if (s < 0) return {};
    if (plain_text(s)) return std::string(xbase::rtrim(table_.field_raw(s)));
    return rec_.text(kBedFieldNames[f]);
  }
  std::string trim(BedField f) const {
    const int s = slots_[f];
    if (s < 0) return {};
    if (plain_text(s)) return std::string(xbase::alltrim(table_.field_raw(s)));
    return rec_.trim(kBedFieldNames[f]);
  }
  Date date(BedField f) const {
    const int s = slots_[f];
    if (s < 0 || field(s).type != 'D') return Date();
    return storage::decode_field(field(s), table_.field_raw(s)).date();
  }

 private:
  const storage::DbfField& field(int s) const { return table_.fields()[static_cast<std::size_t>(s)]; }
  // Types whose bytes are the value itself.
  bool plain_text(int s) const {
    const char t = field(s).type;
    return t != 'N' && t != 'D' && t != 'L' && t != 'M';
  }
  const RecordView& rec_;
  const storage::DbfTable& table_;
  const std::vector<int>& slots_;
};

// Reads the current record into `b`, a bed as default-made: in place at the
// end of the stay's list, so that no bed is moved after it is read.
void read_bed(CheckArgs& a, StayBed& b) {
  RecordView& r = a.rec;
  // The orders are built anew for each file, and their slots with them.
  std::vector<int>& slots = a.ctx.file.stay_orders.bed_slots;
  if (slots.size() != kBedFields) slots = bed_slots(r.area().table());
  const BedFields f(r, r.area().table(), slots);
  StayOrders& o = a.ctx.file.stay_orders;
  b.recno = r.recno();
  b.cod_spec = f.n(kCodSpec);
  const StayOrders::Specialty& specialty = bed_specialty(a, b.cod_spec);
  b.doc = specialty.doc;
  b.tags = specialty.tags;
  b.service = specialty.service;
  b.purpose = f.raw(kPurpose);
  b.place = f.n(kPlace);
  b.ksg = f.n(kKsg);
  b.kpg = f.n(kKpg);
  b.hmp_id = f.n(kHmpId);
  b.model_id = f.n(kModelId);
  b.podr = f.n(kPodr);
  b.p_per = f.n(kPPer);
  b.ishod = f.n(kIshod);
  b.rslt = f.n(kRslt);
  b.discharge = !b.service && (b.ishod != 0 || b.rslt != 0);
  b.cod_prer = f.n(kCodPrer);
  b.deleted = f.n(kDeleted);
  b.id_sluch = f.n(kIdSluch);
  b.iddoct = f.text(kIddoct);
  b.bed_care = f.num(kBedCare) != 0;
  b.bed_stat = f.num(kBedStat);
  b.bed_rean = f.num(kBedRean);
  b.bed_day = f.num(kBedDay);
  b.tarif = f.num(kTarif);
  b.tarif_dop = f.num(kTarifDop);
  b.cod_mkb = f.text(kCodMkb);
  b.cod_mkb1 = f.trim(kCodMkb1);
  b.cod_mkb2 = f.trim(kCodMkb2);
  b.vnov_m = f.trim(kVnovM);
  b.metod_hmp = f.trim(kMetodHmp);
  b.vid_hmp = f.trim(kVidHmp);
  b.guid1 = f.text(kGuid1);
  b.guid3 = f.text(kGuid3);
  b.sl_koef = f.trim(kSlKoef);
  b.medus_id = f.trim(kMedusId);
  if (slots[kMetodHmp] >= 0)
    if (auto v = r.area().get(slots[kMetodHmp]); v.ok()) b.metod_hmp_v = *v;
  if (slots[kVidHmp] >= 0)
    if (auto v = r.area().get(slots[kVidHmp]); v.ok()) b.vid_hmp_v = *v;
  b.date_beg = f.date(kDateBeg);
  b.date_end = f.date(kDateEnd);
  b.date_vipis = f.date(kDateVipis);
  b.date_post = f.date(kDatePost);
  b.date_rul = f.date(kDateRul);
  std::string_view hmp_tags;
  if (b.hmp_id != 0) {
    auto [kind, added] = o.hmp_tags.try_emplace(b.hmp_id);
    if (added) kind->second = std::string(xbase::alltrim(a.ref.HMP.find(xbase::str(b.hmp_id, 4, 0)).raw("PARAM_EX")));
    hmp_tags = kind->second;
  }
  b.over_base =
      has_tag(hmp_tags, "OVER_BASE") ? static_cast<int>(tag_value(hmp_tags, "{OVER_BASE")) : specialty.over_base;
  b.dial = specialty.dial;
  b.idc = f.n(kIdc);
  b.ksg_oplat = f.n(kKsgOplat);
  if (b.discharge) {
    if (o.patient_fields.empty()) {
      o.patient_fields = stay_patient_fields(a.ctx);
      o.patient_slots = field_slots(r.area().table(), o.patient_fields);
    }
    b.patient = pack_fields(r, r.area().table(), o.patient_slots);
  }
}

Status ensure_orders(CheckArgs& a) {
  StayOrders& o = a.ctx.file.stay_orders;
  auto last = a.rec.area().last_rec();
  if (!last) return last.take_error();
  if (o.built() && o.stay_of.size() == *last + 1) return ok_status();
  const ReferenceData& ref = a.ref;
  ++a.ctx.file.stay_order_sorts;
  // A file has a few dozen specialties: each is looked up once.
  std::unordered_map<int, bool> is_service;
  auto built = build_stay_orders(a.rec.area(), [&ref, &is_service](const RecordView& r) {
    const int specialty = r.n("COD_SPEC"_f);
    auto [it, added] = is_service.try_emplace(specialty, false);
    if (added) it->second = has_tag(xbase::alltrim(ref.DOC.find(xbase::str(specialty, 4, 0)).raw("PARAM_EX")), "{DETAIL=3}");
    return it->second;
  });
  if (!built) return built.take_error();
  o = std::move(*built);
  return ok_status();
}

}  // namespace

const StayOrders::Specialty& bed_specialty(CheckArgs& a, int cod_spec) {
  auto [specialty, added] = a.ctx.file.stay_orders.specialties.try_emplace(cod_spec);
  StayOrders::Specialty& s = specialty->second;
  if (added) {
    s.doc = a.ref.DOC.find(xbase::str(cod_spec, 4, 0));
    s.tags = std::string(xbase::alltrim(s.doc.raw("PARAM_EX")));
    s.name = std::string(xbase::alltrim(s.doc.text("NAME")));
    s.typed = s.doc ? s.doc.n("TYPED") : -1;
    s.service = has_tag(s.tags, "{DETAIL=3}");
    s.over_base = static_cast<int>(tag_value(s.tags, "{OVER_BASE"));
    s.dial = has_tag(s.tags, "{DIAL=1}") ? 1 : has_tag(s.tags, "{DIAL=") ? 2 : 0;
  }
  return s;
}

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
  ctx.file.slice.note(recno);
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

// Makes `s` a stay without beds, keeping the room of its bed list (when
// the loop let it go) for the next stay's beds.
void start_stay(StayBeds& s) {
  std::vector<StayBed> beds = std::move(s.beds);
  beds.clear();
  s = StayBeds{};
  s.beds = std::move(beds);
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
    start_stay(s);
    app::PositionGuard back(a.rec.area());
    LORGIS_TRY(a.rec.area().go_to(recno));
    read_bed(a, s.beds.emplace_back());
    return &s;
  }
  if (s.stay == stay) return &s;
  park(cache, std::move(s), recno);
  if (auto it = cache.stays.find(stay); it != cache.stays.end()) {
    s = std::move(it->second);
    cache.stays.erase(it);
    return &s;
  }
  start_stay(s);
  s.stay = stay;
  app::PositionGuard back(a.rec.area());
  const StayOrders::Span span = o.stays[stay];
  s.beds.reserve(span.end - span.begin);
  for (std::uint32_t p = span.begin; p < span.end; ++p) {
    LORGIS_TRY(a.rec.area().go_to(o.by_stay[p]));
    read_bed(a, s.beds.emplace_back());
    s.last_recno = std::max(s.last_recno, o.by_stay[p]);
  }
  return &s;
}

Result<std::string> ksg_number(CheckArgs& a, std::string_view purpose, int ksg, Date d) {
  if (!a.ref.KSG) return std::string();
  auto v = a.ref.ksg_answer(purpose, ksg, d, 7);
  if (!v) return v.take_error();
  return (*v)->is_string() ? (*v)->str() : std::string();
}

int FSLUCH_VIP(const ImportContext& ctx, const std::vector<KsgBedRow>& rows) {
  if (ctx.record.DDATE_END->empty()) return 0;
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
    stat += a.rec.num("BED_STAT"_f);
    rean += a.rec.num("BED_REAN"_f);
  }
  return std::pair{stat, rean};
}

}  // namespace lorgis::import
