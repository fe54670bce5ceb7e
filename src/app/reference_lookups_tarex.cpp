// Additional tariffs by node of the МО tree.
#include <functional>

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"
#include "xbase/dates.h"

namespace lorgis::app {

namespace {

// Parent of a node of the МО tree (0 for a top node or a missing one).
Result<int> parent_of(storage::WorkArea& LPU, int node) {
  LORGIS_TRY(LPU.seek_key(str_f(LPU, "NPP", node)));
  if (!LPU.found()) return 0;
  return read_int(LPU, "NPPPREV");
}

struct Tree {
  int mo, parent, grandparent;
};

// Walks the TAREX rows of the type begun by the period and asks `fits`
// of the row's МО and its ancestors.
Result<bool> walk(storage::WorkArea& TAREX, storage::WorkArea& LPU, int nTarTyp, std::string_view period,
                  const std::function<bool(const Tree&)>& fits) {
  PositionGuard tarex_guard(TAREX);
  PositionGuard lpu_guard(LPU, 1);
  LORGIS_TRY(lpu_guard.status());
  std::string type = xbase::padl(std::to_string(nTarTyp), field_width(TAREX, "TAR_TYP"));
  LORGIS_TRY(TAREX.seek_key(type));
  while (!TAREX.eof()) {
    auto t = read_text(TAREX, "TAR_TYP");
    if (!t) return t.take_error();
    if (xbase::padl(xbase::alltrim(*t), type.size()) != type) break;
    auto begin = read_date(TAREX, "DATE_TAR");
    if (!begin) return begin.take_error();
    if (xbase::dtos(*begin).substr(0, 6) <= period) {
      auto code = read_text(TAREX, "COD_LPU");
      if (!code) return code.take_error();
      Tree tree{static_cast<int>(xbase::val(*code).value), 0, 0};
      auto p = parent_of(LPU, tree.mo);
      if (!p) return p.take_error();
      tree.parent = *p;
      if (tree.parent != 0) {
        auto g = parent_of(LPU, tree.parent);
        if (!g) return g.take_error();
        tree.grandparent = *g;
      }
      if (fits(tree)) return true;
    }
    LORGIS_TRY(TAREX.skip());
  }
  return false;
}

constexpr int kMainTerritory = 27;

}  // namespace

Result<bool> SEEKTAREX1(storage::WorkArea& TAREX, storage::WorkArea& LPU, int nTarTyp, std::string_view cYYYYMM,
                        int nTerritory, int nNode, int nLevel) {
  return walk(TAREX, LPU, nTarTyp, cYYYYMM, [&](const Tree& t) {
    if (nTerritory == 0) return t.parent == nNode || (nNode == kMainTerritory && t.grandparent == kMainTerritory);
    if (nTerritory == kMainTerritory) return nLevel == 0 ? t.parent == nNode : t.grandparent == kMainTerritory;
    return nLevel == 0 ? t.mo == nNode : t.parent == nTerritory;
  });
}

Result<bool> SEEKTAREX2(storage::WorkArea& TAREX, storage::WorkArea& LPU, int nTarTyp, std::string_view cYYYYMM,
                        int nTerritory, int nNode, int nLevel, bool LRAION) {
  return walk(TAREX, LPU, nTarTyp, cYYYYMM, [&](const Tree& t) {
    if (nLevel == 0) return t.mo == nNode;
    return LRAION ? t.grandparent == kMainTerritory : t.parent == nTerritory;
  });
}

}  // namespace lorgis::app
