// What the certificate engine adds to the hospital rows (kind 2, programme
// ТП) for one population slot of a statement row that passed the scan's
// filters. The care source filter of the call picks the row layout: group A
// (filters 0, 1, 4, 5, 6) all care, B (2, 7, 8) high-tech care, C (3) care
// over the base programme, D (9) care paid from federal transfers. Each
// layout has its rule table; the figures of the slot are computed once.
#pragma once

#include <optional>
#include <span>

#include "certificates/engine/routes.h"

namespace lorgis::certificates {

// The layout of the hospital rows for a care source filter.
Layout hospital_layout(int filter);

// Whether the row is the round-the-clock main case (purpose "К" at places
// 5, 15, 9), reanimation (purpose "К" elsewhere) or a day hospital.
bool hospital_main_case(const StatementValues& r);
bool hospital_reanimation(const StatementValues& r);
// Y: a dialysis case of a day hospital (from 2019).
bool day_dialysis_case(const RouteFacts& f);

// The slot's figures for the routing (V or T holds), multiplied by the sign
// S; none when the slot adds nothing.
std::optional<Terms> hospital_terms(const RouteFacts& f, int sign);
// What the slot adds to the reference of sums excluded for exceeding the
// state order (X holds); none when nothing.
std::optional<Terms> hospital_reference_terms(const RouteFacts& f);

std::span<const Route<Layout::kHospitalA>> hospital_a_routes();
std::span<const Route<Layout::kHospitalB>> hospital_b_routes();
std::span<const Route<Layout::kHospitalC>> hospital_c_routes();
std::span<const Route<Layout::kHospitalD>> hospital_d_routes();

// Routes the figures by the layout of the rows.
void route_hospital(Layout layout, const RouteFacts& f, const Terms& t, RouteRows rows);
// Routes the reference terms: A slot 41, B slot 9, C slot 21 (row 1 and
// the row). Group D has no slot for them (its rows end at slot 8).
void route_hospital_reference(Layout layout, const Terms& t, RouteRows rows);

}  // namespace lorgis::certificates
