// The import aggregate LDAT: created (PCRLDAT), summed from every accepted
// record by its grouping key (PWRLDAT) and written out.
#include "import/statements/statement_aggregate.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "import/statement_rows.h"
#include "platform/file.h"
#include "storage/dbf.h"
#include "storage/dbf_value.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

bool has_tag(const std::string& tags, std::string_view tag) { return tags.find(tag) != std::string::npos; }
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
std::string month_of(xbase::Date d) { return xbase::dtos(d).substr(0, 6); }
xbase::Date first_of_month(xbase::Date d) { return xbase::stod(month_of(d) + "01"); }

// The fields of the working copy a record is summed from, numbered for
// SlotReads in the order of their names (apart from the fields of the
// aggregate the sums go to).
namespace in {
enum SourceField : std::size_t {
  kDeleted, kPlace, kCodSpec, kPurpose, kCodSmo, kObrVis, kOverBase, kLpuFrom, kPr, kKpg, kKsg, kKpgSluch,
  kKsgSluch, kHmpId, kModelId, kSpSpec, kLpuTo, kCodLpu, kMutFd, kDispLevel, kDispOplat, kCategory, kKval,
  kDispTyp, kDetail, kSg, kFamP, kImP, kOtP, kDateP, kSexP, kAttach, kDateVipis, kSumzak, kSumv2, kDispOut,
  kPOtk, kCntVisit, kRslt, kDateTar, kUslOk, kBedRean, kBedDay, kBedStat, kSpec1T, kSpec1V, kDateTarD,
  kTar1T, kTar1D, kTar2T, kTar2D, kSumma, kSumK, kSumd1V, kSumd1T, kSumd2V, kSumd2T, kTar1V, kTar1S, kUet,
  kTar1T2, kTar1S2, kTar2V, kBedCare, kTypVipis, kIshod, kSourceFields
};
}  // namespace in
constexpr std::array<std::string_view, in::kSourceFields> kSourceFieldNames = {
    "DELETED",  "PLACE",    "COD_SPEC",  "PURPOSE",    "COD_SMO",  "OBR_VIS",  "OVER_BASE", "LPU_FROM",
    "PR",       "KPG",      "KSG",       "KPG_SLUCH",  "KSG_SLUCH", "HMP_ID",  "MODEL_ID",  "SP_SPEC",
    "LPU_TO",   "COD_LPU",  "MUT_FD",    "DISP_LEVEL", "DISP_OPLAT", "CATEGORY", "KVAL",    "DISP_TYP",
    "DETAIL",   "SG",       "FAM_P",     "IM_P",       "OT_P",     "DATE_P",   "SEX_P",     "ATTACH",
    "DATE_VIPIS", "SUMZAK", "SUMV2",     "DISP_OUT",   "P_OTK",    "CNT_VISIT", "RSLT",     "DATE_TAR",
    "USL_OK",   "BED_REAN", "BED_DAY",   "BED_STAT",   "SPEC1_T",  "SPEC1_V",  "DATE_TAR_D", "TAR1_T",
    "TAR1_D",   "TAR2_T",   "TAR2_D",    "SUMMA",      "SUM_K",    "SUMD1_V",  "SUMD1_T",   "SUMD2_V",
    "SUMD2_T",  "TAR1_V",   "TAR1_S",    "UET",        "TAR1_T2",  "TAR1_S2",  "TAR2_V",    "BED_CARE",
    "TYP_VIPIS", "ISHOD"};

}  // namespace

StatementAggregate::StatementAggregate(storage::WorkArea& area, int nvid)
    : area_(&area), nvid_(nvid), reads_(kSourceFieldNames) {}

