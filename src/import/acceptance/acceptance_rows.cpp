// Which statement rows an acceptance deletes and which rows of the
// aggregate it stores, with the sums of the stored rows.
//
//   file               deleted from the year table               stored from LDAT
//   paraclinic         PAR: the МО's rows of the month            OVER_MZ below 4
//   other, packet 1    VED: the МО's rows of the month whose      OVER_MZ below 4,
//                      place belongs to the file's kind (PLAC      P_OTK 0, DISP_PRE 0
//                      FUNICUM: polyclinic 3 or below,
//                      hospital 4, ambulance 6)
//   polyclinic,        VED: rows of other МО for the МО's         as above
//   packet 2           attached patients (ATTACH) of the month
//                      at polyclinic places, financed through
//                      the packet's insurer by either key
#include <algorithm>
#include <cmath>
#include <map>

#include "import/acceptance/acceptance.h"
#include "storage/dbf_value.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

double num(storage::WorkArea& a, std::string_view field) {
  if (a.table().field_slot(field) < 0) return 0;
  auto v = a.get(field);
  return v.ok() ? v->num() : 0;
}

std::string text(storage::WorkArea& a, std::string_view field) {
  if (a.table().field_slot(field) < 0) return {};
  auto v = a.get(field);
  return v.ok() ? v->str() : std::string();
}

long long kopecks(double roubles) { return std::llround(roubles * 100); }

// FUNICUM of every place of PLAC; the table's position stays.
std::map<int, int> place_kinds(storage::Workspace& ws) {
  std::map<int, int> kinds;
  storage::WorkArea* plac = ws.find("PLAC");
  if (plac == nullptr) return kinds;
  const std::uint32_t back = plac->recno();
  auto count = plac->last_rec();
  for (std::uint32_t r = 1; count.ok() && r <= *count; ++r) {
    if (!plac->go_to(r).ok() || plac->deleted()) continue;
    kinds.emplace(static_cast<int>(num(*plac, "PLACE")), static_cast<int>(num(*plac, "FUNICUM")));
  }
  (void)plac->go_to(back);
  return kinds;
}

bool place_of_kind(int nvid, int funicum) {
  switch (nvid) {
    case 1: return funicum <= 3;
    case 2: return funicum == 4;
    case 4: return funicum == 6;
    default: return false;
  }
}

// The insurer of a financing key: its number up to the "_" separator, so
// that three-digit insurers are read whole.
int key_insurer(std::string_view key) {
  std::string_view part = key.substr(0, key.find('_'));
  std::string t(xbase::trim(part));
  if (t.empty()) return -1;
  for (char c : t)
    if (c < '0' || c > '9') return -1;
  return std::stoi(t);
}

// The year table opened once more, privately, with its indexes: the
// caller's area keeps its order, scopes and position.
Result<std::unique_ptr<storage::WorkArea>> private_copy(ImportEnv& env, storage::WorkArea& year) {
  auto t = storage::DbfTable::open(year.table().path(), storage::ShareMode::kShared, env.opener);
  if (!t.ok()) return t.take_error();
  static const storage::RuntimeSettings kAll{};
  auto area = std::make_unique<storage::WorkArea>(std::move(*t), "ACCEPT", &kAll);
  for (int n = 1; n <= year.index_count(); ++n) LORGIS_TRY(area->add_index(year.index(n).path()));
  return area;
}

struct Selection {
  bool par = false;
  int mo = 0, month = 0, nvid = 0, packet = 1, insurer = 0;
  std::map<int, int> kinds;

  bool goes(storage::WorkArea& a) const {
    if (a.deleted() || static_cast<int>(num(a, "MONTH")) != month) return false;
    const int owner = static_cast<int>(num(a, "NPPLPU"));
    if (par) return owner == mo;
    auto k = kinds.find(static_cast<int>(num(a, "PLACE")));
    const int funicum = k == kinds.end() ? -1 : k->second;
    if (packet == 1) return owner == mo && k != kinds.end() && place_of_kind(nvid, funicum);
    return nvid == 1 && static_cast<int>(num(a, "ATTACH")) == mo && owner != mo && k != kinds.end() &&
           funicum <= 3 && (key_insurer(text(a, "SMOFIN")) == insurer || key_insurer(text(a, "SMOFIN1")) == insurer);
  }
  // Order 1 leads with the МО, order 4 of VED with the attachment МО.
  int order() const { return par || packet == 1 ? 1 : 4; }
  bool in_key(storage::WorkArea& a) const {
    const int lead = static_cast<int>(num(a, par || packet == 1 ? "NPPLPU" : "ATTACH"));
    return lead == mo && static_cast<int>(num(a, "MONTH")) == month;
  }
};

