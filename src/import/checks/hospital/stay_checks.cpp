// PCHECKSTAC: a hospital record checked against the whole stay it belongs to
// (dialysis, intensive-care beds, over-base beds, voice prosthesis).
#include "import/checks/hospital/stay_checks.h"

#include <algorithm>

#include "import/stays/stay_history.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using lorgis::text::str;
// Makes an owned copy, so the result can be compared and joined to other text without depending on
// the row's storage.
std::string trimmed(std::string_view v) { return std::string(xbase::alltrim(v)); }

// The intensive-care rules of a round-the-clock stay, from report month
// 2023-01, on an intensive-care record that is not an additional-payment
// bed (and, for treatment months from 2024-07, not a high-tech bed).
void intensive_care(CheckArgs& a, const std::string& t) {
  const StayHistory& h = a.ctx.record.AHISTORY;
  const std::uint32_t recno = a.rec.recno();
  const bool t2407 = t >= "202407", t2405 = t >= "202405";
  // Billing-group rows with a non-zero bed_dop_main are only counted; the rest are kept as
  // pointers into the stay history, which must not change while main_rows is in use.
  int extra = 0;
  std::vector<const KsgBedRow*> main_rows;
  for (const KsgBedRow& k : h.ksg_rows) {
    if (bed_dop_main(a.ctx, k.recno) != 0)
      ++extra;
    else
      main_rows.push_back(&k);
  }
  // Stays 0 for months before "202407", so high-tech beds are then still part of the count.
  int hmp = 0;
  if (t2407)
    for (const BedRow& b : h.bed_rows)
      if (b.hmp_id != 0) ++hmp;
  // The number the limits below work on. With 4 intensive-care beds, 1 additional-payment bed and
  // 1 high-tech bed it is 2 from "202407", and 3 before.
  const int counted = h.intensive - extra - hmp;
  const std::string text_hmp = str("(в движении "_cp) + xbase::str(counted, 2, 0) +
                               str(" реанимационные койки (исключены койки доп.оплаты и койки по ВМП))"_cp);
  const std::string text = str("(в движении "_cp) + xbase::str(h.intensive - extra, 2, 0) +
                           str(" реанимационные койки (исключены койки доп.оплаты))"_cp);
  // The stay consists of intensive care alone. This compares the raw counts, before any exclusion,
  // while the limit uses the reduced one.
  if (counted > 1 && h.intensive == h.beds) {
    const bool all_hmp = std::all_of(h.bed_rows.begin(), h.bed_rows.end(), [](const BedRow& b) { return b.hmp_id != 0; });
    // From "202405" a stay made up entirely of high-tech beds is exempt; the test must come before
    // the limit of two.
    if (t2405 && all_hmp) return;
    if (counted > 2) {
      report(a, Finding::error(t2407 ? 2151 : t2405 ? 2133 : 1940, t2407 ? text_hmp : text));
      return;
    }
    // Looks for the earliest pair of main rows with the same diagnosis. The break leaves only the
    // inner loop; the !first condition ends the outer one.
    const KsgBedRow* first = nullptr;
    const KsgBedRow* second = nullptr;
    for (std::size_t i = 0; i < main_rows.size() && !first; ++i)
      for (std::size_t j = i + 1; j < main_rows.size(); ++j)
        if (trimmed(main_rows[i]->cod_mkb) == trimmed(main_rows[j]->cod_mkb)) {
          first = main_rows[i];
          second = main_rows[j];
          break;
        }
    // Without a pair there is no first row to tie the finding to, so it is reported on whichever
    // record is being checked.
    if (!first) {
      report(a, Finding::error(t2407 ? 2152 : t2405 ? 2134 : 1941));
      return;
    }
    // Exactly one row of the pair must carry the REAN2 tag; both or neither is the error. Only the
    // pair's first record reports it, so the stay does not get the finding twice.
    if (first->recno == recno &&
        has_tag(first->ksg_tags, "{REAN2=1}") == has_tag(second->ksg_tags, "{REAN2=1}"))
      report(a, Finding::error(t2407 ? 2153 : t2405 ? 2135 : 1947));
    return;
  }
  // Reached when the stay also has beds outside intensive care: then more than one counted
  // intensive-care bed is already an error.
  if (counted > 1) {
    report(a, Finding::error(t2407 ? 2154 : 1948, t2407 ? text_hmp : str("(в движении "_cp) + xbase::str(h.intensive - extra, 2, 0) +
                                                                    str(" реанимационные койки (исключены койки доп.оплаты))"_cp)));
    return;
  }
  // With one bed or none left after the exclusions there is no other bed to compare this one with.
  if (h.beds - extra - hmp <= 1) return;
  // Remains empty if the record has no billing-group row, and the REAN2 test below then fails.
  std::string tags;
  for (const KsgBedRow& k : h.ksg_rows)
    if (k.recno == recno) tags = k.ksg_tags;
  if (!has_tag(tags, "{REAN2=1}")) {
    const int ksg = a.rec.n("KSG"_f);
    // With KSG 0 the finding carries no text, as there is no group whose tags could be shown.
    report(a, Finding::error(t2407 ? 2155 : 1949, ksg == 0 ? std::string() : "(Param_Ex(KSG)=<" + tags + ">)"));
    return;
  }
  const std::string mkb = a.rec.trim("COD_MKB"_f);
  // The intensive-care bed needs a partner: a main row without the REANIM tag and with the
  // record's own diagnosis. Additional-payment rows are not in main_rows and cannot serve.
  const bool found = std::any_of(main_rows.begin(), main_rows.end(), [&](const KsgBedRow* k) {
    return !has_tag(k->tags, "REANIM") && trimmed(k->cod_mkb) == mkb;
  });
  if (!found) report(a, Finding::error(t2407 ? 2156 : 1950));
}

