// The tariff-coefficient report of a month ("SVOD16.TXT"): one line per МО
// with KFT rows in the month (МО 0 first as "Все МО, кроме:"), one column per
// kind of coefficient, empty columns dropped, captions by year.
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"
#include "reports/column_set.h"
#include "storage/workspace.h"

namespace lorgis::editors {

// One KFT row as the report reads it.
struct KftRow {
  int place = 0;
  std::string purpose;
  std::string tag;
  int care_type = 0;
  xbase::Number koeff;
};

// The lines of one МО.
struct KftReportMo {
  int mo = 0;
  std::string territory;  // blank for all МО
  std::string name;
  std::vector<KftRow> rows;
};

// The column of the report a row fills: 3.. (after the two name columns),
// 0 for none.
int report_column(const KftRow& row);

// The report's columns (captions by year).
const reports::ColumnSet& tariff_coefficient_report_columns();

// The report's text, lines sorted by upper-cased territory and name. An
// empty list is refused (the screen says "Нет данных").
Result<reports::TEXTDOC> tariff_coefficient_report(int year, int month, std::vector<KftReportMo> mos);

// Reads, lays out and writes the report of the year and month to `path`;
// false when the month holds no KFT rows (nothing is written).
Result<bool> write_tariff_coefficient_report(storage::Workspace& ws, int year, int month, const std::string& path);

// The МО lines of the KFT rows of the year and month, named from LPU.
Result<std::vector<KftReportMo>> read_tariff_coefficients(storage::Workspace& ws, int year, int month);

}  // namespace lorgis::editors
