// The stay and case orders of the working copy, each sorted once per file into
// explicit record numbers and cut into runs.
#include "import/stays/stay_orders.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "app/lookup_guard.h"
#include "text/cp866.h"

namespace lorgis::import {

namespace {

// The keys of one sort, held by their first kPrefix bytes: a file of a
// million records sorts in a few dozen bytes a record, whatever the key's
// width. Keys whose prefixes tie are read again whole (prefix_sort), unless
// the rest of every key was kept as well: while the rests of all keys fit
// in the budget given to keep_rest they are held, and the whole keys come
// from memory instead of a second walk over the table (the beds of one
// patient all tie, so that walk reads nearly every record again).
class PrefixKeys {
 public:
  static constexpr std::size_t kPrefix = 40;

  void reserve(std::size_t n) {
    bytes_.reserve(n * kPrefix);
    len_.reserve(n);
    expected_ = n;
  }
  // Holds the rests of the keys added from here on while they take at most
  // `budget` bytes in all; past it none are held.
  void keep_rest(std::size_t budget) {
    rest_budget_ = budget;
    keep_rest_ = budget > 0 && len_.empty();
  }

  void add(std::string_view key) {
    const std::size_t n = std::min(key.size(), kPrefix);
    bytes_.append(key.data(), n);
    bytes_.append(kPrefix - n, '\0');
    // kPrefix + 1: longer than the prefix, the rest unknown here.
    len_.push_back(static_cast<std::uint8_t>(key.size() > kPrefix ? kPrefix + 1 : n));
    if (!keep_rest_) return;
    // The keys are made of fixed-width fields, so all are about as wide as
    // the first: a file whose rests would not fit holds none from the start,
    // one whose rests fit has room for them made once.
    if (len_.size() == 1) {
      const std::size_t each = key.size() - n, room = (each + sizeof(std::size_t)) * expected_;
      if (room > rest_budget_) {
        keep_rest_ = false;
        return;
      }
      rest_.reserve(expected_, each * expected_);
    }
    rest_.add(key.substr(n));
    if (rest_.memory() > rest_budget_) {
      keep_rest_ = false;
      rest_ = TextColumn();
    }
  }
  // The whole keys are held.
  bool whole_kept() const { return keep_rest_; }
  // Key i whole; only while whole_kept().
  std::string whole(std::uint32_t i) const {
    std::string k(prefix(i));
    k += rest_[i];
    return k;
  }
  std::uint32_t size() const { return static_cast<std::uint32_t>(len_.size()); }
  // The known bytes of key i.
  std::string_view prefix(std::uint32_t i) const {
    return {bytes_.data() + std::size_t{i} * kPrefix, std::min<std::size_t>(len_[i], kPrefix)};
  }
  // Key i is longer than its prefix.
  bool cut(std::uint32_t i) const { return len_[i] > kPrefix; }
  // Keys i and j tie on what is held of them (both cut, same prefix): only
  // their whole keys can order them.
  bool tie(std::uint32_t i, std::uint32_t j) const { return cut(i) && cut(j) && prefix(i) == prefix(j); }
  // The order of keys i and j as far as the prefixes tell (0: a tie, or
  // equal keys).
  int compare(std::uint32_t i, std::uint32_t j) const {
    const std::string_view a = prefix(i), b = prefix(j);
    if (const int c = a.compare(b); c != 0) return c;
    return static_cast<int>(cut(i)) - static_cast<int>(cut(j));
  }