std::string num2(const KsgBedRow& k) { return trimmed(k.ksg_num2); }

// The group numbers are compared as strings, which orders them properly because their parts have a
// fixed width; both ends are included.
bool amt_row(const KsgBedRow& k) {
  const std::string n = num2(k);
  return n >= "st36.013" && n <= "st36.015";
}

// The model of the row decides which numbers count: "st36.025" is an immunisation row from model
// 11 on, but not in model 10. Rows of models below 10 do not qualify.
bool immunisation_row(const KsgBedRow& k) {
  const std::string n = num2(k);
  if (k.model_id >= 11) return n == "st36.025" || n == "st36.026" || n == "ds36.012" || n == "ds36.013";
  return k.model_id == 10 && (n == "st36.016" || n == "ds36.007");
}

std::string dates(const KsgBedRow& k) { return dmy(k.date_beg) + "-" + dmy(k.date_end); }

// "#" + record + " " + GUID1 + ", " + specialty (4 wide) + " " + name +
// ", " + group number + ", " + period.
std::string bed_description(const KsgBedRow& k) {
  return "#" + xbase::str(k.recno, 6, 0) + " " + trimmed(k.guid1) + ", " + xbase::str(k.cod_spec, 4, 0) + " " +
         trimmed(k.spec_name) + ", " + num2(k) + ", " + dates(k);
}

// The later rows of a kind as the findings list them.
std::string listed(const std::vector<const KsgBedRow*>& later) {
  // Starts with ": " so that it can follow the finding's own wording, and separates further rows
  // with "; ". No rows give an empty string.
  std::string out;
  for (std::size_t i = 0; i < later.size(); ++i) {
    const KsgBedRow& k = *later[i];
    out += (i == 0 ? ": " : "; ") + ("#" + xbase::str(k.recno, 6, 0) + " " + trimmed(k.guid1) + ", " +
                                    trimmed(k.spec_name) + " (Cod_Spec=" + xbase::str(k.cod_spec, 4, 0) + ")");
  }
  return out;
}

// The rows of a kind: the first, and the later ones.
std::vector<const KsgBedRow*> rows_of(const StayHistory& h, bool (*kind)(const KsgBedRow&)) {
  // Keeps the order of the stay, which the callers rely on: they treat element 0 as the record
  // that reports for the whole group. The pointers refer into h and are valid only as long as its
  // rows are unchanged.
  std::vector<const KsgBedRow*> out;
  for (const KsgBedRow& k : h.ksg_rows)
    if (kind(k)) out.push_back(&k);
  return out;
}

bool childbirth_paying(const KsgBedRow& k) { return k.kpg == 5 && k.ksg_oplat != 0; }