// The values of a record used for its row.
struct StatementAggregate::Values {
  int over_mz = 0;
  int place = 0, specialty_code = 0, insurer = 0, attach = 0, pr_nov = 0;
  int cnt_vis = 0, prizn_zs = 0, disp_pre = 0, p_otk = 0;
  int obr_vis = 0, disp_typ = 0, detail = 0, stacionar = 0;
  int over_base = 0, lpu_from = 0, pr = 0, kpg = 0, ksg = 0, kpg_sluch = 0, ksg_sluch = 0, hmp_id = 0;
  int model_id = 0, sp_spec = 0, lpu_to = 0, cod_lpu = 0, mut_fd = 0, disp_level = 0, disp_oplat = 0;
  int category = 0;
  std::string kval;
  std::string purpose, pens, purp7, spec1_fld;
  xbase::Date date_lech;
  double sumv2 = 0;
  bool sumv2_set = false;
  bool dispensary = false;
  long bed_days = 0;
  const SpecialtyInfo* doc = nullptr;  // held by the aggregate, not copied a record
};

// One booking of a record: its own, or the reanimation row of a stay.
struct StatementAggregate::Booking {
  int place = 0, specialty_code = 0, spec1_t = 0, spec1_v = 0;
  std::string spec1_fld;
  xbase::Date date_tar;
  long bed_days = 0;
  bool reanimation = false;
  bool has_tariff() const { return !date_tar.empty(); }
};

Result<std::unique_ptr<StatementAggregate>> StatementAggregate::PCRLDAT(storage::Workspace& ws,
                                                                        const std::string& folder, int nvid,
                                                                        std::vector<storage::FieldSpec> year_fields) {
  const int previous = ws.selected();
  if (ws.find("LDAT")) LORGIS_TRY(ws.close("LDAT"));
  year_fields.push_back({"SMO_NAME", 'C', 30, 0});
  if (nvid != 3) year_fields.push_back({"P_OTK", 'N', 1, 0});
  const std::string dbf = platform::path_in_folder(folder, "LOADDAT.DBF");
  {
    auto t = storage::DbfTable::create(dbf, year_fields);
    if (!t.ok()) return t.take_error();
    LORGIS_TRY((*t)->close());
  }
  auto held = std::make_shared<std::vector<platform::HeldFile*>>();
  auto area = ws.use(dbf, "LDAT", storage::ShareMode::kExclusive,
                     platform::held_opener([held](platform::HeldFile* f) { held->push_back(f); }));
  if (!area.ok()) return area.take_error();
  // The aggregate sums records of patients: the owner and the group only.
  LORGIS_TRY(platform::restrict_to_group(dbf));
  ws.select(previous);
  std::unique_ptr<StatementAggregate> made(new StatementAggregate(**area, nvid));
  made->held_ = std::move(held);
  return made;
}

Status StatementAggregate::write_out() {
  LORGIS_TRY(area_->commit());
  if (held_)
    for (platform::HeldFile* f : *held_) LORGIS_TRY(f->flush());
  return ok_status();
}

const SpecialtyInfo& StatementAggregate::specialty(int code, const AggregateLookups& lookups) {
  auto it = specialties_.find(code);
  if (it == specialties_.end())
    it = specialties_.emplace(code, lookups.specialty ? lookups.specialty(code) : SpecialtyInfo{}).first;
  return it->second;
}

namespace {

// The reanimation specialty of a stay booked twice.
int reanimation_specialty(const SpecialtyInfo& doc, RecordView& rec) {
  if (has_tag(doc.tags, "{NOVOR=1}")) return has_tag(doc.tags, "{KPG=0}") ? 1503 : 1951;
  if (doc.typed == 0) return 1149;
  const xbase::Date post = rec.date("DATE_POST"_f), birth = rec.date("DATE"_f);
  const long days = post.empty() || birth.empty() ? 0 : static_cast<long>(post.julian() - birth.julian());
  if (days <= 28) return 1559;
  auto premature = [](std::string_view s) { return s.find("P05") != s.npos || s.find("P07") != s.npos; };
  const std::string main = rec.trim("COD_MKB"_f);
  if (days <= 90 && (starts(main, "P05") || starts(main, "P07") || premature(rec.text("COD_MKB2"_f)))) return 1559;
  return 1150;
}

}  // namespace

