// FCALKOEF: the payment coefficients a billing-group case meets, from the
// coefficient rows of its period and their conditions.
#include "import/money/case_coefficients.h"

#include <algorithm>
#include <set>

#include "app/packed_text_numbers.h"
#include "import/kit/table_copy.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Works out the payment coefficients of a case from the rows of its month. FCALKOEF picks the
// level of care, asks Applying::times how often each complexity row applies, adds those up, and
// then takes the differentiation row. The counting rules read the condition rows held by
// KoefConditions, matched by kind, field name and date. Months are compared as text of year and
// month, and many rules change at such a month. The final product with the up-coefficient is
// rounded and includes the complexity only before 2022.
bool valid_on(xbase::Date beg, xbase::Date end, xbase::Date d) { return beg <= d && (end.empty() || d <= end); }
// Six digits such as "202403", so comparing the texts as strings gives the order of time.
std::string month_text(xbase::Date d) { return xbase::dtos(d).substr(0, 6); }

app::ParamValue param(std::string_view tags, std::string_view name) { return app::FVALPARAM(tags, name); }

// Both ends of a range belong to it, and a list that yields no range holds nothing.
bool in_numbers(std::string_view list, double v) {
  for (const auto& r : app::FFILLMAS(list, "N"))
    if (r.from <= v && v <= r.to) return true;
  return false;
}

// Ranges of codes are compared as strings, byte by byte, with both ends included.
bool in_texts(std::string_view list, std::string_view v) {
  for (const auto& r : app::FFILLMAS(list, "C"))
    if (r.from_text <= v && v <= r.to_text) return true;
  return false;
}

// A tag that holds a list: absent (the test does not apply), else whether
// the value is in it.
std::optional<bool> tag_holds(std::string_view tags, std::string_view name, double v) {
  app::ParamValue p = param(tags, name);
  if (!p.found()) return std::nullopt;
  return in_numbers(p.text, v);
}

// A text shorter than the prefix does not match: "A1" does not start with "A16". An empty prefix
// matches everything, so callers that read it from a table must rule that out.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

Result<KoefConditions> KoefConditions::build(storage::WorkArea* koefcnd) {
  std::vector<KoefCondition> rows;
  // Without the table there are no conditions, and the lookups that rest on them find nothing.
  if (!koefcnd) return KoefConditions();
  auto copy = TableCopy::build(*koefcnd, {"TYP", "TYP2", "FLD_NAME", "FLD_VAL", "N_COMB", "DATE_BEG", "DATE_END",
                                          "PARAM_EX"});
  if (!copy) return copy.take_error();
  for (std::size_t i = 0; i < copy->size(); ++i) {
    RowRef r = copy->row(i);
    // The texts are copied out of the row because the table copy ends with this function.
    rows.push_back({r.n("TYP"), r.n("TYP2"), std::string(xbase::alltrim(r.raw("FLD_NAME"))),
                    std::string(xbase::alltrim(r.raw("FLD_VAL"))), r.n("N_COMB"), r.date("DATE_BEG"),
                    r.date("DATE_END"), r.text("PARAM_EX")});
  }
  return KoefConditions(std::move(rows));
}

// The pointers lead into the rows of this object and hold only while it lives unchanged. Only rows
// of TYP 2 are returned.
std::vector<const KoefCondition*> KoefConditions::valid(int typ2, std::string_view fld_name, xbase::Date date) const {
  std::vector<const KoefCondition*> out;
  for (const KoefCondition& r : rows_)
    if (r.typ == 2 && r.typ2 == typ2 && r.fld_name == fld_name && valid_on(r.date_beg, r.date_end, date))
      out.push_back(&r);
  return out;
}

bool FKSLP6(const KoefConditions& cnd, const std::vector<std::pair<std::string, std::string>>& diagnoses,
            xbase::Date date, int age) {
  for (const auto& [code, field] : diagnoses)
    for (const KoefCondition* r : cnd.valid(6, field, date)) {
      // FLD_VAL is a prefix, so "E10" takes in "E10.2"; an empty one would match any diagnosis and
      // is passed over.
      if (r->fld_val.empty() || !starts_with(code, r->fld_val)) continue;
      app::ParamValue ages = param(r->param_ex, "{AGE");
      // A row without an age tag applies at any age. A row that fails on age does not end the
      // search, as a later one may still fit.
      if (!ages.found() || in_numbers(ages.text, age)) return true;
    }
  return false;
}

