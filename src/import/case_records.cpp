/*
 * Finds the records that share a GUID2 through a sorted list of GUID2 and record number pairs,
 * built on the first request and kept in the file context for later ones.
 */
#include "import/case_records.h"

#include <algorithm>
#include <string>

namespace lorgis::import {

namespace {

Status index_cases(CheckArgs& a) {
  auto& by_guid2 = a.ctx.file.by_guid2;
  storage::WorkArea& src = a.rec.area();
  const std::uint32_t here = src.recno();
  auto last = src.last_rec();
  if (!last) return last.take_error();
  for (std::uint32_t r = 1; r <= *last; ++r) {
    LORGIS_TRY(src.go_to(r));
    by_guid2.emplace_back(a.rec.stored("GUID2"), r);
  }
  // The scan moved the area the caller is working in, so its record is restored.
  LORGIS_TRY(src.go_to(here));
  std::sort(by_guid2.begin(), by_guid2.end());
  a.ctx.file.by_guid2_built = true;
  return ok_status();
}

}  // namespace

Result<std::vector<std::uint32_t>> case_records(CheckArgs& a, std::string_view guid2) {
  if (!a.ctx.file.by_guid2_built) LORGIS_TRY(index_cases(a));
  const auto& by_guid2 = a.ctx.file.by_guid2;
  std::vector<std::uint32_t> out;
  // Record number 0 sorts before real ones, so the search lands on the first pair and the numbers
  // come out ascending.
  auto it = std::lower_bound(by_guid2.begin(), by_guid2.end(), std::make_pair(std::string(guid2), std::uint32_t{0}));
  for (; it != by_guid2.end() && it->first == guid2; ++it) out.push_back(it->second);
  return out;
}

}  // namespace lorgis::import
