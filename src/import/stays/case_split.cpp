// PKSG_SLUCH and PSLUCH_BED: the beds of a stay divided into payable cases, the
// paying bed of each, and the case fields written back.
#include "import/stays/case_split.h"

#include <algorithm>
#include <map>

#include "app/lookup_guard.h"
#include "app/packed_text.h"
#include "app/reference_lookups.h"
#include "import/checks/care/diagnosis_checks.h"
#include "import/stays/stay_history.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using xbase::Date;
using xbase::Value;

// The stays from 01.10.2024 order beds by their cost, earlier ones by the
// group's cost coefficient.
const Date kCostFrom = Date::from_ymd(2024, 10, 1);

// The newest date is tested first, so each test needs only a lower bound: 15.06.2023 fails the
// first and gives 11. Zero makes PKSG_SLUCH leave the stay as it is.
int stay_model(Date d) {
  if (d >= Date::from_ymd(2024, 1, 1)) return 12;
  if (d >= Date::from_ymd(2023, 1, 1)) return 11;
  if (d >= Date::from_ymd(2022, 1, 1)) return 10;
  return 0;
}

// Both ends belong to the range. The comparison is by text, which follows the numbers only while
// the codes have the same prefix and digit count, as "st36.013" to "st36.015" do.
bool in_range(std::string_view num, std::string_view from, std::string_view to) { return num >= from && num <= to; }

// A number compared as the text of its value rounded to `dec` decimals
// would be: by the rounded value (text would mis-sort from 1e8 on).
double rounded(double v, int dec) { return xbase::fround(v, dec); }

// Null when the record is not among the beds of the stay; callers test for it before reading the
// bed.
const StayBed* stay_bed(const ImportContext& ctx, std::uint32_t recno) {
  const StayBeds& s = ctx.file.stay;
  const std::size_t p = s.position(recno);
  return p == s.beds.size() ? nullptr : &s.beds[p];
}

// Leaves the record view on recno, and write_cases counts on that when it adds BED_PATHOL right
// after. The first failed write ends the loop, with the earlier fields already put.
Status put_on(CheckArgs& a, std::uint32_t recno, std::initializer_list<std::pair<FieldKey, Value>> values) {
  LORGIS_TRY(a.rec.area().go_to(recno));
  for (const auto& [f, v] : values) LORGIS_TRY(a.rec.put(f, v));
  return ok_status();
}

// The result and interruption reason of the last bed with a result among
// the given rows.
std::pair<int, int> last_result(const std::vector<KsgBedRow>& rows, const std::vector<std::size_t>& beds) {
  // Each later bed with a result overwrites the pair, so the reason comes from the same bed as the
  // result, even when it is zero. Without any result both stay 0.
  std::pair<int, int> r{0, 0};
  for (std::size_t i : beds)
    if (rows[i].rslt != 0) r = {rows[i].rslt, rows[i].cod_prer};
  return r;
}

double bed_days(const std::vector<KsgBedRow>& rows, const std::vector<std::size_t>& beds) {
  double d = 0;
  for (std::size_t i : beds) d += rows[i].bed_stat;
  return d;
}

// Orders the beds ascending: by cost (stays from 01.10.2024, the cost
// stored in the row) or by KZ, then by bed number; the last one pays.
void rank(const std::vector<KsgBedRow>& rows, std::vector<std::size_t>& beds, bool by_cost) {
  // Values are rounded before they are compared, so a difference too small to show does not choose
  // the payer: 1000.001 and 1000.004 are equal, and the higher bed number goes last and pays.
  std::stable_sort(beds.begin(), beds.end(), [&](std::size_t x, std::size_t y) {
    const double vx = by_cost ? rounded(rows[x].cost, 2) : rounded(rows[x].kz, 3);
    const double vy = by_cost ? rounded(rows[y].cost, 2) : rounded(rows[y].kz, 3);
    if (vx != vy) return vx < vy;
    return rows[x].bed_no < rows[y].bed_no;
  });
}

