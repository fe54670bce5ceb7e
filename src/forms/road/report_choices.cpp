// The report dialog's choices and their keeping in the table REPORT, per
// operator, form and year.
#include "forms/road/report_choices.h"

#include <algorithm>
#include <variant>

#include "xbase/numbers.h"
#include "xbase/value.h"

namespace lorgis::forms {

namespace {

using xbase::Value;

// A stored field: its member, the years it is kept for (outside them the
// default stands; `except` a year left out of the range), and whether it
// belongs to the out-of-territory list.
struct StoredField {
  std::string_view name;
  // Pointers to members of SavedChoices also accept the members inherited from ReportChoices, so
  // the months and the choices fit in one table.
  std::variant<int SavedChoices::*, bool SavedChoices::*> member;
  int from = 0, to = 9999;
  bool out_of_territory = false;
  int except = 0;
};

const std::vector<StoredField>& stored_fields() {
  // Each name is the column read and written in REPORT, so a choice missing here is neither loaded
  // nor saved. The year limits act on loading alone.
  static const std::vector<StoredField> fields = {
      {"BEG", &SavedChoices::BEG},
      {"END", &SavedChoices::END},
      {"KVART", &SavedChoices::KVART},
      {"TYP", &SavedChoices::TYP},
      {"VID", &SavedChoices::VID},
      {"VIDOTH", &SavedChoices::VIDOTH},
      {"VIDFIN", &SavedChoices::VIDFIN},
      {"VIDPOP", &SavedChoices::VIDPOP},
      {"FELD", &SavedChoices::FELD},
      {"VIDVED", &SavedChoices::VIDVED},
      {"VIDEXT", &SavedChoices::VIDEXT, 0, 9999, true},
      {"VIDRAZR", &SavedChoices::VIDRAZR, 0, 9999, true},
      {"VIDREG", &SavedChoices::VIDREG, 0, 9999, true},
      {"VIDKOEF", &SavedChoices::VIDKOEF},
      {"VIDLPU", &SavedChoices::VIDLPU},
      {"VIDPAR", &SavedChoices::VIDPAR},
      {"VIDATT", &SavedChoices::VIDATT},
      {"VIDFMBA", &SavedChoices::VIDFMBA, 2010, 2013},
      {"VIDCATEG", &SavedChoices::VIDCATEG},
      {"VIDLONG_R", &SavedChoices::VIDLONG_R, 2010, 2013},
      {"PROFIL", &SavedChoices::PROFIL},
      {"DOPLNOIDEN", &SavedChoices::DOPLNOIDEN},
      {"ALLDOGSMO", &SavedChoices::ALLDOGSMO},
      {"VIDTAR", &SavedChoices::VIDTAR, 2011, 2015, false, 2014},
      {"TARMES", &SavedChoices::TARMES, 2011, 2012},
      {"VIEWSPEC", &SavedChoices::VIEWSPEC, 2011, 2012},
      {"VIDMZ", &SavedChoices::VIDMZ, 2012},
      {"VIDMO", &SavedChoices::VIDMO, 2013},
      {"VIDPF", &SavedChoices::VIDPF, 2013},
      {"VIDSTAC", &SavedChoices::VIDSTAC, 2014},
      {"VIDSMP", &SavedChoices::VIDSMP},
      {"VIDDOG", &SavedChoices::VIDDOG},
  };
  return fields;
}

// Both ends of the range count: VIDTAR is read for 2011, 2012, 2013 and 2015, but not for 2014.
bool kept_in(const StoredField& f, int year) { return year >= f.from && year <= f.to && year != f.except; }

void load_field(storage::WorkArea& report, const StoredField& f, SavedChoices& c) {
  auto v = report.get(f.name);
  if (!v) return;
  // The member's type decides what is accepted. A missing column, or a value of the other type,
  // leaves the default in place.
  if (auto* n = std::get_if<int SavedChoices::*>(&f.member)) {
    if (v->is_number()) c.*(*n) = static_cast<int>(v->num());
  } else if (v->is_logical()) {
    c.*std::get<bool SavedChoices::*>(f.member) = v->logical();
  }
}

Value stored_value(const StoredField& f, const SavedChoices& c) {
  if (auto* n = std::get_if<int SavedChoices::*>(&f.member)) return Value(c.*(*n));
  return Value(c.*std::get<bool SavedChoices::*>(f.member));
}

}  // namespace

std::string choice_key_bytes(const ChoiceKey& key) {
  // Fixed widths keep the parts in their places: operator 7, form 4, year 2015 give "  7 42015".
  // The widths must agree with the index of order 1.
  return xbase::str(key.oper, 3, 0) + xbase::str(key.form, 2, 0) + xbase::str(key.year, 4, 0);
}

SavedChoices default_choices(int year) {
  SavedChoices c;
  // This replaces the initial value of the struct, which does not depend on the year.
  c.VIDOTH = year >= 2014 ? 3 : 1;
  return c;
}

SavedChoices load_report_choices(storage::WorkArea& report, const ChoiceKey& key, bool lextmain,
                                 const std::vector<int>& purposes) {
  SavedChoices c = default_choices(key.year);
  // Set before the record is read, so that a stored purpose can still replace it. The check after
  // the load catches a stored code that is not among the purposes; with an empty list the stored
  // code stands.
  if (!purposes.empty()) c.VIDPAR = purposes.front();
  // Order and row are remembered because the search moves both; they are put back whether or not a
  // record was found.
  const int order = report.order();
  const std::uint32_t back = report.recno();
  // If the order cannot be set, the search fails or no record matches, the defaults are returned.
  if (report.set_order(1).ok() && report.seek_key(choice_key_bytes(key)).ok() && report.found()) {
    for (const StoredField& f : stored_fields())
      if (kept_in(f, key.year) && (lextmain || !f.out_of_territory)) load_field(report, f, c);
  }
  if (!purposes.empty() && std::find(purposes.begin(), purposes.end(), c.VIDPAR) == purposes.end())
    c.VIDPAR = purposes.front();
  (void)report.set_order(order);
  (void)report.go_to(back);
  return c;
}

bool save_report_choices(storage::WorkArea& report, const ChoiceKey& key, const SavedChoices& choices,
                         bool lextmain) {
  const int order = report.order();
  if (!report.set_order(1).ok() || !report.seek_key(choice_key_bytes(key)).ok()) return false;
  // A new record first gets its key fields and is committed, then goes through the same locking
  // and writing as an existing one.
  if (!report.found()) {
    if (!report.append().ok()) return false;
    bool stamped = report.put("OPER_ID", Value(key.oper)).ok() && report.put("MODE", Value(key.form)).ok() &&
                   report.put("YEAR", Value(key.year)).ok();
    // The commit stands first in the condition so that it runs even when a key field could not be
    // written.
    if (!report.commit().ok() || !stamped) {
      (void)report.unlock_record(report.recno());
      return false;
    }
  }
  const std::uint32_t recno = report.recno();
  if (!report.lock_record(recno).ok()) {
    (void)report.set_order(order);
    return false;
  }
  bool written = true;
  // The put stands before "&& written", so one failed field does not stop the rest from being
  // written, yet the result stays false. Years are not checked: a value outside its years is
  // stored, but the load for that same year passes over it.
  for (const StoredField& f : stored_fields())
    if (lextmain || !f.out_of_territory) written = report.put(f.name, stored_value(f, choices)).ok() && written;
  written = report.commit().ok() && written;
  (void)report.unlock_record(recno);
  (void)report.set_order(order);
  return written;
}

}  // namespace lorgis::forms