// Childbirth paid twice in one stay.
void childbirth(CheckArgs& a) {
  const StayHistory& h = a.ctx.record.AHISTORY;
  if (h.ksg_rows.size() < 2) return;
  auto rows = rows_of(h, childbirth_paying);
  // The check runs for each record of a stay, so only the first paying row reports; the later ones
  // are named in its text.
  if (rows.size() < 2 || rows[0]->recno != a.rec.recno()) return;
  report(a, Finding::error(1560, listed({rows.begin() + 1, rows.end()})));
}

// Antimicrobial-therapy beds.
void antimicrobial(CheckArgs& a) {
  const StayHistory& h = a.ctx.record.AHISTORY;
  auto amt = rows_of(h, amt_row);
  if (amt.empty() || amt[0]->recno != a.rec.recno()) return;
  // The single row is the antimicrobial bed itself, so the stay has no bed for a main disease.
  if (h.ksg_rows.size() == 1) {
    report(a, Finding::error(1836));
    return;
  }
  const std::vector<const KsgBedRow*> later(amt.begin() + 1, amt.end());
  // Report months before "202301" allow one such bed, and any further one is 1834. Later months
  // allow several, under the rules that follow.
  if (a.report_period() < "202301") {
    if (!later.empty()) report(a, Finding::error(1834, listed(later)));
    return;
  }
  // Each bed must have a non-zero bed_dop_main and begin strictly after the one before it ends:
  // after an end on 10 March a start on 10 March is 1943, a start on 11 March passes.
  for (std::size_t i = 0; i < amt.size(); ++i) {
    const KsgBedRow& k = *amt[i];
    if (bed_dop_main(a.ctx, k.recno) == 0) report(a, Finding::error(1836));
    if (i > 0 && !(k.date_beg > amt[i - 1]->date_end))
      report(a, Finding::error(1943, "(#" + num_trim(amt[i - 1]->recno) + " " + trimmed(amt[i - 1]->guid1) + ", " +
                                         num2(*amt[i - 1]) + ", " + dates(*amt[i - 1]) + "; #" + num_trim(k.recno) +
                                         " " + trimmed(k.guid1) + ", " + num2(k) + ", " + dates(k) + ")"));
  }
  // A copy is sorted, so amt keeps the stay order. Sorting brings equal group numbers together,
  // and comparing neighbours is then enough to find repeats; three equal beds give two findings.
  std::vector<const KsgBedRow*> sorted = amt;
  std::stable_sort(sorted.begin(), sorted.end(), [](const KsgBedRow* x, const KsgBedRow* y) { return num2(*x) < num2(*y); });
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (num2(*sorted[i]) == num2(*sorted[i - 1]))
      report(a, Finding::error(1942, "(#" + num_trim(sorted[i - 1]->recno) + " " + trimmed(sorted[i - 1]->guid1) + ", " +
                                         num2(*sorted[i - 1]) + "; #" + num_trim(sorted[i]->recno) + " " +
                                         trimmed(sorted[i]->guid1) + ", " + num2(*sorted[i]) + ")"));
  // Each AMT bed lies inside the bed of the main disease that follows it.
  for (std::size_t i = 0; i < h.ksg_rows.size(); ++i) {
    const KsgBedRow& k = h.ksg_rows[i];
    if (!amt_row(k)) continue;
    // Skips over neighbouring antimicrobial beds, so a run of them is measured against the same
    // main bed, the first other row after the run.
    std::size_t j = i + 1;
    while (j < h.ksg_rows.size() && amt_row(h.ksg_rows[j])) ++j;
    if (j == h.ksg_rows.size()) {
      report(a, Finding::error(1835, str("(не найдена койка по осн.заболеванию для койки по АМТ "_cp) + bed_description(k) + "))"));
      continue;
    }
    const KsgBedRow& main = h.ksg_rows[j];
    // The starts may coincide, but the main bed must end later. For a main bed of 1 to 10 March,
    // an antimicrobial bed of 1 to 9 March fits and one of 1 to 10 March does not.
    if (!(main.date_beg <= k.date_beg && main.date_end > k.date_end))
      report(a, Finding::error(1835, str("(койка осн.забол. "_cp) + bed_description(main) + "; " + str("койка по АМТ "_cp) +
                                         bed_description(k) + "))"));
  }
}

