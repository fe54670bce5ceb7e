// The certificate rules among the rows of MORULE.
#include "app/certificate_mo_rules.h"

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "xbase/strings.h"

namespace lorgis::app {

namespace {

// The reader compares these names with the trimmed, upper-cased RULE column and the writer stores
// them as they are, so they must stay in upper case or written rows would not be recognised again.
constexpr std::string_view kEngineNumbers = "CERT_NUM2";
constexpr std::string_view kMethodologyNumbers = "METH_NUM2";
constexpr std::string_view kOwnParaclinic = "PAR_OWN";
constexpr std::string_view kParaclinicLargest = "PAR_LARGE";
constexpr std::string_view kProgrammeParaclinic = "PAR_PROG";
constexpr std::string_view kDentalLargest = "DNT_LARGE";
constexpr std::string_view kForm9Skip = "F9_SKIP";
constexpr std::string_view kForm11Skip = "F11_SKIP";

// A blank column must come out as an empty string, because covers() takes only an empty bound as
// an open end; padding left in place would be compared as a period.
std::string window_end(storage::WorkArea& a, std::string_view field) {
  return std::string(xbase::alltrim(field_text(a, field)));
}

// Each row is committed on its own. The first failing step ends the row and is returned, and rows
// committed earlier stay in the table.
Status put_row(storage::DbfTable& t, std::string_view rule, int mo, int second, const std::string& from,
               const std::string& to) {
  LORGIS_TRY(t.append());
  LORGIS_TRY(t.put("RULE", xbase::Value(std::string(rule))));
  LORGIS_TRY(t.put("NPPLPU", xbase::Value(mo)));
  LORGIS_TRY(t.put("NPPLPU2", xbase::Value(second)));
  LORGIS_TRY(t.put("PER_FROM", xbase::Value(from)));
  LORGIS_TRY(t.put("PER_TO", xbase::Value(to)));
  return t.commit();
}

}  // namespace

Result<CertificateRules> load_certificate_rules(storage::WorkArea& morule) {
  // The member initialisers fill this with the delivered values, so returning it untouched is what
  // applies them.
  CertificateRules rules;
  // The older structure has no windows: its rows cannot state these rules.
  if (field_width(morule, "NPPLPU2") == 0 || field_width(morule, "PER_FROM") == 0 ||
      field_width(morule, "PER_TO") == 0)
    return rules;
  // From here the table alone decides these lists: one without a PAR_OWN row, for instance, leaves
  // own_paraclinic_mo empty and the rule then applies to nobody.
  rules.engine_numbers.clear();
  rules.methodology_numbers.clear();
  rules.own_paraclinic_mo.clear();
  rules.paraclinic_to_largest_mo.clear();
  rules.programme_paraclinic_mo.clear();
  rules.dental_to_largest_mo.clear();
  rules.form9_skipped.clear();
  // A table made before the dental certificate's rows existed keeps the
  // delivered ones; its first F11_SKIP row replaces them.
  bool form11_read = false;
  PositionGuard guard(morule);
  // Rows are taken in the table's order, which matters because second_number() returns the first
  // row that covers the period.
  LORGIS_TRY(morule.go_top());
  while (!morule.eof()) {
    auto rule = read_text(morule, "RULE");
    if (!rule) return rule.take_error();
    const std::string name = xbase::upper(xbase::alltrim(*rule));
    auto mo = read_int(morule, "NPPLPU");
    if (!mo) return mo.take_error();
    const std::string from = window_end(morule, "PER_FROM"), to = window_end(morule, "PER_TO");
    // NPPLPU2 is read only for these two rules; the others ignore it. A name that matches no
    // branch is passed over.
    if (name == kEngineNumbers || name == kMethodologyNumbers) {
      auto second = read_int(morule, "NPPLPU2");
      if (!second) return second.take_error();
      (name == kEngineNumbers ? rules.engine_numbers : rules.methodology_numbers)
          .push_back({*mo, *second, from, to});
    } else if (name == kOwnParaclinic) {
      rules.own_paraclinic_mo.push_back({*mo, from, to});
    } else if (name == kParaclinicLargest) {
      rules.paraclinic_to_largest_mo.push_back({*mo, from, to});
    } else if (name == kProgrammeParaclinic) {
      rules.programme_paraclinic_mo.push_back({*mo, from, to});
    } else if (name == kDentalLargest) {
      rules.dental_to_largest_mo.push_back({*mo, from, to});
    } else if (name == kForm9Skip) {
      rules.form9_skipped.push_back({*mo, from, to});
    } else if (name == kForm11Skip) {
      // Only the first such row clears the list. With rows for 115 and 541, the first drops the
      // four delivered entries and the second is added to it, which leaves two.
      if (!form11_read) rules.form11_skipped.clear();
      form11_read = true;
      rules.form11_skipped.push_back({*mo, from, to});
    }
    LORGIS_TRY(morule.skip());
  }
  // Restoring explicitly lets a failure to return to the old position reach the caller.
  LORGIS_TRY(guard.restore());
  return rules;
}

// Rows are appended without looking for existing ones, so a second call doubles them. The order
// within each list is kept. An empty form11_skipped writes no F11_SKIP row, and a later load then
// gives the delivered list for it.
Status write_certificate_rules(storage::DbfTable& morule, const CertificateRules& rules) {
  for (const SecondNumber& s : rules.engine_numbers)
    LORGIS_TRY(put_row(morule, kEngineNumbers, s.mo, s.second, s.from, s.to));
  for (const SecondNumber& s : rules.methodology_numbers)
    LORGIS_TRY(put_row(morule, kMethodologyNumbers, s.mo, s.second, s.from, s.to));
  // The rules that name a single МО store 0 as the second number.
  for (const NamedMo& n : rules.own_paraclinic_mo) LORGIS_TRY(put_row(morule, kOwnParaclinic, n.mo, 0, n.from, n.to));
  for (const NamedMo& n : rules.paraclinic_to_largest_mo)
    LORGIS_TRY(put_row(morule, kParaclinicLargest, n.mo, 0, n.from, n.to));
  for (const NamedMo& n : rules.programme_paraclinic_mo)
    LORGIS_TRY(put_row(morule, kProgrammeParaclinic, n.mo, 0, n.from, n.to));
  for (const NamedMo& n : rules.dental_to_largest_mo)
    LORGIS_TRY(put_row(morule, kDentalLargest, n.mo, 0, n.from, n.to));
  for (const NamedMo& n : rules.form9_skipped) LORGIS_TRY(put_row(morule, kForm9Skip, n.mo, 0, n.from, n.to));
  for (const NamedMo& n : rules.form11_skipped) LORGIS_TRY(put_row(morule, kForm11Skip, n.mo, 0, n.from, n.to));
  return ok_status();
}

}  // namespace lorgis::app
