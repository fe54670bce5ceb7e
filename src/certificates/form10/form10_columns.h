// The printed layouts of form 10, the summary payment certificate, as
// column sets: one per kind of care and programme (polyclinic, hospital,
// high-tech, over-base, federal transfers, ambulance, paraclinic) and the
// two combined layouts that put several kinds of care on one row.
//
// Column k of a layout is "c<k>"; column 1 is the name column. Captions,
// widths and groups change with the end period of the run and are kept as
// period variants; the decimals of money columns (0 before 2012) and the
// population columns (1 from 2023) are settled when the set is built for a
// period. Every column shows zeros and is totalled; empty columns are
// dropped unless the column is marked as always printed or kept by one of
// the run's flags (form10_conditions).
#pragma once

#include <string>
#include <string_view>

#include "reports/column_set.h"

namespace lorgis::certificates {

// What the layouts depend on besides the period.
struct Form10Setup {
  std::string period;       // end period of the run, YYYYMM
  int vidtar = 1;           // programme choice: 2 the modernisation programme alone
  int vidatt = 1;           // 1 executors, 2 fund-holders
  int vidrazr = 0;          // 1: polyclinics that stand alone
  bool paraclinic = false;  // paraclinic care included
  bool doplnoiden = true;   // surcharge for the unidentified included
};

// One printed layout: its columns, print format number, the label the
// views add to their titles, the heading around the title, and how many
// hidden slots its rows carry after the row attributes.
struct Form10Layout {
  reports::ColumnSet columns;
  int print_format = 0;
  std::string label;     // code page 866
  std::string head;      // heading before the title
  std::string tail;      // heading after the title
  int hidden_slots = 0;
  std::string heading(std::string_view title) const { return head + std::string(title) + tail; }
};

// The flags of a run: "Y=<year>", "Y>=<y>" for every year up to the run's,
// "Y<<y>" for the later ones, "P<202006" and "P<202101" by the end period,
// "Y=2012&VIDTAR45" for a combined tariff choice in 2012.
reports::ColumnConditions form10_conditions(const Form10Setup& s);

// The layouts of one kind of care.
Form10Layout form10_polyclinic(const Form10Setup& s);   // 1201, or 1401 with VIDTAR 2
Form10Layout form10_hospital(const Form10Setup& s);     // 1202, or 1402 with VIDTAR 2
Form10Layout form10_high_tech(const Form10Setup& s);    // 1204
Form10Layout form10_over_base(const Form10Setup& s);    // 1206
Form10Layout form10_federal(const Form10Setup& s);      // 1210
Form10Layout form10_ambulance(const Form10Setup& s);    // 1501
Form10Layout form10_paraclinic(const Form10Setup& s, int vidstac);  // 1208, 1211, 1212
// The combined layouts: kind 10 (1209 from 2015, 1203 before, 1403 with
// VIDTAR 2) and kind 14 (1205, or 1207 over the base programme).
Form10Layout form10_combined10(const Form10Setup& s);
Form10Layout form10_combined14(const Form10Setup& s, int vidstac);

// The header changes after the run, by what the per-capita step found:
// performance payments (`LVIEWPF8`) and the federal indicator payments
// (`LVIEWPF9`) widen the polyclinic's fund-holder total (column 13 of
// 1201), the ambulance's indicator payments (`LVIEWPF10`) its per-capita
// sum (column 3 of 1501).
struct Form10ViewFlags {
  bool performance = false, indicators = false, ambulance_indicators = false;
};
void apply_header_changes(Form10Layout& layout, const Form10ViewFlags& flags);

// The layout of a report: kind (`VID`) 1, 2, 3, 4, 10 or 14 and its
// hospital filter (`VIDSTAC`).
Form10Layout form10_layout(int vid, int vidstac, const Form10Setup& s);

}  // namespace lorgis::certificates
