// The billing-group grouper (FKSG2020): candidates of a bed, their preferences
// and ranking by cost; and FKSG_SPC2, the group against the specialty.
#include "import/stays/grouper.h"

#include <algorithm>
#include <map>

#include "app/packed_text.h"
#include "app/reference_lookups.h"
#include "import/stays/group_cost.h"
#include "import/stays/grouper_lists.h"
#include "import/checks/care/service_list_checks.h"
#include "import/stays/stay_history.h"
#include "import/money/tariff_size.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using xbase::Date;
using xbase::Value;

Date ymd(int y, int m) { return Date::from_ymd(y, m, 1); }

// The groups and codes the grouper's preferences and exclusions name.
struct GrouperRules {
  // These are compared as exact text, and the prefixes with the start of the group number, so
  // letter case and dots matter.
  std::string_view preferred_prefix[2] = {"st37", "ds37"};
  std::string_view short_stay[2] = {"st25.004", "ds25.001"};
  std::string_view newborn_skin[4] = {"L08.0", "L26", "L27.0", "L27.2"};
  std::string_view lymphoma = "C84.0";
  std::string_view lymphoma_criteria[4] = {"derm4", "derm5", "derm7", "derm8"};
  std::string_view oncology_prefix[2] = {"st19", "ds19"};
  std::string_view chemotherapy_prefix[2] = {"st08", "ds08"};
  std::string_view leukaemia_group = "st27.014";
  int lymphoma_bed_profile = 17;
  // Groups a scheme or drug criterion outranks (round-the-clock, day).
  std::string_view scheme_groups_round[5] = {"st36.012", "st19.090", "st19.091", "st19.092", "st19.093"};
  std::string_view scheme_groups_day[5] = {"ds36.006", "ds19.063", "ds19.064", "ds19.065", "ds19.066"};
  std::string_view botulinum_group = "st36.002";
  std::string_view botulinum_service = "A25.24.001.002";
};
const GrouperRules kRules;

