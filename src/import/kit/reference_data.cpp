// load_reference_data: the in-memory copies of the reference tables of one
// import, built before the first record, and the classifiers read on demand.
#include "import/kit/reference_data.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <type_traits>

#include "app/coefficients.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"

#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

// Copies the reference tables of an import into a ReferenceData and answers the lookups the checks
// make on it later. load_reference_data asks a TableSource for each table by alias: a required
// table that fails ends the load with its error, while an optional one leaves its member at its
// default. Order matters in places: LPU is copied before its parent codes are gathered, and
// KSG_SPC before the grouper indexes its rows. Tables that are sought live are kept as unowned
// pointers, so their areas must outlive the data. Answers from those areas are remembered by
// question, which holds only while the tables stay unchanged.
TableSource workspace_tables(storage::Workspace& ws) {
  // The lambda keeps a reference to the workspace, not a copy, so the workspace must outlive the
  // returned source.
  return [&ws](std::string_view alias) -> Result<storage::WorkArea*> {
    storage::WorkArea* wa = ws.find(alias);
    if (!wa)
      return make_error(ErrorKind::kNotFound, std::string("Невозможно открыть справочник "_cp) + std::string(alias), std::string(alias),
                        "open");
    return wa;
  };
}

namespace {

// Extra arguments go on to Copy::build, which picks the key width, dates or columns for the kind
// of copy. The result is moved into out only after the build succeeds, so a failure leaves out as
// it was.
template <class Copy, class... Args>
Status copy_into(const TableSource& tables, std::string_view alias, Copy& out, Args&&... args) {
  auto wa = tables(alias);
  if (!wa) return wa.take_error();
  auto copy = Copy::build(**wa, std::forward<Args>(args)...);
  if (!copy) return copy.take_error();
  out = std::move(*copy);
  return ok_status();
}

// Whatever error the source gives becomes a successful null area. Callers therefore have to test
// the pointer as well as the result before using it.
Result<storage::WorkArea*> optional_area(const TableSource& tables, std::string_view alias) {
  auto wa = tables(alias);
  if (!wa) return static_cast<storage::WorkArea*>(nullptr);
  return *wa;
}

}  // namespace

// A parent code of 0 means the row has no parent and is left out. Several rows with the same
// parent add it once.
std::unordered_set<int> lpu_parent_codes(const KeyedCopy& lpu) {
  std::unordered_set<int> out;
  for (std::size_t i = 0; i < lpu.rows().size(); ++i)
    if (int parent = lpu.rows().row(i).n("NPPPREV"); parent != 0) out.insert(parent);
  return out;
}

// The key has fixed widths: 16 for the number, 8 for the date as YYYYMMDD and 1 for the sex, 25
// characters in all. The padding keeps a short number from running into the date. The loader below
// stores its keys through this function, so a search has to build its key here too.
std::string uip_exc_key(std::string_view uip, xbase::Date bday, int sex) {
  return xbase::padr(std::string(uip), 16) + xbase::dtos(bday) + xbase::str(sex, 1, 0);
}

