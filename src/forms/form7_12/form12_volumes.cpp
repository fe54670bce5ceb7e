// Form 12: the volumes of one МО summed from its statement rows.
#include <algorithm>

#include "app/financing_key.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "forms/form7_12/form12.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::forms {

using app::str_n;

// This count ties the parts of the form together: it sets the number of cells in a row, and the
// pair numbers from pair_of must stay below it. The zero for paraclinic care makes sum_volumes
// return at once.
int volume_pairs(VolumeKind kind) {
  switch (kind) {
    case VolumeKind::kPolyclinic: return 4;
    case VolumeKind::kHospital: return 2;
    case VolumeKind::kParaclinic: return 0;
  }
  // Reached only by a value outside the three kinds, which is then treated as having no pairs.
  return 0;
}

namespace {

// Slots of the fields read, resolved once per МО: the keys, and per
// population slot (working "1" first, then the plain fields) the financing
// key, the volume and the field that says whether the volume counts.
struct VedFields {
  int mo, month, place, purpose;
  // Field positions for one population; holding positions spares a search by name for every row
  // read.
  struct Slot {
    int smofin, visit, summa, bed_stat;
  };
  std::array<Slot, 2> slots;
};

// A negative position becomes an error that names both the table and the field.
Result<int> slot_of(storage::WorkArea& ved, std::string_view name) {
  const int slot = ved.table().field_slot(name);
  if (slot < 0) return make_error(ErrorKind::kArgument, "missing field", ved.alias(), std::string(name));
  return slot;
}

Result<VedFields> ved_fields(storage::WorkArea& ved) {
  VedFields f{};
  // Ties a field name to the member that receives its position. The pointers lead into the local
  // `f`, so they are used up before it is returned. A further field needs a member and an entry in
  // this list.
  struct Name {
    const char* name;
    int* slot;
  };
  const Name names[] = {{"NPPLPU", &f.mo},          {"MONTH", &f.month},          {"PLACE", &f.place},
                        {"PURPOSE", &f.purpose},    {"SMOFIN1", &f.slots[0].smofin}, {"VISIT1", &f.slots[0].visit},
                        {"SUMMA1", &f.slots[0].summa}, {"BED_STAT1", &f.slots[0].bed_stat},
                        {"SMOFIN", &f.slots[1].smofin}, {"VISIT", &f.slots[1].visit},
                        {"SUMMA", &f.slots[1].summa}, {"BED_STAT", &f.slots[1].bed_stat}};
  for (const Name& n : names) {
    auto s = slot_of(ved, n.name);
    if (!s) return s.take_error();
    *n.slot = *s;
  }
  return f;
}

// A value that is not a number reads as 0, so it neither adds volume nor lets a row count.
Result<double> num_at(storage::WorkArea& wa, int slot) {
  auto v = wa.get(slot);
  if (!v) return v.take_error();
  return v->is_number() ? v->num() : 0.0;
}

// A value that is not a text reads as empty; as a purpose, that matches no pair.
Result<std::string> text_at(storage::WorkArea& wa, int slot) {
  auto v = wa.get(slot);
  if (!v) return v.take_error();
  return v->is_string() ? v->str() : std::string();
}

// The pair a row adds to (0-based), -1 for none.
int pair_of(VolumeKind kind, int place, std::string_view purpose) {
  // An empty purpose gives an empty view here, not an exception. In CP866 a letter is one byte, so
  // one byte is the whole first letter.
  const std::string_view first = purpose.substr(0, 1);
  if (kind == VolumeKind::kPolyclinic) {
    // This pair compares the full purpose, trailing blank included, whereas the other pairs look
    // at the first letter only.
    if ((place == 1 || place == 2) && (purpose == "Л "_cp || purpose == "П "_cp)) return 0;
    if (place == 6 && first == "Д"_cp) return 1;
    if (place == 6 && first == "Н"_cp) return 2;
    if (place == 7 && first == "У"_cp) return 3;
    return -1;
  }
  if (kind == VolumeKind::kHospital) {
    if ((place == 5 || place == 9 || place == 15) && first == "К"_cp) return 0;
    // Unlike "К", the letter "Д" is not tied to a place here: place 9 gives pair 0 with "К" and
    // pair 1 with "Д", while place 6 gives none with "К".
    if (first == "Д"_cp) return 1;
  }
  return -1;
}

// The МО's total and the key's volume grow by the same amount, so the keys of a pair always sum to
// the divisor of their shares. A key met for the first time is appended with zero volumes. `pair`
// is used as an index and must not be -1.
void add(MoVolumes& mo, const std::string& key, int pair, double value) {
  mo.values[static_cast<std::size_t>(pair)] += value;
  auto it = std::find_if(mo.keys.begin(), mo.keys.end(), [&](const KeyVolumes& k) { return k.key == key; });
  if (it == mo.keys.end()) it = mo.keys.insert(mo.keys.end(), KeyVolumes{key, {}, {}});
  it->values[static_cast<std::size_t>(pair)] += value;
}

// Both slots of the current row.
Status add_row(storage::WorkArea& ved, const VedFields& f, VolumeKind kind, int pair, MoVolumes& mo) {
  // The two populations may have different financing keys, so one row can add to two keys, or
  // twice to the same one.
  for (const VedFields::Slot& s : f.slots) {
    auto visit = num_at(ved, s.visit);
    if (!visit) return visit.take_error();
    auto gate = num_at(ved, kind == VolumeKind::kPolyclinic ? s.summa : s.bed_stat);
    if (!gate) return gate.take_error();
    // Polyclinic volume counts only with a nonzero sum: 3 visits with sum 0 are dropped. A
    // hospital row counts when either number is nonzero, so 0 visits with a nonzero BED_STAT still
    // enter the key, with volume 0.
    const bool taken = kind == VolumeKind::kPolyclinic ? *gate != 0 : (*visit != 0 || *gate != 0);
    if (!taken) continue;
    auto key = text_at(ved, s.smofin);
    if (!key) return key.take_error();
    // Trailing blanks would make equal keys differ and would defeat the comparisons with "-1".
    add(mo, std::string(xbase::rtrim(*key)), pair, *visit);
  }
  return ok_status();
}

// The rows of the МО, month and place whose purpose is one of the place's.
Status sum_place(storage::WorkArea& ved, const VedFields& f, VolumeKind kind, int month,
                 const app::PlaceOfCare& place, MoVolumes& mo) {
  // Joined into one text so that a single containment test below covers all purposes of the place.
  std::string purposes;
  for (const std::string& p : place.purposes) purposes += p;
  // The key is МО, month and place in widths 4, 2 and 2. It fits the first order of VED, which
  // sum_volumes sets before calling.
  LORGIS_TRY(ved.seek_key(str_n(mo.code, 4) + str_n(month, 2) + str_n(place.code, 2)));
  if (!ved.found()) return ok_status();
  for (; !ved.eof(); ) {
    auto code = num_at(ved, f.mo);
    if (!code) return code.take_error();
    auto m = num_at(ved, f.month);
    if (!m) return m.take_error();
    auto pl = num_at(ved, f.place);
    if (!pl) return pl.take_error();
    // The seek finds only the first row. The order keeps the matching rows together, so the first
    // row that differs ends the group.
    if (*code != mo.code || *m != month || *pl != place.code) break;
    auto purpose = text_at(ved, f.purpose);
    if (!purpose) return purpose.take_error();
    const int pair = pair_of(kind, place.code, *purpose);
    // The pair is tested first, which keeps -1 from reaching `add` as an index.
    if (pair >= 0 && xbase::contains(*purpose, purposes)) LORGIS_TRY(add_row(ved, f, kind, pair, mo));
    // Rows that do not count must be stepped over too, or the loop would stay on them.
    LORGIS_TRY(ved.skip(1));
  }
  return ok_status();
}

}  // namespace

