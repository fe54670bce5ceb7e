// The statement builders IMPPOLSTAC, IMPPCLINIC and IMPSP over the rows of the
// aggregate, with the total section they share.
#include "import/statements/statements.h"

#include <algorithm>

#include "import/statements/statement_columns.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace cols = statement_columns;

// Class 2 means no filter here, so rows whose own OVER_MZ is 2 cannot be asked for separately.
std::vector<StatementRow> rows_of_class(const std::vector<StatementRow>& rows, int statement_class) {
  std::vector<StatementRow> out;
  for (const StatementRow& r : rows)
    if (statement_class == 2 || r.over_mz == statement_class) out.push_back(r);
  return out;
}

void add_to_total(std::vector<TotalEntry>& totals, const StatementRow& r, const StatementNames& names) {
  const std::string key(xbase::alltrim(r.smofin));
  const int fin = financing_insurer_of_key(key);
  const bool unidentified = key == "-1";
  // Both the number and the flag must match, so the "-1" key keeps its own entry whatever number
  // it is turned into.
  auto it = std::find_if(totals.begin(), totals.end(), [&](const TotalEntry& e) {
    return e.insurer == fin && e.unidentified == unidentified;
  });
  if (it == totals.end()) {
    totals.push_back({names.financing_name ? names.financing_name(key) : key, 0, 0, fin, unidentified});
    // push_back may move the entries and invalidate the old iterator, so it is taken afresh.
    it = totals.end() - 1;
  }
  add_money(it->total, r.sum_k);
  // The earlier part is also contained in total; the two are not to be added up.
  if (r.earlier()) add_money(it->earlier, r.sum_k);
}

Status total_section(StatementDocument& doc, std::vector<TotalEntry> totals, const std::string& period) {
  if (totals.empty()) return ok_status();
  std::stable_sort(totals.begin(), totals.end(), [](const TotalEntry& a, const TotalEntry& b) {
    if (a.unidentified != b.unidentified) return a.unidentified;
    return a.name < b.name;
  });
  std::vector<reports::Row> out;
  for (const TotalEntry& e : totals) out.push_back({xbase::Value(e.name), xbase::Value(e.total), xbase::Value(e.earlier)});
  return doc.add_table("|Раздел III (I+II)"_cp, cols::fund_holder_total(), reports::ColumnConditions{period, {}},
                       std::move(out));
}

namespace {

// Reads the rows of the class, lets the builder lay out its tables and
// writes the document; true when the aggregate has rows.
template <typename Tables>
Result<bool> build(storage::WorkArea& ldat, const StatementInput& in, Tables tables) {
  // Reading, layout and writing run in this order, and a failure to read returns before a document
  // exists. The builder sees the rows of the class alone.
  auto rows = read_statement_rows(ldat);
  if (!rows.ok()) return rows.take_error();
  StatementDocument doc(in.header);
  LORGIS_TRY(tables(doc, rows_of_class(*rows, in.statement_class)));
  LORGIS_TRY(doc.write(in.file));
  LORGIS_TRY(ldat.go_top());
  // Asks about the rows before the class filter, so the result is true even if the chosen class
  // has none.
  return !rows->empty();
}

}  // namespace

Result<bool> IMPPOLSTAC(storage::WorkArea& ldat, const StatementInput& in) {
  return build(ldat, in, [&in](StatementDocument& doc, const std::vector<StatementRow>& rows) {
    return in.nvid == 2 ? hospital_tables(doc, rows, in) : polyclinic_tables(doc, rows, in);
  });
}

