#include "editors/financing_contracts.h"

#include "app/lookup_fields.h"
#include "app/mo_browser.h"
#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::editors {

namespace {

int ym(int year, int month) { return year * 100 + month; }

bool covers_part(int other, int mine) { return other == mine || other == 2 || mine == 2; }

}  // namespace

std::optional<Contract> covering_contract(const std::vector<Contract>& others, const Contract& c) {
  const int begin = ym(c.year_beg, c.month_beg);
  for (const Contract& o : others) {
    if (o.recno == c.recno && c.recno != 0) continue;
    if (o.mo != c.mo || o.smofin != c.smofin || o.smo != c.smo) continue;
    if (!covers_part(o.stac, c.stac) || !covers_part(o.pop, c.pop)) continue;
    const bool open = o.year_end == 0;
    if (ym(o.year_beg, o.month_beg) <= begin && (open || ym(o.year_end, o.month_end) >= begin)) return o;
  }
  return std::nullopt;
}

Result<std::vector<Contract>> contracts_of(storage::WorkArea& fns, int mo, int smofin) {
  std::vector<Contract> out;
  const std::string key = xbase::str(mo, 4) + xbase::str(smofin, 2);
  LORGIS_TRY(fns.set_order(2));
  LORGIS_TRY(fns.seek_key(key));
  while (!fns.eof()) {
    auto k = fns.current_key();
    if (!k) return k.take_error();
    if (k->compare(0, key.size(), key) != 0) break;
    if (!fns.deleted()) {
      auto n = [&fns](const char* f) { return app::field_num(fns, f); };
      out.push_back({fns.recno(), n("NPPLPU"), n("SMOFIN"), n("SMO"), n("STAC"), n("POP"), n("YEARBEG"),
                     n("MONTHBEG"), n("YEAREND"), n("MONTHEND")});
    }
    LORGIS_TRY(fns.skip(1));
  }
  return out;
}

Result<std::string> POSTBEG(app::Road& road, const Contract& c) {
  storage::WorkArea* fns = road.ws.find("FNS");
  if (fns == nullptr) return make_error(ErrorKind::kArgument, "table not open", "FNS");
  const std::uint32_t at = fns->recno();
  auto all = contracts_of(*fns, c.mo, c.smofin);
  if (!all) return all.take_error();
  const auto o = covering_contract(*all, c);
  if (!o) {
    (void)fns->go_to(at);
    return std::string();
  }
  // The insurer texts as the contract list shows them.
  (void)fns->go_to(o->recno);
  const std::vector<std::string> shown = app::contract_row(road);
  (void)fns->go_to(at);
  const std::string insurer = shown.size() > 0 ? std::string(xbase::alltrim(shown[0])) : std::string();
  const std::string group = shown.size() > 1 ? std::string(xbase::alltrim(shown[1])) : std::string();
  static const std::string_view scopes[] = {"пол-ке"_cp, "стац-ру"_cp, "ЛПУ"_cp};
  static const std::string_view pops[] = {"работающее"_cp, "неработающее"_cp, "всего"_cp};
  std::string text = std::string("Сообщение|С СМО "_cp) + insurer +
                     std::string("|уже заключен договор на финансирование"_cp) + std::string("|по "_cp) +
                     std::string(scopes[std::clamp(o->stac, 0, 2)]) + std::string(",население  "_cp) +
                     std::string(pops[std::clamp(o->pop, 0, 2)]) + std::string(",СМП "_cp) +
                     group + std::string("|начало финансирования : год "_cp) +
                     std::to_string(o->year_beg) + std::string(" месяц "_cp) + std::to_string(o->month_beg);
  if (o->year_end != 0)
    text += std::string("|оконч. финансирования : год "_cp) + std::to_string(o->year_end) +
            std::string(" месяц "_cp) + std::to_string(o->month_end);
  return text;
}

}  // namespace lorgis::editors
