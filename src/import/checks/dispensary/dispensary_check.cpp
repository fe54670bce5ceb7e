// FCHECKDISP: every dispensary or preventive examination case of a
// polyclinic file checked as a whole.
#include <algorithm>
#include <tuple>

#include "app/packed_text_numbers.h"
#include "import/check_kit.h"
#include "import/kit/compare_fields.h"
#include "import/checks/dispensary/dispensary_cases.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using lorgis::text::str;
// Groups the records of examination types 1 to 10 into cases by a sorted key and judges each case
// as a unit. A case is read into memory, matched to its plan, given a start, an end and a month,
// then checked and brought to one of three outcomes: paid, unpaid or error. Later steps read what
// earlier ones leave in the case object, above all the plan entry of a component and the count
// found per entry, so their order matters. Findings collect per record and are written last, in
// file order; sums are split only for a paid case without findings.
std::string ym(xbase::Date d) { return d.empty() ? std::string() : xbase::dtos(d).substr(0, 6); }
std::string money(double v) { return std::string(xbase::alltrim(xbase::str(v, 12, 2))); }
std::string rt(std::string_view v) { return std::string(xbase::rtrim(v)); }

// A record of a case as the rules read it.
struct CaseRec {
  std::uint32_t recno = 0;
  bool head = false;
  int specialty_code = 0, p_otk = 0, disp_out = 0, detail = 0, deleted = 0, rslt = 0, lpu_ref = 0, vbr = 0;
  xbase::Date exam, beg, end, visit;
  double tarif = 0;
  std::string iddoct, kval, mr_usl_n, guid1;
  int entry = -1;           // its plan entry
  bool concluding = false;  // the concluding examination
  int part = 0;             // the stage its part of the case is checked with
  ErrorList errors;
  bool done() const { return p_otk == 0; }
};

// The view must already stand on the record. Values are copied so that the rules can sort and
// compare without moving the file, but a later write to a copied field has to be repeated in the
// copy, as is done for DETAIL and KVAL.
CaseRec read_rec(RecordView& r, bool late) {
  CaseRec c;
  c.recno = r.recno();
  c.specialty_code = r.n("COD_SPEC"_f);
  // Without the zero test, a record with both specialties unfilled would match itself and count as
  // a head.
  c.head = c.specialty_code != 0 && c.specialty_code == r.n("DISP_SPEC"_f);
  c.p_otk = r.n("P_OTK"_f);
  c.disp_out = r.n("DISP_OUT"_f);
  c.detail = r.n("DETAIL"_f);
  c.deleted = r.n("DELETED"_f);
  c.rslt = r.n("RSLT"_f);
  c.lpu_ref = r.n("LPU_REF"_f);
  c.vbr = r.n("VBR"_f);
  c.beg = r.date("DATE_BEG"_f);
  c.end = r.date("DATE_END"_f);
  c.visit = r.date("VISIT_DATE"_f);
  // key_of picks its date by the same switch, so the sort order and the rules speak of the same
  // day.
  c.exam = late ? c.end : c.visit;
  c.tarif = r.num("TARIF"_f);
  c.iddoct = r.raw("IDDOCT"_f);
  c.kval = r.raw("KVAL"_f);
  c.mr_usl_n = r.raw("MR_USL_N"_f);
  c.guid1 = r.raw("GUID1"_f);
  return c;
}

// The sort key of a dispensary record: type, case specialty, policy,
// person, GUID2, the head last, examination date, refusals first.
struct KeyRow {
  std::string key;
  std::uint32_t recno;
  std::size_t case_len;  // what one case shares: the key before the head flag
};

KeyRow key_of(RecordView& r, bool late) {
  // NOVOR empty or "0" means not a newborn. Otherwise the person is identified by the FAM_P, IM_P,
  // OT_P and DATE_P fields, which keeps a newborn's case apart from one under the main name
  // fields.
  const bool newborn = !xbase::alltrim(r.raw("NOVOR"_f)).empty() && xbase::alltrim(r.raw("NOVOR"_f)) != "0";
  // The numbers are padded to a fixed width so that text order is numeric order: type 4 becomes "
  // 4" and sorts before "10".
  std::string k = xbase::str(r.num("DISP_TYP"_f), 2, 0) + xbase::str(r.num("DISP_SPEC"_f), 4, 0) +
                  xbase::str(r.num("VPOLIC"_f), 1, 0) + xbase::upper(r.raw("SPOLIC"_f)) + r.raw("NUMBER"_f);
  k += newborn ? xbase::upper(r.raw("FAM_P"_f) + r.raw("IM_P"_f) + r.raw("OT_P"_f)) + xbase::dtos(r.date("DATE_P"_f))
               : xbase::upper(r.raw("FAMILY"_f) + r.raw("NAME"_f) + r.raw("FATHER"_f)) + xbase::dtos(r.date("DATE"_f));
  k += r.raw("NOVOR"_f) + r.raw("OKATO_OMS"_f) + r.raw("GUID2"_f);
  // The length is taken before the flag, date and refusal are appended. Anything added to the key
  // above this line splits cases; anything added below only orders records within one.
  KeyRow row{k, r.recno(), k.size()};
  const int specialty_code = r.n("COD_SPEC"_f);
  // The flag puts the head behind its components whatever its date, which lets FCHECKDISP close a
  // case as soon as it meets a head.
  row.key += (specialty_code != 0 && specialty_code == r.n("DISP_SPEC"_f)) ? "2" : "1";
  row.key += xbase::dtos(r.date(late ? "DATE_END"_f : "VISIT_DATE"_f));
  row.key += r.n("P_OTK"_f) == 1 ? "0" : "1";
  return row;
}

