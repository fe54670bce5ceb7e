// Loading the licence month view TDOC from LIC, its captions, and saving the
// switched ticks back as interval changes (SVLICENZ).

#include "editors/licences.h"

#include <algorithm>

#include "app/audit_stamp.h"
#include "app/lookup_fields.h"
#include "editors/licence_rows.h"
#include "editors/work_copy.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::editors {

namespace {

// Moves licences between LIC, which stores date intervals, and a temporary view, which shows one
// month as ticks. load_licence_view copies the DOC rows of a kind and derives the ticks and dates
// of each from LIC. SVLICENZ later walks the same view, picks the ticks that differ from their
// loaded value and has apply_key turn each into interval changes. Both directions build the LIC
// key from licence_purpose, so a change there affects loading and saving alike. The view must be
// loaded before it can be saved.
struct KindGroup {
  const char* group;  // first FUNICUM of the kind in DOC order 2
  int last_funicum;
};
// Indexed by kind: kind 0 takes FUNICUM 1 to 3, kind 1 only 4 and kind 2 only 5.
constexpr KindGroup kGroups[] = {{"1", 3}, {"4", 4}, {"5", 5}};

// The first pair holds the ticks as they are shown and switched, the second the state last known
// from LIC; a difference between them is what SVLICENZ saves.
const char* const kTickField[] = {"PRIZN", "PRIZN2"};
const char* const kWasField[] = {"PRIZN0", "PRIZN20"};
const char* const kBeginField[] = {"DTBEGIN", "DTBEGIN2"};
const char* const kEndField[] = {"DTEND", "DTEND2"};

}  // namespace

// The numbers are right-aligned and the purpose keeps its trailing blank: МО 12, code 345 and "К "
// give "  12 345К ".
std::string lic_key(int mo, int code, const std::string& purpose) {
  return xbase::str(mo, 4) + xbase::str(code, 4) + purpose;
}

// Seeks the first row and reads on while the index key still starts with `key`. A key without rows
// gives an empty vector, not an error. LIC is left in order 1 and on another record.
Result<std::vector<KeyRow>> key_rows(storage::WorkArea& lic, const std::string& key) {
  std::vector<KeyRow> rows;
  LORGIS_TRY(lic.set_order(1));
  LORGIS_TRY(lic.seek_key(key));
  while (!lic.eof()) {
    auto k = lic.current_key();
    if (!k) return k.take_error();
    if (k->compare(0, key.size(), key) != 0) break;
    // A row marked deleted can still be met in the index, so it is stepped over without ending the
    // walk.
    if (!lic.deleted()) {
      auto b = app::read_date(lic, "DTBEGIN");
      auto e = app::read_date(lic, "DTEND");
      if (!b) return b.take_error();
      if (!e) return e.take_error();
      rows.push_back({lic.recno(), {*b, *e}});
    }
    LORGIS_TRY(lic.skip(1));
  }
  return rows;
}

