// Print settings of a report and the printer's control strings.
//
// Every report is printed with a layout kept per `print format number` in
// the table FRM: paper, orientation, line length, left margin, box scheme,
// paging and spacing. SETPRN finds (or creates) that layout, lets the user
// change it in the dialog "Настройки печати" on request, picks the print
// density for the line length from the table DEN, builds the start and end
// control strings of the operator's printer (Epson ESC/P or HP PCL) and
// writes the report's text file: a document with page breaks, repeated
// table heads and page numbers (MYGENER2), or the printable copy of a
// plain text (COPYBAK).
//
// Control strings are binary: every byte is kept, blanks and NUL included
// (ESC "l" with a margin of 32 ends in a blank).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/result.h"
#include "reports/box_codes.h"
#include "reports/report_generator.h"
#include "screen/user_dialog.h"

namespace lorgis::screen {
class ReadSystem;
}

namespace lorgis::reports {

// Printer types of the operator's record.
inline constexpr int kPrinterEpson = 0;
inline constexpr int kPrinterHp = 1;
inline constexpr int kPrinterHp1220 = 2;
inline constexpr int kPrinterStar = 3;  // prints like Epson

// One record of FRM.
struct PrintFormat {
  int NPP = 0;         // print format number
  int LEN_LINE = 80;   // line length in characters
  int SIZE_PAPER = 0;  // 0 А4, 1 А3
  int ORNT_PAPER = 0;  // 0 portrait, 1 landscape
  int LEFT = 0;        // margin in characters, 0..99
  bool SHEMA = true;   // ASCII box scheme
  bool DIV_PAGE = false;  // paging with repeated table heads
  bool STREMPTY = false;  // an empty line between the table rows
  friend bool operator==(const PrintFormat&, const PrintFormat&) = default;
};

// One row of DEN.
struct DensityRow {
  int TYPE_PRN = 0;
  int SIZE_PAPER = 0;
  int ORNT_PAPER = 0;
  int line_length = 0;
  double DENSITY = 0;  // ESC/P: 1 condensed; PCL: characters per inch
  int SIZE_PAGE = 0;   // lines per page
  int VMI = 0;         // PCL vertical motion index
  double HEIGHT = 0;   // PCL character height in points, 0 unset
};

// The printer part of the operator's record.
struct PrinterStrings {
  int TYPE_PRN = 0;
  std::string FILE_ON;   // control string sent before a report
  std::string FILE_OFF;  // control string sent after it
};

// Where the settings live (the tables FRM, DEN and the operator's OPR
// record). add/write do their own lock retries and fail when the user
// gives up.
class PrintSettingsStore {
 public:
  virtual ~PrintSettingsStore() = default;
  virtual Result<std::optional<PrintFormat>> find_format(int npp) = 0;
  virtual Status add_format(const PrintFormat& format) = 0;
  virtual Status write_format(const PrintFormat& format) = 0;
  // The rows of a printer type, paper and orientation, ascending by line
  // length.
  virtual Result<std::vector<DensityRow>> densities(int type, int paper, int orientation) = 0;
  virtual PrinterStrings& printer() = 0;
  virtual Status write_printer() = 0;
};

// The density for a line length: the first row whose line length is at
// least `length`; beyond every row the last one, with `overflow` set.
DensityRow density_for(const std::vector<DensityRow>& rows, int length, bool& overflow);

// The start and end control strings.
std::pair<std::string, std::string> printer_control_strings(int type, int paper, int orientation,
                                                            int margin, double density, int vmi,
                                                            double height);

// Builds the strings into the operator's record (and writes it).
Status FRMONOFF(PrintSettingsStore& store, int type, int paper, int orientation, int margin,
                double density, int vmi, double height);

// A stored control string as it is to be sent: the padding blanks of its
// field removed, but not the blank that is the margin byte of ESC "l".
std::string control_string(std::string_view stored);

// The line with every box code replaced.
std::string _ATREPL_(std::string_view line, bool ascii_scheme);

// What the viewer hands over: a table document, a text document, or
// nothing (a plain text file written elsewhere).
using Document = std::variant<std::monostate, REPDOC, TEXTDOC>;
bool has_document(const Document& doc);
// Shown length of the document's first line (0 for none).
int document_width(const Document& doc);

// What writing report files needs.
struct ReportWriteContext {
  screen::UserDialog& dialog;
  const PrinterStrings& printer;
  bool unattended = false;
  ReportProgress* progress = nullptr;  // the window "Формирование отчета"
};

// Writes the document to `file`: the printer's start string (not in the
// unattended run), parts 1 to 4 with box codes replaced, pages of
// `lines_per_page` lines (0: no paging) with page numbers, the bottom
// border at the foot and the top border and column numbers at the head of
// every further page, an empty row after every body row when `spacing`,
// and the end string.
Status MYGENER2(ReportWriteContext& ctx, const std::string& file, const Document& doc,
                bool ascii_scheme, int lines_per_page, bool spacing);

// The printable copy of a plain text: `file` up to its last "." + "BAK".
std::string printable_copy_name(const std::string& file);
// Writes the printable copy: start string, the file, end string. Failures
// are shown to the user and returned.
Status COPYBAK(ReportWriteContext& ctx, const std::string& file);

// What SETPRN needs.
struct SetPrnContext {
  PrintSettingsStore& store;
  screen::UserDialog& dialog;
  bool unattended = false;
  bool* PRHILINE = nullptr;  // the viewer's overflow flag
  ReportProgress* progress = nullptr;
  // The dialog "Настройки печати" on (format, printer type, document);
  // false when the user escaped. Empty: no dialog can be shown.
  std::function<bool(PrintFormat&, int&, bool)> edit;
};

// Looks up the settings of the report, shows the dialog when asked, builds
// the printer strings and writes the file. True when it wrote the document
// or the printable copy; false also when the format record cannot be
// added.
bool SETPRN(SetPrnContext& ctx, int npp, const std::string& file, const Document& doc = {},
            bool show_dialog = false, std::optional<int> line_length = std::nullopt);

}  // namespace lorgis::reports
