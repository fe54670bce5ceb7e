// Our side of the interoperability test: writes a known table, or prints the
// records of a table as UTF-8 lines for the other side to compare.
//
//   dbf_interop_tool write <path>   create the sample table
//   dbf_interop_tool dump <path>    one line per record: flag|field|field...
//
// Printed values: C with trailing blanks cut, N with the field's decimals,
// D as YYYYMMDD (empty for the empty date), L as T/F, M with line ends as
// "\n" escapes.
#include <cstdio>
#include <string>

#include "storage/dbf.h"
#include "text/cp866.h"

using lorgis::storage::DbfTable;
using lorgis::storage::ShareMode;
using lorgis::xbase::Date;
using lorgis::xbase::Value;

namespace {

// Gives every failed step one exit path: the error text is converted from the program's code page
// to UTF-8 for stderr, and the returned 1 becomes the exit code. Misuse of the command line gives
// 2 instead.
int fail(const lorgis::Error& e) {
  std::fprintf(stderr, "%s\n", lorgis::text::to_utf8(e.describe()).c_str());
  return 1;
}

// The line break puts a CR LF pair inside a memo, so a dump of it has to use its escapes. The
// length is 19 + 2 characters, then ten pieces of 10 and thirty of 11: 451 in all.
std::string long_memo() {
  std::string s = std::string("Примечание к записи"_cp) + "\r\n";
  for (int i = 0; i < 40; ++i) s += std::string("строка "_cp) + std::to_string(i) + "; ";
  return s;
}

int write(const std::string& path) {
  auto t = DbfTable::create(path, {{"NAME", 'C', 20, 0},
                                   {"SUM", 'N', 10, 2},
                                   {"BORN", 'D', 8, 0},
                                   {"ALIVE", 'L', 1, 0},
                                   {"NOTE", 'M', 10, 0}});
  if (!t.ok()) return fail(t.error());
  DbfTable& table = **t;
  struct Row {
    std::string name;
    double sum;
    Date born;
    bool alive;
    std::string note;
    bool deleted;
  };
  // The rows cover the edges of each type: a leap day, an empty date, a negative fraction, a memo
  // that is long, empty or short, and a record marked as deleted.
  const Row rows[] = {
      {std::string("Иванов Иван"_cp), 1234.5, Date::from_ymd(2024, 2, 29), true, long_memo(), false},
      {std::string("Петрова Анна"_cp), -0.75, Date(), false, "", false},
      {std::string("Удалённый"_cp), 7, Date::from_ymd(1999, 12, 31), true, std::string("коротко"_cp), true},
  };
  for (const Row& r : rows) {
    // Each later step runs only while the status is still good, so the first error is the one that
    // reaches the exit code.
    lorgis::Status s = table.append();
    if (s.ok()) s = table.put("NAME", Value(r.name));
    if (s.ok()) s = table.put("SUM", Value(r.sum));
    if (s.ok()) s = table.put("BORN", Value(r.born));
    if (s.ok()) s = table.put("ALIVE", Value(r.alive));
    if (s.ok()) s = table.put("NOTE", Value(r.note));
    // The mark is set after all the fields are filled, so a deleted record still carries its
    // values and can be compared.
    if (s.ok() && r.deleted) s = table.remove();
    if (!s.ok()) return fail(s.error());
  }
  // Closed by hand because the result of closing has to reach the exit code; a destructor could
  // not return it.
  lorgis::Status s = table.close();
  return s.ok() ? 0 : fail(s.error());
}

// Stops at the first error with exit code 1, but the lines printed before it stay on stdout, so
// the caller has to check the code too.
int dump(const std::string& path) {
  auto t = DbfTable::open(path, ShareMode::kReadOnly);
  if (!t.ok()) return fail(t.error());
  DbfTable& table = **t;
  auto count = table.record_count();
  if (!count.ok()) return fail(count.error());
  // Record numbers start at 1, while field indexes below start at 0. An empty table prints nothing
  // and succeeds.
  for (std::uint32_t r = 1; r <= *count; ++r) {
    if (auto s = table.go_to(r); !s.ok()) return fail(s.error());
    std::string line = table.deleted() ? "*" : " ";
    for (int i = 0; i < table.field_count(); ++i) {
      auto v = table.get(i);
      if (!v.ok()) return fail(v.error());
      const auto& f = table.fields()[static_cast<std::size_t>(i)];
      line += '|';
      if (v->is_string()) {
        std::string text = v->str();
        if (f.type != 'M') {
          while (!text.empty() && text.back() == ' ') text.pop_back();
        }
        // Line ends are escaped so that a memo of several lines still takes one line of output.
        for (char c : text) {
          if (c == '\r') line += "\\r";
          else if (c == '\n') line += "\\n";
          else line += c;
        }
      } else if (v->is_number()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", f.decimals, v->num());
        line += buf;
      } else if (v->is_date()) {
        // An empty date adds nothing after its bar. The second sample record comes out as "
        // |Петрова Анна|-0.75||F|", with nothing for the date or for the empty memo.
        Date d = v->date();
        if (!d.empty()) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
          line += buf;
        }
      } else if (v->is_logical()) {
        line += v->logical() ? "T" : "F";
      }
    }
    std::printf("%s\n", lorgis::text::to_utf8(line).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s write|dump <path>\n", argv[0]);
    return 2;
  }
  std::string cmd = argv[1];
  if (cmd == "write") return write(argv[2]);
  if (cmd == "dump") return dump(argv[2]);
  std::fprintf(stderr, "unknown command %s\n", argv[1]);
  return 2;
}
