// LOADDATA: one import run from its guard's set-up to the verdict, the stages
// called in order and every way out through the one clean-up.
#include "import/driver/driver.h"

#include <cstdint>
#include <optional>

#include "app/classifier_sets.h"
#include "import/driver/driver_steps.h"
#include "platform/file.h"
#include "text/cp866.h"

namespace lorgis::import {

namespace {

using namespace driver_steps;

// The clean-up of every way out: the tables the run opened are closed, the
// remembered work area and the positions of PLAC and PURP come back, the
// protocol files are closed. The statement tables are never touched here.
// The МО list of the browser that started the run may be scoped to a
// district: the run's lookups seek any МО, so the scope is off while it
// runs and comes back with the clean-up.
class CleanUp {
 public:
  explicit CleanUp(DriverRun& run) : run_(run) {
    storage::Workspace& ws = run.env.ws;
    selected_ = ws.selected();
    for (int i = 0; i < 2; ++i)
      if (storage::WorkArea* a = ws.find(kRemembered[i])) recno_[i] = a->recno();
    if (storage::WorkArea* lpu = ws.find("LPU")) {
      scope_[0] = lpu->scope_top();
      scope_[1] = lpu->scope_bottom();
      lpu->set_scope(std::nullopt);
    }
  }
  ~CleanUp() {
    storage::Workspace& ws = run_.env.ws;
    for (auto it = run_.opened.rbegin(); it != run_.opened.rend(); ++it)
      if (ws.find(*it) != nullptr) (void)ws.close(*it);
    for (int i = 0; i < 2; ++i)
      if (storage::WorkArea* a = ws.find(kRemembered[i]); a != nullptr && recno_[i] != 0) (void)a->go_to(recno_[i]);
    if (run_.sets_open) {
      (void)app::PCLOSE_N(ws);
      (void)app::PCLOSE_H(ws);
      if (run_.ctx.run.CYEARMONTH >= "202206") (void)app::PCLOSE_R(ws);
    }
    if (storage::WorkArea* lpu = ws.find("LPU")) {
      lpu->set_scope_top(scope_[0]);
      lpu->set_scope_bottom(scope_[1]);
    }
    ws.select(selected_);
    for (ProtocolFile& l : run_.lists) l.close();
    run_.error_file.close();
  }
  CleanUp(const CleanUp&) = delete;
  CleanUp& operator=(const CleanUp&) = delete;

 private:
  static constexpr const char* kRemembered[2] = {"PLAC", "PURP"};
  DriverRun& run_;
  int selected_ = 0;
  std::uint32_t recno_[2] = {0, 0};
  std::optional<std::string> scope_[2];
};

bool open_and_check(DriverRun& run, const DriverStages& stages) {
  if (!read_structures(run)) return false;
  if (!open_file(run)) return false;
  origin_flags(run);
  if (!check_file(run, stages)) return false;
  if (!working_copies(run, stages)) return false;
  return create_lists(run);
}

bool check_and_count(DriverRun& run, const DriverStages& stages) {
  if (!per_file_tables(run, stages) || !reference_sets(run, stages)) return false;
  if (!checks(run, stages)) return false;
  if (!sums_pass(run, stages) || !saving_pass(run, stages)) return false;
  statements(run, stages);
  offer_lists(run);
  verdict(run);
  acceptance(run, stages);
  return true;
}

}  // namespace

std::string_view protocol_title(int n) {
  static constexpr std::string_view kTitles[3] = {"Список отбракованных записей "_cp,
                                                  "Список записей с некорректными данными "_cp,
                                                  "Список записей, в которых была корректировка полей"_cp};
  return kTitles[n - 1];
}

void DriverRun::refuse(const std::string& lines, const std::string& box, const std::string& after) {
  acceptable = false;
  if (unattended()) {
    if (error_file.is_open() && FWRERRFILE(env, true, error_file, lines) && !after.empty())
      (void)FWRERRFILE(env, true, error_file, after);
  } else {
    env.dialog.tell(box);
  }
}

bool LOADDATA(ImportEnv& env, const DriverServices& services, const app::ImportArgs& args,
              const DriverStages& stages) {
  // Everything the import writes (working copies and their indexes, the
  // protocols, the statements, the copy in the export folder) holds
  // personal data: none of it is readable by others, from its first byte.
  platform::PrivateFiles private_files;
  DriverRun run(env, services.dictionary);
  run.view = services.view;
  run.file = args.file;
  run.ctx.run.file = args.file;
  run.ctx.run.import_mode = args.mode;
  run.ctx.run.packet_kind = args.packet_kind == 2 ? 2 : 1;
  run.ctx.run.insurer = args.insurer;
  run.ctx.run.home_region = env.settings.home_region;
  run.ctx.start(env.settings.CSETYEAR, env.settings.NSETMONTH);
  CleanUp clean_up(run);
  if (!open_error_file(run)) return false;
  if (!refuse_inter_territorial(run)) return false;
  choose_kind(run);
  if (!refusals(run)) return false;
  if (!open_and_check(run, stages)) return false;
  if (!check_and_count(run, stages)) return false;
  return run.result;
}

}  // namespace lorgis::import
