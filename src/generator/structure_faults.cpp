// Changes a plan's structures for its structure faults (a field dropped,
// retyped or lengthened, a companion missing) and words what the import must answer.
#include "generator/structure_faults.h"

#include <algorithm>

#include "text/cp866.h"

namespace lorgis::generator {

namespace {

using Fields = std::vector<storage::FieldSpec>;

Result<Fields::iterator> find_field(Fields& fields, const std::string& name, std::string_view file) {
  auto it = std::find_if(fields.begin(), fields.end(), [&](const storage::FieldSpec& f) { return f.name == name; });
  if (it == fields.end())
    return make_error(ErrorKind::kArgument, "the " + std::string(file) + " structure has no field " + name);
  return it;
}

// The message piece with the field's name put in.
std::string message_of(const FaultInfo& info, const std::string& field) {
  std::string m = text::from_utf8(info.message);
  if (auto at = m.find('%'); at != std::string::npos) m.replace(at, 1, field);
  return m;
}

}  // namespace

storage::FieldSpec retyped(const storage::FieldSpec& f) {
  switch (f.type) {
    case 'N': return {f.name, 'C', f.length, 0};
    case 'C': return {f.name, 'N', std::min(f.length, 19), 0};
    default: return {f.name, 'C', f.length, 0};
  }
}

Result<ShapedStructures> shape_structures(const FilePlan& plan, const Structures& clean) {
  ShapedStructures s{clean.native, clean.companion, {}};
  for (const Fault& f : plan.faults) {
    const FaultInfo& info = fault_info(f.id);
    Expectation e{f, info.code, message_of(info, f.field), {}};
    switch (f.id) {
      case FaultId::kMissingField: {
        auto it = find_field(s.native, f.field, clean.version);
        if (!it.ok()) return it.take_error();
        s.native.erase(*it);
        break;
      }
      case FaultId::kWrongType: {
        auto it = find_field(s.native, f.field, clean.version);
        if (!it.ok()) return it.take_error();
        **it = retyped(**it);
        break;
      }
      case FaultId::kWrongSize: {
        auto it = find_field(s.native, f.field, clean.version);
        if (!it.ok()) return it.take_error();
        storage::FieldSpec& fs = **it;
        if ((fs.type != 'C' || fs.length >= 254) && (fs.type != 'N' || fs.length >= 19))
          return make_error(ErrorKind::kArgument, "the field cannot be made longer: " + f.field);
        ++fs.length;
        break;
      }
      case FaultId::kNoCompanion: s.companion.clear(); break;
      case FaultId::kCompanionMissingField: {
        auto it = find_field(s.companion, f.field, "XNATIVE");
        if (!it.ok()) return it.take_error();
        s.companion.erase(*it);
        if (s.companion.empty()) return make_error(ErrorKind::kArgument, "the companion file keeps no field");
        break;
      }
      default: break;
    }
    s.expectations.push_back(std::move(e));
  }
  return s;
}

}  // namespace lorgis::generator
