// The high-tech care ticket of a hospital record: its date, the planned
// admission and its number. Only high-tech records of hospital files carry
// one; anywhere else a filled field is an error.
#include <cctype>
#include <string>

#include "import/checks/hospital/hospital_fields.h"

namespace lorgis::import {

namespace {

using S = std::string;

// When this holds, the checks below demand a filled field and test its value; otherwise their only
// finding is for a filled one.
bool ticket_record(const CheckArgs& a) { return a.ctx.run.NVID == 2 && a.ctx.record.LHMP; }

// "??.????.?????.???" with digits in place of every "?".
bool ticket_shape(std::string_view v) {
  // Dots belong at indexes 2, 7 and 13 of 17 characters; the equal-size test comes first so that
  // indexing kShape by i stays in range.
  constexpr std::string_view kShape = "??.????.?????.???";
  if (v.size() != kShape.size()) return false;
  // The cast is needed because std::isdigit is undefined for negative values, which a plain char
  // above 127 can be.
  for (std::size_t i = 0; i < v.size(); ++i)
    if (kShape[i] == '.' ? v[i] != '.' : !std::isdigit(static_cast<unsigned char>(v[i]))) return false;
  return true;
}

S without_dots(std::string_view v) {
  S out;
  for (char c : v)
    if (c != '.') out += c;
  return out;
}

}  // namespace

Status PCHTAL_D(CheckArgs& a) {
  const xbase::Date tal = a.rec.date("TAL_D"_f), beg = a.rec.date("DATE_BEG"_f);
  if (!ticket_record(a)) {
    if (!tal.empty()) report(a, Finding::error(1018, "(Tal_D=" + dmy(tal) + ")"));
    return {};
  }
  const S d = "(Tal_D=" + dmy(tal) + ", Date_Beg=" + dmy(beg) + ")";
  const xbase::Date end = a.rec.date("DATE_END"_f), born = a.rec.date("DATE"_f);
  // One finding at most, the first that applies. An empty date skips its comparison, and equal
  // dates pass: a ticket dated on the day of admission gives no 1588.
  if (tal.empty())
    report(a, Finding::error(1017, d));
  else if (a.rec.n("FOR_POM"_f) == 3 && !beg.empty() && tal > beg)
    report(a, Finding::error(1588, d));
  else if (!end.empty() && tal > end)
    report(a, Finding::error(1600, d));
  else if (!born.empty() && tal < born)
    report(a, Finding::error(1570, d));
  return {};
}

Status PCHTAL_P(CheckArgs& a) {
  const xbase::Date plan = a.rec.date("TAL_P"_f), tal = a.rec.date("TAL_D"_f);
  // A lambda, so the text is built only when a finding is reported.
  auto d = [&] { return "(Tal_P=" + dmy(plan) + ", Tal_D=" + dmy(tal) + ")"; };
  if (!ticket_record(a)) {
    if (!plan.empty()) report(a, Finding::error(1021, d()));
    return {};
  }
  // A plan on the ticket's own date passes; only an earlier one is 1022.
  if (plan.empty())
    report(a, Finding::error(1020, d()));
  else if (!tal.empty() && plan < tal)
    report(a, Finding::error(1022, d()));
  return {};
}

Status PCHTAL_NUM(CheckArgs& a) {
  const S v = a.rec.trim("TAL_NUM"_f);
  auto d = [&] { return "(Tal_Num=" + a.rec.text("TAL_NUM"_f) + ")"; };
  if (!ticket_record(a)) {
    if (!v.empty()) report(a, Finding::error(1215, d()));
    return {};
  }
  // The shape goes first. The all-zero number satisfies it, so from loop period "202405" it needs
  // its own comparison, which reports the same code with the dots left out.
  if (v.empty())
    report(a, Finding::error(1214, d()));
  else if (!ticket_shape(v))
    report(a, Finding::error(1571, d()));
  else if (a.loop.period >= "202405" && v == "00.0000.00000.000")
    report(a, Finding::error(1571, "(Tal_Num=" + without_dots(v) + ")"));
  return {};
}

}  // namespace lorgis::import
