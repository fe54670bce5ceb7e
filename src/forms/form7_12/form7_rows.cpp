// Form 7: the orders, row layouts and columns of the register.
#include <algorithm>
#include <tuple>

#include "forms/form7_12/form7.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::forms {

using xbase::Value;

namespace {

// Sort form of a name: upper case makes the order ignore case, and the fixed width gives all names
// equal length.
std::string key(const std::string& s, int width) { return xbase::upper(xbase::padr(s, width)); }

// The key function returns a tuple, compared member by member from the left. It is rebuilt for
// each comparison, and entries with equal keys keep their order.
template <typename Key>
void sort_texts(std::vector<ContractText>& texts, Key k) {
  std::stable_sort(texts.begin(), texts.end(),
                   [&](const ContractText& a, const ContractText& b) { return k(a) < k(b); });
}

// The widths the register declares for its columns, after the name.
std::vector<int> cell_widths(const ContractWidths& w) { return {w.name, w.insurer, 7, 9, 4, 3, 4, 3}; }

// The text centred in a column filled with `fill`, the fill character
// leading it; never cut.
std::string heading(const std::string& text, int width, char fill) {
  // With width 10 and '=', the text "ABC" becomes "=ABC" and then "====ABC===".
  std::string s = std::string(1, fill) + text;
  // The width is raised to the length of the text where needed, so that centring has nothing to
  // cut: a text of 34 in a column of 30 gives 35 characters.
  return xbase::padc(s, std::max<std::int64_t>(width, static_cast<std::int64_t>(s.size())), fill);
}

// Eight cells, the name and the seven after it; cell_widths, contract_row and contract_columns
// must keep the same count.
reports::Row empty_row() { return reports::Row(8, Value(std::string())); }

// A heading row: the text in column 1, the other columns filled (or empty
// when `fill_others` is off).
reports::Row heading_row(const std::string& text, const ContractWidths& w, char fill, bool fill_others) {
  const std::vector<int> widths = cell_widths(w);
  reports::Row row{Value(heading(text, w.name, fill))};
  // Starts at 1 because cell 0 already holds the centred text.
  for (std::size_t i = 1; i < widths.size(); ++i)
    row.push_back(Value(fill_others ? xbase::replicate(std::string(1, fill), widths[i]) : std::string()));
  return row;
}

// The seven cells after the name.
reports::Row contract_row(std::string name, const ContractText& t) {
  // The cells follow the column order of contract_columns; moving one here means moving its column
  // there.
  return {Value(std::move(name)), Value(t.smo_name),  Value(t.kind),     Value(t.population),
          Value(t.year_beg),      Value(t.month_beg), Value(t.year_end), Value(t.month_end)};
}

}  // namespace

// FILLPRN71 opens headings where territory or МО changes, so these two lead the key. Begin and
// population are compared as numbers. The end date is not part of the key.
void sort_by_mo(std::vector<ContractText>& texts) {
  sort_texts(texts, [](const ContractText& t) {
    return std::make_tuple(key(t.territory, 50), key(t.mo_name, 50), key(t.smofin_name, 30), t.entry.year_beg,
                           t.entry.month_beg, t.entry.pop);
  });
}

// The financing insurer leads, then the territory, as FILLPRN72 nests its headings.
void sort_by_insurer(std::vector<ContractText>& texts) {
  sort_texts(texts, [](const ContractText& t) {
    return std::make_tuple(key(t.smofin_name, 30), key(t.territory, 50), key(t.mo_name, 50), t.entry.year_beg,
                           t.entry.month_beg, t.entry.pop);
  });
}

// Territory and МО are left out, because these contracts are valid for every МО and have no such
// headings.
void sort_common_contracts(std::vector<ContractText>& texts) {
  sort_texts(texts, [](const ContractText& t) {
    return std::make_tuple(key(t.smofin_name, 50), key(t.smo_name, 30), t.entry.year_beg, t.entry.month_beg,
                           t.entry.pop);
  });
}