namespace {

Status load_uip_exc(const TableSource& tables, ReferenceData& r) {
  auto wa = tables("UIP_EXC");
  if (!wa) return wa.take_error();
  auto copy = TableCopy::build(**wa, {"UIP", "BDAY", "SEX"});
  if (!copy) return copy.take_error();
  for (std::size_t i = 0; i < copy->size(); ++i) {
    RowRef row = copy->row(i);
    // Rows that repeat the same number, date and sex fall together in the set.
    r.uip_exc.insert(uip_exc_key(row.raw("UIP"), row.date("BDAY"), row.n("SEX")));
  }
  return ok_status();
}

// UIPRULE is optional: without it the exemption list is empty, its
// delivered content.
Status load_uip_rules(const TableSource& tables, ReferenceData& r) {
  auto wa = optional_area(tables, "UIPRULE");
  if (!wa) return wa.take_error();
  if (!*wa) return ok_status();
  auto copy = TableCopy::build(**wa, {"OKATO_OMS", "SPOLIC", "NUMBER"});
  if (!copy) return copy.take_error();
  for (std::size_t i = 0; i < copy->size(); ++i) {
    RowRef row = copy->row(i);
    // The fields are trimmed of their padding, so texts compared with them must be trimmed too.
    // The order follows UipExempt: okato, series, number.
    r.uip_empty_exempt.push_back({std::string(xbase::alltrim(row.raw("OKATO_OMS"))), std::string(xbase::alltrim(row.raw("SPOLIC"))),
                                  std::string(xbase::alltrim(row.raw("NUMBER")))});
  }
  return ok_status();
}

// The counts of DIALEXM's BED_DAYS: numbers separated by commas or blanks.
std::vector<int> allowed_counts(std::string_view text) {
  std::vector<int> out;
  std::size_t i = 0;
  // Whatever is not a digit separates two counts, so "12, 14" gives 12 and 14, and a text without
  // digits gives an empty list.
  while (i < text.size()) {
    while (i < text.size() && (text[i] < '0' || text[i] > '9')) ++i;
    // Ends the scan after trailing separators. Without it "12, " would add a count of 0 after the
    // 12.
    if (i == text.size()) break;
    int n = 0;
    // The bound on n is tested before each digit is added, so n is at most 99999 then and at most
    // 999999 after, well within an int.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 100000; ++i) n = n * 10 + (text[i] - '0');
    out.push_back(n);
  }
  return out;
}

// DIALEXM is optional: without it no case is exempt, its delivered content.
Status load_dialysis_exempt(const TableSource& tables, ReferenceData& r) {
  auto wa = optional_area(tables, "DIALEXM");
  if (!wa) return wa.take_error();
  if (!*wa) return ok_status();
  auto copy = TableCopy::build(**wa, {"PERIOD", "NPPLPU", "NUMBER", "COD_SPEC", "BED_DAYS"});
  if (!copy) return copy.take_error();
  for (std::size_t i = 0; i < copy->size(); ++i) {
    RowRef row = copy->row(i);
    // The values follow the order of the fields of DialysisExempt, not that of the column list
    // above: COD_SPEC comes before NUMBER.
    r.dial_exempt.push_back({std::string(xbase::alltrim(row.raw("PERIOD"))), row.n("NPPLPU"), row.n("COD_SPEC"),
                             std::string(xbase::alltrim(row.raw("NUMBER"))), allowed_counts(row.raw("BED_DAYS"))});
  }
  return ok_status();
}

// The examination plan in its order of type and specialty (the whole-file
// pass reads it in another order and puts that back).
Status load_dispensary_plan(const TableSource& tables, ReferenceData& r) {
  auto wa = tables("DISPSPC");
  if (!wa) return wa.take_error();
  // The order is set before the build because the copy takes its rows in the order of the area. No
  // guard is used here, so the area is left on order 1.
  LORGIS_TRY((*wa)->set_order(1));
  // 6 is the width of the key before its date: 2 for TYP and 4 for SPECIAL_ID.
  auto copy = DatedCopy::build(**wa, 6, app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay});
  if (!copy) return copy.take_error();
  r.DISPSPC = std::move(*copy);
  return ok_status();
}

// The billing-group tables: without one its rules find no rows.
Status optional_dated(const TableSource& tables, std::string_view alias, DatedCopy& out, std::size_t code_len,
                      const app::DatedSpec& layout) {
  auto wa = optional_area(tables, alias);
  if (!wa) return wa.take_error();
  // A missing table is no error: out keeps the empty copy it was constructed with.
  if (!*wa) return ok_status();
  auto copy = DatedCopy::build(**wa, code_len, layout);
  if (!copy) return copy.take_error();
  out = std::move(*copy);
  return ok_status();
}

// The grouper's tables; KSG_SPC is copied before.
Status load_grouper_tables(const TableSource& tables, ReferenceData& r) {
  // The index stores positions in r.KSG_SPC, so that copy must be complete before this runs and
  // must not be rebuilt afterwards. Each key is two numbers of width 3: KPG_ID 12 with KSG_ID 5
  // gives " 12  5".
  const TableCopy& spc = r.KSG_SPC.rows();
  for (std::size_t i = 0; i < spc.size(); ++i)
    r.grouper.spc_by_group.emplace(xbase::str(spc.row(i).n("KPG_ID"), 3, 0) + xbase::str(spc.row(i).n("KSG_ID"), 3, 0), i);
  // KSG_SEL is read before KSG_MAP is looked for, so it is filled even when the missing map ends
  // the function early.
  LORGIS_TRY(optional_dated(tables, "KSG_SEL", r.grouper.sel, 7, app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay}));
  auto map = optional_area(tables, "KSG_MAP");
  if (!map) return map.take_error();
  if (!*map) return ok_status();
  auto built = GroupingTable::build(**map);
  if (!built) return built.take_error();
  r.grouper.map = std::move(*built);
  // Set only once the map is in place; a missing KSG_MAP has already returned above.
  r.grouper.present = true;
  return ok_status();
}