namespace {

// The combination numbers of a service's rows of a kind.
std::set<int> combinations_of(const KoefConditions& cnd, int kind, std::string_view code, xbase::Date date) {
  std::set<int> out;
  for (const KoefCondition* r : cnd.valid(kind, "MEDUS_ID", date))
    if (r->fld_val == code) out.insert(r->n_comb);
  return out;
}

// Number 0 does not join two different services: {0, 3} and {3, 5} share 3, but {0} and {0} share
// nothing. The pairs of one repeated service use 0 instead.
bool share_positive(const std::set<int>& a, const std::set<int>& b) {
  for (int n : a)
    if (n > 0 && b.count(n)) return true;
  return false;
}

}  // namespace

int FKSLP7(const KoefConditions& cnd, const std::vector<std::vector<app::ServItem>>& lists, xbase::Date date) {
  int pairs = 0;
  for (std::vector<app::ServItem> list : lists) {
    // The list is a copy, sorted by code, so the pairing below does not depend on the order in
    // which the services were entered.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
    std::set<std::string> a16;
    for (const auto& s : list)
      if (starts_with(s.code, "A16")) a16.insert(s.code);
    // A pair needs two different A16 codes; one code repeated cannot form any.
    if (a16.size() < 2) continue;
    std::vector<bool> used(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (used[i] || !starts_with(list[i].code, "A16")) continue;
      const std::set<int> ci = combinations_of(cnd, 7, list[i].code, date);
      for (std::size_t j = i + 1; j < list.size(); ++j) {
        if (used[j] || !starts_with(list[j].code, "A16") || list[j].code == list[i].code) continue;
        if (!share_positive(ci, combinations_of(cnd, 7, list[j].code, date))) continue;
        // Each service goes into one pair at most, with the first partner that fits: of three
        // services that all share a number, two make a pair and the third is left over.
        used[i] = used[j] = true;
        ++pairs;
        break;
      }
    }
  }
  return pairs;
}

int FKSLP8(const KoefConditions& cnd, const std::vector<std::vector<app::ServItem>>& lists, xbase::Date date) {
  int pairs = 0;
  for (const auto& list : lists) {
    std::vector<bool> used(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Only a service with a row of number 0 may pair with its own repetition. Three equal
      // services give one pair, four give two.
      if (used[i] || !combinations_of(cnd, 8, list[i].code, date).count(0)) continue;
      for (std::size_t j = i + 1; j < list.size(); ++j) {
        if (used[j] || list[j].code != list[i].code) continue;
        used[i] = used[j] = true;
        ++pairs;
        break;
      }
    }
  }
  return pairs;
}

int FKSLP18(const KoefConditions& cnd, int kind, const std::vector<std::vector<app::ServItem>>& lists,
            xbase::Date date) {
  // From February 2022 a code, not a single service, is used up by a pair. With X, X, Y, Y where
  // only X and Y share a positive number, the older rule counts two pairs and the newer one.
  const bool code_once = month_text(date) >= "202202";
  int pairs = 0;
  for (const auto& list : lists) {
    std::vector<bool> used(list.size());
    std::set<std::string> used_codes;
    auto taken = [&](std::size_t i) { return code_once ? used_codes.count(list[i].code) > 0 : bool(used[i]); };
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (taken(i)) continue;
      const std::set<int> ci = combinations_of(cnd, kind, list[i].code, date);
      for (std::size_t j = i + 1; j < list.size(); ++j) {
        if (taken(j)) continue;
        const bool same = list[j].code == list[i].code;
        if (same && code_once) continue;
        // Two equal codes need number 0, two different ones a shared positive number. Equal codes
        // get here only under the older rule.
        const bool fits = same ? ci.count(0) > 0 : share_positive(ci, combinations_of(cnd, kind, list[j].code, date));
        if (!fits) continue;
        // Both kinds of mark are kept, and the month decides which of them is read. They start
        // afresh with each list.
        used[i] = used[j] = true;
        used_codes.insert(list[i].code);
        used_codes.insert(list[j].code);
        ++pairs;
        break;
      }
    }
  }
  return pairs;
}

