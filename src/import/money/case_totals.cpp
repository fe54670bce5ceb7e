// Case totals after the sums pass: appeal totals of polyclinic files
// (PSUMZAK2), case and hospitalisation totals of hospital files (PSUMZAK).
#include "import/money/case_totals.h"

#include <algorithm>
#include <array>
#include <bit>
#include <deque>
#include <functional>
#include <optional>
#include <numeric>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "import/kit/record_view.h"
#include "import/kit/text_block.h"
#include "storage/dbf.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// What the totals write on a row; unset: left as it is. The amounts come
// first, one bit each in the order of their fields.
enum Total : std::uint8_t { kSumzak = 1, kSumgosp = 2, kSumv2 = 4, kSump2 = 8, kTar1S2 = 16, kTar1T2 = 32, kLvl = 64 };
constexpr std::array<const char*, 5> kAmountFields = {"SUMZAK", "SUMGOSP", "SUMV2", "SUMP2", "TAR1_S2"};
constexpr std::size_t amount_slot(Total t) { return static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(t))); }

// The totals read and write rows through one of two views: the rows of the
// callers (TotalsRow) or the packed rows of a working copy, which hold a
// million records in a fraction of the memory. Both give the row of an
// index (`at`: its numbers under the same names), its texts (`text`: 0
// GUID1, 1 GUID2, 2 GUID3, 3 LVL) and keep a total (`store`); the
// accessors the totals use are the same over both.
template <class View>
class TotalsAccess {
 public:
  std::uint32_t recno(std::size_t i) const { return at(i).recno; }
  long id_gospit(std::size_t i) const { return at(i).id_gospit; }
  long id_sluch(std::size_t i) const { return at(i).id_sluch; }
  std::string_view guid1(std::size_t i) const { return view().text(i, 0); }
  std::string_view guid2(std::size_t i) const { return view().text(i, 1); }
  std::string_view third(std::size_t i) const { return view().text(i, at(i).hmp_dialysis ? 2 : 0); }
  std::string_view lvl(std::size_t i) const { return view().text(i, 3); }
  int place(std::size_t i) const { return at(i).place; }
  int disp_typ(std::size_t i) const { return at(i).disp_typ; }
  int deleted(std::size_t i) const { return at(i).deleted; }
  int obr_vis(std::size_t i) const { return at(i).obr_vis; }
  int detail(std::size_t i) const { return at(i).detail; }
  int tar1_t(std::size_t i) const { return at(i).tar1_t; }
  bool has_tarif(std::size_t i) const { return at(i).has_tarif; }
  xbase::Date date_vipis(std::size_t i) const { return at(i).date_vipis; }
  std::int64_t sumv(std::size_t i) const { return at(i).sumv; }
  std::int64_t tar1_s(std::size_t i) const { return at(i).tar1_s; }
  void set_sumzak(std::size_t i, std::int64_t v) { view().store(i, kSumzak, v); }
  void set_sumgosp(std::size_t i, std::int64_t v) { view().store(i, kSumgosp, v); }
  void set_sumv2(std::size_t i, std::int64_t v) { view().store(i, kSumv2, v); }
  void set_sump2(std::size_t i, std::int64_t v) { view().store(i, kSump2, v); }
  void set_tar1_s2(std::size_t i, std::int64_t v) { view().store(i, kTar1S2, v); }
  void set_tar1_t2(std::size_t i, int v) { view().store(i, kTar1T2, v); }
  // `v` is a row's LVL or a literal: both outlive the rows.
  void set_lvl(std::size_t i, std::string_view v) { view().store_lvl(i, v); }

 private:
  const View& view() const { return static_cast<const View&>(*this); }
  View& view() { return static_cast<View&>(*this); }
  const auto& at(std::size_t i) const { return view().row(i); }
};

