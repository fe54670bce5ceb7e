// The record's own drug items of drug therapy outside oncology services
// (LEK_PR and its continuation fields), with their doses.
#include <string>

#include "app/classifier_sets.h"
#include "app/packed_text_numbers.h"
#include "import/checks/oncology/drug_items.h"
#include "import/kit/fragment_reader.h"
#include "import/checks/oncology/onko_case.h"
#include "import/checks/care/staff_devices.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Checks the record's own drug items from the joined text down to single doses. PCHHLEK_PR takes
// the text from UNLEK_PR; if it is empty, check_missing decides whether the case should have had
// items, otherwise each item goes through check_item. That tests the injection date, scheme and
// drug, then passes any doses to PCHLEK_DOSE. Classifier rows are reached through row_of, which
// moves the cursor of a work area, so a row must be read before the next seek in the same table.
constexpr char Q = '"';


// The row of a classifier sought by its first index, or null.
Result<storage::WorkArea*> row_of(CheckArgs& a, std::string_view alias, std::string_view key) {
  auto ws = a.ref.classifier(alias);
  if (!ws) return ws.take_error();
  storage::WorkArea& t = *(*ws)->find(alias);
  LORGIS_TRY(t.seek_key(key));
  // The pointer is the classifier's own work area standing on the found row, not a copy of the
  // row.
  return t.found() ? &t : nullptr;
}

// A lacking field, a failed read and a value of another type all give 0, so callers can't tell
// them from a stored 0.
int number(storage::WorkArea& t, std::string_view field) {
  if (t.table().field_slot(field) < 0) return 0;
  auto v = t.get(field);
  return v.ok() && v->is_number() ? static_cast<int>(v->num()) : 0;
}

// Gives an empty text in the same cases where number gives 0. A table without PARENT therefore
// fails each route in PCHLEK_DOSE from 202402.
std::string text_of(storage::WorkArea& t, std::string_view field) {
  if (t.table().field_slot(field) < 0) return {};
  auto v = t.get(field);
  return v.ok() && v->is_string() ? v->str() : std::string();
}

// The scheme is valid in V032 and its V031 group needs the drug and dose.
Result<bool> scheme_needs_drug(CheckArgs& a, const std::string& scheme) {
  // The last character of the scheme is the V031 key. The scheme must not be empty, or substr
  // would throw; check_item calls this after finding the scheme in V032.
  auto group = row_of(a, "V031", scheme.substr(scheme.size() - 1));
  if (!group) return group.take_error();
  return *group != nullptr && number(**group, "MANINDMNN") == 1;
}

void check_injection_date(CheckArgs& a, std::string_view item, const std::string& d) {
  const std::string v = fragment_tag(item, "DATA_INJ");
  if (v.empty()) return report(a, Finding::error(1807, d));
  const auto day = fragment_date(v);
  const bool bed = a.loop.usl_ok == 1;
  // With usl_ok 1 both ends count: treatment from 5 to 12 March accepts the 5th and the 12th but
  // not the 13th. Otherwise DATE_POST is the lower limit and there is no upper one.
  const bool inside = day && (bed ? a.rec.date("DATE_BEG"_f) <= *day && *day <= a.rec.date("DATE_END"_f)
                                  : *day >= a.rec.date("DATE_POST"_f));
  if (inside) return;
  std::string prefix;
  // An unreadable date gets the same code 1806, but without the explanation of the allowed range.
  if (day)
    prefix = bed ? std::string(": дата д.б. не больше даты окончания лечения случая и не меньше даты начала лечения случая"_cp)
                 : std::string(": дата д.б. не меньше даты начала лечения зак. случая"_cp);
  report(a, Finding::error(1806, prefix + "(Data_Inj=" + v + "); " + d));
}

Status check_item(CheckArgs& a, std::string_view item) {
  const std::string d = drug_item_detail(item);
  check_injection_date(a, item, d);
  const std::string scheme = fragment_tag(item, "CODE_SH");
  // Set by the scheme and used further down: when true, a missing REGNUM gives 1811 and a missing
  // LEK_DOSE gives 1812. With an absent or unknown scheme it stays false, yet a drug or dose that
  // is present is still checked.
  bool needs = false;
  if (scheme.empty()) {
    report(a, Finding::error(1808, d));
  } else {
    // A scheme longer than 5 characters counts as unknown without a seek; shorter ones are padded
    // to 10 for the key.
    Result<storage::WorkArea*> known = scheme.size() <= 5 ? row_of(a, "V032", xbase::padr(scheme, 10))
                                                          : Result<storage::WorkArea*>(nullptr);
    if (!known) return known.take_error();
    if (*known == nullptr) {
      report(a, Finding::error(1809, "(Code_Sh=" + scheme + "); " + d));
    } else {
      auto n = scheme_needs_drug(a, scheme);
      if (!n) return n.take_error();
      needs = *n;
    }
  }
  const std::string drug = fragment_tag(item, "REGNUM");
  if (!drug.empty()) {
    bool valid = false;
    // A longer number is invalid without a lookup; the others are sought in N020 with the record's
    // DDATE_END.
    if (drug.size() <= 6) {
      auto ws = a.ref.classifier("N020");
      if (!ws) return ws.take_error();
      auto found = app::FSEEKN020(**ws, "N020", drug, "ID_LEKP", a.ctx.record.DDATE_END);
      if (!found) return found.take_error();
      valid = *found;
    }
    if (!valid) report(a, Finding::error(1810, d));
  } else if (needs) {
    report(a, Finding::error(1811, d));
  }
  if (has_tag_open(item, "LEK_DOSE")) return PCHLEK_DOSE(a, item);
  if (needs) report(a, Finding::error(1812, d));
  return ok_status();
}

