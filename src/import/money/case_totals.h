// Case totals of the working copy, after the sums pass:
//
//   PSUMZAK2  appeals of a polyclinic file (visits under one GUID2): the
//             appeal's total SUMZAK on every record, and each visit's share
//             SUMV2 / SUMP2 (and of the additional tariff, TAR1_T2 /
//             TAR1_S2) split to the kopeck
//   PSUMZAK   hospitalisations and their cases: SUMZAK of the case,
//             SUMGOSP of the hospitalisation, and the paying level of care
//             LVL copied within a case
//
// Both walk the records in the hospitalisation-and-case order (ID_GOSPIT,
// ID_SLUCH, GUID2, GUID3 for a high-tech dialysis service else GUID1,
// GUID1), sorted once in memory. A split gives every part the same
// kopecks and the first parts, in that order, one kopeck more, so that the
// parts add up to the total exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"
#include "screen/user_dialog.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::import {

class RecordView;
class CaseTotalsWalk;

struct TotalsRow {
  std::uint32_t recno = 0;
  long id_gospit = 0, id_sluch = 0;
  std::string guid1, guid2, guid3;  // as stored
  bool hmp_dialysis = false;        // HMP_ID <> 0 and DETAIL 3
  int place = 0, disp_typ = 0, deleted = 0, obr_vis = 0, detail = 0, tar1_t = 0;
  bool has_tarif = false;
  xbase::Date date_vipis;
  std::int64_t sumv = 0, tar1_s = 0;  // kopecks
  std::string lvl;
  // What the totals write; unset: left as it is.
  std::optional<std::int64_t> SUMZAK, SUMGOSP, SUMV2, SUMP2, TAR1_S2;
  std::optional<int> TAR1_T2;
  std::optional<std::string> LVL;
};

// The rows in the hospitalisation-and-case order (stable on record order).
std::vector<std::size_t> case_order(const std::vector<TotalsRow>& rows);

// `rows` are the records the run sees; each routine applies its own filter.
// The appeal totals of a polyclinic file and each visit's share.
void PSUMZAK2(std::vector<TotalsRow>& rows, bool has_tar1_t2);
// The case and hospitalisation totals of a hospital file.
void PSUMZAK(std::vector<TotalsRow>& rows, int nvid);

// Both on the working copy of a polyclinic or hospital file (other kinds
// have no totals), polyclinic files first PSUMZAK2; with
// `drop_expert_removed` (mode "1") records removed earlier by expert
// control (DELETED 5) are left out. The copy is left in natural order.
Status case_totals(storage::WorkArea& src, int nvid, bool drop_expert_removed, screen::UserDialog& dialog);

// The same totals worked out first and written later, record by record as
// a walk over the copy in record order meets them: the walk that follows
// the totals writes them, and the copy is not read once more for them
// alone. The rows keep a reference to `src`.
class CaseTotals {
 public:
  // The totals of the copy (as case_totals, nothing written yet); the copy
  // is left in natural order.
  static Result<CaseTotals> work_out(storage::WorkArea& src, int nvid, bool drop_expert_removed,
                                     screen::UserDialog& dialog);
  // The same from the rows a walk over the copy took: the copy is not read
  // again for them.
  static Result<CaseTotals> work_out(CaseTotalsWalk walk, screen::UserDialog& dialog);
  CaseTotals(CaseTotals&&) noexcept;
  CaseTotals& operator=(CaseTotals&&) noexcept;
  ~CaseTotals();
  // Writes the totals of the records up to the current one of `src`, which
  // stays current.
  Status write_to_current(storage::WorkArea& src);
  // Writes the totals not written yet.
  Status write_rest(storage::WorkArea& src);

 private:
  class Rows;
  friend class CaseTotalsWalk;
  explicit CaseTotals(std::unique_ptr<Rows> rows);
  static Result<CaseTotals> from_rows(std::unique_ptr<Rows> rows, storage::WorkArea& src, int nvid,
                                      screen::UserDialog& dialog);
  std::unique_ptr<Rows> rows_;
  std::size_t next_ = 0;  // the first row not written
};

// What the totals read of the copy, taken as a walk over it in record order
// meets its records (the walk that writes their money): the walk takes
// every record not flagged deleted, after its money is written, and the
// records whose money it writes again later are read again for it alone.
class CaseTotalsWalk {
 public:
  // For the totals of work_out(src, nvid, drop_expert_removed, ...).
  CaseTotalsWalk(storage::WorkArea& src, int nvid, bool drop_expert_removed);
  CaseTotalsWalk(CaseTotalsWalk&&) noexcept;
  CaseTotalsWalk& operator=(CaseTotalsWalk&&) noexcept;
  ~CaseTotalsWalk();
  // The current record of the copy, read through `v` (a view of it).
  void take(const RecordView& v);
  // The records (taken already) whose money was written again: their
  // amounts are read again. The copy's position is not kept.
  Status retake(const std::vector<std::uint32_t>& recnos);

 private:
  friend class CaseTotals;
  std::unique_ptr<CaseTotals::Rows> rows_;  // none for a file without totals
  int nvid_ = 0;
  bool drop_expert_removed_ = false;
};

}  // namespace lorgis::import
