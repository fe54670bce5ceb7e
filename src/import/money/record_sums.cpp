// PCALSUMSRC and the sums pass: the money of every record that is not rejected,
// with the dialysis sums of its case, read and written back per record.
#include "import/money/record_sums.h"

#include <array>

#include "app/coefficients.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "import/kit/record_view.h"
#include "import/kit/slot_reads.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using xbase::fround;
using xbase::to_kopecks;

std::int64_t money(double roubles) { return to_kopecks(fround(roubles, 2)); }

bool dzp_window(const MoneyInputs& in) {
  return (in.usl_ok == 1 || in.usl_ok == 2) && in.date_vipis >= xbase::Date::from_ymd(2022, 7, 1) &&
         in.date_vipis <= xbase::Date::from_ymd(2022, 12, 31);
}

// The payment coefficients of the record: K the product of the stated
// coefficients, S the complexity total not paid separately, SP the one
// paid separately.
struct Coefficients {
  double k = 1, s = 0, sp = 0;
};

Coefficients coefficients(const MoneyInputs& in) {
  Coefficients c;
  if ((in.nvid == 1 || in.nvid == 2) && in.has_tarif && in.ksg != 0 && in.detail != 3) {
    c.k = in.koeff * in.koefd;
    if (in.model_id >= 10) c.s = in.it_sl;
    if (in.model_id >= 11 && in.it_sl != 0) {
      c.sp = in.drug_therapy;
      c.s = in.it_sl - c.sp;
    }
  } else if (in.nvid == 1 && in.disp_typ != 0 && in.detail == 0 && in.koeff > 1) {
    c.k = in.koeff;
  }
  return c;
}

// The cost of a case paid by billing group (models from 10; older ones pay
// nothing here).
void billing_group_sums(const MoneyInputs& in, const Coefficients& c, RecordMoney& m) {
  if (in.model_id < 10) return;
  const double t = in.tarif, p = in.pr / 100;
  m.SUMMA = money(t * in.kz * p);
  m.SUM_K = money(billing_group_cost(t, in.kz, in.koef_up * in.koef_u, in.koefd, in.dzp, c.s, c.sp, in.pr));
}

// PSUMUSLDIAL: the case's dialysis services into the additional sums.
void add_case_dialysis(const MoneyInputs& in, const DialysisSums* d, RecordMoney& m) {
  if (!d) return;
  if (d->first != 0) {
    m.SUMD1_T = 1;
    m.SUMD1_V = d->first;
    if (in.deleted != 3) m.SUMD1_P = d->first;
  }
  if (d->second != 0) {
    m.SUMD2_T = 2;
    m.SUMD2_V = d->second;
    if (in.deleted != 3) m.SUMD2_P = d->second;
  }
}

RecordMoney dialysis_service(const MoneyInputs& in) {
  RecordMoney m;
  const DialysisSums s = dialysis_service_sums(in);
  m.SUMMA = m.SUM_K = s.first;
  m.SUMD1_T = 1;
  m.SUMD1_V = m.SUM_K;
  if (in.date_tar_d) {
    m.SUMD2_T = 2;
    m.SUMD2_V = s.second;
  }
  if (in.deleted != 3) {
    m.SUMD1_P = m.SUMD1_V;
    m.SUMD2_P = m.SUMD2_V;
  }
  return m;
}

void polyclinic(const MoneyInputs& in, const Coefficients& c, const DialysisSums* d, RecordMoney& m) {
  const bool dental = in.place == 7;
  if (in.place != 6) {
    if (dental) {
      m.SUMMA = m.SUM_K = money(in.tarif * in.uet);
    } else {
      m.SUMMA = to_kopecks(in.tarif);
      m.SUM_K = money(in.tarif * c.k);
    }
    if (in.dialysis_record) add_case_dialysis(in, d, m);
  } else {
    if (in.over_base == 9 || in.over_base == 10 || in.over_base == 12)
      m.SUMMA = m.SUM_K = to_kopecks(in.tarif);
    else
      billing_group_sums(in, c, m);
    if (in.dialysis_record || in.spec1_v != 0) add_case_dialysis(in, d, m);
  }
  if (in.tar1_d) m.TAR1_S = dental ? money(in.tar1_v * in.uet) : to_kopecks(in.tar1_v);
}