// kPaid is the only outcome that can lead to sums. kUnpaid requires zero tariffs and DELETED 7 on
// the records. kError means the case already carries the error that stopped it, so finish adds
// nothing.
enum class State { kPaid, kUnpaid, kError };

// One object serves the whole file, so state kept between steps must be reset in run. head_ points
// into recs_ and PlanEntry is referred to by index: adding records after head_ is set, or
// reordering plan_ after matching, would break these links.
class CaseCheck {
 public:
  CaseCheck(PassArgs& a, const DispensaryTables& t) : a_(a), t_(t) {}

  // Evaluates the case of `recs` (components, then the head when there is
  // one) and writes its findings; false when a write failed.
  bool run(const std::vector<std::uint32_t>& recnos, long& count);

 private:
  // This is the month of the run. Rules that depend on when the case itself took place compare tm_
  // instead, and the two can differ.
  const std::string& period() const { return a_.ctx.run.CYEARMONTH; }
  bool late() const { return period() >= "202308"; }
  // Moves the shared position in the source file, and every RecordView on it then reads that
  // record. Code that has visited other records must come back with go before reading or writing
  // its own.
  Status go(const CaseRec& c) { return a_.go(c.recno); }
  void error(CaseRec& c, int code, std::string detail = {}, std::string field = {}) {
    c.errors.push_back({code, std::move(detail), std::move(field)});
  }
  void head_only(CaseRec& h);
  State evaluate();
  void plan_case();
  void match_plan(CaseRec& c, int stage);
  // Types 2, 4 and 7 at stage 2 hold both stages: the components up to the
  // first concluding one belong to stage 1, the later ones to stage 2.
  bool two_parts() const { return (typ_ == 2 || typ_ == 4 || typ_ == 7) && stage_ == 2; }
  void outside_plan(CaseRec& c);
  // Types 1 and 8 at stage 1: a head specialty tagged "{-EGD}" allows no
  // gastroscopy.
  bool gastroscopy_allowed() const {
    return !((typ_ == 1 || typ_ == 8) && stage_ == 1 && has_tag(a_.specialty(head_->specialty_code).text("PARAM_EX"), "{-EGD}"));
  }
  void gastroscopy();
  void check_dates();
  void check_components();
  void compare_with_head();
  void check_head();
  State pay();
  State pay_volume();
  void tariff(CaseRec& c, xbase::Date day, const std::string& extra = {});
  void finish(State st);
  void sums();

  PassArgs& a_;
  const DispensaryTables& t_;
  std::vector<CaseRec> recs_;  // components sorted, then the head
  CaseRec* head_ = nullptr;
  int typ_ = 0, stage_ = 0, sex_ = 0;
  xbase::Date birth_, vipis_, rul_;
  std::vector<PlanEntry> plan_;
  xbase::Date s_, e_;  // start and end of the case
  std::string tm_;     // treatment month
  // Missing means no component was counted for a mandatory entry; refused means one was counted
  // but had P_OTK set. check_components sets the second, check_head the first, and pay reads both.
  bool missing_must_ = false, refused_must_ = false;
  std::string added_;  // texts added to the errors of an unpaid case
  std::string refused_names_;
};

// PDISPTARIF judges the record the file stands on, hence the move first. The day is a parameter
// because a head is priced on the end of the case and a component on its own examination date.
void CaseCheck::tariff(CaseRec& c, xbase::Date day, const std::string& extra) {
  if (!go(c).ok()) return;
  PDISPTARIF(a_, t_, c.errors, day, extra);
}

// A head without components is accepted only as a refusal: P_OTK filled, no tariff, a single date
// and DELETED 7. In a case with components evaluate demands the opposite and rejects a head with
// P_OTK 1.
void CaseCheck::head_only(CaseRec& h) {
  if (h.p_otk == 0) error(h, 434, "(P_Otk=" + num_trim(h.p_otk) + ")");
  if (h.tarif != 0) error(h, 972, "(Tarif=" + money(h.tarif) + ")");
  if (h.beg != h.end || (!late() && h.visit != h.end)) {
    std::string d = "(Date_Beg=" + dmy(h.beg) + ", Date_End=" + dmy(h.end);
    if (!late()) d += ", Visit_Date=" + dmy(h.visit);
    error(h, late() ? 2006 : 975, d + ")");
  }
  if (h.deleted != 7) error(h, 1023, "(Deleted=" + num_trim(h.deleted) + ")", "DELETED");
}

