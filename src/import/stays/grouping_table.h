// The grouping table of the billing-group grouper (KSG_MAP) in memory.
//
// A row names a group for one combination of key parts: diagnosis (or
// diagnosis class), accompanying diagnosis, complication, service,
// criterion, fraction criterion, age code, sex code and length-of-stay
// code, for one care condition; a blank part matches any value because
// the grouper always also tries the blank item of each list.
//
// The grouper enumerates the combinations of the record's lists, but only
// along the key prefixes that exist in the table: the parts form a tree
// built once per import, so a record with long code lists costs the
// prefixes the table holds, never the product of its list lengths.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/dated_lookup.h"
#include "import/kit/table_copy.h"
#include "platform/result.h"
#include "storage/workarea.h"
#include "xbase/dates.h"

namespace lorgis::import {

// The key parts in the order the grouper nests its lists.
enum GroupingPart : std::size_t {
  kDiagnosis, kAccompanying, kComplication, kService, kCriterion, kFraction, kAge, kSex, kStay, kGroupingParts
};

// The lists of one record, each in its order and ending with the blank
// item (the empty text).
using GroupingLists = std::array<std::vector<std::string>, kGroupingParts>;

struct GroupingRow {
  int usl_ok = 0;
  std::array<std::string, kGroupingParts> parts;  // trimmed; empty = blank
  xbase::Date date_beg, date_end;
  int id = 0, ksg = 0;
  std::string ksg_num2;  // trimmed
  std::uint32_t recno = 0;
};

// A combination found: the row and, per part, the position of the item
// in the record's list.
struct GroupingHit {
  const GroupingRow* row = nullptr;
  std::array<std::uint32_t, kGroupingParts> at{};
};

class GroupingTable {
 public:
  GroupingTable() = default;
  // Rows in any order; equal keys keep their given order.
  explicit GroupingTable(std::vector<GroupingRow> rows);
  // Every row of KSG_MAP (position and order kept).
  static Result<GroupingTable> build(storage::WorkArea& ksg_map);

  bool empty() const { return rows_.empty(); }
  std::size_t size() const { return rows_.size(); }

  // The rows valid on the date for every combination of the lists, in the
  // nesting order of the lists (diagnosis outermost, length of stay
  // innermost), leaving out the combination whose diagnosis, accompanying
  // diagnosis, complication, service and criterion are all blank. A
  // combination is looked up as the dated lookup does (the row that begins
  // last on or before the date, when it is still valid).
  std::vector<GroupingHit> find(int usl_ok, const GroupingLists& lists, xbase::Date date) const;

  // A row of the group for the care condition, service and criterion
  // (blank: the row's part is blank) valid on the date, whatever its other
  // parts: the table's second order, care condition + group + service +
  // criterion + begin, looked up as the dated lookup does.
  bool group_row_on(int usl_ok, int ksg, std::string_view service, std::string_view criterion,
                    xbase::Date date) const;

 private:
  // The number of a part's text among the texts the table holds; 0 for a
  // text no row holds.
  std::uint32_t text_id(std::string_view text) const;
  std::uint32_t child(std::uint32_t node, std::uint32_t text) const;
  // The items of one list by the numbers of their texts.
  struct Items {
    const std::uint32_t* ids;
    std::size_t size;
  };
  void walk(std::size_t level, std::uint32_t node, const std::array<Items, kGroupingParts>& items,
            const GroupingLists& lists, xbase::Date date, std::array<std::uint32_t, kGroupingParts>& at,
            std::vector<GroupingHit>& out) const;

  std::vector<GroupingRow> rows_;  // ordered by leaf, then begin
  // The texts of the rows' parts (and care conditions) by their numbers,
  // from 1: a record's items are looked up once each, and the edges below
  // are keyed by numbers.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> text_ids_;
  // Edges of the tree: parent node and text number -> child node, open
  // addressed and at most half full (child 0 marks a free place). Node 0
  // is the root; its children are the care conditions.
  struct Edge {
    std::uint64_t key = 0;  // parent node << 32 | text number
    std::uint32_t child = 0;
  };
  std::vector<Edge> edges_;
  unsigned edge_shift_ = 64;
  std::size_t edge_place(std::uint64_t key) const;
  // Rows of each leaf node, as the dated lookup keys them (the leaf
  // number as an 8-character code).
  app::DatedMemo dated_{8};
  // The numbers of a record's items, list after list (kept between
  // records for their room).
  mutable std::vector<std::uint32_t> ids_;
  // The second order: group code (see group_code) -> rows by begin.
  void index_by_group();
  std::string group_code(int usl_ok, int ksg, std::string_view service, std::string_view criterion) const;
  std::size_t criterion_width_ = 1;
  app::DatedMemo by_group_;
};

// The grouper's tables, read once per import.
struct GrouperTables {
  bool present = false;      // KSG_MAP is there; without it the grouper is not run
  GroupingTable map;         // KSG_MAP
  DatedCopy sel;             // KSG_SEL, STR(USL_OK,1) + STR(KSG_ID1,3) + STR(KSG_ID2,3)
  // KSG_SPC rows by STR(KPG_ID,3) + STR(KSG_ID,3) (its second order).
  std::unordered_multimap<std::string, std::size_t> spc_by_group;
  // Whether a group is admissible for a specialty and hospital kind on a
  // date, and the group's KPG, kept for the run: every bed asks it, most
  // of them for the same few groups, and the tables do not change during
  // an import.
  struct SpecialtyQuestion {
    int cod_spec = 0, stac_id = 0, ksg = 0;
    std::int32_t day = 0;
    std::string purpose;
    friend bool operator==(const SpecialtyQuestion&, const SpecialtyQuestion&) = default;
  };
  struct SpecialtyQuestionHash {
    std::size_t operator()(const SpecialtyQuestion& q) const;
  };
  struct SpecialtyAnswer {
    bool admissible = false;
    int kpg = 0;
  };
  std::unordered_map<SpecialtyQuestion, SpecialtyAnswer, SpecialtyQuestionHash> specialty_answers;
  // The lists of the bed being grouped, kept from one bed to the next for
  // their room.
  GroupingLists lists;
};

// The text of a part as the table's key holds it: trimmed on both sides.
std::string grouping_part(std::string_view text);

}  // namespace lorgis::import
