// PCALKOEF2: the coefficients a billing-group record states, compared with
// those its case meets; the ids of the applied rows written to KOEF_IDS.
#include "import/money/coefficient_check.h"

#include <algorithm>
#include <cmath>

#include "app/packed_text_numbers.h"
#include "app/reference_lookups.h"
#include "import/money/case_inputs.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Values as the fields hold them: up to 5 decimals.
std::string shown(double v) { return app::FNUM2STR(xbase::Number{v, 20, 5}); }

// Coefficients are stated with up to 5 decimals.
bool same(double a, double b) { return std::llround(a * 100000) == std::llround(b * 100000); }

// The form an item has in the stated list, which compare_items cuts at the first tilde, so a
// finding shows expected and stated items alike.
std::string item_text(const CoefficientItem& it) { return it.id + "~" + shown(it.value); }

// The expected list of complexity items as the findings show it.
std::string expected_list(const std::string& stated, const CoefficientResult& r) {
  // Plain items are all expected together and are joined by an underscore; separate ones may turn
  // out to be alternatives, so they are gathered apart and joined by a comma.
  std::string plain, separate;
  int n_separate = 0;
  for (const CoefficientItem& it : r.items) {
    std::string& to = it.separate ? separate : plain;
    if (!to.empty()) to += it.separate ? ", " : "_";
    to += item_text(it);
    n_separate += it.separate ? 1 : 0;
  }
  std::string x = "(Sl_Koef='" + stated + std::string("', д.б. "_cp);
  if (!plain.empty()) x += "'" + plain;
  // With plain items A and B the closing part reads 'A_B' when nothing is separate, 'A_B_C' with
  // one separate item C, and 'A_B' followed by the choice {C, D} with two. With no items at all an
  // empty pair of quotes is shown.
  if (n_separate == 0) return x + (plain.empty() ? "'" : "") + "')";
  if (n_separate == 1) return x + (plain.empty() ? "'" : "_") + separate + "')";
  return x + (plain.empty() ? "" : std::string("' и "_cp)) + std::string("один из КСЛП сопров.лек.терапии {"_cp) +
         separate + "})";
}

// Pairs stated and computed items one to one through the matched flags in r, in two passes: the
// first reports stated items that find no partner, the second computed items left without one. A
// wrong value for a right id therefore gives two findings, one from each pass.
void compare_items(const StatedCoefficients& s, CoefficientResult& r, std::vector<Finding>& out) {
  if (s.sl_koef.empty() && r.items.empty()) return;
  const std::string x = expected_list(s.sl_koef, r);
  int n = 0;
  for (const std::string& item : app::FSTR2MAS2(s.sl_koef, 1)) {
    // Counts malformed items too, so the number in a finding is the item's place in the split
    // list, from 1.
    ++n;
    const std::size_t tilde = item.find('~');
    // Such an item claims no computed item, so the one it may have meant is still reported by the
    // second pass.
    if (tilde == std::string::npos) {
      out.push_back(Finding::error(1228, std::string("неверно указан КСЛП №"_cp) + std::to_string(n) + " '" + item +
                                             "' " + x));
      continue;
    }
    const std::string id = item.substr(0, tilde);
    const double value = xbase::val(item.substr(tilde + 1)).value;
    bool matched = false;
    // A computed item already taken is passed over: if the same item is stated twice but computed
    // once, the second statement is reported.
    for (CoefficientItem& it : r.items)
      if (!it.matched && it.id == id && same(it.value, value)) {
        it.matched = matched = true;
        break;
      }
    if (!matched)
      out.push_back(Finding::error(1228, std::string("неверно или неправомерно указан КСЛП №"_cp) +
                                             std::to_string(n) + " '" + item + "' " + x));
  }
  for (const CoefficientItem& it : r.items)
    if (!it.matched)
      out.push_back(Finding::error(1228, std::string("не указан КСЛП с IdSl='"_cp) + it.id +
                                             std::string("' и значением Z_Sl='"_cp) + shown(it.value) + "' " + x));
  // Depends on the computed values alone, so it is added even when the stated items found
  // partners.
  if (r.separate_values.size() > 1) out.push_back(Finding::error(2150, x));
}

}  // namespace

// Sets the matched flags in r while comparing, so a result serves one comparison only; the ids of
// the applied rows are left as they were.
std::vector<Finding> compare_coefficients(const StatedCoefficients& s, CoefficientResult& r) {
  std::vector<Finding> out;
  const std::string must("', д.б. '"_cp);
  if (!same(s.koefd, r.differentiation))
    out.push_back(Finding::error(1225, "(KoefD='" + shown(s.koefd) + must + shown(r.differentiation) + "')"));
  if (!same(s.koef_u, r.level))
    out.push_back(Finding::error(1226, "(Koef_U='" + shown(s.koef_u) + must + shown(r.level) + "')"));
  // The computed total holds the sum of all separate values, so each option takes that sum out and
  // puts one value back: total 1.7 with separate values 0.3 and 0.4 gives 1.7 - 0.7 + 0.3 = 1.3
  // and 1.4.
  if (r.separate_values.size() > 1) {
    std::string options;
    for (double v : r.separate_values) {
      if (!options.empty()) options += "', '";
      options += shown(xbase::fround(r.total - r.separate_sum + v, 5));
    }
    out.push_back(Finding::error(1227, "(It_Sl='" + shown(s.it_sl) +
                                           std::string("', д.б. одно из значений {'"_cp) + options + "'}"));
  } else if (!same(s.it_sl, r.total)) {
    out.push_back(Finding::error(1227, "(It_Sl='" + shown(s.it_sl) + must + shown(r.total) + "')"));
  }
  compare_items(s, r, out);
  return out;
}