namespace {

// Year and month as text such as "202403", which compares in time order with the period. An empty
// date gives an empty string, which sorts before every period.
std::string ym(xbase::Date d) { return d.empty() ? std::string() : xbase::dtos(d).substr(0, 6); }

// The interval whose month window holds the period, else the nearest one
// before it (its dates only), else the first.
struct Found {
  bool covers = false;
  LicenceInterval interval;
  bool any = false;
};
// Needs the rows sorted by begin, since each begun row replaces the one before. For 202403, the
// rows 01.01–31.01.2024 and 01.05.2024–open give the January dates without a tick. Days are
// ignored, so an interval from 15.03 ticks March; licence_month_switchable then keeps that tick
// from being switched.
Found current_interval(const std::vector<KeyRow>& rows, const std::string& period) {
  Found f;
  for (const KeyRow& r : rows) {
    const bool begun = ym(r.interval.begin) <= period;
    if (begun && (r.interval.end.empty() || ym(r.interval.end) >= period)) return {true, r.interval, true};
    if (begun || !f.any) f = {false, r.interval, true};
  }
  return f;
}

// The DOC fields come first and unchanged, because copy_doc_row copies by slot number; the added
// fields must stay behind them.
std::vector<storage::FieldSpec> view_fields(const storage::WorkArea& doc) {
  std::vector<storage::FieldSpec> f = doc.table().structure();
  for (const char* n : {"PRIZN", "PRIZN2", "PRIZN0", "PRIZN20", "SPEC_TAR"}) f.push_back({n, 'L', 1, 0});
  for (const char* n : {"DTBEGIN", "DTEND", "DTBEGIN2", "DTEND2"}) f.push_back({n, 'D', 8, 0});
  return f;
}

Status copy_doc_row(storage::WorkArea& doc, storage::WorkArea& view) {
  LORGIS_TRY(view.append());
  for (int slot = 0; slot < doc.table().field_count(); ++slot) {
    auto v = doc.get(slot);
    if (!v) return v.take_error();
    LORGIS_TRY(view.put(slot, *v));
  }
  // The special-tariff sign is no field of DOC but a marker inside the text of PARAM_EX.
  const bool special = app::field_text(doc, "PARAM_EX").find("{SPEC_TAR=1}") != std::string::npos;
  return view.put("SPEC_TAR", xbase::Value(special));
}

Status fill_ticks(storage::WorkArea& lic, storage::WorkArea& view, int kind, int mo, const std::string& period) {
  const int code = app::field_num(view, "NPP");
  const int funicum = app::field_num(view, "FUNICUM");
  for (int column = 1; column <= 2; ++column) {
    const std::string purpose = licence_purpose(kind, funicum, column);
    // The second column of kind 2 has no purpose, so its tick and dates are left as the append
    // made them.
    if (purpose.empty()) continue;
    auto rows = key_rows(lic, lic_key(mo, code, purpose));
    if (!rows) return rows.take_error();
    const Found f = current_interval(*rows, period);
    const auto c = static_cast<std::size_t>(column - 1);
    LORGIS_TRY(view.put(kTickField[c], xbase::Value(f.covers)));
    LORGIS_TRY(view.put(kWasField[c], xbase::Value(f.covers)));
    // The dates are stored even when the interval does not cover the month, as the footer shows
    // them and the switch check needs them.
    if (f.any) {
      LORGIS_TRY(view.put(kBeginField[c], xbase::Value(f.interval.begin)));
      LORGIS_TRY(view.put(kEndField[c], xbase::Value(f.interval.end)));
    }
  }
  return ok_status();
}

Error not_open(std::string_view alias) { return make_error(ErrorKind::kArgument, "table not open", std::string(alias)); }

// Applies the changes of one key; false when a row could not be locked.
Result<bool> apply_key(storage::Workspace& ws, storage::WorkArea& lic, int mo, int code, const std::string& purpose,
                       int year, int month, bool tick) {
  // The rows are read again at saving time, so the change is worked out from what LIC holds now
  // and not from the dates loaded into the view.
  auto rows = key_rows(lic, lic_key(mo, code, purpose));
  if (!rows) return rows.take_error();
  std::vector<LicenceInterval> intervals;
  for (const KeyRow& r : *rows) intervals.push_back(r.interval);
  const std::vector<IntervalChange> changes = licence_tick_changes(intervals, year, month, tick);
  std::vector<std::uint32_t> touched;
  for (const IntervalChange& c : changes)
    if (c.row >= 0) touched.push_back((*rows)[static_cast<std::size_t>(c.row)].recno);
  // All existing rows are locked before the first write, so a busy row leaves the whole key as it
  // was.
  if (lock_rows(lic, touched) != 0) return false;
  for (const IntervalChange& c : changes) {
    if (c.row < 0) continue;
    // Rows are reached by record number, so changing a begin date does not disturb the way to the
    // next one.
    LORGIS_TRY(lic.go_to((*rows)[static_cast<std::size_t>(c.row)].recno));
    LORGIS_TRY(app::PEDITZAP(ws, "LIC"));
    if (c.remove) {
      LORGIS_TRY(lic.remove());
    } else {
      LORGIS_TRY(lic.put("DTBEGIN", xbase::Value(c.now.begin)));
      LORGIS_TRY(lic.put("DTEND", xbase::Value(c.now.end)));
    }
    LORGIS_TRY(lic.commit());
  }
  unlock_rows(lic, touched);
  for (const IntervalChange& c : changes) {
    if (c.row >= 0) continue;
    LORGIS_TRY(lic.append());
    LORGIS_TRY(lic.put("NPPLPU", xbase::Value(mo)));
    LORGIS_TRY(lic.put("NPPDOCTOR", xbase::Value(code)));
    LORGIS_TRY(lic.put("PURPOSE", xbase::Value(purpose)));
    LORGIS_TRY(lic.put("DTBEGIN", xbase::Value(c.now.begin)));
    LORGIS_TRY(lic.put("DTEND", xbase::Value(c.now.end)));
    // The new row is stamped while its append lock is still held; the lock is released after that.
    LORGIS_TRY(app::PEDITZAP(ws, "LIC"));
    LORGIS_TRY(lic.unlock_record(lic.recno()));
  }
  return true;
}

}  // namespace

// Two blanks are a real purpose, doctor's care, while an empty string means that the column has
// none; callers test for the latter. For kind 0, FUNICUM 2 gives "Д " and "Н ", the other values
// two blanks and "Ф ".
std::string licence_purpose(int kind, int funicum, int column) {
  if (kind == 0) {
    if (funicum == 2) return std::string(column == 1 ? "Д "_cp : "Н "_cp);
    return column == 1 ? std::string("  ") : std::string("Ф "_cp);
  }
  if (kind == 1) return std::string(column == 1 ? "К "_cp : "Д "_cp);
  return column == 1 ? std::string("  ") : std::string();
}

