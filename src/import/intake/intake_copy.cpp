// FCRNATIVE and FCRNATX: the working copies of a received file and its
// X-file (the states of a rebuild are drawn in intake.h).
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "import/intake/file_copy.h"
#include "import/core/file_kinds.h"
#include "import/intake/intake.h"
#include "import/intake/intake_names.h"
#include "import/intake/intake_structure.h"
#include "platform/file.h"
#include "platform/folder_entries.h"
#include "storage/dbf_value.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using storage::DbfTable;
using storage::FieldSpec;

void point(const IntakeOptions& o, std::string_view name) {
  if (o.on_point) o.on_point(name);
}

// Date and time of a file's last change, "dd.mm.yyyy" and "hh:mm:ss".
std::pair<std::string, std::string> file_stamp(const std::string& path) {
  auto entries = platform::folder_entries(folder_part(path));
  if (entries.ok())
    for (const auto& e : *entries)
      if (e.name == name_part(path)) {
        auto two = [](int v) { return xbase::strzero(static_cast<double>(v), 2); };
        return {two(e.day) + "." + two(e.month) + "." + xbase::strzero(static_cast<double>(e.year), 4),
                two(e.hour) + ":" + two(e.minute) + ":" + two(e.second)};
      }
  return {"  .  .    ", "  :  :  "};
}

void tell(const ImportEnv& env, const ImportContext& ctx, std::string_view console, std::string_view box) {
  if (ctx.run.unattended())
    env.say(console);
  else
    (void)env.dialog.ask(std::string("Сообщение|"_cp) + std::string(box));
}

void tell_retry(const ImportEnv& env, const ImportContext& ctx) {
  tell(env, ctx, "  Повторите прием !"_cp, " Повторите прием !"_cp);
}

// Removes a file that stands in the way; tells the user when it cannot.
bool remove_in_the_way(const ImportEnv& env, const ImportContext& ctx, const std::string& path) {
  if (!platform::file_exists(path)) return true;
  auto [date, time] = file_stamp(path);
  Status s = platform::remove_file(path);
  if (s.ok()) return true;
  const std::string code = error_code_text(s.error());
  tell(env, ctx,
       std::string("  Невозможно удалить файла "_cp) + path + std::string(" от "_cp) + date + ", " + time +
           std::string(". Код ошибки "_cp) + xbase::padl(xbase::alltrim(code), 3) + std::string(". Повторите прием !"_cp),
       std::string("Невозможно удалить файла|~"_cp) + path + std::string("| от "_cp) + date + ", " + time +
           std::string("~|Код ошибки ~"_cp) + std::string(xbase::alltrim(code)) + std::string("~| Повторите прием !"_cp));
  return false;
}

bool has_memo(const std::vector<FieldSpec>& s) {
  return std::any_of(s.begin(), s.end(), [](const FieldSpec& f) { return f.type == 'M'; });
}

// A field of the received file whose type the working fields change cannot
// be carried over by position: refused, naming the field.
std::string changed_type(const std::vector<FieldSpec>& before, const std::vector<FieldSpec>& after) {
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
    if (before[i].type != after[i].type) return before[i].name;
  return {};
}

// Records converted, prepared and written together: a few writes for the
// whole copy instead of two a record, and a block small enough to stay in
// the cache from its building to its write (a block of narrow records is
// enough to share out the preparation). The copy has a temporary name until it is whole, so records
// held here before their block is written are never missed under the
// working name.
constexpr std::size_t kCopyBlockBytes = 256u << 10;
// The copy is synced before it replaces the working file: its records are
// started to the disk every so many bytes, so that the disk writes while
// the copy goes on and the sync waits only for the last of them.
constexpr std::size_t kWritebackBytes = 8u << 20;

// How a field of the received file reaches the copy: bytes moved as they
// are (neighbours of the same shape in one move), text padded or cut, or a
// value converted.
struct SlotCopy {
  const storage::DbfField* a;
  const storage::DbfField* b;
  bool by_value;
  bool whole;  // a move of fields as long in both: the next such field may join it
  std::size_t from, to, length;
};

