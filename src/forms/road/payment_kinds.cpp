// The tariff-payment kinds of the report dialog: offered, shown and picked.
#include "forms/road/payment_kinds.h"

#include <algorithm>

#include "screen/menu.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

// A menu answers 0 when nothing was chosen, so the code 0 travels as this.
constexpr int kZeroInMenu = 99;

PaymentKind kind(std::string_view label, int code, bool enabled = true) {
  return {std::string(label), code, enabled};
}

// Conditions are tried from the top and the first that holds decides. Each path returns at least
// one kind, which PVIDPF relies on when it takes the last.
std::vector<PaymentKind> kinds_of(int vid, int year) {
  const PaymentKind direct = kind("прямому"_cp, 0);
  if (year < 2013) return {direct};
  // Kind 12 is mixed up to 2014 and again from 2021, kind 11 only from 2021; in 2018 both fall
  // through to the single direct kind.
  const bool mixed = vid == 1 || vid == 5 || vid == 16 || vid == 17 || vid == 19 || (vid == 12 && year <= 2014) ||
                     ((vid == 11 || vid == 12) && year >= 2021);
  if (mixed)
    return {direct, kind("подушевому"_cp, 3), kind("для взаиморасчетов"_cp, 4), kind("подуш.+д/взаиморасч."_cp, 1),
            kind("прям.+подуш.+д/взаим."_cp, 2)};
  if (vid == 3 && year >= 2015 && year <= 2019) return {kind("для взаиморасчетов"_cp, 4)};
  if (vid == 13) return {kind("прям.+подуш.+д/взаим."_cp, 2)};
  if (vid == 4 && year < 2016) return {kind("подушевому"_cp, 3)};
  if (vid == 4)
    return {kind("подушевому"_cp, 3), kind("за вызов с ТЛТ и мед.эвак."_cp, 0, year >= 2017),
            kind("за вызов с ТЛТ"_cp, 8), kind("за вызов с мед.эвак."_cp, 9, year >= 2017),
            kind("подушевому+за вызов"_cp, 2)};
  return {direct};
}

}  // namespace

void PVIDPF(ReportContext& r, int vid, int year) {
  r.AVIDPF = kinds_of(vid, year);
  auto it = std::find_if(r.AVIDPF.begin(), r.AVIDPF.end(), [&](const PaymentKind& k) { return k.code == r.NVIDPF; });
  // With vid 13 the list holds just code 2, so a saved 3 becomes 2. With vid 4 in 2018 the same 3
  // is found and stays.
  if (it == r.AVIDPF.end()) r.NVIDPF = r.AVIDPF.back().code;
}

std::string SAYVIDPF(const ReportContext& r) {
  for (const PaymentKind& k : r.AVIDPF)
    if (k.code == r.NVIDPF) return xbase::padr(k.label, 30);
  return std::string(30, ' ');
}

int SETVIDPF(screen::WindowManager& wm, ReportContext& r) {
  std::vector<screen::MenuItem> items;
  // The menu position counts from 1 and stays 1 when NVIDPF matches no kind.
  int first = 1;
  for (std::size_t i = 0; i < r.AVIDPF.size(); ++i) {
    const PaymentKind& k = r.AVIDPF[i];
    items.push_back(screen::MenuItem::item(k.label, k.code == 0 ? kZeroInMenu : k.code, k.enabled));
    if (k.code == r.NVIDPF) first = static_cast<int>(i) + 1;
  }
  const int chosen = screen::PMENU(wm, std::nullopt, std::nullopt, items, first);
  // A result of 0 leaves NVIDPF as it was, while 99 is turned back into the real code 0. No kind
  // may therefore use 99 as its own code.
  if (chosen != 0) r.NVIDPF = chosen == kZeroInMenu ? 0 : chosen;
  return r.NVIDPF;
}

}  // namespace lorgis::forms