 private:
  std::string bytes_;
  std::vector<std::uint8_t> len_;
  TextColumn rest_;  // per key: its bytes past the prefix
  std::size_t rest_budget_ = 0, expected_ = 0;
  bool keep_rest_ = false;
};

// Whole keys read for runs of tying prefixes that are not yet complete are
// held up to this many bytes; past it the runs left are read one by one.
constexpr std::size_t kPendingBytes = 16 * 1024 * 1024;

// The positions 0 .. n-1 in key order, ties in position order, as with a
// stable sort of the whole keys. Positions whose prefixes tie are ordered
// by their whole keys, read through key_of(i); settled(run) is called once
// for each such run of positions with their whole keys, in key order (the
// runs in no particular order). The first failure of key_of ends the sort.
//
// The whole keys are read in position order, each run settled as soon as
// its last position is read: the positions are the records in record
// order, so the reads walk the table forward (where records are read ahead)
// instead of jumping to each record of a run in turn; the runs are mostly
// neighbours (the beds of one stay), so few wait at a time.
template <typename KeyOf, typename Settled>
Result<std::vector<std::uint32_t>> prefix_sort(const PrefixKeys& keys, KeyOf key_of, Settled settled) {
  const std::uint32_t n = keys.size();
  std::vector<std::uint32_t> idx(n);
  std::iota(idx.begin(), idx.end(), 0u);
  std::stable_sort(idx.begin(), idx.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return keys.compare(a, b) < 0; });
  // The runs of tying positions, as spans of idx, and the run of each
  // position (kNoRun for one that ties with nobody).
  constexpr std::uint32_t kNoRun = std::numeric_limits<std::uint32_t>::max();
  struct Run {
    std::uint32_t begin, end;
    bool done;
  };
  std::vector<Run> runs;
  std::vector<std::uint32_t> run_of;
  for (std::uint32_t b = 0; b < n;) {
    std::uint32_t e = b + 1;
    while (e < n && keys.tie(idx[b], idx[e])) ++e;
    if (e - b > 1) {
      if (run_of.empty()) run_of.assign(n, kNoRun);
      for (std::uint32_t k = b; k < e; ++k) run_of[idx[k]] = static_cast<std::uint32_t>(runs.size());
      runs.push_back({b, e, false});
    }
    b = e;
  }
  if (runs.empty()) return idx;

  using Whole = std::vector<std::pair<std::string, std::uint32_t>>;
  // Positions enter a run's keys in ascending order, as they stand in idx:
  // ties keep their order.
  auto settle = [&](Run& run, Whole& whole) {
    std::stable_sort(whole.begin(), whole.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t k = 0; k < whole.size(); ++k) idx[run.begin + k] = whole[k].second;
    settled(static_cast<const Whole&>(whole));
    run.done = true;
  };
  std::unordered_map<std::uint32_t, Whole> pending;
  std::size_t pending_bytes = 0;
  for (std::uint32_t i = 0; i < n && pending_bytes <= kPendingBytes; ++i) {
    const std::uint32_t r = run_of[i];
    if (r == kNoRun) continue;
    auto whole = key_of(i);
    if (!whole) return whole.take_error();
    Whole& got = pending[r];
    pending_bytes += whole->size();
    got.emplace_back(std::move(*whole), i);
    if (got.size() == runs[r].end - runs[r].begin) {
      for (const auto& w : got) pending_bytes -= w.first.size();
      settle(runs[r], got);
      pending.erase(r);
    }
  }
  pending.clear();
  Whole got;
  for (Run& run : runs) {
    if (run.done) continue;
    got.clear();
    for (std::uint32_t k = run.begin; k < run.end; ++k) {
      auto whole = key_of(idx[k]);
      if (!whole) return whole.take_error();
      got.emplace_back(std::move(*whole), idx[k]);
    }
    settle(run, got);
  }
  return idx;
}

}  // namespace

