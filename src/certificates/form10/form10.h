// Form 10, "Сводная справка об оплате мед.услуг": per МО and insurer
// contract what the fund pays, for one kind of care or all kinds together,
// in every year of work. The run SVOD10 calls the certificate engine for
// every МО, month, kind of care, care source filter and data pass, maps the
// engine's rows onto the printed columns, settles the fund-holder's debts
// and adds the months into the МО, the МО into the territory and the
// territories into the region; the views lay out the same tables per МО
// and contract, per contract and МО, per contract and one line per МО.
//
// A unit (МО, territory or region) has three parts: part 1 the
// fund-holder side, part 2 the other side, part 3 both. Each part is a
// total row followed by the financing rows, in the printed layout of the
// report (form10_debts.h).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "certificates/form9/certificate_views.h"
#include "certificates/form10/form10_columns.h"
#include "certificates/form10/form10_debts.h"
#include "forms/road/report_run.h"
#include "platform/result.h"
#include "reports/report_generator.h"

namespace lorgis::certificates {

// The choices of form 10 (the report dialog's).
struct Form10Choices {
  int quarter = 0, typ = 0, vid = 1, vidoth = 1, vidrazr = 0, vidatt = 1;
  bool doplnoiden = true, join_contracts = false;
  int vidtar = 1, vidmz = 2, vidmo = -1, vidstac = 0;
};

using Form10Parts = std::array<PrintedPart, 3>;

// Whether a unit has both sides (parts 1 and 2 hold rows).
inline bool both_sides(const Form10Parts& u) { return !u[0].empty() && !u[1].empty(); }

// What the views need of the run: the columns (the printed width W, the
// decimals of each column, the width of the name column), the side
// captions, VIDATT and the year.
struct Form10View : ViewColumns {
  std::string fund_holder, executor;
  int vidatt = 1, year = 0;
};

// One contract of the contract accumulator: the financing rows of that key
// of every unit added, per part.
struct Form10Contract {
  Form10Parts parts;
  std::vector<PrintedRow> subrows;
  std::string text, key;
};
using Form10Contracts = std::vector<Form10Contract>;

// The financing row of `like.key` in a part (searched from its second
// row); when missing, a row of `size` zeros with the name, key, text and
// territory of `like` is appended and `appended` set.
PrintedRow& row_of_key(PrintedPart& part, const PrintedRow& like, std::size_t size, bool& appended);
// The executor sub-row of `like.other_mo` under a row; appended the same way.
PrintedRow& subrow_of(PrintedRow& row, const PrintedRow& like, std::size_t size);
// The attributes of a row (printed or of the engine) without its numbers.
template <class AnyRow>
PrintedRow heading_of(const AnyRow& r) {
  PrintedRow h;
  h.name = r.name;
  h.key = r.key;
  h.territory = r.territory;
  h.other_mo = r.other_mo;
  h.financing_text = r.financing_text;
  return h;
}

// Sorts the financing rows of a part (from its second row) by FSORTSMOFIN.
void sort_part(PrintedPart& part, int year);

// Adds the rows of `from` into `to` by key (the total rows together; a
// missing financing row appended, then the part sorted), with the executor
// sub-rows merged by their МО when `subrows`.
void add_part(PrintedPart& to, const PrintedPart& from, bool subrows, int year);

// PWORK10_1: adds a unit into the next level, whose new rows are named
// after the unit.
void PWORK10_1(const Form10Parts& unit, Form10Parts& into, const std::string& name, int vidatt, int year);
// PWORK10_21: sorts the unit's parts and adds copies of their financing
// rows to the contract accumulator.
void PWORK10_21(Form10Parts& unit, Form10Contracts& contracts, int year);
// PWORK10_2: the unit's lines in the МО (territory) view; `head` names the
// view's first row. The head rounds every figure it adds to its column's
// decimals; a unit with both sides shows each side's total.
void PWORK10_2(const std::string& head, Form10Parts& unit, Form10Contracts& contracts, MoView& view,
               const Form10View& v);
// PWORK10_4: the unit's block in the МО/contract view.
void PWORK10_4(const Form10Parts& unit, std::vector<reports::Row>& rows, const Form10View& v);
// PWORK10_31: the contract/МО view, of every contract (`chosen` 1) or of
// the contract whose text is that of menu item `chosen`.
void PWORK10_31(Form10Contracts& contracts, std::vector<reports::Row>& rows, const Form10View& v, int chosen = 1,
                const std::vector<std::string>& menu = {});
// PWORK10_32: the contract/territory/МО view of one insurer over the МО
// rows of every territory, of every contract or of menu item `chosen`.
void PWORK10_32(Form10Contracts& contracts, std::vector<reports::Row>& rows, const Form10View& v, int chosen = 1,
                const std::vector<std::string>& menu = {});
// PDOGOVOR: the contract items after the menu's first.
void PDOGOVOR(Form10Contracts& contracts, std::vector<std::string>& menu, int year);

// The four views of several units, finished by PWORK10_3.
struct Form10Views {
  std::vector<reports::Row> unit_contract, contract_unit, contract, unit;
  MoView mo;  // the unit view under construction
};
// PWORK10_3: the total block of the whole selection, the contract/unit
// view, the contract view and the finished unit view.
void PWORK10_3(Form10Parts& total, Form10Contracts& contracts, Form10Views& views, const Form10View& v);

// SVOD10: asks the questions of form 10, runs it for the report's months
// and selection and writes its views.
Status SVOD10(forms::ReportRun& run, const Form10Choices& c);

// Registers SVOD10 with the form dispatcher.
void register_form_10();

}  // namespace lorgis::certificates
