// PDEFUSLDIAL: the services of a place-1 dialysis case. They are read once,
// through the case order of the working copy (the records whose GUID2 is
// the case's GUID1), each becomes a row of AUSLDIAL and is checked against
// the case: its specialty's age group, its dates and the fields the two
// records must share.
#include "app/lookup_guard.h"
#include "import/kit/compare_fields.h"
#include "import/checks/hospital/dialysis_checks.h"
#include "import/stays/stay_history.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;
using xbase::Date;

std::vector<S> shared_fields(const CheckArgs& a) {
  std::vector<S> f = a.ctx.run.AFLDPACIENT;
  for (const char* n : {"NHISTORY", "DELETED", "PR_NOV"}) f.push_back(n);
  f.push_back(a.ctx.run.CFLD_S_TIP);
  for (const char* n : {"DATE_POST", "DATE_VIPIS", "NPR_MO", "NPR_DATE", "DATE_ACT", "NUM_ACT", "C_ZAB", "DEL_PREV"})
    f.push_back(n);
  return f;
}

// What the case brings to the walk.
struct DialysisCase {
  S guid1;
  int typed = 0;
  Date beg, end;
};

DialysisRow service_row(CheckArgs& a, RowRef doc, int no, const S& case_guid) {
  RecordView& r = a.rec;
  DialysisRow d;
  d.no = no;
  d.recno = r.recno();
  d.guid1 = r.text("GUID1"_f);
  d.case_guid = case_guid;
  d.bed_day = r.num("BED_DAY"_f);
  d.kind = has_tag(doc.raw("PARAM_EX"), "{DIAL=1}") ? 1 : 2;
  d.medus_id = r.text("MEDUS_ID"_f);
  d.date_beg = r.date("DATE_BEG"_f);
  d.date_end = r.date("DATE_END"_f);
  d.spec_name = S(xbase::alltrim(doc.raw("NAME")));
  d.cod_spec = r.n("COD_SPEC"_f);
  d.id_sluch = r.n("ID_SLUCH"_f);
  d.tarif = r.num("TARIF"_f);
  d.tarif_dop = r.num("TARIF_DOP"_f);
  d.iddoct = r.text("IDDOCT"_f);
  return d;
}

// The checks of one service against its case.
void check_service(CheckArgs& a, const DialysisCase& c, const DialysisRow& d, int typed,
                   const std::vector<SavedField>& saved) {
  const S where = S("на записи по услуге диализа  (# "_cp) + std::to_string(d.recno) + " " + d.guid1 + ") ";
  if (a.report_period() < "202308" && (typed == 0) != (c.typed == 0))
    report(a, Finding::error(883, where + "- '" + S(typed == 0 ? "взр"_cp : "дет"_cp) + "'"));
  if (!d.date_beg.empty() && d.date_beg < c.beg)
    report(a, Finding::error(884, S("Дата нач./леч. "_cp) + where + dmy(d.date_beg)));
  if (!c.end.empty() && c.end < d.date_end)
    report(a, Finding::error(885, S("Дата оконч./леч. "_cp) + where + dmy(d.date_end)));
  COMPAREFLD(a.ctx, a.rec, saved, 877,
             S("на записи по услуге диализа #"_cp) + std::to_string(d.recno) + " " + d.guid1, "на записи по случаю"_cp);
}

}  // namespace

Status PDEFUSLDIAL(CheckArgs& a) {
  RecordView& r = a.rec;
  ImportRecord& ir = a.ctx.record;
  const Date post = r.date("DATE_POST"_f), vipis = r.date("DATE_VIPIS"_f);
  DialysisCase c{r.text("GUID1"_f), a.loop.doc.n("TYPED"), r.date("DATE_BEG"_f), r.date("DATE_END"_f)};
  if (post != c.beg) report(a, Finding::error(1169, "(DATE_POST=" + dmy(post) + ", DATE_BEG=" + dmy(c.beg) + ")"));
  if (vipis != c.end) report(a, Finding::error(1171, "DATE_VIPIS=" + dmy(vipis) + ", DATE_END=" + dmy(c.end) + ")"));
  ir.AUSLDIAL.clear();
  // A case without an identifier has no services: a blank GUID2 names none.
  if (c.guid1.empty()) return ok_status();
  auto orders = file_orders(a);
  if (!orders) return orders.take_error();
  const StayOrders& o = **orders;
  const StayOrders::Span span = o.case_of(r.stored("GUID1"_f));
  const std::vector<SavedField> saved = save_fields(r, shared_fields(a));
  storage::WorkArea& src = r.area();
  const std::uint32_t self = r.recno();
  app::PositionGuard back(src, 0);
  LORGIS_TRY(back.status());
  for (std::uint32_t p = span.begin; p < span.end; ++p) {
    if (o.by_case[p] == self) continue;
    LORGIS_TRY(src.go_to(o.by_case[p]));
    RowRef doc = a.ref.DOC.find(xbase::str(r.n("COD_SPEC"_f), 4, 0));
    if (!has_tag(doc.raw("PARAM_EX"), "{DETAIL=3}")) continue;
    ir.AUSLDIAL.push_back(service_row(a, doc, static_cast<int>(ir.AUSLDIAL.size()) + 1, c.guid1));
    check_service(a, c, ir.AUSLDIAL.back(), doc.n("TYPED"), saved);
  }
  return back.restore();
}

Status dialysis_services(CheckArgs& a) {
  if (a.loop.place != 1 || !a.ctx.record.LDIAL || a.loop.detail == 3) return ok_status();
  return PDEFUSLDIAL(a);
}

}  // namespace lorgis::import
