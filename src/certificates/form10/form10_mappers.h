// The row mappers of form 10 as rule tables. A rule says: add into a
// target column, within a window of periods and under a condition, the sum
// of signed source columns. One function applies a table and only ever
// adds, so a row can gather several engine rows, kinds and months.
//
// Polyclinic and hospital group A rows are turned from engine rows into
// printed rows (the other layouts print the engine's slots as they are);
// the combined reports then add the printed rows of each kind of care into
// the combined row.
//
// A printed row is a vector of numbers: index k is column k, and after the
// five row attributes (W+1 .. W+5) come the hidden slots W+6 ...; a term
// or target H(k) names the hidden slot W+k of its row.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "certificates/engine/amounts.h"
#include "certificates/engine/certificate_row.h"
#include "certificates/engine/engine_call.h"

namespace lorgis::certificates {

// The hidden slot W+k of a row, as a rule writes it.
constexpr int H(int k) { return 1000 + k; }

enum class MapWhen : std::uint8_t {
  kAlways,
  kExecutors,           // VIDATT 1
  kFundHolders,         // VIDATT other than 1
  kFundHoldersPart1,    // VIDATT other than 1, first part (side 1)
  kOverBasePositive,    // the engine's over-base sum (slot 55) is positive in kopecks
};

struct MapRule {
  int target = 0;            // column, or H(k)
  std::string_view from{};   // first period (YYYY or YYYYMM; "" always)
  std::string_view to{};     // last period, inclusive (YYYY or YYYYMM; "" no end)
  MapWhen when = MapWhen::kAlways;
  std::vector<int> terms{};  // +k adds source k, -k subtracts it; H(k) hidden
};

struct MapContext {
  std::string period;  // end period of the run, YYYYMM
  int vidatt = 1;
  int part = 1;        // 1 fund-holder side, 2 the other, 3 both
  // The rules of a programme other than ТП (empty: the kind's own mapper).
  std::span<const MapRule> programme_rules{};
};

// Whether a rule applies to a run (window and condition; the over-base
// condition is settled by the caller's value).
bool rule_applies(const MapRule& rule, const MapContext& c, bool over_base_positive = false);

// Adds the rules of a table from `from` (width `from_width`) into `to`
// (width `to_width`); slots a row lacks count as 0 / are not written.
void add_by_rules(std::span<const MapRule> rules, const MapContext& c, std::vector<Fixed>& to, int to_width,
                  const std::vector<Fixed>& from, int from_width, bool over_base_positive = false);

// The tables.
// PFILLMASPOL, programme ТП: the polyclinic engine row into layout 1201.
std::span<const MapRule> polyclinic_rules();
// PFILLMASSTAC, programme ТП: the hospital group A engine row into 1202.
std::span<const MapRule> hospital_rules();
// PFILLMASALL: the printed row of a kind of care (1 polyclinic, 2 hospital
// with its care source filter, 4 ambulance) into the combined row of
// `vid` 10 or 14 (`vidstac` 3: over the base programme). Kind 3 and the
// kinds a combined report does not take have no rules.
std::span<const MapRule> combined_rules(int vid, int vidstac, int kind, int filter, int vidtar);

// PFILLMASPOL / PFILLMASSTAC for the programmes before 2013 (kind 1 or 2):
// the modernisation programme alone (`pm_alone`, its own layouts 1401 and
// 1402, column k from slot k), the modernisation programme beside ТП, and
// single-channel financing, each into the ТП layout. ТП has no table here.
std::span<const MapRule> programme_rules(int kind, Programme programme, bool pm_alone);

// A printed row of a layout of width W with `hidden` hidden slots.
std::vector<Fixed> printed_row(int width, int hidden);

// PFILLMASPOL: adds a polyclinic engine row of programme ТП into a printed
// row of width W; its over-base columns go only with a positive over-base sum.
void PFILLMASPOL(std::vector<Fixed>& to, int width, const CertRow& engine, const MapContext& c);
// PFILLMASSTAC: adds a hospital engine row of programme ТП into a printed
// row of width W.
void PFILLMASSTAC(std::vector<Fixed>& to, int width, const CertRow& engine, const MapContext& c);

}  // namespace lorgis::certificates