RecordView& StatementAggregate::view_of(storage::WorkArea& src) {
  if (!view_ || &view_->area() != &src || view_table_ != &src.table()) {
    view_ = std::make_unique<RecordView>(src);
    view_table_ = &src.table();
  }
  return *view_;
}

Status StatementAggregate::PWRLDAT(storage::WorkArea& src, ImportContext& ctx, int month,
                                   const AggregateLookups& lookups) {
  RecordView& rec = view_of(src);
  reads_.bind(src.table());
  const SlotReads& f = reads_;
  const std::string& period = ctx.run.CYEARMONTH;
  const int deleted = f.n(in::kDeleted);
  const std::optional<int> cls = OVER_MZ(deleted);
  if (!cls)
    return make_error(ErrorKind::kArgument, "removal code without a statement class: " + std::to_string(deleted),
                      "LDAT", "PWRLDAT");
  Values v;
  v.over_mz = *cls;
  v.place = f.n(in::kPlace);
  v.specialty_code = f.n(in::kCodSpec);
  v.purpose = f.raw_view(in::kPurpose, rec);
  v.purpose.resize(2, ' ');
  if ((v.place == 1 || v.place == 2) && v.purpose == std::string("Д "_cp)) v.purpose = std::string("Л "_cp);
  v.insurer = static_cast<int>(xbase::val(xbase::alltrim(f.raw_view(in::kCodSmo, rec))).value);
  v.obr_vis = f.n(in::kObrVis);
  for (auto [field, to] : {std::pair<in::SourceField, int*>{in::kOverBase, &v.over_base}, {in::kLpuFrom, &v.lpu_from},
                           {in::kPr, &v.pr}, {in::kKpg, &v.kpg}, {in::kKsg, &v.ksg}, {in::kKpgSluch, &v.kpg_sluch},
                           {in::kKsgSluch, &v.ksg_sluch}, {in::kHmpId, &v.hmp_id}, {in::kModelId, &v.model_id},
                           {in::kSpSpec, &v.sp_spec}, {in::kLpuTo, &v.lpu_to}, {in::kCodLpu, &v.cod_lpu},
                           {in::kMutFd, &v.mut_fd}, {in::kDispLevel, &v.disp_level}, {in::kDispOplat, &v.disp_oplat},
                           {in::kCategory, &v.category}})
    *to = f.n(field);
  v.kval = f.raw_view(in::kKval, rec);
  v.kval.resize(1, ' ');
  v.disp_typ = f.n(in::kDispTyp);
  v.detail = f.n(in::kDetail);
  v.dispensary = nvid_ == 1 && v.disp_typ != 0;
  if (nvid_ == 1 && f.n(in::kSg) == 1)
    v.pens = "S";
  else if (!f.empty(in::kFamP, rec) || !f.empty(in::kImP, rec) || !f.empty(in::kOtP, rec) || !f.empty(in::kDateP, rec) ||
           !f.empty(in::kSexP, rec))
    v.pens = "D";
  else
    v.pens = " ";
  if (period < "202301" && v.disp_typ != 0 && v.disp_typ != 9)
    v.attach = v.cod_lpu;
  else
    v.attach = v.mut_fd == 1 ? f.n(in::kAttach) : 0;
  xbase::Date day = f.date(in::kDateVipis);
  if (lookups.next_visit)
    if (auto next = lookups.next_visit()) day = *next;
  if (!day.empty() && month_of(day) != period) {
    v.date_lech = first_of_month(day);
    v.pr_nov = lookups.resubmission_kind ? lookups.resubmission_kind(month_of(day)) : 0;
  }
  if (v.dispensary && deleted != 5 && deleted != 7) {
    v.sumv2_set = true;
    v.sumv2 = v.detail == 0 && v.disp_oplat == 0 ? f.num(in::kSumzak) : f.num(in::kSumv2);
    v.disp_pre = v.detail != 0 && f.n(in::kDispOut) == 1 ? 1 : 0;
    v.p_otk = f.n(in::kPOtk);
  }
  if (nvid_ == 1 && (v.obr_vis == 1 || v.obr_vis == 2)) {
    std::array<int, 2> summary{f.n(in::kCntVisit), f.n(in::kRslt)};
    if (v.obr_vis == 2) {
      if (!appeals_) {
        appeals_.emplace();
        const std::uint32_t at = src.recno();
        auto last = src.last_rec();
        RecordView a(src);
        for (std::uint32_t r = 1; last.ok() && r <= *last; ++r) {
          if (!src.go_to(r).ok() || src.deleted()) continue;
          if (a.n("OBR_VIS") == 1) (*appeals_)[a.trim("GUID1")] = {a.n("CNT_VISIT"), a.n("RSLT")};
        }
        LORGIS_TRY(src.go_to(at));
      }
      auto it = appeals_->find(rec.trim("GUID2"_f));
      summary = it == appeals_->end() ? std::array<int, 2>{0, 0} : it->second;
    }
    v.cnt_vis = summary[0] == 1 ? 1 : 2;
    v.prizn_zs = summary[1] == 2 ? 0 : 1;
    if (f.empty(in::kDateTar, rec)) {
      v.sumv2_set = true;
      v.sumv2 = v.obr_vis == 1 ? f.num(in::kSumzak) : f.num(in::kSumv2);
    }
  }
  const int usl_ok = f.n(in::kUslOk);
  // Hospital-type records carry their row tags in the periods the working
  // copy has the field (before November 2023); later, and for other
  // records, they are empty.
  if (period < "202311" && nvid_ <= 2 && (usl_ok == 1 || usl_ok == 2)) v.spec1_fld = rec.trim("SPEC1_FLD"_f);
  if (nvid_ == 1 && v.obr_vis == 2 && period < "202211")
    v.spec1_fld = "{PLACE=" + std::to_string(v.place % 10) + "}{PR=0}{KVAL=" + rec.raw("KVAL"_f).substr(0, 1) + "}";
  if (v.place == 7) {
    const bool prevent = v.dispensary || starts(rec.trim("COD_MKB"_f), "Z");
    v.purp7 = std::string(prevent ? "П"_cp : "Л"_cp);
  } else {
    v.purp7 = " ";
  }
  v.stacionar = usl_ok == 1 ? 1 : 0;
  v.doc = &specialty(v.specialty_code, lookups);
  const int bed_rean = f.n(in::kBedRean);
  const bool stay = nvid_ == 2 && bed_rean != 0 && v.place == 5 && starts(v.purpose, "К"_cp);
  if (nvid_ != 4) {
    if (has_tag(v.doc->tags, "{DIAL=") || has_tag(v.doc->tags, "{EKO=1")) {
      v.bed_days = f.n(in::kBedDay);
    } else {
      v.bed_days = f.n(in::kBedStat);
      if (stay) v.bed_days = v.bed_days == bed_rean ? 1 : v.bed_days - bed_rean;
    }
  }
  Booking own;
  own.place = v.place;
  own.specialty_code = v.specialty_code;
  own.spec1_t = f.n(in::kSpec1T);
  own.spec1_v = f.n(in::kSpec1V);
  own.spec1_fld = v.spec1_fld;
  own.date_tar = f.date(in::kDateTar);
  own.bed_days = v.bed_days;
  const int bookings = stay ? 2 : 1;
  LORGIS_TRY(add_booking(v, own, true, bookings, ctx, rec, month, lookups));
  if (stay) {
    Booking rean;
    rean.place = 14;
    rean.specialty_code = reanimation_specialty(*v.doc, rec);
    rean.bed_days = bed_rean;
    rean.reanimation = true;
    LORGIS_TRY(add_booking(v, rean, false, bookings, ctx, rec, month, lookups));
  }
  return ok_status();
}

