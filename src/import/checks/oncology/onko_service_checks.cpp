// The oncology service elements of a cancer case (ONK_USL).
#include <string>

#include "import/checks/oncology/drug_items.h"
#include "import/kit/fragment_reader.h"
#include "import/checks/oncology/molecular_tests.h"
#include "import/checks/oncology/onko_case.h"
#include "import/checks/oncology/onko_services.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Reports a numbered finding for each broken rule among the service elements in CONK_USL.
// PCHONK_USL first settles the cases where CONK_USL or ONK_SL is empty, then splits the fragment
// and hands the elements one by one to check_service. There USL_TIP decides which sub-elements and
// drug items are demanded and which are refused. CONK_USL must be assembled before this runs, and
// it is overwritten with the last element's text on the way out. Findings let the checks go on,
// while an error Status from a helper ends them at once.
constexpr char Q = '"';

std::string named(std::string_view name, std::string_view text) {
  return std::string(name) + "=" + Q + std::string(text) + Q;
}

bool over_base_12(const CheckArgs& a) {
  return (a.ctx.run.NVID == 1 || a.ctx.run.NVID == 2) && a.rec.n("OVER_BASE"_f) == 12;
}

// A sub-element of a kind: tested by FCHTAG1 for its kinds, refused for
// the others.
struct SubElement {
  const char* tag;
  const char* shown;
  const char* alias;
  const char* field;
  int error, missing, refused;
  bool whole_fragment;  // the refusal names the whole fragment
};

// For a matching kind FCHTAG1 does the whole check with the codes error and missing. For other
// kinds a filled sub-element is reported under refused, and an absent or empty one passes.
Status check_sub(CheckArgs& a, std::string_view s, const std::string& u, const SubElement& e, bool of_kind) {
  if (of_kind) {
    auto v = FCHTAG1(a, {"Onk_Usl", s, e.tag, 1, e.alias, 1, e.field, e.error, e.missing});
    if (!v) return v.take_error();
    return ok_status();
  }
  const std::string v = fragment_tag(s, e.tag);
  if (v.empty()) return ok_status();
  const std::string where = e.whole_fragment ? u : named("Onk_Usl", s);
  report(a, Finding::error(e.refused, "(" + named(e.shown, v) + ", " + where + ")"));
  return ok_status();
}

Status check_service(CheckArgs& a, std::string_view s, const std::string& u) {
  auto kind = FCHTAG1(a, {"Onk_Usl", s, "USL_TIP", 1, "N013", 1, "ID_TLECH", 1288, 1289});
  if (!kind) return kind.take_error();
  // Without a kind nothing tells which sub-elements belong here, so the rest of the element is
  // left unchecked.
  if (kind->empty()) return ok_status();
  const std::string& k = *kind;
  // For USL_TIP "2", LEK_TIP_L and LEK_TIP_V go to FCHTAG1, while a filled HIR_TIP gives 1292 and
  // a filled LUCH_TIP gives 1293.
  const SubElement kSurgery{"HIR_TIP", "Hir_Tip", "N014", "ID_THIR", 1290, 1291, 1292, false};
  const SubElement kLine{"LEK_TIP_L", "Lek_Tip_L", "N015", "ID_TLEK_L", 1296, 1297, 1301, true};
  const SubElement kCycle{"LEK_TIP_V", "Lek_Tip_V", "N016", "ID_TLEK_V", 1298, 1299, 1302, false};
  const SubElement kRadiation{"LUCH_TIP", "Luch_Tip", "N017", "ID_TLUCH", 1294, 1295, 1293, false};
  LORGIS_TRY(check_sub(a, s, u, kSurgery, k == "1"));
  LORGIS_TRY(check_sub(a, s, u, kLine, k == "2"));
  LORGIS_TRY(check_sub(a, s, u, kCycle, k == "2"));
  LORGIS_TRY(check_sub(a, s, u, kRadiation, k == "3" || k == "4"));
  const bool drugs = k == "2" || k == "4";
  const std::string items = fragment_tag(s, "LEK_PR");
  // The opening tag decides presence, not the text in items, which serves just the message of
  // 1327.
  const bool has_items = has_tag_open(s, "LEK_PR");
  if (drugs && has_items) LORGIS_TRY(PCHLEK_PR(a, s, k));
  if (drugs && !has_items) report(a, Finding::error(1328, "(" + named("Onk_Usl", s) + ")"));
  if (!drugs && has_items) report(a, Finding::error(1327, "(" + named("Lek_Pr", items) + ", " + named("Onk_Usl", s) + ")"));
  // This rule ignores the kind, so a drug kind without LEK_PR gets both 1328 and 2160.
  if (over_base_12(a) && !has_items)
    report(a, Finding::error(2160, std::string("(не заполнен элемент LEK_PR, "_cp) + named("Onk_Usl", s) + ")"));
  const std::string pptr = fragment_tag(s, "PPTR");
  // Kinds 2 and 4 accept just "1", so "0" there gives 1395; with other kinds even "1" gives 1394.
  if (!pptr.empty() && (drugs ? pptr != "1" : true))
    report(a, Finding::error(drugs ? 1395 : 1394, "(" + named("Pptr", pptr) + ", " + named("Onk_Usl", s) + ")"));
  return ok_status();
}