Result<std::vector<std::uint32_t>> rows_to_delete(storage::WorkArea& a, const Selection& sel) {
  std::vector<std::uint32_t> out;
  if (a.index_count() >= sel.order()) {
    LORGIS_TRY(a.set_order(sel.order()));
    LORGIS_TRY(a.seek_key(xbase::str(sel.mo, 4) + xbase::str(sel.month, 2)));
    while (!a.eof() && sel.in_key(a)) {
      if (sel.goes(a)) out.push_back(a.recno());
      LORGIS_TRY(a.skip(1));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  auto count = a.last_rec();
  if (!count.ok()) return count.take_error();
  for (std::uint32_t r = 1; r <= *count; ++r) {
    LORGIS_TRY(a.go_to(r));
    if (sel.goes(a)) out.push_back(r);
  }
  return out;
}

// A row of LDAT in the year table's layout: field by field by position.
std::string year_row(const storage::DbfTable& year, storage::DbfTable& ldat) {
  std::string rec(year.header().record_length, ' ');
  const auto& yf = year.fields();
  const auto& lf = ldat.fields();
  for (std::size_t i = 0; i < yf.size() && i < lf.size(); ++i) {
    const storage::DbfField& to = yf[i];
    const storage::DbfField& from = lf[i];
    std::string_view raw = ldat.field_raw(static_cast<int>(i));
    if (to.type == from.type && to.length == from.length && to.decimals == from.decimals) {
      rec.replace(static_cast<std::size_t>(to.offset), static_cast<std::size_t>(to.length), raw);
      continue;
    }
    (void)storage::encode_field(to, storage::decode_field(from, raw), rec.data() + to.offset);
  }
  return rec;
}

}  // namespace

Result<AcceptPlan> plan_acceptance(ImportEnv& env, const ImportContext& ctx, storage::WorkArea& year_table,
                                   storage::WorkArea& ldat) {
  AcceptPlan plan;
  plan.table = year_table.table().path();
  for (int n = 1; n <= year_table.index_count(); ++n) plan.change.indexes.push_back(year_table.index(n).path());
  Selection sel;
  sel.par = ctx.run.NVID == 3;
  sel.mo = ctx.run.mo;
  sel.month = env.settings.NSETMONTH;
  sel.nvid = ctx.run.NVID;
  sel.packet = ctx.run.packet_kind;
  sel.insurer = ctx.run.insurer;
  if (!sel.par) sel.kinds = place_kinds(env.ws);
  auto copy = private_copy(env, year_table);
  if (!copy.ok()) return copy.take_error();
  auto gone = rows_to_delete(**copy, sel);
  if (!gone.ok()) return gone.take_error();
  plan.change.remove = std::move(*gone);

  long long a = 0, b = 0;
  auto count = ldat.last_rec();
  if (!count.ok()) return count.take_error();
  const std::uint32_t back = ldat.recno();
  for (std::uint32_t r = 1; r <= *count; ++r) {
    LORGIS_TRY(ldat.go_to(r));
    if (ldat.deleted() || num(ldat, "OVER_MZ") >= 4) continue;
    if (!sel.par && (num(ldat, "P_OTK") != 0 || num(ldat, "DISP_PRE") != 0)) continue;
    plan.change.rows.push_back(year_row((*copy)->table(), ldat.table()));
    const long long base = kopecks(num(ldat, "SUM_K")) + kopecks(num(ldat, "SUM1_K"));
    a += base;
    b += base;
    if (sel.par) continue;
    b += kopecks(num(ldat, "SUM_DOP")) + kopecks(num(ldat, "SUM1_DOP"));
    if (sel.packet == 1)
      for (const char* f : {"TAR1_S", "TAR1_S1", "TAR2_S", "TAR2_S1"}) b += kopecks(num(ldat, f));
  }
  if (back != 0) (void)ldat.go_to(back);
  plan.sums.sum_a = static_cast<double>(a) / 100;
  plan.sums.sum_b = static_cast<double>(b) / 100;
  return plan;
}

}  // namespace lorgis::import