// True when a criterion of the case is listed for the kind. The caller negates it: a match rules
// the coefficient out.
bool FKSLP25(const KoefConditions& cnd, const std::vector<std::string>& criteria, xbase::Date date, int kind) {
  for (const KoefCondition* r : cnd.valid(kind, "CRIT_EX", date))
    if (std::find(criteria.begin(), criteria.end(), r->fld_val) != criteria.end()) return true;
  return false;
}

double FDEFKSLP_SD(std::string_view group_tags, int bed_days) {
  app::ParamValue nkd = param(group_tags, "{NKD");
  const double n = nkd.found() ? xbase::val(nkd.text).value : 0;
  // A result of 1 means no surcharge, also when the tag is missing. The test for 0 guards the
  // division below.
  if (n <= 0 || bed_days <= n) return 1;
  // With 30 days in the tag and 42 bed days: 1 + 0.25 * 12 / 30 = 1.1.
  return xbase::fround(1 + 0.25 * (bed_days - n) / n, 2);
}

int stated_count(std::string_view sl_koef, std::string_view id) {
  int n = 0;
  // The "~" must follow the id directly, so id 19 is not counted in "195~1.2". In
  // "195~1.2_195~1.2" id 195 counts twice.
  for (const std::string& item : app::split_exact(xbase::alltrim(sl_koef), "_"))
    if (item.size() > id.size() && starts_with(item, id) && item[id.size()] == '~') ++n;
  return n;
}

namespace {

// Holds references to the query and the conditions, so it must not outlive either.
struct Applying {
  const CoefficientQuery& q;
  const KoefConditions& cnd;
  std::string m;  // month of the date
  int age = 0;

  bool stated(const app::KoefEntry& e) const { return stated_count(q.sl_koef, std::to_string(e.id)) > 0; }
  bool spec_equal(const app::KoefEntry& e) const {
    app::ParamValue p = param(e.param_ex, "{COD_SPEC");
    return !p.found() || in_numbers(p.text, q.cod_spec);
  }
  // The tag helpers differ in what an absent tag means: it passes in spec_equal, not_in and
  // age_in, but fails in in().
  bool not_in(const app::KoefEntry& e, std::string_view name, double v) const {
    return !tag_holds(e.param_ex, name, v).value_or(false);
  }
  bool in(const app::KoefEntry& e, std::string_view name, double v) const {
    return tag_holds(e.param_ex, name, v).value_or(false);
  }
  bool age_in(const app::KoefEntry& e, int years) const { return tag_holds(e.param_ex, "{AGE", years).value_or(true); }
  bool drug_criterion(const app::KoefEntry& e) const {
    for (const std::string& c : q.inputs.criteria) {
      if (!starts_with(c, "supt")) continue;
      // Kind 25 accepts any criterion beginning with "supt"; the other kind that asks, 27, needs
      // it in the list of the row.
      if (e.typ2 == 25) return true;
      app::ParamValue crit = param(e.param_ex, "{CRIT");
      if (crit.found() && in_texts(crit.text, c)) return true;
    }
    return false;
  }
  // For June 2024 alone, one stated id of the group for the kind of care stands in for the id of
  // the row itself, whichever row is asked.
  bool stated_2024_06(const app::KoefEntry& e) const {
    if (m != "202406") return false;
    static const char* kRound[] = {"195", "204", "205", "206"};
    static const char* kDay[] = {"196", "207", "208", "209"};
    const auto& ids = q.usl_ok == 1 ? kRound : kDay;
    if (q.usl_ok != 1 && q.usl_ok != 2) return false;
    (void)e;
    for (const char* id : ids)
      if (stated_count(q.sl_koef, id) > 0) return true;
    return false;
  }

