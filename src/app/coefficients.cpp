// The coefficient lookups (GETKOEF, FPLACPURP, FDEFZ_SL), the coefficient table of
// the expertise certificates (DEFKOEF16) and the coefficient lines of the protocols.

#include "app/coefficients.h"

#include <algorithm>

#include "app/dated_lookup.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/packed_text.h"
#include "app/packed_text_numbers.h"
#include "text/cp866.h"

namespace lorgis::app {

namespace {

// Caps the climb through the LPU tree in GETKOEF_PARTS at 64 nodes. A parent chain that loops
// through several nodes would otherwise never end, since the loop itself only recognises a node
// that is its own parent.
constexpr int kMaxDepth = 64;

// These places take the KOEFFS and KOEFFR values of a KOEFF row, the others take KOEFF. Place 10
// needs no entry, because GETKOEF_PARTS skips the territorial step for it.
bool hospital_place(int place) { return place == 4 || place == 5 || place == 9 || place == 14 || place == 15; }

// Zero-padded so that year + month compares correctly as text: 2006 and 1 give "200601". The index
// keys use the blank-padded STR form instead, so the two must not be mixed.
std::string two_digits(int month) { return (month < 10 ? "0" : "") + std::to_string(month); }

// The KOEFF row of a node for the month, read into {outpatient, hospital,
// reanimation}; nothing when there is no row.
Result<std::optional<std::array<double, 3>>> koeff_row(storage::WorkArea& KOEFF, int node, int year, int month) {
  // The three parts follow the order of the index key, each at the width of its own field.
  LORGIS_TRY(KOEFF.seek_key(str_f(KOEFF, "COD_TER", node) + str_f(KOEFF, "YEAR", year) + str_f(KOEFF, "MONTH", month)));
  if (!KOEFF.found()) return std::optional<std::array<double, 3>>();
  std::array<double, 3> v{};
  const char* names[3] = {"KOEFF", "KOEFFS", "KOEFFR"};
  for (int i = 0; i < 3; ++i) {
    // A failed read ends the lookup with its error, so it can't pass for a coefficient of 0.
    auto n = read_num(KOEFF, names[i]);
    if (!n) return n.take_error();
    v[static_cast<std::size_t>(i)] = *n;
  }
  return std::optional<std::array<double, 3>>(v);
}

// The KFT coefficient of exactly one МО number. An empty optional means there is no row, which
// differs from a row holding 1: the caller falls back to the general row only in the first case.
Result<std::optional<double>> kft_value(storage::WorkArea& KFT, int year, int month, int mo, int place,
                                        std::string_view purpose, std::string_view tag, int care) {
  // Purpose and tag are padded to their key widths of 2 and 15, so the default tags "" and " "
  // lead to the same key.
  std::string key = str_n(year, 4) + str_f(KFT, "MONTH", month) + str_f(KFT, "NPPLPU", mo) + str_f(KFT, "PLACE", place) +
                    xbase::padr(purpose, 2) + xbase::padr(tag, 15) + str_f(KFT, "TYP_CARE", care);
  LORGIS_TRY(KFT.seek_key(key));
  if (!KFT.found()) return std::optional<double>();
  auto v = read_num(KFT, "KOEFF");
  if (!v) return v.take_error();
  return std::optional<double>(*v);
}

// A bare double carries no count of decimals, so it is declared here as 20 wide with 5 decimals
// before it becomes text.
std::string say(double v) { return FSAYKOEFF(xbase::Number{v, 20, 5}); }

// A number outside 1 to 12 gives an empty name, not an error; the period "202213" would then be
// headed ", 2022" in PPRINTKOEF.
std::string month_name(int m) {
  static const std::string_view names[12] = {"Январь"_cp, "Февраль"_cp, "Март"_cp,     "Апрель"_cp,
                                             "Май"_cp,    "Июнь"_cp,    "Июль"_cp,     "Август"_cp,
                                             "Сентябрь"_cp, "Октябрь"_cp, "Ноябрь"_cp, "Декабрь"_cp};
  return m >= 1 && m <= 12 ? std::string(names[m - 1]) : std::string();
}

}  // namespace

// Every part starts at 1, which also stands for "nothing found yet". The territorial and
// reanimation parts come from the МО or its nearest ancestor in LPU whose value differs from 1,
// the tariff part from the МО's own KFT row or else the row of МО 0. The place and period then
// decide whether reanimation counts.
Result<KoefParts> GETKOEF_PARTS(CoefficientTables& t, const AppSettings& settings, int year, int nMO, int nMonth,
                                int nPlace, std::string_view cPurpose, std::string_view cParamTag, int nCareType) {
  KoefParts parts;
  const std::string period = str_n(year, 4) + two_digits(nMonth);
  const bool hospital = hospital_place(nPlace);
  if (nPlace != 10) {
    // The parent is sought by NPP, which needs index 1 of LPU.
    PositionGuard lpu_guard(t.LPU, 1);
    LORGIS_TRY(lpu_guard.status());
    PositionGuard koeff_guard(t.KOEFF);
    // The climb starts at the МО itself. Say hospital МО 12 has KOEFFS 1.1 and KOEFFR 1, and its
    // parent 3 has 1.2 and 1.3. Node 12 sets territorial to 1.1, the climb goes on for
    // reanimation, and node 3 sets that to 1.3; its 1.2 is ignored because territorial is no
    // longer 1.
    int node = nMO;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
      auto row = koeff_row(t.KOEFF, node, year, nMonth);
      if (!row) return row.take_error();
      if (*row) {
        const auto& v = **row;
        if (!hospital && v[0] != 1) parts.territorial = v[0];
        // Each hospital part is filled on its own and only while it is still 1, so a nearer node
        // wins over its ancestors.
        if (hospital && (v[1] != 1 || v[2] != 1)) {
          if (parts.territorial == 1) parts.territorial = v[1];
          if (parts.reanimation == 1) parts.reanimation = v[2];
        }
      }
      // A stored 1 counts like a missing row, so the search goes on upwards. Hospital places
      // continue until both parts are set, others stop at the first territorial value.
      bool still = parts.territorial == 1 || (hospital && parts.reanimation == 1);
      if (!still) break;
      LORGIS_TRY(t.LPU.seek_key(str_f(t.LPU, "NPP", node)));
      if (!t.LPU.found()) break;
      auto parent = read_int(t.LPU, "NPPPREV");
      if (!parent) return parent.take_error();
      // Parent 0 marks the top of the tree; a node naming itself as parent ends the climb too.
      if (*parent == 0 || *parent == node) break;
      node = *parent;
    }
  }
  // Tariff coefficients count from January 2006. This step lies outside the test for place 10, so
  // that place gets a tariff part as well.
  if (period >= "200601") {
    PositionGuard kft_guard(t.KFT);
    auto own = kft_value(t.KFT, year, nMonth, nMO, nPlace, cPurpose, cParamTag, nCareType);
    if (!own) return own.take_error();
    // An own row settles the matter even when its coefficient is 1; the general row is not
    // consulted then.
    if (*own) {
      parts.tariff = **own;
    } else {
      // МО 0 holds the coefficient valid for every МО. Without such a row the tariff part stays 1.
      auto all = kft_value(t.KFT, year, nMonth, 0, nPlace, cPurpose, cParamTag, nCareType);
      if (!all) return all.take_error();
      if (*all) parts.tariff = **all;
    }
  }
  // Both ends of the window are included. The comparison is textual, so the settings must hold
  // periods in the same YYYYMM form.
  const bool window = settings.CBEGSUMKOEF <= period && period <= settings.CBEG9K;
  // The climb reads reanimation for all hospital places, but it survives only for place 5 inside
  // the window. Resetting it here keeps the product in GETKOEF free of it elsewhere.
  if (!(nPlace == 5 && window)) parts.reanimation = 1;
  return parts;
}