namespace {

// Year and month as six digits sort as text in date order, so plain string comparison is enough;
// both end months are included.
bool in_2022h2(const std::string& t) { return t >= "202207" && t <= "202212"; }

// A record the check does not compare states neutral values.
// A file of a structure without one of the fields states nothing in it.
bool has_field(CheckArgs& a, const char* field) { return a.rec.has(field); }

void neutral_values(CheckArgs& a, const std::string& t) {
  const ImportRecord& r = a.ctx.record;
  // A billing-group or dialysis record must state exactly 1 in both coefficients, any other record
  // must leave them empty. The complexity total and items must be empty in either case.
  const bool one = r.LKSG || r.LDIALKSG;
  auto coefficient = [&](const char* field, const char* label, int late_code, int code) {
    if (!has_field(a, field)) return;
    const bool fits = one ? a.rec.num(field) == 1 : a.rec.empty(field);
    if (!fits)
      report(a, Finding::error(in_2022h2(t) ? late_code : code,
                               std::string("(") + label + "='" + shown(a.rec.num(field)) + "')"));
  };
  coefficient("KOEFD", "KoefD", 1904, 1230);
  coefficient("KOEF_U", "Koef_U", 1905, 1231);
  if (!a.rec.empty("IT_SL"_f)) report(a, Finding::error(1824, "(It_Sl='" + shown(a.rec.num("IT_SL"_f)) + "')"));
  if (!a.rec.empty("SL_KOEF"_f))
    report(a, Finding::error(t >= "202404" ? 2100 : 1233, "(Sl_Koef='" + a.rec.trim("SL_KOEF"_f) + "')"));
}

// From 202404 the billing-group flag alone decides. A record with only the dialysis flag is thus
// compared when it ends in 202403, but in 202404 goes to neutral_values and must state 1.
bool covered(const CheckArgs& a, const std::string& t) {
  const ImportRecord& r = a.ctx.record;
  if (a.ctx.run.NVID != 1 && a.ctx.run.NVID != 2) return false;
  if (t >= "202404") return r.LKSG;
  return (r.LKSG && !a.rec.empty("TARIF"_f) && a.rec.n("KSG_OPLAT"_f) != 0) || r.LDIALKSG;
}

Result<CoefficientResult> computed(CheckArgs& a, const std::string& t) {
  const ImportRecord& r = a.ctx.record;
  CoefficientQuery q = record_coefficient_query(a, r.DDATE_END, t);
  q.mode = 1;
  q.usl_ok = a.loop.usl_ok;
  q.ksg_record = r.LKSG;
  // The billing-group flag wins when both are set, so such a record still gets its case inputs
  // below.
  q.dialysis_service = r.LDIALKSG && !r.LKSG;
  const RowRef mo = a.ref.mo_row();
  if (a.ref.KSG) {
    auto g = a.ref.ksg_answer(a.rec.raw_view("PURPOSE"_f), q.ksg, r.DDATE_END, 0, mo.n("ZATO"), a.ref.mo);
    if (!g) return g.take_error();
    // The third and fourth elements are used, and one of another type counts as 0 or empty text.
    // An answer that is no array, or a shorter one, leaves the query's group values as they were.
    if ((*g)->is_array() && (*g)->array().size() >= 4) {
      const xbase::Array& v = (*g)->array();
      q.group_dzp = v[2].is_number() ? v[2].num() : 0;
      q.group_tags = v[3].is_string() ? v[3].str() : std::string();
    }
  }
  // A dialysis service is computed without case inputs. For the others the period picks the
  // source: the case number before 202404, the record number from then on.
  if (!q.dialysis_service) {
    auto in = t < "202404" ? FCOD_MKB12(a, a.rec.n("ID_SLUCH"_f), q.usl_ok, r.DDATE_END)
                           : FCODMKB12(a, q.usl_ok, a.rec.recno());
    if (!in) return in.take_error();
    q.inputs = std::move(*in);
  }
  return FCALKOEF(a.ctx.file.AKOEFF, a.ref.KOEFCND, q);
}

}  // namespace

Status PCALKOEF2(CheckArgs& a) {
  const std::string t = xbase::dtos(a.ctx.record.DDATE_END).substr(0, 6);
  if (!covered(a, t)) {
    neutral_values(a, t);
    return ok_status();
  }
  const int ksg = a.rec.n("KSG"_f);
  // A record without a group, or whose group differs from MYKSG, is not compared, and its KOEF_IDS
  // is not written.
  if (ksg == 0 || ksg != a.rec.n("MYKSG"_f)) return ok_status();
  auto r = computed(a, t);
  if (!r) return r.take_error();
  StatedCoefficients s{a.rec.num("KOEFD"_f), a.rec.num("KOEF_U"_f), a.rec.num("IT_SL"_f), a.rec.trim("SL_KOEF"_f)};
  for (Finding& f : compare_coefficients(s, *r)) report(a, std::move(f));
  // The ids are written even when the comparison gave findings; a failed computation returns
  // earlier and leaves the field alone.
  return a.rec.put("KOEF_IDS"_f, xbase::Value(r->ids));
}

}  // namespace lorgis::import