void hospital(const MoneyInputs& in, const Coefficients& c, const DialysisSums* d, RecordMoney& m) {
  if (!in.has_tarif) {
    if (in.dialysis_record) add_case_dialysis(in, d, m);
    return;
  }
  if (in.ksg == 0)
    m.SUMMA = m.SUM_K = money(in.tarif * in.pr / 100);
  else
    billing_group_sums(in, c, m);
  if (in.tar1_d) m.TAR1_S = to_kopecks(in.tar1_v);
  if (in.tar2_d) m.TAR2_S = to_kopecks(in.tar2_v);
  if (in.spec1_v != 0) add_case_dialysis(in, d, m);
}

}  // namespace

double billing_group_cost(double base, double kz, double k1, double kd, double dzp, double s, double sp, double pr) {
  const double p = pr / 100;
  if (dzp == 0) return (base * kd * (kz * k1 + s) + base * sp) * p;
  return (base * kz * ((1 - dzp) + dzp * k1 * kd) + base * kd * s + base * sp) * p;
}

double dialysis_tariff(const MoneyInputs& in) {
  if (!dzp_window(in)) return in.tarif;
  return fround(in.tarif * in.kz * ((1 - in.dzp) + in.dzp * in.koefd), 2);
}

DialysisSums dialysis_service_sums(const MoneyInputs& in) {
  return {money(dialysis_tariff(in) * in.bed_day), money(in.tarif_dop * in.bed_day)};
}

namespace {

// Whether PCALSUMSRC may read the dialysis sums of the record's case: a
// record that is no service itself, of a dialysis specialty or with an
// additional specialty. Wider than each kind's own rule, never narrower.
bool may_take_case_dialysis(const MoneyInputs& in) {
  return in.detail != 3 && (in.dialysis_record || (in.has_tarif && in.spec1_v != 0));
}

}  // namespace

RecordMoney PCALSUMSRC(const MoneyInputs& in, const DialysisSums* case_dialysis) {
  RecordMoney m;
  if (!in.has_tarif && !in.dialysis_record) return m;
  const Coefficients c = coefficients(in);
  if (in.detail == 3) return dialysis_service(in);
  if (in.nvid == 1)
    polyclinic(in, c, case_dialysis, m);
  else if (in.nvid == 2)
    hospital(in, c, case_dialysis, m);
  else
    m.SUMMA = m.SUM_K = to_kopecks(in.tarif);
  m.SUMV = m.SUM_K;
  if (m.SUMD1_V != 0) m.SUMV += m.SUMD1_V + m.SUMD2_V;
  if (in.tar1_d) m.SUMV += m.TAR1_S;
  if (in.tar2_d) m.SUMV += m.TAR2_S;
  if (in.deleted != 3) m.SUMP = m.SUMV;
  return m;
}

std::optional<CaseDialysis::Key> CaseDialysis::key_of(long id_gospit, long id_sluch, std::string_view guid2) {
  if (id_gospit != 0) return Key{id_gospit, id_sluch, std::string()};
  const std::string g(xbase::rtrim(guid2));
  if (g.empty()) return std::nullopt;
  return Key{0, id_sluch, g};
}

void CaseDialysis::add(const Key& k, const DialysisSums& s) {
  DialysisSums& sum = sums_[k];
  sum.first += s.first;
  sum.second += s.second;
}

const DialysisSums* CaseDialysis::find(const Key& k) const {
  auto it = sums_.find(k);
  return it == sums_.end() ? nullptr : &it->second;
}