// Loads the plan, gives each component its entry and sorts the components. It runs before the
// other rules because they need the concluding flag, the date order and the entry indexes.
void CaseCheck::plan_case() {
  PlanQuery q;
  q.typ = typ_;
  q.stage = stage_;
  q.sex = sex_;
  q.day = vipis_;
  q.gastroscopy = gastroscopy_allowed();
  RecordView r(a_.src);
  // These cases take the age by calendar year at the latest component: born in 1970 and last
  // examined in 2024 gives 54, whatever the birthday.
  if ((typ_ == 1 || typ_ >= 8) && stage_ == 2) {
    xbase::Date e;
    for (const CaseRec& c : recs_)
      if (!c.head && c.exam > e) e = c.exam;
    q.age = e.year() - birth_.year();
  } else {
    // The first value of the head specialty's age ranges, else its age of
    // examination.
    const std::string tags = a_.specialty(head_->specialty_code).text("PARAM_EX");
    // The number after the first "=" following the tag is taken, so the lower edge of the first
    // range stands for the whole head specialty. A tag without "=" gives age 0.
    const std::size_t at = tags.find("{AGE");
    if (at != std::string::npos) {
      std::size_t from = tags.find('=', at);
      q.age = from == std::string::npos ? 0 : xbase::val(std::string_view(tags).substr(from + 1)).value;
    } else if (go(*head_).ok()) {
      q.age = r.num("AGE_DISP"_f);
    }
  }
  // A case of two parts starts from the stage 1 entries and gets those of stage 2 appended. Both
  // sets share plan_, and match_plan tells them apart by the stage of the entry.
  const int first = two_parts() ? 1 : stage_;
  q.stage = first;
  PLIST_SPEC(t_.DISPSPC, a_.DOC, q, plan_);
  if (two_parts()) {
    q.stage = 2;
    PLIST_SPEC(t_.DISPSPC, a_.DOC, q, plan_);
  }
  // Matched before sorting, because the sort compares the concluding flag that matching sets.
  for (CaseRec& c : recs_)
    if (!c.head) match_plan(c, first);
  // Components by date, the concluding one after the others of its day,
  // refusals first, then GUID1.
  std::stable_sort(recs_.begin(), recs_.end() - 1, [](const CaseRec& x, const CaseRec& y) {
    return std::tuple(x.exam, x.concluding, x.p_otk != 1, x.guid1) < std::tuple(y.exam, y.concluding, y.p_otk != 1, y.guid1);
  });
  head_ = &recs_.back();
  if (!two_parts()) return;
  // All components were first matched to stage 1. Those after the first concluding one are now
  // matched again to stage 2, while the concluding one itself keeps stage 1.
  bool after = false;
  for (CaseRec& c : recs_) {
    if (c.head) continue;
    if (after) match_plan(c, 2);
    else after = c.concluding;
  }
}

// The first entry of the stage that lists the specialty, as its own code or an alternative, wins.
// The old result is cleared first because a component may be matched twice; entry -1 afterwards
// means it is outside the plan.
void CaseCheck::match_plan(CaseRec& c, int stage) {
  c.part = stage;
  c.entry = -1;
  c.concluding = false;
  for (std::size_t i = 0; i < plan_.size(); ++i)
    if (plan_[i].stage == stage && std::find(plan_[i].codes.begin(), plan_[i].codes.end(), c.specialty_code) != plan_[i].codes.end()) {
      c.entry = static_cast<int>(i);
      c.concluding = plan_[i].concluding;
      return;
    }
}

// A component outside the plan of its stage. After the concluding
// examination of stage 1 only the specialties kept for other kinds of
// examination are reported.
void CaseCheck::outside_plan(CaseRec& c) {
  if (!two_parts() || c.part == 1) return error(c, 442, "(" + num_trim(c.part) + str(" этап)"_cp));
  // In the second part a specialty with none of these tags is accepted silently, though it still
  // has no entry and adds no volume. The first tag found decides the code.
  const std::string tags = a_.specialty(c.specialty_code).text("PARAM_EX");
  if (has_tag(tags, "{NEOTLOG=1}"))
    error(c, 954);
  else if (has_tag(tags, "{PSYCH=1}"))
    error(c, 955);
  else if (has_tag(tags, "{DISP_TYP"))
    error(c, 1088);
}

// Fixes the start, end and month of the case, then runs the checks in an order they depend on:
// check_components counts what was found, check_head turns the gaps into missing entries, and pay
// decides from both. An early return leaves the later checks out.
State CaseCheck::evaluate() {
  CaseRec& h = *head_;
  if (h.p_otk == 1) return error(h, 973), State::kError;
  plan_case();
  CaseRec& head = *head_;
  // The head is left out of the search, as it describes the case and is no examination.
  const bool any_done = std::any_of(recs_.begin(), recs_.end() - 1, [](const CaseRec& c) { return c.done(); });
  if ((typ_ == 1 || typ_ == 3 || typ_ >= 8 || (typ_ == 4 && stage_ == 1)) && !any_done)
    return error(head, typ_ == 4 ? 1087 : typ_ == 3 ? 1437 : 974), State::kError;
  const CaseRec* concluding = nullptr;
  for (const CaseRec& c : recs_)
    if (!c.head && c.concluding) concluding = &c;
  // With several concluding components the last in date order ends the case, which for two parts
  // is the one of stage 2.
  if (concluding) e_ = concluding->exam;
  // A first value of the month, needed to tell whether the type 10 rules of 202404 apply.
  // DATE_RUL, when filled, overrides the end of the case.
  tm_ = ym(rul_.empty() ? e_ : rul_);
  const bool new10 = typ_ == 10 && stage_ == 1 && tm_ >= "202404";
  // Under these rules the case ends with its latest planned component, even when that comes after
  // the concluding one. Components outside the plan do not move the end.
  if (new10)
    for (const CaseRec& c : recs_)
      if (!c.head && c.entry >= 0 && c.exam > e_) e_ = c.exam;
  // An empty month compares below "202404". A case with neither an end nor DATE_RUL therefore gets
  // 2057 or 436, and 2117 needs a DATE_RUL of 202404 or later.
  if (e_.empty()) return error(head, tm_ >= "202404" ? 2117 : typ_ == 10 ? 2057 : 436), State::kError;
  // Taken again because the end may just have moved: a concluding examination on 30 April and a
  // planned test on 3 May change the month from 04 to 05 when DATE_RUL is empty.
  tm_ = ym(rul_.empty() ? e_ : rul_);
  if ((typ_ == 1 || typ_ == 8) && stage_ == 1) {
    // Only this specialty can open such a case. Testing s_ rather than leaving the loop lets a
    // record with an empty date be passed over in favour of the next dated one.
    for (const CaseRec& c : recs_)
      if (c.specialty_code == 2346 && s_.empty()) s_ = c.exam;
  } else if (typ_ == 3) {
    for (const CaseRec& c : recs_)
      if (c.specialty_code == 2346 && s_.empty()) s_ = c.exam;
  } else if (new10) {
    // Here the concluding examination opens the case instead of ending it, so the start can lie
    // before the end found above.
    if (concluding) s_ = concluding->exam;
  } else {
    // A component with DISP_OUT set does not open the case. If each one has it set, the start
    // stays empty and check_dates must cope with that.
    for (const CaseRec& c : recs_)
      if (!c.head && c.disp_out == 0 && s_.empty()) s_ = c.exam;
  }
  if (new10 && s_.empty()) return error(head, 2116), State::kError;
  gastroscopy();
  check_dates();
  check_components();
  check_head();
  return pay();
}

