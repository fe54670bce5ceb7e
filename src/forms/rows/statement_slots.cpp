// The two population slots of a statement row and how their fields are read.
#include "forms/rows/statement_slots.h"

#include "app/lookup_fields.h"
#include "import/check_kit.h"
#include "xbase/numbers.h"

namespace lorgis::forms {

namespace {

struct SlotNames {
  std::string_view working;  // slot 1, empty: none
  std::string_view plain;    // slot 2
  bool paraclinic;           // PAR holds it too
};

// In the order of SlotValue.
constexpr std::array<SlotNames, kSlotValueCount> kNames{{
    {"SMOFIN1", "SMOFIN", true},
    {"VISIT1", "VISIT", true},
    {"BED_DAY1", "BED_DAY", true},
    {"BED_STAT1", "BED_STAT", false},
    {"BED_CARE1", "BED_CARE", false},
    {"VISIT_STA1", "VISIT_STAT", false},
    {"UET_ALL1", "UET_ALL", true},
    {"SUMMA1", "SUMMA", true},
    {"SUM1_K", "SUM_K", true},
    {"SUMV21", "SUMV2", false},
    {"SUMMA1_FF", "SUMMA_FF", true},
    {"SUMMA1_TF", "SUMMA_TF", true},
    {"SUM_SNGL1", "SUM_SNGL", true},
    {"SUM_B1", "SUM_B", false},
    {"SUM1_DOP", "SUM_DOP", false},
    {"TAR1_S1", "TAR1_S", false},
    {"TAR2_S1", "TAR2_S", false},
    {"", "SUMMA_CARE", false},
    {"", "SUM_CARE_K", false},
}};

// The enumerator is the index, so a new value needs its table row at the same place and a larger
// kSlotValueCount; a shifted row would silently read another field.
const SlotNames& names_of(SlotValue v) { return kNames[static_cast<std::size_t>(v)]; }

}  // namespace

// Any slot other than 1 and 2 gives an empty name, the same answer as for a value without a field.
std::string_view slot_field(SlotValue value, int slot) {
  const SlotNames& n = names_of(value);
  return slot == kWorkingSlot ? n.working : slot == kPlainSlot ? n.plain : std::string_view();
}

bool held_by(SlotValue value, StatementKind kind) {
  return kind == StatementKind::kStatements || names_of(value).paraclinic;
}

// The positions belong to the table open in the area now, so a reader must be made anew after VED
// is switched to another table. VISIT1, value 1 in slot 1, is kept at fields_[1][0].
SlotReader::SlotReader(storage::WorkArea& area) : area_(&area) {
  for (int v = 0; v < kSlotValueCount; ++v)
    for (int slot = kWorkingSlot; slot <= kPlainSlot; ++slot) {
      const std::string_view name = slot_field(static_cast<SlotValue>(v), slot);
      fields_[static_cast<std::size_t>(v)][static_cast<std::size_t>(slot - 1)] =
          name.empty() ? -1 : area.table().field_slot(name);
    }
}

// A wrong slot, an absent field, a failed read and a non-number all read 0, so callers cannot tell
// them from a stored zero.
double SlotReader::num(SlotValue value, int slot) const {
  if (slot != kWorkingSlot && slot != kPlainSlot) return 0;
  const int field = fields_[static_cast<std::size_t>(value)][static_cast<std::size_t>(slot - 1)];
  if (field < 0) return 0;
  auto v = area_->get(field);
  return v.ok() && v->is_number() ? v->num() : 0;
}

std::int64_t SlotReader::kopecks(SlotValue value, int slot) const { return xbase::to_kopecks(num(value, slot)); }

// Nothing is trimmed here, so a comparison must allow for any blanks stored in the field.
std::string SlotReader::smofin(int slot) const {
  if (slot != kWorkingSlot && slot != kPlainSlot) return {};
  const int field = fields_[static_cast<std::size_t>(SlotValue::kSmofin)][static_cast<std::size_t>(slot - 1)];
  if (field < 0) return {};
  auto v = area_->get(field);
  return v.ok() && v->is_string() ? v->str() : std::string();
}

// The answer is for the record DOC stands on, so the statement row must be positioned first.
bool speciality_has_tag(storage::WorkArea* doc, std::string_view tag) {
  return doc != nullptr && import::has_tag(app::field_text(*doc, "PARAM_EX"), tag);
}

}  // namespace lorgis::forms
