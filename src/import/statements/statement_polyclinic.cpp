// The polyclinic part of the settlement statement: the polyclinic and the
// dentistry tables, then the register of accounts per insurer.
#include <algorithm>

#include "import/statements/statement_columns.h"
#include "import/statements/statements.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

namespace cols = statement_columns;

// Compares the first byte alone, which is a whole letter in CP866; an empty purpose matches no
// letter.
bool purpose_is(const StatementRow& r, std::string_view letter) { return r.purpose.substr(0, 1) == letter; }
bool has(const std::string& tags, std::string_view tag) { return tags.find(tag) != std::string::npos; }
// SUMD1_V is already inside s0 and s1, so the columns that show it alone (32, 33 and the
// register's 15, 16) must not be added to them again.
double s0(const StatementRow& r) { return r.summa + r.sumd1_v; }
double s1(const StatementRow& r) { return r.sum_k + r.sumd1_v; }
// The column number is the vector index itself, unchecked, so the vector must reach the highest
// column written.
void put(std::vector<double>& v, int col, double amount) { add_money(v[static_cast<std::size_t>(col)], amount); }

// What a row is, read once from the row and its specialty's tags.
struct Kind {
  // Stays empty without a tag lookup or an entry for the specialty, which makes the tag tests
  // below false.
  std::string tags;
  bool known = false;     // the specialty is in DOC
  bool final_record = false;
  bool dispensary = false;   // dispensary kinds 1, 2, 7 and above
  bool examination = false;  // medical examinations (3 to 6)
  bool ivf = false;
  bool appeal = false;
  double t1 = 0;             // T1: 0 for appeal rows without tariff date
};

Kind kind_of(const StatementRow& r, const StatementNames& names) {
  Kind k;
  if (names.specialty_tags)
    if (auto tags = names.specialty_tags(r.nppdoctor)) {
      k.known = true;
      k.tags = *tags;
    }
  k.final_record = has(k.tags, "DISP_TYP") && !has(k.tags, "DETAIL");
  k.dispensary = r.disp_typ == 1 || r.disp_typ == 2 || r.disp_typ >= 7;
  k.examination = r.disp_typ >= 3 && r.disp_typ <= 6;
  k.ivf = has(k.tags, "{EKO=1}");
  k.appeal = r.obr_vis == 1;
  k.t1 = k.appeal && r.date_tar.empty() ? 0 : r.tar1_s;
  return k;
}