void CaseCheck::gastroscopy() {
  if (!((typ_ == 1 || typ_ == 8) && stage_ == 1)) return;
  CaseRec* done = nullptr;
  for (CaseRec& c : recs_)
    if (!c.head && c.specialty_code == 2361 && c.done() && !done) done = &c;
  // The head's specialty can forbid the test or demand it. Only a component that was done counts,
  // so a refusal breaks no ban but does not meet the demand either.
  if (done && !gastroscopy_allowed()) error(*done, 1446);
  if (!done && has_tag(a_.specialty(head_->specialty_code).text("PARAM_EX"), "{EGD}")) error(*head_, 1447);
}

void CaseCheck::check_dates() {
  CaseRec& h = *head_;
  const bool tm24 = tm_ >= "202404";
  if ((typ_ == 1 || typ_ == 3 || typ_ >= 8) && !s_.empty()) {
    const int code = tm24 ? 2113 : typ_ == 10 ? 2058 : typ_ == 9 ? 2009 : stage_ == 1 ? 2007 : 2008;
    // From 202308 only the head has to carry the dates of the whole case. Before that each record
    // had to, so the same wrong date can be reported on every record of the case.
    if (late()) {
      if (h.beg != s_) error(h, code, dmy(s_));
    } else {
      for (CaseRec& c : recs_)
        if (c.beg != s_) error(c, typ_ == 9 ? 1705 : stage_ == 1 ? 1438 : 1439, dmy(s_));
    }
  } else if (typ_ == 1 || typ_ == 3 || typ_ >= 8) {
    // With no start found there is nothing to compare DATE_BEG with, so only the years of the
    // head's two dates are compared, and type 9 is exempt.
    if (typ_ != 9) {
      RecordView r(a_.src);
      if (go(h).ok() && r.date("DATE_POST"_f).year() != r.date("DATE_VIPIS"_f).year()) error(h, 1440);
    }
  } else if (late()) {
    if (h.beg != s_) error(h, 2010, dmy(s_));
  } else {
    for (CaseRec& c : recs_)
      if (c.beg != s_) error(c, 439, dmy(s_));
  }
  if (late()) {
    const int code = tm24 ? (stage_ == 1 ? 2114 : 2115) : typ_ == 10 ? 2059 : 2011;
    if (h.end != e_) error(h, code, " " + dmy(e_));
  } else {
    for (CaseRec& c : recs_)
      if (c.end != e_) error(c, 440, " " + dmy(e_));
  }
}

// The patient fields every component shares with its head.
std::vector<std::string> compared_fields(const std::string& sanction_kind) {
  static const std::vector<std::string> kBefore = {"VNOV_D", "INV", "MSE", "SMO_NAM", "SEX", "DOST", "SEX_P", "DOST_P",
                                                   "TEL", "MR", "DOCTYPE", "DOCSER", "DOCNUM", "SNILS", "COD_SMO",
                                                   "OS_SLUCH", "ATTACH", "DELETED", "FOR_POM", "ATTACH_VIS", "SG",
                                                   "AGE_DISP", "PR_NOV", "VBR"};
  static const std::vector<std::string> kAfter = {"DATE_POST", "DATE_VIPIS", "DATE_ACT", "NUM_ACT", "DOCDATE",
                                                  "DOCORG", "NHISTORY", "DEL_PREV"};
  std::vector<std::string> fields = kBefore;
  fields.push_back(sanction_kind);
  fields.insert(fields.end(), kAfter.begin(), kAfter.end());
  return fields;
}

// The head's fields are saved first because reading a component moves the file away from the head.
void CaseCheck::compare_with_head() {
  CaseRec& h = *head_;
  RecordView r(a_.src);
  if (!go(h).ok()) return;
  const std::vector<SavedField> saved = save_fields(r, compared_fields(a_.ctx.run.CFLD_S_TIP));
  const int code = (typ_ >= 3 && typ_ <= 6) ? 580 : 435;
  const std::string there = str("на итоговой записи #"_cp) + std::to_string(h.recno) + " " + rt(h.guid1);
  // COMPAREFLD reports into the record's shared error list. It is borrowed as a buffer here:
  // emptied before each component, copied into that component's own errors, and emptied at the end
  // so that nothing leaks into a later record.
  ErrorList& aerr = a_.ctx.record.AERR;
  for (CaseRec& c : recs_) {
    if (c.head || !go(c).ok()) continue;
    aerr.clear();
    COMPAREFLD(a_.ctx, r, saved, code, "на записи осмотра/исследования"_cp, there);
    c.errors.insert(c.errors.end(), aerr.begin(), aerr.end());
  }
  aerr.clear();
}

