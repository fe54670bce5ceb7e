// The tariff-coefficient work copy: filling it from KFT, saving it (PSAVEKFT) and
// copying a month's rows of all МО onto another month.

#include "editors/tariff_coefficients.h"

#include <cmath>

#include "app/audit_stamp.h"
#include "app/coefficients.h"
#include "app/lookup_fields.h"
#include "editors/tariff_coefficient_columns.h"
#include "editors/work_copy.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::editors {

namespace {

// Zero-padded "YYYYMM", as FPLACPURP takes it: March 2015 is "201503". Not for KFT keys, which pad
// with blanks.
std::string period_of(int year, int month) { return xbase::strzero(year, 4) + xbase::strzero(month, 2); }

// Every part has a fixed width, 30 characters in all, and must match the index expression exactly.
// March 2015, МО 12, place 5, purpose "К", no tag and care type 0 give "2015 3  12 5К ", then 15
// blanks, then "0". A wrong width would make the seek miss, and save_value() would then append a
// second row.
std::string kft_key(int year, int month, int mo, const app::PlacePurpose& p) {
  return xbase::str(year, 4) + xbase::str(month, 2) + xbase::str(mo, 4) + xbase::str(p.place, 2) +
         xbase::padr(p.purpose, 2) + xbase::padr(p.tag, 15) + xbase::str(p.care_type, 1);
}

// Compares coefficients at the three decimals the work copy holds. 1.005 * 1000 is slightly below
// 1005 in binary, and rounding brings it to 1005 where a plain cast would give 1004.
long milli(double v) { return std::lround(v * 1000); }

storage::WorkArea* kft_area(storage::Workspace& ws) { return ws.find("KFT"); }

// The KOEFF of the row of the key, when there is one (the area stays on it).
Result<std::optional<double>> seek_koeff(storage::WorkArea& kft, const std::string& key) {
  // The order is set at each call because the key only fits index 1.
  LORGIS_TRY(kft.set_order(1));
  LORGIS_TRY(kft.seek_key(key));
  // A deleted row counts as absent, so callers fall back to the all-МО row or to 1.0.
  if (!kft.found() || kft.deleted()) return std::optional<double>();
  auto v = app::read_num(kft, "KOEFF");
  if (!v) return v.take_error();
  return std::optional<double>(*v);
}

// The coefficient comes as its own argument, since save_value() passes a row description whose
// koeff is left empty. The stamp follows the fields, and the new record is unlocked at the end, so
// the caller has no lock to release.
Status append_kft(storage::Workspace& ws, storage::WorkArea& kft, int year, int month, int mo, const KftRow& r,
                  double koeff) {
  LORGIS_TRY(kft.append());
  LORGIS_TRY(kft.put("YEAR", xbase::Value(year)));
  LORGIS_TRY(kft.put("MONTH", xbase::Value(month)));
  LORGIS_TRY(kft.put("NPPLPU", xbase::Value(mo)));
  LORGIS_TRY(kft.put("PLACE", xbase::Value(r.place)));
  LORGIS_TRY(kft.put("PURPOSE", xbase::Value(r.purpose)));
  LORGIS_TRY(kft.put("PARAM_EX", xbase::Value(r.tag)));
  LORGIS_TRY(kft.put("TYP_CARE", xbase::Value(r.care_type)));
  LORGIS_TRY(kft.put("KOEFF", xbase::Value(koeff)));
  LORGIS_TRY(app::PEDITZAP(ws, "KFT"));
  return kft.unlock_record(kft.recno());
}

// One value of the work copy into KFT; false when its row was locked.
Result<bool> save_value(storage::Workspace& ws, storage::WorkArea& kft, int year, int month, int mo, int column,
                        double value) {
  // An existing row is updated in place, even when the value now equals the all-МО one. Without an
  // own row, one is appended only if reading the month back would give something else: with an
  // all-МО row of 1.2, a value of 1.2 writes nothing, while 1.0 must be stored or the МО would
  // read 1.2.
  const app::PlacePurpose p = app::FPLACPURP(column, period_of(year, month));
  auto own = seek_koeff(kft, kft_key(year, month, mo, p));
  if (!own) return own.take_error();
  if (*own) {
    // An unchanged value returns before the lock is tried, so a row held by another user is
    // reported as refused only if it really had to change.
    if (milli(**own) == milli(value)) return true;
    const std::uint32_t recno = kft.recno();
    if (!kft.lock_record(recno).ok()) return false;
    LORGIS_TRY(kft.put("KOEFF", xbase::Value(value)));
    LORGIS_TRY(app::PEDITZAP(ws, "KFT"));
    LORGIS_TRY(kft.unlock_record(recno));
    return true;
  }
  std::optional<double> all;
  if (mo != 0) {
    auto a = seek_koeff(kft, kft_key(year, month, 0, p));
    if (!a) return a.take_error();
    all = *a;
  }
  // The all-МО value is the yardstick when there is one; otherwise it is the default 1.0, which is
  // 1000 thousandths.
  const bool needed = all ? milli(*all) != milli(value) : milli(value) != 1000;
  if (needed) LORGIS_TRY(append_kft(ws, kft, year, month, mo, {p.place, p.purpose, p.tag, p.care_type, {}}, value));
  return true;
}

Error not_open(std::string_view alias) { return make_error(ErrorKind::kArgument, "table not open", std::string(alias)); }

}  // namespace