std::vector<SlotCopy> copy_plan(const DbfTable& from, const DbfTable& to) {
  std::vector<SlotCopy> plan;
  for (int i = 0; i < from.field_count(); ++i) {
    const auto& a = from.fields()[static_cast<std::size_t>(i)];
    const auto& b = to.fields()[static_cast<std::size_t>(i)];
    if (b.type != 'C' && !(a.type == b.type && a.length == b.length && a.decimals == b.decimals)) {
      plan.push_back({&a, &b, true, false, 0, 0, 0});
      continue;
    }
    // Text is padded with blanks (the record starts blank) or cut.
    const auto n = static_cast<std::size_t>(std::min(a.length, b.length));
    const auto at_a = static_cast<std::size_t>(a.offset), at_b = static_cast<std::size_t>(b.offset);
    const bool whole = a.length == b.length;
    if (whole && !plan.empty()) {
      SlotCopy& last = plan.back();
      if (last.whole && last.from + last.length == at_a && last.to + last.length == at_b) {
        last.length += n;
        continue;
      }
    }
    plan.push_back({&a, &b, false, whole, at_a, at_b, n});
  }
  return plan;
}

// Appends every record of `from` to `to` by position, deletion flags kept.
// A value the new shape cannot hold stays blank. The records are built
// aside a block at a time, prepared there, and appended as a block.
// With `keys`, the keys of the records are taken as their blocks are
// prepared.
Status copy_by_position(DbfTable& from, DbfTable& to, const IntakeOptions& options, RecordPreparation& prep,
                        storage::IndexKeys* keys, std::vector<CaseKey>* case_keys,
                        std::uint32_t* copied) {
  const std::vector<SlotCopy> plan = copy_plan(from, to);
  const std::size_t len = to.header().record_length;
  const std::size_t per_block =
      options.copy_block > 0 ? options.copy_block : std::max<std::size_t>(1, kCopyBlockBytes / len);
  auto count = from.record_count();
  if (!count.ok()) return count.take_error();
  std::string block, staged;
  std::size_t unsent = 0;
  const storage::DbfField* guid2 = nullptr;
  if (case_keys != nullptr)
    if (const int slot = to.field_slot("GUID2"); slot >= 0) guid2 = &to.fields()[static_cast<std::size_t>(slot)];
  for (std::uint32_t first = 1; first <= *count;) {
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(per_block, *count - first + 1));
    block.assign(n * len, ' ');
    for (std::uint32_t i = 0; i < n; ++i) {
      LORGIS_TRY(from.go_to(first + i));
      const std::string_view in = from.record();
      char* rec = block.data() + i * len;
      for (const SlotCopy& p : plan) {
        if (!p.by_value) {
          std::memcpy(rec + p.to, in.data() + p.from, p.length);
          continue;
        }
        const auto room = static_cast<std::size_t>(p.b->length);
        staged.assign(room, ' ');
        const xbase::Value v = storage::decode_field(
            *p.a, in.substr(static_cast<std::size_t>(p.a->offset), static_cast<std::size_t>(p.a->length)));
        if (storage::encode_field(*p.b, v, staged.data()) == storage::FieldFit::kOk)
          std::memcpy(rec + p.b->offset, staged.data(), room);
      }
      if (from.deleted()) rec[0] = '*';
    }
    (void)prep.prepare_block(block.data(), n, first);
    if (keys != nullptr)
      for (std::uint32_t i = 0; i < n; ++i)
        keys->take(to, first + i, std::string_view(block).substr(i * len, len));
    if (guid2 != nullptr)
      for (std::uint32_t i = 0; i < n; ++i)
        add_case_key(*case_keys,
                     std::string_view(block.data() + i * len + static_cast<std::size_t>(guid2->offset),
                                      static_cast<std::size_t>(guid2->length)),
                     first + i);
    LORGIS_TRY(to.append_records(block));
    if ((unsent += block.size()) >= kWritebackBytes) {
      to.start_writeback();
      unsent = 0;
    }
    first += n;
    *copied = first - 1;
    if (options.on_point)
      for (std::uint32_t r = first - n; r < first; ++r) point(options, "copied " + std::to_string(r));
  }
  return ok_status();
}

