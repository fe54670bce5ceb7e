// The rows of a hospital stay: its beds as the walks read them, the
// discharge summary (AVIPISKA), the stay history (AHISTORY) with its bed
// rows, and the dialysis services (AUSLDIAL). Built by stay_history.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/core/saved_field.h"
#include "import/kit/table_copy.h"
#include "xbase/dates.h"
#include "xbase/value.h"

namespace lorgis::import {

// One record of a stay as the walks read it (values as stored when the
// stay was first read).
struct StayBed {
  std::uint32_t recno = 0;
  bool service = false;     // a dialysis service record ("{DETAIL=3}"), not a bed
  bool discharge = false;   // a bed with ISHOD or RSLT set
  int cod_spec = 0;
  RowRef doc;               // the specialty's row, null when missing
  std::string tags;         // the specialty's PARAM_EX, trimmed
  std::string purpose;      // PURPOSE as stored
  int place = 0, ksg = 0, kpg = 0, hmp_id = 0, model_id = 0, podr = 0, p_per = 0;
  int ishod = 0, rslt = 0, cod_prer = 0, deleted = 0, id_sluch = 0;
  bool bed_care = false;
  double bed_stat = 0, bed_rean = 0, bed_day = 0, tarif = 0, tarif_dop = 0;
  std::string cod_mkb, cod_mkb1, cod_mkb2, vnov_m, metod_hmp, vid_hmp, guid1, guid3, sl_koef, medus_id, iddoct;
  xbase::Value metod_hmp_v, vid_hmp_v;  // as stored, to copy to the stay's services
  xbase::Date date_beg, date_end, date_vipis, date_post, date_rul;
  int idc = 0, ksg_oplat = 0;
  PackedFields patient;  // a discharge bed's patient fields (StayOrders::patient_slots)
  int over_base = 0;        // over-base kind, 0 none
  int dial = 0;             // dialysis kind 0, 1, 2
};

// AVIPISKA.
struct DischargeSummary {
  xbase::Date date_end;     // empty when no discharge bed was found
  int cod_prer = 0, ishod = 0, rslt = 0, deleted = 0;
  bool bed_care = false;
  std::uint32_t recno = 0;  // 0 when no discharge bed was found
};

// AHISTORY slot 2: the last bed of the stay outside intensive care.
struct BedSummary {
  int cod_spec = 0;
  int typed = -1;
  std::string spec_name;
  std::uint32_t recno = 0;
  std::string cod_mkb;
  int profile = -1;
  int kpg = 0, ksg = 0, hmp_id = 0;
  std::vector<std::uint32_t> hmp_beds;    // high-tech beds outside intensive care
  std::string tags;
  std::vector<std::uint32_t> over_base3;  // beds of over-base kind 3
  std::vector<std::uint32_t> over_base5;  // beds of over-base kind 5
};

// AHISTORY slot 19: one per bed.
struct BedRow {
  std::uint32_t recno = 0;
  int hmp_id = 0, cod_spec = 0;
  std::string cod_mkb;
  int bed_no = 0;
  std::string tags;
  int ksg = 0;
  std::string guid1, guid3;
  int over_base = 0, place = 0, podr = 0, typed = -1;
  xbase::Date date_beg, date_end;
  int kpg = 0, model_id = 0, dial = 0;
  std::string cod_mkb1, vnov_m, metod_hmp, vid_hmp;
  int p_per = 0;
};

// AHISTORY slot 17: one per bed paid by billing group.
struct KsgBedRow {
  int bed_no = 0;
  std::uint32_t recno = 0;
  int cod_spec = 0;
  std::string tags;
  int idc = 0, ksg = 0;
  double kz = 0;
  int id_sluch = 0, ksg_oplat = 0;
  std::string spec_name, guid1, guid3;
  int typed = -1;
  std::string cod_mkb;
  int kpg = 0;
  std::string vnov_m;
  xbase::Date date_beg, date_end;
  int model_id = 0;
  std::string ksg_tags, ksg_num2;
  double cost = 0;
  int p_per = 0;
  double bed_stat = 0;
  int rslt = 0, cod_prer = 0;
};

// AUSLDIAL: a dialysis service of a case (of a hospital stay, or of a
// place-1 dialysis case).
struct DialysisRow {
  int no = 0;
  std::uint32_t recno = 0;
  std::string guid1;
  std::string case_guid;  // the case record it points to: GUID3 on beds, GUID2 at place 1
  double bed_day = 0;
  int kind = 2;
  std::string medus_id;
  xbase::Date date_beg, date_end;
  std::string spec_name;
  int cod_spec = 0, id_sluch = 0;
  double tarif = 0, tarif_dop = 0;
  std::string iddoct;  // right-trimmed
};

// AHISTORY slot 16.
struct NewbornBed {
  std::uint32_t recno = 0;
  std::string cod_mkb, vnov_m, tags;
};

// Rows of a stay history, shared by the stay that built them and the
// records of the stay that read them: the loop hands every record of a
// stay its history, and a copy of the rows per record would cost a long
// stay once per bed. A change copies the rows first while others share
// them, so no holder ever sees another's change.
template <class T>
class SharedRows {
 public:
  SharedRows() = default;
  SharedRows(std::vector<T> rows) { *this = std::move(rows); }
  SharedRows& operator=(std::vector<T> rows) {
    rows_ = rows.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(rows));
    return *this;
  }
  SharedRows& operator=(std::initializer_list<T> rows) { return *this = std::vector<T>(rows); }

