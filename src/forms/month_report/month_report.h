// The МО month report: one medical organisation's statement rows of the
// month of work, by kind of care (from the place of the statement view),
// as one text or a menu of sheets.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/login.h"
#include "forms/road/report_choices.h"
#include "forms/road/report_run.h"
#include "forms/road/report_sink.h"
#include "platform/result.h"
#include "reports/column_set.h"
#include "reports/report_generator.h"

namespace lorgis::forms::month_report {

// The saved choices of the report (REPORT, form 13) with their defaults.
struct MonthChoices {
  int BEG = 0, END = 0;   // paraclinic months
  int KVART = 0;          // paraclinic quarter, 0 free
  int TYP = 0;            // paraclinic selection
  int VIDCATEG = 0;       // level of care
  int VIDOTH = 1;         // report kind: 1 care of the period, 2 earlier, 3 all
  int VIDTAR = 1;         // programme (2011-2013)
  int VIDMZ = 0;          // volumes 0-3
  int VIDFIN = 1;         // 1 insured, 2 uninsured, 3 all
  int VIDSMP = 2;         // split by insurer: 1 yes, 2 no
  int VIDDOG = 2;         // split by financing contract: 1 yes, 2 no
  int VIDVED = 1;         // 1 all, 2 insured non-working pensioners
  int VIDEXT = 0;         // patients of other territories only
  int VIDREG = 0;         // leave out other regions and address-less patients
};

// Kinds of care by the view's place.
enum class CareKind { kPolyclinic = 1, kHospital = 2, kParaclinic = 3, kAmbulance = 4 };
CareKind care_kind(int place);
// "по поликлинике", "по стационару", "по параклинике", "по скорой помощи".
std::string care_kind_label(CareKind kind);

// The report's own run state.
struct MonthReport {
  int year = 0, month = 0;      // CSETYEAR, NSETMONTH
  std::string CFILEYEAR;
  std::string CYEARMONTH;       // year + two-digit month
  bool LSTATUS = false;         // the working/non-working split exists in the month
  int NPOP1 = 2, NPOP2 = 2;
  int NBEG = 0, NEND = 0;
  int mo = 0;                   // the МО's code
  std::string mo_name;          // trimmed
  bool fund_holder = false;     // the МО is a fund holder in the month
  MonthChoices c;
};
// The state of the month: CYEARMONTH, LSTATUS, the population slots and
// the paraclinic months.
MonthReport month_state(const app::AppSettings& settings, int month, int mo, std::string mo_name,
                        const MonthChoices& c);

// AVIDFIN and AVIDMZ labels.
std::string financing_label(int vidfin);
std::string volumes_label(int vidmz);
// The first report line: "Отчет по МО ..." by year and report kind, with
// the out-of-region text when asked; " : " + the МО's name. The
// modernisation tables take the form of the years before 2014 in every
// year (old_form).
std::string report_line(const MonthReport& m, bool with_other_territories, bool old_form = false);

// The three report lines over a table split by insurer: the first line,
// "|Период времени: ...", then "|(" + the kind's words + the financing,
// "в разрезе СМП", the volumes and, when asked, the single-channel words.
std::string insurer_split_lines(const MonthReport& m, const std::string& first_line, std::string_view kind_words,
                                bool single_channel);

// A table of the report from its column set and rows: numbered columns,
// the title not centred.
Result<std::optional<reports::REPDOC>> month_table(ReportRun& run, const MonthReport& m, const std::string& title,
                                                   const reports::ColumnSet& set, std::vector<reports::Row> rows);

// The financing choice over a slot's key: 1 insured (keys other than
// "-1"), 2 uninsured ("-1"), 3 all.
bool financing_admits(int vidfin, std::string_view key);
// The volume choice over OVER_MZ: 2 all but contracts (not 3), else equal.
bool volume_admits(int vidmz, int over_mz);
// The head of a grouped row's sort key: a blank when the key's first two
// characters have a non-zero value (insurers before the rest), then the
// group name as given.
std::string numbered(const std::string& key);

// Calls `each` on every row of the area whose key in the area's current
// order begins with `scope` (one seek, one key range), until it fails.
Status for_each_in_scope(storage::WorkArea& area, const std::string& scope, const std::function<Status()>& each);

// Walks the statement rows of the МО, month and place (first order),
// calling `each` on every one until it fails.
Status for_each_row(storage::WorkArea& ved, const MonthReport& m, int place, const std::function<Status()>& each);

// The key and the group name of a slot's row: split by insurer (VIDSMP
// 1) the insurer's number and name, else the slot's financing key and its
// name; no name without the insurer table.
struct SlotGroup {
  std::string key, name;
};
SlotGroup slot_group(ReportRun& run, const MonthReport& m, storage::WorkArea* smo, int insurer, std::string slot_key);

// The leading columns of a polyclinic or hospital table: the name under
// its caption (led by the contract or insurer heading when split by
// them), type and percent.
void lead_columns(reports::ColumnSet& set, const MonthReport& m, std::string_view caption);
// The name column alone, width 25, under the same headings.
reports::ColumnDef name_column(const MonthReport& m, std::string_view caption);

// SVODMONTH: the polyclinic table of a place, none without data.
Result<std::optional<reports::REPDOC>> SVODMONTH(ReportRun& run, const MonthReport& m, int place);

// A hospital table: the place it is named by (5 or 4), its purpose ("К"
// 24-hour stay, "Д" day stay), the places it reads in order, its caption.
struct HospitalTable {
  int place = 0;
  std::string purpose;
  std::vector<int> places;
  std::string caption;
};
// The 24-hour stay, reanimation and the day stay, in sheet order.
const std::vector<HospitalTable>& hospital_tables();
// SVODMONTHS: one hospital table of the МО month, none without data.
Result<std::optional<reports::REPDOC>> SVODMONTHS(ReportRun& run, const MonthReport& m, const HospitalTable& table);

// The modernisation programme's 24-hour stay and reanimation, in sheet
// order after the three tables above.
const std::vector<HospitalTable>& modernisation_tables();
// SVODMDRS: one hospital table of the modernisation programme (rows with
// a standard of care, by standard and model, fund and federal sums), none
// without data.
Result<std::optional<reports::REPDOC>> SVODMDRS(ReportRun& run, const MonthReport& m, const HospitalTable& table);

// SVODMDR: the polyclinic table of the modernisation programme (places 1
// and 2): visits and the fund and federal sums by tariff, the
// examinations of 14-year-olds and the crisis-pregnancy centre with their
// subtotal rows, none without data.
Result<std::optional<reports::REPDOC>> SVODMDR(ReportRun& run, const MonthReport& m);

// SVODMONTHP: the paraclinic table of the purpose MYPURPOSE over the
// months NBEG..NEND, variant 1 by examination, 2 by referring МО and
// examination; the МО, its territory or all territories by TYP, with the
// level of care VIDCATEG. None without rows.
Result<std::optional<reports::REPDOC>> SVODMONTHP(ReportRun& run, const MonthReport& m, int variant);

}  // namespace lorgis::forms::month_report