namespace {

// The fields of the stay key, in the order the key takes them.
enum KeyPart : std::size_t {
  kPrNov, kPurpose, kNumber, kSpolic, kVpolic, kNovor, kFamily, kName, kFather, kDate,
  kFamP, kImP, kOtP, kDateP, kNhistory, kOkato, kIshod, kDateEnd, kDateBeg, kKeyParts
};
constexpr std::array<std::string_view, kKeyParts> kKeyFields = {
    "PR_NOV", "PURPOSE", "NUMBER",  "SPOLIC", "VPOLIC", "NOVOR",    "FAMILY",    "NAME",     "FATHER",  "DATE",
    "FAM_P",  "IM_P",    "OT_P",    "DATE_P", "NHISTORY", "OKATO_OMS", "ISHOD", "DATE_END", "DATE_BEG"};

// text::upper of every byte, looked up instead of worked out byte by byte.
constexpr std::array<unsigned char, 256> kUpper = [] {
  std::array<unsigned char, 256> t{};
  for (std::size_t c = 0; c < t.size(); ++c) t[c] = text::upper(static_cast<unsigned char>(c));
  return t;
}();

// The bytes appended first, then put in capitals where they lie: a key is
// made for every record, and a push of one character at a time cost more
// than the rest of the key. The names fill a few bytes of wide fields:
// eight blanks at a time are passed over as they are.
void append_upper(std::string& out, std::string_view s) {
  const std::size_t from = out.size();
  out.append(s);
  char* const p = out.data() + from;
  const std::size_t n = s.size();
  const auto up = [p](std::size_t i) { p[i] = static_cast<char>(kUpper[static_cast<unsigned char>(p[i])]); };
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  std::size_t i = 0;
  for (; n - i >= 8; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w == kBlanks) continue;
    for (std::size_t k = i; k < i + 8; ++k) up(k);
  }
  for (; i < n; ++i) up(i);
}

// Appends the stay identity of a record whose field bytes `at` gives ("" for
// a field the structure lacks): the patient's names in capitals, the
// newborn's when NOVOR names one.
template <typename At>
void append_identity(std::string& out, At at) {
  out += at(kPrNov);
  out += at(kPurpose);
  out += at(kNumber);
  append_upper(out, at(kSpolic));
  out += at(kVpolic);
  const std::string_view novor = at(kNovor);
  const bool own = novor.substr(0, 2) == "0 ";
  append_upper(out, at(own ? kFamily : kFamP));
  append_upper(out, at(own ? kName : kImP));
  append_upper(out, at(own ? kFather : kOtP));
  out += at(own ? kDate : kDateP);
  out += novor;
  out += at(kNhistory);
  out += at(kOkato);
}

// What the stay key adds to the identity.
template <typename At>
void append_key_tail(std::string& out, At at) {
  out += at(kIshod);
  out += at(kDateEnd);
  out += at(kDateBeg);
}

// The key fields of one record read by name (a record met alone).
struct NamedParts {
  explicit NamedParts(const RecordView& rec) {
    for (std::size_t p = 0; p < kKeyParts; ++p) bytes[p] = rec.stored(kKeyFields[p]);
  }
  std::string_view operator()(KeyPart p) const { return bytes[p]; }
  std::array<std::string, kKeyParts> bytes;
};

// The key fields of a table, their slots looked up once: the orders read
// the keys of every record, some twice.
class KeySlots {
 public:
  explicit KeySlots(const storage::DbfTable& t) : table_(t) {
    for (std::size_t p = 0; p < kKeyParts; ++p) slots_[p] = t.field_slot(kKeyFields[p]);
  }
  // The bytes of a key field in the table's current record.
  std::string_view operator()(KeyPart p) const { return slots_[p] < 0 ? std::string_view() : table_.field_raw(slots_[p]); }

 private:
  const storage::DbfTable& table_;
  std::array<int, kKeyParts> slots_{};
};

}  // namespace

std::string stay_identity(const RecordView& rec) {
  std::string k;
  append_identity(k, NamedParts(rec));
  return k;
}

std::string stay_key(const RecordView& rec) {
  const NamedParts parts(rec);
  std::string k;
  append_identity(k, parts);
  append_key_tail(k, parts);
  return k;
}

bool discharge_record(const RecordView& rec) { return !rec.empty("ISHOD"_f) || !rec.empty("RSLT"_f); }

namespace {

// Appends the case key of a record with the bytes of its GUID1 and GUID2.
void append_case_key(std::string& out, std::string_view g1, std::string_view g2) {
  out += g2;
  out += g1 == g2 ? '1' : '2';
  out += g1;
}

std::string case_key(const RecordView& rec) {
  std::string k;
  append_case_key(k, rec.stored("GUID1"_f), rec.stored("GUID2"_f));
  return k;
}

}  // namespace

