// Reads the current row of the statement area VED into the values the
// certificate engine routes (StatementValues): the row's attributes by
// their fields, found once, the population slots through the report
// core's slot reader, and the speciality's parameters through DOC, which
// the row's relation positions.
#pragma once

#include <array>

#include "certificates/engine/statement_values.h"
#include "forms/rows/statement_slots.h"
#include "storage/workarea.h"

namespace lorgis::certificates {

class StatementReader {
 public:
  StatementReader(storage::WorkArea& ved, storage::WorkArea* doc);
  // The МО, month, place and purpose of the current row (the walk's test).
  int npplpu() const { return int_field(kNpplpu); }
  int attach() const { return int_field(kAttach); }
  int month() const { return int_field(kMonth); }
  int place() const { return int_field(kPlace); }
  std::string purpose() const;
  void read(StatementValues& out) const;

 private:
  enum Field { kNpplpu, kAttach, kMonth, kPlace, kPurpose, kDateLech, kDateTar, kDateTarD, kDetail, kHmpId, kOverBase,
               kFinSrc, kOverMz, kPrNov, kObrVis, kDispTyp, kKsgSluch, kMesId, kNppdoctor, kFieldCount };
  int int_field(Field f) const;
  xbase::Date date_field(Field f) const;
  storage::WorkArea* ved_;
  storage::WorkArea* doc_;
  forms::SlotReader slots_;
  std::array<int, kFieldCount> pos_{};
};

}  // namespace lorgis::certificates
