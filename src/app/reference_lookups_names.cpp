// Names for titles, footers and protocol lines. Every lookup here keeps the
// record position and index order of the tables it reads.
#include <algorithm>

#include "app/dated_lookup.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::app {

namespace {

// A parent chain longer than this is a loop in the МО tree.
constexpr int kMaxDepth = 64;

Result<bool> seek_mo(storage::WorkArea& LPU, int nMO) {
  LORGIS_TRY(LPU.set_order(1));
  LORGIS_TRY(LPU.seek_key(str_f(LPU, "NPP", nMO)));
  return LPU.found();
}

// Trimmed text field of the row an exact seek finds, or nothing.
Result<std::optional<std::string>> name_by_key(storage::WorkArea& wa, const std::string& key, std::string_view field) {
  PositionGuard guard(wa);
  LORGIS_TRY(wa.seek_key(key));
  if (!wa.found()) return std::optional<std::string>();
  auto v = read_text(wa, field);
  if (!v) return v.take_error();
  return std::optional<std::string>(std::string(xbase::alltrim(*v)));
}

}  // namespace

Result<std::string> SEEKLPU(storage::WorkArea& LPU, int nMO) {
  PositionGuard guard(LPU);
  auto found = seek_mo(LPU, nMO);
  if (!found) return found.take_error();
  if (!*found) return str_n(nMO, 4);
  auto name = read_text(LPU, "NAME");
  if (!name) return name.take_error();
  return std::string(xbase::alltrim(*name));
}

Result<std::pair<std::string, int>> SEEKTER(storage::WorkArea& LPU, int nMO) {
  PositionGuard guard(LPU);
  auto found = seek_mo(LPU, nMO);
  if (!found) return found.take_error();
  if (!*found) return std::pair<std::string, int>{"", 0};
  int code = nMO;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    auto parent = read_int(LPU, "NPPPREV");
    if (!parent) return parent.take_error();
    if (*parent == 0) break;
    auto up = seek_mo(LPU, *parent);
    if (!up) return up.take_error();
    if (!*up) {
      // A parent missing from the tree: the last node found is the top.
      auto back = seek_mo(LPU, code);
      if (!back) return back.take_error();
      break;
    }
    code = *parent;
  }
  auto name = read_text(LPU, "NAME");
  if (!name) return name.take_error();
  return std::pair<std::string, int>{std::string(xbase::alltrim(*name)), code};
}

Result<std::string> SEEKTERLPU(storage::WorkArea& LPU, int nMO) {
  auto ter = SEEKTER(LPU, nMO);
  if (!ter) return ter.take_error();
  if (ter->second == 0) return std::string();
  auto name = SEEKLPU(LPU, nMO);
  if (!name) return name.take_error();
  return ter->first + ", " + *name;
}

Result<std::pair<std::string, int>> SEEKCITY1(storage::WorkArea& SPIMNS, storage::WorkArea& LPU,
                                              const AppSettings& settings, std::string_view cCode) {
  std::string code(xbase::alltrim(cCode));
  std::optional<int> group;
  {
    PositionGuard guard(SPIMNS, 1);
    LORGIS_TRY(guard.status());
    LORGIS_TRY(SPIMNS.seek_key(code));
    if (SPIMNS.found()) {
      auto count = LPU.last_rec();
      if (!count) return count.take_error();
      auto g = read_int(SPIMNS, *count > 500 ? "NPPLPU" : "GRP_ID");
      if (!g) return g.take_error();
      group = *g;
    }
  }
  if (group) {
    if (*group == 0) return std::pair<std::string, int>{std::string(" Безадресные"_cp), 0};
    auto name = SEEKLPU(LPU, *group);
    if (!name) return name.take_error();
    return std::pair<std::string, int>{*name, *group};
  }
  if (!settings.home_region.empty() && code.compare(0, settings.home_region.size(), settings.home_region) == 0)
    return std::pair<std::string, int>{code, static_cast<int>(xbase::val(code).value)};
  return std::pair<std::string, int>{std::string(" Др.регионы"_cp), -1};
}