// Parts that were not found are 1 and leave the product unchanged: 1.1 x 1.05 x 1 gives 1.155.
Result<double> GETKOEF(CoefficientTables& t, const AppSettings& settings, int year, int nMO, int nMonth, int nPlace,
                       std::string_view cPurpose, std::string_view cParamTag, int nCareType) {
  auto p = GETKOEF_PARTS(t, settings, year, nMO, nMonth, nPlace, cPurpose, cParamTag, nCareType);
  if (!p) return p.take_error();
  return p->territorial * p->tariff * p->reanimation;
}

// Without an entry the place is the column number with blank purpose and tag. Column 5 gives place
// 5 with a blank purpose in "201206", but with purpose "К" from "201207" on.
PlacePurpose FPLACPURP(int nColumn, std::string_view cYYYYMM) {
  PlacePurpose r;
  r.place = nColumn;
  if (cYYYYMM >= "201207" && (nColumn == 5 || nColumn == 15)) r.purpose = "К"_cp;
  // A matching case replaces the whole result, so nothing set above carries over into it. These
  // columns don't depend on the period.
  switch (nColumn) {
    case 11: r = {5, std::string("Д"_cp), " ", 0}; break;
    case 12: r = {15, std::string("Д"_cp), " ", 0}; break;
    case 13: r = {10, "19", " ", 0}; break;
    case 16: r = {6, " ", "{DIAL=1}", 0}; break;
    case 17: r = {6, " ", "{DIAL=2}", 0}; break;
    case 18: r = {6, " ", "{EKO=1}", 0}; break;
    case 19: r = {5, std::string("К"_cp), " ", 1}; break;
    case 20: r = {5, std::string("К"_cp), "{BEREM=1}", 0}; break;
    case 22: r = {5, std::string("Д"_cp), "{DIAL=1}", 0}; break;
    case 23: r = {5, std::string("Д"_cp), "{DIAL=2}", 0}; break;
    default: break;
  }
  return r;
}

