// The additional tariffs of a record (PCHTAREX): who may bill them (the МО
// pilots, rows of the check rules), and the tariff of TAREX they must carry.
#include <array>
#include <functional>
#include <vector>

#include "import/checks/tariffs/tariff_checks.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// How a report period treats the additional tariffs: the periods of the
// wide pilot refuse fields stated outside it, look a default type 6 up
// for any specialty and then any place and purpose; every other period
// clears such fields and looks type 3 up for the record's own parts.
struct TariffPeriod {
  std::string_view from, to;
  bool refuse_outside;
  int default_type;
  bool any_parts;
};
constexpr TariffPeriod kWidePilot{"202412", "202412", true, 6, true};
constexpr TariffPeriod kOtherPeriods{"", "", false, 3, false};
constexpr TariffPeriod kPeriods[] = {kWidePilot};

const TariffPeriod& period_rules(std::string_view report_period) {
  for (const TariffPeriod& p : kPeriods)
    if (report_period >= p.from && report_period <= p.to) return p;
  return kOtherPeriods;
}

// The МО pilots: a list of the check rules (МО and report periods) and
// the records of such an МО that bill additional tariff 1.
struct Pilot {
  std::string_view rule;
  bool (*fits)(const CheckArgs&);
};

std::string purpose_of(const CheckArgs& a) { return std::string(xbase::alltrim(a.rec.raw("PURPOSE"_f))); }
bool round_the_clock(const CheckArgs& a) { return purpose_of(a).rfind("К"_cp, 0) == 0; }

// Ordinary care of the pilots of 202412: local, basic programme, no
// high-tech care, no resubmission, an insurer, not a dialysis service.
bool ordinary(const CheckArgs& a) {
  return a.rec.n("OVER_BASE"_f) == 0 && !a.ctx.record.LHMP && a.rec.n("PR_NOV"_f) == 0 && a.loop.detail != 3;
}

const Pilot kPilots[] = {
    {"TAREX_PL1", [](const CheckArgs& a) { return a.ctx.run.NVID == 1 && ordinary(a) && a.loop.place == 1 && a.loop.obr_vis == 0; }},
    {"TAREX_DNT", [](const CheckArgs& a) { return a.ctx.run.NVID == 1 && ordinary(a) && a.loop.place == 7; }},
    {"TAREX_HSP", [](const CheckArgs& a) { return a.ctx.run.NVID == 2 && ordinary(a) && round_the_clock(a); }},
    {"TAREX_RHB",
     [](const CheckArgs& a) {
       return a.ctx.run.NVID == 2 && a.ctx.record.LKSG && purpose_of(a) == "К"_cp &&
              has_tag(a.ctx.record.CPARAM_EX, "{REABIL=1}");
     }},
};

bool applicable(const CheckArgs& a, int n) {
  if (n != 1 || a.ctx.run.LMTR || xbase::alltrim(a.rec.raw_view("COD_SMO"_f)) == "0") return false;
  const app::CheckRuleQuery q{.report_period = a.report_period(), .treatment_period = a.loop.period};
  // The record's own test first: it is cheaper than the rules' and
  // neither has an effect.
  for (const Pilot& p : kPilots)
    if (p.fits(a) && a.ref.rules.holds(p.rule, a.ref.mo, q)) return true;
  return false;
}

// The fields of additional tariff n, by their numbered names.
struct TariffFields {
  FieldKey t, v, d, s;
};

const TariffFields& tariff_fields(int n) {
  static const std::array<TariffFields, 10> made = {{
      {"TAR0_T"_f, "TAR0_V"_f, "TAR0_D"_f, "TAR0_S"_f},
      {"TAR1_T"_f, "TAR1_V"_f, "TAR1_D"_f, "TAR1_S"_f},
      {"TAR2_T"_f, "TAR2_V"_f, "TAR2_D"_f, "TAR2_S"_f},
      {"TAR3_T"_f, "TAR3_V"_f, "TAR3_D"_f, "TAR3_S"_f},
      {"TAR4_T"_f, "TAR4_V"_f, "TAR4_D"_f, "TAR4_S"_f},
      {"TAR5_T"_f, "TAR5_V"_f, "TAR5_D"_f, "TAR5_S"_f},
      {"TAR6_T"_f, "TAR6_V"_f, "TAR6_D"_f, "TAR6_S"_f},
      {"TAR7_T"_f, "TAR7_V"_f, "TAR7_D"_f, "TAR7_S"_f},
      {"TAR8_T"_f, "TAR8_V"_f, "TAR8_D"_f, "TAR8_S"_f},
      {"TAR9_T"_f, "TAR9_V"_f, "TAR9_D"_f, "TAR9_S"_f},
  }};
  return made.at(static_cast<std::size_t>(n));
}

std::string name(FieldKey field) { return std::string(field.name()); }

std::string left(std::string_view text, std::size_t width) { return xbase::padr(xbase::alltrim(text), width); }
std::string left(int n, std::size_t width) { return left(std::to_string(n), width); }