// Which code an adult COVID-19 case without drug items gets.
struct MissingDrugsRule {
  bool appeal;       // appeals from report period 202308
  bool by_field;     // rehabilitation told by REAB (the new rule)
  const char* from;  // first treatment month, "" any
  int code;
};
// The first matching row wins, so the dated row must stand before its undated twin. With both
// flags false, period 202204 gives 1858 and 202202 falls through to 1814.
constexpr MissingDrugsRule kMissingDrugs[] = {
    {true, true, "", 2148}, {true, false, "", 2005}, {false, true, "", 2147}, {false, false, "202203", 1858},
    {false, false, "", 1814},
};

void check_missing(CheckArgs& a) {
  if (!covid_main(a) || xml_file_type(a) != 'H' || pregnancy(a) || on_rehabilitation(a)) return;
  const bool appeal = a.loop.obr_vis == 1 && a.report_period() >= "202308";
  // Age is taken on DATE_POST for these appeals and on DATE_BEG otherwise; a patient under 18 on
  // that day gets no finding.
  const xbase::Date on = a.rec.date(appeal ? "DATE_POST"_f : "DATE_BEG"_f);
  if (app::FCALAGE(a.rec.date("DATE"_f), on) < 18) return;
  const std::string cel = a.rec.trim("P_CEL"_f);
  const bool bed = a.loop.usl_ok == 1 && stt_criterion(a);
  // Visits count from 202203 on, so the undated row with code 1814 is left to the bed cases of
  // earlier periods.
  const bool visit = a.loop.period >= "202203" && a.loop.usl_ok == 3 && a.loop.place != 10 &&
                     ((a.rec.n("IDSP"_f) == 29 && a.rec.n("FOR_POM"_f) == 3) || cel == "1.0" || cel == "3.0");
  if (!bed && !visit) return;
  const bool by_field = rehabilitation_by_field(a);
  for (const MissingDrugsRule& r : kMissingDrugs)
    if (r.appeal == appeal && r.by_field == by_field && a.loop.period >= r.from)
      return report(a, Finding::error(r.code));
  report(a, Finding::error(1814));
}

}  // namespace

// The fields are joined before any splitting, so an element that runs over a field border is read
// whole. An empty field in the middle does not end the text.
std::string UNLEK_PR(const CheckArgs& a) {
  static const FieldKey kParts[] = {"LEK_PR1"_f, "LEK_PR2"_f, "LEK_PR3"_f, "LEK_PR4"_f,
                                    "LEK_PR5"_f, "LEK_PR6"_f, "LEK_PR7"_f};
  std::string out(a.rec.text_view("LEK_PR"_f));
  // Before report period 202203 the text ends with LEK_PR2, from then on with LEK_PR7.
  const int last = a.report_period() < "202203" ? 2 : 7;
  for (int i = 0; i < last; ++i) out += a.rec.text_view(kParts[i]);
  return out;
}

Status PCHHLEK_PR(CheckArgs& a) {
  const std::string text = UNLEK_PR(a);
  if (text.empty()) return check_missing(a), ok_status();
  const Elements items = read_elements(text, "LEK_PR");
  // A text that can't be split gets one finding, and none of its items is checked.
  if (!items.fine()) return report(a, Finding::error(1813, drug_item_detail(text))), ok_status();
  for (std::string_view item : items.items) LORGIS_TRY(check_item(a, item));
  return ok_status();
}

Status PCHLEK_DOSE(CheckArgs& a, std::string_view item) {
  const Elements doses = read_elements(item, "LEK_DOSE");
  if (!doses.fine()) return report(a, Finding::error(1815, drug_item_detail(item))), ok_status();
  const bool late = a.loop.period >= "202402";
  for (std::string_view l : doses.items) {
    const std::string k = std::string("(Lek_Dose=") + Q + std::string(l) + Q + ")";
    const std::string unit = fragment_tag(l, "ED_IZM");
    if (unit.empty()) {
      report(a, Finding::error(1817, k));
    } else {
      // A unit longer than 3 characters is treated as not found, without a seek.
      auto row = unit.size() <= 3 ? row_of(a, "UNITS", xbase::padr(unit, 3)) : Result<storage::WorkArea*>(nullptr);
      if (!row) return row.take_error();
      if (*row == nullptr) report(a, Finding::error(1816, "(Ed_Izm=" + unit + "); " + k));
    }
    if (fragment_tag(l, "DOSE_INJ").empty()) report(a, Finding::error(1818, k));
    const std::string route = fragment_tag(l, "METHOD_INJ");
    if (route.empty()) {
      report(a, Finding::error(1819, k));
    } else {
      auto row = route.size() <= 3 ? row_of(a, "PVLP", xbase::padr(route, 3)) : Result<storage::WorkArea*>(nullptr);
      if (!row) return row.take_error();
      // From 202402 a route must be in PVLP and also have a filled PARENT, and either failure
      // gives 2040. Before that a missing row is the sole error, 1820.
      if (*row == nullptr || (late && xbase::alltrim(text_of(**row, "PARENT")).empty()))
        report(a, Finding::error(late ? 2040 : 1820, "(Method_Inj=" + route + "); " + k));
    }
    const std::string count = fragment_tag(l, "COL_INJ");
    if (count.empty())
      report(a, Finding::error(1821, k));
    else if (late && xbase::val(count).value == 0)
      report(a, Finding::error(2041, k));
  }
  return ok_status();
}

}  // namespace lorgis::import
