// CNT_SL of NAT_ADD: the number of records of a hospital case with
// high-tech care when some of them are not high-tech.
#include "import/checks/tariffs/additional_attributes.h"
#include "import/kit/case_records.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// records: the case's records; high_tech: some record of VIDPOM 32
// (FVIDPOM32); other: some record that is not.
using CaseCount = CaseSeek::Makeup;

// The case's records (same GUID2), those marked deleted left out; a record
// without GUID2 is a case of its own. The loop neither deletes records nor
// writes VIDPOM, so the count of a case is kept for its next record.
Result<CaseCount> count_case(CheckArgs& a) {
  CaseCount c;
  storage::WorkArea& src = a.rec.area();
  const std::uint32_t here = src.recno();
  std::vector<std::uint32_t> records{here};
  const bool in_case = !xbase::alltrim(a.rec.raw("GUID2"_f)).empty();
  std::string guid2;
  if (in_case) {
    guid2 = a.rec.stored("GUID2"_f);
    CaseSeek& seek = a.ctx.file.by_guid2;
    if (const CaseSeek::Makeup* kept = seek.makeup.find(guid2)) return *kept;
    auto found = case_records(a, guid2);
    if (!found) return found.take_error();
    records = std::move(*found);
  }
  for (std::uint32_t r : records) {
    LORGIS_TRY(src.go_to(r));
    if (src.deleted()) continue;
    ++c.records;
    (a.rec.n("VIDPOM"_f) == 32 ? c.high_tech : c.other) = true;
  }
  LORGIS_TRY(src.go_to(here));
  if (in_case) {
    a.ctx.file.by_guid2.makeup.keep(guid2, c);
  }
  return c;
}

}  // namespace

Status check_case_count(CheckArgs& a, const TagValue& tag) {
  if (a.report_period() < "202411") return ok_status();
  const bool files = a.ctx.run.NVID == 1 || a.ctx.run.NVID == 2;
  const bool hospital = files && a.hospital_type();
  const std::string value = "(Cnt_Sl=" + tag.text;
  if (hospital) {
    auto c = count_case(a);
    if (!c) return c.take_error();
    if (a.rec.n("HMP_ID"_f) != 0 || c->high_tech) {
      const std::string count = std::to_string(c->records);
      if (!c->other) {
        if (tag.present)
          report(a, Finding::error(2175, value + std::string(", в госпитализации отсутствуют случаи оказания МП, неотносящихся к ВМП)"_cp)));
      } else if (!tag.present) {
        report(a, Finding::error(2176, std::string("(д.б. Cnt_Sl="_cp) + count + ")"));
      } else if (!tag.sound || tag.text != count) {
        report(a, Finding::error(2177, value + std::string(", д.б. Cnt_Sl="_cp) + count + ")"));
      }
      return ok_status();
    }
  }
  if (tag.present)
    report(a, Finding::error(2175, value + std::string(hospital ? ", в госпитализации отсутствуют случаи оказания ВМП)"_cp : std::string_view(")"))));
  return ok_status();
}

}  // namespace lorgis::import
