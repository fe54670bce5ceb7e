// Reading packed texts: parameters, tagged values and delimited lists (FVALPARAM,
// FVALTAG, FSTR2MAS and its kin).

#include "app/packed_text.h"

#include <algorithm>

#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::app {

namespace {

std::string remove_blanks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != ' ') out.push_back(c);
  return out;
}

// A leading "_" is cut, or else a trailing one.
void cut_one_edge(std::string& s) {
  if (!s.empty() && s.front() == '_')
    s.erase(0, 1);
  else if (!s.empty() && s.back() == '_')
    s.pop_back();
}

bool seen(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

std::string join(const std::vector<std::string>& v, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) out += sep;
    out += v[i];
  }
  return out;
}

Result<std::string> field_text(storage::WorkArea& wa, std::string_view name) {
  auto v = wa.get(name);
  if (!v) return v.take_error();
  if (!v->is_string()) return make_error(ErrorKind::kType, "not a text field", wa.alias(), std::string(name));
  return v->str();
}

// "Корректировка записи #n[ GUID1], относящейся к ..." for the notes of a
// record that belongs to the case being checked.
std::string record_note(RecordCorrection& ctx, int nRecNo, std::string_view tail) {
  std::string s(CREDSTR);
  s += "Корректировка записи #"_cp;
  s += std::to_string(nRecNo);
  if (ctx.CYEARMONTH >= "202010" && ctx.SRC.table().field_slot("GUID1") >= 0) {
    auto g = ctx.SRC.get("GUID1");
    if (g && g->is_string()) {
      s += ' ';
      s += xbase::rtrim(g->str());
    }
  }
  s += tail;
  return s;
}

}  // namespace

std::string field_note(std::string_view field, std::string_view old_v, std::string_view new_v,
                       std::string_view credstr) {
  std::string s(credstr);
  s += "Корректировка поля "_cp;
  s += field;
  s += " ('";
  s += old_v;
  s += "' -> '";
  s += new_v;
  s += "')";
  return s;
}

std::vector<std::string> split_exact(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  if (sep.empty()) {
    out.emplace_back(s);
    return out;
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t p = s.find(sep, start);
    if (p == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, p - start));
    start = p + sep.size();
  }
}

std::vector<std::string> split_runs(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  for (auto& item : split_exact(s, sep))
    if (!item.empty()) out.push_back(std::move(item));
  return out;
}

ParamValue FVALPARAM(std::string_view cParams, std::string_view cName, std::string_view cDelim) {
  ParamValue r;
  if (cName.empty()) return r;
  for (const auto& item : split_runs(xbase::rtrim(cParams), cDelim)) {
    if (item.find(cName) == std::string::npos) continue;
    std::size_t eq = item.find('=');
    if (eq != std::string::npos && std::string_view(item).substr(0, eq) == cName) {
      r.kind = ParamValue::Kind::kText;
      r.text = item.substr(eq + 1);
      return r;
    }
    if (item == cName) {
      r.kind = ParamValue::Kind::kFlag;
      return r;
    }
  }
  return r;
}

std::string FVALTAG(std::string_view cText, std::string_view cOpen, std::string_view cClose) {
  if (cOpen.empty() || cClose.empty()) return {};
  std::size_t o = cText.find(cOpen);
  std::size_t c = cText.find(cClose);
  if (o == std::string_view::npos || c == std::string_view::npos) return {};
  std::size_t from = o + cOpen.size();
  if (c < from) return {};
  return std::string(cText.substr(from, c - from));
}

