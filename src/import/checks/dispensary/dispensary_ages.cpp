// The patient's age against the age periods of the examination
// (PCHAGEDISP) and the examination's specialty against the plan of its
// dispensary type (PCHDISPSPC).
#include <algorithm>
#include <cmath>
#include <string>

#include "app/dated_lookup.h"
#include "app/packed_text_numbers.h"
#include "import/checks/dispensary/dispensary_attributes.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;

bool by_birth_year(int t) { return t == 1 || t == 3 || t >= 8; }

S plan_key(int type, int specialty) { return xbase::str(type, 2, 0) + xbase::str(specialty, 4, 0); }

// The first row of type 4 and the specialty whose age period holds
// AGE_DISP and which is valid on the case end; null when there is none.
RowRef type4_row(const CheckArgs& a, double age_disp) {
  const DatedCopy& plan = a.ref.DISPSPC;
  const TableCopy& rows = plan.rows();
  const S key = plan_key(4, a.loop.cod_spec);
  std::size_t lo = 0, hi = rows.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (rows.key(mid).compare(0, key.size(), key) < 0) lo = mid + 1;
    else hi = mid;
  }
  // Hundredths as integers, as the plan's periods are written.
  const long age = std::lround(age_disp * 100);
  for (std::size_t i = lo; i < rows.size() && rows.key(i).compare(0, key.size(), key) == 0; ++i) {
    RowRef r = rows.row(i);
    if (std::lround(r.num("AGE_BEGIN") * 100) <= age && age <= std::lround(r.num("AGE_END") * 100) &&
        app::in_window(plan.begin(r), plan.end(r), a.ctx.record.DDATE_END, app::Window::kDay))
      return r;
  }
  return RowRef();
}

// Error 479 of a type 4 examination: the age in years and months must lie
// in the range of its plan row.
void check_type4(CheckArgs& a) {
  const double age_disp = a.rec.num("AGE_DISP"_f);
  const double age = app::FCALAGEYM(a.rec.date("DATE"_f), a.ctx.record.DDATE_END0, age_disp);
  const RowRef row = type4_row(a, age_disp);
  const long ym = std::lround(age * 100);
  if (row && std::lround(row.num("AGE_1") * 100) <= ym && ym <= std::lround(row.num("AGE_2") * 100)) return;
  report(a, Finding::error(479, S(": ребенку в возрасте "_cp) + xbase::str(age, 5, 2) +
                                    S(" был проведен проф.мед.осмотр, предусмотренный в возрастном периоде "_cp) +
                                    xbase::str(age_disp, 5, 2)));
}

}  // namespace

Status PCHAGEDISP(CheckArgs& a, int kind, std::string_view period) {
  const auto& periods = a.ctx.record.AAGEDISP;
  if (periods.empty()) return ok_status();
  const int t = a.loop.disp_typ;
  const xbase::Date birth = a.rec.date("DATE"_f);
  const xbase::Date end0 = a.ctx.record.DDATE_END0;
  const int by_year = end0.year() - birth.year();
  const int full = app::FCALAGE(birth, end0);
  const double age = t == 4 ? a.rec.num("AGE_DISP"_f) : by_birth_year(t) ? by_year : full;
  const S shown = S("(возраст "_cp) + app::FAGE2STR(static_cast<int>(age)) + ")";
  if (t != 4 && std::none_of(periods.begin(), periods.end(),
                             [&](const app::RangeItem& r) { return r.from <= age && age <= r.to; })) {
    report(a, Finding::error(kind == 2 ? 571 : 413, shown));
    return ok_status();
  }
  if (t == 1 && age < 40 && (static_cast<int>(age) - 21) % 3 != 0) {
    report(a, Finding::error(1425, shown));
  } else if (by_birth_year(t) && by_year == 18 && app::FCALAGE(birth, a.rec.date("DATE_POST"_f)) != 18) {
    report(a, Finding::error(1426, shown));
  } else if (t == 4) {
    if (!a.ctx.record.DDATE_END->empty()) check_type4(a);
  } else if (period < "202205" && (t == 2 || t == 7) && full == 17 && by_year > 17) {
    report(a, Finding::error(1597, shown));
  }
  return ok_status();
}

Status PCHDISPSPC(CheckArgs& a, std::string_view period) {
  const ImportRecord& r = a.ctx.record;
  if (a.loop.disp_typ == 0 || r.DDATE_END->empty()) return ok_status();
  const int specialty = a.rec.n("DISP_SPEC"_f);
  const RowRef row = a.ref.DISPSPC.seek_month(plan_key(a.loop.disp_typ, specialty), period);
  if (row && app::in_window(a.ref.DISPSPC.begin(row), a.ref.DISPSPC.end(row), r.DDATE_END, app::Window::kDay))
    return ok_status();
  report(a, Finding::error(656, "(Disp_Typ=" + std::to_string(a.loop.disp_typ) + ", Disp_Spec=" +
                                    std::to_string(specialty) + ")"));
  return ok_status();
}

}  // namespace lorgis::import