// Fills the cost that rank reads, so it has to run before rank when costs decide. All beds are
// priced with the same result, reason and total of bed days, those of the whole set, and differ
// only by their own group and record. FSUMKSG moves the record view; PKSG_SLUCH restores it at its
// end.
Status cost_rows(CheckArgs& a, std::vector<KsgBedRow>& rows, const std::vector<std::size_t>& beds, Date d, int mode,
                 int stac_id, int kind) {
  const auto [rslt, prer] = last_result(rows, beds);
  const double days = bed_days(rows, beds);
  for (std::size_t i : beds) {
    // The payment kind asked about is the one write_cases gives the payer: 2 for an ordinary case,
    // 1 for the others.
    auto c = FSUMKSG(a, rows[i], d, mode, rslt, prer, stac_id, days, kind == 0 ? 2 : 1);
    if (!c) return c.take_error();
    rows[i].cost = *c;
  }
  return ok_status();
}

// The codes run parallel to the rows. The pathology days are summed even when no split follows, so
// pathology_split has to be tested before they are used.
struct Split {
  std::vector<int> code;  // bed-group code per row
  double pathology_days = 0;
  bool pathology_split = false;
};

// The bed-group codes (AGRPBED) of rehabilitation, intensive-care and
// additional-payment beds, and of pregnancy pathology before a childbirth
// when it lasted long enough to be a case of its own.
Split bed_codes(CheckArgs& a, const std::vector<KsgBedRow>& rows, int model) {
  // The tests form a chain and the first that fits gives the code; a bed that fits none keeps 0
  // and is later tried as an oncological pair.
  Split s;
  s.code.assign(rows.size(), 0);
  bool flagged = false;
  std::vector<std::size_t> pathology, birth;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const KsgBedRow& r = rows[i];
    const StayBed* b = stay_bed(a.ctx, r.recno);
    bool rehab = false;
    // Only rows before this one are searched, so the result depends on the order of the rows and
    // the first bed is never code 1. The diagnoses are compared by three characters: I63.3 follows
    // I63.9.
    if (has_tag(r.tags, "{REABIL=1}"))
      for (std::size_t j = 0; j < i && !rehab; ++j)
        rehab = !has_tag(rows[j].tags, "{REABIL=1}") && rows[j].cod_mkb.substr(0, 3) == r.cod_mkb.substr(0, 3);
    if (rehab) {
      s.code[i] = 1;
    } else if (b && b->place == 14 && has_tag(r.ksg_tags, "{REAN2=1")) {
      s.code[i] = 10;
    } else if (bed_dop_main(a.ctx, r.recno) != 0) {
      // The immunisation groups depend on the model: st36.025 gives 11 under model 11 or 12, but
      // 13 under model 10, where only st36.016 counts.
      const bool immun = (model >= 11 && (r.ksg_num2 == "st36.025" || r.ksg_num2 == "st36.026")) ||
                         (model == 10 && r.ksg_num2 == "st36.016");
      s.code[i] = immun ? 11 : in_range(r.ksg_num2, "st36.013", "st36.015") ? 12 : 13;
    } else if (b && b->purpose.rfind("К "_cp, 0) == 0) {
      if (r.ksg == 2 && has_tag(r.tags, "{PATHOLOGY=2}")) {
        s.pathology_days += r.bed_stat;
        pathology.push_back(i);
        // One bed with any of these diagnoses lowers the limit for the whole stay from more than 5
        // days to 2 days.
        for (const char* dx : {"O14.1", "O34.2", "O36.3", "O36.4", "O42.2"})
          if (xbase::rtrim(r.cod_mkb) == dx) flagged = true;
      } else if ((r.ksg == 4 || r.ksg == 5) && has_tag(r.tags, "{BEREM=1")) {
        birth.push_back(i);
      }
    }
  }
  // A single childbirth bed numbered after the first pathology row is enough.
  const bool birth_after =
      !pathology.empty() && std::any_of(birth.begin(), birth.end(), [&](std::size_t i) {
        return rows[i].bed_no > rows[pathology.front()].bed_no;
      });
  // The days of all pathology beds count together. Six days split without a listed diagnosis, five
  // need one, and one day does not split at all.
  if (s.pathology_days > 0 && birth_after && (s.pathology_days > 5 || (s.pathology_days >= 2 && flagged))) {
    s.pathology_split = true;
    // Both sets change code together. Without the split they keep 0 and are divided with the
    // ordinary beds.
    for (std::size_t i : pathology) s.code[i] = 2;
    for (std::size_t i : birth) s.code[i] = 3;
  }
  return s;
}