Status sync_path(const std::string& path) {
  auto f = platform::open_file(path, platform::OpenMode::kReadWrite);
  if (!f.ok()) return f.take_error();
  return (*f)->sync();
}

// The end of a rebuild once the copy is whole, counted and synced (`synced`
// tells how the sync went): the copy renamed over the working name;
// `gives_way`, a file that gives way to the copy once it is in place, is
// removed after that. On a failure the working name holds what it held; a
// copy that could not be synced is removed.
Status put_in_place(Status synced, const std::string& temp, const std::string& target,
                    const std::string& gives_way, const IntakeOptions& options) {
  if (!synced.ok()) {
    (void)platform::remove_file(temp);
    return synced;
  }
  point(options, "synced");
  // What the working name held (the received file itself, or an earlier
  // copy) keeps a second name until the rename is done, so that freeing
  // it (a large file takes a while) is not waited for here. Where the file
  // system has no second names, the rename frees it.
  const std::string aside = replaced_copy_path(target);
  const bool set_aside = platform::entry_exists(target) && platform::link_file(target, aside).ok();
  if (set_aside) point(options, "set aside");
  if (Status r = platform::rename_file(temp, target); !r.ok()) {
    if (set_aside) (void)platform::remove_file(aside);
    return r;
  }
  (void)platform::sync_folder(folder_part(target));
  (void)platform::restrict_to_group(target);
  point(options, "renamed");
  if (set_aside) platform::remove_file_in_background(aside);
  if (!gives_way.empty()) (void)platform::remove_file(gives_way);
  return ok_status();
}

// Builds the working copy under a temporary name, its records prepared as
// they are copied, and renames it over the working name once it is whole.
// With options.replace the end is left in *later instead (see intake.h).
// *prepared: every record was prepared (otherwise the copy needs the
// preparation pass).
Status rebuild(const ImportEnv& env, ImportContext& ctx, const std::string& source, const std::string& target,
               const std::vector<FieldSpec>& structure, const IntakeOptions& options, bool* prepared,
               ReplaceInBackground::Finish* later) {
  *prepared = false;
  const std::string temp = rebuild_temp_path(target);
  if (platform::entry_exists(temp)) LORGIS_TRY(platform::remove_file(temp));
  auto from = DbfTable::open(source, storage::ShareMode::kExclusive, env.opener);
  if (!from.ok()) return from.take_error();
  auto count = (*from)->record_count();
  if (!count.ok()) return count.take_error();
  std::uint32_t copied = 0;
  Status s;
  {
    auto to = DbfTable::create(temp, structure, env.opener);
    if (!to.ok()) return to.take_error();
    RecordPreparation prep(env, ctx, **to, options);
    std::optional<storage::IndexKeys> keys;
    if (options.guid1_keys != nullptr)
      if (auto k = storage::IndexKeys::start(**to, "SRC", "GUID1", *count); k.ok()) keys = std::move(*k);
    // The loop of an unattended check cuts a file other than a hospital
    // file between cases (loop_workers.cpp).
    std::optional<CaseKeys> case_keys;
    if (ctx.run.unattended() && ctx.run.NVID != 2) case_keys.emplace();
    env.dialog.progress_start("Создание файла"_cp, static_cast<long>(*count));
    s = copy_by_position(**from, **to, options, prep, keys ? &*keys : nullptr,
                         case_keys ? &case_keys->keys : nullptr, &copied);
    *prepared = prep.whole();
    // Records the preparation pass still changes may change their keys.
    if (s.ok() && *prepared && keys) *options.guid1_keys = std::move(*keys);
    if (s.ok() && *prepared && case_keys) {
      case_keys->records = copied;
      ctx.file.case_keys = std::move(case_keys);
    }
    env.dialog.progress_end();
    Status c = (*to)->close();
    if (s.ok()) s = c;
  }
  (void)(*from)->close();
  if (s.ok()) {
    auto check = DbfTable::open(temp, storage::ShareMode::kReadOnly);
    if (!check.ok())
      s = check.take_error();
    else if (auto n = (*check)->record_count(); !n.ok() || *n != *count || copied != *count)
      s = make_error(ErrorKind::kWrite, "record count of the working copy differs", temp, "copy");
  }
  if (!s.ok()) {
    (void)platform::remove_file(temp);
    return s;
  }
  // An inter-territorial file is rebuilt in its own folder and gives way
  // to its working copy once the copy is in place.
  std::string gives_way;
  if (ctx.run.LMTR && text::upper(name_part(source)) != text::upper(name_part(target))) gives_way = source;
  if (options.replace == nullptr) return put_in_place(sync_path(temp), temp, target, gives_way, options);
  *later = [temp, target, gives_way, options](Status synced) {
    return put_in_place(std::move(synced), temp, target, gives_way, options);
  };
  return ok_status();
}

