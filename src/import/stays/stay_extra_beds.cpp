// Additional-payment beds: a bed that carries an extra billing group
// (immunisation, antimicrobial therapy, an implant) inside the period of a
// main bed that follows it. A pair found is kept in ABED_DOP.
#include "app/packed_text.h"
#include "app/reference_lookups.h"
#include "import/stays/stay_history.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

bool in_range(std::string_view num, std::string_view from, std::string_view to) { return num >= from && num <= to; }
bool immunisation_num(std::string_view n) { return n == "st36.025" || n == "st36.026"; }

// The period of the candidate lies inside the main bed's, ending strictly
// before it.
bool inside(const StayBed& cand, const StayBed& main) {
  // With a main bed from the 1st to the 10th, a candidate from the 1st to the 9th is inside, while
  // one ending on the 10th is not.
  return main.date_beg <= cand.date_beg && cand.date_end < main.date_end;
}

// A bed without a group gets an empty number without a lookup, and the number tests here all
// refuse it.
Result<std::string> number_of(CheckArgs& a, const StayBed& b) {
  if (b.ksg == 0) return std::string();
  return ksg_number(a, b.purpose, b.ksg, b.date_vipis);
}

// The tags are the fourth item of the group's answer. An answer of another shape counts as having
// no tags rather than as a failure.
Result<std::string> group_tags(CheckArgs& a, const StayBed& b) {
  if (!a.ref.KSG) return std::string();
  auto g = a.ref.ksg_answer(b.purpose, b.ksg, b.date_vipis, 0, a.ref.mo_row().n("ZATO"), a.ref.mo);
  if (!g) return g.take_error();
  const xbase::Value& row = **g;
  if (!row.is_array() || row.array().size() < 4 || !row.array()[3].is_string()) return std::string();
  return row.array()[3].str();
}

// Some service of the bed carries "{IMPLANT=1}" in its service tags.
Result<bool> implant_service(CheckArgs& a, const StayBed& b) {
  if (!a.ref.service_tags) return false;
  for (const app::ServItem& s : app::FSTR2MAS4(b.medus_id)) {
    auto tags = a.ref.service_tags(s.code, b.date_vipis);
    if (!tags) return tags.take_error();
    if (has_tag(*tags, "{IMPLANT=1}")) return true;
  }
  return false;
}

// The main bed: the first following bed that `skip` does not pass over.
template <typename Skip>
Result<const StayBed*> main_bed(const StayBeds& s, std::size_t pos, Skip skip) {
  // Service beds are passed over without asking `skip`. A null result means that no main bed
  // follows, which callers must test before using it.
  for (std::size_t i = pos + 1; i < s.beds.size(); ++i) {
    const StayBed& b = s.beds[i];
    if (b.service) continue;
    auto passed = skip(b);
    if (!passed) return passed.take_error();
    if (!*passed) return &b;
  }
  return static_cast<const StayBed*>(nullptr);
}

// Returns true so that it can stand last in an && chain: the pair is recorded only when every
// condition before it holds.
bool pair(CheckArgs& a, const StayBed& cand, const StayBed& main) {
  add_bed_dop(a.ctx, cand.recno, main.recno);
  return true;
}

}  // namespace

Result<bool> FIMMUN(CheckArgs& a, const StayBeds& s, std::size_t pos) {
  const StayBed& c = s.beds[pos];
  auto num = number_of(a, c);
  if (!num) return num.take_error();
  if (!((immunisation_num(*num) && c.model_id >= 11) || (*num == "st36.016" && c.model_id == 10))) return false;
  const bool from_202403 = a.ctx.run.CYEARMONTH >= "202403";
  // From 202403 immunisation beds without an HMP_ID are passed over, so several in a row can reach
  // the same main bed. Earlier, the next bed that is not a service bed is taken whatever its
  // group.
  auto m = main_bed(s, pos, [&](const StayBed& b) -> Result<bool> {
    if (!from_202403 || b.hmp_id != 0) return false;
    auto n = number_of(a, b);
    if (!n) return n.take_error();
    return immunisation_num(*n);
  });
  if (!m) return m.take_error();
  const StayBed* main = *m;
  if (!main) return false;
  // Such a main bed needs the candidate's exact diagnosis and Z25.8 on both beds. For a main bed
  // of model 10 the test is the reverse: a candidate with J44 is refused when the main bed has
  // J44.1, because the main code begins with it. Other models have no diagnosis condition here.
  if (main->model_id >= 11 || (from_202403 && main->hmp_id != 0)) {
    if (main->cod_mkb != c.cod_mkb || !has_tag(main->cod_mkb1, "Z25.8") || !has_tag(c.cod_mkb1, "Z25.8"))
      return false;
  } else if (main->model_id == 10 && main->cod_mkb.rfind(c.cod_mkb, 0) == 0) {
    return false;
  }
  if (!inside(c, *main) || main->cod_spec != c.cod_spec) return false;
  // Stays 0 without an HMP_ID, so only the specialty's PATHOLOGY tag can then qualify the main
  // bed.
  const int group = main->hmp_id != 0 ? a.ref.HMP.find(xbase::str(main->hmp_id, 4, 0)).n("HMP_P17_ID") : 0;
  const bool kind = (main->ksg != 0 && has_tag(main->tags, "{PATHOLOGY=1}")) ||
                    (main->hmp_id != 0 && (group == 8 || group == 4));
  return kind && pair(a, c, *main);
}