template <class Vector>
class RowsOf : public TotalsAccess<RowsOf<Vector>> {
 public:
  explicit RowsOf(Vector& rows) : rows_(rows) {}
  std::size_t size() const { return rows_.size(); }
  const TotalsRow& row(std::size_t i) const { return rows_[i]; }
  std::string_view text(std::size_t i, int k) const {
    const TotalsRow& r = rows_[i];
    return k == 0 ? r.guid1 : k == 1 ? r.guid2 : k == 2 ? r.guid3 : r.lvl;
  }
  void store(std::size_t i, Total t, std::int64_t v) {
    static constexpr std::optional<std::int64_t> TotalsRow::*kAmounts[] = {
        &TotalsRow::SUMZAK, &TotalsRow::SUMGOSP, &TotalsRow::SUMV2, &TotalsRow::SUMP2, &TotalsRow::TAR1_S2};
    TotalsRow& r = rows_[i];
    if (t == kTar1T2)
      r.TAR1_T2 = static_cast<int>(v);
    else
      r.*kAmounts[amount_slot(t)] = v;
  }
  void store_lvl(std::size_t i, std::string_view v) { rows_[i].LVL = std::string(v); }
  // The callers' rows hold their texts.
  Status load_texts(const std::vector<std::uint32_t>&, std::size_t, std::size_t) { return ok_status(); }

 private:
  Vector& rows_;
};

// The rows of a working copy: the numbers of each record in one small
// struct. Their GUID1, GUID2 and GUID3 (of a high-tech dialysis service)
// are read again from the working copy only while the totals need them:
// those of one case group at a time (load_texts), or all of them for the
// appeals of a polyclinic file (keep_texts as the rows are read). Their LVL values, few and
// short, are kept once each.
class PackedRows : public TotalsAccess<PackedRows> {
 public:
  struct Row {
    long id_gospit = 0, id_sluch = 0;
    std::int64_t sumv = 0, tar1_s = 0;
    std::int64_t amounts[kAmountFields.size()] = {};  // in the order of kAmountFields
    std::uint32_t recno = 0;
    std::uint32_t lvl = 0, new_lvl = 0;  // LVL as read and as set: indexes of levels_
    int place = 0, disp_typ = 0, deleted = 0, obr_vis = 0, detail = 0, tar1_t = 0, tar1_t2 = 0;
    xbase::Date date_vipis;
    std::uint8_t set = 0;  // which totals were written (Total)
    bool hmp_dialysis = false, has_tarif = false;
  };

  explicit PackedRows(storage::WorkArea& src) : src_(src) {}
  void reserve(std::size_t rows) {
    rows_.reserve(rows);
    if (!all_loaded_) return;
    // Every row's texts are kept: their room is taken at once, not grown
    // (and copied) again and again as they come.
    slot_.reserve(rows);
    spans_.reserve(rows);
    std::size_t width = 0;
    const storage::DbfTable& t = src_.table();
    for (const char* name : {"GUID1", "GUID2"}) {
      const int slot = t.field_slot(name);
      if (slot >= 0) width += static_cast<std::size_t>(t.fields()[static_cast<std::size_t>(slot)].length);
    }
    texts_.reserve(rows * width);
  }
  void add(Row row, std::string_view lvl) {
    row.lvl = level(lvl);
    rows_.push_back(row);
  }
  std::size_t size() const { return rows_.size(); }
  const Row& row(std::size_t i) const { return rows_[i]; }
  std::string_view text(std::size_t i, int k) const {
    if (k == 3) return levels_[rows_[i].lvl];
    return texts_.get(spans_[slot_[i]], static_cast<std::size_t>(k));
  }
  std::string_view new_lvl(std::size_t i) const { return levels_[rows_[i].new_lvl]; }
  // The amounts of row i as its record holds them now.
  void set_amounts(std::size_t i, std::int64_t sumv, std::int64_t tar1_s) {
    rows_[i].sumv = sumv;
    rows_[i].tar1_s = tar1_s;
  }
  void store(std::size_t i, Total t, std::int64_t v) {
    Row& r = rows_[i];
    r.set |= t;
    if (t == kTar1T2)
      r.tar1_t2 = static_cast<int>(v);
    else
      r.amounts[amount_slot(t)] = v;
  }
  void store_lvl(std::size_t i, std::string_view v) {
    rows_[i].new_lvl = level(v);
    rows_[i].set |= kLvl;
  }