// Sorts the rows into groups of equal OVER_BASE and purpose, prints a table per group, and gathers
// the register over all groups in the same pass.
Result<bool> IMPPCLINIC(storage::WorkArea& ldat, const StatementInput& in) {
  return build(ldat, in, [&in](StatementDocument& doc, const std::vector<StatementRow>& rows) -> Status {
    std::vector<const StatementRow*> ordered;
    for (const StatementRow& r : rows) ordered.push_back(&r);
    // The grouping loop below ends a group at the first row that differs, so without this sort one
    // purpose would be split over several tables.
    std::stable_sort(ordered.begin(), ordered.end(), [](const StatementRow* a, const StatementRow* b) {
      if (a->over_base != b->over_base) return a->over_base < b->over_base;
      return a->purpose < b->purpose;
    });
    const reports::ColumnSet& set = cols::paraclinic_table();
    reports::ColumnConditions c{in.period, {}};
    auto comment = [&in](const std::string& purpose) {
      return in.names.purpose_comment ? in.names.purpose_comment(10, purpose) : std::string();
    };
    auto caop = [&in](int specialty) {
      auto tags = in.names.specialty_tags ? in.names.specialty_tags(specialty) : std::nullopt;
      return tags && tags->find("{CAOP=1}") != std::string::npos;
    };
    InsurerRows reg(15);
    for (std::size_t i = 0; i < ordered.size();) {
      const std::string purpose = ordered[i]->purpose;
      const int over_base = ordered[i]->over_base;
      InsurerRows table(10);
      // Moves the outer loop's index on. The first row always matches its own group, so each round
      // advances by at least one row.
      for (; i < ordered.size() && ordered[i]->purpose == purpose && ordered[i]->over_base == over_base; ++i) {
        const StatementRow& r = *ordered[i];
        // Skipped before table.of and reg.of are called; a group with nothing but zero sums
        // therefore leaves its table empty and prints no title.
        if (r.sum_k == 0) continue;
        std::vector<double>& v = table.of(r);
        add_money(v[2], r.visit);
        add_money(v[3], r.summa);
        add_money(v[4], r.sum_k);
        std::vector<double>& g = reg.of(r);
        if (r.earlier()) {
          add_money(v[6], r.visit);
          add_money(v[7], r.summa);
          add_money(v[8], r.sum_k);
          add_money(g[13], r.sum_k);
        }
        if (caop(r.nppdoctor)) {
          add_money(v[9], r.visit);
          add_money(v[10], r.sum_k);
          add_money(g[15], r.sum_k);
        }
        const int code = std::atoi(purpose.c_str());
        // Code 22 goes to register column 2 and 31 to column 11. A purpose that is not a number
        // gives 0 from atoi and enters no code column, but still counts in the total in 12.
        if (code >= 22 && code <= 31) add_money(g[static_cast<std::size_t>(code - 20)], r.sum_k);
        add_money(g[12], r.sum_k);
        // Columns 13, 14 and 15 are parts of the total in 12 and may overlap, as one row can meet
        // several of these conditions.
        if (over_base != 0) add_money(g[14], r.sum_k);
      }
      const std::string title = std::string("|Расчетная ведомость по паракл.услугам '"_cp) +
                                std::string(xbase::alltrim(comment(purpose))) + "'" +
                                (over_base != 0 ? std::string(" сверх БП ОМС"_cp) : std::string());
      if (!table.empty()) LORGIS_TRY(doc.add_table(title, set, c, table.FILLPRN633(set, in.names)));
    }
    if (reg.empty()) return ok_status();
    reports::ColumnSet rset = cols::paraclinic_register();
    // Captions count from 0 and amounts from 1: code 22 has its caption at index 1 and its amount
    // in column 2. Both offsets must change together.
    for (int p = 22; p <= 31; ++p)
      rset.columns[static_cast<std::size_t>(p - 21)].caption =
          reports::always(std::string(xbase::alltrim(comment(std::to_string(p)))));
    return doc.add_table("|Реестр счетов по оплате мед.услуг в параклинике"_cp, rset, c, reg.FILLPRN633(rset, in.names));
  });
}

Result<bool> IMPSP(storage::WorkArea& ldat, const StatementInput& in) {
  return build(ldat, in, [&in](StatementDocument& doc, const std::vector<StatementRow>& rows) {
    return ambulance_tables(doc, rows, in);
  });
}

}  // namespace lorgis::import
