#include "app/validators.h"

#include "app/lookup_guard.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::app {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

Result<std::string> rtrimmed_text(storage::WorkArea& wa, std::string_view field) {
  auto v = wa.get(field);
  if (!v) return v.take_error();
  if (!v->is_string()) return std::string();
  return std::string(xbase::rtrim(v->str()));
}

}  // namespace

bool DIGNAME(std::string_view cText) {
  if (cText.empty()) return false;
  for (char c : cText)
    if (!is_digit(c)) return false;
  return true;
}

bool FPERS_NUM(std::string_view cText) { return cText.size() == 11 && DIGNAME(cText); }

bool CHECKPF(std::string_view cSnils) {
  if (!FPERS_NUM(cSnils)) return false;
  long first9 = std::stol(std::string(cSnils.substr(0, 9)));
  if (first9 <= 1001998) return true;
  int sum = 0;
  for (int i = 1; i <= 9; ++i) sum += (cSnils[static_cast<std::size_t>(i - 1)] - '0') * (10 - i);
  int check = sum % 101;
  if (check == 100) check = 0;
  int given = (cSnils[9] - '0') * 10 + (cSnils[10] - '0');
  return check == given;
}

std::string CHECKNAME(std::string_view cText, bool lCyrillic, bool lLatin, bool lDigits,
                      std::string_view cSeparators, std::string_view cExtra) {
  std::string t(xbase::rtrim(text::upper(cText)));
  std::string allowed;
  if (lCyrillic) allowed += "ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ"_cp;
  if (lLatin) allowed += "QWERTYUIOPASDFGHJKLZXCVBNM";
  if (lDigits) allowed += "0123456789";
  allowed += cExtra;
  auto is_allowed = [&](char c) { return allowed.find(c) != std::string::npos; };
  auto is_sep = [&](char c) { return cSeparators.find(c) != std::string_view::npos; };
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (is_allowed(c)) continue;
    if (!is_sep(c)) return std::string("недопустимые символы"_cp);
    if (i == 0 || i + 1 == t.size()) return std::string("не может начинаться и заканчиваться символом-разделителем"_cp);
    if (!is_allowed(t[i - 1]) || !is_allowed(t[i + 1])) return std::string("число разделителей между символами > 1"_cp);
  }
  return {};
}

Result<FioExceptions> FioExceptions::load(storage::WorkArea& fio_exc) {
  FioExceptions ex;
  PositionGuard guard(fio_exc);
  LORGIS_TRY(guard.status());
  LORGIS_TRY(fio_exc.go_top());
  while (!fio_exc.eof()) {
    auto f = rtrimmed_text(fio_exc, "FAMILY");
    if (!f) return f.take_error();
    auto n = rtrimmed_text(fio_exc, "NAME");
    if (!n) return n.take_error();
    auto o = rtrimmed_text(fio_exc, "FATHER");
    if (!o) return o.take_error();
    ex.add(*f, *n, *o);
    LORGIS_TRY(fio_exc.skip());
  }
  LORGIS_TRY(guard.restore());
  return ex;
}

void FioExceptions::add(std::string_view family, std::string_view name, std::string_view father) {
  surnames_.emplace(xbase::rtrim(family));
  names_.emplace(std::string(xbase::rtrim(family)), std::string(xbase::rtrim(name)),
                 std::string(xbase::rtrim(father)));
}

bool FioExceptions::has_surname(std::string_view family) const {
  return surnames_.find(family) != surnames_.end();
}

bool FioExceptions::has_name(std::string_view family, std::string_view name, std::string_view father) const {
  return names_.count({std::string(xbase::rtrim(family)), std::string(xbase::rtrim(name)),
                       std::string(xbase::rtrim(father))}) > 0;
}

bool SEEKFIO_EXC(const FioExceptions& exceptions, std::string_view cSurname) {
  return exceptions.has_surname(cSurname);
}

Result<bool> CHECKFIO(const FioCheckContext& ctx, std::string_view cNamePart) {
  if (ctx.LMTR && ctx.SRC.table().field_slot("UIP") >= 0) {
    auto uip = ctx.SRC.get("UIP");
    if (!uip) return uip.take_error();
    if (!xbase::empty(*uip)) return true;
  }
  std::string part(xbase::rtrim(text::upper(cNamePart)));
  bool valid = part.size() != 1 && CHECKNAME(part, true, false, false, " -").empty();
  if (valid) return true;
  const char* fields[3] = {"FAMILY", "NAME", "FATHER"};
  const char* rep_fields[3] = {"FAM_P", "IM_P", "OT_P"};
  std::string whole[3];
  for (int i = 0; i < 3; ++i) {
    auto v = rtrimmed_text(ctx.SRC, ctx.LPREDST ? rep_fields[i] : fields[i]);
    if (!v) return v.take_error();
    whole[i] = std::move(*v);
  }
  return ctx.FIO_EXC.has_name(whole[0], whole[1], whole[2]);
}

std::vector<std::string> FAFIO(std::string_view cFullName) {
  std::vector<std::string> out(3);
  std::string_view s = xbase::alltrim(cFullName);
  for (int i = 0; i < 2; ++i) {
    std::size_t sp = s.find(' ');
    out[static_cast<std::size_t>(i)] = std::string(s.substr(0, sp));
    s = sp == std::string_view::npos ? std::string_view() : xbase::ltrim(s.substr(sp));
  }
  out[2] = std::string(s);
  return out;
}

}  // namespace lorgis::app
