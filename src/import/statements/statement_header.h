// The header lines of a settlement statement, which the driver collects for
// each record class before the statement is built: title, МО and month,
// the counts of the file, the accepted periods and the pointers to the
// protocol lists.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/accepted_periods.h"
#include "import/core/import_context.h"

namespace lorgis::import {

struct StatementHeaderInput {
  bool LMTR = false;
  bool LFILE_KORR = false;
  std::string kind_text;      // "по поликлинике" ...
  std::string mo_name;        // trimmed
  std::string territory;      // SEEKTER
  int month = 0;              // NSETMONTH
  std::string year;           // CSETYEAR
  long records = 0;           // records of the file, deleted ones included
  long other_mo = 0;          // records of another МО
  const ImportCounters* counts = nullptr;
  int packet_kind = 1;
  std::vector<app::AcceptedPeriod> periods;
  struct List {
    bool written = false;
    std::string name;         // as the statement shows it
  };
  std::array<List, 3> lists;
  // The licence findings of the file as the header lists them (sorted,
  // licence_finding_texts).
  std::vector<std::string> licence_texts;
};

std::vector<std::string> statement_header_lines(const StatementHeaderInput& in, int statement_class);

}  // namespace lorgis::import
