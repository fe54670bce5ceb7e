// The drug administration modes of NAT_ADD (DRUG_MODE2): each ITEM names
// a service of the record or a criterion of its CRIT_EX with its MODE;
// accepted ones go to AMEDUS_MODE / ACRIT_MODE for the billing group.
#include <algorithm>
#include <vector>

#include "app/packed_text.h"
#include "import/checks/tariffs/additional_attributes.h"
#include "import/checks/tariffs/classification_criteria.h"
#include "import/kit/fragment_reader.h"
#include "import/checks/care/service_list_checks.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;
// Checks the administration modes given in DRUG_MODE2 and stores the accepted ones in the record.
// check_drug_modes first decides whether the field may be filled at all, then hands each ITEM to
// service_item or criterion_item. Both stop at the first thing wrong with an item and take its
// value from mode_of. The lists of codes already named live in check_drug_modes and are passed
// along, so a repeat is noticed across items.
constexpr char Q = '"';

// Made anew for each item: the texts serve the messages, m for the whole field and t for the item
// with its number, and n, counted from 1, is stored with an accepted mode.
struct ItemScene {
  CheckArgs& a;
  S m;  // M
  S t;  // T
  int n = 0;
};

bool named_in(const std::vector<S>& list, const S& code) { return std::find(list.begin(), list.end(), code) != list.end(); }

// The codes of the record's service list.
std::vector<S> record_services(const CheckArgs& a) {
  std::vector<S> out;
  for (const app::ServItem& s : app::FSTR2MAS4(a.ctx.record.CMEDUS_IDSRC.get())) out.push_back(S(xbase::alltrim(s.code)));
  return out;
}

// MODE of an accepted item: 0 when it is missing or not 1, 2 or 3 (the
// error given).
int mode_of(ItemScene& s, std::string_view item) {
  // A result of 0 means the error is already reported, so callers just stop. The text is known to
  // be one of three single digits by the last line, which makes the subtraction yield 1 to 3.
  const TagValue mode = single_tag(item, "MODE");
  if (!mode.present) return report(s.a, Finding::error(2092, "(" + s.t + ")")), 0;
  if (!mode.sound || (mode.text != "1" && mode.text != "2" && mode.text != "3"))
    return report(s.a, Finding::error(2093, "(Mode=" + mode.text + "; " + s.t + ")")), 0;
  return mode.text[0] - '0';
}

void service_item(ItemScene& s, std::string_view item, const S& code, std::vector<S>& named) {
  CheckArgs& a = s.a;
  const S head = "(Vid_Vme=" + code + "; " + s.t;
  auto tags = FSEEKUSLUGI(a.ref, code, a.ctx.record.DDATE_END);
  if (!tags) return report(a, Finding::error(2083, head + ")"));
  if (!has_tag(*tags, "{DRUG_MODE}")) return report(a, Finding::error(2084, head + ")"));
  if (!named_in(record_services(a), code))
    return report(a, Finding::error(2085, head + "; Medus_Id=" + a.ctx.record.CMEDUS_IDSRC.get() + ")"));
  if (named_in(named, code)) return report(a, Finding::error(2086, head + "'; " + s.m + ")"));
  // The code counts as named before its mode is tested, so a second item with the same code is a
  // duplicate even when the first had a bad MODE.
  named.push_back(code);
  const int mode = mode_of(s, item);
  if (mode == 0) return;
  // mode_of lets 3 through because criteria may use it; a service takes only 1 or 2.
  if (mode != 1 && mode != 2) return report(a, Finding::error(2094, "(Mode=" + std::to_string(mode) + "; " + s.t + ")"));
  a.ctx.record.AMEDUS_MODE.push_back({code, mode, s.n});
}

Status criterion_item(ItemScene& s, std::string_view item, const S& code, std::vector<S>& named,
                      const std::vector<S>& crit_ex) {
  CheckArgs& a = s.a;
  const S head = "(Crit=" + code + "; " + s.t;
  // A failed lookup ends the whole check with an error, while a code that was not found is only a
  // finding and the next item follows.
  auto row = find_criterion(a, a.loop.usl_ok, code);
  if (!row) return row.take_error();
  if (!*row) return report(a, Finding::error(2087, head + ")")), ok_status();
  if (!has_tag((*row)->tags, "{DRUG_MODE}")) return report(a, Finding::error(2088, head + ")")), ok_status();
  if (!named_in(crit_ex, code))
    return report(a, Finding::error(2089, head + "; Crit_Ex=" + a.rec.text("CRIT_EX"_f) + ")")), ok_status();
  if (named_in(named, code)) return report(a, Finding::error(2090, head + "'; " + s.m + ")")), ok_status();
  named.push_back(code);
  const int mode = mode_of(s, item);
  if (mode == 0) return ok_status();
  const S detail = "(Mode=" + std::to_string(mode) + "; " + s.t + ")";
  // The limit depends on the code: sh9003 takes only 1, other codes beginning with "sh" take 1 to
  // 3, and the rest take 1 or 2. So "gem" with mode 3 gives 2097, while an ordinary sh scheme with
  // 3 is stored.
  if (code == "sh9003" && mode != 1) return report(a, Finding::error(2095, detail)), ok_status();
  if (code.rfind("sh", 0) != 0 && mode != 1 && mode != 2) return report(a, Finding::error(2097, detail)), ok_status();
  a.ctx.record.ACRIT_MODE.push_back({code, mode, s.n});
  return ok_status();
}

}  // namespace

Status check_drug_modes(CheckArgs& a, const TagValue& tag) {
  if (!tag.present) return ok_status();
  const S value = tag.text;
  const S m = "Drug_Mode2=" + S(1, Q) + value + Q;
  // The gates run in order and each ends the check: the month, the billing group flag, then the
  // form of the field. PDRUG_MODE is the counterpart, as it accepts only 0 from 202404 on.
  if (a.ctx.record.CYM2 < "202404") return report(a, Finding::error(2108, "(" + m + ")")), ok_status();
  if (!a.ctx.record.LKSG) return report(a, Finding::error(2081, "(" + m + ")")), ok_status();
  const Elements items = read_elements(value, "ITEM");
  if (!tag.sound || !items.fine()) return report(a, Finding::error(2082, "(" + m + ")")), ok_status();
  const std::vector<S> crit_ex = app::FSTR2MAS2(a.rec.text("CRIT_EX"_f));
  std::vector<S> services, criteria;
  for (std::size_t i = 0; i < items.items.size(); ++i) {
    const std::string_view item = items.items[i];
    ItemScene s{a, m, S("Запись о соблюдении режима введения лекарственных препаратов № "_cp) + std::to_string(i + 1) +
                          ": '" + S(item),
                static_cast<int>(i + 1)};
    const TagValue vid_vme = single_tag(item, "VID_VME"), crit = single_tag(item, "CRIT");
    // Equal flags catch both wrong cases at once, an item with neither tag and an item with both.
    if (vid_vme.present == crit.present) {
      report(a, Finding::error(2091, "(" + s.t + ")"));
      continue;
    }
    // Services and criteria keep separate lists of named codes, so a code is a repeat only within
    // its own kind.
    if (vid_vme.present) service_item(s, item, vid_vme.text, services);
    else LORGIS_TRY(criterion_item(s, item, crit.text, criteria, crit_ex));
  }
  return ok_status();
}

}  // namespace lorgis::import
