// The dispensary attributes of a record (PDEFDISP): a final
// record takes them from its own specialty, a component from the final
// record its GUID2 names.
#include <string>

#include "app/packed_text.h"
#include "app/reference_lookups.h"
#include "import/checks/dispensary/dispensary_attributes.h"
#include "import/loop/record_derive.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;

S tag(std::string_view tags, std::string_view name) { return app::FVALPARAM(tags, name).text; }

// DISP_TYP, DISP_LEVEL, the age periods and (type 4) AGE_DISP from the tags
// of the examination's specialty; 1633 when a type 4 names more than one age.
Status take_examination(CheckArgs& a, std::string_view tags, int type) {
  LORGIS_TRY(a.rec.put("DISP_TYP"_f, xbase::Value(type)));
  if (has_tag(tags, "{DISP_LEVEL=")) LORGIS_TRY(a.rec.put("DISP_LEVEL"_f, xbase::Value(tag_value(tags, "{DISP_LEVEL"))));
  // The age periods are stored for every type that gets here, ahead of the type 4 test, so
  // AAGEDISP is filled even where AGE_DISP is not written.
  a.ctx.record.AAGEDISP = app::FFILLMAS(tag(tags, "{AGE"), "N");
  if (type != 4) return ok_status();
  const auto& ages = a.ctx.record.AAGEDISP;
  // AGE_DISP needs exactly one period whose two ends are the same text: a lone 3 to 3 gives 3,
  // while 3 to 5, two periods or an empty list end in 1633.
  if (ages.size() == 1 && ages.front().from_text == ages.front().to_text)
    return a.rec.put("AGE_DISP"_f, xbase::Value(ages.front().from));
  report(a, Finding::error(1633, "(PARAM_EX=" + S(tags) + ")"));
  return ok_status();
}

}  // namespace

// Own tags with DISP_TYP and no DETAIL settle everything and main_spec is never looked at.
// Otherwise the final record's specialty supplies type, level and ages, and the own tags give at
// most DETAIL.
Status PDEFDISP(CheckArgs& a, int main_spec, std::string_view main_tags) {
  const std::string& own = a.ctx.record.CPARAM_EX;
  if (has_tag(own, "{DISP_TYP=")) {
    const int type = static_cast<int>(tag_value(own, "{DISP_TYP"));
    if (!has_tag(own, "{DETAIL=")) {
      LORGIS_TRY(a.rec.put("DISP_SPEC"_f, xbase::Value(a.loop.cod_spec)));
      return take_examination(a, own, type);
    }
    const int d = static_cast<int>(tag_value(own, "{DETAIL"));
    // DETAIL 1 becomes 4 when the component's own type is 4; other values are written as tagged.
    LORGIS_TRY(a.rec.put("DETAIL"_f, xbase::Value(d == 1 && xbase::alltrim(tag(own, "{DISP_TYP")) == "4" ? 4 : d)));
  }
  if (main_spec == 0) return ok_status();
  // The specialty named through GUID2 must itself be that of a final record: a type and no DETAIL
  // tag. Otherwise only 1632 is reported and no further attribute is written.
  if (!has_tag(main_tags, "{DISP_TYP=") || has_tag(main_tags, "{DETAIL")) {
    report(a, Finding::error(1632, "(Guid2=" + a.rec.text("GUID2"_f) + ")"));
    return ok_status();
  }
  const int type = static_cast<int>(tag_value(main_tags, "{DISP_TYP"));
  LORGIS_TRY(a.rec.put("DISP_SPEC"_f, xbase::Value(main_spec)));
  LORGIS_TRY(take_examination(a, main_tags, type));
  // Runs after the own DETAIL was written above, so it fills only a value still 0; a component
  // tagged DETAIL 2 keeps its 2.
  if (a.rec.n("DETAIL"_f) == 0 && (type == 2 || type == 7 || type == 4)) LORGIS_TRY(a.rec.put("DETAIL"_f, xbase::Value(4)));
  return ok_status();
}

Status define_dispensary(CheckArgs& a) {
  const LoopState& s = a.loop;
  const bool own_type = has_tag(a.ctx.record.CPARAM_EX, "{DISP_TYP=");
  const bool examination = s.place == 1 && xbase::alltrim(a.rec.raw("PURPOSE"_f)) == "П"_cp;
  // Since examination already implies place 1, this lets through places 1 and 7 only.
  if (!(examination && own_type) && s.place != 1 && s.place != 7) return ok_status();
  int main_spec = 0;
  S main_tags;
  // With GUID2 empty main_spec stays 0 and main_tags empty, so only the record's own tags can
  // qualify it below.
  if (!a.rec.empty("GUID2"_f)) {
    auto specialty = app::FSEEKGUID1(a.rec.area(), a.rec.raw("GUID2"_f));
    if (!specialty) return specialty.take_error();
    main_spec = *specialty;
    if (main_spec != 0) main_tags = xbase::alltrim(a.ref.DOC.find(xbase::str(main_spec, 4, 0)).raw("PARAM_EX"));
  }
  if (!(examination && own_type) && !has_tag(main_tags, "{DISP_TYP=")) return ok_status();
  a.ctx.record.AAGEDISP.clear();
  LORGIS_TRY(PDEFDISP(a, main_spec, main_tags));
  // Later steps read the written attributes.
  a.loop.disp_typ = a.rec.n("DISP_TYP"_f);
  a.loop.detail = a.rec.n("DETAIL"_f);
  return ok_status();
}

}  // namespace lorgis::import
