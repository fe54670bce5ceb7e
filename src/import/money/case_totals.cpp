// Case totals after the sums pass: appeal totals of polyclinic files
// (PSUMZAK2), case and hospitalisation totals of hospital files (PSUMZAK).
#include "import/money/case_totals.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <numeric>
#include <string_view>
#include <tuple>
#include <vector>

#include "import/kit/record_view.h"
#include "import/kit/text_block.h"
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

 private:
  Vector& rows_;
};

// The rows of a working copy: the numbers of each record in one small
// struct, its texts (GUID1, GUID2, GUID3 of a high-tech dialysis service,
// LVL) side by side in one block.
class PackedRows : public TotalsAccess<PackedRows> {
 public:
  struct Row {
    long id_gospit = 0, id_sluch = 0;
    std::int64_t sumv = 0, tar1_s = 0;
    std::int64_t amounts[kAmountFields.size()] = {};  // in the order of kAmountFields
    std::string_view LVL;
    TextSpan<4> texts;  // GUID1, GUID2, GUID3, LVL
    std::uint32_t recno = 0;
    int place = 0, disp_typ = 0, deleted = 0, obr_vis = 0, detail = 0, tar1_t = 0, tar1_t2 = 0;
    xbase::Date date_vipis;
    std::uint8_t set = 0;  // which totals were written (Total)
    bool hmp_dialysis = false, has_tarif = false;
  };

  void reserve(std::size_t rows) { rows_.reserve(rows); }
  void add(Row row, std::string_view guid1, std::string_view guid2, std::string_view guid3, std::string_view lvl) {
    // The texts of the first row tell how much the others will take.
    if (rows_.size() == 1) bytes_.reserve(bytes_.bytes() * rows_.capacity());
    row.texts = bytes_.add(std::array{guid1, guid2, guid3, lvl});
    rows_.push_back(row);
  }
  std::size_t size() const { return rows_.size(); }
  const Row& row(std::size_t i) const { return rows_[i]; }
  std::string_view text(std::size_t i, int k) const { return bytes_.get(rows_[i].texts, static_cast<std::size_t>(k)); }
  void store(std::size_t i, Total t, std::int64_t v) {
    Row& r = rows_[i];
    r.set |= t;
    if (t == kTar1T2)
      r.tar1_t2 = static_cast<int>(v);
    else
      r.amounts[amount_slot(t)] = v;
  }
  void store_lvl(std::size_t i, std::string_view v) {
    rows_[i].LVL = v;
    rows_[i].set |= kLvl;
  }

 private:
  std::vector<Row> rows_;
  TextBlock bytes_;
};