// TAR in its key order and in the order of evacuation tariffs; the
// additional tariffs and their kinds; the high-tech lookups.
Status load_tariffs(const TableSource& tables, ReferenceData& r) {
  const app::DatedSpec by_tariff_date{"DATE_TAR", "DATE_END", app::Window::kDay};
  auto tar = tables("TAR");
  if (!tar) return tar.take_error();
  {
    {
      // The inner block ends this guard before the next one asks for order 3 on the same area, so
      // the two orders are never held at once.
      app::PositionGuard by_key(**tar, 2);
      LORGIS_TRY(by_key.status());
      // 16 is the key width before DATE_TAR: 4 + 1 + 2 + 1 + 1 + 2 from COD_SPEC to PLACE, 2 for
      // PURPOSE, then 1 + 2 for the visit fields.
      auto copy = DatedCopy::build(**tar, 16, by_tariff_date);
      if (!copy) return copy.take_error();
      r.TAR = std::move(*copy);
    }
    app::PositionGuard by_evacuation(**tar, 3);
    LORGIS_TRY(by_evacuation.status());
    // The same rows under another key, 20 wide before the date: 4 + 2 + 2 for specialty, place and
    // purpose, then three МО codes of 4.
    auto copy = DatedCopy::build(**tar, 20, by_tariff_date);
    if (!copy) return copy.take_error();
    r.TAR_EVAC = std::move(*copy);
    // Raised after both copies of TAR are built, so the flag never stands beside a half-loaded
    // pair.
    r.tariffs_loaded = true;
  }
  auto tarex = tables("TAREX");
  if (!tarex) return tarex.take_error();
  {
    app::PositionGuard by_key(**tarex, 1);
    LORGIS_TRY(by_key.status());
    auto copy = TableCopy::build(**tarex);
    if (!copy) return copy.take_error();
    r.TAREX = AdditionalTariffs(std::move(*copy));
  }
  LORGIS_TRY(copy_into(tables, "TAR_TYP", r.TAR_TYP));
  const app::DatedSpec by_begin{"DATE_BEG", "DATE_END", app::Window::kDay};
  // The width of 12 is 5 for MODEL_HMP and 7 for the diagnosis code; HMP_SPC below has 4 + 4 + 2 =
  // 10.
  LORGIS_TRY(copy_into(tables, "HMP_MKB", r.HMP_MKB, 12, by_begin));
  return copy_into(tables, "HMP_SPC", r.HMP_SPC, 10, by_begin);
}

Status load_billing_tables(const TableSource& tables, ReferenceData& r) {
  const app::DatedSpec by_begin{"DATE_BEG", "DATE_END", app::Window::kDay};
  LORGIS_TRY(optional_dated(tables, "KSG_AR", r.KSG_AR, 10, by_begin));
  LORGIS_TRY(optional_dated(tables, "KSG_BS", r.KSG_BS, 6, by_begin));
  // 40 is 1 for USL_OK, 7 for the diagnosis and 16 for each of the two service codes.
  LORGIS_TRY(optional_dated(tables, "KSG_STP", r.KSG_STP, 40, by_begin));
  LORGIS_TRY(load_tariffs(tables, r));
  LORGIS_TRY(optional_dated(tables, "HMP_TAR", r.HMP_TAR, 10, app::DatedSpec{"DATE_TAR", "DATE_END", app::Window::kDay}));
  LORGIS_TRY(copy_into(tables, "DTAR", r.DTAR, 8, app::DatedSpec{"DATE_TAR", "DATE_END", app::Window::kDay}));
  auto koefcnd = optional_area(tables, "KOEFCND");
  if (!koefcnd) return koefcnd.take_error();
  // The area may be null here. It is handed on as it is, so a missing KOEFCND is dealt with in the
  // build and not by skipping it.
  auto conditions = KoefConditions::build(*koefcnd);
  if (!conditions) return conditions.take_error();
  r.KOEFCND = std::move(*conditions);
  auto sizecmb = optional_area(tables, "SIZECMB");
  if (!sizecmb) return sizecmb.take_error();
  auto sztar = optional_area(tables, "SZTAR");
  if (!sztar) return sztar.take_error();
  // SIZECMB and SZTAR are optional independently of each other, so either pointer may be null.
  auto sizes = TariffSizeTables::build(*sizecmb, *sztar);
  if (!sizes) return sizes.take_error();
  r.sizes = std::move(*sizes);
  return load_grouper_tables(tables, r);
}