// The groups of a "_"-joined list.
bool group_listed(std::string_view list, int ksg) {
  // Blank items are skipped, because they would read as group 0.
  for (const std::string& g : app::split_exact(list, "_"))
    if (!xbase::alltrim(g).empty() && static_cast<int>(xbase::val(xbase::alltrim(g)).value) == ksg) return true;
  return false;
}

std::vector<std::string> service_codes(const StayBed* b) {
  std::vector<std::string> out;
  if (!b) return out;
  for (const app::ServItem& s : app::FSTR2MAS4(b->medus_id)) out.push_back(s.code);
  return out;
}

// A part of a KSG_STP key: cut or filled with blanks to its width.
std::string key_part(std::string_view s, std::size_t n) {
  // KSG_STP is searched by one joined key, so each part must fill its width exactly or the parts
  // after it shift.
  std::string out(s.substr(0, n));
  out.resize(n, ' ');
  return out;
}

// Two consecutive beds of one staged treatment: a row of KSG_STP for the
// three-character diagnosis and some service of each bed lists both groups.
bool staged_treatment(CheckArgs& a, const KsgBedRow& first, const KsgBedRow& second, Date d) {
  const StayBed* b1 = stay_bed(a.ctx, first.recno);
  const StayBed* b2 = stay_bed(a.ctx, second.recno);
  const std::vector<std::string> s1 = service_codes(b1), s2 = service_codes(b2);
  // This also covers a bed that was not found, whose list is empty, so b1 can be read below.
  if (s1.empty() || s2.empty()) return false;
  const int usl_ok = app::ksg_usl_ok(b1->purpose, d);
  // The full key is 1 + 7 + 16 + 16 = 40 characters. The diagnosis is the first bed's alone;
  // staged_treatment does not compare the second's.
  const std::string head = xbase::str(usl_ok, 1, 0) + key_part(first.cod_mkb.substr(0, 3), 7);
  for (const std::string& m1 : s1)
    for (const std::string& m2 : s2) {
      RowRef row = a.ref.KSG_STP.find(head + key_part(m1, 16) + key_part(m2, 16), d);
      if (row && group_listed(row.raw("KSG_ID1"), first.ksg) && group_listed(row.raw("KSG_ID2"), second.ksg))
        return true;
    }
  return false;
}

// Consecutive ordinary beds, both oncological with one diagnosis
// id, that form a pair of codes 5 and 5, 6 and 7, or 7 and 8.
void oncological_pairs(CheckArgs& a, const std::vector<KsgBedRow>& rows, Split& s, Date d) {
  // Only beds still at code 0 are taken, so bed_codes must have run; a bed it has marked does not
  // join a pair.
  std::vector<std::size_t> ordinary;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (s.code[i] == 0) ordinary.push_back(i);
  std::stable_sort(ordinary.begin(), ordinary.end(),
                   [&](std::size_t x, std::size_t y) { return rows[x].bed_no < rows[y].bed_no; });
  for (std::size_t k = 0; k + 1 < ordinary.size(); ++k) {
    const std::size_t i = ordinary[k], j = ordinary[k + 1];
    const KsgBedRow &x = rows[i], &y = rows[j];
    // Neighbours in this list need not be neighbours in the stay: if bed 2 has a code already,
    // beds 1 and 3 meet here and the number test rejects them.
    if (y.bed_no != x.bed_no + 1 || !FDS_ONKO(x.cod_mkb) || !FDS_ONKO(y.cod_mkb) || x.idc != y.idc) continue;
    std::pair<int, int> codes{0, 0};
    // The staged treatment is tried first and wins over the tags. The port pairs follow, and a
    // port bed already taken as 7 after a 6 is not tried with the drug bed behind it.
    if (staged_treatment(a, x, y, d))
      codes = {5, 5};
    else if (has_tag(x.ksg_tags, "{HIR_PORT=1}") && has_tag(y.ksg_tags, "{PORT=1}"))
      codes = {6, 7};
    else if (has_tag(x.ksg_tags, "{PORT=1}") && has_tag(y.ksg_tags, "{PORT_DRUG=1}"))
      codes = {7, 8};
    if (codes.first == 0) continue;
    s.code[i] = codes.first;
    s.code[j] = codes.second;
    ++k;  // the pair's second bed starts no pair
  }
}

