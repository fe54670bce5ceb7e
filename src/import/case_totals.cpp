/*
 * Computes the totals of appeals, cases and stays and writes them back to the records they came
 * from. case_totals reads the rows into memory with amounts in kopecks, lets PSUMZAK2 (kind 1
 * only) and then PSUMZAK fill optional result fields, and stores those that were filled. Both
 * passes sort indexes instead of rows and treat neighbours with equal keys as one group, so they
 * rely on case_order. For kind 1 the first pass skips place 6 and the second takes only place 6,
 * so they never set SUMZAK on the same row.
 */
#include "import/case_totals.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "import/record_view.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Returns a reference because order_key ties it: std::tie cannot bind a temporary, and the key
// must not outlive its row.
const std::string& third_key(const TotalsRow& r) { return r.hmp_dialysis ? r.guid3 : r.guid1; }

auto order_key(const TotalsRow& r) { return std::tie(r.id_gospit, r.id_sluch, r.guid2, third_key(r), r.guid1); }

bool discharged_in_2022h2(const TotalsRow& r) {
  return r.date_vipis >= xbase::Date::from_ymd(2022, 7, 1) && r.date_vipis <= xbase::Date::from_ymd(2022, 12, 31);
}

// Runs of equal `same` in the given order: body(first, last) per run.
template <class Same, class Body>
void each_run(const std::vector<std::size_t>& order, Same same, Body body) {
  // `last` is exclusive: keys A A B give body(0, 2) and body(2, 3). Equal keys that are not
  // neighbours form separate runs, so the order must bring them together first.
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

}  // namespace

// Returns positions in `rows`, not record numbers. The record number settles equal keys, so the
// kopeck shares fall on the same visits each time.
std::vector<std::size_t> case_order(const std::vector<TotalsRow>& rows) {
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (order_key(rows[a]) != order_key(rows[b])) return order_key(rows[a]) < order_key(rows[b]);
    return rows[a].recno < rows[b].recno;
  });
  return order;
}

void PSUMZAK2(std::vector<TotalsRow>& rows, bool has_tar1_t2) {
  std::vector<std::size_t> order;
  for (std::size_t i : case_order(rows)) {
    const TotalsRow& r = rows[i];
    if (r.place == 6 || r.disp_typ != 0) continue;
    // Compares the pair from the left: (0, -1) is dropped, while (1, -1) stays.
    if (std::tie(r.id_gospit, r.id_sluch) < std::tuple(0L, 0L)) continue;
    // Drops rows without any number whose GUID2 is empty or starts with a blank, which sorts
    // before "0"; they would otherwise be summed as one appeal.
    if (r.id_gospit == 0 && r.id_sluch == 0 && r.guid2 < "0") continue;
    order.push_back(i);
  }
  each_run(order, [&](std::size_t a, std::size_t b) { return rows[a].guid2 == rows[b].guid2; },
           [&](std::size_t b, std::size_t e) {
             std::int64_t total = 0, extra = 0;
             int extra_type = 0;
             std::vector<std::size_t> visits;
             for (std::size_t k = b; k < e; ++k) {
               const TotalsRow& r = rows[order[k]];
               total += r.sumv;
               extra += r.tar1_s;
               // When the types differ, the last nonzero one in key order is used for all visits.
               if (r.tar1_t != 0) extra_type = r.tar1_t;
               if (r.obr_vis == 2) visits.push_back(order[k]);
             }
             // Leaves the results unset, so write_rows keeps what the record already holds.
             if (total <= 0) return;
             for (std::size_t k = b; k < e; ++k) rows[order[k]].SUMZAK = total;
             split_over(visits, total, [&](std::size_t i, std::int64_t share) {
               rows[i].SUMV2 = share;
               // A row with DELETED 3 still takes its share into SUMV2, so the other visits'
               // shares do not grow; it just gets no SUMP2.
               if (rows[i].deleted != 3) rows[i].SUMP2 = share;
             });
             if (!has_tar1_t2 || extra <= 0) return;
             split_over(visits, extra, [&](std::size_t i, std::int64_t share) {
               rows[i].TAR1_T2 = extra_type;
               rows[i].TAR1_S2 = share;
             });
           });
}

