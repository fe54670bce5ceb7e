// The first stages of the driver (driver.h): from the error file to the
// protocol lists.
#include <algorithm>

#include "app/lookup_fields.h"
#include "app/received_structures.h"
#include "app/reference_lookups.h"
#include "import/driver/driver_names.h"
#include "import/intake/intake.h"
#include "import/driver/driver_steps.h"
#include "import/driver_texts.h"
#include "platform/file.h"
#include "reports/file_chooser.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import::driver_steps {

namespace {

using lorgis::text::str;

// False for every interactive run. The unattended test stands first because mode() dereferences
// import_mode.
bool mode_in(const DriverRun& run, std::initializer_list<std::string_view> modes) {
  return run.unattended() && std::find(modes.begin(), modes.end(), run.mode()) != modes.end();
}

storage::WorkArea* lpu_of(DriverRun& run) { return run.env.ws.find("LPU"); }

// Opens a table for the run under an alias the clean-up closes.
Result<storage::WorkArea*> use(DriverRun& run, const std::string& path, std::string_view alias,
                               storage::ShareMode mode) {
  auto a = run.env.ws.use(path, alias, mode);
  // The alias is noted only after a successful open, so the clean-up never closes a table that was
  // already open under that alias and made this call fail.
  if (a.ok()) run.opened.emplace_back(alias);
  return a;
}

// DFIN_END: FIN_END when filled, else DATE_END when it is the last day of
// its month, else the last day of the month before; empty without DATE_END.
xbase::Date financing_end(xbase::Date date_end, xbase::Date fin_end) {
  // This test comes before the one on FIN_END: a filled FIN_END without DATE_END sets no end of
  // financing.
  if (date_end.empty()) return {};
  if (!fin_end.empty()) return fin_end;
  if (xbase::eom(date_end) == date_end) return date_end;
  // For a DATE_END of 15 June the month begins on 1 June, and one day less gives 31 May: the
  // unfinished month is not financed.
  return xbase::add_days(xbase::bom(date_end), -1);
}

}  // namespace

bool open_error_file(DriverRun& run) {
  // Interactive runs and mode "2" go on without an error file, so later steps must ask is_open()
  // before writing to it.
  if (!run.unattended() || run.mode() == "2") return true;
  auto name = error_file_name(run.env.settings.CPATHTMP, run.file);
  if (!name.ok()) {
    run.env.say("  " + name.error().message + str(". Отмена приема"_cp));
    return false;
  }
  Status st = run.error_file.create(*name, run.env.opener);
  if (st.ok()) return true;
  run.env.say(str("  Код ошибки"_cp) + error_code_text(st.error()) + str(" при создании файла "_cp) + *name +
              str(". Отмена приема"_cp));
  return false;
}

bool refuse_inter_territorial(DriverRun& run) {
  // An interactive run is never inter-territorial: LMTR is set only for an unattended mode outside
  // the three listed.
  run.ctx.run.LMTR = run.unattended() && !mode_in(run, {"0", "1", "5"});
  if (!run.ctx.run.LMTR) return true;
  const std::string text = driver_text::inter_territorial(run.mode());
  // Mode "2" arrives here without an error file and is reported by the console line alone; the
  // other refused modes have one open and get both.
  if (run.error_file.is_open()) (void)FWRERRFILE(run.env, true, run.error_file, text);
  run.env.say("  " + text);
  return false;
}

// Must run before refusals(), which needs the kind's text, NVID and the МО code set here. Place 10
// is kind 3 without a lookup; otherwise FUNICUM 6 gives kind 4, 4 gives kind 2, and any other
// value, or a place not found in PLAC, leaves kind 1.
void choose_kind(DriverRun& run) {
  const int place = run.env.settings.MYPLACE;
  int nvid = 1;
  if (place == 10) {
    nvid = 3;
  } else if (storage::WorkArea* plac = run.env.ws.find("PLAC")) {
    (void)plac->set_order(1);
    if (plac->seek_key(app::str_n(place, 2)).ok() && plac->found()) {
      const int funicum = app::field_num(*plac, "FUNICUM");
      nvid = funicum == 6 ? 4 : funicum == 4 ? 2 : 1;
    }
  }
  run.ctx.run.NVID = nvid;
  run.kind = &file_kind(nvid);
  if (storage::WorkArea* lpu = lpu_of(run)) run.ctx.run.mo = app::field_num(*lpu, "NPP");
}