// Headings depend only on the entry before, so `texts` must come from sort_by_mo; in another order
// the same МО would be headed again.
std::vector<reports::Row> FILLPRN71(const std::vector<ContractText>& texts, const ContractWidths& w,
                                    bool whole_list) {
  std::vector<reports::Row> rows;
  const ContractText* prev = nullptr;
  for (const ContractText& t : texts) {
    // Territories are compared by name. The blank row before the heading is dropped at the top of
    // the register.
    if (whole_list && (prev == nullptr || prev->territory != t.territory)) {
      if (prev != nullptr) rows.push_back(empty_row());
      rows.push_back(heading_row(t.territory, w, '=', true));
      rows.push_back(empty_row());
    }
    // After a territory heading other than the first, this adds a second blank row; under the
    // first heading there is only one.
    if (prev == nullptr || prev->entry.mo != t.entry.mo) {
      if (prev != nullptr) rows.push_back(empty_row());
      reports::Row name = empty_row();
      name[0] = Value(t.mo_name);
      rows.push_back(std::move(name));
      rows.push_back(empty_row());
    }
    // The two blanks indent the contract under the name of its МО.
    rows.push_back(contract_row("  " + t.smofin_name, t));
    prev = &t;
  }
  return rows;
}

// Expects the order of sort_by_insurer. The insurer is the outer level and the territory the inner
// one, which appears only for the whole list.
std::vector<reports::Row> FILLPRN72(const std::vector<ContractText>& texts, const ContractWidths& w,
                                    bool whole_list) {
  std::vector<reports::Row> rows;
  const ContractText* prev = nullptr;
  for (const ContractText& t : texts) {
    const bool new_insurer = prev == nullptr || prev->entry.smofin != t.entry.smofin;
    if (new_insurer) {
      if (prev != nullptr) rows.push_back(empty_row());
      rows.push_back(heading_row(t.smofin_name, w, '-', true));
      rows.push_back(empty_row());
    }
    // A new insurer starts its territories again, even if the territory has not changed.
    // `new_insurer` is tested first because it is true when `prev` is null.
    if (whole_list && (new_insurer || prev->territory != t.territory)) {
      // The insurer heading has already left a blank row, so one is added only between territories
      // of the same insurer.
      if (!new_insurer) rows.push_back(empty_row());
      // The other columns stay empty here, which sets this inner heading apart from the insurer's
      // filled row.
      rows.push_back(heading_row(t.territory, w, '=', false));
      rows.push_back(empty_row());
    }
    rows.push_back(contract_row(t.mo_name, t));
    prev = &t;
  }
  return rows;
}

// No headings are opened, so the order of the input affects only the sequence of rows.
std::vector<reports::Row> common_contract_rows(const std::vector<ContractText>& texts) {
  std::vector<reports::Row> rows;
  for (const ContractText& t : texts) rows.push_back(contract_row(t.smofin_name, t));
  return rows;
}

reports::ColumnSet contract_columns(const std::string& first, const ContractWidths& w) {
  auto text_column = [](std::string caption, int width) {
    reports::ColumnDef c;
    c.caption = reports::always(std::move(caption));
    c.width = width;
    c.fixed = true;
    c.total = false;
    c.show_zero = false;
    return c;
  };
  reports::ColumnSet set;
  // Column numbers count from 1: the begin spans year and month in 5 and 6, the end those in 7 and
  // 8.
  set.top = {{reports::always(std::string("Начало финанс."_cp)), 5, 6, {}},
             {reports::always(std::string("Оконч. финанс."_cp)), 7, 8, {}}};
  // The widths repeat those of cell_widths, which sizes the filled heading rows; a width changed
  // in one place only would leave the fill shorter or longer than its column.
  set.columns = {text_column(first, w.name),
                 text_column(std::string("СМП "_cp), w.insurer),
                 text_column(std::string("Договор|по"_cp), 7),
                 text_column(std::string("Население"_cp), 9),
                 text_column(std::string("Год"_cp), 4),
                 text_column(std::string("Мес"_cp), 3),
                 text_column(std::string("Год"_cp), 4),
                 text_column(std::string("Мес"_cp), 3)};
  return set;
}

}  // namespace lorgis::forms
