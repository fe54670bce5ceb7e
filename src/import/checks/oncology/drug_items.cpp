// The drug items of an oncology service element.
#include "import/checks/oncology/drug_items.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "app/classifier_sets.h"
#include "app/dated_lookup.h"
#include "app/lookup_fields.h"
#include "app/packed_text_numbers.h"
#include "import/checks/tariffs/classification_criteria.h"
#include "import/kit/fragment_reader.h"
#include "import/checks/oncology/molecular_tests.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Checks the drug items of one oncology service element. PCHLEK_PR runs check_item on each item,
// which tests the drug number, the scheme and the administrations and fills one shared Collected;
// check_schemes, the duplicate test and mark_tests then work on what the items together left
// there. Wrong data becomes a finding and the checks go on, while a failed reference lookup is
// returned as an error and ends the element. The treatment month and the scheme age decide which
// of the rules hold.
constexpr char Q = '"';

std::string service_detail(std::string_view s) { return std::string("(Onk_Usl=") + Q + std::string(s) + Q + ")"; }

// 1 for solid tumours (C00-C80, C97-D09), else 2.
int diagnosis_group(const CheckArgs& a) {
  // The cut to three characters matters because the ranges are compared as text: "C80.9" becomes
  // "C80" and falls in group 1, while uncut it would sort after "C80" and land in group 2. "C81"
  // and "D45" give 2, and so does an empty diagnosis.
  const std::string d = a.rec.text("COD_MKB"_f).substr(0, 3);
  return (d >= "C00" && d <= "C80") || (d >= "C97" && d <= "D09") ? 1 : 2;
}

// The value field is left as it is by default; scheme_age sets it on its own copy before asking.
app::CheckRuleQuery rule_query(const CheckArgs& a) {
  app::CheckRuleQuery q;
  q.report_period = a.report_period();
  q.treatment_period = a.loop.period;
  q.korr = a.ctx.run.LFILE_KORR;
  return q;
}

// The own МО 55 or 164 treating a young adult whose diagnosis has
// {AGE_ONCO=18-20}, in a local file (from treatment month 202402).
bool young_adult_oncology(const CheckArgs& a, int age) {
  // Only the upper age limit is tested here. The lower one and the starting month are left to the
  // callers: scheme_problem asks only once the age is known to be 18 or more.
  return !a.ctx.run.LMTR && age < 21 && a.ref.rules.holds("ONCO_MO", a.ctx.run.mo, rule_query(a)) &&
         has_tag(a.ctx.record.CPARAM_EXMKB, "{AGE_ONCO=18-20}");
}

// The type of the scheme in KSG_CRI on the case's day, -1 when not found.
Result<int> scheme_type(CheckArgs& a, int usl_ok, std::string_view code) {
  auto found = find_criterion(a, usl_ok, code);
  // Two outcomes are kept apart: a failed lookup is passed on as an error, while a lookup that
  // found no row gives -1.
  if (!found) return found.take_error();
  return *found ? (*found)->type : -1;
}

