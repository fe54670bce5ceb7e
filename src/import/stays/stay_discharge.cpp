// FVIPISKA: the discharge bed of the current record's stay and the checks
// between a bed and the bed after it.
#include "app/coefficients.h"
#include "app/lookup_guard.h"
#include "import/kit/compare_fields.h"
#include "import/stays/stay_history.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using xbase::Date;

// The blank belongs to the prefix, so a longer word that starts with the same letter does not
// match. The literal is CP866, like the raw bytes of PURPOSE.
bool round_the_clock(const StayBed& b) { return b.purpose.rfind("К "_cp, 0) == 0; }

// Compares as text with both ends included, which orders group numbers of equal length. An empty
// number sorts below every lower bound and is out of range.
bool in_range(std::string_view num, std::string_view from, std::string_view to) { return num >= from && num <= to; }

// A bed remembered for its coefficient list.
struct KoefBed {
  // 0 means that no bed has been remembered yet.
  std::uint32_t recno = 0;
  std::string guid1, sl_koef;
};

// Whether the list has coefficients of the kind, told by a sum other than 0. Without the KOEF
// table or with an empty list the answer is no, not an error.
Result<bool> holds_kind(CheckArgs& a, std::string_view list, int kind) {
  if (!a.ref.KOEF || list.empty()) return false;
  auto v = a.ref.coefficient_sum(list, kind);
  if (!v) return v.take_error();
  return *v != 0;
}

// The gap and the repeated bed between this bed and the next.
Status next_bed_checks(CheckArgs& a, const StayBeds& s, std::size_t me, std::size_t next,
                       const std::string& my_num) {
  const StayBed& b = s.beds[me];
  const StayBed& n = s.beds[next];
  const std::string& ym = a.ctx.run.CYEARMONTH;
  // The gap is measured to the next bed's own beginning, or to its main bed's when the next bed is
  // an additional-payment one. With this bed ending on the 8th, an extra bed from the 10th and its
  // main bed from the 8th, start becomes the 8th and 212 is not reported.
  Date start = n.date_beg;
  if (round_the_clock(n)) {
    // Has to run before bed_dop_main: this call is what enters a newly found pair in the index
    // read there.
    auto extra = extra_payment_bed(a, s, next);
    if (!extra) return extra.take_error();
    if (*extra)
      if (const std::uint32_t main = bed_dop_main(a.ctx, n.recno); main != 0) {
        const std::size_t p = s.position(main);
        // A main bed outside this stay leaves the next bed's own date in force.
        if (p < s.beds.size()) start = s.beds[p].date_beg;
      }
  }
  if (b.date_end < start)
    report(a, Finding::error(212, std::string("(на следующей койке дата начала лечения "_cp) + dmy(start) + ")"));
  // The repeated-bed check concerns only neighbours with the same specialty and the same
  // diagnosis.
  if (b.cod_spec != n.cod_spec || b.cod_mkb != n.cod_mkb) return ok_status();
  // Months are YYYYMM texts of one length, so text order is date order. The number ranges test
  // this bed's group, not the next one's.
  const bool exempt = (ym >= "202405" && b.hmp_id != 0 && n.hmp_id != 0) ||
                      in_range(my_num, "st36.013", "st36.015") ||
                      (ym >= "202301" && in_range(my_num, "st36.025", "st36.026")) ||
                      (!a.ctx.record.LDS_ONKO && b.place == 14 && n.place == 14);
  if (exempt) return ok_status();
  // An oncological pair of billing-group beds differs by its services;
  // the comparison of service lists belongs to the service checks and is
  // asked for through them once they provide it.
  if (a.ctx.record.LDS_ONKO && b.ksg != 0 && n.ksg != 0) return ok_status();
  report(a, Finding::error(612));
  return ok_status();
}

}  // namespace