void CaseCheck::check_components() {
  // In these cases refusals are skipped before counting, so found holds only examinations done,
  // and pay counts its minimum of two from that. Elsewhere a refusal counts as found and is told
  // apart by refused_must_.
  const bool stage2_all = (typ_ == 1 || typ_ >= 8) && stage_ == 2;
  compare_with_head();
  CaseRec* last = nullptr;
  for (CaseRec& c : recs_) {
    if (c.head) continue;
    // Set before the plan test, so a component outside the plan can be the last one too.
    last = &c;
    if (c.entry < 0) {
      outside_plan(c);
      continue;
    }
    PlanEntry& e = plan_[static_cast<std::size_t>(c.entry)];
    if (stage2_all && !c.done()) continue;
    // The count grows as components pass in date order, so a repeat is reported on the later
    // record: the first of two raises nothing, the second gets 443 with the number 2.
    ++e.found;
    if (c.part == 1 && e.found > 1) {
      error(c, 443, "(" + num_trim(e.found) + str(" осмотра)"_cp));
    } else if (c.part == 2 && e.found > 1 && (typ_ == 1 || typ_ >= 8)) {
      error(c, 1676);
    } else if (c.part == 2 && e.found > 1 && typ_ == 4 && c.specialty_code == 2260) {
      error(c, 1093, "(" + num_trim(e.found) + str(" осм.)"_cp));
    } else if ((typ_ == 1 || typ_ == 3 || typ_ == 8) && e.vol == 0 && c.disp_out == 1) {
      error(c, 1442, "(Disp_Out=" + num_trim(c.disp_out) + ")");
    }
    if (c.concluding && c.lpu_ref != 0 && typ_ != 10)
      error(c, (typ_ == 1 || typ_ == 3 || typ_ == 8 || typ_ == 9) ? 448 : 720, "(Lpu_Ref=" + num_trim(c.lpu_ref) + ")");
    if (!c.done() && e.must == 1) {
      refused_must_ = true;
      refused_names_ += a_.specialty(c.specialty_code).text("NAME") + str("(код "_cp) + num_trim(c.specialty_code) + ")";
    }
  }
  if (last && (typ_ == 2 || typ_ == 4 || typ_ == 7)) {
    // Changed in memory as well as in the file, because sums passes the copy to PCALSUMV2 and
    // would otherwise use the old DETAIL.
    last->detail = 1;
    if (go(*last).ok()) (void)RecordView(a_.src).put("DETAIL", xbase::Value(1));
  }
}

void CaseCheck::check_head() {
  CaseRec& h = *head_;
  // No break in the search: the last concluding component is wanted, the same one that evaluate
  // took the end date from.
  const CaseRec* c = nullptr;
  for (const CaseRec& r : recs_)
    if (!r.head && r.concluding) c = &r;
  const bool adult = typ_ == 1 || typ_ == 3 || typ_ == 8;
  if (c) {
    if (!late() && h.visit != e_)
      error(h, typ_ >= 3 && typ_ <= 6 ? 581 : 437,
            str("(дата закл.осмотра "_cp) + (adult ? str(" терапевтом"_cp) : str(" педиатром (врачом общей практики)"_cp)) + " " +
                dmy(e_) + ")");
    const bool new10 = typ_ == 10 && stage_ == 1 && tm_ >= "202404";
    if (xbase::alltrim(h.iddoct) != xbase::alltrim(c->iddoct)) {
      const std::string who = typ_ == 10 ? str("(акушера-гинеколоаг/ врача-уролога)"_cp)
                              : (typ_ <= 2 || typ_ >= 7) ? str(" (терапевта)"_cp)
                                                         : str(" (педиатра (врача общей практики))"_cp);
      error(h, new10 ? 2109 : (typ_ >= 3 && typ_ <= 6) ? 582 : 438, who + " " + rt(c->iddoct));
    }
    if (xbase::alltrim(h.mr_usl_n) != xbase::alltrim(c->mr_usl_n)) {
      if (new10)
        error(h, 2110, str("(на итоговой записи - "_cp) + rt(h.mr_usl_n) + str(", на записи первичн.осмотра - "_cp) +
                           rt(c->mr_usl_n) + ")");
      else
        error(h, tm_ >= "202404" ? 2111 : typ_ == 10 ? 2064 : 1728,
              str("(на итоговой записи - "_cp) + rt(h.mr_usl_n) + str(", на записи закл.осмотра - "_cp) +
                  rt(c->mr_usl_n) + ")");
    }
    // A differing KVAL is corrected, not reported as an error. The correction line must be built
    // before the copy is overwritten, since it shows the old value; run writes the collected lines
    // to list 3.
    if (h.kval != c->kval && go(h).ok()) {
      a_.ctx.record.CERREDIT += correction_line(a_.ctx.run.CREDSTR, "KVAL", h.kval, c->kval);
      (void)RecordView(a_.src).put("KVAL", xbase::Value(c->kval));
      h.kval = c->kval;
    }
  }
  // For these cases mandatory entries are not required one by one; pay asks for a number of
  // examinations instead.
  if ((typ_ == 1 || typ_ >= 8) && stage_ == 2) return;
  for (const PlanEntry& e : plan_)
    if (e.must == 1 && e.found == 0) {
      RowRef doc = a_.specialty(e.special_id);
      error(h, 444, "(" + num_trim(e.stage) + str(" этап, "_cp) + (doc ? doc.text("NAME") : num_trim(e.special_id)) + ")");
      missing_must_ = true;
    }
}