// STAYEXC (GUID1 C 36) is optional: without it no stay is exempt.
Status load_stay_exempt(const TableSource& tables, ReferenceData& r) {
  auto wa = optional_area(tables, "STAYEXC");
  if (!wa) return wa.take_error();
  if (!*wa) return ok_status();
  auto copy = TableCopy::build(**wa, {"GUID1"});
  if (!copy) return copy.take_error();
  for (std::size_t i = 0; i < copy->size(); ++i) r.stay_exempt.insert(std::string(xbase::alltrim(copy->row(i).raw("GUID1"))));
  return ok_status();
}

}  // namespace

// Reads the area once from the first record to the last and notes the record number of each GUID1.
// It can be called again for another area, as the old index is cleared first. This moves the
// area's position, which ends at the top when the pass succeeds.
Status index_x_rows(storage::WorkArea& xsrc, ReferenceData& r) {
  r.XSRC = &xsrc;
  r.xsrc_rows.clear();
  const int slot = xsrc.table().field_slot("GUID1");
  // A table without GUID1 is accepted: XSRC is still set, and the index stays empty.
  if (slot < 0) return ok_status();
  auto last = xsrc.last_rec();
  if (!last) return last.take_error();
  // Record numbers start at 1, so an empty table, whose last record is 0, skips the loop.
  for (std::uint32_t n = 1; n <= *last; ++n) {
    LORGIS_TRY(xsrc.go_to(n));
    auto v = xsrc.get("GUID1");
    if (!v) return v.take_error();
    if (v->is_string()) r.xsrc_rows.emplace(xbase::alltrim(v->str()), n);  // the first row of a GUID1
  }
  return xsrc.go_top();
}

// No classifier set and a set without this alias give the same error. After a success the callers
// use find(alias) without testing it again, since it was found here.
Result<storage::Workspace*> ReferenceData::classifier(std::string_view alias) const {
  if (classifiers == nullptr || classifiers->find(alias) == nullptr)
    return make_error(ErrorKind::kNotFound, std::string("Невозможно открыть справочник "_cp) + std::string(alias),
                      std::string(alias), "open");
  return classifiers;
}

namespace {

// A memo key on the stack: the keys are short and made for one ask each,
// so a room of their own on the heap would cost more than the ask; a key
// longer than the room (a long list of codes) moves to a string.
class MemoKey {
 public:
  // The text lives in one place at a time: in the first size_ characters of room_, or wholly in
  // spilled_. With 90 characters held, a part of 10 makes 100, over 96, so the 90 are copied to
  // the string and the 10 added there. A spilled text is longer than the room, so spilled_ being
  // empty is a sure sign that nothing has moved.
  void append(std::string_view part) {
    if (spilled_.empty() && size_ + part.size() <= room_.size()) {
      part.copy(room_.data() + size_, part.size());
      size_ += part.size();
      return;
    }
    if (spilled_.empty()) spilled_.assign(room_.data(), size_);
    spilled_ += part;
  }
  // The view points into this object and must not be kept after the key is gone. The lookups below
  // pass a temporary key, which lives until their whole call ends.
  operator std::string_view() const {
    return spilled_.empty() ? std::string_view(room_.data(), size_) : std::string_view(spilled_);
  }

 private:
  // Left uninitialized on purpose of speed is not relied on: only the first size_ characters are
  // read.
  std::array<char, 96> room_;
  std::size_t size_ = 0;
  std::string spilled_;
};

// The key of a remembered answer: the lookup's name and its values, a
// text with its length before it, so that no text read from a file can
// pass for other values. The checks make one for every lookup they ask,
// so the numbers are written in place rather than through texts of their
// own.
template <class... Parts>
MemoKey memo_key(std::string_view lookup, const Parts&... parts) {
  // For example, memo_key("FSEEKMKB", "A00", d) gives FSEEKMKB|3:A00| followed by the day number
  // of d. A text holding "|" cannot shift the parts, as its length says where it ends.
  MemoKey key;
  key.append(lookup);
  auto number = [&key](long long v) {
    // The longest 64-bit number takes 20 characters with its sign, so the conversion always fits
    // and its error code need not be read.
    char digits[24];
    key.append(std::string_view(digits, static_cast<std::size_t>(
                                            std::to_chars(digits, digits + sizeof digits, v).ptr - digits)));
  };
  auto add = [&](const auto& part) {
    key.append("|");
    if constexpr (std::is_convertible_v<decltype(part), std::string_view>) {
      const std::string_view text(part);
      number(static_cast<long long>(text.size()));
      key.append(":");
      key.append(text);
    } else if constexpr (std::is_same_v<std::decay_t<decltype(part)>, xbase::Date>)
      number(part.julian());
    else {
      // Stops a floating-point value at compile time; passed to number it would lose its fraction,
      // and different values would share one key.
      static_assert(std::is_integral_v<std::decay_t<decltype(part)>>);
      number(part);
    }
  };
  (add(parts), ...);
  return key;
}

}  // namespace

