// SETPRN: finding the print format, the density and the printer's control strings
// (FRMONOFF), then writing the report's file.

#include "reports/print_settings.h"

#include <algorithm>
#include <cmath>

#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::reports {

namespace {

constexpr char kEsc = '\x1b';

std::string esc(std::string_view s) { return std::string(1, kEsc) + std::string(s); }

std::string trimmed_int(double v) { return std::string(xbase::alltrim(xbase::str(v, 10, 0))); }

}  // namespace

// Needs the rows ascending by line length, since the first fit wins. With rows for 80 and 136,
// length 100 picks 136, while 200 falls back to 136 with overflow set. An empty table gives an
// all-zero row, also with overflow.
DensityRow density_for(const std::vector<DensityRow>& rows, int length, bool& overflow) {
  overflow = false;
  for (const DensityRow& r : rows)
    if (r.line_length >= length) return r;
  overflow = true;
  return rows.empty() ? DensityRow{} : rows.back();
}

// FILE_OFF undoes what FILE_ON set and ends in a printer reset. The Epson branch returns early and
// ignores paper, orientation, vmi and height.
std::pair<std::string, std::string> printer_control_strings(int type, int paper, int orientation,
                                                            int margin, double density, int vmi,
                                                            double height) {
  if (type == kPrinterStar) type = kPrinterEpson;
  std::string on, off;
  if (type == kPrinterEpson) {
    if (density == 1) on += '\x0f';
    // The margin goes out as one raw byte, not as digits: margin 10 is the byte 0x0A, and 32 is a
    // blank, which control_string has to keep.
    if (margin != 0) on += esc("l") + static_cast<char>(margin);
    if (density == 1) off += '\x12';
    // The NUL needs the counted constructor; appended as a C literal it would add nothing.
    if (margin != 0) off += esc("l") + std::string(1, '\0');
    off += esc("@");
    return {on, off};
  }
  on += esc(paper == 1 ? "&l27A" : "&l26A");
  on += esc(orientation == 1 ? "&l1O" : "&l0O");
  on += esc("&l") + trimmed_int(vmi) + "C";
  // Two integer places: a pitch below 10 keeps its leading blank.
  on += esc("(s") + xbase::str(density, 5, 2) + "H";
  if (height != 0) on += esc("(s") + std::string(xbase::alltrim(xbase::str(height, 10, 2))) + "V";
  if (margin != 0) on += esc("&a") + trimmed_int(margin) + "L";
  // Only settings that differ from the defaults are undone. VMI counts 1/48 inch, so 8 is six
  // lines per inch, and 10 is the default pitch.
  if (paper == 1) off += esc("&l26A");
  if (orientation == 1) off += esc("&l0O");
  if (vmi != 8) off += esc("&l8C");
  if (density != 10) off += esc("(s10.00H") + esc("&k12H");
  if (height != 0) off += esc("(s12V");
  if (margin != 0) off += esc("&a0L");
  off += esc("E");
  return {on, off};
}

// The strings are in the operator's record before it is written, so a failed write still leaves
// them there for the file written next.
Status FRMONOFF(PrintSettingsStore& store, int type, int paper, int orientation, int margin,
                double density, int vmi, double height) {
  auto [on, off] = printer_control_strings(type, paper, orientation, margin, density, vmi, height);
  store.printer().FILE_ON = std::move(on);
  store.printer().FILE_OFF = std::move(off);
  return store.write_printer();
}

std::string control_string(std::string_view stored) {
  std::size_t end = stored.size();
  // Only blanks are cut, from the end. ESC, "l" and three blanks shrink to three bytes: at end 3
  // the ESC "l" test stops the loop and one blank stays.
  while (end > 0 && stored[end - 1] == ' ') {
    // ESC "l" takes one byte: a blank right after it is the margin 32.
    if (end >= 3 && stored[end - 3] == kEsc && stored[end - 2] == 'l') break;
    --end;
  }
  return std::string(stored.substr(0, end));
}

std::string _ATREPL_(std::string_view line, bool ascii_scheme) {
  return replace_box_codes(line, ascii_scheme ? BoxScheme::kAscii : BoxScheme::kBoxDrawing);
}

bool has_document(const Document& doc) { return !std::holds_alternative<std::monostate>(doc); }

// The first line stands for the whole document. The result selects the density row and also
// right-aligns the page numbers in MYGENER2.
int document_width(const Document& doc) {
  if (const REPDOC* r = std::get_if<REPDOC>(&doc))
    return r->head.empty() ? 0 : static_cast<int>(shown_length(r->head.front()));
  if (const TEXTDOC* t = std::get_if<TEXTDOC>(&doc))
    return t->lines.empty() ? 0 : static_cast<int>(shown_length(t->lines.front()));
  return 0;
}

// ------------------------------------------------------------------ SETPRN

namespace {

struct Lookup {
  DensityRow row;
  bool overflow = false;
};

// Star has no density rows of its own here: it is searched as Epson, just as
// printer_control_strings treats it.
Result<Lookup> look_up(PrintSettingsStore& store, int type, const PrintFormat& f, int length) {
  if (type == kPrinterStar) type = kPrinterEpson;
  auto rows = store.densities(type, f.SIZE_PAPER, f.ORNT_PAPER);
  if (!rows.ok()) return rows.take_error();
  Lookup l;
  l.row = density_for(*rows, length, l.overflow);
  return l;
}

}  // namespace