  // The texts of the rows order[b, e), those of the others let go.
  Status load_texts(const std::vector<std::uint32_t>& order, std::size_t b, std::size_t e) {
    if (all_loaded_) return ok_status();
    texts_ = TextBlock();
    spans_.clear();
    if (slot_.size() != rows_.size()) slot_.assign(rows_.size(), 0);
    RecordView v(src_);
    for (std::size_t k = b; k < e; ++k) {
      LORGIS_TRY(src_.go_to(rows_[order[k]].recno));
      keep_texts(order[k], v);
    }
    return ok_status();
  }
  // Every row keeps its texts from the start: they are taken from the
  // current record as the row is added (keep_texts after each add).
  void keep_all_texts() { all_loaded_ = true; }
  // Lets the texts go: the totals are worked out, and writing them reads
  // none.
  void drop_texts() {
    texts_ = TextBlock();
    spans_ = {};
    slot_ = {};
    all_loaded_ = false;
  }
  // The texts of row i from the current record, which is the row's.
  void keep_texts(std::size_t i, const RecordView& v) {
    if (slot_.size() < rows_.size()) slot_.resize(rows_.size(), 0);
    slot_[i] = static_cast<std::uint32_t>(spans_.size());
    // GUID3 orders only the high-tech dialysis services.
    const std::string_view guid3 = rows_[i].hmp_dialysis ? guid(2, v) : std::string_view();
    spans_.push_back(texts_.add(std::array<std::string_view, 3>{guid(0, v), guid(1, v), guid3}));
  }

 private:
  static constexpr std::array<const char*, 3> kGuidFields = {"GUID1", "GUID2", "GUID3"};

  // GUID k of the current record as the view reads it. A character field
  // is its bytes in the record, taken in place through its slot (found
  // once); any other kind is read by the view.
  std::string_view guid(std::size_t k, const RecordView& v) {
    if (!guid_slots_found_) {
      const storage::DbfTable& t = src_.table();
      for (std::size_t j = 0; j < kGuidFields.size(); ++j) {
        const int slot = t.field_slot(kGuidFields[j]);
        guid_slots_[j] = slot >= 0 && t.fields()[static_cast<std::size_t>(slot)].type == 'C' ? slot : -1;
      }
      guid_slots_found_ = true;
    }
    if (guid_slots_[k] >= 0) return src_.table().field_raw(guid_slots_[k]);
    guid_read_[k] = v.raw(kGuidFields[k]);
    return guid_read_[k];
  }

  // The index of an LVL value, kept once.
  std::uint32_t level(std::string_view v) {
    if (auto it = level_index_.find(v); it != level_index_.end()) return it->second;
    levels_.emplace_back(v);
    const auto n = static_cast<std::uint32_t>(levels_.size() - 1);
    level_index_.emplace(levels_.back(), n);
    return n;
  }

  storage::WorkArea& src_;
  std::vector<Row> rows_;
  std::deque<std::string> levels_;  // stays where it is as it grows: the index holds views of it
  std::unordered_map<std::string_view, std::uint32_t> level_index_;
  TextBlock texts_;
  std::vector<TextSpan<3>> spans_;    // of the rows whose texts are loaded
  std::vector<std::uint32_t> slot_;  // per row: its place in spans_ while loaded
  bool all_loaded_ = false;
  std::array<int, 3> guid_slots_{};  // of the character fields GUID1..3, else -1
  bool guid_slots_found_ = false;
  std::array<std::string, 3> guid_read_;  // the texts the view read, until they are kept
};

// The hospitalisation-and-case order, record order among equal keys. The
// parts of the key are compared one at a time: most rows differ in their
// numbers or GUID2, and the texts are not looked up past the part that
// decides.
template <class Rows>
bool case_less(const Rows& rows, std::uint32_t a, std::uint32_t b) {
  if (rows.id_gospit(a) != rows.id_gospit(b)) return rows.id_gospit(a) < rows.id_gospit(b);
  if (rows.id_sluch(a) != rows.id_sluch(b)) return rows.id_sluch(a) < rows.id_sluch(b);
  if (const int c = rows.guid2(a).compare(rows.guid2(b)); c != 0) return c < 0;
  if (const int c = rows.third(a).compare(rows.third(b)); c != 0) return c < 0;
  if (const int c = rows.guid1(a).compare(rows.guid1(b)); c != 0) return c < 0;
  return rows.recno(a) < rows.recno(b);
}