Result<bool> ReferenceData::classifier_has(std::string_view alias, std::string_view key) const {
  // The table is looked for before the memo is asked, so a classifier that is not open gives its
  // error whatever has been remembered.
  auto ws = classifier(alias);
  if (!ws) return ws.take_error();
  return classifier_codes.get(memo_key("classifier", alias, key), [&]() -> Result<bool> {
    storage::WorkArea& t = *(*ws)->find(alias);
    LORGIS_TRY(t.seek_key(key));
    return t.found();
  });
}

// A failed build leaves N021 empty, so the next call tries again. The returned pointer leads into
// this object and does not survive its move or destruction.
Result<const SchemeDrugs*> ReferenceData::scheme_drugs() {
  if (!N021) {
    auto ws = classifier("N021");
    if (!ws) return ws.take_error();
    auto built = SchemeDrugs::build(*(*ws)->find("N021"));
    if (!built) return built.take_error();
    N021 = std::move(*built);
  }
  return &*N021;
}

std::size_t ReferenceData::KsgQuestionHash::operator()(const KsgQuestion& q) const {
  std::size_t h = std::hash<std::string>{}(q.purpose);
  // These are the same fields that operator== compares, with purpose hashed above; a field added
  // to the question belongs in both. Multiplying after each part makes position count, so ksg 1
  // with mode 2 is folded differently from ksg 2 with mode 1.
  for (std::int64_t part : {std::int64_t{q.ksg}, std::int64_t{q.mode}, std::int64_t{q.zato}, std::int64_t{q.mo},
                            std::int64_t{q.day}, std::int64_t{q.own_rules}})
    h = (h ^ static_cast<std::size_t>(part)) * 0x9E3779B97F4A7C15ULL;
  return h;
}

Result<xbase::Value> ReferenceData::ksg_row(std::string_view purpose, int ksg, xbase::Date d, int mode, int zato,
                                            int mo, bool own_rules) {
  auto answer = ksg_answer(purpose, ksg, d, mode, zato, mo, own_rules);
  if (!answer) return answer.take_error();
  // Copies the kept value, so the caller may change its own freely.
  return **answer;
}

// Tries three places in turn: the few recent answers, the map of all kept answers, then FSEEKKSG2
// on the table itself. An error is returned without being stored, so the same question is looked
// up again next time. KSG must be set for a question not yet answered.
Result<const xbase::Value*> ReferenceData::ksg_answer(std::string_view purpose, int ksg, xbase::Date d, int mode,
                                                      int zato, int mo, bool own_rules) {
  for (const KsgRecent::Entry& e : ksg_recent.entries) {
    const KsgQuestion& q = e.question;
    // A null answer marks an entry not filled yet. The numbers are compared first and the text
    // last, so most mismatches end before the text is read.
    if (e.answer && q.ksg == ksg && q.mode == mode && q.day == d.julian() && q.zato == zato && q.mo == mo &&
        q.own_rules == own_rules && q.purpose == purpose)
      return e.answer;
  }
  KsgQuestion& key = ksg_probe;
  // Most asks name the purpose of the one before: comparing it costs less
  // than writing it again.
  if (key.purpose != purpose) key.purpose.assign(purpose);
  key.ksg = ksg;
  key.mode = mode;
  key.zato = zato;
  key.mo = mo;
  key.day = d.julian();
  key.own_rules = own_rules;
  auto it = ksg_answers.find(key);
  if (it == ksg_answers.end()) {
    static const app::KsgRules kNoRules;
    auto answer = app::FSEEKKSG2(*KSG, own_rules ? ksg_rules : kNoRules, purpose, ksg, d, mode, zato, mo);
    if (!answer) return answer.take_error();
    // The map takes a copy of the key, which leaves the probe free for the next question.
    // References to elements of an unordered_map stay valid when it grows, so the addresses handed
    // out remain good while nothing is erased.
    it = ksg_answers.emplace(key, std::move(*answer)).first;
  }
  KsgRecent::Entry& kept = ksg_recent.entries[ksg_recent.next];
  // The entries are refilled in a circle, 0, 1, 2, 3 and 0 again, so a fifth different question
  // replaces the oldest. A hit in the loop above returns earlier and does not turn the circle.
  ksg_recent.next = (ksg_recent.next + 1) % ksg_recent.entries.size();
  kept.question = key;
  kept.answer = &it->second;
  return kept.answer;
}