std::string licence_name_caption(int kind) {
  return kind == 2 ? std::string("Наименование тарифа|(параклинической услуги)"_cp)
                   : std::string("Наименование тарифа|(врач.специальности/ профиля койки)"_cp);
}

std::string licence_tick_caption(int kind, int column) {
  static const std::string_view captions[3][2] = {
      {"Врач. |помощь|/ ДС"_cp, "Фельд.|помощь|/ СД"_cp},
      {"Кругл.|стац."_cp, "Дневн.|стац."_cp},
      {"Призн.|разреш"_cp, "(Гр.не|испол)"_cp}};
  return std::string(captions[std::clamp(kind, 0, 2)][column == 1 ? 0 : 1]);
}

Result<storage::WorkArea*> load_licence_view(storage::Workspace& ws, const std::string& tmp_folder, int kind, int mo,
                                             int year, int month) {
  storage::WorkArea* doc = ws.find("DOC");
  storage::WorkArea* lic = ws.find("LIC");
  if (doc == nullptr) return not_open("DOC");
  if (lic == nullptr) return not_open("LIC");
  auto created = create_work_copy(ws, tmp_folder, "TSPEC", kLicenceView, view_fields(*doc));
  if (!created) return created.take_error();
  storage::WorkArea& view = **created;
  const KindGroup g = kGroups[std::clamp(kind, 0, 2)];
  // Year and month zero-padded, such as "202403", the same form ym gives to the interval dates.
  const std::string period = xbase::strzero(year, 4) + xbase::strzero(month, 2);
  LORGIS_TRY(doc->set_order(2));
  LORGIS_TRY(doc->seek_key(g.group, true));
  // Order 2 runs by FUNICUM, so the walk can stop at the first row past the kind's last group.
  while (!doc->eof() && app::field_num(*doc, "FUNICUM") <= g.last_funicum) {
    if (!doc->deleted()) {
      LORGIS_TRY(copy_doc_row(*doc, view));
      LORGIS_TRY(fill_ticks(*lic, view, kind, mo, period));
      LORGIS_TRY(view.commit());
    }
    LORGIS_TRY(doc->skip(1));
  }
  LORGIS_TRY(doc->set_order(1));
  // Both indexes begin with FUNICUM, which keeps the groups together in either order, and
  // search_key builds its keys to match them.
  LORGIS_TRY(view.create_index(tmp_folder + "TSPEC1.NTX", "STR(FUNICUM) + UPPER(LEFT(NAME,9))"));
  LORGIS_TRY(view.create_index(tmp_folder + "TSPEC2.NTX", "STR(FUNICUM) + STR(NPP)"));
  LORGIS_TRY(view.set_order(1));
  LORGIS_TRY(view.go_top());
  return &view;
}

Result<std::vector<std::string>> SVLICENZ(storage::Workspace& ws, int kind, int mo, int year, int month) {
  storage::WorkArea* view = ws.find(kLicenceView);
  storage::WorkArea* lic = ws.find("LIC");
  if (view == nullptr) return not_open(kLicenceView);
  if (lic == nullptr) return not_open("LIC");
  std::vector<std::string> refused;
  LORGIS_TRY(view->commit());
  // The walk below moves the view, so the record the user stands on is noted and restored at the
  // end.
  const std::uint32_t at = view->recno();
  LORGIS_TRY(view->go_top());
  while (!view->eof()) {
    const int code = app::field_num(*view, "NPP");
    const int funicum = app::field_num(*view, "FUNICUM");
    for (int column = 1; column <= 2; ++column) {
      const auto c = static_cast<std::size_t>(column - 1);
      auto tick = app::read_bool(*view, kTickField[c]);
      auto was = app::read_bool(*view, kWasField[c]);
      if (!tick) return tick.take_error();
      if (!was) return was.take_error();
      const std::string purpose = licence_purpose(kind, funicum, column);
      // Only switched ticks go on, which is what licence_tick_changes expects of its caller.
      if (*tick == *was || purpose.empty()) continue;
      auto applied = apply_key(ws, *lic, mo, code, purpose, year, month, *tick);
      if (!applied) return applied.take_error();
      if (*applied) {
        // The saved state becomes the new base, so a second save in the same session does not
        // apply the tick again.
        LORGIS_TRY(view->put(kWasField[c], xbase::Value(*tick)));
      } else {
        // A refused tick goes back to its earlier value, so the view again agrees with what was
        // left in LIC.
        LORGIS_TRY(view->put(kTickField[c], xbase::Value(*was)));
        const std::string shown(xbase::alltrim(purpose));
        // Code 45 with purpose "К " is reported as "  45 К"; a blank purpose leaves the code
        // alone.
        refused.push_back(xbase::str(code, 4) + (shown.empty() ? std::string() : " " + shown));
      }
      LORGIS_TRY(view->commit());
    }
    LORGIS_TRY(view->skip(1));
  }
  LORGIS_TRY(lic->commit());
  LORGIS_TRY(view->go_to(at));
  return refused;
}

}  // namespace lorgis::editors
