// What the certificate engine adds to the polyclinic rows (kind 1,
// programme ТП) for one population slot of a statement row that passed the
// scan's filters: the figures of the slot (sum, visits, detail sum and
// bed-days, extra tariff) and the rule table that routes them into slots
// of the financing row and of the executor sub-row.
#pragma once

#include <optional>
#include <span>

#include "certificates/engine/routes.h"

namespace lorgis::certificates {

// Whether the slot's visits count even without a sum (dispensary visits
// of patients of other МО, dialysis, appeals of other МО's patients).
bool visits_count_alone(const RouteFacts& f);

// The slot's figures, multiplied by the sign S; none when the slot adds
// nothing (no sum, and no visits of a kind that counts without one).
std::optional<Terms> polyclinic_terms(const RouteFacts& f, int sign);

// The routing of a slot that counts as volume (V), and of one that does not
// but is collected as excluded for exceeding the state order (X).
std::span<const Route<Layout::kPolyclinic>> polyclinic_volume_routes();
std::span<const Route<Layout::kPolyclinic>> polyclinic_reference_routes();

// Both together: the routes that apply to the slot by V and X.
void route_polyclinic(const RouteFacts& f, const Terms& t, RouteRows rows);

}  // namespace lorgis::certificates
