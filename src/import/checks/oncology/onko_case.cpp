// The clinical fragment of a cancer case.
#include "import/checks/oncology/onko_case.h"

#include <algorithm>
#include <cstddef>

#include "app/classifier_sets.h"
#include "app/packed_text_numbers.h"
#include "app/reference_lookups.h"
#include "import/kit/fragment_reader.h"
#include "import/checks/oncology/molecular_tests.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

constexpr char Q = '"';

std::string quoted(std::string_view name, std::string_view value) {
  return std::string(name) + "=" + Q + std::string(value) + Q;
}

// The fragment with the texts its findings show. `ds1_t` is empty until check_reason fills it, so
// with_ds1_t() is meaningful only after that step.
struct Onk {
  std::string text;  // ONK_SL right-trimmed
  std::string o;     // "Onk_Sl=" + Q + text + Q
  std::string ds1_t;
  std::string in_parens() const { return "(" + o + ")"; }
  std::string with_ds1_t() const { return "(" + quoted("Ds1_T", ds1_t) + ", " + o + ")"; }
};

std::size_t count_of(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// substr(0, 3) also accepts a shorter or empty diagnosis, which then does not match.
bool main_d70(const CheckArgs& a) { return a.rec.text("COD_MKB"_f).substr(0, 3) == "D70"; }

// The ending findings of a placed fragment; true when one was given.
bool misplaced(CheckArgs& a, const Onk& k) {
  const ImportRecord& r = a.ctx.record;
  // Each rule returns at once, so a fragment gets at most one placement finding and the order
  // decides which.
  if (a.ctx.run.NVID == 4) return report(a, Finding::error(1380, k.in_parens())), true;
  if (a.loop.disp_typ != 0) return report(a, Finding::error(1245, k.in_parens())), true;
  // DS_ONK 1 bars the fragment only without LHMP; with LHMP the later rules still apply.
  if (a.rec.n("DS_ONK"_f) == 1 && !r.LHMP)
    return report(a, Finding::error(1379, "(Ds_Onk=" + shown_trimmed(a.rec, "DS_ONK") + ", " + k.o + ")")), true;
  // This rule and the next exclude each other: rehabilitation_by_field picks either the LREABIL
  // flag or the REAB field as the source, and each source has its own code.
  if (!rehabilitation_by_field(a) && r.LREABIL) return report(a, Finding::error(1314, k.in_parens())), true;
  if (rehabilitation_by_field(a) && a.rec.n("REAB"_f) == 1) return report(a, Finding::error(2146, k.in_parens())), true;
  if (!r.LDS_ONKO) {
    // For a D70 main diagnosis the finding also shows COD_MKB1.
    const std::string head = main_d70(a) ? "(Cod_Mkb1=" + a.rec.text("COD_MKB1"_f) + "," : "(";
    return report(a, Finding::error(1568, head + k.o + ")")), true;
  }
  return false;
}

// Must run before the stage and metastases checks, which read k.ds1_t. The value is also left in
// the record as CDS1_T.
Status check_reason(CheckArgs& a, Onk& k) {
  k.ds1_t = fragment_tag(k.text, "DS1_T");
  a.ctx.record.CDS1_T = k.ds1_t;
  // An empty reason ends only this step. The later checks still run, with an empty ds1_t that
  // matches none of their reason values.
  if (k.ds1_t.empty()) return report(a, Finding::error(1316, k.in_parens())), ok_status();
  auto ws = a.ref.classifier("N018");
  if (!ws) return ws.take_error();
  auto found = app::FSEEKN018(*(*ws)->find("N018"), k.ds1_t);
  if (!found) return found.take_error();
  if (!*found) report(a, Finding::error(1315, k.with_ds1_t()));
  return ok_status();
}

Status check_stage(CheckArgs& a, const Onk& k) {
  // No missing code is passed, because whether STAD may be absent depends on the reason and is
  // decided below.
  auto stad = FCHTAG(a, {"Onk_Sl", k.text, "STAD", 3, "N002", 3, "ID_ST", 1250, std::nullopt}, "DS_ST");
  if (!stad) return stad.take_error();
  if (!has_tag_open(k.text, "STAD") || xbase::alltrim(*stad).empty()) {
    const std::string& d = k.ds1_t;
    // With LHMP the stage is required for reasons 0 to 2, without it for 0 to 4. Reason "3"
    // without a stage thus gives 1381 only when LHMP is off.
    if (a.ctx.record.LHMP && (d == "0" || d == "1" || d == "2"))
      report(a, Finding::error(1513, k.with_ds1_t()));
    else if (!a.ctx.record.LHMP && d.size() == 1 && d[0] >= '0' && d[0] <= '4')
      report(a, Finding::error(1381, k.with_ds1_t()));
  }
  // One row per tag: its classifier and fields, the code for an invalid value and the code for a
  // missing one.
  struct Tnm {
    const char* tag;
    const char* alias;
    const char* code;
    const char* diag;
    int error, missing;
  } const kTnm[] = {{"ONK_T", "N003", "ID_T", "DS_T", 1252, 1382},
                    {"ONK_N", "N004", "ID_N", "DS_N", 1254, 1383},
                    {"ONK_M", "N005", "ID_M", "DS_M", 1256, 1384}};
  // T, N and M are required only for reason "0" with an FCALAGE result of 18 or more. In other
  // cases a value that is given is still checked.
  const bool primary_adult = k.ds1_t == "0" && app::FCALAGE(a.rec.date("DATE"_f), a.rec.date("DATE_POST"_f)) >= 18;
  for (const Tnm& t : kTnm) {
    auto v = FCHTAG(a, {"Onk_Sl", k.text, t.tag, 4, t.alias, 4, t.code, t.error, std::nullopt}, t.diag);
    if (!v) return v.take_error();
    // FCHTAG gives back a wrong value too, so a wrong tag gets its own error and is not also
    // reported as missing.
    if (xbase::alltrim(*v).empty() && primary_adult) report(a, Finding::error(t.missing, k.with_ds1_t()));
  }
  return ok_status();
}

void check_metastases(CheckArgs& a, const Onk& k) {
  const std::string m = fragment_tag(k.text, "MTSTZ");
  if (m.empty()) return;
  const std::string detail = "(" + quoted("Mtstz", m) + ", " + quoted("Ds1_T", k.ds1_t) + ", " + k.o + ")";
  // The reason is tested first: "0" under reason "1" gives 1655, but under reason "3" only 1258.
  if (k.ds1_t != "1" && k.ds1_t != "2")
    report(a, Finding::error(1258, detail));
  else if (m != "1")
    report(a, Finding::error(1655, detail));
}

// Reads the services from the raw text in CONK_USL, which must be filled before this check. Only
// the exact tag counts: a blank inside <USL_TIP> would keep it from matching.
bool service_kind(const CheckArgs& a, std::string_view k1, std::string_view k2) {
  const std::string& u = a.ctx.record.CONK_USL;
  auto has = [&](std::string_view k) {
    return u.find("<USL_TIP>" + std::string(k) + "</USL_TIP>") != std::string::npos;
  };
  return has(k1) || has(k2);
}

void check_radiation(CheckArgs& a, const Onk& k) {
  // Kind 4 counts here and as drug therapy in check_body, so such a case needs the measures of
  // both.
  const bool radiation = service_kind(a, "3", "4");
  struct Measure {
    const char* tag;
    const char* shown;
    int present_without, missing_with;
  } const kMeasures[] = {{"SOD", "SOD", 1259, 1260}, {"K_FR", "K_Fr", 1386, 1385}};
  for (const Measure& m : kMeasures) {
    const std::string v = fragment_tag(k.text, m.tag);
    // The rule works both ways: a dose measure without radiation is an error, and so is radiation
    // without the measure.
    if (!v.empty() && !radiation) report(a, Finding::error(m.present_without, "(" + quoted(m.shown, v) + ", " + k.o + ")"));
    if (v.empty() && radiation) report(a, Finding::error(m.missing_with, k.in_parens()));
  }
}

void check_body(CheckArgs& a, const Onk& k) {
  const bool drugs = service_kind(a, "2", "4");
  // Looks for the opening tag, not a value, so an empty BSA element also makes weight and height
  // required from 202405.
  const bool bsa_given = k.text.find("<BSA>") != std::string::npos && a.loop.period >= "202405";
  struct Measure {
    const char* tag;
    const char* shown;
    double limit;
    int too_big, missing, missing_with_bsa;
  } const kMeasures[] = {{"WEI", "Wei", 500, 1514, 1454, 2124},
                         {"HEI", "Hei", 260, 1515, 1455, 2125},
                         {"BSA", "BSA", 6, 1516, 1456, 0}};
  for (const Measure& m : kMeasures) {
    const std::string v = fragment_tag(k.text, m.tag);
    if (!v.empty()) {
      // The limit itself is already too big: a WEI of 500 is reported, 499 is not.
      if (xbase::val(v).value >= m.limit)
        report(a, Finding::error(m.too_big, "(" + quoted(m.shown, v) + ", " + k.o + ")"));
    } else if (drugs) {
      // Drug therapy takes precedence, so a missing measure gives one finding even when BSA is
      // given too.
      report(a, Finding::error(m.missing, k.in_parens()));
    } else if (m.missing_with_bsa != 0 && bsa_given) {
      report(a, Finding::error(m.missing_with_bsa, k.in_parens()));
    }
  }
}

Status check_filled(CheckArgs& a, Onk& k) {
  // A repeated or unclosed fragment stops here, because the tag reads below count on a single one.
  if (count_of(k.text, "<ONK_SL>") != 1 || count_of(k.text, "</ONK_SL>") != 1)
    return report(a, Finding::error(1759, k.in_parens())), ok_status();
  if (misplaced(a, k)) return ok_status();
  LORGIS_TRY(check_reason(a, k));
  LORGIS_TRY(check_stage(a, k));
  check_metastases(a, k);
  check_radiation(a, k);
  check_body(a, k);
  LORGIS_TRY(PCHB_DIAG(a, k.text));
  return PCHB_PROT(a, k.text);
}

void check_empty(CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  // The counterpart of misplaced(): a missing fragment is an error only where a filled one would
  // be allowed, so the conditions of both must change together.
  if (!r.LDS_ONKO || a.ctx.run.NVID == 4 || a.loop.disp_typ != 0) return;
  if (a.rec.n("DS_ONK"_f) == 1 && !r.LHMP) return;
  if (on_rehabilitation(a)) return;
  report(a, Finding::error(1569, main_d70(a) ? "(Cod_Mkb1=" + a.rec.text("COD_MKB1"_f) + ")" : std::string()));
}

}  // namespace