std::vector<storage::FieldSpec> tariff_copy_fields() {
  std::vector<storage::FieldSpec> fields = {{"MONTH", 'N', 2, 0}};
  // N 5.3 leaves one digit before the point, so a coefficient in the work copy goes up to 9.999.
  for (int c : work_copy_columns()) fields.push_back({work_field(c), 'N', 5, 3});
  return fields;
}

Result<storage::WorkArea*> open_tariff_copy(storage::Workspace& ws, const std::string& tmp_folder, int year, int mo) {
  storage::WorkArea* kft = kft_area(ws);
  if (kft == nullptr) return not_open("KFT");
  auto copy = create_work_copy(ws, tmp_folder, "TKOEFF", "TKOEFF", tariff_copy_fields());
  if (!copy) return copy.take_error();
  storage::WorkArea& c = **copy;
  const KoefColumnYears& set = tariff_coefficient_columns(year);
  // The rows are appended in month order into the new table, so that record number equals month.
  // PSAVEKFT and take_copied_values() go to a month by that number.
  for (int month = 1; month <= 12; ++month) {
    LORGIS_TRY(c.append());
    LORGIS_TRY(c.put("MONTH", xbase::Value(month)));
    for (int column : set.filled) {
      // The combination is asked for anew each month because FPLACPURP takes the period as well as
      // the column.
      const app::PlacePurpose p = app::FPLACPURP(column, period_of(year, month));
      double value = 1.0;
      auto own = seek_koeff(*kft, kft_key(year, month, mo, p));
      if (!own) return own.take_error();
      if (*own) {
        value = **own;
      } else {
        // For МО 0 this seeks the same key again and finds nothing new, so the value stays 1.0.
        auto all = seek_koeff(*kft, kft_key(year, month, 0, p));
        if (!all) return all.take_error();
        if (*all) value = **all;
      }
      LORGIS_TRY(c.put(work_field(column), xbase::Value(value)));
    }
    LORGIS_TRY(c.commit());
  }
  LORGIS_TRY(c.go_top());
  return &c;
}

Result<std::vector<std::string>> PSAVEKFT(storage::Workspace& ws, int year, int mo) {
  storage::WorkArea* kft = kft_area(ws);
  storage::WorkArea* copy = ws.find("TKOEFF");
  if (kft == nullptr) return not_open("KFT");
  if (copy == nullptr) return not_open("TKOEFF");
  // Writes pending edits of the current row before the loop starts moving through the work copy.
  LORGIS_TRY(copy->commit());
  std::vector<std::string> refused;
  const KoefColumnYears& set = tariff_coefficient_columns(year);
  for (int month = 1; month <= 12; ++month) {
    LORGIS_TRY(copy->go_to(static_cast<std::uint32_t>(month)));
    for (int column : set.filled) {
      auto v = app::read_num(*copy, work_field(column));
      if (!v) return v.take_error();
      // Zero stands for "not entered", so it is saved as the neutral 1.0.
      const double value = *v == 0 ? 1.0 : *v;
      auto saved = save_value(ws, *kft, year, month, mo, column, value);
      if (!saved) return saved.take_error();
      // A locked row does not stop the saving; the remaining values are still tried. March of
      // column 14 is reported as "3/14". An error, by contrast, returns at once, after the values
      // before it have already gone to KFT.
      if (!*saved) refused.push_back(std::to_string(month) + "/" + std::to_string(column));
    }
  }
  LORGIS_TRY(kft->commit());
  return refused;
}

