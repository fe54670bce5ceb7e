// Oncology services of a cancer case.
#include "import/checks/oncology/onko_services.h"

#include <algorithm>

#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// ONK_USL and its continuation fields, each right-trimmed, joined up to
// the first empty one; a field the table lacks ends the text as well.
template <class Read>
std::string joined(Read read, int continuations) {
  // Names that keep their place: the record reads them by where their
  // letters lie.
  static const std::string kWhole = "ONK_USL";
  static const std::string kParts[] = {"ONK_USL1", "ONK_USL2", "ONK_USL3", "ONK_USL4", "ONK_USL5", "ONK_USL6"};
  std::string out = read(kWhole);
  for (int i = 0; i < std::min(continuations, 6); ++i) {
    const std::string part = read(kParts[i]);
    if (part.empty()) break;
    out += part;
  }
  return out;
}

}  // namespace

Result<std::string> UNONK_USL(CheckArgs& a) {
  std::string text;
  if (a.report_period() >= "202501") {
    auto it = a.ref.xsrc_rows.find(a.rec.trim("GUID1"_f));
    if (a.ref.XSRC != nullptr && it != a.ref.xsrc_rows.end()) {
      storage::WorkArea& x = *a.ref.XSRC;
      LORGIS_TRY(x.go_to(it->second));
      Status failed;
      auto read = [&](const std::string& field) -> std::string {
        if (x.table().field_slot(field) < 0) return {};
        auto v = x.get(field);
        if (!v) {
          if (failed.ok()) failed = v.take_error();
          return {};
        }
        return v->is_string() ? std::string(xbase::rtrim(v->str())) : std::string();
      };
      text = joined(read, 6);
      if (!failed.ok()) return failed.error();
    }
  } else {
    text = joined([&](const std::string& field) { return a.rec.text(field); }, 2);
  }
  a.ctx.record.CONK_USL = text;
  return text;
}

Status assemble_onko_services(CheckArgs& a) {
  auto got = UNONK_USL(a);
  if (!got) return got.take_error();
  return ok_status();
}

}  // namespace lorgis::import
