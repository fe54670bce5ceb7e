// Findings of the import and what turns them into protocol lines.
//
// A check never throws and never writes a protocol itself: it appends an
// error to AERR, or a line to the warning text CERRVARNING or the
// correction text CERREDIT of the current record (ImportContext). Each
// warning and correction line starts with CREDSTR (CR LF and eight blanks).
//
// Errors get their protocol text and sanction code from the dated error
// dictionary ERR_NAT, read once per import into memory (ErrNatDictionary).
// Every error is also a row of the register MEK (MEK.DBF in the temporary
// folder, index MEK1.NTX on STR(N_REC,6)+STR(PRIZN,1)), which the driver
// reads to decide which records are rejected, counted and sanctioned:
//
//   PRIZN  row                                            writer
//     0    an error of the record's own fields            FMEK (record loop)
//     1    overlapping or duplicate hospital stays        stay duplicate pass
//     2    errors of a dispensary case over the file      dispensary pass
//     3    duplicate dispensary examinations (222)        duplicate pass
//     4    over the volume quota (DELETED 3), S_TIP 1     driver, sums pass
//     6    duplicate GUID1                                duplicate pass
//     7    removed earlier (DELETED 5) in mode "1"        driver, sums pass
//
// Rows of kinds 0, 1, 2, 3 and 6 reject the record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/packed_text.h"
#include "platform/result.h"
#include "storage/dbf.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/value.h"

namespace lorgis::import {

struct ImportContext;

// One error of the current record: the same entry the shared list readers
// append to, so the import's list can be handed to them as it is.
using AERRELEM = app::AERRELEM;
using ErrorList = std::vector<AERRELEM>;

// Warning and correction lines (appended to CERRVARNING / CERREDIT).
// "Корректировка поля <field> ('<old>' -> '<new>')"
std::string correction_line(std::string_view credstr, std::string_view field, std::string_view old_value,
                            std::string_view new_value);
// "Очищено поле <field> (было <field>=<old>)"
std::string cleared_line(std::string_view credstr, std::string_view field, std::string_view old_value);
// "(" + label + "=" + value + ")": the detail of one offending field.
std::string field_detail(std::string_view label, std::string_view value);

// --- The table of error codes -------------------------------------------
//
// Every error code a check writes, with the fixed beginning of its detail
// text (the rest is the offending value). The protocol text itself comes
// from ERR_NAT; this table lets tests and readers find every code in one
// place and keeps the detail texts byte-exact.
struct ErrorCodeRow {
  int code = 0;
  std::string_view detail;  // fixed beginning of the detail, code page 866
  std::string_view what;    // what the error says, for readers (code page 866)
};

std::span<const ErrorCodeRow> error_codes();
// The row of a code, or null when the code is not in the table.
const ErrorCodeRow* find_error_code(int code);

// Named codes for the checks that write them.
inline constexpr int kErrOtherMo = 203;          // record of another МО (own-records file)
inline constexpr int kErrOtherAttach = 410;      // packet of attached patients: another attachment
inline constexpr int kErrOwnMoInPacket2 = 412;   // packet of attached patients: the МО's own record
inline constexpr int kErrCodeWithoutText = 207;  // sanction code of a code without a dictionary row

// --- ERR_NAT in memory ---------------------------------------------------

struct ErrNatRow {
  int npp = 0;
  std::string name;  // right-trimmed
  int mek_id = 0;
  xbase::Date date_beg, date_end;  // date_end empty: open
};

// What a lookup gives: sanction code and protocol text.
struct ErrorText {
  int mek_id = kErrCodeWithoutText;
  std::string text;
  bool found = false;
};

class ErrNatDictionary {
 public:
  ErrNatDictionary() = default;
  explicit ErrNatDictionary(std::vector<ErrNatRow> rows);
  // Reads every row of an open ERR_NAT table (any order).
  static Result<ErrNatDictionary> load(storage::DbfTable& err_nat);
  // Opens the table read-only at `path` and reads it.
  static Result<ErrNatDictionary> load(const std::string& path);

  // The row the dictionary's index finds for the code and the key date text
  // ("YYYYMM" for the report period, "YYYYMMDD" for a case end), tested on
  // `day`: the last row whose key is below the sought key (a soft seek, one
  // step back when no key begins with it), valid on `day`.
  ErrorText lookup(int code, std::string_view key_date, xbase::Date day) const;
  // By the report period (the first day of `cyearmonth`); a record of an
  // earlier period (pr_nov not 0) not found so tries its case end date.
  ErrorText text_of(int code, std::string_view cyearmonth, int pr_nov, xbase::Date ddate_end) const;
  // The same with the case end asked for only when that second try is made.
  ErrorText text_of(int code, std::string_view cyearmonth, int pr_nov,
                    const std::function<xbase::Date()>& ddate_end) const;

  std::size_t size() const { return rows_.size(); }

 private:
  struct Keyed {
    std::string key;  // STR(NPP,4) + DTOS(DATE_BEG)
    ErrNatRow row;
  };
  std::vector<Keyed> rows_;  // ordered on key
};

// Reads the dictionary open under the alias ERR_NAT into ctx.run.ERR_NAT,
// once per import; without that area the dictionary stays empty (every
// code then gets sanction code 207 and the generic text).
Status load_error_dictionary(ImportContext& ctx, storage::Workspace& ws);

// "Код ошибки" + the code right-aligned in four: the text of a code
// without a valid dictionary row.
std::string unknown_code_text(int code);

// --- The register MEK ----------------------------------------------------

inline constexpr std::size_t kMekCommentLength = 500;

// Fields of MEK.DBF in their order.
std::vector<storage::FieldSpec> mek_fields();

// One row written directly (whole-file passes, the sums pass).
struct MekRow {
  std::uint32_t n_rec = 0;
  std::string guid1;
  int mek_id = 0;
  long npp_err = 0;
  std::string comment;
  int prizn = 0;
  int s_tip = 0;
};

// PCREATEMEK: MEK.DBF and MEK1.NTX in `folder` (CPATHTMP), created anew
// and opened as the work area MEK with the index as its only order.
Result<storage::WorkArea*> PCREATEMEK(storage::Workspace& ws, const std::string& folder);

// Appends one row to the register.
Status write_mek_row(storage::WorkArea& mek, const MekRow& row);

// FMEK with an error list: one register row per entry (kind `prizn`) for
// the current record of SRC, texts from the dictionary; returns one
// protocol line per entry (CREDSTR + text + " " + detail). Sets LERRDELETED
// when an entry names DELETED or a sanction field.
Result<std::string> FMEK(ImportContext& ctx, storage::WorkArea& src, storage::WorkArea& mek,
                         const ErrorList& errors, int prizn = 0);
// The same with the rows handed to `add` in the order they would be
// written: a worker checking a slice of the file keeps them for its parent.
Result<std::string> FMEK(ImportContext& ctx, storage::WorkArea& src, const std::function<Status(const MekRow&)>& add,
                         const ErrorList& errors, int prizn = 0);
// FMEK without an error list: the direct row {sanction code, NPP_ERR value,
// comment} for the current record of SRC, stored unchanged; returns "".
Result<std::string> FMEK(storage::WorkArea& src, storage::WorkArea& mek, int mek_id, long npp_err,
                         std::string_view comment, int prizn);

// FERRDELETED: some entry names DELETED or a current sanction field.
bool FERRDELETED(const ImportContext& ctx, const ErrorList& errors);

}  // namespace lorgis::import
