// Binding fields to expressions and reading field values from a raw record.
#include "storage/field_binding.h"

#include "storage/dbf_value.h"
#include "text/cp866.h"

namespace lorgis::storage {

// Binds a table field to the type, width and slot an expression works with, and later reads its
// value back through that slot. TableResolver looks a name up and binds it with area 0;
// RawRecordSource uses only the binding's index, taking offset, length and type from the table's
// current field list. Types without a case of their own are bound as character at their stored
// length.
expr::FieldBinding bind_field(const DbfField& f, int area, int slot) {
  expr::FieldBinding b;
  b.area = area;
  b.index = slot;
  b.width = f.length;
  b.decimals = f.decimals;
  switch (f.type) {
    case 'N':
    case 'F':
      b.type = xbase::Type::kNumeric;
      break;
    case 'D':
      b.type = xbase::Type::kDate;
      b.width = 8;
      break;
    case 'L':
      b.type = xbase::Type::kLogical;
      break;
    default:
      b.type = xbase::Type::kCharacter;
      break;
  }
  return b;
}

std::optional<expr::FieldBinding> TableResolver::field(std::string_view alias, std::string_view name) const {
  if (!alias.empty() && !has_alias(alias)) return std::nullopt;
  int slot = table_.field_slot(name);
  if (slot < 0) return std::nullopt;
  return bind_field(table_.fields()[static_cast<std::size_t>(slot)], 0, slot);
}

bool TableResolver::has_alias(std::string_view alias) const {
  return alias == "FIELD" || text::upper(alias) == text::upper(alias_);
}

Status RawRecordSource::read(const expr::FieldBinding& field, xbase::Value& out) const {
  const auto& fields = table_.fields();
  // A binding can be older than the field list, so its slot is checked on each read.
  if (field.index < 0 || static_cast<std::size_t>(field.index) >= fields.size())
    return make_error(ErrorKind::kNotFound, "field no longer in the table", table_.path(), "read");
  const DbfField& f = fields[static_cast<std::size_t>(field.index)];
  // A field at offset 11 with length 8 needs a record of at least 19 bytes.
  if (static_cast<std::size_t>(f.offset + f.length) > record_.size())
    return make_error(ErrorKind::kCorrupt, "record shorter than its fields", table_.path(), "read");
  decode_field_into(f, record_.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length)), out);
  return ok_status();
}

}  // namespace lorgis::storage
