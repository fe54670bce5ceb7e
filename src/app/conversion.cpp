// Carrying a table's records over to a new structure field by field, and the
// journalled switch from the old files to the new.

#include "app/conversion.h"

#include <unistd.h>

#include <string>

#include "platform/file.h"
#include "storage/swap_journal.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::app {

namespace {

using storage::DbfTable;
using storage::FieldSpec;
using storage::ShareMode;

std::string stem_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

std::string base_name(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

bool has_memo(const std::vector<FieldSpec>& fields) {
  for (const auto& f : fields)
    if (f.type == 'M') return true;
  return false;
}

// The memo file that belongs to a table path (same rule as the storage
// layer: same stem, extension in the case of the table's).
std::string memo_path_of(const std::string& path) {
  std::string stem = stem_of(path);
  std::string ext = path.size() > stem.size() ? path.substr(stem.size() + 1) : std::string();
  bool lower = false;
  for (char c : ext)
    if (c >= 'a' && c <= 'z') lower = true;
  return stem + (lower ? ".dbt" : ".DBT");
}

void point(const ConversionOptions& o, std::string_view name) {
  if (o.on_point) o.on_point(name);
}

ConversionResult failed(Error e, ConversionOutcome outcome = ConversionOutcome::kFailed) {
  ConversionResult r;
  r.outcome = outcome;
  r.error = std::move(e);
  return r;
}

}  // namespace

std::string conversion_temp_path(const std::string& path) { return stem_of(path) + "~cv.dbf"; }

xbase::Value convert_field_value(const xbase::Value& v, const storage::DbfField& from, const FieldSpec& to) {
  using xbase::Value;
  const char ft = from.type, tt = to.type;
  if (ft == tt) {
    if (tt == 'C' && v.is_string())
      return Value(std::string(xbase::left(v.str(), to.length)));
    return v;
  }
  if (ft == 'C' && v.is_string()) {
    if (tt == 'N') return Value(xbase::val(xbase::alltrim(v.str())).value);
    if (tt == 'D') return Value(xbase::ctod(v.str()));
    return Value();
  }
  if (ft == 'N' && v.is_number()) {
    if (tt == 'C') {
      std::string s(xbase::alltrim(xbase::str(v.number())));
      return Value(std::string(xbase::left(s, to.length)));
    }
    if (tt == 'L') return Value(v.num() != 0.0);
    if (tt == 'D') return Value(xbase::Date());
    return Value();
  }
  if (ft == 'D' && v.is_date() && tt == 'C') return Value(std::string(xbase::left(xbase::dtoc(v.date()), to.length)));
  if (ft == 'L' && v.is_logical() && tt == 'N') return Value(v.logical() ? 1 : 0);
  return Value();
}

ConversionResult convert_table(const std::string& path, const std::vector<FieldSpec>& structure,
                               const ConversionOptions& options) {
  // The old table, held exclusively until the switch-over; opened for
  // repair, so that records its header does not count are carried over too.
  auto old = DbfTable::open_for_repair(path);
  if (!old.ok()) {
    Error e = old.take_error();
    return failed(e, e.kind == ErrorKind::kLock || e.can_retry ? ConversionOutcome::kInUse
                                                               : ConversionOutcome::kFailed);
  }
  DbfTable& src = **old;
  const std::string temp = conversion_temp_path(path);
  const std::string temp_memo = memo_path_of(temp);
  // A partial copy of an earlier, interrupted try.
  if (platform::file_exists(temp)) (void)platform::remove_file(temp);
  if (platform::file_exists(temp_memo)) (void)platform::remove_file(temp_memo);

  ConversionResult result;
  {
    auto created = DbfTable::create(temp, structure);
    if (!created.ok()) return failed(created.take_error());
    DbfTable& dst = **created;
    struct Pair {
      int src;
      int dst;
    };
    std::vector<Pair> pairs;
    for (int d = 0; d < static_cast<int>(structure.size()); ++d) {
      int s = src.field_slot(structure[static_cast<std::size_t>(d)].name);
      if (s >= 0) pairs.push_back({s, d});
    }
    auto count = src.record_count();
    if (!count.ok()) return failed(count.take_error());
    auto abandon = [&](Error e) {
      (void)dst.close();
      (void)platform::remove_file(temp);
      if (platform::file_exists(temp_memo)) (void)platform::remove_file(temp_memo);
      return failed(std::move(e));
    };
    for (std::uint32_t r = 1; r <= *count; ++r) {
      if (Status s = src.go_to(r); !s.ok()) return abandon(s.take_error());
      if (src.deleted()) continue;
      if (Status s = dst.append(); !s.ok()) return abandon(s.take_error());
      for (const Pair& p : pairs) {
        auto v = src.get(p.src);
        if (!v.ok()) return abandon(v.take_error());
        xbase::Value c = convert_field_value(*v, src.fields()[static_cast<std::size_t>(p.src)],
                                             structure[static_cast<std::size_t>(p.dst)]);
        if (c.is_nil()) continue;
        // A value the new field cannot hold (a number too wide) stays empty.
        (void)dst.put(p.dst, c);
      }
      if (Status s = dst.commit(); !s.ok()) return abandon(s.take_error());
      ++result.records;
      point(options, "copied " + std::to_string(result.records));
    }
    if (Status s = dst.close(); !s.ok()) return abandon(s.take_error());
  }
  if (Status s = platform::sync_file(temp); !s.ok()) return failed(s.take_error());
  if (has_memo(structure))
    if (Status s = platform::sync_file(temp_memo); !s.ok()) return failed(s.take_error());
  point(options, "synced");

  // The backup is a second name of the old file, made before the switch.
  const std::string bak = stem_of(path) + ".bak";
  if (platform::file_exists(bak)) (void)platform::remove_file(bak);
  bool linked = ::link(path.c_str(), bak.c_str()) == 0;
  point(options, "backup");

  // A table with memo fields is two files: the memo file and the table are
  // replaced as one pair through a journal, so that a table never points
  // into the memo file of the other structure.
  std::vector<storage::SwapStep> steps;
  if (has_memo(structure)) steps.push_back({base_name(temp_memo), base_name(memo_path_of(path))});
  steps.push_back({base_name(temp), base_name(path)});
  auto swap_point = [&](std::string_view p) {
    if (p == "journal") point(options, p);
    else if (p == "renamed " + std::to_string(steps.size())) point(options, "renamed");
    else point(options, "memo renamed");
  };
  if (Status s = storage::swap_files(storage::swap_journal_path(path), steps, swap_point); !s.ok()) {
    // Before the journal nothing has moved; after it, the next open
    // completes the pair and the backup stays until then.
    if (linked && !platform::file_exists(storage::swap_journal_path(path))) (void)platform::remove_file(bak);
    return failed(s.take_error());
  }

  (void)src.close();
  old->reset();
  if (linked) (void)platform::remove_file(bak);
  (void)platform::sync_folder(folder_of(path));
  point(options, "done");
  result.outcome = ConversionOutcome::kConverted;
  return result;
}

}  // namespace lorgis::app
