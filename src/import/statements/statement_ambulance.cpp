// The ambulance part of the settlement statement: the per-capita section
// with the call volumes of its rows, the tariff-paid calls (thrombolysis,
// or evacuation and consultation) with theirs, and the sum of both.
#include <algorithm>

#include "import/statements/statement_columns.h"
#include "import/statements/statements.h"
#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::import {

namespace {

namespace cols = statement_columns;

// The col argument is the column's one-based number in its column set, the numbering that the
// heading groups use too: in tariff_pass, column 3 is the third column of ambulance_calls, the
// sum. The index is not checked, so a number must belong to the set the row was made for.
void put(std::vector<double>& v, int col, double amount) { add_money(v[static_cast<std::size_t>(col)], amount); }

// The call volumes of rows by crew.
void volume_row(std::vector<double>& v, const StatementRow& r, bool evacuation) {
  const double calls = r.visit;
  put(v, 2, calls);
  // The evacuation set has its own numbering: 3 and 4 are the crews and 5 the earlier months,
  // while in the other set 5 is a crew and 10 the earlier months.
  if (evacuation) {
    put(v, r.sp_spec == 7 ? 3 : 4, calls);
    if (r.earlier()) put(v, 5, calls);
    return;
  }
  // CP866 holds a letter in one byte, so one byte of kval is its whole first letter. This test
  // goes before sp_spec: a row with this letter and sp_spec 1 counts in column 4, not 3. An empty
  // kval falls through to the sp_spec tests.
  if (r.kval.substr(0, 1) == std::string("Ф"_cp)) {
    put(v, 4, calls);
  } else if (r.sp_spec == 1 || r.sp_spec == 3 || r.sp_spec == 10) {
    put(v, 3, calls);
  } else {
    // Columns 6 to 9 break column 5 down, so 3, 4 and 5 alone add up to column 2. Three calls with
    // sp_spec 6 put 3 into columns 2, 5 and 7; a code such as 4 shows in 2 and 5 only.
    put(v, 5, calls);
    if (r.sp_spec == 2) put(v, 6, calls);
    if (r.sp_spec == 6) put(v, 7, calls);
    if (r.sp_spec == 5) put(v, 8, calls);
    if (r.sp_spec == 9) put(v, 9, calls);
  }
  if (r.earlier()) put(v, 10, calls);
}

Status volumes(StatementDocument& doc, const std::vector<const StatementRow*>& rows, bool evacuation,
               const StatementInput& in) {
  const reports::ColumnSet& set = evacuation ? cols::evacuation_volumes() : cols::ambulance_volumes();
  InsurerRows table(static_cast<int>(set.columns.size()));
  for (const StatementRow* r : rows) volume_row(table.of(*r), *r, evacuation);
  if (table.empty()) return ok_status();
  const std::string title =
      evacuation ? std::string("|В том числе по объемам, оказанным выездными бригадами при проведении мед. эвакуации (консультации)"_cp)
                 : std::string("|В том числе по объемам оказанной скорой медицинской помощи"_cp);
  return doc.add_table(title, set, reports::ColumnConditions{in.period, {}}, table.FILLPRN633(set, in.names));
}

Status per_capita_pass(StatementDocument& doc, const std::vector<const StatementRow*>& rows, bool thrombolysis,
                       const StatementInput& in, std::vector<TotalEntry>& totals) {
  // An absent tariff callback counts as a zero rate. Either one leaves out the whole section, the
  // call volumes at its end included, and the return is what lets the next line call the callback
  // unchecked.
  const double rate = in.per_capita_tariff ? in.per_capita_tariff(1) : 0;
  if (rate == 0) return ok_status();
  const double indicative = in.per_capita_tariff(10);
  std::vector<PerCapitaCount> counts = in.per_capita_counts ? in.per_capita_counts(1) : std::vector<PerCapitaCount>{};
  std::vector<reports::Row> out;
  for (const PerCapitaCount& p : counts) {
    reports::Row row(7, xbase::Value());
    // Each amount is rounded before it is added, so the row's total agrees with the figures
    // printed beside it: 1000.5 people at 12.34 give 12346.17, an indicative rate of 1.5 gives
    // 1500.75, and the total is 13846.92.
    const double amount = xbase::fround(p.count * rate, 2);
    double total = amount;
    row[0] = xbase::Value(p.name);
    row[1] = xbase::Value(p.count);
    row[2] = xbase::Value(rate);
    row[3] = xbase::Value(amount);
    if (indicative != 0) {
      const double extra = xbase::fround(p.count * indicative, 2);
      row[4] = xbase::Value(indicative);
      row[5] = xbase::Value(extra);
      add_money(total, extra);
    }
    row[6] = xbase::Value(total);
    out.push_back(std::move(row));
    // Per-capita sums join the common total only beside thrombolysis calls; otherwise the total is
    // made of the tariff-paid rows alone.
    if (thrombolysis) totals.push_back({p.name, total, 0, p.insurer, false});
  }
  // A copy, because the set behind the accessor is shared by every statement and the decimals
  // below depend on the period. That comparison is of text, so "202212" gives 0 decimals and
  // "202301" gives 1.
  reports::ColumnSet set = cols::ambulance_per_capita();
  set.columns[1].decimals = in.period >= "2023" ? 1 : 0;
  LORGIS_TRY(doc.add_table("|Раздел I|По подушевому финансированию"_cp, set, reports::ColumnConditions{in.period, {}},
                           std::move(out)));
  return volumes(doc, rows, false, in);
}

Status tariff_pass(StatementDocument& doc, const std::vector<const StatementRow*>& rows, bool evacuation,
                   const StatementInput& in, std::vector<TotalEntry>& totals) {
  const reports::ColumnSet& set = cols::ambulance_calls();
  // Must equal the number of columns in ambulance_calls, since the row vectors are sized from it.
  InsurerRows table(5);
  for (const StatementRow* r : rows) {
    // Rows without calls stay out of both the table and the common total, even if they carry a
    // sum; volumes() below still receives the full list.
    if (r->visit == 0) continue;
    std::vector<double>& v = table.of(*r);
    put(v, 2, r->visit);
    put(v, 3, r->sum_k);
    if (r->earlier()) {
      put(v, 4, r->visit);
      put(v, 5, r->sum_k);
    }
    add_to_total(totals, *r, in.names);
  }
  const std::string title =
      std::string("|Раздел II"_cp) +
      (evacuation ? std::string("|По тарифам за вызов выездной бригады при проведении мед. эвакуации (консультации)"_cp)
                  : std::string("|По тарифам за вызов бригады скорой медицинской помощи"_cp));
  if (!table.empty())
    LORGIS_TRY(doc.add_table(title, set, reports::ColumnConditions{in.period, {}}, table.FILLPRN633(set, in.names)));
  return volumes(doc, rows, evacuation, in);
}

}  // namespace