namespace {

// Builds the key in `k`, whose room stays from one record to the next.
const GroupKey& group_key(GroupKey& k, std::initializer_list<KeyPart> parts) {
  k.clear();
  for (const KeyPart& p : parts) {
    if (const long long* x = std::get_if<long long>(&p)) {
      k.append(reinterpret_cast<const char*>(x), sizeof *x);
    } else {
      const std::string_view t = std::get<std::string_view>(p);
      const std::uint32_t n = static_cast<std::uint32_t>(t.size());
      k.append(reinterpret_cast<const char*>(&n), sizeof n);
      k.append(t);
    }
  }
  return k;
}

}  // namespace

const GroupKey& StatementAggregate::key_of(const Values& v, const Booking& b) {
  const std::string lech = xbase::dtos(v.date_lech), tar = xbase::dtos(b.date_tar);
  // SPEC1_FLD padded to its 50 characters, in a room kept between records.
  std::string& spec1_fld = spec1_padded_;
  spec1_fld.assign(std::string_view(b.spec1_fld).substr(0, 50));
  spec1_fld.resize(50, ' ');
  auto n = [](long long x) { return KeyPart(x); };
  switch (nvid_) {
    case 3:
      return group_key(key_, {n(1), n(v.over_base), v.purpose, n(v.insurer), n(b.specialty_code), n(v.stacionar), n(v.lpu_from), v.pens,
              n(v.attach), n(v.over_mz), lech, n(v.pr_nov)});
    case 2:
      if (v.ksg != 0)
        return group_key(key_, {n(1), n(b.place), n(v.insurer), n(b.specialty_code), v.purpose, n(v.pr), v.pens, tar, n(v.over_mz),
                n(v.kpg), n(v.ksg), n(v.kpg_sluch), n(v.ksg_sluch), lech, n(v.pr_nov),
                n(b.spec1_v), n(v.model_id), spec1_fld});
      return group_key(key_, {n(2), n(b.place), n(v.insurer), n(b.specialty_code), v.purpose, n(v.pr), v.pens, tar, n(v.over_mz),
              n(v.hmp_id), n(v.over_base), lech, n(v.pr_nov), n(b.spec1_v), spec1_fld});
    case 4:
      return group_key(key_, {n(1), n(v.insurer), n(b.specialty_code), n(v.pr), n(v.sp_spec), v.kval, v.pens, tar, n(v.over_mz),
              n(v.lpu_from), lech, n(v.lpu_to), n(v.pr_nov)});
    default:
      break;
  }
  if (b.place == 6)
    return group_key(key_, {n(2), n(v.cod_lpu), n(b.place), n(v.insurer), n(b.specialty_code), v.purpose, n(v.pr), v.pens, tar, n(v.over_mz),
            n(v.kpg), n(v.ksg), lech, n(v.pr_nov), n(b.spec1_v), n(v.model_id), spec1_fld});
  if (v.dispensary)
    return group_key(key_, {n(3), n(v.insurer), n(b.specialty_code), n(v.pr), v.kval, v.pens, tar, n(v.over_mz), n(v.disp_typ),
            n(v.disp_level), n(v.detail), lech, n(v.disp_oplat), n(v.disp_pre), n(v.pr_nov), n(v.p_otk)});
  return group_key(key_, {n(1), n(v.cod_lpu), n(b.place), n(v.insurer), n(b.specialty_code), v.purpose, n(v.pr), n(v.prizn_zs), v.pens, tar,
          n(v.over_mz), n(v.mut_fd), n(v.attach), lech, n(v.pr_nov), n(v.obr_vis), n(v.cnt_vis), n(b.spec1_v),
          v.kval, v.purp7, spec1_fld});
}

