// Administrations of an oncology drug item: the dates (DATE_INJ) of
// high-tech care and of treatment months before 202501, the injection
// elements (INJ) with their amounts after.
#include <set>
#include <string>

#include "import/kit/case_window.h"
#include "import/checks/oncology/drug_items.h"
#include "import/checks/care/exact_amount.h"
#include "import/kit/fragment_reader.h"
#include "text/cp866.h"

namespace lorgis::import {

namespace {

// Checks when, and in what amounts, the drug of an oncology item was given. PCHDATE_INJ tests each
// DATE_INJ value against the case. PCHINJ walks the INJ elements, tests each date against DATE_BEG
// and DATE_END, then decides from the scheme and the number of filled amounts whether
// check_amounts runs, which ends in check_products. Findings go into the CheckArgs as they are
// met, so one bad value does not hide the next; only a list of elements that is not fine ends
// PCHDATE_INJ or PCHINJ at once.
constexpr char Q = '"';


std::string readable_prefix() {
  return std::string("дата введения лек.препарата  д.б. не больше даты окончания лечения случая (даты посещения) и не меньше даты начала лечения случая (даты посещения) "_cp);
}

void duplicate_date(CheckArgs& a, std::string_view item) {
  report(a, Finding::error(1323, std::string("- дубль дат введения лекарственного препарата "_cp) + drug_item_detail(item)));
}

const char* const kAmounts[] = {"KIZ_INJ", "KV_INJ", "RED_INJ", "S_INJ", "SIZ_INJ", "SV_INJ"};

struct Injection {
  std::string_view text;
  std::string j;  // "(Inj=...)"
  std::string m;  // the prefix of the amounts a scheme requires
};

std::optional<ExactAmount> amount(std::string_view text, const char* tag) { return read_amount(fragment_tag(text, tag)); }

// Each total must be its count times S_INJ under the rounding of product_rounds_to. A missing
// S_INJ is reported alone, since neither product can be formed without it; a missing total skips
// only its own row.
void check_products(CheckArgs& a, const Injection& i) {
  const auto s = amount(i.text, "S_INJ");
  if (fragment_tag(i.text, "S_INJ").empty()) return report(a, Finding::error(2196, i.m + i.j));
  struct Product {
    const char* count;
    const char* total;
    int missing, wrong;
  } const kProducts[] = {{"KIZ_INJ", "SIZ_INJ", 2197, 2200}, {"KV_INJ", "SV_INJ", 2198, 2201}};
  for (const Product& p : kProducts) {
    if (fragment_tag(i.text, p.total).empty()) {
      report(a, Finding::error(p.missing, i.m + i.j));
      continue;
    }
    const auto n = amount(i.text, p.count), total = amount(i.text, p.total);
    // An amount without a value counts as a wrong total, and testing it first keeps the
    // dereferences behind it valid.
    if (!s || !n || !total || !product_rounds_to(*n, *s, *total)) report(a, Finding::error(p.wrong, i.j));
  }
}

void check_amounts(CheckArgs& a, const Injection& i) {
  const auto kiz = amount(i.text, "KIZ_INJ"), kv = amount(i.text, "KV_INJ");
  if (!kiz || kiz->zero()) report(a, Finding::error(2192, i.m + i.j));
  if (!kv || kv->zero()) report(a, Finding::error(2193, i.m + i.j));
  // Compared only when both amounts are there and not zero, so that a value already reported above
  // does not raise 2208 as well.
  if (kiz && kv && !kiz->zero() && !kv->zero() && amount_less(*kiz, *kv)) report(a, Finding::error(2208, i.j));
  const std::string red = fragment_tag(i.text, "RED_INJ");
  if (red.empty())
    report(a, Finding::error(2194, i.j));
  else if (red != "0" && red != "1")
    report(a, Finding::error(2195, std::string("(Red_Inj=") + Q + red + Q + ") " + i.j));
  check_products(a, i);
}

}  // namespace

void PCHDATE_INJ(CheckArgs& a, std::string_view item) {
  const Elements dates = read_elements(item, "DATE_INJ");
  if (!dates.fine()) return report(a, Finding::error(1323, drug_item_detail(item)));
  std::set<std::string_view> seen;
  bool twice = false;
  for (std::string_view v : dates.items) {
    const auto d = fragment_date(v);
    // The explanation about the bounds of the case is added only for a real date outside them; an
    // unreadable value is shown alone.
    if (!d || !within_case(a, *d))
      report(a, Finding::error(1324, (d ? readable_prefix() : std::string()) + "(Date_Inj=" + Q + std::string(v) + Q + ")"));
    // Repeats are compared as text, so an unreadable value given twice counts too. The flag yields
    // one finding after the loop, however many repeats there are.
    twice = !seen.insert(v).second || twice;
  }
  if (twice) duplicate_date(a, item);
}

void PCHINJ(CheckArgs& a, std::string_view item, std::string_view scheme) {
  const std::string d = drug_item_detail(item);
  const Elements injections = read_elements(item, "INJ");
  if (!injections.fine()) return report(a, Finding::error(2190, d));
  const bool required = scheme.rfind("sh", 0) == 0 && scheme != "sh9003";
  std::set<std::string> seen;
  bool twice = false;
  for (std::string_view text : injections.items) {
    Injection i{text, std::string("(Inj=") + Q + std::string(text) + Q + ")",
                std::string("Обязателен к заполнению для схем противоопухолевой лекарственной терапии (sh, кроме sh9003) "_cp)};
    const std::string date = fragment_tag(text, "DATE_INJ");
    // An empty date never enters the set, so two injections without a date give 2191 twice but no
    // duplicate.
    if (date.empty()) {
      report(a, Finding::error(2191, i.j));
    } else {
      const auto day = fragment_date(date);
      if (!day || *day < a.rec.date("DATE_BEG"_f) || *day > a.rec.date("DATE_END"_f))
        report(a, Finding::error(2199, (day ? readable_prefix() : std::string()) + "(Date_Inj=" + Q + date + Q + ") " + i.j));
      twice = !seen.insert(date).second || twice;
    }
    int given = 0;
    for (const char* tag : kAmounts) given += fragment_tag(text, tag).empty() ? 0 : 1;
    // For a scheme that does not require amounts, 0 filled of the six ends the element quietly, 1
    // to 5 give 2190, and 6 go on to check_amounts. A required scheme goes on even with 0, so the
    // missing amounts are named by their own errors.
    if (!required && given == 0) continue;
    if (!required && given < 6) {
      report(a, Finding::error(2190, i.j + " " + d));
      continue;
    }
    check_amounts(a, i);
  }
  if (twice) duplicate_date(a, item);
}

}  // namespace lorgis::import
