// The named slots of the certificate rows, one namespace per layout. The
// meaning of each is the column or working figure it carries; a slot is
// made by slot<L>(k), which refuses a number outside its layout when the
// program is compiled.
#pragma once

#include "certificates/engine/certificate_row.h"

namespace lorgis::certificates {

namespace poly {
// L belongs to this namespace alone, so slot<L>(k) below is checked against this layout, and a
// Route<L> table takes slots of its own layout only. The layout of a CertRow is not part of its
// type, however, so whoever passes rows to apply_routes must see that they match the table.
constexpr Layout L = Layout::kPolyclinic;
// reference_column returns this number as a plain int for the polyclinic, so the financing row
// with the greatest statement sum becomes G. If the slot moves, that function must change with it.
inline constexpr auto kStatement = slot<L>(2);       // statement sum of the row
inline constexpr auto kMunicipal = slot<L>(3);       // municipal order; dental over the base programme
inline constexpr auto kHealthPost = slot<L>(4);
inline constexpr auto kParaclinic = slot<L>(5);
inline constexpr auto kCtMrt = slot<L>(6);
inline constexpr auto kDialysis = slot<L>(7);
inline constexpr auto kDialysisOver = slot<L>(8);
inline constexpr auto kDayDialysis = slot<L>(9);
inline constexpr auto kDayDialysisOver = slot<L>(10);
inline constexpr auto kTotal = slot<L>(11);
inline constexpr auto kSurcharge = slot<L>(12);      // prophylactic-examination surcharge
inline constexpr auto kFundHolding = slot<L>(13);
inline constexpr auto kDentalDeduction = slot<L>(14);
inline constexpr auto kMisuse = slot<L>(15);         // 16 before the layout gained a column
inline constexpr auto kSocial = slot<L>(16);
inline constexpr auto kReimbursed = slot<L>(17);
inline constexpr auto kExpertControl = slot<L>(18);
inline constexpr auto kToPay = slot<L>(19);
inline constexpr auto kAdvance = slot<L>(20);
inline constexpr auto kFinal = slot<L>(21);
inline constexpr auto kPreviousDebt = slot<L>(22);
inline constexpr auto kFinalWithDebt = slot<L>(23);
inline constexpr auto kDebtCarried = slot<L>(24);
// The numbers jump from 24 to 30 here, and 48, 49, 60 and 61 have no name either. PWORK9_M adds
// slots by number over 2..width, named or not, so look for uses by plain number before naming a
// seemingly free one.
inline constexpr auto kVisitSums = slot<L>(30);
inline constexpr auto kDaySums = slot<L>(31);
inline constexpr auto kDentalSums = slot<L>(32);
inline constexpr auto kVisits = slot<L>(33);
inline constexpr auto kDayCases = slot<L>(34);
inline constexpr auto kDentalUet = slot<L>(35);
inline constexpr auto kParaclinicCount = slot<L>(36);
inline constexpr auto kDayDialysisCases = slot<L>(37);
inline constexpr auto kDialysisServices = slot<L>(38);
inline constexpr auto kOverOrder = slot<L>(39);      // reference: excluded for exceeding the state order
inline constexpr auto kPopulation = slot<L>(40);
inline constexpr auto kPerCapitaBase = slot<L>(41);
inline constexpr auto kPerCapitaExtra = slot<L>(42);
inline constexpr auto kPerCapitaTotal = slot<L>(43);
inline constexpr auto kPolyclinicTotal = slot<L>(44);
inline constexpr auto kExecutorVisits = slot<L>(45);
inline constexpr auto kExecutorSums = slot<L>(46);
// Sums and cases are not neighbours here: 47 holds the sums and 50 the cases, while later pairs
// such as 64 and 65 put the count first and the sum next to it. Use the names, not an offset.
inline constexpr auto kEkoSums = slot<L>(47);
inline constexpr auto kEkoCases = slot<L>(50);
inline constexpr auto kParaOver0 = slot<L>(51);
inline constexpr auto kParaOver1 = slot<L>(52);
inline constexpr auto kParaOverOther = slot<L>(53);
// Volumes, sums, deductions and net stand in the same order as slots 42 to 45 of hospA, but under
// other numbers, so a loop over the four needs its own start for each layout.
inline constexpr auto kOverBaseVolumes = slot<L>(54);
inline constexpr auto kOverBaseSums = slot<L>(55);
inline constexpr auto kOverBaseDeductions = slot<L>(56);
inline constexpr auto kOverBaseNet = slot<L>(57);
inline constexpr auto kRegionalTransfer = slot<L>(58);
inline constexpr auto kParaclinicDebt = slot<L>(59);
inline constexpr auto kDayDetailSums = slot<L>(62);
inline constexpr auto kDialysisBedDaysOver = slot<L>(63);
inline constexpr auto kDeepDispVisits = slot<L>(64);
inline constexpr auto kDeepDispSums = slot<L>(65);
inline constexpr auto kU07Visits = slot<L>(66);
inline constexpr auto kU07Sums = slot<L>(67);
inline constexpr auto kEkoOverCases = slot<L>(68);
inline constexpr auto kEkoOverSums = slot<L>(69);
inline constexpr auto kPostsPerCapita = slot<L>(70);
inline constexpr auto kExtraTariff = slot<L>(71);
inline constexpr auto kDayOncoCases = slot<L>(72);
inline constexpr auto kDayOncoSums = slot<L>(73);
inline constexpr auto kReproDispVisits = slot<L>(74);
inline constexpr auto kReproDispSums = slot<L>(75);
inline constexpr auto kEkoPolyVisits = slot<L>(76);
inline constexpr auto kEkoPolySums = slot<L>(77);
}  // namespace poly

namespace hospA {
constexpr Layout L = Layout::kHospitalA;
// Slots 2 to 9 are the counts (patients and days). PWORK9_M adds exactly this range for the two
// volume rows of this layout, so a count moved past 9 would drop out of those rows when tables are
// summed.
inline constexpr auto kPatients = slot<L>(2);
inline constexpr auto kNewborn = slot<L>(3);
inline constexpr auto kOncology = slot<L>(4);
inline constexpr auto kPatientsTotal = slot<L>(5);
inline constexpr auto kCareDays = slot<L>(6);
inline constexpr auto kReanimation = slot<L>(7);
inline constexpr auto kDayPatients = slot<L>(8);
inline constexpr auto kDayBedDays = slot<L>(9);
inline constexpr auto kPatientSums = slot<L>(10);
inline constexpr auto kCareSums = slot<L>(11);
// The neutral names from kS12 on mark slots whose meaning depends on the year: reanimation sums
// are in 12 for 2017 but in 13 for 2018. Rules need a condition on the year, and tables from both
// sides of 2018 must not be added together, since the summing goes by number.
inline constexpr auto kS12 = slot<L>(12);  // reanimation sums before 2018; extra tariff 1 from 2018
inline constexpr auto kS13 = slot<L>(13);  // day-hospital sums before 2018; reanimation from 2018
// For 2017 reference_column gives 14, the statement total; for 2018 it gives 17, because 14 then
// holds day-hospital sums. With the wrong year G would be chosen by day-hospital money.
inline constexpr auto kS14 = slot<L>(14);  // statement total before 2018; day-hospital sums from 2018
inline constexpr auto kS15 = slot<L>(15);  // other patients' sums 200706-2009; day dialysis from 2019
inline constexpr auto kS16 = slot<L>(16);
inline constexpr auto kS17 = slot<L>(17);  // statement total from 2018
inline constexpr auto kPara18 = slot<L>(18);
inline constexpr auto kPara19 = slot<L>(19);
inline constexpr auto kPara20 = slot<L>(20);
inline constexpr auto kWithParaclinic = slot<L>(21);
inline constexpr auto kLoweredShare = slot<L>(22);
inline constexpr auto kLoweredSum = slot<L>(23);
inline constexpr auto kMisuse = slot<L>(24);
inline constexpr auto kSocial = slot<L>(25);
inline constexpr auto kExpertControl = slot<L>(26);
inline constexpr auto kReimbursed = slot<L>(27);
inline constexpr auto kExtraFinancing = slot<L>(28);
inline constexpr auto kTotal = slot<L>(29);
inline constexpr auto kAdvance = slot<L>(30);
inline constexpr auto kExtraFinancing2 = slot<L>(31);
inline constexpr auto kPreviousDebt = slot<L>(32);
inline constexpr auto kFinalWithDebt = slot<L>(33);
inline constexpr auto kDebtCarried = slot<L>(34);
inline constexpr auto kToPay = slot<L>(40);
inline constexpr auto kOverOrder = slot<L>(41);
inline constexpr auto kOverBaseCount = slot<L>(42);
inline constexpr auto kOverBaseSums = slot<L>(43);
inline constexpr auto kOverBaseDeductions = slot<L>(44);
inline constexpr auto kOverBaseNet = slot<L>(45);
inline constexpr auto kParaOver1 = slot<L>(46);
inline constexpr auto kParaOverOther = slot<L>(47);
inline constexpr auto kRegionalTransfer = slot<L>(48);
inline constexpr auto kDetailSums = slot<L>(49);
inline constexpr auto kDialysisDetailDays = slot<L>(50);
// The number cannot be worked out from the digit in the name: 2 is in slot 51 and 3 in 52, but 53
// belongs to kOverBase56 and 4 follows in 54.
inline constexpr auto kOverBase2 = slot<L>(51);
inline constexpr auto kOverBase3 = slot<L>(52);
inline constexpr auto kOverBase56 = slot<L>(53);
inline constexpr auto kOverBase4 = slot<L>(54);
inline constexpr auto kDayOverBase4 = slot<L>(55);
}  // namespace hospA

namespace hospB {
// The same name has another number in each layout: kToPay is 19 in poly, 40 in hospA, 8 here, 20
// in hospC and 10 in amb. Always qualify it with the namespace; a bare number copied from another
// layout lands on a different figure.
constexpr Layout L = Layout::kHospitalB;
inline constexpr auto kCount = slot<L>(2);
inline constexpr auto kSums = slot<L>(3);
inline constexpr auto kDayCount = slot<L>(4);
inline constexpr auto kDaySums = slot<L>(5);
// This is the reference column of layout B (6 in reference_column), by which the largest financing
// row is found.
inline constexpr auto kTotal = slot<L>(6);
inline constexpr auto kDeductions = slot<L>(7);
inline constexpr auto kToPay = slot<L>(8);
inline constexpr auto kOverOrder = slot<L>(9);
inline constexpr auto kFederalCount = slot<L>(10);
inline constexpr auto kFederalSums = slot<L>(11);
inline constexpr auto kRegionalCount = slot<L>(12);
inline constexpr auto kRegionalSums = slot<L>(13);
inline constexpr auto kDayRegionalCount = slot<L>(14);
inline constexpr auto kDayRegionalSums = slot<L>(15);
}  // namespace hospB

namespace hospC {
// Up to slot 13 each count has an even number and its sum the next odd one. The three transport
// slots break this, so that the paraclinic count is odd (17) and its sum even (18).
constexpr Layout L = Layout::kHospitalC;
inline constexpr auto kOver1Count = slot<L>(2);
inline constexpr auto kOver1Sums = slot<L>(3);
inline constexpr auto kOver2Count = slot<L>(4);
inline constexpr auto kOver2Sums = slot<L>(5);
inline constexpr auto kOver3Count = slot<L>(6);
inline constexpr auto kOver3Sums = slot<L>(7);
inline constexpr auto kOver56Count = slot<L>(8);
inline constexpr auto kOver56Sums = slot<L>(9);
inline constexpr auto kRegionalCount = slot<L>(10);
inline constexpr auto kRegionalSums = slot<L>(11);
inline constexpr auto kDayRegionalCount = slot<L>(12);
inline constexpr auto kDayRegionalSums = slot<L>(13);
inline constexpr auto kTransportDays = slot<L>(14);
inline constexpr auto kTransportDetailDays = slot<L>(15);
inline constexpr auto kTransportSums = slot<L>(16);
inline constexpr auto kParaCount = slot<L>(17);
inline constexpr auto kParaSums = slot<L>(18);
inline constexpr auto kDeductions = slot<L>(19);
// This layout has no kTotal, so reference_column takes this slot (20). It must therefore hold its
// figures before reference_rows looks for G.
inline constexpr auto kToPay = slot<L>(20);
inline constexpr auto kOverOrder = slot<L>(21);
inline constexpr auto kDayDialysis = slot<L>(22);
}  // namespace hospC

namespace hospD {
// Counts come first (2 to 4) and sums after them (5 to 7) in the same order, so a sum lies three
// above its count: kHighTechCount 3, kHighTechSums 6. Layouts B and C put each sum right after its
// count instead.
constexpr Layout L = Layout::kHospitalD;
inline constexpr auto kPlainCount = slot<L>(2);
inline constexpr auto kHighTechCount = slot<L>(3);
inline constexpr auto kDayCount = slot<L>(4);
inline constexpr auto kPlainSums = slot<L>(5);
inline constexpr auto kHighTechSums = slot<L>(6);
inline constexpr auto kDaySums = slot<L>(7);
// Also the reference column of layout D (8 in reference_column).
inline constexpr auto kTotal = slot<L>(8);
}  // namespace hospD

namespace amb {
// reference_column has no case of its own for the ambulance and falls to 2, which is kPopulation
// here: G is then the row with the largest population, not the largest sum.
constexpr Layout L = Layout::kAmbulance;
inline constexpr auto kPopulation = slot<L>(2);
inline constexpr auto kPerCapita = slot<L>(3);
inline constexpr auto kThrombolysis = slot<L>(4);
inline constexpr auto kOtherCalls = slot<L>(5);
inline constexpr auto kDeduction6 = slot<L>(6);
inline constexpr auto kDeduction7 = slot<L>(7);
inline constexpr auto kDeduction8 = slot<L>(8);
inline constexpr auto kDeductions = slot<L>(9);
inline constexpr auto kToPay = slot<L>(10);
inline constexpr auto kRegionalPart = slot<L>(11);
inline constexpr auto kOverOrder = slot<L>(12);
inline constexpr auto kFederalIndicators = slot<L>(13);
}  // namespace amb

}  // namespace lorgis::certificates
