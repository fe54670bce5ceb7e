// The grouping table KSG_MAP read into memory and the lookup of the rows of one
// combination of key parts.
#include "import/stays/grouping_table.h"

#include <algorithm>

#include "import/kit/table_copy.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Holds the grouping rows in memory and answers two questions: which rows match some combination
// of a bed's lists on a date, and whether a group has a row for a given service and criterion on a
// date. Rows are stored as paths in a tree keyed by usl_ok and then the parts in the order of
// these fields, so find can drop a whole branch as soon as one part has no match. The leaf reached
// leads to a dated lookup, which picks the row. The constructor must place the rows in their final
// order before index_by_group runs, because both indexes store row positions.
constexpr const char* kPartFields[kGroupingParts] = {"COD_MKB",   "COD_MKB1",  "COD_MKB2", "MEDUS_ID", "CRIT_EX",
                                                     "FRAC_CODE", "AGE",       "SEX",      "LOS"};

// Zero padding makes text order agree with numeric order: 42 becomes 00000042 and sorts before
// 00000100. The min keeps the unsigned subtraction from wrapping on longer numbers.
std::string leaf_code(std::uint32_t node) {
  std::string s = std::to_string(node);
  return std::string(8 - std::min<std::size_t>(8, s.size()), '0') + s;
}

// The array at holds, for each part, the position of the chosen item in its list. A combination
// that is blank in all five of these parts rests only on fraction, age, sex or stay, and walk
// discards it.
bool blank_core(const std::array<std::uint32_t, kGroupingParts>& at, const GroupingLists& lists) {
  for (std::size_t p : {kDiagnosis, kAccompanying, kComplication, kService, kCriterion})
    if (!lists[p][at[p]].empty()) return false;
  return true;
}

}  // namespace

// Parts must be trimmed as the bed's lists are, since texts are matched by equality.
std::string grouping_part(std::string_view text) { return std::string(xbase::alltrim(text)); }

// Multiplying after each part makes the result depend on the order of the parts, so swapping two
// numbers normally changes the hash.
std::size_t GrouperTables::SpecialtyQuestionHash::operator()(const SpecialtyQuestion& q) const {
  std::size_t h = std::hash<std::string>{}(q.purpose);
  for (std::int64_t part : {std::int64_t{q.cod_spec}, std::int64_t{q.stac_id}, std::int64_t{q.ksg}, std::int64_t{q.day}})
    h = (h ^ static_cast<std::size_t>(part)) * 0x9E3779B97F4A7C15ULL;
  return h;
}

GroupingTable::GroupingTable(std::vector<GroupingRow> rows) {
  // Tree first: every row's path, the leaf it ends in.
  std::uint32_t nodes = 1;
  std::vector<std::uint32_t> leaf(rows.size());
  std::unordered_map<std::uint64_t, std::uint32_t> edges;
  // Finds or creates the child of a node for one text. Text ids start at 1, so 0 can mean an
  // unknown text, and nodes start at 1 below root 0, so a child of 0 can mark a free slot.
  auto step = [&](std::uint32_t from, std::string_view part) {
    auto text = text_ids_.try_emplace(std::string(part), static_cast<std::uint32_t>(text_ids_.size() + 1)).first;
    // Packs the parent node into the high half and the text id into the low half; rows that share
    // leading parts share these edges.
    auto [it, added] = edges.try_emplace(std::uint64_t{from} << 32 | text->second, nodes);
    if (added) ++nodes;
    return it->second;
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::uint32_t n = step(0, std::to_string(rows[i].usl_ok));
    for (const std::string& part : rows[i].parts) n = step(n, part);
    leaf[i] = n;
  }
  if (!edges.empty()) {
    // Takes a power of two at least twice the number of edges, so at least half the slots stay
    // free and probing in child ends. With 10 edges that is 32 slots, 5 bits and a shift of 59.
    unsigned bits = 1;
    while ((std::size_t{1} << bits) < 2 * edges.size()) ++bits;
    edges_.assign(std::size_t{1} << bits, Edge{});
    edge_shift_ = 64 - bits;
    for (const auto& [key, to] : edges) {
      std::size_t at = edge_place(key);
      while (edges_[at].child != 0) at = (at + 1) & (edges_.size() - 1);
      edges_[at] = {key, to};
    }
  }
  // Then the rows by leaf and begin, as the dated lookup wants them.
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Orders positions, not rows, so that leaf still lines up with rows while sorting; rows with the
  // same leaf and begin date keep their table order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    if (leaf[x] != leaf[y]) return leaf_code(leaf[x]) < leaf_code(leaf[y]);
    return rows[x].date_beg < rows[y].date_beg;
  });
  rows_.reserve(rows.size());
  dated_.reserve(rows.size());
  for (std::size_t i : order) {
    // The number stored is the position the row is about to take in rows_, so this must come
    // before the push, and the dates must be read before the row is moved.
    dated_.add(leaf_code(leaf[i]), rows[i].date_beg, rows[i].date_end, static_cast<std::uint32_t>(rows_.size()));
    rows_.push_back(std::move(rows[i]));
  }
  index_by_group();
}

