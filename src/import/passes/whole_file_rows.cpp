// The one scan of the working copy that reads the fields the whole-file
// duplicate passes compare.
#include "import/passes/whole_file_rows.h"

#include <array>
#include <unordered_set>

#include "import/passes/whole_file.h"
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

void add_stay(RecordView& r, const std::unordered_set<std::uint32_t>& extra, WorkingRows& rows) {
  StayRow row;
  row.dial = r.n("DIAL");
  row.usl_ok = r.n("USL_OK");
  row.group = stay_group(r.n("DETAIL"), row.dial, row.usl_ok);
  if (row.group == '4') return;
  row.vpolic = r.n("VPOLIC");
  const std::string number = r.raw("NUMBER"), spolic = r.raw("SPOLIC"), novor = r.raw("NOVOR");
  row.beg = r.date("DATE_BEG");
  row.end = r.date("DATE_END");
  row.ishod = r.n("ISHOD");
  row.recno = r.recno();
  row.removed = r.n("DELETED") == 5;
  const std::string purpose = r.raw("PURPOSE");
  row.therapy = xbase::alltrim(purpose).starts_with("Л"_cp);
  row.extra_bed = xbase::alltrim(purpose).starts_with("К"_cp) && extra.contains(row.recno);
  const xbase::Date vipis = r.date("DATE_VIPIS");
  row.vipis_month = vipis.year() * 100 + vipis.month();
  std::string guid3, service;
  if (row.group == '3') {
    guid3 = r.raw("GUID3");
    const std::string medus = r.raw("MEDUS_ID");
    service = std::string(xbase::alltrim(std::string_view(medus).substr(0, medus.find('~'))));
  }
  row.texts = rows.texts.add(std::array<std::string_view, 6>{number, spolic, novor, purpose, guid3, service});
  rows.stays.push_back(row);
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
  // Room for a row of each kind per record is only address space until a
  // row is written; it spares the copies of a growing vector at the size
  // of a file's worth of rows. The texts take about what the first
  // record's took, record after record.
  auto last = a.src.last_rec();
  if (!last) return last.take_error();
  const std::size_t records = *last;
  rows.guid1.reserve(records);
  rows.stays.reserve(records);
  return a.each_record(title, [&](RecordView& r) {
    const std::string g = r.raw("GUID1");
    // Every identifier that is not blank takes part, whatever it starts with.
    if (!xbase::alltrim(g).empty())
      rows.guid1.push_back({rows.texts.add(std::array<std::string_view, 1>{g}), r.recno(), r.n("DELETED") == 5});
    add_stay(r, extra, rows);
    add_disp_head(r, mode_one, rows.disp_heads);
    if (r.recno() == 1) rows.texts.reserve(rows.texts.bytes() * (records + 1));
  });
}

}  // namespace lorgis::import
