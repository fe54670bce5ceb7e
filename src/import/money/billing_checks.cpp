// PCHKPG_KSG: the billing group a hospital record states, against the group
// table, its specialty's group and the grouper, with its cost coefficients.
#include "import/money/billing_checks.h"

#include <algorithm>
#include <cmath>

#include "app/packed_text.h"
#include "app/packed_text_numbers.h"
#include "app/reference_lookups.h"
#include "import/stays/grouper.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Checks the billing group and coefficients a hospital record states and reports each mismatch as
// a finding, while failed lookups and writes return as errors. The entry point first sorts out
// records that carry no group, then confirms the stated pair in the group table, and only then
// asks which group the case needs. The steps share the record itself: MYKSG and MYKPG, written on
// the way, decide at the end whether the coefficients are compared, so the group checks must run
// before that comparison.
std::string number_text(const xbase::Value& v) { return app::FNUM2STR(v.is_number() ? v.number() : xbase::Number{}); }
// The stated value with the field's own decimals (a coefficient of five
// decimals must show all of them).
std::string stated(const CheckArgs& a, std::string_view field) {
  // Width and decimals are taken from the shown text: "0.80500" has its point at position 1 and 7
  // characters, so 7 - 1 - 1 = 5 decimals.
  const std::string shown = a.rec.shown(field);
  const std::size_t dot = shown.find('.');
  const std::size_t decimals = dot == std::string::npos ? 0 : shown.size() - dot - 1;
  return app::FNUM2STR(xbase::Number{a.rec.num(field), static_cast<std::int16_t>(shown.size()), static_cast<std::int16_t>(decimals)});
}

// Coefficients are stated with up to 5 decimals.
bool same_coefficient(double a, double b) { return std::llround(a * 100000) == std::llround(b * 100000); }

// Both ends belong to the range: 01.07.2022 and 31.12.2022 count, 30.06.2022 does not.
bool in_2022h2(xbase::Date d) { return d >= xbase::Date::from_ymd(2022, 7, 1) && d <= xbase::Date::from_ymd(2022, 12, 31); }

// A record not paid by billing group carries none.
void no_group(CheckArgs& a, const std::string& d) {
  const ImportRecord& r = a.ctx.record;
  if (a.rec.n("KPG"_f) != 0 || a.rec.n("KSG"_f) != 0) {
    // One code for the pair, by the first condition that holds: a high-tech record with OVER_BASE
    // set gets 552, not 565.
    const int code = r.LHMP ? 552 : a.rec.n("OVER_BASE"_f) != 0 ? 565 : r.LDIALSLUCH ? 1365 : 496;
    report(a, Finding::error(code, d));
  }
  // The case end only selects the codes. KZ and KOEF_UP are tested apart from the group, so one
  // record can get three findings here.
  const bool late_2022 = in_2022h2(r.DDATE_END);
  if (!a.rec.empty("KZ"_f))
    report(a, Finding::error(late_2022 ? 1906 : 1224, "(KZ='" + stated(a, "KZ") + "')"));
  if (!a.rec.empty("KOEF_UP"_f))
    report(a, Finding::error(late_2022 ? 1907 : 1396, "(Koef_Up='" + stated(a, "KOEF_UP") + "')"));
}

// The services of the specialty must list the group's service.
Status dialysis_group(CheckArgs& a, std::string_view group_tags) {
  const ImportRecord& r = a.ctx.record;
  const std::vector<std::string> services =
      app::FSTR2MAS2(app::FVALPARAM(r.CPARAM_EX, "{MEDUS").text);
  const std::string group_service = app::FVALPARAM(group_tags, "{MEDUS").text;
  // Noting the stated group as the found one makes MYKSG equal to KSG, which lets PCHKPG_KSG go on
  // to the coefficients.
  if (std::find(services.begin(), services.end(), group_service) != services.end()) {
    LORGIS_TRY(a.rec.put("MYKSG"_f, xbase::Value(a.rec.n("KSG"_f))));
    return a.rec.put("MYKPG"_f, xbase::Value(a.rec.n("KPG"_f)));
  }
  // No match: the group of each service is looked up only to name the alternatives in the finding.
  // A failed lookup returns before anything is reported.
  std::string groups;
  for (const std::string& s : services) {
    auto id = a.ref.ksg_by_value(app::ksg_usl_ok(a.rec.raw_view("PURPOSE"_f), r.DDATE_END), 99, "{MEDUS", "}",
                                 xbase::Value(s), "C", r.DDATE_END);
    if (!id) return id.take_error();
    auto shown = a.ref.ksg_group(a.rec.raw_view("PURPOSE"_f), 99, *id, r.DDATE_END, 1);
    if (!shown) return shown.take_error();
    if (!groups.empty()) groups += " или "_cp;
    groups += (*shown)->text;
  }
  report(a, Finding::error(1908, std::string("(д.б. КСГ"_cp) + groups + ")"));
  return ok_status();
}