// Volumes are added to what `mo` already holds, so the caller hands in a fresh one with its code
// set.
Status sum_volumes(VolumeSource& src, VolumeKind kind, MoVolumes& mo) {
  if (volume_pairs(kind) == 0) return ok_status();
  app::PositionGuard guard(src.VED, 1);
  LORGIS_TRY(guard.status());
  auto f = ved_fields(src.VED);
  if (!f) return f.take_error();
  for (int month = src.month_from; month <= src.month_to; ++month) {
    auto financed = app::FINLPU(src.FNS, src.year, mo.code, month);
    if (!financed) return financed.take_error();
    // A month without financing adds nothing, even when VED has rows for it.
    if (!*financed) continue;
    for (const app::PlaceOfCare& place : src.places) LORGIS_TRY(sum_place(src.VED, *f, kind, month, place, mo));
  }
  // Restoring explicitly, not just by leaving the scope, lets a failure to do so reach the caller.
  return guard.restore();
}

// The keys need their texts before this call. Those with "-1" come first; the rest go by text
// regardless of case, and equal texts keep the order in which the rows brought them.
void sort_keys(MoVolumes& mo) {
  std::stable_sort(mo.keys.begin(), mo.keys.end(), [](const KeyVolumes& a, const KeyVolumes& b) {
    const bool a_unknown = a.key == "-1", b_unknown = b.key == "-1";
    if (a_unknown != b_unknown) return a_unknown;
    return xbase::upper(a.text) < xbase::upper(b.text);
  });
}

}  // namespace lorgis::forms