template <class Rows>
bool discharged_in_2022h2(const Rows& rows, std::size_t i) {
  const xbase::Date d = rows.date_vipis(i);
  return d >= xbase::Date::from_ymd(2022, 7, 1) && d <= xbase::Date::from_ymd(2022, 12, 31);
}

// Runs of equal `same` in the given order: body(first, last) per run.
template <class Same, class Body>
void each_run(const std::vector<std::uint32_t>& order, Same same, Body body) {
  for (std::size_t b = 0; b < order.size();) {
    std::size_t e = b + 1;
    while (e < order.size() && same(order[b], order[e])) ++e;
    body(b, e);
    b = e;
  }
}

// The shares of `total` over the visits of an appeal, in key order.
template <class Put>
void split_over(const std::vector<std::size_t>& visits, std::int64_t total, Put put) {
  const xbase::KopeckSplit split = xbase::split_kopecks(total, static_cast<std::int64_t>(visits.size()));
  for (std::size_t i = 0; i < visits.size(); ++i) put(visits[i], split.share(static_cast<std::int64_t>(i)));
}

// The first eight bytes of a text as one number that orders as the texts
// do: the first byte highest, a shorter text filled with zero bytes. Texts
// whose heads differ compare as their heads; equal heads decide nothing.
std::uint64_t head_of(std::string_view s) {
  std::uint64_t head = 0;
  for (std::size_t k = 0; k < sizeof head; ++k)
    head = head << 8 | (k < s.size() ? static_cast<unsigned char>(s[k]) : 0u);
  return head;
}

// Each row's GUID2 as its place among the distinct GUID2 of the rows:
// equal texts get equal numbers, and the numbers order as the texts do.
// Each text is looked at once, in an open hash table of the first row of
// every distinct text, and only the distinct texts are sorted: a file has
// few, most rows share a blank one or that of their appeal.
template <class Rows>
std::vector<std::uint32_t> guid2_places(const Rows& rows) {
  constexpr std::uint32_t kFree = UINT32_MAX;
  const std::size_t n = rows.size();
  const std::size_t mask = std::bit_ceil(2 * n + 2) - 1;
  std::vector<std::uint32_t> table(mask + 1, kFree);  // by hash: the number of a distinct text
  std::vector<std::uint32_t> first;                    // by number: the first row of the text
  std::vector<std::uint32_t> places(n);
  const std::hash<std::string_view> hash;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::string_view g = rows.guid2(i);
    std::size_t at = hash(g) & mask;
    while (table[at] != kFree && rows.guid2(first[table[at]]) != g) at = (at + 1) & mask;
    if (table[at] == kFree) {
      table[at] = static_cast<std::uint32_t>(first.size());
      first.push_back(i);
    }
    places[i] = table[at];
  }
  std::vector<std::uint32_t> by_text(first.size());
  std::iota(by_text.begin(), by_text.end(), 0u);
  std::sort(by_text.begin(), by_text.end(),
            [&](std::uint32_t a, std::uint32_t b) { return rows.guid2(first[a]) < rows.guid2(first[b]); });
  std::vector<std::uint32_t> place_of(first.size());
  for (std::uint32_t k = 0; k < by_text.size(); ++k) place_of[by_text[k]] = k;
  for (std::uint32_t& p : places) p = place_of[p];
  return places;
}