void tell_copy_failure(const ImportEnv& env, const ImportContext& ctx, const Error& e) {
  tell(env, ctx, "  " + e.describe(), e.describe());
  tell_retry(env, ctx);
}

bool open_as(const ImportEnv& env, const ImportContext& ctx, const std::string& path, std::string_view alias) {
  auto a = env.ws.use(path, alias, storage::ShareMode::kExclusive);
  if (a.ok()) return true;
  tell(env, ctx, "  " + a.error().describe(), a.error().describe());
  return false;
}

// Where the working copy of an unchanged file comes from: the file itself,
// the file renamed, or a copy. Returns false after telling a failure.
bool place_unchanged(const ImportEnv& env, const ImportContext& ctx, const std::string& incoming,
                     const std::string& target, std::string_view copy_title) {
  const bool here = same_folder(folder_part(incoming), folder_part(target));
  if (here && text::upper(name_part(incoming)) == text::upper(name_part(target))) return true;
  if (here && ctx.run.unattended()) {
    if (!remove_in_the_way(env, ctx, target)) return false;
    if (Status s = platform::rename_file(incoming, target); !s.ok()) {
      tell(env, ctx, "  " + s.error().describe(), s.error().describe());
      return false;
    }
    (void)platform::sync_folder(folder_part(target));
    return true;
  }
  if (!COPYF(env, ctx.run.unattended(), incoming, target, copy_title)) {
    tell_retry(env, ctx);
    return false;
  }
  (void)platform::restrict_to_group(target);
  return true;
}

// An interactive run never works in the file the user chose.
bool refuse_chosen_working_copy(const ImportEnv& env, const ImportContext& ctx, const std::string& incoming,
                                const std::string& target) {
  if (ctx.run.unattended()) return false;
  if (!same_folder(folder_part(incoming), folder_part(target))) return false;
  if (text::upper(name_part(incoming)) != text::upper(name_part(target))) return false;
  (void)env.dialog.ask(std::string("Сообщение|Файл "_cp) + incoming +
                       std::string("|является рабочей копией программы.|Выберите файл в другой папке."_cp));
  return true;
}

// The path of the working copy (of the X-file when `x`), or "" after
// telling why there is none.
std::string working_target(const ImportEnv& env, const ImportContext& ctx, const std::string& incoming, bool x) {
  auto names = working_names(env, ctx, incoming);
  if (!names.ok()) {
    tell(env, ctx, "  Код МО или СМО не помещается в имя рабочего файла. Отмена приема"_cp,
         "Код МО или СМО не помещается в имя рабочего файла|Отмена приема"_cp);
    return {};
  }
  std::string target = platform::path_in_folder(names->folder, x ? names->x_working : names->working);
  if (refuse_chosen_working_copy(env, ctx, incoming, target)) return {};
  return target;
}

}  // namespace

namespace {

std::string working_stem(const std::string& working_path) {
  std::string stem = working_path;
  if (std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > stem.rfind('/')) stem.resize(dot);
  return stem;
}

}  // namespace