std::string FSAYKOEFF(const xbase::Number& n) { return FNUM2STR(n); }

// Seeks every combination of type, group, condition and level in KOEF and collects the rows valid
// in the period. Kinds other than 1 and 2 give the period with no entries.
Result<KoefPeriod> DEFKOEF16(storage::WorkArea& KOEF, int nMO, int nVid, std::string_view cYYYYMM,
                             const std::vector<LevelEntry>& aLevels) {
  KoefPeriod out{std::string(cYYYYMM), {}};
  if (nVid != 1 && nVid != 2) return out;
  const int category = aLevels.empty() ? 0 : aLevels.front().category;
  // Values of USL_OK: kind 1 takes only condition 2, kind 2 takes both.
  std::vector<int> conditions = nVid == 1 ? std::vector<int>{2} : std::vector<int>{1, 2};
  std::vector<LevelEntry> levels;
  for (const auto& l : aLevels)
    if (std::find(conditions.begin(), conditions.end(), l.usl_ok) != conditions.end() && !xbase::alltrim(l.lvl).empty()) {
      LevelEntry e = l;
      // Brings the level to the three-character form used in the key: "1.0" becomes "1  ", while
      // "2.1" stays. Two blanks replace the two characters so that the width holds.
      e.lvl = xbase::padr(xbase::strtran(l.lvl, ".0", "  "), 3);
      levels.push_back(std::move(e));
    }
  // One blank level for each condition carries the search for types 2 and 3, whose rows have no
  // level.
  for (int c : conditions) levels.push_back({category, "   ", c, 0, 0});
  std::vector<int> groups = nVid == 1 ? std::vector<int>{0, 5, 10, 11, 12, 13, 25, 27}
                                      : std::vector<int>{0, 1, 2, 3, 4, 6, 7, 8};
  if (nVid == 2)
    for (int g = 14; g <= 27; ++g) groups.push_back(g);

  PositionGuard guard(KOEF, 1);
  LORGIS_TRY(guard.status());
  // The nesting fixes the order of the entries: type, group, condition, level, then own rows
  // before general ones. PPRINTKOEF prints them in this order.
  for (int typ : {1, 2, 3})
    for (int group : groups)
      for (int usl_ok : conditions)
        for (const auto& level : levels) {
          const bool blank = xbase::alltrim(level.lvl).empty();
          // Type 1 goes only with a filled level, types 2 and 3 only with the blank one.
          if (level.usl_ok != usl_ok || (typ == 1) == blank) continue;
          bool own_found = false;
          // With nMO 0 a single pass is made, otherwise the general rows would be collected twice.
          const std::vector<int> mos = nMO == 0 ? std::vector<int>{0} : std::vector<int>{nMO, 0};
          for (int mo : mos) {
            // Level and differentiation coefficients of every МО only where
            // the МО has none of its own; general ones are taken both.
            if (mo == 0 && nMO != 0 && own_found && typ != 2) break;
            // The key ends with the level and leaves out the begin date, so it is a prefix shared
            // by all date windows of one coefficient.
            std::string code = str_f(KOEF, "TYP", typ) + str_f(KOEF, "TYP2", group) + str_f(KOEF, "USL_OK", usl_ok) +
                               str_f(KOEF, "COD_LPU", mo) + xbase::padr(level.lvl, field_width(KOEF, "LVL"));
            LORGIS_TRY(KOEF.seek_key(code));
            while (!KOEF.eof()) {
              auto key = KOEF.current_key();
              if (!key) return key.take_error();
              // The first key that no longer starts with the prefix ends the run of matching rows.
              if (key->compare(0, code.size(), code) != 0) break;
              auto w = row_window(KOEF, {"DATEBEG", "DATEEND", Window::kMonth});
              if (!w) return w.take_error();
              if (in_month_window(w->first, w->second, cYYYYMM)) {
                // Set only for a row valid in the period. An МО whose own rows have all expired
                // therefore still receives the general ones.
                if (mo == nMO && nMO != 0) own_found = true;
                KoefEntry e;
                e.typ = typ;
                e.typ2 = group;
                e.usl_ok = usl_ok;
                e.cod_lpu = mo;
                e.lvl = level.lvl;
                e.hmp = level.hmp;
                e.podr = level.podr;
                e.date_beg = w->first;
                e.date_end = w->second;
                auto id = read_int(KOEF, "ID");
                if (!id) return id.take_error();
                e.id = *id;
                auto comment = read_text(KOEF, "COMMENT");
                if (!comment) return comment.take_error();
                e.comment = std::string(xbase::alltrim(*comment));
                auto param = read_text(KOEF, "PARAM_EX");
                if (!param) return param.take_error();
                e.param_ex = std::string(xbase::alltrim(*param));
                // Level coefficients are the product of two factors: 1.2 and 1.05 give 1.26 and
                // the text "1.2*1.05". When either factor is 1 the text stays empty, as the
                // product already shows the other.
                if (typ == 1) {
                  auto k1 = read_num(KOEF, "KOEF1");
                  if (!k1) return k1.take_error();
                  auto k2 = read_num(KOEF, "KOEF2");
                  if (!k2) return k2.take_error();
                  e.value = *k1 * *k2;
                  if (*k1 != 1 && *k2 != 1) e.factor_text = say(*k1) + "*" + say(*k2);
                  // Level rows get a suffix that tells them apart in the protocol, for example "
                  // (МО 2 уровня, 2.1 ур./подур. оказания МП)".
                  e.comment += " (МО "_cp;
                  e.comment += std::to_string(level.category);
                  e.comment += " уровня, "_cp;
                  e.comment += xbase::alltrim(level.lvl);
                  e.comment += " ур./подур. оказания МП"_cp;
                  if (level.podr != 0) {
                    e.comment += " в отделении "_cp;
                    e.comment += std::to_string(level.podr);
                    e.comment += ", оказывающем ВМП"_cp;
                  }
                  e.comment += ")";
                } else {
                  auto k = read_num(KOEF, "KOEF");
                  if (!k) return k.take_error();
                  e.value = *k;
                }
                out.entries.push_back(std::move(e));
              }
              LORGIS_TRY(KOEF.skip());
            }
          }
        }
  return out;
}