template <class Rows>
auto order_key(const Rows& rows, std::size_t i) {
  return std::make_tuple(rows.id_gospit(i), rows.id_sluch(i), rows.guid2(i), rows.third(i), rows.guid1(i));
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

// Row indexes in 32 bits: a table holds fewer than 2^32 records.
template <class Rows>
std::vector<std::uint32_t> order_of(const Rows& rows) {
  std::vector<std::uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const auto ka = order_key(rows, a), kb = order_key(rows, b);
    if (ka != kb) return ka < kb;
    return rows.recno(a) < rows.recno(b);
  });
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
  each_run(order, [&](std::size_t a, std::size_t b) { return rows.guid2(a) == rows.guid2(b); },
           [&](std::size_t b, std::size_t e) {
             std::int64_t total = 0, extra = 0;
             int extra_type = 0;
             std::vector<std::size_t> visits;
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

template <class Rows>
void stay_totals(Rows& rows, int nvid) {
  std::vector<std::uint32_t> order = order_of(rows);
  if (nvid == 1) std::erase_if(order, [&](std::size_t i) { return rows.place(i) != 6; });
  // A case is a run of equal hospitalisation and case numbers; records of
  // case 0 stand alone. Records of hospitalisation 0 belong to no stay:
  // each is its own hospitalisation, like its own case.
  auto same_case = [&](std::size_t a, std::size_t b) {
    if (rows.id_gospit(a) != rows.id_gospit(b) || rows.id_sluch(a) != rows.id_sluch(b)) return false;
    return rows.id_sluch(a) != 0 || rows.third(a) == rows.third(b);
  };
  auto same_stay = [&](std::size_t a, std::size_t b) {
    return rows.id_gospit(a) == rows.id_gospit(b) && (rows.id_gospit(a) != 0 || same_case(a, b));
  };
  each_run(order, same_case, [&](std::size_t b, std::size_t e) {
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
    }
  });
  each_run(order, same_stay, [&](std::size_t b, std::size_t e) {
    std::int64_t total = 0;
    for (std::size_t k = b; k < e; ++k) total += rows.sumv(order[k]);
    for (std::size_t k = b; k < e; ++k) rows.set_sumgosp(order[k], total);
  });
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
  stay_totals(view, nvid);
}

namespace {

// The rows of the records the totals see, in record order.
Status read_rows(storage::WorkArea& src, bool drop_expert_removed, PackedRows& rows) {
  auto last = src.last_rec();
  if (!last) return last.take_error();
  rows.reserve(*last);
  RecordView v(src);
  for (std::uint32_t n = 1; n <= *last; ++n) {
    LORGIS_TRY(src.go_to(n));
    if (src.deleted()) continue;
    PackedRows::Row r;
    r.deleted = v.n("DELETED");
    if (drop_expert_removed && r.deleted == 5) continue;
    r.recno = n;
    r.id_gospit = static_cast<long>(v.num("ID_GOSPIT"));
    r.id_sluch = static_cast<long>(v.num("ID_SLUCH"));
    r.detail = v.n("DETAIL");
    r.hmp_dialysis = v.n("HMP_ID") != 0 && r.detail == 3;
    r.place = v.n("PLACE");
    r.disp_typ = v.n("DISP_TYP");
    r.obr_vis = v.n("OBR_VIS");
    r.tar1_t = v.n("TAR1_T");
    r.has_tarif = !v.empty("TARIF");
    r.date_vipis = v.date("DATE_VIPIS");
    r.sumv = xbase::to_kopecks(v.num("SUMV"));
    r.tar1_s = xbase::to_kopecks(v.num("TAR1_S"));
    // GUID3 orders only the high-tech dialysis services.
    rows.add(r, v.raw("GUID1"), v.raw("GUID2"), r.hmp_dialysis ? v.raw("GUID3") : std::string(), v.raw("LVL"));
  }
  return ok_status();
}

Status write_rows(storage::WorkArea& src, const PackedRows& rows) {
  using xbase::Value;
  RecordView v(src);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PackedRows::Row& r = rows.row(i);
    if (r.set == 0) continue;
    LORGIS_TRY(src.go_to(r.recno));
    for (std::size_t k = 0; k < kAmountFields.size(); ++k)
      if (r.set & (1u << k)) LORGIS_TRY(v.put(kAmountFields[k], Value(xbase::from_kopecks(r.amounts[k]))));
    if (r.set & kTar1T2) LORGIS_TRY(v.put("TAR1_T2", Value(r.tar1_t2)));
    if (r.set & kLvl) LORGIS_TRY(v.put("LVL", Value(std::string(r.LVL))));
    LORGIS_TRY(src.commit());
  }
  return ok_status();
}

}  // namespace

Status case_totals(storage::WorkArea& src, int nvid, bool drop_expert_removed, screen::UserDialog& dialog) {
  if (nvid != 1 && nvid != 2) return ok_status();
  LORGIS_TRY(src.set_order(0));
  PackedRows rows;
  LORGIS_TRY(read_rows(src, drop_expert_removed, rows));
  const long n = static_cast<long>(rows.size());
  if (nvid == 1) {
    dialog.progress_start("Вычисление SumZak в обращениях"_cp, n);
    appeal_totals(rows, src.table().field_slot("TAR1_T2") >= 0);
    dialog.progress_end();
  }
  dialog.progress_start("Вычисление SumZak в госпитализациях"_cp, n);
  stay_totals(rows, nvid);
  Status st = write_rows(src, rows);
  dialog.progress_end();
  LORGIS_TRY(st);
  return src.go_top();
}

}  // namespace lorgis::import