std::vector<RangeItem> FFILLMAS(std::string_view cList, std::string_view cType) {
  std::vector<RangeItem> out;
  const bool numeric = xbase::upper(cType) == "N";
  for (const auto& raw : split_runs(cList, ",")) {
    std::string_view item = xbase::alltrim(raw);
    if (item.empty()) continue;
    RangeItem r;
    std::size_t dash = item.find('-', 1);  // a leading minus is a sign
    if (dash == std::string_view::npos) {
      r.from_text = r.to_text = std::string(item);
    } else {
      r.from_text = std::string(xbase::alltrim(item.substr(0, dash)));
      r.to_text = std::string(xbase::alltrim(item.substr(dash + 1)));
    }
    if (numeric) {
      r.from = xbase::val(r.from_text).value;
      r.to = xbase::val(r.to_text).value;
    }
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<std::string> FSTR2MAS2(std::string_view cList, int nMode) {
  std::vector<std::string> out;
  std::string_view t = xbase::alltrim(cList);
  if (t.empty()) return out;
  for (auto& code : split_exact(t, "_"))
    if (nMode == 1 || !seen(out, code)) out.push_back(std::move(code));
  return out;
}

std::vector<ServItem> FSTR2MAS4(std::string_view cList, int nMode) {
  std::vector<ServItem> out;
  std::string_view t = xbase::alltrim(cList);
  if (t.empty()) return out;
  for (const auto& item : split_exact(t, "_")) {
    ServItem s;
    std::size_t tilde = item.find('~');
    s.code = item.substr(0, tilde);
    if (tilde != std::string::npos) s.quantity = item.substr(tilde + 1);
    bool dup = std::any_of(out.begin(), out.end(), [&](const ServItem& e) { return e.code == s.code; });
    if (nMode == 1 || !dup) out.push_back(std::move(s));
  }
  return out;
}

Result<std::vector<std::string>> FSTR2MAS(RecordCorrection& ctx, std::string_view cField, int nMode,
                                          std::optional<int> nRecNo) {
  auto raw = field_text(ctx.SRC, cField);
  if (!raw) return raw.take_error();
  const std::string old_v(xbase::alltrim(*raw));
  std::string new_v = xbase::strtran(remove_blanks(old_v), "__", "_");
  cut_one_edge(new_v);
  std::vector<std::string> codes;
  for (auto& code : split_exact(new_v, "_"))
    if (nMode == 1 || !seen(codes, code)) codes.push_back(std::move(code));
  if (nMode != 1) new_v = join(codes, "_");
  if (new_v != old_v) {
    LORGIS_TRY(ctx.SRC.put(cField, xbase::Value(new_v)));
    if (nRecNo) ctx.CERREDIT += record_note(ctx, *nRecNo, ", относящейся к данному случаю лечения)"_cp);
    ctx.CERREDIT += field_note(xbase::upper(cField), old_v, new_v);
  }
  return codes;
}

Result<std::vector<ServItem>> FSTR2MAS3(RecordCorrection& ctx, std::string_view cList, int nRecNo, int nKind) {
  std::string new_v = remove_blanks(cList) + "_";
  new_v = xbase::strtran(new_v, "~1_", "_");
  new_v = xbase::strtran(new_v, "__", "_");
  new_v = xbase::strtran(new_v, "~~", "~");
  // The "_" appended above only marks the end of the last item: a list that
  // began with "_" loses both edges, so no empty service is written back.
  if (!new_v.empty() && new_v.front() == '_') new_v.erase(0, 1);
  if (!new_v.empty() && new_v.back() == '_') new_v.pop_back();

  std::vector<ServItem> items;
  const bool with_quantities = new_v.find('~') != std::string::npos;
  if (!new_v.empty()) {
    for (const auto& item : split_exact(new_v, "_")) {
      ServItem s;
      std::size_t tilde = item.find('~');
      s.code = item.substr(0, tilde);
      if (tilde != std::string::npos) s.quantity = item.substr(tilde + 1);
      if (with_quantities) {
        auto first = std::find_if(items.begin(), items.end(), [&](const ServItem& e) { return e.code == s.code; });
        if (first != items.end()) {
          if (nRecNo == -1) {
            std::string d("дубль услуги <"_cp);
            d += first->code + "~" + first->quantity + ">, <" + item + ">" + " (";
            ctx.AERR.push_back({nKind == 1 ? 230 : 1398, std::move(d), {}});
          }
          continue;
        }
      }
      items.push_back(std::move(s));
    }
  }
  // Trailing blanks of a list read from its field are no change.
  if (new_v != xbase::rtrim(cList)) {
    if (nKind == 1) {
      if (nRecNo == -1 && ctx.CMEDUS_IDSRC) *ctx.CMEDUS_IDSRC = new_v;
      LORGIS_TRY(EDMEDUS_ID(ctx, new_v, nRecNo));
    } else {
      auto old_v = field_text(ctx.SRC, "VID_VME");
      if (!old_v) return old_v.take_error();
      std::string old_t(xbase::rtrim(*old_v));
      LORGIS_TRY(ctx.SRC.put("VID_VME", xbase::Value(new_v)));
      ctx.CERREDIT += field_note("VID_VME", old_t, new_v);
    }
  }
  return items;
}

Status EDMEDUS_ID(RecordCorrection& ctx, std::string_view cNew, int nRecNo) {
  int slot = ctx.SRC.table().field_slot("MEDUS_ID");
  if (slot < 0) return make_error(ErrorKind::kNotFound, "no field MEDUS_ID", ctx.SRC.alias(), "MEDUS_ID");
  auto width = static_cast<std::size_t>(ctx.SRC.table().fields()[static_cast<std::size_t>(slot)].length);
  auto raw = field_text(ctx.SRC, "MEDUS_ID");
  if (!raw) return raw.take_error();
  std::string old_v(xbase::rtrim(*raw));
  std::string new_v(cNew.substr(0, std::min(width, cNew.size())));
  if (new_v == old_v) return ok_status();
  if (nRecNo > 0) ctx.CERREDIT += record_note(ctx, nRecNo, ", относящейся к данной госпитализации)"_cp);
  ctx.CERREDIT += field_note("MEDUS_ID", old_v, new_v);
  return ctx.SRC.put("MEDUS_ID", xbase::Value(new_v));
}

}  // namespace lorgis::app
