// The cost of a billing group for a bed: the base rate of the hospital
// kind, the group's cost coefficient, up-coefficient and salary share, the
// payment coefficients the bed meets and the tariff-size percent. The
// grouper ranks its candidates by it, the case split orders the beds of a
// stay by it.
#pragma once

#include "import/money/base_rates.h"
#include "import/money/case_coefficients.h"
#include "import/check_kit.h"

namespace lorgis::import {

// The group's own figures (FSEEKKSG2 mode 0).
struct GroupFigures {
  double kz = 0, up = 0, dzp = 0;
  std::string tags, num2;
};

// Model 10 on: BS x KD x (KZ x K1 + S) + BS x SP without a salary share,
// BS x KZ x ((1 - DZP) + DZP x K1 x KD) + BS x KD x S + BS x SP with one,
// times the percent; model 9: NFZ x KOEF_PRI x KZ x K1 x KD without a
// salary share, BS x KZ x ((1 - DZP) + DZP x K1 x KD) with one. Rounded to
// the kopeck. K1, KD, S and SP are the coefficients' slots 1, 2, 5 - 7, 7.
double group_cost(int model, const BaseRate& rate, const GroupFigures& g, const CoefficientResult& k, double percent);

// The figures of a group on a date for the bed the record view stands on
// (the МО's closed-territory flag chooses the up-coefficient).
Result<GroupFigures> group_figures(CheckArgs& a, std::string_view purpose, int ksg, xbase::Date date);

// The coefficient question for the bed the record view stands on, with
// the group asked about: mode 2 (nothing flagged), no high-tech flag, the
// bed's level, stated coefficients, birth and admission dates, and the
// bed's own inputs (FCODMKB12).
Result<CoefficientQuery> bed_coefficient_query(CheckArgs& a, xbase::Date date, int kpg, int ksg, const GroupFigures& g);

// The whole cost of a group for the bed the record view stands on, by the
// formula of the model given.
Result<double> bed_group_cost(CheckArgs& a, xbase::Date date, int kpg, int ksg, int stac_id, double percent, int model);

}  // namespace lorgis::import