// Row indexes in 32 bits: a table holds fewer than 2^32 records. What
// decides most comparisons is sorted beside the indexes: the two numbers,
// the place of GUID2 among the file's GUID2 and the head of the text after
// it, so that a comparison reads the rows' texts only when all are equal.
template <class Rows>
std::vector<std::uint32_t> order_of(const Rows& rows) {
  struct Key {
    long id_gospit, id_sluch;
    std::uint32_t guid2, at;
    std::uint64_t third_head;
  };
  const std::vector<std::uint32_t> guid2 = guid2_places(rows);
  std::vector<Key> keys(rows.size());
  for (std::uint32_t i = 0; i < keys.size(); ++i)
    keys[i] = {rows.id_gospit(i), rows.id_sluch(i), guid2[i], i, head_of(rows.third(i))};
  const auto less = [&](const Key& a, const Key& b) {
    if (a.id_gospit != b.id_gospit) return a.id_gospit < b.id_gospit;
    if (a.id_sluch != b.id_sluch) return a.id_sluch < b.id_sluch;
    if (a.guid2 != b.guid2) return a.guid2 < b.guid2;
    if (a.third_head != b.third_head) return a.third_head < b.third_head;
    return case_less(rows, a.at, b.at);
  };
  // A stable sort leaves rows already in order as they are: a file written
  // case by case is, and one walk finds that for far fewer comparisons.
  if (!std::is_sorted(keys.begin(), keys.end(), less)) std::stable_sort(keys.begin(), keys.end(), less);
  std::vector<std::uint32_t> order(keys.size());
  for (std::size_t k = 0; k < keys.size(); ++k) order[k] = keys[k].at;
  return order;
}

template <class Rows>
void appeal_totals(Rows& rows, bool has_tar1_t2) {
  std::vector<std::uint32_t> order = order_of(rows);
  std::erase_if(order, [&](std::size_t i) {
    if (rows.place(i) == 6 || rows.disp_typ(i) != 0) return true;
    if (std::make_tuple(rows.id_gospit(i), rows.id_sluch(i)) < std::tuple(0L, 0L)) return true;
    return rows.id_gospit(i) == 0 && rows.id_sluch(i) == 0 && rows.guid2(i) < "0";
  });
  std::vector<std::size_t> visits;  // of the appeal at hand; the room serves them all
  each_run(order, [&](std::size_t a, std::size_t b) { return rows.guid2(a) == rows.guid2(b); },
           [&](std::size_t b, std::size_t e) {
             std::int64_t total = 0, extra = 0;
             int extra_type = 0;
             visits.clear();
             for (std::size_t k = b; k < e; ++k) {
               const std::size_t i = order[k];
               total += rows.sumv(i);
               extra += rows.tar1_s(i);
               if (rows.tar1_t(i) != 0) extra_type = rows.tar1_t(i);
               if (rows.obr_vis(i) == 2) visits.push_back(i);
             }
             if (total <= 0) return;
             for (std::size_t k = b; k < e; ++k) rows.set_sumzak(order[k], total);
             split_over(visits, total, [&](std::size_t i, std::int64_t share) {
               rows.set_sumv2(i, share);
               if (rows.deleted(i) != 3) rows.set_sump2(i, share);
             });
             if (!has_tar1_t2 || extra <= 0) return;
             split_over(visits, extra, [&](std::size_t i, std::int64_t share) {
               rows.set_tar1_t2(i, extra_type);
               rows.set_tar1_s2(i, share);
             });
           });
}

