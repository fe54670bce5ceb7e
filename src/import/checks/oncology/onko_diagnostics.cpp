// The repeated elements of a cancer case's fragment: diagnostic tests
// (B_DIAG) and contraindications and refusals (B_PROT).
#include <string>

#include "app/classifier_sets.h"
#include "import/kit/case_window.h"
#include "import/kit/fragment_reader.h"
#include "import/checks/oncology/molecular_tests.h"
#include "import/checks/oncology/onko_case.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

constexpr char Q = '"';

std::string element_detail(std::string_view name, std::string_view element) {
  return "(" + std::string(name) + "=" + Q + std::string(element) + Q + ")";
}

// A date of an element: missing, not a date, after the case end or before
// the first year allowed. Gives the finding's detail prefix for a readable
// date through `readable`.
enum class DateVerdict { kMissing, kBad, kFine };
// `readable` lets the caller split kBad: false means the text is no date, true means a date
// outside the bounds, which earns an explaining sentence in the finding.
DateVerdict element_date(std::string_view value, xbase::Date case_end, int first_year, bool& readable) {
  readable = false;
  if (value.empty()) return DateVerdict::kMissing;
  const auto d = fragment_date(value);
  if (!d) return DateVerdict::kBad;
  readable = true;
  // The day of the case end itself is allowed, as is the whole of first_year.
  return *d > case_end || xbase::year(*d) < first_year ? DateVerdict::kBad : DateVerdict::kFine;
}

// One kind of test with its three classifiers: the codes, the results a code may have, and the
// diagnoses a code is tied to. Each has its own error code.
struct TestKind {
  const char* code_alias;
  const char* code_field;
  int code_error;
  const char* result_alias;
  const char* result_field;
  int result_error;
  const char* diag_alias;
  const char* diag_field;
  int diag_error;
};
// check_b_diag picks this row for DIAG_TIP "1" and the next for "2", so both kinds run through the
// same code.
const TestKind kHistology{"N007", "ID_MRF", 1263, "N008", "ID_R_M", 1266, "N009", "DS_MRF", 1276};
const TestKind kImmuno{"N010", "ID_IGH", 1264, "N011", "ID_R_I", 1267, "N012", "DS_IGH", 1277};

// A valid result: kept for the molecular test rules of the month.
void note_result(CheckArgs& a, int code, int type, int result, const std::string& e) {
  ImportRecord& r = a.ctx.record;
  // From 202406 the results are only collected in AB_DIAG. For earlier months they are matched at
  // once against the tests in ATESTREGNUM.
  if (a.loop.period >= "202406") {
    r.AB_DIAG.push_back({code, type, result});
    return;
  }
  const auto rules = molecular_test_rules();
  // Taken by reference, because the flag and the detail are written into the record.
  for (MolecularTest& t : r.ATESTREGNUM) {
    const MolecularTestRule& rule = rules[t.rule];
    // A test already flagged is passed over and so keeps the detail of the first element that met
    // it.
    if (t.flag_a || !rule_applies(rule, a.rec.text("COD_MKB"_f))) continue;
    // Code, type and result must all agree. The loop goes on after a match, so one result can flag
    // several tests.
    if (rule.code == code && rule.type == type && rule.result == result) {
      t.flag_a = true;
      t.detail = e;
    }
  }
}

Status check_result(CheckArgs& a, std::string_view b, const TestKind& k, const std::string& code, int type,
                    const std::string& e) {
  const std::string rslt = fragment_tag(b, "DIAG_RSLT");
  const std::string rec_rslt = fragment_tag(b, "REC_RSLT");
  if (rslt.empty()) {
    // REC_RSLT may not be filled without a result; with both empty there is nothing to check.
    if (!rec_rslt.empty()) report(a, Finding::error(1388, e));
    return ok_status();
  }
  bool valid = rslt.size() <= 3;
  if (valid) {
    auto ws = a.ref.classifier(k.result_alias);
    if (!ws) return ws.take_error();
    auto found = app::FSEEKN008(**ws, k.result_alias, code, rslt, k.code_field, k.result_field, a.ctx.record.DDATE_END);
    if (!found) return found.take_error();
    valid = *found;
  }
  // An invalid result stops here: it is not noted for the molecular tests, and REC_RSLT is not
  // judged.
  if (!valid) return report(a, Finding::error(k.result_error, e)), ok_status();
  // The molecular rules compare numbers, so the code and result texts are converted here.
  note_result(a, static_cast<int>(xbase::val(code).value), type, static_cast<int>(xbase::val(rslt).value), e);
  // A valid result requires REC_RSLT "1". The result has been noted by then, so a wrong mark does
  // not keep it from counting.
  if (rec_rslt != "1") report(a, Finding::error(1339, e));
  return ok_status();
}

