// The shared calls of the record checks: reporting a finding, the shown forms
// of dates and numbers, and the corrections a check writes into the record.
#include "import/check_kit.h"

#include <cmath>

#include "app/packed_text.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

// Only errors keep their code and field, as elements of a list. Warnings and corrections are
// appended to one running text each, with CREDSTR put before every entry, the first included.
void report(ImportContext& ctx, Finding f) {
  ImportRecord& r = ctx.record;
  switch (f.kind) {
    case Finding::Kind::kError:
      r.AERR.push_back(AERRELEM{f.code, std::move(f.text), std::move(f.field)});
      break;
    case Finding::Kind::kWarning:
      r.CERRVARNING += ctx.run.CREDSTR;
      r.CERRVARNING += f.text;
      break;
    case Finding::Kind::kCorrection:
      r.CERREDIT += ctx.run.CREDSTR;
      r.CERREDIT += f.text;
      break;
  }
}

// The digits come as year, month, day and are reordered: 20240131 gives 31.01.2024. An empty date
// gives blanks of the same ten characters, so columns keep their width.
std::string dmy(xbase::Date d) {
  if (d.empty()) return "  .  .    ";
  char s[8];
  xbase::dtos_to(d, s);
  const char out[10] = {s[6], s[7], '.', s[4], s[5], '.', s[0], s[1], s[2], s[3]};
  return std::string(out, sizeof out);
}

std::string num_text(double n, int width, int decimals) { return xbase::str(n, width, decimals); }

std::string shown_trimmed(const RecordView& rec, FieldRef field) {
  const std::string shown = rec.shown(field);
  return rec.type(field) == 'N' || rec.type(field) == 'F' ? std::string(xbase::alltrim(shown)) : shown;
}

// The bound also keeps the cast within the range of long long. Other values go through str with no
// decimals.
std::string num_trim(double n) {
  // Most details show whole codes: those need no rounding of their own.
  if (n == std::trunc(n) && std::fabs(n) < 1e9) return std::to_string(static_cast<long long>(n));
  return std::string(xbase::alltrim(xbase::str(n, 10, 0)));
}

// Two decimals are kept: 1234.5 gives "1234.50".
std::string money_trim(double n) { return std::string(xbase::alltrim(xbase::str(n, 12, 2))); }

// The fields are written in the given order and the first failure returns at once: earlier fields
// then stay written, and no correction is reported.
Status correct_fields(CheckArgs& a, std::initializer_list<std::pair<std::string_view, xbase::Value>> fields,
                      std::string line) {
  for (const auto& [field, value] : fields) LORGIS_TRY(a.rec.put(field, value));
  report(a, Finding::correction(std::move(line)));
  return ok_status();
}

// A field already empty is left alone and adds no line, so a repeated call reports nothing new.
Status clear_field_noted(CheckArgs& a, FieldRef field) {
  if (a.rec.empty(field)) return ok_status();
  // Read before the put below, which overwrites the value the line has to show.
  const std::string old(xbase::alltrim(a.rec.shown(field)));
  const char type = a.rec.type(field);
  const xbase::Value blank = type == 'N' ? xbase::Value(0) : type == 'D' ? xbase::Value(xbase::Date()) : xbase::Value("");
  LORGIS_TRY(a.rec.put(field, blank));
  std::string line = cleared_line("", field.name(), old);
  report(a, Finding::correction(std::move(line)));
  return ok_status();
}

app::RecordCorrection record_correction(CheckArgs& a) {
  return {a.rec.area(), a.ctx.run.CYEARMONTH, a.ctx.record.CERREDIT, a.ctx.record.AERR};
}

// Any result that is not text gives 0.0, so the caller cannot tell it from a stored zero.
double tag_value(std::string_view tags, std::string_view opening) {
  app::ParamValue v = app::FVALPARAM(tags, opening);
  return v.kind == app::ParamValue::Kind::kText ? xbase::val(v.text).value : 0.0;
}

}  // namespace lorgis::import