bool rehabilitation_by_field(const CheckArgs& a) {
  const std::string& p = a.report_period();
  return p > "202406" || (p == "202406" && a.ctx.run.LFILE_KORR);
}

bool on_rehabilitation(const CheckArgs& a) {
  return rehabilitation_by_field(a) ? a.rec.n("REAB"_f) == 1 : a.ctx.record.LREABIL;
}

Result<std::string> FCHTAG(CheckArgs& a, const TagTest& t, std::string_view diagnosis_field) {
  const std::string value = fragment_tag(t.text, t.tag);
  if (value.empty()) {
    if (t.missing) report(a, Finding::error(*t.missing, "(" + quoted(t.field, t.text) + ")"));
    return value;
  }
  // A code that is too long is refused before the classifier is asked for, so it can't fail on the
  // lookup.
  bool valid = value.size() <= t.max_length;
  if (valid) {
    auto ws = a.ref.classifier(t.alias);
    if (!ws) return ws.take_error();
    auto found = app::FSEEKN002(**ws, t.alias, xbase::padl(value, t.pad), t.code_field, diagnosis_field,
                                a.ctx.record.DDATE_END, a.rec.text("COD_MKB"_f));
    if (!found) return found.take_error();
    valid = *found;
  }
  if (!valid) report(a, Finding::error(t.error, "(" + quoted(t.tag, value) + ", " + quoted(t.field, t.text) + ")"));
  // Given back even when invalid, so that a caller can tell a wrong tag from an empty one.
  return value;
}