Status check_b_diag(CheckArgs& a, std::string_view b) {
  const std::string e = element_detail("B_Diag", b);
  bool readable = false;
  const std::string date = fragment_tag(b, "DIAG_DATE");
  // A date finding does not end the check; the type, code and result are still tested.
  switch (element_date(date, fragment_case_end(a), 2000, readable)) {
    case DateVerdict::kMissing: report(a, Finding::error(1387, e)); break;
    case DateVerdict::kBad:
      report(a, Finding::error(1317, (readable ? std::string("дата взятия материала для проведения диагностики д.б. не позднее даты окончания лечения случая (даты посещения) "_cp) : std::string()) + e));
      break;
    case DateVerdict::kFine: break;
  }
  const std::string tip = fragment_tag(b, "DIAG_TIP");
  if (tip.empty()) return report(a, Finding::error(1262, e)), ok_status();
  // The type chooses the classifiers, so nothing further can be checked without a known one.
  if (tip != "1" && tip != "2") return report(a, Finding::error(1261, e)), ok_status();
  const TestKind& k = tip == "1" ? kHistology : kImmuno;
  // A missing code gives 1265, a wrong one the kind's own error. Both come back empty and end the
  // check on the next test.
  auto code = FCHTAG1(a, {"B_Diag", b, "DIAG_CODE", 3, k.code_alias, 2, k.code_field, k.code_error, 1265});
  if (!code) return code.take_error();
  if (code->empty()) return ok_status();
  LORGIS_TRY(check_result(a, b, k, *code, tip == "1" ? 1 : 2, e));
  auto ws = a.ref.classifier(k.diag_alias);
  if (!ws) return ws.take_error();
  // FCHTAG1 gives the code as written, so it is right-aligned again for this key: "5" is sought as
  // a blank and "5".
  auto allowed = app::FSEEKN009(**ws, k.diag_alias, xbase::padl(*code, 2), k.code_field, k.diag_field,
                                a.ctx.record.DDATE_END, a.rec.text("COD_MKB"_f));
  if (!allowed) return allowed.take_error();
  // The code itself is valid at this point; what fails is its match with the main diagnosis on
  // DDATE_END.
  if (!*allowed) report(a, Finding::error(k.diag_error, e));
  return ok_status();
}

Status check_b_prot(CheckArgs& a, std::string_view b) {
  const std::string f = element_detail("B_Prot", b);
  // Only a failed lookup stops here. A missing or wrong PROT has been reported, and the date is
  // still checked.
  auto prot = FCHTAG1(a, {"B_Prot", b, "PROT", 1, "N001", 1, "ID_PROT", 1269, 1270});
  if (!prot) return prot.take_error();
  bool readable = false;
  const std::string date = fragment_tag(b, "D_PROT");
  switch (element_date(date, fragment_case_end(a, "202205"), 2000, readable)) {
    case DateVerdict::kMissing: report(a, Finding::error(1272, f)); break;
    case DateVerdict::kBad:
      report(a, Finding::error(1271, (readable ? std::string("дата регистрации противопоказания или отказа д.б. не позднее даты окончания лечения случая (даты посещения)"_cp) : std::string()) + f));
      break;
    case DateVerdict::kFine: break;
  }
  return ok_status();
}

std::string onk_detail(std::string_view onk_sl) {
  return std::string("(Onk_Sl=") + Q + std::string(onk_sl) + Q + ")";
}

}  // namespace

Status PCHB_DIAG(CheckArgs& a, std::string_view onk_sl) {
  // Cleared before the shape test, so results of an earlier call don't remain even when this
  // fragment turns out broken.
  a.ctx.record.AB_DIAG.clear();
  const Elements els = read_elements(onk_sl, "B_DIAG");
  // Broken elements give one finding for the whole fragment and none is read. A fragment without
  // B_DIAG passes, as the loop has nothing to do.
  if (els.shape == Elements::Shape::kBroken) return report(a, Finding::error(1273, onk_detail(onk_sl))), ok_status();
  // The loop breaks off only at a failed lookup; findings in one element don't keep the next from
  // being checked.
  for (std::string_view b : els.items) LORGIS_TRY(check_b_diag(a, b));
  return ok_status();
}

Status PCHB_PROT(CheckArgs& a, std::string_view onk_sl) {
  const Elements els = read_elements(onk_sl, "B_PROT");
  if (els.shape == Elements::Shape::kBroken) return report(a, Finding::error(1274, onk_detail(onk_sl))), ok_status();
  for (std::string_view b : els.items) LORGIS_TRY(check_b_prot(a, b));
  return ok_status();
}

}  // namespace lorgis::import
