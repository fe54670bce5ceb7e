// The later stages of the driver (driver.h): from the per-file tables to
// acceptance.
#if __has_include(<malloc.h>)
#include <malloc.h>  // malloc_trim, where the C library has it (glibc)
#endif

#include "app/accepted_periods.h"
#include "app/classifier_sets.h"
#include "app/coefficients.h"
#include "app/lookup_fields.h"
#include "app/reference_lookups.h"
#include "import/driver/driver_names.h"
#include "import/driver/driver_steps.h"
#include "import/driver_texts.h"
#include "import/intake/intake.h"
#include "import/kit/record_view.h"
#include "platform/file.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::import::driver_steps {

namespace {

using lorgis::text::str;

app::MoTables mo_tables(DriverRun& run) {
  return app::MoTables{*run.env.ws.find("LPU"), run.env.ws.find("LPUHIST"), run.env.ws.find("LVL")};
}

// The federal classifiers the checks read, opened shared from CPATHECO.
struct Classifier {
  const char* table;
  const char* alias;
  const char* index;
};
constexpr Classifier kClassifiers[] = {
    {"V008.DBF", "V008", "V0081.NTX"},
    {"V001.DBF", "V001", "V0011.NTX"},
    {"MKB_O.DBF", "MKB_O", "MKB_O1.NTX"},
    {"TNM.DBF", "TNM", "TNM1.NTX"},
    {"F014.DBF", "F014", "F0141.NTX"},
};

// Opens one classifier shared with its index as order 1; one the program keeps
// open already serves the run as it is. A classifier that cannot be opened
// stops the import before any record, naming its file.
bool open_classifier(DriverRun& run, const std::string& folder, const Classifier& c) {
  if (storage::WorkArea* open = run.env.ws.find(c.alias); open && open->set_order(1).ok()) return true;
  auto a = run.env.ws.use(platform::path_in_folder(folder, c.table), c.alias, storage::ShareMode::kShared);
  if (a.ok()) {
    run.opened.emplace_back(c.alias);
    if ((*a)->add_index(platform::path_in_folder(folder, c.index)).ok() && (*a)->set_order(1).ok()) return true;
  }
  const std::string text = str("Невозможно открыть справочник "_cp) + folder + c.table + str(". Отмена приема"_cp);
  if (run.unattended())
    run.env.say("  " + text);
  else
    run.env.dialog.tell(str("Сообщение|"_cp) + text);
  return false;
}

bool open_classifiers(DriverRun& run) {
  for (const Classifier& c : kClassifiers)
    if (!open_classifier(run, run.env.settings.CPATHECO, c)) return false;
  return true;
}

// Classifiers of the fragment and additional-attribute checks (KSG_CRI
// lives with the fund's own tables, the others with the federal
// classifiers; IROKSO holds the rehabilitation scales).
struct FragmentClassifier {
  bool own_data;
  Classifier c;
};
constexpr FragmentClassifier kFragmentClassifiers[] = {
    {false, {"V021.DBF", "V021", "V0211.NTX"}}, {false, {"V028.DBF", "V028", "V0281.NTX"}},
    {false, {"V029.DBF", "V029", "V0291.NTX"}}, {false, {"F003.DBF", "F003", "F0031.NTX"}},
    {false, {"F032.DBF", "F032", "F0321.NTX"}}, {true, {"KSG_CRI.DBF", "KSG_CRI", "KSG_CRI1.NTX"}},
    {false, {"V002.DBF", "V002", "V0021.NTX"}}, {false, {"V020.DBF", "V020", "V0201.NTX"}},
    {false, {"IROKSO.DBF", "IROKSO", "IROKSO1.NTX"}},
};

bool open_fragment_classifiers(DriverRun& run) {
  for (const FragmentClassifier& f : kFragmentClassifiers)
    if (!open_classifier(run, f.own_data ? run.env.settings.CPATHDAT : run.env.settings.CPATHECO, f.c)) return false;
  return true;
}

int number(storage::WorkArea& a, std::string_view field) { return app::field_num(a, field); }

void tell_failure(DriverRun& run, const Error& e) {
  if (run.unattended())
    run.env.say("  " + e.describe());
  else
    run.env.dialog.tell(str("Сообщение|"_cp) + e.describe());
}

// The register's rows of the current record: the first one's PRIZN, or -1.
// A register without rows (a file without rejections) answers every record
// at once: the seek would build its key and walk the index only to miss.
int first_mek_prizn(storage::WorkArea& mek, std::uint32_t recno) {
  if (auto rows = mek.last_rec(); rows.ok() && *rows == 0) return -1;
  if (!mek.seek_key(app::str_n(recno, 6)).ok() || !mek.found()) return -1;
  return number(mek, "PRIZN");
}

// PCALOK and PCALBRAK: the counters of an accepted or rejected record,
// read through the pass's view of it.
void count_record(DriverRun& run, const DriverStages& stages, const RecordView& rec, bool accepted) {
  ImportCounters& c = run.ctx.counts;
  auto& deleted = accepted ? c.ADELETED : c.ABRAKDELETED;
  auto& fixes = accepted ? c.AFIX_NAT : c.ABRAKFIX_NAT;
  ++(accepted ? c.NOK : c.NBRAK);
  const int del = rec.n("DELETED"_f);
  if (del == 3) ++deleted[0];
  if (del == 5) ++deleted[1];
  xbase::Date day = rec.date("DATE_VIPIS"_f);
  if (auto next = stages.next_visit(run)) day = *next;
  const std::string month = day.empty() ? std::string() : xbase::dtos(day).substr(0, 6);
  if (!day.empty() && month < run.ctx.run.CYEARMONTH) {
    const int kind = std::clamp(stages.resubmission_kind(run, month), 0, 3);
    ++fixes[static_cast<std::size_t>(kind)];
    if (kind == 2 && del == 3) ++deleted[2];
  }
  if (accepted && rec.n("OBR_VIS"_f) == 1) ++c.NOBR;
}

// The sanction code of the current record (its field may be text or number).
int sanction_code(storage::WorkArea& src, const std::string& field) {
  auto v = src.get(field);
  if (!v.ok()) return 0;
  if (v->is_number()) return static_cast<int>(v->num());
  if (v->is_string()) return static_cast<int>(xbase::val(xbase::alltrim(v->str())).value);
  return 0;
}

// One record of the sums pass.
bool sum_record(DriverRun& run, const DriverStages& stages, storage::WorkArea& src, storage::WorkArea& mek) {
  const std::uint32_t recno = src.recno();
  const RecordView& rec = *run.pass_view;
  if (!stages.note_for_sums(run)) return false;
  if (first_mek_prizn(mek, recno) >= 0) {
    count_record(run, stages, rec, false);
    return true;
  }
  count_record(run, stages, rec, true);
  const int del = rec.n("DELETED"_f);
  if (del != 3 && del != 5) return stages.record_sums(run);
  MekRow row;
  row.n_rec = recno;
  row.guid1 = rec.raw("GUID1"_f);
  if (del == 5 && run.unattended() && run.mode() == "1") {
    row.mek_id = sanction_code(src, run.ctx.run.CFLD_SANK);
    row.prizn = 7;
    return write_mek_row(mek, row).ok();
  }
  if (del == 3) {
    row.mek_id = run.ctx.run.CYEARMONTH < "202204" ? 212 : sanction_code(src, run.ctx.run.CFLD_SANK);
    row.prizn = 4;
    row.s_tip = 1;
    if (!write_mek_row(mek, row).ok()) return false;
  }
  return stages.record_sums(run);
}

// Every record of SRC in record order under a progress line; records that
// carry the table's deletion mark are not seen.
template <typename Body>
bool each_record(DriverRun& run, std::string_view title, Body body) {
  storage::WorkArea* src = run.env.ws.find("SRC");
  auto last = src->last_rec();
  const std::uint32_t n = last.ok() ? *last : 0;
  RecordView view(*src);
  struct PassView {
    DriverRun& run;
    ~PassView() { run.pass_view = nullptr; }
  } pass{run};
  run.pass_view = &view;
  run.env.dialog.progress_start(title, static_cast<long>(n));
  bool ok = true;
  for (std::uint32_t r = 1; r <= n && ok; ++r) {
    ok = src->go_to(r).ok() && (src->deleted() || body(*src));
    run.env.dialog.progress_step(static_cast<long>(r));
  }
  run.env.dialog.progress_end();
  return ok;
}

}  // namespace