namespace {

// Writes a field the aggregate has; a field the year table lacks is skipped.
Status set(storage::WorkArea& a, std::string_view field, const xbase::Value& value) {
  if (a.table().field_slot(field) < 0) return ok_status();
  return a.put(field, value);
}

// Adds to a numeric field by its slot (-1: the year table lacks the field,
// nothing is added), money to the kopeck.
Status add(storage::WorkArea& a, int slot, double amount) {
  if (amount == 0 || slot < 0) return ok_status();
  const storage::DbfTable& t = a.table();
  double was = 0;
  if (t.fields()[static_cast<std::size_t>(slot)].type == 'N') {
    // A number field reads as its value does, without making one.
    was = storage::parse_numeric(t.field_raw(slot));
  } else {
    auto old = a.get(slot);
    if (!old.ok()) return old.take_error();
    was = old->is_number() ? old->num() : 0;
  }
  const long long kopecks = std::llround(was * 100) + std::llround(amount * 100);
  return a.put_scaled(slot, kopecks, 2);
}

// The fields a record adds to, in the order of SumField.
constexpr std::array<const char*, StatementAggregate::kSumFields> kSumFieldNames = {
    "SUMMA", "SUM_K",    "SUMD1_V", "SUMD2_V", "SUMD1_T", "SUMD2_T",    "BED_DAY",  "SUM_DOP",
    "VISIT", "TAR1_S",   "TAR2_S",  "UET_ALL", "SUMV2",   "BED_CARE", "VISIT_STAT", "BED_STAT"};

}  // namespace