// A lone immunisation bed of a round-the-clock stay (report months before
// 2024-03) lies inside the bed that follows it, of the same specialty for
// pathology and intensive-care beds, of the same diagnosis (or another for
// the model of 10).
void lone_immunisation(CheckArgs& a, const KsgBedRow& imm) {
  const StayHistory& h = a.ctx.record.AHISTORY;
  const bool from2023 = a.report_period() >= "202301";
  std::size_t i = 0;
  while (i < h.ksg_rows.size() && h.ksg_rows[i].recno != imm.recno) ++i;
  // Covers an immunisation bed that is last in the stay as well as one not found, and guards the
  // access to the next row.
  if (i + 1 >= h.ksg_rows.size()) {
    report(a, Finding::error(from2023 ? 1936 : 1829));
    return;
  }
  const KsgBedRow& next = h.ksg_rows[i + 1];
  const std::string text = str("(следущая койка в движении #"_cp) + std::to_string(next.recno) + " " + trimmed(next.guid1) +
                           ", " + xbase::str(next.cod_spec, 4, 0) + " " + trimmed(next.spec_name) + ", " +
                           trimmed(next.cod_mkb) + ", " + dates(next) + ")";
  if (!(next.date_beg <= imm.date_beg && next.date_end > imm.date_end)) {
    report(a, Finding::error(from2023 ? 1936 : 1829, text));
    return;
  }
  // The specialty matters only if the immunisation bed has one of the two tags; without them this
  // is true whatever the next bed is.
  const bool same_spec = !(has_tag(imm.tags, "{PATHOLOGY=1}") || has_tag(imm.tags, "{REANIM=1}")) ||
                         next.cod_spec == imm.cod_spec;
  const bool same_mkb = trimmed(next.cod_mkb) == trimmed(imm.cod_mkb);
  // The model of the following bed chooses the rule: from 11 the diagnoses must match, for 10 they
  // must differ, and below 10 they are not compared.
  const bool mkb_ok = next.model_id >= 11 ? same_mkb : next.model_id == 10 ? !same_mkb : true;
  if (!same_spec || !mkb_ok) report(a, Finding::error(from2023 ? 1937 : 1830, text));
}

// Immunisation beds with later immunisation beds in the stay.
void immunisation(CheckArgs& a, bool round_clock) {
  const StayHistory& h = a.ctx.record.AHISTORY;
  if (h.ksg_rows.size() < 2) return;
  auto imm = rows_of(h, immunisation_row);
  // Only the first immunisation bed goes on, so the findings for the stay are raised once.
  if (imm.empty() || imm[0]->recno != a.rec.recno()) return;
  const std::string& period = a.report_period();
  if (imm.size() == 1) {
    // From "202403", or outside round-the-clock care, a single immunisation bed needs no further
    // check.
    if (period < "202403" && round_clock) lone_immunisation(a, *imm[0]);
    return;
  }
  // From "202403" a round-the-clock stay may have several of these beds if they are far enough
  // apart: at least 25 days from the end of one to the start of the next. After an end on 1 March,
  // a start on 25 March is 24 days and gives 2079, while 26 March passes.
  if (period >= "202403" && round_clock) {
    const KsgBedRow* prev = nullptr;
    for (const KsgBedRow* k : imm) {
      const std::string n = num2(*k);
      // Rows with other numbers are skipped without becoming prev, so the gap is measured between
      // beds of these two groups.
      if (n != "st36.025" && n != "st36.026") continue;
      if (prev && k->date_beg.julian() - prev->date_end.julian() < 25)
        report(a, Finding::error(2079, "(#" + xbase::str(prev->recno, 6, 0) + " " + trimmed(prev->guid1) + str(", период "_cp) +
                                           dates(*prev) + ", #" + xbase::str(k->recno, 6, 0) + " " + trimmed(k->guid1) +
                                           str(", период "_cp) + dates(*k) + ")"));
      prev = k;
    }
    return;
  }
  // Here any further bed is an error. Round-the-clock stays from "202403" have returned above, so
  // 2080 is left for the other stays.
  report(a, Finding::error(period >= "202403" ? 2080 : period >= "202301" ? 1935 : 1828,
                           listed({imm.begin() + 1, imm.end()})));
}