// Adds one row to its insurer's line. The place picks the first block of columns; the totals 27-31
// then take both kinds of place, and later columns repeat parts of the same visits and sums, so
// one row can land in several of them.
void polyclinic_row(std::vector<double>& v, const StatementRow& r, const Kind& k) {
  const double d = r.sumd2_v, visits = r.visit;
  const bool lech = purpose_is(r, "Л"_cp);
  if (r.place == 6) {
    if (k.ivf) {
      put(v, 23, visits);
      put(v, 24, r.summa);
      put(v, 25, s1(r));
    } else {
      put(v, purpose_is(r, "Д"_cp) ? 18 : 19, visits);
      put(v, 20, s0(r));
      put(v, 21, s1(r));
      put(v, 22, d);
      put(v, 32, r.sumd1_v);
      if (r.over_base == 10 || r.over_base == 12) {
        put(v, 63, visits);
        put(v, 64, s1(r));
      }
    }
  } else {
    const int base = r.place == 1 ? 0 : 10;  // place 1: columns 2-5, others 12-14
    // SPEC1_T 1 wins over both place and appeal: such a row counts in 4 and not in 2, 3, 12 or 13.
    if (lech && r.spec1_t == 1) {
      put(v, 4, visits);
    } else if (lech) {
      put(v, k.appeal ? 3 + base : 2 + base, visits);
    } else if (r.disp_typ == 0) {
      put(v, r.place == 1 ? 5 : 14, visits);
    }
    if (k.known && r.disp_typ != 0 && r.over_mz != 5) {
      // The columns run in pairs, final record first: DISP_TYP 2 with DISP_OPLAT 1 gives 6 for a
      // final record and 7 for another, DISP_TYP 4 gives 10 or 11.
      int col = k.examination ? 10 : r.disp_oplat == 1 ? 6 : 8;
      if (k.dispensary || k.examination) put(v, k.final_record ? col : col + 1, visits);
    }
    put(v, 15, s0(r));
    put(v, 16, s1(r));
    put(v, 17, d);
  }
  put(v, 27, s0(r));
  put(v, 28, s1(r));
  put(v, 29, d);
  put(v, 30, k.t1);
  // Equals columns 28, 29 and 30 together, so the four must change together.
  put(v, 31, s1(r) + d + k.t1);
  if (r.spec1_t == 1) put(v, 33, r.sumd1_v);
  if (r.earlier()) {
    // Four blocks of three columns by PR_NOV: 2 starts at 34 + 2 * 3 = 40 and fills 40-42. Without
    // the clamp a 4 would write into 46-48, which hold other counts.
    const int at = 34 + std::clamp(r.pr_nov, 0, 3) * 3;
    put(v, at, visits);
    put(v, at + 1, s0(r) + d);
    put(v, at + 2, s1(r) + d);
  }
  // Rows with OVER_MZ 5 were kept out of columns 6-11 above; their final records are counted here
  // instead.
  if (k.known && r.over_mz == 5 && k.final_record) put(v, k.examination ? 47 : 46, visits);
  if (k.known && r.over_mz != 5 && !k.final_record && r.disp_typ != 0) {
    if (r.p_otk != 0) put(v, k.examination ? 49 : 48, visits);
    if (r.disp_pre == 1) put(v, 50, visits);
  }
  if (has(k.tags, "{NEOTLOG=1}")) put(v, 51, s1(r));
  // Matched without the closing brace, so a value that merely begins with U07 qualifies too, while
  // {EKO=1} and {NEOTLOG=1} must match in full.
  if (has(k.tags, "{DS1_ITOG=U07")) {
    if (k.appeal) {
      put(v, 53, visits);
      put(v, 54, s1(r));
    } else {
      put(v, 52, visits);
    }
  }
  if (k.ivf && r.over_base == 9) {
    put(v, 55, visits);
    put(v, 56, s1(r));
  }
  // Each tag owns two neighbouring columns, visits and then the sum: {DN=2 fills 59 and 60. A row
  // with several of the tags is counted under each.
  const std::pair<const char*, int> tagged[] = {{"{REABIL=2", 57}, {"{DN=2", 59}, {"{SCHOOL_DIAB=1", 61}};
  for (const auto& [tag, col] : tagged)
    if (has(k.tags, tag)) {
      put(v, col, visits);
      put(v, col + 1, s1(r));
    }
  if (k.appeal && r.over_base == 11) {
    put(v, 65, visits);
    put(v, 66, s1(r));
  }
}

// Appeals and other rows are counted apart (column 8 against 2-7), while the sums in 9-12 take
// both.
void dentistry_row(std::vector<double>& v, const StatementRow& r, const Kind& k) {
  if (!k.appeal) {
    put(v, 2, r.visit);
    put(v, 5, r.uet_all);
    if (k.dispensary && r.disp_typ != 0) {
      put(v, 3, r.visit);
      put(v, 6, r.uet_all);
    }
    if (k.examination) {
      put(v, 4, r.visit);
      put(v, 7, r.uet_all);
    }
  } else {
    put(v, 8, r.visit);
  }
  put(v, 9, r.summa);
  put(v, 10, s1(r));
  put(v, 11, k.t1);
  put(v, 12, s1(r) + k.t1);
  if (r.earlier()) {
    // PR_NOV 1 gives 13 + 3 = 16 and fills 16-18; the last block ends at 24, just before the
    // OVER_BASE 8 columns.
    const int at = 13 + std::clamp(r.pr_nov, 0, 3) * 3;
    if (!k.appeal) put(v, at, r.uet_all);
    put(v, at + 1, r.summa);
    put(v, at + 2, s1(r));
  }
  if (r.over_base == 8) {
    if (!k.appeal) {
      put(v, 25, r.visit);
      put(v, 26, r.uet_all);
    } else {
      put(v, 27, r.visit);
      put(v, 28, s1(r));
    }
  }
}

