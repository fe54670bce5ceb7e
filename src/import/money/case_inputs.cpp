// The inputs of the payment coefficients: diagnoses, services, bed days and
// criteria of a billing-group case (FCOD_MKB12) or of one record (FCODMKB12).
#include "import/money/case_inputs.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "app/lookup_guard.h"
#include "import/stays/stay_history.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

// Turns the records of a case, or a single record, into the CaseInputs that the coefficient rules
// read. For a case, case_records picks and orders the record numbers, then FCOD_MKB12 moves the
// work area's cursor to each one and gathers what record_lists returns; FCODMKB12 does the same
// for one record. Both note the current record number before moving, because record_lists compares
// the cursor with it to decide whether a record must be normalised first. Methods that move the
// cursor hold a PositionGuard, since callers go on reading a.rec.
std::vector<app::ServItem> expand_quantities(const std::vector<app::ServItem>& items) {
  std::vector<app::ServItem> out;
  for (const app::ServItem& s : items) {
    out.push_back(s);
    // The original item stays with its stated quantity and counts as one. Quantity "3" gives that
    // item plus two of "1"; "2.5" gives one extra, as the fraction is cut; "1", or less, gives
    // none.
    const double q = xbase::val(s.quantity).value;
    // A crafted quantity must not blow the list up: a case holds at most
    // a few hundred services.
    const int extra = q > 1 ? static_cast<int>(std::min(q, 1000.0)) - 1 : 0;
    for (int i = 0; i < extra; ++i) out.push_back({s.code, "1"});
  }
  return out;
}

// With no hospitalisation number the current record is returned alone and id_sluch is not
// consulted. Otherwise the stay's beds are filtered by the fields as they stand in the table now.
Result<std::vector<std::uint32_t>> case_records(CheckArgs& a, int id_sluch) {
  const std::uint32_t cur = a.rec.recno();
  const int gospit = a.rec.n("ID_GOSPIT"_f);
  if (gospit == 0) return std::vector<std::uint32_t>{cur};
  auto stay = stay_beds(a, cur);
  if (!stay) return stay.take_error();
  // The case order: GUID2, then GUID1.
  std::vector<std::tuple<std::string, std::string, std::uint32_t>> found;
  app::PositionGuard back(a.rec.area());
  for (const StayBed& b : (*stay)->beds) {
    if (b.service) continue;
    LORGIS_TRY(a.rec.area().go_to(b.recno));
    if (a.rec.n("ID_GOSPIT"_f) != gospit || a.rec.n("ID_SLUCH"_f) != id_sluch || a.rec.n("DETAIL"_f) == 3) continue;
    found.emplace_back(a.rec.raw("GUID2"_f), a.rec.raw("GUID1"_f), b.recno);
  }
  // The record number is the last part of the tuple, so records with equal GUIDs come out in
  // record order.
  std::stable_sort(found.begin(), found.end());
  std::vector<std::uint32_t> out;
  for (const auto& f : found) out.push_back(std::get<2>(f));
  return out;
}

Result<RecordLists> record_lists(CheckArgs& a, std::uint32_t current, bool services, bool criteria) {
  RecordLists out;
  const std::uint32_t recno = a.rec.recno();
  if (recno > current) {
    app::RecordCorrection c = record_correction(a);
    if (services) {
      auto s = app::FSTR2MAS3(c, a.rec.raw("MEDUS_ID"_f), static_cast<int>(recno));
      if (!s) return s.take_error();
      out.services = std::move(*s);
    }
    if (criteria) {
      auto k = app::FSTR2MAS(c, "CRIT_EX", 0, static_cast<int>(recno));
      if (!k) return k.take_error();
      out.criteria = std::move(*k);
    }
    return out;
  }
  // The current record and those before it are read as stored, with no correction.
  if (services) out.services = app::FSTR2MAS4(a.rec.raw_view("MEDUS_ID"_f), 1);
  if (criteria) out.criteria = app::FSTR2MAS2(a.rec.raw_view("CRIT_EX"_f));
  return out;
}

namespace {

// Each code keeps the name of its field, because condition rows of kind 6 are tied to a field.
void add_diagnoses(const RecordView& rec, CaseInputs& in) {
  for (const char* field : {"COD_MKB1", "COD_MKB2"})
    for (std::string& code : app::FSTR2MAS2(rec.raw_view(field))) in.diagnoses.emplace_back(std::move(code), field);
}

// Intensive-care days of a case: from its first billing-group bed with
// intensive-care days on, their days and the bed days of those beds.
void case_rean_days(CheckArgs& a, int id_sluch, CaseInputs& in) {
  const StayBeds& s = a.ctx.file.stay;
  bool started = false;
  for (const KsgBedRow& r : a.ctx.record.AHISTORY.ksg_rows) {
    if (r.id_sluch != id_sluch) continue;
    const std::size_t p = s.position(r.recno);
    // A row not found among the stay's beds counts as zero intensive-care days, but once counting
    // has started its bed days are still added.
    const double rean = p < s.beds.size() ? s.beds[p].bed_rean : 0;
    // The flag never goes back to false within a case. Beds with 0, 5, 0 intensive-care days and
    // 3, 7, 4 bed days give rean_days 5 and rean_bed_days 7 + 4 = 11.
    started = started || rean > 0;
    if (!started) continue;
    in.rean_days += static_cast<int>(rean);
    in.rean_bed_days += static_cast<int>(r.bed_stat);
  }
}

}  // namespace

