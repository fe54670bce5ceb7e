// Reads a statement row of VED (and its DOC) into StatementValues.
#include "certificates/engine/statement_reader.h"

#include "app/lookup_fields.h"
#include "xbase/strings.h"

namespace lorgis::certificates {

namespace {

// The order must be that of the enum Field, which indexes this list: kPurpose is 4 and "PURPOSE"
// is the fifth name. A field added to one must be added at the same place in the other.
constexpr const char* kNames[] = {"NPPLPU", "ATTACH", "MONTH", "PLACE", "PURPOSE", "DATE_LECH", "DATE_TAR",
                                  "DATE_TAR_D", "DETAIL", "HMP_ID", "OVER_BASE", "FIN_SRC", "OVER_MZ", "PR_NOV",
                                  "OBR_VIS", "DISP_TYP", "KSG_SLUCH", "MES_ID", "NPPDOCTOR"};

// Money comes as whole kopecks and counts as plain numbers, so each needs its own conversion to
// thousandths: 150 kopecks become 1500, a count of 2 becomes 2000.
Fixed money(const forms::SlotReader& s, forms::SlotValue v, int slot) { return from_kopecks(s.kopecks(v, slot)); }
Fixed count(const forms::SlotReader& s, forms::SlotValue v, int slot) { return to_fixed(s.num(v, slot)); }

}  // namespace

// Both areas are kept by pointer and must outlive the reader; `doc` may be null.
StatementReader::StatementReader(storage::WorkArea& ved, storage::WorkArea* doc)
    : ved_(&ved), doc_(doc), slots_(ved) {
  // A negative position marks a field the table lacks; the getters test for it before reading.
  for (int f = 0; f < kFieldCount; ++f) pos_[static_cast<std::size_t>(f)] = ved.table().field_slot(kNames[f]);
}

// A missing field, a failed read and a value of another type all give 0, so callers cannot tell
// them from a stored 0. Fractions are cut off.
int StatementReader::int_field(Field f) const {
  const int p = pos_[static_cast<std::size_t>(f)];
  if (p < 0) return 0;
  auto v = ved_->get(p);
  return v.ok() && v->is_number() ? static_cast<int>(v->num()) : 0;
}

// Falls back to the empty date, which for DATE_LECH means care of the report period.
xbase::Date StatementReader::date_field(Field f) const {
  const int p = pos_[static_cast<std::size_t>(f)];
  if (p < 0) return {};
  auto v = ved_->get(p);
  return v.ok() && v->is_date() ? v->date() : xbase::Date();
}

// The text is returned untrimmed, so comparisons must allow for blanks.
std::string StatementReader::purpose() const {
  const int p = pos_[kPurpose];
  if (p < 0) return {};
  auto v = ved_->get(p);
  return v.ok() && v->is_string() ? v->str() : std::string();
}

// Sets every member of `out`, so one object can be reused from row to row without old values
// showing through.
void StatementReader::read(StatementValues& out) const {
  out.npplpu = int_field(kNpplpu);
  out.attach = int_field(kAttach);
  out.month = int_field(kMonth);
  out.place = int_field(kPlace);
  out.purpose = purpose();
  out.date_lech = date_field(kDateLech);
  out.date_tar = !date_field(kDateTar).empty();
  out.date_tar_d = !date_field(kDateTarD).empty();
  out.detail = int_field(kDetail);
  out.hmp_id = int_field(kHmpId);
  out.over_base = int_field(kOverBase);
  out.fin_src = int_field(kFinSrc);
  out.over_mz = int_field(kOverMz);
  out.pr_nov = int_field(kPrNov);
  out.obr_vis = int_field(kObrVis);
  out.disp_typ = int_field(kDispTyp);
  out.ksg_sluch = int_field(kKsgSluch);
  out.mes_id = int_field(kMesId);
  out.nppdoctor = int_field(kNppdoctor);
  // DOC must already stand on this row's speciality, which the relation from VED sees to.
  out.param_ex = doc_ ? app::field_text(*doc_, "PARAM_EX") : std::string();
  using forms::SlotValue;
  // Slots count from 1, the array from 0.
  for (int slot = 1; slot <= 2; ++slot) {
    PopulationValues& p = out.pop[static_cast<std::size_t>(slot - 1)];
    // Only trailing blanks go: the leading one belongs to the key, as in " 3" for insurer 3.
    p.smofin = std::string(xbase::rtrim(slots_.smofin(slot)));
    p.visit = count(slots_, SlotValue::kVisit, slot);
    p.bed_day = count(slots_, SlotValue::kBedDay, slot);
    p.bed_stat = count(slots_, SlotValue::kBedStat, slot);
    p.bed_care = count(slots_, SlotValue::kBedCare, slot);
    p.uet_all = count(slots_, SlotValue::kUetAll, slot);
    p.summa = money(slots_, SlotValue::kSumma, slot);
    p.sum_k = money(slots_, SlotValue::kSumK, slot);
    p.sum_sngl = money(slots_, SlotValue::kSumSngl, slot);
    p.sum_b = money(slots_, SlotValue::kSumB, slot);
    p.sum_dop = money(slots_, SlotValue::kSumDop, slot);
    p.tar1_s = money(slots_, SlotValue::kTar1S, slot);
    p.tar2_s = money(slots_, SlotValue::kTar2S, slot);
    p.sum_care_k = money(slots_, SlotValue::kSumCareK, slot);
    p.summa_ff = money(slots_, SlotValue::kSummaFf, slot);
    p.summa_tf = money(slots_, SlotValue::kSummaTf, slot);
  }
}

}  // namespace lorgis::certificates