namespace {
constexpr std::size_t kServiceWidth = 16;  // MEDUS_ID of the table's key
}

// Builds a fixed-width key: 2 characters for usl_ok, 4 for ksg, 16 for the service and
// criterion_width_ for the criterion. That width must be final before the first call, or stored
// and searched keys would differ.
std::string GroupingTable::group_code(int usl_ok, int ksg, std::string_view service,
                                      std::string_view criterion) const {
  std::string code = xbase::str(usl_ok, 2, 0) + xbase::str(ksg, 4, 0);
  code += xbase::padr(service, kServiceWidth);
  code += xbase::padr(criterion, criterion_width_);
  return code;
}

void GroupingTable::index_by_group() {
  for (const GroupingRow& r : rows_) criterion_width_ = std::max(criterion_width_, r.parts[kCriterion].size());
  std::vector<std::pair<std::string, std::uint32_t>> keyed;
  keyed.reserve(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const GroupingRow& r = rows_[i];
    // Padding to a fixed width would cut a longer service and could make it equal to another one;
    // group_row_on turns such services away as well.
    if (r.parts[kService].size() > kServiceWidth) continue;
    keyed.emplace_back(group_code(r.usl_ok, r.ksg, r.parts[kService], r.parts[kCriterion]),
                       static_cast<std::uint32_t>(i));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) {
    if (x.first != y.first) return x.first < y.first;
    return rows_[x.second].date_beg < rows_[y.second].date_beg;
  });
  // The 6 is the width of usl_ok and ksg together in group_code.
  by_group_ = app::DatedMemo(6 + kServiceWidth + criterion_width_);
  by_group_.reserve(keyed.size());
  for (const auto& [code, i] : keyed) by_group_.add(code, rows_[i].date_beg, rows_[i].date_end, i);
}

bool GroupingTable::group_row_on(int usl_ok, int ksg, std::string_view service, std::string_view criterion,
                                 xbase::Date date) const {
  service = xbase::alltrim(service);
  criterion = xbase::alltrim(criterion);
  // A criterion wider than any in the table cannot match, and cutting it to width might produce a
  // false match.
  if (service.size() > kServiceWidth || criterion.size() > criterion_width_) return false;
  return by_group_.find(group_code(usl_ok, ksg, service, criterion), date).has_value();
}

