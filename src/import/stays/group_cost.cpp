// The cost of a billing group for one bed, by which the grouper ranks its
// candidates and the case split orders the beds of a stay.
#include "import/stays/group_cost.h"

#include <algorithm>

#include "app/reference_lookups.h"
#include "import/money/case_inputs.h"
#include "import/money/record_sums.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

double group_cost(int model, const BaseRate& rate, const GroupFigures& g, const CoefficientResult& k, double percent) {
  const double k1 = k.up_level, kd = k.differentiation;
  if (model >= 10) {
    // The separate part is taken out of the total because it is passed on its own and would count
    // twice: total 0.5 with 0.2 separate gives 0.3 and 0.2.
    const double s = k.total - k.separate_sum, sp = k.separate_sum;
    return xbase::fround(billing_group_cost(rate.BS, g.kz, k1, kd, g.dzp, s, sp, percent), 2);
  }
  if (g.dzp == 0) return xbase::fround(rate.NFZ * rate.KOEF_PRI * g.kz * k1 * kd, 2);
  // Only the share g.dzp is raised by the coefficients. With BS 1000, KZ 2, DZP 0.4, K1 1.5 and KD
  // 1 it is 2000 x (0.6 + 0.6) = 2400.
  return xbase::fround(rate.BS * g.kz * ((1 - g.dzp) + g.dzp * k1 * kd), 2);
}

Result<GroupFigures> group_figures(CheckArgs& a, std::string_view purpose, int ksg, xbase::Date date) {
  GroupFigures f;
  // Without the table, or with an answer shorter than five slots, the figures stay zero and the
  // texts empty; this is no error to the caller.
  if (!a.ref.KSG) return f;
  auto row = a.ref.ksg_answer(purpose, ksg, date, 0, a.ref.mo_row().n("ZATO"), a.ref.mo);
  if (!row) return row.take_error();
  if (!(*row)->is_array() || (*row)->array().size() < 5) return f;
  const xbase::Array& g = (*row)->array();
  f.kz = g[0].num();
  f.up = g[1].num();
  f.dzp = g[2].num();
  f.tags = g[3].is_string() ? g[3].str() : std::string();
  f.num2 = g[4].is_string() ? std::string(xbase::alltrim(g[4].str())) : std::string();
  return f;
}

Result<CoefficientQuery> bed_coefficient_query(CheckArgs& a, xbase::Date date, int kpg, int ksg,
                                               const GroupFigures& g) {
  // The query starts from the record's own facts, and the group's are laid over them.
  CoefficientQuery q = record_coefficient_query(a, date, xbase::dtos(date).substr(0, 6));
  q.mode = 2;
  q.kpg = kpg;
  q.ksg = ksg;
  q.up = g.up;
  q.ksg_record = true;
  q.group_tags = g.tags;
  q.group_dzp = g.dzp;
  auto in = FCODMKB12(a, q.usl_ok, a.rec.recno());
  if (!in) return in.take_error();
  q.inputs = std::move(*in);
  return q;
}

Result<double> bed_group_cost(CheckArgs& a, xbase::Date date, int kpg, int ksg, int stac_id, double percent, int model) {
  // The purpose and the specialty are read from the current record, so the caller must first go to
  // the bed, as FSUMKSG does.
  auto g = group_figures(a, a.rec.raw("PURPOSE"_f), ksg, date);
  if (!g) return g.take_error();
  const BaseRate rate = FTARIFKSG2(a.ref.KSG_BS, stac_id, a.rec.n("COD_SPEC"_f), date);
  auto q = bed_coefficient_query(a, date, kpg, ksg, *g);
  if (!q) return q.take_error();
  return group_cost(model, rate, *g, FCALKOEF(a.ctx.file.AKOEFF, a.ref.KOEFCND, *q), percent);
}

}  // namespace lorgis::import
