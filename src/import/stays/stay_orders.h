// The orders of the working copy the stays and the case sums walk, kept as
// explicit record numbers instead of a moving cursor: every order is a
// permutation of the records, sorted once per file, so a walk is a run of
// positions and costs no seek.
//
//   stay order   the stay key (stay_key below), ties in record order; a run
//                of equal stay identity (the key without ISHOD and the two
//                dates) is cut after each discharge bed into stays
//   case order   GUID2, the head record (GUID1 = GUID2) first, then GUID1
//
// Deleted records are left out: a deleted bed belongs to no stay, so it
// can neither hide a stay's first record nor end a stay. Records of another
// МО stay in: they are beds of the file and the stay they belong to is the
// one the file sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "import/kit/record_view.h"
#include "import/kit/table_copy.h"
#include "platform/result.h"
#include "storage/workarea.h"

namespace lorgis::import {

// The parts of the stay key, from the record's stored values.
std::string stay_identity(const RecordView& rec);
std::string stay_key(const RecordView& rec);
// A bed that ends its stay: ISHOD or RSLT set.
bool discharge_record(const RecordView& rec);

// Texts side by side in one block (a column of stored values), so that a
// million of them cost their bytes and one offset each.
class TextColumn {
 public:
  void add(std::string_view text);
  void reserve(std::size_t texts, std::size_t bytes) {
    ends_.reserve(texts);
    bytes_.reserve(bytes);
  }
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t i) const;
  // The bytes the column takes.
  std::size_t memory() const { return bytes_.size() + ends_.size() * sizeof(std::size_t); }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
};

struct StayOrders {
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  struct Span {
    std::uint32_t begin = 0, end = 0;  // positions in by_stay, end past the last
  };
  std::vector<std::uint32_t> by_stay;  // record numbers in stay order
  std::vector<Span> stays;             // the stays, in stay order
  std::vector<std::uint32_t> stay_of;  // per record number: index into stays, kNone when deleted
  std::vector<std::uint32_t> by_case;  // record numbers in case order
  TextColumn case_guid2;               // GUID2 as stored, per position of by_case
  // The stays whose stay-level step has run (one flag per stay).
  std::vector<char> settled;
  // The slots of the fields a bed of a stay is read from, looked up once
  // per file by the stays' reader when it first reads a bed (-1 for a
  // field the structure lacks).
  std::vector<int> bed_slots;
  // The same for the patient's fields a discharge bed keeps to compare
  // (stay_patient_fields), with their names.
  std::vector<std::string> patient_fields;
  std::vector<int> patient_slots;
  // What a bed takes from its specialty's row (the row, its PARAM_EX and
  // NAME trimmed, its TYPED) and from its high-tech kind's (PARAM_EX
  // trimmed), looked up once per file for each code met: a file has a few
  // dozen of them.
  struct Specialty {
    RowRef doc;
    std::string tags;
    std::string name;  // "" without a row
    int typed = -1;    // -1 without a row
    // What a bed reads from the tags, the same for every bed of the
    // specialty: a dialysis service record, the over-base kind (when the
    // high-tech kind names none), the dialysis kind.
    bool service = false;
    int over_base = 0, dial = 0;
  };
  std::unordered_map<int, Specialty> specialties;
  std::unordered_map<int, std::string> hmp_tags;

  bool built() const { return !stay_of.empty(); }
  // The positions in by_case of the records whose GUID2 is `guid2` (as
  // stored, in the field's width): a case, its head record first.
  Span case_of(std::string_view guid2) const;
  std::uint32_t stay(std::uint32_t recno) const {
    return recno < stay_of.size() ? stay_of[recno] : kNone;
  }
};

// Builds the orders of `src`; its record and order are restored. A record
// whose specialty marks it a service record (dialysis services) is never a
// discharge bed; `service_record` tells, by record. The keys of each order
// are held whole while they take at most `held_key_bytes` past their first
// bytes; a larger file reads the keys that tie there again from the table.
using ServiceTest = std::function<bool(const RecordView& rec)>;
inline constexpr std::size_t kHeldStayKeyBytes = 32 * 1024 * 1024;
Result<StayOrders> build_stay_orders(storage::WorkArea& src, const ServiceTest& service_record = {},
                                     std::size_t held_key_bytes = kHeldStayKeyBytes);

// The record numbers of `src` (not deleted) in the case-group order of the
// sums: ID_GOSPIT, ID_SLUCH, GUID2, then GUID3 for a high-tech service
// record (HMP_ID set, DETAIL 3) else GUID1, then GUID1. Built when asked,
// since the stays write ID_GOSPIT and ID_SLUCH during the record loop.
Result<std::vector<std::uint32_t>> case_group_order(storage::WorkArea& src);

}  // namespace lorgis::import