// The intensive-care rules of report months before 2023-01.
void intensive_care_2022(CheckArgs& a, const std::string& t) {
  const StayHistory& h = a.ctx.record.AHISTORY;
  // Unlike the later rules, this count leaves out neither additional-payment nor high-tech beds.
  const std::string text = str("(в движении "_cp) + xbase::str(h.intensive, 2, 0) + str(" реанимационные койки)"_cp);
  std::string tags;
  for (const KsgBedRow& k : h.ksg_rows)
    if (k.recno == a.rec.recno()) tags = k.ksg_tags;
  if (h.intensive > 1 && h.intensive == h.beds) {
    if (h.intensive > 2) {
      report(a, Finding::error(1603, text));
      return;
    }
    const bool early = t < "202210";
    // Guards the indexing of the first two rows; with fewer of them equal is false and the check
    // ends in the finding below.
    const bool two = h.ksg_rows.size() >= 2;
    const bool equal = two && trimmed(h.ksg_rows[0].cod_mkb) == trimmed(h.ksg_rows[1].cod_mkb);
    // For discharge months before "202210" the two diagnoses must match. From then on differing
    // ones are let through here and judged by the test of the group numbers further down.
    if (!two || (early && !equal)) {
      report(a, Finding::error(early ? 1672 : 1913));
      return;
    }
    const KsgBedRow& first = h.ksg_rows[0];
    const KsgBedRow& second = h.ksg_rows[1];
    if (first.recno != a.rec.recno()) return;
    const bool one_rean2 = has_tag(first.ksg_tags, "{REAN2=1}") != has_tag(second.ksg_tags, "{REAN2=1}");
    // With equal diagnoses exactly one of the two rows must carry REAN2. With different ones,
    // possible only from "202210", one of them must be an antimicrobial bed.
    const bool passes = (equal || early) ? one_rean2 : (amt_row(first) || amt_row(second));
    if (!passes) report(a, Finding::error(early ? 1605 : 1914));
    return;
  }
  if (h.intensive > 1) {
    report(a, Finding::error(1602, text));
    return;
  }
  // What remains is one intensive-care bed among several beds; a stay without one, or with that
  // bed alone, has nothing more to check.
  if (h.intensive != 1 || h.beds <= 1) return;
  if (!has_tag(tags, "{REAN2=1}")) {
    report(a, Finding::error(1551, a.rec.n("KSG"_f) == 0 ? std::string() : "(Param_Ex(KSG)=<" + tags + ">)"));
    return;
  }
  const std::string mkb = a.rec.trim("COD_MKB"_f);
  // Searches all billing-group rows, additional-payment ones included, for a bed without the
  // REANIM tag that shares the record's diagnosis.
  const bool found = std::any_of(h.ksg_rows.begin(), h.ksg_rows.end(), [&](const KsgBedRow& k) {
    return !has_tag(k.tags, "REANIM") && trimmed(k.cod_mkb) == mkb;
  });
  if (!found) report(a, Finding::error(1671));
}

// Gives an empty string when the stay has no bed with that record number, so a list still shows
// the number.
std::string guid_of(const StayHistory& h, std::uint32_t recno) {
  for (const BedRow& b : h.bed_rows)
    if (b.recno == recno) return trimmed(b.guid1);
  return {};
}

// "#" + record + " " + GUID1 of each bed, joined by ", ".
std::string bed_list(const StayHistory& h, const std::vector<std::uint32_t>& beds) {
  std::string out;
  for (std::uint32_t r : beds) out += (out.empty() ? "" : ", ") + ("#" + std::to_string(r) + " " + guid_of(h, r));
  return out;
}

