// The sorted {GUID2, record} list of the working copy and the seek of the
// records of one case through it.
#include "import/kit/case_records.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace lorgis::import {

namespace {

std::string_view guid2_of(const CaseSeek& seek, const CaseSeek::Entry& e) { return seek.texts.get(e.guid2, 0); }

// The first eight bytes of a text as one number that orders as they do
// (zeros past a short text, so that equal heads leave it to the texts):
// the sort compares these and reads the texts only when they tie.
std::uint64_t head_of(std::string_view s) {
  std::uint64_t h = 0;
  for (std::size_t i = 0; i < 8; ++i) h = (h << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return h;
}

Status index_cases(CheckArgs& a) {
  CaseSeek& seek = a.ctx.file.by_guid2;
  storage::WorkArea& src = a.rec.area();
  const std::uint32_t here = src.recno();
  auto last = src.last_rec();
  if (!last) return last.take_error();
  struct Keyed {
    std::uint64_t head;
    CaseSeek::Entry entry;
  };
  // A worker checking a slice of the copy lists the slice alone: the
  // slices are cut between cases, so a case of its records lies in it
  // whole (case_records tells the other questions).
  const ImportFileStage::SliceBounds& slice = a.ctx.file.slice;
  const std::uint32_t first = slice.first != 0 ? slice.first : 1;
  const std::uint32_t end = slice.first != 0 ? std::min(slice.last, *last) : *last;
  std::vector<Keyed> keyed;
  keyed.reserve(end >= first ? end - first + 1 : 0);
  for (std::uint32_t r = first; r <= end; ++r) {
    LORGIS_TRY(src.go_to(r));
    const std::string_view guid2 = a.rec.stored_field("GUID2"_f).bytes;
    keyed.push_back({head_of(guid2), {seek.texts.add(std::array<std::string_view, 1>{guid2}), r}});
    // The texts take about what the first record's took, record after record.
    if (r == first) seek.texts.reserve(seek.texts.bytes() * (std::size_t{end - first} + 2));
  }
  LORGIS_TRY(src.go_to(here));
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& x, const Keyed& y) {
    if (x.head != y.head) return x.head < y.head;
    const std::string_view gx = guid2_of(seek, x.entry), gy = guid2_of(seek, y.entry);
    return gx != gy ? gx < gy : x.entry.recno < y.entry.recno;
  });
  seek.entries.reserve(keyed.size());
  seek.place.assign(std::size_t{*last} + 1, 0);
  for (const Keyed& k : keyed) {
    seek.place[k.entry.recno] = static_cast<std::uint32_t>(seek.entries.size());
    seek.entries.push_back(k.entry);
  }
  seek.built = true;
  return ok_status();
}

}  // namespace

Result<std::vector<std::uint32_t>> case_records(CheckArgs& a, std::string_view guid2) {
  if (!a.ctx.file.by_guid2.built) LORGIS_TRY(index_cases(a));
  CaseSeek& seek = a.ctx.file.by_guid2;
  if (const auto* kept = seek.records.find(guid2)) return *kept;
  std::vector<std::uint32_t> out;
  // The checks mostly ask for the case of the record under check: its own
  // entry is then in the case's run, which begins at or just before it
  // (the run is ordered by record). A search of the whole list otherwise.
  auto it = seek.entries.end();
  const std::uint32_t here = a.rec.recno();
  if (here != 0 && here < seek.place.size() && guid2_of(seek, seek.entries[seek.place[here]]) == guid2) {
    it = seek.entries.begin() + seek.place[here];
    while (it != seek.entries.begin() && guid2_of(seek, *(it - 1)) == guid2) --it;
  } else {
    it = std::lower_bound(seek.entries.begin(), seek.entries.end(), guid2,
                          [&](const CaseSeek::Entry& e, std::string_view g) { return guid2_of(seek, e) < g; });
  }
  for (; it != seek.entries.end() && guid2_of(seek, *it) == guid2; ++it) out.push_back(it->recno);
  // A slice's list answers for the cases of its records; records with no
  // GUID2, or a case it does not hold, may lie in other slices.
  if (a.ctx.file.slice.first != 0 && (out.empty() || guid2.find_first_not_of(' ') == std::string_view::npos))
    a.ctx.file.slice.crossed = true;
  return seek.records.keep(guid2, std::move(out));
}

}  // namespace lorgis::import