// Compares two shares of the plan's volume with 85 percent. With a plan of 20, submitted entries
// worth 16 give 80 and an error; 18 submitted but only 16 done in the closing year give 90 and 80,
// so the case is unpaid; 17 in both give exactly 85 and pass.
State CaseCheck::pay_volume() {
  CaseRec& h = *head_;
  double plan = 0, rows = 0, year = 0;
  for (const PlanEntry& e : plan_) plan += e.vol;
  std::vector<bool> counted(plan_.size(), false);
  for (const CaseRec& c : recs_) {
    // An entry adds its volume once, through its first component in date order, so repeats cannot
    // lift the share.
    if (c.head || c.entry < 0 || counted[static_cast<std::size_t>(c.entry)]) continue;
    counted[static_cast<std::size_t>(c.entry)] = true;
    const double vol = plan_[static_cast<std::size_t>(c.entry)].vol;
    rows += vol;
    // Refusals count as submitted above but not here, and neither does work done in another
    // calendar year than the end of the case.
    if (c.done() && c.exam.year() == e_.year()) year += vol;
  }
  const double done = xbase::fround(xbase::safe_div(rows, plan) * 100, 2);
  const double share = xbase::fround(xbase::safe_div(year, plan) * 100, 2);
  const std::string done_text = str(" (подано "_cp) + xbase::str(done, 6, 2) + str("% от объема диспансеризации)"_cp);
  const std::string year_text =
      str(" (в рамках календарного года, в котором завершен случай, выполнено "_cp) + xbase::str(share, 6, 2) +
      str("% от объема диспансеризации)"_cp);
  if (done < 85) return error(h, typ_ == 3 ? 1441 : 979, done_text), State::kError;
  // A refused mandatory examination makes the case unpaid even at full volume. The text kept in
  // added_ is attached by finish to the tariff and DELETED errors.
  if (share < 85 || refused_must_) {
    added_ = year_text;
    if (refused_must_) added_ += str(", (не выполнен обязательный осмотр/иследование:"_cp) + refused_names_ + ")";
    return State::kUnpaid;
  }
  tariff(h, e_, year_text);
  if (h.tarif != 0 && (typ_ != 3 || period() >= "202301")) {
    // Before 202301 VBR 1 on the head is enough for the coefficient; later only the day of a
    // component done within the examination counts.
    bool weekend = period() < "202301" && h.vbr == 1;
    for (const CaseRec& c : recs_)
      if (!c.head && c.done() && c.disp_out == 0 && app::FDAY67(c.exam, period(), a_.env.today().year())) weekend = true;
    // Written to the file at once, because sums later reads KOEFF back from the record.
    if (weekend && go(h).ok()) (void)RecordView(a_.src).put("KOEFF", xbase::Value(1.05));
    for (CaseRec& c : recs_)
      if (!c.head && c.tarif != 0) error(c, typ_ == 3 ? 584 : 425);
  }
  return State::kPaid;
}

// Decides whether the case is paid and who carries the tariff. In most branches it stands on the
// head and components must have none; where components are priced singly, the head must have none.
// The checks of components and head must have run, since found and the two mandatory flags are
// read here.
State CaseCheck::pay() {
  CaseRec& h = *head_;
  const CaseRec* concluding = nullptr;
  for (const CaseRec& c : recs_)
    if (!c.head && c.concluding) concluding = &c;
  auto weekend_koeff = [&] {
    if (period() < "202301" || h.tarif == 0) return;
    for (const CaseRec& c : recs_)
      if (!c.head && app::FDAY67(c.exam, period(), a_.env.today().year())) {
        if (go(h).ok()) (void)RecordView(a_.src).put("KOEFF", xbase::Value(1.05));
        return;
      }
  };
  if (((typ_ == 1 || typ_ == 8) && stage_ == 1) || typ_ == 3) return pay_volume();
  if ((typ_ == 1 || typ_ >= 8) && stage_ == 2) {
    int volume = 0;
    for (const PlanEntry& e : plan_)
      if (e.found > 0 && e.vol == 1) ++volume;
    if (volume < 2) return error(h, 445), State::kError;
    if (concluding && !concluding->done()) return error(h, typ_ == 10 ? 2065 : 978), State::kError;
    if (h.tarif != 0) error(h, 663);
    for (CaseRec& c : recs_)
      if (!c.head) tariff(c, c.exam);
    return State::kPaid;
  }
  if (typ_ == 4) {
    if (concluding && !concluding->done()) return error(h, stage_ == 1 ? 1101 : 1102), State::kError;
    // Refused examinations were counted as found, so only an entry with no record at all stops the
    // case. Refusals then choose between one tariff on the head and separate ones below.
    for (const PlanEntry& e : plan_)
      if (e.vol == 1 && e.found == 0) return error(h, e.stage == 1 ? 1095 : 1096), State::kError;
    const bool refusals = std::any_of(recs_.begin(), recs_.end(), [](const CaseRec& c) { return !c.head && !c.done(); });
    if (!refusals) {
      tariff(h, e_);
      weekend_koeff();
      for (CaseRec& c : recs_)
        if (!c.head && c.tarif != 0) error(c, 1098);
    } else {
      if (h.tarif != 0) error(h, 1099);
      for (CaseRec& c : recs_) {
        if (c.head) continue;
        // With refusals the case is priced by examination: components of the first part and the
        // concluding one may carry a tariff, the remaining ones may not.
        if (c.part == 1 || c.concluding)
          tariff(c, c.exam);
        else if (c.tarif != 0)
          error(c, 1103, "(TARIF=" + money(c.tarif) + ")");
      }
    }
    return State::kPaid;
  }
  if (typ_ == 2 || typ_ == 7) {
    if (missing_must_) return error(h, 981), State::kError;
    // A refusal in the second part always makes the case unpaid. In the first part it does so only
    // when it is the sole record of its entry; with a second record, found is 2 and the refusal is
    // passed over.
    for (const CaseRec& c : recs_)
      if (!c.head && !c.done() &&
          (c.part == 2 || (c.entry >= 0 && plan_[static_cast<std::size_t>(c.entry)].found == 1)))
        return State::kUnpaid;
    tariff(h, e_);
    weekend_koeff();
    for (CaseRec& c : recs_)
      if (!c.head && c.tarif != 0) error(c, 425);
    return State::kPaid;
  }
  if ((typ_ == 9 || typ_ == 10) && stage_ == 1) {
    const bool new10 = typ_ == 10 && tm_ >= "202404";
    bool differ = false;
    if (new10) {
      double plan = 0, done = 0;
      for (const PlanEntry& e : plan_) plan += e.vol;
      std::vector<bool> counted(plan_.size(), false);
      for (const CaseRec& c : recs_)
        if (!c.head && c.done() && c.entry >= 0 && !counted[static_cast<std::size_t>(c.entry)]) {
          counted[static_cast<std::size_t>(c.entry)] = true;
          done += plan_[static_cast<std::size_t>(c.entry)].vol;
        }
      // Compared in whole hundredths, since sums of fractions such as 0.1 and 0.2 need not be
      // exactly equal as doubles.
      differ = xbase::to_kopecks(plan) != xbase::to_kopecks(done);
    }
    // Under the new type 10 rules a refusal is not tested by itself; it shows as volume short of
    // the plan.
    if (missing_must_ || (!new10 && refused_must_) || differ)
      return error(h, tm_ >= "202404" ? 2112 : typ_ == 10 ? 2066 : 1706), State::kError;
    tariff(h, e_);
    for (CaseRec& c : recs_) {
      if (c.head) continue;
      if (typ_ == 9 && has_tag(a_.specialty(c.specialty_code).text("PARAM_EX"), "{DISP_ADD=1}"))
        tariff(c, c.exam);
      else if (c.tarif != 0)
        error(c, typ_ == 10 ? 2067 : 1707);
    }
  }
  return State::kPaid;
}

