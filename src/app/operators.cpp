// The operator rows of OPR (adding one, the automatic operator), the rights tests
// FEDIT and FEDIT2, and FLAT2RUS for names typed in the Latin layout.

#include "app/operators.h"

#include <functional>

#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::app {

using xbase::Value;

std::string automatic_operator_name() { return std::string("Автомат"_cp); }

std::vector<const char*> economist_tables() { return {"SUMSMO", "PLANY", "PLANM", "OTHER", "LIC", "KOEFF", "KFT"}; }

namespace {

Result<bool> has_code(storage::WorkArea& opr, int code) {
  if (Status s = opr.seek(Value(code)); !s) return s.take_error();
  return opr.found();
}

Status append_operator(storage::WorkArea& opr, int code, std::string_view name, int rights) {
  if (Status s = opr.append(); !s) return s;
  if (Status s = opr.put("NPP", Value(code)); !s) return s;
  if (!name.empty()) {
    if (Status s = opr.put("NAME", Value(name)); !s) return s;
  }
  if (Status s = opr.put("PREDIT", Value(rights)); !s) return s;
  return opr.commit();
}

}  // namespace

Result<int> first_free_code(storage::WorkArea& opr) {
  for (int code = 1;; ++code) {
    auto found = has_code(opr, code);
    if (!found) return found.take_error();
    if (!*found) return code;
  }
}

Result<int> add_operator(storage::WorkArea& opr) {
  // The codes are looked up among all records: the login list hides code 0
  // and below, and an automatic operator it cannot see still exists.
  struct FilterOff {
    storage::WorkArea& area;
    std::function<bool(storage::WorkArea&)> saved;
    explicit FilterOff(storage::WorkArea& a) : area(a), saved(a.filter()) { area.set_filter({}); }
    ~FilterOff() { area.set_filter(std::move(saved)); }
  } filter_off(opr);
  auto zero = has_code(opr, 0);
  if (!zero) return zero.take_error();
  auto code = first_free_code(opr);
  if (!code) return code;
  if (*code > kMaxOperatorCode) return make_error(ErrorKind::kArgument, "no free operator code", opr.table().path());
  if (!*zero) {
    if (Status s = append_operator(opr, 0, automatic_operator_name(), 1); !s) return s.take_error();
  }
  if (Status s = append_operator(opr, *code, {}, 0); !s) return s.take_error();
  return *code;
}

int FEDIT2(storage::Workspace& ws, std::string_view table) {
  storage::WorkArea* opr = ws.find("OPR");
  if (opr == nullptr || opr->eof()) return 0;
  auto level = opr->get("PREDIT");
  if (!level || !level->is_number()) return 0;
  const int n = static_cast<int>(level->num());
  if (n <= 0) return 0;
  if (n == 1) return 1;
  storage::WorkArea* edt = ws.find("EDT");
  if (edt == nullptr) return 0;
  std::string alias = table.empty() ? std::string("#") : xbase::upper(table);
  std::string key = xbase::str(static_cast<double>(n), 1) + xbase::padr(alias, 7);
  if (!edt->seek_key(key)) return 0;
  return edt->found() ? n : 0;
}

bool FEDIT(storage::Workspace& ws, std::string_view table) { return FEDIT2(ws, table) != 0; }

std::string FLAT2RUS(std::string_view text, const screen::ScreenSettings& ss) {
  std::string out(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const unsigned char up = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (up < 'A' || up > 'Z') continue;
    std::string repl;
    if (c == 'N') {
      repl = std::string("№"_cp);
    } else {
      std::size_t at = ss.PCKEYLAT.find(static_cast<char>(up));
      if (at == std::string::npos || at >= ss.PCKEYRUS.size()) continue;
      repl = std::string(1, ss.PCKEYRUS[at]);
      if (c != up) repl = xbase::lower(repl);
    }
    // Every occurrence of that Latin character goes at once.
    for (std::size_t j = 0; j < out.size(); ++j)
      if (out[j] == static_cast<char>(c)) out.replace(j, 1, repl);
  }
  return out;
}

}  // namespace lorgis::app