std::string rebuild_temp_path(const std::string& working_path) { return working_stem(working_path) + "~WC.DBF"; }

std::string replaced_copy_path(const std::string& working_path) { return working_stem(working_path) + "~WO.DBF"; }

std::string FCRNATIVE(const ImportEnv& env, ImportContext& ctx, const std::string& incoming,
                      ProtocolFile* error_file, const IntakeOptions& options) {
  storage::WorkArea* src = env.ws.find("SRC");
  if (!src) return {};
  const std::vector<FieldSpec> original = src->table().structure();
  std::vector<FieldSpec> structure = original;
  const bool same = ensure_working_fields(
      structure, {env.settings.CSETYEAR, ctx.run.CYEARMONTH, ctx.run.NVID, ctx.run.LMTR, ctx.run.mo},
      options.rules);
  (void)env.ws.close("SRC");

  std::string bad = changed_type(original, structure);
  if (bad.empty() && has_memo(structure))
    for (const auto& f : structure)
      if (f.type == 'M') bad = f.name;
  if (!bad.empty()) {
    env.three_tones();
    (void)tell_refusal(env, ctx, error_file,
                       {std::string("Неверный тип поля "_cp) + bad, intake_refusal(ctx.run.NVID)}, " ");
    return {};
  }
  const std::string target = working_target(env, ctx, incoming, false);
  if (target.empty()) return {};
  // A second name of an old copy left by a run that ended before it was
  // removed.
  if (const std::string aside = replaced_copy_path(target); platform::entry_exists(aside))
    (void)platform::remove_file(aside);

  ctx.file.case_keys.reset();  // a copy taken as it is gives none
  bool prepared = false;
  ReplaceInBackground::Finish later;  // the end of a rebuild left to the background
  if (same) {
    if (!place_unchanged(env, ctx, incoming, target, "Прием Native.dbf"_cp)) return {};
  } else {
    if (Status s = rebuild(env, ctx, incoming, target, structure, options, &prepared, &later); !s.ok()) {
      tell_copy_failure(env, ctx, s.error());
      return {};
    }
  }
  // The received file stays untouched unless it was the working copy
  // itself (unattended, in the import folder under the working name).
  // A copy still on its way to the working name is opened where it is,
  // and only then sent on its way: the rename may come at once.
  const std::string temp = rebuild_temp_path(target);
  const bool opened = open_as(env, ctx, later ? temp : target, "SRC");
  if (later) options.replace->start(temp, target, std::move(later));
  if (!opened) return {};
  src = env.ws.find("SRC");
  if (!prepared) {
    if (Status s = prepare_working_copy(env, ctx, *src, options); !s.ok()) {
      tell(env, ctx, "  " + s.error().describe(), s.error().describe());
      return {};
    }
  }
  if (Status s = src->go_top(); !s.ok()) return {};
  return target;
}

bool working_copy_in_place(const ImportEnv& env, const ImportContext& ctx, ReplaceInBackground& replace) {
  // An outcome waited for before was told then.
  const bool running = replace.running();
  Status s = replace.wait();
  if (!s.ok()) {
    if (running) tell_copy_failure(env, ctx, s.error());
    return false;
  }
  if (storage::WorkArea* src = env.ws.find("SRC"); src != nullptr && src->table().path() == replace.temp())
    src->table().moved_to(replace.target());
  return true;
}

std::string FCRNATX(const ImportEnv& env, ImportContext& ctx, const std::string& x_incoming,
                    ProtocolFile* /*error_file*/) {
  if (env.ws.find("XSRC")) (void)env.ws.close("XSRC");
  const std::string target = working_target(env, ctx, x_incoming, true);
  if (target.empty()) return {};
  if (!place_unchanged(env, ctx, x_incoming, target, "Прием XNative.dbf"_cp)) return {};
  if (!open_as(env, ctx, target, "XSRC")) return {};
  return target;
}

}  // namespace lorgis::import