namespace {

// The fields the sums read, numbered for SlotReads in the order of their
// names.
enum InputField : std::size_t {
  kPlace, kUslOk, kDetail, kDispTyp, kOverBase, kModelId, kKsg, kSpec1V, kDeleted, kCodSpec, kTarif, kKoeff,
  kKoefd, kKz, kKoefUp, kKoefU, kDzp, kItSl, kPr, kUet, kBedDay, kTarifDop, kTar1V, kTar2V, kDateTarD, kTar1D,
  kTar2D, kDateVipis, kInputFields
};
constexpr std::array<std::string_view, kInputFields> kInputFieldNames = {
    "PLACE",  "USL_OK", "DETAIL",    "DISP_TYP", "OVER_BASE", "MODEL_ID",   "KSG",    "SPEC1_V",
    "DELETED", "COD_SPEC", "TARIF",  "KOEFF",    "KOEFD",     "KZ",         "KOEF_UP", "KOEF_U",
    "DZP",    "IT_SL",  "PR",        "UET",      "BED_DAY",   "TARIF_DOP",  "TAR1_V", "TAR2_V",
    "DATE_TAR_D", "TAR1_D", "TAR2_D", "DATE_VIPIS"};

// `f` reads the record under `r`, bound to its table.
Result<MoneyInputs> money_inputs(const RecordView& r, const SlotReads& f, const SumsPassTables& t, int nvid,
                                 std::string_view report_month) {
  MoneyInputs in;
  in.nvid = nvid;
  in.report_month = std::string(report_month);
  in.place = f.n(kPlace);
  in.usl_ok = f.n(kUslOk);
  in.detail = f.n(kDetail);
  in.disp_typ = f.n(kDispTyp);
  in.over_base = f.n(kOverBase);
  in.model_id = f.n(kModelId);
  in.ksg = f.n(kKsg);
  in.spec1_v = f.n(kSpec1V);
  in.deleted = f.n(kDeleted);
  in.dialysis_record = t.dialysis_specialties.count(f.n(kCodSpec)) > 0;
  in.has_tarif = !f.empty(kTarif, r);
  in.tarif = f.num(kTarif);
  in.koeff = f.num(kKoeff);
  in.koefd = f.num(kKoefd);
  in.kz = f.num(kKz);
  in.koef_up = f.num(kKoefUp);
  in.koef_u = f.num(kKoefU);
  in.dzp = f.num(kDzp);
  in.it_sl = f.num(kItSl);
  in.pr = f.num(kPr);
  in.uet = f.num(kUet);
  in.bed_day = f.num(kBedDay);
  in.tarif_dop = f.num(kTarifDop);
  in.tar1_v = f.num(kTar1V);
  in.tar2_v = f.num(kTar2V);
  in.date_tar_d = !f.date(kDateTarD).empty();
  in.tar1_d = !f.date(kTar1D).empty();
  in.tar2_d = !f.date(kTar2D).empty();
  in.date_vipis = f.date(kDateVipis);
  if (in.model_id >= 11 && in.it_sl != 0 && t.KOEF && in.has_tarif && in.ksg != 0) {
    const std::string sl_koef = r.trim("SL_KOEF"_f);
    double sp = t.KOEF->sum(sl_koef, 25);
    if (sp == 0 && report_month >= "202411") sp = t.KOEF->sum(sl_koef, 27);
    in.drug_therapy = sp;
  }
  return in;
}

// The money fields in the order they are written: the amounts, then the
// two types.
constexpr std::array<const char*, 12> kMoneyFields = {"SUMMA",  "SUM_K",  "SUMD1_V", "SUMD1_P", "SUMD2_V", "SUMD2_P",
                                                      "TAR1_S", "TAR2_S", "SUMV",    "SUMP",    "SUMD1_T", "SUMD2_T"};

}  // namespace

SumsPass::MoneySlots SumsPass::money_slots(const storage::DbfTable& t) {
  MoneySlots slots;
  for (std::size_t k = 0; k < kMoneyFields.size(); ++k) slots[k] = t.field_slot(kMoneyFields[k]);
  return slots;
}

namespace {

// Writes the money through the slots of the fields (-1: the copy lacks the
// field, nothing is written).
Status write_money(storage::WorkArea& src, const SumsPass::MoneySlots& slots, const RecordMoney& m) {
  const std::int64_t amounts[] = {m.SUMMA,   m.SUM_K,  m.SUMD1_V, m.SUMD1_P, m.SUMD2_V,
                                  m.SUMD2_P, m.TAR1_S, m.TAR2_S,  m.SUMV,    m.SUMP};
  std::size_t k = 0;
  for (std::int64_t amount : amounts) {
    const int slot = slots[k++];
    if (slot >= 0) LORGIS_TRY(src.put_scaled(slot, amount, 2));
  }
  for (int type : {m.SUMD1_T, m.SUMD2_T}) {
    const int slot = slots[k++];
    if (slot >= 0) LORGIS_TRY(src.put_scaled(slot, type, 0));
  }
  return src.commit();
}

CaseDialysis::Key case_key_fields(const RecordView& r, bool& found) {
  // A character GUID2 is read in place; the key copies it only for a case
  // without a hospitalisation.
  const RecordView::Stored guid2 = r.stored_field("GUID2"_f);
  std::string read;
  if (guid2.type() != 'C') read = r.raw("GUID2"_f);
  auto k = CaseDialysis::key_of(static_cast<long>(r.num("ID_GOSPIT"_f)), static_cast<long>(r.num("ID_SLUCH"_f)),
                                guid2.type() == 'C' ? guid2.bytes : std::string_view(read));
  found = k.has_value();
  return k.value_or(CaseDialysis::Key{});
}

}  // namespace