// The text T of error 1391 for the scheme S, "" when the scheme is right.
Result<std::string> scheme_problem(CheckArgs& a, const std::string& s, std::string_view kind) {
  // This is the age by scheme_age, so a patient of 18 to 20 may arrive here as 17 and fall under
  // the rules for children below.
  const int age = scheme_age(a);
  const bool none = s == std::string("НЕТ"_cp);
  // The value НЕТ is right under 18 and, from 202402, for the young adults of
  // young_adult_oncology; for anyone else it is refused.
  if (none && age >= 18 && !(a.loop.period >= "202402" && young_adult_oncology(a, age)))
    return std::string("в поле можно указывать "_cp) + Q + std::string("НЕТ"_cp) + Q +
           std::string(" только тогда, когда возраст пациента на дату начала лечения менее 18 лет "_cp);
  if (none) return std::string();
  if (age < 18)
    return std::string("если возраст пациента на дату начала лечения менее 18 лет, то в поле следует указывать "_cp) + Q +
           std::string("НЕТ"_cp) + Q;
  // From here on a real scheme was given. For young adults the two month limits leave a period of
  // choice: in 202403 both НЕТ and a scheme pass this point, while from 202406 only НЕТ is
  // accepted.
  if (a.loop.period >= "202406" && young_adult_oncology(a, age))
    return std::string("для пациентов моложе 21 года с онкологическими диагнозами {AGE_ONCO=18-20}, получающих лечение в МО с кодами 55 и 164, оказывающих медицинскую помощь детям с онкологическими заболеваниями, в поле следует указывать "_cp) +
           Q + std::string("НЕТ"_cp) + Q + " ";
  const int group = diagnosis_group(a);
  // For group 2 a kind other than "2" accepts any code, without a look into the criteria.
  if (group == 2 && kind != "2") return std::string();
  // Place of care 3 is looked up as 1 and, if the code is not found there, as 2. The second lookup
  // runs only after a clean miss, so an error of the first one still reaches the return below.
  auto type = scheme_type(a, a.loop.usl_ok == 3 ? 1 : a.loop.usl_ok, s);
  if (type && *type < 0 && a.loop.usl_ok == 3) type = scheme_type(a, 2, s);
  if (!type) return type.take_error();
  if (*type < 0)
    return std::string("код не найден в справочнике KSG_CRI.DBF или является недействующим на дату оказания МП "_cp);
  const int t = *type;
  // The type must fit the kind and the group: kind 2 takes type 2 in group 1 and type 13 or 15 in
  // group 2, and kind 4 takes type 2 or 5 in group 1. A code of type 5 thus passes for kind 4 but
  // not for kind 2.
  if (kind == "2" && group == 1 && t != 2)
    return std::string("при USL_TIP=2 (лек.терапия) и осн.диагнозе из диапазонов {C00-C80, C97, D00-D09} в поле следует указать код из справочника KSG_CRI.DBF (поле CODE) для TYP=2(sh) и указанных условий оказания МП (USL_OK) "_cp);
  if (kind == "2" && group == 2 && t != 13 && t != 15)
    return std::string("при USL_TIP=2 (лек.терапия) и осн.диагнозе из диапазонов {C81-C96, D45-D47} в поле следует указать код из справочника KSG_CRI.DBF (поле CODE) для TYP=13(gemop) или TYP=15(gem) и указанных условий оказания МП (USL_OK) "_cp);
  if (kind == "4" && group == 1 && t != 2 && t != 5)
    return std::string("при USL_TIP=4 (лек.терапия) и осн.диагнозе из диапазонов {C00-C80, C97, D00-D09} в поле следует указать код из справочника KSG_CRI.DBF (поле CODE) для TYP=2(sh) или TYP=5(mt) и указанных условий оказания МП (USL_OK) "_cp);
  return std::string();
}

bool sh_scheme(std::string_view s) { return s.rfind("sh", 0) == 0 && s != "sh9003"; }

// Gathered over all items of one element, because a repeated drug or a scheme without a fitting
// drug shows only when the items are seen together.
struct Collected {
  std::vector<std::string> drugs;                            // valid numbers, in order
  std::vector<std::string> given;                            // every number given
  std::map<std::string, std::vector<std::string>> by_scheme;  // drugs under each scheme
};

// The scheme-drug rows of the item (from treatment month 202501).
Status check_scheme_rows(CheckArgs& a, std::string_view item, const std::string& s, const std::string& drug,
                         Collected& c) {
  const std::string d = drug_item_detail(item);
  // A drug refused here with 2202 or 2203 is kept out of by_scheme, so check_schemes does not
  // count it or list it again under 1704. Before 202501 nothing is refused and every drug goes in.
  bool listed = true;
  if (a.loop.period >= "202501") {
    auto n021 = a.ref.scheme_drugs();
    if (!n021) return n021.take_error();
    const SchemeDrugs& t = **n021;
    const xbase::Date day = a.ctx.record.DDATE_END;
    // A drug the table does not know on that day skips the pair test and stays listed. For "gem"
    // the pair is refused only when the drug is listed under "gemop"; "sh9003" is not tested for a
    // pair at all.
    if (t.drug(drug, day)) {
      if (s == "gem" && t.drug_in_schemes(drug, "gemop", day))
        report(a, Finding::error(2202, d)), listed = false;
      else if (s != "gem" && s != "sh9003" && !t.pair(s, drug, day))
        report(a, Finding::error(2203, d)), listed = false;
    }
    const std::string ext = fragment_tag(item, "REGNUM_DOP");
    // REGNUM_DOP is required for the schemes sh_scheme accepts and must be absent for the others.
    // The tests go from missing to unknown to not paired with the scheme, so one item gets at most
    // one of these errors.
    if (sh_scheme(s)) {
      if (ext.empty())
        report(a, Finding::error(2204, d));
      else if (ext.size() > 25 || !t.ext(ext, day))
        report(a, Finding::error(2206, d));
      else if (!t.scheme_ext(s, ext, day))
        report(a, Finding::error(2207, d));
    } else if (!ext.empty()) {
      report(a, Finding::error(2205, d));
    }
  }
  if (listed) c.by_scheme[s].push_back(drug);
  return ok_status();
}

