// The sorted {GUID2, record} list of the working copy and the seek of the
// records of one case through it.
#include "import/kit/case_records.h"

#include <algorithm>
#include <array>
#include <string>

namespace lorgis::import {

namespace {

std::string_view guid2_of(const CaseSeek& seek, const CaseSeek::Entry& e) { return seek.texts.get(e.guid2, 0); }

Status index_cases(CheckArgs& a) {
  CaseSeek& seek = a.ctx.file.by_guid2;
  storage::WorkArea& src = a.rec.area();
  const std::uint32_t here = src.recno();
  auto last = src.last_rec();
  if (!last) return last.take_error();
  // Room for every record is address space until written; the texts take
  // about what the first record's took, record after record.
  seek.entries.reserve(*last);
  for (std::uint32_t r = 1; r <= *last; ++r) {
    LORGIS_TRY(src.go_to(r));
    const std::string guid2 = a.rec.stored("GUID2");
    seek.entries.push_back({seek.texts.add(std::array<std::string_view, 1>{guid2}), r});
    if (r == 1) seek.texts.reserve(seek.texts.bytes() * (std::size_t{*last} + 1));
  }
  LORGIS_TRY(src.go_to(here));
  std::sort(seek.entries.begin(), seek.entries.end(), [&](const CaseSeek::Entry& x, const CaseSeek::Entry& y) {
    const std::string_view gx = guid2_of(seek, x), gy = guid2_of(seek, y);
    return gx != gy ? gx < gy : x.recno < y.recno;
  });
  seek.built = true;
  return ok_status();
}

}  // namespace

Result<std::vector<std::uint32_t>> case_records(CheckArgs& a, std::string_view guid2) {
  if (!a.ctx.file.by_guid2.built) LORGIS_TRY(index_cases(a));
  const CaseSeek& seek = a.ctx.file.by_guid2;
  std::vector<std::uint32_t> out;
  auto it = std::lower_bound(seek.entries.begin(), seek.entries.end(), guid2,
                             [&](const CaseSeek::Entry& e, std::string_view g) { return guid2_of(seek, e) < g; });
  for (; it != seek.entries.end() && guid2_of(seek, *it) == guid2; ++it) out.push_back(it->recno);
  return out;
}

}  // namespace lorgis::import