std::size_t ReferenceData::KsgGroupQuestionHash::operator()(const KsgGroupQuestion& q) const {
  std::size_t h = std::hash<std::string>{}(q.purpose);
  for (std::int64_t part : {std::int64_t{q.kpg}, std::int64_t{q.ksg}, std::int64_t{q.mode}, std::int64_t{q.day}})
    h = (h ^ static_cast<std::size_t>(part)) * 0x9E3779B97F4A7C15ULL;
  return h;
}

// Works through the map and the table like ksg_answer, but without the recent entries. Mode is
// part of the question because it also decides whether the extra fields are filled.
Result<const ReferenceData::KsgGroup*> ReferenceData::ksg_group(std::string_view purpose, int kpg, int ksg,
                                                                xbase::Date d, int mode) {
  KsgGroupQuestion& key = ksg_group_probe;
  if (key.purpose != purpose) key.purpose.assign(purpose);
  key.kpg = kpg;
  key.ksg = ksg;
  key.mode = mode;
  key.day = d.julian();
  if (auto it = ksg_groups.find(key); it != ksg_groups.end()) return &it->second;
  auto text = app::FSEEKKSG(*KSG, purpose, kpg, ksg, d, mode);
  if (!text) return text.take_error();
  KsgGroup g;
  g.text = std::move(*text);
  // The two fields are read from the row the lookup has just left KSG on, so this must come before
  // anything else moves the area. For another mode, or an empty text, they stay empty.
  if (mode == 0 && !g.text.empty()) {
    g.param_ex = app::field_text(*KSG, "PARAM_EX");
    g.num2 = app::field_text(*KSG, "KSG_NUM2");
  }
  return &ksg_groups.emplace(key, std::move(g)).first->second;
}

Result<int> ReferenceData::ksg_by_tag(int usl_ok, int kpg, std::string_view tag, xbase::Date d) {
  // The numbers memo is shared by several lookups; the name at the head of the key keeps their
  // answers apart.
  return numbers.get(memo_key("FSEEKKSG3", usl_ok, kpg, tag, d),
                     [&] { return app::FSEEKKSG3(*KSG, usl_ok, kpg, tag, d); });
}

Result<int> ReferenceData::ksg_by_value(int usl_ok, int kpg, std::string_view open, std::string_view close,
                                        const xbase::Value& value, std::string_view type, xbase::Date d) {
  // The value as the lookup compares it: a number, a text, or neither.
  std::string shown = value.is_number()   ? "N" + std::to_string(std::bit_cast<std::uint64_t>(value.num()))
                      : value.is_string() ? "C" + value.str()
                                          : std::string("U");
  // A number enters the key as its bit pattern, since std::to_string of the double would round:
  // 0.0000001 and 0.0000002 would both read 0.000000. The letter in front keeps the number 5 apart
  // from the text "5".
  return numbers.get(memo_key("FSEEKKSG4", usl_ok, kpg, open, close, shown, type, d),
                     [&] { return app::FSEEKKSG4(*KSG, usl_ok, kpg, open, close, value, type, d); });
}

Result<int> ReferenceData::mkb_id(std::string_view code, xbase::Date d) {
  return numbers.get(memo_key("FSEEKMKB", code, d), [&] { return app::FSEEKMKB(*MKB, code, d); });
}

Result<ReferenceData::Department> ReferenceData::department(int mo, int dept, xbase::Date d) {
  return departments.get(memo_key("FSEEKOTD", mo, dept, d), [&]() -> Result<Department> {
    auto found = app::FSEEKOTD(*OTD, mo, dept, d);
    if (!found) return found.take_error();
    Department out;
    // A valid department returns with listed false and default dates; the block below fills them
    // only for one that is not valid.
    out.valid = *found;
    // The failed search may leave OTD at its end or on another department's row, so both codes are
    // compared before the row's dates are trusted.
    if (!out.valid && !OTD->eof() && app::field_num(*OTD, "LPU") == mo && app::field_num(*OTD, "IDOTD") == dept) {
      out.listed = true;
      auto begin = app::read_date(*OTD, "DATEBEG");
      auto end = app::read_date(*OTD, "DATEEND");
      // A date that cannot be read leaves its side of the window at the default and does not fail
      // the lookup.
      if (begin) out.begin = *begin;
      if (end) out.end = *end;
    }
    return out;
  });
}

Result<bool> ReferenceData::department_bed(int dept, int profile, int typed, xbase::Date d) {
  return flags.get(memo_key("FSEEKPROTD", dept, profile, typed, d),
                   [&] { return app::FSEEKPROTD(*PROTD, dept, profile, typed, d); });
}