// Walks from the current record to the first discharge bed, skipping service beds. The first bed
// met becomes `me`, the second `next`, and later beds are searched for coefficient kinds 24 and
// 26. Without a discharge bed the summary keeps recno 0.
Result<DischargeSummary> FVIPISKA(CheckArgs& a) {
  const std::uint32_t cur = a.rec.recno();
  auto got = stay_beds(a, cur);
  if (!got) return got.take_error();
  // This reference, and `fields` below, point into the file's single current-stay slot. Asking
  // stay_beds for a record of another stay would replace its contents while they are in use.
  const StayBeds& s = **got;
  const std::string& ym = a.ctx.run.CYEARMONTH;
  DischargeSummary out;
  std::size_t pos = s.position(cur);
  std::size_t me = s.beds.size(), next = s.beds.size();
  KoefBed k24, k26;
  const PackedFields* fields = nullptr;  // the discharge bed's, in the stay's rows
  std::string guid1;
  for (std::size_t i = pos; i < s.beds.size(); ++i) {
    const StayBed& b = s.beds[i];
    if (b.service) continue;
    if (me == s.beds.size()) {
      me = i;
    } else {
      if (next == s.beds.size()) next = i;
      // Only beds after `me` get here, the discharge bed included. A bed holding kind 24 is not
      // asked about kind 26, and the first bed of each kind is kept.
      if (ym >= "202301" && b.ksg != 0 && round_the_clock(b) && (k24.recno == 0 || k26.recno == 0)) {
        auto is24 = holds_kind(a, b.sl_koef, 24);
        if (!is24) return is24.take_error();
        if (*is24) {
          if (k24.recno == 0) k24 = {b.recno, b.guid1, b.sl_koef};
        } else if (ym >= "202302" && k26.recno == 0) {
          auto is26 = holds_kind(a, b.sl_koef, 26);
          if (!is26) return is26.take_error();
          if (*is26) k26 = {b.recno, b.guid1, b.sl_koef};
        }
      }
    }
    if (b.discharge) {
      out = {b.date_end, b.cod_prer, b.ishod, b.rslt, b.deleted, b.bed_care, b.recno};
      guid1 = b.guid1;
      fields = &b.patient;
      break;
    }
  }
  if (me < s.beds.size() && next < s.beds.size()) {
    auto num = ksg_number(a, s.beds[me].purpose, s.beds[me].ksg, s.beds[me].date_vipis);
    if (!num) return num.take_error();
    LORGIS_TRY(next_bed_checks(a, s, me, next, *num));
  }
  const StayOrders& o = a.ctx.file.stay_orders;
  // A recno other than 0 also guarantees that `fields` is set, since both are assigned together.
  // Fields are unpacked only when the packed ones disagree.
  if (out.recno != 0 && !fields_agree(a.rec.area().table(), *fields, o.patient_slots)) {
    const bool service = a.rec.n("DETAIL"_f) == 3;
    COMPAREFLD(a.ctx, a.rec, unpack_fields(a.rec.area().table(), o.patient_fields, o.patient_slots, *fields), 522,
               service ? "на записи по услуге диализа"_cp : "на переводной койке"_cp,
               std::string("на выписной койке #"_cp) + std::to_string(out.recno) + " " + guid1);
  }
  const std::string own = a.rec.trim("SL_KOEF"_f);
  auto own24 = holds_kind(a, own, 24);
  if (!own24) return own24.take_error();
  const auto koef_error = [&](int code, const KoefBed& k) {
    report(a, Finding::error(code, "(SL_KOEF=" + own + std::string(", на койке #"_cp) + std::to_string(k.recno) + " " +
                                       k.guid1 + " SL_KOEF=" + k.sl_koef + ")"));
  };
  // At most one of the two errors is reported: 1922 comes first, and kind 26 is tried when either
  // side lacks kind 24.
  if (k24.recno != 0 && *own24) {
    koef_error(1922, k24);
  } else if (ym >= "202302" && k26.recno != 0) {
    auto own26 = holds_kind(a, own, 26);
    if (!own26) return own26.take_error();
    if (*own26) koef_error(1953, k26);
  }
  return out;
}

Status stay_discharge(CheckArgs& a) {
  if (!a.hospital_type() || !a.loop.transfer_bed) return ok_status();
  auto d = FVIPISKA(a);
  if (!d) return d.take_error();
  // Stored before the date is checked, so the summary is in the record even when 1178 is reported.
  a.ctx.record.AVIPISKA = *d;
  if (d->date_end.empty()) report(a, Finding::error(1178));
  return ok_status();
}

}  // namespace lorgis::import
