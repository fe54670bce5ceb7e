// The drug mode the tariff-size rules compare. Up to March 2024 it is the
// record's DRUG_MODE; from April 2024 a group that asks for it ("{DRUG_MODE}"
// in its tags) takes it from the drug administration modes the record states
// in NAT_ADD: a mode counts when the group has a grouping row for one of the
// bed's services or criteria that carries it.
//
// The record the loop checks has its modes already (the additional
// attributes check accepted them); another bed of the stay has them read
// from its own NAT_ADD here, by the same acceptance rules, without findings.
#include <algorithm>
#include <string>
#include <vector>

#include "app/packed_text.h"
#include "app/reference_lookups.h"
#include "import/checks/tariffs/additional_attributes.h"
#include "import/money/case_inputs.h"
#include "import/checks/tariffs/classification_criteria.h"
#include "import/kit/fragment_reader.h"
#include "import/checks/care/service_list_checks.h"
#include "import/money/tariff_size.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;

bool listed(const std::vector<S>& list, std::string_view code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

// A MODE of one digit among "1,2,3", else 0.
int stated_mode(std::string_view item) {
  const TagValue mode = single_tag(item, "MODE");
  if (!mode.sound || mode.text.size() != 1 || mode.text[0] < '1' || mode.text[0] > '3') return 0;
  return mode.text[0] - '0';
}

struct BedPairs {
  std::vector<DrugMode> services, criteria;
};

// The modes the NAT_ADD of the bed under the cursor states for its
// services and criteria, each code taken once.
Result<BedPairs> bed_pairs(CheckArgs& a, const std::vector<S>& services, const std::vector<S>& criteria) {
  BedPairs out;
  if (!a.rec.has("NAT_ADD"_f)) return out;
  const S text = a.rec.text("NAT_ADD"_f);
  const TagValue tag = single_tag(text, "DRUG_MODE2");
  if (!tag.present) return out;
  const Elements items = read_elements(tag.text, "ITEM");
  if (!items.fine()) return out;
  std::vector<S> seen_services, seen_criteria;
  for (std::string_view item : items.items) {
    const TagValue vid_vme = single_tag(item, "VID_VME"), crit = single_tag(item, "CRIT");
    if (vid_vme.present == crit.present) continue;
    const int mode = stated_mode(item);
    if (vid_vme.present) {
      const S& code = vid_vme.text;
      const auto tags = FSEEKUSLUGI(a.ref, code, a.ctx.record.DDATE_END);
      if (!tags || !has_tag(*tags, "{DRUG_MODE}") || !listed(services, code) || listed(seen_services, code)) continue;
      seen_services.push_back(code);
      if (mode == 1 || mode == 2) out.services.push_back({code, mode, 0});
      continue;
    }
    const S& code = crit.text;
    auto row = find_criterion(a, a.rec.n("USL_OK"_f), code);
    if (!row) return row.take_error();
    if (!*row || !has_tag((*row)->tags, "{DRUG_MODE}") || !listed(criteria, code) || listed(seen_criteria, code))
      continue;
    seen_criteria.push_back(code);
    const bool fits = code == "sh9003" ? mode == 1 : code.rfind("sh", 0) == 0 ? mode != 0 : (mode == 1 || mode == 2);
    if (fits) out.criteria.push_back({code, mode, 0});
  }
  return out;
}

const DrugMode* pair_of(const std::vector<DrugMode>& pairs, std::string_view code) {
  if (code.empty()) return nullptr;
  for (const DrugMode& p : pairs)
    if (p.code == code) return &p;
  return nullptr;
}

}  // namespace

Result<int> size_drug_mode(CheckArgs& a, int ksg, xbase::Date date_end) {
  const int stated = a.rec.n("DRUG_MODE"_f);
  if (date_end < xbase::Date::from_ymd(2024, 4, 1)) return stated;
  if (!a.ref.KSG || !a.ref.grouper.present) return 0;
  auto tags = a.ref.ksg_answer(a.rec.raw_view("PURPOSE"_f), ksg, date_end, 6);
  if (!tags) return tags.take_error();
  const bool asks = (*tags)->is_string() && has_tag((*tags)->str(), "{DRUG_MODE}");
  if (!asks) return record_drug_mode(date_end, stated, false, {});

  auto lists = record_lists(a, a.loop.recno, true, true);
  if (!lists) return lists.take_error();
  std::vector<S> services;
  for (const app::ServItem& s : lists->services) services.emplace_back(xbase::alltrim(s.code));
  std::vector<S>& criteria = lists->criteria;
  for (S& c : criteria) c = S(xbase::alltrim(c));
  for (std::vector<S>* l : {&services, &criteria}) {
    std::sort(l->begin(), l->end());
    l->erase(std::unique(l->begin(), l->end()), l->end());
    std::erase(*l, S());
  }

  BedPairs own;
  const BedPairs* pairs = &own;
  BedPairs current{a.ctx.record.AMEDUS_MODE, a.ctx.record.ACRIT_MODE};
  if (a.rec.recno() == a.loop.recno) {
    pairs = &current;
  } else {
    auto read = bed_pairs(a, services, criteria);
    if (!read) return read.take_error();
    own = std::move(*read);
  }

  // Every service and criterion of the bed, the blank one included, both
  // blank left out.
  services.emplace_back();
  criteria.emplace_back();
  const int usl_ok = a.rec.n("USL_OK"_f);
  std::vector<int> modes;
  for (const S& s : services)
    for (const S& c : criteria) {
      if (s.empty() && c.empty()) continue;
      if (!a.ref.grouper.map.group_row_on(usl_ok, ksg, s, c, date_end)) continue;
      if (const DrugMode* p = pair_of(pairs->services, s)) modes.push_back(p->mode);
      else if (const DrugMode* q = pair_of(pairs->criteria, c)) modes.push_back(q->mode);
    }
  return record_drug_mode(date_end, stated, true, modes);
}

}  // namespace lorgis::import