// A case is a run of equal hospitalisation and case numbers; records of
// case 0 stand alone. Records of hospitalisation 0 belong to no stay: each
// is its own hospitalisation, like its own case. The rows are ordered by
// their numbers first, and each group of equal numbers by its texts while
// they are at hand: the same order as the whole key's.
template <class Rows>
Status stay_totals(Rows& rows, int nvid) {
  std::vector<std::uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::make_tuple(rows.id_gospit(a), rows.id_sluch(a), rows.recno(a)) <
           std::make_tuple(rows.id_gospit(b), rows.id_sluch(b), rows.recno(b));
  });
  if (nvid == 1) std::erase_if(order, [&](std::size_t i) { return rows.place(i) != 6; });
  auto same_numbers = [&](std::size_t a, std::size_t b) {
    return rows.id_gospit(a) == rows.id_gospit(b) && rows.id_sluch(a) == rows.id_sluch(b);
  };
  auto same_case = [&](std::size_t a, std::size_t b) {
    return same_numbers(a, b) && (rows.id_sluch(a) != 0 || rows.third(a) == rows.third(b));
  };
  Status st = ok_status();
  each_run(order, same_numbers, [&](std::size_t gb, std::size_t ge) {
    if (!st.ok()) return;
    // A record alone in its numbers is a case of its own: its texts are
    // neither ordered nor compared, and it is not read again for them.
    if (ge - gb > 1) st = rows.load_texts(order, gb, ge);
    if (!st.ok()) return;
    std::sort(order.begin() + static_cast<std::ptrdiff_t>(gb), order.begin() + static_cast<std::ptrdiff_t>(ge),
              [&](std::uint32_t a, std::uint32_t b) {
                return std::make_tuple(rows.guid2(a), rows.third(a), rows.guid1(a), rows.recno(a)) <
                       std::make_tuple(rows.guid2(b), rows.third(b), rows.guid1(b), rows.recno(b));
              });
    for (std::size_t b = gb; b < ge;) {
      std::size_t e = b + 1;
      while (e < ge && same_case(order[b], order[e])) ++e;
      std::int64_t total = 0;
      std::string_view level = "   ";
      for (std::size_t k = b; k < e; ++k) {
        const std::size_t i = order[k];
        total += rows.sumv(i);
        if (rows.has_tarif(i) && rows.detail(i) == 0 && !discharged_in_2022h2(rows, i)) level = rows.lvl(i);
      }
      for (std::size_t k = b; k < e; ++k) {
        const std::size_t i = order[k];
        rows.set_sumzak(i, total);
        if (!discharged_in_2022h2(rows, i) && (!rows.has_tarif(i) || rows.detail(i) != 0)) rows.set_lvl(i, level);
        if (rows.id_gospit(i) == 0) rows.set_sumgosp(i, total);
      }
      b = e;
    }
  });
  LORGIS_TRY(st);
  each_run(order, [&](std::size_t a, std::size_t b) { return rows.id_gospit(a) == rows.id_gospit(b); },
           [&](std::size_t b, std::size_t e) {
             if (rows.id_gospit(order[b]) == 0) return;  // totalled with its case
             std::int64_t total = 0;
             for (std::size_t k = b; k < e; ++k) total += rows.sumv(order[k]);
             for (std::size_t k = b; k < e; ++k) rows.set_sumgosp(order[k], total);
           });
  return ok_status();
}

}  // namespace

std::vector<std::size_t> case_order(const std::vector<TotalsRow>& rows) {
  const std::vector<std::uint32_t> order = order_of(RowsOf(rows));
  return std::vector<std::size_t>(order.begin(), order.end());
}

void PSUMZAK2(std::vector<TotalsRow>& rows, bool has_tar1_t2) {
  RowsOf view(rows);
  appeal_totals(view, has_tar1_t2);
}

void PSUMZAK(std::vector<TotalsRow>& rows, int nvid) {
  RowsOf view(rows);
  (void)stay_totals(view, nvid);  // the callers' rows hold their texts: nothing to read
}