Result<StayOrders> build_stay_orders(storage::WorkArea& src, const ServiceTest& service_record,
                                     std::size_t held_key_bytes) {
  app::PositionGuard keep(src, 0);
  LORGIS_TRY(keep.status());
  auto last = src.last_rec();
  if (!last) return last.take_error();
  RecordView rec(src);
  const KeySlots key_parts(src.table());
  // GUID1 and GUID2 of every record, read through slots looked up once.
  const storage::DbfTable& table = src.table();
  const int guid1_slot = table.field_slot("GUID1"), guid2_slot = table.field_slot("GUID2");
  const auto bytes_at = [&table](int slot) { return slot < 0 ? std::string_view() : table.field_raw(slot); };
  std::string key;
  auto key_of = [&](RecordView&) {
    key.clear();
    append_identity(key, key_parts);
    append_key_tail(key, key_parts);
    return key;
  };
  // Per position (the records not deleted, in record order): the record,
  // the length of its stay identity, its marks (kEnds: it ends its stay;
  // kSameAsBefore, set by the stay sort: its identity is that of the
  // position before it in stay order, whose prefix it ties with), and the
  // prefixes of its two keys.
  constexpr char kEnds = 1, kSameAsBefore = 2;
  std::vector<std::uint32_t> recnos;
  std::vector<std::uint16_t> id_size, guid2_size;
  std::vector<char> marks;
  PrefixKeys stay_keys, case_keys;
  // Room for every record at once: grown by doubling, the columns would
  // copy themselves over and over and for a while take up to twice as much.
  recnos.reserve(*last);
  id_size.reserve(*last);
  guid2_size.reserve(*last);
  marks.reserve(*last);
  stay_keys.reserve(*last);
  case_keys.reserve(*last);
  stay_keys.keep_rest(held_key_bytes);
  case_keys.keep_rest(held_key_bytes);
  for (std::uint32_t r = 1; r <= *last; ++r) {
    LORGIS_TRY(src.go_to(r));
    if (src.deleted()) continue;
    recnos.push_back(r);
    key.clear();
    append_identity(key, key_parts);
    id_size.push_back(static_cast<std::uint16_t>(std::min<std::size_t>(key.size(), 0xFFFF)));
    append_key_tail(key, key_parts);
    stay_keys.add(key);
    const std::string_view guid2 = bytes_at(guid2_slot);
    key.clear();
    append_case_key(key, bytes_at(guid1_slot), guid2);
    case_keys.add(key);
    guid2_size.push_back(static_cast<std::uint16_t>(std::min<std::size_t>(guid2.size(), 0xFFFF)));
    marks.push_back(discharge_record(rec) && !(service_record && service_record(rec)) ? kEnds : 0);
  }
  auto read_again = [&](const PrefixKeys& keys, std::uint32_t i, auto key) -> Result<std::string> {
    if (keys.whole_kept()) return keys.whole(i);
    LORGIS_TRY(src.go_to(recnos[i]));
    return key(rec);
  };

  StayOrders o;
  o.stay_of.assign(*last + 1, StayOrders::kNone);
  o.by_case.reserve(recnos.size());
  o.case_guid2.reserve(recnos.size(), recnos.empty() ? 0 : std::size_t{guid2_size.front()} * recnos.size());
  {
    auto order = prefix_sort(
        case_keys, [&](std::uint32_t i) { return read_again(case_keys, i, case_key); }, [](const auto&) {});
    if (!order) return order.take_error();
    // The case key starts with GUID2.
    for (const std::uint32_t i : *order) {
      o.by_case.push_back(recnos[i]);
      const std::size_t n = guid2_size[i];
      if (n <= case_keys.prefix(i).size()) {
        o.case_guid2.add(case_keys.prefix(i).substr(0, n));
      } else {
        LORGIS_TRY(src.go_to(recnos[i]));
        o.case_guid2.add(rec.stored("GUID2"_f));
      }
    }
  }
  case_keys = PrefixKeys();

  // The stay order, cut into stays: a position opens a stay when the one
  // before it has another identity or ends its stay. Of positions whose
  // prefixes tie the whole keys tell (kSameAsBefore); any other two differ
  // within their prefixes, identity included unless the identity is
  // shorter.
  auto order = prefix_sort(
      stay_keys, [&](std::uint32_t i) { return read_again(stay_keys, i, key_of); },
      [&](const auto& run) {
        for (std::size_t k = 1; k < run.size(); ++k) {
          const std::uint32_t i = run[k].second, before = run[k - 1].second;
          const std::size_t n = id_size[i];
          if (id_size[before] == n &&
              std::string_view(run[k - 1].first).substr(0, n) == std::string_view(run[k].first).substr(0, n))
            marks[i] |= kSameAsBefore;
        }
      });
  if (!order) return order.take_error();
  o.by_stay.reserve(recnos.size());
  std::uint32_t pos = 0, prev = 0;
  auto same_identity = [&](std::uint32_t i) {
    if (stay_keys.tie(prev, i)) return (marks[i] & kSameAsBefore) != 0;
    if (id_size[prev] != id_size[i]) return false;
    const std::size_t n = id_size[i];
    const std::string_view a = stay_keys.prefix(prev), b = stay_keys.prefix(i);
    return n <= a.size() && n <= b.size() && a.substr(0, n) == b.substr(0, n);
  };
  for (const std::uint32_t i : *order) {
    const bool opens = pos == 0 || !same_identity(i) || (marks[prev] & kEnds) != 0;
    if (opens) o.stays.push_back({pos, pos});
    o.by_stay.push_back(recnos[i]);
    o.stays.back().end = pos + 1;
    o.stay_of[recnos[i]] = static_cast<std::uint32_t>(o.stays.size() - 1);
    prev = i;
    ++pos;
  }
  o.settled.assign(o.stays.size(), 0);
  LORGIS_TRY(keep.restore());
  return o;
}

