// PCHCRIT_EX: the classification criteria of a billing-group case. The
// rules of each criterion type are rows of a table; a criterion gets the
// first row of its type that applies.
#include "import/checks/tariffs/classification_criteria.h"

#include <algorithm>
#include <map>
#include <vector>

#include "app/dated_lookup.h"
#include "app/lookup_fields.h"
#include "app/packed_text.h"
#include "app/packed_text_numbers.h"
#include "import/money/billing_model.h"
#include "import/kit/case_records.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;

enum class Rule {
  kBedReanZero,        // no intensive-care days
  kMoreThanOne,        // a second criterion of the type
  kNoReabil1,          // the specialty lacks {REABIL=1}
  kServices,           // report periods before 202501: the services `arg` all given
  kNotIvf,             // the specialty lacks {IVF=
  kIvfDigit,           // last digit of the criterion other than the specialty's {IVF=n}
  kNotTrauma,          // the case is no multiple trauma
  kInfant,             // the infant rules of type 25 (kInfantRules)
  kKsgRange,           // the case's group outside the ranges `arg`
  kKsgRangeByCare,     // the same, `arg` for 24-hour care, `arg2` for other
  kSchemesWithSh9003,  // a second type 2 criterion while sh9003 is in the list
  kSupt02,             // supt02 before March 2024 without chronic kidney disease 3-5
  kBedReanBelow5,      // fewer than 5 intensive-care days
  kBedStat,            // more than one bed day
  kStayBeds,           // the stay has more than one bed
};

struct TypeRule {
  std::vector<int> types;
  Rule rule;
  int code;
  std::string_view arg = {}, arg2 = {};
};

std::vector<int> span_of(int from, int to, std::vector<int> more = {}) {
  for (int t = from; t <= to; ++t) more.push_back(t);
  return more;
}

const std::vector<TypeRule>& type_rules() {
  static const std::vector<TypeRule> rules = {
      {{1}, Rule::kBedReanZero, 1068},
      {{1}, Rule::kMoreThanOne, 1607},
      {{3}, Rule::kNoReabil1, 1067},
      {{4}, Rule::kNoReabil1, 1080},
      {{4}, Rule::kServices, 1081, "B05.069.005,B05.069.006"},
      {{20}, Rule::kNoReabil1, 1667},
      {span_of(33, 41, {26, 55, 56}), Rule::kNoReabil1, 1923},
      {span_of(51, 54, {42, 43}), Rule::kNoReabil1, 1924},
      {{6}, Rule::kMoreThanOne, 1532},
      {{16}, Rule::kNotIvf, 1657},
      {{16}, Rule::kMoreThanOne, 1660},
      {{16}, Rule::kIvfDigit, 1658},
      {{19}, Rule::kNotTrauma, 1663},
      {{19}, Rule::kMoreThanOne, 1662},
      {{21}, Rule::kMoreThanOne, 1785},
      {{25}, Rule::kInfant, 0},
      {{23}, Rule::kKsgRange, 1833, "st36.013-st36.015"},
      {{2}, Rule::kSchemesWithSh9003, 1839},
      {{32}, Rule::kServices, 1925, "A12.28.006,A12.28.007,A04.28.002.005"},
      {{45}, Rule::kKsgRangeByCare, 1945,
       "st19.163-st19.181,st19.144-st19.162,st19.084-st19.089,st19.094-st19.102,st19.125-st19.143",
       "ds19.135-ds19.156,ds19.116-ds19.134,ds19.058-ds19.062,ds19.067-ds19.078,ds19.097-ds19.115"},
      {{45}, Rule::kSupt02, 1946},
      {{58}, Rule::kBedReanBelow5, 2212},
      {{50}, Rule::kBedStat, 2213},
      {{50}, Rule::kStayBeds, 2214},
  };
  return rules;
}

// The infant criteria of type 25 from payment model 11: the groups they
// belong to, and the age at the start of the case (in months) before and
// from treatment month 202403.
struct InfantRule {
  std::string_view criterion, groups;
  int group_code;
  bool young;  // the criterion of the youngest
  int before_code, from_code;
};
constexpr InfantRule kInfantRules[] = {
    {"irs1", "st36.025,ds36.012", 1926, true, 1928, 2074},
    {"irs2", "st36.026,ds36.013", 1927, false, 1929, 2075},
};
constexpr std::string_view kModel10Groups = "st36.016,ds36.007";
constexpr int kModel10Code = 1827;

// A list written with commas, as the rules and the criteria's tags give
// their codes.
std::vector<S> comma_list(std::string_view list) {
  S l(list);
  for (char& c : l)
    if (c == ',') c = '_';
  return app::FSTR2MAS2(l, 1);
}

bool in_list(std::string_view list, std::string_view code) {
  for (const S& item : comma_list(list))
    if (item == code) return true;
  return false;
}

bool in_ranges(std::string_view ranges, std::string_view group) {
  for (const app::RangeItem& r : app::FFILLMAS(ranges, "C"))
    if (S(group) >= r.from_text && S(group) <= r.to_text) return true;
  return false;
}