bool file_passed(const ImportCounters& c, bool mode_one) {
  if (c.NOK == 0) return false;
  if (c.NBRAK == 0) return true;
  return !mode_one && c.NBRAK == c.ABRAKDELETED[1] && !c.LERRDELETED;
}

bool per_file_tables(DriverRun& run, const DriverStages& stages) {
  if (!stages.create_aggregate(run)) return false;
  run.ctx.reset_period_tables();
  app::AppSettings& s = run.env.settings;
  app::AcceptedPeriodRules rules = app::default_accepted_period_rules();
  if (storage::WorkArea* perrule = run.env.ws.find("PERRULE"))
    if (auto loaded = app::load_accepted_period_rules(*perrule); loaded.ok()) rules = std::move(*loaded);
  ImportFileStage& f = run.ctx.file;
  app::AcceptedPeriodInput in{run.ctx.run.CYEARMONTH, s.NSETMONTH, s.CSETYEAR, run.ctx.run.NVID, run.ctx.run.LMTR,
                              run.ctx.run.LFILE_MO, run.ctx.run.LFILE_KORR, f.APR_NOV2, f.APR_NOV3, f.APR_NOV0,
                              run.ctx.run.mo};
  f.periods = app::FPERIOD2(in, rules);
  if (run.ctx.run.packet_kind != 1) return true;
  app::MoTables t = mo_tables(run);
  storage::WorkArea* koef = run.env.ws.find("KOEF");
  for (const app::AcceptedPeriod& p : f.periods) {
    const std::string period = p.substitute.empty() ? p.period : p.substitute;
    bool seen = false;
    for (const CategoryOfPeriod& c : f.ACATEGORY) seen = seen || c.period == period;
    if (seen) continue;
    auto levels = app::DEFCATEGORY(t, run.ctx.run.mo, period);
    f.ACATEGORY.push_back({period, levels.ok() ? *levels : std::vector<app::LevelEntry>{}});
    app::KoefPeriod k{period, {}};
    if (koef != nullptr)
      if (auto got = app::DEFKOEF16(*koef, run.ctx.run.mo, run.ctx.run.NVID, period, f.ACATEGORY.back().levels);
          got.ok())
        k = std::move(*got);
    f.AKOEFF.push_back(std::move(k));
  }
  return true;
}