const StatementAggregate::SumSlots& StatementAggregate::sum_slots() {
  if (sum_slots_table_ != &area_->table()) {
    for (std::size_t k = 0; k < kSumFieldNames.size(); ++k)
      sum_slots_[k] = area_->table().field_slot(kSumFieldNames[k]);
    sum_slots_table_ = &area_->table();
  }
  return sum_slots_;
}

Status StatementAggregate::add_booking(const Values& v, const Booking& b, bool first, int bookings,
                                       ImportContext& ctx, RecordView& rec, int month,
                                       const AggregateLookups& lookups) {
  const GroupKey& key = key_of(v, b);
  auto it = rows_.find(key);
  if (it == rows_.end()) {
    LORGIS_TRY(create_row(v, b, rec, month, lookups));
    if (ctx.run.mo != 0 && nvid_ == 3) LORGIS_TRY(set(*area_, "NPPLPU", xbase::Value(ctx.run.mo)));
    it = rows_.emplace(key, area_->recno()).first;
  } else {
    LORGIS_TRY(area_->go_to(it->second));
  }
  LORGIS_TRY(accumulate(v, b, first, bookings, ctx, rec));
  return area_->commit();
}

Status StatementAggregate::create_row(const Values& v, const Booking& b, RecordView& rec, int month,
                                      const AggregateLookups& lookups) {
  storage::WorkArea& a = *area_;
  LORGIS_TRY(a.append());
  auto put = [&a](std::string_view f, const xbase::Value& x) { return set(a, f, x); };
  auto num = [&put](std::string_view f, int x) { return put(f, xbase::Value(x)); };
  LORGIS_TRY(num("NPPLPU", v.cod_lpu));
  LORGIS_TRY(num("MONTH", month));
  LORGIS_TRY(num("CATEGORY", v.category));
  LORGIS_TRY(num("NPPSMO", v.insurer));
  LORGIS_TRY(put("SMO_NAME", xbase::Value(lookups.insurer_name ? lookups.insurer_name(v.insurer) : std::string())));
  LORGIS_TRY(num("OVER_MZ", v.over_mz));
  LORGIS_TRY(put("PURPOSE", xbase::Value(v.purpose)));
  LORGIS_TRY(num("NPPDOCTOR", b.specialty_code));
  LORGIS_TRY(num("PR", v.pr));
  LORGIS_TRY(put("PENS", xbase::Value(v.pens)));
  LORGIS_TRY(put("DATE_LECH", xbase::Value(v.date_lech)));
  LORGIS_TRY(num("PR_NOV", v.pr_nov));
  LORGIS_TRY(num("ATTACH", v.attach));
  LORGIS_TRY(put("DATE_TAR", xbase::Value(b.date_tar)));
  if (nvid_ == 3) {
    LORGIS_TRY(num("STACIONAR", v.stacionar));
    LORGIS_TRY(num("LPU_FROM", v.lpu_from));
    LORGIS_TRY(num("OVER_BASE", v.over_base));
  } else {
    LORGIS_TRY(num("PLACE", b.place));
    for (auto [f, x] : {std::pair<const char*, int>{"PRIZN_ZS", v.prizn_zs}, {"MUT_FD", v.mut_fd},
                        {"HMP_ID", v.hmp_id}, {"DISP_PRE", v.disp_pre}, {"P_OTK", v.p_otk},
                        {"SPEC1_T", b.spec1_t}, {"SPEC1_V", b.spec1_v}, {"OBR_VIS", v.obr_vis},
                        {"CNT_VIS", v.cnt_vis}})
      LORGIS_TRY(num(f, x));
    LORGIS_TRY(put("SPEC1_FLD", xbase::Value(b.spec1_fld)));
    LORGIS_TRY(put("KVAL", xbase::Value(v.kval)));
    LORGIS_TRY(put("PURP7", xbase::Value(v.purp7)));
    LORGIS_TRY(put("DATE_TAR_D", xbase::Value(rec.date("DATE_TAR_D"_f))));
    if (!b.reanimation) {
      LORGIS_TRY(num("TAR1_T", rec.n("TAR1_T"_f)));
      LORGIS_TRY(put("TAR1_D", xbase::Value(rec.date("TAR1_D"_f))));
      LORGIS_TRY(num("TAR2_T", rec.n("TAR2_T"_f)));
      LORGIS_TRY(put("TAR2_D", xbase::Value(rec.date("TAR2_D"_f))));
    }
    if (nvid_ != 4)
      for (auto [f, x] : {std::pair<const char*, int>{"KPG", v.kpg}, {"KSG", v.ksg}, {"KPG_SLUCH", v.kpg_sluch},
                          {"KSG_SLUCH", v.ksg_sluch}, {"OVER_BASE", v.over_base}})
        LORGIS_TRY(num(f, x));
    if (nvid_ == 1)
      for (auto [f, x] : {std::pair<const char*, int>{"DISP_TYP", v.disp_typ}, {"DISP_LEVEL", v.disp_level},
                          {"DISP_OPLAT", v.disp_oplat}})
        LORGIS_TRY(num(f, x));
    if (nvid_ == 4)
      for (auto [f, x] : {std::pair<const char*, int>{"LPU_FROM", v.lpu_from}, {"LPU_TO", v.lpu_to},
                          {"SP_SPEC", v.sp_spec}})
        LORGIS_TRY(num(f, x));
    if (nvid_ <= 2) {
      LORGIS_TRY(num("DETAIL", v.detail));
      LORGIS_TRY(num("MODEL_ID", v.model_id));
    }
  }
  if (lookups.financing_keys) {
    const int kind = nvid_ == 3 || nvid_ == 4 ? 1 : nvid_;
    const std::array<std::string, 2> keys = lookups.financing_keys(v.insurer, kind, v.pens);
    LORGIS_TRY(put("SMOFIN1", xbase::Value(keys[0])));
    LORGIS_TRY(put("SMOFIN", xbase::Value(keys[1])));
  }
  return ok_status();
}

