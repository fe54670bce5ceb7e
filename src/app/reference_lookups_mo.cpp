// Attributes of an МО for a period: the field of LPU, or its dated
// override in LPUHIST (window begin <= date < end, end required).
#include "app/dated_lookup.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"
#include "xbase/dates.h"

namespace lorgis::app {

namespace {

Result<bool> seek_mo(storage::WorkArea& LPU, int nMO) {
  LORGIS_TRY(LPU.set_order(1));
  LORGIS_TRY(LPU.seek_key(str_f(LPU, "NPP", nMO)));
  return LPU.found();
}

xbase::Date first_of(std::string_view period) { return xbase::stod(std::string(period) + "01"); }

// The МО under the LPU pointer is financed by the fund and not closed
// before the period.
Result<bool> open_in(storage::WorkArea& LPU, std::string_view period) {
  auto fomc = read_bool(LPU, "FOMC");
  if (!fomc) return fomc.take_error();
  if (!*fomc) return false;
  auto end = read_date(LPU, "DATE_END");
  if (!end) return end.take_error();
  return end->empty() || xbase::dtos(*end).substr(0, 6) >= period;
}

// The attribute on a date: history first, else the field.
Result<xbase::Value> attribute(MoTables& t, std::string_view field, xbase::Date date) {
  auto h = SEEKLPUHIST(t, field, date);
  if (!h) return h.take_error();
  if (*h) return std::move(**h);
  return t.LPU.get(field);
}

Result<int> int_attribute(MoTables& t, int nMO, std::string_view period, std::string_view field) {
  PositionGuard guard(t.LPU);
  ScopeOff whole(t.LPU);  // the МО browser scopes the table to one territory
  auto found = seek_mo(t.LPU, nMO);
  if (!found) return found.take_error();
  if (!*found) return 0;
  auto open = open_in(t.LPU, period);
  if (!open) return open.take_error();
  if (!*open) return 0;
  auto v = attribute(t, field, first_of(period));
  if (!v) return v.take_error();
  return v->is_number() ? static_cast<int>(v->num()) : 0;
}

}  // namespace

Result<std::optional<xbase::Value>> SEEKLPUHIST(MoTables& t, std::string_view cField, xbase::Date dDate) {
  if (!t.LPUHIST || t.LPU.eof()) return std::optional<xbase::Value>();
  storage::WorkArea& h = *t.LPUHIST;
  auto npp = read_num(t.LPU, "NPP");
  if (!npp) return npp.take_error();
  std::string code = str_f(h, "NPP", *npp) + xbase::padr(xbase::upper(cField), field_width(h, "NAME_FLD"));
  LORGIS_TRY(h.seek_key(code));
  if (!h.found()) return std::optional<xbase::Value>();
  auto hit = dated_lookup(h, code, dDate, {"DATE_BEG", "DATE_END", Window::kEndExclusive});
  if (!hit) return hit.take_error();
  if (!*hit) return std::optional<xbase::Value>();
  auto type = read_text(h, "TYPE_FLD");
  if (!type) return type.take_error();
  auto v = h.get("VAL_" + xbase::upper(xbase::alltrim(*type)));
  if (!v) return v.take_error();
  return std::optional<xbase::Value>(std::move(*v));
}

Result<bool> DEFMASTER(MoTables& t, const AppSettings& settings, int nMO, std::string_view cYYYYMM, int nAnyPeriod) {
  if (nAnyPeriod != 1) {
    // An empty boundary leaves that side of the attachment window open.
    if (!settings.CBEGATTACH.empty() && cYYYYMM < settings.CBEGATTACH) return false;
    if (!settings.CENDATTACH.empty() && cYYYYMM > settings.CENDATTACH) return false;
  }
  auto nor_pay = int_attribute(t, nMO, cYYYYMM, "NOR_PAY");
  if (!nor_pay) return nor_pay.take_error();
  return *nor_pay == 2;
}

Result<int> DEFLPU_AGE(MoTables& t, int nMO, std::string_view cYYYYMM) { return int_attribute(t, nMO, cYYYYMM, "AGE"); }

Result<int> DEFSKOR_MP(MoTables& t, int nMO, std::string_view cYYYYMM) {
  return int_attribute(t, nMO, cYYYYMM, "SKOR_MP");
}

Result<std::vector<LevelEntry>> DEFCATEGORY(MoTables& t, int nMO, std::string_view cYYYYMM) {
  auto category = int_attribute(t, nMO, cYYYYMM, "CATEGORY");
  if (!category) return category.take_error();
  std::vector<LevelEntry> out;
  if (t.LVL) {
    storage::WorkArea& lvl = *t.LVL;
    PositionGuard guard(lvl, 1);
    LORGIS_TRY(guard.status());
    for (int usl_ok : {1, 2})
      for (int hmp : {0, 1})
        for (int mo : {nMO, 0}) {
          std::string code = str_f(lvl, "USL_OK", usl_ok) + str_f(lvl, "CATEGORY", *category) + str_f(lvl, "HMP", hmp) +
                             str_f(lvl, "COD_LPU", mo);
          std::size_t before = out.size();
          LORGIS_TRY(lvl.seek_key(code));
          while (!lvl.eof()) {
            auto key = lvl.current_key();
            if (!key) return key.take_error();
            if (key->compare(0, code.size(), code) != 0) break;
            auto w = row_window(lvl, {"DATEBEG", "DATEEND", Window::kMonth});
            if (!w) return w.take_error();
            if (in_month_window(w->first, w->second, cYYYYMM)) {
              LevelEntry e{*category, "", usl_ok, hmp, 0};
              auto text = lvl.get("LVL");
              if (!text) return text.take_error();
              e.lvl = text->is_string() ? text->str() : std::string();
              auto podr = read_int(lvl, "PODR");
              if (!podr) return podr.take_error();
              e.podr = *podr;
              out.push_back(std::move(e));
            }
            LORGIS_TRY(lvl.skip());
          }
          if (out.size() > before) break;  // the МО's own rows: no general rows
        }
  }
  out.push_back({*category, "   ", 3, 0, 0});
  out.push_back({*category, "   ", 4, 0, 0});
  return out;
}

Result<std::pair<xbase::Date, xbase::Date>> DEFLPU_BE(MoTables& t, int nMO, xbase::Date dDate) {
  PositionGuard guard(t.LPU);
  auto found = seek_mo(t.LPU, nMO);
  if (!found) return found.take_error();
  if (!*found) return std::pair<xbase::Date, xbase::Date>();
  auto b = read_date(t.LPU, "DATE_BEG");
  if (!b) return b.take_error();
  auto e = read_date(t.LPU, "DATE_END");
  if (!e) return e.take_error();
  if (*b <= dDate && (e->empty() || dDate <= *e)) return std::pair{*b, *e};
  std::pair<xbase::Date, xbase::Date> out;
  auto hb = SEEKLPUHIST(t, "DATE_BEG", dDate);
  if (!hb) return hb.take_error();
  if (*hb && (*hb)->is_date()) out.first = (*hb)->date();
  auto he = SEEKLPUHIST(t, "DATE_END", dDate);
  if (!he) return he.take_error();
  if (*he && (*he)->is_date()) out.second = (*he)->date();
  return out;
}

}  // namespace lorgis::app