bool reference_sets(DriverRun& run, const DriverStages& stages) {
  app::AppSettings& s = run.env.settings;
  auto mek = PCREATEMEK(run.env.ws, s.CPATHTMP);
  if (!mek.ok()) {
    run.env.say("  " + mek.error().describe());
    return false;
  }
  run.opened.emplace_back("MEK");
  if (Status d = load_error_dictionary(run.ctx, run.env.ws); !d.ok()) {
    run.env.say("  " + d.error().describe());
    return false;
  }
  if (!open_classifiers(run) || !open_fragment_classifiers(run)) return false;
  run.sets_open = true;
  // The oncology, drug and device classifiers the fragment checks read.
  Status sets = app::POPEN_N(run.env.ws, s, run.env.dialog);
  if (sets.ok()) sets = app::POPEN_H(run.env.ws, s, run.env.dialog);
  if (!sets.ok()) {
    const Error& e = sets.error();
    const std::string text = std::string("Невозможно открыть справочник "_cp) + (e.file.empty() ? e.message : e.file) +
                             std::string(". Отмена приема"_cp);
    if (run.unattended())
      run.env.say("  " + text);
    else
      run.env.dialog.tell(std::string("Сообщение|"_cp) + text);
    return false;
  }
  if (run.ctx.run.CYEARMONTH >= "202206") (void)app::POPEN_R(run.env.ws, s, run.env.dialog);
  if (run.ctx.run.packet_kind == 1 && run.ctx.run.NVID <= 3 && run.env.ws.find("LIC") != nullptr) {
    if (!stages.copy_licences(run)) return false;
  }
  run.env.ws.select("SRC");
  if (!stages.index_working_copy(run)) return false;
  run.ctx.reset_counters();
  run.ctx.reset_file_stage();
  app::MoTables t = mo_tables(run);
  auto master = app::DEFMASTER(t, s, run.ctx.run.mo, run.ctx.run.CYEARMONTH, run.ctx.run.NVID == 1 ? 1 : 0);
  run.ctx.file.LMASTER = master.ok() && *master;
  auto age = app::DEFLPU_AGE(t, run.ctx.run.mo, run.ctx.run.CYEARMONTH);
  run.ctx.file.lpu_age = age.ok() ? *age : 0;
  run.ctx.file.LPF_SP = run.ctx.run.NVID == 4 && stages.per_capita_tariff(run);
  storage::WorkArea* src = run.env.ws.find("SRC");
  const bool sank2 = run.unattended() && run.mode() == "1" && src->table().field_slot("SANK2") >= 0;
  run.ctx.run.CFLD_SANK = sank2 ? "SANK2" : "SANK";
  run.ctx.run.CFLD_S_TIP = sank2 ? "S_TIP2" : "S_TIP";
  return true;
}