// Holds the records to the outcome: DELETED 7 belongs to unpaid cases and is an error on paid
// ones. It runs after pay, as added_ must be complete.
void CaseCheck::finish(State st) {
  CaseRec& h = *head_;
  if (st == State::kUnpaid) {
    for (CaseRec& c : recs_) {
      if (c.tarif != 0)
        error(c, 983, "(TARIF=" + money(c.tarif) + ")" + added_);
      else if (c.head && go(c).ok())
        (void)FSEEKTARIF(a_, t_, c.errors, e_);
      if (c.deleted != 7) error(c, 1023, "(DELETED=" + num_trim(c.deleted) + ")" + added_, "DELETED");
    }
  } else if (st == State::kPaid) {
    if (h.rslt == 0) error(h, 984);
    for (CaseRec& c : recs_)
      if (c.deleted == 7)
        error(c, 957,
              str("значение \"7\" можно указывать только на записях неоплачиваемых случаев диспансеризации/ мед.осмотров. Данный случай подлежит оплате"_cp),
              "DELETED");
  }
}

// Rows are built in the order of recs_, so the same index leads back to the record after the
// split. A failed move while reading ends the method before anything is written.
void CaseCheck::sums() {
  std::vector<CaseSumRow> rows;
  RecordView r(a_.src);
  for (const CaseRec& c : recs_) {
    if (!go(c).ok()) return;
    CaseSumRow row;
    row.head = c.head;
    row.p_otk = c.p_otk;
    row.disp_out = c.disp_out;
    row.detail = c.detail;
    row.deleted = c.deleted;
    row.tarif = xbase::to_kopecks(c.tarif);
    row.koeff = r.num("KOEFF"_f);
    rows.push_back(row);
  }
  PCALSUMV2(rows, typ_, stage_);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].gets_sum || !go(recs_[i]).ok()) continue;
    (void)r.put("SUMZAK"_f, xbase::Value(xbase::from_kopecks(rows[i].sumzak)));
    (void)r.put("DISP_OPLAT"_f, xbase::Value(rows[i].disp_oplat));
    if (!rows[i].gets_share) continue;
    (void)r.put("SUMV2"_f, xbase::Value(xbase::from_kopecks(rows[i].sumv2)));
    // On a record with DELETED 3 the existing SUMP2 is left as it is.
    if (rows[i].deleted != 3) (void)r.put("SUMP2"_f, xbase::Value(xbase::from_kopecks(rows[i].sump2)));
  }
}