  // How many times the row applies to the case.
  int times(const app::KoefEntry& e) const {
    // From December 2023 kind 1 no longer applies, and kinds 2 and 6 apply only when the record
    // states them.
    const bool from_202312 = m >= "202312";
    switch (e.typ2) {
      // Most kinds answer yes or no, which becomes 1 or 0; the pair counts of 7, 8 and 18 to 22
      // can be higher.
      case 1:
        if (from_202312) return 0;
        return age_in(e, age) && not_in(e, "{-KPG", q.kpg) && not_in(e, "{-KSG", q.ksg) &&
               not_in(e, "{-COD_SPEC", q.cod_spec) && spec_equal(e);
      case 2:
        if (from_202312 && !stated(e)) return 0;
        return age_in(e, age) && q.bed_care != 0 && not_in(e, "{-KPG", q.kpg) &&
               tag_holds(e.param_ex, "{KPG", q.kpg).value_or(true);
      case 3: return e.cod_lpu == q.mo;
      case 4: case 5: return in(e, "{KSG", q.ksg);
      case 6:
        if (from_202312 && !stated(e)) return 0;
        return FKSLP6(cnd, q.inputs.diagnoses, q.date, age);
      case 7: return FKSLP7(cnd, q.inputs.services, q.date);
      case 8: return FKSLP8(cnd, q.inputs.services, q.date);
      case 10: case 11: case 12: return m < "201901" && in(e, "{COD_SPEC", q.cod_spec);
      case 13: return m >= "201901" && in(e, "{COD_SPEC", q.cod_spec);
      // Here the specialty tag must be present; spec_equal alone would let a row without it
      // through.
      case 14: return q.cod_mkb1.find("R54") != std::string::npos && spec_equal(e) && param(e.param_ex, "{COD_SPEC").found();
      // 70 bed days do not count yet, 71 do.
      case 15: return q.inputs.bed_days > 70 && not_in(e, "{-KSG", q.ksg);
      case 16: case 17: return stated(e);
      case 18: case 19: case 20: case 21: case 22: {
        if (m < "202403") return FKSLP18(cnd, e.typ2, q.inputs.services, q.date);
        if (!stated(e)) return 0;
        // The smaller of the pairs found and the times stated: two pairs with the id stated once
        // give 1.
        return std::min(FKSLP18(cnd, e.typ2, q.inputs.services, q.date),
                        stated_count(q.sl_koef, std::to_string(e.id)));
      }
      case 23: {
        // From November 2024 the age is counted from the day after the birth date.
        const xbase::Date birth = m >= "202411" ? xbase::add_days(q.birth, 1) : q.birth;
        return stated(e) && age_in(e, app::FCALAGE(birth, q.admission)) && not_in(e, "{-COD_SPEC", q.cod_spec);
      }
      case 24:
        return e.cod_lpu == q.mo && stated(e) && q.inputs.rean_days > 0 &&
               (m < "202303" || q.inputs.rean_bed_days >= 5);
      case 25: case 27:
        return (stated(e) || stated_2024_06(e)) && in(e, "{KSG", q.ksg) &&
               !FKSLP25(cnd, q.inputs.criteria, q.date, e.typ2) && drug_criterion(e);
      case 26: return stated(e) && not_in(e, "{-KSG", q.ksg);
      // Kind 9 ends here too; FCALKOEF adds it separately as the surcharge for a long stay.
      default: return 0;
    }
  }
};

void add_id(std::string& ids, int id) {
  if (!ids.empty()) ids += "_";
  ids += std::to_string(id);
}

bool level_applies(const CoefficientQuery& q) {
  if (param(q.group_tags, "{SKIP_KLVL").text == "1") return false;
  // With "2" the level counts only for a closed territory or an exempt МО, with "1" not at all.
  if (param(q.group_tags, "{SKIP_KLVL").text == "2") return q.closed_territory || q.level_exempt_mo;
  return true;
}

}  // namespace