// Spreads the amounts of a row that also goes to the polyclinic or dentistry table over the
// register; no visits are kept. The place picks 10-11, 7-9 or 2-6, and 12-14 total the rows of all
// places.
void register_row(std::vector<double>& v, const StatementRow& r, const Kind& k) {
  const double d = r.sumd2_v;
  if (r.place == 7) {
    put(v, 10, s1(r));
    if (k.examination) put(v, 11, s1(r));
    if (r.over_base == 8) put(v, 21, s1(r));
  } else if (r.place == 6) {
    if (k.ivf) {
      put(v, 9, s1(r));
      if (r.over_base == 9) put(v, 23, s1(r));
    } else {
      put(v, 7, s1(r));
      put(v, 8, d);
      if (r.over_base == 10 || r.over_base == 12) put(v, 27, s1(r));
    }
    put(v, 15, r.sumd1_v);
  } else {
    put(v, 2, s1(r));
    if (k.dispensary && r.disp_typ != 0) put(v, r.disp_oplat == 1 ? 3 : 4, s1(r));
    if (k.examination) put(v, 5, s1(r));
    put(v, 6, d);
    put(v, 16, r.sumd1_v);
  }
  put(v, 12, s1(r) + d);
  put(v, 13, k.t1);
  put(v, 14, s1(r) + d + k.t1);
  // One column per PR_NOV, 17 to 20; without the clamp a 4 would land in 21, the OVER_BASE 8
  // column.
  if (r.earlier()) put(v, 17 + std::clamp(r.pr_nov, 0, 3), s1(r) + d);
  if (has(k.tags, "{DS1_ITOG=U07")) put(v, 22, s1(r));
  const std::pair<const char*, int> tagged[] = {{"{REABIL=2", 24}, {"{DN=2", 25}, {"{SCHOOL_DIAB=1", 26}};
  for (const auto& [tag, col] : tagged)
    if (has(k.tags, tag)) put(v, col, s1(r));
  if (k.appeal && r.over_base == 11) put(v, 28, s1(r));
}

Status per_capita_section(StatementDocument& doc, const StatementInput& in, std::vector<TotalEntry>& totals) {
  if (!in.per_capita_counts || !in.per_capita_tariff) return ok_status();
  std::vector<PerCapitaCount> counts = in.per_capita_counts(2);
  std::stable_sort(counts.begin(), counts.end(),
                   [](const PerCapitaCount& a, const PerCapitaCount& b) { return a.name < b.name; });
  const double rate = in.per_capita_tariff(2);
  const double extra[] = {in.per_capita_tariff(7), in.per_capita_tariff(8), in.per_capita_tariff(9)};
  std::vector<reports::Row> rows;
  for (const PerCapitaCount& p : counts) {
    reports::Row row(11, xbase::Value());
    row[0] = xbase::Value(p.name);
    row[1] = xbase::Value(p.count);
    row[2] = xbase::Value(rate);
    // Each amount is rounded before it is added, so the total agrees with the printed parts: a
    // count of 3 at two rates of 1.111 gives 3.33 + 3.33 = 6.66, not 6.67.
    double total = xbase::fround(p.count * rate, 2);
    row[3] = xbase::Value(total);
    for (int i = 0; i < 3; ++i) {
      if (extra[i] == 0) continue;
      const double amount = xbase::fround(p.count * extra[i], 2);
      row[static_cast<std::size_t>(4 + 2 * i)] = xbase::Value(extra[i]);
      row[static_cast<std::size_t>(5 + 2 * i)] = xbase::Value(amount);
      add_money(total, amount);
    }
    row[10] = xbase::Value(total);
    rows.push_back(std::move(row));
    totals.push_back({p.name, total, 0, p.insurer, false});
  }
  reports::ColumnSet set = cols::per_capita();
  // The change is made on a local copy of the layout. The text comparison works on YYYYMM:
  // "202212" sorts below "2023" and "202301" above it.
  set.columns[1].decimals = in.period >= "2023" ? 1 : 0;
  return doc.add_table("|Раздел I. МО-Фондодержатель (по подушевому финансированию)"_cp, set,
                       reports::ColumnConditions{in.period, {}}, std::move(rows));
}

Status executor_section(StatementDocument& doc, const std::vector<StatementRow>& rows, const StatementInput& in,
                        std::vector<TotalEntry>& totals) {
  InsurerRows table(11);
  for (const StatementRow& r : rows) {
    // polyclinic_tables drops rows with a non-zero MUT_FD from its own tables, so a row taken here
    // is not shown twice.
    if (r.mut_fd != 1 || r.attach == r.npplpu || r.detail == 3) continue;
    const bool appeal = r.obr_vis == 1;
    // Rows with a zero sum are skipped, except appeals without a tariff date that carry visits:
    // their visits still have to be counted.
    if (r.sum_k == 0 && !(appeal && r.date_tar.empty() && r.visit != 0)) continue;
    std::vector<double>& v = table.of(r);
    const int base = r.place == 1 ? 2 : 5;
    const bool lech = purpose_is(r, "Л"_cp);
    // Three columns per place, 2-4 for place 1 and 5-7 otherwise: an appeal with purpose Л at
    // place 2 gives 5 + 1 = 6.
    put(v, lech ? (appeal ? base + 1 : base) : base + 2, r.visit);
    put(v, 8, r.sum_k);
    if (r.earlier()) {
      put(v, appeal ? 10 : 9, r.visit);
      put(v, 11, r.sum_k);
    }
    add_to_total(totals, r, in.names);
  }
  if (table.empty()) return ok_status();
  return doc.add_table("|Раздел II. МО-Исполнитель"_cp, cols::fund_holder_executor(),
                       reports::ColumnConditions{in.period, {}}, table.FILLPRN633(cols::fund_holder_executor(), in.names));
}

