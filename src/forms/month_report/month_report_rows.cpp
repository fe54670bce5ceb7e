// The row machinery of the МО month report: the fund-holder row groups,
// subtotals, and its own empty and total rows.
#include "forms/month_report/month_report_rows.h"

#include <algorithm>
#include <optional>

#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms::month_report {

namespace {

using reports::Row;
using xbase::Value;

// Assembles output rows for the report's tables from rows that are already summed and sorted. A
// subtotal or header row starts as numeric zeros, collects the rows below it through its index in
// the output, and is turned to text once complete. That last step matters across methods: ADDPRN
// runs on the output of FILLPRN2 and tells details from subtotals by whether a cell is still a
// number. Blank rows hold text, so they drop out of the sums in the same way.
reports::Row empty_row(const std::vector<reports::REPCOL>& cols) { return Row(cols.size(), Value(std::string())); }

// Slots count from 1 and may lie past the printed columns, where the callers keep group name, key
// and place. A slot outside the row gives empty text.
std::string cell_text(const Row& r, int slot) {
  const std::size_t i = static_cast<std::size_t>(slot - 1);
  if (slot < 1 || i >= r.size()) return {};
  if (r[i].is_string()) return r[i].str();
  if (r[i].is_number()) return xbase::str(r[i].num());
  return {};
}

// Adds the numeric cells of the totalled columns from `first` (1-based).
void add_into(Row& total, const Row& row, const std::vector<reports::REPCOL>& cols, int first, bool totalled_only) {
  // The shortest of the three lengths ends the loop, so hidden slots beyond the column list are
  // not summed.
  for (std::size_t c = static_cast<std::size_t>(first - 1); c < cols.size() && c < row.size() && c < total.size();
       ++c) {
    if (totalled_only && !cols[c].total) continue;
    if (row[c].is_number() && total[c].is_number()) total[c] = Value(total[c].num() + row[c].num());
  }
}

}  // namespace

// Attachment is tested before the insurer. With mo 12 a patient attached to 12 is in group 1 even
// with insurer 0; one attached to 7 is in group 3 with insurer 0 and in group 2 with insurer 5.
int row_group(bool fund_holder, int attach, int mo, int insurer) {
  if (!fund_holder || attach == mo) return kAttachedGroup;
  return insurer == 0 ? kUninsuredGroup : kPerformerGroup;
}

// The zeros must be numbers, because add_into skips a cell that is text.
void STREMPTYN(std::vector<Row>& rows, const std::vector<reports::REPCOL>& cols) {
  Row r(cols.size(), Value(0));
  for (std::size_t c = 0; c < 3 && c < cols.size(); ++c)
    if (!cols[c].total) r[c] = Value(std::string());
  rows.push_back(std::move(r));
}

// Call it only when a row's sum is complete: add_into ignores text cells, so later values would be
// lost.
void CHANGEN_C(std::vector<Row>& rows, const std::vector<reports::REPCOL>& cols, std::size_t row) {
  if (row >= rows.size()) return;
  Row& r = rows[row];
  for (std::size_t c = 1; c < cols.size() && c < r.size(); ++c) {
    if (!cols[c].total || !r[c].is_number()) continue;
    const std::string s = cols[c].decimals == 0 ? xbase::str(r[c].num(), 7, 0) : xbase::str(r[c].num(), 14, 2);
    r[c] = Value(std::string(xbase::alltrim(s)));
  }
}

void ADDPRN(int group, std::vector<Row>& out, const std::vector<Row>& rows, const std::vector<reports::REPCOL>& cols,
            bool fund_holder, bool plain, int first_number) {
  if (!out.empty()) {
    out.push_back(empty_row(cols));
    Row dashes = empty_row(cols);
    if (!cols.empty()) dashes[0] = Value(std::string(static_cast<std::size_t>(std::max(cols[0].width, 0)), '-'));
    out.push_back(std::move(dashes));
    out.push_back(empty_row(cols));
  }
  const bool header = fund_holder && (group == kAttachedGroup || group == kPerformerGroup ||
                                      (group == kUninsuredGroup && plain));
  // An index is kept, not a reference, because the push_back calls below may move the rows.
  std::size_t header_at = 0;
  if (header) {
    STREMPTYN(out, cols);
    header_at = out.size() - 1;
    out[header_at][0] = Value(std::string(group == kAttachedGroup    ? "МО-Фондодержатель"_cp
                                          : group == kPerformerGroup ? "МО-Исполнитель"_cp
                                                                     : "Незастрахованные"_cp));
    out.push_back(empty_row(cols));
  }
  for (const Row& r : rows) {
    out.push_back(r);
    const std::size_t n = static_cast<std::size_t>(first_number - 1);
    // One cell decides for the whole row. Subtotals from FILLPRN2 already have text in their
    // totalled columns, so only details are added and nothing counts twice.
    if (header && n < r.size() && r[n].is_number()) add_into(out[header_at], r, cols, first_number, false);
  }
  if (header) CHANGEN_C(out, cols, header_at);
}

std::vector<Row> FILLPRN2(const std::vector<Row>& rows, const std::vector<reports::REPCOL>& cols, int name_slot,
                          int place_slot, int second_slot) {
  std::vector<Row> out;
  std::optional<std::size_t> group_at, second_at;
  std::string group_name, second_value, place;
  // Turns an open subtotal to text and forgets it; does nothing when none is open.
  auto close = [&](std::optional<std::size_t>& at) {
    if (at) CHANGEN_C(out, cols, *at);
    at.reset();
  };
  for (const Row& r : rows) {
    const std::string name = cell_text(r, name_slot);
    if (!group_at || name != group_name) {
      // Closing the second level here makes the new group start its own second-level row even when
      // the value stays the same.
      close(second_at);
      close(group_at);
      out.push_back(empty_row(cols));
      STREMPTYN(out, cols);
      group_at = out.size() - 1;
      out[*group_at][0] = Value(name);
      out.push_back(empty_row(cols));
      group_name = name;
      // Clearing the place lets the reanimation line appear again in the next group.
      place.clear();
    }
    if (second_slot != 0) {
      const std::string value = cell_text(r, second_slot);
      if (!second_at || value != second_value) {
        if (second_at) {
          close(second_at);
          out.push_back(empty_row(cols));
        }
        STREMPTYN(out, cols);
        second_at = out.size() - 1;
        out[*second_at][0] = Value(" -" + value);
        second_value = value;
      }
    }
    if (place_slot != 0) {
      // cell_text pads numbers with blanks on the left, so the text is trimmed before it is
      // compared with "9".
      const std::string p = std::string(xbase::alltrim(cell_text(r, place_slot)));
      if (p != place && p == "9") {
        out.push_back(empty_row(cols));
        out.push_back(empty_row(cols));
        Row line = empty_row(cols);
        if (!line.empty()) line[0] = Value(std::string(" --Пролеч.с реанимацией--"_cp));
        out.push_back(std::move(line));
        out.push_back(empty_row(cols));
      }
      place = p;
    }
    Row detail = r;
    if (!detail.empty() && detail[0].is_string()) detail[0] = Value("  " + detail[0].str());
    // Both levels add the detail itself, so the group subtotal does not depend on the second-level
    // one.
    add_into(out[*group_at], r, cols, 2, true);
    if (second_at) add_into(out[*second_at], r, cols, 2, true);
    out.push_back(std::move(detail));
  }
  close(second_at);
  close(group_at);
  return out;
}

}  // namespace lorgis::forms::month_report