Result<bool> FAMT(CheckArgs& a, const StayBeds& s, std::size_t pos) {
  const StayBed& c = s.beds[pos];
  auto num = number_of(a, c);
  if (!num) return num.take_error();
  if (!in_range(*num, "st36.013", "st36.015")) return false;
  const bool from_202301 = a.ctx.run.CYEARMONTH >= "202301";
  // From 202301 beds in the same number range are passed over in the search for the main bed;
  // before that the next non-service bed is taken.
  auto m = main_bed(s, pos, [&](const StayBed& b) -> Result<bool> {
    if (!from_202301) return false;
    auto n = number_of(a, b);
    if (!n) return n.take_error();
    return in_range(*n, "st36.013", "st36.015");
  });
  if (!m) return m.take_error();
  // The null test has to come first, as the later operands dereference the main bed.
  return *m && inside(c, **m) && pair(a, c, **m);
}

// The candidate needs both the group tag and an implant service, and the main bed must have
// neither. The main bed is simply the next non-service bed, as the skip function passes over none.
Result<bool> FIMPLANT(CheckArgs& a, const StayBeds& s, std::size_t pos) {
  const StayBed& c = s.beds[pos];
  auto tags = group_tags(a, c);
  if (!tags) return tags.take_error();
  if (!has_tag(*tags, "IMPLANT=1}")) return false;
  auto service = implant_service(a, c);
  if (!service) return service.take_error();
  if (!*service) return false;
  auto m = main_bed(s, pos, [](const StayBed&) -> Result<bool> { return false; });
  if (!m) return m.take_error();
  const StayBed* main = *m;
  if (!main) return false;
  auto main_tags = group_tags(a, *main);
  if (!main_tags) return main_tags.take_error();
  if (has_tag(*main_tags, "IMPLANT=1}")) return false;
  // The first three characters of the candidate's diagnosis are sought among the main bed's codes:
  // T84.1 is looked up as T84. Before 202401 COD_MKB2 counts as well as COD_MKB1.
  const std::string head = c.cod_mkb.substr(0, 3);
  const bool listed = has_tag(main->cod_mkb1, head) || (a.ctx.run.CYEARMONTH < "202401" && has_tag(main->cod_mkb2, head));
  if (!listed || !inside(c, *main)) return false;
  auto main_service = implant_service(a, *main);
  if (!main_service) return main_service.take_error();
  return !*main_service && pair(a, c, *main);
}

// The answer is remembered per bed in the stay: -1 not asked, 0 no, 1 yes. `pos` must be a valid
// bed position, since the tests index the beds with it unchecked.
Result<bool> extra_payment_bed(CheckArgs& a, const StayBeds& s, std::size_t pos) {
  if (pos < s.extra_bed.size() && s.extra_bed[pos] >= 0) return s.extra_bed[pos] != 0;
  bool found = false;
  // The first test that succeeds ends the loop, so one call records at most one pair for the bed.
  for (auto test : {FIMMUN, FAMT, FIMPLANT}) {
    auto got = test(a, s, pos);
    // A failure is returned before anything is remembered, so the next call runs the tests again.
    if (!got) return got;
    if ((found = *got)) break;
  }
  // A pair found is in ABED_DOP already: asked again, the bed only answers.
  if (s.extra_bed.size() != s.beds.size()) s.extra_bed.assign(s.beds.size(), -1);
  s.extra_bed[pos] = found ? 1 : 0;
  return found;
}

}  // namespace lorgis::import