// An over-base bed of a round-the-clock stay of several beds.
void over_base_beds(CheckArgs& a, const std::string& t, int over_base) {
  const StayHistory& h = a.ctx.record.AHISTORY;
  const std::uint32_t recno = a.rec.recno();
  // High-tech records have rules of their own and always leave through this branch, so the limits
  // on the bed count below do not apply to them.
  if (a.rec.n("HMP_ID"_f) != 0) {
    if (t < "202405" || h.bed_rows.size() < 2) return;
    // Splits the high-tech beds by OVER_BASE, non-zero into over and zero into base. The first
    // over bed reports for the stay and can give two findings: two over beds and one base bed
    // yield 2137 and 2138.
    std::vector<const BedRow*> over, base;
    for (const BedRow& b : h.bed_rows)
      if (b.hmp_id != 0) (b.over_base != 0 ? over : base).push_back(&b);
    if (over.size() > 1 && over[0]->recno == recno)
      report(a, Finding::error(2137, str("(кол-во коек, оплачиваемых по ВМП сверх БП ОМС - "_cp) +
                                         xbase::str(static_cast<double>(over.size()), 2, 0) + ")"));
    if (!over.empty() && !base.empty() && over[0]->recno == recno)
      report(a, Finding::error(2138, str("(GUID1 записи, оплачиваемой по ВМП в рамках БП ОМС "_cp) + trimmed(base[0]->guid1) +
                                         str(", GUID1 записи, оплачиваемой по ВМП сверх БП ОМС "_cp) + trimmed(over[0]->guid1) + ")"));
    return;
  }
  if (h.beds <= 1) return;
  // These kinds may not share a stay with other beds at all. Kinds 3 and 5 are limited by number
  // instead, and the remaining ones end without a finding.
  if (over_base <= 2 || over_base == 6) {
    report(a, Finding::error(643, str("в движении "_cp) + num_trim(h.beds) + str(" койки"_cp)));
    return;
  }
  // The summary may be null, and the lists below are read through it, so this test must stay ahead
  // of them.
  if ((over_base != 3 && over_base != 5) || !h.summary) return;
  const std::vector<std::uint32_t>& three = h.summary->over_base3;
  const std::vector<std::uint32_t>& five = h.summary->over_base5;
  const std::vector<std::uint32_t>& own = over_base == 3 ? three : five;
  auto count_text = [](std::size_t n) { return xbase::str(static_cast<double>(n), 2, 0); };
  // More than one bed of the record's own kind is reported on the first bed of that kind.
  if (own.size() > 1 && own[0] == recno)
    report(a, Finding::error(over_base == 3 ? 1614 : 1047,
                             str("(кол-во коек - "_cp) + count_text(own.size()) + ": " + bed_list(h, own) + ")"));
  // Mixing the two kinds is reported only on the first bed of kind 3, independently of the finding
  // above, so one record can receive both.
  if (!three.empty() && !five.empty() && three[0] == recno) {
    std::vector<std::uint32_t> both = three;
    both.insert(both.end(), five.begin(), five.end());
    report(a, Finding::error(1048, str("(кол-во коек - "_cp) + count_text(both.size()) + ": " + bed_list(h, both) + ")"));
  }
}

// Several high-tech beds outside intensive care: on the first of them.
void high_tech_beds(CheckArgs& a) {
  const StayHistory& h = a.ctx.record.AHISTORY;
  // The null test must come first, and the size test protects the access to element 0.
  if (!h.summary || h.summary->hmp_beds.size() < 2 || h.summary->hmp_beds[0] != a.rec.recno()) return;
  std::string beds;
  for (std::uint32_t r : h.summary->hmp_beds) {
    std::string guid;
    for (const BedRow& b : h.bed_rows)
      if (b.recno == r) guid = trimmed(b.guid1);
    beds += (beds.empty() ? "" : ", ") + ("#" + std::to_string(r) + " " + guid);
  }
  report(a, Finding::error(798, str("(кол-во коек, на которых оказывалась ВМП - "_cp) +
                                    xbase::str(static_cast<double>(h.summary->hmp_beds.size()), 2, 0) + ": " + beds + ")"));
}

// A billing-group row of the stay numbered within [from, to].
void group_in_range(CheckArgs& a, int code, std::string_view from, std::string_view to) {
  // Every row in the range gets a finding, whichever record of the stay is being checked. Both
  // bounds are included and compared as strings.
  for (const KsgBedRow& k : a.ctx.record.AHISTORY.ksg_rows) {
    const std::string n = num2(k);
    if (n >= from && n <= to)
      report(a, Finding::error(code, "(# " + std::to_string(k.recno) + ", Guid1=" + trimmed(k.guid1) + str(", КСГ"_cp) +
                                         num_trim(k.ksg) + "(" + n + "))"));
  }
}

