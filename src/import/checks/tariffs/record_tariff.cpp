// The base tariff of a record not paid by billing group (PTARIF).
#include "import/checks/tariffs/tariff_checks.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// What the record is looked up by, and how the details name it.
struct TariffKey {
  std::string key;  // key of TAR without the begin date
  bool evacuation = false;
  int obr_vis = 0;  // 0 single visits, else 1
};

TariffKey tariff_key(const CheckArgs& a) {
  const RecordView& rec = a.rec;
  TariffKey k;
  // The numbers are padded to fixed widths because the key is plain joined text; a different width
  // would shift every part after it.
  const std::string specialty = xbase::str(a.loop.cod_spec, 4, 0), place = xbase::str(a.loop.place, 2, 0);
  const std::string purpose = xbase::padr(a.loop.purpose, 2);
  if (a.ctx.record.LEVAC) {
    k.evacuation = true;
    k.key = specialty + place + purpose + xbase::str(rec.num("COD_LPU"_f), 4, 0) + xbase::str(rec.num("LPU_FROM"_f), 4, 0) +
            xbase::str(0, 4, 0);
    return k;
  }
  // Values 1 and 2 share the same TAR rows; PTARIF tells 2 apart later from a.loop.obr_vis itself.
  k.obr_vis = a.loop.obr_vis == 0 ? 0 : 1;
  // For example, specialty 76, place 1, purpose "1" and obr_vis 2 give "  760 000 11 1 0", 16
  // characters.
  k.key = specialty + "0" + " 0" + "0" + "0" + place + purpose + std::to_string(k.obr_vis) + " 0";
  return k;
}

// The month-keyed row of the key that applies on the case end.
RowRef applying_row(const DatedCopy& tar, const std::string& key, xbase::Date end) {
  // The seek goes by month only, so the row's dates are compared to the day below. For a case
  // ending 20240615 the month is 202406, and a row beginning 20240620 or ending 20240610 is
  // refused.
  RowRef row = tar.seek_month(key, xbase::dtos(end).substr(0, 6));
  if (!row) return row;
  const xbase::Date b = tar.begin(row), e = tar.end(row);
  // An empty end date means the row is still open, while an empty begin date rules it out. The
  // empty RowRef looks the same to the caller as a key not found.
  if (b.empty() || end < b || (!e.empty() && e < end)) return RowRef();
  return row;
}

std::string detail(const CheckArgs& a, const TariffKey& k, std::string_view suffix) {
  std::string d = "(TARIF=" + money_trim(a.rec.num("TARIF"_f)) + std::string(suffix) +
                  ", COD_SPEC=" + num_trim(a.loop.cod_spec) + ", PLACE=" + num_trim(a.loop.place) +
                  ", PURPOSE=" + xbase::padr(a.loop.purpose, 2);
  if (k.evacuation) return d + ", LPU_FROM=" + num_trim(a.rec.num("LPU_FROM"_f)) + ")";
  return d + ", CATEGORY=0, MUT_FD=0, OBR_VIS=" + std::to_string(k.obr_vis) + ", CNT_VIS= 0)";
}

std::string should_be(double tariff) { return std::string(", д.б. "_cp) + money_trim(tariff); }

}  // namespace

Status PTARIF(CheckArgs& a) {
  RecordView& rec = a.rec;
  const ImportRecord& r = a.ctx.record;
  const int nvid = a.ctx.run.NVID;
  const double stated = rec.num("TARIF"_f);
  // These dialysis records must state no tariff, and they leave before the lookup, so a missing
  // TAR row never gives them 247.
  if (r.LDIALSLUCH && (nvid == 1 || nvid == 2)) {
    if (stated != 0) report(a, Finding::error(a.loop.usl_ok == 3 ? 1642 : 1643, "(TARIF=" + money_trim(stated) + ")"));
    return ok_status();
  }
  const TariffKey k = tariff_key(a);
  const xbase::Date end = r.DDATE_END;
  const DatedCopy& tar = k.evacuation ? a.ref.TAR_EVAC : a.ref.TAR;
  const RowRef row = applying_row(tar, k.key, end);
  if (!row) {
    report(a, Finding::error(247, detail(a, k, "")));
    return ok_status();
  }
  const double tariff = row.num("TARIF");
  // The three flags below name the cases where a zero TARIF is accepted; further down the same
  // flags decide what happens to a nonzero one.
  const bool attached_fund_holder = nvid == 1 && rec.n("MUT_FD"_f) == 1 && rec.n("COD_LPU"_f) == rec.n("ATTACH"_f);
  const bool appeal_visit = a.loop.obr_vis == 2;
  const bool local_ambulance = nvid == 4 && !a.ctx.run.LMTR && !r.LTLT && !r.LEVAC;
  const xbase::Value amount = xbase::Value::number(tariff, 12, 2);
  if (stated == 0) {
    if (tariff == 0 || attached_fund_holder || appeal_visit || local_ambulance) return ok_status();
    // Attached patients have already returned, so this takes records with MUT_FD 1 whose ATTACH
    // differs from COD_LPU, and those with another nonzero MUT_FD. The tariff is filled in and the
    // sums set equal to it, with PR at 100, instead of raising 1640.
    if (nvid == 1 && rec.n("MUT_FD"_f) != 0)
      return correct_fields(
          a,
          {{"DATE_TAR", xbase::Value(tar.begin(row))}, {"TARIF", amount}, {"PR", xbase::Value(100)},
           {"SUM_K", amount}, {"SUMV", amount}, {"SUMMA", amount}},
          std::string("Не заполнено поле TARIF, при оказании мед.помощи неприкрепленному пациенту "_cp) +
              std::string("(стало Tarif="_cp) + money_trim(tariff) + ")");
    report(a, Finding::error(1640, detail(a, k, should_be(tariff))));
    return ok_status();
  }
  // From here the stated tariff is not zero. The first matching case wins, so a local ambulance
  // record with obr_vis 2 gets 1641 and not 1644.
  if (local_ambulance) {
    report(a, Finding::error(1641, "(TARIF=" + money_trim(stated) + ")"));
  } else if (appeal_visit) {
    report(a, Finding::error(1644, "(TARIF=" + money_trim(stated) + ")"));
  } else if (attached_fund_holder) {
    // The sums are cleared together with TARIF so that no amount remains without its tariff;
    // DATE_TAR and PR are left as they are.
    const xbase::Value zero = xbase::Value::number(0, 12, 2);
    return correct_fields(a, {{"TARIF", zero}, {"SUM_K", zero}, {"SUMV", zero}, {"SUMMA", zero}},
                          std::string("Очищено поле TARIF при оказании мед.помощи прикрепленному пациенту "_cp) +
                              std::string("(было Tarif="_cp) + money_trim(stated) + ")");
  } else if (xbase::round_dec(stated, 2) != xbase::round_dec(tariff, 2)) {
    // Both sides are rounded to two decimals before comparing, so a stated 100.001 matches 100.00
    // while 100.01 is refused.
    report(a, Finding::error(128, detail(a, k, should_be(tariff))));
  } else {
    // Only a matching tariff gets the begin date of its row, which records which TAR row was
    // applied.
    LORGIS_TRY(rec.put("DATE_TAR"_f, xbase::Value(tar.begin(row))));
    const bool hospital_bed = (a.loop.usl_ok == 1 || a.loop.usl_ok == 2) && a.loop.detail != 3;
    // Beds with usl_ok 1 or 2 keep the PR they have, unless detail is 3.
    if (!hospital_bed) LORGIS_TRY(rec.put("PR"_f, xbase::Value(100)));
  }
  return ok_status();
}

}  // namespace lorgis::import
