// Building the default installation in a staging folder beside the target, checking
// what an earlier run left, and renaming the whole into place.

#include "app/install_place.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "app/dictionary.h"
#include "expr/memvars.h"
#include "platform/file.h"
#include "platform/folder_entries.h"
#include "screen/user_dialog.h"
#include "storage/dbf.h"
#include "storage/ntx_verify.h"
#include "storage/workspace.h"

namespace lorgis::app {

namespace {

namespace fs = std::filesystem;

std::string without_slash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string upper_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool ends_with_ci(const std::string& name, std::string_view ext) {
  return name.size() > ext.size() && upper_ascii(name.substr(name.size() - ext.size())) == ext;
}

// The target's path for a path inside the staging folder, for messages.
std::string in_target(const std::string& file, const std::string& staging, const std::string& target) {
  return file.rfind(staging, 0) == 0 ? target + file.substr(staging.size()) : file;
}

Error readable(const Error& e, const std::string& staging, const std::string& target, bool creating) {
  const std::string file = in_target(e.file, staging, target);
  const std::string outcome = creating ? "nothing was installed" : "the installation was not completed";
  std::string message;
  if (e.os_error == ENOSPC || e.os_error == EDQUOT) {
    message = "the disk is full: " + file + " could not be written; " + outcome +
              ". Free some space and run lorgis-setup again.";
  } else {
    Error shown = e;
    shown.file = file;
    message = outcome + ": " + shown.describe();
  }
  Error out = make_error(e.kind, message, file, e.operation);
  out.os_error = e.os_error;
  return out;
}

Status remove_tree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return make_error(ErrorKind::kWrite, "cannot remove: " + ec.message(), path, "remove");
  return ok_status();
}

bool absent_or_empty(const std::string& folder) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) return true;
  return fs::is_directory(folder, ec) && fs::is_empty(folder, ec);
}

// A table and the files that belong to it: its memo file and its indexes
// (the table's name followed by the index number).
struct Group {
  std::string table;                 // empty for a file of no table
  std::vector<std::string> files;    // the table first
  std::vector<std::string> indexes;  // of files
};