Result<std::string> SEEKRSRCH(storage::WorkArea& RSRCH, storage::WorkArea* CNDPTAR, std::string_view cId, int nCond) {
  std::string id(xbase::alltrim(cId));
  auto name = name_by_key(RSRCH, xbase::padr(id, field_width(RSRCH, "RSRCH_ID")), "NAME");
  if (!name) return name.take_error();
  std::string out = *name ? **name : id;
  if (nCond != 0 && CNDPTAR) {
    auto cond = name_by_key(*CNDPTAR, xbase::padr(id, field_width(*CNDPTAR, "RSRCH_ID")) + str_n(nCond, 3), "SHORTNAME");
    if (!cond) return cond.take_error();
    if (*cond) out += "(" + **cond + ")";
  }
  return out;
}

Result<std::string> SEEKMES(storage::WorkArea& MES, storage::WorkArea* MES_MOD, int nMes, int nModel) {
  auto name = name_by_key(MES, str_n(nMes, 2), "NAME");
  if (!name) return name.take_error();
  std::string out = *name ? **name : str_n(nMes, 2);
  if (nModel != 0) {
    std::optional<std::string> model;
    if (MES_MOD) {
      auto m = name_by_key(*MES_MOD, str_n(nMes, 2) + str_n(nModel, 2), "MODEL_NAME");
      if (!m) return m.take_error();
      model = std::move(*m);
    }
    out += " (модель "_cp;
    out += model ? *model : str_n(nModel, 2);
    out += ")";
  }
  return out;
}

Result<std::string> SEEKVID_HMP(storage::WorkArea& V018, std::string_view cVid, std::string_view cYYYYMM) {
  PositionGuard guard(V018);
  std::string code = xbase::padr(cVid, field_width(V018, "IDHVID"));
  auto hit = dated_lookup_month(V018, code, cYYYYMM, {"DATEBEG", "DATEEND", Window::kMonth});
  if (!hit) return hit.take_error();
  if (!*hit) return std::string(cVid);
  auto name = read_text(V018, "HVIDNAME");
  if (!name) return name.take_error();
  return std::string(xbase::alltrim(*name));
}

Result<std::string> SEEKMOD_HMP(storage::WorkArea& HMP_MOD, storage::WorkArea& V022, int nModel,
                                std::string_view cYYYYMM) {
  bool old = cYYYYMM < "202001";
  auto name = old ? name_by_key(HMP_MOD, str_n(nModel, 5), "NAME") : name_by_key(V022, str_n(nModel, 5), "MPACNAME");
  if (!name) return name.take_error();
  return *name ? **name : str_n(nModel, 5);
}

Result<std::string> SEEKMET_HMP(storage::WorkArea& V019, int nMethod, std::string_view cVid, std::string_view cYYYYMM) {
  std::string out = std::to_string(nMethod);
  PositionGuard guard(V019);
  std::string code = str_n(nMethod, 4) + xbase::padr(cVid, field_width(V019, "HVID"));
  auto hit = dated_scan(V019, code, xbase::stod(std::string(cYYYYMM) + "01"), {"DATEBEG", "DATEEND", Window::kDay});
  if (!hit) return hit.take_error();
  if (*hit) {
    auto name = read_text(V019, "HMNAME");
    if (!name) return name.take_error();
    out += " " + std::string(xbase::alltrim(*name));
  }
  return out;
}

std::string SEEKLECH_HMP(int nKind) {
  switch (nKind) {
    case 1: return std::string("тер."_cp);
    case 2: return std::string("хир."_cp);
    case 3: return std::string("комб."_cp);
    case 4: return std::string("хир. и(или) луч."_cp);
    case 5: return std::string("хир. или тер."_cp);
    default: return std::to_string(nKind);
  }
}

Result<std::string> SEEKHMP_P17(storage::WorkArea& HMP_P17, int nId, xbase::Date dDate) {
  std::string out = str_n(nId, 2);
  PositionGuard guard(HMP_P17);
  auto hit = dated_lookup(HMP_P17, str_f(HMP_P17, "HMP_P17_ID", nId), dDate, {"DATEBEG", "DATEEND", Window::kDay});
  if (!hit) return hit.take_error();
  if (*hit) {
    auto name = read_text(HMP_P17, "NAME");
    if (!name) return name.take_error();
    out += " " + std::string(xbase::alltrim(*name));
  }
  return out;
}

Result<std::string> FSEEKPURP(storage::WorkArea& PURP, int nPlace, std::string_view cPurpose) {
  auto name = name_by_key(PURP, str_f(PURP, "PLACE", nPlace) + xbase::padr(cPurpose, field_width(PURP, "PURPOSE")),
                          "COMMENT");
  if (!name) return name.take_error();
  return *name ? **name : std::string(cPurpose);
}

}  // namespace lorgis::app