// The paying bed of each case and the case fields.
Status write_cases(CheckArgs& a, std::vector<KsgBedRow>& rows, std::vector<SplitCase>& cases, const Split& split,
                   Date d, int stac_id) {
  // The date of the stay's end chooses the measure, here and in PSLUCH_BED, so both rank by the
  // same one.
  const bool by_cost = d >= kCostFrom;
  for (std::size_t n = 0; n < cases.size(); ++n) {
    SplitCase& c = cases[n];
    // A single bed pays whatever its rank, so it is neither priced nor sorted.
    if (c.beds.size() > 1) {
      if (by_cost) LORGIS_TRY(cost_rows(a, rows, c.beds, d, 4, stac_id, c.kind));
      rank(rows, c.beds, by_cost);
    }
    // rank has put the paying bed last in c.beds, and second_kind finds the payer by the same
    // place. Nothing may reorder the beds of a case after this.
    const KsgBedRow& payer = rows[c.beds.back()];
    // The case number is the place in `cases` plus one, so the order in which PKSG_SLUCH adds the
    // cases sets the numbers written.
    const int id = static_cast<int>(n) + 1;
    for (std::size_t i : c.beds) {
      const bool pays = i == c.beds.back();
      rows[i].id_sluch = id;
      rows[i].ksg_oplat = pays ? (c.kind == 0 ? 2 : 1) : 0;
      LORGIS_TRY(put_on(a, rows[i].recno,
                        {{"KPG_SLUCH"_f, Value(payer.kpg)},
                         {"KSG_SLUCH"_f, Value(payer.ksg)},
                         {"ID_SLUCH"_f, Value(id)},
                         {"KSG_OPLAT"_f, Value(rows[i].ksg_oplat)}}));
      // The record view still stands on the paying bed after put_on. The month is compared as
      // text, which works because it is year then month.
      if (pays && c.kind == 3 && split.pathology_split && a.ctx.run.CYEARMONTH < "202304")
        LORGIS_TRY(a.rec.put("BED_PATHOL"_f, Value(split.pathology_days)));
    }
  }
  return ok_status();
}

// A case that shares its bed with another case's kind pays with 1.
Status second_kind(CheckArgs& a, std::vector<KsgBedRow>& rows, const std::vector<SplitCase>& cases,
                   const std::vector<int>& code) {
  auto case_of = [&](std::size_t bed) -> const SplitCase* {
    for (const SplitCase& c : cases)
      if (std::find(c.beds.begin(), c.beds.end(), bed) != c.beds.end()) return &c;
    return nullptr;
  };
  // Lowers the payer of the case that holds the bed, which may be a different bed from the one
  // found. A payer no longer at 2 is left alone, so a case is lowered once at most.
  auto lower = [&](std::size_t bed) -> Status {
    const SplitCase* c = case_of(bed);
    if (!c) return ok_status();
    KsgBedRow& payer = rows[c->beds.back()];
    if (payer.ksg_oplat != 2) return ok_status();
    payer.ksg_oplat = 1;
    return put_on(a, payer.recno, {{"KSG_OPLAT"_f, Value(1)}});
  };
  std::vector<std::size_t> ordinary;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (code[i] == 0) ordinary.push_back(i);
  std::sort(ordinary.begin(), ordinary.end(), [&](std::size_t x, std::size_t y) { return rows[x].bed_no < rows[y].bed_no; });
  auto first_ordinary = [&](auto pred) -> std::optional<std::size_t> {
    for (std::size_t i : ordinary)
      if (pred(i)) return i;
    return std::nullopt;
  };
  auto pays_two = [&](std::size_t i) {
    const SplitCase* c = case_of(i);
    return c && rows[c->beds.back()].ksg_oplat == 2;
  };
  // Only the first case of kind 10 and the first of kind 11 are tried; the mark is set even when
  // no bed is found for them.
  bool kind10 = false, kind11 = false;
  for (const SplitCase& c : cases) {
    const KsgBedRow& payer = rows[c.beds.back()];
    std::optional<std::size_t> bed;
    if (c.kind == 1) {
      // pays_two reads the rows as already lowered, so a second rehabilitation case with the same
      // diagnosis id passes over a case lowered before and takes the next one.
      bed = first_ordinary([&](std::size_t i) { return rows[i].idc == payer.idc && pays_two(i); });
    } else if (c.kind == 10 && !kind10) {
      kind10 = true;
      bed = first_ordinary([&](std::size_t i) {
        return xbase::alltrim(rows[i].cod_mkb) == xbase::alltrim(payer.cod_mkb) && pays_two(i);
      });
    } else if (c.kind == 11 && !kind11) {
      kind11 = true;
      bed = first_ordinary([&](std::size_t i) { return rows[i].bed_no == payer.bed_no + 1; });
    } else if (c.kind == 12 || c.kind == 13) {
      // The nearest ordinary bed with a higher number counts only if it is the main bed that
      // bed_dop_main names for the payer. Otherwise nothing is lowered, and no further bed is
      // tried.
      bed = first_ordinary([&](std::size_t i) { return rows[i].bed_no > payer.bed_no; });
      if (bed && bed_dop_main(a.ctx, payer.recno) != rows[*bed].recno) bed.reset();
    }
    if (bed) LORGIS_TRY(lower(*bed));
  }
  return ok_status();
}

