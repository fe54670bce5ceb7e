#include "import/whole_file_rows.h"

#include <unordered_set>

#include "import/whole_file.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

char stay_group(int detail, int dial, int usl_ok) {
  if (detail == 3) return '3';
  if (dial > 0) return '2';
  if (usl_ok == 1 || (usl_ok == 2 && dial == 0)) return '1';
  return '4';
}

void add_stay(RecordView& r, const std::unordered_set<std::uint32_t>& extra, std::vector<StayRow>& rows) {
  StayRow row;
  row.dial = r.n("DIAL");
  row.usl_ok = r.n("USL_OK");
  row.group = stay_group(r.n("DETAIL"), row.dial, row.usl_ok);
  if (row.group == '4') return;
  row.vpolic = r.n("VPOLIC");
  row.number = r.raw("NUMBER");
  row.spolic = r.raw("SPOLIC");
  row.novor = r.raw("NOVOR");
  row.beg = r.date("DATE_BEG");
  row.end = r.date("DATE_END");
  row.ishod = r.n("ISHOD");
  row.recno = r.recno();
  row.removed = r.n("DELETED") == 5;
  row.purpose = r.raw("PURPOSE");
  row.therapy = xbase::alltrim(row.purpose).starts_with("Л"_cp);
  row.extra_bed = xbase::alltrim(row.purpose).starts_with("К"_cp) && extra.contains(row.recno);
  const xbase::Date vipis = r.date("DATE_VIPIS");
  row.vipis_month = vipis.year() * 100 + vipis.month();
  if (row.group == '3') {
    row.guid3 = r.raw("GUID3");
    const std::string medus = r.raw("MEDUS_ID");
    row.service = std::string(xbase::alltrim(std::string_view(medus).substr(0, medus.find('~'))));
  }
  rows.push_back(std::move(row));
}

void add_disp_head(RecordView& r, bool mode_one, std::vector<DispRow>& rows) {
  const int typ = r.n("DISP_TYP");
  if (typ < 1 || typ > 10) return;
  const int deleted = r.n("DELETED");
  if (deleted == 7 || (mode_one && deleted == 5)) return;
  const int specialty_code = r.n("COD_SPEC");
  if (specialty_code == 0 || specialty_code != r.n("DISP_SPEC") || r.n("VPOLIC") < 1) return;
  DispRow row;
  row.vpolic = r.n("VPOLIC");
  row.spolic = xbase::upper(r.raw("SPOLIC"));
  row.number = r.raw("NUMBER");
  row.novor = r.raw("NOVOR");
  row.typ = typ;
  row.level = r.n("DISP_LEVEL");
  row.level_key = (typ == 1 || typ == 8) ? row.level : 0;
  row.age_disp = r.num("AGE_DISP");
  row.recno = r.recno();
  row.birth = r.date("DATE");
  row.vipis = r.date("DATE_VIPIS");
  rows.push_back(std::move(row));
}

}  // namespace

Status read_working_rows(PassArgs& a, std::string_view title, WorkingRows& rows) {
  std::unordered_set<std::uint32_t> extra;
  for (const auto& [bed, main] : a.ctx.file.ABED_DOP) extra.insert(bed);
  const bool mode_one = a.mode_one();
  return a.each_record(title, [&](RecordView& r) {
    std::string g = r.raw("GUID1");
    // Every identifier that is not blank takes part, whatever it starts with.
    if (!xbase::alltrim(g).empty()) rows.guid1.push_back({std::move(g), r.recno(), r.n("DELETED") == 5});
    add_stay(r, extra, rows.stays);
    add_disp_head(r, mode_one, rows.disp_heads);
  });
}

}  // namespace lorgis::import