template <std::size_t N>
bool among(std::string_view s, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), s) != std::end(list);
}
template <std::size_t N>
bool starts_any(std::string_view s, const std::string_view (&list)[N]) {
  return std::any_of(std::begin(list), std::end(list), [&](std::string_view p) { return s.substr(0, p.size()) == p; });
}
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A candidate points into what outlives the ranking (the bed's lists, the
// grouping table's row, the figures read for the bed), so that the sorts
// move a few words, not a dozen strings.
struct Candidate {
  std::array<std::string_view, kGroupingParts> part;
  // The flag outranks every other sort key: -1 marks a group that gives way, 0 is neutral, and 1
  // or 2 is preferred.
  int id = 0, ksg = 0, flag = 0;
  double kz_up = 0, cost = 0;
  const GroupFigures* figures = nullptr;
  std::string_view num2;
  bool skip_klvl = false;
  bool ruled = false;  // flagged by the criterion rules of additional beds and short stays

  const GroupFigures& group() const { return *figures; }
  const std::string_view& dx() const { return part[kDiagnosis]; }
  const std::string_view& dx1() const { return part[kAccompanying]; }
  const std::string_view& service() const { return part[kService]; }
  const std::string_view& crit() const { return part[kCriterion]; }
};

// The figures of each group met for the bed, by group code.
using FiguresByGroup = std::map<int, GroupFigures>;

// What the grouper reads of the record once.
struct Bed {
  int usl_ok = 0, model = 0, rslt = 0, cod_prer = 0, bed_stat = 0, drug_mode = 0, beds = 0;
  // These point into the current record of the context, so a Bed must not be kept once another
  // record is loaded there.
  const std::vector<DrugMode>* service_modes = nullptr;    // AMEDUS_MODE
  const std::vector<DrugMode>* criterion_modes = nullptr;  // ACRIT_MODE
  Date end;
  std::string purpose, cod_mkb, ym;
  bool rehab = false, extra_bed = false, onco_specialty = false;
  int bed_profile = 0;
};

Bed read_bed(CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  Bed b;
  b.usl_ok = a.loop.usl_ok;
  b.model = a.rec.n("MODEL_ID"_f);
  b.rslt = a.rec.n("RSLT"_f);
  b.cod_prer = a.rec.n("COD_PRER"_f);
  b.bed_stat = a.rec.n("BED_STAT"_f);
  b.end = r.DDATE_END;
  b.drug_mode = a.rec.n("DRUG_MODE"_f);
  b.beds = r.AHISTORY.beds;
  b.service_modes = &r.AMEDUS_MODE;
  b.criterion_modes = &r.ACRIT_MODE;
  b.purpose = a.rec.raw("PURPOSE"_f);
  b.cod_mkb = a.rec.trim("COD_MKB"_f);
  b.ym = a.ctx.run.CYEARMONTH;
  b.rehab = has_tag(r.CPARAM_EX, "{REABIL=1}");
  b.extra_bed = bed_dop_main(a.ctx, a.rec.recno()) != 0;
  b.onco_specialty = has_tag(r.CPARAM_EX, "{ONCO=");
  b.bed_profile = a.loop.doc ? a.loop.doc.n("IDK_PR") : 0;
  return b;
}

void lists_of(CheckArgs& a, const Bed& b, GroupingLists& lists) {
  GrouperBed g;
  g.usl_ok = b.usl_ok;
  g.model_id = b.model;
  g.sex = a.rec.n("SEX"_f);
  g.bed_stat = b.bed_stat;
  g.birth = a.rec.date("DATE"_f);
  g.admission = a.rec.date("DATE_POST"_f);
  g.date_end = b.end;
  g.cod_mkb = b.cod_mkb;
  g.cod_mkb1 = a.rec.trim("COD_MKB1"_f);
  g.cod_mkb2 = a.rec.trim("COD_MKB2"_f);
  g.crit_ex = a.rec.trim("CRIT_EX"_f);
  // Only the codes go into the search; the quantities are read again in reorder_fields when the
  // list is rebuilt.
  for (const app::ServItem& s : app::FSTR2MAS4(a.ctx.record.CMEDUS_IDSRC.get(), 1)) g.services.push_back(s.code);
  g.rehab = b.rehab;
  // The lambda holds references to a and b, which is enough because g does not leave this
  // function. A service without an answer counts as not rehabilitation.
  g.rehab_service = [&a, &b](std::string_view code) {
    return has_tag(FSEEKUSLUGI(a.ref, code, b.end).value_or(""), "{REABIL=1}");
  };
  grouper_lists(g, lists);
}

Result<std::vector<Candidate>> candidates(CheckArgs& a, const Bed& b, const GroupingLists& l, FiguresByGroup& figures) {
  std::vector<Candidate> out;
  for (const GroupingHit& h : a.ref.grouper.map.find(b.usl_ok, l, b.end)) {
    Candidate c;
    // A hit holds, for each part, the place of the value that matched in the bed's list. The views
    // point into those lists, so the lists must not be refilled while the candidates are in use.
    for (std::size_t p = 0; p < kGroupingParts; ++p) c.part[p] = l[p][h.at[p]];
    c.id = h.row->id;
    c.ksg = h.row->ksg;
    c.num2 = h.row->ksg_num2;
    // Several hits often share a group, so its figures are read once per group code.
    auto it = figures.find(c.ksg);
    if (it == figures.end()) {
      auto g = group_figures(a, b.purpose, c.ksg, b.end);
      if (!g) return g.take_error();
      it = figures.emplace(c.ksg, std::move(*g)).first;
    }
    // Inserting into a std::map does not move its elements, so this pointer holds while later
    // groups are added.
    c.figures = &it->second;
    c.kz_up = xbase::fround(c.group().kz * c.group().up, 5);
    c.skip_klvl = has_tag(c.group().tags, "{SKIP_KLVL=1}");
    out.push_back(std::move(c));
  }
  return out;
}

// Any one of the four rules is enough. For example, a candidate with the age part "1" and
// diagnosis L26 is preferred whatever its group. One preferred candidate makes FKSG2020 skip the
// preferences step for the whole bed.
bool preferred(const Candidate& c, const Bed& b) {
  return starts_any(c.num2, kRules.preferred_prefix) ||
         (c.part[kStay] == "1" && among(c.num2, kRules.short_stay) && (b.end < ymd(2025, 1) || b.rslt != 5)) ||
         (c.part[kAge] == "1" && among(c.dx(), kRules.newborn_skin)) ||
         (c.dx() == kRules.lymphoma && among(c.crit(), kRules.lymphoma_criteria));
}

// The drug mode of a candidate: the stated one for cases ending before
// 2024-04; from then 0 unless the group asks for one, and then the mode
// the record's additional attributes give its service, else its criterion.
int drug_mode(const Candidate& c, const Bed& b) {
  // For later dates the stated mode is not used at all, even when nothing below finds one.
  if (b.end < ymd(2024, 4)) return b.drug_mode;
  if (!has_tag(c.group().tags, "{DRUG_MODE}")) return 0;
  // The service comes first, and a mode found for it ends the search. An empty or unlisted service
  // code leads on to the criterion.
  for (auto [modes, code] : {std::pair{b.service_modes, &c.service()}, std::pair{b.criterion_modes, &c.crit()}})
    for (const DrugMode& m : *modes)
      if (!code->empty() && m.code == *code) return m.mode;
  return 0;
}

// The criterion rules of step one: "irs", "amt" on an additional-payment
// bed, "gsh"/"gibp" on a short one-bed stay. True when one flagged c.
bool criterion_rule(Candidate& c, const Bed& b, bool any_irs, bool any_amt) {
  // With 2 the candidate goes ahead of those that the oncology rule flags 1; with 1 it only draws
  // level with them and the cost decides.
  const int strong = b.end >= ymd(2024, 4) ? 2 : 1;
  // One candidate must have exactly "irs" or "amt" as its criterion. Once there is one, others
  // whose criterion merely starts that way are flagged too.
  if ((b.ym >= "202403" && b.extra_bed && any_irs && starts(c.crit(), "irs")) ||
      (b.ym >= "202203" && b.extra_bed && any_amt && starts(c.crit(), "amt"))) {
    c.flag = strong;
    return true;
  }
  const bool care = b.usl_ok == 1 || (b.usl_ok == 2 && b.end >= ymd(2023, 3));
  // The two criteria belong to different models, so no bed can meet both: "gsh" needs 11 or more,
  // "gibp" exactly 10 and an end from 01.09.2022.
  const bool crit = (starts(c.crit(), "gsh") && b.model >= 11) ||
                    (starts(c.crit(), "gibp") && b.model == 10 && b.end >= ymd(2022, 9));
  if (care && crit && b.beds == 1 && b.rslt == 1 && b.cod_prer == 0 && b.bed_stat <= 3 && drug_mode(c, b) == 1) {
    c.flag = strong;
    return true;
  }
  return false;
}

// Runs in one pass that reads flags while setting them: a candidate excluded earlier no longer
// counts as a rival for those after it, while one further down still shows its old flag. The order
// of the candidates therefore matters.
void preferences(std::vector<Candidate>& cs, const Bed& b) {
  auto any = [&](auto pred) { return std::any_of(cs.begin(), cs.end(), pred); };
  const bool any_irs = any([](const Candidate& c) { return c.crit() == "irs"; });
  const bool any_amt = any([](const Candidate& c) { return c.crit() == "amt"; });
  const bool any_chemo = any([](const Candidate& c) { return starts_any(c.num2, kRules.chemotherapy_prefix); });
  const bool any_leuk = any([](const Candidate& c) { return c.num2 == kRules.leukaemia_group; });
  for (std::size_t i = 0; i < cs.size(); ++i) {
    Candidate& c = cs[i];
    auto other = [&](auto pred) {
      for (std::size_t j = 0; j < cs.size(); ++j)
        if (j != i && pred(cs[j])) return true;
      return false;
    };
    c.ruled = criterion_rule(c, b, any_irs, any_amt);
    // A candidate flagged by the criterion rules skips all the exclusions below and cannot be set
    // back to -1.
    if (c.ruled) continue;
    // The port group gives way only when the same service also leads to a candidate without a
    // diagnosis, and not for a bed with the oncology tag.
    const bool port_excluded = !b.onco_specialty && has_tag(c.group().tags, "{HIR_PORT=1}") &&
                               other([&](const Candidate& o) { return o.service() == c.service() && o.dx().empty(); });
    const bool oncology = starts_any(c.num2, kRules.oncology_prefix);
    // Before 2025 an oncology group is only raised, and only without a chemotherapy candidate.
    // From 2025 it gets 1 or -1 and is never neutral.
    if (b.end < ymd(2025, 1)) {
      if (port_excluded) c.flag = -1;
      else if (b.end >= ymd(2024, 3) && oncology && !any_chemo) c.flag = 1;
    } else if (oncology) {
      c.flag = port_excluded || any_chemo || (b.cod_mkb == kRules.lymphoma && b.bed_profile == kRules.lymphoma_bed_profile) ||
                       any_leuk
                   ? -1
                   : 1;
    }
    // Candidates already excluded do not count as rivals, so two that could exclude each other do
    // not both drop out.
    auto live = [&](auto pred) { return other([&](const Candidate& o) { return o.flag != -1 && pred(o); }); };
    // The less exact match gives way: a service alone loses to the same service found with a main
    // or accompanying diagnosis.
    if (c.dx().empty() && c.dx1().empty() && !c.service().empty() &&
        live([&](const Candidate& o) { return o.service() == c.service() && (!o.dx().empty() || !o.dx1().empty()); }))
      c.flag = -1;
    const bool scheme_group =
        b.usl_ok == 1 ? among(c.num2, kRules.scheme_groups_round) : among(c.num2, kRules.scheme_groups_day);
    // A scheme group found without a criterion gives way when another candidate with a diagnosis
    // has an "sh" or "gem" criterion.
    if (c.crit().empty() && !c.dx().empty() && scheme_group &&
        live([](const Candidate& o) { return !o.dx().empty() && (starts(o.crit(), "sh") || starts(o.crit(), "gem")); }))
      c.flag = -1;
    if (b.usl_ok == 1 && c.num2 == kRules.botulinum_group &&
        live([&](const Candidate& o) {
          return o.dx() == c.dx() && o.service() == kRules.botulinum_service && starts(o.crit(), "bt");
        }))
      c.flag = -1;
  }
}

// A group found by diagnosis alone gives way to one found by service alone
// when the pair is listed.
void diagnosis_against_service(CheckArgs& a, std::vector<Candidate>& cs, const Bed& b) {
  // Only neutral candidates take part, so a group preferred or excluded earlier is not touched
  // here.
  auto dx_only = [](const Candidate& c) { return c.flag == 0 && !c.dx().empty() && c.service().empty(); };
  auto svc_only = [](const Candidate& c) { return c.flag == 0 && c.dx().empty() && !c.service().empty(); };
  if (std::none_of(cs.begin(), cs.end(), dx_only) || std::none_of(cs.begin(), cs.end(), svc_only)) return;
  // Descending order puts every candidate with a diagnosis ahead of those without, so the inner
  // loop, which starts after i, meets all the service-only ones.
  std::stable_sort(cs.begin(), cs.end(), [](const Candidate& x, const Candidate& y) { return x.dx() > y.dx(); });
  for (std::size_t i = 0; i < cs.size(); ++i) {
    if (!dx_only(cs[i])) continue;
    for (std::size_t j = i + 1; j < cs.size(); ++j) {
      if (!svc_only(cs[j])) continue;
      // The key is seven characters, one for the care kind and three for each group, padded on the
      // left: care 1 with groups 5 and 120 gives "1  5120".
      const std::string key = xbase::str(b.usl_ok, 1, 0) + xbase::str(cs[i].ksg, 3, 0) + xbase::str(cs[j].ksg, 3, 0);
      if (a.ref.grouper.sel.find(key, b.end)) {
        cs[i].flag = -1;
        break;
      }
    }
  }
}

// Flag first, then the key, both from high to low. Equal candidates keep their former order, so an
// earlier sort still decides ties.
void sort_by(std::vector<Candidate>& cs, auto key) {
  std::stable_sort(cs.begin(), cs.end(), [&](const Candidate& x, const Candidate& y) {
    if (x.flag != y.flag) return x.flag > y.flag;
    return key(x) > key(y);
  });
}
// Rounded to the kopeck, so that candidates differing by less count as equal and go on to the tie
// rules.
double by_cost(const Candidate& c) { return xbase::fround(c.cost, 2); }
double by_kz_up(const Candidate& c) { return c.kz_up; }

// The cost of each top candidate; false when a tariff size is missing.
Result<bool> cost_top(CheckArgs& a, std::vector<Candidate>& cs, const Bed& b, int stac_id) {
  bool sizes = true;
  for (Candidate& c : cs) {
    // Candidates below the top flag keep cost 0. That does no harm, as the flag is compared before
    // the cost.
    if (c.flag != cs.front().flag) continue;
    double percent = 100;
    if (b.end >= ymd(2024, 4)) {
      auto question = record_size_case(a, 2, c.ksg, 2);
      if (!question) return question.take_error();
      const TariffSizeResult size = DEFSIZETAR(a.ref.sizes, *question);
      if (size.finding) report(a, *size.finding);
      percent = size.percent;
      // The loop goes on after a missing size, so every top candidate without one is reported
      // before the grouper gives up.
      if (percent == 0) {
        report(a, Finding::error(2104, "Ksg=" + xbase::str(c.ksg, 3, 0)));
        sizes = false;
        continue;
      }
    }
    // The two digits after the prefix are the KPG: "st19.090" gives 19. A shorter number gives 0.
    const int kpg = c.num2.size() >= 4 ? std::atoi(std::string(c.num2.substr(2, 2)).c_str()) : 0;
    const BaseRate rate = FTARIFKSG2(a.ref.KSG_BS, stac_id, a.rec.n("COD_SPEC"_f), b.end);
    auto q = bed_coefficient_query(a, b.end, kpg, c.ksg, c.group());
    if (!q) return q.take_error();
    c.cost = group_cost(b.model, rate, c.group(), FCALKOEF(a.ctx.file.AKOEFF, a.ref.KOEFCND, *q), percent);
  }
  return sizes;
}

// Step of ranking; false when the grouper fails for a missing tariff size.
Result<bool> rank(CheckArgs& a, std::vector<Candidate>& cs, const Bed& b, int stac_id) {
  // Models below 9 rank by the group's own figures alone and ask for no costs or tariff sizes.
  if (b.model < 9) {
    sort_by(cs, by_kz_up);
    return true;
  }
  std::stable_sort(cs.begin(), cs.end(), [](const Candidate& x, const Candidate& y) { return x.flag > y.flag; });
  const int top = cs.front().flag;
  const auto tops = std::count_if(cs.begin(), cs.end(), [&](const Candidate& c) { return c.flag == top; });
  // A single top candidate has already won, so no cost is worked out and a missing tariff size
  // cannot fail the bed.
  if (tops < 2) return true;
  bool same_skip = true;
  // After the sort the top candidates fill the first `tops` places, so neighbours can be compared
  // by index.
  for (std::size_t i = 1; i < static_cast<std::size_t>(tops); ++i) same_skip = same_skip && cs[i].skip_klvl == cs[i - 1].skip_klvl;
  // Without a salary share, and with the skip mark alike for all, KZ times the up-coefficient is
  // enough to order model 9.
  if (b.model == 9 && cs.front().group().dzp == 0 && same_skip) {
    sort_by(cs, by_kz_up);
    return true;
  }
  auto sizes = cost_top(a, cs, b, stac_id);
  if (!sizes) return sizes.take_error();
  if (!*sizes) return false;
  sort_by(cs, by_cost);
  // There are at least two top candidates here, so cs[1] exists. Only an equal cost of the first
  // two leads to the tie rules.
  if (cs[0].flag != cs[1].flag || by_cost(cs[0]) != by_cost(cs[1])) return true;
  if (b.end < Date::from_ymd(2022, 6, 1)) {
    // True when the given part is filled and all the others are empty; any second filled part
    // makes it false.
    auto only = [](const Candidate& c, std::size_t part) {
      for (std::size_t p = 0; p < kGroupingParts; ++p)
        if ((p == part) == c.part[p].empty()) return false;
      return true;
    };
    if (only(cs[0], kDiagnosis) && only(cs[1], kService)) {
      // For these dates a service-only candidate wins a tie with a diagnosis-only one; the raised
      // flag and a new sort bring it to the front.
      cs[1].flag = 2;
      sort_by(cs, by_cost);
    }
    return true;
  }
  std::stable_sort(cs.begin(), cs.end(), [](const Candidate& x, const Candidate& y) {
    if (x.flag != y.flag) return x.flag > y.flag;
    if (by_cost(x) != by_cost(y)) return by_cost(x) > by_cost(y);
    return xbase::fround(x.group().kz, 3) > xbase::fround(y.group().kz, 3);
  });
  const double kz = xbase::fround(cs[0].group().kz, 3);
  // A difference in KZ settles the tie. Only when the first two agree in that too does having a
  // service count.
  if (xbase::fround(cs[1].group().kz, 3) != kz || cs[1].flag != cs[0].flag) return true;
  for (Candidate& c : cs)
    if (c.flag == top && xbase::fround(c.group().kz, 3) == kz && !c.service().empty()) {
      c.flag = 2;
      break;
    }
  std::stable_sort(cs.begin(), cs.end(), [](const Candidate& x, const Candidate& y) { return x.flag > y.flag; });
  return true;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The winning service and criterion first in their fields.
Status reorder_fields(CheckArgs& a, const Candidate& w) {
  ImportRecord& r = a.ctx.record;
  const std::vector<app::ServItem> items = app::FSTR2MAS4(r.CMEDUS_IDSRC.get(), 1);
  // With one service there is nothing to reorder. A winner found without a service leaves the list
  // as it is.
  if (!w.service().empty() && items.size() > 1) {
    auto win = std::find_if(items.begin(), items.end(), [&](const app::ServItem& s) { return s.code == w.service(); });
    if (win != items.end()) {
      // The quantity is written only when it is not 1. If the second of two services wins, "A_B~2"
      // becomes "B~2_A".
      std::string list = win->code + (win->quantity == "1" ? "" : "~" + win->quantity);
      for (auto it = items.begin(); it != items.end(); ++it)
        if (it != win) list += "_" + it->code + (it->quantity == "1" ? "" : "~" + it->quantity);
      if (list != r.CMEDUS_IDSRC) {
        app::RecordCorrection c = record_correction(a);
        LORGIS_TRY(app::EDMEDUS_ID(c, list));
        // The copy in memory follows the stored field, because the message for error 633 in
        // FKSG2020 reads this copy.
        r.CMEDUS_IDSRC = list;
      }
    }
  }
  const std::string old = a.rec.trim("CRIT_EX"_f);
  const std::vector<std::string> crits = app::FSTR2MAS2(old, 1);
  if (!w.crit().empty() && crits.size() > 1) {
    // The winner goes first and repeats are dropped: sh1, gem1, sh1 with gem1 winning becomes
    // "gem1_sh1". A repeat alone is therefore enough to correct the field.
    std::vector<std::string> kept{std::string(w.crit())};
    for (const std::string& c : crits)
      if (std::find(kept.begin(), kept.end(), c) == kept.end()) kept.push_back(c);
    std::string now;
    for (const std::string& c : kept) now += (now.empty() ? "" : "_") + c;
    if (now != old) {
      LORGIS_TRY(a.rec.put("CRIT_EX"_f, Value(now)));
      report(a, Finding::correction(std::string("Корректировка поля Crit_Ex ('"_cp) + old + "' -> '" + now + "')"));
    }
  }
  return ok_status();
}

std::string no_candidate_detail(CheckArgs& a, const Bed& b) {
  std::string d = b.rehab ? std::string("с учетом профиля койки по медицинской реабилитации "_cp) : std::string();
  return d + "(Medus_Id=" + std::string(xbase::alltrim(a.ctx.record.CMEDUS_IDSRC.get())) + ", Cod_Mkb1=" +
         a.rec.trim("COD_MKB1"_f) + ", Cod_Mkb2=" + a.rec.trim("COD_MKB2"_f) +
         ", Bed_Stat=" + xbase::str(b.bed_stat, 3, 0) + ", Crit_Ex=" + a.rec.trim("CRIT_EX"_f) + ")";
}

// FKSG_SPC2 for a question not asked before in the run, with the group's
// own KPG when the group is admissible.
Result<GrouperTables::SpecialtyAnswer> specialty_answer(CheckArgs& a, const GrouperTables::SpecialtyQuestion& q) {
  using Answer = GrouperTables::SpecialtyAnswer;
  const TableCopy& rows = a.ref.KSG_SPC.rows();
  const int ksg = q.ksg, stac_id = q.stac_id;
  const Date d = Date::from_julian(q.day);
  // Six characters, four for the specialty and two for the hospital kind; keys of the same pair
  // lie together in the rows.
  const std::string code = xbase::str(q.cod_spec, 4, 0) + xbase::str(stac_id, 2, 0);
  // Both bounds include the day itself, and an empty end date means the row is still in force.
  auto valid = [&](std::size_t i) {
    const Date end = rows.row(i).date("DATE_END");
    return !(rows.row(i).date("DATE_BEG") > d) && (end.empty() || !(end < d));
  };
  // The last row of the specialty and kind that begins on or before the date.
  std::size_t lo = 0, hi = rows.size();
  const std::string probe = code + xbase::dtos(d);
  // Finds the first row whose key, cut to the length of the probe, is greater; the row before it
  // is the one wanted. This relies on the rows being ordered by key.
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (rows.key(mid).substr(0, probe.size()) <= probe) lo = mid + 1;
    else hi = mid;
  }
  // Three cases end here: no row at or before the date, a row of another specialty or kind, and a
  // row that has ended.
  if (lo == 0 || rows.key(lo - 1).substr(0, code.size()) != code || !valid(lo - 1)) return Answer{};
  int kpg = 0;
  if (a.ref.KSG) {
    auto k = a.ref.ksg_answer(q.purpose, ksg, d, 2);
    if (!k) return k.take_error();
    kpg = static_cast<int>((*k)->num());
  }
  // A group named in the latest row means the specialty has a list, and only a listed group is
  // admissible. The walk back stops at the first row of another code or not valid on the date.
  if (rows.row(lo - 1).n("KSG_ID") != 0) {
    for (std::size_t i = lo; i-- > 0 && rows.key(i).substr(0, code.size()) == code && valid(i);)
      if (rows.row(i).n("KPG_ID") == kpg && rows.row(i).n("KSG_ID") == ksg) return Answer{true, kpg};
    return Answer{false, kpg};
  }
  // The latest row names no group, so the specialty is open to any group except one that a valid
  // row of the same hospital kind assigns by name.
  auto [first, last] = a.ref.grouper.spc_by_group.equal_range(xbase::str(kpg, 3, 0) + xbase::str(ksg, 3, 0));
  for (auto it = first; it != last; ++it)
    if (rows.row(it->second).n("STAC_ID") == stac_id && valid(it->second)) return Answer{false, kpg};
  return Answer{true, kpg};
}

// FKSG_SPC2 with the group's own KPG, which the grouper writes next: set
// whenever the group is admissible. The answer depends on the specialty,
// the hospital kind, the group, the case end and the purpose alone, so a
// question asked before is answered from the run's memory.
Result<bool> admissible_group(CheckArgs& a, int ksg, int stac_id, int& kpg) {
  GrouperTables& tables = a.ref.grouper;
  GrouperTables::SpecialtyQuestion q{a.loop.cod_spec, stac_id, ksg, a.ctx.record.DDATE_END->julian(),
                                     a.rec.raw("PURPOSE"_f)};
  auto it = tables.specialty_answers.find(q);
  if (it == tables.specialty_answers.end()) {
    auto answer = specialty_answer(a, q);
    if (!answer) return answer.take_error();
    // Only answers are remembered. A failed read returns before this, so the question is asked
    // again next time.
    it = tables.specialty_answers.emplace(std::move(q), *answer).first;
  }
  // On refusal kpg keeps the caller's value, so it must not be used without testing the result.
  if (it->second.admissible) kpg = it->second.kpg;
  return it->second.admissible;
}

}  // namespace

