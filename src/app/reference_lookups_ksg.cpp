// Billing groups (KSG): names, coefficients and the search by parameter.
#include <algorithm>

#include "app/dated_lookup.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/packed_text.h"
#include "app/reference_lookups.h"
#include "text/cp866.h"

namespace lorgis::app {

namespace {

const DatedSpec kKsgWindow{"DATE_BEG", "DATE_END", Window::kDay};

std::string model_text(double model) {
  std::string s = xbase::str(model);
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// Forward scan of index 1 from the care condition and group; `row_ok`
// decides on the PARAM_EX of each row valid on the date.
Result<int> scan_by_parameter(storage::WorkArea& KSG, int nUslOk, int nKPG, xbase::Date dDate,
                              const std::function<bool(std::string_view)>& row_ok) {
  PositionGuard guard(KSG, 1);
  LORGIS_TRY(guard.status());
  std::string code = str_f(KSG, "USL_OK", nUslOk) + str_f(KSG, "KPG_ID", nKPG);
  auto hit = dated_scan(KSG, code, dDate, kKsgWindow, [&](storage::WorkArea& a) -> Result<bool> {
    auto p = read_text(a, "PARAM_EX");
    if (!p) return p.take_error();
    return row_ok(*p);
  });
  if (!hit) return hit.take_error();
  if (!*hit) return 0;
  return read_int(KSG, "KSG_ID");
}

}  // namespace

int ksg_usl_ok(std::string_view cPurpose, xbase::Date dDate) {
  if (dDate < xbase::Date::from_ymd(2016, 10, 1)) return 0;
  return xbase::rtrim(cPurpose) == "К"_cp ? 1 : 2;
}

std::string BillingGroupText::text() const {
  return str_n(kpg, 3) + "." + xbase::padl(ksg, 6) + " " + name;
}

namespace {

// The group's name with its model note (mode 1 adds the second number).
Result<std::string> group_name(storage::WorkArea& KSG, int nKPG, int nKSG, bool with_second_number) {
  if (nKPG == 18 && nKSG == 0) return std::string("Нефрология"_cp);
  auto name = read_text(KSG, "NAME");
  if (!name) return name.take_error();
  std::string out(xbase::alltrim(*name));
  if (nKSG != 0) {
    auto model = read_num(KSG, "MODEL");
    if (!model) return model.take_error();
    out += " (м."_cp;
    out += model_text(*model);
    if (with_second_number) {
      auto num2 = read_text(KSG, "KSG_NUM2");
      if (!num2) return num2.take_error();
      if (!xbase::alltrim(*num2).empty()) out += ", " + std::string(xbase::alltrim(*num2));
    }
    out += ")";
  }
  return out;
}

Result<bool> seek_group(storage::WorkArea& KSG, std::string_view cPurpose, int nKPG, int nKSG, xbase::Date dDate) {
  std::string code = str_f(KSG, "USL_OK", ksg_usl_ok(cPurpose, dDate)) + str_f(KSG, "KPG_ID", nKPG) +
                     str_f(KSG, "KSG_ID", nKSG);
  return dated_lookup(KSG, code, dDate, kKsgWindow);
}

}  // namespace

Result<BillingGroupText> billing_group_text(storage::WorkArea& KSG, std::string_view cPurpose, int nKPG, int nKSG,
                                            xbase::Date dDate) {
  auto hit = seek_group(KSG, cPurpose, nKPG, nKSG, dDate);
  if (!hit) return hit.take_error();
  BillingGroupText t;
  t.kpg = nKPG;
  if (!*hit) {
    t.ksg = nKSG == 0 ? std::string() : std::string(xbase::alltrim(str_n(nKSG, 6)));
    t.name = "***";
    return t;
  }
  auto num = read_text(KSG, "KSG_NUM");
  if (!num) return num.take_error();
  t.ksg = std::string(xbase::alltrim(*num));
  auto name = group_name(KSG, nKPG, nKSG, true);
  if (!name) return name.take_error();
  t.name = std::move(*name);
  return t;
}

Result<std::string> FSEEKKSG(storage::WorkArea& KSG, std::string_view cPurpose, int nKPG, int nKSG, xbase::Date dDate,
                             int nMode) {
  if (nMode == 1) {
    auto t = billing_group_text(KSG, cPurpose, nKPG, nKSG, dDate);
    if (!t) return t.take_error();
    return t->text();
  }
  auto hit = seek_group(KSG, cPurpose, nKPG, nKSG, dDate);
  if (!hit) return hit.take_error();
  if (!*hit) return std::string();
  std::string out;
  if (nMode != 0) {
    auto num = read_text(KSG, "KSG_NUM");
    if (!num) return num.take_error();
    out += str_n(nKPG, 3) + "." + xbase::padl(xbase::alltrim(*num), 6) + " ";
  }
  auto name = group_name(KSG, nKPG, nKSG, false);
  if (!name) return name.take_error();
  return out + *name;
}

Result<xbase::Value> FSEEKKSG2(storage::WorkArea& KSG, const KsgRules& rules, std::string_view cPurpose, int nKSG,
                               xbase::Date dDate, int nMode, int nZato, int nMO) {
  PositionGuard guard(KSG, 2);
  LORGIS_TRY(guard.status());
  std::string code = str_f(KSG, "USL_OK", ksg_usl_ok(cPurpose, dDate)) + str_f(KSG, "KSG_ID", nKSG);
  auto hit = dated_lookup(KSG, code, dDate, kKsgWindow);
  if (!hit) return hit.take_error();
  if (!*hit) {
    if (nMode == 0) return xbase::Value(xbase::Array{0, 0, 0, "", ""});
    if (nMode == 1 || nMode == 2) return xbase::Value(0);
    return xbase::Value("");
  }
  auto kz = KSG.get("KZ");
  if (!kz) return kz.take_error();
  auto model = read_num(KSG, "MODEL");
  if (!model) return model.take_error();
  bool listed = std::find(rules.koef_up2_mo.begin(), rules.koef_up2_mo.end(), nMO) != rules.koef_up2_mo.end();
  bool second = dDate >= xbase::Date::from_ymd(2021, 2, 1) &&
                (nZato != 0 || ((*model == 9 || *model == 10) && listed));
  auto up = KSG.get(second ? "KOEF_UP2" : "KOEF_UP");
  if (!up) return up.take_error();
  auto num2_raw = read_text(KSG, "KSG_NUM2");
  if (!num2_raw) return num2_raw.take_error();
  std::string num2 = nKSG == 0 ? "0" : std::string(xbase::alltrim(*num2_raw));
  auto param = read_text(KSG, "PARAM_EX");
  if (!param) return param.take_error();
  std::string param_ex(xbase::alltrim(*param));
  auto num = read_text(KSG, "KSG_NUM");
  if (!num) return num.take_error();
  std::string ksg_num(xbase::alltrim(*num));
  switch (nMode) {
    case 0: {
      auto dzp = KSG.get("DZP");
      if (!dzp) return dzp.take_error();
      return xbase::Value(xbase::Array{*kz, *up, *dzp, param_ex, num2});
    }
    case 1:
      return *kz;
    case 2:
      return KSG.get("KPG_ID");
    case 3: {
      auto name = read_text(KSG, "NAME");
      if (!name) return name.take_error();
      auto id = read_num(KSG, "KSG_ID");
      if (!id) return id.take_error();
      std::string id_text = str_f(KSG, "KSG_ID", *id);
      std::string out = ksg_num + "(" + num2 + ")" + " '" + std::string(xbase::alltrim(*name));
      out += "', мод."_cp;
      out += str_f(KSG, "MODEL", *model);
      if (xbase::alltrim(id_text) != ksg_num) {
        out += " (код "_cp;
        out += id_text + ")";
      }
      return xbase::Value(out);
    }
    case 4:
      return xbase::Value(ksg_num);
    case 5:
      return *up;
    case 6:
      return xbase::Value(param_ex);
    case 7:
      return xbase::Value(num2);
    default:
      return xbase::Value("");
  }
}

Result<int> FSEEKKSG3(storage::WorkArea& KSG, int nUslOk, int nKPG, std::string_view cParam, xbase::Date dDate) {
  return scan_by_parameter(KSG, nUslOk, nKPG, dDate,
                           [&](std::string_view p) { return p.find(cParam) != std::string_view::npos; });
}

Result<int> FSEEKKSG4(storage::WorkArea& KSG, int nUslOk, int nKPG, std::string_view cParamOpen,
                      std::string_view cClose, const xbase::Value& xValue, std::string_view cType, xbase::Date dDate) {
  const bool numeric = xbase::upper(cType) == "N";
  return scan_by_parameter(KSG, nUslOk, nKPG, dDate, [&](std::string_view p) {
    ParamValue v = FVALPARAM(p, cParamOpen, cClose);
    if (v.kind != ParamValue::Kind::kText) return false;
    for (const auto& r : FFILLMAS(v.text, cType)) {
      if (numeric && xValue.is_number() && r.from <= xValue.num() && xValue.num() <= r.to) return true;
      if (!numeric && xValue.is_string() && r.from_text == xbase::alltrim(xValue.str())) return true;
    }
    return false;
  });
}

}  // namespace lorgis::app