// The dialysis services take the case of the bed they belong to.
Status dialysis_cases(CheckArgs& a, const std::vector<KsgBedRow>& rows) {
  for (DialysisRow& d : a.ctx.file.stay.dialysis) {
    const KsgBedRow* bed = nullptr;
    for (const KsgBedRow& r : rows)
      if (r.guid1 == d.case_guid) bed = &r;
    if (!bed) continue;
    const KsgBedRow* payer = bed;
    // A bed that does not pay takes the groups and specialty from the payer of its case. This
    // reads id_sluch and ksg_oplat from the rows, so they must be set first; a payer lowered to 1
    // is still found.
    if (bed->ksg_oplat == 0)
      for (const KsgBedRow& r : rows)
        if (r.id_sluch == bed->id_sluch && r.ksg_oplat != 0) payer = &r;
    const int specialty_code = payer->cod_spec;
    if (specialty_code != 0)
      LORGIS_TRY(put_on(a, bed->recno, {{"SPEC1_T"_f, Value(1)}, {"SPEC1_V"_f, Value(specialty_code)}}));
    LORGIS_TRY(put_on(a, d.recno,
                      {{"ID_SLUCH"_f, Value(bed->id_sluch)},
                       {"KPG_SLUCH"_f, Value(payer->kpg)},
                       {"KSG_SLUCH"_f, Value(payer->ksg)},
                       {"SPEC1_T"_f, Value(1)},
                       {"SPEC1_V"_f, Value(specialty_code)}}));
    d.id_sluch = bed->id_sluch;
  }
  return ok_status();
}

}  // namespace

Status PSLUCH_BED(CheckArgs& a, std::vector<SplitCase>& cases, std::vector<KsgBedRow>& rows,
                  const std::vector<std::size_t>& beds, int kind, Date stay_end, int stac_id) {
  if (beds.empty()) return ok_status();
  // One group, one specialty or one diagnosis id among the beds: compared
  // with the first bed's, without a set of each made per stay.
  bool one_group = true, one_spec = true, one_idc = true;
  const KsgBedRow& first = rows[beds.front()];
  for (std::size_t i : beds) {
    one_group = one_group && rows[i].ksg == first.ksg;
    one_spec = one_spec && rows[i].cod_spec == first.cod_spec;
    one_idc = one_idc && rows[i].idc == first.idc;
  }
  // One shared feature is enough: beds of groups 10, 20 and 30 with the same specialty make one
  // case.
  if (one_group || one_spec || one_idc) {
    cases.push_back({beds, kind});
    return ok_status();
  }
  // A bed pointing at another bed (GUID3) shares its diagnosis id.
  std::map<std::size_t, int> idc;
  // The link takes the diagnosis id stored in the other bed's row, not one changed in this loop,
  // so a chain of links is followed for one step only.
  for (std::size_t i : beds) {
    idc[i] = rows[i].idc;
    for (std::size_t j : beds)
      if (j != i && !xbase::alltrim(rows[i].guid3).empty() && rows[i].guid3 == rows[j].guid1) idc[i] = rows[j].idc;
  }
  // Beds of each diagnosis id, ordered; the dearest bed's group decides.
  std::map<int, std::vector<std::size_t>> by_idc;
  std::vector<int> idc_order;
  std::vector<std::size_t> sorted = beds;
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t x, std::size_t y) { return idc[x] < idc[y]; });
  for (std::size_t i : sorted) {
    if (!by_idc.count(idc[i])) idc_order.push_back(idc[i]);
    by_idc[idc[i]].push_back(i);
  }
  const bool by_cost = stay_end >= kCostFrom;
  std::vector<std::pair<int, std::vector<std::size_t>>> merged;  // {deciding group, beds}
  for (int id : idc_order) {
    std::vector<std::size_t>& g = by_idc[id];
    // Only sets of two or more need a cost; a lone bed gets 0 so that no cost from elsewhere stays
    // in its row.
    if (by_cost) {
      if (g.size() > 1) LORGIS_TRY(cost_rows(a, rows, g, stay_end, 3, stac_id, kind));
      else rows[g.front()].cost = 0;
    }
    rank(rows, g, by_cost);
    const int deciding = rows[g.back()].ksg;
    // Diagnosis ids whose dearest beds share a group become one case. If id 1 has groups 10 and 20
    // with 20 dearest, and id 2 has group 20, all three beds go together. The joined list is no
    // longer in order, so write_cases ranks it again.
    auto it = std::find_if(merged.begin(), merged.end(), [&](const auto& m) { return m.first == deciding; });
    if (it == merged.end())
      merged.push_back({deciding, g});
    else
      it->second.insert(it->second.end(), g.begin(), g.end());
  }
  for (auto& m : merged) cases.push_back({std::move(m.second), kind});
  return ok_status();
}