// The title and the month lines are written only when the first used entry needs them, so a run
// that applied no coefficient adds no lines at all.
void PPRINTKOEF(std::vector<std::string>& aLines, const std::vector<KoefPeriod>& AKOEFF) {
  bool header = false;
  for (const auto& p : AKOEFF) {
    bool period_line = false;
    for (const auto& e : p.entries) {
      if (!e.used) continue;
      if (!header) {
        aLines.emplace_back();
        aLines.emplace_back("Данные были приняты со следующими коэффициентами индексации:"_cp);
        header = true;
      }
      // A period that is not six characters long gets no month line, though its entries are still
      // printed. Characters 5 and 6 must be digits for std::stoi.
      if (!period_line && p.period.size() == 6) {
        aLines.push_back(month_name(std::stoi(p.period.substr(4, 2))) + ", " + p.period.substr(0, 4));
        period_line = true;
      }
      std::string line = "- " + e.comment + " " + say(e.value);
      // The factors follow the value only when there are two of them, as in "1.26 (1.2*1.05)".
      if (e.factor_text.find('*') != std::string::npos) line += " (" + e.factor_text + ")";
      aLines.push_back(std::move(line));
    }
  }
}

namespace {

// The sum of the items of a packed list whose coefficient is of group
// nTyp2; typ2_of answers the group of an id key, or nothing.
template <class Typ2Of>
Result<double> group_sum(std::string_view cSlKoef, int nTyp2, Typ2Of typ2_of) {
  double sum = 0;
  for (const auto& item : FSTR2MAS4(cSlKoef, 1)) {
    // The id goes through a number back to STR form, so "12" becomes "  12" and matches the keys
    // of index 2. An id without a row adds nothing to the sum.
    Result<std::optional<int>> typ2 = typ2_of(str_n(xbase::val(item.code).value, 4));
    if (!typ2) return typ2.take_error();
    if (*typ2 && **typ2 == nTyp2) sum += xbase::val(item.quantity).value;
  }
  return sum;
}

}  // namespace

