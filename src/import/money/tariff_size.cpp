// The tariff size of a hospital case (FDEFSIZETAR, DEFSIZETAR) and the
// record's SIZETAR_ID derived from it.
#include "import/money/tariff_size.h"

#include <algorithm>

#include "app/lookup_guard.h"
#include "import/stays/stay_history.h"
#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::import {

// Before 2024-04-01 the stated mode is taken as it is. From then on it is ignored: a group that
// does not ask for a mode gets 0, otherwise the order 1, 3, 2 decides, not the order of
// pair_modes, so {2, 3} gives 3. No listed mode gives 0 too.
int record_drug_mode(xbase::Date date_end, int stated, bool group_asks, std::span<const int> pair_modes) {
  if (date_end < xbase::Date::from_ymd(2024, 4, 1)) return stated;
  if (!group_asks) return 0;
  for (int m : {1, 3, 2})
    if (std::find(pair_modes.begin(), pair_modes.end(), m) != pair_modes.end()) return m;
  return 0;
}

namespace {

// The conditions of a combination row beyond result and interruption.
bool conditions_hold(const SizeCombination& row, const TariffSizeCase& c, int drug_mode, int payment_kind) {
  const std::string& p = row.param_ex;
  if (p.empty()) return true;
  // A condition binds only when its tag is present; a row without the tag fits any value.
  if (has_tag(p, "{DRUG_MODE=") && static_cast<int>(tag_value(p, "{DRUG_MODE")) != drug_mode) return false;
  if (has_tag(p, "{KSG_OPLAT=") && static_cast<int>(tag_value(p, "{KSG_OPLAT")) != payment_kind) return false;
  // Searched without the opening brace, so that both forms enter the test: {sh9003} wants the code
  // among the case's criteria, {-sh9003} wants it absent.
  if (has_tag(p, "sh9003}")) {
    const bool stated = c.crit_ex.find("sh9003") != std::string::npos;
    if (!((stated && has_tag(p, "{sh9003}")) || (!stated && has_tag(p, "{-sh9003}")))) return false;
  }
  return true;
}

}  // namespace

// Collects every distinct size code whose row fits, instead of stopping at the first, so that the
// caller can tell a clear choice (one code) from none or several. Rows before `first` are not
// looked at; the caller passes the index of the first row with this result and interruption.
SizeChoice FDEFSIZETAR(const TariffSizeTables& t, const TariffSizeCase& c,
                       std::span<const SizeCombination* const> rows, std::size_t first, int rslt, int cod_prer) {
  SizeChoice out;
  out.drug_mode = c.drug_mode;
  // The payment kind counts only in a search with result 0. For other results it is 0, so a row
  // that demands a nonzero {KSG_OPLAT= is passed over.
  out.payment_kind = rslt == 0 ? c.payment_kind : 0;
  for (std::size_t i = first; i < rows.size(); ++i) {
    const SizeCombination& row = *rows[i];
    if (row.rslt != rslt || row.cod_prer != cod_prer) continue;
    const TariffSizeRow* size = t.size_on(row.sizetar_id, c.date_end);
    // Both ends of the day range belong to it, and day2 = 0 leaves it open: day1 = 4, day2 = 0
    // takes 4 days and 30 alike. A code without a size row on the end date is passed over.
    if (!size || c.bed_days < size->day1 || (size->day2 != 0 && c.bed_days > size->day2)) continue;
    if (!conditions_hold(row, c, out.drug_mode, out.payment_kind)) continue;
    // Several rows may lead to the same size; counted twice, it would look like an ambiguous
    // choice.
    if (std::find(out.codes.begin(), out.codes.end(), row.sizetar_id) != out.codes.end()) continue;
    if (!out.codes.empty()) out.codes_text += " или "_cp;
    out.codes_text += xbase::str(row.sizetar_id, 2, 0);
    out.codes.push_back(row.sizetar_id);
  }
  return out;
}

namespace {

// Indexed by the mode clamped to 1..4, so entry 0 only fills the place; a mode above 4 takes the
// last code.
constexpr int kErrorOfMode[5] = {0, 616, 2106, 2173, 2174};

// These cases leave DEFSIZETAR with neither code nor finding. A missing tariff exempts in mode 1
// only; in the other modes the size is still sought.
bool exempt(const TariffSizeCase& c) {
  return (c.model_id >= 1 && c.model_id <= 9) || c.date_end.empty() || c.stac_id == 0 || c.hmp || c.detail == 3 ||
         (c.mode == 1 && !c.has_tarif);
}

std::string s2(int n) { return xbase::str(n, 2, 0); }

}  // namespace