void report_tests(CheckArgs& a, const std::string& u) {
  const ImportRecord& r = a.ctx.record;
  const auto rules = molecular_test_rules();
  for (const MolecularTest& t : r.ATESTREGNUM) {
    if (!t.flag_a || t.flag_b) continue;
    // t.rule must be a valid index into this table, and the rule's drugs must not be empty for
    // front() below.
    const MolecularTestRule& rule = rules[t.rule];
    if (a.loop.period >= "202406") {
      report(a, Finding::error(2140, std::string("(проверка "_cp) + std::string(rule.test) + ": для DS1=" +
                                         a.rec.text("COD_MKB"_f) + std::string(" при указании REGNUM="_cp) +
                                         std::string(rule.drugs.front()) + std::string(" и эл-та B_Diag с DIAG_CODE="_cp) +
                                         std::to_string(rule.code) + ", DIAG_TIP=" + std::to_string(rule.type) +
                                         std::string(" DIAG_RSLT д.б. равен "_cp) + std::to_string(rule.result) + " (" +
                                         named("Onk_Sl", a.rec.text("ONK_SL"_f)) + ", " + u + "))"));
    } else {
      report(a, Finding::error(2042, drug_list_text(rule) + " " + t.detail + "(" + u + ")"));
    }
  }
}

}  // namespace

Status PCHONK_USL(CheckArgs& a) {
  ImportRecord& r = a.ctx.record;
  const std::string onk_sl = a.rec.text("ONK_SL"_f);
  // Tested first, so such a record gets 2160 and never reaches the 1389 rule for an empty
  // fragment.
  if (over_base_12(a) && r.CONK_USL.empty())
    return report(a, Finding::error(2160, std::string("(не указан элемент Onk_Usl)"_cp))), ok_status();
  const std::string both = "(" + named("Onk_Sl", onk_sl) + ", " + named("Onk_Usl", r.CONK_USL) + ")";
  if (!r.CONK_USL.empty() && onk_sl.empty()) return report(a, Finding::error(1359, both)), ok_status();
  if (r.CONK_USL.empty()) {
    const std::string& d = r.CDS1_T;
    const bool early = d == "0" || d == "1" || d == "2";
    // With usl_ok 3 and CDS1_T "1" an empty fragment passes unless LHMP is set; with usl_ok 1 it
    // gives 1389 if ONK_SL is filled.
    if (!onk_sl.empty() && (r.LHMP || ((a.loop.usl_ok == 1 || a.loop.usl_ok == 2) && early)))
      report(a, Finding::error(1389, both));
    return ok_status();
  }
  const std::string u = named("Onk_Usl", r.CONK_USL);
  const Elements els = read_elements(r.CONK_USL, "ONK_USL");
  if (!els.fine()) {
    report(a, Finding::error(1300, "(" + u + ")"));
  } else {
    std::string last;
    for (std::string_view s : els.items) {
      // u was built from the whole fragment before the loop, so messages can still quote all of
      // it.
      LORGIS_TRY(check_service(a, s, u));
      last = std::string(s);
    }
    // The items are views, so the last one was copied into its own string before CONK_USL is
    // assigned here.
    r.CONK_USL = last;
  }
  // Runs after a malformed fragment too. The detail is built anew, so it quotes the last element,
  // or the whole fragment after 1300.
  if (a.loop.period >= "202402") report_tests(a, named("Onk_Usl", r.CONK_USL));
  return ok_status();
}

}  // namespace lorgis::import