// The group's own coefficients on a record whose group is the right one.
Status group_coefficients(CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  const RowRef mo = a.ref.mo_row();
  auto row = a.ref.ksg_answer(a.rec.raw_view("PURPOSE"_f), a.rec.n("KSG"_f), r.DDATE_END, 0, mo.n("ZATO"), a.ref.mo);
  if (!row) return row.take_error();
  const xbase::Array& g = (*row)->array();
  // The answer is read by position: KZ, KOEF_UP, DZP, then the tags, which may be something other
  // than text and then count as empty.
  const xbase::Value kz = g[0], up = g[1], dzp = g[2];
  const std::string tags = g[3].is_string() ? g[3].str() : std::string();
  if (!same_coefficient(a.rec.num("KZ"_f), kz.num()))
    report(a, Finding::error(1223, "(KZ='" + stated(a, "KZ") + std::string("', д.б. '"_cp) + number_text(kz) + "')"));
  if (!same_coefficient(a.rec.num("KOEF_UP"_f), up.num()))
    report(a, Finding::error(1229, "(Koef_Up='" + stated(a, "KOEF_UP") + std::string("', д.б. '"_cp) +
                                       number_text(up) + "')"));
  // Models 1 to 9 have left in PCHKPG_KSG already; 10 and 11 reach this line but carry no demand
  // on K_ZP.
  if (a.rec.n("MODEL_ID"_f) >= 12 && a.rec.num("K_ZP"_f) != 1)
    report(a, Finding::error(2039, "(K_ZP='" + stated(a, "K_ZP") + std::string("', д.б. '1')"_cp)));
  // DZP comes from the group table and is written even when the coefficients above were reported.
  LORGIS_TRY(a.rec.put("DZP"_f, dzp));
  if (has_tag(tags, "{BED_REAN=1}") && a.rec.n("BED_REAN"_f) <= 0) report(a, Finding::error(1082, "(Bed_Rean=0)"));
  return ok_status();
}

// The group a specialty of in-vitro fertilisation, voice prosthesis or
// geriatrics needs (1656, 824, 1072); true when one of them is reported.
Result<bool> specialty_group(CheckArgs& a, std::string_view group_tags) {
  // False means that no such group is needed or that the stated one fits; the caller then asks the
  // grouper. The first tag found on the specialty decides, so the later ones are not looked at.
  const ImportRecord& r = a.ctx.record;
  const std::string purpose = a.rec.raw("PURPOSE"_f);
  const int usl_ok = app::ksg_usl_ok(purpose, r.DDATE_END);
  const std::string& tags = r.CPARAM_EX;
  if (has_tag(tags, "{EKO=1}") && has_tag(tags, "{IVF=")) {
    const double stage = tag_value(tags, "{IVF");
    const auto ranges = app::FFILLMAS(app::FVALPARAM(group_tags, "{IVF").text, "N");
    // Both ends count: stage 2 fits a range from 2 to 3. One fitting range is enough.
    const bool listed = std::any_of(ranges.begin(), ranges.end(), [&](const auto& g) { return g.from <= stage && stage <= g.to; });
    if (listed) return false;
    // The group that would fit is searched only now, to be named in the finding.
    auto id = a.ref.ksg_by_value(usl_ok, 2, "{IVF", "}", xbase::Value(stage), "N", r.DDATE_END);
    if (!id) return id.take_error();
    auto text = a.ref.ksg_row(purpose, *id, r.DDATE_END, 3);
    if (!text) return text.take_error();
    report(a, Finding::error(1656, "(" + (text->is_string() ? text->str() : std::string()) + ")"));
    return true;
  }
  struct Needed {
    const char* tag;
    int set, code;
  };
  for (const Needed& n : {Needed{"{VOICE=1}", 20, 824}, Needed{"{GERIATR=1}", 38, 1072}}) {
    if (!has_tag(tags, n.tag)) continue;
    if (has_tag(group_tags, n.tag)) return false;
    auto id = a.ref.ksg_by_tag(usl_ok, n.set, n.tag, r.DDATE_END);
    if (!id) return id.take_error();
    auto shown = a.ref.ksg_group(purpose, n.set, *id, r.DDATE_END, 1);
    if (!shown) return shown.take_error();
    report(a, Finding::error(n.code, "(" + (*shown)->text + ")"));
    return true;
  }
  return false;
}

