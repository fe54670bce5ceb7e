// Writing a report document with pages, and the printable copy of a text.
//
// A page of a document written with paging:
//
//   FF CR LF                    (not before page 1)
//   "  2 "  right-aligned       page number line (counts as a line)
//   top border, column numbers  continuation head (pages 2 on, in the body)
//   body lines ...
//   bottom border               page foot, when the page holds
//                               lines-per-page - 2 lines before a body line
#include <algorithm>

#include "platform/file.h"
#include "reports/print_settings.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::reports {

namespace {

constexpr std::size_t kCopyBlock = 1024;

// Collects the file's bytes and the page state.
class PageWriter {
 public:
  PageWriter(bool ascii, int lines_per_page, int width)
      : ascii_(ascii), lpp_(lines_per_page), width_(width) {}

  std::string out;

  void raw(std::string_view s) { out += s; }
  void line(std::string_view l) {
    out += _ATREPL_(l, ascii_);
    out += "\r\n";
    ++lines_;
  }
  // Parts 1, 2 and 4: a page opens on the first line and when the page
  // holds lines-per-page - 1 lines.
  void head_line(std::string_view l) {
    if (lpp_ > 0 && ((page_ == 0 && lines_ == 0) || lines_ == lpp_ - 1)) open_page();
    line(l);
  }
  // Body lines.
  void body_line(std::string_view l, const std::vector<std::string>& foot,
                 const std::vector<std::string>& head) {
    if (lpp_ > 0 && page_ == 0) open_page();
    if (lpp_ > 0 && lines_ == lpp_ - 2) page_break(foot, head);
    line(l);
  }
  // The empty row after a body line, or the page break when the page is full.
  void spacing_line(std::string_view empty_row, const std::vector<std::string>& foot,
                    const std::vector<std::string>& head) {
    if (lpp_ > 0 && lines_ == lpp_ - 2) {
      page_break(foot, head);
      return;
    }
    line(empty_row);
  }

 private:
  void open_page() {
    if (page_ > 0) out += "\x0c\r\n";
    ++page_;
    lines_ = 0;
    std::string number = xbase::str(static_cast<double>(page_), 3, 0) + " ";
    line(xbase::padl(number, static_cast<std::size_t>(std::max(width_, 4))));
  }
  void page_break(const std::vector<std::string>& foot, const std::vector<std::string>& head) {
    for (const std::string& f : foot) line(f);
    open_page();
    for (const std::string& h : head) line(h);
  }

  bool ascii_;
  int lpp_;
  int width_;
  int page_ = 0;
  int lines_ = 0;
};

Status write_all(const std::string& file, std::string_view bytes) {
  auto f = platform::create_file(file, platform::CreateMode::kTruncate);
  if (!f.ok()) return f.take_error();
  return (*f)->write_at(0, bytes.data(), bytes.size());
}

std::string code3(int code) { return xbase::str(static_cast<double>(code), 3, 0); }

}  // namespace

Status MYGENER2(ReportWriteContext& ctx, const std::string& file, const Document& doc, bool ascii_scheme,
                int lines_per_page, bool spacing) {
  if (ctx.progress) ctx.progress->open();
  PageWriter w(ascii_scheme, lines_per_page, document_width(doc));
  if (!ctx.unattended) w.raw(control_string(ctx.printer.FILE_ON));
  if (const REPDOC* r = std::get_if<REPDOC>(&doc)) {
    std::vector<std::string> head{r->top_border};
    head.insert(head.end(), r->numbering.begin(), r->numbering.end());
    std::vector<std::string> foot{r->bottom_border};
    for (const std::string& l : r->head) w.head_line(l);
    for (const std::string& l : r->numbering) w.head_line(l);
    for (const auto& record : r->body.records) {
      w.body_line(body_line(r->body, record), foot, head);
      if (spacing) w.spacing_line(r->empty_row, foot, head);
      if (ctx.progress) ctx.progress->tick();
    }
    for (const std::string& l : r->tail) w.head_line(l);
  } else if (const TEXTDOC* t = std::get_if<TEXTDOC>(&doc)) {
    for (const std::string& l : t->lines) w.head_line(l);
  }
  if (!ctx.unattended) w.raw(control_string(ctx.printer.FILE_OFF));
  Status st = write_all(file, w.out);
  if (ctx.progress) ctx.progress->close();
  return st;
}

std::string printable_copy_name(const std::string& file) {
  std::size_t slash = file.rfind('/');
  std::size_t dot = file.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file + ".BAK";
  return file.substr(0, dot + 1) + "BAK";
}

Status COPYBAK(ReportWriteContext& ctx, const std::string& file) {
  if (ctx.progress) ctx.progress->open();
  auto close_window = [&] {
    if (ctx.progress) ctx.progress->close();
  };
  std::string shown = text::from_utf8(file);
  auto in = platform::open_file(file, platform::OpenMode::kReadOnly);
  if (!in.ok()) {
    close_window();
    ctx.dialog.tell(std::string("Сообщение| Файл "_cp) + shown + std::string(" не м.б. открыт !| Ошибка DOS:"_cp) +
                    code3(in.error().os_error));
    return in.take_error();
  }
  // The copy is of a protocol or a statement: names and policy numbers.
  std::string copy = printable_copy_name(file);
  auto out = platform::create_private_file(copy, platform::CreateMode::kTruncate);
  if (!out.ok()) {
    close_window();
    ctx.dialog.tell(std::string("Сообщение| Файл "_cp) + text::from_utf8(copy) +
                    std::string(" не м.б. создан !| Ошибка DOS:"_cp) + code3(out.error().os_error));
    return out.take_error();
  }
  auto fail_write = [&](const Error& e) -> Status {
    close_window();
    ctx.dialog.tell(std::string("Сообщение| Ошибка записи DOS:"_cp) + code3(e.os_error));
    return e;
  };
  std::uint64_t at = 0;
  auto put = [&](std::string_view bytes) -> Status {
    LORGIS_TRY((*out)->write_at(at, bytes.data(), bytes.size()));
    at += bytes.size();
    return {};
  };
  if (Status s = put(control_string(ctx.printer.FILE_ON)); !s.ok()) return fail_write(s.error());
  std::string block(kCopyBlock, '\0');
  std::uint64_t from = 0;
  for (;;) {
    auto got = (*in)->read_at(from, block.data(), block.size());
    if (!got.ok()) return fail_write(got.error());
    if (*got == 0) break;
    from += *got;
    if (Status s = put(std::string_view(block.data(), *got)); !s.ok()) return fail_write(s.error());
    if (ctx.progress) ctx.progress->tick();
  }
  if (Status s = put(control_string(ctx.printer.FILE_OFF)); !s.ok()) return fail_write(s.error());
  close_window();
  return {};
}

}  // namespace lorgis::reports