std::string stem(const std::string& name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The table a file belongs to: the longest table name that the file's stem
// continues with digits (an index) or equals (a memo file).
const std::string* owner(const std::string& name, const std::vector<std::string>& tables) {
  const std::string s = upper_ascii(stem(name));
  const bool index = ends_with_ci(name, ".NTX");
  const std::string* best = nullptr;
  for (const std::string& t : tables) {
    const std::string ts = upper_ascii(stem(t));
    if (s.rfind(ts, 0) != 0 || (best != nullptr && best->size() >= t.size())) continue;
    const std::string rest = s.substr(ts.size());
    bool digits = !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
    if ((index && digits) || (!index && rest.empty())) best = &t;
  }
  return best;
}

std::vector<Group> groups_of(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::vector<std::string> tables;
  for (const std::string& n : names)
    if (ends_with_ci(n, ".DBF")) tables.push_back(n);
  std::vector<Group> groups;
  for (const std::string& t : tables) groups.push_back({t, {t}, {}});
  for (const std::string& n : names) {
    if (ends_with_ci(n, ".DBF")) continue;
    const std::string* t = owner(n, tables);
    if (t == nullptr) {
      groups.push_back({"", {n}, {}});
      continue;
    }
    Group& g = groups[static_cast<std::size_t>(t - tables.data())];
    g.files.push_back(n);
    if (ends_with_ci(n, ".NTX")) g.indexes.push_back(n);
  }
  return groups;
}

enum class TableState { kMissing, kWhole, kTorn, kDamaged };

// A table cut off before its first record (an interrupted creation) holds
// nothing that could be lost; one that holds more but cannot be read is
// the user's to look at.
TableState table_state(const std::string& folder, const std::string& name, const std::string& fresh) {
  auto path = platform::resolve_in_folder(folder, name);
  if (!path.ok()) return TableState::kMissing;
  auto t = storage::DbfTable::open(*path, storage::ShareMode::kReadOnly);
  if (t.ok() || t.error().kind == ErrorKind::kLock || t.error().can_retry) return TableState::kWhole;
  auto f = storage::DbfTable::open(fresh, storage::ShareMode::kReadOnly);
  std::error_code ec;
  std::uintmax_t size = fs::file_size(*path, ec);
  std::uintmax_t header = f.ok() ? 32u + 32u * static_cast<std::uintmax_t>((*f)->field_count()) + 1u : 0u;
  return !ec && size <= header + 1 ? TableState::kTorn : TableState::kDamaged;
}

bool index_whole(const std::string& index, const std::string& table) {
  auto t = storage::DbfTable::open(table, storage::ShareMode::kReadOnly);
  if (!t.ok()) return true;  // nothing to check it against
  auto count = (*t)->record_count();
  storage::NtxVerifyOptions o;
  if (count.ok()) o.record_count = *count;
  auto r = storage::verify_ntx_file(index, o);
  return r.ok() && r->ok();
}

class Completion {
 public:
  Completion(const SetupHooks& hooks, std::string staging, std::string target)
      : hooks_(hooks), staging_(std::move(staging)), target_(std::move(target)) {}

  Status run(SetupResult& result);

 private:
  struct Pending {
    std::string sub;
    Group group;
  };
  Status plan_folder(const std::string& sub, SetupResult& result);
  Status rebuild_index(const std::string& sub, const std::string& index_path, SetupResult& result);
  Status place(const Pending& p, SetupResult& result);
  void point(const std::string& p) const {
    if (hooks_.on_point) hooks_.on_point(p);
  }

  const SetupHooks& hooks_;
  std::string staging_, target_;
  std::vector<Pending> to_place_;
};

Status Completion::run(SetupResult& result) {
  platform::forget_disk_full();
  auto subs = platform::folder_entries(staging_);
  if (!subs.ok()) return subs.take_error();
  std::sort(subs->begin(), subs->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const auto& sub : *subs) {
    if (!sub.folder) continue;
    if (!platform::resolve_in_folder(target_, sub.name).ok()) {
      std::error_code ec;
      fs::create_directory(platform::path_in_folder(target_, sub.name), ec);
      if (ec) return make_error(ErrorKind::kWrite, ec.message(), target_ + "/" + sub.name, "create folder");
      LORGIS_TRY(platform::sync_folder(target_));
      result.added.push_back(sub.name + "/");
    }
    LORGIS_TRY(plan_folder(sub.name, result));
  }
  // The setup table makes the folder an installation: it comes last, and
  // only when every other table is whole.
  std::stable_partition(to_place_.begin(), to_place_.end(),
                        [](const Pending& p) { return upper_ascii(p.group.table) != "SETUP.DBF"; });
  for (const Pending& p : to_place_) {
    if (upper_ascii(p.group.table) == "SETUP.DBF" && !result.damaged.empty()) continue;
    LORGIS_TRY(place(p, result));
  }
  return ok_status();
}

// Rebuilds at once what a kept table lacks; notes what is to be placed.
Status Completion::plan_folder(const std::string& sub, SetupResult& result) {
  const std::string from = staging_ + "/" + sub;
  const std::string to = platform::path_in_folder(target_, sub);
  auto names = platform::folder_entry_names(from);
  if (!names.ok()) return names.take_error();
  for (Group& g : groups_of(*names)) {
    if (g.table.empty()) {
      if (!platform::resolve_in_folder(to, g.files.front()).ok()) to_place_.push_back({sub, std::move(g)});
      continue;
    }
    switch (table_state(to, g.table, from + "/" + g.table)) {
      case TableState::kWhole:
        for (const std::string& ix : g.indexes) {
          auto have = platform::resolve_in_folder(to, ix);
          auto table = platform::resolve_in_folder(to, g.table);
          if (!have.ok() || !index_whole(*have, *table))
            LORGIS_TRY(rebuild_index(sub, platform::path_in_folder(to, ix), result));
        }
        break;
      case TableState::kDamaged:
        result.damaged.push_back(sub + "/" + g.table);
        break;
      case TableState::kMissing:
      case TableState::kTorn:
        to_place_.push_back({sub, std::move(g)});
        break;
    }
  }
  return ok_status();
}

// The index over the table that stays, with the key of the fresh
// dictionary (the staging folder's PRJ).
Status Completion::rebuild_index(const std::string& sub, const std::string& index_path, SetupResult& result) {
  AppSettings settings = installation_settings(target_);
  expr::MemvarTable memvars;
  publish_folders(settings, memvars);
  storage::Workspace ws(&memvars);
  screen::RecordingDialog dialog;
  DataDictionary dictionary(settings, ws, memvars, dialog, staging_ + "/");
  bool built = dictionary.recreate_file(index_path);
  (void)ws.close_all();
  if (auto full = platform::first_disk_full()) return *full;
  if (!built) return make_error(ErrorKind::kWrite, "the index could not be rebuilt", index_path, "index");
  const std::string rel = sub + "/" + index_path.substr(index_path.rfind('/') + 1);
  result.added.push_back(rel);
  point("added " + rel);
  return ok_status();
}

Status Completion::place(const Pending& p, SetupResult& result) {
  const std::string from = staging_ + "/" + p.sub + "/";
  const std::string to = platform::path_in_folder(target_, p.sub);
  for (const std::string& f : p.group.files) {
    LORGIS_TRY(platform::rename_file(from + f, platform::path_in_folder(to, f)));
    result.added.push_back(p.sub + "/" + f);
    point("added " + p.sub + "/" + f);
  }
  return platform::sync_folder(to);
}

}  // namespace

