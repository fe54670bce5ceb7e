// The case end and the case window that the dates in a record's fragments are
// checked against.
#include "import/kit/case_window.h"

namespace lorgis::import {

namespace {
bool visit_place(const CheckArgs& a) { return a.loop.place == 1 || a.loop.place == 2; }
}  // namespace

xbase::Date fragment_case_end(const CheckArgs& a, std::string_view from) {
  const bool visit = visit_place(a) && a.report_period() < "202308" && (from.empty() || a.loop.period >= from);
  return a.rec.date(visit ? "VISIT_DATE"_f : "DATE_END"_f);
}

bool within_case(const CheckArgs& a, xbase::Date d) {
  if (visit_place(a) && a.loop.period >= "202205")
    return d == a.rec.date(a.report_period() >= "202308" ? "DATE_END"_f : "VISIT_DATE"_f);
  return a.rec.date("DATE_BEG"_f) <= d && d <= a.rec.date("DATE_END"_f);
}

}  // namespace lorgis::import