// The group a bed paid by billing group must state: the one its specialty
// needs, else the grouper's; a day-stay group of a short stay of one group
// shares its stay with no other group (859).
Status stated_group(CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  const std::string purpose = a.rec.raw("PURPOSE"_f);
  const int ksg = a.rec.n("KSG"_f);
  auto tags = a.ref.ksg_answer(purpose, ksg, r.DDATE_END, 6);
  if (!tags) return tags.take_error();
  auto special = specialty_group(a, (*tags)->is_string() ? std::string_view((*tags)->str()) : std::string_view());
  if (!special) return special.take_error();
  // The grouper is skipped once a specialty finding stands, so the record does not get 629 as
  // well.
  if (!*special) {
    auto group = FKSG2020(a, a.loop.stac_id);
    if (!group) return group.take_error();
    // A result of -1 raises no finding. MYKPG is read after FKSG2020 has run, since it goes with
    // the group named in the message.
    if (*group != -1 && *group != ksg) {
      auto shown = a.ref.ksg_group(purpose, a.rec.n("MYKPG"_f), *group, r.DDATE_END, 1);
      if (!shown) return shown.take_error();
      report(a, Finding::error(629, ": KSG=" + num_trim(ksg) + std::string(", д.б. "_cp) + (*shown)->text));
    }
  }
  const std::vector<KsgBedRow>& rows = r.AHISTORY.ksg_rows;
  // Only a stay with several group rows and the group ds25.001 goes on. Each row with another KSG
  // gets its own 859, so three such rows give three findings.
  if (rows.size() <= 1 || r.CKSG_NUM2 != "ds25.001") return ok_status();
  for (const KsgBedRow& row : rows) {
    if (row.ksg == ksg) continue;
    auto shown = a.ref.ksg_group(purpose, row.kpg, row.ksg, r.DDATE_END, 1);
    if (!shown) return shown.take_error();
    report(a, Finding::error(859, std::string("на записи # "_cp) + num_trim(row.recno) + " " + row.guid1 +
                                      std::string(" КСГ"_cp) + (*shown)->text));
  }
  return ok_status();
}

}  // namespace

bool billing_group_checked(const CheckArgs& a) {
  // PCHMODEL_ID asks this same test, so a change here moves the bounds of both checks.
  return a.hospital_type() && !a.ctx.record.DDATE_END->empty() && a.loop.stac_id != 0 &&
         (a.loop.detail != 3 || a.ctx.record.LDIALKSG);
}

Status PCHKPG_KSG(CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  if (!billing_group_checked(a)) return ok_status();
  const int model = a.rec.n("MODEL_ID"_f);
  // For a record paid by group these models are reported by PCHMODEL_ID with 1921. A model of 0 is
  // not caught here and is checked further.
  if (model >= 1 && model <= 9) return ok_status();
  const int kpg = a.rec.n("KPG"_f), ksg = a.rec.n("KSG"_f);
  // The stated codes, for the findings only: most records have none.
  auto stated_codes = [&] { return ": KPG=" + num_trim(kpg) + ", KSG=" + num_trim(ksg); };
  if (!(r.LKSG || r.LDIALKSG)) {
    no_group(a, stated_codes());
    return ok_status();
  }
  // Without the group table the check ends quietly; the test for records that carry no group
  // stands before it because it needs no table.
  if (!a.ref.KSG) return ok_status();
  auto found = a.ref.ksg_group(a.rec.raw_view("PURPOSE"_f), kpg, ksg, r.DDATE_END);
  if (!found) return found.take_error();
  if ((*found)->text.empty()) {
    // 564 when either half of the pair is 0, 497 when both are given but the table does not know
    // them.
    report(a, Finding::error(kpg == 0 || ksg == 0 ? 564 : 497, stated_codes()));
    return ok_status();
  }
  // Must come before the comparison with MYKSG below, which the grouper fills in.
  if (r.LKSG) LORGIS_TRY(stated_group(a));
  if (r.LDIALKSG) {
    auto tags = a.ref.ksg_row(a.rec.raw_view("PURPOSE"_f), ksg, r.DDATE_END, 6);
    if (!tags) return tags.take_error();
    LORGIS_TRY(dialysis_group(a, tags->is_string() ? tags->str() : std::string()));
  }
  // The test for 0 keeps an unset MYKSG from matching an unset KSG. With another group its
  // coefficients would say nothing about the stated ones.
  if (ksg != 0 && ksg == a.rec.n("MYKSG"_f)) return group_coefficients(a);
  return ok_status();
}

}  // namespace lorgis::import