std::string setup_staging_folder(const std::string& target) {
  fs::path t(without_slash(target));
  fs::path staging = t.parent_path() / ("." + t.filename().string() + ".setup");
  return staging.string();
}

Result<SetupResult> set_up_installation(const InstallOptions& o, const SetupHooks& hooks) {
  if (o.folder.empty()) return make_error(ErrorKind::kArgument, "no installation folder given");
  const std::string target = without_slash(o.folder);
  const std::string staging = setup_staging_folder(target);
  const bool creating = absent_or_empty(target);
  std::error_code ec;
  if (fs::exists(target, ec) && !fs::is_directory(target, ec))
    return make_error(ErrorKind::kArgument, "not a folder", target, "install");
  // What a killed run left beside the target.
  LORGIS_TRY(remove_tree(staging));
  const fs::path parent = fs::path(target).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);

  InstallOptions build = o;
  build.folder = staging;
  Status built = build_installation(build);
  if (built.ok() && creating && o.extra_content) built = o.extra_content(staging);
  if (built.ok()) built = platform::sync_file_system(staging);
  // Whatever reported it, a full disk is what the user must hear of.
  if (auto full = platform::first_disk_full(); !built.ok() && full) built = *full;
  if (!built.ok()) {
    (void)remove_tree(staging);
    return readable(built.error(), staging, target, creating);
  }
  if (hooks.on_point) hooks.on_point("synced");

  SetupResult result;
  if (creating) {
    // One rename puts the whole installation in place (over an empty folder).
    if (Status s = platform::rename_file(staging, target); !s.ok()) {
      (void)remove_tree(staging);
      return readable(s.error(), staging, target, creating);
    }
    (void)platform::sync_folder(parent.empty() ? std::string(".") : parent.string());
    result.outcome = SetupOutcome::kCreated;
    if (hooks.on_point) hooks.on_point("placed");
    return result;
  }
  Completion completion(hooks, staging, target);
  Status done = completion.run(result);
  (void)remove_tree(staging);
  if (!done.ok()) return readable(done.error(), staging, target, false);
  result.outcome = result.added.empty() ? SetupOutcome::kWhole : SetupOutcome::kCompleted;
  return result;
}

Status create_default_installation(const InstallOptions& o) {
  if (installation_exists(o.folder))
    return make_error(ErrorKind::kArgument, "the folder already holds an installation", o.folder, "install");
  auto r = set_up_installation(o);
  if (!r.ok()) return r.take_error();
  if (!r->damaged.empty())
    return make_error(ErrorKind::kCorrupt, "a table holds records but cannot be read", r->damaged.front(), "install");
  return ok_status();
}

}  // namespace lorgis::app