// Narrows in steps: the valid rows of the group or the general ones, then those with the result
// and interruption, then those whose days and conditions fit. Each step that leaves nothing has
// its own finding, and so has a choice of several codes; a code and percent are set only when
// exactly one remains.
TariffSizeResult DEFSIZETAR(const TariffSizeTables& t, const TariffSizeCase& c) {
  TariffSizeResult out;
  if (exempt(c)) return out;
  int rslt = c.rslt;
  // From treatment month 202211 such a bed is looked up with result 1 instead of 9. The findings
  // show the replaced result as well, since they read the local rslt and not c.rslt. Months
  // compare correctly as text because they are written yyyymm.
  if (c.nvid == 2 && c.stac_id == 1 && c.ksg_bed && rslt == 9 && c.cod_prer == 0 && c.treatment_month >= "202211")
    rslt = 1;
  const int code = kErrorOfMode[std::clamp(c.mode, 1, 4)];
  // The texts of the findings, made only for a finding: most beds find
  // their size.
  const auto prefix = [&] {
    return c.mode >= 3 ? std::string("запись койки #"_cp) + num_trim(c.recno) + " " + c.guid1 + ", " : std::string();
  };
  int tried = c.ksg_bed ? c.ksg : 0;
  std::vector<const SizeCombination*> rows;
  if (c.ksg_bed) t.valid_rows(c.over_base, c.stac_id, c.ksg, c.date_end, rows);
  const bool by_group = !rows.empty();
  // The general rows (group 0) serve only when the group has no valid row at all. A group with
  // rows, none of them for this result, does not fall back and ends in a finding below.
  if (!by_group) {
    tried = 0;
    t.valid_rows(c.over_base, c.stac_id, 0, c.date_end, rows);
  }
  // Shows which rows were searched: the group bare when its own rows were used, in parentheses
  // when the general rows stood in for it, and Over_Base for a bed not paid by group.
  const auto kind = [&] {
    if (by_group) return ", Ksg=" + xbase::str(c.ksg, 3, 0);
    return c.ksg_bed ? " (Ksg=" + xbase::str(c.ksg, 3, 0) + ")" : ", Over_Base=" + s2(c.over_base);
  };
  const auto rslt_prer = [&] { return "Rslt=" + s2(rslt) + ", Cod_Prer=" + s2(c.cod_prer); };
  if (rows.empty()) {
    out.finding = Finding::error(code, prefix() + rslt_prer() + ", Stac_Id=" + xbase::str(c.stac_id, 1, 0) +
                                           ", Ksg=" + xbase::str(tried, 3, 0) + ", Over_Base=" + s2(c.over_base) +
                                           ", Date_End=" + dmy(c.date_end));
    return out;
  }
  auto first = std::find_if(rows.begin(), rows.end(),
                            [&](const SizeCombination* r) { return r->rslt == rslt && r->cod_prer == c.cod_prer; });
  if (first == rows.end()) {
    out.finding = Finding::error(code, prefix() + rslt_prer() + kind());
    return out;
  }
  SizeChoice choice = FDEFSIZETAR(t, c, rows, static_cast<std::size_t>(first - rows.begin()), rslt, c.cod_prer);
  if (choice.codes.size() > 1) {
    out.finding = Finding::error(code, std::string("неоднозначный выбор кода размера тарифа ("_cp) + prefix() +
                                           std::string("SizeTar_Id м.б. "_cp) + choice.codes_text + ", " + rslt_prer() + kind() + ")");
    return out;
  }
  if (choice.codes.empty()) {
    out.finding = Finding::error(
        code, std::string("не удалось определить код размера тарифа ("_cp) + prefix() + rslt_prer() + kind() +
                  ", Bed=" + xbase::str(c.bed_days, 6, 0) + ", Drug_Mode=" + xbase::str(choice.drug_mode, 1, 0) +
                  ", Ksg_Oplat=" + xbase::str(choice.payment_kind, 1, 0) + ", Crit_Ex=" + c.crit_ex +
                  ", Medus_Id=" + c.medus_id + ")");
    return out;
  }
  // FDEFSIZETAR kept this code because it has a size row on the same date, so the second lookup
  // repeats that one to read the percent.
  out.code = choice.codes.front();
  const TariffSizeRow* size = t.size_on(out.code, c.date_end);
  out.percent = size ? size->pr : 0;
  return out;
}

}  // namespace lorgis::import