Result<KftCopy> copy_tariff_month(storage::Workspace& ws, int from_year, int from_month, int to_year, int to_month) {
  storage::WorkArea* kft = kft_area(ws);
  if (kft == nullptr) return not_open("KFT");
  LORGIS_TRY(kft->set_order(1));
  // Collects record numbers first and leaves the changes for later: deleting or appending while
  // walking the index would disturb the walk.
  auto month_rows = [&](int year, int month) -> Result<std::vector<std::uint32_t>> {
    std::vector<std::uint32_t> recnos;
    const std::string prefix = xbase::str(year, 4) + xbase::str(month, 2);
    LORGIS_TRY(kft->seek_key(prefix));
    while (!kft->eof()) {
      auto key = kft->current_key();
      if (!key) return key.take_error();
      if (key->compare(0, prefix.size(), prefix) != 0) break;
      if (!kft->deleted()) recnos.push_back(kft->recno());
      LORGIS_TRY(kft->skip(1));
    }
    return recnos;
  };
  auto sources = month_rows(from_year, from_month);
  if (!sources) return sources.take_error();
  KftCopy out;
  // The source values are read into memory before any target row is touched, so the copy does not
  // depend on the source rows still being there, even when both months are the same.
  for (std::uint32_t r : *sources) {
    LORGIS_TRY(kft->go_to(r));
    KftCopyRow c;
    c.mo = app::field_num(*kft, "NPPLPU");
    c.row = {app::field_num(*kft, "PLACE"), app::field_text(*kft, "PURPOSE"), app::field_text(*kft, "PARAM_EX"),
             app::field_num(*kft, "TYP_CARE"), {}};
    auto k = kft->get("KOEFF");
    if (!k) return k.take_error();
    c.row.koeff = k->number();
    out.rows.push_back(std::move(c));
  }
  auto targets = month_rows(to_year, to_month);
  if (!targets) return targets.take_error();
  // All target rows are locked before the first is deleted, so a refusal leaves the month as it
  // was. The row list is emptied then, so that the caller has nothing to pass to
  // take_copied_values().
  if (lock_rows(*kft, *targets) != 0) {
    out.refused = true;
    out.rows.clear();
    return out;
  }
  for (std::uint32_t r : *targets) {
    LORGIS_TRY(kft->go_to(r));
    // Stamped before the removal, so that the deleted record carries the stamp of the deletion.
    LORGIS_TRY(app::PEDITZAP(ws, "KFT"));
    LORGIS_TRY(kft->remove());
  }
  // The deletions are written while the locks still hold; only then may others lock these rows.
  LORGIS_TRY(kft->commit());
  unlock_rows(*kft, *targets);
  for (const KftCopyRow& c : out.rows)
    LORGIS_TRY(append_kft(ws, *kft, to_year, to_month, c.mo, c.row, c.row.koeff.value));
  LORGIS_TRY(kft->commit());
  return out;
}

Status take_copied_values(storage::WorkArea& copy, int month, int mo, const std::vector<KftCopyRow>& rows) {
  LORGIS_TRY(copy.go_to(static_cast<std::uint32_t>(month)));
  for (const KftCopyRow& c : rows) {
    // The list holds the rows of all МО copied, while the work copy shows only one.
    if (c.mo != mo) continue;
    const int column = copied_row_column(c.row.place, c.row.purpose, c.row.tag, c.row.care_type);
    // Column 0 means the row has no field in the work copy; it is in KFT all the same.
    if (column != 0) LORGIS_TRY(copy.put(work_field(column), xbase::Value(c.row.koeff.value)));
  }
  return copy.commit();
}

}  // namespace lorgis::editors
