// Newborn weights: the weight of a newborn patient of a 24-hour hospital
// (VNOV_D) and the weights of the newborns of a delivery (VNOV_M).
#include <algorithm>
#include <cctype>
#include <string>

#include "app/packed_text.h"
#include "app/packed_text_numbers.h"
#include "import/checks/hospital/hospital_fields.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;

bool under_one_year(const CheckArgs& a) {
  const xbase::Date born = a.rec.date("DATE"_f), post = a.rec.date("DATE_POST"_f);
  // A missing date counts as not under one year, so a weight entered beside it is reported as out
  // of place.
  return !born.empty() && !post.empty() && app::FCALAGE(born, post) < 1;
}

// The upper bound of the first {WEIGHT=from-to} range of the high-tech
// method; none when the tag has no range.
std::optional<double> weight_upper_bound(std::string_view tags) {
  const S range = app::FVALTAG(tags, "{WEIGHT=", "}");
  const auto items = app::FFILLMAS(range, "N");
  // "{WEIGHT=1000-1500}" gives 1500. A single number without a dash, or a range left open at the
  // top, sets no bound.
  if (items.empty() || range.find('-') == S::npos || items.front().to_text.empty()) return std::nullopt;
  return items.front().to;
}

bool digits(std::string_view s) {
  // all_of is true for an empty text, hence the separate test.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

Status PCHVNOV_D(CheckArgs& a) {
  const double w = a.rec.num("VNOV_D"_f);
  const auto d = [&a] { return "(VNOV_D=" + shown_trimmed(a.rec, "VNOV_D") + ")"; };
  // Outside this case the field must be zero, and a zero ends the check without a finding.
  if (!(a.ctx.run.NVID == 2 && a.loop.usl_ok == 1 && under_one_year(a))) {
    if (w != 0) report(a, Finding::error(518, d()));
    return {};
  }
  const std::string& hmp = a.ctx.record.CPARAM_EXHMP;
  // A missing weight matters only when the high-tech method depends on one.
  if (w == 0) {
    if (has_tag(hmp, "{WEIGHT")) report(a, Finding::error(520, d()));
    return {};
  }
  const auto upper = weight_upper_bound(hmp);
  // One finding at most, in this order: with a method bound of 1500, a weight of 2600 gives 1682
  // and not 1624. Without a bound, weights above 200 and below 2500 pass.
  if (w <= 200)
    report(a, Finding::error(1623, d()));
  else if (upper && w > *upper)
    report(a, Finding::error(1682, d()));
  else if (w >= 2500)
    report(a, Finding::error(1624, d()));
  return {};
}

Status PCHVNOV_M(CheckArgs& a) {
  const S value = a.rec.trim("VNOV_M"_f);
  const bool k_bed = a.hospital_type() && a.loop.detail == 0 && a.rec.text("PURPOSE"_f) == S("К"_cp);
  // A delivery is recognised by the tag or by the specialty code; either is enough.
  const bool delivery = has_tag(a.ctx.record.CPARAM_EX, "{BEREM=1}") || a.loop.cod_spec == 1149;
  if (k_bed && delivery) {
    const auto items = app::FSTR2MAS2(value, 1);
    for (const S& item : items) {
      // The single weight is named only when the list has several, so the user can tell which one
      // is meant.
      const S det = (items.size() > 1 ? " '" + item + "'" : S()) + " VNOV_M='" + value + "'";
      // stod would throw on text without a number, so it runs only on pure digits.
      const double w = digits(item) ? std::stod(item) : 0;
      if (!digits(item))
        report(a, Finding::error(531, det));
      else if (w <= 200)
        report(a, Finding::error(531, S(": значение должен быть более 200 грамм "_cp) + det));
      else if (w >= 2500)
        report(a, Finding::error(531, S(": значение должен быть менее 2500 грамм "_cp) + det));
    }
    return {};
  }
  // Away from a delivery a blank field is correct. A filled one is reported for the wrong kind of
  // bed first, then for a history not marked as newborn.
  if (value.empty()) return {};
  const S d = "(VNOV_M=" + value + ")";
  if (!k_bed)
    report(a, Finding::error(528, d));
  else if (!a.ctx.record.AHISTORY.newborn)
    report(a, Finding::error(1619, d));
  return {};
}

}  // namespace lorgis::import