// Quantities of the record's services by code.
std::map<S, double> given_services(const CheckArgs& a) {
  std::map<S, double> out;
  for (const app::ServItem& s : app::FSTR2MAS4(a.ctx.record.CMEDUS_IDSRC.get()))
    out[S(xbase::alltrim(s.code))] += xbase::val(s.quantity).value;
  return out;
}

// What the rules of one criterion read.
struct Scene {
  CheckArgs& a;
  S list;                     // L
  S criterion;                // c
  S detail;                   // C
  Criterion row;
  int count = 0;              // criteria of its type so far, this one included
  bool trauma = false;        // P
  bool sh9003 = false;        // "sh9003" in the list
};

S with_list(const Scene& s, const S& more) { return "(" + s.list + more + ")"; }

void report_infant(Scene& s) {
  CheckArgs& a = s.a;
  const int model = a.rec.n("MODEL_ID"_f);
  const S& group = a.ctx.record.CKSG_NUM2;
  if (model == 10) {
    if (!in_list(kModel10Groups, group)) report(a, Finding::error(kModel10Code, s.detail));
    return;
  }
  if (model < 11) return;
  for (const InfantRule& r : kInfantRules) {
    if (s.criterion != r.criterion) continue;
    if (!in_list(r.groups, group)) return report(a, Finding::error(r.group_code, s.detail));
    const xbase::Date birth = a.rec.date("DATE"_f), start = a.rec.date("DATE_BEG"_f);
    if (birth.empty() || start.empty()) return;
    if (a.loop.period < "202403") {
      const bool under3 = start < xbase::add_months(birth, 3);
      if (under3 != r.young) report(a, Finding::error(r.before_code, s.detail));
    } else {
      const bool upto2 = start <= xbase::add_months(birth, 2);
      if (upto2 != r.young) report(a, Finding::error(r.from_code, s.detail));
    }
    return;
  }
}

// Whether the rule applies; when it does, its error is reported.
bool apply(Scene& s, const TypeRule& r) {
  CheckArgs& a = s.a;
  const S& spec_tags = a.ctx.record.CPARAM_EX;
  auto error = [&](const S& detail) { return report(a, Finding::error(r.code, detail)), true; };
  switch (r.rule) {
    case Rule::kBedReanZero:
      return a.rec.n("BED_REAN"_f) == 0 && error(with_list(s, ", Bed_Rean=0"));
    case Rule::kMoreThanOne:
      return s.count > 1 && error(s.detail);
    case Rule::kNoReabil1:
      return !has_tag(spec_tags, "{REABIL=1}") && error(s.detail);
    case Rule::kServices: {
      if (a.report_period() >= "202501") return false;
      const auto given = given_services(a);
      bool all = true;
      for (const S& code : comma_list(r.arg)) all = all && given.count(code);
      return !all && error(with_list(s, ", Medus_Id=" + a.ctx.record.CMEDUS_IDSRC.get()));
    }
    case Rule::kNotIvf:
      return !has_tag(spec_tags, "{IVF=") && error(s.detail);
    case Rule::kIvfDigit: {
      const S n = app::FVALPARAM(spec_tags, "{IVF").text;
      const S last = s.criterion.empty() ? S() : s.criterion.substr(s.criterion.size() - 1);
      return last != xbase::alltrim(n) && error(with_list(s, ", Param_Ex=" + spec_tags));
    }
    case Rule::kNotTrauma:
      return !s.trauma && error(s.detail);
    case Rule::kInfant: {
      const std::size_t before = a.ctx.record.AERR.size();
      report_infant(s);
      return a.ctx.record.AERR.size() != before;
    }
    case Rule::kKsgRange:
      return !in_ranges(r.arg, a.ctx.record.CKSG_NUM2.get()) && error(s.detail);
    case Rule::kKsgRangeByCare:
      return !in_ranges(a.loop.usl_ok == 1 ? r.arg : r.arg2, a.ctx.record.CKSG_NUM2.get()) && error(s.detail);
    case Rule::kSchemesWithSh9003:
      return s.count > 1 && s.sh9003 && error(s.detail);
    case Rule::kSupt02: {
      if (s.criterion != "supt02" || a.ctx.record.DDATE_END >= xbase::Date::from_ymd(2024, 3, 1)) return false;
      const S ds2 = a.rec.text("COD_MKB1"_f), ds3 = a.rec.text("COD_MKB2"_f);
      for (const S& ckd : {S("N18.3"), S("N18.4"), S("N18.5")})
        if (ds2.find(ckd) != S::npos || ds3.find(ckd) != S::npos) return false;
      return error(with_list(s, ", DS2=" + ds2 + ", DS3=" + ds3));
    }
    case Rule::kBedReanBelow5:
      return a.rec.n("BED_REAN"_f) < 5 &&
             error(with_list(s, ", Param_Ex=" + s.row.tags + ", Bed_Rean=" + std::to_string(a.rec.n("BED_REAN"_f))));
    case Rule::kBedStat:
      return a.rec.n("BED_STAT"_f) > 1 && error(with_list(s, ", Bed_Stat=" + std::to_string(a.rec.n("BED_STAT"_f))));
    case Rule::kStayBeds: {
      auto beds = case_records(a, a.rec.stored("GUID2"_f));
      const int n = beds.ok() && !xbase::alltrim(a.rec.raw("GUID2"_f)).empty() ? static_cast<int>(beds->size()) : 1;
      return n > 1 && error("(" + s.list + S("(кол-во коек "_cp) + xbase::str(n, 2, 0) + ")");
    }
  }
  return false;
}

