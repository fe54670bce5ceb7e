// Fields of a hospital record that describe its stay.
#include "import/checks/hospital/hospital_fields.h"

#include <string>

#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;

bool round_the_clock(const CheckArgs& a) { return a.ctx.run.NVID == 2 && a.loop.usl_ok == 1; }
// The flag alone is not enough: a bed the loop marks as a transfer bed does not count as the
// discharge bed.
bool discharge_bed(const CheckArgs& a) { return a.ctx.record.LBED_VIPIS && !a.loop.transfer_bed; }

// Some bed of the stay moved the patient inside the МО: before treatment
// month "202305" a stay of several beds or the record's P_PER 4, from then
// a billing-group bed with P_PER 4.
bool stay_with_transfer(const CheckArgs& a) {
  const StayHistory& h = a.ctx.record.AHISTORY;
  // Periods are year and month in six digits, so string order is date order. In the earlier
  // periods P_PER comes from the record itself, later from the billing-group rows, and a stay
  // without such rows then has no transfer.
  if (a.loop.period < "202305") return h.beds > 1 || a.rec.n("P_PER"_f) == 4;
  for (const KsgBedRow& r : h.ksg_rows)
    if (r.p_per == 4) return true;
  return false;
}

}  // namespace

Status CHBED_REAN(CheckArgs& a) {
  const double rean = a.rec.num("BED_REAN"_f);
  const auto l = [&a] { return "(Bed_Rean=" + shown_trimmed(a.rec, "BED_REAN") + ")"; };
  if (!round_the_clock(a)) {
    if (rean != 0) report(a, Finding::error(598, S("(поле может заполняться только в КС "_cp) + l() + ")"));
    return {};
  }
  const double stat = a.rec.num("BED_STAT"_f);
  const auto t = [&a, stat] {
    return S("(общее количество койко-дней "_cp) + num_text(stat, 3) + ", Bed_Rean=" + shown_trimmed(a.rec, "BED_REAN") + ")";
  };
  // The chain reports one finding at most, so its order decides the code. The place 14 comparison
  // stands before the exit for zero: with BED_STAT 10 and BED_REAN 0 an ended stay there still
  // gets 607. The last test needs a non-zero BED_STAT, so 7 against 5 is 599 but 7 against 0 is
  // not.
  if (rean < 0) {
    report(a, Finding::error(598, l()));
  } else if (!a.ctx.record.DDATE_END->empty() && a.loop.place == 14 && a.loop.detail == 0 && rean != stat) {
    report(a, Finding::error(607, t()));
  } else if (rean == 0) {
    return {};
  } else if (a.ctx.record.LREABIL) {
    report(a, Finding::error(646, l()));
  } else if (has_tag(a.ctx.record.CPARAM_EX, "{VOICE=1}")) {
    report(a, Finding::error(678, l()));
  } else if (a.loop.detail == 3) {
    report(a, Finding::error(840, l()));
  } else if (stat != 0 && rean > stat) {
    report(a, Finding::error(599, t()));
  }
  return {};
}

Status CHTYP_VIPIS(CheckArgs& a) {
  const int typ = a.rec.n("TYP_VIPIS"_f);
  const auto d = [&a] { return "(Typ_Vipis=" + shown_trimmed(a.rec, "TYP_VIPIS") + ")"; };
  if (!(round_the_clock(a) && a.loop.detail == 0)) {
    if (typ != 0) report(a, Finding::error(597, d()));
    return {};
  }
  // The comma expression reports and then returns an empty status, a form used throughout these
  // checks.
  if (typ > 1) return report(a, Finding::error(597, d())), Status{};
  const bool discharge = discharge_bed(a);
  // Type 1 needs the discharge bed and some intensive-care days. The text adds Bed_Rean=0 only on
  // a discharge bed, where the missing days are what failed.
  if (typ == 1 && (!discharge || a.rec.num("BED_REAN"_f) == 0))
    return report(a, Finding::error(596, "(Rslt=" + shown_trimmed(a.rec, "RSLT") + (discharge ? ", Bed_Rean=0" : "") + ")")),
           Status{};
  if (typ == 0 && discharge && a.loop.place == 14) report(a, Finding::error(702, d()));
  return {};
}

Status PCHVB_P(CheckArgs& a) {
  const int vb = a.rec.n("VB_P"_f);
  const auto d = [&a] { return "(Vb_P=" + shown_trimmed(a.rec, "VB_P") + ")"; };
  // Tested apart from stay_with_transfer, because before "202305" that function can be true from
  // the bed count or P_PER alone, with no billing-group rows.
  const bool ksg_beds = !a.ctx.record.AHISTORY.ksg_rows.empty();
  if (vb != 0) {
    if (!a.hospital_type()) return report(a, Finding::error(1219, d())), Status{};
    // On a bed other than the discharge one a filled VB_P is accepted without looking at its
    // value.
    if (!discharge_bed(a)) return {};
    if (vb != 1)
      report(a, Finding::error(1220, d()));
    else if (!ksg_beds || !stay_with_transfer(a))
      report(a, Finding::error(1503, d()));
    return {};
  }
  // Before "202204" a transferred stay without VB_P is not an error.
  if (a.loop.period >= "202204" && a.hospital_type() && discharge_bed(a) && ksg_beds && stay_with_transfer(a))
    report(a, Finding::error(1502, d()));
  return {};
}

