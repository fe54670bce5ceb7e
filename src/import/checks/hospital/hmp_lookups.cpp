// High-tech care: the diagnosis of the patient model (SEEKHMP_MKB), the
// method by specialty and hospital kind (SEEKHMP_SPC), and the lines of the
// record header that describe the care (FERRHMP).
#include <algorithm>

#include "app/lookup_guard.h"
#include "import/checks/tariffs/tariff_checks.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// The month-keyed row of the key and whether it holds on the case end; the
// near-miss detail when the row found has the key but another window.
struct MonthLookup {
  bool valid = false;
  std::string near_miss;
};

MonthLookup look_up(const DatedCopy& table, const std::string& key, std::string_view period, xbase::Date end) {
  MonthLookup l;
  RowRef row = table.seek_month(key, period);
  if (!row) return l;
  const xbase::Date b = table.begin(row), e = table.end(row);
  l.valid = !b.empty() && b <= end && (e.empty() || end <= e);
  if (!l.valid) {
    l.near_miss = std::string("(д/нач.действия "_cp) + dmy(b);
    if (!e.empty()) l.near_miss += std::string(", д/оконч.действия "_cp) + dmy(e);
    l.near_miss += ")";
  }
  return l;
}

// The first V019 row of the method and kind valid on the date: a binary
// search of the copy in key order, then a walk over the rows of that key.
RowRef method_row(const TableCopy& v019, int method, std::string_view kind, xbase::Date date) {
  const std::string key = xbase::str(method, 4, 0) + xbase::padr(kind, 12);
  std::size_t lo = 0, hi = v019.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (v019.key(mid).compare(0, key.size(), key) < 0) lo = mid + 1;
    else hi = mid;
  }
  for (std::size_t i = lo; i < v019.size() && v019.key(i).compare(0, key.size(), key) == 0; ++i) {
    RowRef r = v019.row(i);
    const xbase::Date b = r.date("DATEBEG"), e = r.date("DATEEND");
    if ((b.empty() || b <= date) && (e.empty() || date <= e)) return r;
  }
  return RowRef();
}

// The name of the first classifier row of the key, "" when the
// classifier is not open or has no such row.
std::string classifier_name(CheckArgs& a, std::string_view alias, const std::string& key, std::string_view field) {
  auto ws = a.ref.classifier(alias);
  if (!ws) return {};
  storage::WorkArea* area = (*ws)->find(alias);
  if (area == nullptr) return {};
  app::PositionGuard keep(*area);
  auto name = [&]() -> Result<std::string> {
    LORGIS_TRY(area->seek_key(key));
    if (!area->found()) return std::string();
    auto v = area->get(field);
    if (!v) return v.take_error();
    return v->is_string() ? std::string(xbase::alltrim(v->str())) : std::string();
  }();
  return name ? *name : std::string();
}

}  // namespace

void SEEKHMP_MKB(CheckArgs& a, std::string_view period) {
  const RowRef hmp = a.ref.HMP.find(xbase::str(a.rec.num("HMP_ID"_f), 4, 0));
  const std::string key = xbase::str(hmp.num("MODEL_HMP"), 5, 0) + xbase::padr(a.rec.raw_view("COD_MKB"_f), 7);
  const MonthLookup l = look_up(a.ref.HMP_MKB, key, period, a.ctx.record.DDATE_END);
  if (!l.valid) report(a, Finding::error(548, l.near_miss));
}

void SEEKHMP_SPC(CheckArgs& a, std::string_view period, int stac_id) {
  if (a.loop.place == 14) return;
  const std::string key =
      xbase::str(a.rec.num("HMP_ID"_f), 4, 0) + xbase::str(a.loop.cod_spec, 4, 0) + xbase::str(stac_id, 2, 0);
  const MonthLookup l = look_up(a.ref.HMP_SPC, key, period, a.ctx.record.DDATE_END);
  if (!l.valid) report(a, Finding::error(a.report_period() < "202401" ? 549 : 2033, l.near_miss));
}

std::string FERRHMP(CheckArgs& a) {
  const std::string& cr = a.ctx.run.CREDSTR;
  const xbase::Date end = a.ctx.record.DDATE_END;
  std::string t = cr + std::string("Код тарифа по оплате ВМП "_cp) + num_trim(a.rec.num("HMP_ID"_f));
  const std::string kind = a.rec.trim("VID_HMP"_f);
  if (!kind.empty()) {
    const std::string name = classifier_name(a, "V018", xbase::padr(kind, 12), "HVIDNAME");
    if (!name.empty()) t += cr + std::string("Вид    ВМП "_cp) + xbase::padl(kind, 5) + " " + name;
  }
  const RowRef hmp = a.ref.HMP.find(xbase::str(a.rec.num("HMP_ID"_f), 4, 0));
  if (hmp) {
    const int model = hmp.n("MODEL_HMP");
    const std::string name = classifier_name(a, "V022", xbase::str(model, 5, 0), "MPACNAME");
    if (!name.empty()) t += cr + std::string("Модель ВМП "_cp) + xbase::str(model, 5, 0) + " " + name;
  }
  const int method = a.rec.n("METOD_HMP"_f);
  t += cr + std::string("Метод  ВМП "_cp) + xbase::str(method, 5, 0);
  if (RowRef m = method_row(a.ref.V019, method, kind, end)) t += " " + m.text("HMNAME");
  return t;
}

}  // namespace lorgis::import