Status fund_holder_sections(StatementDocument& doc, const std::vector<StatementRow>& rows, const StatementInput& in) {
  std::vector<TotalEntry> totals;
  if (in.packet_kind == 1 && (in.statement_class == 2 || in.statement_class == 0))
    LORGIS_TRY(per_capita_section(doc, in, totals));
  LORGIS_TRY(executor_section(doc, rows, in, totals));
  if (in.packet_kind != 1) return ok_status();
  return total_section(doc, std::move(totals), in.period);
}

}  // namespace

Status polyclinic_tables(StatementDocument& doc, const std::vector<StatementRow>& rows, const StatementInput& in) {
  if (in.LMASTER) LORGIS_TRY(fund_holder_sections(doc, rows, in));
  std::vector<const StatementRow*> direct;  // not dialysis services, not fund-holder settlements
  bool home = false, ivf = false, day_hospital = false;
  for (const StatementRow& r : rows) {
    if (r.detail == 3 || r.mut_fd != 0) continue;
    // Tested before the zero-visit check below, so a row that no table takes can still set this
    // flag.
    if (r.attach != r.npplpu && r.place != 7 && (r.place == 1 || r.place == 2)) home = true;
    direct.push_back(&r);
  }
  // Place 7 goes last and the other places run upward, as in 1, 2, 6, 8, 7; equal rows keep their
  // input order.
  std::stable_sort(direct.begin(), direct.end(), [](const StatementRow* a, const StatementRow* b) {
    const int da = a->place == 7, db = b->place == 7;
    if (da != db) return da < db;
    if (a->place != b->place) return a->place < b->place;
    return a->nppdoctor < b->nppdoctor;
  });
  // These are the highest columns the three row functions write; a new column there needs a larger
  // number here.
  InsurerRows poly(66), dent(28), reg(28);
  for (const StatementRow* r : direct) {
    if (r->visit == 0) continue;
    const Kind k = kind_of(*r, in.names);
    if (r->place == 6) (k.ivf ? ivf : day_hospital) = true;
    if (r->place == 7)
      dentistry_row(dent.of(*r), *r, k);
    else
      polyclinic_row(poly.of(*r), *r, k);
    register_row(reg.of(*r), *r, k);
  }
  reports::ColumnConditions c{in.period, {}};
  if (home) c.flags.insert(cols::kHome);
  if (in.LSUM_DOP || in.LTAR1_S) c.flags.insert(cols::kExtra);
  if (!poly.empty()) {
    reports::ColumnSet set = cols::polyclinic();
    if (ivf && day_hospital)
      for (reports::PeriodText& t : set.top[3].caption) t.text += std::string(" (кроме ЭКО)"_cp);
    LORGIS_TRY(doc.add_table("|Расчетная ведомость по поликлинике"_cp, set, c, poly.FILLPRN633(set, in.names)));
  }
  // LSUM_DOP opens the extra columns of the polyclinic table alone; dentistry and the register
  // depend on LTAR1_S.
  reports::ColumnConditions tariff_c{in.period, {}};
  if (in.LTAR1_S) tariff_c.flags.insert(cols::kExtra);
  if (!dent.empty())
    LORGIS_TRY(doc.add_table("|Расчетная ведомость по стоматологии"_cp, cols::dentistry(), tariff_c,
                             dent.FILLPRN633(cols::dentistry(), in.names)));
  if (reg.empty()) return ok_status();
  reports::ColumnSet set = cols::polyclinic_register();
  // columns counts from 0, so index 6 is the register's column 7, the place 6 amount that
  // register_row keeps free of IVF.
  if (ivf)
    for (reports::PeriodText& t : set.columns[6].caption) t.text += std::string("|(кроме|ЭКО)"_cp);
  return doc.add_table("|Реестр счетов по оплате мед.услуг в поликлинике"_cp, set, tariff_c,
                       reg.FILLPRN633(set, in.names));
}

}  // namespace lorgis::import