namespace {

// The row of the current record (not flagged deleted), unless the totals
// leave it out; `with_texts`: with its texts.
void take_row(PackedRows& rows, const RecordView& v, bool drop_expert_removed, bool with_texts) {
  PackedRows::Row r;
  r.deleted = v.n("DELETED"_f);
  if (drop_expert_removed && r.deleted == 5) return;
  r.recno = v.recno();
  r.id_gospit = static_cast<long>(v.num("ID_GOSPIT"_f));
  r.id_sluch = static_cast<long>(v.num("ID_SLUCH"_f));
  r.detail = v.n("DETAIL"_f);
  r.hmp_dialysis = v.n("HMP_ID"_f) != 0 && r.detail == 3;
  r.place = v.n("PLACE"_f);
  r.disp_typ = v.n("DISP_TYP"_f);
  r.obr_vis = v.n("OBR_VIS"_f);
  r.tar1_t = v.n("TAR1_T"_f);
  r.has_tarif = !v.empty("TARIF"_f);
  r.date_vipis = v.date("DATE_VIPIS"_f);
  r.sumv = xbase::to_kopecks(v.num("SUMV"_f));
  r.tar1_s = xbase::to_kopecks(v.num("TAR1_S"_f));
  rows.add(r, v.raw_view("LVL"_f));
  if (with_texts) rows.keep_texts(rows.size() - 1, v);
}

// The rows of the records the totals see, in record order; `with_texts`:
// with the texts of every row, read in the same walk.
Status read_rows(storage::WorkArea& src, bool drop_expert_removed, bool with_texts, PackedRows& rows) {
  auto last = src.last_rec();
  if (!last) return last.take_error();
  rows.reserve(*last);
  RecordView v(src);
  for (std::uint32_t n = 1; n <= *last; ++n) {
    LORGIS_TRY(src.go_to(n));
    if (src.deleted()) continue;
    take_row(rows, v, drop_expert_removed, with_texts);
  }
  return ok_status();
}

// The slots of kAmountFields in a table, -1 for a field it lacks.
using AmountSlots = std::array<int, kAmountFields.size()>;
AmountSlots amount_slots(const storage::DbfTable& t) {
  AmountSlots slots;
  for (std::size_t k = 0; k < kAmountFields.size(); ++k) slots[k] = t.field_slot(kAmountFields[k]);
  return slots;
}

// Writes the totals of row i on the current record, which is the row's;
// the amounts through their slots in the view's table (a field the copy
// lacks is skipped), straight from the kopecks.
Status write_row(storage::WorkArea& src, RecordView& v, const AmountSlots& slots, const PackedRows& rows,
                 std::size_t i) {
  using xbase::Value;
  const PackedRows::Row& r = rows.row(i);
  for (std::size_t k = 0; k < kAmountFields.size(); ++k)
    if ((r.set & (1u << k)) && slots[k] >= 0) LORGIS_TRY(v.area().put_scaled(slots[k], r.amounts[k], 2));
  if (r.set & kTar1T2) LORGIS_TRY(v.put("TAR1_T2"_f, Value(r.tar1_t2)));
  if (r.set & kLvl) LORGIS_TRY(v.put("LVL"_f, Value(std::string(rows.new_lvl(i)))));
  return src.commit();
}

}  // namespace

// The rows of the copy with their totals, and the view that writes them.
class CaseTotals::Rows {
 public:
  explicit Rows(storage::WorkArea& src) : packed(src), view(src), amounts(amount_slots(src.table())) {}
  PackedRows packed;
  RecordView view;
  AmountSlots amounts;  // of the view's table
};

CaseTotals::CaseTotals(std::unique_ptr<Rows> rows) : rows_(std::move(rows)) {}
CaseTotals::CaseTotals(CaseTotals&&) noexcept = default;
CaseTotals& CaseTotals::operator=(CaseTotals&&) noexcept = default;
CaseTotals::~CaseTotals() = default;

Result<CaseTotals> CaseTotals::work_out(storage::WorkArea& src, int nvid, bool drop_expert_removed,
                                        screen::UserDialog& dialog) {
  if (nvid != 1 && nvid != 2) return CaseTotals(nullptr);
  LORGIS_TRY(src.set_order(0));
  auto made = std::make_unique<Rows>(src);
  PackedRows& rows = made->packed;
  // The appeals of a polyclinic file are runs of GUID2 over the whole
  // file: every row's texts are needed at once.
  if (nvid == 1) rows.keep_all_texts();
  LORGIS_TRY(read_rows(src, drop_expert_removed, nvid == 1, rows));
  return from_rows(std::move(made), src, nvid, dialog);
}

Result<CaseTotals> CaseTotals::work_out(CaseTotalsWalk walk, screen::UserDialog& dialog) {
  if (!walk.rows_) return CaseTotals(nullptr);
  storage::WorkArea& src = walk.rows_->view.area();
  LORGIS_TRY(src.set_order(0));
  return from_rows(std::move(walk.rows_), src, walk.nvid_, dialog);
}