  const std::vector<T>& rows() const { return rows_ ? *rows_ : none(); }
  operator const std::vector<T>&() const { return rows(); }
  std::size_t size() const { return rows().size(); }
  bool empty() const { return rows().empty(); }
  typename std::vector<T>::const_iterator begin() const { return rows().begin(); }
  typename std::vector<T>::const_iterator end() const { return rows().end(); }
  const T& operator[](std::size_t i) const { return rows()[i]; }
  const T& front() const { return rows().front(); }
  const T& back() const { return rows().back(); }

  // The rows to change, this holder's own from here on.
  std::vector<T>& own() {
    if (!rows_)
      rows_ = std::make_shared<std::vector<T>>();
    else if (rows_.use_count() > 1)
      rows_ = std::make_shared<std::vector<T>>(*rows_);
    return *rows_;
  }
  T& operator[](std::size_t i) { return own()[i]; }
  void push_back(T row) { own().push_back(std::move(row)); }
  void resize(std::size_t n) { own().resize(n); }
  void clear() { rows_.reset(); }

 private:
  static const std::vector<T>& none() {
    static const std::vector<T> empty;
    return empty;
  }
  std::shared_ptr<std::vector<T>> rows_;
};

// AHISTORY.
struct StayHistory {
  std::optional<BedSummary> summary;  // slot 2
  int beds = 0;                       // slot 6
  double bed_stat = 0;                // slot 10
  int intensive = 0;                  // slot 11
  xbase::Date start;                  // slot 12
  std::optional<NewbornBed> newborn;  // slot 16
  SharedRows<KsgBedRow> ksg_rows;     // slot 17
  double bed_rean = 0;                // slot 18
  SharedRows<BedRow> bed_rows;        // slot 19
};

// The records of one stay in stay order, read once per stay, with the
// history built for it (per case end date of the record that asked).
struct StayBeds {
  std::uint32_t stay = 0xFFFFFFFFu;
  std::uint32_t last_recno = 0;  // the highest record number of the stay
  std::vector<StayBed> beds;
  std::size_t position(std::uint32_t recno) const;  // beds.size() when not there
  bool has_history = false;
  xbase::Date history_date;
  StayHistory history;
  std::vector<DialysisRow> dialysis;
  int dial_spec = 0;  // the stay's dialysis specialty, 0 none
  std::vector<std::pair<std::uint32_t, int>> idc_writes;  // diagnosis ids to write, by record
  // Per bed, whether it is an additional-payment bed (1, 0; -1 not asked
  // yet): the stay history asks it of every bed and the discharge summary
  // of the bed after each record's, and the answer follows from the beds
  // as read and the reference tables alone. A memo of answers that cannot
  // change while the stay is held, hence mutable.
  mutable std::vector<signed char> extra_bed;
};

// Stays read earlier in the file whose records are not all checked yet,
// kept so that a file whose stays interleave still reads each stay once:
// a stay is seen as it was first read, with what its own stay step wrote.
// A stay whose last record the loop has passed is never asked for again
// and is let go when the loop leaves it, so a file whose stays come
// together keeps none, and one whose stays interleave keeps only those
// still open. None still open is ever let go: what a record's checks see
// of its stay must not depend on how far apart the stay's records lie.
struct StayCache {
  std::unordered_map<std::uint32_t, StayBeds> stays;
  // Whether stays the loop has passed are let go (a test keeps every
  // stay, to show that letting them go changes nothing).
  bool drop_passed = true;
};
}  // namespace lorgis::import
