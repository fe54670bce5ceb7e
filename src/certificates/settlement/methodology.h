// FMETODIKA: the financing of an МО month by the methodology of the index
// system. For the outpatient groups (polyclinic, day hospital, home
// hospital) the statement sum is raised for visits above the plan and for a
// high share of preventive examinations; for the round-the-clock hospital
// treated patients above the federal norm are paid at half the average
// cost and the accepted sum takes the coefficient 0.99. Form 9's
// polyclinic certificate takes its prophylactic-examination surcharge from
// the outpatient calculation.
//
// Methodology rows (layout kMethodology, 18 slots): row 1 the МО row; for
// the outpatient kind one group row per group with data or a plan, slot 18
// the group's number. The hospital kind has row 1 only; its slot 18 holds
// the statement sum.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_settings.h"
#include "certificates/engine/certificate_row.h"
#include "certificates/engine/certificate_rules.h"
#include "certificates/engine/statement_values.h"
#include "platform/result.h"
#include "storage/workspace.h"

namespace lorgis::certificates {

namespace meth {
constexpr Layout L = Layout::kMethodology;
// Outpatient group rows.
inline constexpr auto kPlanAverage = slot<L>(2);   // average monthly figure of the yearly plan
inline constexpr auto kPlanTask = slot<L>(3);      // plan-task of the month
inline constexpr auto kActual = slot<L>(4);
inline constexpr auto kOverAverage = slot<L>(5);
inline constexpr auto kDeviation = slot<L>(6);
inline constexpr auto kAverageCost = slot<L>(7);
inline constexpr auto kPlannedShare = slot<L>(8);
inline constexpr auto kActualShare = slot<L>(9);   // preventive visits until the calculation
inline constexpr auto kIncrease45 = slot<L>(10);
inline constexpr auto kIncrease50 = slot<L>(11);
inline constexpr auto kIncreaseShare = slot<L>(12);
inline constexpr auto kIncrease = slot<L>(13);
inline constexpr auto kStatementSum = slot<L>(14);
inline constexpr auto kWithIncrease = slot<L>(15);
inline constexpr auto kDecrease = slot<L>(16);
inline constexpr auto kChange = slot<L>(17);
inline constexpr auto kGroup = slot<L>(18);
// The hospital row.
inline constexpr auto kHospPlanTask = slot<L>(2);
inline constexpr auto kHospFederalNorm = slot<L>(3);
inline constexpr auto kHospActual = slot<L>(4);
inline constexpr auto kHospAccepted = slot<L>(5);
inline constexpr auto kHospWithinNorm = slot<L>(6);
inline constexpr auto kHospAboveNorm = slot<L>(7);
inline constexpr auto kHospAverageCost = slot<L>(8);
inline constexpr auto kHospHalfCost = slot<L>(9);
inline constexpr auto kHospSum = slot<L>(10);
inline constexpr auto kHospSumWithin = slot<L>(11);
inline constexpr auto kHospSumAbove = slot<L>(12);
inline constexpr auto kHospSumCoefficient = slot<L>(13);
inline constexpr auto kHospSumWithoutNorm = slot<L>(14);
inline constexpr auto kHospDecrease = slot<L>(15);
inline constexpr auto kHospDecreaseCoefficient = slot<L>(16);
inline constexpr auto kHospDecreaseHalf = slot<L>(17);
inline constexpr auto kHospStatementSum = slot<L>(18);
}  // namespace meth

// The names of the outpatient groups (1 polyclinic, 2 day hospital, 3 home
// hospital), in code page 866.
std::string methodology_group_name(int group);

// What FMETODIKA reads: VED (order 3), in 2006 the June table VED0606 when
// open, PLANY and PLANM; the named МО read under two numbers; FINLPU.
struct MethodologyEnv {
  storage::Workspace& ws;
  const app::AppSettings& settings;
  const CertificateRules& rules;
  std::function<bool(int mo, int month)> financed;
};

// The statement table of an МО month: in June 2006 the June table VED0606
// when it is open and holds the МО's month (walked on its order 1), else
// VED on its order 3 (`order` says which).
storage::WorkArea* methodology_statements(storage::Workspace& ws, const app::AppSettings& settings, int mo, int month,
                                          int& order);
// Every row of one place and purpose letter of the МО month, whatever its
// treatment date; the table keeps its order and position.
Status walk_place_purpose(storage::WorkArea& ved, storage::WorkArea* doc, int order, int mo, int month, int place,
                          char letter, const std::function<void(const StatementValues&)>& visit);

// The calculation over rows already read (the second half of FMETODIKA):
// the outpatient group rows and the collecting МО row, or the hospital row.
// `collect`: the МО row sums the groups' increases (several groups, or the
// caller is form 9).
void methodology_outpatient(CertSide& rows, std::string_view period, bool collect);
void methodology_hospital(CertRow& row);

// FMETODIKA(kind 1 outpatient or 2 hospital, МО, name, calling form 8 or
// 9, month): the МО's methodology rows of the month, none when nothing is
// read. The tables keep their orders and positions.
Result<CertSide> FMETODIKA(const MethodologyEnv& env, int kind, int mo, std::string_view name, int form, int month);

}  // namespace lorgis::certificates
