// The examination plan of a dispensary case (PLIST_SPEC) and the tables of
// the dispensary check.
#include <algorithm>

#include "import/check_kit.h"
#include "import/checks/dispensary/dispensary_cases.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// The specialty itself comes first, then its alternatives in their listed order: 10 with "12,
// 15,,18" gives 10, 12, 15, 18. Blank pieces are skipped and duplicates are kept.
std::vector<int> codes_of(int special_id, std::string_view alternatives) {
  std::vector<int> codes{special_id};
  std::size_t from = 0;
  while (from < alternatives.size()) {
    std::size_t comma = alternatives.find(',', from);
    // The last piece has no comma; taking the end of the text instead puts from past the end and
    // stops the loop.
    if (comma == std::string_view::npos) comma = alternatives.size();
    std::string_view part = xbase::alltrim(alternatives.substr(from, comma - from));
    if (!part.empty()) codes.push_back(static_cast<int>(xbase::val(part).value));
    from = comma + 1;
  }
  return codes;
}

// Both ends are inclusive, and an empty date leaves its side open.
bool valid_on(RowRef r, xbase::Date day) {
  const xbase::Date beg = r.date("DATE_BEG"), end = r.date("DATE_END");
  return (beg.empty() || beg <= day) && (end.empty() || day <= end);
}

}  // namespace

void PLIST_SPEC(const TableCopy& plan, const KeyedCopy& DOC, const PlanQuery& q, std::vector<PlanEntry>& entries) {
  // The table is walked six times to set the order of the entries: DETAIL 1, 2, 4, and within each
  // the obligatory rows first. The order also decides duplicates, since the first row taken for a
  // specialty wins. Entries are appended, so a list already holding another stage keeps it.
  for (int detail : {1, 2, 4})
    for (int must : {1, 0})
      for (std::size_t i = 0; i < plan.size(); ++i) {
        RowRef r = plan.row(i);
        if (r.n("DETAIL") != detail || r.n("TYP") != q.typ || r.n("PERIOD") != 0 || r.n("MUST") != must) continue;
        const int level = r.n("LEVEL_DISP"), sex = r.n("SEX");
        if (level != 0 && level != q.stage) continue;
        // The plan codes sex differently from the query: q.sex 1 matches SEX 1, q.sex 0 matches
        // SEX 2, and SEX 0 fits both.
        if (sex != 0 && sex != 2 - q.sex) continue;
        if (q.age < r.num("AGE_BEGIN") || q.age > r.num("AGE_END") || !valid_on(r, q.day)) continue;
        const int specialty_code = r.n("SPECIAL_ID");
        if (!q.gastroscopy && has_tag(DOC.find(xbase::str(specialty_code, 4, 0)).text("PARAM_EX"), "{EGD=1}")) continue;
        // Only the main specialty of an entry at the same stage is compared; appearing among
        // another entry's alternatives does not block a row.
        const bool listed = std::any_of(entries.begin(), entries.end(), [&](const PlanEntry& e) {
          return e.stage == q.stage && e.special_id == specialty_code;
        });
        if (listed) continue;
        PlanEntry e;
        e.special_id = specialty_code;
        e.codes = codes_of(specialty_code, r.text("OR_SPEC"));
        e.must = must;
        // Type 10 marks its concluding examination by DETAIL 1, the other types by TERAP.
        e.concluding = q.typ == 10 ? detail == 1 : r.n("TERAP") == 1;
        e.stage = q.stage;
        e.vol = r.num("VOL");
        e.kval = r.text("KVAL");
        entries.push_back(std::move(e));
      }
}

Result<DispensaryTables> load_dispensary_tables(storage::Workspace& ws) {
  DispensaryTables t;
  if (storage::WorkArea* plan = ws.find("DISPSPC")) {
    // The area is shared, so its order is put back once the copy is built, and before the copy's
    // error is looked at. With fewer than two indexes the plan is copied in the current order; TAR
    // below is then not copied at all.
    const int order = plan->order();
    if (plan->index_count() >= 2) LORGIS_TRY(plan->set_order(2));
    auto copy = TableCopy::build(*plan);
    (void)plan->set_order(order);
    if (!copy.ok()) return copy.take_error();
    t.DISPSPC = std::move(*copy);
  }
  if (storage::WorkArea* tar = ws.find("TAR")) {
    const int order = tar->order();
    if (tar->index_count() >= 2) {
      LORGIS_TRY(tar->set_order(2));
      auto copy = DatedCopy::build(*tar, 16, app::DatedSpec{"DATE_TAR", "DATE_END", app::Window::kDay},
                                   {"COD_SPEC", "DATE_TAR", "DATE_END", "TARIF"});
      (void)tar->set_order(order);
      if (!copy.ok()) return copy.take_error();
      t.TAR = std::move(*copy);
    }
  }
  return t;
}

}  // namespace lorgis::import