// Takes the record numbers in key order, at least one, with the head last if present. False means
// the file could not be read or a protocol could not be written, and stops the whole pass;
// findings alone still return true.
bool CaseCheck::run(const std::vector<std::uint32_t>& recnos, long& count) {
  recs_.clear();
  plan_.clear();
  s_ = e_ = xbase::Date();
  tm_.clear();
  missing_must_ = refused_must_ = false;
  added_.clear();
  refused_names_.clear();
  stage_ = sex_ = 0;
  RecordView r(a_.src);
  for (std::uint32_t n : recnos) {
    if (Status st = a_.go(n); !st.ok()) return a_.failed(st.error()), false;
    recs_.push_back(read_rec(r, late()));
  }
  // Only the last place is tested, which the head flag in the sort key guarantees. Taken after the
  // loop, because growing the vector would invalidate the pointer.
  head_ = recs_.back().head ? &recs_.back() : nullptr;
  State st = State::kError;
  if (!head_) {
    if (!go(recs_.front()).ok()) return false;
    typ_ = r.n("DISP_TYP"_f);
    // Without a head there is no plan to check against, so each record gets the same error and the
    // outcome stays kError.
    for (CaseRec& c : recs_) error(c, (typ_ >= 3 && typ_ <= 6) ? 579 : 433);
  } else {
    if (!go(*head_).ok()) return false;
    typ_ = r.n("DISP_TYP"_f);
    stage_ = r.n("DISP_LEVEL"_f);
    sex_ = r.n("SEX"_f);
    birth_ = r.date("DATE"_f);
    vipis_ = r.date("DATE_VIPIS"_f);
    rul_ = r.date("DATE_RUL"_f);
    a_.ctx.record.CERREDIT.clear();
    if (recs_.size() == 1) {
      head_only(*head_);
    } else {
      st = evaluate();
      finish(st);
    }
    // The head's own dates.
    CaseRec& h = *head_;
    // Done for a lone head too. The move is needed because the checks before have left the file on
    // some other record.
    if (go(h).ok()) {
      const xbase::Date post = r.date("DATE_POST"_f), vipis = r.date("DATE_VIPIS"_f);
      if (post != h.beg)
        error(h, late() ? 2012 : 1173, "(Date_Post=" + dmy(post) + str(", д.б. "_cp) + dmy(h.beg) + ")");
      if (vipis != h.end)
        error(h, late() ? 2013 : 1174, "(Date_Vipis='" + dmy(vipis) + str(", д.б. "_cp) + dmy(h.end) + ")");
      if (typ_ == 9 && post < xbase::stod("20210701")) error(h, 1776, "(Date_Post=" + dmy(post) + ")");
    }
  }
  bool clean = true;
  std::vector<CaseRec*> order;
  for (CaseRec& c : recs_) order.push_back(&c);
  // Pointers are sorted, not the records, so that recs_ and head_ stay in place while the protocol
  // follows the order of the file.
  std::sort(order.begin(), order.end(), [](const CaseRec* x, const CaseRec* y) { return x->recno < y->recno; });
  for (CaseRec* c : order) {
    if (!c->errors.empty()) clean = false;
    if (Status g = go(*c); !g.ok()) return a_.failed(g.error()), false;
    // Called for records without errors as well; it then returns the count unchanged. A negative
    // count is a failed write, not a number of records.
    count = FERRDISP(a_, c->errors, count);
    if (count < 0) return false;
  }
  if (head_ && !a_.ctx.record.CERREDIT.empty()) {
    if (!go(*head_).ok()) return false;
    // The explanatory heading goes only before the first entry of the correction list.
    std::string text = a_.lists[2].written
                           ? std::string()
                           : str("Это не ошибки, а служебная информация! Корректировка полей не влияет на прием файла.\r\n"_cp);
    if (!a_.write(3, text + FERR0(a_) + a_.ctx.record.CERREDIT)) return false;
    ++a_.ctx.counts.NKOLEDIT;
    a_.ctx.record.CERREDIT.clear();
  }
  // Corrections do not count against the case, but one error on any of its records blocks the
  // sums.
  if (head_ && st == State::kPaid && clean) {
    bool own_errors = false;
    for (const CaseRec& c : recs_) {
      // Looks for a register row under the record number padded to six places plus "0", so record
      // 42 is sought as "    420". The rows written above have kind 2 and are not what this finds.
      if (!a_.mek.seek_key(xbase::str(c.recno, 6, 0) + "0").ok()) return false;
      if (a_.mek.found()) own_errors = true;
    }
    const bool removed = a_.mode_one() && head_->deleted == 5;
    // Older months get sums only when LMTR is set or the type is 9. A head with DELETED 5 in mode
    // one gets none.
    if (!own_errors && !removed && (tm_ >= "202301" || a_.ctx.run.LMTR || typ_ == 9)) sums();
  }
  return true;
}

}  // namespace

long FCHECKDISP(PassArgs& a, const DispensaryTables& t, long records) {
  const bool late = a.ctx.run.CYEARMONTH >= "202308";
  std::vector<KeyRow> keys;
  keys.reserve(static_cast<std::size_t>(std::max(0L, records)));
  Status read = a.each_record("Индексирование файла"_cp, [&](RecordView& r) {
    const int typ = r.n("DISP_TYP"_f);
    // Records of other types never enter the list, so they take no part in a case.
    if (typ >= 1 && typ <= 10) keys.push_back(key_of(r, late));
  });
  if (!read.ok()) return a.failed(read.error());
  // The record number breaks ties, making the order of records with equal keys the same on each
  // run.
  std::sort(keys.begin(), keys.end(), [](const KeyRow& x, const KeyRow& y) {
    return std::tie(x.key, x.recno) < std::tie(y.key, y.recno);
  });
  a.env.dialog.progress_start("Проверка диспансеризации и мед.осмотров"_cp, static_cast<long>(keys.size()));
  CaseCheck check(a, t);
  long count = 0;
  std::vector<std::uint32_t> recnos;
  bool ok = true;
  for (std::size_t i = 0; i < keys.size() && ok; ++i) {
    recnos.push_back(keys[i].recno);
    const std::string_view part = std::string_view(keys[i].key).substr(0, keys[i].case_len);
    const bool head = keys[i].key[keys[i].case_len] == '2';
    // Comparing prefixes closes a group that has no head. Prefixes of different length are
    // unequal, so two cases cannot merge that way.
    const bool last = i + 1 == keys.size() || std::string_view(keys[i + 1].key).substr(0, keys[i + 1].case_len) != part;
    // Each head closes a case, so a second head under the same key arrives alone and is judged by
    // head_only.
    if (head || last) {
      ok = check.run(recnos, count);
      recnos.clear();
    }
    if (i % 1024 == 0) a.env.dialog.progress_step(static_cast<long>(i));
  }
  a.env.dialog.progress_end();
  return ok ? count : -1;
}

}  // namespace lorgis::import
