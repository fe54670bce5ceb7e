// The dated error dictionary ERR_NAT held in memory for one import.
//
// The table is ordered on STR(NPP,4) + DTOS(DATE_BEG). A code is looked up
// the way a soft seek on that order finds it: the sought key is the code
// in four characters followed by a date text (the report period "YYYYMM"
// or a case end "YYYYMMDD"); when no key begins with it, the row before
// the landing place is taken. That row serves when it is of the code and
// valid on the day tested. So a row beginning inside the report month is
// the one tested for that month, and serves only if it begins on the 1st.
#include <algorithm>

#include "import/error_list.h"
#include "import/core/import_context.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

std::string code4(int code) { return xbase::str(static_cast<double>(code), 4); }

Result<ErrNatRow> read_row(storage::DbfTable& t) {
  ErrNatRow r;
  auto npp = t.get("NPP");
  if (!npp.ok()) return npp.take_error();
  auto name = t.get("NAME");
  if (!name.ok()) return name.take_error();
  auto mek = t.get("MEK_ID");
  if (!mek.ok()) return mek.take_error();
  auto beg = t.get("DATE_BEG");
  if (!beg.ok()) return beg.take_error();
  auto end = t.get("DATE_END");
  if (!end.ok()) return end.take_error();
  r.npp = static_cast<int>(npp->num());
  r.name = std::string(xbase::rtrim(name->str()));
  r.mek_id = static_cast<int>(mek->num());
  r.date_beg = beg->date();
  r.date_end = end->date();
  return r;
}

}  // namespace

std::string unknown_code_text(int code) { return std::string("Код ошибки "_cp) + code4(code); }

ErrNatDictionary::ErrNatDictionary(std::vector<ErrNatRow> rows) {
  rows_.reserve(rows.size());
  for (auto& r : rows) rows_.push_back({code4(r.npp) + xbase::dtos(r.date_beg), std::move(r)});
  std::stable_sort(rows_.begin(), rows_.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
}

Result<ErrNatDictionary> ErrNatDictionary::load(storage::DbfTable& t) {
  auto count = t.record_count();
  if (!count.ok()) return count.take_error();
  std::vector<ErrNatRow> rows;
  rows.reserve(*count);
  for (std::uint32_t n = 1; n <= *count; ++n) {
    LORGIS_TRY(t.go_to(n));
    if (t.deleted()) continue;
    auto r = read_row(t);
    if (!r.ok()) return r.take_error();
    rows.push_back(std::move(*r));
  }
  return ErrNatDictionary(std::move(rows));
}

Result<ErrNatDictionary> ErrNatDictionary::load(const std::string& path) {
  auto t = storage::DbfTable::open(path, storage::ShareMode::kReadOnly);
  if (!t.ok()) return t.take_error();
  auto d = load(**t);
  (void)(*t)->close();
  return d;
}

Status load_error_dictionary(ImportContext& ctx, storage::Workspace& ws) {
  storage::WorkArea* area = ws.find("ERR_NAT");
  if (!area) {
    ctx.run.ERR_NAT = ErrNatDictionary();
    return ok_status();
  }
  auto d = ErrNatDictionary::load(area->table());
  if (!d.ok()) return d.take_error();
  ctx.run.ERR_NAT = std::move(*d);
  return area->go_top();
}

ErrorText ErrNatDictionary::lookup(int code, std::string_view key_date, xbase::Date day) const {
  ErrorText out;
  const std::string sought = code4(code) + std::string(key_date);
  auto it = std::lower_bound(rows_.begin(), rows_.end(), sought,
                             [](const Keyed& k, const std::string& s) { return k.key < s; });
  if (it == rows_.end() || it->key.compare(0, sought.size(), sought) != 0) {
    if (it == rows_.begin()) return out;  // stepped back past the first row
    --it;
  }
  const ErrNatRow& r = it->row;
  if (r.npp != code || r.date_beg > day || (!r.date_end.empty() && day > r.date_end)) return out;
  out.found = true;
  out.mek_id = r.mek_id;
  out.text = r.name;
  return out;
}

ErrorText ErrNatDictionary::text_of(int code, std::string_view cyearmonth, int pr_nov,
                                    xbase::Date ddate_end) const {
  return text_of(code, cyearmonth, pr_nov, [ddate_end] { return ddate_end; });
}

ErrorText ErrNatDictionary::text_of(int code, std::string_view cyearmonth, int pr_nov,
                                    const std::function<xbase::Date()>& ddate_end) const {
  xbase::Date first = xbase::stod(std::string(cyearmonth) + "01");
  ErrorText t = lookup(code, cyearmonth, first);
  if (!t.found && pr_nov != 0) {
    const xbase::Date end = ddate_end();
    t = lookup(code, xbase::dtos(end), end);
  }
  if (!t.found) t.text = unknown_code_text(code);
  return t;
}

}  // namespace lorgis::import
