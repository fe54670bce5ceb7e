// The import aggregate LDAT: the accepted records of one import summed into
// statement rows, one row per grouping key. The statements are printed
// from it and, on acceptance, its rows replace the МО's month in the year
// tables, field by field by position: its first fields are exactly those
// of the year table (VED, or PAR for paraclinic files), followed by
// SMO_NAME and (not for paraclinic files) P_OTK.
//
// Rows are found by typed composite keys in a keyed map (one seek per
// booking); each kind of file keys its rows by the values its statements
// tell apart. Numbers are kept as numbers, so no key depends on the width
// its text would take.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "import/core/import_context.h"
#include "import/kit/record_view.h"
#include "import/kit/slot_reads.h"
#include "platform/held_file.h"
#include "platform/result.h"
#include "storage/workspace.h"
#include "xbase/dates.h"

namespace lorgis::import {

// A specialty as the aggregation reads it (DOC).
struct SpecialtyInfo {
  bool found = false;
  std::string tags;  // PARAM_EX
  int typed = 0;     // 0 adult, 1 child
};

// What adding a record reads besides the record itself.
struct AggregateLookups {
  std::function<SpecialtyInfo(int code)> specialty;
  // SEEKSMO(insurer, true): 0 gives the uninsured name.
  std::function<std::string(int insurer)> insurer_name;
  // GETFINANS: {working key, non-working key}.
  std::function<std::array<std::string, 2>(int insurer, int kind, const std::string& pens)> financing_keys;
  // The next-visit date of the current record's appeal, when set.
  std::function<std::optional<xbase::Date>()> next_visit;
  // FPR_NOV of the current record for a treatment month.
  std::function<int(std::string_view month)> resubmission_kind;
};

// One part of a grouping key.
using KeyPart = std::variant<long long, std::string_view>;
// A grouping key: its parts one after another, a number in eight bytes, a
// text after its length, so that two keys are equal exactly when all their
// parts are.
using GroupKey = std::string;

class StatementAggregate {
 public:
  // PCRLDAT: creates LOADDAT.DBF in the folder anew from the year table's
  // fields and opens it as LDAT; the area selected before stays selected.
  static Result<std::unique_ptr<StatementAggregate>> PCRLDAT(storage::Workspace& ws, const std::string& folder,
                                                             int nvid, std::vector<storage::FieldSpec> year_fields);

  // PWRLDAT: adds the current record of the working copy to its row (two
  // rows for a round-the-clock stay with reanimation days). Sets LTAR1_S,
  // LTAR2_S and LSUM_DOP. A removal code without a class is refused.
  Status PWRLDAT(storage::WorkArea& src, ImportContext& ctx, int month, const AggregateLookups& lookups);

  // Writes the rows held in memory to LOADDAT.DBF: before anything reads
  // the file by its name. Closing the area writes them too.
  Status write_out();

  // The aggregate table's work area.
  storage::WorkArea& LDAT() { return *area_; }
  std::size_t row_count() const { return rows_.size(); }
  int nvid() const { return nvid_; }

  struct Booking;
  struct Values;
  // The fields a record adds to.
  enum SumField : std::uint8_t {
    kSumma, kSumK, kSumd1V, kSumd2V, kSumd1T, kSumd2T, kBedDay, kSumDop,
    kVisit, kTar1S, kTar2S, kUetAll, kSumv2, kBedCare, kVisitStat, kBedStat, kSumFields
  };

 private:
  StatementAggregate(storage::WorkArea& area, int nvid);
  Status add_booking(const Values& v, const Booking& b, bool first, int bookings, ImportContext& ctx,
                     RecordView& rec, int month, const AggregateLookups& lookups);
  Status create_row(const Values& v, const Booking& b, RecordView& rec, int month, const AggregateLookups& lookups);
  Status accumulate(const Values& v, const Booking& b, bool first, int bookings, ImportContext& ctx, RecordView& rec);
  // The key of a booking, built in key_ (valid until the next one).
  const GroupKey& key_of(const Values& v, const Booking& b);
  const SpecialtyInfo& specialty(int code, const AggregateLookups& lookups);

  storage::WorkArea* area_;
  // The table's files, held in memory while the rows are summed: a record
  // adds to a row read and written again for every record otherwise.
  std::shared_ptr<std::vector<platform::HeldFile*>> held_;
  int nvid_;
  std::unordered_map<GroupKey, std::uint32_t> rows_;
  // Rooms the key of a booking is built in, kept from one record to the next.
  GroupKey key_;
  std::string spec1_padded_;
  std::map<int, SpecialtyInfo> specialties_;
  // Appeal summaries by GUID1: {CNT_VISIT, RSLT}, read once when a visit
  // of an appeal first needs them.
  std::optional<std::map<std::string, std::array<int, 2>>> appeals_;
  // One view of the working copy for all its records: a view learns where
  // the fields it is asked for lie, and PWRLDAT asks some fifty a record.
  // Made anew when asked for another area or another table in it.
  std::unique_ptr<RecordView> view_;
  const storage::DbfTable* view_table_ = nullptr;
  RecordView& view_of(storage::WorkArea& src);
  // The fields of the working copy a record is summed from, read from its
  // bytes: each once a record, where the view would decode each anew.
  SlotReads reads_;
  // The slots of the fields a record adds to in the aggregate's table, -1
  // for a field it lacks: found once, not by name at every record.
  using SumSlots = std::array<int, kSumFields>;
  SumSlots sum_slots_{};
  const storage::DbfTable* sum_slots_table_ = nullptr;
  const SumSlots& sum_slots();
};

}  // namespace lorgis::import