namespace {

// Returns the freed pages of the heap to the system: after the loop of a
// large file many small blocks are freed at once, and the later stages'
// large blocks are mapped apart, so the freed pages would stay resident.
void give_back_freed_memory() {
#ifdef __GLIBC__
  (void)::malloc_trim(0);
#endif
}

// Opens the working copy's GUID1 order again: the loop sought it from
// every record, and an open index keeps every page it has read (some tens
// of megabytes for a million records) until it is closed. Left alone when
// the copy has other orders than the one the indexing stage made.
Status reopen_guid1_order(DriverRun& run, storage::WorkArea& src) {
  const std::string path = platform::path_in_folder(run.env.settings.CPATHTMP, "SRC1.NTX");
  if (src.index_count() != 1 || !platform::file_exists(path)) return ok_status();
  const int order = src.order();
  LORGIS_TRY(src.clear_indexes());
  LORGIS_TRY(src.add_index(path));
  return src.set_order(order);
}

}  // namespace

bool checks(DriverRun& run, const DriverStages& stages) {
  storage::WorkArea* src = run.env.ws.find("SRC");
  auto last = src->last_rec();
  run.env.dialog.progress_start(
      str("Проверка файла перс.учета "_cp) + str(run.ctx.run.LMTR ? "Extern.dbf" : "Native.dbf"), last.ok() ? *last : 0);
  const LoopEnd end = stages.record_loop(run);
  run.env.dialog.progress_end();
  // The copy went on to the disk and to its working name while the loop
  // checked it: the passes after the loop find it in place.
  if (run.replace && !working_copy_in_place(run.env, run.ctx, *run.replace)) return false;
  if (end != LoopEnd::kDone) return false;
  run.ctx.record.LDIAL = false;
  // The orders served the record checks; a step after them that asks
  // sorts again (file_orders), so the memory is not held to the end. So
  // did the stays read by the checks and the case seek of the referral
  // rule: the passes after the loop hold rows of their own.
  ImportFileStage& file = run.ctx.file;
  file.stay_orders = StayOrders();
  file.stay = StayBeds{};
  file.stay_cache = StayCache{};
  file.by_guid2 = CaseSeek{};
  if (Status reopened = reopen_guid1_order(run, *src); !reopened.ok()) {
    tell_failure(run, reopened.error());
    return false;
  }
  give_back_freed_memory();
  if (stages.whole_file_passes(run) < 0) return false;
  give_back_freed_memory();  // the passes' rows
  for (ProtocolFile& l : run.lists) l.close();
  run.error_file.close();
  return true;
}