namespace lorgis::forms::month_report {

// What the building needs besides the run: the МО's stand-alone dental
// flag (LPU->SELF_STOM) and whether it is financed through insurer
// contracts in the month (FINLPU; false for financing "all").
struct MonthFacts {
  bool self_dental = false;
  bool financed = true;
};

// Builds the report of a kind of care after the dialog and shows it
// through the run's sink (print format 5): the pensioner variant, the
// sheet menu or one text, the no-data messages. The out-of-region table
// is used when asked and the year's table is always put back.
Status build_month_report(ReportRun& run, const MonthReport& m, CareKind kind, const MonthFacts& facts);

// The saved choices of the operator and year (REPORT, form 13): the
// record's, or this report's defaults when there is none.
MonthChoices load_month_choices(storage::WorkArea* report, const ChoiceKey& key, bool lextmain);
// Writes them back (the record appended when missing, under its lock);
// the record's other fields stay. False when nothing was written.
bool save_month_choices(storage::WorkArea& report, const ChoiceKey& key, const MonthChoices& c, bool lextmain);

// The options dialog "Отчет" for the current МО (LPU) and the month of
// work: the choices are saved however it is left; none after Esc.
std::optional<MonthChoices> month_dialog(app::Road& road, CareKind kind);

// SVODLPU: the dialog, then the report of the kind of the view's place
// (MYPLACE) through a sink with these services. The callers put their
// place and purpose back afterwards.
void SVODLPU(app::Road& road, const SinkServices& services);
// F8 of the statement views: SVODLPU with the road's menu and viewer.
void install_month_report(app::Road& road);

// The print format of the report's viewer.
inline constexpr int kMonthReportPrintFormat = 5;

}  // namespace lorgis::forms::month_report