// The steps depend on each other: the codes choose the cases, write_cases sets the numbers and
// payers in the rows, and second_kind and dialysis_cases read them from there.
Status PKSG_SLUCH(CheckArgs& a, std::vector<KsgBedRow>& rows, Date stay_end, int stac_id) {
  const int model = stay_model(stay_end);
  if (model == 0 || rows.empty()) return ok_status();
  app::PositionGuard back(a.rec.area());
  if (rows.size() == 1) {
    KsgBedRow& r = rows.front();
    const bool extra_immun = a.ctx.run.CYEARMONTH >= "202403" && bed_dop_main(a.ctx, r.recno) != 0 &&
                             (r.ksg_num2 == "st36.025" || r.ksg_num2 == "st36.026");
    LORGIS_TRY(put_on(a, r.recno,
                      {{"KSG_SLUCH"_f, Value(r.ksg)}, {"KPG_SLUCH"_f, Value(r.kpg)}, {"ID_SLUCH"_f, Value(1)},
                       {"KSG_OPLAT"_f, Value(extra_immun ? 1 : 2)}}));
    r.id_sluch = 1;
    r.ksg_oplat = 1;
    return dialysis_cases(a, rows);
  }
  Split split = bed_codes(a, rows, model);
  oncological_pairs(a, rows, split, stay_end);
  // Stored after the pairs are found, so that AGRPBED holds the final codes.
  for (std::size_t i = 0; i < rows.size(); ++i) a.ctx.file.AGRPBED.emplace_back(rows[i].recno, split.code[i]);
  std::vector<SplitCase> cases;
  auto all_of_code = [&](int code) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (split.code[i] == code) out.push_back(i);
    return out;
  };
  // All pathology beds make one case and all childbirth beds another. The kinds below give each
  // bed a case of its own, so a pair coded 5 and 5 becomes two cases.
  for (int kind : {2, 3})
    if (auto beds = all_of_code(kind); !beds.empty()) cases.push_back({beds, kind});
  for (int kind : {5, 6, 7, 8, 10, 11, 12, 13})
    for (std::size_t i : all_of_code(kind)) cases.push_back({{i}, kind});
  LORGIS_TRY(PSLUCH_BED(a, cases, rows, all_of_code(0), 0, stay_end, stac_id));
  LORGIS_TRY(PSLUCH_BED(a, cases, rows, all_of_code(1), 1, stay_end, stac_id));
  LORGIS_TRY(write_cases(a, rows, cases, split, stay_end, stac_id));
  // Needs the payment kinds that write_cases has put in the rows: it only turns a 2 into a 1.
  LORGIS_TRY(second_kind(a, rows, cases, split.code));
  return dialysis_cases(a, rows);
}

}  // namespace lorgis::import