// The lists of values of the 13 key parts, tried first list outermost.
std::vector<std::vector<std::string>> criteria(const CheckArgs& a, int type, int n, const TariffPeriod& rules) {
  const std::string place = left(a.loop.place, 2), purpose = xbase::padr(a.rec.raw("PURPOSE"_f), 2);
  std::vector<std::string> places{place}, purposes{purpose};
  if (rules.any_parts) places.push_back("  "), purposes.push_back("  ");
  return {{xbase::padl(std::to_string(type), 2)},
          {std::to_string(n)},
          {"0"},
          {" "},
          {left(a.ref.mo, 4)},
          {rules.any_parts ? std::string(4, ' ') : left(a.loop.cod_spec, 4)},
          places,
          purposes,
          {"0 ", "  "},
          {"   "},
          {"    "},
          {"0 "},
          {" "}};
}

// The first combination of the lists that has a row valid on the date.
RowRef search(const AdditionalTariffs& tarex, const std::vector<std::vector<std::string>>& lists, xbase::Date date) {
  RowRef found;
  std::string key;
  std::function<bool(std::size_t)> walk = [&](std::size_t part) {
    if (part == lists.size()) return static_cast<bool>(found = tarex.find(key, date));
    for (const std::string& v : lists[part]) {
      key += v;
      const bool done = walk(part + 1);
      key.resize(key.size() - v.size());
      if (done) return true;
    }
    return false;
  };
  walk(0);
  return found;
}

std::string refusal_detail(const CheckArgs& a, const TariffFields& f) {
  return std::string("(тип доп.тарифа "_cp) + name(f.t) + "=" + num_trim(a.rec.num(f.t)) + std::string(", значение доп.тарифа "_cp) +
         name(f.v) + "=" + money_trim(a.rec.num(f.v)) + std::string(", сумма по доп.тарифу "_cp) + name(f.s) + "=" +
         money_trim(a.rec.num(f.s)) + ")";
}

Status not_applicable(CheckArgs& a, const TariffFields& f, const TariffPeriod& rules) {
  if (rules.refuse_outside) {
    if (!a.rec.empty(f.t)) report(a, Finding::error(2185, refusal_detail(a, f)));
    if (!a.rec.empty(f.v)) report(a, Finding::error(2186, refusal_detail(a, f)));
    if (!a.rec.empty(f.s)) report(a, Finding::error(2187, refusal_detail(a, f)));
    return ok_status();
  }
  for (const FieldKey field : {f.t, f.v, f.s}) LORGIS_TRY(clear_field_noted(a, field));
  return ok_status();
}

}  // namespace

Status PCHTAREX(CheckArgs& a, int n) {
  RecordView& rec = a.rec;
  const TariffFields& f = tariff_fields(n);
  const TariffPeriod& rules = period_rules(a.report_period());
  if (!applicable(a, n)) return not_applicable(a, f, rules);
  const int stated_type = rec.n(f.t);
  const int type = stated_type != 0 ? stated_type : rules.default_type;
  const RowRef kind = a.ref.TAR_TYP.find(xbase::str(type, 2, 0) + xbase::str(n, 1, 0));
  if (!kind) {
    report(a, Finding::error(729, "(" + name(f.t) + "=" + num_trim(type) + ")"));
    return ok_status();
  }
  const bool has_value = !rec.empty(f.v);
  auto detail = [&](std::string_view prefix, std::string_view suffix) {
    return std::string(prefix) + std::string("№"_cp) + std::to_string(n) + " \"" + kind.text("NAMESHORT") + "\"" +
           std::string(" (тип доп.тарифа "_cp) + name(f.t) + "=" + num_trim(type) + std::string(", значение доп.тарифа "_cp) + name(f.v) +
           "=" + money_trim(rec.num(f.v)) + std::string(suffix) + ")";
  };
  if ((stated_type == 0) == has_value) report(a, Finding::error(723, detail("", "")));
  if (rec.empty("TARIF"_f)) {
    if (has_value) report(a, Finding::error(728, detail("Доп.тариф "_cp, "")));
    return ok_status();
  }
  const xbase::Date end = a.ctx.record.DDATE_END;
  const RowRef row = search(a.ref.TAREX, criteria(a, type, n, rules), end);
  if (!row) {
    if (has_value) report(a, Finding::error(1650, detail("", "")));
    return ok_status();
  }
  const double tariff = row.num("TARIF");
  const xbase::Date begin = row.date("DATE_TAR");
  if (has_value) {
    LORGIS_TRY(rec.put(f.d, xbase::Value(begin)));
    if (xbase::round_dec(rec.num(f.v), 2) != xbase::round_dec(tariff, 2))
      report(a, Finding::error(726, detail("", std::string(", д.б. "_cp) + money_trim(tariff))));
    return ok_status();
  }
  if (rules.refuse_outside) {
    if (!rec.empty(f.s)) report(a, Finding::error(2187, refusal_detail(a, f)));
    return ok_status();
  }
  if (end < xbase::Date::from_ymd(2017, 4, 1)) {
    report(a, Finding::error(724, std::string("№"_cp) + std::to_string(n) + std::string(" (не заполнены поля "_cp) + name(f.t) + "," +
                                      name(f.v) + ")"));
    return ok_status();
  }
  LORGIS_TRY(rec.put(f.t, xbase::Value(type)));
  LORGIS_TRY(rec.put(f.v, xbase::Value::number(tariff, 12, 2)));
  return rec.put(f.d, xbase::Value(begin));
}

}  // namespace lorgis::import