Result<bool> ReferenceData::referring_mo(int typ, std::string_view rsrch_id, int mo, xbase::Date d) {
  return flags.get(memo_key("CHLPUFROM2", typ, rsrch_id, mo, d),
                   [&] { return app::CHLPUFROM2(*LPUFROM, typ, rsrch_id, mo, d); });
}

Result<double> ReferenceData::coefficient_sum(std::string_view list, int typ2) {
  return amounts.get(memo_key("FDEFZ_SL", list, typ2), [&] { return app::FDEFZ_SL(*KOEF, list, typ2); });
}

Result<bool> ReferenceData::mo_register_valid(std::string_view reg, std::string_view mcod, xbase::Date d) {
  auto ws = classifier(reg);
  if (!ws) return ws.take_error();
  // The register's name is part of the key, so the same code asked of two registers gets two
  // separate answers.
  return flags.get(memo_key("FSEEKF003", reg, mcod, d), [&] { return app::FSEEKF003(*(*ws)->find(reg), mcod, d); });
}

RowRef ReferenceData::mo_row() const {
  // Changing mo makes the kept position stale, and the row is searched again on the next ask.
  if (!mo_row_made_ || mo_row_for_ != mo) {
    const RowRef row = LPU.find(xbase::str(mo, 4, 0));
    // A missing row is remembered too: the position is empty while the made flag is set, so the
    // search is not repeated.
    mo_row_at_ = row ? std::optional<std::size_t>(row.index()) : std::nullopt;
    mo_row_for_ = mo;
    mo_row_made_ = true;
  }
  return mo_row_at_ ? LPU.rows().row(*mo_row_at_) : RowRef();
}

