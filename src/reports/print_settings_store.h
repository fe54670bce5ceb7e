// The print settings kept in the tables: FRM (print formats, key NPP), DEN
// (densities, key STR(TYPE_PRN,1)+STR(SIZE_PAPER,1)+STR(ORNT_PAPER,1)+
// STR(line length,3)) and the current record of OPR (TYPE_PRN, FILE_ON,
// FILE_OFF). The tables are open in the workspace under these aliases.
//
// DEN does not name its line-length field: it is the field LEN_LINE when
// the table has one, else its fourth field.
//
// Control strings are written into OPR byte for byte; a string longer than
// its field is refused rather than cut (a cut string leaves the printer in
// a state nobody asked for).
#pragma once

#include "app/lock_retry.h"
#include "reports/print_settings.h"

namespace lorgis::reports {

class DbfPrintSettingsStore : public PrintSettingsStore {
 public:
  // Reads the printer part of the current OPR record.
  explicit DbfPrintSettingsStore(app::RetryEnv& env);

  Result<std::optional<PrintFormat>> find_format(int npp) override;
  Status add_format(const PrintFormat& format) override;
  Status write_format(const PrintFormat& format) override;
  Result<std::vector<DensityRow>> densities(int type, int paper, int orientation) override;
  PrinterStrings& printer() override { return printer_; }
  Status write_printer() override;

 private:
  Result<storage::WorkArea*> area(std::string_view alias);
  // Writes the format into the current record and releases the record
  // lock unless the caller held it before.
  Status put_format(storage::WorkArea& frm, const PrintFormat& f, bool held);

  app::RetryEnv& env_;
  PrinterStrings printer_;
};

}  // namespace lorgis::reports