void TextColumn::add(std::string_view text) {
  bytes_.append(text);
  ends_.push_back(bytes_.size());
}

std::string_view TextColumn::operator[](std::size_t i) const {
  const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(bytes_).substr(begin, ends_[i] - begin);
}

StayOrders::Span StayOrders::case_of(std::string_view guid2) const {
  // case_guid2 ascends: the positions of guid2 are one run.
  std::uint32_t lo = 0, hi = static_cast<std::uint32_t>(case_guid2.size());
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (case_guid2[mid] < guid2) lo = mid + 1;
    else hi = mid;
  }
  std::uint32_t end = lo;
  hi = static_cast<std::uint32_t>(case_guid2.size());
  while (end < hi) {
    const std::uint32_t mid = end + (hi - end) / 2;
    if (case_guid2[mid] <= guid2) end = mid + 1;
    else hi = mid;
  }
  return {lo, end};
}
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
  std::vector<std::uint32_t> idx(recnos.size());
  std::iota(idx.begin(), idx.end(), 0u);
  std::stable_sort(idx.begin(), idx.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  std::vector<std::uint32_t> out;
  out.reserve(idx.size());
  for (std::uint32_t i : idx) out.push_back(recnos[i]);
  return out;
}

}  // namespace

Result<std::vector<std::uint32_t>> case_group_order(storage::WorkArea& src) {
  RecordView rec(src);
  std::vector<std::uint32_t> recnos;
  std::vector<std::string> keys;
  LORGIS_TRY(each_record(src, [&](std::uint32_t r) {
    recnos.push_back(r);
    const bool hmp_service = rec.n("HMP_ID"_f) != 0 && rec.n("DETAIL"_f) == 3;
    keys.push_back(rec.stored("ID_GOSPIT"_f) + rec.stored("ID_SLUCH"_f) + rec.stored("GUID2"_f) +
                   (hmp_service ? rec.stored("GUID3"_f) : rec.stored("GUID1"_f)) + rec.stored("GUID1"_f));
  }));
  return sorted_by(recnos, keys);
}

}  // namespace lorgis::import
