/*
 * Checks the bed movements of one hospital stay and reports numbered errors on the current record.
 * PCHECKSTAC is the entry: it leaves out records it does not apply to, then compares the bed count
 * of the stay history with the record's purpose, place and tags. Round-the-clock records of place
 * 14 go on to intensive_care, which stops at its first finding, while the other checks can add
 * theirs side by side. Both read AHISTORY, which must be filled beforehand. Findings go out
 * through report, and the returned status stays ok even when errors were found.
 */
#include "import/stay_checks.h"

#include <algorithm>

#include "import/stay_history.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

std::string s(std::string_view v) { return std::string(v); }
std::string trimmed(std::string_view v) { return std::string(xbase::alltrim(v)); }

// The intensive-care rules of a round-the-clock stay, from report month
// 2023-01, on an intensive-care record that is not an additional-payment
// bed (and, for treatment months from 2024-07, not a high-tech bed).
void intensive_care(CheckArgs& a, const std::string& t) {
  const StayHistory& h = a.ctx.record.AHISTORY;
  const std::uint32_t recno = a.rec.recno();
  // Months are compared as YYYYMM text, which sorts in date order. They choose both the rule and
  // the error number.
  const bool t2407 = t >= "202407", t2405 = t >= "202405";
  int extra = 0;
  std::vector<const KsgBedRow*> main_rows;
  for (const KsgBedRow& k : h.ksg_rows) {
    if (bed_dop_main(a.ctx, k.recno) != 0)
      ++extra;
    else
      main_rows.push_back(&k);
  }
  int hmp = 0;
  if (t2407)
    for (const BedRow& b : h.bed_rows)
      if (b.hmp_id != 0) ++hmp;
  // With 5 intensive beds, 1 additional-payment bed and 1 high-tech bed, 3 are counted. Before
  // 2024-07 hmp stays 0, so high-tech beds are not taken off.
  const int counted = h.intensive - extra - hmp;
  const std::string text_hmp = s("(в движении "_cp) + xbase::str(counted, 2, 0) +
                               s(" реанимационные койки (исключены койки доп.оплаты и койки по ВМП))"_cp);
  const std::string text = s("(в движении "_cp) + xbase::str(h.intensive - extra, 2, 0) +
                           s(" реанимационные койки (исключены койки доп.оплаты))"_cp);
  // The stay consists of intensive-care beds alone. Two counted beds are accepted if they share a
  // diagnosis and exactly one has {REAN2=1}; more than two are an error.
  if (counted > 1 && h.intensive == h.beds) {
    const bool all_hmp = std::all_of(h.bed_rows.begin(), h.bed_rows.end(), [](const BedRow& b) { return b.hmp_id != 0; });
    if (t2405 && all_hmp) return;
    if (counted > 2) {
      report(a, Finding::error(t2407 ? 2151 : t2405 ? 2133 : 1940, t2407 ? text_hmp : text));
      return;
    }
    const KsgBedRow* first = nullptr;
    const KsgBedRow* second = nullptr;
    for (std::size_t i = 0; i < main_rows.size() && !first; ++i)
      for (std::size_t j = i + 1; j < main_rows.size(); ++j)
        if (trimmed(main_rows[i]->cod_mkb) == trimmed(main_rows[j]->cod_mkb)) {
          first = main_rows[i];
          second = main_rows[j];
          break;
        }
    if (!first) {
      report(a, Finding::error(t2407 ? 2152 : t2405 ? 2134 : 1941));
      return;
    }
    // Reported on the first record of the pair alone, so that the stay does not get the same error
    // twice.
    if (first->recno == recno &&
        has_tag(first->ksg_tags, "{REAN2=1}") == has_tag(second->ksg_tags, "{REAN2=1}"))
      report(a, Finding::error(t2407 ? 2153 : t2405 ? 2135 : 1947));
    return;
  }
  if (counted > 1) {
    report(a, Finding::error(t2407 ? 2154 : 1948, t2407 ? text_hmp : s("(в движении "_cp) + xbase::str(h.intensive - extra, 2, 0) +
                                                                    s(" реанимационные койки (исключены койки доп.оплаты))"_cp)));
    return;
  }
  // At most one intensive bed is counted from here on. If no other bed remains after the
  // exclusions, there is nothing to compare it with.
  if (h.beds - extra - hmp <= 1) return;
  std::string tags;
  for (const KsgBedRow& k : h.ksg_rows)
    if (k.recno == recno) tags = k.ksg_tags;
  if (!has_tag(tags, "{REAN2=1}")) {
    const int ksg = a.rec.n("KSG");
    report(a, Finding::error(t2407 ? 2155 : 1949, ksg == 0 ? std::string() : "(Param_Ex(KSG)=<" + tags + ">)"));
    return;
  }
  const std::string mkb = a.rec.trim("COD_MKB");
  // The record's diagnosis must recur on a main bed that is not intensive care. This reads tags,
  // not the ksg_tags used for {REAN2=1}.
  const bool found = std::any_of(main_rows.begin(), main_rows.end(), [&](const KsgBedRow* k) {
    return !has_tag(k->tags, "REANIM") && trimmed(k->cod_mkb) == mkb;
  });
  if (!found) report(a, Finding::error(t2407 ? 2156 : 1950));
}

}  // namespace

Status PCHECKSTAC(CheckArgs& a) {
  if (!a.hospital_type() || a.rec.n("DETAIL") == 3 || a.ctx.record.DDATE_END.empty()) return ok_status();
  const StayHistory& h = a.ctx.record.AHISTORY;
  // The month the stay ended, not the report month: 2024-07-15 becomes "202407".
  const std::string t = xbase::dtos(a.ctx.record.DDATE_END).substr(0, 6);
  const std::string& period = a.report_period();
  const bool round_clock = a.rec.raw("PURPOSE").starts_with("К"_cp);
  const int place = a.rec.n("PLACE"), over_base = a.rec.n("OVER_BASE");
  const std::string beds_text = num_trim(h.beds);
  if (a.ctx.record.LDIAL && h.beds > 1) report(a, Finding::error(621, "(" + beds_text + s(" койки)"_cp)));
  if (round_clock && period >= "202301" && place == 14 && bed_dop_main(a.ctx, a.rec.recno()) == 0 &&
      !(t >= "202407" && a.rec.n("HMP_ID") != 0))
    intensive_care(a, t);
  // OVER_BASE 1, 2 and 6 pass this test. The check below gives the same error number for 10 and
  // 12, but needs another purpose letter, so a record cannot get both.
  if (round_clock && over_base != 0 && a.rec.n("HMP_ID") == 0 && (over_base <= 2 || over_base == 6) && h.beds > 1)
    report(a, Finding::error(643, s("в движении "_cp) + beds_text + s(" койки"_cp)));
  if (a.ctx.run.NVID == 2 && a.rec.raw("PURPOSE").starts_with("Д"_cp) && over_base != 0 && a.rec.n("HMP_ID") == 0 &&
      (over_base == 10 || over_base == 12) && h.beds > 1)
    report(a, Finding::error(643, s("в движении "_cp) + beds_text + s(" койки"_cp)));
  if (has_tag(a.ctx.record.CPARAM_EX, "{VOICE=1}") && h.beds > 1)
    report(a, Finding::error(676, s("в движении "_cp) + beds_text + s(" койки"_cp)));
  return ok_status();
}

}  // namespace lorgis::import