Result<CaseTotals> CaseTotals::from_rows(std::unique_ptr<Rows> made, storage::WorkArea& src, int nvid,
                                         screen::UserDialog& dialog) {
  PackedRows& rows = made->packed;
  const long n = static_cast<long>(rows.size());
  if (nvid == 1) {
    dialog.progress_start("Вычисление SumZak в обращениях"_cp, n);
    appeal_totals(rows, src.table().field_slot("TAR1_T2") >= 0);
    dialog.progress_end();
  }
  dialog.progress_start("Вычисление SumZak в госпитализациях"_cp, n);
  Status st = stay_totals(rows, nvid);
  dialog.progress_end();
  LORGIS_TRY(st);
  // Writing reads no texts: they are not held while the totals wait.
  rows.drop_texts();
  LORGIS_TRY(src.go_top());
  return CaseTotals(std::move(made));
}

CaseTotalsWalk::CaseTotalsWalk(storage::WorkArea& src, int nvid, bool drop_expert_removed)
    : nvid_(nvid), drop_expert_removed_(drop_expert_removed) {
  if (nvid != 1 && nvid != 2) return;
  rows_ = std::make_unique<CaseTotals::Rows>(src);
  if (nvid == 1) rows_->packed.keep_all_texts();
}

CaseTotalsWalk::CaseTotalsWalk(CaseTotalsWalk&&) noexcept = default;
CaseTotalsWalk& CaseTotalsWalk::operator=(CaseTotalsWalk&&) noexcept = default;
CaseTotalsWalk::~CaseTotalsWalk() = default;

void CaseTotalsWalk::take(const RecordView& v) {
  if (!rows_) return;
  PackedRows& rows = rows_->packed;
  if (rows.size() == 0) {
    // The room for every record at the first one, as a reading of the
    // whole copy takes it.
    if (auto last = rows_->view.area().last_rec(); last.ok()) rows.reserve(*last);
  }
  take_row(rows, v, drop_expert_removed_, nvid_ == 1);
}

Status CaseTotalsWalk::retake(const std::vector<std::uint32_t>& recnos) {
  if (!rows_) return ok_status();
  PackedRows& rows = rows_->packed;
  storage::WorkArea& src = rows_->view.area();
  const RecordView& v = rows_->view;
  for (std::uint32_t recno : recnos) {
    // The rows are in record order.
    std::size_t lo = 0, hi = rows.size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (rows.row(mid).recno < recno)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo == rows.size() || rows.row(lo).recno != recno) continue;
    LORGIS_TRY(src.go_to(recno));
    rows.set_amounts(lo, xbase::to_kopecks(v.num("SUMV"_f)), xbase::to_kopecks(v.num("TAR1_S"_f)));
  }
  return ok_status();
}

Status CaseTotals::write_to_current(storage::WorkArea& src) {
  if (!rows_) return ok_status();
  const PackedRows& rows = rows_->packed;
  const std::uint32_t at = src.recno();
  // The rows are in record order; a walk meets every one of them, so
  // those before the current record are normally written already.
  for (; next_ < rows.size() && rows.row(next_).recno <= at; ++next_) {
    if (rows.row(next_).set == 0) continue;
    if (src.recno() != rows.row(next_).recno) LORGIS_TRY(src.go_to(rows.row(next_).recno));
    LORGIS_TRY(write_row(src, rows_->view, rows_->amounts, rows, next_));
  }
  if (src.recno() != at) LORGIS_TRY(src.go_to(at));
  return ok_status();
}

Status CaseTotals::write_rest(storage::WorkArea& src) {
  if (!rows_) return ok_status();
  const PackedRows& rows = rows_->packed;
  for (; next_ < rows.size(); ++next_) {
    if (rows.row(next_).set == 0) continue;
    LORGIS_TRY(src.go_to(rows.row(next_).recno));
    LORGIS_TRY(write_row(src, rows_->view, rows_->amounts, rows, next_));
  }
  return ok_status();
}

Status case_totals(storage::WorkArea& src, int nvid, bool drop_expert_removed, screen::UserDialog& dialog) {
  auto totals = CaseTotals::work_out(src, nvid, drop_expert_removed, dialog);
  if (!totals) return totals.take_error();
  LORGIS_TRY(totals->write_rest(src));
  return src.go_top();
}

}  // namespace lorgis::import