Status PCHP_PER(CheckArgs& a) {
  const bool from_2406 = a.loop.period >= "202406";
  const auto d = [&a] { return "(P_Per=" + shown_trimmed(a.rec, "P_PER") + ")"; };
  const int p = a.rec.n("P_PER"_f);
  // Detail 3 enters the scope with period "202406"; before that, a filled P_PER on such a record
  // is 1013. The codes for a missing or misplaced value change with the same month.
  const bool scope = a.hospital_type() && !a.ctx.record.LHMP && (a.loop.detail == 0 || (from_2406 && a.loop.detail == 3));
  if (!scope) {
    if (p != 0) report(a, Finding::error(from_2406 ? 2129 : 1013, d()));
    return {};
  }
  if (p == 0) return report(a, Finding::error(from_2406 ? 2128 : 1012, d())), Status{};
  // Detail 3 records only have to be filled; the range and first-bed rules are for detail 0.
  if (a.loop.detail != 0) return {};
  const std::uint32_t first = a.ctx.record.NRECBEDFIRST;
  // A first-bed number of 0, or one equal to this record, makes it the first bed, where 1 to 4 are
  // accepted apart from 2 with usl_ok 2. A later bed must carry 4: with first 120, record 121 and
  // P_PER 1 the result is 1506.
  if (p < 1 || p > 4)
    report(a, Finding::error(1014, d()));
  else if (first == 0 || first == a.rec.recno()) {
    if (a.loop.usl_ok == 2 && p == 2) report(a, Finding::error(1505, d()));
  } else if (p != 4) {
    report(a, Finding::error(1506, d()));
  }
  return {};
}

// Of the two readings of the rule on a hospital record with a result, this
// one: NPL 1 exactly when COD_PRER is 1; any other non-zero NPL must be 3
// on a death, a transfer or an interruption other than 0, 1, 2.
Status PCHNPL(CheckArgs& a) {
  const int npl = a.rec.n("NPL"_f);
  // Zero ends the check here, so an interruption code of 1 with no NPL gives no finding.
  if (npl == 0) return {};
  const S tail = "Npl=" + shown_trimmed(a.rec, "NPL") + ")";
  const ImportRecord& r = a.ctx.record;
  if (a.ctx.run.NVID == 3 || r.LHMP || a.loop.disp_typ != 0 || a.loop.detail == 3 || r.LDIALSLUCH)
    return report(a, Finding::error(1363, "(" + tail)), Status{};
  if (npl < 0 || npl > 4)
    return report(a, Finding::error(1016, S("поле может принимать значения 0, 1, 2, 3, 4 "_cp) + tail)), Status{};
  const int rslt = a.rec.n("RSLT"_f), prer = a.rec.n("COD_PRER"_f);
  if (!a.hospital_type() || rslt == 0) return {};
  // The two comparisons must agree: NPL 1 with COD_PRER 0 fails, and so does NPL 3 with COD_PRER
  // 1. Past this point COD_PRER 1 occurs only together with NPL 1.
  if ((npl == 1) != (prer == 1)) {
    report(a, Finding::error(1016, S("на выписной койке поле может принимать значение \"1\" тогда и только тогда, когда указан код прерывания \"отказ больного\" (COD_PRER=1) (Cod_Prer="_cp) +
                                       shown_trimmed(a.rec, "COD_PRER") + ", " + tail));
    return {};
  }
  // NPL 1 is exempt from the demand for 3, so a death with COD_PRER 1 and NPL 1 passes, while a
  // death with COD_PRER 0 and NPL 2 is reported.
  const bool needs_3 = rslt == 5 || rslt == 2 || rslt == 3 || (prer != 0 && prer != 1 && prer != 2);
  if (npl != 1 && needs_3 && npl != 3)
    report(a, Finding::error(1016, S("если результат госпитализации  \"Умер\"(Rslt=5), \"Перевод в другое ЛПУ\"(Rslt=2), \"Перевод из КС в ДС, или из ДС в КС\"(Rslt=3), или указан код прерывания, кроме 1 или 2 (COD_PRER<>{0,1,2}),то в поле NPL должно быть указано значение \"3\" (Rslt="_cp) +
                                       shown_trimmed(a.rec, "RSLT") + ", Cod_Prer=" + shown_trimmed(a.rec, "COD_PRER") + ", " + tail));
  return {};
}

Status PCHREAB(CheckArgs& a) {
  const int reab = a.rec.n("REAB"_f), form = a.rec.n("FOR_POM"_f);
  const S novor = a.rec.trim("NOVOR"_f);
  // An empty NOVOR and "0" both mean that the record is not a newborn's.
  const bool newborn = !(novor.empty() || novor == "0");
  const auto d = [&a, &novor] { return "(Reab=" + shown_trimmed(a.rec, "REAB") + ", For_Pom=" + shown_trimmed(a.rec, "FOR_POM") + ", Novor=" + novor + ")"; };
  const bool rehab = a.ctx.record.LREABIL;
  // A filled REAB is tested for value, rehabilitation record, form 3 and newborn in that order,
  // and the first failure is reported. The other branch is the reverse rule: when all those
  // conditions hold, an empty REAB is 2145.
  if (reab != 0) {
    if (reab != 1)
      report(a, Finding::error(2143, d()));
    else if (!rehab)
      report(a, Finding::error(2144, d()));
    else if (form != 3)
      report(a, Finding::error(2141, d()));
    else if (newborn)
      report(a, Finding::error(2142, d()));
  } else if (rehab && form == 3 && !newborn) {
    report(a, Finding::error(2145, d()));
  }
  return {};
}

Status check_rehabilitation(CheckArgs& a) {
  const std::string& p = a.report_period();
  // For "202406" the correction flag decides; an earlier period returns an empty status without
  // looking at the fields.
  return p >= "202407" || (p == "202406" && a.ctx.run.LFILE_KORR) ? PCHREAB(a) : Status{};
}

}  // namespace lorgis::import