// Two flags steer the end: rebuild renews the control strings, rewrite the document file. Both
// hold without a dialog; after one, only the changes found set them. A failing lookup or format
// write returns before any report file is touched.
bool SETPRN(SetPrnContext& ctx, int npp, const std::string& file, const Document& doc,
            bool show_dialog, std::optional<int> line_length) {
  bool local_flag = false;
  bool& overflow = ctx.PRHILINE ? *ctx.PRHILINE : local_flag;
  // A copy, because the dialog may change TYPE_PRN in the record and the old type is compared with
  // the new one below.
  const int type = ctx.store.printer().TYPE_PRN;

  // 1. The format record, created on first use.
  auto found = ctx.store.find_format(npp);
  if (!found.ok()) return false;
  PrintFormat record;
  if (*found) {
    record = **found;
  } else {
    record.NPP = npp;
    record.LEN_LINE = 80;
    record.SHEMA = type == kPrinterEpson;
    if (!ctx.store.add_format(record).ok()) return false;
  }

  // 2. The line length in use.
  const bool is_doc = has_document(doc);
  // A document's own width wins. For plain text the caller's length comes first, then the stored
  // one.
  int length = is_doc ? document_width(doc) : line_length.value_or(record.LEN_LINE);

  // 3. Density.
  auto first = look_up(ctx.store, type, record, length);
  if (!first.ok()) return false;
  Lookup current = *first;
  overflow = current.overflow;

  bool rebuild = true, rewrite = true;
  int new_type = type;
  PrintFormat chosen = record;
  if (show_dialog && ctx.edit) {
    rebuild = rewrite = false;
    // 5. The dialog, again while the user refuses an overflowing layout.
    for (;;) {
      // The dialog edits copies, so an escape drops that round's edits but keeps those of earlier
      // rounds. The density check still follows, so an overflowing layout asks again even after an
      // escape.
      PrintFormat edited = chosen;
      int edited_type = new_type;
      if (ctx.edit(edited, edited_type, is_doc)) {
        chosen = edited;
        new_type = edited_type;
      }
      auto again = look_up(ctx.store, new_type, chosen, length);
      if (!again.ok()) return false;
      current = *again;
      if (!current.overflow) {
        overflow = false;
        break;
      }
      overflow = true;
      int answer = ctx.dialog.ask("Предупреждение|Выход за границы области печати. Продолжить ?"_cp,
                                  "Да|Нет"_cp, 1, 2);
      // Accepting clears the flag, but the layout stays on the last density row, the widest one
      // there is.
      if (answer == 1) {
        overflow = false;
        break;
      }
    }
    if (new_type != type) {
      // FRMONOFF saves the type along with the strings, as it writes the whole printer record.
      ctx.store.printer().TYPE_PRN = new_type;
      rebuild = true;
    }
    // The length in use is stored too, so a record of 80 with a 132-column document is written
    // back even when the user changed nothing. That alone renews neither strings nor file.
    chosen.LEN_LINE = length;
    if (!(chosen == record)) {
      const DensityRow& old_row = first->row;
      if (chosen.SIZE_PAPER != record.SIZE_PAPER || chosen.ORNT_PAPER != record.ORNT_PAPER ||
          chosen.LEFT != record.LEFT || current.row.DENSITY != old_row.DENSITY ||
          current.row.VMI != old_row.VMI)
        rebuild = true;
      if (chosen.SHEMA != record.SHEMA || chosen.DIV_PAGE != record.DIV_PAGE ||
          chosen.STREMPTY != record.STREMPTY)
        rewrite = true;
      // The page size reaches the file only through the page breaks, so it counts only with paging
      // on.
      if (chosen.DIV_PAGE && current.row.SIZE_PAGE != old_row.SIZE_PAGE) rewrite = true;
      if (!ctx.store.write_format(chosen).ok()) return false;
    }
  }

  const DensityRow& row = current.row;
  // Zero switches paging off in PageWriter.
  const int lines_per_page = chosen.DIV_PAGE ? row.SIZE_PAGE : 0;
  // The context refers to the printer record, so the strings FRMONOFF builds afterwards are the
  // ones written.
  ReportWriteContext wctx{ctx.dialog, ctx.store.printer(), ctx.unattended, ctx.progress};
  // Stays false when the dialog changed nothing that reaches the file.
  bool wrote = false;
  // 6. Printer strings, and the printable copy of a plain text.
  if (rebuild) {
    (void)FRMONOFF(ctx.store, ctx.store.printer().TYPE_PRN, chosen.SIZE_PAPER, chosen.ORNT_PAPER,
                   chosen.LEFT, row.DENSITY, row.VMI, row.HEIGHT);
    if (!is_doc) wrote = COPYBAK(wctx, file).ok();
  }
  // 7. The document file.
  if (is_doc && (rebuild || rewrite))
    wrote = MYGENER2(wctx, file, doc, chosen.SHEMA, lines_per_page, chosen.STREMPTY).ok();
  return wrote;
}

}  // namespace lorgis::reports
