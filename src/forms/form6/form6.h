// Form 6, the summary report by kind of care: what one run is set up with
// (the dialog's choices, the year and months, the answers to the questions
// asked before gathering) and the row it accumulates.
//
// A row holds its value columns in hundredths (counts, units and money
// alike), so that sums over many statement rows stay exact; the hidden
// members the views group and sort by are named.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forms/road/report_choices.h"

namespace lorgis::forms {

// The kinds of care of form 6 (the dialog's VID).
enum Form6Kind : int {
  kF6Polyclinic = 1,
  kF6Hospital = 2,
  kF6Paraclinic = 3,
  kF6Ambulance = 4,
  kF6PolyclinicVolumes = 5,
  kF6Dispensarisation = 11,
  kF6Examinations = 12,
  kF6DayStays = 15,
  kF6OutpatientDental = 16,
  kF6OutpatientSums = 17,
  kF6DentalSums = 18,
  kF6OutpatientDentalSums = 19,
};

// One run of the form: the choices in the dispatcher's order of arguments
// and what the run learnt before gathering.
struct Form6Setup {
  ReportChoices c;
  int year = 0;
  int nbeg = 1, nend = 1;      // NBEG, NEND
  bool extra = false;          // the extra financing is included
  bool lter = false;           // rows per territory
  bool pens = false;           // the pensioners' columns are shown (LPENS)
  std::string purpose_name;    // paraclinic: the purpose's name, trimmed
  bool single_month() const { return nbeg == nend; }
  // The year and month as "YYYYMM" for the last month of the report.
  std::string period_end() const;
  std::string period_begin() const;
};

// Hundredths: every value column of a row.
using Cents = std::int64_t;

// One accumulated line of the report: the value columns 2..N (index 0 is
// column 2) and the hidden members.
struct Form6Row {
  std::string name;             // the МО's, or with LTER the territory's
  std::vector<Cents> cells;     // columns 2..N
  std::string territory;        // territory name of the МО
  std::string insurer;          // insurer name (or the МО of the attachment view)
  int insurer_code = 0;         // NPPSMO (or NPPLPU / ATTACH)
  std::string date_lech;        // identification list: the treatment date (DTOS)
  std::string financing_name;   // SEEKSMOFIN of the key
  std::string financing_key;    // the financing key
  int mo_code = 0;              // МО code (with LTER the territory's)
  std::string group_label;      // "МО-Фондодержатель" ...
  std::string group_code;       // "1" or "2"
  Cents tariff = 0;             // per-capita tariff of the month; kind 1: also the pensioners' payment
  Cents tariff_a = 0, tariff_c = 0, tariff_d = 0;  // additional per-capita tariffs
  Cents pens_payment = 0;       // the pensioners' additional payment
  // Paraclinic: the patients' settlement group.
  std::string settlement;
  std::string settlement_code;

  explicit Form6Row(int value_columns = 0) : cells(static_cast<std::size_t>(value_columns), 0) {}
  // Adds to column n (2..N); a column outside the row is a fault of the
  // caller and is ignored.
  void add(int column, Cents value);
  Cents at(int column) const;
};

}  // namespace lorgis::forms