Result<GroupingTable> GroupingTable::build(storage::WorkArea& ksg_map) {
  std::vector<std::string> fields(std::begin(kPartFields), std::end(kPartFields));
  // Each field read from a row below has to be named here or in kPartFields.
  for (const char* f : {"USL_OK", "ID", "KSG_ID", "KSG_NUM2", "DATE_BEG", "DATE_END"}) fields.emplace_back(f);
  auto copy = TableCopy::build(ksg_map, fields);
  if (!copy) return copy.take_error();
  std::vector<GroupingRow> rows;
  rows.reserve(copy->size());
  for (std::size_t i = 0; i < copy->size(); ++i) {
    const RowRef row = copy->row(i);
    GroupingRow r;
    for (std::size_t p = 0; p < kGroupingParts; ++p) r.parts[p] = grouping_part(row.raw(kPartFields[p]));
    r.usl_ok = row.n("USL_OK");
    r.id = row.n("ID");
    r.ksg = row.n("KSG_ID");
    r.ksg_num2 = grouping_part(row.raw("KSG_NUM2"));
    r.date_beg = row.date("DATE_BEG");
    r.date_end = row.date("DATE_END");
    r.recno = row.recno();
    rows.push_back(std::move(r));
  }
  return GroupingTable(std::move(rows));
}

std::size_t GroupingTable::edge_place(std::uint64_t key) const {
  // Keeps the top bits of the product, so a shift of 59 gives a place from 0 to 31.
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> edge_shift_);
}

std::uint32_t GroupingTable::text_id(std::string_view text) const {
  auto it = text_ids_.find(text);
  return it == text_ids_.end() ? 0 : it->second;
}

std::uint32_t GroupingTable::child(std::uint32_t node, std::uint32_t text) const {
  const std::uint64_t key = std::uint64_t{node} << 32 | text;
  // Probes exactly as the constructor filled the slots, wrapping at the end; a free slot proves
  // the edge does not exist. The table must not be empty, which find checks first.
  for (std::size_t at = edge_place(key);; at = (at + 1) & (edges_.size() - 1)) {
    const Edge& e = edges_[at];
    if (e.child == 0) return 0;
    if (e.key == key) return e.child;
  }
}

void GroupingTable::walk(std::size_t level, std::uint32_t node, const std::array<Items, kGroupingParts>& items,
                         const GroupingLists& lists, xbase::Date date, std::array<std::uint32_t, kGroupingParts>& at,
                         std::vector<GroupingHit>& out) const {
  if (level == kGroupingParts) {
    if (blank_core(at, lists)) return;
    auto row = dated_.find(leaf_code(node), date);
    // Each combination yields at most one row. The hit points into rows_, so it must not outlive
    // the table.
    if (row) out.push_back({&rows_[dated_.recno(*row)], at});
    return;
  }
  const Items& list = items[level];
  for (std::size_t i = 0; i < list.size; ++i) {
    if (list.ids[i] == 0) continue;  // a text no row holds
    const std::uint32_t next = child(node, list.ids[i]);
    if (next == 0) continue;
    // Overwritten on the next turn of the loop; a hit takes its own copy of the positions.
    at[level] = static_cast<std::uint32_t>(i);
    walk(level + 1, next, items, lists, date, at, out);
  }
}

std::vector<GroupingHit> GroupingTable::find(int usl_ok, const GroupingLists& lists, xbase::Date date) const {
  std::vector<GroupingHit> out;
  if (edges_.empty()) return out;
  const std::uint32_t care = text_id(std::to_string(usl_ok));
  const std::uint32_t root = care == 0 ? 0 : child(0, care);
  if (root == 0) return out;
  ids_.clear();
  // Each text is looked up once here, so the walk compares numbers only. All ids go in before any
  // pointer into ids_ is taken below, since growth could move the buffer.
  for (const std::vector<std::string>& list : lists)
    for (const std::string& item : list) ids_.push_back(text_id(item));
  std::array<Items, kGroupingParts> items;
  std::size_t from = 0;
  for (std::size_t p = 0; p < kGroupingParts; ++p) {
    items[p] = {ids_.data() + from, lists[p].size()};
    from += lists[p].size();
  }
  std::array<std::uint32_t, kGroupingParts> at{};
  walk(0, root, items, lists, date, at, out);
  return out;
}

}  // namespace lorgis::import