// Index 2 is needed to seek by id. The seeks move the record position of KOEF, so a caller can't
// count on it afterwards.
Result<double> FDEFZ_SL(storage::WorkArea& KOEF, std::string_view cSlKoef, int nTyp2) {
  LORGIS_TRY(KOEF.set_order(2));
  auto sum = group_sum(cSlKoef, nTyp2, [&KOEF](const std::string& key) -> Result<std::optional<int>> {
    LORGIS_TRY(KOEF.seek_key(key));
    if (!KOEF.found()) return std::optional<int>();
    auto typ2 = read_int(KOEF, "TYP2");
    if (!typ2) return typ2.take_error();
    return std::optional<int>(*typ2);
  });
  if (!sum) return sum;
  LORGIS_TRY(KOEF.set_order(1));
  return sum;
}

// Walks KOEF in index 2 and keeps the key text as it stands, which is the same STR form that
// group_sum builds for its lookups.
Result<KoefGroups> KoefGroups::build(storage::WorkArea& KOEF) {
  KoefGroups g;
  PositionGuard guard(KOEF, 2);
  LORGIS_TRY(guard.status());
  LORGIS_TRY(KOEF.go_top());
  while (!KOEF.eof()) {
    auto key = KOEF.current_key();
    if (!key) return key.take_error();
    auto typ2 = read_int(KOEF, "TYP2");
    if (!typ2) return typ2.take_error();
    g.typ2_.emplace(std::move(*key), *typ2);  // a seek finds the first of equal keys
    LORGIS_TRY(KOEF.skip());
  }
  // Restored explicitly so that a failure to do so reaches the caller as an error.
  LORGIS_TRY(guard.restore());
  return g;
}

// Shares group_sum with FDEFZ_SL, so both treat ids and unknown items alike. The map lookup
// returns no errors, hence the 0 at the end is only a formal fallback.
double KoefGroups::sum(std::string_view cSlKoef, int nTyp2) const {
  auto sum = group_sum(cSlKoef, nTyp2, [this](const std::string& key) -> Result<std::optional<int>> {
    auto it = typ2_.find(key);
    return it == typ2_.end() ? std::optional<int>() : std::optional<int>(it->second);
  });
  return sum ? *sum : 0;
}

}  // namespace lorgis::app