Status check_item(CheckArgs& a, std::string_view item, std::string_view kind, Collected& c) {
  const std::string d = drug_item_detail(item);
  const std::string drug = fragment_tag(item, "REGNUM");
  bool valid_drug = false;
  // Every number that is not empty is kept here, even one that proves invalid below, so the
  // duplicate test in PCHLEK_PR sees it; c.drugs takes only confirmed ones.
  if (!drug.empty()) c.given.push_back(drug);
  if (drug.empty()) {
    report(a, Finding::error(1326, d));
  } else if (drug.size() <= 6) {
    auto ws = a.ref.classifier("N020");
    if (!ws) return ws.take_error();
    auto found = app::FSEEKN020(**ws, "N020", drug, "ID_LEKP", a.ctx.record.DDATE_END);
    if (!found) return found.take_error();
    valid_drug = *found;
  }
  // A number longer than 6 characters is never looked up and so ends here with 1390, the same as
  // one not found.
  if (!drug.empty() && !valid_drug) report(a, Finding::error(1390, d));
  if (valid_drug) c.drugs.push_back(drug);
  const std::string s = fragment_tag(item, "CODE_SH");
  // Outside places of care 1 to 3 the scheme is neither required nor tested, and nothing enters
  // by_scheme.
  if (a.loop.usl_ok >= 1 && a.loop.usl_ok <= 3) {
    if (s.empty()) {
      report(a, Finding::error(1393, d));
    } else {
      auto t = scheme_problem(a, s, kind);
      if (!t) return t.take_error();
      if (!t->empty())
        report(a, Finding::error(1391, *t + "(CODE_SH=" + s + ") " + d));
      else if (valid_drug)
        LORGIS_TRY(check_scheme_rows(a, item, s, drug, c));
    }
  }
  // Unlike sh_scheme, this prefix test lets "sh9003" pass; an empty scheme fails it.
  if ((a.ctx.run.NVID == 1 || a.ctx.run.NVID == 2) && a.rec.n("OVER_BASE"_f) == 12 && s.rfind("sh", 0) != 0)
    report(a, Finding::error(2160, (s.empty() ? std::string() : "(CODE_SH=" + s + ") ") + d));
  // An item carries either dates or injection elements, never judged by both rules. Testing for
  // the opening tag first gives a missing block its own error, apart from the one for a malformed
  // block.
  const bool dates = a.ctx.record.LHMP || a.loop.period < "202501";
  if (dates) {
    if (has_tag_open(item, "DATE_INJ")) PCHDATE_INJ(a, item); else report(a, Finding::error(1329, d));
  } else {
    if (has_tag_open(item, "INJ")) PCHINJ(a, item, s); else report(a, Finding::error(2189, d));
  }
  return ok_status();
}