Result<MoneyInputs> money_inputs(storage::WorkArea& src, const SumsPassTables& t, int nvid,
                                 std::string_view report_month) {
  SlotReads f(kInputFieldNames);
  f.bind(src.table());
  return money_inputs(RecordView(src), f, t, nvid, report_month);
}

Status write_money(storage::WorkArea& src, const RecordMoney& m) {
  return write_money(src, SumsPass::money_slots(src.table()), m);
}

Result<std::unordered_set<int>> dialysis_specialties(storage::WorkArea& doc) {
  std::unordered_set<int> out;
  app::PositionGuard guard(doc);
  LORGIS_TRY(doc.go_top());
  while (!doc.eof()) {
    if (app::field_text(doc, "PARAM_EX").find("{DIAL") != std::string::npos) out.insert(app::field_num(doc, "NPP"));
    LORGIS_TRY(doc.skip());
  }
  return out;
}

SumsPass::SumsPass() : reads_(kInputFieldNames) {}

Result<SumsPass> SumsPass::build(storage::WorkArea& src, SumsPassTables t, int nvid, std::string report_month) {
  SumsPass pass;
  pass.tables_ = std::move(t);
  pass.nvid_ = nvid;
  pass.report_month_ = std::move(report_month);
  auto last = src.last_rec();
  if (!last) return last.take_error();
  app::PositionGuard guard(src);
  for (std::uint32_t n = 1; n <= *last; ++n) {
    LORGIS_TRY(src.go_to(n));
    if (!src.deleted()) LORGIS_TRY(pass.note(src));
  }
  return pass;
}

SumsPass SumsPass::start(int nvid, std::string report_month) {
  SumsPass pass;
  pass.has_tables_ = false;
  pass.walking_ = true;
  pass.nvid_ = nvid;
  pass.report_month_ = std::move(report_month);
  return pass;
}

void SumsPass::set_tables(SumsPassTables t) {
  tables_ = std::move(t);
  has_tables_ = true;
}

RecordView& SumsPass::view_of(storage::WorkArea& src) {
  // One view for every record of the pass: the slots of the names are
  // found once, the decoded values stand by the generations of the fields.
  if (!view_ || &view_->area() != &src) {
    view_ = std::make_shared<RecordView>(src);
    money_slots_ = money_slots(src.table());
  }
  reads_.bind(src.table());
  return *view_;
}

Status SumsPass::note(storage::WorkArea& src) {
  const RecordView& r = view_of(src);
  if (reads_.n(kDetail) != 3) return ok_status();
  bool found = false;
  const CaseDialysis::Key key = case_key_fields(r, found);
  if (!found) return ok_status();
  // A service's sums read none of the pass's tables.
  auto in = money_inputs(r, reads_, tables_, nvid_, report_month_);
  if (!in) return in.take_error();
  dialysis_.add(key, dialysis_service_sums(*in));
  return ok_status();
}

Status SumsPass::compute(storage::WorkArea& src, bool at_end) {
  RecordView& r = view_of(src);
  auto in = money_inputs(r, reads_, tables_, nvid_, report_month_);
  if (!in) return in.take_error();
  const DialysisSums* d = nullptr;
  if (walking_ && !at_end) {
    // Its case's services may come later in the walk: the record is
    // computed without them now and again at the end when it has any.
    if (may_take_case_dialysis(*in)) again_.push_back(src.recno());
  } else if (!dialysis_.empty()) {
    // Most files have no dialysis services: no case key is made for them.
    bool found = false;
    const CaseDialysis::Key key = case_key_fields(r, found);
    if (found) d = dialysis_.find(key);
  }
  return write_money(src, money_slots_, import::PCALSUMSRC(*in, d));
}

Status SumsPass::PCALSUMSRC(storage::WorkArea& src) { return compute(src, false); }

Status SumsPass::finish(storage::WorkArea& src) {
  std::vector<std::uint32_t> again = std::move(again_);
  again_.clear();
  recomputed_.clear();
  // Without services the money computed in the walk is final.
  if (dialysis_.empty() || again.empty()) return ok_status();
  recomputed_ = std::move(again);
  app::PositionGuard guard(src);
  for (std::uint32_t recno : recomputed_) {
    LORGIS_TRY(src.go_to(recno));
    LORGIS_TRY(compute(src, true));
  }
  return guard.restore();
}

}  // namespace lorgis::import