// Returns the group, or -1 after a reported finding or when the grouping table is absent; a failed
// read comes back as an error instead. The record view must stand on the bed.
Result<int> FKSG2020(CheckArgs& a, int stac_id) {
  if (!a.ref.grouper.present) return -1;
  const Bed b = read_bed(a);
  // These lists are shared by all beds and refilled for each. The candidates hold views into them,
  // and into `figures`, until the winner has been written.
  GroupingLists& lists = a.ref.grouper.lists;
  lists_of(a, b, lists);
  FiguresByGroup figures;
  auto found = candidates(a, b, lists, figures);
  if (!found) return found.take_error();
  std::vector<Candidate>& cs = *found;
  if (cs.empty()) {
    report(a, Finding::error(1531, no_candidate_detail(a, b)));
    return -1;
  }
  bool any_preferred = false;
  for (Candidate& c : cs)
    if (preferred(c, b)) {
      c.flag = 1;
      any_preferred = true;
    }
  if (!any_preferred) preferences(cs, b);
  // Runs after either way of flagging, but touches only candidates still at 0.
  diagnosis_against_service(a, cs, b);
  auto ranked = rank(a, cs, b, stac_id);
  if (!ranked) return ranked.take_error();
  if (!*ranked) {
    report(a, Finding::error(2105));
    return -1;
  }
  const Candidate& w = cs.front();
  // Done before the specialty check, so the services and criteria stand in the new order even when
  // the group is then refused, and error 633 shows them so.
  LORGIS_TRY(reorder_fields(a, w));
  int kpg = 0;
  auto admissible = admissible_group(a, w.ksg, stac_id, kpg);
  if (!admissible) return admissible.take_error();
  if (!*admissible) {
    report(a, Finding::error(633, std::string(": определена КСГ "_cp) + xbase::str(w.ksg, 3, 0) + ", Medus_Id=" +
                                      quoted(xbase::alltrim(a.ctx.record.CMEDUS_IDSRC.get())) + ", Cod_Mkb1=" +
                                      quoted(a.rec.trim("COD_MKB1"_f)) + ", Bed_Stat=" + xbase::str(b.bed_stat, 3, 0) +
                                      ", Crit_Ex=" + quoted(a.rec.trim("CRIT_EX"_f))));
    return -1;
  }
  // The two fields are written only once the group has passed every check; each return of -1 above
  // leaves them as they were.
  LORGIS_TRY(a.rec.put("MYKSG"_f, Value(w.ksg)));
  LORGIS_TRY(a.rec.put("MYKPG"_f, Value(kpg)));
  return w.ksg;
}

// Uses the specialty, case end and purpose of the current record, and shares the remembered
// answers with FKSG2020. The KPG found on the way is dropped.
Result<bool> FKSG_SPC2(CheckArgs& a, int ksg, int stac_id) {
  int kpg = 0;
  return admissible_group(a, ksg, stac_id, kpg);
}

}  // namespace lorgis::import