// The checks do not stop at the first refusal: a closed year and missing financing are both
// reported, and the result is read from acceptable at the end.
bool refusals(DriverRun& run) {
  const std::string kind_text(run.kind->text);
  if (run.env.settings.CSETYEAR < "2022")
    run.refuse(driver_text::year_closed(), str("Сообщение|"_cp) + driver_text::year_closed() + str("|Отмена приема"_cp),
               driver_text::impossible(kind_text));
  storage::WorkArea* lpu = lpu_of(run);
  // Stays false without LPU, which also keeps the ambulance check below from dereferencing a null
  // area.
  bool financed = lpu != nullptr;
  if (lpu != nullptr) {
    driver_text::FinancingFacts f;
    f.name = std::string(xbase::rtrim(app::field_text(*lpu, "NAME")));
    f.code = run.ctx.run.mo;
    auto fomc = app::read_bool(*lpu, "FOMC");
    f.fomc = fomc.ok() && *fomc;
    auto date_end = app::read_date(*lpu, "DATE_END");
    auto fin_end = app::read_date(*lpu, "FIN_END");
    f.date_end = date_end.ok() ? *date_end : xbase::Date();
    f.fin_end = financing_end(f.date_end, fin_end.ok() ? *fin_end : xbase::Date());
    run.ctx.run.DFIN_END = f.fin_end;
    // An empty end means no limit. Otherwise the first day of the month of work must not lie after
    // it: an end of 31 May admits May and refuses June.
    financed = f.fomc && (f.fin_end.empty() || run.ctx.run.first_day <= f.fin_end);
    if (!financed)
      run.refuse(driver_text::financing(f, true), str("Сообщение|"_cp) + driver_text::financing(f, false) + "|" +
                                                      driver_text::impossible(kind_text, true),
                 driver_text::impossible(kind_text, true));
  }
  if (financed && run.ctx.run.NVID == 4) {
    app::MoTables t{*lpu, run.env.ws.find("LPUHIST"), run.env.ws.find("LVL")};
    auto skor = app::DEFSKOR_MP(t, run.ctx.run.mo, run.ctx.run.CYEARMONTH);
    // A failed lookup counts as having no ambulance, just as a value other than 2 does.
    if (!skor.ok() || *skor != 2) {
      const std::string text = driver_text::no_ambulance(std::string(xbase::rtrim(app::field_text(*lpu, "NAME"))), run.ctx.run.mo);
      run.refuse(text, str("Сообщение|"_cp) + text + "|" + driver_text::impossible(kind_text), driver_text::impossible(kind_text));
    }
  }
  return run.acceptable;
}

// Reads the three structures in one opening of the dictionary and closes it before judging them.
// Only a missing main structure is refused here; an empty X-file structure stops the run later, in
// working_copies().
bool read_structures(DriverRun& run) {
  app::DataDictionary* dd = run.dictionary;
  if (dd == nullptr || !dd->OPENFOP(run.env.settings.CPATHPRJ)) return false;
  const std::string version(app::received_structure_entry(run.ctx.run.CYEARMONTH));
  if (dd->FINDAIP(version)) run.structure = dd->GETSFP();
  if (app::received_file_has_companion(run.ctx.run.CYEARMONTH) && dd->FINDAIP(app::kCompanionStructureEntry)) run.x_structure = dd->GETSFP();
  if (dd->FINDAIP(run.ctx.run.NVID == 3 ? "PAR" : "VED")) run.year_structure = dd->GETSFP();
  dd->CLOSEFOP();
  if (run.structure.empty()) {
    const std::string text = driver_text::no_structure(version, run.kind->text);
    run.refuse(text, str("Сообщение|"_cp) + text);
    return false;
  }
  return true;
}