Status ambulance_tables(StatementDocument& doc, const std::vector<StatementRow>& rows, const StatementInput& in) {
  std::vector<const StatementRow*> per_capita, tariff;
  // A row without a tariff date belongs to per-capita financing. The lists hold pointers into
  // rows, which must stay unchanged until the tables are built.
  for (const StatementRow& r : rows) (r.date_tar.empty() ? per_capita : tariff).push_back(&r);
  bool thrombolysis = false;
  // The first tariff row decides for all of them: its specialty's tag makes the section
  // thrombolysis, and a missing callback, missing tags or any other tags make it evacuation.
  if (!tariff.empty() && in.names.specialty_tags)
    if (auto tags = in.names.specialty_tags(tariff.front()->nppdoctor))
      thrombolysis = tags->find("{TLT=1}") != std::string::npos;
  std::vector<TotalEntry> totals;
  if (in.statement_class != 1) LORGIS_TRY(per_capita_pass(doc, per_capita, thrombolysis, in, totals));
  if (!tariff.empty()) LORGIS_TRY(tariff_pass(doc, tariff, !thrombolysis, in, totals));
  if (totals.empty()) return ok_status();
  LORGIS_TRY(total_section(doc, std::move(totals), in.period));
  if (thrombolysis && in.statement_class != 1) return volumes(doc, per_capita, false, in);
  return ok_status();
}

}  // namespace lorgis::import