Status check_schemes(CheckArgs& a, std::string_view element, const Collected& c) {
  if (c.by_scheme.empty()) return ok_status();
  auto n021 = a.ref.scheme_drugs();
  if (!n021) return n021.take_error();
  const xbase::Date day = a.ctx.record.DDATE_END;
  for (const auto& entry : c.by_scheme) {
    const std::string& scheme = entry.first;
    const std::vector<std::string>& drugs = entry.second;
    // A scheme the table does not hold on that day is skipped; otherwise one fitting drug is
    // enough for the whole scheme. With drugs A and B under it and only B paired, nothing is
    // reported; with neither paired, one 1704 lists both.
    if (!(*n021)->scheme(scheme, day)) continue;
    if (std::any_of(drugs.begin(), drugs.end(), [&](const std::string& d) { return (*n021)->pair(scheme, d, day); }))
      continue;
    std::string list;
    for (std::size_t i = 0; i < drugs.size(); ++i) list += (i ? ", " : "") + drugs[i];
    report(a, Finding::error(1704, "(Code_Sh=" + scheme + ", RegNum={" + list + "}, Onk_Usl=" + Q +
                                       std::string(element) + Q + ")"));
  }
  return ok_status();
}

// The molecular test rules the drugs of the element complete.
void mark_tests(CheckArgs& a, const Collected& c) {
  ImportRecord& r = a.ctx.record;
  const auto rules = molecular_test_rules();
  const std::string mkb = a.rec.text("COD_MKB"_f);
  auto given = [&](std::string_view drug) { return std::find(c.drugs.begin(), c.drugs.end(), drug) != c.drugs.end(); };
  // From 202406 both flags are set here: flag_a when the rule's drug was given and a diagnostic
  // result has its code and type, flag_b when the result value agrees too. The inner loop runs on
  // after a match, so a later result of the same code and type can still set flag_b. Only the
  // first drug is read, as rows from 202406 have just one.
  if (a.loop.period >= "202406") {
    for (MolecularTest& t : r.ATESTREGNUM) {
      const MolecularTestRule& rule = rules[t.rule];
      if (t.flag_a || !rule_applies(rule, mkb) || !given(rule.drugs.front())) continue;
      for (const DiagnosticResult& d : r.AB_DIAG)
        if (d.code == rule.code && d.type == rule.type) {
          t.flag_a = true;
          if (d.result == rule.result) t.flag_b = true;
        }
    }
    return;
  }
  // For earlier months flag_a must already be set when this runs. Each call completes at most one
  // rule, the first open one with any of its drugs given, and then returns.
  for (MolecularTest& t : r.ATESTREGNUM) {
    const MolecularTestRule& rule = rules[t.rule];
    if (!t.flag_a || t.flag_b) continue;
    if (std::any_of(rule.drugs.begin(), rule.drugs.end(), given)) {
      t.flag_b = true;
      return;
    }
  }
}

}  // namespace

std::string drug_item_detail(std::string_view item) { return std::string("(Lek_Pr=") + Q + std::string(item) + Q + ")"; }

int scheme_age(const CheckArgs& a) {
  const int age = app::FCALAGE(a.rec.date("DATE"_f), a.rec.date("DATE_POST"_f));
  // Only ages 18 to 20 outside LMTR need the rule lookup. The 17 it may give is simply below the
  // limit of 18 that scheme_problem tests.
  if (age < 18 || age > 20 || a.ctx.run.LMTR) return age;
  app::CheckRuleQuery q = rule_query(a);
  q.value = a.loop.doc.n("PRMP2");
  return a.ref.rules.holds("ONCO_P18", a.ctx.run.mo, q) ? 17 : age;
}

Status PCHLEK_PR(CheckArgs& a, std::string_view element, std::string_view kind) {
  const Elements items = read_elements(element, "LEK_PR");
  if (!items.fine()) return report(a, Finding::error(1322, service_detail(element))), ok_status();
  Collected c;
  // The items must all be through before check_schemes runs, since the drugs of one scheme may be
  // spread over several items.
  for (std::string_view item : items.items) LORGIS_TRY(check_item(a, item, kind, c));
  LORGIS_TRY(check_schemes(a, element, c));
  std::set<std::string> seen;
  // The first repeat ends the loop, so an element gets one finding for duplicates however many
  // numbers recur.
  for (const std::string& d : c.given)
    if (!seen.insert(d).second) {
      report(a, Finding::error(1322, std::string("- дубль рег.номеров лекарственных препаратов "_cp) + service_detail(element)));
      break;
    }
  if (a.loop.period >= "202402") mark_tests(a, c);
  return ok_status();
}

}  // namespace lorgis::import
