// Form 6 rows: their groups, the keys slots are found by, and the sort
// orders of the gathered rows.
#include "forms/form6/form6_rows.h"

#include <algorithm>

#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::forms {

Form6Group form6_group(bool fund_holder_row, int attachment_view) {
  if (fund_holder_row) return {"1", std::string("МО-Фондодержатель"_cp)};
  return {"2", std::string(attachment_view == 2 ? "МО-Исполнители для МО-ФД"_cp : "МО-Исполнитель"_cp)};
}

// A blank sorts below letters, so the number of leading blanks ranks the rows: keys starting " 3"
// first, other financed keys next, "-1" last. The padding keeps a name's length from shifting what
// callers append after it.
std::string key_prefix(const Form6Row& row) {
  const std::string_view key = xbase::alltrim(row.financing_key);
  const std::string lead = key == "-1" ? "" : row.financing_key.rfind(" 3", 0) == 0 ? "  " : " ";
  return lead + xbase::padr(text::upper(row.financing_name), 60);
}

namespace {

// The leading blank puts rows with an insurer ahead of the rows with code 0 inside the same group.
std::string insurer_part(const Form6Row& row) {
  return (row.insurer_code == 0 ? "" : " ") + text::upper(row.insurer);
}

// The key is rebuilt at each comparison and must depend on the row alone. Equal keys keep their
// earlier order.
template <typename Key>
void stable_by(std::vector<Form6Row>& rows, Key key) {
  std::stable_sort(rows.begin(), rows.end(), [&](const Form6Row& a, const Form6Row& b) { return key(a) < key(b); });
}

}  // namespace

// With financing 2 rows are found without regard to their financing key, so the key has no place
// in the order either.
void sort_mo_rows(std::vector<Form6Row>& rows, int vidfin) {
  if (vidfin == 2)
    stable_by(rows, [](const Form6Row& r) { return r.group_code + insurer_part(r); });
  else
    stable_by(rows, [](const Form6Row& r) { return r.group_code + key_prefix(r) + insurer_part(r); });
}

void sort_identification_rows(std::vector<Form6Row>& rows) {
  stable_by(rows, [](const Form6Row& r) { return key_prefix(r) + r.date_lech; });
}

void sort_by_insurer(std::vector<Form6Row>& rows) {
  stable_by(rows, [](const Form6Row& r) {
    // The leading digit outranks the name: code 0 gets "1" and falls behind all the others.
    return std::string(r.insurer_code == 0 ? "1" : "0") + text::upper(r.insurer) + text::upper(r.name);
  });
}

void sort_by_contract(std::vector<Form6Row>& rows) {
  stable_by(rows, [](const Form6Row& r) { return key_prefix(r) + r.group_code + text::upper(r.name); });
}

void sort_by_contract_and_insurer(std::vector<Form6Row>& rows) {
  stable_by(rows, [](const Form6Row& r) { return key_prefix(r) + r.group_code + insurer_part(r); });
}

// Returns the first match as a pointer into `rows`. It is valid until a row is added or the vector
// is sorted.
Form6Row* find_row(std::vector<Form6Row>& rows, const std::string& group_code, int insurer_code,
                   const std::string& financing_key, bool any_key) {
  for (Form6Row& r : rows)
    if (r.group_code == group_code && r.insurer_code == insurer_code && (any_key || r.financing_key == financing_key))
      return &r;
  return nullptr;
}

}  // namespace lorgis::forms