namespace {

// A received file that cannot be taken: unattended the line goes to the
// log and, with the sentence that the data cannot be received, to the
// error file; interactively it is the box.
void refuse_received(DriverRun& run, const std::string& line, const std::string& box) {
  if (run.unattended()) run.env.say("  " + line);
  run.refuse(line, box, driver_text::impossible(run.kind->text));
}

}  // namespace

// Serves both the incoming file and its X-file. Each failure is reported in here, so callers only
// pass the false on.
bool open_received(DriverRun& run, const std::string& path, std::string_view alias) {
  // The file comes from outside: a link would have the import write
  // wherever it points.
  if (platform::is_symbolic_link(path)) {
    const std::string line = driver_text::link_refused(path);
    refuse_received(run, line, str("Сообщение|"_cp) + line);
    return false;
  }
  auto a = use(run, path, alias, storage::ShareMode::kExclusive);
  if (!a.ok()) {
    const Error& e = a.error();
    reports::UseErrTarget target;
    target.unattended = run.unattended();
    target.console = [&run](std::string_view line) { run.env.say(line); };
    (void)reports::USEERR(target, e);
    const std::string line = e.kind == ErrorKind::kCorrupt
                                 ? driver_text::damaged(path, driver_text::damage_words(storage::damage_kind(e)))
                                 : driver_text::not_opened(path, platform::os_error_text(e));
    // The interactive box replaces the refusal and leaves acceptable as it was; the false returned
    // below is what ends the run.
    if (run.unattended())
      refuse_received(run, line, {});
    else
      run.env.dialog.tell(str("Ошибка|"_cp) + (e.message.empty() ? e.operation : e.message) + "|" + str("файл : "_cp) +
                          path + "|" + std::string(reports::use_error_text(reports::dos_error_code(e.os_error))));
    return false;
  }
  // A header counting more records than the file holds: a file cut in
  // transfer, or a count that lies. Its records cannot be trusted.
  auto counts = (*a)->table().stated_count();
  // Only an excess in the header is refused: 120 stated with 100 held fails, while 100 stated with
  // 120 held passes. The table stays open under its alias, and the clean-up closes it.
  if (!counts.ok() || counts->stated > counts->held) {
    const std::string line = counts.ok() ? driver_text::count_lies(path, counts->stated, counts->held)
                                          : driver_text::not_opened(path, platform::os_error_text(counts.error()));
    refuse_received(run, line, str("Сообщение|"_cp) + line);
    return false;
  }
  return true;
}

bool open_file(DriverRun& run) { return open_received(run, run.file, "SRC"); }

void origin_flags(DriverRun& run) {
  if (run.ctx.run.LMTR) return;
  auto origin = file_origin(*run.env.ws.find("SRC"), run.env.settings.home_region);
  // An origin that cannot be determined is no refusal; the flags keep their earlier values.
  // per_file_tables() later hands them to the choice of accepted periods.
  if (!origin.ok()) return;
  run.ctx.run.LFILE_MO = origin->LFILE_MO;
  run.ctx.run.LFILE_KORR = origin->LFILE_KORR;
}

