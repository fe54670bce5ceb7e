/*
 * Sorts the undeleted records of a work area in memory and hands back their record numbers. One
 * pass over the table collects text keys made of stored fields, then the records are ordered by
 * key with ties left in record order. build_stay_orders cuts its stay order into spans and keeps a
 * second order by GUID2, which case_of searches; case_group_order returns a plain list. The
 * results describe the table as it was during the pass, so a later change of a key field is not
 * seen in them.
 */
#include "import/stay_orders.h"

#include <algorithm>
#include <numeric>

#include "app/lookup_guard.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Calls `fn` on every record that is not deleted, in record order; the
// record and order of the table are restored.
template <typename Fn>
Status each_record(storage::WorkArea& src, Fn fn) {
  app::PositionGuard keep(src, 0);
  LORGIS_TRY(keep.status());
  auto last = src.last_rec();
  if (!last) return last.take_error();
  for (std::uint32_t r = 1; r <= *last; ++r) {
    LORGIS_TRY(src.go_to(r));
    if (!src.deleted()) fn(r);
  }
  return ok_status();
}

// Permutation of the records by key, ties in record order.
std::vector<std::uint32_t> sorted_by(const std::vector<std::uint32_t>& recnos, const std::vector<std::string>& keys) {
  // Positions are sorted, not record numbers: keys run parallel to recnos, and a skipped deleted
  // record makes the two differ. With recnos {1, 3}, record 3 has its key at position 1.
  std::vector<std::uint32_t> idx(recnos.size());
  std::iota(idx.begin(), idx.end(), 0u);
  std::stable_sort(idx.begin(), idx.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  std::vector<std::uint32_t> out;
  out.reserve(idx.size());
  for (std::uint32_t i : idx) out.push_back(recnos[i]);
  return out;
}

}  // namespace

std::string stay_identity(const RecordView& rec) {
  std::string k = rec.stored("PR_NOV") + rec.stored("PURPOSE") + rec.stored("NUMBER") + xbase::upper(rec.stored("SPOLIC")) +
                  rec.stored("VPOLIC");
  const std::string novor = rec.stored("NOVOR");
  // The blank after the zero is part of the test, so a value such as "01" takes the second set of
  // name fields.
  if (novor.rfind("0 ", 0) == 0)
    k += xbase::upper(rec.stored("FAMILY") + rec.stored("NAME") + rec.stored("FATHER")) + rec.stored("DATE");
  else
    k += xbase::upper(rec.stored("FAM_P") + rec.stored("IM_P") + rec.stored("OT_P")) + rec.stored("DATE_P");
  return k + novor + rec.stored("NHISTORY") + rec.stored("OKATO_OMS");
}

// build_stay_orders joins the same parts in the same order from an identity it already has; change
// both together, or keys made here stop matching that order.
std::string stay_key(const RecordView& rec) {
  return stay_identity(rec) + rec.stored("ISHOD") + rec.stored("DATE_END") + rec.stored("DATE_BEG");
}

bool discharge_record(const RecordView& rec) { return !rec.empty("ISHOD") || !rec.empty("RSLT"); }

Result<StayOrders> build_stay_orders(storage::WorkArea& src, const ServiceTest& service_record) {
  auto last = src.last_rec();
  if (!last) return last.take_error();
  RecordView rec(src);
  std::vector<std::uint32_t> recnos;
  std::vector<std::string> stay_keys, case_keys, ids;
  std::vector<char> ends;
  std::vector<std::string> guid2_of(*last + 1);
  LORGIS_TRY(each_record(src, [&](std::uint32_t r) {
    recnos.push_back(r);
    ids.push_back(stay_identity(rec));
    stay_keys.push_back(ids.back() + rec.stored("ISHOD") + rec.stored("DATE_END") + rec.stored("DATE_BEG"));
    const std::string g1 = rec.stored("GUID1"), g2 = rec.stored("GUID2");
    // The "1" puts the record whose GUID1 equals its GUID2 ahead of the others of its case.
    case_keys.push_back(g2 + (g1 == g2 ? "1" : "2") + g1);
    guid2_of[r] = g2;
    ends.push_back(discharge_record(rec) && !(service_record && service_record(rec)));
  }));
  StayOrders o;
  o.stay_of.assign(*last + 1, StayOrders::kNone);
  o.by_case = sorted_by(recnos, case_keys);
  o.case_guid2.reserve(o.by_case.size());
  // GUID2 leads the case key, which is what lets case_of search this column by halves.
  for (std::uint32_t r : o.by_case) o.case_guid2.push_back(guid2_of[r]);
  // The stay order, with the identity and the discharge mark of each
  // position, cut into stays.
  std::vector<std::uint32_t> idx(recnos.size());
  std::iota(idx.begin(), idx.end(), 0u);
  std::stable_sort(idx.begin(), idx.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return stay_keys[a] < stay_keys[b]; });
  o.by_stay.reserve(idx.size());
  for (std::uint32_t pos = 0; pos < idx.size(); ++pos) {
    const std::uint32_t i = idx[pos];
    // A discharge closes the stay even when the identity goes on. Identities A, A, A, B with the
    // second marked give the spans 0-2, 2-3 and 3-4, ends exclusive.
    const bool opens = pos == 0 || ids[idx[pos - 1]] != ids[i] || ends[idx[pos - 1]];
    if (opens) o.stays.push_back({pos, pos});
    o.by_stay.push_back(recnos[i]);
    o.stays.back().end = pos + 1;
    o.stay_of[recnos[i]] = static_cast<std::uint32_t>(o.stays.size() - 1);
  }
  o.settled.assign(o.stays.size(), 0);
  return o;
}

// Returns positions in by_case, the end exclusive; an unknown GUID2 gives an empty span.
StayOrders::Span StayOrders::case_of(std::string_view guid2) const {
  auto lo = std::lower_bound(case_guid2.begin(), case_guid2.end(), guid2);
  auto hi = std::upper_bound(lo, case_guid2.end(), guid2);
  return {static_cast<std::uint32_t>(lo - case_guid2.begin()), static_cast<std::uint32_t>(hi - case_guid2.begin())};
}

Result<std::vector<std::uint32_t>> case_group_order(storage::WorkArea& src) {
  RecordView rec(src);
  std::vector<std::uint32_t> recnos;
  std::vector<std::string> keys;
  LORGIS_TRY(each_record(src, [&](std::uint32_t r) {
    recnos.push_back(r);
    // Keyed by GUID3, such a service sorts next to the record whose GUID1 it names.
    const bool hmp_service = rec.n("HMP_ID") != 0 && rec.n("DETAIL") == 3;
    keys.push_back(rec.stored("ID_GOSPIT") + rec.stored("ID_SLUCH") + rec.stored("GUID2") +
                   (hmp_service ? rec.stored("GUID3") : rec.stored("GUID1")) + rec.stored("GUID1"));
  }));
  return sorted_by(recnos, keys);
}

}  // namespace lorgis::import