void PSUMZAK(std::vector<TotalsRow>& rows, int nvid) {
  std::vector<std::size_t> order;
  for (std::size_t i : case_order(rows))
    if (nvid != 1 || rows[i].place == 6) order.push_back(i);
  // A case is a run of equal hospitalisation and case numbers; records of
  // case 0 stand alone. Records of hospitalisation 0 belong to no stay:
  // each is its own hospitalisation, like its own case.
  auto same_case = [&](std::size_t a, std::size_t b) {
    const TotalsRow &x = rows[a], &y = rows[b];
    if (x.id_gospit != y.id_gospit || x.id_sluch != y.id_sluch) return false;
    // For case 0 the third key decides: neighbours of one stay join only when it is equal.
    return x.id_sluch != 0 || third_key(x) == third_key(y);
  };
  auto same_stay = [&](std::size_t a, std::size_t b) {
    // A stay spans its cases: stay 5 with case 1 of 100 and case 2 of 50 gives SUMZAK 100 and 50,
    // and SUMGOSP 150 on all its rows.
    return rows[a].id_gospit == rows[b].id_gospit && (rows[a].id_gospit != 0 || same_case(a, b));
  };
  each_run(order, same_case, [&](std::size_t b, std::size_t e) {
    std::int64_t total = 0;
    std::string level = "   ";
    for (std::size_t k = b; k < e; ++k) {
      const TotalsRow& r = rows[order[k]];
      total += r.sumv;
      // The last row in key order with a tariff and DETAIL 0 gives the level; with none the level
      // stays three blanks.
      if (r.has_tarif && r.detail == 0 && !discharged_in_2022h2(r)) level = r.lvl;
    }
    for (std::size_t k = b; k < e; ++k) {
      TotalsRow& r = rows[order[k]];
      r.SUMZAK = total;
      // The reverse of the test above: rows that can give the level keep their own, the others
      // receive it. Rows discharged in the second half of 2022 neither give nor receive.
      if (!discharged_in_2022h2(r) && (!r.has_tarif || r.detail != 0)) r.LVL = level;
    }
  });
  each_run(order, same_stay, [&](std::size_t b, std::size_t e) {
    std::int64_t total = 0;
    for (std::size_t k = b; k < e; ++k) total += rows[order[k]].sumv;
    for (std::size_t k = b; k < e; ++k) rows[order[k]].SUMGOSP = total;
  });
}

namespace {

Result<std::vector<TotalsRow>> read_rows(storage::WorkArea& src, bool drop_expert_removed) {
  std::vector<TotalsRow> rows;
  auto last = src.last_rec();
  if (!last) return last.take_error();
  for (std::uint32_t n = 1; n <= *last; ++n) {
    LORGIS_TRY(src.go_to(n));
    // This is the table's own deletion mark; the DELETED field read below is a separate value, and
    // 5 in it excludes the row only on request.
    if (src.deleted()) continue;
    RecordView v(src);
    TotalsRow r;
    r.deleted = v.n("DELETED");
    if (drop_expert_removed && r.deleted == 5) continue;
    r.recno = n;
    r.id_gospit = static_cast<long>(v.num("ID_GOSPIT"));
    r.id_sluch = static_cast<long>(v.num("ID_SLUCH"));
    r.guid1 = v.raw("GUID1");
    r.guid2 = v.raw("GUID2");
    r.guid3 = v.raw("GUID3");
    r.detail = v.n("DETAIL");
    // Needs r.detail, so it has to follow that assignment.
    r.hmp_dialysis = v.n("HMP_ID") != 0 && r.detail == 3;
    r.place = v.n("PLACE");
    r.disp_typ = v.n("DISP_TYP");
    r.obr_vis = v.n("OBR_VIS");
    r.tar1_t = v.n("TAR1_T");
    r.has_tarif = !v.empty("TARIF");
    r.date_vipis = v.date("DATE_VIPIS");
    // Whole kopecks keep the sums and the split into shares free of rounding drift.
    r.sumv = xbase::to_kopecks(v.num("SUMV"));
    r.tar1_s = xbase::to_kopecks(v.num("TAR1_S"));
    r.lvl = v.raw("LVL");
    rows.push_back(std::move(r));
  }
  return rows;
}

Status write_rows(storage::WorkArea& src, const std::vector<TotalsRow>& rows) {
  using xbase::Value;
  for (const TotalsRow& r : rows) {
    LORGIS_TRY(src.go_to(r.recno));
    RecordView v(src);
    const std::pair<const char*, const std::optional<std::int64_t>*> amounts[] = {
        {"SUMZAK", &r.SUMZAK}, {"SUMGOSP", &r.SUMGOSP}, {"SUMV2", &r.SUMV2}, {"SUMP2", &r.SUMP2},
        {"TAR1_S2", &r.TAR1_S2}};
    // An unset amount leaves the field alone, whereas a computed 0 is written.
    for (auto [field, value] : amounts)
      if (*value) LORGIS_TRY(v.put(field, Value(xbase::from_kopecks(**value))));
    if (r.TAR1_T2) LORGIS_TRY(v.put("TAR1_T2", Value(*r.TAR1_T2)));
    if (r.LVL) LORGIS_TRY(v.put("LVL", Value(*r.LVL)));
    LORGIS_TRY(src.commit());
  }
  return ok_status();
}

}  // namespace

Status case_totals(storage::WorkArea& src, int nvid, bool drop_expert_removed, screen::UserDialog& dialog) {
  if (nvid != 1 && nvid != 2) return ok_status();
  // Order 0 is the plain record order, so the final go_top lands on the first record of the file
  // order and not of an index.
  LORGIS_TRY(src.set_order(0));
  auto rows = read_rows(src, drop_expert_removed);
  if (!rows) return rows.take_error();
  const long n = static_cast<long>(rows->size());
  if (nvid == 1) {
    dialog.progress_start("Вычисление SumZak в обращениях"_cp, n);
    PSUMZAK2(*rows, src.table().field_slot("TAR1_T2") >= 0);
    dialog.progress_end();
  }
  dialog.progress_start("Вычисление SumZak в госпитализациях"_cp, n);
  PSUMZAK(*rows, nvid);
  // The status is held back so that the progress display is closed before a write error is
  // returned.
  Status st = write_rows(src, *rows);
  dialog.progress_end();
  LORGIS_TRY(st);
  return src.go_top();
}

}  // namespace lorgis::import