Result<std::string> FCHTAG1(CheckArgs& a, TagTest t, bool required) {
  // Example: DIAG_CODE comes with a maximum of 3 and a pad of 2, so the limit becomes 2 and a
  // three-character code is refused before padl could get a text wider than the key.
  t.max_length = std::min(t.max_length, t.pad);
  const std::string value = fragment_tag(t.text, t.tag);
  if (value.empty()) {
    if (t.missing && required) report(a, Finding::error(*t.missing, "(" + quoted(t.field, t.text) + ")"));
    return value;
  }
  bool valid = value.size() <= t.max_length;
  if (valid) {
    auto ws = a.ref.classifier(t.alias);
    if (!ws) return ws.take_error();
    auto found = app::FSEEKN001(**ws, t.alias, xbase::padl(value, t.pad), t.code_field, a.ctx.record.DDATE_END);
    if (!found) return found.take_error();
    valid = *found;
  }
  if (valid) return value;
  report(a, Finding::error(t.error, "(" + quoted(t.tag, value) + ", " + quoted(t.field, t.text) + ")"));
  // Callers take the empty string as "no usable code" and skip the checks that depend on it; the
  // finding has already been given.
  return std::string();
}

Status PCHONK_SL(CheckArgs& a) {
  const std::string& month = a.loop.period;
  // Runs before the empty test, so it also happens for a record without ONK_SL, and before
  // PCHB_DIAG, which marks entries of ATESTREGNUM.
  if (month >= "202402") molecular_tests_of(month, a.ctx.record.ATESTREGNUM);
  Onk k;
  k.text = a.rec.text("ONK_SL"_f);
  k.o = quoted("Onk_Sl", k.text);
  if (k.text.empty()) return check_empty(a), ok_status();
  return check_filled(a, k);
}

}  // namespace lorgis::import
