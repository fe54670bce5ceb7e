// The one scan of the working copy that reads the fields the whole-file
// duplicate passes compare.
#include "import/passes/whole_file_rows.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "import/passes/whole_file.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Every field the rows below read: a change of any other field of a record
// leaves its rows as they were.
constexpr std::array<std::string_view, 22> kRowFields = {
    "GUID1",  "DELETED",    "DIAL",     "USL_OK",   "DETAIL",   "VPOLIC",    "NUMBER",   "SPOLIC",
    "NOVOR",  "DATE_BEG",   "DATE_END", "ISHOD",    "PURPOSE",  "DATE_VIPIS", "GUID3",   "MEDUS_ID",
    "DISP_TYP", "COD_SPEC", "DISP_SPEC", "DISP_LEVEL", "AGE_DISP", "DATE"};

char stay_group(int detail, int dial, int usl_ok) {
  if (detail == 3) return '3';
  if (dial > 0) return '2';
  if (usl_ok == 1 || (usl_ok == 2 && dial == 0)) return '1';
  return '4';
}

// The stay row of a record, if it has one. Whether a bed is an
// additional-payment one is settled by settle_extra_beds once the loop has
// paired every such bed with its main bed: here it is a bed with the purpose
// that may make it one.
void add_stay(RecordView& r, WorkingRows& rows) {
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
  row.extra_bed = xbase::alltrim(purpose).starts_with("К"_cp);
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


void take_rows(RecordView& r, bool mode_one, std::uint32_t records, WorkingRows& rows) {
  const std::string g = r.raw("GUID1");
  // Every identifier that is not blank takes part, whatever it starts with.
  if (!xbase::alltrim(g).empty())
    rows.guid1.push_back({rows.texts.add(std::array<std::string_view, 1>{g}), r.recno(), r.n("DELETED") == 5});
  add_stay(r, rows);
  add_disp_head(r, mode_one, rows.disp_heads);
  // The texts take about what the first record's took, record after record.
  if (r.recno() == 1) rows.texts.reserve(rows.texts.bytes() * (std::size_t{records} + 1));
}

}  // namespace

void settle_extra_beds(WorkingRows& rows, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs) {
  std::unordered_set<std::uint32_t> extra;
  for (const auto& [bed, main] : pairs) extra.insert(bed);
  for (StayRow& row : rows.stays)
    if (row.extra_bed) row.extra_bed = extra.contains(row.recno);
}

Status read_working_rows(PassArgs& a, std::string_view title, WorkingRows& rows) {
  const bool mode_one = a.mode_one();
  // Room for a row of each kind per record is only address space until a
  // row is written; it spares the copies of a growing vector at the size
  // of a file's worth of rows.
  auto last = a.src.last_rec();
  if (!last) return last.take_error();
  const std::size_t records = *last;
  rows.guid1.reserve(records);
  rows.stays.reserve(records);
  return a.each_record(title, [&](RecordView& r) { take_rows(r, mode_one, *last, rows); });
}

RowsInLoop::RowsInLoop(storage::DbfTable& table, bool mode_one, std::size_t held_at_most)
    : table_(&table), mode_one_(mode_one), held_at_most_(held_at_most) {
  auto last = table.record_count();
  const std::size_t records = last.ok() ? *last : 0;
  rows_->guid1.reserve(records);
  rows_->stays.reserve(records);
  records_ = static_cast<std::uint32_t>(records);
  for (const std::string_view name : kRowFields) {
    const int slot = table.field_slot(name);
    if (slot < 0) continue;
    const storage::DbfField& f = table.fields()[static_cast<std::size_t>(slot)];
    read_.push_back({static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.offset + f.length)});
  }
  table.add_observer(this);
}

RowsInLoop::~RowsInLoop() { stop_watching(); }

void RowsInLoop::stop_watching() {
  if (table_ != nullptr) table_->remove_observer(this);
  table_ = nullptr;
}

void RowsInLoop::spoil() {
  spoiled_ = true;
  rows_.reset();  // the passes scan for their own; the memory goes now
}

namespace {

// The rows are held through the loop only while they are small beside what
// the loop holds itself: a large hospital file's stays would add some
// hundred megabytes to the loop's own peak, so its passes scan after it.
// Whether the whole file's rows fit is told from its first records.
constexpr std::uint32_t kToldAfter = 1024;

}  // namespace

void RowsInLoop::take(RecordView& r) {
  if (spoiled_) return;
  if (r.recno() != taken_ + 1) return spoil();
  take_rows(r, mode_one_, records_, *rows_);
  taken_ = r.recno();
  if (taken_ % kToldAfter != 0) return;
  const WorkingRows& w = *rows_;
  for (; disp_counted_ < w.disp_heads.size(); ++disp_counted_) {
    const DispRow& d = w.disp_heads[disp_counted_];
    disp_bytes_ += sizeof(DispRow) + d.spolic.capacity() + d.number.capacity() + d.novor.capacity();
  }
  const std::size_t held =
      w.texts.bytes() + w.guid1.size() * sizeof(Guid1Row) + w.stays.size() * sizeof(StayRow) + disp_bytes_;
  if (held > held_at_most_ || (taken_ == kToldAfter && held / taken_ * records_ > held_at_most_)) spoil();
}

std::unique_ptr<WorkingRows> RowsInLoop::finish(std::uint32_t records) {
  stop_watching();
  if (spoiled_ || taken_ != records) return nullptr;
  return std::move(rows_);
}

// Only a change of a record already taken, in bytes its rows were read
// from, is of interest: the loop's changes of the record in hand and of
// those ahead of it are not, nor the fields a stay's later beds write back
// into its earlier ones. The table builds no copy of the record for them.
bool RowsInLoop::wants_records(std::size_t from, std::size_t to) const {
  if (table_ == nullptr || spoiled_ || table_->recno() > taken_) return false;
  return std::any_of(read_.begin(), read_.end(), [&](const Span& s) { return from < s.to && s.from < to; });
}

Status RowsInLoop::on_append(storage::DbfTable&, std::uint32_t, std::string_view) {
  spoil();
  return ok_status();
}

Status RowsInLoop::on_replace(storage::DbfTable&, std::uint32_t recno, std::string_view, std::string_view) {
  if (recno <= taken_) spoil();
  return ok_status();
}

Status RowsInLoop::on_rebuild(storage::DbfTable&) {
  spoil();
  return ok_status();
}

}  // namespace lorgis::import