Result<CaseInputs> FCOD_MKB12(CheckArgs& a, int id_sluch, int usl_ok, xbase::Date date) {
  CaseInputs in;
  const std::uint32_t cur = a.rec.recno();
  auto records = case_records(a, id_sluch);
  if (!records) return records.take_error();
  const bool round_clock = usl_ok == 1;
  // Criteria follow the report month, while the merging of service lists below follows the month
  // of `date`. Both are YYYYMM texts of equal width, so comparing them as text orders them by
  // time.
  const bool criteria = a.ctx.run.CYEARMONTH >= "202301";
  const bool one_list = xbase::dtos(date).substr(0, 6) >= "202202";
  std::vector<app::ServItem> case_list;
  {
    app::PositionGuard back(a.rec.area());
    for (std::uint32_t recno : *records) {
      LORGIS_TRY(a.rec.area().go_to(recno));
      auto lists = record_lists(a, cur, round_clock, criteria);
      if (!lists) return lists.take_error();
      if (round_clock) {
        add_diagnoses(a.rec, in);
        std::vector<app::ServItem> items = expand_quantities(lists->services);
        // Pairs and repeats are sought within one list. Merging lets services of different records
        // of the case meet from 2022-02; for earlier dates each record keeps its own list.
        if (one_list)
          case_list.insert(case_list.end(), items.begin(), items.end());
        else
          in.services.push_back(std::move(items));
        in.bed_days += a.rec.n("BED_STAT"_f);
      }
      for (std::string& c : lists->criteria) in.criteria.push_back(std::move(c));
    }
  }
  if (round_clock && one_list) in.services.push_back(std::move(case_list));
  if (a.ctx.run.CYEARMONTH >= "202301") {
    // Not limited to round-the-clock care, unlike bed_days. A record outside any stay has no bed
    // history to sum, so its own fields are used.
    if (a.rec.n("ID_GOSPIT"_f) != 0) {
      case_rean_days(a, id_sluch, in);
    } else if (a.rec.num("BED_REAN"_f) > 0) {
      in.rean_days = a.rec.n("BED_REAN"_f);
      in.rean_bed_days = a.rec.n("BED_STAT"_f);
    }
  }
  return in;
}

Result<CaseInputs> FCODMKB12(CheckArgs& a, int usl_ok, std::uint32_t recno) {
  CaseInputs in;
  const std::uint32_t cur = a.rec.recno();
  const bool round_clock = usl_ok == 1;
  const bool criteria = a.ctx.run.CYEARMONTH >= "202301";
  app::PositionGuard back(a.rec.area());
  LORGIS_TRY(a.rec.area().go_to(recno));
  auto lists = record_lists(a, cur, round_clock, criteria);
  if (!lists) return lists.take_error();
  if (round_clock) {
    add_diagnoses(a.rec, in);
    // One record always makes one list, so the month of the date does not matter here.
    in.services.push_back(expand_quantities(lists->services));
    in.bed_days = a.rec.n("BED_STAT"_f);
  }
  in.criteria = std::move(lists->criteria);
  if (criteria && a.rec.num("BED_REAN"_f) > 0) {
    in.rean_days = a.rec.n("BED_REAN"_f);
    in.rean_bed_days = a.rec.n("BED_STAT"_f);
  }
  return in;
}

CoefficientQuery record_coefficient_query(CheckArgs& a, xbase::Date date, std::string_view month) {
  CoefficientQuery q;
  q.date = date;
  q.usl_ok = a.rec.n("USL_OK"_f);
  q.kpg = a.rec.n("KPG"_f);
  q.ksg = a.rec.n("KSG"_f);
  q.bed_care = a.rec.n("BED_CARE"_f);
  q.cod_spec = a.rec.n("COD_SPEC"_f);
  q.mo = a.ref.mo;
  q.podr = a.rec.n("PODR"_f);
  q.hmp = 0;
  q.birth = a.rec.date("DATE"_f);
  q.admission = a.rec.date("DATE_POST"_f);
  q.up = a.rec.num("KOEF_UP"_f);
  q.cod_mkb1 = a.rec.raw_view("COD_MKB1"_f);
  // Two blanks replace two characters, so the text keeps its width: "2.0" becomes "2" and two
  // blanks.
  q.lvl = xbase::strtran(a.rec.raw_view("LVL"_f), ".0", "  ");
  q.sl_koef = a.rec.trim("SL_KOEF"_f);
  q.closed_territory = a.ref.mo_row().n("ZATO") != 0;
  const auto& up2 = a.ref.ksg_rules.koef_up2_mo;
  // Needs both a month from 2020-02 to 2020-12 and the МО in the koef_up2_mo list.
  q.level_exempt_mo =
      month >= "202002" && month <= "202012" && std::find(up2.begin(), up2.end(), a.ref.mo) != up2.end();
  return q;
}

}  // namespace lorgis::import