// The tests every valid criterion takes after the rules of its type.
void common_tests(Scene& s) {
  CheckArgs& a = s.a;
  const S& tags = s.row.tags;
  if (a.loop.period >= "202404" && has_tag(tags, "{DRUG_MODE}") &&
      a.rec.text("NAT_ADD"_f).find("<CRIT>" + s.criterion + "</CRIT>") == S::npos)
    report(a, Finding::error(2099, s.detail));
  const app::ParamValue medus3 = app::FVALPARAM(tags, "{MEDUS3");
  if (medus3.kind == app::ParamValue::Kind::kText) {
    S list = medus3.text;
    for (char& c : list)
      if (c == ',') c = '_';
    const auto given = given_services(a);
    for (const app::ServItem& need : app::FSTR2MAS4(list, 1)) {
      auto it = given.find(S(xbase::alltrim(need.code)));
      if (it == given.end() || it->second < xbase::val(need.quantity).value) {
        report(a, Finding::error(2210, with_list(s, ", Param_Ex=" + tags + ", Medus_Id=" + a.ctx.record.CMEDUS_IDSRC.get())));
        break;
      }
    }
  }
  if (has_tag(tags, "{AGE=")) {
    // The criterion's own ranges govern: its rule and its detail name them.
    const int age = app::FCALAGE(a.rec.date("DATE"_f), a.rec.date("DATE_POST"_f));
    bool inside = false;
    for (const app::RangeItem& r : app::FFILLMAS(app::FVALPARAM(tags, "{AGE").text, "N"))
      inside = inside || (r.from <= age && age <= r.to && !r.from_text.empty());
    if (!inside) report(a, Finding::error(2211, with_list(s, ", Param_Ex=" + tags)));
  }
}

}  // namespace

Result<std::optional<Criterion>> find_criterion(CheckArgs& a, int usl_ok, std::string_view code) {
  auto ws = a.ref.classifier("KSG_CRI");
  if (!ws) return ws.take_error();
  storage::WorkArea& k = *(*ws)->find("KSG_CRI");
  const int width = app::field_width(k, "CODE");
  if (code.empty() || static_cast<int>(code.size()) > width) return std::optional<Criterion>();
  auto hit = app::dated_lookup(k, app::str_f(k, "USL_OK", usl_ok) + xbase::padr(std::string(code), width),
                               a.ctx.record.DDATE_END, {"DATE_BEG", "DATE_END", app::Window::kDay});
  if (!hit) return hit.take_error();
  if (!*hit) return std::optional<Criterion>();
  return std::optional<Criterion>(
      Criterion{app::field_num(k, "TYP"), S(xbase::alltrim(app::field_text(k, "PARAM_EX")))});
}

Status PCHCRIT_EX(CheckArgs& a) {
  if (!a.rec.has("CRIT_EX"_f)) return ok_status();
  const ImportRecord& r = a.ctx.record;
  const S value = a.rec.text("CRIT_EX"_f);
  const S list = "Crit_Ex=" + value;
  const bool trauma = r.LKSG && a.rec.n("MODEL_ID"_f) >= 9 && FDEFPLT(a);
  if (xbase::alltrim(value).empty()) {
    if (r.LKSG && has_tag(r.CPARAM_EX, "{IVF=")) report(a, Finding::error(1665, "(" + list + ")"));
    else if (r.LKSG && trauma) report(a, Finding::error(1664, "(" + list + ")"));
    return ok_status();
  }
  if (!r.LKSG) return report(a, Finding::error(1065, "(Crit_Ex=" + value + ")")), ok_status();
  if (r.DDATE_END->empty()) return ok_status();
  app::RecordCorrection rc = record_correction(a);
  auto codes = app::FSTR2MAS(rc, "CRIT_EX");
  if (!codes) return codes.take_error();
  bool sh9003 = false;
  for (const S& c : *codes) sh9003 = sh9003 || c == "sh9003";
  std::map<int, int> counts;
  for (const S& c : *codes) {
    Scene s{a, list, c, "(" + (codes->size() > 1 ? "'" + c + "', " : S()) + list + ")", {}, 0, trauma, sh9003};
    auto row = find_criterion(a, a.loop.usl_ok, c);
    if (!row) return row.take_error();
    if (!*row) {
      report(a, Finding::error(1066, s.detail));
      continue;
    }
    s.row = **row;
    s.count = ++counts[s.row.type];
    for (const TypeRule& rule : type_rules())
      if (std::find(rule.types.begin(), rule.types.end(), s.row.type) != rule.types.end() && apply(s, rule)) break;
    common_tests(s);
  }
  return ok_status();
}

}  // namespace lorgis::import
