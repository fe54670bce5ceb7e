// The record under check, read leniently: a field the structure lacks reads
// blank, 0 or the empty date, and a write to it is skipped, so a check
// written for a newer structure runs on an older file. Garbage in a numeric
// field reads as its value (0 when nothing numeric is there), garbage in a
// date field as the empty date: the checks give their error codes, the loop
// goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/core/name_sites.h"
#include "platform/result.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::import {

class RecordView {
 public:
  explicit RecordView(storage::WorkArea& src) : src_(src) {}

  storage::WorkArea& area() { return src_; }
  std::uint32_t recno() const { return src_.recno(); }

  bool has(std::string_view field) const { return slot(field) >= 0; }
  std::string raw(std::string_view field) const;    // text as stored, "" when missing or not text
  // The field's bytes in the record whatever its type (a number in its
  // width, a date as YYYYMMDD), "" when missing: the parts of index keys.
  std::string stored(std::string_view field) const;
  char type(std::string_view field) const;           // 'C', 'N', 'D', 'L', ...; 0 when missing
  std::string text(std::string_view field) const;   // right-trimmed
  std::string trim(std::string_view field) const;   // trimmed on both sides
  double num(std::string_view field) const;
  // A field as text the way the details show it: a number in its field's
  // full width and decimals, a date dd.mm.yyyy, text as stored.
  std::string shown(std::string_view field) const;
  int n(std::string_view field) const;
  xbase::Date date(std::string_view field) const;
  bool empty(std::string_view field) const;         // EMPTY(): blank, 0, empty date
  // Writes the field; skipped when the structure lacks it.
  Status put(std::string_view field, const xbase::Value& v);
  // The field's description and bytes in the current record (no
  // description when the structure lacks it): the checks read most fields
  // this way, without building a value.
  struct Stored {
    const storage::DbfField* field = nullptr;
    std::string_view bytes;
    char type() const { return field ? field->type : '\0'; }
  };
  Stored stored_field(std::string_view field) const;

 private:
  int slot(std::string_view field) const;
  xbase::Value get(std::string_view field) const;

  // Numbers and dates decoded from the current record, by slot: the checks
  // ask for the same codes and dates many times a record. A value stands
  // while the field's generation is the one it was decoded under (a read of
  // the record or a write of that field changes it; the checks write some
  // tens of derived fields a record between their reads).
  struct Decoded {
    std::uint64_t number_generation = 0;  // generations start at 1
    std::uint64_t date_generation = 0;
    double number = 0;
    xbase::Date date;
    std::uint64_t text_generation = 0;
    std::size_t text_end = 0;  // the text's length without its trailing blanks
  };
  Decoded& decoded(int slot) const;
  double num_at(int slot) const;
  xbase::Date date_at(int slot) const;
  // A text field's bytes without their trailing blanks (wide fields are
  // read many times a record, mostly blank).
  std::string_view rtrimmed(int slot) const;
  // The slot of a field whose bytes are its text; -1 otherwise.
  int text_slot(std::string_view field) const;
  mutable std::vector<Decoded> decoded_;

  // Field slots by where the letters of their names lie; the table's own
  // lookup by name behind them, and alone for the first names a view asks.
  static constexpr std::uint32_t kPlacedAfter = 64;
  NameSites sites_{kPlacedAfter};
  storage::WorkArea& src_;
};

}  // namespace lorgis::import