bool sums_pass(DriverRun& run, const DriverStages& stages) {
  storage::WorkArea* src = run.env.ws.find("SRC");
  storage::WorkArea* mek = run.env.ws.find("MEK");
  for (const char* index : {"SRC4.NTX", "SRC1.NTX"}) {
    const std::string path = platform::path_in_folder(run.env.settings.CPATHTMP, index);
    if (platform::file_exists(path)) (void)src->add_index(path);
  }
  (void)src->set_order(0);
  run.ctx.counts.NBRAK = 0;
  // The pass writes the money of nearly every record it reads, and the case
  // totals write back the records in their order: held back, the changes
  // reach the working copy a block of records at a time. A copy that is not
  // ours alone is written record by record as before.
  storage::DbfTable& table = src->table();
  const bool held = table.set_write_behind(true).ok();
  // The case totals take what they read of each record in this walk, after
  // its money.
  const bool totals = !(run.unattended() && run.mode() == "5");
  const bool take = totals && stages.take_for_totals != nullptr;
  bool ok = each_record(run, "Вычисление сумм"_cp, [&](storage::WorkArea& a) {
    if (!sum_record(run, stages, a, *mek)) return false;
    if (take) stages.take_for_totals(run);
    return true;
  });
  ok = ok && stages.finish_sums(run);
  if (ok && totals) stages.case_totals(run);
  run.totals_walk.reset();
  if (held) {
    if (Status written = table.set_write_behind(false); !written.ok()) {
      tell_failure(run, written.error());
      ok = false;
    }
  }
  return ok;
}

bool saving_pass(DriverRun& run, const DriverStages& stages) {
  storage::WorkArea* mek = run.env.ws.find("MEK");
  // The case totals of the sums pass are written as this walk meets their
  // records, before a record is saved, held back as the sums pass holds
  // its changes.
  storage::DbfTable& table = run.env.ws.find("SRC")->table();
  const bool held = run.totals && table.set_write_behind(true).ok();
  bool ok = each_record(run, "Сохранение данных"_cp, [&](storage::WorkArea& src) {
    if (!stages.write_totals(run)) return false;
    const int prizn = first_mek_prizn(*mek, src.recno());
    if (prizn >= 0 && prizn != 4 && prizn != 7) return true;
    return stages.save_record(run);
  });
  if (!stages.write_rest_of_totals(run)) ok = false;
  if (held) {
    if (Status written = table.set_write_behind(false); !written.ok()) {
      tell_failure(run, written.error());
      ok = false;
    }
  }
  return ok;
}

void statements(DriverRun& run, const DriverStages& stages) {
  const auto& d = run.ctx.counts.ADELETED;
  const std::pair<int, bool> classes[] = {{2, true}, {1, d[0] != 0}, {0, d[0] != 0 || d[1] != 0}, {4, d[1] != 0}};
  for (const auto& [cls, wanted] : classes)
    if (wanted) run.result = stages.statement(run, cls);
}

void offer_lists(DriverRun& run) {
  if (run.unattended()) return;
  for (ProtocolFile& l : run.lists) {
    if (!l.written) continue;
    run.env.dialog.discard_typed_keys();
    if (run.env.dialog.ask(str("Запрос|Показать "_cp) + l.title + "?", "~Нет|~Да "_cp, 2, 1) != 2) continue;
    if (run.view) run.view(l.title + l.name, l.name, 1, "BrakError");
  }
}

void verdict(DriverRun& run) {
  if (!file_passed(run.ctx.counts, run.unattended() && run.mode() == "1")) {
    run.result = false;
    if (run.unattended()) run.env.say(driver_text::verdict(driver_text::kFailed, run.file));
    return;
  }
  if (!run.unattended()) return;
  run.env.say(driver_text::verdict(driver_text::kPassed, run.file));
  const std::string flag = flag_file_name(run.env.settings.CPATHTMP);
  auto f = platform::create_file(flag, platform::CreateMode::kTruncate);
  if (!f.ok())
    run.env.say(str("  Код ошибки"_cp) + error_code_text(f.error()) + str(" при создании файла "_cp) + flag);
}

void acceptance(DriverRun& run, const DriverStages& stages) {
  for (const char* alias : {"SRC", "XSRC"})
    if (run.env.ws.find(alias) != nullptr) (void)run.env.ws.close(alias);
  if (!run.result) return;
  // Only a key typed for the question itself answers it: an Enter left
  // over from the viewer must not accept the file.
  run.env.dialog.discard_typed_keys();
  const bool wanted = run.unattended() ? run.mode() == "1"
                                       : run.env.dialog.ask("Запрос|Принять файл перс.учета ?"_cp, "~Нет|~Да "_cp, 2,
                                                            1) == 2;
  if (!wanted) return;
  if (stages.accept(run) && run.unattended()) run.env.say(driver_text::verdict(driver_text::kAccepted, run.file));
}

}  // namespace lorgis::import::driver_steps