// Returns false only when the structure check fails. A wrong owner, a wrong kind or a missing
// X-file clears acceptable and still returns true, so owner and kind are reported together;
// working_copies() then stops the run.
bool check_file(DriverRun& run, const DriverStages& stages) {
  if (!stages.check_structure(run)) return false;
  storage::WorkArea* src = run.env.ws.find("SRC");
  const std::string kind_text(run.kind->text);
  (void)src->go_top();
  while (!src->eof() && src->deleted()) (void)src->skip(1);
  // Owner and kind are judged by the first record without a deletion mark. A file with no such
  // record skips both checks.
  if (!src->eof()) {
    const int owner = app::field_num(*src, run.ctx.run.packet_kind == 2 ? "ATTACH" : "COD_LPU");
    storage::WorkArea* lpu = lpu_of(run);
    const std::string name = lpu != nullptr ? std::string(xbase::rtrim(app::field_text(*lpu, "NAME"))) : std::string();
    if (owner != run.ctx.run.mo)
      run.refuse(driver_text::owner_lines(run.file, name, run.ctx.run.mo, kind_text),
                 driver_text::owner_box(run.file, name, run.ctx.run.mo, kind_text));
    const int place = app::field_num(*src, "PLACE");
    storage::WorkArea* plac = run.env.ws.find("PLAC");
    // Starts as false, so a missing PLAC table or a place not found there is refused as the wrong
    // kind.
    bool fits = false;
    if (plac != nullptr && plac->set_order(1).ok() && plac->seek_key(app::str_n(place, 2)).ok() && plac->found()) {
      const int f = app::field_num(*plac, "FUNICUM");
      // Indexed by NVID: kinds 2, 3 and 4 need FUNICUM 4, 5 and 6. The first two entries are never
      // read, since kind 1 takes any value below 4; choose_kind() keeps NVID within 1 to 4.
      static constexpr int kFits[] = {0, 0, 4, 5, 6};
      fits = run.ctx.run.NVID == 1 ? f < 4 : f == kFits[run.ctx.run.NVID];
    }
    if (!fits) run.refuse(driver_text::kind_lines(run.file, kind_text), driver_text::kind_box(run.file, kind_text));
  }
  // The X-file is looked for only while nothing has been refused, so a rejected file brings no
  // second message about its companion.
  if (app::received_file_has_companion(run.ctx.run.CYEARMONTH) && run.acceptable) {
    run.xfile = xfile_path(run.file);
    if (!platform::file_exists(run.xfile))
      run.refuse(driver_text::no_xfile_lines(run.xfile, kind_text), driver_text::no_xfile_box(run.xfile, kind_text));
  }
  return true;
}

bool working_copies(DriverRun& run, const DriverStages& stages) {
  run.ctx.reset_accepted_periods();
  if (run.acceptable) {
    run.working_file = stages.make_working_copy(run);
    // An empty name is how the stage reports that no copy was made.
    if (run.working_file.empty()) run.acceptable = false;
  }
  if (app::received_file_has_companion(run.ctx.run.CYEARMONTH)) {
    // The X-file is opened only once the main copy exists. Its own steps keep their order: open,
    // check the structure, copy, index.
    if (!run.acceptable) return false;
    if (run.x_structure.empty()) return false;
    if (!open_received(run, run.xfile, "XSRC")) return false;
    if (!stages.check_structure_x(run)) return false;
    run.x_working_file = stages.make_working_copy_x(run);
    if (run.x_working_file.empty() || !stages.index_x(run)) return false;
  }
  // For a month without an X-file, this is where the refusals gathered by check_file() end the
  // run.
  return run.acceptable;
}

bool create_lists(DriverRun& run) {
  for (int n = 1; n <= 3; ++n) {
    ProtocolFile& list = run.lists[static_cast<std::size_t>(n - 1)];
    // offer_lists() builds its question and the viewer's heading from this title.
    list.title = std::string(protocol_title(n));
    auto name = protocol_list_name(run.env.settings.CPATHTMP, *run.kind, run.ctx.run.mo, n);
    if (!name.ok()) {
      run.refuse(name.error().message, str("Сообщение|"_cp) + name.error().message);
      return false;
    }
    Status st = list.create(*name, run.env.opener);
    if (st.ok()) continue;
    const std::string code = error_code_text(st.error());
    if (run.unattended()) {
      run.env.say(driver_text::create_failed(code, *name, true));
    } else {
      (void)run.env.dialog.ask(driver_text::create_failed(code, *name, false), "Отмена приема"_cp);
    }
    // Lists created in earlier turns of the loop stay open here; the clean-up closes all three.
    return false;
  }
  return true;
}

}  // namespace lorgis::import::driver_steps