Result<ReferenceData> load_reference_data(const TableSource& tables, int mo) {
  ReferenceData r;
  LORGIS_TRY(copy_into(tables, "DOC", r.DOC));
  LORGIS_TRY(copy_into(tables, "HMP", r.HMP));
  LORGIS_TRY(copy_into(tables, "PLAC", r.PLAC));
  LORGIS_TRY(copy_into(tables, "PURP", r.PURP));
  {
    // Keyed by STR(NPP,4) whatever order the caller left the МО table in
    // (the unattended run leaves it on its name order).
    auto lpu = tables("LPU");
    if (!lpu) return lpu.take_error();
    // The guard has to live until the copy below is done. copy_into asks the source for LPU again,
    // so the source must give the same area for the order set here to apply.
    app::PositionGuard by_code(**lpu, 1);
    LORGIS_TRY(by_code.status());
    LORGIS_TRY(copy_into(tables, "LPU", r.LPU));
  }
  LORGIS_TRY(copy_into(tables, "V012", r.V012));
  LORGIS_TRY(copy_into(tables, "V008", r.V008));
  LORGIS_TRY(copy_into(tables, "PRER", r.PRER));
  LORGIS_TRY(copy_into(tables, "RSLTVLD", r.RSLTVLD));
  // The column list is written as a std::vector because a bare braced list cannot be deduced
  // through the forwarded arguments of copy_into.
  LORGIS_TRY(copy_into(tables, "USLUGI", r.USLUGI, 16, app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay},
                       std::vector<std::string>{"MEDUS_ID", "MEDUS_NAME", "PARAM_EX", "DATE_BEG", "DATE_END"}));
  LORGIS_TRY(copy_into(tables, "V019", r.V019, std::vector<std::string>{"IDHM", "HVID", "HMNAME", "DATEBEG", "DATEEND"}));
  LORGIS_TRY(copy_into(tables, "V009", r.V009, std::vector<std::string>{"USL_OK", "RSLT", "RMPNAME"}));
  LORGIS_TRY(copy_into(tables, "SP_SPEC", r.SP_SPEC, 3, app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay}));
  for (auto [alias, slot] : {std::pair{"SP_REAS", &r.SP_REAS}, std::pair{"SP_VID", &r.SP_VID},
                             std::pair{"SP_FROM", &r.SP_FROM}, std::pair{"SP_TRAG", &r.SP_TRAG}})
    LORGIS_TRY(copy_into(tables, alias, *slot, std::vector<std::string>{"CODE"}));
  LORGIS_TRY(load_dispensary_plan(tables, r));
  LORGIS_TRY(copy_into(tables, "KSG_SPC", r.KSG_SPC, 6, app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay}));
  {
    const app::DatedSpec by_begin{"DATE_BEG", "DATE_END", app::Window::kDay};
    // MKB10 is the in-memory copy; the member MKB, set further down, is the live area of the same
    // table, used by mkb_id.
    LORGIS_TRY(copy_into(tables, "MKB", r.MKB10, 7, app::DatedSpec{"DB", "DE", app::Window::kDay},
                         std::vector<std::string>{"KMKB", "DB", "DE", "PARAM_EX", "TERR_USE", "BASE_USE", "OVER_BASE",
                                                  "ITEMS"}));
    LORGIS_TRY(copy_into(tables, "SPECMKB", r.SPECMKB, 11, by_begin));
    LORGIS_TRY(copy_into(tables, "V027", r.V027, std::vector<std::string>{"IDCZ"}));
    // Absence leaves the optional without a value, which differs from a table that is present but
    // empty. A table that is there but cannot be copied still ends the load.
    if (auto reabspc = optional_area(tables, "REABSPC"); reabspc.ok() && *reabspc) {
      auto copy = TableCopy::build(**reabspc);
      if (!copy) return copy.take_error();
      r.REABSPC = std::move(*copy);
    }
    if (auto reabusl = optional_area(tables, "REABUSL"); reabusl.ok() && *reabusl) {
      auto copy = DatedCopy::build(**reabusl, 20, by_begin);
      if (!copy) return copy.take_error();
      r.REABUSL = std::move(*copy);
    }
  }
  LORGIS_TRY(copy_into(tables, "F014", r.F014, 3, app::DatedSpec{"DATEBEG", "DATEEND", app::Window::kDay}));
  LORGIS_TRY(copy_into(tables, "SMO", r.SMO));
  LORGIS_TRY(copy_into(tables, "SNP", r.SNP));
  LORGIS_TRY(load_uip_exc(tables, r));
  LORGIS_TRY(copy_into(tables, "DOCTYPE", r.DOCTYPE, std::vector<std::string>{"CODE", "SDOCTMPL", "NDOCTMPL"}));
  {
    auto fio = tables("FIO_EXC");
    if (!fio) return fio.take_error();
    auto exceptions = app::FioExceptions::load(**fio);
    if (!exceptions) return exceptions.take_error();
    r.fio_exc = std::move(*exceptions);
  }
  LORGIS_TRY(load_uip_rules(tables, r));
  LORGIS_TRY(load_dialysis_exempt(tables, r));
  if (auto okato = optional_area(tables, "OKATO"); okato.ok() && *okato) {
    auto copy = KeyedCopy::build(**okato, {"CODE"});
    if (!copy) return copy.take_error();
    r.OKATO = std::move(*copy);
  }
  // Must come after KSG_SPC is copied above, because the grouper's index is built from its rows.
  LORGIS_TRY(load_billing_tables(tables, r));
  // Needs the finished LPU copy; run earlier, it would give an empty set.
  r.lpu_parents = lpu_parent_codes(r.LPU);
  auto rules = tables("CHKRULE");
  if (!rules) return rules.take_error();
  auto loaded = app::load_check_rules(**rules);
  if (!loaded) return loaded.take_error();
  r.rules = std::move(*loaded);
  // These four areas are required and are kept as pointers for the lookups that seek them, so they
  // must stay open as long as the data is used.
  for (auto [alias, slot] : {std::pair{"KSG", &r.KSG}, std::pair{"LPUFROM", &r.LPUFROM}, std::pair{"OTD", &r.OTD},
                             std::pair{"PROTD", &r.PROTD}}) {
    auto wa = tables(alias);
    if (!wa) return wa.take_error();
    *slot = *wa;
  }
  // These may be null afterwards, so a lookup over KOEF needs the table to have been open.
  for (auto [alias, slot] : {std::pair{"LPUHIST", &r.LPUHIST}, std::pair{"LVL", &r.LVL}, std::pair{"MKB", &r.MKB},
                             std::pair{"KOEF", &r.KOEF}}) {
    auto wa = optional_area(tables, alias);
    if (!wa) return wa.take_error();
    *slot = *wa;
  }
  if (auto x = optional_area(tables, "XSRC"); x.ok() && *x) LORGIS_TRY(index_x_rows(**x, r));
  // Without MORULE, ksg_rules stays as constructed, the same as the empty rules ksg_answer uses
  // when own_rules is false.
  if (auto morule = optional_area(tables, "MORULE"); morule.ok() && *morule) {
    auto ksg = app::load_ksg_rules(**morule);
    if (!ksg) return ksg.take_error();
    r.ksg_rules = std::move(*ksg);
  }
  LORGIS_TRY(load_stay_exempt(tables, r));
  // The classifiers, TLIC and the std::function members are not set by this function; they stay
  // null until the caller supplies them.
  r.mo = mo;
  return r;
}

}  // namespace lorgis::import
