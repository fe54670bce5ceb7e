// The fields of the working copy the whole-file duplicate passes compare,
// read in one scan of SRC for all of them (whole_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "import/kit/text_block.h"
#include "platform/result.h"
#include "storage/dbf.h"
#include "xbase/value.h"

namespace lorgis::import {

struct PassArgs;
class RecordView;

// A record with a non-blank GUID1 (the identifier in WorkingRows::texts).
struct Guid1Row {
  TextSpan<1> guid1;
  std::uint32_t recno = 0;
  bool removed = false;  // DELETED 5
};

// A record of the stay pass (groups 1 to 3; group 4 takes no part). Its
// texts lie in WorkingRows::texts: the numbers alone are a few dozen bytes
// a record, and a hospital file is nearly all stays.
struct StayRow {
  char group = '4';        // 3 dialysis service, 2 dialysis, 1 hospital or day stay, 4 other
  bool removed = false;    // DELETED 5
  bool extra_bed = false;  // additional-payment bed of a round-the-clock stay (ABED_DOP)
  bool therapy = false;    // PURPOSE "Л"
  int vpolic = 0;
  xbase::Date beg, end;
  int ishod = 0;
  std::uint32_t recno = 0;
  int dial = 0, usl_ok = 0;
  int vipis_month = 0;  // YYYYMM of DATE_VIPIS
  // NUMBER, SPOLIC, NOVOR, PURPOSE as stored; dialysis services: GUID3 and
  // the first service code of MEDUS_ID.
  enum Text : std::size_t { kNumber, kSpolic, kNovor, kPurpose, kGuid3, kService };
  TextSpan<6> texts;

  std::string_view text(const TextBlock& t, Text k) const { return t.get(texts, k); }
  // The order of the stay pass: group, VPOLIC, NUMBER, SPOLIC, NOVOR, end,
  // start, ISHOD, record number. Each part is compared once: a sort of a
  // file's stays compares rows some millions of times.
  bool before(const StayRow& o, const TextBlock& t) const {
    if (group != o.group) return group < o.group;
    if (vpolic != o.vpolic) return vpolic < o.vpolic;
    for (const Text k : {kNumber, kSpolic, kNovor})
      if (const int c = text(t, k).compare(o.text(t, k)); c != 0) return c < 0;
    if (end != o.end) return end < o.end;
    if (beg != o.beg) return beg < o.beg;
    if (ishod != o.ishod) return ishod < o.ishod;
    return recno < o.recno;
  }
  bool same_person(const StayRow& o, const TextBlock& t) const {
    return text(t, kNumber) == o.text(t, kNumber) && text(t, kSpolic) == o.text(t, kSpolic) && vpolic == o.vpolic &&
           text(t, kNovor) == o.text(t, kNovor);
  }
};

// A head record of a dispensary case (types 1 to 10) with a policy kind,
// not of an unpaid case (DELETED 7) and, in mode "1", not removed.
struct DispRow {
  int vpolic = 0;
  std::string spolic, number, novor;  // SPOLIC upper-cased
  int typ = 0, level = 0, level_key = 0;  // level_key: DISP_LEVEL for types 1 and 8, else 0
  double age_disp = 0;
  std::uint32_t recno = 0;
  xbase::Date birth, vipis;

  bool same_person(const DispRow& o) const {
    return number == o.number && spolic == o.spolic && vpolic == o.vpolic && novor == o.novor;
  }
};

struct WorkingRows {
  TextBlock texts;  // the texts of the GUID1 and stay rows
  std::vector<Guid1Row> guid1;
  std::vector<StayRow> stays;
  std::vector<DispRow> disp_heads;
};

// Of the stay rows marked as beds that may be additional-payment ones,
// those that are not among the extra beds of `pairs` ({extra bed, main bed}).
void settle_extra_beds(WorkingRows& rows, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs);

// One scan of SRC under the progress window `title`.
Status read_working_rows(PassArgs& a, std::string_view title, WorkingRows& rows);

// The rows taken from each record as the record loop leaves it, which spares
// the passes their scan of the working copy: the loop reads every record
// anyway. They stand for that scan only if the loop passed every record in
// order and wrote none it had already passed in the fields the rows read
// (a stay's checks write fields of the beds before the one in hand); the
// table is watched for that while the loop runs, and anything else leaves
// the passes to scan as before.
class RowsInLoop : private storage::DbfObserver {
 public:
  // The rows are let go (the passes scan) when the file's would take more
  // than `held_at_most` bytes through the loop.
  static constexpr std::size_t kHeldInLoop = 64u << 20;
  RowsInLoop(storage::DbfTable& table, bool mode_one, std::size_t held_at_most = kHeldInLoop);
  ~RowsInLoop() override;
  RowsInLoop(const RowsInLoop&) = delete;
  RowsInLoop& operator=(const RowsInLoop&) = delete;

  // The record the loop leaves (the current one of `r`).
  void take(RecordView& r);
  // After the loop: the rows if they stand for a scan of the table's
  // `records` records, null otherwise. The table is no longer watched.
  std::unique_ptr<WorkingRows> finish(std::uint32_t records);

 private:
  bool wants_records(std::size_t from, std::size_t to) const override;
  Status on_append(storage::DbfTable&, std::uint32_t, std::string_view) override;
  Status on_replace(storage::DbfTable&, std::uint32_t, std::string_view, std::string_view) override;
  Status on_rebuild(storage::DbfTable&) override;
  void stop_watching();
  void spoil();

  storage::DbfTable* table_;
  bool mode_one_;
  std::unique_ptr<WorkingRows> rows_ = std::make_unique<WorkingRows>();
  struct Span {
    std::size_t from, to;
  };
  std::vector<Span> read_;  // the bytes of a record the rows are read from
  std::size_t held_at_most_;
  std::uint32_t records_ = 0;  // when the loop began
  std::uint32_t taken_ = 0;    // records 1 .. taken_ are in rows_
  std::size_t disp_counted_ = 0, disp_bytes_ = 0;  // the memory of the first disp_counted_ heads
  bool spoiled_ = false;
};

}  // namespace lorgis::import