CoefficientResult FCALKOEF(std::vector<app::KoefPeriod>& AKOEFF, const KoefConditions& cnd, const CoefficientQuery& q) {
  CoefficientResult out;
  const std::string m = month_text(q.date);
  const bool additive = m >= "202201";
  // The neutral start of each method, and the total returned when no row applies: 0 for a sum, 1
  // for the older factor.
  out.total = additive ? 0 : 1;
  auto period = std::find_if(AKOEFF.begin(), AKOEFF.end(), [&](const app::KoefPeriod& p) { return p.period == m; });
  if (period == AKOEFF.end()) return out;
  const bool flag = q.mode == 1;
  // Entries are marked as used only in mode 1, which is why the periods are passed as changeable.
  auto use = [&](app::KoefEntry& e) {
    if (flag) e.used = true;
  };
  // 1. Level of care: the row of the department, else of department 0.
  app::KoefEntry* level = nullptr;
  const std::string_view lvl = xbase::rtrim(q.lvl);
  // A row of the department itself wins over one of department 0 wherever they stand in the list.
  for (int podr : {q.podr, 0}) {
    for (app::KoefEntry& e : period->entries)
      if (e.typ == 1 && e.usl_ok == q.usl_ok && e.hmp == q.hmp && e.podr == podr && xbase::rtrim(e.lvl) == lvl) {
        level = &e;
        break;
      }
    if (level) break;
  }
  if (level && level_applies(q)) {
    out.level = level->value;
    add_id(out.ids, level->id);
    use(*level);
  }
  // 2. Complexity.
  if (q.ksg_record) {
    Applying rules{q, cnd, m, app::FCALAGE(q.birth, q.admission)};
    for (app::KoefEntry& e : period->entries) {
      if (e.typ != 2 || e.usl_ok != q.usl_ok || !valid_on(e.date_beg, e.date_end, q.date)) continue;
      const int n = rules.times(e);
      // A row that applies twice gives two items and two ids, so the ids repeat in the list.
      for (int i = 0; i < n; ++i) {
        const bool separate = e.typ2 == 25 || e.typ2 == 27;
        out.items.push_back({std::to_string(e.id), e.value, false, separate});
        add_id(out.ids, e.id);
        // Kinds 25 and 27 are collected here in addition; they also stay among the items and so
        // count in the total.
        if (separate) {
          out.separate_sum += e.value;
          out.separate_values.push_back(e.value);
        }
      }
      if (n > 0) use(e);
    }
    // 3. The total.
    if (additive) {
      for (const CoefficientItem& it : out.items) out.total += it.value;
    } else if (!out.items.empty()) {
      out.total = out.items.front().value;
      // Each further factor adds its part above 1, up to 1.8: 1.5, 1.2 and 1.3 give 1.7, then 1.8
      // instead of 2.0. A first value of 1.8 or more stays as it is.
      if (out.total < 1.8)
        for (std::size_t i = 1; i < out.items.size(); ++i) out.total = std::min(1.8, out.total + out.items[i].value - 1);
    }
    // 4. Over-long stay of the old periods.
    if ((m >= "201708" && m <= "201911") || (m >= "202006" && m <= "202012")) {
      const double sd = FDEFKSLP_SD(q.group_tags, q.inputs.bed_days);
      // The surcharge needs a row whose value equals the computed one exactly. It is added after
      // the limit of 1.8, so 1.8 with a surcharge of 1.1 becomes 1.9.
      for (app::KoefEntry& e : period->entries)
        if (sd > 1 && e.typ == 2 && e.typ2 == 9 && e.usl_ok == q.usl_ok && e.value == sd) {
          out.items.push_back({std::to_string(e.id), e.value, false, false});
          add_id(out.ids, e.id);
          out.total += sd - 1;
          use(e);
          break;
        }
    }
  }
  // 5. Differentiation.
  const bool year_2021 = m >= "202101" && m <= "202112";
  // Only in 2021 is this restricted: kind of care 2 qualifies, and kind 1 only with a nonzero
  // coefficient of the group.
  if (!year_2021 || q.usl_ok == 2 || (q.usl_ok == 1 && q.group_dzp != 0)) {
    for (app::KoefEntry& e : period->entries) {
      if (e.typ != 3 || e.usl_ok != q.usl_ok) continue;
      const std::string_view p = xbase::alltrim(e.param_ex);
      // A billing-group record takes a row without tags, a dialysis service the one tagged for
      // group 99; the first that fits ends the search.
      if (!((q.ksg_record && p.empty()) || (q.dialysis_service && p == "{KPG=99}"))) continue;
      out.differentiation = e.value;
      add_id(out.ids, e.id);
      use(e);
      break;
    }
  }
  // 6. Up-coefficient with the level (and before 2022 the complexity).
  out.up_level = additive ? q.up * out.level : xbase::fround(q.up * out.level * out.total, 2);
  return out;
}

}  // namespace lorgis::import