void high_tech_round_clock(CheckArgs& a, const std::string& t) {
  const StayHistory& h = a.ctx.record.AHISTORY;
  // With a summary, only months before "202405" are checked, for several high-tech beds. Without
  // one the result is checked: from "202405" if all beds are high-tech, earlier if the stay has a
  // single bed.
  if (t < "202407") {
    if (h.summary) {
      if (t < "202405") high_tech_beds(a);
    } else {
      const bool all_hmp = std::all_of(h.bed_rows.begin(), h.bed_rows.end(), [](const BedRow& b) { return b.hmp_id != 0; });
      if (t >= "202405" ? all_hmp : h.beds == 1) {
        // A record with no result of its own takes the one in AVIPISKA; any value but 5 is then
        // reported.
        const int result = a.rec.n("RSLT"_f) != 0 ? a.rec.n("RSLT"_f) : a.ctx.record.AVIPISKA.rslt;
        if (result != 5) report(a, Finding::error(t >= "202405" ? 2136 : 1692, "(RSLT=" + xbase::str(result, 2, 0) + ")"));
      }
    }
  }
  // Stands outside the block above, so it also applies to months from "202407".
  if (t >= "202211") group_in_range(a, 1919, "st19.090", "st19.102");
}

}  // namespace

Status PCHECKSTAC(CheckArgs& a) {
  // The rules below depend on the month of the end date, so a stay that has not ended is left out,
  // as are detail 3 records.
  if (!a.hospital_type() || a.rec.n("DETAIL"_f) == 3 || a.ctx.record.DDATE_END->empty()) return ok_status();
  const StayHistory& h = a.ctx.record.AHISTORY;
  // The month of the stay's end, 31 January 2024 giving "202401". It is separate from period, the
  // report month: a rule may depend on one, the other or both, and they can differ.
  const std::string t = xbase::dtos(a.ctx.record.DDATE_END).substr(0, 6);
  const std::string& period = a.report_period();
  const bool round_clock = a.rec.raw_view("PURPOSE"_f).starts_with("К"_cp);
  const int place = a.rec.n("PLACE"_f), over_base = a.rec.n("OVER_BASE"_f);
  const std::string beds_text = num_trim(h.beds);
  if (a.ctx.record.LDIAL && h.beds > 1) report(a, Finding::error(621, "(" + beds_text + str(" койки)"_cp)));
  // The report month picks this set of rules or the earlier one, never both. Only this set
  // excludes additional-payment beds and, from "202407", high-tech ones before it starts.
  if (round_clock && period >= "202301" && place == 14 && bed_dop_main(a.ctx, a.rec.recno()) == 0 &&
      !(t >= "202407" && a.rec.n("HMP_ID"_f) != 0))
    intensive_care(a, t);
  if (round_clock && period < "202301" && place == 14) intensive_care_2022(a, t);
  const bool hmp = a.rec.n("HMP_ID"_f) != 0;
  if (round_clock && hmp) high_tech_round_clock(a, t);
  if (a.ctx.run.NVID == 2 && a.rec.raw_view("PURPOSE"_f).starts_with("Д"_cp) && hmp) {
    high_tech_beds(a);
    group_in_range(a, 2035, "ds19.063", "ds19.078");
  }
  if (round_clock && over_base != 0) over_base_beds(a, t, over_base);
  // Day-hospital counterpart of the limit in over_base_beds: kinds 10 and 12 may not share a stay
  // with other beds. High-tech records are left out.
  if (a.ctx.run.NVID == 2 && a.rec.raw_view("PURPOSE"_f).starts_with("Д"_cp) && over_base != 0 && a.rec.n("HMP_ID"_f) == 0 &&
      (over_base == 10 || over_base == 12) && h.beds > 1)
    report(a, Finding::error(643, str("в движении "_cp) + beds_text + str(" койки"_cp)));
  if (round_clock) {
    childbirth(a);
    antimicrobial(a);
  }
  // Called for every kind of stay, because the group numbers it looks for include day-hospital
  // ones; the flag selects the rules inside.
  immunisation(a, round_clock);
  if (has_tag(a.ctx.record.CPARAM_EX, "{VOICE=1}") && h.beds > 1)
    report(a, Finding::error(676, str("в движении "_cp) + beds_text + str(" койки"_cp)));
  // The status is ok whatever was found; the findings themselves go out through report.
  return ok_status();
}

}  // namespace lorgis::import