namespace lorgis::import {

namespace {

// A bed paid by billing group in a stay of several billing-group beds
// outside the polyclinic's day hospital counts the bed days of its case.
Result<int> size_bed_days(CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  // With a single billing-group bed there is nothing to add up, and the record's own BED_STAT is
  // enough.
  if (!r.LKSG || r.AHISTORY.ksg_rows.size() <= 1 || a.loop.place == 6) return a.rec.n("BED_STAT"_f);
  auto days = FBED_SLUCH(a, a.rec.n("ID_SLUCH"_f));
  if (!days) return days.take_error();
  return static_cast<int>(days->first);
}

// The percent of the paying bed holds for the other beds of its case that
// state no tariff, and before 2022-11 for the case's dialysis services.
Status spread_percent(CheckArgs& a, int percent) {
  const ImportRecord& r = a.ctx.record;
  if (!r.LKSG || (r.AHISTORY.ksg_rows.size() <= 1 && r.AUSLDIAL.empty())) return ok_status();
  // Taken before the area moves: the paying bed is among ksg_rows and must be skipped, its PR
  // being already written. Beds of other cases of the stay are skipped by id_sluch.
  const std::uint32_t cur = a.rec.recno();
  const int id_sluch = a.rec.n("ID_SLUCH"_f);
  app::PositionGuard back(a.rec.area());
  for (const KsgBedRow& row : r.AHISTORY.ksg_rows) {
    if (row.recno == cur || row.id_sluch != id_sluch) continue;
    LORGIS_TRY(a.rec.area().go_to(row.recno));
    if (a.rec.num("TARIF"_f) == 0) LORGIS_TRY(a.rec.put("PR"_f, xbase::Value(percent)));
  }
  // The month of the run decides here, not the treatment month that DEFSIZETAR compares.
  if (a.ctx.run.CYEARMONTH >= "202211") return ok_status();
  for (const DialysisRow& d : r.AUSLDIAL) {
    if (d.id_sluch != id_sluch) continue;
    LORGIS_TRY(a.rec.area().go_to(d.recno));
    // The percent goes into SPEC1_FLD as a tag, 80 as "{PR=80}", and not into PR as for the beds.
    LORGIS_TRY(a.rec.put("SPEC1_FLD"_f, xbase::Value("{PR=" + num_trim(percent) + "}")));
  }
  return ok_status();
}

}  // namespace

// The group and payment kind come from the caller and not from the record, and the drug mode is
// worked out for that group. The bed days are the record's own; derive_tariff_size replaces them
// where the whole case counts.
Result<TariffSizeCase> record_size_case(CheckArgs& a, int mode, int ksg, int payment_kind) {
  const ImportRecord& r = a.ctx.record;
  TariffSizeCase c;
  c.mode = mode;
  c.ksg = ksg;
  c.cod_prer = a.loop.interrupt_reason;
  c.rslt = a.loop.result;
  c.stac_id = a.loop.stac_id;
  c.bed_days = a.rec.n("BED_STAT"_f);
  c.payment_kind = payment_kind;
  c.recno = a.rec.recno();
  c.guid1 = a.rec.text("GUID1"_f);
  c.model_id = a.rec.n("MODEL_ID"_f);
  c.date_end = r.DDATE_END;
  c.hmp = r.LHMP;
  c.detail = a.loop.detail;
  c.has_tarif = !a.rec.empty("TARIF"_f);
  c.ksg_bed = r.LKSG;
  c.over_base = a.rec.n("OVER_BASE"_f);
  c.nvid = a.ctx.run.NVID;
  c.treatment_month = a.loop.period;
  auto drug_mode = size_drug_mode(a, ksg, r.DDATE_END);
  if (!drug_mode) return drug_mode.take_error();
  c.drug_mode = *drug_mode;
  c.crit_ex = a.rec.trim("CRIT_EX"_f);
  c.medus_id = a.rec.trim("MEDUS_ID"_f);
  return c;
}

Status derive_tariff_size(CheckArgs& a) {
  auto question = record_size_case(a, 1, a.rec.n("KSG"_f), a.rec.n("KSG_OPLAT"_f));
  if (!question) return question.take_error();
  TariffSizeCase& c = *question;
  auto days = size_bed_days(a);
  if (!days) return days.take_error();
  c.bed_days = *days;
  TariffSizeResult size = DEFSIZETAR(a.ref.sizes, c);
  if (size.finding) report(a, *size.finding);
  // Code 0 means an exempt case or a finding; SIZETAR_ID and PR then keep what they held, and
  // nothing is spread to other records.
  if (size.code == 0) return ok_status();
  // The record's own fields are written first, while the area still stands on it; spread_percent
  // then moves to the other records.
  LORGIS_TRY(a.rec.put("SIZETAR_ID"_f, xbase::Value(size.code)));
  LORGIS_TRY(a.rec.put("PR"_f, xbase::Value(size.percent)));
  return spread_percent(a, size.percent);
}

}  // namespace lorgis::import
