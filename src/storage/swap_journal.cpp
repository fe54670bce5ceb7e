// Swapping files together: the journal, the renames, and the finish after
// a kill.
#include "storage/swap_journal.h"

#include <memory>

#include "platform/file.h"

namespace lorgis::storage {

namespace pf = lorgis::platform;

namespace {

constexpr std::string_view kHeader = "lorgis swap";
constexpr std::string_view kEnd = "end";
constexpr std::uint64_t kMaxJournal = 65536;
// The journal's writer holds this byte from creation to removal.
constexpr pf::LockRange kWriterLock{0, 1};

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A plain name in the journal's folder: a journal never moves a file
// anywhere else, whatever bytes it holds.
bool plain_name(std::string_view n) {
  return !n.empty() && n != "." && n != ".." && n.find_first_of("/\t\n") == std::string_view::npos;
}

std::string journal_text(const std::vector<SwapStep>& steps) {
  std::string s(kHeader);
  s += '\n';
  for (const SwapStep& st : steps) s += st.from + '\t' + st.to + '\n';
  s += kEnd;
  s += '\n';
  return s;
}

Result<std::vector<SwapStep>> parse_journal(std::string_view text, const std::string& path) {
  auto corrupt = [&] { return make_error(ErrorKind::kCorrupt, "unreadable swap journal", path, "read"); };
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return corrupt();
    lines.push_back(text.substr(0, nl));
    text.remove_prefix(nl + 1);
  }
  if (lines.size() < 2 || lines.front() != kHeader || lines.back() != kEnd) return corrupt();
  std::vector<SwapStep> steps;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    std::size_t tab = lines[i].find('\t');
    if (tab == std::string_view::npos) return corrupt();
    SwapStep st{std::string(lines[i].substr(0, tab)), std::string(lines[i].substr(tab + 1))};
    if (!plain_name(st.from) || !plain_name(st.to)) return corrupt();
    steps.push_back(std::move(st));
  }
  return steps;
}

Result<std::string> read_all(pf::File& f) {
  auto size = f.size();
  if (!size.ok()) return size.take_error();
  if (*size > kMaxJournal) return make_error(ErrorKind::kCorrupt, "swap journal too long", f.path(), "read");
  std::string text(static_cast<std::size_t>(*size), '\0');
  LORGIS_TRY(f.read_exact(0, text.data(), text.size()));
  return text;
}

// Renames whose source is still there; a source already gone was moved by
// the process that wrote the journal.
Status carry_out(const std::string& folder, const std::vector<SwapStep>& steps,
                 const std::function<void(std::string_view)>* on_point) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::string from = folder + steps[i].from;
    if (pf::file_exists(from)) LORGIS_TRY(pf::rename_file(from, folder + steps[i].to));
    if (on_point != nullptr && *on_point) (*on_point)("renamed " + std::to_string(i + 1));
  }
  return pf::sync_folder(folder);
}

Status remove_journal(const std::string& journal, const std::string& folder) {
  LORGIS_TRY(pf::remove_file(journal));
  return pf::sync_folder(folder);
}

}  // namespace

std::string swap_journal_path(const std::string& table_path) {
  std::size_t slash = table_path.rfind('/');
  std::size_t dot = table_path.rfind('.');
  bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_ext ? table_path.substr(0, dot) : table_path) + "~sw.jnl";
}

Status finish_swap(const std::string& journal) {
  if (!pf::file_exists(journal)) return ok_status();
  auto f = pf::open_file(journal, pf::OpenMode::kReadWrite);
  if (!f.ok()) return pf::file_exists(journal) ? Status(f.take_error()) : ok_status();
  // A live writer holds the lock; it removes the journal itself.
  LORGIS_TRY((*f)->try_lock(kWriterLock, pf::LockKind::kExclusive));
  if (!pf::file_exists(journal)) return ok_status();
  auto text = read_all(**f);
  if (!text.ok()) return text.take_error();
  auto steps = parse_journal(*text, journal);
  if (!steps.ok()) return steps.take_error();
  const std::string folder = folder_of(journal);
  LORGIS_TRY(carry_out(folder, *steps, nullptr));
  return remove_journal(journal, folder);
}

Status swap_files(const std::string& journal, const std::vector<SwapStep>& steps,
                  const std::function<void(std::string_view)>& on_point) {
  for (const SwapStep& st : steps)
    if (!plain_name(st.from) || !plain_name(st.to))
      return make_error(ErrorKind::kArgument, "a swap renames plain names only", st.from + " " + st.to, "swap");
  LORGIS_TRY(finish_swap(journal));
  const std::string folder = folder_of(journal);
  // Written under a second name and renamed into place whole and locked: a
  // journal under its own name is always complete.
  const std::string fresh = journal + ".new";
  auto f = pf::create_file(fresh, pf::CreateMode::kTruncate);
  if (!f.ok()) return f.take_error();
  LORGIS_TRY((*f)->try_lock(kWriterLock, pf::LockKind::kExclusive));
  const std::string text = journal_text(steps);
  Status written = (*f)->write_at(0, text.data(), text.size());
  if (written.ok()) written = (*f)->sync();
  if (written.ok()) written = pf::rename_file(fresh, journal);
  if (!written.ok()) {
    (void)pf::remove_file(fresh);
    return written;
  }
  LORGIS_TRY(pf::sync_folder(folder));
  if (on_point) on_point("journal");
  LORGIS_TRY(carry_out(folder, steps, &on_point));
  return remove_journal(journal, folder);
}

}  // namespace lorgis::storage