Status StatementAggregate::accumulate(const Values& v, const Booking& b, bool first, int bookings,
                                      ImportContext& ctx, RecordView& rec) {
  storage::WorkArea& a = *area_;
  ImportCounters& c = ctx.counts;
  const SumSlots& slot = sum_slots();
  const SlotReads& f = reads_;
  auto add = [&](SumField f, double amount) { return import::add(a, slot[f], amount); };
  auto sums = [&]() -> Status {
    LORGIS_TRY(add(kSumma, f.num(in::kSumma)));
    return add(kSumK, f.num(in::kSumK));
  };
  auto extra = [&]() -> Status {
    struct Extra {
      in::SourceField value;
      in::SourceField type;
      SumField value_field, type_field;
    };
    for (const Extra& e : {Extra{in::kSumd1V, in::kSumd1T, kSumd1V, kSumd1T},
                           Extra{in::kSumd2V, in::kSumd2T, kSumd2V, kSumd2T}}) {
      if (f.num(e.value) == 0) continue;
      if (slot[e.type_field] >= 0) LORGIS_TRY(a.put(slot[e.type_field], xbase::Value(f.n(e.type))));
      LORGIS_TRY(add(e.value_field, f.num(e.value)));
    }
    return ok_status();
  };
  if (v.detail == 3) {
    LORGIS_TRY(add(kBedDay, f.num(in::kBedDay)));
    LORGIS_TRY(sums());
    if (!f.empty(in::kDateTarD, rec)) {
      LORGIS_TRY(add(kSumDop, f.num(in::kSumd2V)));
      c.LSUM_DOP = true;
    }
    return ok_status();
  }
  switch (nvid_) {
    case 1:
      LORGIS_TRY(add(kVisit, 1));
      LORGIS_TRY(sums());
      if (b.place == 6) {
        LORGIS_TRY(add(kBedDay, static_cast<double>(b.bed_days)));
        if (!f.empty(in::kTar1D, rec)) {
          LORGIS_TRY(add(kTar1S, f.num(in::kTar1V)));
          c.LTAR1_S = true;
        }
      } else {
        if (b.place == 7) LORGIS_TRY(add(kUetAll, f.num(in::kUet)));
        if (v.sumv2_set) LORGIS_TRY(add(kSumv2, v.sumv2));
        if (!f.empty(in::kTar1D, rec)) {
          LORGIS_TRY(add(kTar1S, f.num(in::kTar1S)));
          c.LTAR1_S = true;
        }
        if (f.has(in::kTar1T2) && !f.empty(in::kTar1T2, rec)) LORGIS_TRY(add(kTar1S, f.num(in::kTar1S2)));
      }
      return extra();
    case 2: {
      const bool counted = b.has_tariff() || (has_tag(v.doc->tags, "{DIAL=") && has_tag(v.doc->tags, "{KPG=0}"));
      if (counted) {
        if (b.place == 14 || v.purpose == std::string("Д "_cp)) {
          LORGIS_TRY(add(kVisit, static_cast<double>(b.bed_days)));
          LORGIS_TRY(add(kBedDay, 1));
        } else {
          LORGIS_TRY(add(kVisit, 1));
          LORGIS_TRY(add(kBedDay, static_cast<double>(b.bed_days)));
        }
        if (b.has_tariff()) LORGIS_TRY(sums());
        if (!f.empty(in::kTar1D, rec)) {
          LORGIS_TRY(add(kTar1S, f.num(in::kTar1V)));
          c.LTAR1_S = true;
        }
        if (!f.empty(in::kTar2D, rec)) {
          LORGIS_TRY(add(kTar2S, f.num(in::kTar2V)));
          c.LTAR2_S = true;
        }
        if (b.place == 5) LORGIS_TRY(add(kBedCare, f.num(in::kBedCare)));
      }
      if (first) LORGIS_TRY(extra());
      const int typ = f.n(in::kTypVipis);
      const bool discharge = bookings == 1 || (first && typ == 0) || (b.reanimation && typ == 1);
      if ((!f.empty(in::kIshod, rec) || !f.empty(in::kRslt, rec)) && discharge) LORGIS_TRY(add(kVisitStat, 1));
      return add(kBedStat, static_cast<double>(b.bed_days));
    }
    case 3:
      LORGIS_TRY(add(kVisit, 1));
      return sums();
    default:
      LORGIS_TRY(add(kVisit, 1));
      if (b.has_tariff()) LORGIS_TRY(sums());
      return ok_status();
  }
}

}  // namespace lorgis::import
