// COMPAREFLD: the saved fields of a linked record compared with the current
// record's, one error entry for every field that differs.
#include "import/kit/compare_fields.h"

#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

std::string shown_value(const RecordView& rec, std::string_view field) {
  switch (rec.type(field)) {
    case 'N':
    case 'F':
      return std::string(xbase::alltrim(rec.shown(field)));
    case 'D':
      return dmy(rec.date(field));
    case 'L': {
      const std::string b = rec.stored(field);
      return !b.empty() && (b[0] == 'T' || b[0] == 't' || b[0] == 'Y' || b[0] == 'y') ? ".T." : ".F.";
    }
    default:
      return rec.text(field);
  }
}

std::vector<SavedField> save_fields(const RecordView& rec, const std::vector<std::string>& names) {
  std::vector<SavedField> out;
  for (const std::string& n : names)
    if (rec.has(n)) out.push_back({n, rec.stored(n), shown_value(rec, n)});
  return out;
}

void COMPAREFLD(ImportContext& ctx, const RecordView& rec, const std::vector<SavedField>& saved, int code,
                std::string_view here, std::string_view there) {
  for (const SavedField& f : saved) {
    if (!rec.has(f.name) || rec.stored(f.name) == f.raw) continue;
    std::string text = std::string("(поле "_cp) + f.name + ", " + std::string(here) + " - '" +
                       shown_value(rec, f.name) + "', " + std::string(there) + " - '" + f.shown + "')";
    report(ctx, Finding::error(code, std::move(text), f.name));
  }
}

}  // namespace lorgis::import
