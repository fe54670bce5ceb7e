// Readers of the packed texts that reference tables and received records
// use to hold several values in one field:
//
//   form              example            reader
//   parameter text    {AGE=5}{DIAL=1}    FVALPARAM(text, "{AGE", "}")
//   N=..~R=.. items   N=1~R=2            FVALPARAM(text, "N", "~")
//   tagged value      <a>value</a>       FVALTAG
//   range list        1-3,7              FFILLMAS
//   code list         A_B_C              FSTR2MAS, FSTR2MAS2
//   service list      A~2_B              FSTR2MAS3, FSTR2MAS4
//
// Separators split exactly (two in a row give an empty item) except in the
// range list and the parameter reader, where a run of separators is one.
// The normalising readers also correct the received record and note the
// correction in the import's correction text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "storage/workarea.h"

namespace lorgis::app {

// Line separator in front of every correction and warning line.
inline constexpr std::string_view CREDSTR = "\r\n        ";

// "Корректировка поля F ('old' -> 'new')" after the line break of the
// corrections list: the one form of a field correction's note.
std::string field_note(std::string_view field, std::string_view old_v, std::string_view new_v,
                       std::string_view credstr = CREDSTR);

// One entry of the import's error list.
struct AERRELEM {
  int code = 0;        // error code of ERR_NAT
  std::string detail;  // "(Field=value, ...)" and/or an explanation; may be empty
  // The field the error is about; only "DELETED" and the current sanction
  // field names (CFLD_SANK, CFLD_S_TIP) matter. Empty: the entry has no
  // third element.
  std::string field;
  friend bool operator==(const AERRELEM&, const AERRELEM&) = default;
};

// What a parameter lookup found: nothing, a bare flag, or a value text.
struct ParamValue {
  enum class Kind { kNone, kFlag, kText };
  Kind kind = Kind::kNone;
  std::string text;
  bool found() const { return kind != Kind::kNone; }
  bool is_flag() const { return kind == Kind::kFlag; }
};

// The item of cParams named cName (items split at runs of cDelim): its text
// after "=", or a bare flag when the item is the name alone.
ParamValue FVALPARAM(std::string_view cParams, std::string_view cName, std::string_view cDelim = "}");
// The text between the first cOpen and the first cClose; empty when either is missing.
std::string FVALTAG(std::string_view cText, std::string_view cOpen, std::string_view cClose);

// One item of a range list; with type "N" the numbers are filled as well.
struct RangeItem {
  std::string from_text, to_text;
  double from = 0, to = 0;
};
// Splits a range list at commas into single values and "from-to" ranges.
std::vector<RangeItem> FFILLMAS(std::string_view cList, std::string_view cType);

// Plain code list reader: trimmed, split at "_", repeats dropped unless nMode is 1.
std::vector<std::string> FSTR2MAS2(std::string_view cList, int nMode = 0);

// One item of a service list; the quantity as written ("1" when absent).
struct ServItem {
  std::string code;
  std::string quantity = "1";
  friend bool operator==(const ServItem&, const ServItem&) = default;
};
// Service list split without normalising; repeats dropped unless nMode is 1.
std::vector<ServItem> FSTR2MAS4(std::string_view cList, int nMode = 0);

// The part of the import's state the normalising readers touch.
struct RecordCorrection {
  storage::WorkArea& SRC;        // the received record being checked
  std::string_view CYEARMONTH;   // reporting month YYYYMM
  std::string& CERREDIT;         // correction notes
  std::vector<AERRELEM>& AERR;   // error list
  std::string* CMEDUS_IDSRC = nullptr;  // service list as received, when kept
};

// Normalises the code list in field cField of SRC, writes a changed list
// back with a note, returns the codes.
Result<std::vector<std::string>> FSTR2MAS(RecordCorrection& ctx, std::string_view cField, int nMode = 0,
                                          std::optional<int> nRecNo = std::nullopt);
// Normalises a service list (nKind 1: MEDUS_ID, otherwise VID_VME), notes
// duplicate services as errors (230 / 1398), writes a changed list back.
Result<std::vector<ServItem>> FSTR2MAS3(RecordCorrection& ctx, std::string_view cList, int nRecNo = -1,
                                        int nKind = 1);
// Replaces SRC->MEDUS_ID by cNew (cut to the field width) with a note.
Status EDMEDUS_ID(RecordCorrection& ctx, std::string_view cNew, int nRecNo = -1);

// Splits exactly at one separator (empty items kept).
std::vector<std::string> split_exact(std::string_view s, std::string_view sep);
// Splits at a separator, treating runs of it as one (no empty items).
std::vector<std::string> split_runs(std::string_view s, std::string_view sep);

}  // namespace lorgis::app
