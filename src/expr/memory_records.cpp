// In-memory work areas: adding areas and fields, setting values, resolving
// names.
#include "expr/memory_records.h"

#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::expr {

// Keeps work areas in a vector whose positions are the area numbers, each with a vector of fields
// whose positions are the binding indexes. Both are only ever appended to, so a binding given out
// by field() stays good and read() goes straight to the slot without looking up a name. An area
// has to exist before its fields are added, and a field before set() can fill it. Names are stored
// upper-cased, and the lookups upper-case what they are given before comparing.
int MemoryRecords::add_area(std::string_view alias) {
  areas_.push_back(Area{text::upper(alias), {}});
  return static_cast<int>(areas_.size()) - 1;
}

void MemoryRecords::add_field(int area, std::string_view name, xbase::Type type, int width, int decimals) {
  // at() throws for an area that was never added; a negative number becomes a huge index and is
  // refused the same way.
  Area& a = areas_.at(static_cast<std::size_t>(area));
  Field f;
  f.name = text::upper(name);
  f.binding.area = area;
  f.binding.index = static_cast<int>(a.fields.size());
  f.binding.type = type;
  f.binding.width = width;
  f.binding.decimals = decimals;
  switch (type) {
    // A text starts as width blanks, the same length set() pads or cuts to.
    case xbase::Type::kCharacter: f.value = xbase::Value(std::string(static_cast<std::size_t>(width), ' ')); break;
    case xbase::Type::kNumeric: f.value = xbase::Value::number(0, width, decimals); break;
    case xbase::Type::kDate: f.value = xbase::Value(xbase::Date()); break;
    case xbase::Type::kLogical: f.value = xbase::Value(false); break;
    default: break;
  }
  a.fields.push_back(std::move(f));
}

const MemoryRecords::Field* MemoryRecords::find_field(int area, std::string_view name) const {
  if (area < 0 || static_cast<std::size_t>(area) >= areas_.size()) return nullptr;
  const std::string key = text::upper(name);
  for (const Field& f : areas_[static_cast<std::size_t>(area)].fields)
    if (f.name == key) return &f;
  return nullptr;
}

bool MemoryRecords::set(int area, std::string_view name, xbase::Value value) {
  // The record is ours to change; the lookup is shared with the const side.
  auto* f = const_cast<Field*>(find_field(area, name));
  // The type must match the declared one, because FieldNode takes the type of a binding as
  // certain.
  if (f == nullptr || value.type() != f->binding.type) return false;
  if (value.is_string()) {
    f->value = xbase::Value(xbase::padr(value.str(), f->binding.width));
  } else if (value.is_number()) {
    // Rounding comes first: with 2 decimals, 2.346 is kept as 2.35.
    f->value = xbase::Value::number(xbase::round_dec(value.num(), f->binding.decimals), f->binding.width,
                                     f->binding.decimals);
  } else {
    f->value = std::move(value);
  }
  return true;
}

int MemoryRecords::find_area(std::string_view alias) const {
  const std::string key = text::upper(alias);
  for (std::size_t i = 0; i < areas_.size(); ++i)
    if (areas_[i].alias == key) return static_cast<int>(i);
  return -1;
}

std::optional<FieldBinding> MemoryRecords::field(std::string_view alias, std::string_view name) const {
  // An empty alias means the area chosen by select(). An unknown alias gives -1, which
  // find_field() answers with null, so neither case needs its own check here.
  const int area = alias.empty() ? current_ : find_area(alias);
  const Field* f = find_field(area, name);
  if (f == nullptr) return std::nullopt;
  return f->binding;
}

std::optional<MemvarBinding> MemoryRecords::memvar(std::string_view name) const {
  return memvars_ ? memvars_->bind(name) : std::nullopt;
}

bool MemoryRecords::has_alias(std::string_view alias) const { return find_area(alias) >= 0; }

Status MemoryRecords::read(const FieldBinding& field, xbase::Value& out) const {
  if (field.area < 0 || static_cast<std::size_t>(field.area) >= areas_.size())
    return make_error(ErrorKind::kNotFound, "Work area is not in use", {}, "read");
  const auto& fields = areas_[static_cast<std::size_t>(field.area)].fields;
  if (field.index < 0 || static_cast<std::size_t>(field.index) >= fields.size())
    return make_error(ErrorKind::kNotFound, "No such field", {}, "read");
  const xbase::Value& v = fields[static_cast<std::size_t>(field.index)].value;
  if (v.is_string() && out.is_string()) {
    out.str().assign(v.str());  // keeps the buffer of the previous record's text
  } else {
    out = v;
  }
  return ok_status();
}

}  // namespace lorgis::expr
